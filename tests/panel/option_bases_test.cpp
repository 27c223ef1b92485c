// The option-pane contract: update subscriptions, summaries, collapsible panes (notification,
// recorded titles, layout of the open and closed states), row views, clickable labels and the
// pop-up button, all on real widgets built from interface descriptions.
#include "panel/JWClickableTextField.h"
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWOptionPopupItemView.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintOptionController.h"
#include "panel/JWPrintOptionItemViewController.h"
#include "panel/JWPrintOptionView.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// A pane that records what reaches it: the number of updates and the rows clicked, in order. It is
// also created by its class name from the interface description further down.
class CountingPane : public JWPrintOptionController {
    Q_OBJECT
public:
    int updates = 0;
    QList<JWPrintOptionView *> clicks;
    void doUpdate() override { ++updates; }
    void doClickAction(JWPrintOptionView *row) override { clicks << row; }
};

// A row whose summary the test sets freely, so that a null and an empty string can both be tried.
class SummaryRow : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    QString text;
    QString summary() override { return text; }
};

class OptionBasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        // The row description names this class as a controller class, so it has to be registered
        // before that description is loaded.
        HXInterfaceLoader::registerControllerClass<CountingPane>("CountingPane");
    }
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
};

// The print info is the notification's object; panes are told apart by that pointer.
void postUpdate(const std::shared_ptr<HXPrintInfo> &pi)
{
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, pi.get());
}

TEST_F(OptionBasesTest, UpdatesReachOnlyPanesOfThatPrintInfoOncePerSubscription)
{
    // A second print info that no pane uses: posting for it must not change a count.
    auto other = HXPrintInfo::create();
    CountingPane never, once, twice;
    once.setPrintInfo(info);
    twice.setPrintInfo(info);
    // Setting the same print info again adds a second subscription instead of replacing the first,
    // so a single post updates this pane twice.
    twice.setPrintInfo(info);
    postUpdate(info);
    postUpdate(other);
    EXPECT_EQ(never.updates, 0);
    EXPECT_EQ(once.updates, 1);
    EXPECT_EQ(twice.updates, 2);
    EXPECT_EQ(once.printInfo(), info);

    {
        // Subscribed and destroyed before the next post, so its destructor must have ended the
        // subscription.
        CountingPane gone;
        gone.setPrintInfo(info);
    }
    postUpdate(info); // a released pane is off the centre: no call into freed memory
    // Two posts have now been made for this print info, one before and one after the short-lived
    // pane, and the post for the other one was not counted.
    EXPECT_EQ(once.updates, 2);
    EXPECT_TRUE(never.shouldBeShown());
    EXPECT_TRUE(never.shouldAllowPrint());
}

TEST_F(OptionBasesTest, AddOptionSummaryInfoJoinsWithTheSeparator)
{
    struct Case {
        QString before, piece, after;
    } cases[] = {
        {"", QString(), ""},
        {"Two-Sided", QString(), "Two-Sided"},
        {"Two-Sided", "", "Two-Sided \u2022 "},
        {"", "Colour", "Colour"},
        {"Two-Sided", "Colour", "Two-Sided \u2022 Colour"},
    };
    JWPrintOptionController owner;
    for (const Case &c : cases) {
        SummaryRow row;
        row.text = c.piece;
        // The summary is extended in place, so a copy is passed and the table keeps its values.
        QString s = c.before;
        owner.addOptionSummaryInfo(&row, s);
        EXPECT_EQ(s, c.after) << qPrintable(c.before) << " + " << qPrintable(c.piece);
    }
    QString s = "x";
    owner.addOptionSummaryInfo(nullptr, s);
    EXPECT_EQ(s, "x");
    JWPrintOptionItemViewController base;
    // A row that does not override summary() answers null, and by the table above a null piece
    // leaves the pane's summary unchanged.
    EXPECT_TRUE(base.summary().isNull());
    EXPECT_TRUE(base.summaryForPreset().isNull());
}

// A collapsible pane from the base description, titled, with a fixed-height content.
std::unique_ptr<JWDisclosurePrintOptionController> makeDisclosurePane(const QString &title)
{
    auto pane = std::make_unique<JWDisclosurePrintOptionController>();
    pane->initWithInterfaceName("ui/JWDisclosurePrintOption", FendrelBundle());
    EXPECT_NE(pane->view(), nullptr);
    pane->titleTextField()->setText(title);
    auto *content = new QWidget;
    // A fixed height keeps the layout from stretching or squeezing the content, so the distances
    // measured later depend on the pane alone.
    content->setFixedHeight(40);
    pane->setExpandedView(content);
    return pane;
}

