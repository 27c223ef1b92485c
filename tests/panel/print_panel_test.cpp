// The print panel's frame without a scheduler: window load with panes registered under the panes'
// class names, the order of stacking and of handing over the print info, the visibility pass and
// Print button on the generic printer, preset summaries, the print check, the save sheet,
// dismissal with its page ranges, Cancel and power-off.
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelController_SavePanel.h"
#include "panel/JWPrintPanelEntryPoints.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// What the fake panes answer and what they were asked, by class name.
struct FakeState {
    // Both maps are keyed by pane class name, and a name with no entry counts as yes. A freshly
    // reset state therefore shows each pane and lets it print, and a test writes down only its
    // exceptions.
    QMap<QString, bool> shown, allow;
    // An entry holding an empty string is not the same as no entry: the first still takes part in
    // the joined summary, the second leaves no trace in it.
    QMap<QString, QString> summary; // absent: nil
    // One entry for each logged call, in call order, made of the method's name, a space and the
    // pane's kind. The tests for order compare this list, so a new entry must keep that form for
    // logOf() to find it.
    QStringList log;
};
// Global because the panes are created by factories inside the panel's window load, where a test
// has no pane to configure yet. SetUp() replaces it as a whole.
FakeState fakes;

// One class stands in for all the registered pane classes and tells them apart by kind alone. It
// answers from the table above and logs what it was asked. Q_OBJECT is needed for the Q_INVOKABLE
// methods to be callable by name, and it is also why the moc output is included at the end of the
// file.
class FakePane : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit FakePane(QString kind) : kind(std::move(kind)) {}
    QString kind;
    // Holds the last value given to setShowDuplexOnly(); false also when that was not called.
    bool duplexOnly = false;
    // Becomes true only through printWindowWillClose(true). False means either closed without
    // Cancel or not told of a close at all.
    bool closedWithCancel = false;

    void loadView() override
    {
        // The panes' own descriptions belong to their subsystems: stand in with the base one.
        initWithInterfaceName(QStringLiteral("ui/JWDisclosurePrintOption"), FendrelBundle());
        JWDisclosurePrintOptionController::loadView();
        // The kind doubles as the visible title, which is how titlesInMore() recognises panes in
        // the stack. The label is checked first because a description may come without one.
        if (titleTextField())
            titleTextField()->setText(kind);
    }
    // The base class takes the print info before the call is logged, so an entry in the log means
    // the handover has happened.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &pi) override
    {
        JWDisclosurePrintOptionController::setPrintInfo(pi);
        fakes.log << "setPrintInfo " + kind;
    }
    // Logs even when the answer is no, so a missing entry proves that the visibility pass decided
    // without asking the pane.
    bool shouldBeShown() override
    {
        fakes.log << "shouldBeShown " + kind;
        return fakes.shown.value(kind, true);
    }
    // Logged before answering, so the pane that refuses is itself the last entry of a print check
    // that stops there.
    bool shouldAllowPrint() override
    {
        fakes.log << "shouldAllowPrint " + kind;
        return fakes.allow.value(kind, true);
    }
    // Gives a null string for a pane without an entry and the stored string, possibly empty but
    // not null, for one that has an entry. The summary test depends on that difference.
    QString piece() const { return fakes.summary.contains(kind) ? fakes.summary.value(kind) : QString(); }
    // Each fake carries the summary methods of all the kinds, so whichever name is called on it
    // gives the same piece. The options passed in are ignored: the tests check which pieces are
    // joined and in what order, not how a pane reads its options.
    Q_INVOKABLE QString presetSummaryForLayoutOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString presetSummaryForMediaQualityOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString presetSummaryForWatermarkOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString presetSummaryForFinishingOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString presetSummaryForPaperHandlingOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString presetSummaryForFaxOptions(QVariantMap) { return piece(); }
    Q_INVOKABLE QString summaryForPreset(QVariantMap) { return piece(); }
    Q_INVOKABLE void setShowDuplexOnly(bool only) { duplexOnly = only; }
    Q_INVOKABLE void printWindowWillClose(bool cancelled) { closedWithCancel = cancelled; }
};

// Used to register the fakes and to name the panes found in a stack. The order here carries no
// meaning: stackedKinds() follows the stack, and the expected orders are spelled out in the tests.
const QStringList kPaneClasses = {
    "JWPrinterOptionsSectionController", "JWStandardOptionsSectionController", "JWFaxInfoController",
    "JWPageAttributesController", "JWMediaQualityController", "JWLayoutController", "JWPaperHandlingController",
    "JWOptionalJobSecurityController", "JWWatermarkController", "JWFinishingsController",
    "JWVendorPrinterOptionsController", "JWPrinterInfoController",
};

