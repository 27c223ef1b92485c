/*
 * Fills a pop-up button with a printer's papers and keeps its selection on the print info's paper.
 * Once setPrintInfo finds that the row is to be shown, it observes the print info and both
 * printers; their changes arrive in observeValueForKeyPath, which rebuilds the menu or, for a new
 * paper, only runs doUpdate. A rebuild throws the items away, adds them again from currentPrinter
 * and ends in doUpdate. A choice goes the other way: selectPaperSize writes the paper into the
 * print info and then shows what the print info holds.
 */
#include "JWPaperSizesController.h"

#include "JWPopUpButton.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWMediaName.h"
#include "model/JWPaperSize.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

namespace {
// The attributed title of an item, kept beside its plain title.
const char kAttributedTitleProperty[] = "jwAttributedTitle";

QString attributedTitleOf(const QAction *item)
{
    return item ? item->property(kAttributedTitleProperty).toString() : QString();
}

// The title is kept twice: as the item's text, which menu and button show, and as a property, from
// which the text view is filled. An item that never came through here, such as a variant added
// without its size, reads back as an empty string.
void setAttributedTitle(QAction *item, const QString &title)
{
    item->setProperty(kAttributedTitleProperty, title);
    item->setText(title);
}
} // namespace

JWPaperSizesController::JWPaperSizesController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    // The names must match the outlets of the interface description. The three labels supply the
    // group titles: updatePaperSizePopupMenu reads their texts.
    bindOutlet(QStringLiteral("paperPopupButton"), &m_paperPopupButton);
    bindOutlet(QStringLiteral("paperTextView"), &m_paperTextView);
    bindOutlet(QStringLiteral("loadedPapersLabel"), &m_loadedPapersLabel);
    bindOutlet(QStringLiteral("otherPapersLabel"), &m_otherPapersLabel);
    bindOutlet(QStringLiteral("customPapersLabel"), &m_customPapersLabel);
}

// Delegating to the other constructor binds the outlets before the interface is set up.
JWPaperSizesController::JWPaperSizesController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWPaperSizesController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWPaperSizesController::~JWPaperSizesController()
{
    // A custom-size sheet still open goes with the row: nothing else would ever end it, and it
    // keeps the print info with everything that hangs on it.
    if (HXWindowController *sheet = m_customPapersSheet) {
        // Cleared first, so that the sheet's completion handler, should the deletion run it, finds
        // no sheet to hide or delete a second time.
        m_customPapersSheet = nullptr;
        // Fetched while the controller still exists. The QPointer turns null if the controller's
        // destructor takes the window along, and the second delete then does nothing.
        const QPointer<QWidget> window = sheet->window();
        delete sheet;
        delete window.data();
    }
    // The handlers' QPointer turns null only in QObject's destructor, when this class's members
    // are already gone, so the observations have to end here.
    m_willPopUpToken.cancel();
    m_printerObservations.clear();
    m_formattingPrinterObservations.clear();
    clearObservations();
}

void JWPaperSizesController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    // Rebuilds copy the group titles from the labels, so these are localized as soon as the
    // interface wakes.
    JWLocalizeInterfaceTexts(viewIfLoaded());
}

bool JWPaperSizesController::shouldBeShown()
{
    const auto info = printInfo();
    return info && info->showingPaperSize();
}

std::shared_ptr<JWPaperSize> JWPaperSizesController::paperOfItem(const QAction *item)
{
    // Headers, separators, roll entries and the manage command carry no represented object and
    // give null.
    return std::dynamic_pointer_cast<JWPaperSize>(JWPopUpButton::representedObject(item).value<std::shared_ptr<HXObject>>());
}

void JWPaperSizesController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The base class comes first, because shouldBeShown reads the print info back through
    // printInfo().
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo || !shouldBeShown())
        return;
    // Loads the interface now, so that the pop-up outlet is filled before it is tested further
    // down.
    view();
    m_observingPrintInfo = true;
    QPointer<JWPaperSizesController> self(this);
    for (const QString &key : {QStringLiteral("paperSizeObject"), QStringLiteral("currentPrinter"),
                              QStringLiteral("pageFormatPrinter")}) {
        // These tokens go to the base class, while those of the printers sit in vectors of their
        // own, because they are replaced whenever a printer changes.
        keepObservation(printInfo->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
    }
    m_observedPrinter = printInfo->currentPrinter();
    observeCurrentPrinter();
    m_observedFormattingPrinter = printInfo->pageFormatPrinter();
    // The current printer has just been asked for its papers.
    observeFormattingPrinter(m_observedFormattingPrinter != m_observedPrinter);
    if (m_paperPopupButton) {
        m_willPopUpToken = HXNotificationCenter::defaultCenter().addObserver(
            HXPopUpButtonWillPopUpNotification, m_paperPopupButton.data(), [self](const HXNotification &) {
                if (self)
                    self->updatePaperSizePopupMenu();
            });
    }
    updatePaperSizePopupMenu();
}

