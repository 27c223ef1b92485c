// JSON stores under concurrent writers, killed writers and damaged files; the property-list
// mapping of the files. The writers are this test program itself, started again as children.
#include "printing/JWPreferences.h"
#include "printing/JWStore.h"
#include "printing/JWStorePrivate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace {

// Doubles as switch and selector: startChild sets it to "prefs" or "big", which picks the branch
// in StoreChild.Run. In an ordinary run it is unset, and that case skips itself.
const char *const kChildMode = "FENDREL_STORE_CHILD";

// Resolves the Linux link to the running executable into a real path. This must happen in the
// parent, because a child that looked up /proc/self would find itself.
QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Starts this program as a child running one StoreChild case with the given environment.
std::unique_ptr<QProcess> startChild(const QString &mode, const QString &configHome, const QStringList &extra = {})
{
    auto p = std::make_unique<QProcess>();
    // The child inherits everything from the parent's environment; insert replaces a name that is
    // already there, so the values given here win.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), mode);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Each entry is NAME=value, split at the first '=' only. The second section call takes
    // everything from field 1 to the end, so "STORE_PATH=/tmp/a=b" gives the name STORE_PATH and
    // the value "/tmp/a=b".
    for (const QString &kv : extra)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The filter keeps the child to its one case. Without it the child would run the parent tests
    // too, and those would start children of their own.
    p->start(selfPath(), {QStringLiteral("--gtest_filter=StoreChild.Run")});
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

// The children's side: does nothing unless started by a parent test.
TEST(StoreChild, Run)
{
    // An unset variable reads as an empty array, which is how an ordinary run is told from a
    // child.
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as a child of the store tests";
    if (mode == "prefs") {
        // Many small preference writes, each a locked read-modify-write of one key.
        const QString id = qEnvironmentVariable("CHILD_ID");
        // The key holds both the child's id and the index, so no two writers share a key: write 5
        // of child 2 stores 5 under "child2.5". A key missing later therefore means one writer
        // saved over another's change.
        const int count = qEnvironmentVariableIntValue("CHILD_COUNT");
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("child%1.%2").arg(id).arg(i), i), kJWNoErr);
    } else if (mode == "big") {
        // Writes large values for ever, until the parent kills it.
        const QString path = qEnvironmentVariable("STORE_PATH");
        // The loop has no exit, so a child in this mode ends only by being killed. Rounds start at
        // 1, which leaves 0 to mean the parent's own first value.
        for (int round = 1;; ++round) {
            // Round and payload change inside one update, so a reader should find them together or
            // not at all. The parent's check after each kill depends on that pairing.
            JWStore::update(path, [round](QVariant &v) {
                QVariantMap m = v.toMap();
                m.insert(QStringLiteral("round"), round);
                // 4 << 20 is 4194304 characters, large enough that a kill has a fair chance of
                // landing during a write. The letter follows from the round: round 1 gives 'b',
                // round 25 gives 'z' and round 26 gives 'a' again.
                m.insert(QStringLiteral("payload"), QString(4 << 20, QLatin1Char('a' + round % 26)));
                v = m;
            });
            // Waits for this round to be saved before the next begins, so that the child spends
            // its time writing the file and not piling up changes in memory.
            JWStore::flush();
        }
    }
}

// Gives each test its own temporary folder and points XDG_CONFIG_HOME into it, so that preferences
// written here stay apart from the user's own. Children do not rely on the changed variable:
// startChild is handed configHome() explicitly.
struct StoreFixture : ::testing::Test {
    QTemporaryDir home;
    QByteArray oldConfig;
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", oldConfig); }
    // Only names the folder; nothing in the fixture creates it. A test that puts a file there by
    // hand has to make the folders first.
    QString configHome() const { return home.filePath(QStringLiteral("config")); }
};

// Four children and the parent write 40 keys each, 200 in all, into one preferences file. A writer
// that saved its own copy without taking in what the others had saved meanwhile would wipe out
// their keys.
TEST_F(StoreFixture, WritersInSeveralProcessesLoseNothing)
{
    constexpr int kChildren = 4, kWrites = 40;
    std::vector<std::unique_ptr<QProcess>> children;
    // All children are started before the parent's own loop and none is waited for until after it,
    // so that the writers overlap.
    for (int c = 0; c < kChildren; ++c) {
        children.push_back(startChild(QStringLiteral("prefs"), configHome(),
                                      {QStringLiteral("CHILD_ID=%1").arg(c), QStringLiteral("CHILD_COUNT=%1").arg(kWrites)}));
    }
    // This process writes at the same time.
    for (int i = 0; i < kWrites; ++i)
        ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("parent.%1").arg(i), i), kJWNoErr);
    for (auto &p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // Two separate checks: a crashed child shows up in exitStatus, while a failed assertion in
        // the child ends normally but with a non-zero exit code.
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    // Read back only after every child has ended. The parent has been using this store all along,
    // so it must also notice what other processes have put into the file.
    for (int c = 0; c < kChildren; ++c) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(RXBCopyNumberPrintingPref(QStringLiteral("child%1.%2").arg(c).arg(i)), QVariant(qlonglong(i)))
                << "child " << c << " write " << i;
    }
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(RXBCopyNumberPrintingPref(QStringLiteral("parent.%1").arg(i)), QVariant(qlonglong(i)));
}

