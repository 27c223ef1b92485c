/*
 * Drives a dialog that renames and deletes presets, working on the live preset objects but on its
 * own list of them. A rename changes the object's name at once and notes the name it had at
 * opening in m_formerNames; a deletion moves the preset from m_presets to m_deletedPresets. Those
 * two records are what storeChanges turns into writes and what cancelShowPresets plays back. An
 * edit in a row runs from the delegate's createEditor through textDidBeginEditing to closeEditor
 * and textDidEndEditing, so any action that ends the sheet or deletes a row first calls
 * finishEditing.
 */
#include "JWShowPresetsWindowController.h"

#include "platform/hx/HXUserDefaults.h"

#include <QMenu>

#include "JWPresetSheetSupport.h"
#include "JWPresetsOptionController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXViewController.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPreset.h"

#include <QStyledItemDelegate>

using namespace JWPresetSheets;

namespace {

// Tells the sheet when the user starts editing a name.
class NameDelegate : public QStyledItemDelegate {
public:
    NameDelegate(QListWidget *list, std::function<void(QListWidgetItem *)> began)
        : QStyledItemDelegate(list), m_list(list), m_began(std::move(began))
    {
    }
    // Each way into an edit (double click, key, the Rename item) passes through here, so the name
    // before the edit is caught in one place, before the editor exists.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_list && m_began)
            m_began(m_list->item(index.row()));
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    QPointer<QListWidget> m_list;
    std::function<void(QListWidgetItem *)> m_began;
};

// Null for a preset without a printer; the preference calls get this next to storedPerPrinter(),
// which picks the store.
JWPrinter libraryPrinter(const std::shared_ptr<JWPresetObject> &preset)
{
    const auto printer = preset->printer();
    return printer ? printer->jwPrinter() : nullptr;
}

} // namespace

JWShowPresetsWindowController *JWShowPresetsWindowController::initWithPresetsController(
    const std::shared_ptr<JWPresetsController> &presetsController, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!presetsController || !printInfo)
        return nullptr;
    HXViewController *content = nullptr;
    QDialog *window = makeSheetWindow(QStringLiteral("ui/JWShowPresetsWindow"), &content);
    if (!window)
        return nullptr;
    auto *c = new JWShowPresetsWindowController(window, content);
    c->m_presetsController = presetsController;
    c->m_printInfo = printInfo;
    // The list must be built before windowDidLoad, which fills the rows from m_presets and sets
    // the minus button by it.
    c->m_presets = c->createCustomPresetsList();
    c->windowDidLoad();
    return c;
}

JWShowPresetsWindowController::JWShowPresetsWindowController(QDialog *window, HXViewController *content)
    : HXWindowController(window)
{
    // Each lookup may come back null, so every later use tests the pointer first.
    m_showPresetsTableView = content->findView<QListWidget>(QStringLiteral("showPresetsTableView"));
    m_setPresetsMenuToStandardPresetCheckbox = content->findView<QCheckBox>(QStringLiteral("setPresetsMenuToStandardPresetCheckbox"));
    m_minusButton = content->findView<QPushButton>(QStringLiteral("minusButton"));
    m_okButton = content->findView<QPushButton>(QStringLiteral("okButton"));
    m_cancelButton = content->findView<QPushButton>(QStringLiteral("cancelButton"));
    m_messageTextField = content->findView<QLabel>(QStringLiteral("messageTextField"));
    window->setWindowTitle(localized(QStringLiteral("Presets")));
    if (m_okButton) {
        m_okButton->setText(localized(QStringLiteral("OK")));
        m_okButton->setDefault(true);
        connect(m_okButton, &QPushButton::clicked, this, [this] { okShowPresets(); });
    }
    if (m_cancelButton) {
        m_cancelButton->setText(localized(QStringLiteral("Cancel")));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelShowPresets(); });
    }
    if (m_minusButton)
        connect(m_minusButton, &QPushButton::clicked, this, [this] { deletePreset(); });
    m_gearButton = content->findView<QPushButton>(QStringLiteral("gearButton"));
    if (m_gearButton) {
        auto *menu = new QMenu(m_gearButton);
        m_renameItem = menu->addAction(localized(QStringLiteral("Rename Preset")));
        m_deleteItem = menu->addAction(localized(QStringLiteral("Delete Preset")));
        connect(m_renameItem, &QAction::triggered, this, [this] {
            // The current item can be unselected, so both are tested. editItem opens the editor
            // through the delegate, so this rename is tracked like one started by a double click.
            if (QListWidget *list = m_showPresetsTableView)
                if (QListWidgetItem *item = list->currentItem(); item && item->isSelected())
                    list->editItem(item);
        });
        connect(m_deleteItem, &QAction::triggered, this, [this] { deletePreset(); });
        connect(menu, &QMenu::aboutToShow, this, [this] { updateGearItems(); });
        m_gearButton->setMenu(menu);
        m_gearButton->setToolTip(localized(QStringLiteral("Rename or remove the selected preset")));
    }
    if (m_setPresetsMenuToStandardPresetCheckbox)
        m_setPresetsMenuToStandardPresetCheckbox->setText(localized(m_setPresetsMenuToStandardPresetCheckbox->text()));
    if (auto *label = content->findView<QLabel>(QStringLiteral("presetsLabel")))
        label->setText(localized(label->text()));
    if (m_messageTextField)
        m_messageTextField->hide();
    // The size the user gave the sheet is the next sheet's, however this one ends.
    connect(window, &QDialog::finished, this, [window] {
        if (!window->size().isEmpty())
            HXUserDefaults::standardUserDefaults().setObject(QVariantList{window->width(), window->height()},
                                                             frameDefaultsKey());
    });
    // Escape and the close box are Cancel.
    connect(window, &QDialog::rejected, this, [this] {
        // cancelShowPresets empties both records before it calls endSheet, so a rejected signal
        // sent from there finds nothing to undo and does not start it again.
        if (!m_deletedPresets.isEmpty() || !m_formerNames.isEmpty())
            cancelShowPresets();
    });
}

