// An ippeveprinter for tests that run inside run-in-netns.sh: a real IPP Everywhere printer that
// advertises itself over the namespace's private avahi-daemon. Stopped by its process id.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <signal.h>
#include <sys/types.h>

namespace fendrel::test {

// True inside the namespace that run-in-netns.sh made; DNS-SD tests skip otherwise.
inline bool insideTestNamespace()
{
    // An unset variable reads as an empty string, so anything but exactly "1" answers false.
    return qEnvironmentVariable("FENDREL_NETNS") == QLatin1String("1");
}

// Listens on port 0, so the system picks an unused port, then reads its number back. The listener
// closes on return, which lets the printer bind that port. Answers 0 when listening fails, and
// start() treats that as an error.
inline int freeTcpPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::AnyIPv4, 0))
        return 0;
    return server.serverPort();
}

class NetnsPrinter {
public:
    struct Options {
        QString name;
        QString location = QStringLiteral("Test Lab");
        QString model = QStringLiteral("Netns Model");
        QString formats = QStringLiteral("application/pdf,image/pwg-raster");
    };

    explicit NetnsPrinter(Options options) : m_options(std::move(options)) {}
    NetnsPrinter(const NetnsPrinter &) = delete;
    NetnsPrinter &operator=(const NetnsPrinter &) = delete;
    ~NetnsPrinter() { stop(); }

    // Starts the printer and waits until it accepts IPP connections; false (with the reason in
    // error()) when it does not come up.
    bool start()
    {
        m_port = freeTcpPort();
        if (!m_dir.isValid() || m_port <= 0) {
            m_error = QStringLiteral("no scratch folder or free port");
            return false;
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("spool"));
        QDir(m_dir.path()).mkpath(QStringLiteral("keys"));
        QString program = QStandardPaths::findExecutable(QStringLiteral("ippeveprinter"));
        // The first search covers PATH. Ordinary users often have no sbin folders in theirs, so
        // those are tried by name.
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("ippeveprinter"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (program.isEmpty()) {
            m_error = QStringLiteral("ippeveprinter is not installed");
            return false;
        }
        m_process.setProgram(program);
        // Keys and spooled jobs go to the scratch folder. -2 announces two-sided printing; the
        // service name takes no flag and comes last.
        m_process.setArguments({QStringLiteral("-K"), m_dir.filePath(QStringLiteral("keys")),
                                QStringLiteral("-d"), m_dir.filePath(QStringLiteral("spool")),
                                QStringLiteral("-p"), QString::number(m_port),
                                QStringLiteral("-l"), m_options.location,
                                QStringLiteral("-M"), QStringLiteral("Fendrel"),
                                QStringLiteral("-m"), m_options.model,
                                QStringLiteral("-f"), m_options.formats,
                                QStringLiteral("-2"), m_options.name});
        // Error output joins the same log file, so log() can show why the printer exited.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("ippeveprinter.log")));
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        // Tries for about 15 seconds: up to 200 ms for a connect, then a 50 ms pause. A completed
        // TCP connect counts as up; no IPP request is sent.
        while (clock.elapsed() < 15000) {
            if (m_process.state() != QProcess::Running) {
                m_error = QStringLiteral("ippeveprinter exited: ") + log();
                return false;
            }
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        // The process may still be running here; stop() or the destructor ends it.
        m_error = QStringLiteral("ippeveprinter did not listen: ") + log();
        return false;
    }

    // Ends the printer by its process id (SIGTERM, so it withdraws its DNS-SD services).
    void stop()
    {
        // This also guards the kill below: without a process processId() is 0, and kill() with 0
        // signals the caller's whole process group, the test included.
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // Five seconds to leave in order, then SIGKILL; the second wait collects the killed
        // process.
        if (!m_process.waitForFinished(5000)) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(2000);
        }
    }

    QString name() const { return m_options.name; }
    int port() const { return m_port; }
    QString error() const { return m_error; }
    QString log() const
    {
        // Answers an empty string while there is no log file to open.
        QFile f(m_dir.filePath(QStringLiteral("ippeveprinter.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    Options m_options;
    // Declared before m_process, so it is destroyed after it and the folder outlasts the process
    // object.
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace fendrel::test
