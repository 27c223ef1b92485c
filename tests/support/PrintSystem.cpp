#include "support/PrintSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fendrel::test {

namespace {

QHash<QString, QString> &values()
{
    static QHash<QString, QString> v;
    return v;
}

QString &currentDir()
{
    static QString d;
    return d;
}

// The value part of a shell `KEY=value` line: bare, or single-quoted with '\'' for a quote.
QString unquote(const QString &raw)
{
    if (!raw.startsWith(QLatin1Char('\'')) && !raw.startsWith(QLatin1Char('"')))
        return raw;
    const QChar quote = raw.front();
    QString out;
    bool inside = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == quote) {
            inside = !inside;
        } else if (!inside && c == QLatin1Char('\\') && i + 1 < raw.size()) {
            out += raw.at(++i);
        } else {
            out += c;
        }
    }
    return out;
}

// Finds a program the way a shell would, plus the sbin folders an ordinary user's PATH lacks.
QByteArray findProgram(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return QFile::encodeName(name);
    QStringList path = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    path << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin") << QStringLiteral("/usr/bin");
    for (const QString &p : path) {
        const QString candidate = p + QLatin1Char('/') + name;
        QFileInfo fi(candidate);
        if (fi.isFile() && fi.isExecutable())
            return QFile::encodeName(candidate);
    }
    return {};
}

} // namespace

QString PrintSystem::script()
{
    return QStringLiteral(FENDREL_SOURCE_DIR "/tests/printsys/printsys.sh");
}

bool PrintSystem::use()
{
    const QByteArray fromEnv = qgetenv("FENDREL_PRINTSYS_DIR");
    return use(fromEnv.isEmpty() ? QStringLiteral(FENDREL_PRINTSYS_DIR) : QString::fromLocal8Bit(fromEnv));
}

bool PrintSystem::use(const QString &dir)
{
    QFile env(dir + QStringLiteral("/env"));
    if (!env.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QHash<QString, QString> parsed;
    while (!env.atEnd()) {
        const QString line = QString::fromUtf8(env.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        parsed.insert(line.left(eq), unquote(line.mid(eq + 1)));
    }
    const QString socket = parsed.value(QStringLiteral("CUPS_SERVER"));
    if (socket.isEmpty() || !QFileInfo(socket).exists())
        return false;
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        qputenv(it.key().toLocal8Bit().constData(), it.value().toLocal8Bit());
    // Settings a developer's shell may carry would lead libcups elsewhere.
    for (const char *stray : {"CUPS_USER", "LPDEST", "PRINTER", "CUPS_ENCRYPTION"})
        qunsetenv(stray);
    values() = parsed;
    currentDir() = parsed.value(QStringLiteral("FENDREL_PRINTSYS_DIR"), dir);
    cupsSetServer(socket.toLocal8Bit().constData());
    return true;
}

bool PrintSystem::start(const QString &dir, int extraQueues, QString *error)
{
    QDir().mkpath(dir);
    QStringList argv{QStringLiteral("/bin/bash"), script(), QStringLiteral("start"), dir};
    if (extraQueues > 0)
        argv << QStringLiteral("--extra-queues") << QString::number(extraQueues);
    const CommandResult r = run(argv, 180000);
    if (!r.ok()) {
        if (error)
            *error = QString::fromLocal8Bit(r.err).trimmed();
        return false;
    }
    return use(dir);
}

bool PrintSystem::stop(const QString &dir)
{
    return run({QStringLiteral("/bin/bash"), script(), QStringLiteral("stop"), dir}, 60000).ok();
}

QString PrintSystem::dir()
{
    return currentDir();
}

QString PrintSystem::runDir()
{
    const QString run = value("FENDREL_PRINTSYS_RUNDIR");
    return run.isEmpty() ? dir() : run;
}

QString PrintSystem::ippURI()
{
    return value("FENDREL_IPP_URI");
}

QString PrintSystem::value(const char *key)
{
    const QString k = QString::fromLatin1(key);
    auto it = values().constFind(k);
    if (it != values().cend())
        return it.value();
    return QString::fromLocal8Bit(qgetenv(key));
}

CommandResult PrintSystem::run(const QStringList &argv, int timeoutMs)
{
    CommandResult result;
    if (argv.isEmpty())
        return result;
    const QByteArray program = findProgram(argv.front());
    if (program.isEmpty()) {
        result.err = "no such program: " + argv.front().toLocal8Bit();
        return result;
    }
    std::vector<QByteArray> storage;
    storage.reserve(argv.size());
    storage.push_back(program);
    for (qsizetype i = 1; i < argv.size(); ++i)
        storage.push_back(argv.at(i).toLocal8Bit());
    std::vector<char *> args;
    for (QByteArray &a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "cannot start " + program;
        return result;
    }

    // Read both pipes until the command closes them (a daemon it leaves behind must not hold
    // them, which printsys.sh ensures), or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray *sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        const int n = poll(fds, 2, int(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, got);
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &f : fds)
        if (f.fd >= 0)
            close(f.fd);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = (!timedOut && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return result;
}

void PrintSystem::clearUserOptions()
{
    const QString home = value("HOME");
    const QString clientRoot = value("CUPS_SERVERROOT");
    const QString own = runDir();
    if (!own.isEmpty() && home.startsWith(own))
        QFile::remove(home + QStringLiteral("/.cups/lpoptions"));
    if (!own.isEmpty() && clientRoot.startsWith(own))
        QFile::remove(clientRoot + QStringLiteral("/lpoptions"));
}

} // namespace fendrel::test