// Observes the current printer's paper list and ready media and asks it for its papers.
void JWPaperSizesController::observeCurrentPrinter()
{
    // Drops the tokens of the printer observed before, also when there is no new one.
    m_printerObservations.clear();
    if (!m_observedPrinter)
        return;
    QPointer<JWPaperSizesController> self(this);
    for (const QString &key : {QStringLiteral("paperList"), QStringLiteral("readyMedia")}) {
        m_printerObservations.push_back(m_observedPrinter->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
    }
    updatePaperListsOf(m_observedPrinter);
}

// Follows the page-format printer's paper list, but not its ready media. askPapers is false when
// this is the same printer as the current one, which would otherwise be asked twice in a row.
void JWPaperSizesController::observeFormattingPrinter(bool askPapers)
{
    m_formattingPrinterObservations.clear();
    if (!m_observedFormattingPrinter)
        return;
    QPointer<JWPaperSizesController> self(this);
    m_formattingPrinterObservations.push_back(m_observedFormattingPrinter->observe(QStringLiteral("paperList"), [self] {
        if (self)
            self->observeValueForKeyPath(QStringLiteral("paperList"));
    }));
    if (askPapers)
        updatePaperListsOf(m_observedFormattingPrinter);
}

// Asks printer for its papers with the menu's rebuild held back: the paper list's change would
// rebuild it once for each printer observed, and every caller rebuilds it once after.
void JWPaperSizesController::updatePaperListsOf(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    // The old value is restored rather than false, so that a nested call cannot lift the hold of
    // the outer one. The hold covers changes announced before updatePaperLists returns; a later
    // one rebuilds the menu as usual. printer is used untested, so callers check it for null.
    const bool held = std::exchange(m_menuRebuildHeld, true);
    printer->updatePaperLists();
    m_menuRebuildHeld = held;
}

void JWPaperSizesController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (!info)
        return;
    // The member is replaced before observeCurrentPrinter runs, as that method observes whatever
    // the member holds.
    if (key == QLatin1String("currentPrinter")) {
        m_observedPrinter = info->currentPrinter();
        observeCurrentPrinter();
        updatePaperSizePopupMenu();
    } else if (key == QLatin1String("pageFormatPrinter")) {
        m_observedFormattingPrinter = info->pageFormatPrinter();
        observeFormattingPrinter();
        updatePaperSizePopupMenu();
    } else if (key == QLatin1String("paperList")) {
        if (!m_menuRebuildHeld)
            updatePaperSizePopupMenu();
    } else if (key == QLatin1String("readyMedia")) {
        // Other ready media can mean other loaded papers, so the lists are asked for again. The
        // paperList change this may announce is held back, and the line after rebuilds once.
        if (const auto printer = info->currentPrinter())
            updatePaperListsOf(printer);
        updatePaperSizePopupMenu();
    } else {
        doUpdate();
    }
}

QString JWPaperSizesController::summary()
{
    // The pop-up's name counts only if its item holds an equal paper. With a roll entry selected,
    // paperOfItem gives null and the print info's own name is returned.
    const auto info = printInfo();
    const auto paper = info ? info->paperSizeObject() : nullptr;
    if (!paper)
        return QString();
    // The name the pop-up shows for it: the printer's own, which may have come after the print
    // info named its paper.
    if (const auto shown = m_paperPopupButton ? paperOfItem(m_paperPopupButton->selectedItem()) : nullptr;
        shown && shown->isEqualTo(paper))
        return shown->paperName();
    return paper->paperName();
}

// Which printer counts depends on whether the row belongs to a print panel, which is why both are
// observed.
std::shared_ptr<HXPrinterWrapper> JWPaperSizesController::currentPrinter()
{
    const auto info = printInfo();
    if (!info)
        return nullptr;
    if (JWPrintPanelControllerOf(this))
        return info->currentPrinter();
    return info->pageFormatPrinter();
}

