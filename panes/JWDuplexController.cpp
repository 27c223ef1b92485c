/*
 * Keeps a pop-up menu and the print info's duplex mode in step: a chosen position is stored as a
 * mode, and changes of the print info come back through observeValueForKeyPath to doUpdate, which
 * redraws the menu. Positions 0, 1 and 2 stand for none, no-tumble and tumble in both directions,
 * so the first three items must keep that order. The booklet item exists only while a booklet
 * style is set and has no mode of its own.
 */
#include "JWDuplexController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"

JWDuplexController::JWDuplexController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("duplexPopupButton"), &m_duplexPopupButton);
}

void JWDuplexController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_duplexPopupButton)
        connect(m_duplexPopupButton, &JWPopUpButton::itemChosen, this,
                [this] { changeDuplexFromPopup(m_duplexPopupButton); });
}

bool JWDuplexController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer && printer->canDuplex();
}

void JWDuplexController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (!info)
        return;
    // shouldBeShown() depends on this value, so the section is asked to update; redrawing the menu
    // alone would not show or hide the row.
    if (key == QStringLiteral("canDuplex")) {
        HXNotificationCenter::defaultCenter().postNotification(kJWStandardOptionsNeedsUpdateNotification, info.get());
        return;
    }
    if (key == QStringLiteral("currentPrinter")) {
        const auto printer = info->currentPrinter();
        const bool canDuplex = printer && printer->canDuplex();
        // A booklet is printed two-sided, bound on the short edge: the new printer keeps it when it
        // can print booklets (the layout pane turns the booklet off when it cannot).
        const bool keepsBooklet = canDuplex && printer->isWiskel() && info->bookletStyle() != kJWBookletOff;
        // With a booklet set, a duplex printer that passes isWiskel() gets tumble, another duplex
        // printer gets its default mode, and a printer without duplex gets none.
        info->setDuplexMode(keepsBooklet ? uint32_t(kJWDuplexTumble)
                            : canDuplex  ? info->defaultDuplexMode()
                                         : uint32_t(kJWDuplexNone));
        return; // the setter always announces "duplexMode", which refreshes the row
    }
    doUpdate();
}

void JWDuplexController::doUpdate()
{
    const auto info = printInfo();
    JWPopUpButton *popUp = m_duplexPopupButton;
    if (!info || !popUp)
        return;
    const bool booklet = info->bookletStyle() != kJWBookletOff;
    if (booklet) {
        // doUpdate runs again on later changes, so the item is added only when none is left from
        // before; otherwise duplicates would pile up.
        if (!m_bookletOnMenuItem)
            m_bookletOnMenuItem = popUp->addItemWithTitle(text(QStringLiteral("On (Booklet)")));
        popUp->selectItem(m_bookletOnMenuItem);
    } else {
        if (m_bookletOnMenuItem) {
            popUp->removeItemAtIndex(popUp->indexOfItem(m_bookletOnMenuItem));
            m_bookletOnMenuItem = nullptr;
        }
        const uint32_t mode = info->duplexMode();
        popUp->selectItemAtIndex(mode == kJWDuplexNoTumble ? 1 : mode == kJWDuplexTumble ? 2 : 0);
    }
    const int64_t pages = info->pageCount();
    // A page count of -1 leaves the row usable, as does 2 or more; 0 and 1 disable it.
    const bool enabled = !booklet && (pages == -1 || pages >= 2);
    popUp->setEnabled(enabled);
    if (!enabled && !booklet)
        popUp->selectItemAtIndex(0); // a one-page document shows "Off" but keeps its setting
}

void JWDuplexController::changeDuplexFromPopup(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_duplexPopupButton)
        return;
    const int position = m_duplexPopupButton->indexOfSelectedItem();
    info->setDuplexMode(position == 1 ? kJWDuplexNoTumble : position == 2 ? kJWDuplexTumble : kJWDuplexNone);
}
