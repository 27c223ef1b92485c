// Online/offline monitoring of the scheduler's queues (JWMonitorOnlineOfflineState). While it is
// on, a worker thread holds an IPP subscription on the scheduler (pulled with Get-Notifications,
// never on the main thread) and reports, on the main thread:
//   - a queue added, deleted or reconfigured: printerListChanged(), and the notification
//     kJWPrinterListChangeNotification ("com.zelto.printerListChange") on the default centre;
//   - a queue whose state changed: printerStateChanged(); the library's cached state of that
//     queue is dropped first, so the next JWPrinterCopyState reads it afresh;
//   - a queue that went offline or came back (its "offline-report" reason appeared or went):
//     onlineOfflineChanged(), and kJWPrinterListChangeNotification with user info
//     {"printer-name": id, "online": bool}, so the printer list rebuilds and re-reads states.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

extern const QString kJWPrinterListChangeNotification; // "com.zelto.printerListChange"

// 1 switches monitoring on, 0 off; switching on or off twice is harmless.
void JWMonitorOnlineOfflineState(int enable);

class JWPrinterMonitor : public QObject {
    Q_OBJECT
public:
    // The process's monitor object, living on the main thread (nullptr before a
    // QCoreApplication exists).
    static JWPrinterMonitor *instance();
    bool isRunning() const;

signals:
    void printerListChanged();
    void printerStateChanged(const QString &printerID, const QVariantMap &state);
    void onlineOfflineChanged(const QString &printerID, bool online);

private:
    using QObject::QObject;
};
