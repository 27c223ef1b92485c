// End to end through the print panel: the PDF menu's entries run the panel's print path, the save
// sheet carries the accessory with its security dialog, and the finished job is written the way
// an application hands it on. The files are then read by the system's own tools: qpdf and
// pdfinfo for the PDF (information, AES-256, passwords, permissions), Ghostscript for the
// PostScript, and a workflow item runs on the written PDF.
#include "PDFDestTestEnv.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelController_SavePanel.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWStore.h"
#include "platform/printing/JWTicket.h"
#include "presets_pdf/JWPDFSecurityWindowController.h"
#include "presets_pdf/JWPDFServicesController.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {
// Drives a print panel from a menu choice to a written file, then checks that file with outside
// tools. choose() triggers a menu entry, a responder on HXSheetPresenter answers the sheets, and
// deliver() waits for the panel to end and turns the print info into a request for
// JWSaveDocumentForDestination. A test that expects a sheet sets its responder before choose().
// The print info carries the destination from panel to request, so a second panel on it meets what
// the first one left. The last test builds its request by hand. The tools must be on the PATH.
const auto *kEnv = fendrel::test::pdfEnv();

// Runs a tool to its end and returns standard output and standard error as one text, so that a
// failed check can print the tool's complaint too. The exit code is stored only when the caller
// passes a place for it.
QString runTool(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << qPrintable(program);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// Holds one panel, its print info and a ready PDF that plays the application's spooled document.
// Each test gets new ones, while preferences and the workflow folder are shared by the whole
// process.
class PDFDestinationsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        FendrelBundle();
        // Preferences outlive a single test because the environment's configuration folder serves
        // the whole process, so both are set to known values before a panel is made.
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        RXBSetPrintingPref(kJWDefaultWorkflowDictPref, QVariant());
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath("spooled.pdf");
        // Three pages, the number the page counts further down look for.
        fendrel::test::writePDF(source, {{612, 792}, {612, 792}, {595, 842}});
        info = HXPrintInfo::create();
        // The job name is what the save accessory later offers as the title.
        JWPrintSettingsSetJobName(info->JWPrintSettings(), QStringLiteral("Quarterly Report"));
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        // The callbacks report three pages, as in source, and draw nothing: what gets delivered is
        // the source file, not anything the panel draws.
        panel->prepareTrellisPrintWindow(info, 0, {[] { return int64_t(3); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
        ASSERT_NE(panel->panelWindow(), nullptr);
        menu = dynamic_cast<JWPDFServicesController *>(panel->pdfServicesController());
        ASSERT_NE(menu, nullptr) << "the panel made the PDF menu by its class name";
    }
    // The responder is shared by the process and the tests' responders capture the fixture by
    // reference. Left in place, it would be called for a later sheet after the fixture is gone.
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    void choose(const QString &title)
    {
        // The text must match exactly, dots and capitals included: the menu has "Save as PDF..."
        // but "Save as Postscript...". A title that is not found is recorded as a failure without
        // ending the test.
        for (QAction *a : menu->pdfServicesMenu()->actions())
            if (a->text() == title) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no menu entry " << qPrintable(title);
    }
    // What the application does with the finished print info: write the job where it goes.
    JWDestinationResult deliver()
    {
        // The panel may finish on a later turn of the event loop, so events are processed until
        // dismissalCode() is no longer negative, for at most 15 seconds. Checks here are EXPECT,
        // since the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000));
        EXPECT_EQ(panel->dismissalCode(), 1);
        JWDestinationRequest request;
        uint16_t type = 0;
        // Type, format, location, settings and tags are read back from the session and the print
        // settings, so the request holds only what the panel stored there and nothing the test
        // knows by itself.
        JWSessionGetDestinationType(info->JWPrintSession(), info->JWPrintSettings(), &type);
        request.destinationType = type;
        JWSessionCopyDestinationFormat(info->JWPrintSession(), info->JWPrintSettings(), &request.destinationFormat);
        JWSessionCopyDestinationLocation(info->JWPrintSession(), info->JWPrintSettings(), &request.destinationURL);
        JWTicketCreateDict(JWPrintSettingsGetTicket(info->JWPrintSettings()), &request.printSettings);
        JWSessionCopyDocumentTags(info->JWPrintSession(), &request.documentTags);
        request.documentPath = source;
        JWDestinationResult result;
        EXPECT_EQ(JWSaveDocumentForDestination(request, &result), kJWNoErr) << qPrintable(result.message);
        return result;
    }

    QTemporaryDir dir;
    QString source;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
    // Points to a controller obtained from panel. A test that replaces panel must fetch this again
    // before it calls choose().
    JWPDFServicesController *menu = nullptr;
};

// The PDF menu is not part of the window's first frame: it joins the button row on a turn after
// the window has shown, and then Tab reaches it like the row's other buttons.
TEST(PDFMenuInThePanel, JoinsTheButtonRowAfterTheFirstFrameAndTheTabOrder)
{
    FendrelBundle();
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    auto info = HXPrintInfo::create();
    auto panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    panel->prepareTrellisPrintWindow(info, 0, {});
    QDialog *window = panel->panelWindow();
    ASSERT_NE(window, nullptr);
    // Searches anew at each call, because the button does not exist at first and a pointer taken
    // early would stay null.
    const auto pdfButton = [&] { return window->findChild<QToolButton *>(QStringLiteral("pdfServicesComboButton")); };
    EXPECT_EQ(pdfButton(), nullptr) << "made in the turn that loads the window";
    panel->beginSheet(nullptr, [](int) {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return pdfButton() && pdfButton()->isVisible(); }, 10000));
    EXPECT_EQ(panel->pdfServicesController()->view(), pdfButton()->parentWidget());

    // Tab from the Cancel button walks the row and comes to the PDF menu's button.
    window->activateWindow();
    panel->cancelButton()->setFocus(Qt::TabFocusReason);
    bool reached = false;
    // Tab goes round in a circle, so the limit of 200 steps ends the loop when the button is not
    // part of it.
    for (int i = 0; i < 200 && !reached; ++i) {
        // Each key goes to the widget that has the focus at that moment, since the focus moves
        // with every step; the window takes it when no widget has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        reached = QApplication::focusWidget() == pdfButton();
    }
    EXPECT_TRUE(reached);
    panel->canelButtonClicked();
}

TEST_F(PDFDestinationsEndToEnd, SaveAsPDFWithInformationAndPasswords)
{
    // The responder is called with each dialog and its return value is the answer: 1 accepts the
    // save sheet, 0 declines it, and kShowForReal lets the dialog appear as usual.
    HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode mode, QWidget *) {
        if (auto *save = qobject_cast<JWPrintPanelSavePanel *>(d)) {
            QWidget *accessory = save->accessoryView();
            // A lambda that returns a value cannot use ASSERT, so the null case is checked again
            // and left before the fields are looked up.
            EXPECT_NE(accessory, nullptr);
            if (!accessory)
                return 0;
            EXPECT_EQ(accessory->findChild<QLineEdit *>("titleField")->text(), "Quarterly Report");
            accessory->findChild<QLineEdit *>("authorField")->setText(QString::fromUtf8("Zoë Example"));
            accessory->findChild<QLineEdit *>("subjectField")->setText("Figures");
            accessory->findChild<QLineEdit *>("keywordsField")->setText("Taxes, 2024");
            // This click opens the password dialog, which comes back to this same responder and is
            // handled in the Modal branch below.
            QTest::mouseClick(accessory->findChild<QPushButton *>("securityButton"), Qt::LeftButton);
            save->setDirectory(dir.path());
            save->setNameFieldStringValue(QString::fromUtf8("Bericht März.pdf"));
            return 1;
        }
        if (mode == HXSheetPresenter::Mode::Modal && d->objectName() == "JWPDFSecurityWindow") {
            // The responder answers in place of the normal showing, so it shows the dialog itself
            // before sending clicks and keys to its widgets.
            d->show();
            // Typing key by key runs the same edit handling as a user's input; setText would not
            // emit textEdited.
            auto type = [d](const char *name, const QString &text) {
                QTest::keyClicks(d->findChild<QLineEdit *>(name), text);
            };
            QTest::mouseClick(d->findChild<QCheckBox *>("restrictOpenDoc"), Qt::LeftButton);
            type("userPassword", "open me");
            type("userVerifyPassword", "open me");
            // Only printing is restricted. Copying stays allowed, and the qpdf output is checked
            // for both.
            QTest::mouseClick(d->findChild<QCheckBox *>("restrictPrintCheckbox"), Qt::LeftButton);
            type("ownerPassword", "owner-secret");
            type("ownerVerifyPassword", "owner-secret");
            QTest::mouseClick(d->findChild<QPushButton *>("ok"), Qt::LeftButton);
            // Returns the dialog's own result and not a fixed 1, so passwords it does not accept
            // are not reported as accepted.
            return d->result();
        }
        return HXSheetPresenter::kShowForReal;
    });
    choose("Save as PDF...");
    const JWDestinationResult written = deliver();
    EXPECT_EQ(written.outputPath, dir.filePath(QString::fromUtf8("Bericht März.pdf")));

    const QString enc = runTool("qpdf", {"--password=open me", "--show-encryption", written.outputPath});
    // The tools' own words, for whoever reads the log.
    std::printf("qpdf --show-encryption:\n%s\n", qPrintable(enc));
    EXPECT_TRUE(enc.contains("R = 6")) << qPrintable(enc);
    // Low resolution is the lowest level of printing, so refusing it means no printing at all.
    EXPECT_TRUE(enc.contains("print low resolution: not allowed")) << qPrintable(enc);
    EXPECT_TRUE(enc.contains("extract for any purpose: allowed")) << qPrintable(enc);
    EXPECT_TRUE(enc.contains("stream encryption method: AESv3")) << qPrintable(enc);
    int code = 0;
    // Run without a password on purpose: the non-zero exit code is the expected outcome.
    runTool("qpdf", {"--check", written.outputPath}, &code);
    EXPECT_NE(code, 0) << "the file does not open without its password";
    const QString pdfinfo = runTool("pdfinfo", {"-upw", "open me", written.outputPath});
    std::printf("pdfinfo:\n%s\n", qPrintable(pdfinfo));
    // pdfinfo pads its labels to a common column, so the spaces are part of the text to match.
    EXPECT_TRUE(pdfinfo.contains("Title:           Quarterly Report")) << qPrintable(pdfinfo);
    EXPECT_TRUE(pdfinfo.contains(QString::fromUtf8("Author:          Zoë Example"))) << qPrintable(pdfinfo);
    EXPECT_TRUE(pdfinfo.contains("Subject:         Figures")) << qPrintable(pdfinfo);
    EXPECT_TRUE(pdfinfo.contains("Keywords:        Taxes, 2024")) << qPrintable(pdfinfo);
    EXPECT_TRUE(pdfinfo.contains("Pages:           3")) << qPrintable(pdfinfo);
    EXPECT_TRUE(pdfinfo.contains("Encrypted:       yes")) << qPrintable(pdfinfo);
    // The passwords stay out of the preferences and the last used settings.
    for (const QString &store : {kRXBPreferencesStoreName, kRXBPresetPreferencesStoreName}) {
        QFile prefs(JWStore::userConfigPath(store));
        // A store that was never written has nothing to search.
        if (!prefs.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stored = prefs.readAll();
        EXPECT_FALSE(stored.contains("open me")) << qPrintable(store);
        EXPECT_FALSE(stored.contains("owner-secret")) << qPrintable(store);
    }
    // Without this the loop above could pass by skipping both stores.
    EXPECT_TRUE(QFileInfo::exists(JWStore::userConfigPath(kRXBPreferencesStoreName)));

    // ... and out of the log, even with every debug message of the printing channel on.
    static QStringList logged;
    // A message handler is a plain function pointer, so its lambda cannot capture and the list has
    // to be static. Being static, it keeps its lines between runs and is emptied first.
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("fendrel.*=true"));
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
    info->JWLogPrintSettings();
    // The old handler and the default rules come back before the checks, so later messages are
    // neither collected nor widened.
    qInstallMessageHandler(old);
    QLoggingCategory::setFilterRules(QString());
    const QString all = logged.join('\n');
    // Shows that the dictionary holding the passwords was logged at all; otherwise their absence
    // would prove nothing.
    EXPECT_TRUE(all.contains("PDF_AUX_DICTIONARY")) << qPrintable(all);
    EXPECT_FALSE(all.contains("open me"));
    EXPECT_FALSE(all.contains("owner-secret"));
}

