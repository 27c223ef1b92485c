// The print panel's own window sizing against a screen of a chosen size: the first sizing when the
// window becomes key (fitted to the sections, at least two thirds of the parent or screen, the
// saved height), sizing again after the screens change, the growth when a pane is first opened,
// keeping and forgetting the size after a resize by the user, and the touch strip's twins of the
// Cancel and Print buttons.
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPrintOptionsViewController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelScreenProvider.h"
#include "panel/JWPrintPanelView.h"

#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXGeometry.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXSplitView.h"
#include "platform/hx/HXStripdeck.h"
#include "platform/hx/HXUserDefaults.h"
#include "platform/printing/JWPreferences.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

using Role = JWPrintPanelController::Role;
namespace Frame = JWPrintPanelWindowFrame;

// The height of every stand-in pane's content, by class name (the rest: kPaneHeight), and which
// panes the visibility pass shows.
constexpr int kPaneHeight = 150;
// SetUp clears both maps, so a test fills them after SetUp and before load(): the height is read
// once, while the pane's view is being built, and changing it later has no effect on that pane.
QMap<QString, int> paneHeights;
QMap<QString, bool> paneShown;

// Takes the place of the real section controllers, so a test decides how tall a section is and
// whether it appears, while the title row and the opening and closing stay those of the base
// class.
class FakePane : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    // A height of -1 means "look the kind up in paneHeights"; 0 or more is used as it stands.
    explicit FakePane(QString kind, int height = -1) : kind(std::move(kind)), height(height) {}
    QString kind;
    int height;

    void loadView() override
    {
        // The panes' own descriptions belong to their subsystems: stand in with the base one.
        initWithInterfaceName(QStringLiteral("ui/JWDisclosurePrintOption"), FendrelBundle());
        JWDisclosurePrintOptionController::loadView();
        // Content of that height below the title row, so the pane still grows when it opens.
        if (QWidget *v = viewIfLoaded(); v && v->layout()) {
            auto *content = new QWidget;
            // With the defaults of SetUp, the printer options section gets 40 from the map and a
            // kind without an entry gets 150. An accessory made with 400 skips the map. The view
            // ends up taller than this number, because the title row comes on top.
            content->setFixedHeight(height >= 0 ? height : paneHeights.value(kind, kPaneHeight));
            v->layout()->addWidget(content);
        }
    }
    // A kind missing from the map is shown, so a test that wants only one section has to enter
    // false for the others.
    bool shouldBeShown() override { return paneShown.value(kind, true); }
};

const QStringList kPaneClasses = {
    "JWPrinterOptionsSectionController", "JWStandardOptionsSectionController", "JWFaxInfoController",
    "JWPageAttributesController", "JWMediaQualityController", "JWLayoutController", "JWPaperHandlingController",
    "JWOptionalJobSecurityController", "JWWatermarkController", "JWFinishingsController",
    "JWVendorPrinterOptionsController", "JWPrinterInfoController",
};

// The application's panes: one accessory of a chosen height (none at 0).
int appPaneHeight = 0;
// Stands in for the application's side of the panel. The host owns its panes through owned;
// accessories holds plain pointers to the same panes, which are valid only as long as the host
// lives.
class OneAccessory : public JWApplicationOptionsHost {
public:
    std::vector<std::unique_ptr<FakePane>> owned;
    QList<JWDisclosurePrintOptionController *> accessories;
    QList<JWDisclosurePrintOptionController *> loadAppAccessoryControllers(const QList<HXViewController *> &) override
    {
        // A height of 0 leaves the list empty, which gives a panel without an application section.
        // Each call with a height above 0 adds one more pane.
        if (appPaneHeight > 0) {
            owned.push_back(std::make_unique<FakePane>(QStringLiteral("Accessory"), appPaneHeight));
            // Called for its effect alone: the pane's view is asked for before the pane is handed
            // out.
            owned.back()->view();
            accessories << owned.back().get();
        }
        return accessories;
    }
    // The remaining answers are neutral: no further panes, no claim on the width and no objection
    // to printing, so the accessory's height is all that the application adds to the sizing.
    QList<JWDisclosurePrintOptionController *> loadAppPDEControllers(const QString &) override { return {}; }
    QList<JWDisclosurePrintOptionController *> appAccessoryControllers() override { return accessories; }
    bool hasCopiesPagesPDE() override { return false; }
    double maxAppOptionWidth() override { return 0.0; }
    bool shouldAllowPrint() override { return true; }
};