class PrintPanelTest : public ::testing::Test {
protected:
    // Runs once for each suite, and AppPanesTest inherits it, so the registrations and the
    // preference are set again for that suite.
    static void SetUpTestSuite()
    {
        // Comes first because widgets can't be made without an application object.
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        // The factory captures the class name by value, since it runs only when a panel loads its
        // panes, well after this loop. It creates a new pane on each call, so panels made one
        // after another do not share panes.
        for (const QString &name : kPaneClasses)
            HXInterfaceLoader::registerControllerClass(name, [name]() -> HXViewController * { return new FakePane(name); });
        // The last printer must not become anybody's default printer here.
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    }
    // Tests that loop over cases call this again for each one to get a fresh print info, panel and
    // table. Anything a case sets in the fakes or in the print info must come after this call, or
    // it is wiped.
    void SetUp() override
    {
        fakes = FakeState();
        // The count is not tied to one panel, and the print check test expects exactly one beep.
        HXResetBeepCount();
        info = HXPrintInfo::create();
        // The panel is only constructed here. It gets its print info in load(), which leaves a
        // test room to set a job name, an application view or the fakes' answers before the window
        // exists.
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    }
    // The responder outlives a test, and some tests leave theirs set or use one that refers to
    // local variables. Clearing it here keeps it from answering for the next test.
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    // Prepares the panel and loads its window.
    void load(uint32_t flags = 0, JWThumbnailCallbackPair blocks = {})
    {
        // The order matters: asking for the window is what loads it, and by then the panel must
        // have its print info, flags and blocks.
        panel->prepareTrellisPrintWindow(info, flags, blocks);
        ASSERT_NE(panel->panelWindow(), nullptr);
    }
    // Null when the role has no pane or its pane is not a fake. Callers use the result directly,
    // so ask only for roles the panel is known to build.
    FakePane *fake(JWPrintPanelController::Role role) const { return dynamic_cast<FakePane *>(panel->pane(role)); }
    // Picks the entries of one method and cuts the prefix off. The prefix includes the space: with
    // "setPrintInfo " the entry "setPrintInfo JWLayoutController" becomes "JWLayoutController".
    QStringList logOf(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : fakes.log)
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }
    // Names the panes in the order of their views in the stack. Views that belong to no role, such
    // as the application's own panes, are left out without a word; titlesInMore() is there for
    // those.
    QStringList stackedKinds(HXStackView *stack) const
    {
        QStringList out;
        for (QWidget *v : stack->arrangedSubviews())
            for (const QString &name : kPaneClasses)
                if (FakePane *p = paneOfView(v); p && p->kind == name)
                    out << name;
        return out;
    }
    // Goes from a view back to its pane by trying the roles in turn. It uses viewIfLoaded() so
    // that the search itself loads no view. A new role has to be added to this list, or
    // stackedKinds() will not report its pane.
    FakePane *paneOfView(QWidget *v) const
    {
        for (auto role : {JWPrintPanelController::Role::PrinterOptions, JWPrintPanelController::Role::StandardOptions,
                          JWPrintPanelController::Role::Fax, JWPrintPanelController::Role::PageAttributes,
                          JWPrintPanelController::Role::MediaQuality, JWPrintPanelController::Role::Layout,
                          JWPrintPanelController::Role::PaperHandling, JWPrintPanelController::Role::OptionalJobSecurity,
                          JWPrintPanelController::Role::Watermark, JWPrintPanelController::Role::FinishingOptions,
                          JWPrintPanelController::Role::VendorPrinterOptions, JWPrintPanelController::Role::PrinterInfo})
            if (panel->pane(role) && panel->pane(role)->viewIfLoaded() == v)
                return fake(role);
        return nullptr;
    }
    // A hidden pane keeps its place in the stack and only loses its visibility priority, so being
    // stacked says nothing about being shown. Only the value 1000 counts as shown here.
    bool shownInMore(JWPrintPanelController::Role role) const
    {
        return panel->moreOptionsStackView()->visibilityPriority(panel->pane(role)->view()) == 1000;
    }

    // Declared before the panel so that the panel is destroyed first, while the fixture still
    // holds the print info.
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
};

using Role = JWPrintPanelController::Role;

