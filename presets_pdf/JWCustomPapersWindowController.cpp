// The custom paper sizes editor: the sheet, its controls, the alerts and the reset of fields.
// The records, the store and the checks are in JWCustomPapersWindowController_Records.cpp.
#include "JWCustomPapersWindowController.h"

#include "CustomPageSizeNumberFormatter.h"
#include "JWPresetSheetSupport.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXViewController.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <cups/cups.h>
#include <cups/ppd.h>

using namespace JWPresetSheets;

const QString kJWCustomPaperSizesHelpAnchor = QStringLiteral("prtct003");

namespace {
// Indexed by Tag, so the order must follow the enum: 1 width, 2 height, 3 top, 4 left, 5 right, 6
// bottom. Slot 0 is null because tags start at 1. The key tables in showSelectedRow and
// acceptedValue use the same order, and a tag that moves has to move in all three.
const char *const kFieldNames[7] = {nullptr, "widthTextField", "heightTextField", "topMarginTextField",
                                    "leftMarginTextField", "rightMarginTextField", "bottomMarginTextField"};

QString tr(const char *english)
{
    return jwGetLocalizedString(QString::fromUtf8(english));
}
} // namespace

// Searches on from the end of the text just put in, so a value that itself contains "%@" is not
// taken for a placeholder. "between %@ and %@" with {"1", "99999"} gives "between 1 and 99999".
// Surplus values are ignored and surplus placeholders stay as they are.
QString JWCustomPapersWindowController::fill(QString format, const QStringList &values)
{
    qsizetype at = 0;
    for (const QString &value : values) {
        at = format.indexOf(QStringLiteral("%@"), at);
        if (at < 0)
            break;
        format.replace(at, 2, value);
        at += value.size();
    }
    return format;
}

JWCustomPapersWindowController *JWCustomPapersWindowController::customPapersSizeWindowController(
    const std::shared_ptr<HXPrintInfo> &printInfo)
{
    HXViewController *content = nullptr;
    QDialog *window = makeSheetWindow(QStringLiteral("ui/JWCustomPaperSizes"), &content);
    if (!window)
        return nullptr;
    auto *c = new JWCustomPapersWindowController(window, content);
    // The print info is set before the pop-up is filled, because addPrinterItems hands it to the
    // printer wrappers. The rows are loaded before setButtonStates, which enables the buttons by
    // whether there are rows.
    c->m_printInfo = printInfo;
    c->updatePageSizeItems();
    c->populatePrinterPopup();
    c->setButtonStates();
    return c;
}

