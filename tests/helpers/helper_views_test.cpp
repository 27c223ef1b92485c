// The helpers' rows and views: spacers and separators from the system's descriptions, the
// integer formatter, the flipped clip view, the divider-less split view and the touch-strip twins.
#include "model/helpers/JWFlippedClipView.h"
#include "model/helpers/JWHelpers.h"
#include "model/helpers/JWIntegerFormatter.h"
#include "model/helpers/JWNoDividerSplitView.h"
#include "model/helpers/JWNoDividerSplitViewController.h"
#include "model/helpers/JWPrintPanelSeparatorLineView.h"
#include "model/helpers/JWStripdeckUtilities.h"
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXViewController.h"
#include "support/TemporaryBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QTest>

namespace {

// Builds the application before each case, since Qt widgets cannot exist without one, and then
// insists on the helpers' bundle. That check is fatal inside SetUp, so Google Test skips the case
// body when the bundle is missing and its later failures do not hide the cause.
class HelperViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(FendrelBundle());
    }
};

TEST_F(HelperViewsTest, SpacersAppendARowThatOutlivesItsController)
{
    HXStackView stack;
    // The call order fixes the indexes used below: the normal spacer is row 0, the thin one row 1.
    // The rows are read only after both calls have returned, so they must not depend on anything
    // that lived just for the call.
    AddSpacerView(&stack);
    AddThinSpacerView(&stack);
    const QList<QWidget *> rows = stack.arrangedSubviews();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->objectName(), "JWPrintPanelSpacer");
    EXPECT_EQ(rows.at(1)->objectName(), "JWPrintPanelSpacerThin");
    EXPECT_GT(rows.at(0)->minimumHeight(), rows.at(1)->minimumHeight());
    // Being a child of the stack settles ownership: Qt deletes the row along with its parent, so
    // nothing here frees it.
    EXPECT_EQ(rows.at(0)->parentWidget(), &stack);
    AddSpacerView(nullptr); // no stack: nothing happens
}

TEST_F(HelperViewsTest, SeparatorInsetMovesTheLineFurtherIn)
{
    HXStackView stack;
    stack.resize(480, 200);
    QWidget *plain = AddSeparatorLineView(&stack, 0);
    QWidget *inset = AddSeparatorLineView(&stack, 20);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(inset);
    EXPECT_TRUE(qobject_cast<JWPrintPanelSeparatorLineView *>(inset));
    EXPECT_EQ(stack.arrangedSubviews(), QList<QWidget *>({plain, inset}));
    stack.show();
    // Qt puts off layout work until events run, and none run here. The stack goes first because it
    // gives the rows their widths; only then can each row's own layout place its line. In the
    // reverse order the positions could be stale.
    stack.layout()->activate();
    plain->layout()->activate();
    inset->layout()->activate();
    auto *plainLine = plain->findChild<QFrame *>("separatorLine");
    auto *insetLine = inset->findChild<QFrame *>("separatorLine");
    ASSERT_TRUE(plainLine);
    ASSERT_TRUE(insetLine);
    EXPECT_EQ(insetLine->x(), plainLine->x() + 20);
    // QRect::right() is x + width - 1, so equal right edges with x moved by 20 mean the inset line
    // is exactly 20 pixels narrower, not shifted.
    EXPECT_EQ(insetLine->geometry().right(), plainLine->geometry().right()) << "only the leading edge moves";
    EXPECT_EQ(AddSeparatorLineView(nullptr, 20), nullptr);
}

