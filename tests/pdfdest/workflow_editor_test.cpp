// The workflow items editor over the real helper agent: the editable list and the pop-up, adding
// through the open panel, renaming and removing, OK storing the list (the PDF menu shows it at
// once), the default action written only on OK, a failed save that keeps the sheet open, and the
// agent refusing anything but file URLs.
#include "PDFDestTestEnv.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWWorkflow.h"
#include "platform/support/JWZRBSupport.h"
#include "presets_pdf/JWPDFServicesController.h"
#include "presets_pdf/JWWorkflowItemsWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QLocalSocket>
#include <QThreadPool>
#include <QToolButton>

#include <csignal>
#include <sys/socket.h>

namespace {
// Initialised during static initialisation, so pdfEnv() has run before the first test body. The
// tests use it to find folders by key, such as path("data") for the trash and path("runtime") for
// the agent's socket folder.
const auto *kEnv = fendrel::test::pdfEnv();
using fendrel::test::systemWorkflowFolder;
using fendrel::test::userWorkflowFolder;

// Separators are skipped, so positions taken from the result count titled entries alone: mid(3, 2)
// starts right after the three built-in entries. A submenu counts once, by its own title; its
// entries are not listed.
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

// Keeps the list's order and its length: a row without a display name gives an empty string and is
// not dropped, so an index here is also the row's index in workflowItems().
QStringList names(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &v : list)
        out << v.toMap().value(kJWWorkflowDisplayNameKey).toString();
    return out;
}

// Gives each test the same starting point on disk: a script and a folder of one program for the
// user, one program for the system, and further candidates in `extra` that an open panel can
// return. The controller's view sits in a window that is really shown, so clicks and sheets work
// as they do for a user. A test then goes through openEditor(), acts on the returned editor and
// ends with waitClosed(). Members are destroyed in reverse order, so `menu` goes before `window`.
class WorkflowEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FendrelBundle();
        // The agent works on real files in these folders, so what an earlier test saved would
        // otherwise turn up in the next test's lists and menu titles.
        QDir(userWorkflowFolder()).removeRecursively();
        QDir(systemWorkflowFolder()).removeRecursively();
        // An invalid value clears the preference. The checks on an empty defaultPref(), and the
        // pop-up starting at "Save as PDF...", depend on no default being left from an earlier
        // test.
        RXBSetPrintingPref(kJWDefaultWorkflowDictPref, QVariant());
        // The file has an extension on purpose: lists and menus show "Mail PDF" without it, and a
        // rename has to keep it, so "Mail It" ends up on disk as "Mail It.sh".
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Mail PDF.sh", "/dev/null"));
        // Makes "Archive" a folder holding one program. It is one editable item, shown as a
        // submenu title, and it is not offered as a default action.
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Archive/Send to Archive", "/dev/null"));
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(systemWorkflowFolder() + "/Fax PDF", "/dev/null"));
        ASSERT_TRUE(extra.isValid());
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(extra.filePath("Upload"), "/dev/null"));
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(extra.filePath("Print Twice"), "/dev/null"));
        // A folder can be added as an item just like a program, unlike the text file made next.
        QDir().mkpath(extra.filePath("Outbox"));
        QFile text(extra.filePath("readme.txt")); // no program: not added
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        info = HXPrintInfo::create();
        info->setPageCount(1);
        window = std::make_unique<QWidget>();
        menu = std::make_unique<JWPDFServicesController>();
        window->setLayout(new QHBoxLayout);
        window->layout()->addWidget(menu->view());
        menu->setPrintInfo(info);
        window->show();
    }
    // The responder is set through a static function and would outlast the fixture, answering
    // dialogs in later tests with this test's URLs.
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    // "Edit Menu..." with the editor's sheet opened for real and the open panel answered with
    // `chosen`; returns the editor.
    JWWorkflowItemsWindowController *openEditor(QList<QUrl> chosen = {})
    {
        // The open panel is answered without being shown: its URLs are set first, then 1 is
        // returned for accepted, or 0 for cancelled when `chosen` is empty. Other dialogs are
        // shown for real, which the editor's own sheet needs to become visible. `chosen` is
        // captured by value because the responder runs later, when a test clicks the add button
        // and openEditor() has long returned.
        HXSheetPresenter::setResponder([chosen](QDialog *d, HXSheetPresenter::Mode, QWidget *) {
            if (auto *open = qobject_cast<JWWorkflowOpenPanel *>(d)) {
                open->setURLs(chosen);
                return chosen.isEmpty() ? 0 : 1;
            }
            return HXSheetPresenter::kShowForReal;
        });
        // The menu entry is found by its position, so this helper works as long as "Edit Menu..."
        // stays the last action. The title lists compared in the tests pin that order.
        QMenu *m = menu->pdfServicesMenu();
        m->actions().last()->trigger(); // "Edit Menu..."
        JWWorkflowItemsWindowController *editor = menu->workflowItemsWindowController();
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(editor && editor->window()->isVisible());
        return editor;
    }
    // The controller returns no editor once the sheet has ended, so null is the sign to wait for.
    // After OK that takes the agent's answer, hence the long limit. A test must not go on using
    // its old editor pointer afterwards; it calls openEditor() again for a new one.
    void waitClosed()
    {
        EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !menu->workflowItemsWindowController(); }, 15000));
    }
    // A preference that is not set turns into an empty map, which is how the tests recognise "no
    // default".
    QVariantMap defaultPref() const { return RXBCopyDictionaryPrintingPref(kJWDefaultWorkflowDictPref).toMap(); }

    QTemporaryDir extra;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<JWPDFServicesController> menu;
};

