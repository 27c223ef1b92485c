// The custom paper sizes editor over the private scheduler: the checks against the fixed range and
// a real PPD's limits and hardware margins, names, entering sizes in inches (from the print
// panel's paper pop-up, printing on the new paper) and in millimetres (read again by a new
// process), and the two mends of saving: all or nothing, and the row whose margins do not fit.
#include "presets_pdf/CustomPageSizeNumberFormatter.h"
#include "presets_pdf/JWCustomPapersWindowController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPaperSize.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPageSetupController.h"
#include "panel/JWPaperSizesController.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWJobOutcome.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "support/JobAttributes.h"
#include "presets_test_support.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include "platform/printing/JWStore.h"

#include <gtest/gtest.h>

using fendrel::test::PrintSystem;
using Editor = JWCustomPapersWindowController;

namespace {

const QString kVariable = QStringLiteral("fendrel_cp_variable"); // 210-612 by 330-1147 pt, 12 pt margins
const QString kVariableName = QStringLiteral("Custom Sizes Laser");

// A plain copy of a stored paper, with sizes and margins in points, so that the library's handles
// can be released before the values are compared.
struct StoredPaper {
    QString name;
    double width, height;
    JWRect margins;
};

// Reads the papers through the library and not from the file, so papers saved but not yet written
// to disk are included. fileHolds() is the check for the disk itself.
QList<StoredPaper> storedPapers()
{
    QList<StoredPaper> out;
    QList<JWPaper> papers;
    JWPaperCopyUserPrefs(&papers);
    for (JWPaper p : papers) {
        StoredPaper s{};
        JWPaperGetDisplayName(p, &s.name);
        JWPaperGetWidth(p, &s.width);
        JWPaperGetHeight(p, &s.height);
        JWPaperGetMargins(p, &s.margins);
        out << s;
        // The values have been copied by now, and each handle in the list is the caller's to
        // release.
        JWRelease(p);
    }
    return out;
}

// Sizes are in points, and the name serves as the paper's id too. An ASSERT in here ends just this
// helper, and the calling test runs on with a recorded failure.
void storePaper(const QString &name, double w, double h, JWRect margins = {})
{
    JWPaper p = nullptr;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, name, name, w, h, margins, &p), kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(p), kJWNoErr);
    JWRelease(p);
}

// Types into a field and ends its editing as the user does, with Return.
void enter(QLineEdit *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    // Deletes the selected text with a key of its own, so the new text is typed into an empty
    // field, one key at a time, and passes the field's validator as a user's typing does.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    fendrel::test::processEventsFor(10);
}

void click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    fendrel::test::processEventsFor(10);
}

// Compares the title shown in the pop-up, not the queue's id: tests pass "Custom Sizes Laser" and
// not "fendrel_cp_variable". The pop-up must have finished loading its printers before this is
// called.
void choosePrinter(Editor *e, const QString &queue)
{
    for (QAction *a : e->printerPopupButton()->itemArray())
        if (a->text() == queue) {
            e->printerPopupButton()->chooseItem(a);
            return;
        }
    FAIL() << "no item " << qPrintable(queue);
}

// Runs the editor on a private store with a fixed locale. The default locale decides the unit, so
// tests start in inches, and those that need millimetres switch to the United Kingdom before they
// make their editor. The editor() helper makes one without showing it; a test that needs a sheet
// begins one on a parent widget.
class CustomPapers : public presets_test::SheetsTest {
protected:
    void SetUp() override
    {
        presets_test::SheetsTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // Put back here as well as in the test that refuses such requests, because a failed ASSERT
        // there would skip its own reset and make later tests fail.
        JWSetMainThreadRequests(JWMainThreadRequests::Allow);
        presets_test::SheetsTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    std::unique_ptr<Editor> editor()
    {
        // The factory returns a bare pointer; the unique_ptr makes the test its owner.
        std::unique_ptr<Editor> e(Editor::customPapersSizeWindowController(info));
        EXPECT_NE(e, nullptr);
        return e;
    }

    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
};

} // namespace

