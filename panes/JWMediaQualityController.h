// The "Media & Quality" pane: paper feed, media type and print quality rows for a driverless
// printer, each shown while the printer offers its list.
#pragma once

#include "JWOptionPaneController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QVariantMap>

#include "JWFeedFromController.h"
#include "JWMediaTypeController.h"
#include "JWQualityController.h"

class JWMediaQualityController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWMediaQualityController(QObject *parent = nullptr);
    ~JWMediaQualityController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWMediaQuality"); }
    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Row visibility, the separator under the last row shown, the quality list, the summary.
    void updateMediaQualityViews();
    // The rows' summaries joined with " • " (empty when none applies).
    QString summaryForOptions();
    QString paneSummary() override { return summaryForOptions(); }
    // "Media & Quality: %@" over the rows' lines for the preset, or null.
    Q_INVOKABLE QString presetSummaryForMediaQualityOptions(const QVariantMap &presetSettings);

    HXStackView *mediaQualityOptionsStackView() const { return m_mediaQualityOptionsStackView; }
    JWFeedFromController *feedFromViewController() const { return m_feedFromViewController; }
    JWMediaTypeController *mediaTypeViewController() const { return m_mediaTypeViewController; }
    JWQualityController *qualityViewController() const { return m_qualityViewController; }

protected:
    RowList rowsInStackOrder() const override;
    QStringList observedKeys() const override;
    // The summary reads the rows' pop-ups: the pane hears a change after its rows.
    bool observesAfterRows() const override { return true; }
    // A new printer decides the rows' visibility again; a choice refreshes the summary.
    void observeValueForKeyPath(const QString &key) override;
    QStringList observedNotifications() const override { return {kJWMediaQualityNeedsUpdateNotification}; }
    void observeNotification(const QString &) override { updateMediaQualityViews(); }

private:
    QPointer<HXStackView> m_mediaQualityOptionsStackView;
    QPointer<JWFeedFromController> m_feedFromViewController;
    QPointer<JWMediaTypeController> m_mediaTypeViewController;
    QPointer<JWQualityController> m_qualityViewController;
};