// No events run between load() and these checks, yet all twelve panes are expected. Asking the
// panel for its further panes or their stack therefore has to bring in those still pending. The
// test after this one looks at the stage before that.
TEST_F(PrintPanelTest, WindowLoadStacksEveryPaneInItsPlaceAndHandsOverThePrintInfoInOrder)
{
    load();
    EXPECT_EQ(stackedKinds(panel->printersSectionStackView()), QStringList{"JWPrinterOptionsSectionController"});
    // The standard section heads the column, the box of further panes follows it.
    const QList<QWidget *> column = panel->printOptionsStackView()->arrangedSubviews();
    // Must hold before the two positions are read below.
    ASSERT_EQ(column.size(), 2);
    EXPECT_EQ(column.at(0), panel->pane(Role::StandardOptions)->view());
    EXPECT_EQ(panel->standardOptionsView(), column.at(0));
    EXPECT_EQ(stackedKinds(panel->moreOptionsStackView()),
              (QStringList{"JWFaxInfoController", "JWPageAttributesController", "JWMediaQualityController",
                           "JWLayoutController", "JWPaperHandlingController", "JWOptionalJobSecurityController",
                           "JWWatermarkController", "JWFinishingsController", "JWVendorPrinterOptionsController",
                           "JWPrinterInfoController"}));
    // Nearly the stacking order, but the last two change places: the vendor pane is stacked before
    // the printer info pane and gets the print info after it.
    EXPECT_EQ(logOf("setPrintInfo "),
              (QStringList{"JWPrinterOptionsSectionController", "JWStandardOptionsSectionController", "JWFaxInfoController",
                           "JWPageAttributesController", "JWMediaQualityController", "JWLayoutController",
                           "JWPaperHandlingController", "JWOptionalJobSecurityController", "JWWatermarkController",
                           "JWFinishingsController", "JWPrinterInfoController", "JWVendorPrinterOptionsController"}));
    EXPECT_TRUE(fake(Role::Fax)->disclosed()) << "the fax pane is opened from code";
    EXPECT_FALSE(fake(Role::StandardOptions)->duplexOnly);
    // Snapshots: destination printer, the Cancel copy, the presets' copy.
    EXPECT_EQ(info->destinationType(), kJWDestinationPrinter);
    ASSERT_NE(panel->origPrintInfo(), nullptr);
    // The Cancel copy has to be an object of its own. Were it the same one, the user's changes
    // would be in it too and Cancel would have nothing to go back to.
    EXPECT_NE(panel->origPrintInfo(), info);
    EXPECT_NE(info->origPrintInfo(), nullptr);
    // Neither blocks nor an application view: no side bar, the document's length unknown.
    EXPECT_FALSE(panel->showingThumbnailPreview());
    // The single item is the options side; a side bar would make it two.
    EXPECT_EQ(panel->splitViewController()->splitViewItems().size(), 1);
    EXPECT_EQ(info->pageCount(), 0x7fffffff);
}

TEST_F(PrintPanelTest, FurtherPanesComeOnLaterTurnsInTheirOrder)
{
    // This is the order of handing over the print info, not of stacking, so the printer info pane
    // comes before the vendor pane.
    const QStringList allInOrder{"JWPrinterOptionsSectionController", "JWStandardOptionsSectionController",
                                 "JWFaxInfoController", "JWPageAttributesController", "JWMediaQualityController",
                                 "JWLayoutController", "JWPaperHandlingController", "JWOptionalJobSecurityController",
                                 "JWWatermarkController", "JWFinishingsController", "JWPrinterInfoController",
                                 "JWVendorPrinterOptionsController"};
    load();
    // The window is there with the sections and the fax pane; the further panes follow.
    EXPECT_TRUE(panel->isBuildingPanes());
    // Read from the log and not through the panel's panes, since asking for a pane could build the
    // pending ones and spoil the check. The first three names are the two sections and the fax
    // pane.
    EXPECT_EQ(logOf("setPrintInfo "), allInOrder.mid(0, 3));

    // Runs the event loop until the panel reports that it has finished, with a generous limit for
    // slow machines. Nothing below holds before that.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel->isBuildingPanes(); }, 15000));
    EXPECT_EQ(logOf("setPrintInfo "), allInOrder);
    EXPECT_EQ(stackedKinds(panel->moreOptionsStackView()),
              (QStringList{"JWFaxInfoController", "JWPageAttributesController", "JWMediaQualityController",
                           "JWLayoutController", "JWPaperHandlingController", "JWOptionalJobSecurityController",
                           "JWWatermarkController", "JWFinishingsController", "JWVendorPrinterOptionsController",
                           "JWPrinterInfoController"}));
    // Judged once they are all there, not once per pane.
    EXPECT_EQ(fakes.log.count("shouldBeShown JWPrinterInfoController"), 1);
    EXPECT_TRUE(shownInMore(Role::Layout));
}

TEST_F(PrintPanelTest, CancelWhileTheFurtherPanesAreStillToComeEndsCleanly)
{
    load();
    ASSERT_TRUE(panel->isBuildingPanes());
    // Cancelled before any event is processed, so the turns queued for the further panes have not
    // run yet.
    panel->canelButtonClicked();
    EXPECT_EQ(panel->dismissalCode(), 0);
    // The vendor pane is built to be told, and with it the rest.
    EXPECT_FALSE(panel->isBuildingPanes());
    // Comes after the isBuildingPanes() check on purpose, as fetching the pane might finish the
    // building by itself.
    EXPECT_TRUE(fake(Role::VendorPrinterOptions)->closedWithCancel);
    fendrel::test::processEventsFor(50); // what was queued for the panes finds them built
}