// Exercises the editor's checks directly, without a visible sheet: the text is set in a field and
// the check is called on it. It covers number formatting, naming, the fixed range, a real
// printer's limits and the fields' formatter, in that order.
TEST_F(CustomPapers, ChecksUnitsAndNames)
{
    // With "Untitled" and "Untitled 1" taken, the next free name has to be "Untitled 2". The
    // widths also give easy numbers: 612 / 72 = 8.5 in.
    storePaper(QStringLiteral("Untitled"), 612, 792);
    storePaper(QStringLiteral("Untitled 1"), 595.2756, 841.8898);
    auto e = editor();
    ASSERT_FALSE(e->usingMetrics());
    ASSERT_EQ(e->paperSizes().size(), 2);
    EXPECT_DOUBLE_EQ(e->paperSizes()[0].toMap().value(kPaperWidthKey).toDouble(), 8.5);
    EXPECT_EQ(e->getLocalizedString(210), "210");
    EXPECT_EQ(e->getLocalizedString(8.5), "8.5");
    // At most two decimals are shown, rounded, and whole numbers get no decimal point: 12.3456
    // becomes 12.35 and 210 stays 210.
    EXPECT_EQ(e->getLocalizedString(12.3456), "12.35");
    EXPECT_EQ(e->createNewPaperSizeName(QString()), "Untitled 2");
    EXPECT_EQ(e->createNewPaperSizeName(QStringLiteral("A3 wide")), "A3 wide");
    // "Custom" alone or before a dot gets a small first letter, which keeps a user's paper apart
    // from media names of the form "Custom.360x540" that jobs carry. "Customer" merely starts with
    // the same letters and is left alone.
    EXPECT_EQ(Editor::nameAfterEditing(QStringLiteral("Custom.10x12")), "custom.10x12");
    EXPECT_EQ(Editor::nameAfterEditing(QStringLiteral("Custom")), "custom");
    EXPECT_EQ(Editor::nameAfterEditing(QStringLiteral("Customer")), "Customer");
    EXPECT_EQ(Editor::storedName(QString(200, QLatin1Char('x'))).size(), 128);
    // A character across the limit is left out whole.
    const QString emoji = QString(127, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x93\x84") + QStringLiteral("z");
    // The emoji takes two UTF-16 units, at positions 127 and 128. A plain cut at 128 would keep
    // half of the pair, so the name ends after the 127 letters.
    EXPECT_EQ(Editor::storedName(emoji), QString(127, QLatin1Char('y')));
    // Here the "e" would still fit as the 128th unit but its combining accent would not. They form
    // one character, so both are dropped.
    const QString accent = QString(127, QLatin1Char('y')) + QStringLiteral("e\u0301");
    EXPECT_EQ(Editor::storedName(accent), QString(127, QLatin1Char('y')));

    // Fixed range without a printer; the printer's limits with a 1-point tolerance and margins.
    e->pageSizeTableView()->selectRow(0);
    QLineEdit *width = e->field(Editor::kWidthTag), *top = e->field(Editor::kTopTag);
    // Without a printer the upper end is 99999 for sizes and margins alike. The lower end differs:
    // a width of 0 is refused, a margin of 0 is fine.
    struct RangeCase {
        QLineEdit *field;
        QString text;
        bool valid;
    } ranges[] = {{width, "99999", true}, {width, "99999.5", false}, {width, "0", false},
                  {top, "0", true},       {top, "-3", true},         {top, "100000", false}};
    for (const auto &c : ranges) {
        c.field->setText(c.text);
        EXPECT_EQ(e->isValidValue(c.field), c.valid) << qPrintable(c.text);
    }
    JWPrinter printer = JWPrinterCreateFromPrinterID(kVariable);
    ASSERT_NE(printer, nullptr);
    // The printer takes widths from 210 to 612 points, and a difference of up to one point is let
    // through: 209.0 and 613.0 pass, 208.9 and 613.1 do not.
    struct LimitCase {
        double points;
        bool valid;
    } limits[] = {{209.0, true}, {208.9, false}, {613.0, true}, {613.1, false}};
    for (const auto &c : limits) {
        // The field holds inches while the limits are in points. Seventeen significant digits
        // bring a double back unchanged, so the text does not move a value across the edge being
        // tested.
        width->setText(QString::number(c.points / 72.0, 'g', 17));
        EXPECT_EQ(e->isValidPageSize(width, printer), c.valid) << c.points;
        if (!c.valid) {
            EXPECT_EQ(e->errorNum(), 6);
            // The limits are told in the unit shown: 210 / 72 = 2.9167 becomes 2.92, and 612 / 72
            // is 8.5.
            EXPECT_TRUE(e->infoText().contains("minimum width of 2.92 in. and a maximum width of 8.5 in.")) << qPrintable(e->infoText());
        }
    }
    // The printer's margin is 12 points. 11.5 is less than a point short, so it is accepted and
    // raised, and the field shows 12 / 72 = 0.17 in. 11.0 is a full point short and is refused. An
    // empty `after` means that the text is not compared.
    struct MarginCase {
        double points;
        bool valid;
        QString after;
    } margins[] = {{12.0, true, ""}, {11.5, true, "0.17 in"}, {11.0, false, ""}};
    for (const auto &c : margins) {
        top->setText(QString::number(c.points / 72.0, 'g', 17));
        EXPECT_EQ(e->isValidMargin(top, printer), c.valid) << c.points;
        if (!c.after.isEmpty())
            EXPECT_EQ(top->text(), c.after) << "raised to the printer's minimum";
    }
    // The number is that of the last refusal, the margin of 11.0, and no longer the 6 set by the
    // page size.
    EXPECT_EQ(e->errorNum(), 3);
    JWRelease(printer);

    // The fields' formatter: the unit while shown, none while edited, an empty text is no error.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // validator() returns a pointer to const, and the cast gives access to the formatter's own
    // methods. The editor was made under the American locale, yet the formatter now answers in
    // millimetres: it follows the default locale in force.
    auto *formatter = qobject_cast<CustomPageSizeNumberFormatter *>(const_cast<QValidator *>(width->validator()));
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter->stringForObjectValue(210.0), "210 mm");
    EXPECT_EQ(formatter->editingStringForObjectValue(210.0), "210");
    EXPECT_EQ(formatter->editingStringForObjectValue(QVariant()), "0");
    // Starts as a valid number, so that the check for an invalid result proves that the empty text
    // cleared it.
    QVariant parsed = 1.0;
    QString why;
    EXPECT_TRUE(formatter->getObjectValue(QString(), &parsed, &why));
    EXPECT_FALSE(parsed.isValid());
    EXPECT_TRUE(formatter->getObjectValue(QStringLiteral("12.5 mm"), &parsed, &why));
    EXPECT_DOUBLE_EQ(parsed.toDouble(), 12.5);
    EXPECT_FALSE(formatter->getObjectValue(QStringLiteral("twelve"), &parsed, &why));
}

