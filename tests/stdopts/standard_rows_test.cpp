// The copies, scale and orientation rows and the standard options section on real widgets:
// bounds with their alerts and resets, the scale field's two faces, orientation buttons and
// summaries (reverse orientations included), each row's visibility for the panel option flags,
// the print check's order, and the preset summaries of the section and the page attributes pane.
#include "stdopts_test_support.h"

#include "panel/JWCopiesViewController.h"
#include "panel/JWOrientationController.h"
#include "panel/JWPageAttributesController.h"
#include "panel/JWScalingController.h"
#include "panel/JWStandardOptionsSectionController.h"

#include "model/JWPresetObject.h"
#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/printing/JWPrintSettings.h"

#include "model/JWPaperSize.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QJsonDocument>

using namespace stdopts;

namespace {

// Of the tests here, only the copies one compares this text; the scale test checks just the
// alert's main message.
const QString kResetText = QStringLiteral("Resetting to valid value.");

class StandardRows : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the application object exists before a
    // widget is made and the classes are registered before an interface is loaded by name.
    static void SetUpTestSuite() { setUpClasses(); }
};

// Each case starts from 5 copies, so a copiesAfter of 5 means that the entry wrote nothing to the
// print info.
struct CopiesCase {
    const char *typed;
    bool endEditing;      // the end of editing (or the print check) rather than a keystroke
    bool alert;
    int64_t copiesAfter;  // after the alert was answered
};

TEST_F(StandardRows, CopiesOutsideOneTo9999AlertAndResetToOne)
{
    // The empty text appears twice because the moment decides: while typing it is a step towards a
    // new number and leaves 5 in place, at the end of editing it counts as out of range. "10000"
    // passes through 1, 10, 100 and 1000, all in range, and only its fifth digit brings the alert.
    const CopiesCase cases[] = {
        {"0", false, true, 1},     {"10000", false, true, 1}, {"9999", false, false, 9999},
        {"1", false, false, 1},    {"42", true, false, 42},   {"", false, false, 5},
        {"", true, true, 1},       {"123456", true, true, 1},
    };
    for (const CopiesCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "' end " << c.endEditing);
        // Print info and row are new for each case, so the value reset by one case cannot make the
        // next one pass.
        auto info = printInfoWithFlags(kJWPanelOptionCopies);
        info->setNumCopies(5);
        JWCopiesViewController row(QStringLiteral("ui/JWCopies"), FendrelBundle());
        row.setPrintInfo(info);
        ASSERT_EQ(row.copiesTextField()->text(), QStringLiteral("5"));
        // In place before the first key, since the cases without an end of editing raise their
        // alert from the keystroke itself.
        HXScriptedAlertResponder alerts;
        if (c.endEditing)
            typeAndEndEditing(row.copiesTextField(), QString::fromLatin1(c.typed));
        else
            typeInto(row.copiesTextField(), QString::fromLatin1(c.typed));
        // The reset to 1 comes with the answer to the alert, so the field and the print info are
        // looked at only after the flush.
        alerts.flush();
        // Asks whether there was an alert, not how many: "123456" is out of range from its fifth
        // key on, with a sixth key and the end of editing still to come.
        ASSERT_EQ(alerts.count() > 0, c.alert);
        if (c.alert) {
            EXPECT_EQ(alerts.last().messageText, QStringLiteral("The value in the \"Copies\" field is out of range."));
            EXPECT_EQ(alerts.last().informativeText, kResetText);
            EXPECT_EQ(alerts.records().last().mode, HXAlertPresenter::Mode::Sheet);
            EXPECT_EQ(row.copiesTextField()->text(), QStringLiteral("1"));
        }
        EXPECT_EQ(info->numCopies(), c.copiesAfter);
    }
}