QString JWPaperSizesController::attributedPaperTitle(const std::shared_ptr<JWPaperSize> &paper) const
{
    if (!paper)
        return QString();
    return paper->paperName() + QStringLiteral("  ") + paper->paperSizeString();
}

void JWPaperSizesController::addTitleSeparator(const QString &title, QMenu *menu)
{
    // A null title, passed when the label outlet is missing, adds no header at all; an empty one
    // that is not null still does.
    if (title.isNull() || !menu)
        return;
    QAction *item = menu->addAction(QString());
    setAttributedTitle(item, title);
    // The name must stay the same as the property that JWPopUpButton::isSectionHeader reads.
    item->setProperty("jwSectionHeader", true);
    item->setEnabled(false);
}

QAction *JWPaperSizesController::addPaperSize(const std::shared_ptr<JWPaperSize> &paper, QMenu *menu, bool includeSizeStr)
{
    if (!paper || !menu)
        return nullptr;
    QAction *item = menu->addAction(paper->paperName());
    if (includeSizeStr)
        setAttributedTitle(item, attributedPaperTitle(paper));
    // Stored as a pointer to HXObject because paperOfItem asks the variant for that very type and
    // casts down afterwards.
    JWPopUpButton::setRepresentedObject(item, QVariant::fromValue(std::static_pointer_cast<HXObject>(paper)));
    const QList<std::shared_ptr<JWPaperSize>> variants = paper->subPaperSizes();
    // A paper with variants becomes an entry that only opens a submenu: three variants give one
    // item with three items below it. It returns early, so only the items without a submenu are
    // checkable and lead to selectPaperSize.
    if (!variants.isEmpty()) {
        auto *submenu = new QMenu(QString(), menu);
        for (const auto &variant : variants)
            addPaperSize(variant, submenu, false);
        item->setMenu(submenu);
        return item;
    }
    item->setCheckable(true);
    item->setToolTip(paper->paperDescriptionString());
    QPointer<JWPaperSizesController> self(this);
    connect(item, &QAction::triggered, this, [self, item] {
        if (self)
            self->selectPaperSize(item);
    });
    // This selection is provisional: the rebuild ends in doUpdate, which selects by the print
    // info's paper if there is one.
    if (paper->isCurrent() && m_paperPopupButton) {
        m_paperPopupButton->selectItem(item);
        if (m_paperTextView)
            m_paperTextView->setText(attributedTitleOf(item));
    }
    return item;
}

void JWPaperSizesController::updatePaperSizePopupMenu()
{
    if (!m_paperPopupButton)
        return;
    // Deletes the old items, so no QAction pointer taken from this menu may be kept across a
    // rebuild.
    m_paperPopupButton->removeAllItems();
    QMenu *menu = m_paperPopupButton->menu();
    const auto p = currentPrinter();
    const QString loadedHeader = m_loadedPapersLabel ? m_loadedPapersLabel->text() : QString();
    // Rolls and loaded papers share one header. With two rolls and three loaded papers, the first
    // roll adds it, the second roll and the papers find it there, and five entries follow it.
    bool loadedHeaderAdded = false;
    if (p) {
        for (const QString &mediaName : p->readyMedia()) {
            const auto roll = JWMediaName::jwMediaNameWithString(mediaName);
            if (!roll || !roll->isRoll())
                continue;
            if (!loadedHeaderAdded) {
                addTitleSeparator(loadedHeader, menu);
                loadedHeaderAdded = true;
            }
            const QString rollName = roll->localizedNameForRoll();
            auto *submenu = new QMenu(rollName, menu);
            for (const auto &paper : p->rollPapersForMedia(roll))
                addPaperSize(paper, submenu, false);
            QAction *rollItem = menu->addMenu(submenu);
            rollItem->setText(rollName);
        }
        const auto loaded = p->loadedPapers();
        if (!loaded.isEmpty()) {
            if (!loadedHeaderAdded)
                addTitleSeparator(loadedHeader, menu);
            for (const auto &paper : loaded)
                addPaperSize(paper, menu, true);
        }
        const auto other = p->otherPapers();
        if (!other.isEmpty()) {
            // With neither loaded papers nor ready media, the other papers start the menu and need
            // no line or title to set them off.
            if (!loaded.isEmpty() || !p->readyMedia().isEmpty()) {
                menu->addSeparator();
                addTitleSeparator(m_otherPapersLabel ? m_otherPapersLabel->text() : QString(), menu);
            }
            for (const auto &paper : other)
                addPaperSize(paper, menu, true);
        }
        const auto custom = p->customPapers();
        if (!custom.isEmpty()) {
            menu->addSeparator();
            addTitleSeparator(m_customPapersLabel ? m_customPapersLabel->text() : QString(), menu);
            for (const auto &paper : custom)
                addPaperSize(paper, menu, true);
        }
    }
    // Outside the printer test, so that the command is there even without a printer.
    menu->addSeparator();
    QAction *manage = menu->addAction(jwGetLocalizedString(QStringLiteral("Manage Custom Sizes...")));
    connect(manage, &QAction::triggered, this, [this] { showManageCustomPaperSizes(m_paperPopupButton); });
    doUpdate();
}

