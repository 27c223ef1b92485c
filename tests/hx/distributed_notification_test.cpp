// Distributed notifications between two processes over a private session bus: the test starts
// its own dbus-daemon, and a second copy of this program (role "echo") answers a ping.
#include "platform/hx/HXDistributedNotificationCenter.h"
#include "platform/hx/HXDispatch.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>

namespace {

using fendrel::test::processEventsUntil;

// The parent sets this variable for the copy it starts, and both processes read it to learn which
// of the two they are.
const char kRoleVariable[] = "FENDREL_DNC_TEST_ROLE";

class DistributedNotificationTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. Each early return leaves the address empty, and the
    // tests take that as the sign to skip.
    static void SetUpTestSuite()
    {
        if (qgetenv(kRoleVariable) == "echo")
            return; // the bus was given to us by the parent
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        busDir.emplace();
        const QString config = busDir->filePath("session.conf");
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        // The bus listens on a socket in the temporary folder, and its policy lets each client own
        // names, send to all others and receive their messages.
        f.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(busDir->path()).toUtf8());
        f.close();
        QProcess p;
        // With --fork the started process ends as soon as the daemon runs in the background, which
        // is why waiting for it to finish works. The daemon prints its address and then its
        // process number, one on each line of standard output.
        p.start(daemon, {"--config-file=" + config, "--fork", "--print-address=1", "--print-pid=1", "--nopidfile"});
        if (!p.waitForFinished(10000))
            return;
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Fewer than two lines mean that the daemon did not come up.
        if (lines.size() < 2)
            return;
        address = lines.at(0).trimmed();
        // The daemon has detached itself from the QProcess, so its number is the one means left to
        // end it.
        daemonPid = lines.at(1).trimmed().toLongLong();
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    static void TearDownTestSuite()
    {
        // The check matters: kill() with 0 would signal this process's whole group.
        if (daemonPid > 0)
            ::kill(pid_t(daemonPid), SIGTERM);
        daemonPid = 0;
        // The folder with the socket is removed now and not at the end of the program.
        busDir.reset();
    }
    void SetUp() override
    {
        fendrel::test::ensureApp();
        if (qgetenv(kRoleVariable) == "echo")
            GTEST_SKIP() << "the echo role runs only EchoRole";
    }

    // Optional, so that no folder is made when there is no daemon to use it.
    static inline std::optional<QTemporaryDir> busDir;
    static inline QString address;
    static inline qint64 daemonPid = 0;
};

// The second process: answers each ping with a pong carrying the same object and user info.
TEST(DistributedNotificationEcho, EchoRole)
{
    // An ordinary run of all tests comes past here too and must not wait for a ping that nobody
    // sends.
    if (qgetenv(kRoleVariable) != "echo")
        GTEST_SKIP() << "runs as the child of CrossesProcessesBothWays";
    fendrel::test::ensureApp();
    auto &center = HXDistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center.isConnected());
    bool done = false;
    // The observer is in place before "ready" is posted, so the parent's ping can't arrive too
    // early. The token is kept in a variable because the observation ends with it.
    HXObservationToken ping = center.addObserver("com.zelto.fendrel.test.ping", [&](const HXDistributedNotification &n) {
        center.postNotification("com.zelto.fendrel.test.pong", n.object, n.userInfo);
        done = true;
    });
    // The process number lets the parent check that the message came from the child it started.
    center.postNotification("com.zelto.fendrel.test.ready", QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(processEventsUntil([&] { return done; }, 20000));
    // The condition is never true, so this simply turns the event loop for 200 ms.
    processEventsUntil([] { return false; }, 200); // let the pong leave
}

TEST_F(DistributedNotificationTest, CrossesProcessesBothWays)
{
    if (address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    auto &center = HXDistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center.isConnected());

    // Empty until the message arrives, which gives the waits below their condition.
    std::optional<HXDistributedNotification> ready, pong;
    bool onMainThread = false;
    // Both observers are registered before the child starts, so its first message can't be missed.
    HXObservationToken readyToken = center.addObserver("com.zelto.fendrel.test.ready",
                                                       [&](const HXDistributedNotification &n) { ready = n; });
    HXObservationToken pongToken = center.addObserver("com.zelto.fendrel.test.pong", [&](const HXDistributedNotification &n) {
        onMainThread = hxIsMainThread();
        pong = n;
    });

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRoleVariable, "echo");
    // The child must join the same private bus and not the one of the user's session.
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    child.setProcessEnvironment(env);
    // The child's errors show up among this program's own.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same program is started again, limited by the filter to the one test that plays the
    // other side.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DistributedNotificationEcho.EchoRole"});
    ASSERT_TRUE(child.waitForStarted());

    ASSERT_TRUE(processEventsUntil([&] { return ready.has_value(); }, 20000));
    EXPECT_EQ(ready->object.toLongLong(), child.processId());

    // One value of each kind, including a list, a nested map and a time with milliseconds. The
    // length 3 is given because the bytes begin with a zero, where a C string would end. The map
    // crosses the bus twice, there and back, and must still compare equal, so types have to
    // survive as well as values.
    const QVariantMap info{{"printer", "fendrel_ipp"},
                           {"count", 3},
                           {"ratio", 0.5},
                           {"shared", true},
                           {"reasons", QVariantList{"media-empty", "toner-low"}},
                           {"nested", QVariantMap{{"data", QByteArray("\x00\x01\xff", 3)}}},
                           {"when", QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0, 250), Qt::UTC)}};
    center.postNotification("com.zelto.fendrel.test.ping", "printer-42", info);
    ASSERT_TRUE(processEventsUntil([&] { return pong.has_value(); }, 20000));
    EXPECT_EQ(pong->name, "com.zelto.fendrel.test.pong");
    EXPECT_EQ(pong->object, "printer-42");
    EXPECT_EQ(pong->userInfo, info);
    EXPECT_TRUE(onMainThread);

    ASSERT_TRUE(child.waitForFinished(20000));
    // The child's exit code is 0 only if its own checks passed, which brings them into this test.
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(DistributedNotificationTest, ObjectFilterAndEndedTokens)
{
    if (address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    auto &center = HXDistributedNotificationCenter::defaultCenter();
    QStringList got;
    // Both observers listen to the same name; the second also gives an object and hears just the
    // posts that carry it.
    HXObservationToken any = center.addObserver("com.zelto.print.addprinter.terminate",
                                                [&](const HXDistributedNotification &n) { got << "any:" + n.object; });
    HXObservationToken one = center.addObserver("com.zelto.print.addprinter.terminate",
                                                [&](const HXDistributedNotification &n) { got << "one:" + n.object; },
                                                "fendrel_mono");
    center.postNotification("com.zelto.print.addprinter.terminate", "fendrel_color");
    center.postNotification("com.zelto.print.addprinter.terminate", "fendrel_mono");
    // The two posts give three deliveries: the color one reaches "any", the mono one reaches both,
    // in the order of registration.
    ASSERT_TRUE(processEventsUntil([&] { return got.size() >= 3; }, 10000));
    EXPECT_EQ(got, QStringList({"any:fendrel_color", "any:fendrel_mono", "one:fendrel_mono"}));

    any.cancel();
    got.clear();
    center.postNotification("com.zelto.print.addprinter.terminate", "fendrel_mono");
    ASSERT_TRUE(processEventsUntil([&] { return !got.isEmpty(); }, 10000));
    // A delivery to the cancelled observer could still come after the first one, so wait a little
    // longer before comparing.
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(got, QStringList({"one:fendrel_mono"}));
}

} // namespace
