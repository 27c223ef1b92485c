// The collapsible pane that carries one of the application's accessory view controllers: its
// view in the expanded part, a summary line from its summary items, its values re-read on a
// printer change and committed on closing and before printing, and a preview reload whenever a
// key it names as affecting the preview changes. What an accessory may offer is in
// platform/hx/HXPrintPanelAccessory.h.
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"

#include "platform/hx/HXObservationToken.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <optional>
#include <vector>

class HXViewController;

class JWAppAccessoryController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWAppAccessoryController(QObject *parent = nullptr);
    ~JWAppAccessoryController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWAppAccessory"); }

    HXViewController *accessoryViewController() const { return m_accessoryViewController; }
    void setAccessoryViewController(HXViewController *accessory) { m_accessoryViewController = accessory; }
    QWidget *appOptionsViewHolder() const { return m_appOptionsViewHolder; }
    // The key paths observed on each object (none until observations are registered).
    const std::optional<QHash<QObject *, QSet<QString>>> &observedKeyPaths() const { return m_observedKeyPaths; }

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void awakeFromInterface() override;
    // "name: description" of each complete summary item, joined with " • ".
    QString summary() const;
    void readPrintValues();
    // 0 when the accessory commits its editing, else -9531.
    int32_t writePrintValues();
    // Posts the named notification with the print info as object.
    void postNotification(const QString &name);
    bool shouldAllowPrint() override;

public Q_SLOTS:
    void disclosureButtonClicked(QObject *sender = nullptr) override;

private Q_SLOTS:
    void accessoryValueAffectingPreviewChanged();

private:
    void observeKeyPathsAffectingPreview();
    void postPreviewReload();

    QPointer<HXViewController> m_accessoryViewController;
    QPointer<QWidget> m_appOptionsViewHolder;
    std::optional<QHash<QObject *, QSet<QString>>> m_observedKeyPaths;
    std::vector<HXObservationToken> m_keyPathTokens;
    std::vector<QMetaObject::Connection> m_keyPathConnections;
};