// The two lists differ on purpose. "Archive" can be edited but not chosen as default, while the
// system's "Fax PDF" can be chosen but not edited. The pop-up starts with three built-in actions,
// so the first workflow item has index 3.
TEST_F(WorkflowEditorTest, ListsTheUsersItemsAndOffersOnlyDefaultsThePDFButtonFollows)
{
    JWWorkflowItemsWindowController *editor = openEditor();
    EXPECT_EQ(names(editor->workflowItems()), (QStringList{"Archive", "Mail PDF"})) << "the system's items are not editable";
    JWPopUpButton *popup = editor->defaultPDFActionMenu();
    // The button follows only a default at the top of its menu: a folder's entries are not offered.
    EXPECT_EQ(popup->itemTitles(), (QStringList{"Open in Lumard", "Save as PDF...", "Save as Postscript...", "Mail PDF", "Fax PDF"}));
    for (QAction *a : popup->menu()->actions())
        EXPECT_EQ(a->menu(), nullptr) << a->text().toStdString();
    EXPECT_EQ(popup->indexOfSelectedItem(), 1) << "without a preference: save as PDF";
    // Nothing has been selected by the test at this point: the delete button is usable as soon as
    // the sheet opens.
    EXPECT_TRUE(editor->deleteButton()->isEnabled());
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    waitClosed();
}

