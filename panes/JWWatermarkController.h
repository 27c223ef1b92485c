// The watermark pane: an on/off row and the text row, for driverless printers; the preview and
// the job draw the watermark through the printing library from the same three settings.
#pragma once

#include "JWUseWatermarkViewController.h"
#include "JWWatermarkTextViewController.h"

#include "panel/JWDisclosurePrintOptionController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

// Host applications in which the pane hides (they draw watermarks of their own).
extern const QStringList kJWWatermarkExcludedHostApplications;

class JWWatermarkController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWWatermarkController(QObject *parent = nullptr);
    ~JWWatermarkController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWWatermark"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    bool shouldBeShown() override;
    // The text row's line while the watermark is on, else "Off".
    QString summaryForWatermarkOptions();
    Q_INVOKABLE QString presetSummaryForWatermarkOptions(const QVariantMap &presetSettings);

    HXStackView *watermarkOptionsStackView() const { return m_watermarkOptionsStackView; }
    JWUseWatermarkViewController *useWatermarkViewController() const { return m_useWatermarkViewController; }
    JWWatermarkTextViewController *watermarkTextViewController() const { return m_watermarkTextViewController; }

private:
    QPointer<HXStackView> m_watermarkOptionsStackView;
    QPointer<JWUseWatermarkViewController> m_useWatermarkViewController;
    QPointer<JWWatermarkTextViewController> m_watermarkTextViewController;
    std::vector<HXObservationToken> m_tokens;
};
