/*
 * Runs the sheet in which the user edits their own PDF menu items and picks the default PDF
 * action. The list is read from the workflow folders into m_workflowItems, and the table is
 * refilled from it; adding, deleting and renaming change that list and leave the disk alone. OK
 * sends a copy of the list to the helper agent from a pool thread, and the answer returns to the
 * main thread, where success writes the default-action preference and closes the sheet. Cancel
 * closes at once and marks a running save to be undone.
 */
#include "JWWorkflowItemsWindowController.h"
#include "JWPDFServicesController.h"
#include "JWPDFStrings.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "platform/hx/HXHandover.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWWorkflow.h"
#include "platform/support/JWZRBSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>

namespace {

// What the pop-up's three fixed items stand for, by index.
struct FixedAction {
    // The English text is the key given to JWPDFLocalized; the pop-up shows, and the preference
    // stores, the localized title.
    const char *title;
    uint16_t type;
    QString format;
    bool hidesExtension;
};
// Row order is pop-up order: buildPopupMenu adds these first, and defaultActionForSelection looks
// a row up here by the selected index.
const FixedAction kJWDefaultPDFActions[] = {
    {"Open in Lumard", kJWDestinationPreview, kJWDestinationFormatPDF, true},
    {"Save as PDF...", kJWDestinationFile, kJWDestinationFormatPDF, false},
    {"Save as Postscript...", kJWDestinationFile, kJWDestinationFormatPostScript, false},
};
// Must equal the number of rows above: an index of 3 or more is taken for a workflow item that
// carries its own URL.
constexpr int kFixedActionCount = 3;
// Row of the PDF save in the table above, selected when no default is stored or when the default's
// item is deleted. It has to follow if the rows are reordered.
constexpr int kSaveAsPDFIndex = 1;

// The list as the helper agent takes it: locations as URL strings.
QVariantList forTheAgent(const QVariantList &items)
{
    // The result is built from copies, so m_workflowItems keeps its QUrl values while the agent
    // gets strings.
    QVariantList out;
    for (const QVariant &v : items) {
        QVariantMap entry = v.toMap();
        entry.insert(kJWWorkflowItemURLKey, entry.value(kJWWorkflowItemURLKey).toUrl().toString(QUrl::FullyEncoded));
        // A folder's nested entries hold locations too, so they go through the same conversion at
        // whatever depth they sit.
        if (entry.contains(kJWWorkflowItemsKey))
            entry.insert(kJWWorkflowItemsKey, forTheAgent(entry.value(kJWWorkflowItemsKey).toList()));
        out << entry;
    }
    return out;
}

// How long a save is waited for past the agent's usual deadline while the agent keeps the
// connection: a stopped agent may go on and make the save later, so only its answer says what
// became of the user's folder (kept, or undone after a Cancel).
constexpr int kLateSaveWaitMs = 120000;

} // namespace

// The chosen URLs reach m_urls in one of two ways: from urlsSelected when files are opened
// normally, or from the folder button, which fills the list itself. The caller reads them through
// URLs() once the panel has ended with an accepted code.
JWWorkflowOpenPanel::JWWorkflowOpenPanel(QWidget *parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("JWWorkflowOpenPanel"));
    // The folder button below needs Qt's own dialog: a native chooser has no grid layout to add a
    // widget to.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    connect(this, &QFileDialog::urlsSelected, this, [this](const QList<QUrl> &urls) { m_urls = urls; });
    // Opening a folder in a file chooser goes into it; this button takes the folder itself.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        auto *folder = new QPushButton(JWPDFLocalized(QStringLiteral("Choose Folder")), this);
        folder->setObjectName(QStringLiteral("chooseFolderButton"));
        grid->addWidget(folder, grid->rowCount(), 0, 1, grid->columnCount());
        connect(folder, &QPushButton::clicked, this, [this] {
            // Files in the selection are dropped: with a program and a folder both selected, the
            // folder alone is taken.
            QList<QUrl> chosen;
            for (const QString &path : selectedFiles())
                if (QFileInfo(path).isDir())
                    chosen << QUrl::fromLocalFile(path);
            // With no folder selected, the button means the folder the chooser is currently
            // showing.
            if (chosen.isEmpty())
                chosen << QUrl::fromLocalFile(directory().absolutePath());
            m_urls = chosen;
            // Ends the dialog directly, because accept() would enter a selected folder instead of
            // returning it.
            done(QDialog::Accepted);
        });
    }
}