// Walks one list through the whole session: two items at the start, three added, one renamed, one
// removed, then OK. Up to the click on OK the checks read the editor's own list; after it they
// read the folder, the trash and the menu.
TEST_F(WorkflowEditorTest, AddRenameRemoveAndOKStoreTheList)
{
    JWWorkflowItemsWindowController *editor =
        openEditor({QUrl::fromLocalFile(extra.filePath("Upload")), QUrl::fromLocalFile(extra.filePath("Print Twice")),
                    QUrl::fromLocalFile(extra.filePath("Outbox")), QUrl::fromLocalFile(extra.filePath("readme.txt"))});
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    // Four URLs were chosen and three are taken, as readme.txt is no program: 2 + 3 = 5. Adding
    // ends some time after the click, so the size is waited for.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return editor->workflowItems().size() == 5; }));
    EXPECT_EQ(names(editor->workflowItems()), (QStringList{"Archive", "Mail PDF", "Upload", "Print Twice", "Outbox"}));
    // A new row carries just its name and its URL. A QVariantMap returns its keys sorted, so the
    // order compared here is fixed.
    EXPECT_EQ(editor->workflowItems().last().toMap().keys(), (QStringList{"displayName", "itemURL"}));

    QTableWidget *table = editor->workflowItemsTableView();
    table->item(1, 0)->setText("Mail It"); // as the cell's editor hands it over
    // The mark is the string "YES", not a boolean, and it is set on the row as soon as its name
    // changes.
    EXPECT_EQ(editor->workflowItems().at(1).toMap().value(kJWWorkflowModifiedInlineKey), "YES");
    // Starts from an empty selection so that row 0, "Archive", is the one row the delete button
    // removes.
    table->clearSelection();
    table->selectRow(0);
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(names(editor->workflowItems()), (QStringList{"Mail It", "Upload", "Print Twice", "Outbox"}));

    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    waitClosed();
    // The agent made the user's folder match, and the menu shows it at once.
    EXPECT_TRUE(QFileInfo(userWorkflowFolder() + "/Mail It.sh").isExecutable());
    // An added program is stored as a symbolic link named after its title; the program itself
    // stays where the user keeps it.
    EXPECT_TRUE(QFileInfo(userWorkflowFolder() + "/Upload").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(userWorkflowFolder() + "/Archive")) << "a removed real item goes to the trash";
    EXPECT_TRUE(QFileInfo::exists(kEnv->path("data") + "/Trash/files/Archive"));
    // The menu lists the user's items by name, not in the editor's order: the editor had Upload,
    // Print Twice, Outbox, and the menu shows Outbox, Print Twice, Upload. The system's item
    // follows the user's.
    EXPECT_EQ(titles(menu->pdfServicesMenu()), (QStringList{"Save as PDF...", "Open in Lumard", "Save as Postscript...", "Mail It",
                                                            "Outbox", "Print Twice", "Upload", "Fax PDF", "Edit Menu..."}));
    EXPECT_TRUE(QFileInfo(extra.filePath("Upload")).exists()) << "nothing outside the folder is touched";
}

// The parts build on each other: the viewer chosen and cancelled, the viewer stored, "Mail PDF"
// stored in its place, and at last that item removed. Each part starts from the preference the one
// before it left, so their order matters.
TEST_F(WorkflowEditorTest, DefaultActionChangesOnlyOnOK)
{
    JWWorkflowItemsWindowController *editor = openEditor();
    editor->defaultPDFActionMenu()->itemAtIndex(0)->trigger(); // the viewer
    EXPECT_TRUE(editor->defaultWorkflowMenuWasUsed());
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_TRUE(defaultPref().isEmpty()) << "Cancel leaves the default as it was";

    editor = openEditor();
    editor->defaultPDFActionMenu()->itemAtIndex(0)->trigger();
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    waitClosed();
    // The whole map is compared, so a stray key would fail too. A built-in action has no path
    // entry; the workflow item stored below has type 5 and a path.
    EXPECT_EQ(defaultPref(), (QVariantMap{{kJWDefaultWorkflowTitleKey, "Open in Lumard"}, {kJWDefaultWorkflowDestTypeKey, 4},
                                          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}, {kJWDefaultWorkflowHideExtKey, true}}));

    editor = openEditor();
    EXPECT_EQ(editor->defaultPDFActionMenu()->titleOfSelectedItem(), "Open in Lumard");
    editor->defaultPDFActionMenu()->itemAtIndex(3)->trigger(); // "Mail PDF"
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_EQ(defaultPref().value(kJWDefaultWorkflowDestTypeKey).toInt(), 5);
    // The path is kept as a URL string, so it is turned back into a local file name before it is
    // compared.
    EXPECT_EQ(QUrl(defaultPref().value(kJWDefaultWorkflowPathKey).toString()).toLocalFile(), userWorkflowFolder() + "/Mail PDF.sh");

    // Removing the default's item: the pop-up shows save as PDF; the preference goes on OK only.
    for (bool ok : {false, true}) {
        // Cancel has to come first. Once OK has stored the list, both the item and the preference
        // are gone, and a cancelled pass would have nothing left to keep.
        editor = openEditor();
        // Row 1 is "Mail PDF", after "Archive", and it is the item the stored default points to.
        editor->workflowItemsTableView()->selectRow(1);
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(editor->defaultPDFActionMenu()->indexOfSelectedItem(), 1);
        EXPECT_FALSE(defaultPref().isEmpty());
        QTest::mouseClick(ok ? editor->okButton() : editor->cancelButton(), Qt::LeftButton);
        waitClosed();
        EXPECT_EQ(defaultPref().isEmpty(), ok);
    }
    // With the default gone, the button saves as PDF.
    QTest::mouseClick(menu->pdfServicesComboButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(info->destinationType(), kJWDestinationFile);
    // The dismissal action is written with the single ellipsis character, while the menu titles
    // above are compared with three dots. The two strings are not interchangeable.
    EXPECT_EQ(info->dismissalAction(), "Save as PDF\u2026");
}

