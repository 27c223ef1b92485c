#include "HXDispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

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
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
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

void hxDispatchGlobal(std::function<void()> fn)
{
    if (!fn)
        return;
    QThreadPool::globalInstance()->start(std::move(fn));
}

bool hxIsMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
