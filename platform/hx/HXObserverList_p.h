// The observer list behind key observation and notification centres: registration order kept,
// delivery over a snapshot so observers may add or end observations while being told.
#pragma once

#include "HXObservationToken.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

template <class Filter, class Fn>
struct HXObserverList {
    struct Entry {
        Filter filter;
        Fn fn;
        std::atomic<bool> alive{true};
    };

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;

    // Registers an entry; the token ends it (harmless once the list itself is gone).
    static HXObservationToken add(const std::shared_ptr<HXObserverList> &list, Filter filter, Fn fn)
    {
        auto entry = std::make_shared<Entry>();
        entry->filter = std::move(filter);
        entry->fn = std::move(fn);
        {
            std::lock_guard lock(list->mutex);
            list->entries.push_back(entry);
        }
        std::weak_ptr<HXObserverList> weakList = list;
        std::weak_ptr<Entry> weakEntry = entry;
        return HXObservationToken([weakList, weakEntry] {
            auto e = weakEntry.lock();
            if (!e)
                return;
            e->alive = false;
            if (auto l = weakList.lock()) {
                std::lock_guard lock(l->mutex);
                std::erase(l->entries, e);
            }
        });
    }

    // The live entries that match, in registration order, as of now.
    template <class Match>
    std::vector<std::shared_ptr<Entry>> snapshot(Match &&match) const
    {
        std::vector<std::shared_ptr<Entry>> out;
        std::lock_guard lock(mutex);
        for (const auto &e : entries)
            if (e->alive && match(e->filter))
                out.push_back(e);
        return out;
    }

    int count() const
    {
        std::lock_guard lock(mutex);
        return int(entries.size());
    }
};