class SizingTest : public ::testing::Test {
protected:
    // Runs once for each suite, thus again for GrowthTest, which inherits it.
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        // The factory captures the name by value because it is called long after the loop has
        // ended.
        for (const QString &name : kPaneClasses)
            HXInterfaceLoader::registerControllerClass(name, [name]() -> HXViewController * { return new FakePane(name); });
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    }
    // Besides the framework, tests with several cases call this by hand to get a fresh panel. It
    // therefore has to put back everything a case may have changed, including the maps and the
    // screen.
    void SetUp() override
    {
        paneHeights.clear();
        paneHeights["JWPrinterOptionsSectionController"] = 40;
        paneShown.clear();
        appPaneHeight = 0;
        screen = QRect(0, 40, 1600, 1200);
        // The source reads the member at each call, so a test can change the screen under a living
        // panel by assigning to it. Since the lambda holds this, TearDown has to remove it before
        // the fixture goes away.
        JWPrintPanelScreenProvider::setSource([this](const QWidget *) { return screen; });
        JWPrintPanelSections::setApplicationOptionsFactory(
            [](const std::shared_ptr<HXPrintInfo> &) { return std::make_unique<OneAccessory>(); });
        // The defaults are shared by all tests in the process; a size left by an earlier case
        // would override the two thirds expected here.
        defaults().removeObjectForKey(kJWPrintingPanelSizeKey);
        info = HXPrintInfo::create();
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    }
    // The panel goes first, while the hooks it may still call are in place. Tests that call this
    // by hand have it run a second time by the framework, so each step must bear repeating.
    void TearDown() override
    {
        panel.reset();
        HXSheetPresenter::setResponder({});
        JWPrintPanelSections::setApplicationOptionsFactory({});
        JWPrintPanelScreenProvider::setSource({});
        defaults().removeObjectForKey(kJWPrintingPanelSizeKey);
    }
    static HXUserDefaults &defaults() { return HXUserDefaults::standardUserDefaults(); }

    // Returns void, as ASSERT needs: a failed one returns from the function without a value.
    // Screen, pane heights and visibility must be set before this call.
    void load(uint32_t flags = kJWPanelOptionNoThumbnails)
    {
        panel->prepareTrellisPrintWindow(info, flags, {});
        ASSERT_NE(panel->panelWindow(), nullptr);
        // The further panes come on later turns; the column's overflow counts them all.
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel->isBuildingPanes(); }, 15000));
    }
    // Shows the panel as a modal window (parent null) or a sheet on parent, and waits until it
    // became key and sized itself.
    void show(QWidget *parent)
    {
        if (parent) {
            // The responder must be in place before beginSheet, which consults it. The answer here
            // makes the sheet really appear, as only a shown window can become key.
            HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) {
                return HXSheetPresenter::kShowForReal;
            });
            panel->beginSheet(parent, {});
        } else {
            window()->show();
        }
        // The first sizing hangs on the window becoming key, not on its being shown, so activation
        // is requested and the flag is polled until the sizing has happened.
        window()->activateWindow();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return panel->initialPrintPanelSizeSet(); }))
            << "the window never became key";
        settle();
    }
    // Layouts are flushed first so that widget heights are up to date; the 20 milliseconds of
    // events then let queued work run, such as the growth after a pane is opened.
    void settle()
    {
        Frame::flushPendingLayouts();
        fendrel::test::processEventsFor(20);
    }
    QWidget *window() const { return panel->window(); }
    QRect frame() const { return Frame::frame(window()); }
    QScrollArea *scrollView() const { return panel->printOptionsViewController()->printOptionsScrollView(); }
    // Places the window's frame (the minimum stays where the sizing put it).
    void placeWindow(const QRect &rect)
    {
        Frame::setFrame(window(), rect);
        settle();
        // Fails here when the frame was not taken as asked, for instance because of the window's
        // size limits, rather than later with a puzzling height.
        ASSERT_EQ(frame(), rect);
    }

    QRect screen;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
};

