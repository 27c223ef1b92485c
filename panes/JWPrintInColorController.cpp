/*
 * Shows the job's colour model either as a switch or as a three-item pop-up, depending on whether
 * the printer offers the P3E model. doUpdate first lets updateColorUI choose the control, then
 * sets that control from the print info. User actions go back through printInColorSwitchChanged or
 * changeColorFromMenu, which write the model. A change in whether the printer can print colour is
 * passed on to the section instead, since that decides whether the row appears at all.
 */
#include "JWPrintInColorController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

// Read in both directions: position to model when the user chooses, model to position when the
// menu is refreshed. The order must match the menu items.
const char *const kJWColorMenuModels[3] = {"Gray", "RGB", "P3E"};

namespace {
const QString kGenericPostScript = QStringLiteral("Generic PostScript Printer");
} // namespace

JWPrintInColorController::JWPrintInColorController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("printInColorSwitch"), &m_printInColorSwitch);
    bindOutlet(QStringLiteral("colorMenu"), &m_colorMenu);
}

void JWPrintInColorController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // Listens to clicked, which Qt emits for a user's click but not for setChecked, so the refresh
    // in doUpdate does not write the model back.
    if (m_printInColorSwitch)
        connect(m_printInColorSwitch, &QCheckBox::clicked, this,
                [this] { printInColorSwitchChanged(m_printInColorSwitch); });
    if (m_colorMenu)
        connect(m_colorMenu, &JWPopUpButton::itemChosen, this, [this] { changeColorFromMenu(m_colorMenu); });
}

bool JWPrintInColorController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Colour ability alone is not enough; the printer must also be of one of the two accepted
    // kinds.
    return printer && printer->canPrintColor() && (printer->isWiskel() || printer->makeModel() == kGenericPostScript);
}

void JWPrintInColorController::observeValueForKeyPath(const QString &key)
{
    if (key == QStringLiteral("canPrintColor")) {
        // The print info is sent as the notification's object, so listeners can tell which job it
        // concerns.
        if (const auto info = printInfo())
            HXNotificationCenter::defaultCenter().postNotification(kJWStandardOptionsNeedsUpdateNotification,
                                                                       info.get());
        return;
    }
    doUpdate();
}

bool JWPrintInColorController::colorModelIsColor()
{
    const auto info = printInfo();
    const QString model = info ? info->colorModel() : QString();
    return model == kJWColorModelRGB || model == kJWColorModelAdobeRGB || model == kJWColorModelP3E;
}

void JWPrintInColorController::updateColorUI()
{
    const auto printer = observedPrinter();
    // With no printer this is false, so the switch is the fallback control.
    m_usingColorMenu = printer && printer->hasColorModelOption(kJWColorModelP3E);
    if (m_colorMenu)
        m_colorMenu->setVisible(m_usingColorMenu);
    if (m_printInColorSwitch)
        m_printInColorSwitch->setVisible(!m_usingColorMenu);
    // The switch carries its own label; the pop-up takes the row's title.
    if (QLabel *title = titleTextField())
        title->setText(m_usingColorMenu ? text(QStringLiteral("Color:")) : QString());
}

void JWPrintInColorController::updateColorMenu()
{
    const auto info = printInfo();
    if (!info || !m_colorMenu)
        return;
    const QString model = info->colorModel();
    // Stays -1 when the table has no entry equal to the model, which the fallback below tests.
    int position = -1;
    for (int i = 0; i < 3; ++i)
        if (model == QLatin1String(kJWColorMenuModels[i]))
            position = i;
    // A colour model the menu has no item for still prints in colour: show it as colour and
    // leave the model as it is.
    if (position < 0)
        position = colorModelIsColor() ? 1 : 0;
    m_colorMenu->selectItemAtIndex(position);
}

void JWPrintInColorController::doUpdate()
{
    if (!printInfo())
        return;
    // Must run first: it sets m_usingColorMenu, which selects the control to refresh.
    updateColorUI();
    if (m_usingColorMenu)
        updateColorMenu();
    else if (m_printInColorSwitch)
        m_printInColorSwitch->setChecked(colorModelIsColor());
}

void JWPrintInColorController::printInColorSwitchChanged(QObject *)
{
    // Switching on writes plain RGB, whatever colour model was set before.
    if (const auto info = printInfo(); info && m_printInColorSwitch)
        info->setColorModel(m_printInColorSwitch->isChecked() ? kJWColorModelRGB : kJWColorModelGray);
}

void JWPrintInColorController::changeColorFromMenu(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_colorMenu)
        return;
    const int position = m_colorMenu->indexOfSelectedItem();
    // A usable position maps through the table; without one the printer's default model is taken,
    // and without a printer the model stays unchanged.
    if (position >= 0 && position < 3) {
        info->setColorModel(QString::fromLatin1(kJWColorMenuModels[position]));
    } else if (const auto printer = info->currentPrinter()) {
        info->setColorModel(printer->defaultColorOption());
    }
}