TEST_F(PrintPanelTest, VisibilityPassOnTheGenericPrinter)
{
    // Set before load() so that the first visibility pass already sees it.
    fakes.shown["JWPrinterInfoController"] = false;
    load(kJWPanelOptionPageAttributes);
    auto printer = info->currentPrinter();
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(printer->isGeneric());
    // The generic printer's kind is read, not assumed, and the expectations follow it. If it is a
    // wiskel, the media quality pane shows and the vendor pane is hidden; if not, the other way
    // round.
    const bool wiskel = printer->isWiskel();
    struct Expect {
        Role role;
        bool shown;
    } expects[] = {
        {Role::PageAttributes, true}, {Role::Layout, true},           {Role::PaperHandling, true},
        {Role::MediaQuality, wiskel}, {Role::PrinterInfo, false},     {Role::Fax, false},
        {Role::VendorPrinterOptions, !wiskel}, {Role::OptionalJobSecurity, false},
    };
    // The fakes say yes unless told otherwise, so where the fax, job security or excluded vendor
    // pane is expected hidden, the panel has decided that against the pane's own answer.
    for (const Expect &e : expects)
        EXPECT_EQ(shownInMore(e.role), e.shown) << int(e.role);
    // Not a fax: the fax pane was never asked.
    EXPECT_FALSE(logOf("shouldBeShown ").contains("JWFaxInfoController"));
    // The vendor pane is not consulted when the kind of printer already rules it out, and is asked
    // exactly once otherwise.
    EXPECT_EQ(fakes.log.count("shouldBeShown JWVendorPrinterOptionsController"), wiskel ? 0 : 1);

    // Without the page-attributes flag the pane goes.
    info->setPanelOptionFlags(0);
    // The flags are changed directly on the print info, so the pass is run by hand to take them
    // in.
    panel->updatePrinterOptionsList();
    EXPECT_FALSE(shownInMore(Role::PageAttributes));
    // Asked again on the update notification for this print info.
    fakes.log.clear();
    // Posted with this print info as its object. The log is read straight afterwards with no
    // events run, so the pass has to happen within the post.
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, info.get());
    EXPECT_EQ(logOf("shouldBeShown ").count("JWPrinterInfoController"), 1);
}

TEST_F(PrintPanelTest, PrintButtonTitleAndState)
{
    load();
    HXButton *button = panel->printButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Print");
    EXPECT_FALSE(button->isEnabled()) << "nothing to print to on the generic printer";

    // Each row sets all three inputs, so one panel serves the whole table and no row leans on the
    // one before. An application title beats both "Save" and "Print", and an empty one brings them
    // back. Saving to a file follows the enabled flag, while the generic printer keeps the button
    // off even with the flag set.
    struct Case {
        uint16_t destination;
        bool buttonEnabledFlag;
        QString title;
        QString expectTitle;
        bool expectEnabled;
    } cases[] = {
        {kJWDestinationFile, true, {}, "Save", true},
        {kJWDestinationFile, false, {}, "Save", false},
        {kJWDestinationFile, true, "Export", "Export", true},
        {kJWDestinationPrinter, true, "Export", "Export", false},
        {kJWDestinationPrinter, true, {}, "Print", false},
    };
    for (const Case &c : cases) {
        info->setDestinationInfo(c.destination, kJWDestinationFormatPDF, QUrl());
        panel->setDefaultButtonTitle(c.title); // announced: the button follows through its observer
        info->setPrintButtonEnabled(c.buttonEnabledFlag);
        panel->updatePrintButton();
        EXPECT_EQ(button->title(), c.expectTitle);
        EXPECT_EQ(button->isEnabled(), c.expectEnabled) << qPrintable(c.expectTitle);
    }
}

TEST_F(PrintPanelTest, PresetSummaryJoinsThePiecesInOrder)
{
    load();
    // The last row gives its pieces in another order than the expected text, which shows that the
    // panel decides the order. In the second row the empty fax piece still gets its separator,
    // giving "Layout: 2 up", two line breaks and nothing more; the panes without an entry add
    // neither text nor separator.
    struct Case {
        QMap<QString, QString> pieces;
        QString expect;
    } cases[] = {
        {{}, ""},
        {{{"JWLayoutController", "Layout: 2 up"}, {"JWFaxInfoController", ""}}, "Layout: 2 up\n\n"},
        {{{"JWFaxInfoController", "fax"}, {"JWLayoutController", "L"}, {"JWStandardOptionsSectionController", "S"},
          {"JWPageAttributesController", "P"}, {"JWWatermarkController", "W"}},
         "L\n\nW\n\nP\n\nS\n\nfax"},
    };
    for (const Case &c : cases) {
        fakes.summary = c.pieces;
        const QString s = panel->getPresetSummaryString({{"ColorModel", "Gray"}});
        EXPECT_EQ(s, c.expect);
        // A null string compares equal to an empty one, so the first row needs this separate check
        // that the result is empty but not null.
        EXPECT_FALSE(s.isNull());
    }
}

TEST_F(PrintPanelTest, PrintCheckAsksInOrderAndStopsAtTheFirstRefusal)
{
    load();
    fakes.shown["JWWatermarkController"] = false;
    // The changed answer has no effect on the stack until a visibility pass runs, and the test
    // needs the pane really hidden.
    panel->updatePrinterOptionsList();
    fakes.allow["JWWatermarkController"] = false; // hidden, and still asked
    fakes.log.clear();
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    panel->printButtonClicked(panel->printButton());
    // The list ends with the refusing pane, so the finishing, vendor and printer info panes are
    // not reached. The fax and job security panes are not asked either.
    EXPECT_EQ(logOf("shouldAllowPrint "),
              (QStringList{"JWPrinterOptionsSectionController", "JWStandardOptionsSectionController",
                           "JWPageAttributesController", "JWMediaQualityController", "JWLayoutController",
                           "JWPaperHandlingController", "JWWatermarkController"}));
    EXPECT_EQ(HXBeepCount(), 1);
    // The code is -1 while the panel is open, 0 after Cancel or power-off and 1 once it finishes
    // with Print.
    EXPECT_EQ(panel->dismissalCode(), -1) << "the panel stays open";
    // The refused attempt's destination goes: a corrected Print prints, unless the PDF menu is
    // chosen again.
    EXPECT_EQ(info->destinationType(), kJWDestinationPrinter);

    fakes.allow.clear();
    // Has to be chosen again, because the refused attempt has just put the destination back to the
    // printer.
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    panel->printButtonClicked(panel->printButton());
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    EXPECT_EQ(panel->dismissalCode(), 1) << "the PDF viewer destination finishes at once";
    EXPECT_FALSE(fake(Role::VendorPrinterOptions)->closedWithCancel);
}

