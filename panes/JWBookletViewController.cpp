/*
 * Keeps a checkbox and the print info's booklet style in step. A click writes the style, and an
 * observed change of style or printer refreshes the checkbox. The checkbox has two states but the
 * style has three, so the printer decides which "on" value is stored.
 */
#include "JWBookletViewController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXPrintInfo.h"

JWBookletViewController::JWBookletViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("bookletSwitch"), &m_bookletSwitch);
}

void JWBookletViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // clicked fires for user action only, so the setChecked() call in doUpdate() does not write
    // back to the print info.
    if (m_bookletSwitch)
        connect(m_bookletSwitch, &QCheckBox::clicked, this, [this] { changeBookletStyleSwitch(m_bookletSwitch); });
}

bool JWBookletViewController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer && printer->isWiskel() && printer->canDuplex();
}

void JWBookletViewController::observeValueForKeyPath(const QString &key)
{
    // Once the row is hidden the user has no switch to turn the booklet off, so the style is reset
    // here. Having no printer counts as hidden too.
    if (key == QStringLiteral("currentPrinter") && !shouldBeShown())
        if (const auto info = printInfo())
            info->setBookletStyle(kJWBookletOff);
    doUpdate();
}

void JWBookletViewController::changeBookletStyleSwitch(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_bookletSwitch)
        return;
    const auto printer = info->currentPrinter();
    // Unchecked gives off; checked gives the booklet-printer style if the printer supports
    // booklets itself, otherwise the plain booklet style. With no printer, checked also gives the
    // plain style.
    info->setBookletStyle(!m_bookletSwitch->isChecked()            ? kJWBookletOff
                          : printer && printer->supportsBooklet() ? kJWBookletOnBookletPrinter
                                                                   : kJWBooklet);
}

void JWBookletViewController::doUpdate()
{
    const auto info = printInfo();
    // Either "on" value checks the box, whichever printer it was stored for.
    if (info && m_bookletSwitch)
        m_bookletSwitch->setChecked(info->bookletStyle() == kJWBooklet ||
                                    info->bookletStyle() == kJWBookletOnBookletPrinter);
}

QString JWBookletViewController::summary()
{
    const auto info = printInfo();
    return info && shouldBeShown() && info->bookletStyle() != kJWBookletOff ? text(QStringLiteral("Print As Booklet"))
                                                                            : QString();
}