TEST_F(StandardRows, CopiesStepperWritesDirectlyAndEqualValuesWriteNothing)
{
    auto info = printInfoWithFlags(kJWPanelOptionCopies);
    JWCopiesViewController row(QStringLiteral("ui/JWCopies"), FendrelBundle());
    row.setPrintInfo(info);
    // Counts the changes the print info announces, which tells a skipped write from a write of the
    // same value; numCopies() alone would read 7 in both cases.
    int announced = 0;
    auto token = info->observe(QStringLiteral("numCopies"), [&] { ++announced; });
    HXScriptedAlertResponder alerts;
    // A new print info holds 1 copy, so six steps lead to 7. They arrive as one change, hence a
    // single announcement below.
    row.copiesStepper()->stepBy(6);
    EXPECT_EQ(info->numCopies(), 7);
    EXPECT_EQ(row.copiesTextField()->text(), QStringLiteral("7"));
    EXPECT_EQ(announced, 1);
    // Typing clears the field first and then enters 7. Neither the empty text, nor the key, nor
    // the end of editing may write, so the count of announcements stays at 1.
    typeAndEndEditing(row.copiesTextField(), QStringLiteral("7"));
    EXPECT_EQ(announced, 1);
    info->setNumCopies(12); // the model moves the row
    EXPECT_EQ(row.copiesStepper()->value(), 12);
    EXPECT_TRUE(row.shouldAllowPrint());
    EXPECT_EQ(alerts.count(), 0);
}

// Each case starts from 80, a value that is neither an expected result nor the reset value, so a
// scaleAfter can only come from the entry or from the reset.
struct ScaleCase {
    const char *typed;
    bool alert;
    double scaleAfter;
};

TEST_F(StandardRows, ScaleReadsWithoutPercentSignAndResetsOutOfBoundsTo100)
{
    // The upper bound is 10000 here, one more than for the copies. "50%" shows that a typed sign
    // is dropped before the number is read; a lone "%" has no number left and is treated like an
    // entry out of bounds.
    const ScaleCase cases[] = {
        {"50%", false, 50}, {"250", false, 250}, {"10000", false, 10000},
        {"0", true, 100},   {"10001", true, 100}, {"%", true, 100},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.typed);
        auto info = printInfoWithFlags(kJWPanelOptionScale);
        info->setPaperScaling(80);
        JWScalingController row(QStringLiteral("ui/JWScaling"), FendrelBundle());
        row.setPrintInfo(info);
        HXScriptedAlertResponder alerts;
        // Key events sent by the test do not go through the field's focus handling, so the signal
        // is emitted by hand. It makes the field drop its percent sign, as the next test shows.
        Q_EMIT row.scalingTextField()->didBeginEditing(); // focus comes before the first key
        typeAndEndEditing(row.scalingTextField(), QString::fromLatin1(c.typed));
        alerts.flush();
        ASSERT_EQ(alerts.count() > 0, c.alert);
        if (c.alert)
            EXPECT_EQ(alerts.last().messageText, QStringLiteral("The value in the \"Scale\" field is out of range."));
        EXPECT_EQ(info->paperScaling(), c.scaleAfter);
        // The end of editing puts the sign back, after a good entry ("250" becomes "250%") as well
        // as after a reset ("100%").
        EXPECT_EQ(row.scalingTextField()->text(), QString::number(qint64(c.scaleAfter)) + QStringLiteral("%"));
    }
}