TEST_F(PrintPanelTest, DismissalWritesPagesAndPrintSettings)
{
    struct Case {
        // A range is a start counted from zero and a length, while first and last are page numbers
        // from one. {4, 3} covers the indexes 4 to 6 and so becomes pages 5 to 7. Two ranges don't
        // fit into one first and last pair, so {0, 2} with {5, 1} is written as 1 to 0x7fffffff
        // and the ranges themselves are kept.
        QList<HXRange> ranges;
        uint32_t first, last;
        // Whether the list of ranges is still in the print info afterwards: dropped when first and
        // last say it all, kept when they cannot.
        bool rangesKept;
    } cases[] = {
        {{HXRange{4, 3}}, 5, 7, false},
        {{HXRange{0, 2}, HXRange{5, 1}}, 1, 0x7fffffff, true},
    };
    for (const Case &c : cases) {
        SetUp();
        load();
        info->setPageRanges(c.ranges);
        info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
        // Opens the layout pane as a click would, which is what puts its class name into the
        // PDEsUsed entry checked below.
        static_cast<JWDisclosurePrintOptionController *>(panel->pane(Role::Layout))->disclosureButtonClicked();
        QSignalSpy done(panel.get(), &JWPrintPanelController::dialogDone);
        panel->printButtonClicked(panel->printButton());
        // Checked without running events: with this destination the panel finishes within the
        // click. It also guards the reading of the first signal.
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.first().first().toInt(), 1);
        uint32_t first = 0, last = 0;
        JWGetFirstPage(info->JWPrintSettings(), &first);
        JWGetLastPage(info->JWPrintSettings(), &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(info->dictionaryValue("JWPageRangesKey").isValid(), c.rangesKept);
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), "com.zelto.print.DialogDismissedBy", &v);
        EXPECT_EQ(v.toString(), "Print");
        JWPrintSettingsGetValue(info->JWPrintSettings(), "com.zelto.print.PDEsUsed", &v);
        EXPECT_EQ(v.toString(), "JWLayoutController");
        JWPrintSettingsGetValue(info->JWPrintSettings(), "com.zelto.print.totalPages", &v);
        EXPECT_EQ(v.toLongLong(), 0x7fffffff);
        EXPECT_EQ(info->printButtonTitle(), QString()) << "private entries are gone";
        // Finished panels hear nothing more.
        fakes.log.clear();
        // The same notification makes an open panel ask its panes again, so an empty log shows
        // that the finished one no longer listens.
        HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, info.get());
        EXPECT_TRUE(logOf("shouldBeShown ").isEmpty());
    }
}

TEST_F(PrintPanelTest, CancelRestoresTheSnapshotAndPowerOffDoesNot)
{
    // One body for both ways of ending without printing. They agree on the result code, on telling
    // the vendor pane and on the printer destination, and differ only in whether the print info is
    // restored.
    for (bool cancel : {true, false}) {
        SetUp();
        load();
        const uint16_t before = info->paperOrientation();
        // Switches to whichever orientation was not set, so there is a real change to undo
        // whatever the default is.
        info->setPaperOrientation(before == kJWLandscape ? kJWPortrait : kJWLandscape);
        QSignalSpy done(panel.get(), &JWPrintPanelController::dialogDone);
        if (cancel)
            panel->canelButtonClicked();
        else
            HXNotificationCenter::defaultCenter().postNotification(HXWorkspaceWillPowerOffNotification);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.first().first().toInt(), 0);
        // With Cancel the old orientation must be back; after power-off the changed one must still
        // be there.
        EXPECT_EQ(info->paperOrientation() == before, cancel);
        EXPECT_TRUE(fake(Role::VendorPrinterOptions)->closedWithCancel);
        EXPECT_EQ(info->destinationType(), kJWDestinationPrinter);
    }
}

