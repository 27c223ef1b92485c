// Bundles: registration and lookup, resources (folders and Qt resources alike), names that try
// to leave the root, and string tables by language with English and the key as fallbacks.
#include "platform/hx/HXBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

class BundleTest : public ::testing::Test {
protected:
    // The bundle's root is "res", and secret.txt lies beside it, where only a name that climbs out
    // can reach it. The tables overlap on purpose: de_CH has just "Pages", de has no "Only
    // English", and each gap makes a lookup fall through to the next language.
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("res/ui/strings/en");
        QDir(dir.path()).mkpath("res/ui/strings/de");
        QDir(dir.path()).mkpath("res/ui/strings/de_CH");
        write("res/ui/Pane.ui", "<ui/>");
        write("secret.txt", "outside");
        write("res/ui/strings/en/Localizable.json", R"({"Copies": "Copies", "Only English": "Only English"})");
        write("res/ui/strings/de/Localizable.json", R"({"Copies": "Kopien", " • ": " • ", "Pages": "Seiten"})");
        // The delimiter J is needed because the text holds a closing parenthesis followed by a
        // quote, which would end a plain raw string too early.
        write("res/ui/strings/de_CH/Localizable.json", R"J({"Pages": "Seiten (CH)"})J");
        write("res/ui/strings/de/MediaTypes.json", R"({"Plain Paper": "Normalpapier"})");
        // The JSON stops after the colon, so this table exists but can't be parsed.
        write("res/ui/strings/en/Broken.json", R"({"Copies": )");
        // Each test registers the same identifier with its own new folder. That works because
        // registering again updates the existing bundle.
        bundle = HXBundle::registerBundle("com.zelto.test.bundle", dir.filePath("res"), {{"CFBundleName", "Test"}});
    }
    // The default locale belongs to the whole process, so a language set by one test would leak
    // into the next.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    // Lookups hand out this same pointer, so the fixture does not delete it.
    HXBundle *bundle = nullptr;
};

TEST_F(BundleTest, RegistrationAndLookup)
{
    EXPECT_EQ(HXBundle::bundleWithIdentifier("com.zelto.test.bundle"), bundle);
    EXPECT_EQ(HXBundle::bundleWithIdentifier("com.zelto.test.none"), nullptr);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.zelto.test.bundle");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleName").toString(), "Test");
    // Registering again updates the one object.
    EXPECT_EQ(HXBundle::registerBundle("com.zelto.test.bundle", dir.filePath("res")), bundle);

    // The main bundle is state of the whole process and stays set after this test.
    HXBundle *main = HXBundle::setMainBundle("com.zelto.test.app", dir.path(), {{"PrintDialogExtensions", QStringList{"x"}}});
    EXPECT_EQ(HXBundle::mainBundle(), main);
    EXPECT_EQ(main->infoDictionary().value("PrintDialogExtensions").toStringList(), QStringList({"x"}));
}

TEST_F(BundleTest, ResourcesAreFoundOnlyInsideTheRoot)
{
    // The type is added as an extension unless the name already ends in it: "ui/Pane" and
    // "ui/Pane.ui" with type "ui" both find Pane.ui. With no type the name must be complete. Both
    // names that climb out lead to secret.txt, which exists, so they fail because of where they
    // lead and not because the file is missing.
    const struct {
        const char *name;
        const char *type;
        bool found;
    } rows[] = {
        {"ui/Pane", "ui", true},
        {"ui/Pane.ui", "ui", true},
        {"ui/Pane.ui", "", true},
        {"ui/Pane", "", false},
        {"ui/Missing", "ui", false},
        {"../secret.txt", "", false},
        {"ui/../../secret.txt", "", false},
        {"/etc/passwd", "", false},
        {"ui", "", false}, // a folder is not a resource
        {"", "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(row.name, row.type).toStdString());
        // Starting from true shows that a failed lookup really writes false.
        bool found = true;
        const QByteArray data = bundle->dataForResource(row.name, row.type, &found);
        EXPECT_EQ(found, row.found);
        // The path and the data must agree on whether a resource exists.
        EXPECT_EQ(!bundle->pathForResource(row.name, row.type).isEmpty(), row.found);
        if (row.found) {
            EXPECT_EQ(data, "<ui/>");
        }
    }
}

TEST_F(BundleTest, StringTablesFollowTheLocaleWithFallbacks)
{
    // A key is looked for in the region's table, then the language's, then the English one, and at
    // last stands for itself. With de_CH, "Pages" is found at the first step and "Copies" at the
    // second.
    const struct {
        const char *locale;
        const char *key;
        const char *table;
        const char *expected;
    } rows[] = {
        {"C", "Copies", "", "Copies"},
        {"C", "Not in any table", "", "Not in any table"},
        {"de_DE", "Copies", "", "Kopien"},
        {"de_DE", "Copies", "Localizable", "Kopien"},
        {"de_DE", "Only English", "", "Only English"},        // English table
        {"de_DE", "Not in any table", "", "Not in any table"}, // the key
        {"de_DE", "Plain Paper", "MediaTypes", "Normalpapier"},
        {"de_DE", "Plain Paper", "", "Plain Paper"},           // other table
        {"de_CH", "Pages", "", "Seiten (CH)"},                 // the region first
        {"de_CH", "Copies", "", "Kopien"},                     // then the language
        {"fr_FR", "Copies", "", "Copies"},
        {"C", "Copies", "Broken", "Copies"},                   // a damaged table is skipped
        {"C", "Copies", "NoSuchTable", "Copies"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(row.locale, row.key, row.table).toStdString());
        // All rows share one bundle, so a change of language has to take effect even after tables
        // were read for another one.
        QLocale::setDefault(QLocale(row.locale));
        EXPECT_EQ(bundle->localizedString(row.key, row.table), QString::fromUtf8(row.expected));
    }
}

TEST_F(BundleTest, PreferredLanguagesEndInEnglish)
{
    QLocale::setDefault(QLocale("de_DE"));
    const QStringList langs = HXBundle::preferredLanguages();
    ASSERT_FALSE(langs.isEmpty());
    // indexOf() gives -1 for a missing entry, which would pass the "less than" check below, so
    // both entries are required first.
    ASSERT_TRUE(langs.contains("de_DE"));
    ASSERT_TRUE(langs.contains("de"));
    // The region must come before the plain language, or its more specific strings would never
    // win.
    EXPECT_LT(langs.indexOf("de_DE"), langs.indexOf("de")) << langs.join(' ').toStdString();
    // English closes the list, so its table is the last one tried before the key itself.
    EXPECT_EQ(langs.last(), "en");
}

} // namespace