// Converting the PostScript back to PDF makes Ghostscript interpret the whole file, and the page
// count then shows that no page was lost on the way.
TEST_F(PDFDestinationsEndToEnd, SaveAsPostScriptReadsBackWithGhostscript)
{
    HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode, QWidget *) {
        if (auto *save = qobject_cast<JWPrintPanelSavePanel *>(d)) {
            // The accessory sets PDF information and passwords, so it must be missing here.
            EXPECT_EQ(save->accessoryView(), nullptr) << "no PDF accessory for PostScript";
            save->setDirectory(dir.path());
            save->setNameFieldStringValue("report.ps");
            return 1;
        }
        return HXSheetPresenter::kShowForReal;
    });
    choose("Save as Postscript...");
    const JWDestinationResult written = deliver();
    const QString back = dir.filePath("back.pdf");
    int code = -1;
    const QString out = runTool("ps2pdf", {written.outputPath, back}, &code);
    ASSERT_EQ(code, 0) << qPrintable(out);
    const QString info = runTool("pdfinfo", {back});
    std::printf("ps2pdf then pdfinfo:\n%s\n", qPrintable(info));
    EXPECT_TRUE(info.contains("Pages:           3"));
}

TEST_F(PDFDestinationsEndToEnd, WorkflowItemRunsOnTheWrittenPDF)
{
    const QString record = dir.filePath("ran-with.txt");
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(fendrel::test::userWorkflowFolder() + "/Record PDF", record));
    // SetUp made the menu before the program was in the folder, so the entries are built again to
    // include it.
    menu->updatePDFPopup();
    choose("Record PDF");
    const JWDestinationResult written = deliver();
    // The program runs as a process of its own and may end after deliver() returns. A new
    // QFileInfo on each pass reads the current size and not a cached one.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return QFileInfo(record).size() > 0; }, 15000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString given = QString::fromUtf8(f.readAll());
    EXPECT_EQ(given, written.outputPath);
    std::printf("the workflow item ran with %s\n", qPrintable(given));
    // Looks at the copy the program made, which shows that the PDF was there and complete while
    // the program ran.
    EXPECT_TRUE(runTool("pdfinfo", {record + ".pdf"}).contains("Pages:           3"));
    // The workflow folder is shared by the tests of this process, so an item left there would show
    // up in later menus.
    QFile::remove(fendrel::test::userWorkflowFolder() + "/Record PDF");
}