// Follows one paper through the program: opened from the print panel's pop-up, entered with two
// refused values on the way, renamed, stored, chosen in the panel and printed on. The numbers are
// picked to be exact in points: 5 in is 360 and 7.5 in is 540, the figures found again in the job.
TEST_F(CustomPapers, EnteredInInchesFromThePanelAndPrintedOn)
{
    HXScriptedAlertResponder alerts;
    JWPrintPanelController panel(QStringLiteral("ui/JWPrintPanel"));
    ASSERT_TRUE(fendrel::test::setApplicationPrinter(info, kVariable));
    panel.prepareTrellisPrintWindow(info, kJWPanelOptionCopies | kJWPanelOptionPageRange | kJWPanelOptionPaperSize, {});
    ASSERT_TRUE(fendrel::test::loadPanelWindow(panel));
    auto *standard = qobject_cast<JWStandardOptionsSectionController *>(panel.pane(JWPrintPanelController::Role::StandardOptions));
    ASSERT_NE(standard, nullptr);
    JWPaperSizesController *row = standard->paperSizeViewController();
    ASSERT_NE(row, nullptr);
    row->paperPopupButton()->popUp();
    row->paperPopupButton()->chooseItem(row->paperPopupButton()->lastItem()); // "Manage Custom Sizes..."
    Editor *e = row->customPapersSheet();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->window()->isVisible());

    // Only printers that take custom sizes and that this user may use.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !e->isLoadingPrinters(); }, 15000));
    const QStringList printers = e->printerPopupButton()->itemTitles();
    EXPECT_TRUE(printers.contains(kVariableName));
    for (const char *left : {"Fixed Sizes Printer", "Not Yours", "Fendrel Fax"})
        EXPECT_FALSE(printers.contains(QString::fromLatin1(left))) << left;
    // The pop-up applies a printer's sizes to the selected row, so it stays disabled while the
    // list is empty.
    EXPECT_FALSE(e->printerPopupButton()->isEnabled()) << "no row selected";

    click(e->addButton());
    ASSERT_EQ(e->paperSizes().size(), 1);
    EXPECT_EQ(e->paperSizes()[0].toMap().value(kPaperNameKey), "Untitled");
    EXPECT_EQ(e->field(Editor::kWidthTag)->text(), "8.5 in");
    EXPECT_EQ(e->field(Editor::kHeightTag)->text(), "11 in");
    choosePrinter(e, kVariableName);
    // Choosing a printer fills the row with that printer's largest size and its margins: 1147 / 72
    // = 15.93 and 12 / 72 = 0.17.
    EXPECT_EQ(e->field(Editor::kHeightTag)->text(), "15.93 in") << "the printer's largest custom size";
    EXPECT_EQ(e->field(Editor::kLeftTag)->text(), "0.17 in");

    // Beyond the printer's limits: its alert, and the field returns to its value before editing.
    enter(e->field(Editor::kWidthTag), QStringLiteral("9"));
    // 9 in is 648 points, far beyond 612 and its tolerance. Alerts are counted after a flush,
    // which lets pending ones reach the responder.
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "This value is not supported by the selected printer.");
    EXPECT_TRUE(alerts.last().informativeText.endsWith("Resetting to valid value."));
    EXPECT_EQ(e->field(Editor::kWidthTag)->text(), "8.5") << "still being edited: no unit";
    EXPECT_DOUBLE_EQ(e->paperSizes()[0].toMap().value(kPaperWidthKey).toDouble(), 8.5);
    // 0.1 in is 7.2 points, more than a point below the printer's 12, so it is refused and not
    // merely raised.
    enter(e->field(Editor::kLeftTag), QStringLiteral("0.1"));
    alerts.flush();
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_TRUE(alerts.last().informativeText.startsWith("The minimum margins as defined by the PPD are:\ntop: 0.17 in"));
    EXPECT_EQ(e->field(Editor::kLeftTag)->text(), "0.17");
    // The field shows the rounded 0.17, but the row keeps the exact 12 / 72. Reading the value
    // back from the text would store a slightly larger margin.
    EXPECT_DOUBLE_EQ(e->paperSizes()[0].toMap().value(kPaperLeftMarginKey).toDouble(), 12 / 72.0);

    enter(e->field(Editor::kWidthTag), QStringLiteral("5"));
    enter(e->field(Editor::kHeightTag), QStringLiteral("7.5"));
    enter(e->field(Editor::kTopTag), QStringLiteral("0.25"));
    // Still two: the three values just entered are within the printer's limits and raised no
    // alert.
    EXPECT_EQ(alerts.count(), 2);
    QTableWidgetItem *name = e->pageSizeTableView()->item(0, 0);
    e->pageSizeTableView()->editItem(name);
    // editItem() opens a line edit on top of the cell, and indexWidget() finds it. The name is
    // typed there, so it passes through the same path as a user's edit.
    auto *editor = qobject_cast<QLineEdit *>(e->pageSizeTableView()->indexWidget(e->pageSizeTableView()->indexFromItem(name)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Postcard Plus"));
    QTest::keyClick(editor, Qt::Key_Return);
    click(e->okButton());
    EXPECT_EQ(row->customPapersSheet(), nullptr) << "saved and ended";

    const auto stored = storedPapers();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, "Postcard Plus");
    EXPECT_DOUBLE_EQ(stored[0].width, 360);
    EXPECT_DOUBLE_EQ(stored[0].height, 540);
    EXPECT_NEAR(stored[0].margins.top, 18, 1e-9);
    EXPECT_NEAR(stored[0].margins.left, 12, 0.01);
    // Saving also chooses the paper: the print info now points to the new size, which is what the
    // job below is printed with.
    ASSERT_NE(info->paperSizeObject(), nullptr);
    EXPECT_EQ(info->paperSizeObject()->paperName(), "Postcard Plus");
    EXPECT_TRUE(row->paperPopupButton()->itemWithTitle(row->paperPopupButton()->titleOfSelectedItem()));
    // The current printer's own list is searched, since it has to learn of the new paper without
    // the panel being opened again.
    bool listed = false;
    for (const auto &paper : info->currentPrinter()->customPapers())
        listed = listed || paper->paperName() == "Postcard Plus";
    EXPECT_TRUE(listed) << "the open panel lists the new paper at once";

    // Printing on it: the job carries the custom size.
    panel.printButtonClicked(panel.printButton());
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return panel.dismissalCode() == 1; }));
    const int jobID = presets_test::printWithSettingsOf(kVariable, info);
    ASSERT_NE(jobID, 0);
    // The scheduler's media name gives width and height in points, which shows that the entered
    // inches arrived unrounded.
    EXPECT_EQ(fendrel::test::jobAttributes(jobID).value("media"), "Custom.360x540");
}

