/*
 * Runs the finishing pane: it stacks the apply row, the template row and the printer-option row,
 * shows whichever of the last two fits the effective apply type, and writes the pane's summary.
 * The observed notifications lead either to a new choice of the visible row or to a new summary.
 * The visible row follows the effective apply type, while the summary follows the stored one.
 */
#include "JWFinishingsController.h"

#include "JWApplyFinishingsController.h"
#include "JWFinishingNotifications.h"
#include "JWFinishingTemplatesController.h"
#include "JWPrinterFinishingsController.h"

#include "panel/JWPopUpButton.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"

#include <QAction>

JWFinishingsController::JWFinishingsController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("finishingOptionsStackView"), &m_finishingOptionsStackView);
    bindOutlet(QStringLiteral("applyFinishingsController"), &m_applyFinishingsController);
    bindOutlet(QStringLiteral("finishingTemplatesController"), &m_finishingTemplatesController);
    bindOutlet(QStringLiteral("printerFinishingController"), &m_printerFinishingController);
}

JWFinishingsController::~JWFinishingsController() = default;

void JWFinishingsController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    HXStackView *stack = m_finishingOptionsStackView;
    if (!stack)
        return;
    if (m_applyFinishingsController && m_applyFinishingsController->view())
        stack->addArrangedSubview(m_applyFinishingsController->view());
    // The rows are added in the order that rowsInStackOrder reports; keep the two in step.
    AddSpacerView(stack);
    if (m_finishingTemplatesController && m_finishingTemplatesController->view())
        stack->addArrangedSubview(m_finishingTemplatesController->view());
    if (m_printerFinishingController && m_printerFinishingController->view())
        stack->addArrangedSubview(m_printerFinishingController->view());
}

JWOptionPaneController::RowList JWFinishingsController::rowsInStackOrder() const
{
    return {m_applyFinishingsController, m_finishingTemplatesController, m_printerFinishingController};
}

QStringList JWFinishingsController::observedNotifications() const
{
    return {kJWFinishingsNeedsUpdateNotification, kJWFinishingsNeedsSummaryUpdateNotification};
}

void JWFinishingsController::observeNotification(const QString &name)
{
    // observedNotifications lists just two names, so the other branch stands for the summary
    // notification.
    if (name == kJWFinishingsNeedsUpdateNotification)
        updateFinishingChoices();
    else
        updateSummaryForFinishingsOptions();
}

bool JWFinishingsController::shouldBeShown()
{
    // The apply row does not count here: with neither templates nor printer options it has nothing
    // to choose between.
    return (m_finishingTemplatesController && m_finishingTemplatesController->shouldBeShown()) ||
           (m_printerFinishingController && m_printerFinishingController->shouldBeShown());
}

void JWFinishingsController::doUpdate()
{
    // The choices come first because the template row's summary reads its pop-up's selected title,
    // which that row's doUpdate sets.
    updateFinishingChoices();
    updateSummaryForFinishingsOptions();
}

void JWFinishingsController::updateFinishingChoices()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t effective = JWApplyFinishingsController::effectiveApplyType(info);
    if (m_applyFinishingsController)
        if (JWPopUpButton *popup = m_applyFinishingsController->applyFinishingsPopup()) {
            QAction *match = nullptr;
            for (QAction *item : popup->itemArray())
                if (item->data().toLongLong() == effective)
                    match = item;
            // match is still null here if no item carries the effective type.
            popup->selectItem(match);
        }
    setRowShown(m_finishingOptionsStackView, m_finishingTemplatesController, nullptr,
                effective == kJWApplyFinishingTemplates);
    setRowShown(m_finishingOptionsStackView, m_printerFinishingController, nullptr, effective == kJWApplyFinishingOptions);
    // Rows are refreshed even when hidden. The template row needs this, because its doUpdate also
    // passes an empty value for the recorded template name once another apply type is in force.
    if (m_finishingTemplatesController)
        m_finishingTemplatesController->doUpdate();
    if (m_printerFinishingController)
        m_printerFinishingController->doUpdate();
}

void JWFinishingsController::updateSummaryForFinishingsOptions()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t stored = info->finishingOptionSelection();
    QString summary;
    // A stored type whose row controller is absent falls through to "None", as does any type other
    // than these two.
    if (stored == kJWApplyFinishingTemplates && m_finishingTemplatesController)
        summary = m_finishingTemplatesController->summary();
    else if (stored == kJWApplyFinishingOptions && m_printerFinishingController)
        summary = m_printerFinishingController->summary();
    else
        summary = text(QStringLiteral("None"));
    // Only the kind in force describes the job.
    if (stored != kJWApplyFinishingOptions)
        if (JWPrintSettings settings = info->JWPrintSettings())
            JWPrintSettingsSetValue(settings, kJWFinishingOptionsUsedKey, QVariant(), false);
    // A null summary leaves the previous text standing, while an empty one that is not null is
    // written.
    if (!summary.isNull())
        setSummaryText(summary);
}

QString JWFinishingsController::presetSummaryForFinishingOptions(const QVariantMap &presetSettings)
{
    return presetSummary(presetSettings, QStringLiteral("Finishing Options: %@"));
}
