// The small toolkit pieces over Qt: stack views with visibility priorities, layout constraints,
// split views with fixed dividers, clip views, buttons that follow another button.
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXClipView.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXSplitView.h"
#include "platform/hx/HXSplitViewController.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXStripdeckItem.h"
#include "platform/hx/HXWindowController.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// Qt widgets can be created only once an application object exists, so the fixture sees to that
// before each test body runs.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { fendrel::test::ensureApp(); }
};

// Follows one stack through adding, hiding, showing, removing and deleting. The steps build on
// each other, so their order matters.
TEST_F(ToolkitTest, StackViewArrangesInOrderAndHidesByPriority)
{
    HXStackView stack;
    auto *a = new QLabel("a");
    auto *b = new QLabel("b");
    auto *c = new QLabel("c");
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(c);
    // Goes in at index 1, between a and c, although it is added last. The null view after it must
    // be ignored and take no place in the list.
    stack.insertArrangedSubview(b, 1);
    stack.addArrangedSubview(nullptr);
    EXPECT_EQ(stack.arrangedSubviews(), QList<QWidget *>({a, b, c}));
    stack.resize(200, 300);
    stack.show();

    stack.setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, b);
    // Lays out at once. Otherwise the new geometry would come only with a later event, and the
    // checks would see the old positions.
    stack.layout()->activate();
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(stack.visibilityPriority(b), 0);
    // bottom() is the last row inside the rectangle, so the row below it is bottom() + 1. This
    // also holds the spacing at zero.
    EXPECT_EQ(c->y(), a->geometry().bottom() + 1) << "a hidden view takes no room";
    stack.setVisibilityPriority(HXStackView::VisibilityPriorityMustHold, b);
    stack.layout()->activate();
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->y(), a->geometry().bottom() + 1);

    stack.removeArrangedSubview(a);
    EXPECT_EQ(stack.arrangedSubviews(), QList<QWidget *>({b, c}));
    // Deleting a view directly must take it out of the list as well, or the stack would keep a
    // pointer to a dead widget.
    delete c;
    EXPECT_EQ(stack.arrangedSubviews(), QList<QWidget *>({b}));
}

TEST_F(ToolkitTest, DimensionConstraintsHoldAndGiveBack)
{
    QWidget w;
    // A minimum of the widget's own, to show that a constraint puts back the former value on
    // release and not zero.
    w.setMinimumWidth(10);
    // Equal fixes both limits at 144. The one-sided relations change one limit and leave the other
    // as it was, 10 for the minimum or Qt's largest size for the maximum.
    const struct {
        HXLayoutConstraint::Relation relation;
        int minWidth, maxWidth;
    } rows[] = {
        {HXLayoutConstraint::Relation::Equal, 144, 144},
        {HXLayoutConstraint::Relation::GreaterThanOrEqual, 144, QWIDGETSIZE_MAX},
        {HXLayoutConstraint::Relation::LessThanOrEqual, 10, 144},
    };
    for (const auto &row : rows) {
        auto *c = new HXLayoutConstraint(&w, HXLayoutConstraint::Attribute::Width, row.relation, 144);
        EXPECT_EQ(w.minimumWidth(), 10) << "inactive until activated";
        c->setActive(true);
        EXPECT_EQ(w.minimumWidth(), row.minWidth);
        EXPECT_EQ(w.maximumWidth(), row.maxWidth);
        c->setActive(false);
        EXPECT_EQ(w.minimumWidth(), 10);
        EXPECT_EQ(w.maximumWidth(), QWIDGETSIZE_MAX);
        // Each round ends with the constraint released and deleted, so the next row starts from
        // the same widget limits.
        delete c;
    }
}

TEST_F(ToolkitTest, EdgeConstraintMovesTheEdge)
{
    QWidget parent;
    auto *layout = new QHBoxLayout(&parent);
    // The left margin of 5 is what the leading constraint reports as its starting constant below.
    layout->setContentsMargins(5, 0, 5, 0);
    auto *line = new QLabel("line");
    layout->addWidget(line);
    parent.resize(300, 40);
    parent.show();
    layout->activate();
    const int x0 = line->x();
    auto *leading = HXLayoutConstraint::constraintForEdge(line, HXLayoutConstraint::Attribute::Leading);
    EXPECT_EQ(leading->constant(), 5);
    leading->setActive(true);
    // Raises the constant from 5 to 25, so the label moves right by 20 once the layout has run
    // again.
    leading->setConstant(leading->constant() + 20);
    layout->activate();
    EXPECT_EQ(line->x(), x0 + 20);
    // Releasing the constraint must bring back the original margin, and with it the first
    // position.
    leading->setActive(false);
    layout->activate();
    EXPECT_EQ(line->x(), x0);
}

// A delegate that answers an empty rectangle for every divider, which leaves no area to grab.
class FixedDividers : public HXSplitViewController {
public:
    // Declaring this overload hides the others of the same name in the base class; the using
    // declaration below makes them callable on this type again.
    QRectF splitView(HXSplitView *, const QRectF &, const QRectF &, int) override { return {}; }
    using HXSplitViewController::splitView;
};

