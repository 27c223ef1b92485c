/*
 * Ties a check box to the print info's flipHorizontal flag. A click writes the box's state to the
 * print info, and doUpdate copies the flag back to the box. One summary reads the live print info,
 * the other a preset's "mirror" setting.
 */
#include "JWFlipHorizontalViewController.h"

#include "platform/hx/HXPrintInfo.h"

JWFlipHorizontalViewController::JWFlipHorizontalViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("flipHorizontalSwitch"), &m_flipHorizontalSwitch);
}

void JWFlipHorizontalViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // clicked is not emitted by setChecked, so the refresh in doUpdate does not come back as a
    // user change.
    if (m_flipHorizontalSwitch)
        connect(m_flipHorizontalSwitch, &QCheckBox::clicked, this,
                [this] { changeFlipHorizontalSwitch(m_flipHorizontalSwitch); });
}

void JWFlipHorizontalViewController::changeFlipHorizontalSwitch(QObject *)
{
    if (const auto info = printInfo(); info && m_flipHorizontalSwitch)
        info->setFlipHorizontal(m_flipHorizontalSwitch->isChecked());
}

void JWFlipHorizontalViewController::doUpdate()
{
    if (const auto info = printInfo(); info && m_flipHorizontalSwitch)
        m_flipHorizontalSwitch->setChecked(info->flipHorizontal());
}

QString JWFlipHorizontalViewController::summary()
{
    const auto info = printInfo();
    // An unflipped job gives a null string, not a text of its own.
    return info && info->flipHorizontal() ? text(QStringLiteral("Flipped Horizontally")) : QString();
}

QString JWFlipHorizontalViewController::summaryForPreset()
{
    // The stored setting is the exact text "true"; nothing else counts as mirrored.
    return presetDict().value(QStringLiteral("mirror")).toString() == QStringLiteral("true")
               ? text(QStringLiteral("Flipped Horizontally"))
               : QString();
}
