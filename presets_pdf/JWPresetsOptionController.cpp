/*
 * Fills the presets pop-up from the presets controller, carries a choice into the print info and
 * keeps the menu's marks in step. The print info holds the state: one current preset and a list of
 * additive presets applied over it. Work runs from updatePresetLists to updatePresetPopupMenu to
 * updateSelectedPreset, and the observers set up in setPrintInfo enter that chain where a change
 * requires it. Items and presets are matched by object identity, so the current preset has to be
 * the listed object. The three sheets end in handlers that refresh the marks.
 */
#include "JWPresetsOptionController.h"

#include "JWNewPresetWindowContoller.h"
#include "JWPresetSheetSupport.h"
#include "JWSelectPresetsController.h"
#include "JWShowPresetsWindowController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWStore.h"

// The print settings entry in which selectPreset records the title of the chosen item.
const QString kJWPresetUsedKey = QStringLiteral("com.zelto.print.JWPresetUsed");
// When true, the panel starts on the default settings preset instead of restoring the one used
// last.
const QString kJWDefaultToStandardPresetPref = QStringLiteral("com.zelto.print.preset.defaultToStandardPreset");

using namespace JWPresetSheets;

namespace {
const QString kCurrentPrinterKey = QStringLiteral("currentPrinter");
const QString kPresetObjectKey = QStringLiteral("presetObject");
const QString kIPPPresetsKey = QStringLiteral("ippPresets");
const QString kPrinterPresetsKey = QStringLiteral("printerPresets");
// Items that run a command: the pop-up marks what it selects, these never show a mark.
const char *const kCommandItemProperty = "jwPresetCommand";

// Walks into submenus, since a command such as "Advanced Selection..." sits one level down. Items
// without the command property keep their marks.
void clearCommandMarks(const QList<QAction *> &items)
{
    for (QAction *item : items) {
        if (QMenu *submenu = item->menu<QMenu *>())
            clearCommandMarks(submenu->actions());
        if (item->property(kCommandItemProperty).toBool()) {
            item->setChecked(false);
            item->setCheckable(false);
        }
    }
}

// The preset types whose display name may stand as the title of the additive submenu's item. For
// other types updateAdditivePresetsMenuTitle uses a general word.
bool namesMenu(int64_t type)
{
    return type == kJWPresetTypePrinter || type == kJWPresetTypeCustomPrinter || type == kJWPresetTypeCustomGlobal
           || type == kJWPresetTypeIPP;
}
} // namespace

JWPresetsOptionController::JWPresetsOptionController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("presetsPopupButton"), &m_presetsPopupButton);
}

JWPresetsOptionController::~JWPresetsOptionController()
{
    // Observations end before the sheets are deleted, so no notice reaches a half destroyed
    // controller. The sheet pointers are null when no sheet is open, and deleting null does
    // nothing.
    m_observations.clear();
    for (QObject *sheet : {static_cast<QObject *>(m_savePresetContoller.data()),
                           static_cast<QObject *>(m_showPresetsWindowController.data()),
                           static_cast<QObject *>(m_selectPresetsController.data())})
        delete sheet;
}

void JWPresetsOptionController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    if (!m_presetsPopupButton)
        return;
    QMenu *menu = m_presetsPopupButton->menu();
    // Opening and closing are watched because the submenu's item has two titles: "Presets" while
    // the list is open, and what is in force while it is closed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuDidClose(menu); });
}

void JWPresetsOptionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    // The old observations go before anything changes, and the new ones are registered near the
    // end. The changes made in between therefore reach no observer here, and the closing
    // updateSelectedPreset makes up for it.
    m_observations.clear();
    if (!printInfo)
        return;
    m_presetsController = printInfo->presetsController();
    m_savedCurrentPrinter = printInfo->currentPrinter();
    // The order matters: the menu is built from the lists, and restoreLastPresetUsed further down
    // searches the menu's items.
    updatePresetLists();
    updatePresetPopupMenu();

    if (RXBCopyBooleanPrintingPref(kJWDefaultToStandardPresetPref).toBool()) {
        // The snapshot the presets controller took is what the panel opened with: nothing to apply.
        if (m_presetsController)
            printInfo->setPresetObject(m_presetsController->defaultSettingsPreset());
    } else {
        // The panel may find its first printer off the main thread: a preset used last that is
        // not listed yet (a printer's own) is restored once the next printer is current.
        m_restoreWhenPrinterArrives = !restoreLastPresetUsed();
    }

    // The callbacks hold a guarded pointer instead of this, so one that runs after the controller
    // is gone does nothing.
    QPointer<JWPresetsOptionController> self(this);
    auto observer = [self](const QString &key) {
        return [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        };
    };
    m_observations.push_back(printInfo->observe(kPresetObjectKey, observer(kPresetObjectKey)));
    m_observations.push_back(printInfo->observe(kCurrentPrinterKey, observer(kCurrentPrinterKey)));
    if (m_presetsController) {
        m_observations.push_back(m_presetsController->observe(kIPPPresetsKey, observer(kIPPPresetsKey)));
        m_observations.push_back(m_presetsController->observe(kPrinterPresetsKey, observer(kPrinterPresetsKey)));
    }
    // The store takes a preset at once and writes it later: a disk that refuses it is told here.
    m_observations.push_back(HXNotificationCenter::defaultCenter().addObserver(
        kJWStoreWriteRefusedNotification, nullptr, [self](const HXNotification &n) {
            // The notification names the file that was refused, and refusals for files other than
            // the user's preset store are ignored here.
            if (self && n.userInfo.value(QStringLiteral("path")).toString()
                            == JWStore::userConfigPath(kRXBPresetPreferencesStoreName))
                self->presetStoreRefused();
        }));
    updateSelectedPreset();
}

// A new printer may take presets out of force, a new current preset just moves the marks, and a
// changed preset list rebuilds both the cached lists and the menu.
void JWPresetsOptionController::observeValueForKeyPath(const QString &keyPath)
{
    if (keyPath == kCurrentPrinterKey) {
        printerDidChange();
    } else if (keyPath == kPresetObjectKey) {
        updateSelectedPreset();
    } else if (keyPath == kIPPPresetsKey || keyPath == kPrinterPresetsKey) {
        updatePresetLists();
        updatePresetPopupMenu();
    }
}

void JWPresetsOptionController::printerDidChange()
{
    const auto info = printInfo();
    // A notice that leaves the same printer current must not drop its presets, so it ends here.
    if (!info || info->currentPrinter() == m_savedCurrentPrinter)
        return;
    // The first real printer arriving (the panel finds it off the main thread) takes over
    // nothing from a printer of its own, so nothing is dropped.
    const bool arrival = !m_savedCurrentPrinter || m_savedCurrentPrinter->isGeneric();
    m_savedCurrentPrinter = info->currentPrinter();
    const auto current = info->presetObject();
    if (arrival) {
        // nothing to take off
    } else if (current && current->isPrinterPreset()) {
        // The current preset belongs to the printer left behind, so the default settings are
        // applied and become current in its place.
        if (m_presetsController)
            applyAsCurrent(m_presetsController->defaultSettingsPreset());
        updateSelectedPreset();
    } else {
        // The presets of the printer left behind go; taking each off applies again the others.
        const JWPresetList applied = info->appliedPresetsList();
        JWPresetList kept, dropped;
        // With a printer's own A and a custom B applied, A goes to dropped and B to kept. A null
        // entry counts as kept, so the clearing loop below meets no null.
        for (const auto &preset : applied)
            (preset && preset->isPrinterPreset() ? dropped : kept).append(preset);
        if (!dropped.isEmpty()) {
            // The print info holds the shortened list before the dropped presets are cleared from
            // it.
            info->setAppliedPresetsList(kept);
            for (const auto &preset : dropped)
                preset->clearFromPrintInfo(info);
        }
    }
    updatePresetLists();
    updatePresetPopupMenu();
    // The restore is tried once more, now that the menu above lists the new printer's presets. The
    // flag is lowered first and the result is not looked at, so later printer changes do not bring
    // the old preset back.
    if (m_restoreWhenPrinterArrives) {
        m_restoreWhenPrinterArrives = false;
        restoreLastPresetUsed();
        updateSelectedPreset();
    }
}

