// The media and quality pane over the private scheduler's queues: the driverless finishing
// printer (trays without "auto", paper and non-paper media, three qualities, its own strings), a
// German PPD with translated media names and no qualities, and a PPD whose automatic tray is
// spelled "Auto"; rows chosen on the real pop-ups, and the choices reaching a real job.
#include "mediafinishing_test_support.h"

#include "panes/JWChoiceKeywords.h"
#include "panes/JWFeedFromController.h"
#include "panes/JWMediaQualityController.h"
#include "panes/JWMediaTypeController.h"
#include "panes/JWQualityController.h"

#include "platform/hx/HXStackView.h"

#include <QLabel>

using namespace mediafinishing;

namespace {

class MediaQuality : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_ready = PrintSystem::use();
        fendrel::test::ensureApp();
        FendrelBundle();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "the private printing system is not running";
        ASSERT_TRUE(HXInterfaceLoader::isControllerClassRegistered(QStringLiteral("JWMediaQualityController")));
        info = HXPrintInfo::create();
        pane = makePane<JWMediaQualityController>("JWMediaQualityController", "ui/JWMediaQuality");
        ASSERT_TRUE(pane);
        ASSERT_TRUE(pane->feedFromViewController() && pane->mediaTypeViewController() && pane->qualityViewController());
    }
    // The pane for the queue, opened as the user opens it.
    void show(const char *queue)
    {
        ASSERT_TRUE(useQueue(info, queue)) << queue;
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
        pane->view()->show();
    }
    bool rowShown(JWPrintOptionController *row) const
    {
        return pane->mediaQualityOptionsStackView()->visibilityPriority(row->view()) != HXStackView::VisibilityPriorityNotVisible;
    }
    bool separatorShown(JWPrintOptionController *row) const
    {
        return pane->mediaQualityOptionsStackView()->visibilityPriority(row->separatorLineView()) !=
               HXStackView::VisibilityPriorityNotVisible;
    }
    JWPopUpButton *feed() const { return pane->feedFromViewController()->feedFromPopUpButton(); }
    JWPopUpButton *media() const { return pane->mediaTypeViewController()->mediaTypePopUpButton(); }
    JWPopUpButton *quality() const { return pane->qualityViewController()->qualityPopUpButton(); }

    static inline bool s_ready = false;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWMediaQualityController> pane;
};

TEST_F(MediaQuality, DriverlessPrinterNamesItsChoicesAndAddsAnyTray)
{
    show("fendrel_finishing");
    // No tray of this printer is automatic: "any" comes first; the trays carry the printer's names.
    EXPECT_EQ(titles(feed()), (QStringList{"Any Tray", "Multipurpose Tray", "High Capacity Feeder", "Main Tray", "Tray 2"}))
        << qPrintable(titles(feed()).join(u'|'));
    EXPECT_EQ(feed()->titleOfSelectedItem(), QStringLiteral("Any Tray"));
    EXPECT_EQ(JWPopUpButton::representedObject(feed()->itemAtIndex(0)).toString(), QStringLiteral("any"));
    // Envelopes and labels are not paper, whatever their spelling in the PPD.
    EXPECT_EQ(pane->mediaTypeViewController()->mediaTypeTitleTextView()->text(), QStringLiteral("Media Type:"));
    EXPECT_TRUE(titles(media()).contains(QStringLiteral("Glossy Photo Paper")));
    // Nothing chosen: the printer's own default (stationery), not the first type in the list.
    EXPECT_TRUE(JWChoiceKeywords::matches(JWMediaChoiceRowController::keywordOfItem(media()->selectedItem()),
                                          QStringLiteral("stationery")))
        << qPrintable(media()->titleOfSelectedItem());
    EXPECT_NE(media()->titleOfSelectedItem(), QStringLiteral("Envelope"));
    EXPECT_EQ(titles(quality()), (QStringList{"Draft", "Normal", "Best"}));
    EXPECT_EQ(quality()->titleOfSelectedItem(), QStringLiteral("Normal"));
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(pane->feedFromViewController()),
                                         static_cast<JWPrintOptionController *>(pane->mediaTypeViewController()),
                                         static_cast<JWPrintOptionController *>(pane->qualityViewController())})
        EXPECT_TRUE(rowShown(row));
    EXPECT_TRUE(separatorShown(pane->mediaTypeViewController()));
    EXPECT_FALSE(separatorShown(pane->qualityViewController()));
    EXPECT_EQ(pane->summaryForOptions(),
              QStringLiteral("Feed: Any Tray • Media Type: %1 • Quality: Normal").arg(media()->titleOfSelectedItem()))
        << qPrintable(pane->summaryForOptions());
}

