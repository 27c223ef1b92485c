// The layout pane on the private scheduler's queues, driven through its real widgets: pages per
// sheet and booklets across printer changes, the direction, border, orientation and flip rows,
// the pane summary and the preset summary.
#include "panes_test_support.h"

#include "panes/JWBookletViewController.h"
#include "panes/JWLayoutController.h"

#include "platform/hx/HXInterfaceLoader.h"

#include "model/JWPrintInfoTypes.h"

#include <QToolButton>

using namespace panes;

namespace {

// Each test calls open() itself, because the queue differs from test to test; the booklet queue is
// added once for the whole suite and removed after the last test. The widgets are driven like a
// user's, and the results are read back from info and from the pane's summary.
class LayoutPane : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpPrintSystem();
        ASSERT_TRUE(addBookletQueue());
    }
    static void TearDownTestSuite() { removeBookletQueue(); }
    void open(const char *queue)
    {
        // The pane shares this info with the test, so a change made by either side can be checked
        // on the other.
        info = printInfoOn(queue);
        pane = makePane<JWLayoutController>("JWLayoutController", "ui/JWLayout");
        ASSERT_NE(pane, nullptr);
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
    }
    // Looked up through the pane at each call, so open() must have run first.
    JWPopUpButton *pagesPopUp() const { return pane->pagesPerSheetViewController()->pagesPerSheetPopUpButton(); }

    std::shared_ptr<HXPrintInfo> info;
    // Declared after info, so it is destroyed first and the fixture's reference to info outlasts
    // the pane.
    std::unique_ptr<JWLayoutController> pane;
};

TEST_F(LayoutPane, RowsAreStackedInOrderUnderTheTitle)
{
    open("fendrel_mono");
    HXStackView *stack = pane->layoutOptionsStackView();
    QList<QWidget *> rows;
    // A subview counts as a row only if the stack must hold it and it is more than 10 pixels high;
    // this drops detached rows and thin fillers.
    for (QWidget *w : stack->arrangedSubviews())
        if (stack->visibilityPriority(w) == HXStackView::VisibilityPriorityMustHold && w->height() > 10)
            rows << w;
    const QList<QWidget *> expected = {pane->pagesPerSheetViewController()->view(),
                                       pane->layoutDirectionViewController()->view(),
                                       pane->borderViewController()->view(),
                                       pane->reversePageOrientationViewController()->view(),
                                       pane->flipHorizontalViewController()->view()};
    // Membership only: further rows in the stack would not fail here. The order is checked
    // separately, by position.
    for (QWidget *row : expected) {
        EXPECT_TRUE(rows.contains(row));
        EXPECT_TRUE(row->isVisible());
    }
    // The tops are compared in the pane view's coordinates, which holds whatever parent a row has.
    // The comparison is strict, so two rows at the same height fail.
    for (int i = 1; i < expected.size(); ++i)
        EXPECT_LT(expected[i - 1]->mapTo(pane->view(), QPoint()).y(), expected[i]->mapTo(pane->view(), QPoint()).y());
    EXPECT_EQ(pane->titleText(), "Layout");
}