TEST_F(StoreFixture, AWriterKilledMidWriteLeavesAReadableFile)
{
    const QString path = home.filePath(QStringLiteral("big.json"));
    // Round 0 has no payload. It is what the file may still hold if a kill comes before the
    // child's first round is saved, and the payload check below is skipped for it.
    ASSERT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantMap{{QStringLiteral("round"), 0}}; }));
    // The kills come 150, 240, 330 and 420 ms after each start, so they fall at different points
    // of the child's work. The file is carried over from one kill to the next.
    for (int kill = 0; kill < 4; ++kill) {
        auto child = startChild(QStringLiteral("big"), configHome(), {QStringLiteral("STORE_PATH=") + path});
        // Let it write a few rounds, then kill it wherever it is.
        QThread::msleep(150 + 90 * kill);
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(10000));
        // Starts as true, so the check passes only if read itself clears the flag.
        bool damaged = true;
        const QVariantMap m = JWStore::read(path, &damaged).toMap();
        EXPECT_FALSE(damaged) << "after kill " << kill;
        ASSERT_TRUE(m.contains(QStringLiteral("round")));
        // The expected payload is worked out from the stored round: round 3 must come with 4194304
        // times 'd'. A file cut short or mixed from two rounds would not match.
        const int round = m.value(QStringLiteral("round")).toInt();
        if (round > 0)
            EXPECT_EQ(m.value(QStringLiteral("payload")).toString(), QString(4 << 20, QLatin1Char('a' + round % 26)))
                << "the file holds one whole write";
    }
    // The dead writer's lock does not keep later writers out.
    EXPECT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantMap{{QStringLiteral("after"), true}}; }));
    EXPECT_TRUE(JWStore::flush());
    EXPECT_TRUE(JWStore::read(path).toMap().value(QStringLiteral("after")).toBool());
}

TEST_F(StoreFixture, ADamagedFileReadsEmptyAndIsReplacedOnlyBySaving)
{
    const QString path = JWStore::userConfigPath(kRXBPreferencesStoreName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Cut off inside the second key, after a complete SavedDuplexState pair. The lookups below
    // must still find nothing, which shows that no values are picked out of a damaged file.
    const QByteArray garbage = "{\"SavedDuplexState\": 2, \"trunc";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    bool damaged = false;
    EXPECT_FALSE(JWStore::read(path, &damaged).isValid());
    EXPECT_TRUE(damaged);
    EXPECT_FALSE(RXBCopyNumberPrintingPref(QStringLiteral("SavedDuplexState")).isValid());
    EXPECT_FALSE(RXBCopyBooleanPrintingPref(QStringLiteral("anything")).isValid());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), garbage) << "reading leaves the damaged file alone";
    }

    ASSERT_EQ(RXBSetPrintingPref(QStringLiteral("SavedDuplexState"), 3), kJWNoErr);
    EXPECT_EQ(RXBCopyNumberPrintingPref(QStringLiteral("SavedDuplexState")), QVariant(qlonglong(3)));
    // An update can be visible to readers before it is on disk, so the flush has to come before
    // the files themselves are looked at.
    ASSERT_TRUE(JWStore::flush());
    // The flag is still true from the first read, so finding it false here shows that read resets
    // it for a good file.
    JWStore::read(path, &damaged);
    EXPECT_FALSE(damaged);
    QFile aside(path + QLatin1String(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage) << "the save keeps the damaged bytes beside the new file";

    // An empty file is simply no preferences.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    JWStore::read(path, &damaged);
    EXPECT_FALSE(damaged);
}

// The pid of a process that has ended.
qint64 deadPid()
{
    // Runs a program that ends at once and waits for it, so the pid no longer belongs to a running
    // process when it is returned.
    QProcess p;
    p.start(QStringLiteral("/bin/true"));
    p.waitForStarted(10000);
    // Has to be read before waitForFinished, since QProcess reports 0 once the process is gone.
    const qint64 pid = p.processId();
    p.waitForFinished(10000);
    return pid;
}

