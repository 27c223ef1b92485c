// The lookup a printer wrapper makes for a driverless queue: by the queue's device URI, against the
// IPP Everywhere printer behind the private scheduler's fendrel_ipp queue. No DNS-SD is involved.
#include "discovery/KQPrinter.h"
#include "support/PrintSystem.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using fendrel::test::PrintSystem;

namespace {

class QueueLookup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before the application object and the first lookup, so that nothing has connected to
        // the real system bus by then.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/fendrel-no-bus");
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives, well past the end of this function.
        static int argc = 1;
        static char name[] = "lookup_cups_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override { ASSERT_TRUE(PrintSystem::use()) << "the printsys fixture is not running"; }
};

// Empty when the queue is unknown and also when it has no device-uri: cupsGetOption then gives
// null, which fromUtf8 turns into a null string. The text is copied before the destination that
// owns it is freed.
QString deviceURI(const char *queue)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (!dest)
        return {};
    const QString uri = QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    return uri;
}

TEST_F(QueueLookup, DriverlessQueueDeviceURIFindsItsPrinter)
{
    const QString uri = deviceURI("fendrel_ipp");
    ASSERT_FALSE(uri.isEmpty());

    std::mutex mutex;
    int calls = 0;
    std::shared_ptr<KQPrinter> found;
    // The answer may come on another thread, so the mutex guards both variables here, in the wait
    // and in the checks below.
    KQPrinter::printerWithName(uri, 25.0, [&](std::shared_ptr<KQPrinter> p) {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        found = std::move(p);
    });
    // Two seconds longer than the lookup's own 25, so a lookup that times out still gets to answer
    // and the test fails on the null printer instead of on the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { std::lock_guard<std::mutex> lock(mutex); return calls > 0; }, 27000));

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_NE(found, nullptr) << qPrintable(uri);
    EXPECT_EQ(found->nearbyURL().toString(), uri) << "the wrapper matches queues to printers by this URL";
    EXPECT_EQ(found->displayName(), QStringLiteral("Fendrel IPP"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(found->uuid())
                    .hasMatch())
        << qPrintable(found->uuid());
    EXPECT_EQ(found->location(), QStringLiteral("Test bench"));
    EXPECT_TRUE(found->duplex());
    EXPECT_TRUE(found->isDriverless());
    EXPECT_TRUE(found->serviceName().isEmpty()) << "found by URI, not over DNS-SD";
}

} // namespace
