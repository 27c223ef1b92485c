// Work handed between threads: the main queue never runs work inline, drops work whose context
// died, and always runs on the main thread; a serial queue keeps order and never overlaps.
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXSerialQueue.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

using fendrel::test::processEventsUntil;

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { fendrel::test::ensureApp(); }
};

TEST_F(DispatchTest, MainQueueRunsLaterOnTheMainThread)
{
    bool ran = false;
    hxDispatchMain(nullptr, [&] { ran = true; });
    EXPECT_FALSE(ran) << "queued, not run inline";
    // The queued work runs in here, when the event loop turns.
    EXPECT_TRUE(processEventsUntil([&] { return ran; }));

    std::atomic<bool> fromWorker{false};
    // This is stored before the flag that ends the wait, so it is final when the test reads it.
    std::atomic<bool> onMain{false};
    hxDispatchGlobal([&] {
        hxDispatchMain(nullptr, [&] {
            onMain = hxIsMainThread();
            fromWorker = true;
        });
    });
    EXPECT_TRUE(processEventsUntil([&] { return fromWorker.load(); }));
    EXPECT_TRUE(onMain);
}

TEST_F(DispatchTest, WorkForADeadContextIsDropped)
{
    // The context is made with new so that it can be deleted while both pieces of work, the
    // immediate and the delayed one, are still waiting.
    auto *context = new QObject;
    int ran = 0;
    hxDispatchMain(context, [&] { ++ran; });
    hxDispatchMainAfter(10, context, [&] { ++ran; });
    delete context;
    // 60 ms is well past the 10 ms delay, so work that had survived its context would have run by
    // now.
    fendrel::test::processEventsFor(60);
    EXPECT_EQ(ran, 0);

    QObject alive;
    hxDispatchMainAfter(10, &alive, [&] { ++ran; });
    EXPECT_TRUE(processEventsUntil([&] { return ran == 1; }));
}

TEST_F(DispatchTest, SerialQueueKeepsOrderAndNeverOverlaps)
{
    HXSerialQueue queue("com.zelto.printingplugins.printerpopup");
    EXPECT_EQ(queue.name(), "com.zelto.printingplugins.printerpopup");
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> onQueue{true};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add() returns the value before adding. Anything but 0 means that another task
            // is between its add and its subtract.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (!queue.isCurrent())
                onQueue = false;
            {
                std::lock_guard lock(m);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    // The empty task waits its turn behind the 200 others, so they have all finished when sync()
    // returns.
    queue.sync([] {});
    std::lock_guard lock(m);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(onQueue);
    // The test's own thread is not the queue, even after a sync() on it.
    EXPECT_FALSE(queue.isCurrent());
}

TEST_F(DispatchTest, DelayedTaskRunsAfterLaterImmediateOnes)
{
    HXSerialQueue queue("test.delay");
    std::mutex m;
    QStringList order;
    auto note = [&](const QString &s) {
        std::lock_guard lock(m);
        order << s;
    };
    // The delayed task is handed over first; its 80 ms must not hold up the one behind it.
    queue.asyncAfter(80, [&] { note("delayed"); });
    queue.async([&] { note("now"); });
    EXPECT_TRUE(processEventsUntil([&] {
        // The queue's thread may be writing while the main thread looks. This lock ends with the
        // lambda, before the one below is taken, as a std::mutex can't be locked twice by one
        // thread.
        std::lock_guard lock(m);
        return order.size() == 2;
    }));
    std::lock_guard lock(m);
    EXPECT_EQ(order, QStringList({"now", "delayed"}));
}

TEST_F(DispatchTest, DestroyingAQueueRunsWhatIsQueued)
{
    // The counter lives outside the scope because the tasks still use it while the queue's
    // destructor waits for them.
    std::atomic<int> ran{0};
    {
        HXSerialQueue queue("test.drain");
        for (int i = 0; i < 20; ++i)
            queue.async([&] {
                // The pause makes it likely that tasks are still waiting when the destructor
                // begins.
                QThread::msleep(1);
                ++ran;
            });
    }
    EXPECT_EQ(ran, 20);
}

} // namespace