TEST_F(PrintPanelTest, SaveSheetProposesTheNameAndFinishesOnSave)
{
    // Gives the sheet a folder of the test's own, so the expected URL does not depend on the
    // user's directories.
    QTemporaryDir dir;
    struct Case {
        // The proposed name comes from the job name, or from the parent window's title if that is
        // empty. "Report.pdf" keeps its single extension, but "Report.ps" saved as PostScript gets
        // another one and becomes "Report.ps.ps". A slash turns into a hyphen; tab, line break and
        // the \x01 character turn into spaces.
        QString jobName, format, parentTitle, proposed;
    } cases[] = {
        {"Report.pdf", kJWDestinationFormatPDF, {}, "Report.pdf"},
        {"Report.ps", kJWDestinationFormatPostScript, {}, "Report.ps.ps"},
        {"", kJWDestinationFormatPDF, "Letter", "Letter.pdf"},
        // A job name is no path: separators and control characters become harmless characters.
        {"Q1/Q2 report", kJWDestinationFormatPDF, {}, "Q1-Q2 report.pdf"},
        {"Line\tone\nand\x01two", kJWDestinationFormatPDF, {}, "Line one and two.pdf"},
    };
    for (const Case &c : cases) {
        SetUp();
        JWPrintSettingsSetJobName(info->JWPrintSettings(), c.jobName);
        QWidget parent;
        parent.setWindowTitle(c.parentTitle);
        load();
        // Only the row without a job name needs a parent, since its title is the fallback.
        if (!c.parentTitle.isEmpty())
            panel->beginSheet(&parent, {});
        int sheets = 0;
        QString proposed;
        // Called for whatever dialog is presented, so it must let the others through and answer
        // only the save sheet. It reads the proposed name and fills in folder and tags at this
        // point because the sheet exists only now.
        HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode, QWidget *) {
            auto *save = qobject_cast<JWPrintPanelSavePanel *>(d);
            if (!save)
                return HXSheetPresenter::kShowForReal; // the panel itself
            ++sheets;
            proposed = save->nameFieldStringValue();
            save->setDirectory(dir.path());
            save->setTagNames({"Taxes", "2024"});
            // Stands for the Save button; the next test answers 0 for Cancel.
            return 1;
        });
        info->setDestinationInfo(kJWDestinationFile, c.format, QUrl());
        panel->printButtonClicked(panel->printButton());
        panel->printButtonClicked(panel->printButton()); // a second click opens no second sheet
        EXPECT_EQ(sheets, 1);
        // The responder has already answered, but the sheet still counts as open. The answer takes
        // effect on a later turn of the event loop, hence the wait below.
        EXPECT_TRUE(panel->hasOpenSavePanel());
        fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; });
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(panel->dismissalCode(), 1);
        EXPECT_EQ(info->destinationURL(), QUrl::fromLocalFile(dir.filePath(c.proposed)));
        QVariant tags;
        // The tags travel in the print session, not in the print settings or the URL.
        JWSessionGetDataFromSession(info->JWPrintSession(), "com.zelto.print.DavrelTagNames", &tags);
        EXPECT_EQ(tags.toStringList(), (QStringList{"Taxes", "2024"}));
        // The responder refers to variables of this round, so it has to go before they do.
        HXSheetPresenter::setResponder({});
    }
}

TEST_F(PrintPanelTest, CancelledSaveSheetGoesBackToThePrinter)
{
    load();
    // Answers any dialog with 0, as if cancelled. That is enough here because the panel itself is
    // not presented as a sheet.
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return 0; });
    info->setDestinationInfo(kJWDestinationFile, kJWDestinationFormatPDF, QUrl());
    panel->printButtonClicked(panel->printButton());
    fendrel::test::processEventsUntil([&] { return !panel->hasOpenSavePanel(); });
    EXPECT_FALSE(panel->hasOpenSavePanel());
    // Without this reset the next click on Print would open the save sheet again instead of
    // printing.
    EXPECT_EQ(info->destinationType(), kJWDestinationPrinter);
    EXPECT_EQ(panel->dismissalCode(), -1);
}

