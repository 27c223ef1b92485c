/*
 * Fills a pop-up with the generic printer, the printers that have a local queue and a settings
 * item, and ties its selection to the print info's pageFormatPrinter. Choosing an item writes that
 * property through selectPrinter. A change of the property, from here or elsewhere, reaches
 * updateSelectedPrinter through the observation and moves the selection. updatePrinterPopupMenu
 * rebuilds the whole menu, and its order matters because the selection code relies on the generic
 * printer being at index 0.
 */
#include "JWFormatForSelectionController.h"

#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

JWFormatForSelectionController::JWFormatForSelectionController(QObject *parent) : JWPrinterSelectionController(parent) {}

JWFormatForSelectionController::~JWFormatForSelectionController()
{
    // The observation ends before this class's part of the object is destroyed.
    m_pageFormatPrinterToken.cancel();
}

void JWFormatForSelectionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrinterSelectionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWFormatForSelectionController> self(this);
    // Assigning the new token replaces the one held for an earlier print info.
    m_pageFormatPrinterToken = printInfo->observe(QStringLiteral("pageFormatPrinter"), [self] {
        if (self)
            self->updateSelectedPrinter();
    });
}

std::shared_ptr<HXPrinterWrapper> JWFormatForSelectionController::currentPrinter()
{
    const auto info = printInfo();
    return info ? info->pageFormatPrinter() : nullptr;
}

QImage JWFormatForSelectionController::badgedPrinterImage(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    return printer ? printer->printerImage() : QImage();
}

QAction *JWFormatForSelectionController::addFormatPrinterItem(const std::shared_ptr<HXPrinterWrapper> &printer,
                                                              const QString &title)
{
    // The pop-up and the printer are used without a test, so callers have to check both first.
    QMenu *menu = m_printerPopupButton->menu();
    QAction *item = menu->addAction(title);
    item->setCheckable(true);
    const QString location = printer->location();
    if (!location.isEmpty()) {
        // With a location, the plain title gives way to a text built from both name and location.
        const QString attributed = attributedPrinterName(title, location).string();
        item->setText(attributed);
        item->setProperty("attributedTitle", attributed);
    }
    // A QVariant is read back by its exact type, so the printer is stored as a pointer to the
    // HXObject base and must be asked for as that.
    JWPopUpButton::setRepresentedObject(item, QVariant::fromValue(std::static_pointer_cast<HXObject>(printer)));
    item->setIcon(QIcon(QPixmap::fromImage(printer->printerImage())));
    QPointer<QAction> guard(item);
    connect(item, &QAction::triggered, this, [this, guard] {
        if (guard)
            selectPrinter(guard);
    });
    return item;
}

void JWFormatForSelectionController::updatePrinterPopupMenu()
{
    JWPopUpButton *popup = m_printerPopupButton;
    if (!popup)
        return;
    // Clearing comes before the print info test, so a missing print info leaves an empty menu and
    // not stale printers.
    popup->removeAllItems();
    const auto info = printInfo();
    if (!info)
        return;
    QAction *selected = nullptr;
    // The generic printer goes in first and is the selection unless a printer below matches.
    if (const auto generic = info->genericPrinter())
        selected = addFormatPrinterItem(generic, jwGetLocalizedString(QStringLiteral("Any Printer")));

    const auto formatPrinter = info->pageFormatPrinter();
    const QString formatID = formatPrinter ? formatPrinter->printerID() : QString();
    const auto listController = printerListController();
    const auto printers = listController ? listController->printersWithLocalQueue() : JWPrinterListController::WrapperList();
    // The separator is added only when printers follow, so two separators do not meet in an empty
    // list.
    if (!printers.isEmpty()) {
        popup->addSeparatorItem();
        for (const auto &printer : printers) {
            if (!printer)
                continue;
            QAction *item = addFormatPrinterItem(printer, printer->name());
            // Without a format printer the ID is empty; the first test keeps it from matching a
            // printer whose own ID is empty.
            if (!formatID.isEmpty() && printer->printerID() == formatID)
                selected = item;
        }
    }
    popup->addSeparatorItem();
    QAction *settings = popup->menu()->addAction(jwGetLocalizedString(kJWPrinterSettingsText));
    connect(settings, &QAction::triggered, this, [this] { showPrinterScannerPreferences(); });
    popup->selectItem(selected);
}

void JWFormatForSelectionController::selectPrinter(QAction *item)
{
    const auto info = printInfo();
    const auto printer = printerOfItem(item);
    // An item that carries no printer leaves the print info as it was.
    if (info && printer)
        info->setPageFormatPrinter(printer);
    // The icon is fetched again, so the chosen item shows the printer's present image.
    if (item && printer)
        item->setIcon(QIcon(QPixmap::fromImage(printer->printerImage())));
}

void JWFormatForSelectionController::updateSelectedPrinter()
{
    JWPopUpButton *popup = m_printerPopupButton;
    const auto info = printInfo();
    if (!popup || !info)
        return;
    const auto printer = info->pageFormatPrinter();
    if (!printer || printer->isGeneric()) {
        // Index 0 is the generic printer's place in the menu built above.
        popup->selectItemAtIndex(0);
        return;
    }
    for (QAction *item : popup->itemArray()) {
        // This compares the printer objects themselves, not their IDs. The wanted printer is not
        // null here, so an item without a printer cannot match, and with no match the selection
        // stays.
        if (printerOfItem(item) == printer) {
            popup->selectItem(item);
            return;
        }
    }
}
