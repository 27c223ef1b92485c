#include "HXSerialQueue.h"
#include "HXHandover.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

struct HXSerialQueue::Private {
    QString name;
    QThread thread;
    QObject *worker = nullptr; // lives on thread
};

HXSerialQueue::HXSerialQueue(const QString &name) : d(std::make_unique<Private>())
{
    d->name = name;
    d->thread.setObjectName(name);
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    d->thread.start();
}

HXSerialQueue::~HXSerialQueue()
{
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
        QMetaObject::invokeMethod(d->worker, hxHandedOver(std::move(task)), Qt::QueuedConnection);
}

void HXSerialQueue::asyncAfter(int milliseconds, std::function<void()> task)
{
    if (!task)
        return;
    QObject *worker = d->worker;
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
    QMetaObject::invokeMethod(d->worker, hxHandedOver([&] {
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