TEST_F(SizingTest, TheColumnIsTheOptionsControllerWithTheFixedDivider)
{
    load();
    JWPrintOptionsViewController *column = panel->printOptionsViewController();
    ASSERT_NE(column, nullptr);
    EXPECT_NE(column->printOptionsScrollView(), nullptr);
    EXPECT_EQ(column->printOptionsStackView(), panel->printOptionsStackView());
    // The growth tests rely on this: they map a pane's position into the clip view to tell whether
    // it lies in view.
    EXPECT_EQ(column->printOptionsClipView(), column->printOptionsScrollView()->viewport());
    EXPECT_EQ(column->standardOptionsView(), panel->pane(Role::StandardOptions)->view());
    EXPECT_NE(qobject_cast<JWPrintPanelView *>(panel->contentViewController()->view()), nullptr);
}

TEST_F(SizingTest, FirstSizingFitsTheSectionsWithinTheScreenAndHonoursTheSavedHeight)
{
    // The two thirds are rounded down and one point is added: 1200 gives 800 + 1 = 801, and a
    // sheet on a parent of 900 gives 600 + 1 = 601. An expectHeight of -1 asks only that the frame
    // be no taller than the screen.
    struct Case {
        const char *name;
        int parentContentHeight; // 0: a modal panel
        int screenHeight;
        int standardHeight, appPaneHeight;
        QString saved;
        int expectHeight; // 0: the fitted height, which is also the minimum
    } cases[] = {
        {"fitted to the standard options and the first application pane", 0, 1200, 300, 400, {}, 0},
        {"two thirds of the screen for a modal panel", 0, 1200, 100, 0, {}, 801},
        {"two thirds of the parent's content for a sheet", 900, 1200, 100, 0, {}, 601},
        {"a saved height below the minimum gives the minimum", 0, 1200, 300, 400, "{800, 500}", 0},
        {"a saved height above the minimum is taken, not two thirds", 0, 1200, 100, 0, "{800, 700}", 700},
        {"a saved height beyond the screen leaves the frame to the screen", 0, 1200, 100, 0, "{800, 5000}", -1},
        {"a screen lower than the fitted height", 0, 500, 300, 400, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first sizing happens once in a panel's life, so each case needs a new panel. The
        // settings below come after this call because it resets them.
        SetUp();
        screen = QRect(0, 40, 1600, c.screenHeight);
        paneHeights["JWStandardOptionsSectionController"] = c.standardHeight;
        appPaneHeight = c.appPaneHeight;
        if (!c.saved.isEmpty())
            defaults().setObject(c.saved, kJWPrintingPanelSizeKey);
        QWidget parent;
        // For a modal panel the height is 0 and the parent is neither shown nor passed on.
        parent.setGeometry(100, 80, 1000, c.parentContentHeight);
        if (c.parentContentHeight)
            parent.show();
        load();
        show(c.parentContentHeight ? &parent : nullptr);

        const QRect f = frame();
        // The real heights of the two views are summed, since title rows make them taller than the
        // contents: for 300 and 400 the sum must exceed 700.
        if (c.expectHeight == 0) {
            // The column shows both sections in full with 36 points to spare.
            const int sections = panel->standardOptionsView()->height() + panel->firstApplicationOptionView()->height();
            EXPECT_GT(sections, c.standardHeight + c.appPaneHeight);
            EXPECT_EQ(scrollView()->height(), sections + 36);
            EXPECT_EQ(f.height(), Frame::minimumFrameSize(window()).height());
        } else if (c.expectHeight > 0) {
            EXPECT_EQ(f.height(), c.expectHeight);
        } else {
            EXPECT_LE(f.height(), c.screenHeight) << "never taller than the screen's visible height";
        }
        // The widget's maximum covers the content only; with the decoration added it must equal
        // the screen's visible height.
        EXPECT_EQ(window()->maximumHeight() + Frame::decorationSize(window()).height(), c.screenHeight);
        EXPECT_NE(f.width(), 800) << "the saved width is not used";
        // The visible area starts at y 40. A frame of 801 on a screen of 1200 lands at 40 + 399 /
        // 2 = 239 in whole numbers. Sheets are left out, and so are the cases without an exact
        // height.
        if (c.expectHeight >= 0 && !c.parentContentHeight) {
            EXPECT_EQ(f.y(), 40 + (c.screenHeight - f.height()) / 2) << "centred in the visible area";
        }
        // Destroys the panel while the parent, a local of this loop body, still exists, so a sheet
        // never outlives its parent.
        TearDown();
    }
}

// Shows that a modal panel is measured against the screen and a sheet against its parent, both at
// the first sizing and after the screens change.
TEST_F(SizingTest, ChangedScreensSizeAgainAndASheetKeepsItsPlace)
{
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "modal");
        SetUp();
        QWidget parent;
        parent.setGeometry(100, 80, 1000, 1100);
        if (sheet)
            parent.show();
        load();
        show(sheet ? &parent : nullptr);
        // The parent's 1100 gives 733 after rounding down, plus 1; the screen's 1200 gives 801.
        EXPECT_EQ(frame().height(), sheet ? 734 : 801);

        // Becoming key again changes nothing.
        placeWindow(QRect(123, 77, frame().width(), 650));
        // The height of 650 set just before differs from both results of the sizing, so a second
        // sizing would show up in the check.
        window()->activateWindow();
        settle();
        EXPECT_EQ(frame().height(), 650);

        // The new size must be stored before the signal is sent, because the panel asks the screen
        // source for it. The signal is emitted by hand since the real screen does not change.
        screen = QRect(0, 0, 1600, 900);
        Q_EMIT QGuiApplication::primaryScreen()->availableGeometryChanged(screen);
        settle();
        EXPECT_TRUE(panel->initialPrintPanelSizeSet());
        // The modal panel follows the new screen, 600 + 1, while the sheet returns to 734 because
        // its parent is still 1100 high.
        EXPECT_EQ(frame().height(), sheet ? 734 : 601);
        EXPECT_EQ(window()->maximumHeight() + Frame::decorationSize(window()).height(), 900);
        // Only the vertical place is computed anew: (900 - 601) / 2 = 149, with x left at 123. The
        // sheet keeps both coordinates.
        EXPECT_EQ(frame().topLeft(), sheet ? QPoint(123, 77) : QPoint(123, 149)) << "a modal panel is centred";
        TearDown();
    }
}