TEST_F(LayoutPane, BookletFollowsThePrinter)
{
    open("fendrel_ipp");
    // The expected style depends on this: on a printer without booklets of its own the choice must
    // give kJWBooklet, not kJWBookletOnBookletPrinter.
    ASSERT_FALSE(info->currentPrinter()->supportsBooklet());
    // The separator "--" takes position 6, which puts the booklet item at 7.
    EXPECT_EQ(titles(pagesPopUp()), QStringList({"1", "2", "4", "6", "9", "16", "--", "Print As Booklet"}));
    choose(pagesPopUp(), 7);
    // One choice changes three settings together: the booklet style, a layout of 1 x 2 and tumbled
    // duplex. The summary then names the booklet in place of a page count.
    EXPECT_EQ(info->bookletStyle(), kJWBooklet);
    EXPECT_EQ(info->nUpRowsColumns(), QList<int64_t>({1, 2}));
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexTumble));
    EXPECT_EQ(pane->summaryTextField()->text(), "Print As Booklet • Left-Right-Top-Bottom");

    // To another printer that prints booklets: booklet stays on, bound by the printer itself.
    switchTo(info, "fendrel_booklet");
    ASSERT_TRUE(info->currentPrinter()->supportsBooklet());
    // Only the style changes with the printer; the 1 x 2 layout and the selected item stay as they
    // were.
    EXPECT_EQ(info->bookletStyle(), kJWBookletOnBookletPrinter);
    EXPECT_EQ(info->nUpRowsColumns(), QList<int64_t>({1, 2}));
    EXPECT_EQ(pagesPopUp()->indexOfSelectedItem(), 7);

    // To a PPD queue: no booklets there.
    switchTo(info, "fendrel_color");
    // Turning the booklet off must also take back the 1 x 2 layout that came with it, or the user
    // would be left with two pages per sheet without having asked for them. The separator leaves
    // the menu along with the booklet item.
    EXPECT_EQ(info->bookletStyle(), kJWBookletOff);
    EXPECT_EQ(info->nUpRowsColumns(), QList<int64_t>({1, 1}));
    EXPECT_EQ(titles(pagesPopUp()), QStringList({"1", "2", "4", "6", "9", "16"}));
    EXPECT_EQ(pagesPopUp()->indexOfSelectedItem(), 0);
    EXPECT_EQ(pane->pagesPerSheetViewController()->bookletMenuItem(), nullptr);
    EXPECT_EQ(pane->summaryTextField()->text(), "Pages per Sheet: 1");
}

TEST_F(LayoutPane, PagesPerSheetWritesRowsAndColumns)
{
    open("fendrel_mono");
    // Positions index the menu 1, 2, 4, 6, 9, 16, so position 3 is 6 pages, written as 2 x 3. The
    // last case goes back to one page, where the summary must drop the direction.
    const struct {
        int position;
        QList<int64_t> rowsColumns;
        QString summary;
    } cases[] = {
        {1, {1, 2}, "Pages per Sheet: 2 • Left-Right-Top-Bottom"},
        {3, {2, 3}, "Pages per Sheet: 6 • Left-Right-Top-Bottom"},
        {5, {4, 4}, "Pages per Sheet: 16 • Left-Right-Top-Bottom"},
        {0, {1, 1}, "Pages per Sheet: 1"},
    };
    for (const auto &c : cases) {
        choose(pagesPopUp(), c.position);
        EXPECT_EQ(info->nUpRowsColumns(), c.rowsColumns) << c.position;
        EXPECT_EQ(pane->summaryTextField()->text(), c.summary);
        EXPECT_EQ(pane->pagesPerSheetViewController()->pagesPerSheetTextView()->text(), pagesPopUp()->titleOfSelectedItem());
    }
    // A layout no item stands for, set by the application: the first item, the real count.
    info->setNUpRowsColumns({2, 4});
    // 2 x 4 makes 8, which the menu does not offer. The pop-up falls back to position 0, while the
    // summary multiplies rows by columns and so still tells the truth.
    EXPECT_EQ(pagesPopUp()->indexOfSelectedItem(), 0);
    EXPECT_EQ(pane->summaryForLayoutOptions(), "Pages per Sheet: 8 • Left-Right-Top-Bottom");
}

