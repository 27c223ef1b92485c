// The one seam between the vendor options pane and the remote pane services: the pane asks it for
// the panels of a printer-listed bundle and tells it of printer changes, preset changes, the end of
// the panels and a service's death. Without a remote form (none registered, remote panes not
// allowed) the pane loads such a bundle in its own process, behind the same checks as every other.
#pragma once

#include "platform/printing/JWTypes.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HXPrintInfo;
class JWBasePDEPlugin;
class QWidget;

// The two services, by the CPU type of the code they run.
constexpr uint32_t kJWCPUTypeX86_64 = 0x01000007;
constexpr uint32_t kJWCPUTypeARM64 = 0x0100000C;

class JWVendorRemotePDEs {
public:
    virtual ~JWVendorRemotePDEs() = default;

    // The panels of the bundle as the service of its architecture loaded them (possibly none), or
    // nullopt when no service could be asked: the pane then loads the bundle in process.
    virtual std::optional<std::vector<std::shared_ptr<JWBasePDEPlugin>>>
    activatePlugin(const QString &bundlePath, const QString &printerID, QWidget *parentView) = 0;
    // The architecture whose service is in use: 0 none yet.
    virtual uint32_t currentArchitecture() const = 0;
    // Sent to the view controller of the architecture in use (nothing while there is none).
    virtual void terminatePDEs() = 0;
    virtual void changePrinter(JWPrinter printer) = 0;
    virtual void updatePPDMarkedOptions() = 0;
    // Lets go the host of the architecture in use (all: of both); the next bundle of that
    // architecture gets a freshly connected host.
    virtual void terminateRemotePDEHost(bool allArchitectures) = 0;
    // Ends the waits of the host chosen last for a service's answer (without outcome).
    virtual void signalPendingWait() = 0;
    // Whether host (a service death's notice names it) is one of this pane's.
    virtual bool usesHost(const void *host) const { return false; }

    using Factory = std::function<std::unique_ptr<JWVendorRemotePDEs>(const std::shared_ptr<HXPrintInfo> &)>;
    // The remote form, registered by the remote pane family; null: none.
    static void setFactory(Factory factory);
    static Factory factory();
    static std::unique_ptr<JWVendorRemotePDEs> make(const std::shared_ptr<HXPrintInfo> &printInfo);
};