TEST_F(ToolkitTest, SplitViewDividersFollowTheDelegate)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        std::unique_ptr<HXSplitViewController> c(fixed ? new FixedDividers : new HXSplitViewController);
        c->addSplitViewItem(new HXViewController);
        // Two items give one divider, the one with index 0 that is checked below.
        c->addSplitViewItem(new HXViewController);
        HXSplitView *s = c->splitView();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->count(), 2);
        s->resize(400, 200);
        s->show();
        // Lets the events caused by showing the view run first, so that the dividers are updated
        // on a view that is laid out.
        QCoreApplication::processEvents();
        s->updateDividers();
        EXPECT_EQ(s->isDividerDraggable(0), !fixed);
        EXPECT_EQ(c->splitViewItems().size(), 2);
    }
}

TEST_F(ToolkitTest, UnflippedClipKeepsAShortDocumentAtTheBottom)
{
    // Puts the origin at the top, in contrast to the base class, whose origin is at the bottom.
    class Flipped : public HXClipView {
    public:
        bool isFlipped() const override { return true; }
    };
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        std::unique_ptr<HXClipView> clip(flipped ? new Flipped : new HXClipView);
        clip->resize(200, 300);
        auto *doc = new QWidget;
        doc->resize(200, 100);
        clip->setDocumentView(doc);
        // The document is 100 high in a clip of 300. Unflipped it rests on the bottom edge, at 300
        // - 100 = 200; flipped it starts at 0.
        EXPECT_EQ(doc->y(), flipped ? 0 : 200);
        // Now the document is taller than the clip, and scrolling to 50 moves it to -50 whichever
        // way the view is flipped.
        doc->resize(200, 600);
        clip->scrollToPoint(QPoint(0, 50));
        EXPECT_EQ(doc->y(), -50);
    }
}

TEST_F(ToolkitTest, ButtonFollowsItsSourceAndSendsItsAction)
{
    HXButton source("Print");
    HXButton follower;
    // The binding copies the present title at once and then follows later changes of title and
    // enabled state in both directions, off and on again.
    follower.bindTitleAndEnabledTo(&source);
    EXPECT_EQ(follower.title(), "Print");
    source.setTitle("Fax");
    source.setEnabled(false);
    EXPECT_EQ(follower.title(), "Fax");
    EXPECT_FALSE(follower.isEnabled());
    source.setEnabled(true);
    EXPECT_TRUE(follower.isEnabled());

    int clicks = 0;
    QObject::connect(&source, &QAbstractButton::clicked, [&] { ++clicks; });
    follower.setTarget(&source);
    // The action is given by name and called on the target. A click on the follower thus presses
    // the source, whose own clicked signal is what gets counted.
    follower.setAction("performClick");
    follower.click();
    EXPECT_EQ(clicks, 1);

    source.setKeyEquivalent("p");
    source.setKeyEquivalentModifierMask(Qt::ControlModifier);
    EXPECT_EQ(source.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // A carriage return stands for the Return key. The modifier mask is a separate setting, so it
    // is cleared by its own call to get Return without Ctrl.
    source.setKeyEquivalent("\r");
    source.setKeyEquivalentModifierMask(Qt::NoModifier);
    EXPECT_EQ(source.shortcut(), QKeySequence(Qt::Key_Return));
}

TEST_F(ToolkitTest, StripdeckItemOwnsALooseView)
{
    // A QPointer turns null when its widget is destroyed, which lets the test see after the block
    // which of the two views is gone.
    QPointer<QWidget> loose = new QWidget;
    QWidget holder;
    // This view has a parent, and the holder outlives the block, so the item must leave it alone.
    QPointer<QWidget> held = new QWidget(&holder);
    {
        HXStripdeckItem a("com.zelto.print.stripdeck.printButtonItem");
        a.setView(loose);
        HXStripdeckItem b("com.zelto.print.stripdeck.canelButtonItem");
        b.setView(held);
        HXStripdeckGroupItem group("com.zelto.print.stripdeck.cancelPrintButtonGroup",
                                   {new HXStripdeckItem("x"), new HXStripdeckItem("y")});
        ASSERT_EQ(group.items().size(), 2);
        EXPECT_EQ(group.items().at(1)->identifier(), "y");
    }
    // By now the items are destroyed. The view without a parent went with its item, while the one
    // inside the holder remains.
    EXPECT_TRUE(loose.isNull());
    EXPECT_FALSE(held.isNull());
}

TEST_F(ToolkitTest, BeepsAreCounted)
{
    // The count carries over between calls, so it is reset first to keep the result independent of
    // earlier beeps.
    HXResetBeepCount();
    HXBeep();
    HXBeep();
    EXPECT_EQ(HXBeepCount(), 2);
}

TEST_F(ToolkitTest, WindowControllerShowsItsContent)
{
    HXWindowController wc;
    auto *content = new HXViewController;
    wc.setContentViewController(content);
    // Setting the content must already have created its view; this is asserted before the next
    // line uses the view.
    ASSERT_TRUE(content->viewIfLoaded());
    // The view moves into the window, and the content controller becomes a child of the window
    // controller.
    EXPECT_EQ(content->view()->parentWidget(), wc.window());
    EXPECT_EQ(content->parent(), &wc);
    wc.showWindow();
    EXPECT_TRUE(wc.window()->isVisible());
    wc.close();
    EXPECT_FALSE(wc.window()->isVisible());
}

} // namespace