JWWorkflowItemsWindowController::JWWorkflowItemsWindowController(QObject *parent) : HXViewController(parent)
{
    // The names must match those in the interface description. Outlets that are not found stay
    // null, which is why the methods test them before use.
    bindOutlet(QStringLiteral("workflowItemsTableView"), &m_table);
    bindOutlet(QStringLiteral("defaultPDFActionMenu"), &m_defaultPDFActionMenu);
    bindOutlet(QStringLiteral("addSegment"), &m_addButton);
    bindOutlet(QStringLiteral("deleteSegment"), &m_deleteButton);
    bindOutlet(QStringLiteral("okButton"), &m_okButton);
    bindOutlet(QStringLiteral("cancelButton"), &m_cancelButton);
    bindOutlet(QStringLiteral("saveErrorText"), &m_saveErrorText);
    initWithInterfaceName(QStringLiteral("ui/WorkflowItems"), FendrelBundle());
    // Fills the list after the interface is set up. Both this and awakeFromInterface end in
    // reloadTable, so the table shows the list whichever of them runs last.
    updateWorkflowItems();
}

JWWorkflowItemsWindowController::~JWWorkflowItemsWindowController()
{
    // The QPointer is null if the dialog has already been destroyed, so it is not deleted twice.
    delete m_window.data();
}

QDialog *JWWorkflowItemsWindowController::window()
{
    // One dialog is built and handed out again until it is destroyed, which resets the QPointer.
    if (m_window)
        return m_window;
    QWidget *content = view();
    if (!content)
        return nullptr;
    auto *dialog = HXSheetPresenter::dialogAround(content, QStringLiteral("WorkflowItemsWindow"),
                                                  JWPDFLocalized(QStringLiteral("Edit PDF Menu")));
    m_window = dialog;
    // windowDidLoad
    updateDeleteSegment();
    return dialog;
}

void JWWorkflowItemsWindowController::awakeFromInterface()
{
    // Taken before the user can change anything, so that it describes the folder a cancelled save
    // has to return to.
    m_openedFolder = JWWorkflowItemsSnapshot::take(JWWorkflowUserFolder());
    JWPDFLocalizeView(viewIfLoaded());
    buildPopupMenu();
    m_defaultWorkflowMenuWasUsed = false;
    // The stored default is selected before itemChosen is connected, so showing it cannot count as
    // the user's choice and make finishOK rewrite the preference.
    selectDefaultWorkflowAction();
    if (m_defaultPDFActionMenu)
        connect(m_defaultPDFActionMenu, &JWPopUpButton::itemChosen, this, [this](QAction *) { setDefaultPDFAction(); });
    if (m_addButton)
        connect(m_addButton, &QAbstractButton::clicked, this, [this] { addDeleteWorkflowItem(0); });
    if (m_deleteButton)
        connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { addDeleteWorkflowItem(1); });
    if (m_saveErrorText)
        m_saveErrorText->hide();
    if (m_table) {
        m_table->setColumnCount(1);
        // Signals raised while reloadTable fills the rows are ignored; what remains are edits made
        // in the table, which are copied into the list.
        connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (!m_reloading && item)
                tableViewSetObjectValue(item->text(), item->row());
        });
        connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
            listDoubleClick(row, QApplication::keyboardModifiers() & Qt::AltModifier);
        });
    }
    reloadTable();
}

void JWWorkflowItemsWindowController::updateWorkflowItems()
{
    QVariantList tree;
    JWWorkflowCopyItems(&tree);
    const QStringList systemFolders = JWWorkflowSystemFolders();
    QVariantList list;
    // Only top-level entries are looked at. A folder's own entries stay inside its map and travel
    // with it to the agent.
    for (const QVariant &v : tree) {
        const QVariantMap entry = v.toMap();
        const QUrl url = entry.value(kJWWorkflowItemURLKey).toUrl();
        if (!url.isLocalFile())
            continue;
        const QFileInfo fi(url.toLocalFile());
        // The parent folder decides whose item it is, so the comparison is with the folder that
        // directly contains the entry.
        const QString folder = fi.absolutePath();
        // The system's items are in the menu but not the user's to edit.
        if (QFileInfo(folder).isDir() && !systemFolders.contains(folder))
            list << entry;
    }
    m_workflowItems = list;
    reloadTable();
}