TEST_F(HelperViewsTest, IntegerFormatterAcceptsOnlyDigits)
{
    JWIntegerFormatter formatter;
    // Empty text has to pass, or a user could not clear the field before typing a new number.
    // Signs, decimal points, spaces and grouping marks all fail, so "1,000" is refused although it
    // reads as an integer.
    const struct {
        const char *text;
        bool valid;
    } rows[] = {
        {"", true}, {"0", true}, {"0042", true}, {"\u0664\u0662", true}, // Arabic-Indic digits are digits
        {"4a", false}, {"-1", false}, {"1.5", false}, {"1 000", false}, {"1,000", false}, {" ", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // The beep count is shared and adds up. Without a reset for each row, "-1" would see 2
        // after the beep for "4a", instead of the expected 1.
        HXResetBeepCount();
        // Marker values show that the formatter leaves both out parameters alone, whether it
        // accepts or refuses: it offers no corrected text and no message.
        QString proposed = "untouched", error = "untouched";
        EXPECT_EQ(formatter.isPartialStringValid(QString::fromUtf8(row.text), &proposed, &error), row.valid);
        EXPECT_EQ(HXBeepCount(), row.valid ? 0 : 1);
        EXPECT_EQ(proposed, "untouched");
        EXPECT_EQ(error, "untouched");
    }
}

TEST_F(HelperViewsTest, IntegerFormatterOnAFieldRefusesTheKeystroke)
{
    QLineEdit field;
    JWIntegerFormatter formatter;
    field.setValidator(&formatter);
    field.show();
    HXResetBeepCount();
    // The field asks about the whole text that would result, so "12a" is refused and "12" stays;
    // the following 3 then gives "123".
    QTest::keyClicks(&field, "12a3");
    EXPECT_EQ(field.text(), "123");
    // Only a lower bound, which leaves room for the field to consult its validator more than once
    // for a keystroke.
    EXPECT_GE(HXBeepCount(), 1);
}

// The form names the helper classes directly, with no customwidgets section to map them to base
// classes. The formatterClass entry has stdset="0", which marks a dynamic property, because
// QLineEdit declares none of that name; loading must turn it into a validator.
const char kViews[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Views</class>
 <widget class="QWidget" name="views">
  <layout class="QVBoxLayout" name="l">
   <item><widget class="JWFlippedClipView" name="clip"/></item>
   <item>
    <widget class="JWNoDividerSplitView" name="split">
     <widget class="QWidget" name="left"/>
     <widget class="QWidget" name="right"/>
    </widget>
   </item>
   <item>
    <widget class="QLineEdit" name="copies">
     <property name="formatterClass" stdset="0"><string>JWIntegerFormatter</string></property>
    </widget>
   </item>
  </layout>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

TEST_F(HelperViewsTest, DescriptionsMakeTheHelpersViewClasses)
{
    fendrel::test::TemporaryBundle files;
    // The file is written with its extension, while the load below asks for "ui/Views" without it.
    ASSERT_TRUE(files.write("ui/Views.ui", kViews));
    HXBundle *bundle = files.registerAs("com.zelto.test.helperviews");
    auto c = HXViewController::loadFromInterface("ui/Views", bundle);
    ASSERT_TRUE(c);
    auto *clip = c->findView<JWFlippedClipView>("clip");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->isFlipped());
    auto *split = c->findView<JWNoDividerSplitView>("split");
    ASSERT_TRUE(split);
    // Both numbers matter: the first is the split view's own thickness, the second the width
    // QSplitter really reserves between the panes.
    EXPECT_EQ(split->dividerThickness(), 0.0);
    EXPECT_EQ(split->handleWidth(), 0);
    auto *copies = c->findView<QLineEdit>("copies");
    ASSERT_TRUE(copies);
    EXPECT_TRUE(qobject_cast<const JWIntegerFormatter *>(copies->validator()));
}

TEST_F(HelperViewsTest, FlippedClipKeepsAShortDocumentAtTheTop)
{
    JWFlippedClipView clip;
    clip.resize(200, 300);
    auto *doc = new QWidget;
    doc->resize(200, 100);
    clip.setDocumentView(doc);
    // The document is 100 high in a clip of 300, so the 200 spare pixels must all lie below it.
    EXPECT_EQ(doc->y(), 0);
}

TEST_F(HelperViewsTest, NoDividerSplitViewControllerOffersNoDragArea)
{
    JWNoDividerSplitViewController c;
    const QRectF drawn(100, 0, 1, 300);
    // The result is an empty rectangle for a real area and for an empty one, even with a null
    // split view and an index of 3 while no items have been added.
    EXPECT_EQ(c.splitView(nullptr, drawn, drawn, 0), QRectF());
    EXPECT_EQ(c.splitView(nullptr, QRectF(), drawn, 3), QRectF());

    auto *split = new JWNoDividerSplitView;
    c.setSplitView(split);
    c.addSplitViewItem(new HXViewController);
    // Two items are the least that give a divider, the one with index 0 queried at the end.
    c.addSplitViewItem(new HXViewController);
    split->resize(400, 300);
    split->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(split->handleWidth(), 0);
    EXPECT_FALSE(split->isDividerDraggable(0));
}

TEST_F(HelperViewsTest, StripdeckTwinActsAndFollowsLikeItsButton)
{
    EXPECT_EQ(stripdeckDefaultPrintButtonWidth, 144.0);
    QWidget window;
    auto *print = new HXButton("Print", &window);
    print->setKeyEquivalent("\r");
    int clicks = 0;
    QObject::connect(print, &QAbstractButton::clicked, [&] { ++clicks; });

    auto item = JWStripdeckUtilities::stripdeckButtonWithButton(print, "com.zelto.print.stripdeck.printButtonItem");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->identifier(), "com.zelto.print.stripdeck.printButtonItem");
    auto *twin = qobject_cast<HXButton *>(item->view());
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->title(), "Print");
    EXPECT_EQ(twin->keyEquivalent(), "\r");
    // The default width is only a minimum here, so a longer title can still widen the twin;
    // buttonWithTitle, in contrast, pins both limits.
    EXPECT_EQ(twin->minimumWidth(), 144);
    EXPECT_EQ(twin->maximumWidth(), QWIDGETSIZE_MAX) << "at least, not exactly, the width";

    // The counter hangs on the original button, so a count of 1 means the twin's click went
    // through it and ran its handlers once.
    twin->click();
    EXPECT_EQ(clicks, 1);
    // No events are processed between these changes and the checks, so the twin has to follow at
    // once.
    print->setTitle("Save");
    print->setEnabled(false);
    EXPECT_EQ(twin->title(), "Save");
    EXPECT_FALSE(twin->isEnabled());
    // Qt also changes a child's effective state when its window is disabled. The button was
    // disabled explicitly, so enabling the window again does not revive it; only its own
    // setEnabled(true) does, and the twin must end up enabled with it.
    window.setEnabled(false); // the window's state is not the button's own
    window.setEnabled(true);
    print->setEnabled(true);
    EXPECT_TRUE(twin->isEnabled());

    auto wide = JWStripdeckUtilities::stripdeckButtonWithButton(print, 200, "wide");
    EXPECT_EQ(wide->view()->minimumWidth(), 200);
    // A null button still yields an item, which is dereferenced here, but one without a view.
    EXPECT_FALSE(JWStripdeckUtilities::stripdeckButtonWithButton(nullptr, "none")->view());
}

TEST_F(HelperViewsTest, ButtonWithTitleHoldsItsWidthAndSendsItsAction)
{
    HXButton target("Cancel");
    int clicks = 0;
    QObject::connect(&target, &QAbstractButton::clicked, [&] { ++clicks; });
    // The new button has no parent, so the caller owns it. The action is given by name and looked
    // up on the target: one click on b must make the target emit clicked once.
    std::unique_ptr<HXButton> b(JWStripdeckUtilities::buttonWithTitle("Cancel", &target, "performClick", 100));
    EXPECT_EQ(b->title(), "Cancel");
    EXPECT_EQ(b->minimumWidth(), 100);
    EXPECT_EQ(b->maximumWidth(), 100);
    b->click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
