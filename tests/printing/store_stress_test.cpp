// The stores under load: two writer processes making 1000 updates of keys of their own on the
// preferences store and on the user defaults, and adding custom papers, presets and document tags
// of their own the way the sheets do (each from the list it read before), while another process
// takes and releases the locks (and is itself killed holding them), and one writer is killed with
// SIGKILL at random moments. Every update and record a writer was told is written must be in the
// file; a writer that runs to its end loses nothing. The writers and the lock holder are this
// program itself, started again.
#include "platform/hx/HXFileStore.h"
#include "platform/hx/HXUserDefaults.h"
#include "presets_pdf/JWKeywordSource.h"
#include "printing/JWCustomPapers.h"
#include "printing/JWPreferences.h"
#include "printing/JWStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const char *const kRole = "FENDREL_STRESS_ROLE";
constexpr int kUpdates = 1000;
// Every this many updates a writer also adds a paper, a preset and a tag.
constexpr int kRecordEvery = 5;
const QString kPresetList = QStringLiteral("com.zelto.print.customPresetsInfo");
const QString kPresetName = QStringLiteral("PresetName");

QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString prefsPath()
{
    return JWStore::userConfigPath(kRXBPreferencesStoreName);
}

QString defaultsPath()
{
    return JWStore::userConfigPath(QStringLiteral("defaults/com.zelto.stress.json"));
}

QStringList recordStorePaths()
{
    return {JWStore::userConfigPath(kJWCustomPapersStoreName), JWStore::userConfigPath(kRXBPresetPreferencesStoreName),
            JWUsedTagsKeywordSource::storePath()};
}

