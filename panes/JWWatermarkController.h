// The watermark pane: an on/off row and the text row, for driverless printers; the preview and
// the job draw the watermark through the printing library from the same three settings.
#pragma once

#include "JWOptionPaneController.h"
#include "JWSecurityFaxWatermarkStrings.h"
#include "JWUseWatermarkViewController.h"
#include "JWWatermarkTextViewController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

// Host applications in which the pane hides (they draw watermarks of their own).
extern const QStringList kJWWatermarkExcludedHostApplications;

class JWWatermarkController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWWatermarkController(QObject *parent = nullptr);
    ~JWWatermarkController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWWatermark"); }
    void awakeFromInterface() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    bool shouldBeShown() override;
    // The text row's line while the watermark is on, else "Off".
    QString summaryForWatermarkOptions();
    QString paneSummary() override { return summaryForWatermarkOptions(); }
    Q_INVOKABLE QString presetSummaryForWatermarkOptions(const QVariantMap &presetSettings);

    HXStackView *watermarkOptionsStackView() const { return m_watermarkOptionsStackView; }
    JWUseWatermarkViewController *useWatermarkViewController() const { return m_useWatermarkViewController; }
    JWWatermarkTextViewController *watermarkTextViewController() const { return m_watermarkTextViewController; }

protected:
    RowList rowsInStackOrder() const override { return {m_useWatermarkViewController, m_watermarkTextViewController}; }
    QStringList observedKeys() const override;
    // The summary reads the text row's segments: the row takes each change first.
    bool observesAfterRows() const override { return true; }

private:
    QPointer<HXStackView> m_watermarkOptionsStackView;
    QPointer<JWUseWatermarkViewController> m_useWatermarkViewController;
    QPointer<JWWatermarkTextViewController> m_watermarkTextViewController;
};
