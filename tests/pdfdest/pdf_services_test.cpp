// The PDF button and its menu: the entries with and without workflow items, switched off for a
// protected document or by the application, each entry's destination, dismissal title and print
// request, and the default action of the button's main part with its stored preference.
#include "PDFDestTestEnv.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWWorkflow.h"
#include "presets_pdf/JWPDFServicesController.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// Runs during static initialisation, before the first test body. The pointer is not read again
// here; the call itself is what counts.
const auto *kEnv = fendrel::test::pdfEnv();
using fendrel::test::systemWorkflowFolder;
using fendrel::test::userWorkflowFolder;

// Flattens one level of a menu into strings, so order and grouping are checked by a single list
// comparison. Separators become "---"; a submenu shows up only by its own title, and its children
// need a second call on the action's menu().
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

// Exact match on the text at the top level only, first hit wins, null when nothing fits. Entries
// inside a folder's submenu are therefore not found. Callers that use the result directly rely on
// the entry being there.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

// Tests share state outside the process memory of one case: two workflow folders on disk and a
// stored preference. SetUp clears these, the test then prepares folders, preference or print info,
// and make() builds a controller on top of that state.
class PDFServicesTest : public ::testing::Test {
protected:
    // Also called by hand from a loop further down to start a second pass, so it has to reset
    // everything a pass can change and not rely on a freshly constructed fixture.
    void SetUp() override
    {
        QDir(userWorkflowFolder()).removeRecursively();
        QDir(systemWorkflowFolder()).removeRecursively();
        // An invalid QVariant stands for "no preference", the same value the default action test
        // passes for its first row.
        RXBSetPrintingPref(kJWDefaultWorkflowDictPref, QVariant());
        FendrelBundle();
        info = HXPrintInfo::create();
        info->setPageCount(3);
        posts = 0;
        // Registered for this particular print info, so info must exist first and a new info needs
        // a new registration. The lambda writes to the fixture through this.
        observation = HXNotificationCenter::defaultCenter().addObserver(kJWDoPrintNotification, info.get(),
                                                                         [this](const HXNotification &) { ++posts; });
    }
    // Keeps the order the tests depend on: the view is requested first, then the print info is
    // handed over. A missing view is recorded as a failure but does not stop the test. Folders
    // written before this call appear in the menu without further steps.
    std::unique_ptr<JWPDFServicesController> make()
    {
        auto c = std::make_unique<JWPDFServicesController>();
        EXPECT_NE(c->view(), nullptr);
        c->setPrintInfo(info);
        return c;
    }
    // Two user items (a program and a folder holding a program) and one of the system.
    void makeWorkflows()
    {
        // ASSERT_TRUE in a helper returns from the helper only; the calling test records the
        // failure and carries on.
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Mail PDF.sh", "/dev/null"));
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Archive/Send to Archive", "/dev/null"));
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(systemWorkflowFolder() + "/Fax PDF", "/dev/null"));
        QFile plain(userWorkflowFolder() + "/notes.txt"); // not a program: no item
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // Reads the title back from the job's print settings instead of from the print info's own
    // accessor. If the key is absent, v stays invalid and the result is an empty string, which
    // matches none of the expected titles.
    QString dismissedBy() const
    {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.DialogDismissedBy"), &v);
        return v.toString();
    }
    std::shared_ptr<HXPrintInfo> info;
    int posts = 0;
    // Declared last and so destroyed first, while the counter and the print info the observer
    // refers to still exist.
    HXObservationToken observation;
};