// Lays the pane out at its preferred height and answers the bottom of w in the pane's coordinates.
int bottomIn(QWidget *pane, QWidget *w)
{
    pane->show();
    // Brings the layout up to date at once, so that sizeHint() counts the latest text and child
    // widgets.
    pane->layout()->activate();
    pane->resize(400, pane->sizeHint().height());
    fendrel::test::processEventsFor(0);
    // The point at y = height lies just below the last pixel row of w, so subtracting two such
    // values gives the exact gap.
    return w->mapTo(pane, QPoint(0, w->height())).y();
}

TEST_F(OptionBasesTest, FirstOpeningByTheButtonPostsOnceAndEveryOpeningRecordsTheTitle)
{
    auto pane = makeDisclosurePane("Layout");
    pane->setPrintInfo(info);
    int posts = 0;
    QObject *posted = nullptr;
    // A null object means posts from any sender. The pane's window comes as the notification's
    // object, and the pane itself in userInfo.
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintOptionDisclosedNotification, nullptr, [&](const HXNotification &n) {
            ++posts;
            posted = n.userInfo.value(kJWPrintOptionDisclosedKey).value<QObject *>();
            EXPECT_EQ(n.object, pane->view()->window());
        });

    QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(pane->disclosed());
    EXPECT_TRUE(pane->wasDisclosed());
    EXPECT_TRUE(pane->disclosureButton()->isChecked());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(posted, pane.get());
    QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton); // close
    EXPECT_FALSE(pane->disclosed());
    EXPECT_FALSE(pane->disclosureButton()->isChecked());
    // This is the pane's second opening, so the number of posts must stay at 1.
    QTest::mouseClick(pane->titleTextField(), Qt::LeftButton); // the title opens it too
    EXPECT_TRUE(pane->disclosed());
    EXPECT_EQ(posts, 1);
    // Opened twice but listed once: recording a title again does not repeat it.
    EXPECT_EQ(info->disclosedPrinterOptions(), "Layout");

    // Opened from code first: the later first click posts nothing but still records.
    auto fromCode = makeDisclosurePane("Fax");
    fromCode->setPrintInfo(info);
    fromCode->showExpandedPrintOption(true);
    // A click toggles, so on a pane already open the first click closes it and the second opens it
    // again.
    fromCode->disclosureButtonClicked();
    fromCode->disclosureButtonClicked();
    EXPECT_EQ(posts, 1);
    // Both panes share the print info, so their titles collect in one string, in the order they
    // were opened.
    EXPECT_EQ(info->disclosedPrinterOptions(), "Layout, Fax");
}

TEST_F(OptionBasesTest, ClosedAndOpenPanesKeepTheirDistances)
{
    auto pane = makeDisclosurePane("Paper Handling");
    QWidget *v = pane->view();
    QWidget *title = pane->titleTextField();
    QLabel *summary = pane->summaryTextField();

    EXPECT_EQ(v->sizeHint().height() - bottomIn(v, title), 8) << "closed, empty summary";
    // The anchor is the lowest widget of the closed pane: the title while the summary is empty,
    // otherwise the summary. The bottom margin of 8 is measured from it.
    EXPECT_EQ(pane->nonDisclosedAnchor(), title);
    pane->setSummaryText("Collate • All Pages");
    EXPECT_EQ(v->sizeHint().height() - bottomIn(v, summary), 8) << "closed, with summary";
    EXPECT_EQ(pane->nonDisclosedAnchor(), summary);

    pane->showExpandedPrintOption(true);
    QWidget *content = pane->expandedView();
    ASSERT_TRUE(v->isAncestorOf(content));
    EXPECT_TRUE(summary->isHidden());
    const int contentBottom = bottomIn(v, content);
    // Open, the content starts 6 below the title, is 40 high and leaves 8 under it, so the pane
    // ends 54 below the title. It is indented 12 on the left and reaches the right edge: in a pane
    // 400 wide it is 388 wide.
    EXPECT_EQ(content->mapTo(v, QPoint(0, 0)).y() - bottomIn(v, title), 6);
    EXPECT_EQ(content->mapTo(v, QPoint(0, 0)).x(), 12);
    EXPECT_EQ(content->mapTo(v, QPoint(content->width(), 0)).x(), v->width());
    EXPECT_EQ(v->height() - contentBottom, 8);

    pane->showExpandedPrintOption(false);
    // Closing takes the content out of the pane's widget tree instead of only hiding it, and the
    // summary comes back.
    EXPECT_FALSE(v->isAncestorOf(content));
    EXPECT_FALSE(summary->isHidden());
    EXPECT_EQ(v->sizeHint().height() - bottomIn(v, summary), 8);
}