// ---- Lists and menu

void JWPresetsOptionController::updatePresetLists()
{
    // Emptied before the test, so that without a presets controller no presets of an earlier one
    // stay behind.
    m_snapshotPresets.clear();
    m_standardPresets.clear();
    m_additivePrinterPresets.clear();
    m_additiveCustomPresets.clear();
    if (!m_presetsController)
        return;
    // Behavior splits the custom presets: those that replace all settings go here, and the
    // additive ones go to m_additiveCustomPresets. Both lists mix presets kept for this printer
    // with global ones.
    m_snapshotPresets = m_presetsController->customPrinterPresetsWithBehavior(kJWPresetBehaviorReplace)
                        + m_presetsController->customGlobalPresetsWithBehavior(kJWPresetBehaviorReplace);
    sortByDisplayName(m_snapshotPresets);

    // The controller's lists may hold new objects for a preset already current, so name and type
    // identify it here. The type is needed because a printer's custom preset and a global one
    // could share a name. If nothing matches, the current preset stays as it is.
    if (const auto info = printInfo())
        if (const auto current = info->presetObject())
            for (const auto &preset : m_snapshotPresets)
                if (preset->presetName() == current->presetName() && preset->presetType() == current->presetType()) {
                    // The current preset must be the very object its menu item carries.
                    info->setPresetObject(preset);
                    break;
                }

    m_standardPresets = m_presetsController->printerPresets();
    sortByDisplayName(m_standardPresets);
    m_additivePrinterPresets = m_presetsController->ippPresets();
    sortByDisplayName(m_additivePrinterPresets);
    m_additiveCustomPresets = m_presetsController->customPrinterPresetsWithBehavior(kJWPresetBehaviorAdditive)
                              + m_presetsController->customGlobalPresetsWithBehavior(kJWPresetBehaviorAdditive);
    sortByDisplayName(m_additiveCustomPresets);
}

