// The nearby-printer browser and printer lookups against real IPP Everywhere printers
// (ippeveprinter) advertised over the private avahi-daemon of run-in-netns.sh.
#include "discovery/KQDefaults.h"
#include "discovery/KQPrinter.h"
#include "discovery/KQPrinterBrowser.h"
#include "netns/NetnsPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <signal.h>

using fendrel::test::NetnsPrinter;

namespace {

// One delegate call as it arrived. added tells addPrinter from removePrinter, more keeps the
// call's second argument, and onMainThread is worked out inside the call, since the thread cannot
// be told afterwards.
struct Event {
    bool added = false;
    std::shared_ptr<KQPrinter> printer;
    bool more = false;
    bool onMainThread = false;
};

// Keeps the browser's calls in order of arrival. There is no lock: the tests read events from the
// main thread while they wait in its event loop, so this holds only as long as the calls arrive on
// that thread too, which onMainThread lets a test check.
class Recorder : public KQPrinterBrowserDelegate {
public:
    void addPrinter(const std::shared_ptr<KQPrinter> &printer, bool moreComing) override
    {
        events.push_back({true, printer, moreComing, QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    void removePrinter(const std::shared_ptr<KQPrinter> &printer, bool moreGoing) override
    {
        events.push_back({false, printer, moreGoing, QThread::currentThread() == QCoreApplication::instance()->thread()});
    }

    // Returns copies, so a result stays usable when a later call makes events grow, and each copy
    // shares ownership of its printer. Events without a printer are skipped.
    std::vector<Event> named(const QString &name) const
    {
        std::vector<Event> list;
        for (const Event &e : events) {
            if (e.printer && e.printer->displayName() == name)
                list.push_back(e);
        }
        return list;
    }
    bool hasAdded(const QString &name) const
    {
        for (const Event &e : named(name))
            if (e.added)
                return true;
        return false;
    }
    // Like hasAdded, this searches the whole history and not the present state: after a printer
    // has come and gone, both are true for its name.
    bool hasRemoved(const QString &name) const
    {
        for (const Event &e : named(name))
            if (!e.added)
                return true;
        return false;
    }

    std::vector<Event> events;
};

// The answer of one printerWithName call, filled from whatever thread it arrives on.
struct Answer {
    // Guards calls, printer, thread and elapsedMs, which the lookup's callback writes on its own
    // thread while the test polls.
    std::mutex mutex;
    int calls = 0;
    std::shared_ptr<KQPrinter> printer;
    std::thread::id thread;
    qint64 elapsedMs = 0;
    QElapsedTimer clock;

    // The callback holds the same lock for all its writes, so a caller that sees 1 here can count
    // on the printer, thread and time being filled in as well.
    int callCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// Starts a lookup and returns at once; timeout is in seconds. The callback holds its own share of
// the answer, so one that comes after the caller has stopped waiting still writes to live memory.
std::shared_ptr<Answer> lookUp(const QString &text, double timeout)
{
    auto answer = std::make_shared<Answer>();
    // Started before the lookup is issued, so that elapsedMs covers all of it and a quick callback
    // on another thread does not read a clock that is not yet running.
    answer->clock.start();
    KQPrinter::printerWithName(text, timeout, [answer](std::shared_ptr<KQPrinter> printer) {
        std::lock_guard<std::mutex> lock(answer->mutex);
        ++answer->calls;
        answer->printer = std::move(printer);
        answer->thread = std::this_thread::get_id();
        answer->elapsedMs = answer->clock.elapsed();
    });
    return answer;
}

// Waits two seconds longer than the lookup's own time-out, so 15 becomes 17000 ms. The result of
// the wait is dropped: a lookup that found nothing and one that did not answer both give null. The
// wait runs the event loop, so browser reports can arrive meanwhile.
std::shared_ptr<KQPrinter> lookUpAndWait(const QString &text, double timeout)
{
    auto answer = lookUp(text, timeout);
    (void)QTest::qWaitFor([&] { return answer->callCount() > 0; }, int(timeout * 1000) + 2000);
    // Still needed after the wait, because a wait that ran out leaves a callback that may be
    // writing at this moment.
    std::lock_guard<std::mutex> lock(answer->mutex);
    return answer->printer;
}

// Whether the namespace's avahi-daemon is on the bus and serving.
bool daemonIsRunning()
{
    QProcess ask;
    // dbus-send gives up on a reply after 500 ms, well within the two seconds allowed for the
    // process. With no daemon on the bus standard output has no state in it, and the answer is
    // false.
    ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--system"), QStringLiteral("--print-reply=literal"),
                                            QStringLiteral("--reply-timeout=500"), QStringLiteral("--dest=org.freedesktop.Avahi"),
                                            QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server.GetState")});
    ask.waitForFinished(2000);
    // 2 is Avahi's running state; a daemon that is still registering its host name reports another
    // number and does not count yet.
    return ask.readAllStandardOutput().contains("int32 2");
}

class DiscoveryInNamespace : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static. The application is not deleted and serves all tests of the suite.
        static int argc = 1;
        static char name[] = "browser_netns_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        if (!fendrel::test::insideTestNamespace())
            GTEST_SKIP() << "runs only inside tests/netns/run-in-netns.sh";
        // The account list of this test alone.
        ASSERT_TRUE(m_config.isValid());
        // The fixture is built anew for each test, so each starts with an empty configuration
        // folder; the account list test counts on this when it expects exactly one record.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    QTemporaryDir m_config;
};

TEST_F(DiscoveryInNamespace, BrowserFollowsPrintersAsTheyComeAndGo)
{
    NetnsPrinter alpha({QStringLiteral("Fendrel Alpha"), QStringLiteral("Room 1"), QStringLiteral("Alpha Model")});
    NetnsPrinter beta({QStringLiteral("Fendrel Beta"), QStringLiteral("Room 2"), QStringLiteral("Beta Model")});
    ASSERT_TRUE(alpha.start()) << qPrintable(alpha.error());
    ASSERT_TRUE(beta.start()) << qPrintable(beta.error());
    // Both are fully advertised before browsing starts, so they arrive as one burst.
    ASSERT_TRUE(lookUpAndWait(alpha.name(), 15)) << qPrintable(alpha.log());
    ASSERT_TRUE(lookUpAndWait(beta.name(), 15)) << qPrintable(beta.log());

    auto recorder = std::make_shared<Recorder>();
    auto browser = KQPrinterBrowser::browserWithDelegate(recorder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(alpha.name()) && recorder->hasAdded(beta.name()); }, 20000));
    QTest::qWait(1000); // room for duplicates (two service types, two interfaces) to show up

    // An assertion that ends the test, because the next lines index events 0 and 1.
    ASSERT_EQ(recorder->events.size(), 2u) << "one report per printer, whatever its types and interfaces";
    EXPECT_TRUE(recorder->events[0].more) << "the first of a burst says more are coming";
    EXPECT_FALSE(recorder->events[1].more) << "the last of a burst says none are";
    struct Expected {
        const NetnsPrinter *printer;
        const char *location;
        const char *model;
    };
    for (const Expected &want : {Expected{&alpha, "Room 1", "Alpha Model"}, Expected{&beta, "Room 2", "Beta Model"}}) {
        SCOPED_TRACE(qPrintable(want.printer->name()));
        const auto events = recorder->named(want.printer->name());
        ASSERT_EQ(events.size(), 1u);
        const auto &p = events[0].printer;
        EXPECT_TRUE(events[0].onMainThread);
        EXPECT_EQ(p->nearbyURL().scheme(), QStringLiteral("ipps")) << "the secure service is preferred";
        EXPECT_EQ(p->nearbyURL().port(), want.printer->port());
        EXPECT_EQ(p->nearbyURL().path(), QStringLiteral("/ipp/print"));
        EXPECT_EQ(p->nearbyURL().host(), QStringLiteral("127.0.0.1")) << "loopback before the namespace's other interface";
        EXPECT_EQ(p->location(), QString::fromLatin1(want.location));
        EXPECT_TRUE(p->makeAndModel().contains(QLatin1String(want.model))) << qPrintable(p->makeAndModel());
        EXPECT_FALSE(p->uuid().isEmpty());
        EXPECT_TRUE(p->duplex());
        EXPECT_FALSE(p->isNimboltPrinter());
        // The URI it was resolved to really reaches that printer.
        auto reached = lookUpAndWait(p->nearbyURL().toString(), 10);
        ASSERT_TRUE(reached) << qPrintable(p->nearbyURL().toString());
        // The case of a UUID's hex digits carries no meaning, so both sides are upper-cased. Equal
        // UUIDs show that the URI leads to this printer and not to the other one running beside
        // it.
        EXPECT_EQ(reached->uuid().toUpper(), p->uuid().toUpper());
    }

    // A printer that appears later is reported on its own.
    NetnsPrinter gamma({QStringLiteral("Fendrel Gamma"), QStringLiteral("Room 3"), QStringLiteral("Gamma Model")});
    ASSERT_TRUE(gamma.start()) << qPrintable(gamma.error());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(gamma.name()); }, 20000)) << qPrintable(gamma.log());
    // Three in all: gamma's arrival must not make the browser report alpha or beta again.
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_FALSE(recorder->events[2].more);

    // A printer that stops is removed, as the very object that was added.
    const auto alphaPrinter = recorder->named(alpha.name())[0].printer;
    alpha.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasRemoved(alpha.name()); }, 20000));
    // A reference into the recorder's vector, good only until the next event is stored. No event
    // loop runs between here and its last use.
    const Event &gone = recorder->events.back();
    EXPECT_FALSE(gone.added);
    // Compares the pointers, so a new object describing the same printer would fail.
    EXPECT_EQ(gone.printer, alphaPrinter);
    EXPECT_FALSE(gone.more);
    EXPECT_TRUE(gone.onMainThread);
    std::vector<QString> left;
    for (const auto &p : browser->printers())
        left.push_back(p->displayName());
    // The order counts as well: beta comes before gamma both by arrival and by name.
    EXPECT_EQ(left, (std::vector<QString>{beta.name(), gamma.name()}));

    // Nothing more is reported once the browser is gone.
    const size_t before = recorder->events.size();
    // The recorder outlives the browser here, so a late report would be counted. Stopping beta
    // would bring a removal, as stopping alpha did, if browsing still went on.
    browser.reset();
    beta.stop();
    QTest::qWait(1500);
    EXPECT_EQ(recorder->events.size(), before);
}

