// The nearby-printer browser: follows IPP printers advertised over DNS-SD (_ipps._tcp and
// _ipp._tcp) and tells its delegate, on the main thread, as they come and go. One printer is
// reported per service name, with the best way to reach it (secure first); printers that take no
// driverless format are left out. Without a DNS-SD daemon it logs once and reports nothing.
#pragma once

#include "KQPrinter.h"

#include <memory>
#include <vector>

class KQPrinterBrowserDelegate {
public:
    virtual ~KQPrinterBrowserDelegate() = default;
    // moreComing / moreGoing: further additions / removals of the same burst follow at once.
    virtual void addPrinter(const std::shared_ptr<KQPrinter> &printer, bool moreComing) = 0;
    virtual void removePrinter(const std::shared_ptr<KQPrinter> &printer, bool moreGoing) = 0;
};

class KQPrinterBrowser {
public:
    // Starts browsing at once. Delivery needs a running Qt event loop on the main thread (a
    // QCoreApplication); the delegate is held weakly. Browsing stops when the browser goes away.
    static std::shared_ptr<KQPrinterBrowser> browserWithDelegate(std::weak_ptr<KQPrinterBrowserDelegate> delegate);

    ~KQPrinterBrowser();
    KQPrinterBrowser(const KQPrinterBrowser &) = delete;
    KQPrinterBrowser &operator=(const KQPrinterBrowser &) = delete;

    void setDelegate(std::weak_ptr<KQPrinterBrowserDelegate> delegate);
    // The printers reported and not yet removed, in the order reported (main thread only).
    std::vector<std::shared_ptr<KQPrinter>> printers() const;

    struct Core;

private:
    KQPrinterBrowser() = default;
    std::shared_ptr<Core> m_core;
};