// Builds the menu anew from the cached lists, so updatePresetLists has to run first whenever the
// presets themselves changed.
void JWPresetsOptionController::updatePresetPopupMenu()
{
    JWPopUpButton *popup = m_presetsPopupButton;
    if (!popup || !m_presetsController)
        return;
    // The submenus belong to the menu, not to their items: they go with the items.
    for (QAction *item : popup->itemArray())
        if (QMenu *submenu = item->menu<QMenu *>())
            submenu->deleteLater();
    popup->removeAllItems();
    // The remembered item belonged to the old menu. Forgetting it makes updateSelectedPreset find
    // the current preset's item among the new ones.
    m_currentPresetMenuItem = nullptr;
    QMenu *menu = popup->menu();

    const auto defaults = m_presetsController->defaultSettingsPreset();
    if (defaults)
        addPresetToMenu(defaults, menu);
    // Without a last used preset, the default settings are listed a second time under the last
    // used title. Both items then carry the same preset object, and updateSelectedPreset takes the
    // first.
    if (const auto lastUsed = m_presetsController->lastUsedSettingsPreset())
        addPresetToMenu(lastUsed, menu);
    else if (defaults)
        addPresetToMenu(defaults, menu, lastUsedSettingsName());

    // Additive presets live in a submenu of their own, which is made only when there is at least
    // one of them.
    if (!m_additivePrinterPresets.isEmpty() || !m_additiveCustomPresets.isEmpty()) {
        popup->addSeparatorItem();
        QAction *item = nullptr;
        QMenu *submenu = popup->addSubmenuItem(localized(QStringLiteral("Presets")), &item);
        submenu->setTitle(localized(QStringLiteral("Presets")));
        // QMenu shows no tool tips unless told to, and the additive presets carry their summaries
        // there.
        submenu->setToolTipsVisible(true);
        m_additivePresetsMenuItem = item;
        auto section = [&](const JWPresetList &presets, const QString &header) {
            if (presets.isEmpty())
                return;
            submenu->addSeparator();
            // The header is a disabled action without a preset, so it cannot be chosen and the
            // marking code passes over it.
            submenu->addAction(localized(header))->setEnabled(false);
            for (const auto &preset : presets)
                addPresetToMenu(preset, submenu);
        };
        section(m_additivePrinterPresets, QStringLiteral("Printer"));
        section(m_additiveCustomPresets, QStringLiteral("Custom"));
        submenu->addSeparator();
        QAction *advanced = submenu->addAction(localized(QStringLiteral("Advanced Selection...")));
        // The property lets clearCommandMarks tell this command from the presets listed above it.
        advanced->setProperty(kCommandItemProperty, true);
        connect(advanced, &QAction::triggered, this, [this] { selectMultiplePresets(); });
    }

    auto section = [&](const JWPresetList &presets, const QString &header) {
        popup->addSeparatorItem();
        popup->addSectionHeaderItem(localized(header));
        for (const auto &preset : presets)
            addPresetToMenu(preset, menu);
    };
    // The printer's standard presets get a section only when it offers no additive ones. Otherwise
    // the submenu's "Printer" section stands for the printer.
    if (!m_standardPresets.isEmpty() && m_additivePrinterPresets.isEmpty())
        section(m_standardPresets, QStringLiteral("Standard Presets"));
    if (!m_snapshotPresets.isEmpty())
        section(m_snapshotPresets, QStringLiteral("Print Job Presets"));

    popup->addSeparatorItem();
    QAction *save = popup->addItemWithTitle(localized(QStringLiteral("Save Current Settings as Preset...")));
    connect(save, &QAction::triggered, this, [this] { saveCurrentSettings(); });
    QAction *edit = popup->addItemWithTitle(localized(QStringLiteral("Edit Preset List...")));
    connect(edit, &QAction::triggered, this, [this] { showPresets(); });
    for (QAction *command : {save, edit}) {
        command->setProperty(kCommandItemProperty, true);
        command->setCheckable(false);
    }
    // The new items know at most the current preset. This call adds the selection and the marks
    // that depend on the applied list.
    updateSelectedPreset();
}

QAction *JWPresetsOptionController::addPresetToMenu(const std::shared_ptr<JWPresetObject> &preset, QMenu *menu)
{
    return preset ? addPresetToMenu(preset, menu, preset->displayName()) : nullptr;
}

QAction *JWPresetsOptionController::addPresetToMenu(const std::shared_ptr<JWPresetObject> &preset, QMenu *menu,
                                                    const QString &title)
{
    if (!preset || !menu)
        return nullptr;
    QAction *item = nullptr;
    if (m_presetsPopupButton && menu == m_presetsPopupButton->menu()) {
        item = m_presetsPopupButton->addItemWithTitle(title);
    } else {
        item = menu->addAction(title);
    }
    JWPopUpButton::setRepresentedObject(item, represent(preset));
    const auto info = printInfo();
    // A first mark that looks at the current preset alone. Items of applied additive presets get
    // their on or mixed state later, in updateSelectedPreset.
    JWPopUpButton::setItemState(item, info && info->presetObject() == preset ? JWPopUpButton::StateOn
                                                                              : JWPopUpButton::StateOff);
    // A rebuild of the menu can delete the item, so the handler holds it through a guarded
    // pointer.
    QPointer<QAction> guard(item);
    connect(item, &QAction::triggered, this, [this, guard] {
        if (guard)
            selectPreset(guard);
    });
    // Additive presets change just part of the settings, so their items tell what they would set.
    if (preset->presetBehavior() == kJWPresetBehaviorAdditive)
        setPresetSummaryToolTip(preset, item);
    return item;
}