QString JWShowPresetsWindowController::frameDefaultsKey()
{
    return QStringLiteral("Window Size ui/JWShowPresetsWindow");
}

JWShowPresetsWindowController::~JWShowPresetsWindowController()
{
    if (m_showPresetsTableView)
        m_showPresetsTableView->clear();
    m_presets.clear();
    // The controller deletes its window itself; the rows are cleared before that, while the list
    // still exists.
    delete HXWindowController::window();
}

JWPresetList JWShowPresetsWindowController::createCustomPresetsList() const
{
    JWPresetList list;
    if (!m_presetsController)
        return list;
    // The sum is a new list, so filtering and sorting leave the controller's two lists alone. The
    // presets in it are shared, though: a rename in this sheet is seen by whoever else holds the
    // preset.
    list = m_presetsController->customPrinterPresets() + m_presetsController->customGlobalPresets();
    // Nulls go before the sort, because the loops over m_presets use each entry without a test.
    list.removeAll(nullptr);
    sortByDisplayName(list);
    return list;
}

void JWShowPresetsWindowController::windowDidLoad()
{
    if (QWidget *w = HXWindowController::window()) {
        w->setProperty("frameAutosaveName", QStringLiteral("ui/JWShowPresetsWindow"));
        const QVariantList size = HXUserDefaults::standardUserDefaults().objectForKey(frameDefaultsKey()).toList();
        if (size.size() == 2) {
            const QSize saved(size.at(0).toInt(), size.at(1).toInt());
            // Zero, negative or non-numeric values are dropped. The rest is raised to the minimum,
            // then cut to the maximum: a saved 200x900 with a minimum of 400x300 and a maximum of
            // 800x600 becomes 400x600.
            if (saved.isValid() && !saved.isEmpty())
                w->resize(saved.expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize()));
        }
    }
    if (QListWidget *list = m_showPresetsTableView) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
        auto *delegate = new NameDelegate(list, [this](QListWidgetItem *item) { textDidBeginEditing(item); });
        list->setItemDelegate(delegate);
        // Kept because finishEditing ends an edit by sending this delegate's own signals.
        m_delegate = delegate;
        // When an edit is accepted, Qt sends commitData before closeEditor, so the row already
        // holds the typed text here. Escape sends closeEditor alone: the row still has the old
        // text and no rename follows.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { textDidEndEditing(); });
    }
    reloadRows();
    updateMinusButton();
    if (m_setPresetsMenuToStandardPresetCheckbox)
        m_setPresetsMenuToStandardPresetCheckbox->setChecked(
            RXBCopyBooleanPrintingPref(kJWDefaultToStandardPresetPref).toBool());
    if (m_minusButton)
        m_minusButton->setToolTip(localized(QStringLiteral("Remove the selected preset")));
}

