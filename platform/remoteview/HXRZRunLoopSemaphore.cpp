/*
 * Blocks a caller in a nested event loop until a signal or the time limit, and counts how deep the
 * main thread is in such waits. wait() lends its stack-held loop to signal() through m_loop, under
 * m_lock. Work given to whenNoWaitsInProgress while that count is above zero is held, then posted
 * when the outermost wait ends.
 */
#include "HXRZRunLoopSemaphore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <utility>
#include <vector>

namespace {
struct Pending {
    QPointer<QObject> context;
    std::function<void()> work;
};
int g_mainDepth = 0;                 // main thread only
std::vector<Pending> &pendingWork()  // main thread only
{
    static std::vector<Pending> pending;
    return pending;
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void post(const Pending &p)
{
    if (p.context)
        QMetaObject::invokeMethod(p.context.data(), p.work, Qt::QueuedConnection);
}

// Counts a main-thread wait for as long as it lasts; the last one out lets held work go.
struct MainWaitScope {
    // Fixed once so that constructor and destructor agree; with two nested waits the depth falls
    // 2, 1, 0 and only the step to 0 posts.
    const bool counted = onMainThread();
    MainWaitScope()
    {
        if (counted)
            ++g_mainDepth;
    }
    ~MainWaitScope()
    {
        if (counted && --g_mainDepth == 0)
            for (const Pending &p : std::exchange(pendingWork(), {}))
                post(p);
    }
};
} // namespace

int HXRZRunLoopSemaphore::waitsInProgress()
{
    return g_mainDepth;
}

void HXRZRunLoopSemaphore::whenNoWaitsInProgress(QObject *context, std::function<void()> work)
{
    Pending p{context, std::move(work)};
    if (g_mainDepth == 0)
        post(p);
    else
        pendingWork().push_back(std::move(p));
}

bool HXRZRunLoopSemaphore::wait(double seconds)
{
    const MainWaitScope scope;
    QEventLoop loop;
    {
        // Testing the flag and publishing the loop under one lock leaves no gap where a signal
        // could be missed.
        QMutexLocker lock(&m_lock);
        if (m_signalled) {
            m_signalled = false;
            return true;
        }
        m_loop = &loop;
    }
    QTimer limit;
    if (seconds >= 0) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        limit.start(int(seconds * 1000));
    }
    const int code = loop.exec(m_mode == PrivateMode ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    QMutexLocker lock(&m_lock);
    m_loop = nullptr;
    // A signal may land just as the timer fires, so the flag counts even when exec returned 1.
    const bool signalled = m_signalled || code == 0;
    m_signalled = false;
    return signalled;
}

void HXRZRunLoopSemaphore::signal()
{
    QMutexLocker lock(&m_lock);
    m_signalled = true;
    // Queued, because a direct quit before exec has started would be lost.
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}