// One row sits directly in the pane, another inside a widget with a controller class of its own.
// Both rows name their button radioButton, so a button has to be found within its row, not by
// searching the whole tree.
const char kRowsUi[] = R"(<ui version="4.0"><widget class="QWidget" name="pane">
 <layout class="QVBoxLayout" name="l">
  <item><widget class="JWPrintOptionView" name="row">
   <layout class="QHBoxLayout" name="rl">
    <item><widget class="QRadioButton" name="radioButton"/></item>
    <item><widget class="QLabel" name="titleTextField"><property name="text"><string>Odd Pages</string></property></widget></item>
   </layout></widget></item>
  <item><widget class="QWidget" name="inner"><property name="controllerClass" stdset="0"><string>CountingPane</string></property>
   <layout class="QHBoxLayout" name="il">
    <item><widget class="JWPrintOptionView" name="innerRow">
     <layout class="QHBoxLayout" name="irl"><item><widget class="QRadioButton" name="radioButton"/></item></layout>
    </widget></item>
   </layout></widget></item>
 </layout></widget></ui>)";

TEST_F(OptionBasesTest, RadioButtonsReachTheInnermostPaneOfTheirRow)
{
    // Run with the base class too, to show that a click on a row does no harm in a pane that does
    // not override doClickAction().
    for (bool basePane : {true, false}) {
        std::unique_ptr<JWPrintOptionController> owner(basePane ? new JWPrintOptionController : new CountingPane);
        QWidget *root = HXInterfaceLoader::loadFromData(kRowsUi, owner.get());
        ASSERT_NE(root, nullptr);
        auto *row = root->findChild<JWPrintOptionView *>("row");
        auto *innerRow = root->findChild<JWPrintOptionView *>("innerRow");
        // The nested controller is found by the object name of its widget.
        auto *inner = qobject_cast<CountingPane *>(owner->childController("inner"));
        ASSERT_TRUE(row && innerRow && inner);
        EXPECT_EQ(row->printOptionController(), owner.get());
        EXPECT_EQ(innerRow->printOptionController(), inner);
        EXPECT_EQ(row->titleTextField()->text(), "Odd Pages");

        row->radioButton()->click();
        innerRow->radioButton()->click();
        // Exactly one click each: the inner row's click does not reach the outer pane as well, nor
        // the outer row's the inner pane.
        EXPECT_EQ(inner->clicks, QList<JWPrintOptionView *>{innerRow});
        if (auto *counting = dynamic_cast<CountingPane *>(owner.get()))
            EXPECT_EQ(counting->clicks, QList<JWPrintOptionView *>{row});
        // The loaded tree is deleted by hand, while the owner its rows point to still exists.
        delete root;
    }
}

// Q_INVOKABLE lets the button call choose() by name through the meta-object, which is how
// setAction("choose") finds it.
class ActionTarget : public QObject {
    Q_OBJECT
public:
    QList<QObject *> senders;
    Q_INVOKABLE void choose(QObject *sender) { senders << sender; }
};

