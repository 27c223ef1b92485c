/*
 * Lets the user pick the paper that pages are scaled to fit, reusing the inherited paper menu with
 * a suggested paper placed on top. Each rebuild lets the base class fill the menu, adds the
 * suggested entries, drops the last two items and then selects the current destination. The print
 * info holds the destination, the suggestion and a flag telling whether the two coincide; observed
 * changes to these lead back into the same rebuild and refresh steps. The pop-up is enabled only
 * while scaling to fit is on.
 */
#include "JWDestinationPaperSizeViewController.h"

#include "JWOptionPaneController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPaperSize.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPaper.h"

#include <QMenu>

namespace {
const QString kMappingTypeKey = QStringLiteral("com.zelto.print.PageToPaperMappingType");
const QString kMappingMediaNameKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
// Position 0 is the disabled header, so the suggested paper sits at 1. Building the menu and
// reading the user's choice both depend on this.
constexpr int kSuggestedPosition = 1;

QString text(const QString &english)
{
    return JWPaneLocalizedString(english, QStringLiteral("LayoutPanes"));
}
} // namespace

JWDestinationPaperSizeViewController::JWDestinationPaperSizeViewController(QObject *parent)
    : JWPaperSizesController(parent)
{
    bindOutlet(QStringLiteral("suggetedPaperLabel"), &m_suggetedPaperLabel);
}

JWDestinationPaperSizeViewController::~JWDestinationPaperSizeViewController()
{
    // The guarded pointer in the callbacks becomes null only when the QObject base is destroyed,
    // so the observations are dropped here, while this class's own part still exists.
    clearObservations();
}

void JWDestinationPaperSizeViewController::awakeFromInterface()
{
    JWPaperSizesController::awakeFromInterface();
    // Done before the menu needs it: the label's text is later copied into the menu as the header
    // of the suggested paper.
    JWLocalizePaneTexts(viewIfLoaded(), QStringLiteral("LayoutPanes"));
}

void JWDestinationPaperSizeViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPaperSizesController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // A starting value that lasts only while there is no destination paper. With one, doUpdate()
    // replaces it by the result of comparing the two papers.
    printInfo->setUsingSuggestedPaper(true);
    QPointer<JWDestinationPaperSizeViewController> self(this);
    // These keys are observed in addition to whatever the base class set up, and other keys are
    // passed on to it in observeValueForKeyPath().
    for (const QString &key : {QStringLiteral("scaleToFitPaperSize"), QStringLiteral("destinationPaperSize"),
                              QStringLiteral("suggestedPaperSize")})
        keepObservation(printInfo->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
    doUpdate();
    m_suggetedPaperTitle = QString();
    updatePaperSizePopupMenu();
}

void JWDestinationPaperSizeViewController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (!info)
        return;
    if (key == QStringLiteral("scaleToFitPaperSize")) {
        if (JWPopUpButton *popUp = paperPopupButton())
            popUp->setEnabled(info->scaleToFitPaperSize());
        // The rebuild ends in doUpdate(), so the selection is restored as well.
        updatePaperSizePopupMenu();
    } else if (key == QStringLiteral("destinationPaperSize")) {
        doUpdate();
    } else if (key == QStringLiteral("suggestedPaperSize")) {
        updatePaperSizePopupMenu();
        doUpdate();
    } else {
        JWPaperSizesController::observeValueForKeyPath(key);
    }
}