// Shows that opening the editor does not block on the scheduler. Requests from the main thread are
// refused and also counted, so one that was attempted and quietly failed would still be noticed.
TEST_F(CustomPapers, ThePrinterPopUpIsFilledFromAWorker)
{
    // The queue list and each queue's PPD are asked for off the main thread: any request from it
    // fails here, and the printers still arrive, sorted by name.
    JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
    const int requestsBefore = JWMainThreadRequestCount();
    auto e = editor();
    // Before the worker answers, the pop-up holds one entry, which is enough for the editor to be
    // usable at once.
    EXPECT_EQ(e->printerPopupButton()->itemTitles().size(), 1) << "the first item at once";
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !e->isLoadingPrinters(); }, 15000));
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore) << "a scheduler request was made on the main thread";
    // The first two entries are not printers and are skipped before the order is compared.
    QStringList printers = e->printerPopupButton()->itemTitles().mid(2);
    EXPECT_TRUE(printers.contains(kVariableName));
    QStringList sorted = printers;
    // Sorting a copy without regard to case and comparing it with the original checks the order
    // without naming the queues.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(printers, sorted);
    e->createNewPaperSize();
    choosePrinter(e.get(), kVariableName);
    // 612 / 72 = 8.5. The value comes from the printer's PPD, and the count checked next shows
    // that no new request was needed for it.
    EXPECT_DOUBLE_EQ(e->paperSizes()[0].toMap().value(kPaperWidthKey).toDouble(), 8.5) << "the printer's largest width";
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore) << "the chosen printer's PPD is open already";
    JWSetMainThreadRequests(JWMainThreadRequests::Allow);

    // An editor that goes away before its printers arrive drops them.
    auto gone = editor();
    // Destroyed while its worker may still be busy. The events processed afterwards give a late
    // answer time to arrive; it must find no editor to write into.
    gone.reset();
    fendrel::test::processEventsFor(500);
}

// Run only as the child process of the test below: the rows a new editor shows.
TEST(CustomPapersOfANewEditor, Lists)
{
    // The variable is set by the parent test alone. In an ordinary run of the whole program this
    // test is skipped, as it would have no saved rows to list.
    if (!qEnvironmentVariableIsSet("FENDREL_CUSTOM_PAPER_CHILD"))
        GTEST_SKIP() << "runs as a child process of CustomPapers.EnteredInMillimetresAndReadByANewProcess";
    fendrel::test::ensureApp();
    // The locale set in the parent does not carry over to a new process, and the parent expects
    // the sizes in millimetres.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto info = HXPrintInfo::create();
    std::unique_ptr<Editor> e(Editor::customPapersSizeWindowController(info));
    ASSERT_NE(e, nullptr);
    QStringList lines;
    for (const QVariant &row : e->paperSizes()) {
        const QVariantMap r = row.toMap();
        lines << QStringLiteral("%1: %2 x %3, top %4").arg(r.value(kPaperNameKey).toString(),
                                                           e->getLocalizedString(r.value(kPaperWidthKey).toDouble()),
                                                           e->getLocalizedString(r.value(kPaperHeightKey).toDouble()),
                                                           e->getLocalizedString(r.value(kPaperTopMarginKey).toDouble()));
    }
    // The markers let the parent pick the rows out of the test framework's own output.
    printf("ROWS<%s>ROWS\n", qPrintable(lines.join(QLatin1Char('\n'))));
}

// Enters a size in millimetres, has two wrong values refused, saves, and then starts this same
// program again as a child to read the paper with nothing left in memory.
TEST_F(CustomPapers, EnteredInMillimetresAndReadByANewProcess)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto e = editor();
    ASSERT_TRUE(e->usingMetrics());
    QWidget parent;
    // OK ends a sheet, so one has to be begun first; the parent widget just gives it a window to
    // belong to.
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
    click(e->addButton());
    enter(e->field(Editor::kWidthTag), QStringLiteral("100"));
    enter(e->field(Editor::kHeightTag), QStringLiteral("150.5"));
    {
        // Out of range without a printer: the alert, then the value from before the edit.
        HXScriptedAlertResponder alerts;
        enter(e->field(Editor::kWidthTag), QStringLiteral("0"));
        alerts.flush();
        ASSERT_EQ(alerts.count(), 1);
        // The lower limit in the text that follows is one point in millimetres: 25.4 / 72 =
        // 0.3528. It is shown as 0.36 and not 0.35, since 0.35 mm would be less than a point.
        EXPECT_EQ(alerts.last().messageText, "The value in the \"Width\" field is out of range.");
        // The least is a point, in the unit shown.
        EXPECT_EQ(alerts.last().informativeText, "Please enter a value between 0.36 and 99,999.\nThe value will be reset to its original value.");
        EXPECT_DOUBLE_EQ(e->paperSizes()[0].toMap().value(kPaperWidthKey).toDouble(), 100);
        enter(e->field(Editor::kTopTag), QStringLiteral("100000"));
        alerts.flush();
        ASSERT_EQ(alerts.count(), 2);
        EXPECT_EQ(alerts.last().messageText, "The margin is too large.");
        EXPECT_EQ(e->field(Editor::kTopTag)->text(), "0");
    }
    enter(e->field(Editor::kTopTag), QStringLiteral("5"));
    click(e->okButton());
    EXPECT_FALSE(e->window()->isVisible());
    const auto stored = storedPapers();
    ASSERT_EQ(stored.size(), 1);
    // Stored in points: 100 mm is about 283.46, kept with its fraction and not rounded to a whole
    // point.
    EXPECT_NEAR(stored[0].width, 100 * 72 / 25.4, 1e-9);

    // What this process saved is written by the stores' writer thread: on disk before the child reads.
    EXPECT_TRUE(JWStore::flush());
    QProcess child;
    // The child starts from this process's environment and gets two changes: the variable that
    // lets its test run, and the folder of the private store in which the paper was saved.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FENDREL_CUSTOM_PAPER_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), stores.path());
    child.setProcessEnvironment(env);
    // The filter limits the child to the listing test, so it does not run this test again and
    // start children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CustomPapersOfANewEditor.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains("ROWS<Untitled: 100 x 150.5, top 5>ROWS")) << qPrintable(out);
}

