// The page attributes pane: paper size, orientation and scale in a collapsible pane of their
// own, for applications that set panel option 0x100 (they are not offered in the standard
// options section then). While closed, its summary line describes the three settings.
#pragma once

#include "JWDisclosurePrintOptionController.h"
#include "JWOrientationController.h"
#include "JWPaperSizesController.h"
#include "JWScalingController.h"

#include "platform/hx/HXObservationToken.h"

#include <QPointer>
#include <QVariantMap>

#include "platform/hx/HXStackView.h"

class JWPageAttributesController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWPageAttributesController(QObject *parent = nullptr);
    JWPageAttributesController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWPageAttributesController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPageAttributes"); }

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    void disclosureButtonClicked(QObject *sender = nullptr) override;
    void updatePageAttribuesViews();
    // The rows' summaries joined with " • "; empty when no row applies.
    QString summaryForOptions();
    // "Page Attributes: %@" over the preset's scale, paper name and orientation, or null.
    Q_INVOKABLE QString summaryForPreset(const QVariantMap &presetSettings);

    HXStackView *pageAttributesStackView() const { return m_pageAttributesStackView; }
    JWPaperSizesController *paperSizeViewController() const { return m_paperSizeViewController; }
    JWOrientationController *orientationViewController() const { return m_orientationViewController; }
    JWScalingController *scalingViewController() const { return m_scalingViewController; }

private:
    void observeValueForKeyPath(const QString &key);

    QPointer<HXStackView> m_pageAttributesStackView;
    QPointer<JWPaperSizesController> m_paperSizeViewController;
    QPointer<JWOrientationController> m_orientationViewController;
    QPointer<JWScalingController> m_scalingViewController;
    HXObservationToken m_currentPrinterToken;
    std::vector<HXObservationToken> m_rowTokens;
};