TEST_F(SizingTest, WithTheLivePreviewTheWidthStaysAndTheDividerIsFixed)
{
    // Flags of 0 leave the thumbnails on, unlike the default of load(). The callbacks report three
    // pages and draw nothing, which is enough for the preview to appear.
    panel->prepareTrellisPrintWindow(info, 0,
                                     {[] { return int64_t(3); }, [](int64_t, DVContextRef, int32_t, const DVRect &) {}});
    ASSERT_NE(panel->panelWindow(), nullptr);
    ASSERT_TRUE(panel->showingThumbnailPreview());
    HXSplitView *split = panel->splitViewController()->splitView();
    ASSERT_EQ(split->count(), 2);
    EXPECT_FALSE(split->isDividerDraggable(1));
    // Set before the first sizing: the width of 1100 must survive and become both minimum and
    // maximum, while the height of 500 gives way to 801.
    window()->resize(1100, 500);
    show(nullptr);
    EXPECT_EQ(window()->width(), 1100);
    EXPECT_EQ(window()->minimumWidth(), 1100);
    EXPECT_EQ(window()->maximumWidth(), 1100);
    EXPECT_EQ(frame().height(), 801);
}

// Each test here starts from a known frame with room left on the screen, opens a pane and compares
// the frame before and after.
class GrowthTest : public SizingTest {
protected:
    // A modal panel on a 900-point screen whose column overflows: 601 points high.
    void showOverflowing()
    {
        screen = QRect(0, 0, 1600, 900);
        load();
        show(nullptr);
        ASSERT_EQ(frame().height(), 601);
    }
    FakePane *fake(Role role) const { return dynamic_cast<FakePane *>(panel->pane(role)); }
    // Opens the pane as its button does, checks that the window waits for a later turn, and
    // answers the height the window grew by.
    int openAndMeasure(JWDisclosurePrintOptionController *pane)
    {
        // Only EXPECT is used in this function, because ASSERT cannot return from one that answers
        // a value. The first comparison runs before any events are processed, so a growth made at
        // once would fail it.
        const QRect before = frame();
        pane->disclosureButtonClicked(pane->disclosureButton());
        EXPECT_EQ(frame(), before) << "the growth is queued";
        settle();
        EXPECT_EQ(frame().top(), before.top()) << "the top edge stays";
        return frame().height() - before.height();
    }
};