TEST_F(StandardRows, ScaleFieldShowsPercentUntilEditingAndSummarisesItsText)
{
    auto info = printInfoWithFlags(kJWPanelOptionScale);
    info->setPaperScaling(125);
    JWScalingController row(QStringLiteral("ui/JWScaling"), FendrelBundle());
    row.setPrintInfo(info);
    EXPECT_TRUE(row.shouldBeShown());
    EXPECT_EQ(row.scalingTextField()->text(), QStringLiteral("125%"));
    EXPECT_EQ(row.summary(), QStringLiteral("125% Scaling"));
    EXPECT_EQ(row.scalingStepper()->value(), 125);
    Q_EMIT row.scalingTextField()->didBeginEditing(); // the field gained focus
    EXPECT_EQ(row.scalingTextField()->text(), QStringLiteral("125"));
    HXScriptedAlertResponder alerts;
    // Only the Backspace of typeInto has an effect here, as there are no characters to type after
    // it. The row must neither write nor alert until the edit ends.
    typeInto(row.scalingTextField(), QString()); // an empty field while typing changes nothing
    EXPECT_EQ(info->paperScaling(), 125);
    // The stepper counts from its own value and not from the emptied field: 125 - 25 = 100.
    row.scalingStepper()->stepBy(-25);
    EXPECT_EQ(info->paperScaling(), 100);
    EXPECT_EQ(alerts.count(), 0);

    // Without the scale option the row observes nothing and never refuses printing.
    auto hidden = printInfoWithFlags(kJWPanelOptionCopies);
    JWScalingController off(QStringLiteral("ui/JWScaling"), FendrelBundle());
    ASSERT_NE(off.view(), nullptr);
    off.setPrintInfo(hidden);
    // The same text makes a shown scale row refuse printing, so the result below depends on the
    // missing option flag and not on the entry.
    off.scalingTextField()->setText(QStringLiteral("0"));
    EXPECT_FALSE(off.shouldBeShown());
    EXPECT_FALSE(off.observingPrintInfo());
    EXPECT_TRUE(off.shouldAllowPrint());
    EXPECT_EQ(alerts.count(), 0);
}

TEST_F(StandardRows, OrientationButtonsSummariesAndTheApplicationsOrientation)
{
    auto info = printInfoWithFlags(kJWPanelOptionOrientation);
    JWOrientationController row(QStringLiteral("ui/JWOrientation"), FendrelBundle());
    row.setPrintInfo(info);
    // Fatal when it fails, because the steps below change only the print info and expect the row
    // to follow.
    ASSERT_TRUE(row.observingPrintInfo());
    EXPECT_TRUE(row.portraitRadioButton()->isChecked());
    // A null icon would mean that the button's picture was not found when the interface was
    // loaded.
    EXPECT_FALSE(row.portraitRadioButton()->icon().isNull());

    // The order of the steps counts, since each starts from the buttons the one before left.
    // Reverse portrait comes after landscape, so the landscape button stays on while the summary
    // reads "Portrait"; reverse landscape comes after portrait and shows the opposite mix.
    struct Step {
        uint16_t orientation;
        bool portraitOn, landscapeOn;
        const char *summary;
    };
    // Reverse orientations leave the buttons as they were and read as their direction.
    const Step steps[] = {{kJWLandscape, false, true, "Landscape"},
                          {kJWReversePortrait, false, true, "Portrait"},
                          {kJWPortrait, true, false, "Portrait"},
                          {kJWReverseLandscape, true, false, "Landscape"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.orientation);
        info->setPaperOrientation(s.orientation);
        EXPECT_EQ(info->paperOrientation(), s.orientation); // not undone by the row
        EXPECT_EQ(row.portraitRadioButton()->isChecked(), s.portraitOn);
        EXPECT_EQ(row.landscapeRadioButton()->isChecked(), s.landscapeOn);
        EXPECT_EQ(row.summary(), QString::fromLatin1(s.summary));
    }

    // The last step left a reverse orientation, so the print info goes back to plain portrait
    // before the application's change is tried.
    info->setPaperOrientation(kJWPortrait);
    // orientation() knows the page's direction and paperOrientation() the finer value. Setting the
    // first has to reach the second and, through it, the buttons.
    info->setOrientation(HXPaperOrientationLandscape); // the application turns the page
    EXPECT_EQ(info->paperOrientation(), kJWLandscape);
    EXPECT_TRUE(row.landscapeRadioButton()->isChecked());
    // The other way round: the click writes the paper orientation, and the application's property
    // has to follow it.
    row.portraitRadioButton()->click();
    EXPECT_EQ(info->paperOrientation(), kJWPortrait);
    EXPECT_EQ(info->orientation(), HXPaperOrientationPortrait);
}