// Takes the agent away for one save and gives it back for a second one from the same open sheet. A
// default is chosen before the first OK, so the test can show that the preference waits until the
// list has been saved.
TEST_F(WorkflowEditorTest, FailedSaveKeepsTheSheetOpenAndSaysSo)
{
    QTemporaryDir lonely;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldServices = qgetenv("FENDREL_SERVICES_DIR");
    // Both variables lead to an empty folder: there is no socket of a running agent to find there,
    // and no service from which to start another.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(lonely.path()));
    qputenv("FENDREL_SERVICES_DIR", QFile::encodeName(lonely.path())); // no agent to start
    JWWorkflowItemsWindowController *editor = openEditor();
    editor->defaultPDFActionMenu()->itemAtIndex(0)->trigger();
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    // Waits for the end of the saving state and not for the sheet to close, as a failed save
    // leaves the sheet open.
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !editor->isSaving(); }, 15000));
    EXPECT_TRUE(editor->window()->isVisible());
    EXPECT_TRUE(editor->saveErrorText()->isVisible());
    EXPECT_EQ(editor->saveErrorText()->text(), "The PDF menu could not be saved: the helper service did not answer.");
    EXPECT_TRUE(defaultPref().isEmpty()) << "no default action without the list";
    // The checks above are EXPECTs, so a failing one does not end the test before the environment
    // is put back for the retry and for later tests.
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("FENDREL_SERVICES_DIR", oldServices);
    // With the agent back, OK goes through.
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    waitClosed();
    // The choice made before the failure was kept in the sheet: type 4 is the viewer picked then,
    // and nothing was chosen again.
    EXPECT_EQ(defaultPref().value(kJWDefaultWorkflowDestTypeKey).toInt(), 4);
}

