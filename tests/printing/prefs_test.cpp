// Printing preferences in the user's and the managed scope, preset preferences per printer and for
// all printers, the metric test, and managed printing / print administrator.
#include "printing/JWManagedPrinting.h"
#include "printing/JWPreferences.h"
#include "printing/JWPrinter.h"
#include "printing/JWStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Checks stored preferences by writing values through the setters and reading them back through
// one reader per kind of value. The fixture points two environment variables into a temporary
// folder of its own, so each fixture test starts with empty user and managed stores and leaves the
// account's real settings alone. Managed values can't be set through the library, so the tests
// write that file directly and then look at how it combines with the user's choice. The two tests
// at the end use no fixture; one changes the process-wide default locale and puts it back, the
// other parses scheduler configuration text.
struct PrefsFixture : ::testing::Test {
    QTemporaryDir home;
    QByteArray oldConfig, oldManaged;
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldManaged = qgetenv("FENDREL_MANAGED_DIR");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("FENDREL_MANAGED_DIR", home.filePath(QStringLiteral("managed")).toUtf8());
    }
    // Later tests in the same process read the same variables, so the saved values go back here.
    // The folder itself disappears when the QTemporaryDir member is destroyed after this.
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("FENDREL_MANAGED_DIR", oldManaged);
    }
    // Replaces the whole managed file: opening with WriteOnly truncates it, so a second call
    // leaves nothing of the first. The file is closed on return, which means a reader called next
    // sees all of the text. The path is asked for on each call because it depends on the variables
    // set in SetUp.
    void writeManaged(const QByteArray &json)
    {
        const QString path = JWStore::managedPath(kRXBPreferencesStoreName);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
};

TEST_F(PrefsFixture, UserPreferencesByKind)
{
    const QVariantMap workflow{{QStringLiteral("com.zelto.print.defaultWorkflowTitle"), QStringLiteral("Mail PDF")},
                               {QStringLiteral("com.zelto.print.defaultWorkflowHideExt"), true}};
    // Calls with no scope argument and the one that names kRXBUserPrefs must land in the same
    // place, since the readers below name no scope for either.
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("com.zelto.print.preset.defaultToStandardPreset"), true), kJWNoErr);
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("SavedDuplexState"), 2, kRXBUserPrefs), kJWNoErr);
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("DefaultPaperID"), QStringLiteral("iso_a4_210x297mm")), kJWNoErr);
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("list"), QVariantList{1, QStringLiteral("two")}), kJWNoErr);
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("com.zelto.print.defaultWorkflowDict"), workflow), kJWNoErr);

    // Each reader answers its own kind only.
    struct Case {
        const char *key;
        // An empty column stands for an invalid QVariant, meaning that reader has to report no
        // value. SavedDuplexState, stored as 2, must answer the number reader and give nothing to
        // the boolean and string readers, although 2 could be converted to both.
        QVariant boolean, number, string;
    } cases[] = {
        {"com.zelto.print.preset.defaultToStandardPreset", true, {}, {}},
        {"SavedDuplexState", {}, qlonglong(2), {}},
        {"DefaultPaperID", {}, {}, QStringLiteral("iso_a4_210x297mm")},
        {"missing", {}, {}, {}},
    };
    for (const Case &c : cases) {
        const QString key = QLatin1String(c.key);
        EXPECT_EQ(RXBCopyBooleanPrintingPref(key), c.boolean) << c.key;
        EXPECT_EQ(RXBCopyNumberPrintingPref(key), c.number) << c.key;
        EXPECT_EQ(RXBCopyStringPrintingPref(key), c.string) << c.key;
    }
    EXPECT_EQ(RXBCopyArrayPrintingPref(QStringLiteral("list")), QVariant(QVariantList{1, QStringLiteral("two")}));
    EXPECT_EQ(RXBCopyDictionaryPrintingPref(QStringLiteral("com.zelto.print.defaultWorkflowDict")), QVariant(workflow));
    EXPECT_FALSE(RXBCopyDictionaryPrintingPref(QStringLiteral("list")).isValid());

    // Setting an invalid QVariant is how a key is removed.
    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("com.zelto.print.defaultWorkflowDict"), QVariant()), kJWNoErr);
    EXPECT_FALSE(RXBCopyDictionaryPrintingPref(QStringLiteral("com.zelto.print.defaultWorkflowDict")).isValid());
    EXPECT_TRUE(RXBCopyBooleanPrintingPref(QStringLiteral("com.zelto.print.preset.defaultToStandardPreset")).toBool())
        << "removing one key keeps the others";
    EXPECT_FALSE(RXBCopyBooleanPrintingPref(QStringLiteral("com.zelto.print.preset.defaultToStandardPreset"), kRXBManagedPrefs).isValid())
        << "the user's values are not the managed ones";
}