// The named row need not be shown itself. With flags 0x1 only the copies row is on, yet
// "pageRange" is named, so the copies row is expected to keep its separator.
struct VisibilityCase {
    uint32_t flags;
    bool copies, pageRange, paper, orientation, scale;
    const char *lastSeparatorHidden; // the row whose separator is hidden
};

TEST_F(StandardRows, SectionShowsEachRowForTheFlagsAndHidesTheLastSeparator)
{
    // The cases tell the flags apart: 0x1 is copies, 0x3 adds the page range, 0x4 is paper and
    // 0x0C adds orientation, which leaves 0x80 for the scale in 0x8F. Adding 0x100 takes paper,
    // orientation and scale out of the section again.
    const VisibilityCase cases[] = {
        {0x0, false, false, false, false, false, "pageRange"},
        {0x1, true, false, false, false, false, "pageRange"},
        {0x3, true, true, false, false, false, "pageRange"},
        {0x8F, true, true, true, true, true, "scale"},
        {0x0C, false, false, true, true, false, "orientation"},
        {0x4, false, false, true, false, false, "paper"},
        {0x18F, true, true, false, false, false, "pageRange"}, // the page attributes pane has them
    };
    for (const VisibilityCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        auto info = printInfoWithFlags(c.flags);
        JWStandardOptionsSectionController section(QStringLiteral("ui/JWStandardOptionsSection"), FendrelBundle());
        ASSERT_NE(section.view(), nullptr);
        section.setPrintInfo(info);
        HXStackView *stack = section.standardOptionsStackView();
        ASSERT_NE(stack, nullptr);
        // Held as the common base type, so that one loop can check the view and the separator of
        // five different controllers.
        const std::pair<const char *, JWPrintOptionController *> rows[] = {
            {"copies", section.copiesViewController()},      {"pageRange", section.pageRangeViewController()},
            {"paper", section.paperSizeViewController()},    {"orientation", section.orientationViewController()},
            {"scale", section.scalingViewController()}};
        // Same order as rows, because the loop reads both arrays with one index; a row added to
        // one must be added to the other at the same place.
        const bool expected[] = {c.copies, c.pageRange, c.paper, c.orientation, c.scale};
        // The colour and two-sided rows of the option panes follow the page range and show as
        // they decide for the printer: when one shows, the page range's separator stays.
        ASSERT_NE(section.printInColorViewController(), nullptr);
        ASSERT_NE(section.duplexViewController(), nullptr);
        // Asked of the row instead of written into the table, because the answer depends on the
        // printer the test happens to run with.
        const bool duplexShown = section.duplexViewController()->shouldBeShown();
        const bool panesRowShown = duplexShown || section.printInColorViewController()->shouldBeShown();
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].first);
            JWPrintOptionController *row = rows[i].second;
            ASSERT_NE(row, nullptr);
            // A row counts as shown only at the must-hold priority, while for a separator any
            // priority other than 0 is enough.
            const bool shown = stack->visibilityPriority(row->view()) == HXStackView::VisibilityPriorityMustHold;
            EXPECT_EQ(shown, expected[i]);
            const bool separatorShown = stack->visibilityPriority(row->separatorLineView()) != 0;
            // The exception concerns the page range alone. With flags 0x3 and a colour row
            // showing, the page range is no longer the last visible row, so its separator is
            // expected; with 0x8F the scale row stays last whatever the panes' rows do.
            const bool last = qstrcmp(rows[i].first, c.lastSeparatorHidden) == 0 &&
                              !(panesRowShown && qstrcmp(c.lastSeparatorHidden, "pageRange") == 0);
            EXPECT_EQ(separatorShown, expected[i] && !last);
        }
        // These two rows have no column in the table; their place in the stack is compared with
        // their own answer.
        EXPECT_EQ(stack->visibilityPriority(section.printInColorViewController()->view()) != 0,
                  section.printInColorViewController()->shouldBeShown());
        EXPECT_EQ(stack->visibilityPriority(section.duplexViewController()->view()) != 0, duplexShown);
    }
}