// A PDF-menu choice the print check refuses leaves no PDF destination behind: once the user has
// corrected the field, Print prints.
TEST_F(PDFDestinationsEndToEnd, ARefusedMenuChoiceLeavesThePrinterAsTheDestination)
{
    // The application shows the copies field.
    panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    // The fixture's panel was made with no options; this one asks for the copies field, on the
    // same print info.
    panel->prepareTrellisPrintWindow(info, kJWPanelOptionCopies,
                                     {[] { return int64_t(3); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    ASSERT_NE(panel->panelWindow(), nullptr);
    menu = dynamic_cast<JWPDFServicesController *>(panel->pdfServicesController());
    ASSERT_NE(menu, nullptr);
    // The window is shown and events are processed for a moment before the test looks for the pane
    // and its text field.
    panel->panelWindow()->show();
    fendrel::test::processEventsFor(50);
    auto *section = dynamic_cast<JWStandardOptionsSectionController *>(panel->pane(JWPrintPanelController::Role::StandardOptions));
    ASSERT_TRUE(section && section->copiesViewController());
    QLineEdit *copies = section->copiesViewController()->copiesTextField();
    ASSERT_TRUE(copies);
    HXScriptedAlertResponder alerts;
    int sheets = 0;
    // Counts save sheets and declines every dialog, so a sheet that wrongly appears is noticed
    // without writing a file.
    HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode, QWidget *) {
        if (qobject_cast<JWPrintPanelSavePanel *>(d))
            ++sheets;
        return 0;
    });
    // Zero copies is outside the field's range, which makes the print check refuse the menu choice
    // made next.
    copies->setText(QStringLiteral("0"));
    choose("Save as PDF...");
    fendrel::test::processEventsFor(50);
    alerts.flush();
    ASSERT_GE(alerts.count(), 1) << "the print check refused";
    EXPECT_EQ(alerts.last().messageText, QStringLiteral("The value in the \"Copies\" field is out of range."));
    // A negative code means the panel has not ended: the user can still correct the field.
    EXPECT_LT(panel->dismissalCode(), 0);
    EXPECT_EQ(sheets, 0) << "no save sheet for a refused print";
    // The print info must still name the printer although a PDF entry was picked.
    EXPECT_EQ(info->destinationType(), kJWDestinationPrinter);
}

// One save's passwords and information are that save's: a workflow item the user picks next,
// on the same print info, gets a plain file with no earlier title.
TEST_F(PDFDestinationsEndToEnd, ASavesPasswordsAndInformationStayWithThatSave)
{
    // Answers the first save only: it sets a title and a password to open the file, the two things
    // that must not reach the second file.
    HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode mode, QWidget *) {
        if (auto *save = qobject_cast<JWPrintPanelSavePanel *>(d)) {
            QWidget *accessory = save->accessoryView();
            if (!accessory)
                return 0;
            accessory->findChild<QLineEdit *>("titleField")->setText("Earlier Title");
            QTest::mouseClick(accessory->findChild<QPushButton *>("securityButton"), Qt::LeftButton);
            save->setDirectory(dir.path());
            save->setNameFieldStringValue("first.pdf");
            return 1;
        }
        if (mode == HXSheetPresenter::Mode::Modal && d->objectName() == "JWPDFSecurityWindow") {
            d->show();
            QTest::mouseClick(d->findChild<QCheckBox *>("restrictOpenDoc"), Qt::LeftButton);
            QTest::keyClicks(d->findChild<QLineEdit *>("userPassword"), "open me");
            QTest::keyClicks(d->findChild<QLineEdit *>("userVerifyPassword"), "open me");
            QTest::mouseClick(d->findChild<QPushButton *>("ok"), Qt::LeftButton);
            return d->result();
        }
        return HXSheetPresenter::kShowForReal;
    });
    choose("Save as PDF...");
    const JWDestinationResult first = deliver();
    // Confirms that the first file is encrypted; if it were not, a plain second file would say
    // nothing about passwords carried over.
    EXPECT_TRUE(runTool("pdfinfo", {"-upw", "open me", first.outputPath}).contains("Encrypted:       yes"));
    // The workflow item needs no save sheet, so the scripted answers are withdrawn before the
    // second run.
    HXSheetPresenter::setResponder({});

    const QString record = dir.filePath("ran-with.txt");
    ASSERT_TRUE(fendrel::test::writeRecordingProgram(fendrel::test::userWorkflowFolder() + "/Record PDF", record));
    // A new panel on the old print info: whatever the first save left there would reach the second
    // file by this way.
    panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    panel->prepareTrellisPrintWindow(info, 0, {[] { return int64_t(3); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    ASSERT_NE(panel->panelWindow(), nullptr);
    menu = dynamic_cast<JWPDFServicesController *>(panel->pdfServicesController());
    ASSERT_NE(menu, nullptr);
    menu->updatePDFPopup();
    choose("Record PDF");
    const JWDestinationResult second = deliver();
    // No password is passed: pdfinfo can read the file only if the earlier one was not applied.
    const QString plain = runTool("pdfinfo", {second.outputPath});
    std::printf("pdfinfo of the workflow item's file:\n%s\n", qPrintable(plain));
    EXPECT_TRUE(plain.contains("Encrypted:       no")) << qPrintable(plain);
    EXPECT_FALSE(plain.contains("Earlier Title")) << qPrintable(plain);
    QDir(QFileInfo(second.outputPath).absolutePath()).removeRecursively();
    QFile::remove(fendrel::test::userWorkflowFolder() + "/Record PDF");
}

} // namespace

namespace {

// A link to a folder in the workflow folder is a destination: the PDF lands in the folder.
TEST(WorkflowDestinationTest, FolderItemGetsACopyAndOthersAreRefused)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("spooled.pdf");
    fendrel::test::writePDF(source, {{612, 792}});
    QDir().mkpath(dir.filePath("Outbox"));
    QDir().mkpath(fendrel::test::userWorkflowFolder());
    const QString link = fendrel::test::userWorkflowFolder() + "/Outbox";
    // A link cannot be made where the name is already taken, so an earlier one is removed first.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(dir.filePath("Outbox"), link));
    JWDestinationRequest request;
    request.destinationType = 5;
    // The URL names the link in the workflow folder and not the folder it points to; the PDF must
    // still land in that folder.
    request.destinationURL = QUrl::fromLocalFile(link);
    request.documentPath = source;
    request.jobContext.jobName = "Minutes";
    // The same request is sent twice. The first copy takes its name from the job, Minutes.pdf; the
    // second finds that name in use and becomes Minutes 2.pdf instead of replacing it.
    for (const QString &expected : {QStringLiteral("Minutes.pdf"), QStringLiteral("Minutes 2.pdf")}) {
        JWDestinationResult result;
        ASSERT_EQ(JWSaveDocumentForDestination(request, &result), kJWNoErr) << qPrintable(result.message);
        EXPECT_TRUE(QFileInfo(dir.filePath("Outbox/" + expected)).size() > 0) << qPrintable(expected);
    }
    // A plain file is no item, and a URL that is not a local file runs nothing.
    QFile plain(dir.filePath("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Only the URL changes, so the refusal comes from the destination and not from the rest of a
    // request that has just worked twice.
    for (const QUrl &url : {QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl("https://example.invalid/run")}) {
        request.destinationURL = url;
        JWDestinationResult result;
        EXPECT_NE(JWSaveDocumentForDestination(request, &result), kJWNoErr) << qPrintable(url.toString());
    }
    QFile::remove(link);
}

} // namespace