TEST_F(LayoutPane, DirectionBorderOrientationAndFlipRows)
{
    open("fendrel_mono");
    JWSegmentedControl *direction = pane->layoutDirectionViewController()->layoutDirectionSegmentedControl();
    EXPECT_FALSE(direction->isEnabled()) << "one page per sheet has no direction";
    // Each picture of a direction says it in words, to the pointer and to assistive technology.
    const char *const words[] = {"Left to right, top to bottom", "Right to left, top to bottom",
                                 "Top to bottom, left to right", "Top to bottom, right to left"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(direction->toolTip(i), words[i]);
        ASSERT_NE(direction->segmentButton(i), nullptr);
        EXPECT_EQ(direction->segmentButton(i)->accessibleName(), words[i]);
    }
    choose(pagesPopUp(), 2);
    // Four pages per sheet make the direction meaningful. A disabled control would ignore the
    // clicks below, so the test stops here if it is not enabled.
    ASSERT_TRUE(direction->isEnabled());
    // Segments 0 to 3 stand for the stored values 1, 3, 5 and 6, so a segment's index cannot be
    // written as it is. Segment 0 comes last, when segment 3 is selected, so that its click is a
    // real change.
    const struct {
        int segment;
        uint16_t direction;
    } directions[] = {{1, 3}, {2, 5}, {3, 6}, {0, 1}};
    for (const auto &d : directions) {
        click(direction->segmentButton(d.segment));
        EXPECT_EQ(info->nUpLayoutDirection(), d.direction);
    }
    // Selecting the last segment first makes the fallback below visible: the unknown value has to
    // move the selection from 3 back to 0.
    click(direction->segmentButton(3));
    EXPECT_EQ(pane->summaryForLayoutOptions(), "Pages per Sheet: 4 • Top-Bottom-Right-Left");
    info->setNUpLayoutDirection(7); // an application's value outside the table
    EXPECT_EQ(direction->selectedSegment(), 0);
    EXPECT_EQ(pane->summaryForLayoutOptions(), "Pages per Sheet: 4 • Left-Right-Top-Bottom");

    JWBorderTypeViewController *border = pane->borderViewController();
    // Menu positions and stored types do not run in step: position 3 gives type 3, but position 5
    // gives type 2. Positions 1 and 4 are not tried.
    const struct {
        int position;
        uint16_t type;
        QString line;
    } borders[] = {{2, 1, "Single Hairline Border"}, {3, 3, "Single Thin Line Border"},
                   {5, 2, "Double Hairline Border"}, {6, 4, "Double Thin Line Border"}};
    for (const auto &b : borders) {
        choose(border->borderTypePopUpButton(), b.position);
        EXPECT_EQ(info->pageBorderType(), b.type);
        EXPECT_EQ(border->summary(), b.line);
        EXPECT_EQ(border->borderTypeTextView()->text(), border->borderTypePopUpButton()->titleOfSelectedItem());
    }
    // No item stands for type 9: the pop-up shows its first item and the summary is null, so the
    // border adds no line.
    info->setPageBorderType(9);
    EXPECT_EQ(border->borderTypePopUpButton()->indexOfSelectedItem(), 0);
    EXPECT_TRUE(border->summary().isNull());
    // The first item is already the selected one, yet choosing it must still write 0 over the
    // stored 9.
    choose(border->borderTypePopUpButton(), 0);
    EXPECT_EQ(info->pageBorderType(), 0);

    QCheckBox *reverse = pane->reversePageOrientationViewController()->reversePageOrientationSwitch();
    // The switch works relative to the current orientation, so a known one is set before each
    // round: landscape turns to reverse landscape and back, portrait to reverse portrait.
    info->setPaperOrientation(kJWLandscape);
    click(reverse);
    EXPECT_EQ(info->paperOrientation(), kJWReverseLandscape);
    QVariant reversed;
    // Reversal shows in the orientation and is also kept as a setting of its own, read here
    // straight from the print settings.
    JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.preset.ReverseOrient"), &reversed);
    EXPECT_TRUE(reversed.toBool());
    EXPECT_TRUE(pane->summaryTextField()->text().contains("Reversed Orientation"));
    click(reverse);
    EXPECT_EQ(info->paperOrientation(), kJWLandscape);
    info->setPaperOrientation(kJWPortrait);
    click(reverse);
    EXPECT_EQ(info->paperOrientation(), kJWReversePortrait);
    EXPECT_TRUE(reverse->isChecked());

    QCheckBox *flip = pane->flipHorizontalViewController()->flipHorizontalSwitch();
    click(flip);
    EXPECT_TRUE(info->flipHorizontal());
    // The state left by the steps above: four pages, the unknown direction 7 still worded as the
    // first one, no border because its type is 0, and the switch left on after the portrait round.
    EXPECT_EQ(pane->summaryTextField()->text(),
              "Pages per Sheet: 4 • Left-Right-Top-Bottom • Reversed Orientation • Flipped Horizontally");
}