TEST_F(StandardRows, PrintCheckStopsAtTheFirstRefusingRow)
{
    auto info = printInfoWithFlags(0x8F);
    JWStandardOptionsSectionController section(QStringLiteral("ui/JWStandardOptionsSection"), FendrelBundle());
    // Called for its effect, the result is not used: the view is there before the print info is
    // set and the rows' fields are reached.
    section.view();
    section.setPrintInfo(info);
    // setText does not emit Qt's textEdited signal as a keystroke does. Both wrong entries wait in
    // their fields, and the print check has to find them.
    section.copiesViewController()->copiesTextField()->setText(QStringLiteral("0"));
    section.scalingViewController()->scalingTextField()->setText(QStringLiteral("0"));
    HXScriptedAlertResponder alerts;
    EXPECT_FALSE(section.shouldAllowPrint());
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1); // the scale row was not asked
    EXPECT_TRUE(alerts.last().messageText.contains(QStringLiteral("Copies")));
    // The reset is what lets the next check get past the copies row, so that it reaches the scale.
    EXPECT_EQ(info->numCopies(), 1);

    EXPECT_FALSE(section.shouldAllowPrint()); // now the scale
    alerts.flush();
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_TRUE(alerts.last().messageText.contains(QStringLiteral("Scale")));
    // Both fields hold valid values after the two answered alerts, so the third check passes.
    EXPECT_TRUE(section.shouldAllowPrint());

    // The two-sided-only form, on a printer without two-sided printing: not shown, never refuses.
    JWStandardOptionsSectionController duplexOnly;
    // The default constructor names no interface yet, which allows the form to be chosen before
    // the description is loaded.
    duplexOnly.setShowDuplexOnly(true);
    duplexOnly.initWithInterfaceName(QStringLiteral("ui/JWStandardOptionsSection"), FendrelBundle());
    duplexOnly.view();
    duplexOnly.setPrintInfo(info);
    // In this form the other rows are not made at all, so code that uses the section has to expect
    // null controllers and not just hidden views.
    EXPECT_EQ(duplexOnly.copiesViewController(), nullptr);
    EXPECT_EQ(duplexOnly.scalingViewController(), nullptr);
    EXPECT_FALSE(duplexOnly.shouldBeShown());
    EXPECT_TRUE(duplexOnly.shouldAllowPrint());
    // Asked after its description loaded (as the panel may), the section builds its rows again.
    section.setShowDuplexOnly(true);
    EXPECT_EQ(section.copiesViewController(), nullptr);
    // The two spacers, and the two-sided row with its separator.
    EXPECT_EQ(section.standardOptionsStackView()->arrangedSubviews().size(), section.duplexViewController() ? 4 : 2);
}