TEST_F(DiscoveryInNamespace, PrintersWithoutADriverlessFormatAreNotListed)
{
    NetnsPrinter postscript({QStringLiteral("Fendrel PostScript"), QStringLiteral("Basement"), QStringLiteral("PS Model"),
                             QStringLiteral("application/postscript")});
    NetnsPrinter raster({QStringLiteral("Fendrel Raster"), QStringLiteral("Basement"), QStringLiteral("Raster Model"),
                         QStringLiteral("image/pwg-raster")});
    ASSERT_TRUE(postscript.start()) << qPrintable(postscript.error());
    // The lookup by name does find the PostScript printer, so it is known to be advertised before
    // browsing starts. Its absence from the browser's reports is then due to its format and not to
    // a slow start.
    ASSERT_TRUE(lookUpAndWait(postscript.name(), 15));
    ASSERT_TRUE(raster.start()) << qPrintable(raster.error());
    ASSERT_TRUE(lookUpAndWait(raster.name(), 15));

    auto recorder = std::make_shared<Recorder>();
    auto browser = KQPrinterBrowser::browserWithDelegate(recorder);
    // The raster printer is the control: once it is reported, the browser is known to work, and
    // the short wait after it gives the other one time to show up wrongly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(raster.name()); }, 20000));
    QTest::qWait(500);
    EXPECT_FALSE(recorder->hasAdded(postscript.name()));
}

