/*
 * Ties a check box to the reversed forms of the paper orientation. A click writes both the switch
 * setting and the orientation; in the other direction doUpdate() and summary() go by the
 * orientation alone, not by the stored switch.
 */
#include "JWReversePageOrientationViewController.h"

#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXPrintInfo.h"

namespace {
const QString kReverseOrientKey = QStringLiteral("com.zelto.print.preset.ReverseOrient");
const QString kPresetOrientationKey = QStringLiteral("com.zelto.print.preset.Orientation");
// The order matters: the tests with >= kReversePortrait need both reversed values above both
// upright ones.
constexpr uint16_t kPortrait = 1, kLandscape = 2, kReversePortrait = 3, kReverseLandscape = 4;
} // namespace

JWReversePageOrientationViewController::JWReversePageOrientationViewController(QObject *parent)
    : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("reversePageOrientationSwitch"), &m_reversePageOrientationSwitch);
}

void JWReversePageOrientationViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // clicked comes from the user's action and not from setChecked(), so doUpdate() cannot write
    // back into the print info through this connection.
    if (m_reversePageOrientationSwitch)
        connect(m_reversePageOrientationSwitch, &QCheckBox::clicked, this,
                [this] { changeReverseOrientationSwitch(m_reversePageOrientationSwitch); });
}

void JWReversePageOrientationViewController::changeReverseOrientationSwitch(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_reversePageOrientationSwitch)
        return;
    const bool on = m_reversePageOrientationSwitch->isChecked();
    info->setValueInPrintSettings(on, kReverseOrientKey);
    const uint16_t current = info->paperOrientation();
    // The switch keeps the family: turned on, 2 becomes 4 and 1 becomes 3; turned off, 4 returns
    // to 2. A value outside the landscape pair counts as portrait.
    const bool landscapeFamily = current == kLandscape || current == kReverseLandscape;
    info->setPaperOrientation(landscapeFamily ? (on ? kReverseLandscape : kLandscape)
                                              : (on ? kReversePortrait : kPortrait));
}

void JWReversePageOrientationViewController::doUpdate()
{
    const auto info = printInfo();
    if (info && m_reversePageOrientationSwitch)
        m_reversePageOrientationSwitch->setChecked(info->paperOrientation() >= kReversePortrait);
}

QString JWReversePageOrientationViewController::summary()
{
    const auto info = printInfo();
    return info && info->paperOrientation() >= kReversePortrait ? text(QStringLiteral("Reversed Orientation"))
                                                                 : QString();
}

QString JWReversePageOrientationViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    // A value that is not a number converts to 0 and so gives no text.
    return preset.contains(kPresetOrientationKey) && preset.value(kPresetOrientationKey).toLongLong() >= kReversePortrait
               ? text(QStringLiteral("Reversed Orientation"))
               : QString();
}
