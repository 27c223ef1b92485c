// The watermark pane through its widgets: the switch and the remembered location, a click on the
// disabled text row, typing the text, the font dialog, and the pane and preset summaries.
#include "panes/JWWatermarkController.h"

#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXRTF.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWWatermark.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

namespace {

// Drives the watermark pane by clicks and keystrokes and reads the outcome from the print info it
// edits. The fixture has the factory build the pane, attaches a fresh print info, shows the view
// and fetches the pane's two child controllers, the switch and the text row. A location of 0 in
// the print info means off; the row keeps the last location so that switching on can restore it.
// Pane and print info are made anew for each test, so no remembered location passes from one to
// the next.
class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is constructed.
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        // The cast gives null for a pane of another class, so the check below catches that as well
        // as a missing pane.
        pane.reset(qobject_cast<JWWatermarkController *>(
            JWPrintPanelSections::makePane(QStringLiteral("JWWatermarkController"), QStringLiteral("ui/JWWatermark"))));
        ASSERT_NE(pane, nullptr);
        info = HXPrintInfo::create();
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
        pane->view()->show();
        // A widget reports keyboard focus only in the active window; the hasFocus check and the
        // typed keys rely on this.
        QApplication::setActiveWindow(pane->view());
        onOff = pane->useWatermarkViewController();
        text = pane->watermarkTextViewController();
        ASSERT_TRUE(onOff && text);
    }
    // Looks up the stored entry itself, so a removed setting can be told from an empty text that
    // is still stored.
    bool hasTextSetting() const
    {
        QVariant v;
        return JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.watermark.text"), &v) ==
                   kJWNoErr &&
               v.isValid();
    }

    std::unique_ptr<JWWatermarkController> pane;
    std::shared_ptr<HXPrintInfo> info;
    // Borrowed from the pane, which the fixture owns; not to be deleted here.
    JWUseWatermarkViewController *onOff = nullptr;
    JWWatermarkTextViewController *text = nullptr;
};

TEST_F(WatermarkTest, TheSwitchRestoresTheLocationTheRowRemembers)
{
    EXPECT_FALSE(onOff->onOffSwitch()->isChecked());
    // While off, both controllers already hold 2, the location the first switch-on writes to the
    // print info.
    EXPECT_EQ(onOff->watermarkLocation(), 2);
    EXPECT_EQ(text->watermarkLocation(), 2);
    EXPECT_FALSE(text->watermarkTextField()->isEnabled());
    EXPECT_FALSE(text->locationSegmentedControl()->isEnabled());
    EXPECT_FALSE(text->showFontsButton()->isEnabled());
    EXPECT_EQ(pane->summaryForWatermarkOptions(), "Off");

    onOff->onOffSwitch()->click();
    EXPECT_EQ(info->watermarkLocation(), 2);
    EXPECT_TRUE(text->watermarkTextField()->isEnabled());
    EXPECT_EQ(text->locationSegmentedControl()->selectedTag(), 2);

    text->locationSegmentedControl()->segmentButton(3)->click(); // the right edge, tag 4
    EXPECT_EQ(info->watermarkLocation(), 4);
    // Off writes 0, but the row still holds 4, so the next switch-on gives 4 and not the initial
    // 2.
    onOff->onOffSwitch()->click();
    EXPECT_EQ(info->watermarkLocation(), 0);
    onOff->onOffSwitch()->click();
    EXPECT_EQ(info->watermarkLocation(), 4);
}

TEST_F(WatermarkTest, AClickOnTheOffRowTurnsItOnAndTypingStoresTheText)
{
    // The click goes to the row's own view, not to a child; it also moves the focus into the
    // field, ready for typing.
    QTest::mouseClick(text->view(), Qt::LeftButton);
    EXPECT_EQ(info->watermarkLocation(), 2);
    EXPECT_TRUE(text->watermarkTextField()->hasFocus());

    QTest::keyClicks(text->watermarkTextField(), QStringLiteral("DRAFT"));
    EXPECT_EQ(info->watermarkText().string(), "DRAFT");
    // Justification values count from 0, so segment 2 writes 2, whereas location segment 3 writes
    // 4.
    text->justificationSegmentedControl()->segmentButton(2)->click();
    EXPECT_EQ(info->watermarkJustification(), 2);
    EXPECT_EQ(pane->summaryForWatermarkOptions(),
              QStringLiteral("\"DRAFT\" •  Align text to the right •  Bottom of the page"));

    // The font dialog's choice applies to the whole text.
    text->showFontPanel();
    ASSERT_NE(text->fontPanel(), nullptr);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(30);
    font.setBold(true);
    // Setting the current font is enough: the text changes at once, without the dialog being
    // accepted.
    text->fontPanel()->setCurrentFont(font);
    const HXTextAttributes attrs = info->watermarkText().attributesAt(0);
    EXPECT_EQ(attrs.pointSize, 30.0);
    EXPECT_TRUE(attrs.bold);
    text->fontPanel()->close();

    text->watermarkTextField()->selectAll();
    QTest::keyClick(text->watermarkTextField(), Qt::Key_Backspace);
    EXPECT_FALSE(hasTextSetting()) << "an empty text removes the setting";
}

