// Client side of the private printing system (tests/printsys/printsys.sh): finds the scheduler a
// test fixture started, points this process at it, and runs the lp tools against it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fendrel::test {

// What a command printed and how it ended.
struct CommandResult {
    int exitCode = -1;      // -1 when it could not be started, was killed or timed out
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

struct PrintSystem {
    // Reads <dir>/env of the running private printing system and setenv()s every line (CUPS_SERVER,
    // HOME, CUPS_SERVERROOT, FENDREL_*), then points libcups at the private scheduler. The folder is
    // $FENDREL_PRINTSYS_DIR when set, else the build tree's fixture folder. Call it before any other
    // libcups use in the process: libcups reads HOME and the server once. False when no private
    // printing system is running there.
    static bool use();
    static bool use(const QString &dir);

    // Starts a private printing system of its own into dir (printsys.sh start) and use()s it.
    static bool start(const QString &dir, int extraQueues = 0, QString *error = nullptr);
    // Stops the one in dir; safe when none runs.
    static bool stop(const QString &dir);

    // The folder whose env file is in use (the fixture's, or the one given to use()).
    static QString dir();
    // Where the servers' own files live (HOME, spool, logs): dir(), or a folder under /tmp when
    // the print user could not reach dir().
    static QString runDir();
    // The driverless printer behind fendrel_ipp: ipp://127.0.0.1:PORT/ipp/print.
    static QString ippURI();
    // A key of the env file (after use()), else the process environment; empty when unknown.
    static QString value(const char *key);
    // The scheduler's Unix socket.
    static QString socketPath() { return value("CUPS_SERVER"); }
    static QString script();

    // Runs argv[0] (found in PATH, /usr/sbin or /sbin) with the other items as its arguments,
    // without a shell, in this process's environment. Gives up after timeoutMs and kills it.
    static CommandResult run(const QStringList &argv, int timeoutMs = 60000);

    // Forgets the per-user lp options (default printer, saved options) a test left behind.
    static void clearUserOptions();
};

} // namespace fendrel::test
