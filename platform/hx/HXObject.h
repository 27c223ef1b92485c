// Observation by string key. A model object announces a change of one of its keys after the new
// value is stored; observers are told only that the key changed and re-read the object.
#pragma once

#include "HXObservationToken.h"

#include <QString>
#include <functional>
#include <memory>

class HXObject {
public:
    HXObject();
    HXObject(const HXObject &) = delete;
    HXObject &operator=(const HXObject &) = delete;
    virtual ~HXObject();

    // Calls cb after every didChangeValueForKey(key); an empty key observes every key. The
    // observation lasts as long as the returned token.
    [[nodiscard]] HXObservationToken observe(const QString &key, std::function<void()> cb) const;

    // Tells the key's observers (and those of all keys), in the order they registered.
    // Observers added during the delivery are not called in it; observers whose token ends
    // during the delivery are not called after that.
    void didChangeValueForKey(const QString &key);

    // Number of live observers of exactly this key (the empty key: of all keys); for diagnostics.
    int observerCountForKey(const QString &key) const;

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};
