// What the job security and fax tests share: a real Secret Service of the test's own (a private
// session bus with an unlocked keyring daemon, started and stopped by process id), the print
// panel on a queue, the print path an application takes after the panel, and the job attributes
// a PIN printer received.
#pragma once

#include "panel/JWPrintPanelController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"

#include "model/HXPrinterWrapper.h"
#include "panes/JWRememberedJobSecret.h"
#include "platform/hx/HXSecureStore.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWTicket.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cups/cups.h>
#include <cups/ipp.h>

#include <csignal>
#include <optional>

namespace secfax {

// A session bus and an unlocked keyring daemon in a temporary folder; the bus address goes into
// this process's environment (before its first use of the session bus).
class PrivateSecretService {
public:
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty() || keyring.isEmpty() || !m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(m_dir.path()).toUtf8());
        f.close();
        QProcess bus;
        bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--print-pid=1"), QStringLiteral("--nopidfile")});
        if (!bus.waitForFinished(10000))
            return false;
        const QStringList lines = QString::fromLocal8Bit(bus.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() < 2)
            return false;
        m_address = lines.at(0).trimmed();
        m_busPid = lines.at(1).trimmed().toLongLong();

        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(keyring, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        if (!m_keyring.waitForStarted(10000)) {
            qWarning("keyring: %s", qPrintable(m_keyring.errorString()));
            return false;
        }
        // --unlock reads the new keyring's password from standard input.
        m_keyring.write("fendrel-test");
        m_keyring.waitForBytesWritten(5000);
        m_keyring.closeWriteChannel();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        // The daemon owns its name on the bus once it is ready.
        bool ready = false;
        {
            QDBusConnection probe = QDBusConnection::connectToBus(m_address, QStringLiteral("fendrel-secfax-probe"));
            for (int i = 0; i < 100 && !ready; ++i) {
                ready = probe.isConnected() && probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
                if (!ready)
                    QThread::msleep(100);
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fendrel-secfax-probe"));
        if (ready)
            return true;
        qWarning("keyring did not come up (state %d, exit %d): %s %s", int(m_keyring.state()), m_keyring.exitCode(), m_keyring.readAllStandardError().constData(),
                 m_keyring.readAllStandardOutput().constData());
        return false;
    }
    // Stops the keyring daemon (SIGSTOP by its process id): a Secret Service that keeps its name
    // on the bus and takes requests there, but answers none until resume().
    void pause()
    {
        if (m_keyring.processId() > 0 && !m_paused)
            m_paused = ::kill(pid_t(m_keyring.processId()), SIGSTOP) == 0;
    }
    void resume()
    {
        if (m_paused)
            ::kill(pid_t(m_keyring.processId()), SIGCONT);
        m_paused = false;
    }
    void stop()
    {
        resume();
        if (m_keyring.state() != QProcess::NotRunning) {
            m_keyring.terminate();
            if (!m_keyring.waitForFinished(5000))
                m_keyring.kill();
            m_keyring.waitForFinished(2000);
        }
        if (m_busPid > 0)
            ::kill(pid_t(m_busPid), SIGTERM);
        m_busPid = 0;
    }
    ~PrivateSecretService() { stop(); }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QString m_address;
    qint64 m_busPid = 0;
    QProcess m_keyring;
    bool m_paused = false;
};

// The secure-store name under which the rows remember what was typed under key for one queue.
inline QString rememberedName(const QString &key, const char *queue)
{
    return JWRememberedJobSecretName(key, QString::fromLatin1(queue));
}

// Forgets what the rows remember under key: the older single entry and each test printer's.
inline void forgetRemembered(const QString &key)
{
    HXSecureStore::removeSecret(key);
    for (const char *queue : {"fendrel_sec_optional", "fendrel_sec_mandatory", "fendrel_sec_pin", "fendrel_ipp",
                              "fendrel_finishing", "fendrel_color", "fendrel_mono", "fendrel_fax"})
        HXSecureStore::removeSecret(rememberedName(key, queue));
}

// Suites that open panels with job security rows: a private Secret Service for the whole suite,
// and no remembered PIN or account ID before each test or after the last.
class SecretServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keyring.emplace();
        ASSERT_TRUE(keyring->start()) << "no private Secret Service";
        ASSERT_TRUE(fendrel::test::usePrivatePrintingForPanels());
    }
    static void TearDownTestSuite()
    {
        forgetJobSecrets();
        keyring.reset();
        fendrel::test::PrintSystem::clearUserOptions();
    }
    static void forgetJobSecrets()
    {
        forgetRemembered(QStringLiteral("JWPrintingSavedJobPIN"));
        forgetRemembered(QStringLiteral("JWPrintingSavedJobAccountID"));
    }
    static inline std::optional<PrivateSecretService> keyring;
};

