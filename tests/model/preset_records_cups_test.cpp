// Presets through the real preset preference store, on queues of the private scheduler: made from
// the print info, stored, listed, read back by another process, applied, cleared and removed;
// what a record never holds; the older list of names; the names the built-in records keep; the
// last used settings and preset.
#include "preset_test_support.h"

#include "model/JWPresetsController.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWStore.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using fendrel::test::PrintSystem;
using namespace preset_test;

namespace {

const QString kQueue = QString::fromLatin1(kPresetQueue);
const QString kCopies = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kPageRange = QStringLiteral("com.zelto.print.PrintSettings.JWPageRange");

// Gives the raw bytes of the preset preference file below dir, so that a search also finds text
// nested deep inside a value. A file that can't be opened gives an empty array, the same as an
// empty one, so callers must check for that before they conclude that something is absent.
QByteArray presetStoreText(const QString &dir)
{
    JWStore::flush(); // what this process saved, in the file
    QFile f(dir + QStringLiteral("/fendrel/") + kRXBPresetPreferencesStoreName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing preference comes back as an invalid QVariant, which toMap() turns into an empty map.
// In these tests isEmpty() on the result therefore means that no record of that name exists in the
// scope asked for.
QVariantMap recordOf(bool perPrinter, const QString &name, const std::shared_ptr<HXPrintInfo> &info)
{
    return RXBCopyDictionaryPresetPrintingPref(perPrinter, name, info->currentPrinter()->jwPrinter()).toMap();
}

// The fixture's PrivateStores member is built anew for each test and points XDG_CONFIG_HOME at a
// fresh temporary directory, so records left by one test don't reach the next. The queue, by
// contrast, is put up once for the suite.
class PresetRecords : public PresetQueueTest {};

// The user's job as it stands when a preset is saved: options changed since the panel opened,
// and the job's own values and credentials in every form the system keeps them.
void setUpJob(const std::shared_ptr<HXPrintInfo> &info)
{
    info->setNumCopies(3);
    info->setFeedFromSlot(QStringLiteral("Upper"));
    info->setPaperOrientation(kJWLandscape);
    info->setPaperScaling(80);
    info->setJobPIN(QStringLiteral("4711"));
    info->setJobAccountID(QStringLiteral("acct-6502"));
    info->setValueInPrintSettings(QStringLiteral("1-2"), kPageRange);
    // This password sits one level down, inside a nested map, so a filter that looked at values of
    // top-level settings alone would miss it.
    info->setValueInPrintSettings(QVariantMap{{"OwnerPassword", "pdf-secret-1"}}, QStringLiteral("PDF_AUX_DICTIONARY"));
    // The form a PPD custom option value takes, for the JobPass option added to the fixture PPD.
    // Its four digits fit the 4 to 8 that the option's parameter allows, and the store is later
    // searched for 9876 without the prefix.
    info->setValueInPrintSettings(QStringLiteral("Custom.9876"), QStringLiteral("JobPass"));
    info->setValueInPrintSettings(QStringLiteral("pin-2468"), QStringLiteral("cupsJobPassword"));
    info->setValueInPrintSettings(QStringLiteral("JCL-1357"), QStringLiteral("JCLPassword"));
}

} // namespace

// The steps depend on each other: the records and lists are saved and flushed, then read by the
// child process, and removed only after the child has ended.
TEST_F(PresetRecords, RoundTripThroughTheStoreAndAnotherProcess)
{
    // panelPrintInfo takes the opening snapshot before setUpJob changes anything. A preset holds
    // what differs from that snapshot, so with the two calls swapped the records would lack these
    // settings.
    auto info = panelPrintInfo(kQueue);
    // panelPrintInfo leaves the printer alone when the queue can't be wrapped, so a missing queue
    // has to be caught here before presets are stored for the wrong printer.
    ASSERT_EQ(info->currentPrinter()->printerID(), kQueue);
    setUpJob(info);

    auto office = JWPresetObject::initWithPrintInfo(info, "Office", kJWPresetTypeCustomPrinter, kJWPresetBehaviorReplace, true);
    auto everywhere = JWPresetObject::initWithPrintInfo(info, "Everywhere", kJWPresetTypeCustomGlobal,
                                                        kJWPresetBehaviorAdditive, false);
    ASSERT_TRUE(office && everywhere);
    auto controller = info->presetsController();
    // The accessor hands out the controller's own list, so appending changes what the update calls
    // below write.
    controller->customPrinterPresets().append(office);
    controller->customGlobalPresets().append(everywhere);
    // This stores the list that names the presets, which is separate from the records with their
    // settings. The child finds the presets through this list.
    EXPECT_EQ(controller->updateCustomPrinterPresetsPref(), kJWNoErr);
    EXPECT_EQ(controller->updateCustomGlobalPresetsPref(), kJWNoErr);

    // The records: only what changed, page setup included, under the right scope.
    const QVariantMap officeRecord = recordOf(true, "Office", info);
    EXPECT_EQ(officeRecord.value("com.zelto.print.preset.id").toString(), "Office");
    // 0 is the stored form of the replacing behaviour; the additive preset's record holds 1.
    EXPECT_EQ(officeRecord.value("com.zelto.print.preset.behavior").toLongLong(), 0);
    const QVariantMap settings = officeRecord.value("com.zelto.print.preset.settings").toMap();
    EXPECT_EQ(settings.value(kCopies).toLongLong(), 3);
    EXPECT_EQ(settings.value("InputSlot").toString(), "Upper");
    EXPECT_EQ(settings.value("com.zelto.print.preset.Orientation").toInt(), int(kJWLandscape));
    // The scaling is kept as the number that was set, 80 as 80.0, and not as the fraction 0.8.
    EXPECT_DOUBLE_EQ(settings.value("com.zelto.print.preset.Scaling").toDouble(), 80.0);
    EXPECT_FALSE(settings.contains("ColorModel")) << "unchanged since the panel opened";
    EXPECT_TRUE(recordOf(false, "Office", info).isEmpty()) << "a printer's preset is stored for that printer only";
    EXPECT_EQ(recordOf(false, "Everywhere", info).value("com.zelto.print.preset.behavior").toLongLong(), 1);

    // No credential and no part of the job reaches the store, in any form.
    const QByteArray stored = presetStoreText(stores.path());
    // Without this check an unreadable or empty file would let all the searches below succeed.
    ASSERT_FALSE(stored.isEmpty());
    // Values and key names are mixed here, and the search is case-sensitive. JobPass also catches
    // cupsJobPassword, which contains it, while job-password needs an entry of its own.
    for (const char *secret : {"4711", "acct-6502", "pdf-secret-1", "9876", "pin-2468", "JCL-1357", "JobPass",
                               "JWPageRange", "job-password", "job-account-id"})
        EXPECT_FALSE(stored.contains(secret)) << secret;

    // Another process reads the lists and the settings back and applies them.
    QProcess child;
    // The copied environment carries the XDG_CONFIG_HOME set by this test's PrivateStores, which
    // leads the child to the same store. presetStoreText has already flushed it, so the file is
    // complete before the child starts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENDREL_PRESET_CHILD", "1");
    child.setProcessEnvironment(env);
    // The child is this same test program. Its test carries the DISABLED_ prefix to stay out of
    // ordinary runs, hence the first flag; the filter keeps the child from running this test again
    // and starting children of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=PresetRecordsChild.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray report = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << report.toStdString();
    // Exit code 0 isn't enough: GoogleTest also returns it when the test was skipped or the filter
    // matched nothing. This line of the report shows that one test ran and passed.
    EXPECT_TRUE(report.contains("[  PASSED  ] 1 test.")) << report.toStdString();

    // Apply and clear the additive one on a fresh job, then remove both records.
    auto job = panelPrintInfo(kQueue);
    // Made by name on a fresh job, so the values applied below don't come from the print info the
    // preset was saved from.
    auto again = JWPresetObject::initWithPresetName("Everywhere", kJWPresetTypeCustomGlobal, kJWPresetBehaviorAdditive,
                                                    nullptr, false);
    job->setValueInPrintSettings(QStringLiteral("3-4"), kPageRange);
    again->applyToPrintInfo(job);
    EXPECT_EQ(job->numCopies(), 3);
    EXPECT_EQ(job->feedFromSlot(), "Upper");
    EXPECT_EQ(job->paperOrientation(), kJWLandscape);
    job->setAppliedPresetsList(QList<std::shared_ptr<JWPresetObject>>{again});
    again->clearFromPrintInfo(job);
    EXPECT_EQ(job->numCopies(), 1);
    // The slot the job falls back to is decided by the installed PPD, so the test just asks that
    // it is no longer the preset's.
    EXPECT_NE(job->feedFromSlot(), "Upper");
    EXPECT_EQ(job->paperOrientation(), kJWPortrait);
    EXPECT_EQ(settingsOf(job).value(kPageRange).toString(), "3-4") << "the job's page range stays";

    // A record for all printers of the same name survives the removal of the printer's one.
    auto sameName = JWPresetObject::initWithPrintInfo(info, "Office", kJWPresetTypeCustomGlobal, kJWPresetBehaviorReplace, false);
    ASSERT_TRUE(sameName);
    // No list update has run for this preset, so its record was written when it was made from the
    // print info.
    ASSERT_FALSE(recordOf(false, "Office", info).isEmpty());
    office->removeFromPrefs();
    EXPECT_TRUE(recordOf(true, "Office", info).isEmpty());
    EXPECT_FALSE(recordOf(false, "Office", info).isEmpty());
    everywhere->removeFromPrefs();
    EXPECT_TRUE(recordOf(false, "Everywhere", info).isEmpty());

    controller->customPrinterPresets().clear();
    EXPECT_EQ(controller->updateCustomPrinterPresetsPref(), kJWNoErr);
    // isValid() tells a deleted preference from one that holds an empty list, which would still be
    // a valid QVariant.
    EXPECT_FALSE(RXBCopyArrayPresetPrintingPref(true, kJWCustomPresetsInfoPref, info->currentPrinter()->jwPrinter()).isValid())
        << "an empty list deletes its preference";
    info->cleanPrintInfoDictionary();
}

// Run by the test above in a process of its own, on the stores it left.
TEST(PresetRecordsChild, DISABLED_ReadsWhatAnotherProcessStored)
{
    // Someone may run the disabled tests directly, without the store the parent prepares; the test
    // then skips instead of failing.
    if (qgetenv("FENDREL_PRESET_CHILD") != "1")
        GTEST_SKIP() << "runs only as the child of RoundTripThroughTheStoreAndAnotherProcess";
    // This is a plain TEST that does its own set-up. With the PresetQueueTest fixture,
    // PrivateStores would switch to a new empty store, and the suite's teardown would remove the
    // queue the parent still needs.
    fendrel::test::ensureApp();
    ASSERT_TRUE(PrintSystem::use());
    auto info = panelPrintInfo(kQueue);
    auto controller = info->presetsController();
    const JWPresetList mine = controller->customPrinterPresets();
    ASSERT_EQ(namesOf(mine), QStringList{"Office"});
    EXPECT_EQ(mine[0]->presetType(), kJWPresetTypeCustomPrinter);
    EXPECT_EQ(mine[0]->presetBehavior(), kJWPresetBehaviorReplace);
    ASSERT_EQ(namesOf(controller->customGlobalPresetsWithBehavior(kJWPresetBehaviorAdditive)), QStringList{"Everywhere"});
    EXPECT_TRUE(controller->customGlobalPresetsWithBehavior(kJWPresetBehaviorReplace).isEmpty());

    const auto settings = mine[0]->loadPresetPrintSettingsDict();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value(kCopies).toLongLong(), 3);

    // A range other than the 1-2 in force when the preset was saved: 1-2 afterwards would mean the
    // record carried the range, and no value that replacing wiped it.
    info->setValueInPrintSettings(QStringLiteral("5-6"), kPageRange);
    mine[0]->applyToPrintInfo(info);
    EXPECT_EQ(info->numCopies(), 3);
    EXPECT_EQ(info->feedFromSlot(), "Upper");
    EXPECT_EQ(info->paperOrientation(), kJWLandscape);
    EXPECT_DOUBLE_EQ(info->paperScaling(), 80.0);
    EXPECT_EQ(settingsOf(info).value(kPageRange).toString(), "5-6") << "a replacing preset keeps the job's page range";
    info->cleanPrintInfoDictionary();
}

TEST_F(PresetRecords, OlderListOfNamesIsMovedOnce)
{
    auto info = panelPrintInfo(kQueue);
    JWPrinter jw = info->currentPrinter()->jwPrinter();
    // The older lists have to be in the store before the controller is first asked for its
    // presets, because that reading moves them to the new form.
    ASSERT_EQ(RXBSetPresetPrintingPref(false, kJWCustomPresetNamesPref, QVariantList{"Zeta", "alpha"}, nullptr), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(true, kJWCustomPresetNamesPref, QVariantList{"Mono Draft"}, jw), kJWNoErr);

    auto controller = info->presetsController();
    // The moved names are sorted without regard to case. By character code Z comes before a, and
    // Zeta would stay first.
    EXPECT_EQ(namesOf(controller->customGlobalPresets()), (QStringList{"alpha", "Zeta"}));
    EXPECT_EQ(namesOf(controller->customPrinterPresets()), QStringList{"Mono Draft"});
    for (const auto &p : controller->customGlobalPresets() + controller->customPrinterPresets())
        EXPECT_EQ(p->presetBehavior(), kJWPresetBehaviorReplace);
    // The older list held names alone, so the moved entries get behaviour 0, replacing. The
    // comparison covers the order too: the sorted order is what gets stored.
    const QVariantList expected{QVariantMap{{"PresetName", "alpha"}, {"PresetBehavior", 0}},
                                QVariantMap{{"PresetName", "Zeta"}, {"PresetBehavior", 0}}};
    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(false, kJWCustomPresetsInfoPref, nullptr).toList(), expected);
    EXPECT_FALSE(RXBCopyArrayPresetPrintingPref(false, kJWCustomPresetNamesPref, nullptr).isValid());
    EXPECT_FALSE(RXBCopyArrayPresetPrintingPref(true, kJWCustomPresetNamesPref, jw).isValid());
    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(true, kJWCustomPresetsInfoPref, jw).toList().size(), 1);

    // Once the new list exists, an older one is neither read nor touched.
    ASSERT_EQ(RXBSetPresetPrintingPref(false, kJWCustomPresetNamesPref, QVariantList{"Stale"}, nullptr), kJWNoErr);
    // The controller already holds its lists, so without this explicit load the next check would
    // just see the names from before Stale was written.
    controller->loadCustomGlobalPresets();
    EXPECT_EQ(namesOf(controller->customGlobalPresets()), (QStringList{"alpha", "Zeta"}));
    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(false, kJWCustomPresetNamesPref, nullptr).toList(), QVariantList{"Stale"});
    info->cleanPrintInfoDictionary();
}