// The unit is read once here and kept for the editor's life. The lengths in the rows are plain
// numbers in that unit, so changing m_usingMetrics later would give the existing rows another
// meaning.
JWCustomPapersWindowController::JWCustomPapersWindowController(QDialog *window, HXViewController *content)
    : HXWindowController(window), m_usingMetrics(RXBIsMetric())
{
    window->setWindowTitle(tr("Custom Paper Sizes"));
    m_table = content->findView<QTableWidget>(QStringLiteral("pageSizeTableView"));
    for (int tag = kWidthTag; tag <= kBottomTag; ++tag) {
        QLineEdit *f = content->findView<QLineEdit>(QString::fromLatin1(kFieldNames[tag]));
        m_fields[tag] = f;
        // A field absent from the sheet's description leaves a null slot. Code that goes through
        // field() has to accept null, as valueOf does by answering 0.
        if (!f)
            continue;
        // The tag lets fieldEndedEditing and acceptedValue tell which length a field stands for
        // without comparing pointers.
        f->setProperty("tag", tag);
        f->installEventFilter(this);
        // Return ends the editing but leaves the focus in the field, so typing again brings no new
        // FocusIn. This marks the field as being edited again; textEdited comes from the user's
        // typing and not from setText.
        connect(f, &QLineEdit::textEdited, this, [this, f] {
            if (!f->property("jwEditing").toBool())
                fieldBeganEditing(f);
        });
        // Qt can send editingFinished for Return and once more when the focus leaves. The first
        // call clears jwEditing, so the second returns at once and a refused value does not raise
        // its alert twice.
        connect(f, &QLineEdit::editingFinished, this, [this, f] { fieldEndedEditing(f); });
    }
    m_printerPopup = content->findView<JWPopUpButton>(QStringLiteral("printerPopupButton"));
    m_addButton = content->findView<QPushButton>(QStringLiteral("addButton"));
    m_removeButton = content->findView<QPushButton>(QStringLiteral("removeButton"));
    m_actionPopup = content->findView<JWPopUpButton>(QStringLiteral("actionPopupButton"));
    m_okButton = content->findView<QPushButton>(QStringLiteral("okButton"));
    m_cancelButton = content->findView<QPushButton>(QStringLiteral("cancelButton"));
    // Return ends a field's editing; it must not press a button.
    for (QPushButton *b : content->view()->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QLabel *label : content->view()->findChildren<QLabel *>())
        if (label->objectName().endsWith(QLatin1String("Label")))
            label->setText(label->objectName() == QLatin1String("unitLabel") ? unitText().trimmed() : tr(qPrintable(label->text())));
    // Accepts a missing button, and a null title leaves the text from the sheet's description. The
    // slot is called with a null sender.
    auto connectButton = [this](QPushButton *b, const char *title, void (JWCustomPapersWindowController::*slot)(QObject *)) {
        if (!b)
            return;
        if (title)
            b->setText(tr(title));
        connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(nullptr); });
    };
    connectButton(m_addButton, nullptr, &JWCustomPapersWindowController::createNewPaperSize);
    connectButton(m_removeButton, nullptr, &JWCustomPapersWindowController::removeSelectedPageSize);
    connectButton(m_okButton, "OK", &JWCustomPapersWindowController::ok);
    connectButton(m_cancelButton, "Cancel", &JWCustomPapersWindowController::cancel);
    connectButton(content->findView<QPushButton>(QStringLiteral("helpButton")), nullptr, &JWCustomPapersWindowController::showHelp);
    if (m_actionPopup) {
        m_actionPopup->setPullsDown(true);
        m_actionPopup->addItemWithTitle(QStringLiteral("⚙"));
        m_duplicateItem = m_actionPopup->addItemWithTitle(tr("Duplicate"));
        m_duplicateItem->setToolTip(tr("Duplicate the selected paper size"));
        connect(m_duplicateItem, &QAction::triggered, this, [this] { duplicateSelectedPageSize(); });
    }
    if (m_table) {
        m_table->setColumnCount(2);
        m_table->setHorizontalHeaderLabels({tr("Name"), tr("Size")});
        m_table->horizontalHeader()->setStretchLastSection(true);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        // A printer chosen for one row must not put its limits on the next, so a change of
        // selection goes back to the first item, "None", before the fields are refilled.
        connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
            if (m_printerPopup) {
                m_printerPopup->selectItemAtIndex(0);
                m_printerPopup->setEnabled(selectedRow() >= 0);
            }
            showSelectedRow();
        });
        // Runs when a name cell has been edited. Rows written by reloadTable do not come here,
        // since it blocks the table's signals. The size column is derived from the record and is
        // skipped.
        connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (!item || item->column() != 0 || item->row() >= m_paperSizes.size())
                return;
            QVariantMap record = m_paperSizes.at(item->row()).toMap();
            const QString former = record.value(kPaperNameKey).toString();
            QString name = nameAfterEditing(item->text());
            // Names are the papers' identities: an empty one keeps the former name, one that
            // another row bears gets the first free number after it.
            if (name.trimmed().isEmpty())
                name = former;
            else if (name != former && paperSizeNameExists(name))
                name = createNewPaperSizeName(name);
            record.insert(kPaperNameKey, name);
            m_paperSizes[item->row()] = record;
            if (name != item->text()) {
                // Writing the corrected name back would send itemChanged again and run this
                // handler inside itself, so the table's signals are held while the cell is set.
                const QSignalBlocker block(m_table);
                item->setText(name);
            }
        });
    }
}

// Gives back the generic printer if one was made, then the loaded papers, and deletes the window
// last. The controller owns its window, so whoever deletes the controller must not delete the
// window too.
JWCustomPapersWindowController::~JWCustomPapersWindowController()
{
    if (m_genericJWPrinter)
        JWRelease(m_genericJWPrinter);
    releaseLoadedPapers();
    delete HXWindowController::window();
}

QLineEdit *JWCustomPapersWindowController::field(int tag) const
{
    return tag >= kWidthTag && tag <= kBottomTag ? m_fields[tag].data() : nullptr;
}

QString JWCustomPapersWindowController::unitText() const
{
    // The leading space is part of the suffix, so it can be put straight after a number; the unit
    // label trims it off.
    return m_usingMetrics ? tr(" mm") : tr(" in");
}

// Made at the first request and kept until the destructor releases it. Callers borrow the result
// and must not release it. When the creation fails the member stays null and the next call tries
// again.
JWPrinter JWCustomPapersWindowController::genericJWPrinter()
{
    if (!m_genericJWPrinter)
        JWCreateGenericPrinter(&m_genericJWPrinter);
    return m_genericJWPrinter;
}

