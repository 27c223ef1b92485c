// Bundle folders on disk: the Info file, the executable it names, and the one check that decides
// whether code at a path may be loaded (links resolved, strictly inside a configured folder).
#include "platform/hx/HXBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class BundleFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        // mkpath() makes the parents as well. PlugInsEvil begins with the same letters as PlugIns,
        // so comparing paths as plain text without the separator would wrongly take it for a
        // folder inside.
        for (const char *folder : {"PlugIns/Good.plugin", "PlugInsEvil/Bad.plugin", "Elsewhere/Out.plugin"})
            QDir(dir.path()).mkpath(folder);
        write("PlugIns/Good.plugin/Info.json", R"({"RZBundleIdentifier": "com.example.good", "RZBundleExecutable": "libgood.so"})");
        write("PlugIns/Good.plugin/libgood.so", "not really");
        write("Elsewhere/Out.plugin/Info.json", "{}");
        // The first argument is the target and the second the new link. Linked.plugin leads out of
        // PlugIns, while Alias.plugin stays within it.
        QFile::link(path("Elsewhere/Out.plugin"), path("PlugIns/Linked.plugin"));
        QFile::link(path("PlugIns/Good.plugin"), path("PlugIns/Alias.plugin"));
    }
    QString path(const QString &name) const { return dir.path() + '/' + name; }
    void write(const QString &name, const QByteArray &text) const
    {
        QFile f(path(name));
        // A failed ASSERT returns from write() alone; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Each test gets a fixture of its own and so a fresh folder, which is removed when the fixture
    // is destroyed.
    QTemporaryDir dir;
};

TEST_F(BundleFolderTest, OnlyPathsResolvingInsideAFolderPass)
{
    const QString folder = path("PlugIns");
    // The temporary folder's own path may contain links, so the expected value is resolved as
    // well.
    const QString good = QFileInfo(path("PlugIns/Good.plugin")).canonicalFilePath();
    struct Case {
        const char *what;
        QString path;
        QString expected;
    } cases[] = {
        {"inside", path("PlugIns/Good.plugin"), good},
        {"a link that stays inside", path("PlugIns/Alias.plugin"), good},
        {"a link out of the folder", path("PlugIns/Linked.plugin"), {}},
        {"climbing out with ..", path("PlugIns/../Elsewhere/Out.plugin"), {}},
        {"a sibling whose name starts alike", path("PlugInsEvil/Bad.plugin"), {}},
        {"the folder itself", folder, {}},
        {"missing", path("PlugIns/Missing.plugin"), {}},
        {"empty", QString(), {}},
    };
    // The first configured folder does not exist; that must not keep the second from being
    // searched.
    for (const Case &c : cases)
        EXPECT_EQ(HXBundle::resolvedPathInFolders(c.path, {path("Elsewhere/none"), folder}), c.expected) << c.what;
    // The same link was refused above. What counts is where its target lies, not the folder that
    // holds the link.
    EXPECT_EQ(HXBundle::resolvedPathInFolders(path("PlugIns/Linked.plugin"), {folder, path("Elsewhere")}),
              QFileInfo(path("Elsewhere/Out.plugin")).canonicalFilePath())
        << "a link into another configured folder passes";
}

TEST_F(BundleFolderTest, AFolderBundleReadsItsInfoAndNamesItsExecutable)
{
    HXBundle *b = HXBundle::bundleWithPath(path("PlugIns/Good.plugin"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bundleIdentifier(), "com.example.good");
    EXPECT_EQ(b->executablePath(), QFileInfo(path("PlugIns/Good.plugin")).canonicalFilePath() + "/libgood.so");
    EXPECT_EQ(HXBundle::bundleWithPath(path("PlugIns/Alias.plugin")), b) << "one bundle per resolved folder";
    QString error;
    // libgood.so holds plain text, so the path is accepted and the failure comes from loading it.
    EXPECT_FALSE(b->load(&error)) << "not a shared object";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(b->isLoaded());

    EXPECT_EQ(HXBundle::bundleWithPath(path("PlugInsEvil/Bad.plugin")), nullptr) << "no Info file";
    // The Info file now exists but can't be parsed, which gives the same null as having none.
    write("PlugInsEvil/Bad.plugin/Info.json", "{ damaged");
    EXPECT_EQ(HXBundle::bundleWithPath(path("PlugInsEvil/Bad.plugin")), nullptr);
    // These names climb out of the bundle, or name nothing inside it. The Info file is valid, so
    // there is still a bundle, but it has no executable path and refuses to load.
    for (const char *executable : {"../libgood.so", "..", ""}) {
        // The hash turns names with dots and slashes into a usable folder name. Separate folders
        // are needed because there is one bundle per resolved folder.
        const QString folder = QStringLiteral("PlugIns/Exe%1.plugin").arg(qHash(QByteArray(executable)));
        QDir(dir.path()).mkpath(folder);
        write(folder + "/Info.json", QByteArray(R"({"RZBundleExecutable": ")") + executable + R"("})");
        HXBundle *named = HXBundle::bundleWithPath(path(folder));
        ASSERT_NE(named, nullptr);
        EXPECT_TRUE(named->executablePath().isEmpty()) << executable;
        EXPECT_FALSE(named->load()) << executable;
    }
}

TEST_F(BundleFolderTest, AnExecutableLinkedOutOfItsBundleIsNotLoaded)
{
    QDir(dir.path()).mkpath("PlugIns/LinkedLib.plugin");
    write("PlugIns/LinkedLib.plugin/Info.json", R"({"RZBundleExecutable": "libz.so"})");
    // The target is a genuine system library, so the refusal comes from where the link leads and
    // not from the file's content.
    ASSERT_TRUE(QFile::link("/usr/lib/x86_64-linux-gnu/libz.so.1", path("PlugIns/LinkedLib.plugin/libz.so")));
    HXBundle *b = HXBundle::bundleWithPath(path("PlugIns/LinkedLib.plugin"));
    ASSERT_NE(b, nullptr);
    QString error;
    EXPECT_FALSE(b->load(&error));
    // The wording is checked to tell this refusal from an ordinary failure to load.
    EXPECT_TRUE(error.contains("outside its bundle")) << error.toStdString();
    EXPECT_FALSE(b->isLoaded());
    // zlib exports crc32, so finding it through the bundle would mean that the library had been
    // opened after all.
    EXPECT_EQ(b->symbol("crc32"), nullptr);
}

} // namespace
