#include "DemoPrintSystem.h"

#include "extensions/JWVendorPrinterOptionsController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString printsysScript()
{
    // Installed next to the sources; the demo runs from the build tree.
    return QStringLiteral(FENDREL_SOURCE_DIR "/tests/printsys/printsys.sh");
}
// A process of its own session that stops the private system once the demo is gone, however it
// ends (Ctrl-C, SIGTERM, a crash, SIGKILL): it waits for the end of a pipe whose only writer is
// the demo, then stops everything the system recorded and removes its folder. Answers the pipe's
// write end (kept open for the demo's life), or -1.
int startReaper(const QString &script, const QString &folder)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const QByteArray scriptPath = QFile::encodeName(script), folderPath = QFile::encodeName(folder);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // Its own session: a terminal's Ctrl-C reaches the demo, not the one that cleans up after it.
        setsid();
        dup2(fds[0], STDIN_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        execlp("bash", "bash", "-c", "cat >/dev/null; bash \"$0\" stop \"$1\"; rm -rf -- \"$1\"",
               scriptPath.constData(), folderPath.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    return fds[1];
}
} // namespace

DemoPrintSystem::~DemoPrintSystem()
{
    if (!m_dir)
        return;
    // Everything the system started ends, and is waited for, before its folder goes; the process
    // that cleans up after a killed demo is let go only then and finds nothing left to do (while
    // it ran, it removed the folder under the demo's own removal).
    QProcess::execute(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir->path()});
    m_dir.reset();
    if (m_reaperPipe >= 0)
        close(m_reaperPipe);
}

QString DemoPrintSystem::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

bool DemoPrintSystem::startPrivate(QString *error)
{
    m_script = printsysScript();
    if (!QFile::exists(m_script)) {
        *error = QStringLiteral("the private printing system's script is missing: %1").arg(m_script);
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fendrel-demo-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        m_dir.reset();
        return false;
    }
    // Before anything starts, so that a demo killed while the system starts leaves nothing either.
    m_reaperPipe = startReaper(m_script, m_dir->path());
    if (m_reaperPipe < 0) {
        *error = QStringLiteral("cannot start the process that stops the private printing system");
        m_dir.reset();
        return false;
    }
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The vendor queue names its plug-ins in the folder this panel looks in, so that its vendor
    // and remote panes show with no set-up.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FENDREL_VENDOR_PRINTERS_DIR"), JWPrintersFolder());
    environment.insert(QStringLiteral("FENDREL_VENDOR_BUILD_DIR"), QFileInfo(JWPrintersFolder()).absolutePath());
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral("bash"), {m_script, QStringLiteral("start"), m_dir->path()});
    if (!start.waitForFinished(180000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
        *error = QStringLiteral("the private printing system did not start: %1")
                     .arg(QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed());
        QProcess::execute(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir->path()});
        m_dir.reset();
        return false;
    }
    // The scheduler writes what clients need (CUPS_SERVER, its client ServerRoot, ...). Its HOME
    // is for command-line clients (`lpoptions -d` writes there): the demo keeps the user's, where
    // what the user saves must stay, and names the private lpoptions file to the panel instead.
    QFile env(m_dir->path() + QStringLiteral("/env"));
    if (!env.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the private printing system wrote no environment file");
        return false;
    }
    QTextStream in(&env);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(eq);
        if (key == QLatin1String("HOME"))
            qputenv("FENDREL_USER_LPOPTIONS", QFile::encodeName(value + QStringLiteral("/.cups/lpoptions")));
        else
            qputenv(key.toLocal8Bit().constData(), value.toLocal8Bit());
    }
    return true;
}