// Two refused saves on the same pair of papers, then one that succeeds. The rows have different
// margins, 10 and 20 points, so a reset that used the wrong row's values would be seen.
TEST_F(CustomPapers, SavingIsAllOrNothingAndAMisfitRowIsResetWithItsOwnMargins)
{
    HXScriptedAlertResponder alerts;
    storePaper(QStringLiteral("Kept"), 300, 400, JWRect{10, 10, 10, 10});
    storePaper(QStringLiteral("Second"), 200, 250, JWRect{20, 20, 20, 20});
    auto e = editor();
    QWidget parent;
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);

    // A row the library cannot make a paper of (no size): nothing is stored, the user is told.
    QTableWidget *table = e->pageSizeTableView();
    table->selectRow(1);
    // The intact rows are kept to be put back for the second half.
    const QVariantList storedRows = e->paperSizes();
    QVariantList rows = storedRows;
    QVariantMap broken = rows[0].toMap();
    // The side margins are set to zero together with the width. Otherwise they would be wider than
    // the paper, and the alert about margins could come before the library's refusal that is
    // wanted here.
    for (const QString &key : {kPaperWidthKey, kPaperLeftMarginKey, kPaperRightMarginKey})
        broken.insert(key, 0.0);
    rows[0] = broken;
    e->setPaperSizes(rows);
    // Replacing the rows may change the selection, so the second row is selected again. The broken
    // first row is then not the one being edited when OK is clicked.
    table->selectRow(1);
    click(e->okButton());
    alerts.flush();
    EXPECT_TRUE(e->window()->isVisible());
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "The custom paper sizes could not be saved.");
    EXPECT_EQ(storedPapers().size(), 2) << "no duplicates, nothing deleted";

    // Margins wider than the first row's paper, while the second row is selected: the first row is
    // selected and gets back its own margins, not the second's.
    e->setPaperSizes(storedRows);
    table->selectRow(0);
    // 3 + 3 = 6 in of margins on a paper of 300 / 72 = 4.17 in. Each value alone is within range,
    // so the misfit is found on OK and not while typing.
    enter(e->field(Editor::kLeftTag), QStringLiteral("3"));
    enter(e->field(Editor::kRightTag), QStringLiteral("3"));
    table->selectRow(1);
    click(e->okButton());
    alerts.flush();
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_EQ(alerts.last().messageText, "The margins are too large.");
    EXPECT_EQ(e->selectedRow(), 0);
    EXPECT_NEAR(e->paperSizes()[0].toMap().value(kPaperLeftMarginKey).toDouble(), 10 / 72.0, 1e-6);
    EXPECT_NEAR(e->paperSizes()[1].toMap().value(kPaperLeftMarginKey).toDouble(), 20 / 72.0, 1e-6);
    // With the first row's margins back at 10 points both rows fit, so the same sheet can now be
    // saved without further edits.
    click(e->okButton());
    EXPECT_FALSE(e->window()->isVisible());
    EXPECT_EQ(storedPapers().size(), 2);
}

// The same editor reached from page setup and not from the print panel. It has to appear as a
// sheet on that window, send its own help anchor, and hand the new paper to the print info the
// dialog was made for.
TEST_F(CustomPapers, ThePageSetupSheetOpensTheEditorToo)
{
    // The entry point returns a general pointer. If it is of another type the cast gives null, and
    // the ASSERT ends the test before it is used.
    std::unique_ptr<JWPageSetupController> setup(
        qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0)));
    ASSERT_TRUE(setup && setup->pageSetupWindow());
    JWPaperSizesController *row = setup->paperSizeViewController();
    ASSERT_NE(row, nullptr);
    row->paperPopupButton()->popUp();
    row->paperPopupButton()->chooseItem(row->paperPopupButton()->lastItem());
    Editor *e = row->customPapersSheet();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->window()->parentWidget(), setup->pageSetupWindow()) << "a sheet on the page-setup window";
    QString anchor;
    // The returned token is kept in a variable so that the observation lasts until the click. The
    // lambda writes to `anchor`, which is declared first and so outlives the token.
    auto help = HXNotificationCenter::defaultCenter().addObserver(kJWHelpAnchorRequestedNotification, nullptr,
                                                                  [&](const HXNotification &n) { anchor = n.userInfo.value("anchor").toString(); });
    click(e->window()->findChild<QPushButton *>(QStringLiteral("helpButton")));
    EXPECT_EQ(anchor, kJWCustomPaperSizesHelpAnchor);
    click(e->addButton());
    click(e->okButton());
    EXPECT_EQ(row->customPapersSheet(), nullptr);
    ASSERT_EQ(storedPapers().size(), 1);
    ASSERT_NE(info->paperSizeObject(), nullptr);
    EXPECT_EQ(info->paperSizeObject()->paperName(), "Untitled");
}