TEST_F(PrefsFixture, ManagedPreferencesAreReadOnly)
{
    EXPECT_FALSE(ZNWIsPrintingManaged());
    // The second value is the string "true" on purpose: the boolean reader has to accept it and
    // return a real true.
    writeManaged(R"({"AllowLocalPrinters": false, "RequireAdminToPrintLocally": "true"})");
    EXPECT_TRUE(ZNWIsPrintingManaged());
    EXPECT_EQ(RXBCopyBooleanPrintingPref(QStringLiteral("AllowLocalPrinters"), kRXBManagedPrefs), QVariant(false));
    EXPECT_EQ(RXBCopyBooleanPrintingPref(QStringLiteral("RequireAdminToPrintLocally"), kRXBManagedPrefs), QVariant(true));
    // A managed value must not show through when the user's scope is asked, otherwise callers
    // could not tell who made the choice.
    EXPECT_FALSE(RXBCopyBooleanPrintingPref(QStringLiteral("AllowLocalPrinters")).isValid());

    const QString path = JWStore::managedPath(kRXBPreferencesStoreName);
    // The bytes are kept from before the refused write and compared afterwards, so an error code
    // returned after the file had already been changed would still fail.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_EQ(RXBSetPrintingPref(QStringLiteral("AllowLocalPrinters"), true, kRXBManagedPrefs), kJWPermissionErr);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A scope number that does not exist is a parameter error, distinct from the permission error
    // for the managed scope.
    EXPECT_EQ(RXBSetPrintingPref(QStringLiteral("x"), true, 7), kJWParamErr);

    writeManaged("{}");
    EXPECT_FALSE(ZNWIsPrintingManaged()) << "an empty managed file manages nothing";

    // The order of lookup is traced in three steps: managed false with user true gives false, no
    // managed value with user true gives true, and no managed value with user false gives false.
    writeManaged(R"({"UseLastPrinterAsCurrentPrinter": false})");
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), true);
    EXPECT_FALSE(ZNWUseLastPrinterAsCurrentPrinter()) << "the administrator's choice wins";
    writeManaged("{}");
    EXPECT_TRUE(ZNWUseLastPrinterAsCurrentPrinter());
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    EXPECT_FALSE(ZNWUseLastPrinterAsCurrentPrinter());
}