TEST_F(MediaQuality, PhotoMediaRaiseTheQualityAndTheChoicesReachTheJob)
{
    show("fendrel_finishing");
    ASSERT_TRUE(choose(feed(), QStringLiteral("Tray 2")));
    EXPECT_EQ(info->feedFromSlot(), QStringLiteral("Tray2"));
    EXPECT_EQ(pane->feedFromViewController()->feedFromTextView()->text(), QStringLiteral("Tray 2"));
    // The PPD spells the IPP "photographic-glossy" as "PhotographicGlossy": still photo paper.
    ASSERT_TRUE(choose(media(), QStringLiteral("Glossy Photo Paper")));
    EXPECT_EQ(info->mediaType(), QStringLiteral("PhotographicGlossy"));
    EXPECT_EQ(info->quality(), QStringLiteral("High"));
    EXPECT_EQ(quality()->titleOfSelectedItem(), QStringLiteral("Best"));
    EXPECT_EQ(pane->summaryForOptions(),
              QStringLiteral("Feed: Tray 2 • Media Type: Glossy Photo Paper • Quality: Best"));

    QTemporaryDir dir;
    const auto job = jobAtFinishingPrinter(info, writeDocument(dir));
    EXPECT_TRUE(job.value("IPP_MEDIA_COL").contains("media-source=tray-2")) << qPrintable(job.value("IPP_MEDIA_COL"));
    EXPECT_TRUE(job.value("IPP_MEDIA_COL").contains("media-type=photographic-glossy"));
    EXPECT_EQ(job.value("IPP_PRINT_QUALITY"), QStringLiteral("high"));

    // A plain choice afterwards leaves the quality alone; the user's own quality wins.
    ASSERT_TRUE(choose(quality(), QStringLiteral("Draft")));
    ASSERT_TRUE(choose(media(), QStringLiteral("Heavy Paper")));
    EXPECT_EQ(info->quality(), QStringLiteral("Draft"));
    const auto second = jobAtFinishingPrinter(info, writeDocument(dir));
    EXPECT_TRUE(second.value("IPP_MEDIA_COL").contains("media-type=stationery-heavyweight"));
    EXPECT_EQ(second.value("IPP_PRINT_QUALITY"), QStringLiteral("draft"));
}

TEST_F(MediaQuality, StoredValuesMatchInEitherSpellingAndQualityMatchesExactly)
{
    show("fendrel_finishing");
    struct Row {
        const char *feed, *media, *quality;
        const char *shownFeed, *shownMedia, *shownQuality;
    } rows[] = {
        {"by-pass-tray", "stationery-heavyweight", "High", "Multipurpose Tray", "Heavy Paper", "Best"},
        {"LARGECAPACITY", "labels", "normal", "High Capacity Feeder", "Labels", "Normal"},
        // A value no item offers leaves the rows as they were; a quality not offered selects Normal.
        {"no-such-tray", "no-such-media", "Photo", "High Capacity Feeder", "Labels", "Normal"},
    };
    for (const Row &r : rows) {
        info->setFeedFromSlot(QString::fromLatin1(r.feed));
        info->setMediaType(QString::fromLatin1(r.media));
        info->setQuality(QString::fromLatin1(r.quality));
        EXPECT_EQ(feed()->titleOfSelectedItem(), QString::fromLatin1(r.shownFeed)) << r.feed;
        EXPECT_EQ(media()->titleOfSelectedItem(), QString::fromLatin1(r.shownMedia)) << r.media;
        EXPECT_EQ(quality()->titleOfSelectedItem(), QString::fromLatin1(r.shownQuality)) << r.quality;
    }
}