TEST_F(GrowthTest, OpeningAHiddenPaneGrowsTheWindowSoItShows)
{
    showOverflowing();
    // The frame ends at 500 and leaves 400 points above the bottom at 900. The growth needs at
    // least 150 + 120 + 26 = 296 plus the title row, so the screen does not cut it short.
    placeWindow(QRect(frame().x(), 50, frame().width(), 450));
    FakePane *pane = fake(Role::PrinterInfo);
    auto *expanded = new QWidget;
    expanded->setFixedHeight(120);
    // Set before the pane is opened, so that the growth has to count the expanded part as well.
    pane->setExpandedView(expanded);
    QWidget *clip = panel->printOptionsViewController()->printOptionsClipView();
    ASSERT_GE(pane->view()->mapTo(clip, QPoint(0, 0)).y(), clip->height()) << "the pane lies below the column's view";

    const int grown = openAndMeasure(pane);
    // The pane's height is read after opening. A pane wholly out of view brings its full height
    // plus a margin of 26.
    EXPECT_EQ(grown, pane->view()->height() + 26);
    EXPECT_GT(pane->view()->height(), kPaneHeight + 120) << "measured open";

    // Closing and opening again is not a first opening.
    pane->disclosureButtonClicked(pane->disclosureButton());
    EXPECT_EQ(openAndMeasure(pane), 0);
}

TEST_F(GrowthTest, GrowthStopsAtTheBottomOfTheVisibleArea)
{
    showOverflowing();
    // The bottom edge stands at 520 + 360 = 880, so only 20 points remain, far fewer than the pane
    // asks for.
    placeWindow(QRect(frame().x(), 520, frame().width(), 360));
    openAndMeasure(fake(Role::PrinterInfo));
    EXPECT_EQ(frame().y() + frame().height(), 900);
}

TEST_F(GrowthTest, AVisiblePaneGrowsByTheMarginOnlyWhenTheColumnOverflows)
{
    // The standard section heads the column in full view.
    showOverflowing();
    EXPECT_EQ(openAndMeasure(fake(Role::StandardOptions)), 26);

    // A new panel is needed because the pane has had its first opening. The map is filled after
    // this call, which clears it, and before the panel is loaded.
    SetUp();
    for (const QString &name : kPaneClasses)
        paneShown[name] = name == "JWStandardOptionsSectionController";
    showOverflowing();
    // The frame ends at 850, so a growth by 26 would still fit; the 0 expected below comes from
    // the column not overflowing, not from the edge of the screen.
    placeWindow(QRect(frame().x(), 50, frame().width(), 800));
    ASSERT_LE(panel->printOptionsStackView()->height(), panel->printOptionsViewController()->printOptionsClipView()->height());
    EXPECT_EQ(openAndMeasure(fake(Role::StandardOptions)), 0);
}

TEST_F(GrowthTest, ASavedSizeStaysInForce)
{
    // The saved height equals the usual two thirds, so showOverflowing finds its 601 and the saved
    // size itself is the only difference. The same placement and pane grow the window by 296
    // points or more when nothing is saved.
    defaults().setObject(QStringLiteral("{700, 601}"), kJWPrintingPanelSizeKey);
    showOverflowing();
    placeWindow(QRect(frame().x(), 50, frame().width(), 450));
    EXPECT_EQ(openAndMeasure(fake(Role::PrinterInfo)), 0);
}