// "None" carries no represented object, so it yields null, which callers read as no printer
// chosen. The result is not retained here: it is borrowed from the wrapper and must not be
// released by the caller.
JWPrinter JWCustomPapersWindowController::chosenPrinter() const
{
    QAction *item = m_printerPopup ? m_printerPopup->selectedItem() : nullptr;
    const QVariant represented = JWPopUpButton::representedObject(item);
    if (!represented.canConvert<std::shared_ptr<HXObject>>())
        return nullptr;
    const auto wrapper = std::dynamic_pointer_cast<HXPrinterWrapper>(represented.value<std::shared_ptr<HXObject>>());
    return wrapper ? wrapper->jwPrinter() : nullptr;
}

// ---- Rows and the table

void JWCustomPapersWindowController::setPaperSizes(const QVariantList &rows)
{
    // The list is emptied before the rows are read, so the argument must not be m_paperSizes
    // itself. Callers in this class take a copy, change it and pass that.
    m_paperSizes.clear();
    for (const QVariant &row : rows) {
        // A row given without the margins it came with came with the ones it has.
        QVariantMap r = row.toMap();
        if (!r.contains(kJWOriginalMarginsKey))
            r.insert(kJWOriginalMarginsKey, QVariantList{r.value(kPaperTopMarginKey), r.value(kPaperLeftMarginKey),
                                                         r.value(kPaperBottomMarginKey), r.value(kPaperRightMarginKey)});
        m_paperSizes.append(r);
    }
    reloadTable();
    setButtonStates();
}

// The table's selection is the one record of which row is current; -1 means no row or no table.
// selectedRows counts rows selected in full, which the SelectRows behaviour set in the constructor
// provides.
int JWCustomPapersWindowController::selectedRow() const
{
    if (!m_table)
        return -1;
    const auto rows = m_table->selectionModel() ? m_table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void JWCustomPapersWindowController::reloadTable()
{
    if (!m_table)
        return;
    // The selection is kept by index, not by paper. A caller that removes or reorders rows has to
    // clear or set the selection itself, or the fields would belong to a different paper.
    const int keep = selectedRow();
    // Holds back itemChanged, which would treat the filled cells as renames, and
    // itemSelectionChanged, which would set the printer back to "None". In return the six fields
    // are not refreshed here; callers that changed their values call showSelectedRow.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(int(m_paperSizes.size()));
    for (int row = 0; row < m_paperSizes.size(); ++row) {
        const QVariantMap r = m_paperSizes.at(row).toMap();
        auto *name = new QTableWidgetItem(r.value(kPaperNameKey).toString());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_table->setItem(row, 0, name);
        auto *size = new QTableWidgetItem(getLocalizedString(r.value(kPaperWidthKey).toDouble()) + QStringLiteral(" × ")
                                          + getLocalizedString(r.value(kPaperHeightKey).toDouble()) + unitText());
        size->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(row, 1, size);
    }
    if (keep >= 0 && keep < m_table->rowCount())
        m_table->selectRow(keep);
}

void JWCustomPapersWindowController::showSelectedRow()
{
    const int row = selectedRow();
    const QVariantMap r = row >= 0 ? m_paperSizes.value(row).toMap() : QVariantMap();
    // Disabling a field that has the focus makes it lose it, which can send editingFinished. While
    // this flag is set fieldEndedEditing ignores that, so half-filled fields are not checked or
    // stored into a row.
    m_showingRow = true;
    const QString keys[7] = {QString(), kPaperWidthKey, kPaperHeightKey, kPaperTopMarginKey, kPaperLeftMarginKey,
                             kPaperRightMarginKey, kPaperBottomMarginKey};
    for (int tag = kWidthTag; tag <= kBottomTag; ++tag)
        if (QLineEdit *f = field(tag)) {
            f->setEnabled(row >= 0);
            if (row >= 0)
                setTextFieldValue(f, r.value(keys[tag]).toDouble());
            else
                f->clear();
        }
    m_showingRow = false;
}

// The selected row takes the values of all six fields.
void JWCustomPapersWindowController::storeFieldsInSelectedRow()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // toMap gives a copy, so the changed record has to be put back below. Starting from the stored
    // record keeps the entries that have no field, such as the name and the original margins.
    QVariantMap r = m_paperSizes.at(row).toMap();
    r.insert(kPaperHeightKey, valueOf(field(kHeightTag)));
    r.insert(kPaperWidthKey, valueOf(field(kWidthTag)));
    r.insert(kPaperTopMarginKey, valueOf(field(kTopTag)));
    r.insert(kPaperBottomMarginKey, valueOf(field(kBottomTag)));
    r.insert(kPaperLeftMarginKey, valueOf(field(kLeftTag)));
    r.insert(kPaperRightMarginKey, valueOf(field(kRightTag)));
    m_paperSizes[row] = r;
    reloadTable();
}