// The panel describes the preset's settings; the checklist shows the same text.
void JWPresetsOptionController::setPresetSummaryToolTip(const std::shared_ptr<JWPresetObject> &preset, QAction *item)
{
    // The panel's controller is reached through a property of the window that holds this view.
    // Before the view is loaded, or when the property is missing, the summary stays empty.
    QWidget *window = sheetParentWindow();
    QObject *panel = window ? window->property("hxWindowController").value<QObject *>() : nullptr;
    QString summary;
    if (panel)
        summary = JWPrintPanelSections::invokeSummary(panel, QStringLiteral("getPresetSummaryString"),
                                                      preset->loadPresetPrintSettingsDict().value_or(QVariantMap()));
    // Kept on the preset as well as on the item, so it can be shown elsewhere without asking the
    // panel again.
    preset->setPresetSummary(summary);
    item->setToolTip(summary);
}

QWidget *JWPresetsOptionController::sheetParentWindow() const
{
    // Asks for the view without loading it, so the answer is null until the view exists.
    QWidget *view = viewIfLoaded();
    return view ? view->window() : nullptr;
}

// Works out what the pop-up shows from the print info. With D current and nothing applied, D's
// item is selected. With additive A and B applied over D, the submenu's item is selected, A shows
// mixed and B on, and D shows mixed unless it is one of the two built-in presets. It changes no
// settings, so it can be called at any time.
void JWPresetsOptionController::updateSelectedPreset()
{
    JWPopUpButton *popup = m_presetsPopupButton;
    const auto info = printInfo();
    if (!popup || !info)
        return;
    const auto current = info->presetObject();
    const JWPresetList applied = info->appliedPresetsList();

    if (current) {
        for (QAction *item : popup->itemArray()) {
            // Objects are compared, not names, which is why updatePresetLists swaps the current
            // preset for its listed object.
            if (presetOf(JWPopUpButton::representedObject(item)) != current)
                continue;
            if (item != m_currentPresetMenuItem) {
                JWPopUpButton::setItemState(m_currentPresetMenuItem, JWPopUpButton::StateOff);
                m_currentPresetMenuItem = item;
            }
            // With additive presets in force, the submenu's item is selected further down instead
            // of this one.
            if (applied.isEmpty())
                popup->selectItem(item);
            break;
        }
    }
    // Selecting clears the mark of the item selected before, so the submenu's marks come after.
    if (!applied.isEmpty() && m_additivePresetsMenuItem) {
        popup->selectItem(m_additivePresetsMenuItem);
        // The item is selected so that the closed pop-up shows its title. Its own mark is taken
        // off again, because the marks belong to the presets inside the submenu.
        JWPopUpButton::setItemState(m_additivePresetsMenuItem, JWPopUpButton::StateOff);
        m_additivePresetsMenuItem->setCheckable(false);
        updateAdditivePresetsMenuTitle();
    }
    if (m_additivePresetsMenuItem)
        if (QMenu *submenu = m_additivePresetsMenuItem->menu<QMenu *>())
            for (QAction *item : submenu->actions()) {
                const auto preset = presetOf(JWPopUpButton::representedObject(item));
                // Headers and the "Advanced Selection..." command carry no preset and are left
                // alone.
                if (preset && (m_additivePrinterPresets.contains(preset) || m_additiveCustomPresets.contains(preset)))
                    JWPopUpButton::setItemState(item, appliedState(preset, applied));
            }
    // Mixed tells that this preset is the base but additive ones have changed its settings. The
    // default and last used presets are left out of this.
    if (current && !applied.isEmpty() && current->presetType() != kJWPresetTypeDefaultSettings
        && current->presetType() != kJWPresetTypeLastUsedSettings)
        JWPopUpButton::setItemState(m_currentPresetMenuItem, JWPopUpButton::StateMixed);
    // With nothing in force the first item is shown, which is the default settings preset whenever
    // the controller has one.
    if (!current && applied.isEmpty()) {
        popup->selectItemAtIndex(0);
        JWPopUpButton::setItemState(popup->itemAtIndex(0), JWPopUpButton::StateOn);
    }
    // Comes last, because the selecting and marking above may have touched command items.
    clearCommandMarks(popup->itemArray());
}