TEST_F(SizingTest, AResizeByTheUserKeepsTheSizeUnlessDownToTheMinimum)
{
    screen = QRect(0, 0, 1600, 900);
    load();
    show(nullptr);
    auto *view = qobject_cast<JWPrintPanelView *>(panel->contentViewController()->view());
    ASSERT_NE(view, nullptr);
    const int minimum = Frame::minimumFrameSize(window()).height();
    ASSERT_LT(minimum, 700);

    // The order matters: 700 stores a size, the minimum has to remove that stored size, and one
    // point more stores one again. A missing value reads as an empty text, which matches the empty
    // expectation.
    struct Case {
        int height;
        QString expect; // empty: no saved size
    } cases[] = {
        {700, QStringLiteral("{%1, 700}").arg(frame().width())},
        {minimum, {}},
        {minimum + 1, QStringLiteral("{%1, %2}").arg(frame().width()).arg(minimum + 1)},
    };
    for (const Case &c : cases) {
        placeWindow(QRect(frame().topLeft(), QSize(frame().width(), c.height)));
        // Reports the end of a drag directly, so the loop need not wait for the settling time.
        view->viewDidEndLiveResize();
        EXPECT_EQ(defaults().objectForKey(kJWPrintingPanelSizeKey).toString(), c.expect) << c.height;
    }
    // The panel's own sizing is no resize by the user.
    defaults().removeObjectForKey(kJWPrintingPanelSizeKey);
    // Waits past the settling time, so a size saved late by mistake would be caught too.
    placeWindow(QRect(frame().topLeft(), QSize(frame().width(), 640)));
    fendrel::test::processEventsFor(JWPrintPanelView::kLiveResizeSettleMilliseconds + 100);
    EXPECT_FALSE(defaults().objectForKey(kJWPrintingPanelSizeKey).isValid());

    // A resize from the window system is, once it has settled.
    window()->windowHandle()->resize(window()->width(), 660);
    fendrel::test::processEventsFor(JWPrintPanelView::kLiveResizeSettleMilliseconds + 200);
    EXPECT_EQ(HXSizeFromString(defaults().objectForKey(kJWPrintingPanelSizeKey).toString()).height(),
              660 + Frame::decorationSize(window()).height())
        << "the frame's height";
}

TEST_F(SizingTest, SizeTextsRoundTrip)
{
    EXPECT_EQ(HXStringFromSize(QSizeF(800, 500)), "{800, 500}");
    EXPECT_EQ(HXStringFromSize(QSizeF(612.5, 0.25)), "{612.5, 0.25}");
    // Braces are optional and the numbers may be parted by a comma or a space; signs and exponents
    // are read. The text counts as a whole: one number alone gives 0 by 0, not 800 by 0.
    struct {
        const char *text;
        QSizeF size;
    } cases[] = {{"{800, 500}", {800, 500}}, {"{612.5,0.25}", {612.5, 0.25}}, {"{1e3, -2}", {1000, -2}},
                 {"800 500", {800, 500}}, {"{800}", {0, 0}}, {"", {0, 0}}, {"{a, b}", {0, 0}}};
    for (const auto &c : cases)
        EXPECT_EQ(HXSizeFromString(QString::fromLatin1(c.text)), c.size) << c.text;
}

