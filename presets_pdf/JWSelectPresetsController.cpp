/*
 * Runs a sheet of checkboxes that put additive presets on the print info, or take them off, at the
 * moment of the click. Loading builds one flat list of group headings and presets, and remembers
 * the presets applied at that time. Each click changes the print info and rebuilds the rows from
 * it, while an observer of the applied list refreshes the summary text. OK keeps the result; any
 * other ending restores the remembered list, and a flag lets only the first ending count.
 */
#include "JWSelectPresetsController.h"

#include "JWPresetCheckboxItemView.h"
#include "JWPresetGroup.h"
#include "JWPresetGroupItemView.h"
#include "JWPresetSheetSupport.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXViewController.h"

#include <QCheckBox>

using namespace JWPresetSheets;

JWSelectPresetsController *JWSelectPresetsController::initWithPresetsController(
    const std::shared_ptr<JWPresetsController> &presetsController, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Both are required, since loading and the click handling use them without further tests.
    if (!presetsController || !printInfo)
        return nullptr;
    HXViewController *content = nullptr;
    QDialog *window = makeSheetWindow(QStringLiteral("ui/JWSelectPresets"), &content);
    if (!window)
        return nullptr;
    auto *c = new JWSelectPresetsController(window, content);
    c->m_presetsController = presetsController;
    c->m_printInfo = printInfo;
    // The observer holds a guarded pointer, so a notification that comes after this controller is
    // gone does nothing.
    QPointer<JWSelectPresetsController> guard(c);
    c->m_appliedToken = printInfo->observe(QStringLiteral("appliedPresetsList"), [guard] {
        if (guard)
            guard->updatePresetSummary();
    });
    // Called by hand once the controller and the print info are set, because it reads both; the
    // constructor would be too early.
    c->windowDidLoad();
    return c;
}

JWSelectPresetsController::JWSelectPresetsController(QDialog *window, HXViewController *content)
    : HXWindowController(window)
{
    m_customPresetsLabel = content->findView<QLabel>(QStringLiteral("customPresetsLabel"));
    m_appliedPresetsTextField = content->findView<QLabel>(QStringLiteral("appliedPresetsTextField"));
    m_selectPresetsTableView = content->findView<QListWidget>(QStringLiteral("selectPresetsTableView"));
    m_okButton = content->findView<QPushButton>(QStringLiteral("okButton"));
    m_cancelButton = content->findView<QPushButton>(QStringLiteral("cancelButton"));
    window->setWindowTitle(localized(QStringLiteral("Presets")));
    if (m_customPresetsLabel)
        m_customPresetsLabel->setText(localized(m_customPresetsLabel->text()));
    if (m_okButton) {
        m_okButton->setText(localized(QStringLiteral("OK")));
        m_okButton->setDefault(true);
        connect(m_okButton, &QPushButton::clicked, this, [this] { okButtonSelected(); });
    }
    if (m_cancelButton) {
        m_cancelButton->setText(localized(QStringLiteral("Cancel")));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonSelected(); });
    }
    // Rows are operated only through their checkboxes, so selecting them would have no meaning.
    if (m_selectPresetsTableView)
        m_selectPresetsTableView->setSelectionMode(QAbstractItemView::NoSelection);
    // Escape and the close box are Cancel: the clicks made in the sheet are undone.
    connect(window, &QDialog::rejected, this, [this] { restoreAppliedPresets(); });
}

JWSelectPresetsController::~JWSelectPresetsController()
{
    // The observation ends before the window is deleted, so no notification can reach a label
    // being destroyed.
    m_appliedToken.cancel();
    delete HXWindowController::window();
}

