// Printers: online/offline monitoring over an IPP subscription on the scheduler. The worker
// thread creates a printer subscription (pull delivery, "ippget"), asks for new events once a
// second, renews the lease, and hands what it hears to the main thread.
#include "JWPrinterMonitor.h"
#include "JWPrinterPrivate.h"

#include "hx/HXHandover.h"
#include "hx/HXNotificationCenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace jwprinter;

// Carries two kinds of news: announceListChange posts it bare, while announceOnline posts it with
// the printer-name and online values of a single queue.
const QString kJWPrinterListChangeNotification = QStringLiteral("com.zelto.printerListChange");

namespace {

constexpr int kLeaseSeconds = 300;
// Well under half the lease, so a renewal that fails is tried again at about 240 s, still inside
// the 300 s the scheduler granted.
constexpr auto kRenewEvery = std::chrono::seconds(120);
constexpr auto kPollEvery = std::chrono::milliseconds(1000);
constexpr auto kRetryEvery = std::chrono::seconds(3);

// Atomic so that monitorRunning() and isRunning() can read it without taking g_workerMutex.
std::atomic<bool> g_running{false};

// The stop signal between the switch and one worker thread, held by shared_ptr on both sides
// because the thread is detached and may outlive the switch's reference. Each start makes a new
// one, so `stop` only goes from false to true and a restart cannot revive an old thread.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;

    // Sleeps up to `d`; true when asked to stop.
    template <class D>
    bool sleepFor(D d)
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping and after each wake-up, so a stop requested
        // before the wait began returns true at once and a spurious wake-up does not end the sleep
        // early.
        return wake.wait_for(lock, d, [this] { return stop; });
    }
    bool stopped()
    {
        std::lock_guard lock(mutex);
        return stop;
    }
};

// Guards g_worker, the current worker or null when monitoring is off. The worker thread never
// takes this lock; it works from its own reference.
std::mutex g_workerMutex;
std::shared_ptr<Worker> g_worker;

// Runs `f` on the main thread without waiting (dropped when there is no application).
template <class F>
void onMain(F f)
{
    JWPrinterMonitor *monitor = JWPrinterMonitor::instance();
    if (!monitor)
        return;
    // With the monitor as context object, the call runs in the thread the monitor lives in, and Qt
    // discards it if the monitor is destroyed first.
    QMetaObject::invokeMethod(monitor, hxHandedOver(std::move(f)), Qt::QueuedConnection);
}

void announceListChange()
{
    onMain([] {
        emit JWPrinterMonitor::instance()->printerListChanged();
        HXNotificationCenter::defaultCenter().postNotification(kJWPrinterListChangeNotification);
    });
}

void announceState(const QString &name, const QVariantMap &state)
{
    jwprinter::announceQueueState(name, state);
}

void announceOnline(const QString &name, bool online)
{
    onMain([name, online] {
        emit JWPrinterMonitor::instance()->onlineOfflineChanged(name, online);
        HXNotificationCenter::defaultCenter().postNotification(
            kJWPrinterListChangeNotification, nullptr,
            {{QStringLiteral("printer-name"), name}, {QStringLiteral("online"), online}});
    });
}

bool isOffline(const QVariant &reasons)
{
    return toStringList(reasons).contains(QStringLiteral("offline-report"));
}

// Whether each queue is offline now, to compare the first events with.
QHash<QString, bool> currentOffline()
{
    // Stays empty when the scheduler does not answer; pollEvents then treats each queue as seen
    // for the first time.
    QHash<QString, bool> out;
    static const char *const names[] = {"printer-name", "printer-state-reasons"};
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, names);
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "JWMonitorOnlineOfflineState", &status);
    if (!response)
        return out;
    for (const QVariantMap &attrs : ippGroupMaps(response, IPP_TAG_PRINTER))
        out.insert(attrs.value(QStringLiteral("printer-name")).toString(),
                   isOffline(attrs.value(QStringLiteral("printer-state-reasons"))));
    ippDelete(response);
    return out;
}

