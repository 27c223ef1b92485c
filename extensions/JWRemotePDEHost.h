// One connection from the print panel to one remote pane service, made for one print info: it
// starts the service, asks it to load plug-in bundles for a printer, makes one panel proxy per
// panel the service loaded, and keeps the view in which every panel of the service shows.
#pragma once

#include "model/JWPPDMarkedOptionsListener.h"
#include "platform/hx/HXObject.h"
#include "platform/printing/JWTypes.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class HXPrintInfo;
class HXRemoteView;
class HXRZRunLoopSemaphore;
class JWRemotePDE;
class JWRemotePDEHostViewController;
class QWidget;

class JWRemotePDEHost : public HXObject,
                        public std::enable_shared_from_this<JWRemotePDEHost>,
                        public JWPPDMarkedOptionsListener {
public:
    explicit JWRemotePDEHost(std::shared_ptr<HXPrintInfo> printInfo);
    static std::shared_ptr<JWRemotePDEHost> initWithPrintInfo(std::shared_ptr<HXPrintInfo> printInfo)
    {
        return std::make_shared<JWRemotePDEHost>(std::move(printInfo));
    }
    ~JWRemotePDEHost() override;

    // Connects on first use (waiting up to 5 seconds, the event loop turning) and starts the
    // communication; the view controller, or null when no service connected.
    JWRemotePDEHostViewController *loadRemotePDEHost(const QString &serviceBundleIdentifier);
    // Checks the bundle and has the service load it; the new proxies (empty for none).
    std::vector<std::shared_ptr<JWRemotePDE>> activatePlugin(const QString &bundlePath, const QString &printerID,
                                                             QWidget *parentView);
    std::shared_ptr<JWRemotePDE> remotePDEWithID(const QString &pdeID) const;
    void changePrinter(JWPrinter printer);
    std::optional<QVariantMap> sendMessageToRemote(const QVariantMap &message);
    // Tells the service the new marks from the event loop (JWRemotePDEHost_Marks.cpp).
    void ppdMarkedOptionsDidChange() override;

    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    JWRemotePDEHostViewController *remoteViewController() const;
    HXRemoteView *remotePDEView() const { return m_remotePDEView; }
    // None before the first load and after a printer change.
    const std::optional<std::vector<std::shared_ptr<JWRemotePDE>>> &loadedRemotePDEs() const { return m_loadedRemotePDEs; }
    // One outstanding WriteValues or ShouldPrint: its panel, its own wait and, once the service
    // finished it, the outcome.
    struct AsyncCall {
        QString pdeID;
        std::shared_ptr<HXRZRunLoopSemaphore> semaphore;
        std::optional<QVariantMap> outcome;
    };
    std::shared_ptr<AsyncCall> beginAsyncCall(const QString &pdeID);
    void endAsyncCall(const std::shared_ptr<AsyncCall> &call);
    // The service's AsyncMessageFinished: ends the oldest outstanding call of that panel; false
    // when none waits for it.
    bool finishAsyncCall(const QString &pdeID, const QVariantMap &outcome);
    bool hasAsyncCalls() const { return !m_asyncCalls.empty(); }
    // Ends every outstanding wait without outcome.
    void wakeAsyncCalls();
    // The service ended: every outstanding wait ends now, without outcome.
    void serviceDidTerminate();
    bool serviceTerminated() const { return m_serviceTerminated; }

    // The folders vendor plug-in bundles may come from ("<Printers>"): $FENDREL_PRINTER_PLUGINS
    // (colon-separated), else "<data folder>/fendrel/Printers" and "/usr/share/fendrel/Printers".
    static QStringList printerPlugInFolders();
    static void setPrinterPlugInFolders(const QStringList &folders); // empty: the default again
    // The service for a bundle's code: the ARM service for a bundle with 64-bit ARM code on a
    // 64-bit ARM machine, else the x86-64 one.
    static QString serviceBundleIdentifierForBundle(const QString &bundlePath);
    // The ELF machine of a shared object, 0 when it is none.
    static int elfMachineOfFile(const QString &path);

private:
    // Whether the queue is driverless; nullopt when there is no such queue.
    std::optional<bool> isDriverlessQueue(const QString &printerID) const;
    struct ControllerDeleter {
        void operator()(JWRemotePDEHostViewController *controller) const;
    };
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::unique_ptr<JWRemotePDEHostViewController, ControllerDeleter> m_remoteViewController;
    QPointer<HXRemoteView> m_remotePDEView;
    std::optional<std::vector<std::shared_ptr<JWRemotePDE>>> m_loadedRemotePDEs;
    std::vector<std::shared_ptr<AsyncCall>> m_asyncCalls;
    bool m_serviceTerminated = false;
};