// Remove and the action menu depend on there being rows, not on a selection; their handlers do
// nothing without one. The printer pop-up does need a selected row, because choosing a printer
// writes into it.
void JWCustomPapersWindowController::setButtonStates()
{
    const bool any = !m_paperSizes.isEmpty();
    if (m_addButton) {
        m_addButton->setEnabled(true);
        m_addButton->setToolTip(tr("Add a custom paper size"));
    }
    if (m_removeButton) {
        m_removeButton->setEnabled(any);
        m_removeButton->setToolTip(tr("Remove the selected paper size"));
    }
    if (m_actionPopup)
        m_actionPopup->setEnabled(any);
    if (m_printerPopup)
        m_printerPopup->setEnabled(selectedRow() >= 0);
    // reloadTable blocks the selection signal, so a selection lost during a reload would leave the
    // old values standing in enabled fields. This clears and disables them.
    if (selectedRow() < 0)
        showSelectedRow();
}

// ---- Printers

namespace {
// Queues that passed the worker's checks, released with the list (also when the editor is gone
// before the answer arrives).
struct KeptQueues {
    // Holds one reference for each printer, given back by the destructor. The list is shared by
    // the worker and the main thread closures and ends with the last of them, so whatever keeps a
    // printer longer needs a reference of its own.
    QList<JWPrinter> printers;
    ~KeptQueues()
    {
        for (JWPrinter p : printers)
            JWRelease(p);
    }
};
} // namespace

void JWCustomPapersWindowController::populatePrinterPopup()
{
    JWPopUpButton *popup = m_printerPopup;
    if (!popup)
        return;
    popup->removeAllItems();
    m_printers.clear();
    QAction *none = popup->addItemWithTitle(tr("None"));
    none->setToolTip(tr("After selecting a printer, the fields below are filled in with the values for the driver's margins"));
    connect(none, &QAction::triggered, this, [this, none] { printerSelected(none); });
    // Numbers the requests so that a late answer is dropped. If request 1 is still out when
    // request 2 starts, the answer to 1 finds m_printersRequested at 2 and adds nothing. The two
    // counters differ while an answer is awaited, which is what isLoadingPrinters reports.
    const uint64_t generation = ++m_printersRequested;
    // The worker may outlive the editor. It just carries this pointer along; the pointer is tested
    // and used on the main thread, where the editor lives.
    const QPointer<JWCustomPapersWindowController> self(this);
    JWRunNetworkWork([self, generation] {
        auto kept = std::make_shared<KeptQueues>();
        QList<JWPrinter> queues;
        if (JWServerCreatePrinterList(nullptr, &queues) == kJWNoErr) {
            for (JWPrinter queue : std::as_const(queues)) {
                // The PPD is opened first: it may be what tells a fax queue.
                bool hasCustom = false;
                if (queue && JWPrinterHasCustomPaperSizes(queue, &hasCustom) == kJWNoErr && hasCustom
                    && !JWPrinterIsFax(queue) && JWPrinterIsAllowed(queue) && JWPrinterIsFavorite(queue)) {
                    // The list hands over a reference for each queue and the loop gives it back
                    // below. A queue that is kept therefore needs a second one, which KeptQueues
                    // releases.
                    JWRetain(queue);
                    kept->printers.append(queue);
                }
                JWRelease(queue);
            }
        }
        // No context object here: the editor may go away on the main thread meanwhile.
        hxDispatchMain([self, generation, kept] {
            if (!self || generation != self->m_printersRequested)
                return;
            self->m_printersApplied = generation;
            self->addPrinterItems(kept->printers);
        });
    });
}

