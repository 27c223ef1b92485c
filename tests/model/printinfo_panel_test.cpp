// The panel's entries in the print info: panes opened, presets, option flags, destination, the
// announcement of all option keys, the clean-up at the end of the panel and the diagnostics.
#include "printinfo_test_support.h"

#include "model/JWPrintInfoTypes.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QSet>

using namespace printinfo_test;

namespace {

// A preset with just the two members the print info's preset templates ask for. By the
// expectations below, type 5 marks a job preset whose name goes into the print settings, while
// type 3 stays out of them.
struct TestPreset : HXObject {
    TestPreset(int64_t type, QString name) : type(type), name(std::move(name)) {}
    int64_t presetType() const { return type; }
    QString presetName() const { return name; }
    int64_t type;
    QString name;
};

// The print info keeps the controller it creates, so the controller holds the print info weakly.
// Two shared pointers would keep each other alive.
struct TestPresetsController : HXObject {
    explicit TestPresetsController(const std::shared_ptr<HXPrintInfo> &info) : printInfo(info) {}
    std::weak_ptr<HXPrintInfo> printInfo;
};

// The keys that belong to the toolkit's own part of the dictionary.
const QSet<QString> kToolkitKeys{HXPrintAllPages, HXPrintFirstPage, HXPrintLastPage, HXPrintCopies,
                                 HXPrintSelectionOnly};

// Taking out the toolkit's keys leaves what the panel and the print info themselves have stored,
// which lets the clean-up test compare one exact set.
QSet<QString> panelKeys(const HXPrintInfo &info)
{
    QSet<QString> keys;
    for (const QString &k : info.dictionaryKeys())
        if (!kToolkitKeys.contains(k))
            keys.insert(k);
    return keys;
}

TEST(DisclosedPrinterOptions, EachWholeTitleIsRecordedOnceAndEveryCallAnnounces)
{
    const struct {
        QStringList titles;
        QString list;
    } cases[] = {
        {{"Layout", "Paper Handling", "Layout"}, "Layout, Paper Handling"},
        // A title that is part of another is a title of its own.
        {{"Layout Options", "Layout"}, "Layout Options, Layout"},
        {{"Paper Handling", "Paper"}, "Paper Handling, Paper"},
        {{"Watermark", "Watermark", "Watermark"}, "Watermark"},
    };
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        Recorder recorder(*info);
        for (const QString &t : c.titles)
            info->setDisclosedPrinterOptions(t);
        EXPECT_EQ(info->disclosedPrinterOptions(), c.list);
        // Recording and announcing are counted apart: Layout, Paper Handling, Layout makes three
        // calls and three announcements but two recorded titles. A repeated title therefore still
        // notifies observers.
        EXPECT_EQ(recorder.announced().count("disclosedPrinterOptions"), c.titles.size());
    }
}

TEST(AppliedPresetsList, JobPresetNamesFollowTheListIntoThePrintSettings)
{
    auto info = HXPrintInfo::create();
    auto photo = std::make_shared<TestPreset>(5, "Photo");
    auto mine = std::make_shared<TestPreset>(3, "Mine");
    auto draft = std::make_shared<TestPreset>(5, "Draft");
    Recorder recorder(*info);

    // The list entry keeps all three presets in order. The print settings get only the names of
    // type 5, so Photo and Draft go in and Mine is left out.
    info->setAppliedPresetsList(QList<std::shared_ptr<TestPreset>>{photo, mine, draft});
    EXPECT_EQ(settingAt(*info, kJWAppliedIPPPresetsListKey), (QStringList{"Photo", "Draft"}));
    EXPECT_EQ(info->appliedPresetsList<TestPreset>(), (QList<std::shared_ptr<TestPreset>>{photo, mine, draft}));
    EXPECT_EQ(recorder.announced(), QStringList{"appliedPresetsList"});

    recorder.clear();
    info->setAppliedPresetsList(info->appliedPresetsList<TestPreset>());
    EXPECT_TRUE(recorder.announced().isEmpty()) << "the stored list again";

    // No job preset left: the job must not name presets that are no longer applied.
    info->setAppliedPresetsList(QList<std::shared_ptr<TestPreset>>{mine});
    EXPECT_FALSE(settingAt(*info, kJWAppliedIPPPresetsListKey).isValid());
    EXPECT_EQ(recorder.announced(), QStringList{"appliedPresetsList"});

    // Puts both entries back, since the previous step had already removed the names and clearing
    // would otherwise have nothing to prove for them.
    info->setAppliedPresetsList(QList<std::shared_ptr<TestPreset>>{photo});
    info->clearAppliedPresetsList();
    // Looks at the raw dictionary before the getter is called, because the getter itself stores a
    // new list and would make the entry valid again.
    EXPECT_FALSE(info->dictionaryValue(kJWAppliedPresetsListKey).isValid());
    EXPECT_FALSE(settingAt(*info, kJWAppliedIPPPresetsListKey).isValid());
    EXPECT_TRUE(info->appliedPresetsList<TestPreset>().isEmpty());
    EXPECT_TRUE(info->dictionaryValue(kJWAppliedPresetsListKey).isValid()) << "the read stores a new list";
}

