// The watermark pane through its widgets: the switch and the remembered location, a click on the
// disabled text row, typing the text, the font dialog, and the pane and preset summaries.
#include "panes/JWWatermarkController.h"

#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXRTF.h"
#include "platform/printing/JWPrintSettings.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        pane.reset(qobject_cast<JWWatermarkController *>(
            JWPrintPanelSections::makePane(QStringLiteral("JWWatermarkController"), QStringLiteral("ui/JWWatermark"))));
        ASSERT_NE(pane, nullptr);
        info = HXPrintInfo::create();
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
        pane->view()->show();
        QApplication::setActiveWindow(pane->view());
        onOff = pane->useWatermarkViewController();
        text = pane->watermarkTextViewController();
        ASSERT_TRUE(onOff && text);
    }
    bool hasTextSetting() const
    {
        QVariant v;
        return JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.watermark.text"), &v) ==
                   kJWNoErr &&
               v.isValid();
    }

    std::unique_ptr<JWWatermarkController> pane;
    std::shared_ptr<HXPrintInfo> info;
    JWUseWatermarkViewController *onOff = nullptr;
    JWWatermarkTextViewController *text = nullptr;
};

TEST_F(WatermarkTest, TheSwitchRestoresTheLocationTheRowRemembers)
{
    EXPECT_FALSE(onOff->onOffSwitch()->isChecked());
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
    onOff->onOffSwitch()->click();
    EXPECT_EQ(info->watermarkLocation(), 0);
    onOff->onOffSwitch()->click();
    EXPECT_EQ(info->watermarkLocation(), 4);
}

TEST_F(WatermarkTest, AClickOnTheOffRowTurnsItOnAndTypingStoresTheText)
{
    QTest::mouseClick(text->view(), Qt::LeftButton);
    EXPECT_EQ(info->watermarkLocation(), 2);
    EXPECT_TRUE(text->watermarkTextField()->hasFocus());

    QTest::keyClicks(text->watermarkTextField(), QStringLiteral("DRAFT"));
    EXPECT_EQ(info->watermarkText().string(), "DRAFT");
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
    text->fontPanel()->setCurrentFont(font);
    const HXTextAttributes attrs = info->watermarkText().attributesAt(0);
    EXPECT_EQ(attrs.pointSize, 30.0);
    EXPECT_TRUE(attrs.bold);
    text->fontPanel()->close();

    text->watermarkTextField()->selectAll();
    QTest::keyClick(text->watermarkTextField(), Qt::Key_Backspace);
    EXPECT_FALSE(hasTextSetting()) << "an empty text removes the setting";
}

TEST_F(WatermarkTest, PresetSummaries)
{
    HXAttributedString confidential(QStringLiteral("Confidential"));
    const QByteArray rtf = HXRTF::write(confidential);
    const QString justification = QStringLiteral("com.zelto.print.watermark.justification");
    const QString textKey = QStringLiteral("com.zelto.print.watermark.text");
    EXPECT_EQ(pane->presetSummaryForWatermarkOptions({{justification, 2}, {textKey, rtf}}),
              "Watermark: Align text to the right • \"Confidential\"");
    EXPECT_TRUE(pane->presetSummaryForWatermarkOptions({}).isNull());
    EXPECT_TRUE(pane->presetSummaryForWatermarkOptions({{justification, 7}}).isNull());
}

} // namespace
