/*
 * Sends notifications as session bus signals and hands incoming ones to the observers whose filter
 * matches. The bus is connected on first use, by whichever of addObserver, postNotification or
 * isConnected comes first. A notification posted here normally returns through the bus and
 * HXDistributedReceiver like one from another process. If it cannot be sent, it is queued to the
 * main thread for this process's observers instead.
 */
#include "HXDistributedNotificationCenter.h"

#include "HXDispatch.h"
#include "HXLog.h"
#include "HXObserverList_p.h"
#include "HXPropertyList.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QThread>

namespace {
const char kPath[] = "/com/zelto/fendrel/DistributedNotifications";
const char kInterface[] = "com.zelto.fendrel.DistributedNotifications";
const char kMember[] = "Notification";

struct Filter {
    QString name;
    QString object;
};
using List = HXObserverList<Filter, HXDistributedNotificationCenter::Callback>;
} // namespace

// Receives the bus's signals on the main thread.
class HXDistributedReceiver : public QObject {
    Q_OBJECT
public:
    std::function<void(const HXDistributedNotification &)> deliver;

public Q_SLOTS:
    void onSignal(const QDBusMessage &message)
    {
        const QList<QVariant> args = message.arguments();
        // The sender may be another process, so the argument count is checked before the three are
        // read by position.
        if (args.size() < 3)
            return;
        HXDistributedNotification n;
        n.name = args.at(0).toString();
        n.object = args.at(1).toString();
        // userInfo travels as property-list JSON; a damaged one arrives as empty.
        n.userInfo = HXPropertyList::deserialize(args.at(2).toString().toUtf8());
        if (n.name.isEmpty())
            return;
        deliver(n);
    }
};

struct HXDistributedNotificationCenter::Private {
    std::shared_ptr<List> list = std::make_shared<List>();
    HXDistributedReceiver *receiver = nullptr;
    // Set on the first real attempt and not cleared: after a failure, later calls do not try the
    // bus again.
    bool triedBus = false;
    bool connected = false;

    void deliver(const HXDistributedNotification &n)
    {
        std::shared_ptr<List> l = list;
        // Both parts must match, and an empty one matches anything: {"Changed", ""} takes
        // "Changed" for every object, {"", "a"} takes every name for object "a".
        const auto targets = l->snapshot([&n](const Filter &f) {
            return (f.name.isEmpty() || f.name == n.name) && (f.object.isEmpty() || f.object == n.object);
        });
        // alive is read just before each call, because an earlier callback in this loop may have
        // ended a later observation.
        for (const auto &e : targets)
            if (e->alive)
                e->fn(n);
    }

    // Connects to the session bus once, from the main thread (where the receiver lives).
    void ensureBus()
    {
        // Without an application object triedBus stays false, so a call made once it exists can
        // still connect.
        if (triedBus || !QCoreApplication::instance())
            return;
        triedBus = true;
        receiver = new HXDistributedReceiver;
        receiver->moveToThread(QCoreApplication::instance()->thread());
        // Must be set before the bus is connected, since onSignal calls deliver without testing
        // it.
        receiver->deliver = [this](const HXDistributedNotification &n) { deliver(n); };
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            qCWarning(lcFendrelPlatform, "%s: no session bus (%s); distributed notifications stay in this process",
                      HX_METHOD, qPrintable(bus.lastError().message()));
            return;
        }
        // The empty service name accepts the signal from any sender on the bus, which is how other
        // processes are heard.
        connected = bus.connect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                QString::fromLatin1(kMember), receiver, SLOT(onSignal(QDBusMessage)));
        if (!connected)
            qCWarning(lcFendrelPlatform, "%s: cannot listen on the session bus: %s", HX_METHOD,
                      qPrintable(bus.lastError().message()));
    }
};

HXDistributedNotificationCenter::HXDistributedNotificationCenter() : d(std::make_unique<Private>()) {}

HXDistributedNotificationCenter::~HXDistributedNotificationCenter() = default;

HXDistributedNotificationCenter &HXDistributedNotificationCenter::defaultCenter()
{
    // Never destroyed, so the raw Private pointers held by the receiver and by queued deliveries
    // stay valid during exit.
    static auto *center = new HXDistributedNotificationCenter;
    return *center;
}

bool HXDistributedNotificationCenter::isConnected()
{
    d->ensureBus();
    return d->connected;
}

HXObservationToken HXDistributedNotificationCenter::addObserver(const QString &name, Callback cb, const QString &object)
{
    if (!cb)
        return {};
    d->ensureBus();
    return List::add(d->list, Filter{name, object}, std::move(cb));
}

void HXDistributedNotificationCenter::postNotification(const QString &name, const QString &object,
                                                       const QVariantMap &userInfo)
{
    if (name.isEmpty())
        return;
    d->ensureBus();
    if (d->connected) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                         QString::fromLatin1(kMember));
        // The order name, object, userInfo is the one onSignal reads; the processes on both ends
        // have to agree on it.
        signal << name << object << QString::fromUtf8(HXPropertyList::serialize(userInfo, true));
        // Going on after a successful send would deliver the notification twice in this process.
        if (QDBusConnection::sessionBus().send(signal))
            return; // the bus hands it back to us too
        qCWarning(lcFendrelPlatform, "%s: cannot send %s on the session bus", HX_METHOD, qPrintable(name));
    }
    HXDistributedNotification n{name, object, userInfo};
    Private *p = d.get();
    // Queued even when the caller is on the main thread, so observers do not run inside
    // postNotification. The lambda holds its own copy of the notification.
    hxDispatchMain(nullptr, [p, n] { p->deliver(n); });
}

#include "HXDistributedNotificationCenter.moc"