TEST_F(PDFServicesTest, MenuEntriesWithAndWithoutWorkflowItems)
{
    auto c = make();
    // With no workflow items the only separator stands in front of "Edit Menu...", and the
    // PostScript entry sits directly with the two PDF entries.
    EXPECT_EQ(titles(c->pdfServicesMenu()),
              (QStringList{"Save as PDF...", "Open in Lumard", "Save as Postscript...", "---", "Edit Menu..."}));
    EXPECT_TRUE(c->pdfServicesComboButton()->isEnabled());

    makeWorkflows();
    // The programs were written after the controller was built, so the menu has to be rebuilt
    // before it can list them.
    c->updatePDFPopup();
    // A separator now also precedes the PostScript entry. User items come before system ones: "Fax
    // PDF" is last although it sorts before "Mail PDF". The text file yields nothing.
    EXPECT_EQ(titles(c->pdfServicesMenu()), (QStringList{"Save as PDF...", "Open in Lumard", "---", "Save as Postscript...",
                                                         "Archive", "Mail PDF", "Fax PDF", "---", "Edit Menu..."}));
    QAction *folder = item(c->pdfServicesMenu(), "Archive");
    ASSERT_NE(folder->menu(), nullptr) << "a folder is a submenu, not a destination";
    EXPECT_EQ(titles(folder->menu()), QStringList{"Send to Archive"});
    // A program's action carries its URL in data(); a folder's action carries none, so it cannot
    // be taken for a destination.
    EXPECT_FALSE(folder->data().isValid());
}

TEST_F(PDFServicesTest, ProgramsLoseOnlyTheSuffixOfTheirLanguage)
{
    const struct {
        const char *file, *title;
    } rows[] = {
        {"Send to example.org Outbox", "Send to example.org Outbox"},
        {"Mail PDF.sh", "Mail PDF"},
        {"Post v2.1 Report.py", "Post v2.1 Report"},
        {"Archive.tar", "Archive.tar"},
    };
    for (const auto &r : rows)
        ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/" + r.file, "/dev/null"));
    auto c = make();
    for (const auto &r : rows)
        EXPECT_NE(item(c->pdfServicesMenu(), QString::fromUtf8(r.title)), nullptr) << r.file;
}

// Checks both the returned status and the effect: the program leaves a marker file when it runs,
// so a refusal has to show as an error and as a missing marker.
TEST_F(PDFServicesTest, OnlyItemsOfAWorkflowFolderRun)
{
    makeWorkflows();
    QTemporaryDir elsewhere;
    const QString marker = elsewhere.filePath("ran");
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(elsewhere.filePath("Anything"), marker));
    const QString pdf = elsewhere.filePath("doc.pdf");
    // Opening for writing creates an empty document; the temporary QFile closes it again at the
    // end of the statement.
    QFile(pdf).open(QIODevice::WriteOnly);
    // A link the folder's owner placed runs; a path from outside, or one climbing out, does not.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Anything"), userWorkflowFolder() + "/Linked"));
    // The second path begins with the workflow folder's own text and leaves it through "..", so
    // comparing leading text would not tell it apart. For the link, the place where it lies
    // decides, not its target: the same program is refused by its direct path and accepted through
    // the link.
    const struct {
        QString path;
        bool runs;
    } rows[] = {
        {elsewhere.filePath("Anything"), false},
        {userWorkflowFolder() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/Anything", false},
        {userWorkflowFolder() + "/Linked", true},
    };
    for (const auto &r : rows) {
        // A marker left by an earlier row would hide whether this one ran.
        QFile::remove(marker);
        const JWStatus status = JWWorkflowRunItem(QUrl::fromLocalFile(r.path), pdf);
        EXPECT_EQ(status == kJWNoErr, r.runs) << r.path.toStdString();
        // The marker may appear after the call has returned, so events are processed until it
        // exists or 5000 ms have passed.
        if (r.runs)
            EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return QFileInfo::exists(marker); }, 5000));
        else
            EXPECT_FALSE(QFileInfo::exists(marker)) << r.path.toStdString();
    }
}

// "Ghost" has children but no itemURL. It is dropped as a whole: its child is neither shown in a
// submenu nor moved up a level, and the entry after it is still added.
TEST_F(PDFServicesTest, EntryWithoutLocationIsLeftOutWithItsChildren)
{
    auto c = make();
    // A separate menu keeps the controller's built-in entries out of the comparison.
    QMenu menu;
    c->addWorkflowItems({QVariantMap{{"displayName", "Ghost"}, {"items", QVariantList{QVariantMap{{"itemURL", QUrl("file:///x")}, {"displayName", "Child"}}}}},
                         QVariantMap{{"itemURL", QUrl::fromLocalFile("/tmp/y")}, {"displayName", "Real"}}},
                        &menu);
    EXPECT_EQ(titles(&menu), QStringList{"Real"});
    EXPECT_EQ(menu.actions().first()->data().toUrl(), QUrl::fromLocalFile("/tmp/y"));
}