// Adds a separator and the printers (already checked on the worker), sorted by name.
void JWCustomPapersWindowController::addPrinterItems(const QList<JWPrinter> &queues)
{
    JWPopUpButton *popup = m_printerPopup;
    if (!popup)
        return;
    // The wrappers are collected and sorted before any item is added, since items are appended in
    // the order of m_printers. The sort ignores case, and queues whose names compare equal keep
    // the order in which they were listed.
    for (JWPrinter queue : queues)
        if (auto wrapper = HXPrinterWrapper::initWithJWPrinter(queue, m_printInfo))
            m_printers.append(wrapper);
    std::stable_sort(m_printers.begin(), m_printers.end(), [](const auto &a, const auto &b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    if (m_printers.isEmpty())
        return;
    popup->addSeparatorItem();
    for (const auto &wrapper : std::as_const(m_printers)) {
        if (!wrapper->jwPrinter())
            continue;
        const QString name = JWPrinterGetName(wrapper->jwPrinter());
        // Items are found by title, so two queues of the same name cannot both be offered; the one
        // added later replaces the earlier.
        if (QAction *same = popup->itemWithTitle(name))
            popup->removeItemAtIndex(popup->indexOfItem(same));
        QAction *item = popup->addItemWithTitle(name);
        JWPopUpButton::setRepresentedObject(item, QVariant::fromValue(std::static_pointer_cast<HXObject>(wrapper)));
        item->setToolTip(fill(tr("After selecting \"%@,\" the fields below are filled in with the values for \"%@\"'s margins"),
                              {name, name}));
        connect(item, &QAction::triggered, this, [this, item] { printerSelected(item); });
    }
    // Leaves "None" chosen after the printers have arrived, so that their arrival does not put a
    // printer's limits on the selected row.
    popup->selectItemAtIndex(0);
}

// Fills the selected row from the printer chosen in the pop-up; the argument is not used. Width,
// height and margins are all overwritten, and the margins become the row's new originals, so a
// later reset returns to these and not to those the row had before.
void JWCustomPapersWindowController::printerSelected(QObject *)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    JWPrinter printer = chosenPrinter();
    float width = 0, height = 0;
    JWRect defaults;
    getDefaultPaperSize(&width, &height, &defaults);
    ppd_file_t *ppd = printer ? JWPrinterGetPPD(printer) : nullptr;
    ppd_size_t minimum, maximum;
    // Both sizes are in points. ppdPageSizeLimits returns 0 when the PPD has no custom sizes, and
    // the default paper size then stands. Otherwise the largest size is taken: a maximum of 612 by
    // 1008 points is 8.5 by 14 inches.
    if (ppd && ppdPageSizeLimits(ppd, &minimum, &maximum)) {
        width = maximum.width;
        height = maximum.length;
    }
    float left = 0, top = 0, right = 0, bottom = 0;
    if (printer) {
        float l = 0, t = 0, r = 0, b = 0;
        // A left margin of -1 marks margins that are not known, even though the call succeeded.
        // The four margins then stay 0, as they do for "None"; createNewPaperSize falls back on
        // the default paper's margins instead.
        if (JWPrinterGetCustomPaperSizeHardwareMargins(printer, &l, &t, &r, &b) == kJWNoErr && l != -1.0f) {
            left = l;
            top = t;
            right = r;
            bottom = b;
        }
    }
    // Comes before the record is built, because the record takes its margins from the m_orig
    // members. The order of the arguments is top, left, bottom, right, unlike the left, top,
    // right, bottom of the hardware margins call.
    saveOriginalMargins(top, left, bottom, right);
    QVariantMap record = m_paperSizes.at(row).toMap();
    record.insert(kPaperWidthKey, double(float(convertFromPoints(width))));
    record.insert(kPaperHeightKey, double(float(convertFromPoints(height))));
    record.insert(kPaperTopMarginKey, m_origTopMarginVal);
    record.insert(kPaperBottomMarginKey, m_origBottomMarginVal);
    record.insert(kPaperLeftMarginKey, m_origLeftMarginVal);
    record.insert(kPaperRightMarginKey, m_origRightMarginVal);
    m_paperSizes[row] = withOriginalMargins(record);
    // The reload works with the table's signals blocked and so leaves the fields alone;
    // showSelectedRow then brings the new values into them.
    reloadTable();
    showSelectedRow();
}

// ---- Adding, duplicating, removing

void JWCustomPapersWindowController::createNewPaperSize(QObject *)
{
    const QString name = createNewPaperSizeName(QString());
    float width = 0, height = 0;
    JWRect defaults;
    getDefaultPaperSize(&width, &height, &defaults);
    float l = 0, t = 0, r = 0, b = 0;
    // The printer has to be read before the new row is selected, because the change of selection
    // sets the pop-up back to "None". Without a printer, or without known hardware margins, the
    // default paper's margins are used.
    JWPrinter printer = chosenPrinter();
    const bool hardware = printer && JWPrinterGetCustomPaperSizeHardwareMargins(printer, &l, &t, &r, &b) == kJWNoErr
                          && l != -1.0f;
    if (!hardware) {
        l = float(defaults.left);
        t = float(defaults.top);
        b = float(defaults.bottom);
        r = float(defaults.right);
    }
    saveOriginalMargins(t, l, b, r);
    const QVariantMap record = withOriginalMargins({{kPaperNameKey, name},
                             {kPaperHeightKey, lengthInUnit(height)},
                             {kPaperWidthKey, lengthInUnit(width)},
                             {kPaperTopMarginKey, m_origTopMarginVal},
                             {kPaperBottomMarginKey, m_origBottomMarginVal},
                             {kPaperLeftMarginKey, m_origLeftMarginVal},
                             {kPaperRightMarginKey, m_origRightMarginVal}});
    QVariantList rows = m_paperSizes;
    rows.append(record);
    setPaperSizes(rows);
    if (m_table) {
        // Selecting works only once setPaperSizes has made the row, and it fills the fields
        // through the selection handler. The name cell is then opened for editing, and what the
        // user types passes through the itemChanged handler like any other rename.
        m_table->selectRow(int(rows.size()) - 1);
        m_table->editItem(m_table->item(int(rows.size()) - 1, 0));
    }
    setButtonStates();
}

void JWCustomPapersWindowController::duplicateSelectedPageSize(QObject *)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The copy keeps the original margins entry of its source. setPaperSizes adds that entry only
    // where it is missing, so a duplicate whose margins were edited still resets to the margins
    // its source came with.
    QVariantMap copy = m_paperSizes.at(row).toMap();
    copy.insert(kPaperNameKey, createNewPaperSizeName(copy.value(kPaperNameKey).toString()));
    QVariantList rows = m_paperSizes;
    rows.append(copy);
    setPaperSizes(rows);
    if (m_table)
        m_table->selectRow(int(rows.size()) - 1);
}

