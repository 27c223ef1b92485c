// Which plug-in bundles may be loaded at all: a bundle that someone else than its owner may
// change, on its way from the plug-in folder down to its executable, is refused with a log line
// before any of its code runs.
#include "LogCapture.h"

#include "extensions/JWPDEPlugInLoader.h"
#include "platform/hx/HXBundle.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// <root>/Vendor/SampleOptions.plugin, a copy of the sample bundle, every part 0755 and ours.
QString copySample(const QString &root)
{
    const QString from = QStringLiteral(FENDREL_BINARY_DIR "/demo/PlugIns/SampleOptions.plugin");
    const QString to = root + QStringLiteral("/Vendor/SampleOptions.plugin");
    QDir().mkpath(to);
    for (const QString &file : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file);
    for (const QString &path : {root, root + QStringLiteral("/Vendor"), to, to + QStringLiteral("/libSampleOptions.so")})
        ::chmod(QFile::encodeName(path).constData(), 0755);
    return to;
}

TEST(PlugInLoader, BundlesOthersMayChangeAreRefused)
{
    fendrel::test::ensureApp();
    struct Case {
        const char *what;
        const char *part; // relative to the root
        mode_t mode;
        uid_t owner;      // -1: ours
        bool loads;
    };
    const uid_t ours = uid_t(-1);
    const Case cases[] = {
        {"every part the owner's alone", "", 0755, ours, true},
        {"the bundle folder group-writable", "Vendor/SampleOptions.plugin", 0775, ours, false},
        {"the executable writable by others", "Vendor/SampleOptions.plugin/libSampleOptions.so", 0757, ours, false},
        {"a folder on the way group-writable", "Vendor", 0775, ours, false},
        {"the plug-in folder itself writable by others", "", 0777, ours, false},
        {"a folder on the way owned by another user", "Vendor", 0755, 65534, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != ours && ::geteuid() != 0)
            continue; // only root can give a folder away
        QTemporaryDir root;
        const QString bundle = copySample(root.path());
        const QByteArray part = QFile::encodeName(root.path() + (*c.part ? QStringLiteral("/") + QLatin1String(c.part) : QString()));
        ASSERT_EQ(::chmod(part.constData(), c.mode), 0);
        if (c.owner != ours)
            ASSERT_EQ(::chown(part.constData(), c.owner, c.owner), 0);
        LogCapture log;
        QString error;
        HXBundle *found = JWPDEPlugInLoader::bundleAtPath(bundle, {root.path()}, &error);
        EXPECT_EQ(found != nullptr, c.loads) << error.toStdString();
        if (!c.loads)
            EXPECT_TRUE(std::any_of(log.captured.begin(), log.captured.end(),
                                    [](const QString &l) { return l.contains(QLatin1String("Refused the bundle")); }));
    }
}

} // namespace