TEST_F(PrefsFixture, PresetPreferencesPerPrinterAndGlobal)
{
    JWPrinter generic = nullptr;
    ASSERT_EQ(JWCreateGenericPrinter(&generic), kJWNoErr);
    const QString name = QStringLiteral("com.zelto.print.customPresetsInfo");
    // Both lists are stored under the same name but differ in title and behavior, Draft with 0 and
    // Photo with 1, so mixing up the two scopes would show.
    const QVariantList mine{QVariantMap{{QStringLiteral("PresetName"), QStringLiteral("Draft")},
                                        {QStringLiteral("PresetBehavior"), 0}}};
    const QVariantList global{QVariantMap{{QStringLiteral("PresetName"), QStringLiteral("Photo")},
                                          {QStringLiteral("PresetBehavior"), 1}}};
    // A record with RTF data in its settings keeps its data as data.
    const QVariantMap record{{QStringLiteral("com.zelto.print.preset.id"), QStringLiteral("Draft")},
                             {QStringLiteral("com.zelto.print.preset.behavior"), 0},
                             {QStringLiteral("com.zelto.print.preset.settings"),
                              QVariantMap{{QStringLiteral("com.zelto.print.watermark.text"), QByteArray("{\\rtf1 x}\0y", 11)},
                                          {QStringLiteral("$odd"), QStringLiteral("key")}}}};

    ASSERT_EQ(RXBSetPresetPrintingPref(true, name, mine, generic), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(false, name, global, nullptr), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(false, QStringLiteral("Draft"), record, nullptr), kJWNoErr);
    EXPECT_EQ(RXBSetPresetPrintingPref(true, name, mine, nullptr), kJWParamErr) << "per printer needs a printer";

    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(true, name, generic), QVariant(mine));
    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(false, name, generic), QVariant(global)) << "the printer is ignored for all printers";
    EXPECT_FALSE(RXBCopyArrayPresetPrintingPref(true, name, nullptr).isValid());
    // The watermark bytes were built with an explicit length of 11: nine for the RTF text, one
    // zero byte and the final y. Comparing the whole record proves that nothing is cut at the zero
    // and that a key starting with a dollar sign survives storage.
    EXPECT_EQ(RXBCopyDictionaryPresetPrintingPref(false, QStringLiteral("Draft"), nullptr), QVariant(record));
    EXPECT_FALSE(RXBCopyStringPresetPrintingPref(false, QStringLiteral("Draft"), nullptr).isValid());
    // The same per-printer list can be reached with only the identifier, without a printer object.
    EXPECT_EQ(RXBCopyPresetPrintingPrefForPrinterID(kJWGenericPrinterID, name), QVariant(mine));

    ASSERT_EQ(RXBSetPresetPrintingPref(true, name, QVariant(), generic), kJWNoErr);
    EXPECT_FALSE(RXBCopyArrayPresetPrintingPref(true, name, generic).isValid());
    // The readers return an invalid value both for a missing printer entry and for an empty one,
    // so the stored file is read directly to tell them apart.
    const QVariantMap root = JWStore::read(JWStore::userConfigPath(kRXBPresetPreferencesStoreName)).toMap();
    EXPECT_FALSE(root.value(QStringLiteral("printers")).toMap().contains(kJWGenericPrinterID))
        << "a printer without preferences leaves no entry";
    EXPECT_EQ(RXBCopyArrayPresetPrintingPref(false, name, nullptr), QVariant(global));
    JWRelease(generic);
}

TEST(Preferences, MetricFollowsTheUsersLocale)
{
    // The default locale belongs to the whole process. The checks between are EXPECTs, which do
    // not return early, so the last line always restores it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(RXBIsMetric());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(RXBIsMetric());
    // QLocale gives the United Kingdom a measurement system of its own, neither the metric one nor
    // the American one, so this case fails if the test only compares with the metric system.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_TRUE(RXBIsMetric());
    QLocale::setDefault(before);
}

TEST(ManagedPrinting, SystemGroupsOfTheSchedulerConfiguration)
{
    // The second case shows the rules together: the keyword matches in either case and after
    // blanks, several lines add up, and the repeated sys is kept once at its first place, giving
    // sys, root, wheel. The third shows that a commented line and a longer keyword do not count.
    const struct {
        const char *config;
        QStringList groups;
    } cases[] = {
        {"# comment\nSystemGroup lpadmin\n", {QStringLiteral("lpadmin")}},
        {"ServerRoot /x\n  systemgroup   sys root \nSystemGroup wheel sys\n",
         {QStringLiteral("sys"), QStringLiteral("root"), QStringLiteral("wheel")}},
        {"#SystemGroup hidden\nSystemGroupX nope\n", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(znw::systemGroupsFromConfig(c.config), c.groups) << c.config;

    const QStringList system{QStringLiteral("lpadmin"), QStringLiteral("sys")};
    EXPECT_TRUE(znw::isSystemGroupMember(QStringLiteral("ann"), {QStringLiteral("ann"), QStringLiteral("lpadmin")}, system));
    EXPECT_FALSE(znw::isSystemGroupMember(QStringLiteral("bob"), {QStringLiteral("bob"), QStringLiteral("users")}, system));
    EXPECT_FALSE(znw::isSystemGroupMember(QStringLiteral("lpadmin"), {QStringLiteral("users")}, system))
        << "a user named like a group is not in it";

    EXPECT_FALSE(ZNWCopySystemGroups().isEmpty());
    // For other accounts the answer depends on the machine's groups, so only root has a fixed
    // expectation.
    if (geteuid() == 0)
        EXPECT_TRUE(ZNWIsPrintAdmin());
}

} // namespace
