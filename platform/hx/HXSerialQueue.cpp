#include "HXSerialQueue.h"
#include "HXHandover.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

struct HXSerialQueue::Private {
    QString name;
    QThread thread;
    QObject *worker = nullptr; // lives on thread
    // The thread starts with the first task: a queue made in case something comes (a panel's
    // printer-list changes) keeps no thread, stack or malloc arena until it does.
    std::once_flag started;
    std::atomic<bool> running{false};

    QObject *start()
    {
        std::call_once(started, [this] {
            thread.start();
            running = true;
        });
        return worker;
    }
};

HXSerialQueue::HXSerialQueue(const QString &name) : d(std::make_unique<Private>())
{
    d->name = name;
    d->thread.setObjectName(name);
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
}

HXSerialQueue::~HXSerialQueue()
{
    if (!d->running) {
        delete d->worker; // never given a task: no thread to stop
        return;
    }
    // Queued tasks run before the quit request, which is queued behind them.
    QMetaObject::invokeMethod(d->worker, hxHandedOver([t = &d->thread] { t->quit(); }), Qt::QueuedConnection);
    d->thread.wait();
}

QString HXSerialQueue::name() const
{
    return d->name;
}

void HXSerialQueue::async(std::function<void()> task)
{
    if (task)
        QMetaObject::invokeMethod(d->start(), hxHandedOver(std::move(task)), Qt::QueuedConnection);
}

void HXSerialQueue::asyncAfter(int milliseconds, std::function<void()> task)
{
    if (!task)
        return;
    QObject *worker = d->start();
    QMetaObject::invokeMethod(worker, hxHandedOver([worker, milliseconds, task = std::move(task)]() mutable {
        QTimer::singleShot(milliseconds, worker, std::move(task));
    }), Qt::QueuedConnection);
}

void HXSerialQueue::sync(std::function<void()> task)
{
    if (!task)
        return;
    if (isCurrent()) {
        task();
        return;
    }
    QSemaphore done;
    QMetaObject::invokeMethod(d->start(), hxHandedOver([&] {
        task();
        hxHandoverRelease(&done);
        done.release();
    }), Qt::QueuedConnection);
    done.acquire();
    hxHandoverAcquire(&done);
}

bool HXSerialQueue::isCurrent() const
{
    return QThread::currentThread() == &d->thread;
}