// One line to the parent, in a file of this child's own (its output also carries the test's
// report); an appending write of a short line lands whole, also when the child dies after it.
void tell(const QByteArray &line)
{
    static const int fd = ::open(qgetenv("STRESS_OUT").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const QByteArray l = line + '\n';
    (void)!::write(fd, l.constData(), size_t(l.size()));
}

// A paper, a preset and a tag named `name`, each added as the sheets add them: the paper and the
// preset list entry against the list read just before, which the store must not write back whole.
void addRecords(const QString &name, double size)
{
    QList<JWPaper> before;
    JWPaperCopyUserPrefs(&before);
    JWPaper paper = nullptr;
    if (JWPaperCreateCustom(nullptr, name, name, size, size + 10, JWRect{}, &paper) == kJWNoErr) {
        QList<JWPaper> after = before;
        after.append(paper);
        JWPaperUpdateUserPrefs(before, after, [name](bool written) {
            if (written)
                tell("c " + name.toUtf8());
        });
        JWRelease(paper);
    }
    for (JWPaper p : std::as_const(before))
        JWRelease(p);

    const QVariantMap record{{QStringLiteral("com.zelto.print.preset.id"), name},
                             {QStringLiteral("com.zelto.print.preset.behavior"), 1},
                             {QStringLiteral("com.zelto.print.preset.settings"), QVariantMap{{QStringLiteral("Copies"), size}}}};
    RXBEditPresetPrintingPref(false, name, [record](QVariant &v) { v = record; }, nullptr, [name](bool written) {
        if (written)
            tell("r " + name.toUtf8());
    });
    const QVariantList listed = RXBCopyArrayPresetPrintingPref(false, kPresetList, nullptr).toList();
    QVariantList more = listed;
    more.append(QVariantMap{{kPresetName, name}, {QStringLiteral("PresetBehavior"), qlonglong(1)}});
    RXBUpdatePresetListPref(false, kPresetList, kPresetName, listed, more, nullptr, [name](bool written) {
        if (written)
            tell("s " + name.toUtf8());
    });

    JWUsedTagsKeywordSource tags;
    tags.noteKeywordsUsed({name}, [name](bool written) {
        if (written)
            tell("t " + name.toUtf8());
    });
}

// Children: a writer, or a holder that takes and releases both locks until it is killed.
TEST(StoreStressChild, Run)
{
    const QByteArray role = qgetenv(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child of the stress test";
    if (role == "holder") {
        QStringList locks;
        for (const QString &store : QStringList{prefsPath(), defaultsPath()} + recordStorePaths()) {
            locks << store + QStringLiteral(".lock");
            QDir().mkpath(QFileInfo(store).absolutePath());
        }
        for (;;) {
            for (const QString &path : locks) {
                QLockFile lock(path);
                if (HXFileStore::tryLockOnce(lock, path)) {
                    tell("held");
                    QThread::msleep(QRandomGenerator::global()->bounded(1, 25));
                    lock.unlock();
                }
                QThread::msleep(QRandomGenerator::global()->bounded(0, 15));
            }
        }
    }
    ASSERT_EQ(role, "writer");
    const QString prefix = qEnvironmentVariable("STRESS_PREFIX");
    HXUserDefaults defaults(defaultsPath());
    QStringList unconfirmedDefaults;
    for (int i = 0; i < kUpdates; ++i) {
        const QString key = QStringLiteral("%1.%2").arg(prefix).arg(i);
        JWStore::update(
            prefsPath(),
            [key, i](QVariant &v) {
                QVariantMap m = HXFileStore::takeMap(v);
                m.insert(key, i);
                v = m;
            },
            [key](bool written) {
                if (written)
                    tell("p " + key.toUtf8());
            });
        defaults.setInteger(i, key);
        unconfirmedDefaults << key;
        if (i % kRecordEvery == 0)
            addRecords(QStringLiteral("%1-%2").arg(prefix).arg(i), 100 + i);
        // The defaults confirm by waiting for their writes now and then.
        if (i % 100 == 99 && defaults.synchronize()) {
            for (const QString &k : std::as_const(unconfirmedDefaults))
                tell("d " + k.toUtf8());
            unconfirmedDefaults.clear();
        }
        if (i % 7 == 0)
            QThread::usleep(QRandomGenerator::global()->bounded(0, 400));
    }
    ASSERT_TRUE(defaults.synchronize());
    for (const QString &k : std::as_const(unconfirmedDefaults))
        tell("d " + k.toUtf8());
    ASSERT_TRUE(JWStore::flush());
}

struct Child {
    std::unique_ptr<QProcess> process;
    QByteArray output;
};

class StoreStress : public ::testing::Test {
protected:
    QTemporaryDir home;
    QByteArray oldConfig, oldData;
    int m_children = 0;
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty(kRole))
            GTEST_SKIP();
        ASSERT_TRUE(home.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
    }

    std::unique_ptr<QProcess> start(const QByteArray &role, const QString &prefix = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRole), QString::fromLatin1(role));
        env.insert(QStringLiteral("STRESS_PREFIX"), prefix);
        env.insert(QStringLiteral("STRESS_OUT"), home.filePath(QStringLiteral("told-%1").arg(++m_children)));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(selfPath(), {QStringLiteral("--gtest_filter=StoreStressChild.Run")});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    static void killHard(QProcess &p)
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
    }

    static QJsonObject fileObject(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(path) << qPrintable(error.errorString());
        return doc.object();
    }
};