void JWPaperSizesController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_paperPopupButton)
        return;
    const auto q = info->paperSizeObject();
    if (q) {
        for (QAction *item : m_paperPopupButton->itemArray()) {
            if (QMenu *submenu = item->menu()) {
                QAction *match = nullptr;
                for (QAction *sub : submenu->actions()) {
                    // Papers are compared by isEqualTo and not by pointer, so an equal object from
                    // another list matches. It is also handed null, for items that have no paper.
                    const bool equal = q->isEqualTo(paperOfItem(sub));
                    JWPopUpButton::setItemState(sub, equal ? JWPopUpButton::StateOn : JWPopUpButton::StateOff);
                    if (equal)
                        match = sub;
                }
                if (match) {
                    // The entry takes over the title of the matching variant, because the button
                    // and the text view show the top-level entry.
                    setAttributedTitle(item, attributedPaperTitle(paperOfItem(match)));
                    m_paperPopupButton->selectItem(item);
                    JWPopUpButton::setItemState(item, JWPopUpButton::StateOn);
                }
                // The search goes on after a submenu, matched or not, so an equal paper further
                // down at the top level takes the selection over; that one ends the loop.
                continue;
            }
            if (q->isEqualTo(paperOfItem(item))) {
                m_paperPopupButton->selectItem(item);
                JWPopUpButton::setItemState(item, JWPopUpButton::StateOn);
                break;
            }
        }
        // Has to follow the selection: selectItem ends in refreshTitle, which puts the item's own
        // tool tip on the button.
        m_paperPopupButton->setToolTip(q->paperDescriptionString());
    }
    if (m_paperTextView)
        m_paperTextView->setText(attributedTitleOf(m_paperPopupButton->selectedItem()));
}

// The print info may refuse the paper without announcing it; showing its paper again right away
// keeps the pop-up on the paper that will print rather than on the refused entry.
void JWPaperSizesController::selectPaperSize(QAction *item)
{
    const auto info = printInfo();
    const auto paper = paperOfItem(item);
    if (!info || !paper)
        return;
    info->setPaperSizeObject(paper);
    doUpdate();
}

void JWPaperSizesController::showManageCustomPaperSizes(QObject *)
{
    // The button has already selected the command as if it were a paper; this puts the paper back.
    doUpdate();
    const auto info = printInfo();
    // A sheet that is still open keeps a second one from being made.
    if (!info || m_customPapersSheet)
        return;
    FendrelBundle(); // the editor registers its class with the library's bundle
    HXWindowController *sheet = HXInterfaceLoader::makeWindowController(QStringLiteral("JWCustomPapersWindowController"), info);
    auto *dialog = sheet ? qobject_cast<QDialog *>(sheet->window()) : nullptr;
    if (!dialog) {
        delete sheet;
        return;
    }
    // Set before the sheet begins, because the completion handler finds the sheet through this
    // member.
    m_customPapersSheet = sheet;
    QWidget *parent = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    QPointer<JWPaperSizesController> self(this);
    HXSheetPresenter::beginSheet(dialog, parent, [self](int code) {
        if (!self)
            return;
        HXWindowController *done = self->m_customPapersSheet;
        self->m_customPapersSheet = nullptr;
        if (done) {
            done->window()->hide();
            // Deleted later rather than at once, since the handler may still be running inside a
            // call from the sheet's own dialog.
            done->deleteLater();
        }
        // 1 is QDialog::Accepted; any other code leaves the papers as they were.
        if (code == 1) {
            // The new papers are the printer's at once.
            if (const auto printer = self->currentPrinter())
                printer->getPaperListFromPrinter();
            self->updatePaperSizePopupMenu();
        }
        self->doUpdate();
    });
}
