// Notifications that cross processes of the same user session. They travel as signals on the
// D-Bus session bus; every process that observes the name receives them, the posting one included.
// Observers are called on the main thread. Without a session bus, notifications stay inside the
// process (logged once), so a process never fails for want of a bus.
#pragma once

#include "HXObservationToken.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct HXDistributedNotification {
    QString name;
    QString object;     // an identifier string: objects do not cross processes
    QVariantMap userInfo;
};

class HXDistributedNotificationCenter {
public:
    using Callback = std::function<void(const HXDistributedNotification &)>;

    static HXDistributedNotificationCenter &defaultCenter();

    // Registers cb for notifications of that name (empty: every name), optionally only for one
    // object string (empty: any). Delivery is queued to the main thread.
    [[nodiscard]] HXObservationToken addObserver(const QString &name, Callback cb,
                                                 const QString &object = {});

    // Sends without waiting. userInfo holds property-list values (maps, lists, strings, numbers,
    // booleans, data, dates).
    void postNotification(const QString &name, const QString &object = {},
                          const QVariantMap &userInfo = {});

    // Whether notifications leave the process (a session bus is connected).
    bool isConnected();

    HXDistributedNotificationCenter(const HXDistributedNotificationCenter &) = delete;
    HXDistributedNotificationCenter &operator=(const HXDistributedNotificationCenter &) = delete;

private:
    HXDistributedNotificationCenter();
    ~HXDistributedNotificationCenter();
    struct Private;
    std::unique_ptr<Private> d;
};