TEST(PresetEntries, PresetComparesByIdentityAndTheControllerIsMadeOnce)
{
    auto info = HXPrintInfo::create();
    auto preset = std::make_shared<TestPreset>(4, "Everyday");
    Recorder recorder(*info);
    info->setPresetObject(preset);
    info->setPresetObject(preset);
    // Equal type and name do not make the same preset: this new object is announced, while the
    // repeated call before it is not, which gives two announcements for three calls.
    info->setPresetObject(std::make_shared<TestPreset>(4, "Everyday"));
    EXPECT_EQ(recorder.announced().count("presetObject"), 2);
    info->setPresetObject(nullptr);
    EXPECT_EQ(info->presetObject<TestPreset>(), nullptr);
    EXPECT_FALSE(info->dictionaryValue(kJWPesetKey).isValid());

    auto controller = info->presetsController<TestPresetsController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->printInfo.lock(), info);
    EXPECT_EQ(info->presetsController<TestPresetsController>(), controller);
}

TEST(PanelEntries, EntriesStoredWithoutAnnouncement)
{
    auto info = HXPrintInfo::create();
    auto snapshot = info->copy();
    auto host = std::make_shared<HXObject>();
    Recorder recorder(*info);
    info->setOrigPrintInfo(snapshot);
    info->setRemotePDEHost(host);
    info->setPanelOptionFlags(0x3);
    info->setSavedColorModel("RGB");
    // Type, format and location go in through one call that announces nothing, unlike the separate
    // destination setters, each of which announces its own key.
    info->setDestinationInfo(kJWDestinationFile, kJWDestinationFormatPostScript, QUrl());
    EXPECT_TRUE(recorder.announced().isEmpty());
    EXPECT_EQ(info->origPrintInfo(), snapshot);
    EXPECT_EQ(info->remotePDEHost<HXObject>(), host);
    EXPECT_EQ(info->destinationType(), uint16_t(kJWDestinationFile));
    EXPECT_EQ(info->destinationFormat(), "application/postscript");
    EXPECT_FALSE(info->dictionaryValue(kJWDestinationTypeKey).isValid()) << "the session keeps it";
}

TEST(PanelEntries, ShowingFollowsTheOptionFlags)
{
    // Each single page flag shows exactly its own section, the page attributes flag shows all
    // three, and the flags for copies, page range and selection show none of them.
    const struct {
        uint32_t flags;
        bool paper, orientation, scale;
    } cases[] = {
        {0, false, false, false},
        {kJWPanelOptionPaperSize, true, false, false},
        {kJWPanelOptionOrientation, false, true, false},
        {kJWPanelOptionScale, false, false, true},
        {kJWPanelOptionPageAttributes, true, true, true},
        {kJWPanelOptionCopies | kJWPanelOptionPageRange | kJWPanelOptionSelection, false, false, false},
    };
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        info->setPanelOptionFlags(c.flags);
        EXPECT_EQ(info->showingPaperSize(), c.paper) << c.flags;
        EXPECT_EQ(info->showingOrientation(), c.orientation) << c.flags;
        EXPECT_EQ(info->showingScale(), c.scale) << c.flags;
    }
}