void JWPresetsOptionController::updateAdditivePresetsMenuTitle()
{
    const auto info = printInfo();
    if (!m_additivePresetsMenuItem || !info)
        return;
    const auto current = info->presetObject();
    QString title;
    // A current preset of a nameable type gives its own name. Otherwise one applied preset reads
    // "Custom" and any other number reads "Multiple".
    if (current && namesMenu(current->presetType()))
        title = current->displayName();
    else
        title = localized(info->appliedPresetsList().size() == 1 ? QStringLiteral("Custom") : QStringLiteral("Multiple"));
    m_additivePresetsMenuItem->setText(title);
}

void JWPresetsOptionController::menuWillOpen(QMenu *)
{
    // In the open list the item has to name the submenu it leads to, so the title of the closed
    // pop-up is replaced until menuDidClose.
    if (m_additivePresetsMenuItem)
        m_additivePresetsMenuItem->setText(localized(QStringLiteral("Presets")));
}

void JWPresetsOptionController::menuDidClose(QMenu *)
{
    updateAdditivePresetsMenuTitle();
}

// The answer tells whether the matter is settled, not whether a preset was found. True also covers
// having no pop-up to search, or no recorded name while a real printer is current. False makes
// setPrintInfo leave a second try to printerDidChange.
bool JWPresetsOptionController::restoreLastPresetUsed()
{
    if (!m_presetsController || !m_presetsPopupButton)
        return true;
    const QString name = m_presetsController->lastUsedPresetName();
    if (name.isNull()) {
        // Before the panel's first printer is current there is nothing to ask yet.
        const auto info = printInfo();
        const auto current = info ? info->currentPrinter() : nullptr;
        return current && !current->isGeneric();
    }
    for (QAction *item : m_presetsPopupButton->itemArray()) {
        // The item's title is compared, not the preset's name, so the default settings listed
        // under the last used title can match too. Items inside the submenu are not searched.
        if (item->isSeparator() || item->text() != name)
            continue;
        m_presetsPopupButton->selectItem(item);
        const auto preset = presetOf(JWPopUpButton::representedObject(item));
        // The default settings are just selected, since they are what the panel opened with.
        // Another preset still has to be applied.
        if (preset && preset->presetType() != kJWPresetTypeDefaultSettings)
            applyAsCurrent(preset);
        return true;
    }
    return false;
}

void JWPresetsOptionController::applyAsCurrent(const std::shared_ptr<JWPresetObject> &preset)
{
    const auto info = printInfo();
    if (!preset || !info)
        return;
    // The settings go in before the preset becomes current, so an observer of the preset object
    // finds them already in place.
    preset->applyToPrintInfo(info);
    info->setPresetObject(preset);
}

// ---- Choosing

void JWPresetsOptionController::selectPreset(QObject *object)
{
    auto *item = qobject_cast<QAction *>(object);
    const auto info = printInfo();
    const auto preset = item ? presetOf(JWPopUpButton::representedObject(item)) : nullptr;
    if (!preset || !info)
        return;
    // Copied before anything is applied, so that recording it below does not depend on the item
    // outliving the changes.
    const QString title = item->text();
    if (preset->presetBehavior() != kJWPresetBehaviorReplace) {
        JWPresetList applied = info->appliedPresetsList();
        // Choosing an additive preset switches it on or off. With A and B applied, choosing A
        // leaves B, while choosing C gives A, B, C. C is then last in the list and shows on, and
        // the others show mixed.
        if (applied.contains(preset)) {
            preset->clearFromPrintInfo(info);
            applied.removeAll(preset);
        } else {
            preset->applyToPrintInfo(info);
            applied.append(preset);
        }
        info->setAppliedPresetsList(applied);
    } else {
        applyAsCurrent(preset);
    }
    // Recorded also when the choice switched an additive preset off. For the default settings
    // listed twice, it is the title of the item actually chosen.
    info->setValueInPrintSettings(title, kJWPresetUsedKey);
    updateSelectedPreset();
}

