// The panel proxy: stands in the print panel for one panel that runs in the remote pane service.
// Every wrapper operation that needs the panel becomes one host message, and its reply the
// operation's answer; without a reply each takes the answer that keeps the print panel going.
#pragma once

#include "JWBasePDEPlugin.h"
#include "JWRemotePDEHostViewController.h"

#include <optional>

class JWRemotePDEHost;
class JWRemotePDEHostViewController;

// How long the service may take to finish a WriteValues or ShouldPrint.
constexpr double kJWRemotePDEAsyncDeadlineSeconds = 5.0;

class JWRemotePDE : public JWBasePDEPlugin {
public:
    JWRemotePDE(const QString &pdeID, const QString &pdeTitle, QWidget *parentView, QWidget *remotePDEView,
                std::shared_ptr<JWRemotePDEHost> host, JWRemotePDEHostViewController *controller);
    ~JWRemotePDE() override;

    QString pdeID() const { return m_pdeID; }
    QString pdeTitle() const { return m_pdeTitle; }
    std::shared_ptr<JWRemotePDEHost> remotePDEHost() const { return m_remotePDEHost.lock(); }
    JWRemotePDEHostViewController *remotePDEHostViewController() const { return m_controller; }
    std::optional<QVariantMap> asyncReplyMessageDict() const { return m_asyncReply; }

    QString title() override { return m_pdeTitle; }
    QString pdeKind() override { return m_pdeID; }
    QStringList getSupportedPPDOptionKeys() override;
    int32_t show() override;
    int32_t hide(bool force) override;
    int32_t writeValuesToPrintSettings() override;
    int32_t readValuesFromPrintSettings() override;
    QVariantMap summaryInfo() override;
    bool allowedToDismiss() override;
    bool showPDEPanelHelp() override;
    void printWindowWillClose(bool closedWithoutPrinting) override;
    void PPDOptionKeyValueDidChange(const QString &option, const QString &choice) override;

    // The service's AsyncMessageFinished for this panel: kept as the outcome; it ends this
    // panel's own wait, never another panel's.
    void asyncMessageFinished(const QVariantMap &message);
    // The settings of a successful WriteValues; the host's own settings already hold them.
    void updatePrintSettingsWithDict(const QVariantMap &) {}
    // "RemotePDE pdeID=…"
    QString description() const;

private:
    std::optional<QVariantMap> send(const QString &name, QVariantMap keys = {});
    // WriteValues or ShouldPrint: sends, then waits for the outcome up to the deadline; a service
    // that misses it counts as dead.
    std::optional<QVariantMap> sendAsync(const QString &name);
    void didShow();

    QString m_pdeID;
    QString m_pdeTitle;
    std::weak_ptr<JWRemotePDEHost> m_remotePDEHost; // the host keeps its proxies: no cycle
    QPointer<JWRemotePDEHostViewController> m_controller;
    std::optional<QVariantMap> m_asyncReply;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // watched by a frame that waits
};