TEST(PanelEntries, PageRangesDefaultToAllPagesOfTheCountAndClearingLetsTheDefaultReturn)
{
    auto info = HXPrintInfo::create();
    info->setPageCount(7);
    EXPECT_EQ(info->pageRanges(), (QList<HXRange>{{0, 7}}));
    info->setPageRanges({{2, 3}});
    Recorder recorder(*info);
    // Clearing is silent and drops the stored ranges, so the next read builds the default from the
    // count of that moment: {0, 9} after the change to 9, not {2, 3} and not the earlier {0, 7}.
    info->clearPageRanges();
    EXPECT_TRUE(recorder.announced().isEmpty());
    info->setPageCount(9);
    EXPECT_EQ(info->pageRanges(), (QList<HXRange>{{0, 9}}));
}

TEST(AllKeys, AnnouncesTheOptionKeysInOrder)
{
    auto info = HXPrintInfo::create();
    Recorder recorder(*info);
    info->sendDidChangeValueForAllKeys();
    // Order and spelling are both compared. lamintateFinishing is the key the setter announces as
    // well, so changing the letters in one place only would cut observers off.
    const QStringList expected{
        "numCopies", "duplexMode", "colorModel", "paperSizeObject", "paperOrientation", "paperScaling",
        "mediaType", "feedFromSlot", "quality", "nUpRowsColumns", "nUpLayoutDirection", "pageBorderType",
        "bookletStyle", "flipHorizontal", "collatePages", "pagesToPrint", "pageOrder", "scaleToFitPaperSize",
        "destinationPaperSize", "usingSuggestedPaper", "scaleDownOnly", "watermarkLocation",
        "watermarkJustification", "watermarkText", "faxRecipientList", "faxDialingPrefix", "faxUseCoverPage",
        "faxCoverPageSubject", "faxCoverPageMessage", "finishingOptionSelection", "finishingTemplate",
        "stapleFinishing", "punchFinishing", "foldFinishing", "lamintateFinishing", "coatFinishing",
        "trimFinishing", "outputBin", "pageStackOrder", "jobPIN", "jobAccountID"};
    EXPECT_EQ(recorder.announced(), expected);
    // No value has changed, so the announcements go out without a settings or page format
    // notification.
    EXPECT_EQ(recorder.totalPosts(), 0);
}

TEST(CleanUp, LeavesOnlyThePageRangesAndTheOpenedPanes)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    info->setPresetObject(std::make_shared<TestPreset>(4, "A"));
    info->setSavedColorModel("RGB");
    info->setPageCount(3);
    info->setPageRanges({{0, 3}});
    info->setUsingSuggestedPaper(true);
    info->setDestinationType(kJWDestinationFile);
    info->setDestinationFormat(kJWDestinationFormatPostScript);
    info->setDestinationURL(QUrl::fromLocalFile("/tmp/a.ps"));
    info->setDismissalAction("Save");
    info->setHidesFileExtension(true);
    info->setDavrelTagNames({"t"});
    info->setPanelOptionFlags(0x8C);
    info->setOrigPrintInfo(info->copy());
    info->setAppliedPresetsList(QList<std::shared_ptr<TestPreset>>{std::make_shared<TestPreset>(5, "J")});
    // Called for its side effect, like printButtonEnabled below: both getters store what they
    // answer and so add an entry for the clean-up to remove.
    info->presetsController<TestPresetsController>();
    info->setPrintButtonTitle("Go");
    info->printButtonEnabled();
    info->setRemotePDEHost(std::make_shared<HXObject>());
    info->setDisclosedPrinterOptions("Layout");
    // Entries the printer and paper objects keep, and one older versions left behind.
    for (const QString &key : {kJWPaperSizeKey, kJWDestinationPaperKey, kJWSuggestedPaperKey, kJWPageFormatPrinterKey})
        info->setDictionaryObject(key, std::make_shared<HXObject>());
    info->setDictionaryValue(kJWFinishingOptionSelectionKey, 1);
    // HXPrintProtected is outside kToolkitKeys, so it counts as a panel key here, but the clean-up
    // must keep it.
    info->setDictionaryValue(HXPrintProtected, true);
    // The exact number guards the set-up: if a setter above stopped storing its entry, the
    // clean-up would have less to remove and could pass without proof. Adding or dropping an entry
    // above changes this number.
    ASSERT_EQ(panelKeys(*info).size(), 26);
    info->updateUsingRemoteObjects();
    ASSERT_TRUE(JWGetUsingRemoteObjects(info->JWPrintSettings()));

    // Taken before the clean-up, because the settings and the copies belong to the job and must
    // come through unchanged.
    const JWPrintSettings settingsBefore = info->JWPrintSettings();
    const int copies = info->numCopies();
    info->cleanPrintInfoDictionary();

    EXPECT_EQ(panelKeys(*info), (QSet<QString>{kJWPageRangesKey, kJWDisclosedPrinterOptionsKey, HXPrintProtected}));
    EXPECT_EQ(info->currentPrinterApprover(), nullptr);
    EXPECT_EQ(info->JWPrintSettings(), settingsBefore);
    EXPECT_EQ(info->numCopies(), copies);
    EXPECT_EQ(info->destinationType(), uint16_t(kJWDestinationFile)) << "the session is the job's";
    // Remote objects are switched off on the session, the settings and the page format alike; the
    // check before the clean-up looked only at the settings.
    for (JWTypeRef object : {JWTypeRef(info->JWPrintSession()), JWTypeRef(info->JWPrintSettings()),
                             JWTypeRef(info->JWPageFormat())})
        EXPECT_FALSE(JWGetUsingRemoteObjects(object));
}