TEST_F(PrintPanelTest, PageCountFollowsTheApplicationAndTheScaleFollowsTheHost)
{
    // The count block below reads this variable by reference, so changing it is all it takes for
    // the application to have a new length. The panel learns of it only when it asks again.
    int64_t pages = 7;
    load(0, {[&] { return pages; }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    EXPECT_EQ(info->pageCount(), 7);
    pages = 9;
    HXNotificationCenter::defaultCenter().postNotification(kHXPrintInfoDidChangeNotification);
    EXPECT_EQ(info->pageCount(), 7) << "queued, not run at once";
    fendrel::test::processEventsUntil([&] { return info->pageCount() == 9; });
    EXPECT_EQ(info->pageCount(), 9);
    pages = 0; // below 1: ignored
    HXNotificationCenter::defaultCenter().postNotification(kHXPrintInfoDidChangeNotification);
    // There is no event to wait for when nothing should happen, so the queue gets a short time to
    // run and the old count must still stand.
    fendrel::test::processEventsFor(20);
    EXPECT_EQ(info->pageCount(), 9);

    info->setScalingFactor(0.625);
    // 0.625 is exact in binary, so the percentage is exactly 62.5 and must be rounded up. Cutting
    // it off, or rounding halves to the even number, would give 62.
    EXPECT_EQ(info->paperScaling(), 63);
}

TEST_F(PrintPanelTest, PageCountBelowOneAtLoadIsNoCount)
{
    // The application does not know its pages yet: no live preview of nothing, and every page.
    for (const int64_t answer : {int64_t(0), int64_t(-5)}) {
        SCOPED_TRACE(answer);
        SetUp();
        int64_t pages = answer;
        load(0, {[&] { return pages; }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
        // Both blocks are given, yet a count of 0 or -5 is enough to leave the preview out.
        EXPECT_EQ(panel->printPreviewController(), nullptr);
        EXPECT_EQ(info->pageCount(), int64_t(kJWPrintSettingsLastPageAll));
        // One range from the first page with the largest length, meaning every page.
        EXPECT_EQ(info->pageRanges(), (QList<HXRange>{{0, kJWPrintSettingsLastPageAll}}));
        pages = 4; // a real count later is taken, as while the panel runs
        HXNotificationCenter::defaultCenter().postNotification(kHXPrintInfoDidChangeNotification);
        fendrel::test::processEventsUntil([&] { return info->pageCount() == 4; });
        EXPECT_EQ(info->pageCount(), 4);
    }
}

// The application's own panes, as the extension host would hand them over.
struct AppPanes {
    // How many panes of each sort the fake host makes.
    int accessories = 0, plugins = 0;
    // Turns the first plug-in into the "Copies & Pages" pane, so it needs at least one plug-in to
    // have an effect on the titles.
    bool copiesPages = false;
    double widest = 0;
};
// Global for the same reason as the fakes' table: the host is made by a factory during the panel's
// load. Set it after SetUp() and before load(); TearDown() puts it back.
AppPanes appPanes;

class FakeAppOptions : public JWApplicationOptionsHost {
public:
    explicit FakeAppOptions(std::shared_ptr<HXPrintInfo> pi) : printInfo(std::move(pi)) {}
    std::shared_ptr<HXPrintInfo> printInfo;
    // Owns the panes for the life of the host. The lists below hold plain pointers into it, which
    // stay good as the vector grows because the panes themselves do not move.
    std::vector<std::unique_ptr<FakePane>> owned;
    QList<JWDisclosurePrintOptionController *> accessories, plugins;
    // Loads the view first, which writes the title into its label, and then hands over the print
    // info. These panes have no role in the panel, so fake() and stackedKinds() do not find them.
    JWDisclosurePrintOptionController *make(const QString &title)
    {
        owned.push_back(std::make_unique<FakePane>(title));
        owned.back()->view();
        owned.back()->setPrintInfo(printInfo); // the loader hands the print info over
        return owned.back().get();
    }
    QList<JWDisclosurePrintOptionController *> loadAppAccessoryControllers(const QList<HXViewController *> &) override
    {
        for (int i = 1; i <= appPanes.accessories; ++i)
            accessories << make(QStringLiteral("Accessory %1").arg(i));
        return accessories;
    }
    // Checks the type the panel asks for and makes the plug-ins, numbered from one. With two
    // plug-ins and copiesPages set the titles are "Copies & Pages" and "Plug-in 2".
    QList<JWDisclosurePrintOptionController *> loadAppPDEControllers(const QString &type) override
    {
        EXPECT_EQ(type, "C6A18704-938D-43B3-B16C-2B0F3043CF43");
        for (int i = 1; i <= appPanes.plugins; ++i)
            plugins << make(i == 1 && appPanes.copiesPages ? QStringLiteral("Copies & Pages") : QStringLiteral("Plug-in %1").arg(i));
        return plugins;
    }
    QList<JWDisclosurePrintOptionController *> appAccessoryControllers() override { return accessories; }
    bool hasCopiesPagesPDE() override { return appPanes.copiesPages; }
    double maxAppOptionWidth() override { return appPanes.widest; }
    bool shouldAllowPrint() override { return true; }
};

class AppPanesTest : public PrintPanelTest {
protected:
    // The base makes the panel before the factory is set, which works because the host is asked
    // for at load and not in the constructor.
    void SetUp() override
    {
        PrintPanelTest::SetUp();
        JWPrintPanelSections::setApplicationOptionsFactory(
            [](const std::shared_ptr<HXPrintInfo> &pi) { return std::make_unique<FakeAppOptions>(pi); });
    }
    void TearDown() override
    {
        // The factory is static and would otherwise give the plain panel tests application panes
        // as well.
        JWPrintPanelSections::setApplicationOptionsFactory({});
        appPanes = AppPanes();
        PrintPanelTest::TearDown();
    }
    // Reads the title labels in stacking order, which covers the panel's own panes and the
    // application's alike. Views without such a label are skipped.
    QStringList titlesInMore() const
    {
        QStringList out;
        for (QWidget *v : panel->moreOptionsStackView()->arrangedSubviews())
            if (auto *label = v->findChild<QLabel *>("titleTextField"))
                out << label->text();
        return out;
    }
};

TEST_F(AppPanesTest, AccessoriesAndPluginsFollowTheFaxPaneAndTheFirstOneIsOpen)
{
    // Three accessories, two plug-ins, no "Copies & Pages" pane and a widest pane of 600.
    appPanes = {3, 2, false, 600};
    load();
    const QStringList titles = titlesInMore();
    EXPECT_EQ(titles.mid(0, 7), (QStringList{"JWFaxInfoController", "Accessory 1", "Accessory 2", "Accessory 3",
                                             "Plug-in 1", "Plug-in 2", "JWPageAttributesController"}));
    auto *host = static_cast<FakeAppOptions *>(panel->appOptionsViewController());
    EXPECT_TRUE(host->accessories.first()->disclosed());
    EXPECT_FALSE(host->plugins.first()->disclosed());
    // Opening the pane is also recorded in the print info, under its title.
    EXPECT_EQ(info->disclosedPrinterOptions(), "Accessory 1");
    EXPECT_EQ(panel->firstApplicationOptionView(), host->accessories.first()->view());
    EXPECT_EQ(panel->printOptionsStackView()->arrangedSubviews().first(), panel->pane(Role::StandardOptions)->view());
    EXPECT_EQ(panel->printOptionsViewWidthConstraint()->constant(), 543.0) << "a pane wider than the column";
    for (JWDisclosurePrintOptionController *a : host->accessories)
        EXPECT_EQ(panel->moreOptionsStackView()->visibilityPriority(a->view()), 1000);
}

TEST_F(AppPanesTest, ACopiesAndPagesPaneTakesTheStandardSectionIntoTheBox)
{
    appPanes = {0, 2, true, 100};
    load();
    // The standard section is placed right behind the "Copies & Pages" pane, ahead of the
    // remaining plug-in, and no longer heads the column.
    EXPECT_EQ(titlesInMore().mid(0, 4),
              (QStringList{"JWFaxInfoController", "Copies & Pages", "JWStandardOptionsSectionController", "Plug-in 2"}));
    EXPECT_TRUE(fake(Role::StandardOptions)->duplexOnly);
    EXPECT_EQ(panel->printOptionsStackView()->arrangedSubviews().size(), 1) << "only the box";
    EXPECT_EQ(panel->standardOptionsView(), nullptr);
    EXPECT_EQ(panel->printOptionsViewWidthConstraint()->constant(), 500.0) << "the column's own width";
    // The section is now one of the further panes: the visibility pass decides it.
    fakes.shown["JWStandardOptionsSectionController"] = false;
    // The section was shown at load, so a new pass is needed before its changed answer counts.
    panel->updatePrinterOptionsList();
    EXPECT_FALSE(shownInMore(Role::StandardOptions));
}

TEST_F(PrintPanelTest, TheApplicationsViewFillsTheSideBarWithoutALivePreview)
{
    QWidget *appView = new QWidget;
    appView->setFixedWidth(200);
    // Has to be set before load(), which decides whether there is a side bar.
    panel->setAppThumbnailView(appView);
    // A count of -1 is no count, so the drawing block alone does not bring up the live preview and
    // the application's view has the side bar to itself.
    load(0, {[] { return int64_t(-1); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    EXPECT_FALSE(panel->showingThumbnailPreview());
    EXPECT_EQ(info->pageCount(), 0x7fffffff);
    ASSERT_EQ(panel->splitViewController()->splitViewItems().size(), 2);
    QWidget *sidebar = panel->sidebarView();
    EXPECT_TRUE(sidebar->isAncestorOf(appView));
    // Equal minimum and maximum fix the side bar's width, whatever the 200 of the view inside it.
    EXPECT_EQ(sidebar->minimumWidth(), 330);
    EXPECT_EQ(sidebar->maximumWidth(), 330);
    EXPECT_EQ(sidebar->layout()->contentsMargins(), QMargins(0, 0, 0, 36));
}

TEST_F(PrintPanelTest, BlocksWithAPageCountGiveTheLivePreview)
{
    int asked = 0;
    load(0, {[&] { ++asked; return int64_t(5); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    EXPECT_EQ(info->pageCount(), 5);
    // A lower bound, since the panel may ask for the count as often as it likes.
    EXPECT_GE(asked, 2);
    EXPECT_TRUE(panel->showingThumbnailPreview());
    EXPECT_EQ(panel->splitViewController()->splitViewItems().size(), 2);
    // After the panel ends the application's blocks are never called again.
    panel->canelButtonClicked();
    // The blocks may refer to things that end with the application's call, as this test's counter
    // does, so the panel has to drop both and not merely stop drawing.
    EXPECT_FALSE(bool(panel->previewThumbnailCallbackObject()->_numberofpagescallback()));
    EXPECT_FALSE(bool(panel->previewThumbnailCallbackObject()->_thumbnailcallback()));
}

TEST_F(PrintPanelTest, HelpOpensTheAnchorOrTheDefaultOne)
{
    load();
    QStringList anchors;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWHelpAnchorRequestedNotification, panel.get(),
        [&](const HXNotification &n) { anchors << n.userInfo.value("anchor").toString(); });
    panel->helpButtonClicked();
    panel->setHelpAnchor("ownAnchor");
    panel->helpButtonClicked();
    // With no anchor set the panel uses its default one; once set, the application's own replaces
    // it. Both are read without running events, so each click has to post at once.
    EXPECT_EQ(anchors, (QStringList{"prtct002", "ownAnchor"}));
}

} // namespace

#include "print_panel_test.moc"