TEST_F(MediaQuality, TranslatedPPDShowsItsOwnNamesAndHidesWhatItLacks)
{
    show("fendrel_kyocera_de");
    // Names no table knows come from the PPD's (German) texts.
    EXPECT_EQ(titles(feed()).mid(0, 3), (QStringList{"Any Tray", "Kassette 1", "Kassette 2"}));
    EXPECT_TRUE(titles(media()).contains(QStringLiteral("Normalpapier")));
    EXPECT_EQ(pane->mediaTypeViewController()->mediaTypeTitleTextView()->text(), QStringLiteral("Media Type:"));
    // No qualities: the row and the separator of the last row shown go.
    EXPECT_FALSE(rowShown(pane->qualityViewController()));
    EXPECT_FALSE(separatorShown(pane->mediaTypeViewController()));
    EXPECT_TRUE(separatorShown(pane->feedFromViewController()));
    // Nothing stored: the first feed; the media type this PPD uses by default ("PrnDef").
    EXPECT_EQ(JWMediaChoiceRowController::keywordOfItem(media()->selectedItem()), QStringLiteral("PrnDef"));
    EXPECT_EQ(pane->summaryForOptions(), QStringLiteral("Feed: Any Tray • Media Type: %1").arg(media()->titleOfSelectedItem()))
        << qPrintable(pane->summaryForOptions());

    // "Auto" is this PPD's automatic tray: no "any" item.
    ASSERT_TRUE(useQueue(info, "fendrel_ricoh_pdf"));
    EXPECT_FALSE(titles(feed()).contains(QStringLiteral("Any Tray")));
    EXPECT_EQ(feed()->titleOfSelectedItem(), QStringLiteral("Automatically Select"));
    EXPECT_EQ(pane->mediaTypeViewController()->mediaTypeTitleTextView()->text(), QStringLiteral("Media Type:"));
    EXPECT_FALSE(rowShown(pane->qualityViewController()));
}

TEST_F(MediaQuality, OnlyPaperTitlesTheRowPaperTypeUntilThePrinterOffersMore)
{
    show("fendrel_finishing");
    auto paperOnly = wrap("fendrel_mono", info);
    ASSERT_TRUE(paperOnly);
    paperOnly->setMediaTypeChoices({{"stationery", "Plain"}, {"PhotographicGlossy", "Glossy"}});
    info->setCurrentPrinter(paperOnly);
    EXPECT_EQ(pane->mediaTypeViewController()->mediaTypeTitleTextView()->text(), QStringLiteral("Paper Type:"));
    EXPECT_TRUE(pane->summaryForOptions().contains(QStringLiteral("Media Type: Plain Paper")));
    ASSERT_TRUE(useQueue(info, "fendrel_finishing"));
    EXPECT_EQ(pane->mediaTypeViewController()->mediaTypeTitleTextView()->text(), QStringLiteral("Media Type:"));
}

TEST_F(MediaQuality, ReleasedPaneLeavesNoObserverBehind)
{
    auto printer = useQueue(info, "fendrel_finishing");
    ASSERT_TRUE(printer);
    const QStringList infoKeys = {"currentPrinter", "feedFromSlot", "mediaType", "quality"};
    const QStringList printerKeys = {"feedFromChoices", "mediaTypeChoices", "qualityChoices", "localizableStringsDict"};
    QMap<QString, int> before;
    for (const QString &k : infoKeys)
        before[k] = info->observerCountForKey(k);
    for (const QString &k : printerKeys)
        before[k] = printer->observerCountForKey(k);
    pane->setPrintInfo(info);
    EXPECT_GT(info->observerCountForKey(QStringLiteral("currentPrinter")), before["currentPrinter"]);
    EXPECT_GT(printer->observerCountForKey(QStringLiteral("feedFromChoices")), before["feedFromChoices"]);
    pane.reset();
    for (const QString &k : infoKeys)
        EXPECT_EQ(info->observerCountForKey(k), before[k]) << qPrintable(k);
    for (const QString &k : printerKeys)
        EXPECT_EQ(printer->observerCountForKey(k), before[k]) << qPrintable(k);
    info->setMediaType(QStringLiteral("Labels")); // nobody left to tell
}

TEST_F(MediaQuality, PresetSummaries)
{
    show("fendrel_finishing");
    struct Row {
        QVariantMap preset;
        QString expected; // null: none
    } rows[] = {
        {{{"cupsPrintQuality", "High"}}, "Media & Quality: Quality: Best"},
        {{{"InputSlot", "ByPassTray"}, {"MediaType", "photographic-glossy"}, {"cupsPrintQuality", "Draft"}},
         "Media & Quality: Feed: Multipurpose Tray • Media Type: Glossy Photo Paper • Quality: Draft"},
        {{{"Duplex", "DuplexNoTumble"}}, QString()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(pane->presetSummaryForMediaQualityOptions(r.preset), r.expected);
}

} // namespace