TEST_F(PresetRecords, BuiltInNamesStayTheBuiltInRecords)
{
    struct Name {
        const char *text;
        bool reserved;
    };
    // Case and surrounding blanks are ignored, but the whole name has to match: " Last Used
    // Settings " is reserved, while "My Default Settings", which merely contains a reserved name,
    // is free.
    for (const Name &n : {Name{"Default Settings", true}, Name{"default settings", true}, Name{" Last Used Settings ", true},
                          Name{"vendorDefaultSettings", true}, Name{"Defaults", false}, Name{"My Default Settings", false}})
        EXPECT_EQ(JWPresetObject::isReservedPresetName(n.text), n.reserved) << n.text;

    auto info = panelPrintInfo(kQueue);
    EXPECT_EQ(JWPresetObject::initWithPrintInfo(info, "Default Settings", kJWPresetTypeCustomGlobal,
                                                kJWPresetBehaviorReplace, true), nullptr);
    EXPECT_EQ(JWPresetObject::initWithPrintInfo(info, "last used settings", kJWPresetTypeCustomPrinter,
                                                kJWPresetBehaviorReplace, true), nullptr);
    auto mine = JWPresetObject::initWithPrintInfo(info, "Mine", kJWPresetTypeCustomGlobal, kJWPresetBehaviorReplace, true);
    ASSERT_TRUE(mine);
    // A refused rename returns false and leaves the preset with its former name.
    EXPECT_FALSE(mine->setPresetName("vendorDefaultSettings"));
    EXPECT_EQ(mine->presetName(), "Mine");

    // Without a user's preset of the name, the built-in records are written as ever ...
    auto controller = info->presetsController();
    ASSERT_TRUE(controller->defaultSettingsPreset());
    // The store began empty and the test saved nothing under this name, so the record comes from
    // the model itself.
    EXPECT_FALSE(recordOf(false, "Default Settings", info).isEmpty());
    EXPECT_TRUE(controller->defaultSettingsPreset()->isCurrent());
    info->cleanPrintInfoDictionary();

    // ... but a user's preset that an older version let take the name keeps its record.
    const QVariantMap users{{"com.zelto.print.preset.id", "Last Used Settings"},
                            {"com.zelto.print.preset.behavior", 0},
                            {"com.zelto.print.preset.settings", QVariantMap{{"InputSlot", "Manual"}}}};
    // Both halves of a user's preset, the record and the list entry naming it, are written by
    // hand, since initWithPrintInfo refuses a reserved name.
    ASSERT_EQ(RXBSetPresetPrintingPref(false, "Last Used Settings", users, nullptr), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(false, kJWCustomPresetsInfoPref,
                                       QVariantList{QVariantMap{{"PresetName", "Last Used Settings"}, {"PresetBehavior", 0}}},
                                       nullptr),
              kJWNoErr);
    // A new print info brings a controller that meets the store as it is now; the one above was
    // already in use before these entries were written.
    auto job = panelPrintInfo(kQueue);
    job->setNumCopies(7);
    auto lastUsed = job->presetsController()->lastUsedSettingsPreset();
    ASSERT_TRUE(lastUsed);
    job->presetsController()->updateLastUsedSettingsPreset();
    // The whole record is compared: the Manual slot must still be there, and the job's 7 copies
    // must not have been added. The same holds after the removal below.
    EXPECT_EQ(recordOf(false, "Last Used Settings", job), users);
    lastUsed->removeFromPrefs();
    EXPECT_EQ(recordOf(false, "Last Used Settings", job), users);
    EXPECT_EQ(lastUsed->loadPresetPrintSettingsDict()->value(kCopies).toLongLong(), 7)
        << "the built-in preset keeps its own settings";
    job->cleanPrintInfoDictionary();
}

