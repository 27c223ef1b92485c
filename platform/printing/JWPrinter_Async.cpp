// Printers: keeping the main thread off the network. Requests made there are counted (and can
// be refused in tests); the printer list, state reads, PPD downloads and the default printer are
// asked on the library's own worker pool and answered on the main thread.
#include "JWPrinterPrivate.h"

#include "platform/hx/HXHandover.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <mutex>

namespace {

std::atomic<int> g_policy{int(JWMainThreadRequests::Allow)};
std::atomic<int> g_mainThreadRequests{0};

// Never destroyed: its threads may still be blocked on a silent peer while the process exits,
// and the exit must not wait for them (a destroyed pool would join every thread).
// A fixed width, not one thread per core: each thread keeps a stack and a malloc arena in the
// process, and the work waits on peers, not on processors. Four threads were already the least
// this pool had, so silent printers hold up the rest no sooner than on a four-core machine.
constexpr int kNetworkThreads = 4;

QThreadPool *networkPool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("com.zelto.printing.network"));
        p->setMaxThreadCount(kNetworkThreads);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return pool;
}

// Who an answer is for. Taken on the caller's thread, while the context surely exists: a worker
// that made its own guard from the raw pointer would read an object deleted meanwhile.
struct AnswerTarget {
    explicit AnswerTarget(QObject *context) : guard(context), hasContext(context != nullptr) {}
    QPointer<QObject> guard;
    bool hasContext;
};

// Runs `fn` on the main thread unless the target's context (when one was given) is gone by then.
void deliverOnMain(const AnswerTarget &target, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, hxHandedOver([target, fn = std::move(fn)] {
        if (!target.hasContext || target.guard)
            fn();
    }), Qt::QueuedConnection);
}

} // namespace

namespace jwprinter {

bool onMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool mayRequestHere(const char *what)
{
    if (!onMainThread())
        return true;
    ++g_mainThreadRequests;
    if (g_policy.load() == int(JWMainThreadRequests::Refuse)) {
        qCWarning(lcJWPrinter, "refused a request to %s on the main thread", what);
        return false;
    }
    qCDebug(lcJWPrinter, "a request to %s on the main thread", what);
    return true;
}

} // namespace jwprinter

using namespace jwprinter;

void JWSetMainThreadRequests(JWMainThreadRequests policy)
{
    g_policy = int(policy);
}

int JWMainThreadRequestCount()
{
    return g_mainThreadRequests.load();
}

void JWRunNetworkWork(std::function<void()> work)
{
    if (work)
        networkPool()->start(hxHandedOver(std::move(work)));
}

void JWPrinterCopyStateAsync(JWPrinter printer, QObject *context,
                             std::function<void(JWStatus, const QVariantMap &)> done)
{
    if (!printer) {
        deliverOnMain(AnswerTarget(context), [done] { if (done) done(kJWParamErr, {}); });
        return;
    }
    JWRetain(printer);
    JWRunNetworkWork([printer, target = AnswerTarget(context), done = std::move(done)] {
        QVariantMap state;
        const JWStatus status = JWPrinterCopyState(printer, &state);
        JWRelease(printer);
        deliverOnMain(target, [done, status, state] { if (done) done(status, state); });
    });
}

void JWPrinterSetDefaultAsync(JWPrinter printer, QObject *context, std::function<void(JWStatus)> done)
{
    // The workers may run two calls out of order: one older than the last one written is dropped.
    static std::mutex order;
    static quint64 written = 0;
    static std::atomic<quint64> asked{0};
    if (!printer) {
        deliverOnMain(AnswerTarget(context), [done] { if (done) done(kJWParamErr); });
        return;
    }
    const quint64 mine = ++asked;
    JWRetain(printer);
    JWRunNetworkWork([printer, mine, target = AnswerTarget(context), done = std::move(done)] {
        JWStatus status = kJWNoErr;
        {
            std::lock_guard lock(order);
            if (mine > written) {
                status = JWPrinterSetDefault(printer);
                written = mine;
            }
        }
        JWRelease(printer);
        if (done)
            deliverOnMain(target, [done, status] { done(status); });
    });
}

void JWPrinterLoadPPDAsync(JWPrinter printer, QObject *context, std::function<void()> done)
{
    if (!printer || printer->generic || [&] {
            std::lock_guard lock(printer->mutex);
            return printer->ppdLoaded;
        }()) {
        if (done)
            done(); // nothing to wait for: at once, as a synchronous switch would
        return;
    }
    JWRetain(printer);
    JWRunNetworkWork([printer, target = AnswerTarget(context), done = std::move(done)] {
        JWPrinterGetPPD(printer);
        JWRelease(printer);
        deliverOnMain(target, done);
    });
}

void JWCopyDefaultPrinterAsync(QObject *context, std::function<void(JWStatus, JWPrinter)> done)
{
    JWRunNetworkWork([target = AnswerTarget(context), done = std::move(done)] {
        const QString name = ZNWCopyDefaultPrinterName();
        JWPrinter printer = name.isEmpty() ? nullptr : JWPrinterCreateFromPrinterID(name);
        JWStatus status = kJWNoErr;
        if (printer)
            JWPrinterGetPPD(printer);
        else if (!scheduler())
            status = kJWServerErr;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            JWRelease(printer);
            return;
        }
        // The printer goes back to the library when nobody is there to take it.
        QMetaObject::invokeMethod(app, hxHandedOver([target, done, status, printer] {
            if (done && (!target.hasContext || target.guard))
                done(status, printer);
            else
                JWRelease(printer);
        }), Qt::QueuedConnection);
    });
}
