// Queue creation for a nearby driverless printer (a second ippeveprinter on 127.0.0.1, handed over
// as the discovered printer the browser would report), and the system's printer tools found on
// PATH by fixed name.
#include "platform/support/JWPrinterSettingsLauncher.h"
#include "platform/support/KQQueueCreationController.h"

#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXDistributedNotificationCenter.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using fendrel::test::PrintSystem;
using fendrel::test::processEventsFor;
using fendrel::test::processEventsUntil;

namespace {

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A driverless printer of the test's own on a free loopback port; it advertises nothing (-r off;
// its DNS-SD client only sees the private printing system's bus).
class NearbyPrinter {
public:
    bool start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freePort();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/dbus/bus.sock").arg(PrintSystem::runDir()));
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QStringLiteral("ippeveprinter"),
                          {QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-p"), QString::number(port),
                           QStringLiteral("-d"), spool.path(), QStringLiteral("-M"), QStringLiteral("Fendrel"),
                           QStringLiteral("-m"), QStringLiteral("Nearby 100"), QStringLiteral("-f"),
                           QStringLiteral("application/pdf,image/pwg-raster"), QStringLiteral("Fendrel Nearby")});
            if (!process.waitForStarted(5000))
                return false;
            if (processEventsUntil([&] {
                    QTcpSocket s;
                    s.connectToHost(QHostAddress::LocalHost, port);
                    return s.waitForConnected(200);
                }, 5000))
                return true;
            stop();
        }
        return false;
    }
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGTERM);
            process.waitForFinished(5000);
        }
    }
    ~NearbyPrinter() { stop(); }
    QUrl url() const { return QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port)); }

    QTemporaryDir spool;
    QProcess process;
    int port = 0;
};

std::shared_ptr<KQPrinter> discovered(const QString &name, const QUrl &url)
{
    KQPrinter::Description d;
    d.displayName = name;
    d.location = QStringLiteral("Hall\n2nd floor");
    d.nearbyURL = url;
    d.serviceType = QStringLiteral("_ipp._tcp");
    d.documentFormats = {QStringLiteral("image/pwg-raster")};
    return std::make_shared<KQPrinter>(d);
}

struct Recorder : KQQueueCreationDelegate {
    QStringList results;
    int calls = 0;
    void queueCreationCompleted(const QString &printerID) override
    {
        ++calls;
        results << printerID;
    }
};

bool queueExists(const QString &name)
{
    JWPrinter p = JWPrinterCreateFromPrinterID(name);
    JWRelease(p);
    return p != nullptr;
}

void deleteQueue(const QString &name)
{
    PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), name});
}

class QueueCreationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(PrintSystem::use());
        fendrel::test::ensureApp();
    }
};

TEST(QueueCreationNames, QueueNamesAndDeviceURLs)
{
    const struct {
        const char *displayName;
        const char *queue;
    } names[] = {
        {"Fendrel Nearby 100", "Fendrel_Nearby_100"},
        {"  Hall / Printer #2 ", "Hall_Printer_2"},
        {"Büro-Drucker", "B_ro-Drucker"},
        {"a'b\"c;rm -rf", "a_b_c_rm_-rf"},
        {"../..", "Printer"},
        {"", "Printer"},
        {"日本語", "Printer"},
    };
    for (const auto &c : names)
        EXPECT_EQ(KQQueueCreationController::queueNameForDisplayName(QString::fromUtf8(c.displayName)),
                  QString::fromUtf8(c.queue)) << c.displayName;
    EXPECT_EQ(KQQueueCreationController::queueNameForDisplayName(QString(100, u'x')).size(), 64);

    const struct {
        const char *url;
        bool ok;
    } urls[] = {
        {"ipp://printer.local:631/ipp/print", true}, {"ipps://10.0.0.5/ipp/print", true},
        {"IPP://127.0.0.1:8000/ipp/print", true},    {"file:///etc/passwd", false},
        {"usb://Maker/Model", false},                {"ipp:///ipp/print", false},
        {"http://printer/ipp", false},               {"ipp://user:secret@printer/ipp/print", false},
        {"", false},
    };
    for (const auto &c : urls)
        EXPECT_EQ(KQQueueCreationController::isAcceptableDeviceURL(QUrl(QString::fromLatin1(c.url))), c.ok) << c.url;
    Recorder r;
    EXPECT_EQ(KQQueueCreationController::initWithPrinter(discovered(QStringLiteral("X"), QUrl(QStringLiteral("file:///tmp/x"))), &r), nullptr);
    EXPECT_EQ(KQQueueCreationController::initWithPrinter(nullptr, &r), nullptr);
}

