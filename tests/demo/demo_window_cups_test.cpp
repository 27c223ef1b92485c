// The demo is what applications copy: it asks the scheduler nothing on the main thread, neither
// for the printer it starts on nor for the queues its window shows.
#include "DemoWindow.h"

#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

using fendrel::test::PrintSystem;

namespace {

TEST(DemoWindow, StartsAndListsWithoutAskingTheSchedulerOnTheMainThread)
{
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    PrintSystem::clearUserOptions();
    JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
    const int before = JWMainThreadRequestCount();

    DemoWindow window(QStringLiteral("the test's private scheduler"));
    bool madeDefault = false;
    window.makeDefaultPrinter(QStringLiteral("fendrel_color"), [&] { madeDefault = true; });
    window.reloadPrinters();
    // Each queue's row, its state read too (not "unknown"), as the scheduler answered a worker.
    const bool listed = fendrel::test::processEventsUntil([&] {
        return madeDefault && window.report().contains(QStringLiteral("fendrel_mono |"))
               && window.report().contains(QStringLiteral("| idle"));
    }, 15000);
    const int after = JWMainThreadRequestCount();
    JWSetMainThreadRequests(JWMainThreadRequests::Allow);

    EXPECT_TRUE(listed) << qPrintable(window.report());
    EXPECT_EQ(after, before) << "the demo asked the scheduler on the main thread";
    EXPECT_EQ(ZNWCopyDefaultPrinterName(), QStringLiteral("fendrel_color"));
    PrintSystem::clearUserOptions();
}

} // namespace