void JWShowPresetsWindowController::reloadRows()
{
    QListWidget *list = m_showPresetsTableView;
    if (!list)
        return;
    const QSignalBlocker block(list);
    list->clear();
    for (const auto &preset : m_presets) {
        // This constructor also adds the item to the list, so no addItem follows.
        auto *item = new QListWidgetItem(preset->presetName(), list);
        // List items are not editable by default; without this flag no rename could start.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        // The row carries its preset, so rows are matched to presets by this value and not by
        // their position in m_presets.
        item->setData(Qt::UserRole, represent(preset));
    }
}

std::shared_ptr<JWPresetObject> JWShowPresetsWindowController::presetOfRow(int row) const
{
    QListWidgetItem *item = m_showPresetsTableView ? m_showPresetsTableView->item(row) : nullptr;
    return item ? presetOf(item->data(Qt::UserRole)) : nullptr;
}

std::optional<QString> JWShowPresetsWindowController::formerName(const std::shared_ptr<JWPresetObject> &preset) const
{
    // The raw pointer is a valid key because m_presets or m_deletedPresets keeps the preset alive
    // as long as its entry exists.
    auto it = m_formerNames.constFind(preset.get());
    if (it == m_formerNames.constEnd())
        return std::nullopt;
    return *it;
}

void JWShowPresetsWindowController::updateGearItems()
{
    // Worked out each time the menu is about to show, so selection changes need not be followed.
    const bool selected = m_showPresetsTableView && !m_showPresetsTableView->selectedItems().isEmpty();
    if (m_renameItem)
        m_renameItem->setEnabled(selected);
    if (m_deleteItem)
        m_deleteItem->setEnabled(selected);
}

void JWShowPresetsWindowController::updateMinusButton()
{
    // The button follows the number of presets, not the selection; deletePreset itself returns
    // when no row is selected.
    if (m_minusButton)
        m_minusButton->setEnabled(!m_presets.isEmpty());
}

void JWShowPresetsWindowController::showMessage(const QString &text)
{
    if (!m_messageTextField)
        return;
    m_messageTextField->setText(text);
    // An empty text hides the label, which is how textDidBeginEditing takes away an old message.
    m_messageTextField->setVisible(!text.isEmpty());
}

// ---- Delete and rename

void JWShowPresetsWindowController::deletePreset(QObject *)
{
    QListWidget *list = m_showPresetsTableView;
    if (!list)
        return;
    // A name still being typed is committed while its row exists, so m_formerNames knows the
    // rename before the preset leaves the list.
    finishEditing(true);
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const auto preset = presetOf(selected.first()->data(Qt::UserRole));
    if (!preset)
        return;
    // This list keeps the preset alive for Cancel, and its entry in m_formerNames stays, since its
    // record is still stored under that former name.
    m_deletedPresets.append(preset);
    m_presets.removeAll(preset);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(list->row(selected.first()));
    if (list->count() > 0) {
        // The last row is selected next, whichever was deleted: of five rows, deleting any one
        // leaves row 3 (counted from 0) selected.
        list->setCurrentRow(list->count() - 1);
        list->scrollToItem(list->item(list->count() - 1));
    }
    updateMinusButton();
}

void JWShowPresetsWindowController::textDidBeginEditing(QListWidgetItem *item)
{
    m_editedPreset = item ? presetOf(item->data(Qt::UserRole)) : nullptr;
    // The name at the start of this edit, which after an earlier rename is not the name at the
    // opening of the sheet; m_formerNames holds that one.
    m_origPresetName = m_editedPreset ? m_editedPreset->presetName() : QString();
    m_editing = m_editedPreset != nullptr;
    showMessage(QString());
}