TEST_F(QueueCreationTest, MakesARealDriverlessQueueOnce)
{
    NearbyPrinter printer;
    ASSERT_TRUE(printer.start());
    const QString queue = QStringLiteral("Fendrel_Nearby_100");
    deleteQueue(queue);
    Recorder r;
    std::unique_ptr<KQQueueCreationController> c(
        KQQueueCreationController::initWithPrinter(discovered(QStringLiteral("Fendrel Nearby 100"), printer.url()), &r));
    ASSERT_TRUE(c);
    QDialog *sheet = c->window();
    ASSERT_TRUE(sheet);
    int sheetResult = -1;
    QObject::connect(sheet, &QDialog::finished, [&](int result) { sheetResult = result; });
    sheet->show(); // showing the sheet starts the work
    ASSERT_TRUE(processEventsUntil([&] { return r.calls > 0; }, 30000));
    EXPECT_EQ(r.results, QStringList{queue});
    EXPECT_EQ(sheetResult, QDialog::Accepted) << "the sheet ends itself after reporting";

    JWRef<JWOpaquePrinter> made(JWPrinterCreateFromPrinterID(queue));
    ASSERT_TRUE(made);
    EXPECT_TRUE(JWPrinterIsWiskel(made.get()));
    QString device;
    ASSERT_EQ(JWPrinterCopyDeviceURI(made.get(), &device), kJWNoErr);
    EXPECT_EQ(device, printer.url().toString());
    EXPECT_EQ(JWPrinterGetLocation(made.get()), QStringLiteral("Hall 2nd floor")) << "no control characters";

    // The same printer again: the queue that prints to it is reused, no second one.
    Recorder again;
    std::unique_ptr<KQQueueCreationController> c2(
        KQQueueCreationController::initWithPrinter(discovered(QStringLiteral("Fendrel Nearby 100"), printer.url()), &again));
    c2->startQueueCreation();
    c2->startQueueCreation();
    ASSERT_TRUE(processEventsUntil([&] { return again.calls > 0; }, 30000));
    processEventsFor(100);
    EXPECT_EQ(again.results, QStringList{queue});
    EXPECT_FALSE(queueExists(queue + QStringLiteral("_2")));
    deleteQueue(queue);
}

TEST_F(QueueCreationTest, FailureAndCancelLeaveNoQueue)
{
    // Nothing listens on the port: the printer does not answer, nothing is made.
    const QString queue = QStringLiteral("Fendrel_Gone");
    Recorder r;
    std::unique_ptr<KQQueueCreationController> c(KQQueueCreationController::initWithPrinter(
        discovered(QStringLiteral("Fendrel Gone"), QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(freePort()))), &r));
    c->startQueueCreation();
    ASSERT_TRUE(processEventsUntil([&] { return r.calls > 0; }, 30000));
    EXPECT_EQ(r.results.size(), 1);
    EXPECT_TRUE(r.results.first().isNull());
    EXPECT_FALSE(queueExists(queue));

    // Cancelled by the user while at work: reported once as no queue, and nothing stays behind.
    NearbyPrinter printer;
    ASSERT_TRUE(printer.start());
    Recorder cancelled;
    std::unique_ptr<KQQueueCreationController> c2(KQQueueCreationController::initWithPrinter(
        discovered(QStringLiteral("Fendrel Cancelled"), printer.url()), &cancelled));
    c2->startQueueCreation();
    c2->sheetDidEnd(QDialog::Rejected);
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_TRUE(cancelled.results.first().isNull());
    processEventsFor(3000);
    EXPECT_EQ(cancelled.calls, 1) << "reported once";
    EXPECT_FALSE(queueExists(QStringLiteral("Fendrel_Cancelled")));
}

// A fake tool under the fixed name, on a PATH of the test's own.
class ToolPath {
public:
    explicit ToolPath(const QString &script = {})
    {
        oldPath = qgetenv("PATH");
        if (!script.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("system-config-printer")));
            f.open(QIODevice::WriteOnly);
            f.write(script.toUtf8());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir.path().toLocal8Bit() + ":/usr/sbin:/usr/bin:/sbin:/bin");
    }
    ~ToolPath() { qputenv("PATH", oldPath); }
    QTemporaryDir dir;
    QByteArray oldPath;
};

TEST_F(QueueCreationTest, AddPrinterToolAnnouncesTheQueuesItAdded)
{
    const QString queue = QStringLiteral("fendrel_tool_added");
    deleteQueue(queue);
    QStringList announced;
    HXObservationToken t = HXDistributedNotificationCenter::defaultCenter().addObserver(
        kJWAddPrinterTerminateNotification, [&](const HXDistributedNotification &n) { announced << n.object; });
    {
        ToolPath none;
        if (!JWFindPrinterTool(true).isValid()) {
            EXPECT_EQ(JWServerLaunchPrinterBrowser(0, 0), kJWNotFoundErr);
            EXPECT_EQ(RXBLaunchSpoolery(1, nullptr, nullptr), kJWNotFoundErr);
        }
    }
    ToolPath tool(QStringLiteral("#!/bin/sh\nexec lpadmin -p %1 -E -v file:///dev/null -P /usr/share/ppd/cupsfilters/pxlmono.ppd\n").arg(queue));
    ASSERT_TRUE(JWFindPrinterTool(true).program.startsWith(tool.dir.path()));
    ASSERT_EQ(JWServerLaunchPrinterBrowser(0, 0), kJWNoErr);
    ASSERT_TRUE(processEventsUntil([&] { return !announced.isEmpty(); }, 20000));
    EXPECT_EQ(announced, QStringList{queue}) << "only the queue the tool added";
    deleteQueue(queue);
}

TEST_F(QueueCreationTest, PrinterSettingsToolRunsWithoutShell)
{
    QTemporaryDir out;
    const QString mark = out.filePath(QStringLiteral("ran"));
    ToolPath tool(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(mark));
    ASSERT_EQ(RXBLaunchSpoolery(1, nullptr, nullptr), kJWNoErr);
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(mark); }, 10000));
    processEventsFor(200);
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), QByteArray("0")) << "system-config-printer takes no arguments";
}

} // namespace
