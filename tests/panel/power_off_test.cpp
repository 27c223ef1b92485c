// Power-off as the desktop announces it: the login manager's PrepareForShutdown on the system bus
// ends an open print panel and page-setup sheet (with Cancel), on a private bus of the test's own
// (never the machine's), and only when the login manager itself sends it.
#include "panel/JWPageSetupController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelEntryPoints.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A bus daemon of the test's own standing in for the system bus.
class PrivateSystemBus {
public:
    PrivateSystemBus()
    {
        QFile conf(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "</policy></busconfig>\n")
                       .arg(m_dir.filePath(QStringLiteral("bus.sock")))
                       .toUtf8());
        conf.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSystemBus()
    {
        m_daemon.terminate(); // by its process id: the daemon this test started
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

void sendPrepareForShutdown(QDBusConnection &from, bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForShutdown"));
    signal << starting;
    ASSERT_TRUE(from.send(signal));
}

} // namespace

TEST(PowerOff, LoginManagersShutdownEndsThePanelAndTheSheet)
{
    PrivateSystemBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Before anything in this process reaches for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);

    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-logind"));
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-impostor"));
    ASSERT_TRUE(logind.isConnected() && impostor.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    auto info = HXPrintInfo::create();
    std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), 0, {}));
    ASSERT_NE(panel, nullptr);
    panel->panelWindow()->show();
    auto setupInfo = HXPrintInfo::create();
    std::unique_ptr<JWPageSetupController> sheet(
        qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(setupInfo.get(), 0)));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->pageSetupWindow(), nullptr);
    QSignalSpy panelDone(panel.get(), &JWPrintPanelController::dialogDone);
    QSignalSpy sheetDone(sheet.get(), &JWPageSetupController::dialogDone);

    // Anybody else's signal of that name, and a shutdown called off, end nothing.
    sendPrepareForShutdown(impostor, true);
    sendPrepareForShutdown(logind, false);
    fendrel::test::processEventsFor(500);
    EXPECT_EQ(panelDone.count(), 0);
    EXPECT_EQ(sheetDone.count(), 0);

    sendPrepareForShutdown(logind, true);
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return panelDone.count() && sheetDone.count(); }, 5000));
    ASSERT_EQ(panelDone.count(), 1);
    EXPECT_EQ(panelDone.first().first().toInt(), 0);
    ASSERT_EQ(sheetDone.count(), 1);
    EXPECT_EQ(sheetDone.first().first().toInt(), 0);
}
