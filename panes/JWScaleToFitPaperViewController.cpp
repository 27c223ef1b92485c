/*
 * Links a check box to the print info's scale-to-fit flag. A click writes the flag and then reads
 * it back, so the box ends up showing what the model holds, not what was clicked. The job's
 * summary comes from the print info, the preset's from its dictionary.
 */
#include "JWScaleToFitPaperViewController.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXPrintInfo.h"

JWScaleToFitPaperViewController::JWScaleToFitPaperViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("scaleToFitPaperSwitch"), &m_scaleToFitPaperSwitch);
}

void JWScaleToFitPaperViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_scaleToFitPaperSwitch)
        connect(m_scaleToFitPaperSwitch, &QCheckBox::clicked, this, [this] { changeScaleToFit(m_scaleToFitPaperSwitch); });
}

void JWScaleToFitPaperViewController::changeScaleToFit(QObject *)
{
    if (const auto info = printInfo(); info && m_scaleToFitPaperSwitch) {
        info->setScaleToFitPaperSize(m_scaleToFitPaperSwitch->isChecked());
        doUpdate(); // a refused change announces nothing
    }
}

void JWScaleToFitPaperViewController::doUpdate()
{
    if (const auto info = printInfo(); info && m_scaleToFitPaperSwitch)
        m_scaleToFitPaperSwitch->setChecked(info->scaleToFitPaperSize());
}

QString JWScaleToFitPaperViewController::summary()
{
    const auto info = printInfo();
    return info && info->scaleToFitPaperSize() ? text(QStringLiteral("Scale to fit paper size")) : QString();
}

QString JWScaleToFitPaperViewController::summaryForPreset()
{
    // A missing key gives an invalid variant, which toLongLong() would turn into 0 like a stored
    // 0, hence the validity test. Other mapping types give no line, so a preset never reads "Off"
    // here.
    const QVariant type = presetDict().value(QStringLiteral("com.zelto.print.PageToPaperMappingType"));
    return type.isValid() && type.toLongLong() == kJWPageToPaperMappingScaleToFit
               ? fill(QStringLiteral("Scale To Fit: %@"), QStringLiteral("On"))
               : QString();
}