TEST_F(PDFServicesTest, ProtectedOrSwitchedOffDisablesTheDestinations)
{
    makeWorkflows();
    for (int how = 0; how < 2; ++how) {
        // Gives the second pass a new print info without the first pass's switch and sets the
        // counter back to 0. It also empties the folders, which is why the workflows are written
        // again right after it.
        SetUp();
        makeWorkflows();
        // Either switch is set before make(), so it is already in place when the controller
        // receives the print info.
        if (how == 0)
            info->setDictionaryValue(HXPrintProtected, true);
        else
            JWSessionSetDataInSession(info->JWPrintSession(), "JWDisablePDFServices", true);
        auto c = make();
        for (QAction *a : c->pdfServicesMenu()->actions()) {
            if (a->isSeparator())
                continue;
            EXPECT_EQ(a->isEnabled(), a->text() == "Edit Menu...") << qPrintable(a->text());
            EXPECT_EQ(a->menu(), nullptr) << "no submenu for a disabled folder";
        }
        // The main part still runs the default action.
        QTest::mouseClick(c->pdfServicesComboButton(), Qt::LeftButton, {}, QPoint(5, 5));
        // No preference is stored here, so the click falls back to saving a file; disabling the
        // menu entries does not reach this path.
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(info->destinationType(), kJWDestinationFile);
    }
}

TEST_F(PDFServicesTest, EveryEntrySetsItsDestinationAndAsksToPrintOnce)
{
    makeWorkflows();
    auto c = make();
    const struct {
        QString title;
        uint16_t type;
        QString format;
        QUrl url;
    } rows[] = {
        {"Save as PDF...", kJWDestinationFile, kJWDestinationFormatPDF, {}},
        {"Open in Lumard", kJWDestinationPreview, kJWDestinationFormatPDF, {}},
        {"Save as Postscript...", kJWDestinationFile, kJWDestinationFormatPostScript, {}},
        {"Mail PDF", kJWDestinationProcessPDF, kJWDestinationFormatPDF, QUrl::fromLocalFile(userWorkflowFolder() + "/Mail PDF.sh")},
    };
    for (const auto &r : rows) {
        posts = 0;
        // Starts each row from the printer destination. Two rows expect kJWDestinationFile, and
        // without the reset a value left by an earlier row could pass for the entry's own work.
        info->setDestinationInfo(kJWDestinationPrinter, {}, {});
        // trigger() activates the action without opening the menu.
        item(c->pdfServicesMenu(), r.title)->trigger();
        EXPECT_EQ(posts, 1) << qPrintable(r.title);
        EXPECT_EQ(info->destinationType(), r.type) << qPrintable(r.title);
        EXPECT_EQ(info->destinationFormat(), r.format) << qPrintable(r.title);
        // Only the workflow item has a URL. The other rows expect an empty one, so this also
        // catches a URL left behind in the destination.
        EXPECT_EQ(info->destinationURL(), r.url) << qPrintable(r.title);
        EXPECT_EQ(info->dismissalAction(), r.title);
        EXPECT_EQ(dismissedBy(), r.title);
    }
}