void JWShowPresetsWindowController::textDidEndEditing()
{
    if (!m_editing)
        return;
    // Cleared first, so a second closeEditor for the same edit does nothing.
    m_editing = false;
    const auto preset = std::exchange(m_editedPreset, nullptr);
    // The row is looked up again by its preset, not remembered from the start of the edit. If it
    // is gone, the edit is dropped.
    QListWidgetItem *item = nullptr;
    if (QListWidget *list = m_showPresetsTableView)
        for (int row = 0; row < list->count() && !item; ++row)
            if (presetOfRow(row) == preset)
                item = list->item(row);
    if (!preset || !item)
        return;
    const QString name = item->text();
    // An emptied name is no rename: the old one stays, and the last line of this method writes it
    // back into the row.
    if (name.isEmpty()) {
        preset->setPresetName(m_origPresetName);
    } else if (name != m_origPresetName) {
        // The name the preset carried until now does not count as another preset's.
        preset->setPresetName(QString());
        // Only m_presets is searched, so the name of a preset deleted in this sheet is free to
        // take. storeChanges allows for that when it removes records.
        const QString wanted = presetNameExists(name) ? updatePresetName(name) : name;
        // A refused name leaves the preset with the empty name set above, so the original has to
        // be put back.
        if (!preset->setPresetName(wanted)) {
            preset->setPresetName(m_origPresetName);
            showMessage(localized(QStringLiteral("“%1” is reserved for a built-in preset. Choose another name.")).arg(name));
        }
    }
    // Only the first rename is noted. For A to B and then B to C the entry stays A, the name its
    // record is stored under. Going back to A leaves an entry equal to the present name, which
    // storeChanges skips.
    if (preset->presetName() != m_origPresetName && !m_formerNames.contains(preset.get()))
        m_formerNames.insert(preset.get(), m_origPresetName);
    m_origPresetName.clear();
    const QSignalBlocker block(m_showPresetsTableView);
    // The row shows the name really given, which can differ from the typed one when that was
    // taken, refused or empty.
    item->setText(preset->presetName());
}

bool JWShowPresetsWindowController::presetNameExists(const QString &name) const
{
    for (const auto &preset : m_presets)
        if (preset->presetName() == name)
            return true;
    return false;
}

QString JWShowPresetsWindowController::updatePresetName(const QString &name) const
{
    return numberedFreeName(name, [this](const QString &n) { return presetNameExists(n); });
}

void JWShowPresetsWindowController::finishEditing(bool commit)
{
    QListWidget *list = m_showPresetsTableView;
    if (!m_editing || !list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        // The open editor is found as the widget of its row; there is one edit at a time, so the
        // loop stops at the first.
        QWidget *editor = list->indexWidget(list->model()->index(row, 0));
        if (!editor)
            continue;
        if (commit) {
            // The order counts: commitData puts the typed text into the row, then closeEditor runs
            // textDidEndEditing, which reads it from there.
            Q_EMIT m_delegate->commitData(editor);
            Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        } else {
            // Cleared before the editor closes, so that nothing sent while closing can make
            // textDidEndEditing rename the preset.
            m_editing = false;
            list->closePersistentEditor(list->item(row));
        }
        break;
    }
    m_editing = false;
    m_editedPreset = nullptr;
}

// ---- OK and Cancel

void JWShowPresetsWindowController::okShowPresets(QObject *)
{
    // A name still being typed counts as entered when OK is pressed.
    finishEditing(true);
    if (!storeChanges()) {
        showMessage(localized(QStringLiteral("Your changes could not be saved. Check that your settings folder can be written, then try again.")));
        return;
    }
    endSheet(window(), 1);
}