TEST_F(LayoutPane, PresetSummary)
{
    open("fendrel_mono");
    const QString rows = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows");
    const QString columns = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns");
    const QString direction = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutDirection");
    const QString border = QStringLiteral("com.zelto.print.PrintSettings.JWBorderType");
    const QString orientation = QStringLiteral("com.zelto.print.preset.Orientation");
    // Presets hold stored values, not menu positions: 2 rows by 2 columns give 4 pages, and
    // direction 5 reads Top-Bottom-Left-Right. Both booklet types, 1 and 2, get the same words.
    // Unknown direction 7 and border 9 add nothing. Orientation 3 counts as reversed but 2 does
    // not, and mirror must be exactly "true", since "True" is ignored.
    const struct {
        QVariantMap preset;
        QString summary; // null: no line
    } cases[] = {
        {{}, QString()},
        {{{"BookletType", 0}}, QString()}, // a booklet that is off says nothing
        {{{"BookletType", 2}}, "Layout: Print As Booklet"},
        {{{rows, 2}, {columns, 2}, {direction, 5}}, "Layout: Pages per Sheet: 4 • Top-Bottom-Left-Right"},
        {{{rows, 1}, {columns, 2}, {"BookletType", 1}}, "Layout: Pages per Sheet: 2 • Print As Booklet"},
        {{{direction, 7}, {border, 9}}, QString()},
        {{{border, 4}, {orientation, 3}, {"mirror", "true"}},
         "Layout: Double Thin Line Border • Reversed Orientation • Flipped Horizontally"},
        {{{orientation, 2}, {"mirror", "True"}}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pane->presetSummaryForLayoutOptions(c.preset), c.summary) << QVariant(c.preset).toString().toStdString();
    // The panel's own builder reaches the pane by its method name.
    EXPECT_EQ(JWPrintPanelSections::invokeSummary(pane.get(), "presetSummaryForLayoutOptions", {{"BookletType", 2}}),
              "Layout: Print As Booklet");
}

// The booklet switch row, for a description that stacks it on its own.
TEST_F(LayoutPane, BookletSwitchRow)
{
    // The controllerClass property names the controller the loader has to make for the row;
    // stdset="0" marks it as a dynamic property, not one that QWidget declares.
    const QByteArray description = R"(<ui version="4.0"><widget class="QWidget" name="root">
      <widget class="QWidget" name="bookletRow">
        <property name="controllerClass" stdset="0"><string>JWBookletViewController</string></property>
        <layout class="QHBoxLayout"><item><widget class="QCheckBox" name="bookletSwitch">
          <property name="text"><string>Print as booklet</string></property></widget></item></layout>
      </widget></widget></ui>)";
    // Loaded without a parent, so the unique_ptr is the owner of the whole tree.
    std::unique_ptr<QWidget> root(HXInterfaceLoader::loadFromData(description, nullptr));
    ASSERT_NE(root, nullptr);
    // The controller is found as a descendant of the root, so it goes when the root goes and must
    // not be deleted separately.
    auto *row = root->findChild<JWBookletViewController *>();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->bookletSwitch(), nullptr);
    root->show();
    info = printInfoOn("fendrel_booklet");
    row->setPrintInfo(info);
    ASSERT_TRUE(row->shouldBeShown());
    click(row->bookletSwitch());
    EXPECT_EQ(info->bookletStyle(), kJWBookletOnBookletPrinter);
    EXPECT_EQ(row->summary(), "Print As Booklet");
    // Moving to a queue without booklets hides the row, and must also clear the style and the
    // switch, so that no hidden choice stays in force.
    switchTo(info, "fendrel_mono");
    EXPECT_FALSE(row->shouldBeShown());
    EXPECT_EQ(info->bookletStyle(), kJWBookletOff);
    EXPECT_FALSE(row->bookletSwitch()->isChecked());
    // Writing the setting directly goes round setBookletStyle(), so a booklet type is stored
    // although the row is hidden.
    info->setValueInPrintSettings(qlonglong(kJWBooklet), QStringLiteral("BookletType")); // as an application may
    EXPECT_TRUE(row->summary().isNull()) << "no booklet line where the row is not shown";
}

TEST_F(LayoutPane, ReleasedPaneLeavesNoObserver)
{
    open("fendrel_ipp");
    const int before = info->observerCountForKey(QStringLiteral("bookletStyle"));
    // The count has to be above zero first, or the zero after the release would prove nothing.
    ASSERT_GE(before, 2) << "the pane and its pages-per-sheet row observe it";
    // The fixture still holds info, so the observed object outlives its observers and can be asked
    // for its count.
    pane.reset();
    EXPECT_EQ(info->observerCountForKey(QStringLiteral("bookletStyle")), 0);
    info->setBookletStyle(kJWBooklet); // nothing left to call
}

} // namespace
