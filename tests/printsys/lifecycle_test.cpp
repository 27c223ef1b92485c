// printsys.sh into a folder of its own: it starts everything it promises, a second start replaces
// the first, and stop leaves no process behind, however often it is called.
#include "support/PrintSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <unistd.h>


using fendrel::test::CommandResult;
using fendrel::test::PrintSystem;

namespace {

struct Recorded {
    QString name;
    int pid = 0;
};

// Reads the folder's "pids" file, one process per line with the name first and the pid second. A
// file that cannot be opened gives an empty list.
QList<Recorded> recordedProcesses(const QString &dir)
{
    QList<Recorded> out;
    QFile f(dir + QStringLiteral("/pids"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // simplified() folds runs of blanks, so "cupsd  1234" still splits into two fields. The
        // blank piece after the last newline has fewer than two and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            out.append({QString::fromLatin1(fields[0]), fields[1].toInt()});
    }
    return out;
}

// A process that still runs (a zombie waiting for its reaper has ended).
bool running(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself contain blanks or ")", so the state is
    // looked for after the last one: in "42 (a) b) S 1" it is the S, two characters further on.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// Live processes whose command line or environment mention the folder.
QList<int> processesUsing(const QString &dir)
{
    QList<int> out;
    // /proc holds raw bytes, so the path is searched for in the file system's encoding.
    const QByteArray needle = QFile::encodeName(dir);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        // Entries such as "self" or "sys" are not numbers. The test's own process is left out,
        // since it is not one the script started.
        if (!isPid || pid == getpid() || !running(pid))
            continue;
        // The environment also finds a process that was told the folder only through a variable. A
        // file that may not be read counts as no match.
        for (const char *part : {"cmdline", "environ"}) {
            QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(part)));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle)) {
                out.append(pid);
                // One match is enough; without this a pid could be listed twice.
                break;
            }
        }
    }
    return out;
}

CommandResult printsys(const QStringList &args)
{
    return PrintSystem::run(QStringList{QStringLiteral("/bin/bash"), PrintSystem::script()} + args, 180000);
}

QMap<QString, QString> envFile(const QString &dir)
{
    QMap<QString, QString> out;
    QFile f(dir + QStringLiteral("/env"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Split at the first "=", so "A=b=c" gives the key A and the value "b=c". Comments and
        // lines without a key are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!line.startsWith(QLatin1Char('#')) && eq > 0)
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

TEST(PrintSystemLifecycle, StartRestartStopLeaveNothingBehind)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // With symbolic links resolved, the path can be compared as text with what the script writes
    // and what /proc shows.
    const QString dir = QDir(tmp.path()).canonicalPath();

    CommandResult r = printsys({QStringLiteral("start"), dir, QStringLiteral("--extra-queues"), QStringLiteral("3")});
    ASSERT_TRUE(r.ok()) << r.err.constData();

    const QMap<QString, QString> env = envFile(dir);
    for (const char *key : {"CUPS_SERVER", "HOME", "CUPS_SERVERROOT", "FENDREL_PRINTSYS_DIR", "FENDREL_CUPS_PORT",
                            "FENDREL_IPP_URI", "FENDREL_IPP_PORT"})
        EXPECT_FALSE(env.value(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_EQ(env.value(QStringLiteral("CUPS_SERVER")), dir + QStringLiteral("/cups.sock"));
    EXPECT_EQ(env.value(QStringLiteral("FENDREL_IPP_URI")),
              QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(env.value(QStringLiteral("FENDREL_IPP_PORT"))));
    // 631 is the standard IPP port, which a system-wide CUPS would be using.
    EXPECT_NE(env.value(QStringLiteral("FENDREL_CUPS_PORT")), QStringLiteral("631"));

    // A server that lost the race for its port stays listed but ended; one of each runs. The
    // printers that queues.d adds are not counted here.
    const QStringList base{QStringLiteral("dbus"), QStringLiteral("ippeveprinter"), QStringLiteral("cupsd")};
    // Kept for later: after the second start these pids are needed to show that the first
    // processes have ended.
    const QList<Recorded> first = recordedProcesses(dir);
    QStringList names;
    for (const Recorded &p : first)
        if (running(p.pid) && base.contains(p.name))
            names << p.name;
    // The comparison covers the order in the pids file as well as the names.
    EXPECT_EQ(names.join(u',').toStdString(), "dbus,ippeveprinter,cupsd");

    // The bulk queues are there next to the standard ones, through this folder's socket only.
    qputenv("CUPS_SERVER", QFile::encodeName(env.value(QStringLiteral("CUPS_SERVER"))));
    r = PrintSystem::run({QStringLiteral("lpstat"), QStringLiteral("-e")});
    // Done before the ASSERT, which may leave the test, so that the variable does not leak into
    // later commands.
    qunsetenv("CUPS_SERVER");
    ASSERT_TRUE(r.ok()) << r.err.constData();
    for (const char *q : {"fendrel_bulk_0001", "fendrel_bulk_0003", "fendrel_ipp", "fendrel_class"})
        EXPECT_TRUE(r.out.contains(q)) << q;

    // Starting again over a running instance replaces it.
    r = printsys({QStringLiteral("start"), dir});
    ASSERT_TRUE(r.ok()) << r.err.constData();
    for (const Recorded &p : first)
        EXPECT_FALSE(running(p.pid)) << p.name.toStdString() << " of the first start still runs";
    const QList<Recorded> second = recordedProcesses(dir);
    int runningNow = 0;
    for (const Recorded &p : second)
        runningNow += running(p.pid) && base.contains(p.name) ? 1 : 0;
    EXPECT_EQ(runningNow, 3);

    r = printsys({QStringLiteral("stop"), dir});
    ASSERT_TRUE(r.ok()) << r.err.constData();
    for (const Recorded &p : second)
        EXPECT_FALSE(running(p.pid)) << p.name.toStdString();
    // Looks beyond the pids file, so a child process that was never recorded there is found too.
    EXPECT_EQ(processesUsing(dir), QList<int>{});
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/env")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/cups.sock")));

    // The folder is already stopped and its files are gone; stop must still report success.
    r = printsys({QStringLiteral("stop"), dir});
    EXPECT_TRUE(r.ok()) << r.err.constData();
}

} // namespace