// The real presenter in a real window: the alert takes the focus from the field, which ends the
// edit; the wrong entry still gets one alert, and the value is reset once it is answered.
TEST_F(StandardRows, OneWrongEntryShowsOneAlertWithRealFocusChanges)
{
    // Qt's list of top-level widgets also holds hidden ones, so a closed box that is not yet
    // deleted must be left out by its visibility.
    const auto openBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                boxes << box;
        return boxes;
    };
    // The field is given as a function because each case builds its own section, and the field
    // does not exist before that.
    struct Case {
        const char *row;
        std::function<QLineEdit *(JWStandardOptionsSectionController &)> field;
        const char *reset;
    } cases[] = {
        {"Copies", [](JWStandardOptionsSectionController &s) { return s.copiesViewController()->copiesTextField(); }, "1"},
        {"Scale", [](JWStandardOptionsSectionController &s) { return s.scalingViewController()->scalingTextField(); }, "100"},
    };
    // A scripted responder left over from another test would answer the alert in place of a
    // message box, and the count below would find none.
    ASSERT_FALSE(HXAlertPresenter::hasResponder());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        auto info = printInfoWithFlags(0x8F);
        JWStandardOptionsSectionController section(QStringLiteral("ui/JWStandardOptionsSection"), FendrelBundle());
        // The layout makes the section's view a child of this window. Declared after the section,
        // the window is destroyed first and takes the view with it.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(section.view());
        section.setPrintInfo(info);
        window.show();
        window.activateWindow();
        // Qt gives keyboard focus only within the active window; without this wait the focus
        // changes the test is about would not take place.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QLineEdit *field = c.field(section);
        field->setFocus();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return field->hasFocus(); }));
        typeInto(field, QStringLiteral("0"));
        // The key goes to whatever has the focus by now, the alert or still the field. Either way
        // the edit ends, and that must not bring a second alert for the same entry.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Leaves time for a second box to open; counted at once, the test could pass before a late
        // one appears.
        fendrel::test::processEventsFor(300);
        const QList<QMessageBox *> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first()->text().contains(QString::fromLatin1(c.row)));
        // Falls back to the first button when the box has no standard OK button.
        boxes.first()->button(QMessageBox::Ok) ? boxes.first()->button(QMessageBox::Ok)->click()
                                               : boxes.first()->buttons().first()->click();
        fendrel::test::processEventsFor(300);
        EXPECT_TRUE(openBoxes().isEmpty());
        // Compares only the beginning, as the scale field may show its value with a percent sign,
        // "100%" for "100".
        EXPECT_TRUE(field->text().startsWith(QString::fromLatin1(c.reset))) << field->text().toStdString();
    }
}

TEST_F(StandardRows, HiddenCopiesRowBringsTheApplicationsValueIntoRangeWithoutAlert)
{
    // The application hides the copies row and sets a count beyond the range itself.
    auto info = printInfoWithFlags(0x8F & ~kJWPanelOptionCopies);
    // Written straight into the print settings, past the row and its field, as the count has to be
    // out of range before the section sees the print info.
    JWSetCopies(info->JWPrintSettings(), 20000, false);
    JWStandardOptionsSectionController section(QStringLiteral("ui/JWStandardOptionsSection"), FendrelBundle());
    section.view();
    section.setPrintInfo(info);
    HXScriptedAlertResponder alerts;
    EXPECT_TRUE(section.shouldAllowPrint());
    alerts.flush();
    EXPECT_EQ(alerts.count(), 0);
    // The count goes to the nearest bound, 20000 to 9999. A visible field with a wrong entry is
    // reset to 1 instead.
    EXPECT_EQ(info->numCopies(), 9999);
}

struct PresetCase {
    QVariantMap settings;
    const char *standard;       // null: no summary
    const char *pageAttributes; // null: no summary
};