namespace {

// Leaves the field as the user does: Return, Tab or a click into another field.
enum class Leave { Return, Tab, Click };

// Does what enter() does, but with a choice of how the field loses its focus. Return leaves the
// focus in place while Tab and a click move it, and the editor must treat the three alike.
void typeAndLeave(Editor *e, QLineEdit *field, const QString &text, Leave how)
{
    // A field gets and loses focus properly only in the active window; without this the end of an
    // edit could go unnoticed.
    e->window()->activateWindow();
    QApplication::setActiveWindow(e->window());
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    switch (how) {
    case Leave::Return:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Leave::Tab:
        QTest::keyClick(field, Qt::Key_Tab);
        break;
    case Leave::Click:
        // Clicks into the top margin field, so `field` itself has to be another one for the focus
        // to move.
        QTest::mouseClick(e->field(Editor::kTopTag), Qt::LeftButton);
        break;
    }
    fendrel::test::processEventsFor(10);
}

// Width is accepted twice, 100 and then 120, before 0 is refused. Going back to 100 would mean
// that the value was remembered too early, and going back to 150.5 that it was taken from the
// field the focus moved to.
TEST_F(CustomPapers, ARefusedValueGoesBackToTheRowsLastAcceptedValue)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const struct {
        const char *label;
        Leave how;
    } rows[] = {{"Return", Leave::Return}, {"Tab", Leave::Tab}, {"click", Leave::Click}};
    // A new editor for each way of leaving; nothing is saved, so the passes do not influence one
    // another.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        auto e = editor();
        QWidget parent;
        HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
        click(e->addButton());
        QLineEdit *width = e->field(Editor::kWidthTag);
        typeAndLeave(e.get(), width, QStringLiteral("100"), row.how);
        typeAndLeave(e.get(), e->field(Editor::kHeightTag), QStringLiteral("150.5"), row.how);
        // A second edit of the field, then a refused one: back to the second, not to the first
        // value nor to the value of the field focus moved to.
        typeAndLeave(e.get(), width, QStringLiteral("120"), row.how);
        HXScriptedAlertResponder alerts;
        typeAndLeave(e.get(), width, QStringLiteral("0"), row.how);
        alerts.flush();
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().messageText, "The value in the \"Width\" field is out of range.");
        const QVariantMap r = e->paperSizes()[0].toMap();
        EXPECT_DOUBLE_EQ(r.value(kPaperWidthKey).toDouble(), 120);
        EXPECT_DOUBLE_EQ(r.value(kPaperHeightKey).toDouble(), 150.5);
        // Compares the beginning alone: depending on whether the field still has the focus, its
        // text is "120" or "120" followed by the unit.
        EXPECT_TRUE(width->text().startsWith(QStringLiteral("120"))) << qPrintable(width->text());
    }
}

// The wrong value is still being typed when OK is clicked, so OK itself has to end the edit and
// notice the refusal. It must then stop the whole save, including the valid new row, and leave the
// sheet open.
TEST_F(CustomPapers, OKWithARefusedEditSavesNothingAndResetsOnlyThatField)
{
    storePaper(QStringLiteral("Five by seven"), 5 * 72, 7 * 72);
    auto e = editor();
    QWidget parent;
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
    click(e->addButton()); // a new row the session would store
    // Goes back to the stored paper. Its 5 and 7 in differ, so a reset that touched the height as
    // well would be visible.
    e->pageSizeTableView()->selectRow(0);
    QLineEdit *width = e->field(Editor::kWidthTag);
    width->setFocus();
    width->selectAll();
    // No Return follows the typing below, so the field is still being edited when OK is clicked.
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClicks(width, QStringLiteral("0"));
    HXScriptedAlertResponder alerts;
    click(e->okButton());
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "The value in the \"Width\" field is out of range.");
    EXPECT_TRUE(e->window()->isVisible());
    const QVariantMap r = e->paperSizes()[0].toMap();
    EXPECT_DOUBLE_EQ(r.value(kPaperWidthKey).toDouble(), 5) << "the width is reset";
    EXPECT_DOUBLE_EQ(r.value(kPaperHeightKey).toDouble(), 7) << "the height is left alone";
    // Waits for pending writes, so that a paper saved by mistake would have landed before the
    // papers are counted.
    ASSERT_TRUE(JWStore::flush(10000));
    EXPECT_EQ(storedPapers().size(), 1) << "nothing was saved";
    click(e->cancelButton());
    ASSERT_TRUE(JWStore::flush(10000));
    ASSERT_EQ(storedPapers().size(), 1);
    EXPECT_EQ(storedPapers().first().name, "Five by seven");
}

