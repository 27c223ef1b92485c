/*
 * Keeps a check box and the print info's scale-down-only flag in step. A click writes the box to
 * the model, and doUpdate() copies the model back and works out whether the box can be used. The
 * summary for the current job reads the print info, while the one for a preset reads the preset's
 * dictionary.
 */
#include "JWScaleDownOnlyViewController.h"

#include "platform/hx/HXPrintInfo.h"

namespace {
const QString kAllowScalingUpKey = QStringLiteral("com.zelto.print.PageToPaperMappingAllowScalingUp");
} // namespace

JWScaleDownOnlyViewController::JWScaleDownOnlyViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("scaleDownOnlySwitch"), &m_scaleDownOnlySwitch);
}

void JWScaleDownOnlyViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // clicked comes from the user's clicks and not from setChecked(), so the refresh in doUpdate()
    // does not write back to the model.
    if (m_scaleDownOnlySwitch)
        connect(m_scaleDownOnlySwitch, &QCheckBox::clicked, this, [this] { changeScaleDownOnly(m_scaleDownOnlySwitch); });
}

void JWScaleDownOnlyViewController::changeScaleDownOnly(QObject *)
{
    if (const auto info = printInfo(); info && m_scaleDownOnlySwitch)
        info->setScaleDownOnly(m_scaleDownOnlySwitch->isChecked());
}

void JWScaleDownOnlyViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_scaleDownOnlySwitch)
        return;
    m_scaleDownOnlySwitch->setEnabled(info->scaleToFitPaperSize() && !info->usingSuggestedPaper());
    m_scaleDownOnlySwitch->setChecked(info->scaleDownOnly());
}

QString JWScaleDownOnlyViewController::summary()
{
    const auto info = printInfo();
    return info && info->scaleDownOnly() ? text(QStringLiteral("Scale Down Only")) : QString();
}

QString JWScaleDownOnlyViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    if (!preset.contains(kAllowScalingUpKey))
        return QString();
    // The preset stores the opposite sense, so 1 (scaling up allowed) reads "Off" and 0 reads
    // "On".
    return fill(QStringLiteral("Scale Down Only: %@"),
                preset.value(kAllowScalingUpKey).toLongLong() == 1 ? QStringLiteral("Off") : QStringLiteral("On"));
}