void JWDestinationPaperSizeViewController::updatePaperSizePopupMenu()
{
    // The base class builds the ordinary list first; everything below edits that list by position.
    JWPaperSizesController::updatePaperSizePopupMenu();
    JWPopUpButton *popUp = paperPopupButton();
    const auto info = printInfo();
    if (!popUp || !info)
        return;
    QMenu *menu = popUp->menu();
    if (const auto suggested = info->suggestedPaperSize()) {
        // The list is taken before the header exists, so its first entry is the ordinary top item.
        // For an empty menu value(0) is null, and insertAction() then appends.
        const QList<QAction *> items = menu->actions();
        auto *header = new QAction(m_suggetedPaperLabel ? m_suggetedPaperLabel->text() : QString(), menu);
        header->setEnabled(false);
        menu->insertAction(items.value(0), header);
        // A suggested paper may come without a name. The localized one is stored in the paper
        // object itself, so later readers find it too; if the lookup fails the name stays empty.
        if (suggested->paperName().isEmpty()) {
            const auto printer = currentPrinter();
            QString localized;
            if (JWPaperCreateLocalizedName(suggested->jwPaper(), printer ? printer->jwPrinter() : nullptr, &localized) ==
                    kJWNoErr &&
                !localized.isEmpty())
                suggested->setPaperName(localized);
        }
        m_suggetedPaperTitle = QStringLiteral("%1 %2").arg(text(QStringLiteral("Suggested Paper:")), suggested->paperName());
        QAction *item = popUp->insertItemWithTitle(suggested->paperName(), kSuggestedPosition);
        item->setText(attributedPaperTitle(suggested));
        // The variant stores the pointer as its HXObject base type, and a reader has to ask for
        // that same type to get it back.
        JWPopUpButton::setRepresentedObject(item, QVariant::fromValue(std::static_pointer_cast<HXObject>(suggested)));
        QPointer<JWDestinationPaperSizeViewController> self(this);
        connect(item, &QAction::triggered, this, [self, item] {
            if (self)
                self->selectPaperSize(item);
        });
        // Matters when no destination is set, since doUpdate() then returns without selecting
        // anything; otherwise its search decides.
        if (info->usingSuggestedPaper())
            popUp->selectItem(item);
        auto *separator = new QAction(menu);
        separator->setSeparator(true);
        // The item after the suggested one is now at position 2, so the order becomes header,
        // suggested paper, separator, ordinary papers.
        menu->insertAction(popUp->itemAtIndex(kSuggestedPosition + 1), separator);
    }
    // No custom-sizes command here, nor the separator before it.
    for (int i = 0; i < 2 && popUp->numberOfItems() > 0; ++i)
        popUp->removeItemAtIndex(popUp->numberOfItems() - 1);
    doUpdate();
}

void JWDestinationPaperSizeViewController::selectPaperSize(QAction *item)
{
    const auto info = printInfo();
    JWPopUpButton *popUp = paperPopupButton();
    if (!info || !popUp)
        return;
    // Set before the destination, so that observers told of the new paper already see the flag. It
    // is provisional: if the suggestion is A4 and the user picks an equal A4 from the ordinary
    // list, doUpdate() turns the flag on and selects the suggested row, which it meets first.
    info->setUsingSuggestedPaper(popUp->indexOfSelectedItem() == kSuggestedPosition);
    if (const auto paper = paperOfItem(item))
        info->setDestinationPaperSize(paper);
    doUpdate(); // a refused paper announces nothing: show the kept one
}

void JWDestinationPaperSizeViewController::doUpdate()
{
    const auto info = printInfo();
    JWPopUpButton *popUp = paperPopupButton();
    if (!info || !popUp)
        return;
    popUp->setEnabled(info->scaleToFitPaperSize());
    const auto destination = info->destinationPaperSize();
    // Without a destination the selection, the flag and the tooltip stay as they are.
    if (!destination)
        return;
    bool found = false;
    for (QAction *item : popUp->itemArray()) {
        if (QMenu *submenu = item->menu()) {
            for (QAction *variant : submenu->actions()) {
                // A paper with variants sits in a submenu. The matching variant gets the check
                // mark, but the pop-up selects the parent, as that is its own item.
                if (destination->isEqualTo(paperOfItem(variant))) {
                    JWPopUpButton::setItemState(variant, JWPopUpButton::StateOn);
                    popUp->selectItem(item);
                    found = true;
                    break;
                }
            }
        } else if (!item->isSeparator() && destination->isEqualTo(paperOfItem(item))) {
            popUp->selectItem(item);
            found = true;
        }
        // The inner break leaves only the submenu, so this one ends the search at the first match.
        if (found)
            break;
    }
    const auto suggested = info->suggestedPaperSize();
    // The flag is derived from the papers on every refresh, so it also follows a destination set
    // outside this menu.
    info->setUsingSuggestedPaper(suggested && suggested->isEqualTo(destination));
    popUp->setToolTip(destination->paperDescriptionString());
}

QString JWDestinationPaperSizeViewController::summary()
{
    const auto info = printInfo();
    const auto destination = info ? info->destinationPaperSize() : nullptr;
    return destination && !destination->paperName().isEmpty() ? destination->paperName() : QString();
}

QString JWDestinationPaperSizeViewController::summaryForPreset()
{
    const QVariant type = m_presetDict.value(kMappingTypeKey);
    // The paper name counts only when the preset scales to fit; a name stored with another mapping
    // type is ignored.
    if (!type.isValid() || type.toLongLong() != kJWPageToPaperMappingScaleToFit || !m_presetDict.contains(kMappingMediaNameKey))
        return QString();
    return text(QStringLiteral("Destination paper: %@")).replace(QStringLiteral("%@"), m_presetDict.value(kMappingMediaNameKey).toString());
}
