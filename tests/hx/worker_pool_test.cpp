// The library's background work runs on pools of its own, a few threads wide: a burst of work
// never starts a thread per core, never lands on the application's global pool or the main
// thread, and all of it completes, also when every thread is held up for a while.
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXSerialQueue.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrinter.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

namespace {

using fendrel::test::processEventsUntil;

// The width both pools have: small and fixed, whatever the machine's number of cores.
constexpr int kPoolWidth = 4;

struct Burst {
    std::mutex mutex;
    std::set<QThread *> threads;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> done{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> onApplicationPool{false};

    // One task: notes its thread and how many run beside it, and holds its thread a while so
    // that the burst outruns the pool.
    void run(int holdMs)
    {
        const int now = running.fetch_add(1) + 1;
        int seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        if (hxIsMainThread())
            onMainThread = true;
        if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
            onApplicationPool = true;
        {
            std::lock_guard lock(mutex);
            threads.insert(QThread::currentThread());
        }
        QThread::msleep(holdMs);
        running.fetch_sub(1);
        done.fetch_add(1);
    }
};

struct PoolCase {
    const char *name;
    std::function<void(std::function<void()>)> submit;
};

void PrintTo(const PoolCase &c, std::ostream *os) { *os << c.name; }

class WorkerPoolTest : public ::testing::TestWithParam<PoolCase> {
protected:
    void SetUp() override { fendrel::test::ensureApp(); }
};

TEST_P(WorkerPoolTest, ABurstRunsOnAtMostThePoolsWidthAndAllOfItCompletes)
{
    // 96 tasks of 5 ms: a pool as wide as this machine would take one thread per core.
    constexpr int kTasks = 96;
    Burst burst;
    for (int i = 0; i < kTasks; ++i)
        GetParam().submit([&burst] { burst.run(5); });
    ASSERT_TRUE(processEventsUntil([&] { return burst.done.load() == kTasks; }, 20000))
        << GetParam().name << ": " << burst.done.load() << " of " << kTasks << " tasks ran";
    EXPECT_LE(burst.mostAtOnce.load(), kPoolWidth) << GetParam().name;
    EXPECT_GE(burst.mostAtOnce.load(), 2) << GetParam().name << ": the burst ran one task at a time";
    {
        std::lock_guard lock(burst.mutex);
        EXPECT_LE(int(burst.threads.size()), kPoolWidth) << GetParam().name << ": threads used";
    }
    EXPECT_FALSE(burst.onMainThread) << GetParam().name;
    EXPECT_FALSE(burst.onApplicationPool) << GetParam().name << ": work on the application's global pool";
}

TEST_P(WorkerPoolTest, WorkQueuedBehindAFullPoolRunsOnceTheHeldThreadsAreFree)
{
    // Every thread held (a peer that takes its time): what comes next waits, then runs.
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    for (int i = 0; i < kPoolWidth; ++i) {
        GetParam().submit([&] {
            held.fetch_add(1);
            while (!release.load())
                QThread::msleep(2);
            held.fetch_sub(1);
        });
    }
    ASSERT_TRUE(processEventsUntil([&] { return held.load() == kPoolWidth; }, 10000)) << GetParam().name;
    std::atomic<int> later{0};
    for (int i = 0; i < 8; ++i)
        GetParam().submit([&] { later.fetch_add(1); });
    fendrel::test::processEventsFor(50);
    EXPECT_EQ(later.load(), 0) << GetParam().name << ": ran beside every held thread, so the pool is wider";
    release = true;
    EXPECT_TRUE(processEventsUntil([&] { return later.load() == 8 && held.load() == 0; }, 10000))
        << GetParam().name << ": " << later.load() << " of 8 ran";
}

INSTANTIATE_TEST_SUITE_P(Pools, WorkerPoolTest,
                         ::testing::Values(PoolCase{"workers", [](std::function<void()> fn) { hxDispatchGlobal(std::move(fn)); }},
                                           PoolCase{"network", [](std::function<void()> fn) { JWRunNetworkWork(std::move(fn)); }}),
                         [](const ::testing::TestParamInfo<PoolCase> &info) { return std::string(info.param.name); });

TEST(WorkerPool, AJobSubmittedInTheBackgroundWaitsForTheLibrarysPoolNotTheApplications)
{
    fendrel::test::ensureApp();
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    for (int i = 0; i < kPoolWidth; ++i) {
        hxDispatchGlobal([&] {
            held.fetch_add(1);
            while (!release.load())
                QThread::msleep(2);
            held.fetch_sub(1);
        });
    }
    ASSERT_TRUE(processEventsUntil([&] { return held.load() == kPoolWidth; }, 10000));
    // A document that is not there fails at once, without the scheduler, where it runs.
    QFuture<JWJobSubmitResult> future = JWJobSubmitAsync(QStringLiteral("fendrel_mono"),
                                                         QStringLiteral("/nonexistent/document.pdf"),
                                                         QString(), QVariantMap(), nullptr, nullptr);
    fendrel::test::processEventsFor(100);
    EXPECT_FALSE(future.isFinished()) << "the submission ran beside the library's held workers";
    release = true;
    ASSERT_TRUE(processEventsUntil([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(future.result().status, kJWIOErr);
    EXPECT_TRUE(processEventsUntil([&] { return held.load() == 0; }, 10000));
}

// The threads of this process named `name` (as the system keeps it: 15 characters at most).
int threadsNamed(const QString &name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name.left(15))
            ++count;
    }
    return count;
}

TEST(SerialQueueThread, StartsWithTheFirstTaskAndEndsWithTheQueue)
{
    fendrel::test::ensureApp();
    const QString name = QStringLiteral("test.lazyqueue");
    {
        // A queue that is never given a task (a panel whose printer list never changes).
        HXSerialQueue idle(name);
        EXPECT_EQ(threadsNamed(name), 0) << "a thread for a queue with nothing to do";
        EXPECT_FALSE(idle.isCurrent());
    }
    std::atomic<int> ran{0};
    {
        HXSerialQueue queue(name);
        EXPECT_EQ(threadsNamed(name), 0);
        queue.async([&] { ran.fetch_add(1); });
        queue.asyncAfter(20, [&] { ran.fetch_add(1); });
        EXPECT_TRUE(processEventsUntil([&] { return ran.load() == 2; }));
        bool onQueue = false;
        queue.sync([&] { onQueue = queue.isCurrent(); });
        EXPECT_TRUE(onQueue);
        EXPECT_EQ(threadsNamed(name), 1);
    }
    EXPECT_EQ(threadsNamed(name), 0) << "the thread outlived its queue";

    // Waiting for a task is the first use too.
    HXSerialQueue waited(name);
    int value = 0;
    waited.sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

} // namespace
