// Discovery where no DNS-SD daemon can be reached (the system bus points nowhere): the browser
// finds nothing without crashing or hanging, and lookups still answer once, off the calling
// thread, and early.
#include "discovery/KQPrinter.h"
#include "discovery/KQPrinterBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

class NoDaemon : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the library's first use: never the machine's own bus or daemon.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/fendrel-no-bus");
        static int argc = 1;
        static char name[] = "lookup_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};

class Recorder : public KQPrinterBrowserDelegate {
public:
    void addPrinter(const std::shared_ptr<KQPrinter> &, bool) override { ++calls; }
    void removePrinter(const std::shared_ptr<KQPrinter> &, bool) override { ++calls; }
    int calls = 0;
};

TEST_F(NoDaemon, BrowserFindsNothing)
{
    auto recorder = std::make_shared<Recorder>();
    auto browser = KQPrinterBrowser::browserWithDelegate(recorder);
    QTest::qWait(1000);
    EXPECT_EQ(recorder->calls, 0);
    EXPECT_TRUE(browser->printers().empty());
    // A second browser, and tearing both down, is just as quiet.
    auto second = KQPrinterBrowser::browserWithDelegate(recorder);
    QTest::qWait(300);
    browser.reset();
    second.reset();
    EXPECT_EQ(recorder->calls, 0);
}

TEST_F(NoDaemon, LookupsAnswerNilOnceAndEarly)
{
    const QString cases[] = {
        QStringLiteral("Office Printer"),
        QStringLiteral("Office._ipp._tcp.local"),
        QStringLiteral("dnssd://Office._ipps._tcp.local/"),
        QStringLiteral("ipp://printer.local/ipp/print"),
        QStringLiteral("usb://Maker/Model?serial=1"),
        QStringLiteral("   "),
    };
    struct Answer {
        std::mutex mutex;
        int calls = 0;
        bool gotPrinter = false;
        std::thread::id thread;
    };
    std::vector<std::shared_ptr<Answer>> answers;
    QElapsedTimer clock;
    clock.start();
    for (const QString &text : cases) {
        auto answer = std::make_shared<Answer>();
        answers.push_back(answer);
        KQPrinter::printerWithName(text, 20.0, [answer](std::shared_ptr<KQPrinter> p) {
            std::lock_guard<std::mutex> lock(answer->mutex);
            ++answer->calls;
            answer->gotPrinter = p != nullptr;
            answer->thread = std::this_thread::get_id();
        });
    }
    auto answered = [&] {
        return std::all_of(answers.begin(), answers.end(), [](auto &a) {
            std::lock_guard<std::mutex> lock(a->mutex);
            return a->calls > 0;
        });
    };
    // Without a daemon there is nothing to wait for: well before the 20-second time-out.
    ASSERT_TRUE(QTest::qWaitFor(answered, 10000));
    EXPECT_LT(clock.elapsed(), 10000);
    QTest::qWait(200);
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(qPrintable(cases[i]));
        std::lock_guard<std::mutex> lock(answers[i]->mutex);
        EXPECT_EQ(answers[i]->calls, 1);
        EXPECT_FALSE(answers[i]->gotPrinter);
        EXPECT_NE(answers[i]->thread, std::this_thread::get_id());
    }
}

} // namespace