void JWCustomPapersWindowController::removeSelectedPageSize(QObject *)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QVariantList rows = m_paperSizes;
    rows.removeAt(row);
    // reloadTable keeps the selected index, so without this the paper that moves up into the
    // removed place would become selected: removing row 1 of three would leave the former row 2
    // selected.
    if (m_table)
        m_table->clearSelection();
    setPaperSizes(rows);
}

// ---- Fields

bool JWCustomPapersWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto *f = qobject_cast<QLineEdit *>(watched)) {
            // The filter runs before the field handles the event. On FocusOut the typed text is
            // read and rewritten with its unit before editingFinished arrives, and jwExactValue
            // keeps the number, so the later check reads the same value. An empty field is left
            // empty and counts as 0.
            const double value = valueOf(f);
            const bool editing = event->type() == QEvent::FocusIn;
            if (!f->text().isEmpty()) {
                const QSignalBlocker block(f);
                f->setProperty("jwExactValue", value);
                f->setText(fieldText(f, value, editing));
            }
            if (editing)
                fieldBeganEditing(f);
        }
    return HXWindowController::eventFilter(watched, event);
}

// The formatter is installed as the field's validator, which Qt returns as const, hence the cast.
// Null when the field has no validator or one of another type; callers then fall back on the
// locale's own number format.
CustomPageSizeNumberFormatter *JWCustomPapersWindowController::formatterOf(QLineEdit *f)
{
    return f ? qobject_cast<CustomPageSizeNumberFormatter *>(const_cast<QValidator *>(f->validator())) : nullptr;
}

// The field shows the value with its unit, and without it while the user edits it.
QString JWCustomPapersWindowController::fieldText(QLineEdit *f, double value, bool editing) const
{
    CustomPageSizeNumberFormatter *formatter = formatterOf(f);
    if (!formatter)
        return getLocalizedString(value);
    return editing ? formatter->editingStringForObjectValue(value) : formatter->stringForObjectValue(value);
}

void JWCustomPapersWindowController::setTextFieldValue(QLineEdit *f, double value)
{
    if (!f)
        return;
    const QSignalBlocker block(f);
    // The field shows two fraction digits; the row keeps the value itself while the text stands.
    f->setProperty("jwExactValue", value);
    f->setText(fieldText(f, value, f->hasFocus()));
}