TEST_F(StoreStress, EveryConfirmedUpdateIsInTheFile)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);

    auto holder = start("holder");
    auto steady = start("writer", QStringLiteral("a"));
    // The second writer is killed three times at a random moment, each time started afresh
    // under a prefix of its own; the holder is killed once too, whatever it holds.
    for (int round = 0; round < 3; ++round) {
        auto victim = start("writer", QStringLiteral("b%1").arg(round));
        QThread::msleep(random.bounded(30, 600));
        killHard(*victim);
        if (round == 1) {
            killHard(*holder);
            holder = start("holder");
        }
    }
    auto last = start("writer", QStringLiteral("c"));
    for (QProcess *p : {steady.get(), last.get()}) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    killHard(*holder);
    // What the children were told, from their files (the parent's own config folder holds no "told-").
    QByteArray confirmed;
    for (int c = 1; c <= m_children; ++c) {
        QFile f(home.filePath(QStringLiteral("told-%1").arg(c)));
        if (f.open(QIODevice::ReadOnly))
            confirmed += f.readAll();
    }
    const int holds = int(confirmed.count("held"));
    EXPECT_GT(holds, 0) << "the holder took the locks now and then";

    const QJsonObject prefs = fileObject(prefsPath());
    const QJsonObject defaults = fileObject(defaultsPath());
    // The records as the files hold them: paper identifiers, listed presets, preset records, tags.
    QSet<QString> papers, listed, tags;
    for (const QJsonValue &p : fileObject(JWStore::userConfigPath(kJWCustomPapersStoreName)).value(QStringLiteral("papers")).toArray())
        papers.insert(p.toObject().value(QStringLiteral("id")).toString());
    const QJsonObject global = fileObject(JWStore::userConfigPath(kRXBPresetPreferencesStoreName)).value(QStringLiteral("global")).toObject();
    for (const QJsonValue &e : global.value(kPresetList).toArray())
        listed.insert(e.toObject().value(kPresetName).toString());
    for (const QJsonValue &t : fileObject(JWUsedTagsKeywordSource::storePath()).value(QStringLiteral("tags")).toArray())
        tags.insert(t.toString());
    QSet<QByteArray> seen;
    int checked = 0, records = 0;
    for (const QByteArray &line : confirmed.split('\n')) {
        const QString name = QString::fromUtf8(line.mid(2));
        const char kind = line.size() > 2 && line.at(1) == ' ' ? line.at(0) : 0;
        if (kind == 'c' || kind == 's' || kind == 'r' || kind == 't') {
            const bool held = kind == 'c'   ? papers.contains(name)
                              : kind == 's' ? listed.contains(name)
                              : kind == 'r' ? global.value(name).toObject().value(QStringLiteral("com.zelto.print.preset.id")).toString() == name
                                            : tags.contains(name);
            EXPECT_TRUE(held) << line.constData() << " was confirmed";
            seen.insert(line);
            ++records;
            continue;
        }
        if (!line.startsWith("p ") && !line.startsWith("d "))
            continue;
        const QString key = QString::fromUtf8(line.mid(2));
        const int value = key.section(QLatin1Char('.'), 1).toInt();
        const QJsonObject &file = line.startsWith("p ") ? prefs : defaults;
        EXPECT_EQ(file.value(key).toInt(-1), value) << line.constData() << " was confirmed";
        seen.insert(line);
        ++checked;
    }
    // The writers that ran to their end confirmed everything.
    for (const char *prefix : {"a", "c"})
        for (int i = 0; i < kUpdates; ++i) {
            for (const char *store : {"p", "d"})
                EXPECT_TRUE(seen.contains(QByteArray(store) + ' ' + prefix + '.' + QByteArray::number(i)))
                    << store << ' ' << prefix << '.' << i;
            if (i % kRecordEvery == 0)
                for (const char *kind : {"c", "s", "r", "t"})
                    EXPECT_TRUE(seen.contains(QByteArray(kind) + ' ' + prefix + '-' + QByteArray::number(i)))
                        << kind << ' ' << prefix << '-' << i;
        }
    EXPECT_GE(checked, 4 * kUpdates);
    const int finished = 2 * 4 * (kUpdates / kRecordEvery);
    EXPECT_GE(records, finished);
    std::printf("%d confirmed updates checked in the files (%d of the killed writers'), %d confirmed papers, presets, "
                "preset records and tags (%d of the killed writers'), the holder took a lock %d times\n",
                checked, checked - 4 * kUpdates, records, records - finished, holds);

    // The last writer opened the stores after every kill: the killed writers' temporary files are gone.
    QStringList left;
    for (const QString &store : QStringList{prefsPath(), defaultsPath()} + recordStorePaths())
        left += QDir(QFileInfo(store).absolutePath()).entryList({QStringLiteral("*.tmp.*")}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(u' '));
}

} // namespace
