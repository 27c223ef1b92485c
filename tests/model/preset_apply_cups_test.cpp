// Applying and clearing presets on print infos over real PPD queues: what a replacing preset
// undoes and what it leaves (the job's own values), page setup only where the panel shows it, the
// key table's routes, pass-through and ignored keys, a key whose CRC-32 collides with a table key,
// fax-only keys, the colour model of a monochrome printer, and clearing one of several additive
// presets.
#include "preset_test_support.h"
#include "printinfo_test_support.h"

#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWSession.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <zlib.h>

using fendrel::test::PrintSystem;
using namespace preset_test;

namespace {

const QString kPageRange = QStringLiteral("com.zelto.print.PrintSettings.JWPageRange");

// Builds a preset straight from a settings dictionary, always of the custom global type. The
// behaviour is left to the caller because an additive and a replacing preset act differently on a
// job. The name matters only where several presets are listed together, so it has a default.
std::shared_ptr<JWPresetObject> preset(const QVariantMap &settings, int64_t behavior,
                                       const QString &name = QStringLiteral("P"))
{
    return JWPresetObject::initWithDictionary(settings, name, kJWPresetTypeCustomGlobal, behavior, nullptr, false);
}

// The flags overwrite whatever the panel options were. With the default, page setup counts as
// shown, so presets may change orientation and scaling; a test that wants them hidden passes other
// flags.
std::shared_ptr<HXPrintInfo> jobOn(const char *queue, uint32_t flags = kJWPanelOptionPageAttributes)
{
    auto info = panelPrintInfo(QString::fromLatin1(queue));
    info->setPanelOptionFlags(flags);
    return info;
}

// Each test gets its own stores and its own list of jobs. Members are destroyed in reverse order,
// so the print infos go before the stores declared ahead of them.
class PresetApply : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(PrintSystem::use());
    }
    void TearDown() override
    {
        // Runs while the stores and the print infos still exist, since the fixture's members are
        // destroyed only after TearDown. A job made without job() is not in the list and would
        // miss this cleaning.
        for (auto &info : infos)
            info->cleanPrintInfoDictionary();
    }
    std::shared_ptr<HXPrintInfo> job(const char *queue, uint32_t flags = kJWPanelOptionPageAttributes)
    {
        // The list keeps a second reference, so a job lives until TearDown even when the test's
        // own pointer ends earlier, as with those made inside a loop.
        infos.push_back(jobOn(queue, flags));
        return infos.back();
    }
    PrivateStores stores;
    std::vector<std::shared_ptr<HXPrintInfo>> infos;
};

} // namespace

TEST_F(PresetApply, ReplacingPresetUndoesWhatItDoesNotSetAndKeepsTheJob)
{
    // The job starts with two kinds of values. Copies, slot, orientation and scaling are expected
    // to be reset by the replacing preset, while page range, PIN, account ID and output file name
    // must come through unchanged.
    auto info = job("fendrel_color");
    info->setNumCopies(4);
    info->setFeedFromSlot(QStringLiteral("Upper"));
    info->setPaperOrientation(kJWLandscape);
    info->setPaperScaling(50);
    info->setValueInPrintSettings(QStringLiteral("2-3"), kPageRange);
    info->setJobPIN(QStringLiteral("8080"));
    info->setJobAccountID(QStringLiteral("dept-9"));
    info->setValueInPrintSettings(QStringLiteral("report.pdf"),
                                  QStringLiteral("com.zelto.print.PrintSettings.JWOutputFilename"));
    // This preset is only entered in the list, not applied, so the slot is still "Upper" when the
    // replacing preset arrives. Its purpose is to show that the list is emptied.
    auto additive = preset({{"InputSlot", "Lower"}}, kJWPresetBehaviorAdditive);
    info->setAppliedPresetsList(QList<std::shared_ptr<JWPresetObject>>{additive});

    // Attached after the setters above, so that what it records comes from applying the preset and
    // not from preparing the job.
    printinfo_test::Recorder recorder(*info);
    int reloads = 0;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWPreviewReloadThumbnailNotification, info.get(), [&](const HXNotification &) { ++reloads; });

    // The dictionary names nothing but the colour model, so each other change checked below is the
    // work of the replacing behaviour.
    preset({{"ColorModel", "Gray"}}, kJWPresetBehaviorReplace)->applyToPrintInfo(info);

    EXPECT_EQ(info->colorModel(), "Gray");
    EXPECT_EQ(info->numCopies(), 1) << "copies come back from the snapshot";
    // Only the loss of the job's choice is required. The slot that takes its place is the queue's
    // own matter, so no name is fixed here.
    EXPECT_NE(info->feedFromSlot(), "Upper");
    EXPECT_EQ(info->paperOrientation(), kJWPortrait);
    EXPECT_DOUBLE_EQ(info->paperScaling(), 100.0);
    const QVariantMap settings = settingsOf(info);
    EXPECT_EQ(settings.value(kPageRange).toString(), "2-3");
    EXPECT_EQ(info->jobPIN(), "8080");
    EXPECT_EQ(info->jobAccountID(), "dept-9");
    EXPECT_EQ(settings.value("com.zelto.print.PrintSettings.JWOutputFilename").toString(), "report.pdf");
    // Announcements go beyond the values that differ: jobPIN ends as it began and outputBin was
    // not touched by this test, yet observers must hear of both.
    for (const char *key : {"numCopies", "colorModel", "feedFromSlot", "paperOrientation", "jobPIN", "outputBin"})
        EXPECT_TRUE(recorder.announced().contains(key)) << key;
    // Orientation, scaling and colour all change in one apply, but the preview may be asked to
    // reload only once.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(info->appliedPresetsList().isEmpty());
}

