// The remote form of the vendor options pane's seam: one remote pane host per processor
// architecture, made on first use and kept until its service dies; only the architecture chosen
// last communicates. Built when the remote pane host is part of the library.
#include "JWVendorRemotePDEs.h"

#if __has_include("JWRemotePDEHost.h")

#include "JWBasePDEPlugin.h"
#include "JWRemotePDE.h"
#include "JWRemotePDEHost.h"
#include "JWRemotePDEHostViewController.h"
#include "JWRemotePDEProtocol.h"
#include "JWVendorPrinterOptionsController.h"

#include "platform/hx/HXPrintInfo.h"
#include "platform/remoteview/HXRZRunLoopSemaphore.h"

namespace {

class JWVendorRemotePDEHosts : public JWVendorRemotePDEs {
public:
    explicit JWVendorRemotePDEHosts(std::shared_ptr<HXPrintInfo> printInfo) : m_printInfo(std::move(printInfo)) {}

    std::optional<std::vector<std::shared_ptr<JWBasePDEPlugin>>>
    activatePlugin(const QString &bundlePath, const QString &printerID, QWidget *parentView) override
    {
        // The service checks bundles against the same printer-extension folder as the pane.
        JWRemotePDEHost::setPrinterPlugInFolders({JWPrintersFolder()});
        const QString service = JWRemotePDEHost::serviceBundleIdentifierForBundle(bundlePath);
        const uint32_t cpu = service == JWRemotePDEProtocol::ServiceBundleIdentifierARM ? kJWCPUTypeARM64 : kJWCPUTypeX86_64;
        const std::shared_ptr<JWRemotePDEHost> host = remotePDEHost(cpu, service);
        if (!host)
            return std::nullopt;
        std::vector<std::shared_ptr<JWBasePDEPlugin>> wrappers;
        for (const auto &pde : host->activatePlugin(bundlePath, printerID, parentView))
            wrappers.push_back(pde);
        return wrappers;
    }
    uint32_t currentArchitecture() const override { return m_currentArchitecture; }
    void terminatePDEs() override
    {
        if (JWRemotePDEHostViewController *vc = inUse().viewController())
            vc->terminatePDEs();
    }
    void changePrinter(JWPrinter printer) override
    {
        if (JWRemotePDEHostViewController *vc = inUse().viewController())
            vc->changePrinter(printer);
    }
    void updatePPDMarkedOptions() override
    {
        if (JWRemotePDEHostViewController *vc = inUse().viewController())
            vc->updatePPDMarkedOptions();
    }
    void terminateRemotePDEHost(bool allArchitectures) override
    {
        // The host whose service died goes, whichever architecture is in use; a live one stays.
        bool letGoDead = false;
        for (Pair *pair : {&m_intel, &m_arm})
            if (pair->host && pair->host->serviceTerminated()) {
                pair->letGo();
                letGoDead = true;
            }
        if (allArchitectures) {
            m_intel.letGo();
            m_arm.letGo();
        } else if (m_currentArchitecture && !letGoDead) {
            inUse().letGo();
        }
    }
    void signalPendingWait() override
    {
        if (m_lastHost)
            m_lastHost->wakeAsyncCalls();
    }
    bool usesHost(const void *host) const override
    {
        return host && (host == m_intel.host.get() || host == m_arm.host.get() || host == m_lastHost.get());
    }

private:
    struct Pair {
        std::shared_ptr<JWRemotePDEHost> host;
        JWRemotePDEHostViewController *viewController() const { return host ? host->remoteViewController() : nullptr; }
        void letGo()
        {
            if (JWRemotePDEHostViewController *vc = viewController())
                vc->stopRemoteCommunication();
            host.reset();
        }
    };

    Pair &inUse() { return m_currentArchitecture == kJWCPUTypeARM64 ? m_arm : m_intel; }

    std::shared_ptr<JWRemotePDEHost> remotePDEHost(uint32_t cpu, const QString &service)
    {
        Pair &chosen = cpu == kJWCPUTypeARM64 ? m_arm : m_intel;
        Pair &other = cpu == kJWCPUTypeARM64 ? m_intel : m_arm;
        if (!chosen.host) {
            const auto host = JWRemotePDEHost::initWithPrintInfo(m_printInfo);
            const std::weak_ptr<bool> alive = m_alive;
            host->loadRemotePDEHost(service); // no view controller when the connection failed
            if (alive.expired())
                return nullptr; // the pane went while the service connected
            chosen.host = host;
        }
        if (m_currentArchitecture != cpu) {
            if (JWRemotePDEHostViewController *vc = other.viewController())
                vc->stopRemoteCommunication();
            if (JWRemotePDEHostViewController *vc = chosen.viewController())
                vc->startRemoteCommunication();
        }
        m_currentArchitecture = cpu;
        m_lastHost = chosen.host;
        if (m_printInfo)
            m_printInfo->setRemotePDEHost(chosen.host);
        return chosen.host;
    }

    std::shared_ptr<HXPrintInfo> m_printInfo;
    Pair m_intel, m_arm;
    uint32_t m_currentArchitecture = 0;
    std::shared_ptr<JWRemotePDEHost> m_lastHost;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

void JWRegisterVendorRemotePDEHosts()
{
    JWVendorRemotePDEs::setFactory([](const std::shared_ptr<HXPrintInfo> &printInfo) -> std::unique_ptr<JWVendorRemotePDEs> {
        return std::make_unique<JWVendorRemotePDEHosts>(printInfo);
    });
}

#else

// Without the remote pane host every vendor bundle is loaded in process.
void JWRegisterVendorRemotePDEHosts() {}

#endif