TEST_F(SizingTest, TheTouchStripHoldsCancelThenPrintFollowingTheButtons)
{
    load();
    HXStripdeck *bar = panel->currentStripdeck();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->delegate(), panel.get());
    EXPECT_EQ(bar->defaultItemIdentifiers(),
              (QStringList{"com.zelto.print.stripdeck.cancelPrintButtonGroup", HXStripdeckItemIdentifierOtherItemsProxy}));
    EXPECT_EQ(bar->principalItemIdentifier(), "com.zelto.print.stripdeck.cancelPrintButtonGroup");
    ASSERT_EQ(bar->items().size(), 1);
    auto *group = qobject_cast<HXStripdeckGroupItem *>(bar->items().first());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->items().size(), 2);
    EXPECT_EQ(group->items().at(0)->identifier(), "com.zelto.print.stripdeck.canelButtonItem");
    EXPECT_EQ(group->items().at(1)->identifier(), "com.zelto.print.stripdeck.printButtonItem");
    auto *cancelTwin = qobject_cast<HXButton *>(group->items().at(0)->view());
    auto *printTwin = qobject_cast<HXButton *>(group->items().at(1)->view());
    ASSERT_TRUE(cancelTwin && printTwin);
    EXPECT_EQ(group->view()->layoutDirection(), Qt::LeftToRight);
    auto *row = qobject_cast<QHBoxLayout *>(group->view()->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->indexOf(cancelTwin), 0);
    EXPECT_EQ(row->indexOf(printTwin), 1);
    // The bar finds only its own items by identifier; a button inside the group is not reached
    // this way.
    EXPECT_EQ(bar->itemForIdentifier("com.zelto.print.stripdeck.printButtonItem"), nullptr);

    // The twins follow the buttons' title and state.
    struct {
        uint16_t destination;
        QString title;
        bool printButtonEnabled;
    } cases[] = {
        {kJWDestinationFile, {}, true},
        {kJWDestinationFile, "Export", true},
        {kJWDestinationFile, {}, false},
        {kJWDestinationPrinter, {}, true}, // the generic printer: nothing to print to
    };
    // The destination, title and enabled state are set first and updatePrintButton then applies
    // them. The twin is compared with the real button, so the cases hold whatever the button
    // shows.
    for (const auto &c : cases) {
        info->setDestinationInfo(c.destination, kJWDestinationFormatPDF, QUrl());
        panel->setDefaultButtonTitle(c.title);
        info->setPrintButtonEnabled(c.printButtonEnabled);
        panel->updatePrintButton();
        EXPECT_EQ(printTwin->title(), panel->printButton()->title());
        EXPECT_EQ(printTwin->isEnabled(), panel->printButton()->isEnabled());
    }
    // Checks the state left by the last case, so that row has to stay last: the button is off
    // although the print info allows it.
    EXPECT_EQ(printTwin->title(), "Print");
    EXPECT_FALSE(printTwin->isEnabled());
    panel->cancelButton()->setEnabled(false);
    EXPECT_FALSE(cancelTwin->isEnabled());
    panel->cancelButton()->setEnabled(true);

    // Return on the strip presses Print; the strip's Cancel presses Cancel.
    info->setDestinationInfo(kJWDestinationFile, kJWDestinationFormatPDF, QUrl());
    panel->updatePrintButton();
    ASSERT_TRUE(printTwin->isEnabled());
    QSignalSpy printed(panel->printButton(), &QAbstractButton::clicked);
    QSignalSpy cancelled(panel->cancelButton(), &QAbstractButton::clicked);
    // Without targets the clicks no longer set off the panel's own actions, but the clicked
    // signals the spies count are still sent.
    panel->printButton()->setTarget(nullptr);
    panel->cancelButton()->setTarget(nullptr);
    QWidget strip;
    strip.setLayout(new QHBoxLayout);
    // Adding the view makes it a child of the local strip window, which would delete it on leaving
    // the scope; it is taken out again after the clicks.
    strip.layout()->addWidget(group->view());
    strip.show();
    strip.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip));
    EXPECT_EQ(printTwin->shortcut(), QKeySequence(Qt::Key_Return));
    // The key goes to the strip's window rather than to the button, so it is the shortcut that has
    // to find Print, and that needs the window to be active.
    QTest::keyClick(strip.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return printed.size() == 1; }, 2000));
    EXPECT_EQ(cancelled.size(), 0);
    QTest::mouseClick(cancelTwin, Qt::LeftButton);
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(printed.size(), 1);
    group->view()->setParent(nullptr);

    // In a right-to-left application the row reads the other way.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction is taken while the strip is built, so the application's setting is switched
    // only around this call.
    HXStripdeck *rtl = panel->makeStripdeck();
    HXStripdeckItem *rtlGroup = rtl->itemForIdentifier(kJWStripdeckCancelPrintButtonGroup);
    // Restored before the ASSERT below, which would otherwise leave the whole process
    // right-to-left when it fails. The group keeps its direction after the switch back.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ASSERT_NE(rtlGroup, nullptr);
    EXPECT_EQ(rtlGroup->view()->layoutDirection(), Qt::RightToLeft);
    // An identifier the panel does not know yields no item.
    EXPECT_EQ(panel->stripdeck(rtl, QStringLiteral("com.zelto.print.stripdeck.other")), nullptr);
}

} // namespace

#include "sizing_test.moc"