// Two printer presets and three custom ones give seven rows: a heading at 0, presets at 1 and 2, a
// heading at 3, presets at 4 to 6. A group without presets gets no heading.
void JWSelectPresetsController::windowDidLoad()
{
    m_printerPresets = m_presetsController->ippPresets();
    m_customPrinterPresets = m_presetsController->customPrinterPresetsWithBehavior(kJWPresetBehaviorAdditive);
    m_customGlobalPresets = m_presetsController->customGlobalPresetsWithBehavior(kJWPresetBehaviorAdditive);
    m_presets.clear();
    if (!m_printerPresets.isEmpty()) {
        sortByDisplayName(m_printerPresets);
        m_presets.append(std::make_shared<JWPresetGroup>(localized(QStringLiteral("Printer"))));
        for (const auto &p : m_printerPresets)
            m_presets.append(p);
    }
    // Presets for this printer and global ones are merged before sorting, so they appear as one
    // alphabetical group.
    JWPresetList custom = m_customPrinterPresets + m_customGlobalPresets;
    if (!custom.isEmpty()) {
        sortByDisplayName(custom);
        m_presets.append(std::make_shared<JWPresetGroup>(localized(QStringLiteral("Custom"))));
        for (const auto &p : custom)
            m_presets.append(p);
    }
    if (m_presets.isEmpty() && m_customPresetsLabel)
        m_customPresetsLabel->setText(localized(QStringLiteral("No Presets")));
    // Must be taken before the first click, as this is the list Cancel goes back to.
    m_savedAppliedPresetsList = m_printInfo->appliedPresetsList();
    reloadData();
    updatePresetSummary();
}

// Returns a view detached from its loader, for the caller to place in the table, or null when the
// row is out of range or its interface lacks the expected parts.
QWidget *JWSelectPresetsController::viewForRow(int row)
{
    if (row < 0 || row >= m_presets.size())
        return nullptr;
    const auto &element = m_presets.at(row);
    if (auto group = std::dynamic_pointer_cast<JWPresetGroup>(element)) {
        auto loaded = HXViewController::loadFromInterface(QStringLiteral("ui/JWPresetGroupItem"), FendrelBundle());
        auto *view = loaded ? qobject_cast<JWPresetGroupItemView *>(loaded->view()) : nullptr;
        if (!view)
            return nullptr;
        loaded->setView(nullptr); // the table takes the view
        if (QLabel *title = view->titleTextField())
            title->setText(group->title());
        return view;
    }
    const auto preset = std::dynamic_pointer_cast<JWPresetObject>(element);
    auto loaded = HXViewController::loadFromInterface(QStringLiteral("ui/JWPresetCheckboxItem"), FendrelBundle());
    auto *view = loaded ? qobject_cast<JWPresetCheckboxItemView *>(loaded->view()) : nullptr;
    QCheckBox *box = view ? view->presetCheckbox() : nullptr;
    // This test comes before the view is detached, so a view that can't be used is not left
    // without an owner.
    if (!preset || !box)
        return nullptr;
    loaded->setView(nullptr); // the table takes the view
    view->setPreset(preset);
    box->setText(preset->displayName());
    box->setTristate(true);
    box->setToolTip(preset->presetSummary());
    box->setEnabled(true);
    // The state is read from the print info each time and not kept in the box, so a rebuilt row
    // shows what is really applied.
    switch (appliedState(preset, m_printInfo->appliedPresetsList())) {
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case -1:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default:
        box->setCheckState(Qt::Unchecked);
    }
    QPointer<QCheckBox> guard(box);
    // The clicked signal comes from the user's clicks and not from setCheckState, so setting the
    // state above does not apply a preset.
    connect(box, &QCheckBox::clicked, this, [this, guard] {
        if (guard)
            presetClicked(guard);
    });
    return view;
}

// A new view for every row; the views replaced go once the click that asked for them is over.
void JWSelectPresetsController::reloadData()
{
    QListWidget *table = m_selectPresetsTableView;
    if (!table)
        return;
    // Items are reused and only the surplus or shortfall is adjusted. takeItem gives up the
    // table's ownership, so the item must be deleted here.
    while (table->count() > numberOfRowsInTableView())
        delete table->takeItem(table->count() - 1);
    while (table->count() < numberOfRowsInTableView())
        new QListWidgetItem(table);
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        QListWidgetItem *item = table->item(row);
        item->setFlags(Qt::ItemIsEnabled);
        QWidget *view = viewForRow(row);
        if (!view)
            continue;
        // Without this hint the row would not take its height from the view placed in it.
        item->setSizeHint(view->sizeHint());
        table->setItemWidget(item, view);
    }
}

