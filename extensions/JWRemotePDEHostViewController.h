// The host's end of the remote pane protocol: sends host messages and waits for their replies,
// handles the service's messages against the print info, forwards the print info's changes to
// the service and reports the service's end ("JWRemotePDEServiceTerminatedNotification").
//
// Everything runs on the main thread: the socket delivers service messages and replies there,
// inside the waits, which turn the event loop rather than block it and handle the user's input
// too: whoever sends must expect anything the user can do to have happened when it returns.
#pragma once

#include "platform/hx/HXObservationToken.h"
#include "platform/printing/JWTypes.h"
#include "platform/remoteview/HXRZRunLoopSemaphore.h"
#include "platform/remoteview/HXRemoteViewController.h"

#include <QSet>
#include <QSize>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class HXPrintInfo;
class JWRemotePDEHost;
class JWPDEPluginCallback;

extern const QString kJWRemotePDEServiceTerminatedNotification; // "JWRemotePDEServiceTerminatedNotification"

class JWRemotePDEHostViewController : public HXRemoteViewController {
    Q_OBJECT
public:
    JWRemotePDEHostViewController();
    ~JWRemotePDEHostViewController() override;

    HXZRBInterface serviceViewControllerInterface() const override;
    HXZRBInterface exportedInterface() const override;
    HXRemoteServiceProxy *serviceViewControllerProxyWithErrorHandler(HXRemoteServiceProxy::ErrorHandler handler) override;
    void viewServiceDidTerminateWithError(const QString &error) override;

    std::shared_ptr<JWRemotePDEHost> remotePDEHost() const { return m_remotePDEHost.lock(); }
    void setRemotePDEHost(const std::shared_ptr<JWRemotePDEHost> &host) { m_remotePDEHost = host; }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    std::shared_ptr<HXRZRunLoopSemaphore> semaphore() const { return m_semaphore; }
    bool validPDEPlugin() const { return m_validPDEPlugin; }
    void setValidPDEPlugin(bool valid) { m_validPDEPlugin = valid; }
    bool communicationWithRemotePaused() const { return m_paused; }
    bool processingRemoteMessage() const { return m_processing > 0; }

    // One host message; the reply, or none (paused, not accepted, undeliverable, no reply within
    // the deadline, the service gone). A service that misses the deadline is ended and never
    // asked again. Off the main thread the message is handed to the main thread and the result
    // is none.
    std::optional<QVariantMap> sendMessageToRemote(const QVariantMap &message);
    void remoteServiceToHostMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply);
    // The service left a call unanswered past its deadline: it counts as dead from now on.
    void serviceMissedDeadline(const QString &messageName);
    void startRemoteCommunication();
    void stopRemoteCommunication();
    void terminatePDEs();
    void changePrinter(JWPrinter printer);
    void updatePPDMarkedOptions();
    // The current printer's marked PPD choices {option keyword: choice keyword}; empty without a PPD.
    QVariantMap MarkedPPDOptionsDictionary() const;

    // The panel whose controls the shared view mirrors (set by the panel proxy on WillShow).
    void setShownPDEID(const QString &pdeID) { m_shownPDEID = pdeID; }
    QString shownPDEID() const { return m_shownPDEID; }

    // What leaves for the service: the print settings, session data and change records without
    // the job PIN, the account ID or any password, at any depth.
    static QVariantMap withoutSecrets(const QVariantMap &dict);
    static bool isSecretKey(const QString &key);

protected:
    void remoteMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply) override;

private:
    std::optional<QVariantMap> willChangePPDOptionKeyValue(const QVariantMap &message);
    void remoteViewDidResize(const QVariantMap &message);
    void resizeView(QSize size);
    void printSettingsSetValue(const QVariantMap &message);
    void printSessionSetData(const QVariantMap &message);
    QVariantMap printSessionSetDestination(const QVariantMap &message);
    std::optional<QVariantMap> getPrintSessionDataDict() const;
    std::optional<QVariantMap> getPrintSettingsDict() const;
    std::optional<QVariantMap> getPageFormatDict() const;
    std::optional<QVariantMap> getMarkedPPDOptions() const { return MarkedPPDOptionsDictionary(); }
    void setDefaultButtonTitle(const QVariantMap &message);
    void setDefaultButtonEnabled(const QVariantMap &message);
    void asyncMessageFinished(const QVariantMap &message);
    void panelViewDescriptionDidChange(const QVariantMap &message);

    void printSettingsSetRemoteValue(const QVariantMap &userInfo, const void *object);
    void printSessionSetRemoteDestination(const QVariantMap &userInfo, const void *object);
    void updateRemotePageFormat();
    void updateRemotePrintSettings();
    void forwardNotificationToRemote(const QString &name);
    void sendLater(const QVariantMap &message);
    std::shared_ptr<JWPDEPluginCallback> callback();

    std::weak_ptr<JWRemotePDEHost> m_remotePDEHost;
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPDEPluginCallback> m_callback;
    std::shared_ptr<HXRZRunLoopSemaphore> m_semaphore;
    // Every wait in progress (nested waits included), so that the service's end ends them all.
    QSet<HXRZRunLoopSemaphore *> m_waits;
    std::atomic<bool> m_validPDEPlugin{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_processing{0}; // depth: a service message may arrive while another is handled
    std::vector<HXObservationToken> m_observers;
    QString m_shownPDEID;
};