// A swap cannot be done by two plain renames, because each target name is still in use by the
// other file. The result must hold the same two names, with no numbered copy and no temporary
// file.
TEST_F(WorkflowEditorTest, TwoItemsTradeNames)
{
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Alpha", "/dev/null"));
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Beta", "/dev/null"));
    JWWorkflowItemsWindowController *editor = openEditor();
    ASSERT_EQ(names(editor->workflowItems()), (QStringList{"Alpha", "Archive", "Beta", "Mail PDF"}));
    QTableWidget *table = editor->workflowItemsTableView();
    // Row 0 is Alpha and row 2 is Beta. Between this line and the next, two rows are called
    // "Beta"; the saved folder must show no trace of that.
    table->item(0, 0)->setText("Beta");
    table->item(2, 0)->setText("Alpha");
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    waitClosed();
    // Hidden files are listed too, so a file set aside under a dotted name would be noticed.
    // "Archive" is a folder and is therefore absent.
    QStringList files = QDir(userWorkflowFolder()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Alpha", "Beta", "Mail PDF.sh"})) << "no \"Beta 2\", nothing left aside";
    EXPECT_EQ(titles(menu->pdfServicesMenu()).mid(3, 4), (QStringList{"Alpha", "Archive", "Beta", "Mail PDF"}));
}

// The helper agent's process, started when it does not run (the peer of its socket); 0: none.
pid_t runningAgentPid()
{
    auto agent = JWZRBSupport::zrbSupportFor(kJWFendrelToolAgentService);
    // 99 is a command the agent refuses, so a parameter error proves that a live agent answered.
    // Other results mean there is no agent to look for.
    if (agent->sendCommandSync(99, {}) != kJWParamErr)
        return 0;
    // The peer's process id is read from a socket descriptor, so a connection of the test's own is
    // opened just for that.
    QLocalSocket probe;
    probe.connectToServer(JWZRBSupport::socketPathFor(kJWFendrelToolAgentService));
    if (!probe.waitForConnected(2000))
        return 0;
    struct ucred cred {};
    socklen_t length = sizeof cred;
    // On a connected Unix socket SO_PEERCRED gives the credentials of the process at the other
    // end, here the one listening on the agent's socket.
    const bool known = getsockopt(int(probe.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0;
    probe.abort();
    // Callers have to check for 0 before they send a signal: kill() with pid 0 signals the
    // caller's whole process group, and SIGSTOP would halt the test itself.
    return known ? cred.pid : 0;
}

// The agent is halted with SIGSTOP, so its socket still exists but no answer comes. The sheet must
// go on handling events, show that it waits, and close on Cancel.
TEST_F(WorkflowEditorTest, AStoppedAgentNeverFreezesTheSheet)
{
    const pid_t pid = runningAgentPid();
    ASSERT_GT(pid, 0);
    struct ucred cred {};
    cred.pid = pid;

    JWWorkflowItemsWindowController *editor = openEditor();
    ::kill(cred.pid, SIGSTOP);
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    fendrel::test::processEventsFor(300);
    EXPECT_TRUE(editor->isSaving());
    EXPECT_TRUE(editor->saveErrorText()->isVisible());
    EXPECT_EQ(editor->saveErrorText()->text(), "Saving the PDF menu\u2026") << "the sheet says that it waits";
    // With OK disabled, a second save cannot be started while the first is still waiting.
    EXPECT_FALSE(editor->okButton()->isEnabled());
    // The sheet answers meanwhile.
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    waitClosed();
    ::kill(cred.pid, SIGCONT);
    // The save still runs on a pool thread after the sheet has closed. It is waited for here, once
    // the agent runs again, so that it cannot reach into the next test; the events that follow
    // deliver its answer.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(15000));
    fendrel::test::processEventsFor(100);
}

// The agent stopped while it saves the edits, resumed soon or long after its usual deadline.
// Cancelled meanwhile: once the agent has made the save, the user's folder is as it was when the
// editor opened (the renamed item has its name back, the removed folder is back from the trash,
// the added link is gone). Not cancelled: the sheet waits for the agent's real answer and tells
// that, never a failure the agent then turns into a saved folder.
TEST_F(WorkflowEditorTest, ASaveTheAgentAnswersLateEndsAsTheUserIsTold)
{
    struct Case {
        int resumeAfterMs;
        bool cancel;
    };
    // a slow agent; one stopped past the deadline; the same left to answer
    for (const Case c : {Case{300, true}, Case{11000, true}, Case{11000, false}}) {
        SCOPED_TRACE(testing::Message() << c.resumeAfterMs << (c.cancel ? " cancelled" : " not cancelled"));
        // The framework has already run SetUp() once, but each case needs fresh folders and a new
        // controller. Each case therefore ends with its own TearDown().
        SetUp();
        const auto folderEntries = [] {
            QStringList entries = QDir(userWorkflowFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            entries.sort();
            return entries;
        };
        const QStringList before = folderEntries();
        ASSERT_EQ(before, (QStringList{"Archive", "Mail PDF.sh"}));
        // Looks at both parts of the trash: "files" holds the removed items and "info" holds a
        // record for each. An undo that brought back the folder but left its record would show up
        // here.
        const auto trashed = [] {
            QStringList all;
            for (const QString &sub : {"files", "info"})
                all += QDir(kEnv->path("data") + "/Trash/" + sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            all.sort();
            return all;
        };
        // The trash is compared with its state before the case and not with an empty one, because
        // other tests remove items too.
        const QStringList trashBefore = trashed();
        const pid_t pid = runningAgentPid();
        ASSERT_GT(pid, 0);
        JWWorkflowItemsWindowController *editor = openEditor({QUrl::fromLocalFile(extra.filePath("Upload"))});
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return editor->workflowItems().size() == 3; }));
        QTableWidget *table = editor->workflowItemsTableView();
        table->item(1, 0)->setText("Mail It");
        table->clearSelection();
        table->selectRow(0); // "Archive", a real folder: the save moves it to the trash
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        ASSERT_EQ(names(editor->workflowItems()), (QStringList{"Mail It", "Upload"}));

        ::kill(pid, SIGSTOP);
        // The agent is already halted, so the request is sent but not handled, and the editor has
        // to stay in its saving state.
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        fendrel::test::processEventsFor(100);
        ASSERT_TRUE(editor->isSaving());
        if (!c.cancel) {
            fendrel::test::processEventsFor(c.resumeAfterMs);
            EXPECT_EQ(editor->saveErrorText()->text().toStdString(), "Saving the PDF menu\u2026") << "past the deadline, still waiting";
            ::kill(pid, SIGCONT);
            // The agent does answer: the sheet says so, and the folder is what it said.
            const bool closed = fendrel::test::processEventsUntil([&] { return !menu->workflowItemsWindowController(); }, 15000);
            // The worker is waited for before the folder is read, so nothing is still changing it.
            // `closed` was recorded earlier and decides what the folder must hold: the edits if
            // the sheet ended, the old items if it stayed open with a message.
            EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
            fendrel::test::processEventsFor(200);
            EXPECT_TRUE(closed) << "told: "
                                << (menu->workflowItemsWindowController()
                                        ? menu->workflowItemsWindowController()->saveErrorText()->text().toStdString()
                                        : std::string());
            EXPECT_EQ(folderEntries().join(u'|').toStdString(), closed ? "Mail It.sh|Upload" : "Archive|Mail PDF.sh")
                << "the folder is as the user was told";
            if (!closed) { // the menu is made again from the folder as the sheet goes
                QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
                waitClosed();
            }
            EXPECT_EQ(titles(menu->pdfServicesMenu()).mid(3, 2).join(u'|').toStdString(),
                      closed ? "Mail It|Upload" : "Archive|Mail PDF");
            TearDown();
            continue;
        }
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        waitClosed();
        // The agent stays halted after the sheet is gone, for 300 ms or for 11 s, so the save is
        // handled at a time when nobody is looking at the editor any more.
        fendrel::test::processEventsFor(c.resumeAfterMs);
        ::kill(pid, SIGCONT);
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        fendrel::test::processEventsFor(200); // the answer reaches the main thread

        EXPECT_EQ(folderEntries(), before) << "the cancelled save was undone";
        // Checks the content as well: the folder must come back with its program still executable,
        // not as an empty folder of the same name.
        EXPECT_TRUE(QFileInfo(userWorkflowFolder() + "/Archive/Send to Archive").isExecutable());
        EXPECT_EQ(trashed(), trashBefore) << "the folder came back out of the trash, its record too";
        EXPECT_EQ(titles(menu->pdfServicesMenu()).mid(3, 2), (QStringList{"Archive", "Mail PDF"}));
        TearDown();
    }
}

// Calls the same function twice, first with a link in the place of the folder and then with
// nothing there. The first call must give an empty path and the second must create the folder. The
// target has mode 0755 so that a change to 0700 made through the link would be seen.
TEST(WorkflowAgentSocketTest, TheSocketFolderIsThisUsersOwnAndNoLink)
{
    // A link in the runtime folder under the folder's name: its target keeps its mode, and no
    // socket is placed through it.
    QTemporaryDir runtime, target;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    ::chmod(QFile::encodeName(target.path()).constData(), 0755);
    ASSERT_TRUE(QFile::link(target.path(), runtime.path() + "/fendrel"));
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString refused = JWZRBSupport::socketPathFor(kJWFendrelToolAgentService);
    // Removes the link itself; its target stays and is examined below.
    QFile::remove(runtime.path() + "/fendrel");
    const QString made = JWZRBSupport::socketPathFor(kJWFendrelToolAgentService);
    qputenv("XDG_RUNTIME_DIR", old);
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the link's target was not touched";
    EXPECT_EQ(made, runtime.path() + "/fendrel/" + kJWFendrelToolAgentService);
    // lstat does not follow links, so the mode read here belongs to what really stands at that
    // path.
    ASSERT_EQ(::lstat(QFile::encodeName(runtime.path() + "/fendrel").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(WorkflowEditorTest, AgentTakesFileURLsOnly)
{
    auto agent = JWZRBSupport::zrbSupportFor(kJWFendrelToolAgentService);
    ASSERT_NE(agent, nullptr);
    // The map has the keys of a valid item, so the URL's scheme is what the agent refuses.
    const QVariantList bad{QVariantMap{{"itemURL", "https://example.invalid/evil"}, {"displayName", "Evil"}}};
    QString message;
    EXPECT_EQ(agent->sendCommandSync(kJWZRBSaveWorkflowItemsCommand, {{"temp", bad}},
                                     [&](const QVariantMap &r) { message = r.value("message").toString(); }),
              kJWParamErr);
    EXPECT_EQ(message, "workflow items must be file URLs");
    EXPECT_EQ(agent->sendCommandSync(99, {}), kJWParamErr);
    EXPECT_TRUE(QFileInfo(userWorkflowFolder() + "/Mail PDF.sh").exists()) << "a refused list changes nothing";
    // A service name also becomes part of a socket path, so a name with path parts gives no
    // support object at all.
    EXPECT_EQ(JWZRBSupport::zrbSupportFor("../elsewhere"), nullptr);
}

} // namespace

namespace {

// Nothing is selected in the panel when the button is clicked, so the folder being shown is the
// answer, and not the "Outbox" inside it.
TEST(WorkflowOpenPanelTest, ChooseFolderTakesTheFolderItself)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Outbox"));
    JWWorkflowOpenPanel panel;
    panel.setDirectory(dir.path());
    panel.show();
    // The button is looked up by its object name; renaming it in the panel breaks this lookup.
    auto *button = panel.findChild<QPushButton *>("chooseFolderButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_EQ(panel.URLs(), QList<QUrl>{QUrl::fromLocalFile(dir.path())});
}

} // namespace

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The agent's own check of its peer: with the folder's and the socket's permissions opened up
// on purpose, a process of another user reaches the socket, and the agent still answers nothing.
TEST(WorkflowAgentPeerTest, AnotherUsersProcessGetsNoAnswer)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    auto agent = JWZRBSupport::zrbSupportFor(kJWFendrelToolAgentService);
    ASSERT_EQ(agent->sendCommandSync(99, {}), kJWParamErr) << "the agent runs";
    const QString socketPath = JWZRBSupport::socketPathFor(kJWFendrelToolAgentService);
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Every folder on the way to the socket needs its execute bit for others. Without it the child
    // would fail at connect() and the agent's own check would not be reached.
    const QStringList folders{kEnv->path(""), kEnv->path("runtime"), kEnv->path("runtime") + "/fendrel"};
    for (const QString &f : folders)
        QFile::setPermissions(f, open);
    ::chmod(QFile::encodeName(socketPath).constData(), 0666);

    const QByteArray path = QFile::encodeName(socketPath);
    // Built before the fork: the child of a process with several threads may use just
    // async-signal-safe functions until it exits, which rules out allocating and Qt calls.
    const QByteArray request = JWZRBSupport::frame({{"command", 18}, {"args", QVariantMap{{"temp", QVariantList{}}}}});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code: 0 for no answer, 1 for an answer, 2 for no
    // connection, 3 when it could not change its user. The group is changed before the user,
    // because after setuid() the right to change the group is gone.
    if (child == 0) {
        // Plain system calls only, in the forked child.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // One byte less than the field is copied, and the structure was zeroed, so the path stays
        // terminated even if it is cut.
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            _exit(2);
        if (write(fd, request.constData(), size_t(request.size())) < 0) {
            // a connection dropped at once is a refusal too
        }
        char buf[64];
        // Returns 0 when the agent closes the connection and -1 when it is reset. Both count as no
        // answer; a positive count means that data came back.
        const ssize_t n = read(fd, buf, sizeof buf);
        _exit(n > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The folders are made private again before the child's status is asserted, so a failure does
    // not leave them open for later tests.
    for (const QString &f : folders)
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The exit code has a meaning only if the child ended by itself and not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the agent answered another user; 2: the socket was not reachable; 3: no setuid";
}

} // namespace