TEST_F(StandardRows, PresetSummariesOfTheSectionAndThePageAttributesPane)
{
    // The parts keep a fixed order: scale, orientation, copies, colour, two sided. The page
    // attributes summary takes only scale, orientation and paper name, so a preset with just a
    // binding edge gives it none. Orientations 2 and 4 both read as landscape, and a binding edge
    // of 4 reads as two sided off.
    const PresetCase cases[] = {
        {{{kJWPresetScalingKey, 125}, {kJWPresetOrientationKey, 2}, {kJWPrintSettingsCopiesKey, 1000},
          {kJWColorModelKey, QStringLiteral("Gray")}},
         "Standard Options: Scale: 125% • Orientation: Landscape • Copies: 1,000 • Color: Off",
         "Page Attributes: Scale: 125% • Orientation: Landscape"},
        {{{kJWDuplexBindingEdgeKey, 4}}, "Standard Options: Two sided: Off", nullptr},
        {{{kJWDuplexBindingEdgeKey, 2}, {kJWColorModelKey, QStringLiteral("P3E")}},
         "Standard Options: Color: On • Two sided: On (long edge)", nullptr},
        {{{kJWDuplexBindingEdgeKey, 3}}, "Standard Options: Two sided: On (short edge)", nullptr},
        {{{kJWPresetOrientationKey, 3}}, "Standard Options: Orientation: Portrait", "Page Attributes: Orientation: Portrait"},
        {{{kJWPresetOrientationKey, 4}}, "Standard Options: Orientation: Landscape",
         "Page Attributes: Orientation: Landscape"},
        {{{kJWPresetDisplayNameKey, QStringLiteral("A4")}}, "Standard Options: Paper Name: A4",
         "Page Attributes: Paper Name: A4"},
        {{}, nullptr, nullptr},
    };
    // Neither controller gets an interface or a print info: the summary is made from the preset's
    // settings alone.
    JWStandardOptionsSectionController section;
    JWPageAttributesController pane;
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(QJsonDocument::fromVariant(c.settings).toJson(QJsonDocument::Compact).toStdString());
        const QString standard = section.summaryForPreset(c.settings);
        const QString attributes = pane.summaryForPreset(c.settings);
        EXPECT_EQ(standard, c.standard ? QString::fromUtf8(c.standard) : QString());
        // An empty and a null QString compare equal, so the line above cannot tell them apart. "No
        // summary" has to be null.
        EXPECT_EQ(standard.isNull(), c.standard == nullptr);
        EXPECT_EQ(attributes, c.pageAttributes ? QString::fromUtf8(c.pageAttributes) : QString());
        EXPECT_EQ(attributes.isNull(), c.pageAttributes == nullptr);
    }
}

TEST_F(StandardRows, PageAttributesPaneShowsItsRowsOnlyWithItsFlagAndSummarisesThem)
{
    // The casts give both values one type, which the braced list needs for the loop.
    for (const uint32_t flags : {uint32_t(kJWPanelOptionPageAttributes), uint32_t(0)}) {
        SCOPED_TRACE(flags);
        auto info = printInfoWithFlags(flags);
        info->setPaperScaling(90);
        JWPageAttributesController pane(QStringLiteral("ui/JWPageAttributes"), FendrelBundle());
        ASSERT_NE(pane.view(), nullptr);
        pane.setPrintInfo(info);
        HXStackView *stack = pane.pageAttributesStackView();
        ASSERT_NE(stack, nullptr);
        const bool on = flags != 0;
        for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(pane.paperSizeViewController()),
                                             static_cast<JWPrintOptionController *>(pane.orientationViewController()),
                                             static_cast<JWPrintOptionController *>(pane.scalingViewController())}) {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(stack->visibilityPriority(row->view()) != 0, on);
            // The scale row is the pane's last, so its separator stays hidden even when the row is
            // shown.
            const bool lastRow = row == pane.scalingViewController();
            EXPECT_EQ(stack->visibilityPriority(row->separatorLineView()) != 0, on && !lastRow);
        }
        if (!on) {
            // Without the flag there is nothing more to compare, and the summary has to be empty
            // although a scale of 90 is set.
            EXPECT_EQ(pane.summaryForOptions(), QString());
            continue;
        }
        // Read from the print info, because the default paper need not be the same wherever the
        // test runs.
        const QString paper = info->paperSizeObject()->paperName();
        EXPECT_EQ(pane.summaryTextField()->text(), paper + QStringLiteral(" • Portrait • 90% Scaling"));
        // Only the print info changes here; the pane has to renew its summary field by itself.
        info->setPaperOrientation(kJWLandscape);
        EXPECT_EQ(pane.summaryTextField()->text(), paper + QStringLiteral(" • Landscape • 90% Scaling"));
    }
}

} // namespace
