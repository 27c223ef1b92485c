#include "HXDispatch.h"
#include "HXHandover.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <vector>

void hxDispatchMain(QObject *context, std::function<void()> fn)
{
    if (!fn)
        return;
    QObject *target = context ? context : QCoreApplication::instance();
    if (!target)
        return;
    if (context && context->thread() != QCoreApplication::instance()->thread()) {
        // A context living elsewhere still must not make fn run off the main thread.
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(QCoreApplication::instance(), hxHandedOver([guard, fn = std::move(fn)] {
            if (guard)
                fn();
        }), Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(target, hxHandedOver(std::move(fn)), Qt::QueuedConnection);
}

void hxDispatchMainAfter(int milliseconds, QObject *context, std::function<void()> fn)
{
    if (!fn || !QCoreApplication::instance())
        return;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    hxDispatchMain(nullptr, [milliseconds, guard, hasContext, fn = std::move(fn)]() mutable {
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), [guard, hasContext, fn = std::move(fn)] {
            if (!hasContext || guard)
                fn();
        });
    });
}

namespace {

// The longest the application's exit waits for pool work once it is cancelled.
constexpr int kExitDrainMs = 3000;

// The library's work on a pool is short (a file parsed, a scheduler request) and comes in bursts.
// A pool as wide as the machine starts a thread per core for a burst, and every thread that
// allocates keeps a stack and a malloc arena of its own in the process; a few threads finish a
// burst nearly as soon. Four is what the application's pool gives on a four-core machine.
constexpr int kWorkerThreads = 4;
constexpr int kWorkerExpiryMs = 5000;

std::mutex g_exitMutex;
std::vector<std::function<void()>> &exitCancellations()
{
    static auto *list = new std::vector<std::function<void()>>; // reached at exit: never destroyed
    return *list;
}

void drainGlobalPoolAtExit()
{
    std::vector<std::function<void()>> cancel;
    {
        QMutexLocker lock(&g_exitMutex);
        cancel = exitCancellations();
    }
    for (const auto &f : cancel)
        f();
    // The application's pool too: the workflow items' window still loads its items there.
    QElapsedTimer waited;
    waited.start();
    for (QThreadPool *pool : {hxWorkerPool(), QThreadPool::globalInstance()}) {
        pool->clear();
        pool->waitForDone(int(qMax<qint64>(0, kExitDrainMs - waited.elapsed())));
    }
}

void registerDrainOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine(drainGlobalPoolAtExit); });
}

} // namespace

void hxDispatchGlobal(std::function<void()> fn)
{
    if (!fn)
        return;
    registerDrainOnce();
    hxWorkerPool()->start(hxHandedOver(std::move(fn)));
}

QThreadPool *hxWorkerPool()
{
    // Never destroyed: a destroyed pool joins its threads, and the exit waits only as long as
    // drainGlobalPoolAtExit allows.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("com.zelto.printing.workers"));
        p->setMaxThreadCount(kWorkerThreads);
        p->setExpiryTimeout(kWorkerExpiryMs);
        return p;
    }();
    registerDrainOnce();
    return pool;
}

void hxAddExitCancellation(std::function<void()> cancel)
{
    if (!cancel)
        return;
    registerDrainOnce();
    QMutexLocker lock(&g_exitMutex);
    exitCancellations().push_back(std::move(cancel));
}

bool hxIsMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