// ---- The sheets

void JWPresetsOptionController::saveCurrentSettings(QObject *)
{
    const auto info = printInfo();
    // A sheet still open, or ended but not yet cleaned up, blocks a second one.
    if (!info || m_savePresetContoller)
        return;
    auto *sheet = JWNewPresetWindowContoller::initWithCurrentPreset(info->presetObject(), m_presetsController, info);
    // Without a window there is nothing to show, so the sheet object is deleted before any member
    // points to it.
    if (!sheet || !sheet->window())
        return delete sheet;
    m_savePresetContoller = sheet;
    // The result arrives later through the callback, by which time this controller may be gone.
    QPointer<JWPresetsOptionController> self(this);
    HXSheetPresenter::beginSheet(sheet->window(), sheetParentWindow(), [self](int code) {
        if (self)
            self->savePresetSheetDidEnd(code);
    });
}

void JWPresetsOptionController::savePresetSheetDidEnd(int code)
{
    JWNewPresetWindowContoller *sheet = m_savePresetContoller;
    // Hidden at once but deleted at the end, because the created preset is still read from the
    // sheet.
    if (sheet && sheet->window())
        sheet->window()->hide();
    const auto info = printInfo();
    const auto created = sheet ? sheet->createdPreset() : nullptr;
    if (code == 1 && created && info && m_presetsController) {
        if (created->presetBehavior() != kJWPresetBehaviorReplace) {
            // Its settings are the print info's already: it is in force without being applied. A
            // preset it replaces (saved again under its own name) goes from the list and as current.
            JWPresetList applied = info->appliedPresetsList();
            // With A and B applied, saving A again gives B and the new A. The new one is last and
            // so shows as on.
            applied.removeIf([&](const auto &p) {
                return p && p->presetName() == created->presetName() && p->presetType() == created->presetType();
            });
            applied.append(created);
            info->setAppliedPresetsList(applied);
            // The old object is no longer listed, so a current preset of the same name and type
            // must become the new one for its item to be found.
            if (const auto current = info->presetObject();
                current && current->presetName() == created->presetName() && current->presetType() == created->presetType())
                info->setPresetObject(created);
        } else {
            // The preset was made from the settings in force, so it becomes current without being
            // applied.
            info->setPresetObject(created);
        }
        const bool perPrinter = created->presetType() == kJWPresetTypeCustomPrinter;
        // A reference to the controller's own list: the change below is made in place, and the
        // update calls, which take no list, store it from there.
        JWPresetList &list = perPrinter ? m_presetsController->customPrinterPresets()
                                        : m_presetsController->customGlobalPresets();
        // The name alone is enough here, because the list was already picked by type. A preset of
        // the same name is replaced where it stands, and a new one goes to the end.
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const auto &p) { return p && p->presetName() == created->presetName(); });
        if (same != list.end())
            *same = created;
        else
            list.append(created);
        const JWStatus status = perPrinter ? m_presetsController->updateCustomPrinterPresetsPref()
                                           : m_presetsController->updateCustomGlobalPresetsPref();
        // A failed write does not undo the change in memory, so the preset stays in the menu for
        // as long as the panel is open.
        if (status != kJWNoErr) {
            qCWarning(lcFendrelPresets, "%s: cannot store the list of presets (%d)", HX_METHOD, int(status));
            ShowAlert(sheetParentWindow(), localized(QStringLiteral("The preset could not be saved.")),
                      localized(QStringLiteral("The list of presets cannot be written. The preset is available until the print dialog closes.")),
                      nullptr);
        }
        // Reads the controller's changed list again, so the new preset gets its item. The menu
        // alone would be rebuilt from the old cached lists.
        updatePresetLists();
        updatePresetPopupMenu();
    }
    // Runs after Cancel as well, so the pop-up shows the preset in force again and not the command
    // that opened the sheet.
    updateSelectedPreset();
    if (sheet)
        sheet->deleteLater();
    // The sheet lives on until the event loop deletes it. Clearing the pointer now lets the
    // command open a new one straight away.
    m_savePresetContoller = nullptr;
}

