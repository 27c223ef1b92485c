/*
 * Keeps one label in step with the print info's list of applied presets. Setting a print info
 * observes that list, and each change rebuilds the whole text, while the same list decides whether
 * the row is shown.
 */
#include "JWPresetStateController.h"

#include "model/JWPresetObject.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

JWPresetStateController::JWPresetStateController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("presetStateTextField"), &m_presetStateTextField);
}

JWPresetStateController::~JWPresetStateController() = default;

void JWPresetStateController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWPresetStateController> self(this);
    m_appliedPresetsToken = printInfo->observe(QStringLiteral("appliedPresetsList"), [self] {
        if (self)
            self->updatePresetState();
    });
    // Fills the row at once, without waiting for the list to change.
    updatePresetState();
}

void JWPresetStateController::updatePresetState()
{
    QString text;
    if (const auto info = printInfo()) {
        const auto presets = info->appliedPresetsList();
        // For a list [A, B] the reverse walk appends B, then A; null entries are skipped.
        for (auto it = presets.crbegin(); it != presets.crend(); ++it)
            if (*it)
                JWAppendToSummaryString((*it)->displayName(), text);
    }
    // Without a print info the text is still empty here, which clears the label.
    if (m_presetStateTextField)
        m_presetStateTextField->setText(text);
}

bool JWPresetStateController::shouldBeShown()
{
    const auto info = printInfo();
    return info && !info->appliedPresetsList().isEmpty();
}