void JWWorkflowItemsWindowController::reloadTable()
{
    if (!m_table)
        return;
    // Setting items raises itemChanged; without this flag those signals would reach
    // tableViewSetObjectValue and mark untouched entries as renamed.
    m_reloading = true;
    m_table->setRowCount(int(m_workflowItems.size()));
    for (int row = 0; row < m_workflowItems.size(); ++row) {
        auto *item = new QTableWidgetItem(m_workflowItems.at(row).toMap().value(kJWWorkflowDisplayNameKey).toString());
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        // The table owns the item and deletes the one it replaces. Row numbers equal indexes in
        // m_workflowItems, which renaming, deleting and opening rely on.
        m_table->setItem(row, 0, item);
    }
    m_reloading = false;
}

// Needs m_defaultPDFActionMenu to be set, as buildPopupMenu checks before calling. Entries without
// a location are left out, since there would be nothing to store as the default's path.
void JWWorkflowItemsWindowController::addWorkflowItemsToMenu(const QVariantList &items, QMenu *menu)
{
    for (const QVariant &v : items) {
        const QVariantMap entry = v.toMap();
        if (!entry.contains(kJWWorkflowItemURLKey))
            continue;
        const QString name = entry.value(kJWWorkflowDisplayNameKey).toString();
        if (entry.contains(kJWWorkflowItemsKey)) {
            // The PDF button does only what the top of its menu offers: a folder's entries are
            // no default it could follow, so they are not offered as one.
            if (menu == m_defaultPDFActionMenu->menu())
                continue;
            addWorkflowItemsToMenu(entry.value(kJWWorkflowItemsKey).toList(), menu->addMenu(name));
            continue;
        }
        QAction *item = menu == m_defaultPDFActionMenu->menu() ? m_defaultPDFActionMenu->addItemWithTitle(name)
                                                              : menu->addAction(name);
        // The URL travels with the menu item; defaultActionForSelection reads it back when the
        // item is the selected one.
        JWPopUpButton::setRepresentedObject(item, entry.value(kJWWorkflowItemURLKey));
    }
}

void JWWorkflowItemsWindowController::buildPopupMenu()
{
    if (!m_defaultPDFActionMenu)
        return;
    m_defaultPDFActionMenu->removeAllItems();
    // These have to come first and in table order, so that indexes 0 to 2 keep standing for the
    // fixed actions.
    for (const FixedAction &a : kJWDefaultPDFActions)
        m_defaultPDFActionMenu->addItemWithTitle(JWPDFLocalized(QString::fromLatin1(a.title)));
    QVariantList tree;
    // The unfiltered tree is used here, unlike in the table, so system items can be chosen as the
    // default too. On an error the pop-up keeps just the fixed actions.
    if (JWWorkflowCopyItems(&tree) == kJWNoErr && !tree.isEmpty())
        addWorkflowItemsToMenu(tree, m_defaultPDFActionMenu->menu());
}

void JWWorkflowItemsWindowController::selectDefaultWorkflowAction()
{
    if (!m_defaultPDFActionMenu)
        return;
    // The stored action is found again by its title, the same text defaultActionForSelection took
    // from the pop-up.
    const QVariant pref = RXBCopyDictionaryPrintingPref(kJWDefaultWorkflowDictPref);
    if (pref.isValid())
        m_defaultPDFActionMenu->selectItemWithTitle(pref.toMap().value(kJWDefaultWorkflowTitleKey).toString());
    else
        m_defaultPDFActionMenu->selectItemAtIndex(kSaveAsPDFIndex);
}

void JWWorkflowItemsWindowController::addDeleteWorkflowItem(int segment)
{
    if (segment == 0)
        createNewWorkflowItem();
    else if (segment == 1)
        deleteWorkflowItem();
    // For an addition the panel's own handler updates the button again, because the files are
    // added there.
    updateDeleteSegment();
}