TEST(RemoteObjects, FollowTheKindOfTheCurrentPrinter)
{
    auto info = HXPrintInfo::create();
    info->updateUsingRemoteObjects();
    EXPECT_TRUE(JWGetUsingRemoteObjects(info->JWPageFormat())) << "no printer: not driverless";
    auto printer = installPrinter(*info);
    // With wiskel set the same call turns the flag off again: it follows the current printer and
    // can go both ways.
    printer->wiskel = true;
    info->updateUsingRemoteObjects();
    EXPECT_FALSE(JWGetUsingRemoteObjects(info->JWPrintSession()));
    EXPECT_FALSE(JWGetUsingRemoteObjects(info->JWPageFormat()));
}

// ---- Diagnostics -------------------------------------------------------------------------------

QStringList g_logged;
// Qt takes a plain function as message handler, so the messages go to a global list instead of a
// captured one.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

TEST(Diagnostics, DumpsNeverShowSecrets)
{
    // The dumps are debug messages of this category. Were it off, nothing would be logged and
    // searching for secrets alone would prove nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("fendrel.printing.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    g_logged.clear();

    auto info = HXPrintInfo::create();
    // The snapshot is taken before the values below are set, because the delta reports what
    // differs from it.
    info->setOrigPrintInfo(info->copy());
    info->setJobPIN("864213");
    info->setJobAccountID("acct-9911");
    // The map mixes an ordinary entry with two passwords, to show that hiding works entry by entry
    // and does not drop the whole map.
    info->setValueInPrintSettings(QVariantMap{{"Author", "Kim"}, {"kDVPDFContextUserPassword", "open-s3same"},
                                              {"kDVPDFContextOwnerPassword", "owner-s3same"}},
                                  "PDF_AUX_DICTIONARY");
    info->setDictionaryValue("JWPrintingSavedJobPIN", "864213");
    info->setNumCopies(2);

    info->JWLogPrintSettings();
    info->JWLogPageFormat();
    info->JWLogGetPrintSettingsValue(kJWJobPasswordKey);
    info->JWLogGetPrintSettingsValue(kJWJobAccountIDKey);
    info->JWLogGetPrintSettingsValue("PDF_AUX_DICTIONARY");
    HXPrintInfo::JWLogGetPrintInfoValue(*info, "JWPrintingSavedJobPIN");
    const QVariantMap delta = info->JWLogHXPrintInfoDeltas(*info);

    // The handler and the rules are put back before the first check, and no ASSERT above can skip
    // this.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const QString all = g_logged.join('\n');
    EXPECT_TRUE(all.contains("PrintSettings: ")) << all.toStdString();
    EXPECT_TRUE(all.contains("PageFormat: "));
    EXPECT_TRUE(all.contains(": delta: "));
    EXPECT_TRUE(all.contains("Kim")) << "ordinary values are shown";
    for (const char *secret : {"864213", "acct-9911", "open-s3same", "owner-s3same"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;

    // The delta itself is for the caller: the changed settings with their values.
    EXPECT_EQ(delta.value(kJWJobPasswordKey), "864213");
    EXPECT_EQ(delta.value(kJWPrintSettingsCopiesKey), 2);
    EXPECT_FALSE(delta.contains(kJWPrintSettingsCollateKey)) << "unchanged since the snapshot";
}

} // namespace