TEST_F(StoreFixture, AHeldLockNeverMakesTheCallerWaitOrLoseTheWrite)
{
    const QString path = home.filePath(QStringLiteral("held.json"));
    // The same name the store uses for its own lock, the store's path plus ".lock"; with another
    // name nothing would be held back.
    QLockFile other(path + QLatin1String(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    // This very thread holds the lock: a caller that waited for it would never come back.
    bool told = false, written = false;
    // Guards the two flags, as the callback may run on a thread other than the test's.
    std::mutex m;
    // Succeeds although the file cannot be written yet: the change is accepted in memory, shown to
    // readers, and saved once the lock is free.
    ASSERT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantMap{{QStringLiteral("kept"), 1}}; },
                                [&](bool ok) {
                                    std::lock_guard lock(m);
                                    told = true;
                                    written = ok;
                                }));
    EXPECT_EQ(JWStore::read(path).toMap().value(QStringLiteral("kept")), QVariant(qlonglong(1))) << "seen at once";
    EXPECT_FALSE(JWStore::flush(300)) << "still pending while the lock is held";
    EXPECT_FALSE(QFile::exists(path));
    other.unlock();
    ASSERT_TRUE(JWStore::flush());
    std::lock_guard lock(m);
    EXPECT_TRUE(told && written);
    // Looks at the raw text and not through JWStore::read, which would also show a change that is
    // still pending. The match includes the space after the colon, so it depends on how the store
    // lays out its JSON.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"kept\": 1"));
}

TEST_F(StoreFixture, LocksOfDeadWritersAreBrokenAtOnce)
{
    // A writer killed after making its lock file and before writing into it leaves it empty; one
    // killed holding the lock leaves its pid. Neither keeps the next writer waiting.
    const struct {
        const char *name;
        // Follows the layout QLockFile writes: pid, program name and host name, one to a line. The
        // host must be this machine's, because a pid from another host says nothing about the
        // processes here.
        QByteArray content;
    } rows[] = {
        {"empty", QByteArray()},
        {"dead-holder", QByteArray::number(deadPid()) + "\nstore_test\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = home.filePath(QString::fromLatin1(row.name) + QLatin1String(".json"));
        QFile lock(path + QLatin1String(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(row.content);
        lock.close();
        // Opened again only to set the time, which needs an open file. Doing it after the content
        // is written and closed keeps that write from moving the time forward again.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-1), QFileDevice::FileModificationTime);
        lock.close();
        ASSERT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantMap{{QStringLiteral("after"), true}}; }));
        // Well under the ten seconds after which a lock counts as stale by its age alone.
        EXPECT_TRUE(JWStore::flush(3000));
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(StoreFixture, OpeningAStoreRemovesTheTemporaryFilesOfDeadWriters)
{
    const QString path = home.filePath(QStringLiteral("temps.json"));
    // A leftover is recognised by the store's file name, then ".tmp.", then the writer's pid. One
    // row meets all the conditions; each of the others breaks one of them and must survive.
    const struct {
        QString name;
        bool removed;
    } rows[] = {
        {QStringLiteral("temps.json.tmp.%1").arg(deadPid()), true},
        {QStringLiteral("temps.json.tmp.%1").arg(::getppid()), false}, // a writer that still runs
        {QStringLiteral("temps.json.backup"), false},
        {QStringLiteral("other.json.tmp.%1").arg(deadPid()), false}, // another store's
    };
    for (const auto &row : rows) {
        QFile f(home.filePath(row.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"half\": ");
    }
    // Reading is enough to open the store. It must come after the files are made, because the
    // clearing is done on opening.
    JWStore::read(path);
    for (const auto &row : rows)
        EXPECT_EQ(QFile::exists(home.filePath(row.name)), !row.removed) << qPrintable(row.name);
}

TEST_F(StoreFixture, ARefusedWriteIsReportedAndStaysPendingUntilItLands)
{
    // The store's folder cannot be made: a file stands where it would be.
    QFile blocker(home.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = home.filePath(QStringLiteral("not-a-folder/store.json"));
    // Atomic because the callback may run on another thread. It can be called more than once for
    // one update: with false when the write is refused and with true when it lands.
    std::atomic<int> refused{0}, written{0};
    ASSERT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantMap{{QStringLiteral("x"), 1}}; },
                                [&](bool ok) { ++(ok ? written : refused); }));
    EXPECT_FALSE(JWStore::flush(1500)) << "a refused change is not dropped";
    EXPECT_EQ(refused.load(), 1) << "told once that the change is not in the file";
    EXPECT_EQ(written.load(), 0);
    EXPECT_EQ(JWStore::read(path).toMap().value(QStringLiteral("x")), QVariant(qlonglong(1))) << "still seen";
    // The obstacle goes: the change lands by itself, without a new update.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The long limit leaves room for the store's own next attempt, since nothing here asks for a
    // new write.
    ASSERT_TRUE(JWStore::flush(30000));
    EXPECT_EQ(written.load(), 1);
    // Over its whole life the change was reported exactly twice: refused once, then written once.
    EXPECT_EQ(refused.load(), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"x\": 1"));
}

