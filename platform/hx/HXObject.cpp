/*
 * Lets an object announce changes by string key to callbacks held in a shared registry. A change
 * is delivered to a snapshot of the matching entries, and each one is checked again just before
 * its call.
 */
#include "HXObject.h"

#include "HXObserverList_p.h"

struct HXObject::Registry : HXObserverList<QString, std::function<void()>> {};

HXObject::HXObject() : m_registry(std::make_shared<Registry>()) {}

HXObject::~HXObject() = default;

HXObservationToken HXObject::observe(const QString &key, std::function<void()> cb) const
{
    if (!cb)
        return {};
    return Registry::add(std::static_pointer_cast<HXObserverList<QString, std::function<void()>>>(m_registry),
                         key, std::move(cb));
}

void HXObject::didChangeValueForKey(const QString &key)
{
    // Keep the registry alive even if an observer destroys this object while being told.
    std::shared_ptr<Registry> registry = m_registry;
    // The list's lock is released once the snapshot is built, so a callback can call observe or
    // end a token without deadlocking on the non-recursive mutex.
    const auto targets = registry->snapshot([&key](const QString &k) { return k.isEmpty() || k == key; });
    for (const auto &e : targets) {
        if (e->alive)
            e->fn();
    }
}

int HXObject::observerCountForKey(const QString &key) const
{
    std::lock_guard lock(m_registry->mutex);
    int n = 0;
    for (const auto &e : m_registry->entries)
        if (e->alive && e->filter == key)
            ++n;
    return n;
}