// Returns the subscription's id, or 0 on failure, which runWorker takes as "not subscribed".
int subscribe()
{
    static const char *const events[] = {"printer-state-changed", "printer-added", "printer-deleted",
                                         "printer-config-changed", "printer-modified",
                                         "printer-stopped", "printer-restarted", "printer-shutdown"};
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    // The URI names the scheduler itself, not a queue, so one subscription covers the events of
    // all its printers.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                  int(sizeof events / sizeof events[0]), nullptr, events);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    // The lease makes the scheduler drop the subscription by itself if this process ends without
    // cancelling it.
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "JWMonitorOnlineOfflineState", &status);
    int id = 0;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER))
            id = ippGetInteger(a, 0);
        ippDelete(response);
    }
    return id;
}

// Serves both renewing and cancelling. The outcome is not reported: a subscription that has gone
// shows up in the next pollEvents instead.
void subscriptionOperation(ipp_op_t op, int id)
{
    ipp_t *request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (op == IPP_OP_RENEW_SUBSCRIPTION)
        ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
    JWStatus status = kJWNoErr;
    ippDelete(schedulerRequest(request, "/", "JWMonitorOnlineOfflineState", &status));
}

// Fetches the events after `*sequence`; false when the subscription is gone (re-subscribe).
bool pollEvents(int id, int *sequence, QHash<QString, bool> *offline)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_NOTIFICATIONS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", id);
    // The first number wanted, inclusive, which is why `*sequence` is kept one past the highest
    // event seen.
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", *sequence);
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "JWMonitorOnlineOfflineState", &status);
    // Only "not found" and a server error count as a lost subscription. Any other failure returns
    // true with `*sequence` unchanged, so the next poll asks for the same events again.
    if (!response)
        return status != kJWNotFoundErr && status != kJWServerErr;
    const QList<QVariantMap> events = ippGroupMaps(response, IPP_TAG_EVENT_NOTIFICATION);
    ippDelete(response);
    bool listChanged = false;
    for (const QVariantMap &event : events) {
        const int seq = event.value(QStringLiteral("notify-sequence-number")).toInt();
        // With `*sequence` at 5, events 5, 6 and 7 leave it at 8; a lower number never moves it
        // back. This comes before the name check so that events without a printer name are also
        // counted as read.
        if (seq >= *sequence)
            *sequence = seq + 1;
        const QString kind = event.value(QStringLiteral("notify-subscribed-event")).toString();
        const QString name = event.value(QStringLiteral("printer-name")).toString();
        if (name.isEmpty())
            continue;
        // Done before anything is announced, so a listener that reads the queue's state in
        // response does not get the one cached before this event.
        forgetQueueState(name);
        if (kind == QLatin1String("printer-added") || kind == QLatin1String("printer-deleted")
            || kind == QLatin1String("printer-config-changed") || kind == QLatin1String("printer-modified")) {
            // Only noted here: several such events in one batch lead to a single list announcement
            // after the loop.
            listChanged = true;
            // Removed before the state check below, so any state this same event carries is judged
            // as a first sighting.
            if (kind == QLatin1String("printer-deleted"))
                offline->remove(name);
        }
        if (event.contains(QStringLiteral("printer-state-reasons"))) {
            // Events arrive up to a poll late, so their state is announced but not cached: the
            // next read asks the scheduler for the state as it is now.
            const QVariantMap attrs = event;
            announceState(name, stateFromAttributes(attrs));
            const bool nowOffline = isOffline(event.value(QStringLiteral("printer-state-reasons")));
            auto it = offline->find(name);
            // A queue not yet in the map has nothing to compare with, so it is announced only if
            // it is offline; being online is taken as the normal case.
            if (it == offline->end()) {
                offline->insert(name, nowOffline);
                if (nowOffline)
                    announceOnline(name, false);
            } else if (*it != nowOffline) {
                *it = nowOffline;
                // The map stores "offline" but listeners are told "online", hence the negation:
                // stored false and now true announces online = false, and a further event with
                // true announces nothing.
                announceOnline(name, !nowOffline);
            }
        }
    }
    if (listChanged)
        announceListChange();
    return true;
}