TEST_F(PresetApply, PageSetupOnlyWhereThePanelShowsIt)
{
    const QVariantMap landscape{{"com.zelto.print.preset.Orientation", int(kJWLandscape)},
                                {"com.zelto.print.preset.Scaling", 75.0}};
    // Passing the copies flag alone leaves out the page attributes flag, which is what makes
    // orientation and scaling hidden for this job.
    auto hidden = job("fendrel_color", kJWPanelOptionCopies);
    auto p = preset(landscape, kJWPresetBehaviorAdditive);
    p->applyToPrintInfo(hidden);
    EXPECT_EQ(hidden->paperOrientation(), kJWPortrait);
    EXPECT_DOUBLE_EQ(hidden->paperScaling(), 100.0);
    // The job is turned to landscape by hand so that the clear has something to spoil. Had it
    // stayed portrait, a clear that wrongly reset the orientation would give the same result as
    // one that left it alone.
    hidden->setPaperOrientation(kJWLandscape);
    p->clearFromPrintInfo(hidden);
    EXPECT_EQ(hidden->paperOrientation(), kJWLandscape) << "clearing leaves what the panel hides";

    // The same dictionary on a job whose panel shows page setup takes effect, and clearing it
    // restores portrait and 100 percent.
    auto shown = job("fendrel_color");
    auto q = preset(landscape, kJWPresetBehaviorAdditive);
    q->applyToPrintInfo(shown);
    EXPECT_EQ(shown->paperOrientation(), kJWLandscape);
    EXPECT_DOUBLE_EQ(shown->paperScaling(), 75.0);
    q->clearFromPrintInfo(shown);
    EXPECT_EQ(shown->paperOrientation(), kJWPortrait);
    EXPECT_DOUBLE_EQ(shown->paperScaling(), 100.0);
}