void JWWorkflowItemsWindowController::updateDeleteSegment()
{
    // Depends on the list and not on the selection; deleteWorkflowItem does nothing when no row is
    // selected.
    if (m_deleteButton)
        m_deleteButton->setEnabled(!m_workflowItems.isEmpty());
}

void JWWorkflowItemsWindowController::createNewWorkflowItem()
{
    auto *panel = new JWWorkflowOpenPanel(m_window);
    // The controller or the panel may be gone by the time the sheet ends, so the handler holds
    // both weakly and tests them.
    QPointer<JWWorkflowItemsWindowController> self(this);
    QPointer<JWWorkflowOpenPanel> guard(panel);
    HXSheetPresenter::beginSheet(panel, m_window, [self, guard](int code) {
        if (self && guard && code == 1) {
            for (const QUrl &url : guard->URLs()) {
                if (!url.isLocalFile())
                    continue;
                const QFileInfo fi(url.toLocalFile());
                // Only what can be a workflow item: a program or a folder.
                if (!fi.isDir() && !(fi.isFile() && fi.isExecutable()))
                    continue;
                // The file name serves as the first display name. The inline-modified key is not
                // set here; it appears if the user then edits the name.
                self->m_workflowItems << QVariantMap{{kJWWorkflowItemURLKey, QUrl::fromLocalFile(fi.absoluteFilePath())},
                                                     {kJWWorkflowDisplayNameKey, fi.fileName()}};
            }
            self->reloadTable();
            if (self->m_table && !self->m_workflowItems.isEmpty())
                self->m_table->selectRow(int(self->m_workflowItems.size()) - 1);
        }
        if (self)
            self->updateDeleteSegment();
        // The panel is made anew for each addition, so it is released after a cancelled choice as
        // well.
        if (guard)
            guard->deleteLater();
    });
}

void JWWorkflowItemsWindowController::deleteWorkflowItem()
{
    if (!m_table)
        return;
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    // Must come before the removal: an open editor writes its text to its row number, which would
    // mean another entry once rows have shifted.
    forceEndEditing();
    const QVariant pref = RXBCopyDictionaryPrintingPref(kJWDefaultWorkflowDictPref);
    const QString firstName = m_workflowItems.value(rows.first()).toMap().value(kJWWorkflowDisplayNameKey).toString();
    if (pref.isValid() && pref.toMap().value(kJWDefaultWorkflowTitleKey).toString() == firstName) {
        // The preference goes with the list on OK; until then only the pop-up shows it.
        m_removeDefaultOnOK = true;
        if (m_defaultPDFActionMenu)
            m_defaultPDFActionMenu->selectItemAtIndex(kSaveAsPDFIndex);
    }
    // Removal goes from the highest row down so that the remaining indexes stay valid. For rows 1
    // and 3, removing 1 first would move the entry at 3 to 2, and the next removal would hit the
    // wrong one.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it >= 0 && *it < m_workflowItems.size())
            m_workflowItems.removeAt(*it);
    reloadTable();
}

void JWWorkflowItemsWindowController::tableViewSetObjectValue(const QString &value, int row)
{
    if (row < 0 || row >= m_workflowItems.size())
        return;
    // toMap gives a copy, so the changed map has to be put back into the list. The URL is left
    // alone: the entry still locates the file under its present name while the display name
    // carries the new one.
    QVariantMap entry = m_workflowItems.at(row).toMap();
    entry.insert(kJWWorkflowDisplayNameKey, value);
    entry.insert(kJWWorkflowModifiedInlineKey, QStringLiteral("YES"));
    m_workflowItems[row] = entry;
}

void JWWorkflowItemsWindowController::listDoubleClick(int row, bool altPressed)
{
    // Without Alt nothing is opened, which leaves a plain double click to the table's in-place
    // editing.
    if (!altPressed || row < 0 || row >= m_workflowItems.size())
        return;
    // The desktop opens the item with the application it has for that kind of file.
    const QUrl url = QUrl::fromLocalFile(m_workflowItems.at(row).toMap().value(kJWWorkflowItemURLKey).toUrl().toLocalFile());
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcFendrelPDF, "%s: Error opening %s", HX_METHOD, qUtf8Printable(url.toString()));
}