TEST_F(StoreFixture, TheTemporaryFileIsMadeAfreshNeverThroughALinkAtItsName)
{
    // Something placed at the temporary file's name: a link to a file elsewhere, or to a name
    // that does not exist yet. The write goes to the store, and what the link names is untouched.
    const QString path = home.filePath(QStringLiteral("linked.json"));
    // The name this process's writer uses for its temporary file, built from its own pid; the link
    // must stand exactly there for the test to mean anything.
    const QString temp = path + QStringLiteral(".tmp.") + QString::number(::getpid());
    const QString victim = home.filePath(QStringLiteral("victim"));
    const QString absent = home.filePath(QStringLiteral("absent"));
    for (const QString &target : {victim, absent}) {
        SCOPED_TRACE(qPrintable(target));
        QFile::remove(victim);
        if (target == victim) {
            QFile v(victim);
            ASSERT_TRUE(v.open(QIODevice::WriteOnly));
            v.write("keep me");
        }
        JWStore::read(path); // the store is open: the link below is no leftover it clears on opening
        // Clears the name first, because QFile::link fails when something already stands there.
        // Removing a link does not touch its target.
        QFile::remove(temp);
        ASSERT_TRUE(QFile::link(target, temp));
        ASSERT_TRUE(JWStore::update(path, [target](QVariant &v) { v = QVariantMap{{QStringLiteral("to"), target}}; }));
        ASSERT_TRUE(JWStore::flush(10000));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The value saved is the target's path, so the text must name "victim" in the first round
        // and "absent" in the second; content left from the earlier round cannot pass.
        EXPECT_TRUE(f.readAll().contains(QFileInfo(target).fileName().toUtf8()));
        // Had the link been reused and moved into place, the store's own path would now be a link.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        if (target == victim) {
            QFile v(victim);
            ASSERT_TRUE(v.open(QIODevice::ReadOnly));
            EXPECT_EQ(v.readAll(), "keep me");
        } else {
            // Writing through a link to a missing name would have created that file.
            EXPECT_FALSE(QFile::exists(absent));
        }
    }
}

// JSON has no types for bytes or dates, so toJson marks them with tagged keys. The value mixes
// such types with keys that look like tags themselves; these must come back as ordinary keys.
TEST(StoreJson, PropertyListValuesSurviveTheFile)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 250), Qt::UTC);
    // The byte array is given its length, 9, because it begins with a zero byte that would
    // otherwise end it at once. The integer, 1 << 40 or 1099511627776, does not fit in 32 bits,
    // and the map under "list" has a tag-like key with text that is no date.
    const QVariantMap value{
        {QStringLiteral("data"), QByteArray("\x00\xff{\\rtf1}", 9)},
        {QStringLiteral("date"), when},
        {QStringLiteral("int"), qlonglong(1) << 40},
        {QStringLiteral("double"), 0.5},
        {QStringLiteral("bool"), false},
        {QStringLiteral("text"), QStringLiteral("Grüße")},
        {QStringLiteral("$data"), QStringLiteral("a key that looks like a tag")},
        {QStringLiteral("$$x"), 1},
        {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("$date"), QStringLiteral("not a date")}}}},
    };
    const QVariant back = jwstore::fromJson(jwstore::toJson(value));
    EXPECT_EQ(back.toMap(), value);
    // Checks the type by itself: the bytes must come back as a QByteArray and not as the text that
    // stands for them in the file.
    EXPECT_EQ(back.toMap().value(QStringLiteral("data")).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(back.toMap().value(QStringLiteral("date")).toDateTime(), when);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/store.json"));
    ASSERT_TRUE(JWStore::update(path, [value](QVariant &v) { v = value; }));
    EXPECT_EQ(JWStore::read(path).toMap(), value);
    // Replaces the stored map outright: the update function receives the current value and may
    // leave one of a different kind.
    ASSERT_TRUE(JWStore::update(path, [](QVariant &v) { v = QVariantList{1, 2}; }));
    EXPECT_EQ(JWStore::read(path), QVariant(QVariantList{1, 2})) << "a top-level list is kept as a list";
}

} // namespace