// Finds the row by the identity of the preset object, not by its name; headings fail the cast and
// are passed over. The box returned is replaced at the next reloadData.
QCheckBox *JWSelectPresetsController::checkboxForPreset(const std::shared_ptr<JWPresetObject> &preset) const
{
    QListWidget *table = m_selectPresetsTableView;
    if (!table)
        return nullptr;
    for (int row = 0; row < table->count(); ++row)
        if (auto *view = qobject_cast<JWPresetCheckboxItemView *>(table->itemWidget(table->item(row))))
            if (view->preset() == preset)
                return view->presetCheckbox();
    return nullptr;
}

// The list is shortened first, so the preset clears its settings when it no longer counts as
// applied.
void JWSelectPresetsController::takeOff(const std::shared_ptr<JWPresetObject> &preset)
{
    JWPresetList applied = m_printInfo->appliedPresetsList();
    applied.removeAll(preset);
    m_printInfo->setAppliedPresetsList(applied);
    preset->clearFromPrintInfo(m_printInfo);
}

void JWSelectPresetsController::putOn(const std::shared_ptr<JWPresetObject> &preset)
{
    preset->applyToPrintInfo(m_printInfo);
    JWPresetList applied = m_printInfo->appliedPresetsList();
    // Removing before appending avoids duplicates and makes the preset the last one: putting A on
    // [A, B] gives [B, A].
    applied.removeAll(preset);
    applied.append(preset);
    m_printInfo->setAppliedPresetsList(applied);
}

void JWSelectPresetsController::presetClicked(QObject *sender)
{
    auto *box = qobject_cast<QCheckBox *>(sender);
    // The preset is found through the box's parent, so the checkbox must stay a direct child of
    // its item view.
    auto *row = box ? qobject_cast<JWPresetCheckboxItemView *>(box->parentWidget()) : nullptr;
    const auto preset = row ? row->preset() : nullptr;
    if (!preset)
        return;
    // The box has already moved on when this runs. A three-state box goes from unchecked to partly
    // checked, to checked, to unchecked. A click on an unchecked box therefore puts the preset on,
    // a click on a partly checked one applies it again and moves it to the end, and a click on a
    // checked one takes it off.
    if (box->checkState() == Qt::Unchecked)
        takeOff(preset);
    else
        putOn(preset);
    // All rows are rebuilt, because one click can change the state that other presets should show.
    reloadData();
}

void JWSelectPresetsController::updatePresetSummary()
{
    if (!m_appliedPresetsTextField || !m_printInfo)
        return;
    const JWPresetList applied = m_printInfo->appliedPresetsList();
    QString text;
    // Goes backwards, so the preset applied last is named first: [A, B] is listed as B, then A.
    for (auto it = applied.crbegin(); it != applied.crend(); ++it)
        if (*it)
            JWAppendToSummaryString((*it)->displayName(), text);
    m_appliedPresetsTextField->setText(applied.isEmpty() ? localized(QStringLiteral("No Presets Applied")) : text);
}

void JWSelectPresetsController::okButtonSelected(QObject *)
{
    // Set before the sheet ends, so that a rejected signal arriving later cannot undo the accepted
    // choices.
    m_ended = true;
    endSheet(window(), 1);
}

void JWSelectPresetsController::cancelButtonSelected(QObject *)
{
    // Restoring comes before the sheet ends, so whoever is told of the end finds the old presets
    // back in place.
    restoreAppliedPresets();
    endSheet(window(), 0);
}

void JWSelectPresetsController::restoreAppliedPresets()
{
    // Cancel and the dialog's rejected signal can both lead here; the second call must not take
    // off and reapply everything again.
    if (m_ended)
        return;
    m_ended = true;
    // A copy, since takeOff changes the print info's list during the loop. Presets come off in the
    // reverse of the order in which they went on.
    const JWPresetList applied = m_printInfo->appliedPresetsList();
    for (auto it = applied.crbegin(); it != applied.crend(); ++it)
        if (*it)
            takeOff(*it);
    // Reapplied in the saved order, which putOn rebuilds by appending. With [A, B] saved and [B,
    // C] applied, C and B come off, then A and B go on.
    for (const auto &preset : m_savedAppliedPresetsList)
        if (preset)
            putOn(preset);
}