// The thread's whole life: subscribe, poll, renew when due, sleep, until told to stop. An `id` of
// 0 means no subscription; `sequence` and `offline` belong to the current one and, being local to
// this thread, need no lock.
void runWorker(std::shared_ptr<Worker> worker)
{
    int id = 0;
    int sequence = 1;
    QHash<QString, bool> offline;
    auto renewed = std::chrono::steady_clock::now();
    while (!worker->stopped()) {
        if (!id) {
            id = subscribe();
            if (!id) {
                if (worker->sleepFor(kRetryEvery))
                    break;
                continue;
            }
            // A new subscription numbers its events afresh; keeping the old position would skip
            // its first ones.
            sequence = 1;
            // Taken after subscribing: a change between the two steps is already in this snapshot,
            // and its event compares equal. In the opposite order, such a change would leave the
            // snapshot stale with no event to correct it.
            offline = currentOffline();
            renewed = std::chrono::steady_clock::now();
            qCDebug(lcJWPrinter, "JWMonitorOnlineOfflineState: subscription %d", id);
        }
        if (!pollEvents(id, &sequence, &offline)) {
            // The loop goes straight back to subscribe() without sleeping; only if that fails does
            // it wait kRetryEvery. It also keeps the code after the loop from cancelling an id
            // that no longer exists.
            id = 0; // the scheduler restarted or dropped the subscription
            continue;
        }
        if (std::chrono::steady_clock::now() - renewed > kRenewEvery) {
            subscriptionOperation(IPP_OP_RENEW_SUBSCRIPTION, id);
            renewed = std::chrono::steady_clock::now();
        }
        if (worker->sleepFor(kPollEvery))
            break;
    }
    if (id)
        subscriptionOperation(IPP_OP_CANCEL_SUBSCRIPTION, id);
    dropScheduler();
}

} // namespace

namespace jwprinter {

bool monitorRunning()
{
    return g_running.load();
}

} // namespace jwprinter

JWPrinterMonitor *JWPrinterMonitor::instance()
{
    // Becomes null when the monitor is destroyed, so the next call makes a new one. The mutex is
    // needed because the worker thread comes here too, through its announcements.
    static QPointer<JWPrinterMonitor> monitor;
    static std::mutex m;
    std::lock_guard lock(m);
    if (!monitor) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        // Made without a parent because Qt refuses to move an object that has one to another
        // thread.
        monitor = new JWPrinterMonitor(nullptr);
        // Whichever thread calls first creates the object, yet queued calls to it must run on the
        // application's thread.
        monitor->moveToThread(app->thread());
    }
    return monitor;
}

bool JWPrinterMonitor::isRunning() const
{
    return g_running.load();
}

// An on/off switch, not a counter: repeated enables do nothing, and one disable stops the
// monitoring however many enables came before.
void JWMonitorOnlineOfflineState(int enable)
{
    std::lock_guard lock(g_workerMutex);
    if (enable) {
        if (g_worker)
            return;
        JWPrinterMonitor::instance(); // made here, on the caller's (main) thread
        g_worker = std::make_shared<Worker>();
        g_running = true;
        // Detached: stopping never waits on the scheduler; the worker ends at its next wake-up.
        std::thread(runWorker, g_worker).detach();
    } else if (g_worker) {
        {
            // Set under the worker's mutex so the change cannot fall between its test of `stop`
            // and its going to sleep, where the notification would be missed.
            std::lock_guard wl(g_worker->mutex);
            g_worker->stop = true;
        }
        g_worker->wake.notify_all();
        // Drops only this side's reference. Enabling again at once starts a second thread with its
        // own subscription, even while the first is still finishing.
        g_worker.reset();
        g_running = false;
    }
}

void jwprinter::announceQueueState(const QString &name, const QVariantMap &state)
{
    JWPrinterMonitor *monitor = JWPrinterMonitor::instance();
    if (!monitor)
        return;
    // Name and state are captured by value, since the lambda runs after this function has
    // returned.
    QMetaObject::invokeMethod(monitor, hxHandedOver([name, state] {
        emit JWPrinterMonitor::instance()->printerStateChanged(name, state);
    }), Qt::QueuedConnection);
}