// Returns the exact value while the text is still what that value displays as, with or without the
// unit. A width of 8.2677 shown as 8.27 thus stays 8.2677 when another field is edited. Once the
// text differs it is parsed, and text that gives no number counts as 0.
double JWCustomPapersWindowController::valueOf(QLineEdit *f) const
{
    if (!f || f->text().trimmed().isEmpty())
        return 0;
    const QVariant exact = f->property("jwExactValue");
    if (exact.isValid()
        && (f->text() == fieldText(f, exact.toDouble(), true) || f->text() == fieldText(f, exact.toDouble(), false)))
        return exact.toDouble();
    QVariant value;
    if (CustomPageSizeNumberFormatter *formatter = formatterOf(f)) {
        formatter->getObjectValue(f->text(), &value, nullptr);
        return value.toDouble();
    }
    return QLocale().toDouble(f->text().trimmed());
}

void JWCustomPapersWindowController::fieldBeganEditing(QLineEdit *f)
{
    f->setProperty("jwEditing", true);
}

// Reads the record and not the field, whose text may be the refused one. This works because a
// record takes the field values after the checks have passed. Gives 0 when no row is selected or
// the field has no valid tag.
double JWCustomPapersWindowController::acceptedValue(QLineEdit *f) const
{
    static const QString keys[7] = {QString(), kPaperWidthKey, kPaperHeightKey, kPaperTopMarginKey, kPaperLeftMarginKey,
                                    kPaperRightMarginKey, kPaperBottomMarginKey};
    const int tag = f ? f->property("tag").toInt() : 0;
    const int row = selectedRow();
    if (tag < kWidthTag || tag > kBottomTag || row < 0)
        return 0;
    return m_paperSizes.at(row).toMap().value(keys[tag]).toDouble();
}

// Two checks in order: the fixed range, then the chosen printer's limits, by size or by margin.
// The row is written when both pass; otherwise an alert is raised and the field goes back to the
// row's value when it ends.
void JWCustomPapersWindowController::fieldEndedEditing(QLineEdit *f)
{
    if (m_showingRow || !f || !f->property("jwEditing").toBool())
        return;
    f->setProperty("jwEditing", false);
    const int tag = f->property("tag").toInt();
    m_infoText.clear();
    JWPrinter printer = chosenPrinter();
    const bool size = tag == kWidthTag || tag == kHeightTag;
    // The fixed range holds with a printer too: one without size limits bounds nothing else.
    if (!isValidValue(f)) {
        m_modifiedTF = f;
        // The number selects the alert's text and what is reset: 1 width, 2 height, 3 a single
        // margin. 4, margins that together do not fit, is handled from ok after a save was
        // refused.
        m_errorNum = size ? (tag == kWidthTag ? 1 : 2) : 3;
        putUpAlertAndResetValues();
        return;
    }
    if (printer && !(size ? isValidPageSize(f, printer) : isValidMargin(f, printer))) {
        m_modifiedTF = f;
        showAllowableSizesAlert();
        return;
    }
    storeFieldsInSelectedRow();
}

// ---- Alerts

void JWCustomPapersWindowController::putUpAlertAndResetValues()
{
    // Stands until the alert's callback runs, which is after this method has returned. ok tests it
    // so that nothing is saved and the sheet stays open while a refused value is still in a field.
    m_alertIsShowing = true;
    HXAlert alert;
    switch (m_errorNum) {
    case 1:
        alert.messageText = tr("The value in the \"Width\" field is out of range.");
        break;
    case 2:
        alert.messageText = tr("The value in the \"Height\" field is out of range.");
        break;
    case 3:
        alert.messageText = tr("The margin is too large.");
        break;
    case 4:
        alert.messageText = tr("The margins are too large.");
        break;
    default:
        break;
    }
    const QLocale locale;
    // A width or height has to be at least smallestLength, while a margin may be 0, so the lower
    // bound in the text depends on the error. The message for error 4 does not use it.
    const QString lowest = m_errorNum < 3 ? getLocalizedString(smallestLength()) : locale.toString(0);
    alert.informativeText = m_errorNum == 4 ? tr("The values will be reset to their original values.")
                                            : fill(tr("Please enter a value between %@ and %@.\nThe value will be reset to its original value."),
                                                   {lowest, locale.toString(99999)});
    alert.addButtonWithTitle(tr("OK"));
    // The alert keeps what it is about: a save or another field may change the editor's own
    // error and field before it ends.
    const int error = m_errorNum;
    QPointer<QLineEdit> refused = error == 1 ? field(kWidthTag) : error == 2 ? field(kHeightTag) : m_modifiedTF.data();
    QPointer<JWCustomPapersWindowController> self(this);
    HXAlertPresenter::beginSheet(alert, window(), [self, error, refused](int) {
        if (!self)
            return;
        self->m_alertIsShowing = false;
        // The error is put back for the time of the reset, because resetTextFieldsWithCustomValues
        // chooses by it between the four margins and a single field. It returns to 0 afterwards so
        // that a later OK does not raise the same alert again.
        self->m_errorNum = error;
        if (error == 4) {
            self->resetTextFieldsWithCustomValues();
        } else if (refused) {
            self->setTextFieldValue(refused, self->acceptedValue(refused));
            self->storeFieldsInSelectedRow();
        }
        self->m_errorNum = 0;
    });
}