void JWPresetsOptionController::presetStoreRefused()
{
    // One refused write holds several changes (the record and the list): one alert tells them.
    if (m_refusalShowing)
        return;
    // Stays raised until the alert is dismissed. Refusals in the meantime add no further alert,
    // and a later one shows a new alert.
    m_refusalShowing = true;
    QPointer<JWPresetsOptionController> self(this);
    ShowAlert(sheetParentWindow(), localized(QStringLiteral("The preset could not be saved.")),
              localized(QStringLiteral("Check that your settings folder can be written and has room. The preset is saved as soon as it can be done, while this application runs.")),
              [self](int) {
                  if (self)
                      self->m_refusalShowing = false;
              });
}

void JWPresetsOptionController::showPresets(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_presetsController || m_showPresetsWindowController)
        return;
    auto *sheet = JWShowPresetsWindowController::initWithPresetsController(m_presetsController, info);
    if (!sheet || !sheet->window())
        return delete sheet;
    m_showPresetsWindowController = sheet;
    QPointer<JWPresetsOptionController> self(this);
    // Held for the end handler, which has to tell a current preset that vanished while the sheet
    // was open from there having been none at all.
    const auto currentAtOpening = info->presetObject();
    HXSheetPresenter::beginSheet(sheet->window(), sheetParentWindow(), [self, currentAtOpening](int code) {
        if (self)
            self->showPresetsSheetDidEnd(code, currentAtOpening);
    });
}

void JWPresetsOptionController::showPresetsSheetDidEnd(int code, const std::shared_ptr<JWPresetObject> &currentAtOpening)
{
    JWShowPresetsWindowController *sheet = m_showPresetsWindowController;
    if (sheet && sheet->window())
        sheet->window()->hide();
    const auto info = printInfo();
    if (code == 1 && info) {
        // There was a current preset at opening and now there is none, so the default settings are
        // applied in its place. If none was current at opening, nothing is applied.
        if (currentAtOpening && !info->presetObject() && m_presetsController)
            applyAsCurrent(m_presetsController->defaultSettingsPreset());
        updatePresetLists();
        updatePresetPopupMenu();
    }
    // Outside the test, so a cancelled sheet also leaves the pop-up showing the preset in force.
    updateSelectedPreset();
    if (sheet)
        sheet->deleteLater();
    m_showPresetsWindowController = nullptr;
}

void JWPresetsOptionController::selectMultiplePresets()
{
    const auto info = printInfo();
    if (!info || !m_presetsController || m_selectPresetsController)
        return;
    auto *sheet = JWSelectPresetsController::initWithPresetsController(m_presetsController, info);
    if (!sheet || !sheet->window())
        return delete sheet;
    m_selectPresetsController = sheet;
    QPointer<JWPresetsOptionController> self(this);
    // The end code is not looked at: the marks are worked out again from the print info, whichever
    // way the sheet was closed.
    HXSheetPresenter::beginSheet(sheet->window(), sheetParentWindow(), [self](int) {
        if (!self)
            return;
        JWSelectPresetsController *done = self->m_selectPresetsController;
        if (done && done->window())
            done->window()->hide();
        self->updateSelectedPreset();
        if (done)
            done->deleteLater();
        // Cleared last, which allows the sheet to be opened again.
        self->m_selectPresetsController = nullptr;
    });
}