// What the secure store holds under key once the requests queued so far are done (the
// synchronous call queues behind them); empty when it holds nothing.
inline QString storedSecret(const QString &key)
{
    QString value;
    HXSecureStore::copySecret(key, &value);
    return value;
}

// Waits until the store holds `expected` under key (a row's write goes out asynchronously).
inline bool storeComesToHold(const QString &key, const QString &expected)
{
    return fendrel::test::processEventsUntil([&] { return storedSecret(key) == expected; }, 30000);
}

// The queue chosen from the panel's printer pop-up as the user chooses it; true once it is the
// print info's current printer.
inline bool choosePrinter(JWPrintPanelController &panel, const std::shared_ptr<HXPrintInfo> &info, const QString &queue)
{
    auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(panel.pane(JWPrintPanelController::Role::PrinterOptions));
    if (!section || !section->printerSelectionController())
        return false;
    JWPopUpButton *popup = section->printerSelectionController()->printerPopupButton();
    QAction *item = nullptr;
    fendrel::test::processEventsUntil(
        [&] {
            for (QAction *a : popup->menu()->actions())
                if (const auto p = JWPrinterSelectionController::printerOfItem(a); p && p->printerID() == queue)
                    return (item = a) != nullptr;
            return false;
        },
        15000);
    if (!item)
        return false;
    popup->chooseItem(item);
    const bool chosen = fendrel::test::processEventsUntil([&] { return info->currentPrinter()->printerID() == queue; });
    fendrel::test::processEventsFor(50);
    return chosen;
}

// What the job security rows find remembered under key, as they ask for it.
inline QString rememberedJobSecret(const QString &key)
{
    std::optional<QString> found;
    JWCopyRememberedJobSecret(key, QStringLiteral("Fendrel test"), nullptr, [&](const QString &value) { found = value; });
    fendrel::test::processEventsUntil([&] { return found.has_value(); }, 30000);
    return found.value_or(QStringLiteral("(no answer)"));
}

// A one-page PDF the "application" prints.
inline QString writeDocument(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Fendrel"));
    painter.end();
    return path;
}

// What the application does once the panel ended with Print: the job from the print info's
// settings to the session's printer (or fax), as the demo host does it.
inline JWDestinationResult deliver(const std::shared_ptr<HXPrintInfo> &info, const QString &document)
{
    JWDestinationRequest request;
    uint16_t type = 1;
    JWSessionGetDestinationType(info->JWPrintSession(), info->JWPrintSettings(), &type);
    request.destinationType = type;
    JWPrinter printer = nullptr;
    if (JWSessionGetCurrentPrinter(info->JWPrintSession(), &printer) == kJWNoErr && printer)
        request.queueName = JWPrinterGetID(printer);
    JWTicketCreateDict(JWPrintSettingsGetTicket(info->JWPrintSettings()), &request.printSettings);
    request.jobContext.jobName = QStringLiteral("secfax test document");
    request.documentPath = document;
    JWDestinationResult result;
    JWSaveDocumentForDestination(request, &result);
    return result;
}

// The job files a PIN printer has written so far (security/record-job.sh), by name.
inline QStringList receivedJobs(const char *envKey)
{
    const QString dir = fendrel::test::PrintSystem::value(envKey);
    return QDir(dir).entryList({QStringLiteral("*.env")}, QDir::Files, QDir::Name);
}