TEST_F(DiscoveryInNamespace, LookupsAnswerOnceWithinTheirTimeOut)
{
    NetnsPrinter alpha({QStringLiteral("Fendrel Lookup"), QStringLiteral("Room 9"), QStringLiteral("Lookup Model")});
    ASSERT_TRUE(alpha.start()) << qPrintable(alpha.error());
    auto advertised = lookUpAndWait(alpha.name(), 15);
    ASSERT_TRUE(advertised) << qPrintable(alpha.log());
    const QString port = QString::number(alpha.port());
    const int closedPort = fendrel::test::freeTcpPort();

    struct Case {
        const char *what;
        QString text;
        double timeout;
        bool found;
        const char *scheme; // of nearbyURL when found
    };
    // A plain name resolves to the secure service, but a text that names its service type or
    // scheme keeps to it: with "._ipp._tcp.local" the same printer is expected as ipp, not ipps.
    // The last five must end with a null printer, not with silence.
    const Case cases[] = {
        {"service name", alpha.name(), 10, true, "ipps"},
        {"full plain service name", alpha.name() + QStringLiteral("._ipp._tcp.local"), 10, true, "ipp"},
        {"dnssd URI", QStringLiteral("dnssd://Fendrel%20Lookup._ipps._tcp.local./?uuid=") + advertised->uuid(), 10, true, "ipps"},
        {"ipp URI", QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port), 10, true, "ipp"},
        {"ipps URI", QStringLiteral("ipps://127.0.0.1:%1/ipp/print").arg(port), 10, true, "ipps"},
        {"URI on a .local host", QStringLiteral("ipp://fendrel-netns.local:%1/ipp/print").arg(port), 10, true, "ipp"},
        {"unknown service name", QStringLiteral("No Such Printer"), 3, false, ""},
        {"URI of nothing listening", QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closedPort), 3, false, ""},
        {"unknown .local host", QStringLiteral("ipp://nowhere.local:631/ipp/print"), 3, false, ""},
        {"not an IPP URI", QStringLiteral("file:///dev/null"), 3, false, ""},
        {"empty", QString(), 3, false, ""},
    };
    // All lookups are started before any is waited for, so they overlap, and the wait need only
    // cover the longest time-out of 10 s, not the sum.
    std::vector<std::shared_ptr<Answer>> answers;
    for (const Case &c : cases)
        answers.push_back(lookUp(c.text, c.timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(answers.begin(), answers.end(), [](auto &a) { return a->callCount() > 0; });
    }, 20000));
    QTest::qWait(4000); // past every deadline: a second delivery would show now

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        Answer &a = *answers[i];
        std::lock_guard<std::mutex> lock(a.mutex);
        EXPECT_EQ(a.calls, 1);
        EXPECT_NE(a.thread, std::this_thread::get_id()) << "never on the calling thread";
        // One second of grace: a 3 s lookup must have answered by 4000 ms, a 10 s one by 11000 ms.
        EXPECT_LE(a.elapsedMs, qint64(c.timeout * 1000) + 1000);
        if (!c.found) {
            EXPECT_EQ(a.printer, nullptr);
            continue;
        }
        ASSERT_NE(a.printer, nullptr);
        EXPECT_EQ(a.printer->displayName(), alpha.name());
        EXPECT_EQ(a.printer->uuid().toUpper(), advertised->uuid().toUpper());
        EXPECT_EQ(a.printer->location(), QStringLiteral("Room 9"));
        EXPECT_EQ(a.printer->nearbyURL().scheme(), QString::fromLatin1(c.scheme));
        EXPECT_EQ(a.printer->nearbyURL().port(), alpha.port());
    }
}