// The font dialog opens at the size the page shows, the size chosen is the size drawn, and the
// text field keeps the panel's font whatever the watermark's.
TEST_F(WatermarkTest, TheFontDialogOffersTheDrawnSizeAndTheFieldKeepsThePanelsFont)
{
    onOff->onOffSwitch()->click();
    text->watermarkTextField()->setFocus();
    QTest::keyClicks(text->watermarkTextField(), QStringLiteral("DRAFT"));
    // Copied before any watermark font is chosen, to compare with the field's font afterwards.
    const QFont panelFont = text->watermarkTextField()->parentWidget()->font();
    // Rebuilds the watermark from the print info at each call, so it measures the latest text and
    // font against the whole sheet.
    const auto drawnSize = [&] {
        JWWatermarkInfo w;
        w.text = info->watermarkText();
        w.location = info->watermarkLocation();
        w.justification = info->watermarkJustification();
        return JWWatermarkTextPointSize(QRectF(QPointF(0, 0), info->paperSize()), w);
    };
    const double fitted = drawnSize();
    ASSERT_GT(fitted, 20) << "an unsized text fills its band";

    text->showFontPanel();
    ASSERT_NE(text->fontPanel(), nullptr);
    EXPECT_NEAR(text->fontPanel()->currentFont().pointSizeF(), fitted, 0.5);

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(24);
    text->fontPanel()->setCurrentFont(chosen);
    EXPECT_EQ(info->watermarkText().attributesAt(0).pointSize, 24.0);
    // An explicit size replaces the fitted one: 24 chosen is 24 drawn.
    EXPECT_NEAR(drawnSize(), 24, 0.01);
    EXPECT_EQ(text->watermarkTextField()->font(), panelFont);
    text->fontPanel()->close();
    // Reopening must start from the stored 24, not from the fitted size again.
    text->showFontPanel();
    EXPECT_NEAR(text->fontPanel()->currentFont().pointSizeF(), 24, 0.01);
    text->fontPanel()->close();
}

// The location segments carry the pictures shipped with the panel, portrait or landscape as the
// page is turned.
TEST_F(WatermarkTest, LocationPicturesFollowTheOrientation)
{
    // Ends on portrait again, so the change back is covered too.
    for (const uint16_t orientation : {uint16_t(1), uint16_t(2), uint16_t(1)}) {
        info->setPaperOrientation(orientation);
        const bool portrait = orientation == 1;
        for (int i = 0; i < 5; ++i) {
            const QString path = JWWatermarkLocationImagePath(portrait, i);
            const QImage expected(path);
            ASSERT_FALSE(expected.isNull()) << qPrintable(path);
            const QIcon icon = text->locationSegmentedControl()->segmentButton(i)->icon();
            ASSERT_FALSE(icon.isNull()) << i;
            // QImage equality also depends on the format, so both sides are converted; asking for
            // the file's own size avoids scaling.
            EXPECT_EQ(icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                      expected.convertToFormat(QImage::Format_ARGB32))
                << qPrintable(path);
        }
    }
}

// A click on a segment of the watermark while it is off turns it on where it was, not at the
// segment clicked: that press only wakes the row.
TEST_F(WatermarkTest, AClickOnAnOffSegmentRestoresTheRememberedOne)
{
    onOff->onOffSwitch()->click();
    text->locationSegmentedControl()->segmentButton(3)->click(); // the right edge, tag 4
    text->justificationSegmentedControl()->segmentButton(2)->click();
    onOff->onOffSwitch()->click();
    ASSERT_EQ(info->watermarkLocation(), 0);
    const struct {
        HXSegmentedControl *control;
        int segment;
    } clicks[] = {{text->locationSegmentedControl(), 0}, {text->justificationSegmentedControl(), 0}};
    // Segment 0 differs from the remembered choice in both controls, so a click that was applied
    // would show up as a changed value.
    for (const auto &c : clicks) {
        QToolButton *segment = c.control->segmentButton(c.segment);
        ASSERT_FALSE(segment->isEnabled());
        // A real mouse event is needed, since click() does nothing on a disabled button.
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
        EXPECT_EQ(info->watermarkLocation(), 4);
        EXPECT_EQ(info->watermarkJustification(), 2);
        // Off again, so the second control is also tried from the disabled state.
        onOff->onOffSwitch()->click();
        ASSERT_EQ(info->watermarkLocation(), 0);
    }
}

TEST_F(WatermarkTest, PresetSummaries)
{
    HXAttributedString confidential(QStringLiteral("Confidential"));
    // A preset carries the text as RTF bytes, not as a plain string.
    const QByteArray rtf = HXRTF::write(confidential);
    const QString justification = QStringLiteral("com.zelto.print.watermark.justification");
    const QString textKey = QStringLiteral("com.zelto.print.watermark.text");
    EXPECT_EQ(pane->presetSummaryForWatermarkOptions({{justification, 2}, {textKey, rtf}}),
              "Watermark: Align text to the right • \"Confidential\"");
    EXPECT_TRUE(pane->presetSummaryForWatermarkOptions({}).isNull());
    // Justification 7 yields no phrase and there is no text, so the result is a null string, not
    // merely an empty one.
    EXPECT_TRUE(pane->presetSummaryForWatermarkOptions({{justification, 7}}).isNull());
}

} // namespace