void JWCustomPapersWindowController::showAllowableSizesAlert()
{
    HXAlert alert;
    alert.messageText = tr("This value is not supported by the selected printer.");
    alert.informativeText = m_infoText;
    alert.addButtonWithTitle(tr("OK"));
    m_alertIsShowing = true;
    // The callback runs later, when m_modifiedTF may already name another field, so the refused
    // one is captured here and put back before the reset. A field destroyed meanwhile reads as
    // null and is not reset.
    QPointer<QLineEdit> refused = m_modifiedTF.data();
    QPointer<JWCustomPapersWindowController> self(this);
    HXAlertPresenter::beginSheet(alert, window(), [self, refused](int) {
        if (!self)
            return;
        self->m_alertIsShowing = false;
        self->m_modifiedTF = refused;
        self->resetTextFieldsWithCustomValues();
        self->m_infoText.clear();
    });
}

void JWCustomPapersWindowController::resetTextFieldsWithCustomValues()
{
    if (m_errorNum == 4) {
        setTextFieldValue(field(kTopTag), m_origTopMarginVal);
        setTextFieldValue(field(kLeftTag), m_origLeftMarginVal);
        setTextFieldValue(field(kBottomTag), m_origBottomMarginVal);
        setTextFieldValue(field(kRightTag), m_origRightMarginVal);
    } else if (m_modifiedTF) {
        setTextFieldValue(m_modifiedTF, acceptedValue(m_modifiedTF));
    }
    // The fields are written with their signals blocked, so no editing handler stores them; the
    // row is brought into line here.
    storeFieldsInSelectedRow();
}

// ---- OK and Cancel

void JWCustomPapersWindowController::ok(QObject *)
{
    // A field still being edited runs its check first.
    for (int tag = kWidthTag; tag <= kBottomTag; ++tag)
        if (QLineEdit *f = field(tag); f && f->property("jwEditing").toBool())
            fieldEndedEditing(f);
    // A refused edit is answered first: nothing is saved while its alert stands.
    if (m_alertIsShowing)
        return;
    // Reached with no edit pending and no alert up. The outcomes below are told apart in order:
    // saved, which ends the sheet with 1; the store failed, which keeps the sheet open; or a check
    // refused the rows.
    const bool saved = savePageSizes();
    if (saved && !m_alertIsShowing) {
        endSheet(window(), 1);
        return;
    }
    if (m_storeFailed) {
        // The rows stay as the user made them, to try again.
        HXAlert alert;
        alert.messageText = tr("The custom paper sizes could not be saved.");
        alert.informativeText = tr("Your custom paper sizes are unchanged. Check that your settings folder can be written, then try again.");
        alert.addButtonWithTitle(tr("OK"));
        HXAlertPresenter::beginSheet(alert, window(), nullptr);
        return;
    }
    if (m_errorNum == 4 && m_failedRow >= 0 && m_table) {
        // The row whose margins do not fit is the one shown and reset, with the margins it came with.
        m_table->selectRow(m_failedRow);
        restoreOriginalMargins(m_failedRow);
    }
    if (selectedRow() < 0)
        return;
    // Raises the alert for a numbered error unless one is already up. A non-empty m_infoText
    // belongs to a printer's limits, which showAllowableSizesAlert reports instead.
    if (m_infoText.isEmpty() && !m_alertIsShowing && m_errorNum != 0)
        putUpAlertAndResetValues();
}

void JWCustomPapersWindowController::cancel(QObject *)
{
    // Nothing needs undoing: edits are kept in m_paperSizes, and the store is written from ok
    // through savePageSizes. The result 0 tells this ending from the 1 of a successful OK.
    endSheet(window(), 0);
}

void JWCustomPapersWindowController::showHelp(QObject *)
{
    // As the panel's Help button: the anchor is announced for a host that shows help.
    HXNotificationCenter::defaultCenter().postNotification(kJWHelpAnchorRequestedNotification, this,
                                                           {{QStringLiteral("anchor"), kJWCustomPaperSizesHelpAnchor}});
}