// Everything OK writes. The store is tried first with a write that changes nothing, so that a
// store that cannot be written leaves the presets, their records and the lists as they were.
bool JWShowPresetsWindowController::storeChanges()
{
    if (!m_presetsController || !m_printInfo)
        return false;
    const QVariant globalList = RXBCopyArrayPresetPrintingPref(false, kJWCustomPresetsInfoPref, nullptr);
    if (RXBSetPresetPrintingPref(false, kJWCustomPresetsInfoPref, globalList, nullptr) != kJWNoErr)
        return false;
    const bool startWithDefaults = m_setPresetsMenuToStandardPresetCheckbox
                                   && m_setPresetsMenuToStandardPresetCheckbox->checkState() != Qt::Unchecked;
    // Up to here a failure returns with m_formerNames and m_deletedPresets untouched, so the next
    // OK finds all its work again.
    if (RXBSetPrintingPref(kJWDefaultToStandardPresetPref, startWithDefaults) != kJWNoErr)
        return false;

    // The records of renamed presets, all read before any is written or removed.
    struct Move {
        std::shared_ptr<JWPresetObject> preset;
        QVariantMap record;
    };
    QList<Move> moves;
    for (const auto &preset : m_presets) {
        const auto former = formerName(preset);
        if (!former || *former == preset->presetName())
            continue;
        const QVariant record = RXBCopyDictionaryPresetPrintingPref(preset->storedPerPrinter(), *former, libraryPrinter(preset));
        // A preset without a stored record is left out; toMap would turn the missing value into an
        // empty record and store that.
        if (record.metaType().id() == QMetaType::QVariantMap)
            moves.append({preset, record.toMap()});
    }
    // A name that a preset of the list carries now keeps the record written for it below.
    auto keptName = [this](bool perPrinter, const QString &name) {
        // The store has to match as well as the name: a printer preset and a global preset of the
        // same name have separate records.
        for (const auto &preset : m_presets)
            if (preset->storedPerPrinter() == perPrinter && preset->presetName() == name)
                return true;
        return false;
    };
    JWStatus status = kJWNoErr;
    for (Move &move : moves) {
        // The record also holds its preset's name inside, which must agree with the name it is
        // stored under.
        move.record.insert(kJWPresetIDKey, move.preset->presetName());
        const JWStatus s = RXBSetPresetPrintingPref(move.preset->storedPerPrinter(), move.preset->presetName(),
                                                    move.record, libraryPrinter(move.preset));
        // A failure is remembered but does not stop the loop, so the other presets are still
        // written.
        if (s != kJWNoErr)
            status = s;
    }
    auto removeRecord = [&](const std::shared_ptr<JWPresetObject> &preset, const QString &name) {
        if (keptName(preset->storedPerPrinter(), name))
            return;
        // The invalid QVariant in place of a record stands for removal.
        const JWStatus s = RXBSetPresetPrintingPref(preset->storedPerPrinter(), name, QVariant(), libraryPrinter(preset));
        if (s != kJWNoErr)
            status = s;
    };
    // Removals wait until all writes are done. With A renamed to B and B to C, the writes fill B
    // and C; then A is removed, while B stays because a preset now carries that name.
    for (const Move &move : moves)
        removeRecord(move.preset, *formerName(move.preset));
    // A preset renamed and then deleted here was never moved, so its record is sought under the
    // former name. If another preset has taken that name, keptName spares the new record.
    for (const auto &preset : m_deletedPresets)
        removeRecord(preset, formerName(preset).value_or(preset->presetName()));

    JWPresetList applied = m_printInfo->appliedPresetsList();
    const auto current = m_printInfo->presetObject();
    for (const auto &preset : m_deletedPresets) {
        (preset->presetType() == kJWPresetTypeCustomPrinter ? m_presetsController->customPrinterPresets()
                                                             : m_presetsController->customGlobalPresets())
            .removeAll(preset);
        // The print info must not go on holding a deleted preset, neither as its current one nor
        // among the applied ones.
        if (current == preset)
            m_printInfo->setPresetObject(nullptr);
        applied.removeAll(preset);
    }
    // Set only when a deleted preset was among the applied ones.
    if (applied != m_printInfo->appliedPresetsList())
        m_printInfo->setAppliedPresetsList(applied);
    // Both lists are written before the loop looks at either result, so a failure of the first
    // does not hold back the second.
    for (const JWStatus s : {m_presetsController->updateCustomPrinterPresetsPref(),
                             m_presetsController->updateCustomGlobalPresetsPref()})
        if (s != kJWNoErr)
            status = s;
    // What is stored now is what the sheet shows: a second OK has nothing left to move.
    m_deletedPresets.clear();
    m_formerNames.clear();
    if (status != kJWNoErr)
        qCWarning(lcFendrelPresets, "%s: the preset changes were not all stored (%d)", HX_METHOD, int(status));
    return status == kJWNoErr;
}

void JWShowPresetsWindowController::cancelShowPresets(QObject *)
{
    // The open edit is dropped first, so it cannot add a rename while the others are being undone.
    finishEditing(false);
    // Deleted presets return before the names do, because the loop below searches m_presets: a
    // preset renamed and then deleted gets its old name back too.
    for (const auto &preset : m_deletedPresets)
        if (!m_presets.contains(preset))
            m_presets.append(preset);
    m_deletedPresets.clear();
    for (auto it = m_formerNames.cbegin(); it != m_formerNames.cend(); ++it)
        for (const auto &preset : m_presets)
            if (preset.get() == it.key())
                preset->setPresetName(it.value());
    m_formerNames.clear();
    // Returned presets were added at the end and names have changed, so the order is made anew
    // before the rows are.
    sortByDisplayName(m_presets);
    reloadRows();
    endSheet(window(), 0);
}