// Two new rows are both named "Card". The later one gets the number, and naming the first row
// "Card" again must not count as a clash with itself.
TEST_F(CustomPapers, ANameAnotherRowBearsGetsTheNextFreeNumber)
{
    auto e = editor();
    QWidget parent;
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
    click(e->addButton());
    click(e->addButton());
    QTableWidget *table = e->pageSizeTableView();
    // Renames through the cell's real line edit. Several can exist at once, because a new row
    // opens its name for editing by itself; the one wanted is visible and lies over the row's
    // cell.
    auto rename = [&](int row, const QString &name) {
        table->selectRow(row);
        table->editItem(table->item(row, 0));
        // Adding a row opens its name for editing too: the editor is the one over this row.
        QLineEdit *editor = nullptr;
        for (QLineEdit *candidate : table->viewport()->findChildren<QLineEdit *>())
            if (candidate->isVisible() && candidate->geometry().intersects(table->visualItemRect(table->item(row, 0))))
                editor = candidate;
        // An ASSERT inside the lambda returns from the lambda alone, so a failure here is recorded
        // and the test goes on.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        fendrel::test::processEventsFor(10);
    };
    rename(0, QStringLiteral("Card"));
    rename(1, QStringLiteral("Card"));
    EXPECT_EQ(table->item(1, 0)->text(), "Card 1");
    rename(0, QStringLiteral("Card")); // its own name again changes nothing
    EXPECT_EQ(table->item(0, 0)->text(), "Card");
    table->selectRow(0);
    click(e->okButton());
    ASSERT_TRUE(JWStore::flush(10000));
    QStringList names;
    for (const auto &paper : storedPapers())
        names << paper.name;
    EXPECT_EQ(names, (QStringList{"Card", "Card 1"}));
}

// The start size must be the paper's own figures in the unit shown: 210 by 297 mm or 8.5 by 11 in.
// Going through whole points would spoil it, as 595 points come back as 209.9 mm.
TEST_F(CustomPapers, ANewSizeStartsFromThePapersOwnSizeInTheUnitShown)
{
    const struct {
        QLocale locale;
        double width, height;
    } rows[] = {{QLocale(QLocale::English, QLocale::UnitedKingdom), 210, 297},
                {QLocale(QLocale::English, QLocale::UnitedStates), 8.5, 11}};
    for (const auto &row : rows) {
        SCOPED_TRACE(qPrintable(row.locale.name()));
        QLocale::setDefault(row.locale);
        auto e = editor();
        click(e->addButton());
        const QVariantMap r = e->paperSizes().last().toMap();
        EXPECT_DOUBLE_EQ(r.value(kPaperWidthKey).toDouble(), row.width);
        EXPECT_DOUBLE_EQ(r.value(kPaperHeightKey).toDouble(), row.height);
    }
}

// What another application stores while the sheet is open: written into the file itself.
void addRecordFromAnotherProcess(const QString &store, const QString &list, const QVariantMap &record)
{
    // This process's own writes are finished first; a later one could otherwise overwrite the
    // record added here.
    ASSERT_TRUE(JWStore::flush(10000));
    QFile f(store);
    QJsonObject top;
    // If the file does not exist yet, `top` stays empty and the list starts with the new record.
    if (f.open(QIODevice::ReadOnly))
        top = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray records = top.value(list).toArray();
    records.append(QJsonObject::fromVariantMap(record));
    top.insert(list, records);
    QThread::msleep(20); // a new time stamp on coarse clocks too
    // The file is replaced as a whole, without the library taking part, so the running process can
    // learn of the record just by reading the file again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(top).toJson());
}

// The editor loaded its rows before the other paper was written, so its list does not contain
// "Theirs". Storing that list as the complete truth would delete it; OK must add its own changes
// to what the file holds now.
TEST_F(CustomPapers, OKStoresOnlyWhatTheSessionChangedAndKeepsAnotherProcesssPaper)
{
    storePaper(QStringLiteral("Mine"), 300, 400);
    auto e = editor();
    QWidget parent;
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
    ASSERT_EQ(e->paperSizes().size(), 1);
    // The record carries an id, a name and a size in points but no margins, which the library has
    // to accept when it reads the list.
    addRecordFromAnotherProcess(stores.filePath(QStringLiteral("fendrel/custom-papers.json")), QStringLiteral("papers"),
                                {{QStringLiteral("id"), QStringLiteral("Theirs")}, {QStringLiteral("name"), QStringLiteral("Theirs")},
                                 {QStringLiteral("width"), 200}, {QStringLiteral("height"), 250}});
    click(e->addButton());
    e->pageSizeTableView()->selectRow(0);
    click(e->okButton());
    ASSERT_FALSE(e->window()->isVisible());
    ASSERT_TRUE(JWStore::flush(10000));
    QStringList names;
    for (const auto &paper : storedPapers())
        names << paper.name;
    // Sorted because the order in the file is not what is tested here, just that the three papers
    // are there.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Mine", "Theirs", "Untitled"}));
}

// Reads the file itself. The library would also report a paper that is still waiting to be
// written. A file that cannot be opened counts as not holding the text.
bool fileHolds(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

// Runs in two stages. Without the variable the test hands over to a helper that runs it again with
// a full disk; with it, the body below works on a small disk mounted at the folder named there.
TEST_F(CustomPapers, AFullDiskIsToldAndThePaperIsWrittenOnceThereIsRoom)
{
    const QString folder = qEnvironmentVariable(presets_test::kFullDiskVariable);
    if (folder.isEmpty())
        return presets_test::runCurrentTestWithFullDisk();
    if (!presets_test::mountSmallDisk(folder))
        return;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString store = folder + QStringLiteral("/fendrel/custom-papers.json");
    auto e = editor();
    QWidget parent;
    HXSheetPresenter::beginSheet(e->window(), &parent, nullptr);
    // The disk is filled after the editor has opened, so it is the saving that meets the lack of
    // space.
    const QString filler = presets_test::fillDisk(folder);
    HXScriptedAlertResponder alerts;
    click(e->addButton());
    enter(e->field(Editor::kWidthTag), QStringLiteral("100"));
    enter(e->field(Editor::kHeightTag), QStringLiteral("150"));
    click(e->okButton());
    EXPECT_FALSE(e->window()->isVisible()) << "the sheet took the paper";
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return alerts.count() > 0; }, 15000)) << "the user is told";
    EXPECT_EQ(alerts.last().messageText, "The custom paper sizes could not be saved.");
    EXPECT_FALSE(fileHolds(store, "Untitled"));
    // The library counts the paper although the file does not hold it: it is kept in memory until
    // it can be written.
    EXPECT_EQ(storedPapers().size(), 1) << "the paper stays pending";
    // Space is freed: the pending paper lands by itself, without a restart or a new save.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return fileHolds(store, "Untitled"); }, 30000));
    // The retries made while the disk was full must not raise an alert each, so the count is still
    // one after the paper has landed.
    EXPECT_EQ(alerts.count(), 1) << "told once";
    // Printed at the very end of the body, so the line shows that the test got this far and did
    // not return early.
    printf("FULL-DISK-DONE\n");
}

} // namespace

