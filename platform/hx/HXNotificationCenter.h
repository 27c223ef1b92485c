// The process's notification centre: named notifications about an object, delivered synchronously
// on the posting thread to every matching observer.
#pragma once

#include "HXObservationToken.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct HXNotification {
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

class HXNotificationCenter {
public:
    using Callback = std::function<void(const HXNotification &)>;

    HXNotificationCenter();
    HXNotificationCenter(const HXNotificationCenter &) = delete;
    HXNotificationCenter &operator=(const HXNotificationCenter &) = delete;
    ~HXNotificationCenter();

    static HXNotificationCenter &defaultCenter();

    // Registers cb for notifications of that name (empty: every name) about that object (null:
    // any object). The registration lasts as long as the returned token.
    [[nodiscard]] HXObservationToken addObserver(const QString &name, const void *object, Callback cb);

    // Delivers to the matching observers in registration order before returning. Observers added
    // during a delivery are not called in it; an observer whose token ends during the delivery is
    // not called after that.
    void postNotification(const QString &name, const void *object = nullptr,
                          const QVariantMap &userInfo = {});
    void postNotification(const HXNotification &notification);

    int observerCount() const;

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};