void JWWorkflowItemsWindowController::setDefaultPDFAction()
{
    // Only records that the user chose; the preference is written in finishOK, after the agent has
    // stored the list.
    m_defaultWorkflowMenuWasUsed = true;
}

// Gives an empty map when there is no pop-up or no selection, which finishOK takes as nothing to
// write.
QVariantMap JWWorkflowItemsWindowController::defaultActionForSelection() const
{
    if (!m_defaultPDFActionMenu)
        return {};
    const int index = m_defaultPDFActionMenu->indexOfSelectedItem();
    if (index < 0)
        return {};
    QVariantMap dict;
    dict.insert(kJWDefaultWorkflowTitleKey, m_defaultPDFActionMenu->titleOfSelectedItem());
    if (index < kFixedActionCount) {
        // Index 1, for example, gives the file destination with the PDF format and a visible
        // extension. No path is stored for a fixed action.
        const FixedAction &a = kJWDefaultPDFActions[index];
        dict.insert(kJWDefaultWorkflowDestTypeKey, uint(a.type));
        dict.insert(kJWDefaultWorkflowDestFormatKey, a.format);
        dict.insert(kJWDefaultWorkflowHideExtKey, a.hidesExtension);
    } else {
        dict.insert(kJWDefaultWorkflowDestTypeKey, uint(kJWDestinationProcessPDF));
        dict.insert(kJWDefaultWorkflowDestFormatKey, kJWDestinationFormatPDF);
        dict.insert(kJWDefaultWorkflowHideExtKey, true);
        // A workflow item is the one case that needs a path: the URL attached in
        // addWorkflowItemsToMenu, encoded as it is for the agent.
        dict.insert(kJWDefaultWorkflowPathKey,
                    JWPopUpButton::representedObject(m_defaultPDFActionMenu->selectedItem()).toUrl().toString(QUrl::FullyEncoded));
    }
    return dict;
}