TEST_F(PresetRecords, LastUsedSettingsAndPreset)
{
    auto info = panelPrintInfo(kQueue);
    JWPrinter jw = info->currentPrinter()->jwPrinter();
    auto controller = info->presetsController();
    // With an empty store, type 0 and a null name stand for no preset used so far.
    EXPECT_EQ(controller->lastUsedPresetType(), 0);
    EXPECT_TRUE(controller->lastUsedPresetName().isNull());

    // Only the settings for all printers exist: they are used (without what presets never hold).
    ASSERT_EQ(RXBSetPresetPrintingPref(false, kJWLastUsedSettingsPref,
                                       QVariantMap{{"InputSlot", "Lower"}, {"job-password", "1111"}}, nullptr),
              kJWNoErr);
    auto lastUsed = controller->lastUsedSettingsPreset();
    ASSERT_TRUE(lastUsed);
    EXPECT_EQ(lastUsed->presetType(), kJWPresetTypeLastUsedSettings);
    EXPECT_FALSE(lastUsed->isCurrent());
    // The exact comparison shows that job-password is dropped on reading as well, so a password
    // already in the store doesn't get into a preset's settings.
    EXPECT_EQ(*lastUsed->loadPresetPrintSettingsDict(), (QVariantMap{{"InputSlot", "Lower"}}));
    EXPECT_EQ(controller->lastUsedSettingsPreset(), lastUsed) << "made once";

    // Printing records the job's changes for the printer, and the preset used.
    setUpJob(info);
    controller->updateLastUsedSettingsPreset();
    // Here the settings lie directly in the stored map, not under a settings key as in a custom
    // preset's record.
    const QVariantMap stored = RXBCopyDictionaryPresetPrintingPref(true, kJWLastUsedSettingsPref, jw).toMap();
    EXPECT_EQ(stored.value(kCopies).toLongLong(), 3);
    EXPECT_EQ(stored.value("InputSlot").toString(), "Upper");
    for (const char *key : {"job-password", "job-account-id", "JobPass", "cupsJobPassword", "JCLPassword",
                            "PDF_AUX_DICTIONARY", "com.zelto.print.PrintSettings.JWPageRange"})
        EXPECT_FALSE(stored.contains(key)) << key;
    EXPECT_EQ(controller->lastUsedSettingsPreset(), lastUsed) << "the cached preset stays";

    // This store has no record called Office; remembering the last used preset takes just its name
    // and type.
    auto preset = JWPresetObject::initWithPresetName("Office", kJWPresetTypeCustomPrinter, 0, nullptr, false);
    controller->updateLastUsedPreset(preset);
    EXPECT_EQ(controller->lastUsedPresetName(), "Office");
    EXPECT_EQ(controller->lastUsedPresetType(), kJWPresetTypeCustomPrinter);

    // A fresh panel on the printer prefers the printer's own last used settings.
    auto next = panelPrintInfo(kQueue);
    // The settings written by hand for all printers hold a slot but no copies, so the 3 comes from
    // what was recorded for this printer.
    EXPECT_EQ(next->presetsController()->lastUsedSettingsPreset()->loadPresetPrintSettingsDict()->value(kCopies).toLongLong(), 3);
    info->cleanPrintInfoDictionary();
    next->cleanPrintInfoDictionary();
}
