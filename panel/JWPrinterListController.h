// The printers the printer pop-up offers, as printer wrappers: the user's local queues, the
// driverless printers found nearby and the printers of the user's account printer list. It follows
// the printing system (queues added, removed or reconfigured, favourites, queue states) through
// three notify names on one port, coalesces bursts of them for 200 ms and rebuilds on the main
// thread, reusing each queue's wrapper from one rebuild to the next.
//
// The notify names and where they come from here:
//   "com.zelto.printerListChange"    the printing library's monitor (an IPP subscription on the
//                                    scheduler, JWPrinterMonitor.h) posts it on the default centre
//                                    when a queue is added, deleted, reconfigured, or goes offline
//                                    or comes back
//   "com.zelto.print.favoritesChange" the user's lp options file (default printer, saved options)
//                                    changed, or anyone posted the name on the default centre
//   "com.zelto.printerHistoryChange" the monitor reported a queue's state change, or anyone posted
//                                    the name on the default centre
// Nothing polls on the main thread.
//
// The first controller of the process keeps the state every panel of the process shares: the
// nearby-printer browser (for print administrators only) with the nearby printers it reported,
// and the account records of the last rebuild. It lives for the life of the process.
#pragma once

#include "platform/discovery/KQPrinterBrowser.h"
#include "platform/hx/HXObject.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/printing/JWTypes.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HXPrintInfo;
class HXPrinterWrapper;
class HXSerialQueue;
class KQNimboltPrinter;
class KQPrinter;
class JWPrinterListPort;

extern const QString kJWKnownPrinterListChangedNotification;  // "JWKnownPrinterListChangedNotification"
extern const QString kJWNearbyPrinterAddedNotification;       // "JWNearbyPrinterAddedNotification"
extern const QString kJWNearbyPrinterRemovedNotification;     // "JWNearbyPrinterRemovedNotification"
extern const QString kJWNearbyPrinterListChangedNotification; // "JWNearbyPrinterListChangedNotification"
// The three notify names the list follows.
extern const QString kJWNotifyPrinterListChange;    // "com.zelto.printerListChange"
extern const QString kJWNotifyFavoritesChange;      // "com.zelto.print.favoritesChange"
extern const QString kJWNotifyPrinterHistoryChange; // "com.zelto.printerHistoryChange"

class JWPrinterListController : public HXObject,
                                public KQPrinterBrowserDelegate,
                                public std::enable_shared_from_this<JWPrinterListController> {
    struct Passkey {};

public:
    using WrapperList = QList<std::shared_ptr<HXPrinterWrapper>>;

    // Starts asking for the queues now, on a worker, for the first list controller made within
    // the next few seconds (the entry point calls it, so the answer comes while the window loads).
    static void prefetchPrinterList();
    // A controller with an empty list, not listening; it does not build the list.
    static std::shared_ptr<JWPrinterListController> initWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    explicit JWPrinterListController(Passkey);
    ~JWPrinterListController() override;

    // Starts following the printing system (when not yet), switches the online/offline monitoring
    // on, and asks for a rebuild (always).
    void startListeningForJWPrinterListChanged();
    // Stops following it and switches the monitoring off; a rebuild already scheduled still runs.
    void stopListeningForJWPrinterListChanged();
    bool isListening() const;
    // A message of one of the notify names arrived on the port (main thread): coalesced on the
    // serial queue into one rebuild 200 ms after the first message of a burst.
    void handlePortMessage(const QString &notifyName);
    // Queues a rebuild on the main thread without waiting; safe from any thread.
    void updatePrinterList();
    // The rebuild itself (main thread); posts kJWKnownPrinterListChangedNotification at its end.
    void updatingPrinterListOnMain();
    // Adds the account-synced printers that no wrapper matches yet, as their lookups complete.
    void updateNimboltPrinterList();
    // The same with the records already read (the rebuild's worker reads them).
    void updateNimboltPrinterList(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records);

    std::shared_ptr<HXPrinterWrapper> printerForJWPrinter(JWPrinter printer) const;
    std::shared_ptr<HXPrinterWrapper> printerForKQPrinter(const std::shared_ptr<KQPrinter> &printer) const;
    std::shared_ptr<HXPrinterWrapper> printerForNimboltPrinter(const std::shared_ptr<KQNimboltPrinter> &record) const;
    void addKQPrinterToPrinterList(const std::shared_ptr<KQPrinter> &printer);
    void removeKQPrinterFromPrinterList(const std::shared_ptr<KQPrinter> &printer);

    // 0: the whole list; otherwise the wrappers of that JWPrinterDisplayType, in list order.
    WrapperList printerListForDisplayType(int64_t displayType) const;
    // The wrappers whose isFavorite is YES, in list order.
    WrapperList printersWithLocalQueue() const;

    // Browser delegate (main thread; the first controller only).
    void addPrinter(const std::shared_ptr<KQPrinter> &printer, bool moreComing) override;
    void removePrinter(const std::shared_ptr<KQPrinter> &printer, bool moreGoing) override;

    // Accessors
    bool allowDirectConnectPrinters() const { return m_allowDirectConnectPrinters; }
    void setAllowDirectConnectPrinters(bool allow) { m_allowDirectConnectPrinters = allow; }
    // Read on the coalescing queue only (tests read it once the queue is idle).
    bool pendingPrinterListChanged() const;
    WrapperList printerList() const { return m_printerList; }
    void setPrinterList(const WrapperList &list) { m_printerList = list; }
    // The last fetch of the queues found no scheduler answering (the list then holds no queues).
    bool schedulerUnreachable() const { return m_schedulerUnreachable; }
    void setSchedulerUnreachable(bool unreachable) { m_schedulerUnreachable = unreachable; }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) { m_printInfo = printInfo; }
    // Set on the first controller of the process only, to itself.
    std::shared_ptr<JWPrinterListController> printerListController() const { return m_self; }

    // The process-wide account records of the last rebuild (a copy); the setter stores a copy.
    static std::vector<std::shared_ptr<KQNimboltPrinter>> NimboltPrinters();
    static void setNimboltPrinters(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records);
    // The nearby printers the browser reported, in order (main thread); nullopt for a user who is
    // not a print administrator (no browser runs then).
    static std::optional<std::vector<std::shared_ptr<KQPrinter>>> nearbyKQPrinters();
    // Offers a driverless printer with a discovery object and a UUID (not a fax, not a pool) to the
    // user's account printer list.
    static void addPrinterToNimbolt(const std::shared_ptr<HXPrinterWrapper> &printer);
    // The first controller of the process (the browser's delegate), or null before there is one.
    static std::shared_ptr<JWPrinterListController> firstController();

    // The coalescing state shared with the serial queue and the workers (internal).
    struct Coalescing;

private:

    bool m_allowDirectConnectPrinters = true;
    WrapperList m_printerList;
    bool m_schedulerUnreachable = false;
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPrinterListController> m_self; // the first controller keeps itself alive
    std::unique_ptr<JWPrinterListPort> m_port;
    bool m_monitoring = false; // this controller counts among the monitoring's listeners
    std::shared_ptr<HXSerialQueue> m_portMessageQueue;
    std::shared_ptr<Coalescing> m_coalescing;
    std::vector<HXObservationToken> m_observations;
    QList<QString> m_lookupsInFlight; // account records (by UUID) whose lookup has not answered
};