void JWWorkflowItemsWindowController::forceEndEditing()
{
    if (!m_table)
        return;
    // An open editor hands its text over (through itemChanged) before the list is read.
    {
        QWidget *editor = QApplication::focusWidget();
        if (editor && editor != m_table && m_table->isAncestorOf(editor)) {
            // These are protected slots of the item view, so they are called by name. The direct
            // call finishes before returning, so the list already holds the new text when the
            // caller reads it.
            QMetaObject::invokeMethod(m_table, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
            QMetaObject::invokeMethod(m_table, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
    if (viewIfLoaded())
        viewIfLoaded()->setFocus();
}

// Call on the main thread, as it reads the list and touches widgets. The worker gets copies and a
// weak pointer that it passes on without using, so the controller may be destroyed during the
// save.
void JWWorkflowItemsWindowController::saveWorkflowItems(std::function<void(bool saved)> done)
{
    m_saving = true;
    if (m_saveErrorText) {
        m_saveErrorText->setText(JWPDFLocalized(QStringLiteral("Saving the PDF menu\u2026")));
        m_saveErrorText->show();
    }
    if (m_okButton)
        m_okButton->setEnabled(false);
    const QVariantList items = forTheAgent(m_workflowItems);
    QPointer<JWWorkflowItemsWindowController> self(this);
    // A fresh flag for each save, shared with the worker so that it outlives the controller. A
    // Cancel meant for one save cannot mark another.
    const auto cancelled = m_saveCancelled = std::make_shared<std::atomic<bool>>(false);
    const JWWorkflowItemsSnapshot opened = m_openedFolder;
    // The agent moves, links and trashes files: ten seconds fits that work on a slow disk. Past
    // that the answer is still waited for (the sheet keeps saying so, and Cancel stays open):
    // "not saved" told on the deadline would turn false once a stopped agent went on.
    QThreadPool::globalInstance()->start(hxHandedOver([self, items, cancelled, opened, done = std::move(done)] {
        // A missing agent yields kJWServerErr, so the user sees the same text as for one that did
        // not answer.
        const std::shared_ptr<JWZRBSupport> agent = JWZRBSupport::zrbSupportFor(kJWFendrelToolAgentService);
        QString why;
        // Counting starts before the send, so the 10000 ms given to the command fall within these
        // 120000 ms.
        QDeadlineTimer lateLimit(kLateSaveWaitMs);
        const JWStatus status = agent ? agent->sendCommandSync(
                                            kJWZRBSaveWorkflowItemsCommand, {{QStringLiteral("temp"), items}},
                                            [&](const QVariantMap &reply) { why = reply.value(QStringLiteral("message")).toString(); },
                                            10000, [&] { return !lateLimit.hasExpired(); })
                                      : kJWServerErr;
        // Cancelled meanwhile: whatever the agent did is undone, here (the trash may be large)
        // or, for a Cancel that comes while the answer is on its way, on the main thread.
        const auto undo = [opened] {
            if (!opened.restore())
                qCWarning(lcFendrelPDF, "JWWorkflowItemsWindowController: the cancelled save was not wholly undone");
        };
        // The result is remembered so that the main thread can tell a Cancel already dealt with
        // from one that came after this check, and the folder is restored once.
        const bool undone = cancelled->load();
        if (undone)
            undo();
        // Posted to the application and not to the controller, so that a late Cancel is still
        // undone after the controller has gone.
        QMetaObject::invokeMethod(
            qApp,
            hxHandedOver([self, status, done, cancelled, undone, undo] {
                // cancel() runs on this same thread, so the flag cannot change between this test
                // and the end of the handler. The done callback is not called for a cancelled
                // save.
                if (cancelled->load()) {
                    if (self)
                        self->m_saving = false;
                    if (!undone)
                        undo();
                    return;
                }
                if (!self)
                    return; // the sheet went meanwhile
                // Cleared before done is called, and on failure too, so that ok() accepts another
                // try.
                self->m_saving = false;
                if (self->m_okButton)
                    self->m_okButton->setEnabled(true);
                const bool saved = status == kJWNoErr;
                if (saved) {
                    if (self->m_saveErrorText)
                        self->m_saveErrorText->hide();
                } else {
                    qCWarning(lcFendrelPDF, "JWWorkflowItemsWindowController::saveWorkflowItems: the workflow items were not saved (%d)",
                              int(status));
                    if (self->m_saveErrorText) {
                        self->m_saveErrorText->setText(JWPDFLocalized(
                            status == kJWServerErr ? QStringLiteral("The PDF menu could not be saved: the helper service did not answer.")
                                                   : QStringLiteral("The PDF menu could not be saved.")));
                        self->m_saveErrorText->show();
                    }
                }
                if (done)
                    done(saved);
            }),
            Qt::QueuedConnection);
    }));
}

void JWWorkflowItemsWindowController::ok()
{
    if (m_saving)
        return;
    // Text still in an open editor is not in the list yet, and saveWorkflowItems copies the list
    // straight away.
    forceEndEditing();
    QPointer<JWWorkflowItemsWindowController> self(this);
    saveWorkflowItems([self](bool saved) {
        if (self && saved)
            self->finishOK();
        // not saved: the sheet stays, saying why
    });
}

void JWWorkflowItemsWindowController::finishOK()
{
    // A choice in the pop-up outranks the removal. If the user picked an item and then deleted the
    // stored default, the pop-up shows the PDF save by now, and that is what gets written.
    if (m_defaultWorkflowMenuWasUsed) {
        const QVariantMap dict = defaultActionForSelection();
        if (!dict.isEmpty())
            RXBSetPrintingPref(kJWDefaultWorkflowDictPref, dict);
    } else if (m_removeDefaultOnOK) {
        RXBSetPrintingPref(kJWDefaultWorkflowDictPref, QVariant());
    }
    endSheet(1);
}

void JWWorkflowItemsWindowController::cancel()
{
    // The flag is set before the sheet closes, and closing does not wait for the agent. With no
    // save running there is nothing to undo, because edits so far live in m_workflowItems alone.
    if (m_saving && m_saveCancelled)
        m_saveCancelled->store(true);
    endSheet(0);
}

void JWWorkflowItemsWindowController::endSheet(int code)
{
    // The code is 1 after a confirmed save and 0 after Cancel. Without a dialog there is no sheet
    // to end.
    if (m_window)
        HXSheetPresenter::endSheet(m_window, code);
}
