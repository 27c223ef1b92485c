// The remote pane service's view controller: loads plug-in bundles out of the print panel's
// process and answers the host's messages for their panels; the panels reach the host through
// this object's JWPDEHostInfo side, which turns their calls into service messages.
#pragma once

#include "extensions/JWPDEPlugIn.h"
#include "platform/remoteview/HXRemoteViewService.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

class JWGeneralPDEPlugin;

class RemotePDEServiceViewController : public QObject, public JWPDEHostInfo {
    Q_OBJECT
public:
    RemotePDEServiceViewController(HXRemoteViewService *service, QStringList pluginFolders);
    ~RemotePDEServiceViewController() override;

    void hostToRemoteServiceMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply);

    // JWPDEHostInfo: the service has no printing-library objects and no PPD of its own.
    void *printSession() override { return nullptr; }
    void *printSettings() override { return nullptr; }
    void *pageFormat() override { return nullptr; }
    void *JWPrinter() override { return nullptr; }
    ppd_file_s *ppdFile() override { return nullptr; }
    QVariant printSettingValue(const QString &key) override { return m_settings.value(key); }
    void setPrintSettingValue(const QString &key, const QVariant &value) override;
    bool willChangePPDOptionKeyValue(const QString &option, const QString &choice) override;
    bool isInstalledForOption(const QString &, const QString &) override { return true; }
    bool isConstrainedForOption(const QString &option, const QString &choice) override { return false; }
    void setDefaultButtonTitle(const QString &title) override;
    void setDefaultButtonEnabled(bool enabled) override;
    void colorMatchingDidChange() override {}
    QStringList ppdKeysSupportedArray() override { return {}; }
    void addSupportedPPDKeysDict(const QVariantMap &) override {}
    bool setKeyboardFocus(QWidget *) override { return true; }

private:
    struct Panel {
        QString id;
        std::shared_ptr<JWGeneralPDEPlugin> wrapper;
    };
    QVariantMap loadBundle(const QVariantMap &message);
    Panel *panel(const QVariantMap &message);
    void finishAsync(const QString &id, bool write);
    void sendToHost(const QVariantMap &message);
    void reportViewChanges();

    HXRemoteViewService *m_service;
    QStringList m_pluginFolders;
    std::vector<std::shared_ptr<JWPDEPlugIn>> m_plugIns;
    std::vector<Panel> m_panels;
    QVariantMap m_settings;
    QVariantMap m_pageFormat;
    QVariantMap m_markedOptions;
    QVariantMap m_destination;
    QString m_printerID;
    QString m_shownID;
    QVariantList m_shownDescription;
};