// Each row stores a preference, builds a controller and clicks the main part. A preference that
// does not lead to a usable top-level entry is passed over in favour of saving as PDF; the click
// still asks to print once.
TEST_F(PDFServicesTest, DefaultActionFollowsTheStoredPreference)
{
    makeWorkflows();
    const QString mail = QUrl::fromLocalFile(userWorkflowFolder() + "/Mail PDF.sh").toString();
    // Stored types 4 and 5 come out as kJWDestinationPreview and kJWDestinationProcessPDF; 1 is
    // not accepted. The "Send to Archive" row has the path of an existing top-level program, but
    // its title exists only in a submenu, so it falls back. The fallback title ends in the single
    // ellipsis character, whereas the menu entry's title ends in three dots.
    const struct {
        const char *what;
        QVariantMap pref;
        uint16_t type;
        QString format;
        QUrl url;
        QString title;
        bool hides;
    } rows[] = {
        {"no preference", {}, kJWDestinationFile, kJWDestinationFormatPDF, {}, "Save as PDF\u2026", false},
        {"the viewer",
         {{kJWDefaultWorkflowTitleKey, "Open in Lumard"}, {kJWDefaultWorkflowDestTypeKey, 4},
          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}, {kJWDefaultWorkflowHideExtKey, true}},
         kJWDestinationPreview, kJWDestinationFormatPDF, {}, "Open in Lumard", true},
        {"a workflow item",
         {{kJWDefaultWorkflowTitleKey, "Mail PDF"}, {kJWDefaultWorkflowDestTypeKey, 5},
          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}, {kJWDefaultWorkflowPathKey, mail},
          {kJWDefaultWorkflowHideExtKey, true}},
         kJWDestinationProcessPDF, kJWDestinationFormatPDF, QUrl(mail), "Mail PDF", true},
        {"an item inside a folder is never in force",
         {{kJWDefaultWorkflowTitleKey, "Send to Archive"}, {kJWDefaultWorkflowDestTypeKey, 5},
          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}, {kJWDefaultWorkflowPathKey, mail}},
         kJWDestinationFile, kJWDestinationFormatPDF, {}, "Save as PDF\u2026", false},
        {"a destination type outside the known ones",
         {{kJWDefaultWorkflowTitleKey, "Mail PDF"}, {kJWDefaultWorkflowDestTypeKey, 1},
          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}},
         kJWDestinationFile, kJWDestinationFormatPDF, {}, "Save as PDF\u2026", false},
        {"a workflow type without an item",
         {{kJWDefaultWorkflowTitleKey, "Mail PDF"}, {kJWDefaultWorkflowDestTypeKey, 5},
          {kJWDefaultWorkflowDestFormatKey, "application/pdf"}, {kJWDefaultWorkflowPathKey, "https://example.invalid/x"}},
         kJWDestinationFile, kJWDestinationFormatPDF, {}, "Save as PDF\u2026", false},
    };
    for (const auto &r : rows) {
        // An empty map is turned into an invalid QVariant, so the first row tests a missing
        // preference and not an empty dictionary.
        RXBSetPrintingPref(kJWDefaultWorkflowDictPref, r.pref.isEmpty() ? QVariant() : QVariant(r.pref));
        auto c = make();
        posts = 0;
        // Reset to false so that a true afterwards can only come from the stored preference.
        info->setHidesFileExtension(false);
        QTest::mouseClick(c->pdfServicesComboButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(posts, 1) << r.what;
        EXPECT_EQ(info->destinationType(), r.type) << r.what;
        EXPECT_EQ(info->destinationFormat(), r.format) << r.what;
        EXPECT_EQ(info->destinationURL(), r.url) << r.what;
        EXPECT_EQ(dismissedBy(), r.title) << r.what;
        EXPECT_EQ(info->hidesFileExtension(), r.hides) << r.what;
    }
}

TEST_F(PDFServicesTest, PageRangeChangesRebuildTheMenu)
{
    auto c = make();
    // Three destinations, one separator and "Edit Menu...".
    EXPECT_EQ(c->pdfServicesMenu()->actions().size(), 5);
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(userWorkflowFolder() + "/Mail PDF", "/dev/null"));
    // Nothing calls updatePDFPopup() here: the controller has to notice the change of the print
    // info itself, and the new program appearing proves that the folders were read again.
    info->setPageRanges({HXRange{0, 2}});
    EXPECT_NE(item(c->pdfServicesMenu(), "Mail PDF"), nullptr);
}

} // namespace
