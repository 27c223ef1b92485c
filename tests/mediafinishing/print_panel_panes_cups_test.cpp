// The media and quality pane and the finishing pane inside the real print panel: shown for the
// driverless finishing printer and hidden for PPD queues (finishing options or not), opened by
// their disclosure buttons, and described in the panel's preset summaries.
#include "mediafinishing_test_support.h"

#include "panes/JWFinishingTemplatesController.h"
#include "panes/JWFinishingsController.h"
#include "panes/JWMediaQualityController.h"
#include "panes/JWQualityController.h"

#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "support/PanelSetUp.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace mediafinishing;
using Role = JWPrintPanelController::Role;

namespace {

class PrintPanelPanes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(fendrel::test::usePrivatePrintingForPanels());
    }
    static void TearDownTestSuite() { PrintSystem::clearUserOptions(); }
    void open(const char *queue)
    {
        info = HXPrintInfo::create();
        panel = fendrel::test::openPanelOn(info, QString::fromLatin1(queue));
        ASSERT_TRUE(panel) << queue;
        fendrel::test::processEventsFor(20);
    }
    void switchTo(const char *queue)
    {
        ASSERT_TRUE(useQueue(info, queue));
        fendrel::test::processEventsFor(20); // the visibility pass is queued
    }
    bool isShown(Role role) const
    {
        JWPrintOptionController *p = panel->pane(role);
        return p && panel->moreOptionsStackView()->visibilityPriority(p->view()) == HXStackView::VisibilityPriorityMustHold;
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
};

TEST_F(PrintPanelPanes, ShownForTheDriverlessFinishingPrinterOnly)
{
    open("fendrel_finishing");
    auto *media = qobject_cast<JWMediaQualityController *>(panel->pane(Role::MediaQuality));
    auto *finishing = qobject_cast<JWFinishingsController *>(panel->pane(Role::FinishingOptions));
    ASSERT_TRUE(media && finishing);
    EXPECT_TRUE(isShown(Role::MediaQuality));
    EXPECT_TRUE(isShown(Role::FinishingOptions));

    // Opened by its button as the user does; the template row then shows once chosen.
    QTest::mouseClick(finishing->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(finishing->disclosed());
    ASSERT_TRUE(choose(finishing->applyFinishingsController() ? finishing->applyFinishingsController()->applyFinishingsPopup()
                                                               : nullptr,
                       QStringLiteral("Finishing Templates")));
    ASSERT_TRUE(choose(finishing->finishingTemplatesController()->finishingsTemplatesPopup(), QStringLiteral("Booklet")));
    EXPECT_EQ(finishing->finishingOptionsStackView()->visibilityPriority(finishing->finishingTemplatesController()->view()),
              HXStackView::VisibilityPriorityMustHold);
    QTest::mouseClick(finishing->disclosureButton(), Qt::LeftButton);
    EXPECT_EQ(finishing->summaryTextField()->text(), QStringLiteral("Finishing Template: Booklet"));

    QTest::mouseClick(media->disclosureButton(), Qt::LeftButton);
    ASSERT_TRUE(choose(media->qualityViewController()->qualityPopUpButton(), QStringLiteral("Best")));
    EXPECT_EQ(info->quality(), QStringLiteral("High"));

    const QString presetSummary = panel->getPresetSummaryString(
        {{"cupsPrintQuality", "High"}, {"cupsFinishingTemplate", "booklet-maker"}, {"StapleLocation", "DualPortrait"}});
    EXPECT_TRUE(presetSummary.contains(QStringLiteral("Media & Quality: Quality: Best"))) << qPrintable(presetSummary);
    EXPECT_TRUE(presetSummary.contains(QStringLiteral(
        "Finishing Options: Finishing Template: booklet-maker • Printer Options: Staple: Two Staples")))
        << qPrintable(presetSummary);

    // PPD queues get neither pane, whether their PPD has finishing options or not.
    for (const char *queue : {"fendrel_kyocera_de", "fendrel_mono"}) {
        switchTo(queue);
        EXPECT_FALSE(isShown(Role::MediaQuality)) << queue;
        EXPECT_FALSE(isShown(Role::FinishingOptions)) << queue;
    }
    switchTo("fendrel_finishing");
    EXPECT_TRUE(isShown(Role::FinishingOptions));
}

} // namespace
