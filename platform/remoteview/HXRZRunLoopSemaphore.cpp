#include "HXRZRunLoopSemaphore.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

bool HXRZRunLoopSemaphore::wait(double seconds)
{
    QEventLoop loop;
    {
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
    const bool signalled = m_signalled || code == 0;
    m_signalled = false;
    return signalled;
}

void HXRZRunLoopSemaphore::signal()
{
    QMutexLocker lock(&m_lock);
    m_signalled = true;
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}