TEST_F(OptionBasesTest, PopUpButtonMenusHeadersSubmenusAndRepresentedObjects)
{
    JWPopUpButton popup;
    ActionTarget target;
    popup.setTarget(&target);
    popup.setAction("choose");
    QSignalSpy chosen(&popup, &JWPopUpButton::itemChosen);

    int rebuilds = 0;
    // Listens to this button alone and fills the menu just before it opens. The button starts
    // without items, so what is checked after the click comes from this function.
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        HXPopUpButtonWillPopUpNotification, &popup, [&](const HXNotification &) {
            ++rebuilds;
            // Without this, opening the menu again would add the same items a second time.
            popup.removeAllItems();
            popup.addSectionHeaderItem("Loaded Papers");
            QAction *a4 = popup.addItemWithTitle("A4");
            JWPopUpButton::setRepresentedObject(a4, QStringLiteral("iso_a4_210x297mm"));
            popup.addSeparatorItem();
            QAction *letterItem = nullptr;
            QMenu *letter = popup.addSubmenuItem("US Letter", &letterItem);
            QAction *borderless = letter->addAction("US Letter (Borderless)");
            JWPopUpButton::setRepresentedObject(borderless, QStringLiteral("na_letter_8.5x11in.borderless"));
            popup.selectItem(a4);
        });

    QTest::mouseClick(&popup, Qt::LeftButton);
    EXPECT_EQ(rebuilds, 1);
    // The separator counts as an item with an empty title, and a submenu counts as one item
    // without its contents. The indexes are therefore 0 for the header, 1 for A4, 2 for the
    // separator and 3 for US Letter.
    EXPECT_EQ(popup.itemTitles(), (QStringList{"Loaded Papers", "A4", "", "US Letter"}));
    EXPECT_TRUE(JWPopUpButton::isSectionHeader(popup.itemAtIndex(0)));
    EXPECT_FALSE(popup.itemAtIndex(0)->isEnabled());
    EXPECT_EQ(popup.title(), "A4");
    EXPECT_EQ(popup.indexOfItemWithRepresentedObject(QStringLiteral("iso_a4_210x297mm")), 1);

    popup.chooseItem(popup.itemAtIndex(0)); // a header cannot be chosen
    EXPECT_EQ(chosen.count(), 0);

    // The search goes into submenus too; this item is not among the four at the top level.
    QAction *borderless = popup.itemWithRepresentedObject(QStringLiteral("na_letter_8.5x11in.borderless"));
    ASSERT_NE(borderless, nullptr);
    popup.chooseItem(borderless);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(target.senders, QList<QObject *>{&popup});
    EXPECT_EQ(popup.selectedItem(), borderless);
    // The selected item is the one inside the submenu, but its index is that of the top-level item
    // holding it, so 3. The button's title is the inner item's.
    EXPECT_EQ(popup.indexOfSelectedItem(), 3);
    EXPECT_EQ(popup.title(), "US Letter (Borderless)");
    EXPECT_EQ(JWPopUpButton::itemState(borderless), JWPopUpButton::StateOn);
    EXPECT_EQ(JWPopUpButton::itemState(popup.itemAtIndex(1)), JWPopUpButton::StateOff);

    // A QAction can only be checked or unchecked, so the mixed state is expected to show through
    // an icon.
    JWPopUpButton::setItemState(popup.itemAtIndex(1), JWPopUpButton::StateMixed);
    EXPECT_EQ(JWPopUpButton::itemState(popup.itemAtIndex(1)), JWPopUpButton::StateMixed);
    EXPECT_FALSE(popup.itemAtIndex(1)->icon().isNull());

    EXPECT_TRUE(popup.selectItemWithRepresentedObject(QStringLiteral("iso_a4_210x297mm")));
    EXPECT_EQ(popup.title(), "A4");
    // A search without a match also clears the selection: no item is selected and the title is
    // empty, rather than A4 staying chosen.
    EXPECT_FALSE(popup.selectItemWithRepresentedObject(QStringLiteral("nothing")));
    EXPECT_EQ(popup.selectedItem(), nullptr);
    EXPECT_EQ(popup.title(), "");
    popup.removeAllItems();
    EXPECT_EQ(popup.numberOfItems(), 0);
    // Hides the menu in case it is still open from the click.
    popup.menu()->hide();
}

TEST_F(OptionBasesTest, PopUpRowsFromTheirDescription)
{
    // load() hands over a row that the caller must delete.
    std::unique_ptr<JWOptionPopupItemView> row(JWOptionPopupItemView::load());
    ASSERT_NE(row, nullptr);
    JWPopUpButton *popup = row->optionPopupButton();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(row->titleTextField(), nullptr);
    // Nothing in this test sets these two values; they come with the loaded row.
    EXPECT_EQ(popup->semanticContext(), 8);
    EXPECT_EQ(popup->sizingBehavior(), JWPopUpButton::SizingFitsWidestItem);
    row->setRepresentedObject(QVariantMap{{"JWFinishingOptionTypeKey", "StapleLocation"}});
    EXPECT_EQ(row->representedObject().toMap().value("JWFinishingOptionTypeKey"), "StapleLocation");

    // The widest item sizes the button: choosing a short one does not shrink it.
    popup->addItemsWithTitles({"None", "Two Staples Left Edge Portrait"});
    popup->selectItemAtIndex(1);
    // Measured while the long title is selected, then compared after choosing the short one.
    const int wide = popup->sizeHint().width();
    popup->selectItemAtIndex(0);
    EXPECT_EQ(popup->sizeHint().width(), wide);
}

} // namespace

#include "option_bases_test.moc"