namespace {

// Last in the file: the printing library's bundle it registers stays for the process.
TEST_F(CustomPapers, WithoutAPreferenceTheLibrarysLocalizedDefaultPaperIsUsed)
{
    // Builds a small bundle with one string table, whose entry names the default paper. The folder
    // lives as long as the test.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("ui/strings/en"));
    QFile table(root.filePath(QStringLiteral("ui/strings/en/Localizable.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"DefaultPaperSize": "na-legal"})");
    table.close();
    // The preference must be unset, or it could decide the size and the table's entry would prove
    // nothing.
    ASSERT_TRUE(RXBCopyStringPrintingPref(QStringLiteral("DefaultPaperID")).isNull());
    HXBundle *library = HXBundle::registerBundle(QStringLiteral("com.zelto.print.framework.Tavlin"), root.path(), {});
    ASSERT_EQ(jwGetLocalizedStringFromBundle(library, QStringLiteral("DefaultPaperSize")), "na-legal");
    auto e = editor();
    click(e->addButton());
    const QVariantMap r = e->paperSizes().last().toMap();
    // US legal is 8.5 by 14 in. Its width equals that of the usual letter size, so it is the
    // height that shows the table was used.
    EXPECT_DOUBLE_EQ(r.value(kPaperWidthKey).toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(r.value(kPaperHeightKey).toDouble(), 14);
}

} // namespace

// A card of the user's own, 297 x 100 mm, made in the editor from the print panel of the
// driverless printer and printed there: the job carries it as a custom media, fed short edge
// first as that printer takes it (up to 8.5 in wide), and the printer prints it rather than
// cancelling the job.
TEST_F(CustomPapers, ACardOfTheUsersOwnReachesTheDriverlessPrinterAsCustomMedia)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    HXScriptedAlertResponder alerts;
    JWPrintPanelController panel(QStringLiteral("ui/JWPrintPanel"));
    // Chosen before the panel is prepared, so the panel opens with the driverless printer as its
    // current one.
    ASSERT_TRUE(fendrel::test::setApplicationPrinter(info, QStringLiteral("fendrel_ipp")));
    panel.prepareTrellisPrintWindow(info, kJWPanelOptionCopies | kJWPanelOptionPageRange | kJWPanelOptionPaperSize, {});
    ASSERT_TRUE(fendrel::test::loadPanelWindow(panel));
    auto *standard = qobject_cast<JWStandardOptionsSectionController *>(panel.pane(JWPrintPanelController::Role::StandardOptions));
    ASSERT_NE(standard, nullptr);
    JWPaperSizesController *row = standard->paperSizeViewController();
    row->paperPopupButton()->popUp();
    row->paperPopupButton()->chooseItem(row->paperPopupButton()->lastItem()); // "Manage Custom Sizes..."
    Editor *e = row->customPapersSheet();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !e->isLoadingPrinters(); }, 15000));
    click(e->addButton());
    // Entered wider than high. 297 mm is about 11.7 in, more than the 8.5 in the printer can take
    // across, so the paper has to be turned for the job but not in the editor.
    enter(e->field(Editor::kWidthTag), QStringLiteral("297"));
    enter(e->field(Editor::kHeightTag), QStringLiteral("100"));
    click(e->okButton());
    alerts.flush();
    // No alert: the editor has no printer chosen for the row, so the width is checked against the
    // fixed range and not against the printer's limit.
    EXPECT_EQ(alerts.count(), 0);
    ASSERT_NE(info->paperSizeObject(), nullptr);
    EXPECT_TRUE(info->paperSizeObject()->isCustomPaper());
    EXPECT_EQ(info->paperSizeObject()->paperName(), "Untitled");

    panel.printButtonClicked(panel.printButton());
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return panel.dismissalCode() == 1; }));
    const int jobID = presets_test::printWithSettingsOf(QStringLiteral("fendrel_ipp"), info);
    ASSERT_NE(jobID, 0);
    JWJobOutcome outcome;
    // Waits for the job to finish and not just to be accepted, since the printer could still
    // cancel a size it does not take. The outcome's reasons and message are printed if the state
    // differs.
    EXPECT_EQ(JWJobWaitForOutcome(jobID, 60000, &outcome), kJWNoErr);
    EXPECT_EQ(outcome.state, "completed") << qPrintable(outcome.reasons) << " " << qPrintable(outcome.message);
    // Short edge first and rounded to whole points: 100 mm is 283.46, giving 283, and 297 mm is
    // 841.89, giving 842.
    EXPECT_EQ(fendrel::test::jobAttributes(jobID).value("media"), "Custom.283x842"); // 100 x 297 mm in points
}
