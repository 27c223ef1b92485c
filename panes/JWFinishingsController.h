// The "Finishing Options" pane: no finishing, one of the printer's finishing templates, or the
// printer's own finishing options, chosen by the apply row; only the chosen kind's row shows.
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QVariantMap>
#include <vector>

#include "JWApplyFinishingsController.h"
#include "JWFinishingTemplatesController.h"
#include "JWPrinterFinishingsController.h"

class JWFinishingsController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWFinishingsController(QObject *parent = nullptr);
    ~JWFinishingsController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWFinishingOptions"); }

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // YES while the printer has templates or finishing options.
    bool shouldBeShown() override;
    void doUpdate() override;
    // Selects the effective apply type and shows the matching row.
    void updateFinishingChoices();
    // The summary of the stored apply type's row ("None" for no finishing).
    void updateSummaryForFinishingsOptions();
    // "Finishing Options: %@" over the template and printer-option lines, or null.
    Q_INVOKABLE QString presetSummaryForFinishingOptions(const QVariantMap &presetSettings);

    HXStackView *finishingOptionsStackView() const { return m_finishingOptionsStackView; }
    JWApplyFinishingsController *applyFinishingsController() const { return m_applyFinishingsController; }
    JWFinishingTemplatesController *finishingTemplatesController() const { return m_finishingTemplatesController; }
    JWPrinterFinishingsController *printerFinishingController() const { return m_printerFinishingController; }

private:
    QPointer<HXStackView> m_finishingOptionsStackView;
    QPointer<JWApplyFinishingsController> m_applyFinishingsController;
    QPointer<JWFinishingTemplatesController> m_finishingTemplatesController;
    QPointer<JWPrinterFinishingsController> m_printerFinishingController;
    std::vector<HXObservationToken> m_tokens;
};
