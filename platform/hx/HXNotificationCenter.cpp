/*
 * Keeps observers in a shared registry, each with a name and object filter, and delivers a
 * notification by walking a snapshot of the matching entries. The snapshot is taken under the
 * list's lock but the callbacks run outside it, so a callback may add or end observations.
 */
#include "HXNotificationCenter.h"

#include "HXObserverList_p.h"

namespace {
struct Filter {
    QString name;
    // Compared by address only and never dereferenced.
    const void *object = nullptr;
};
} // namespace

struct HXNotificationCenter::Registry : HXObserverList<Filter, HXNotificationCenter::Callback> {};

HXNotificationCenter::HXNotificationCenter() : m_registry(std::make_shared<Registry>()) {}

HXNotificationCenter::~HXNotificationCenter() = default;

HXNotificationCenter &HXNotificationCenter::defaultCenter()
{
    // Never destroyed: observers held in static objects may end their tokens at exit.
    static auto *center = new HXNotificationCenter;
    return *center;
}

HXObservationToken HXNotificationCenter::addObserver(const QString &name, const void *object, Callback cb)
{
    if (!cb)
        return {};
    using Base = HXObserverList<Filter, Callback>;
    return Base::add(std::static_pointer_cast<Base>(m_registry), Filter{name, object}, std::move(cb));
}

void HXNotificationCenter::postNotification(const QString &name, const void *object, const QVariantMap &userInfo)
{
    postNotification(HXNotification{name, object, userInfo});
}

void HXNotificationCenter::postNotification(const HXNotification &notification)
{
    // This local reference keeps the registry alive if a callback destroys the centre during
    // delivery.
    std::shared_ptr<Registry> registry = m_registry;
    const auto targets = registry->snapshot([&notification](const Filter &f) {
        return (f.name.isEmpty() || f.name == notification.name)
            && (!f.object || f.object == notification.object);
    });
    for (const auto &e : targets) {
        // Read again for each entry, because an earlier callback may have ended an observer that
        // is already in the snapshot.
        if (e->alive)
            e->fn(notification);
    }
}

int HXNotificationCenter::observerCount() const
{
    return m_registry->count();
}
