// Handing work between threads. The main thread is Qt's GUI thread.
#pragma once

#include "HXSerialQueue.h"

#include <QObject>
#include <functional>

class QThreadPool;

// Queues fn to run on the main thread and returns at once (also when called on the main thread:
// fn runs on a later turn of the event loop). With a context object, fn is dropped if the
// context is destroyed first.
void hxDispatchMain(QObject *context, std::function<void()> fn);
inline void hxDispatchMain(std::function<void()> fn) { hxDispatchMain(nullptr, std::move(fn)); }

// Runs fn on the main thread after the delay (a QTimer); dropped with its context.
void hxDispatchMainAfter(int milliseconds, QObject *context, std::function<void()> fn);

// Runs fn on the library's worker pool (hxWorkerPool). As the application object goes, the pool's
// queued work is dropped and its running work is cancelled (see hxAddExitCancellation) and waited
// for, a few seconds at most, so that no worker still runs while the process destroys its statics.
void hxDispatchGlobal(std::function<void()> fn);

// The library's own worker pool: a few threads, which end after a few idle seconds. Work of the
// library given to a pool (QtConcurrent::run included) goes here, never to the application's
// global pool. Never destroyed.
QThreadPool *hxWorkerPool();

// Registers what cancels work a pool worker may be blocked in (network fetches) at exit.
void hxAddExitCancellation(std::function<void()> cancel);

bool hxIsMainThread();