// The attributes of the next job the printer receives (IPP_* name → value), waiting for it.
inline QMap<QString, QString> nextReceivedJob(const char *envKey, const QStringList &before, int timeoutMs = 60000)
{
    const QString dir = fendrel::test::PrintSystem::value(envKey);
    QString found;
    fendrel::test::processEventsUntil(
        [&] {
            for (const QString &name : receivedJobs(envKey))
                if (!before.contains(name)) {
                    found = name;
                    return true;
                }
            return false;
        },
        timeoutMs);
    QMap<QString, QString> attrs;
    QFile f(QDir(dir).filePath(found));
    if (found.isEmpty() || !f.open(QIODevice::ReadOnly))
        return attrs;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            attrs.insert(line.left(eq), line.mid(eq + 1));
    }
    return attrs;
}

// The attributes the scheduler keeps for one of its jobs (its control file in the private
// spool): name → values joined with ",". Octet strings come back as text.
inline QMap<QString, QString> schedulerJobAttributes(int jobID)
{
    QMap<QString, QString> attrs;
    const QString path = fendrel::test::PrintSystem::runDir() + QStringLiteral("/spool/c%1").arg(jobID, 5, 10, QChar(u'0'));
    cups_file_t *file = cupsFileOpen(QFile::encodeName(path).constData(), "r");
    if (!file)
        return attrs;
    ipp_t *ipp = ippNew();
    if (ippReadIO(file, reinterpret_cast<ipp_iocb_t>(cupsFileRead), 1, nullptr, ipp) == IPP_STATE_DATA) {
        for (ipp_attribute_t *a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp)) {
            if (!ippGetName(a))
                continue;
            QString value;
            if (ippGetValueTag(a) == IPP_TAG_STRING) {
                int length = 0;
                const void *data = ippGetOctetString(a, 0, &length);
                value = QString::fromUtf8(static_cast<const char *>(data), length);
            } else {
                char buffer[1024];
                ippAttributeString(a, buffer, sizeof(buffer));
                value = QString::fromUtf8(buffer);
            }
            attrs.insert(QString::fromUtf8(ippGetName(a)), value);
        }
    }
    ippDelete(ipp);
    cupsFileClose(file);
    return attrs;
}

// What a PIN printer logged of the request that made its job `printerJobID` (IPP_JOB_ID of
// the job it processed): job-name, job-password, job-password-encryption and job-account-id of
// the Create-Job or Print-Job that the printer answered with that job-id, as printed (an octet
// string as its text). The PIN travels in this request's operation attributes, which the
// printer's job program never sees. Empty when the printer logged no such request.
//
// The printer logs each connection's requests from a thread of its own, so that the lines of a
// backend's job requests and of its status queries (sent alongside) interleave. The job's lines
// still come in order: its request's attributes, then the answer with its job-id; and those
// attribute names come in no status query or answer.
inline QMap<QString, QString> printerJobRequest(const char *requestsKey, const QString &printerJobID)
{
    QFile f(fendrel::test::PrintSystem::value(requestsKey));
    if (printerJobID.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression attribute(QStringLiteral("^    ([a-z0-9-]+) \\([^)]*\\) (.*)$"));
    static const QStringList names{QStringLiteral("job-name"), QStringLiteral("job-password"), QStringLiteral("job-password-encryption"),
                                   QStringLiteral("job-account-id")};
    QMap<QString, QString> found, creating;
    bool open = false; // a job-creating request seen, its job-id not yet
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u"  operation-id=")) {
            const QString operation = line.mid(15).section(u'(', 0, 0);
            if (operation == u"Create-Job" || operation == u"Print-Job") {
                creating.clear();
                open = true;
            } else if (operation == u"Validate-Job") {
                open = false; // the same attributes, for no job
            }
            continue;
        }
        const QRegularExpressionMatch m = attribute.match(line);
        if (!open || !m.hasMatch())
            continue;
        if (names.contains(m.captured(1))) {
            creating.insert(m.captured(1), m.captured(2));
        } else if (m.captured(1) == u"job-id") {
            // The answer to the request (a log may span runs of the printer: the last one counts).
            if (m.captured(2) == printerJobID)
                found = creating;
            open = false;
        }
    }
    return found;
}

} // namespace secfax