TEST_F(PresetApply, KeysReachTheirPropertyOrTheSettingsUnchanged)
{
    // A key that is not a table key but has the CRC-32 of "ColorModel".
    const QByteArray collider = "Vendor169EYTv";
    // Checks the premise of the collision case further down. 10 is the length of "ColorModel"
    // without its terminating zero; if the two sums differed, that case would prove nothing.
    ASSERT_EQ(crc32(0, reinterpret_cast<const Bytef *>(collider.constData()), uInt(collider.size())),
              crc32(0, reinterpret_cast<const Bytef *>("ColorModel"), 10));

    // One row of the table: before prepares the job and may be null, preset is then applied, and
    // check receives the job together with the settings read after applying.
    struct Case {
        const char *name;
        QVariantMap preset;
        std::function<void(HXPrintInfo &)> before;
        std::function<void(HXPrintInfo &, const QVariantMap &)> check;
    };
    // In the first row the job has 1 row and 3 columns and the preset names only 2 rows, so the
    // result is {2, 3}: the half that the preset leaves out is taken from the job.
    const std::vector<Case> cases = {
        {"rows_keep_columns", {{"com.zelto.print.PrintSettings.JWLayoutRows", 2}},
         [](HXPrintInfo &i) { i.setNUpRowsColumns({1, 3}); },
         [](HXPrintInfo &i, const QVariantMap &) { EXPECT_EQ(i.nUpRowsColumns(), (QList<int64_t>{2, 3})); }},
        {"finishing_switches_to_options", {{"StapleLocation", "SinglePortrait"}}, nullptr,
         [](HXPrintInfo &i, const QVariantMap &) { EXPECT_EQ(i.finishingOptionSelection(), 2); }},
        {"template_switches_to_templates", {{"com.zelto.print.FinishingTemplateUsed", "Staple"}}, nullptr,
         [](HXPrintInfo &i, const QVariantMap &) {
             EXPECT_EQ(i.finishingTemplate(), "Staple");
             // The preset does not mention the selection; naming a template is enough to move it
             // to 1, just as a staple location in the row above moves it to 2.
             EXPECT_EQ(i.finishingOptionSelection(), 1);
         }},
        {"copies_collate_slot", {{"com.zelto.print.PrintSettings.JWCopies", 6},
                                 {"com.zelto.print.PrintSettings.JWCopyCollate", false}, {"InputSlot", "Manual"}},
         nullptr,
         [](HXPrintInfo &i, const QVariantMap &) {
             EXPECT_EQ(i.numCopies(), 6);
             EXPECT_FALSE(i.collatePages());
             EXPECT_EQ(i.feedFromSlot(), "Manual");
         }},
        {"out_of_range_duplexing_ignored", {{"com.zelto.print.PrintSettings.JWDuplexing", 7}}, nullptr,
         [](HXPrintInfo &i, const QVariantMap &s) {
             EXPECT_EQ(i.duplexMode(), 1u);
             // The settings may hold the mode's own value or no entry at all, which toInt() reads
             // as 0. What must not appear is the rejected 7.
             EXPECT_NE(s.value("com.zelto.print.PrintSettings.JWDuplexing").toInt(), 7);
         }},
        {"job_keys_never_applied",
         {{"com.zelto.print.PrintSettings.JWPageRange", "1-1"}, {"job-password", "1"},
          {"com.zelto.print.JobInfo.JWJobName", "Other"}, {"PDF_AUX_DICTIONARY", QVariantMap{{"a", 1}}},
          {"com.zelto.print.preset.ReverseOrient", true}},
         nullptr,
         [](HXPrintInfo &, const QVariantMap &s) {
             // Tests for the key itself and not its value, because a key that arrived with an
             // empty or altered value would be wrong as well.
             for (const char *key : {"com.zelto.print.PrintSettings.JWPageRange", "job-password",
                                     "com.zelto.print.JobInfo.JWJobName", "PDF_AUX_DICTIONARY",
                                     "com.zelto.print.preset.ReverseOrient"})
                 EXPECT_FALSE(s.contains(key)) << key;
         }},
        {"pass_through", {{"com.zelto.print.preset.displayName", "A4"}, {"preset-name", "Photo"},
                          {"DuplexBindingEdge", "Long"}, {"ZL_ColorMatchingMode", "Linked"}},
         nullptr,
         [](HXPrintInfo &, const QVariantMap &s) {
             EXPECT_EQ(s.value("com.zelto.print.preset.displayName").toString(), "A4");
             EXPECT_EQ(s.value("preset-name").toString(), "Photo");
             EXPECT_EQ(s.value("DuplexBindingEdge").toString(), "Long");
             // This key passes only because the session's colour matching mode is not locked; the
             // next row applies the same preset under the lock and expects no entry.
             EXPECT_EQ(s.value("ZL_ColorMatchingMode").toString(), "Linked");
         }},
        {"colour_matching_locked", {{"ZL_ColorMatchingMode", "Linked"}},
         [](HXPrintInfo &i) { JWSessionSetColorMatchingModeLock(i.JWPrintSession(), true); },
         [](HXPrintInfo &, const QVariantMap &s) { EXPECT_FALSE(s.contains("ZL_ColorMatchingMode")); }},
        {"crc_collision_passes_through", {{QString::fromLatin1(collider), "Gray"}}, nullptr,
         [collider](HXPrintInfo &i, const QVariantMap &s) {
             // A lookup that compared checksums alone would take the key for "ColorModel" and turn
             // the job to Gray. The model must stay RGB and the value must be stored under the
             // key's own name.
             EXPECT_EQ(i.colorModel(), "RGB");
             EXPECT_EQ(s.value(QString::fromLatin1(collider)).toString(), "Gray");
         }},
        {"fax_key_dropped_off_fax", {{"phone", "555-0100"}}, nullptr,
         [](HXPrintInfo &, const QVariantMap &s) { EXPECT_FALSE(s.contains("phone")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new job for each row, since the presets are additive and one row's settings would
        // otherwise show up in the next row's check.
        auto info = job("fendrel_color");
        // Calling an empty std::function throws, so rows without preparation are skipped here.
        if (c.before)
            c.before(*info);
        preset(c.preset, kJWPresetBehaviorAdditive)->applyToPrintInfo(info);
        c.check(*info, settingsOf(info));
    }

    // The counterpart of the last row: the same key and value, which the colour queue drops, are
    // kept when the queue is a fax.
    auto fax = job("fendrel_fax");
    preset({{"phone", "555-0100"}}, kJWPresetBehaviorAdditive)->applyToPrintInfo(fax);
    EXPECT_EQ(settingsOf(fax).value("phone").toString(), "555-0100");
}

TEST_F(PresetApply, MonochromePrinterPutsColourAside)
{
    auto info = job("fendrel_mono");
    // Emptied first, so that an "RGB" found afterwards can only have come from applying the
    // preset. The job itself stays Gray, and the requested model is kept to one side.
    info->setSavedColorModel(QString());
    preset({{"ColorModel", "RGB"}}, kJWPresetBehaviorAdditive)->applyToPrintInfo(info);
    EXPECT_EQ(info->colorModel(), "Gray");
    EXPECT_EQ(info->savedColorModel(), "RGB");
}

TEST_F(PresetApply, ClearingOneAdditivePresetLeavesTheLatestOfTheOthersInForce)
{
    // cleared is an index into the applied list, and inForce is the slot expected once that preset
    // is gone.
    struct Case {
        int cleared;
        const char *inForce;
    };
    // A, B and C set the slot to Upper, Lower and Manual in turn. Without C the latest is B, so
    // Lower; without B or A the latest is still C, so Manual.
    for (const Case c : {Case{2, "Lower"}, Case{1, "Manual"}, Case{0, "Manual"}}) {
        SCOPED_TRACE(c.cleared);
        auto info = job("fendrel_color");
        const QList<std::shared_ptr<JWPresetObject>> applied{
            preset({{"InputSlot", "Upper"}, {"com.zelto.print.PrintSettings.JWCopies", 2}}, 1, "A"),
            preset({{"InputSlot", "Lower"}}, 1, "B"),
            preset({{"InputSlot", "Manual"}}, 1, "C"),
        };
        for (const auto &p : applied)
            p->applyToPrintInfo(info);
        // The test records the list itself, in the order of application. That order is what makes
        // one of the remaining presets the latest.
        info->setAppliedPresetsList(applied);
        ASSERT_EQ(info->feedFromSlot(), "Manual");

        // Counting begins after the three presets are applied, so the single update expected below
        // belongs to the clear.
        int updates = 0;
        auto token = HXNotificationCenter::defaultCenter().addObserver(
            kJWPresetPrintOptionsNeedsUpdateNotification, info.get(), [&](const HXNotification &) { ++updates; });
        applied[c.cleared]->clearFromPrintInfo(info);
        EXPECT_EQ(info->feedFromSlot(), c.inForce);
        // Only A sets copies. Clearing B or C must leave 2 standing, while clearing A finds no
        // other preset that sets them and falls back to 1.
        EXPECT_EQ(info->numCopies(), c.cleared == 0 ? 1 : 2);
        EXPECT_EQ(updates, 1);
    }
}
