// The "Finishing Options" pane: no finishing, one of the printer's finishing templates, or the
// printer's own finishing options, chosen by the apply row; only the chosen kind's row shows.
#pragma once

#include "JWOptionPaneController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QVariantMap>

#include "JWApplyFinishingsController.h"
#include "JWFinishingTemplatesController.h"
#include "JWPrinterFinishingsController.h"

class JWFinishingsController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWFinishingsController(QObject *parent = nullptr);
    ~JWFinishingsController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWFinishingOptions"); }
    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }

    void awakeFromInterface() override;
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

protected:
    RowList rowsInStackOrder() const override;
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("finishingOptionSelection")};
    }
    // The rows' lists changed: the visible row is chosen again; a row's selection changed: the
    // summary is written again.
    QStringList observedNotifications() const override;
    void observeNotification(const QString &name) override;

private:
    QPointer<HXStackView> m_finishingOptionsStackView;
    QPointer<JWApplyFinishingsController> m_applyFinishingsController;
    QPointer<JWFinishingTemplatesController> m_finishingTemplatesController;
    QPointer<JWPrinterFinishingsController> m_printerFinishingController;
};