TEST_F(DiscoveryInNamespace, PrintersOnTheAccountListAreMarked)
{
    NetnsPrinter printer({QStringLiteral("Fendrel Account"), QStringLiteral("Hall"), QStringLiteral("Account Model")});
    ASSERT_TRUE(printer.start()) << qPrintable(printer.error());
    auto found = lookUpAndWait(printer.name(), 15);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isNimboltPrinter());
    ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(found, QStringLiteral("Hall printer")));

    // The stored URL leads back to the printer, which now says it is on the list.
    const auto records = KQDefaults::NimboltPrinters();
    ASSERT_EQ(records.size(), 1u);
    // value(0) gives an empty string when the record has no URL; the lookup then finds nothing and
    // the next assertion fails, where indexing would run past the end.
    auto again = lookUpAndWait(records[0]->printerURLs().value(0), 10);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isNimboltPrinter());

    // The mark is checked on the browser's path too, which makes its own printer objects apart
    // from the lookups.
    auto recorder = std::make_shared<Recorder>();
    auto browser = KQPrinterBrowser::browserWithDelegate(recorder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(printer.name()); }, 20000));
    EXPECT_TRUE(recorder->named(printer.name())[0].printer->isNimboltPrinter());
}

// Kept last: it replaces the namespace's avahi-daemon with one of its own.
TEST_F(DiscoveryInNamespace, BrowsingSurvivesARestartOfTheDaemon)
{
    const pid_t daemon = pid_t(qEnvironmentVariableIntValue("FENDREL_NETNS_AVAHI_PID"));
    const QString config = qEnvironmentVariable("FENDREL_NETNS_AVAHI_CONF");
    // An unset or unreadable variable gives 0, and kill with pid 0 would signal the whole process
    // group, this test included.
    ASSERT_GT(daemon, 0);
    NetnsPrinter before({QStringLiteral("Fendrel Before"), QStringLiteral("Hall"), QStringLiteral("Model B")});
    ASSERT_TRUE(before.start()) << qPrintable(before.error());
    auto recorder = std::make_shared<Recorder>();
    auto browser = KQPrinterBrowser::browserWithDelegate(recorder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(before.name()); }, 20000));

    // The daemon goes: what it advertised goes with it.
    ASSERT_EQ(::kill(daemon, SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->hasRemoved(before.name()); }, 20000));
    EXPECT_TRUE(browser->printers().empty());
    before.stop();

    // A daemon that comes back is picked up without anyone asking.
    QProcess restarted;
    restarted.setProgram(QStringLiteral("avahi-daemon"));
    restarted.setArguments({QStringLiteral("-f"), config, QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                            QStringLiteral("--no-rlimits"), QStringLiteral("--no-proc-title")});
    // Standard error is merged into standard output, so both go to the null device.
    restarted.setProcessChannelMode(QProcess::MergedChannels);
    restarted.setStandardOutputFile(QProcess::nullDevice());
    // The old one may still be removing its runtime files.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::kill(daemon, 0) != 0; }, 10000));
    // Signal 0 above delivers nothing and only asks whether the process still exists; the new
    // daemon starts once the old one is gone.
    restarted.start();
    ASSERT_TRUE(restarted.waitForStarted(5000));
    NetnsPrinter after({QStringLiteral("Fendrel After"), QStringLiteral("Hall"), QStringLiteral("Model A")});
    // ippeveprinter registers only with a daemon that is up.
    ASSERT_TRUE(QTest::qWaitFor(daemonIsRunning, 10000));
    ASSERT_TRUE(after.start()) << qPrintable(after.error());
    // Not an assertion that ends the test, so the clean-up below still stops the printer and the
    // daemon. The recorder and browser are those from before the restart, which is what shows that
    // browsing resumed by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->hasAdded(after.name()); }, 20000)) << qPrintable(after.log());

    browser.reset();
    after.stop();
    ::kill(pid_t(restarted.processId()), SIGTERM);
    // Waits for the daemon to end, so that restarted is not destroyed while its process still
    // runs.
    restarted.waitForFinished(5000);
}

} // namespace
