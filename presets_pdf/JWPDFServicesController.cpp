/*
 * Offers a split button whose menu lists ways to send a print job to a PDF or PostScript
 * destination, including the workflows found on the system. Choosing an entry writes the
 * destination into the shared print info, then postProcessPDFAction() records the entry's title
 * and posts the notification that starts printing. The main part of the button replays the stored
 * default choice, or saves as PDF when there is no usable one. The menu is rebuilt from scratch
 * whenever the print info, its page ranges or the workflow list may have changed.
 */
#include "JWPDFServicesController.h"
#include "JWPDFStrings.h"
#include "JWWorkflowItemsWindowController.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWWorkflow.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

// The first name is the preference itself, a dictionary; the others are keys inside that
// dictionary.
const QString kJWDefaultWorkflowDictPref = QStringLiteral("com.zelto.print.defaultWorkflowDict");
const QString kJWDefaultWorkflowTitleKey = QStringLiteral("com.zelto.print.defaultWorkflowTitle");
const QString kJWDefaultWorkflowDestTypeKey = QStringLiteral("com.zelto.print.defaultWorkflowDestType");
const QString kJWDefaultWorkflowDestFormatKey = QStringLiteral("com.zelto.print.defaultWorkflowDestFormat");
const QString kJWDefaultWorkflowPathKey = QStringLiteral("com.zelto.print.defaultWorkflowPath");
const QString kJWDefaultWorkflowHideExtKey = QStringLiteral("com.zelto.print.defaultWorkflowHideExt");

namespace {
const QString kDisablePDFServicesKey = QStringLiteral("JWDisablePDFServices");
const QString kDialogDismissedByKey = QStringLiteral("com.zelto.print.DialogDismissedBy");
// The title recorded when the button saves without a menu item: an ellipsis, not three stops.
const QString kSaveAsPDFActionTitle = QStringLiteral("Save as PDF\u2026");
} // namespace

JWPDFServicesController::JWPDFServicesController(QObject *parent) : HXViewController(parent) {}

JWPDFServicesController::~JWPDFServicesController()
{
    // The button does not own its menu.
    delete m_menu.data();
}

// Builds the view in code, so it calls awakeFromInterface() itself. m_button has to be set before
// that call, or the button would get neither its menu nor its click handler.
void JWPDFServicesController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("JWPDFServices"));
    auto *layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QToolButton(view);
    button->setObjectName(QStringLiteral("pdfServicesComboButton"));
    layout->addWidget(button);
    m_button = button;
    setView(view);
    awakeFromInterface();
}

// The item belongs to this controller and not to the menu, so updatePDFPopup() can take it out and
// add it again without destroying it. The handler receives the item itself and reads the title to
// record from it.
QAction *JWPDFServicesController::makeItem(const QString &title, void (JWPDFServicesController::*action)(QAction *))
{
    auto *item = new QAction(title, this);
    item->setShortcut(QKeySequence());
    connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
    return item;
}

void JWPDFServicesController::awakeFromInterface()
{
    // The menu and the fixed items are made only once, so running this method again reuses them.
    if (!m_menu) {
        m_menu = new QMenu(JWPDFLocalized(QStringLiteral("PDF")));
        m_menu->setObjectName(QStringLiteral("pdfServicesMenu"));
    }
    if (m_button) {
        // Split button: the main part runs the default action, the arrow opens the menu.
        m_button->setPopupMode(QToolButton::MenuButtonPopup);
        m_button->setText(JWPDFLocalized(QStringLiteral("PDF")));
        m_button->setMenu(m_menu);
        // Drops the connection of an earlier run; otherwise one click would start the default
        // action twice.
        disconnect(m_button, &QToolButton::clicked, this, nullptr);
        connect(m_button, &QToolButton::clicked, this, [this] { doPDFServicesDefaultAction(); });
    }
    if (!m_saveAsPDFMenuItem) {
        m_saveAsPDFMenuItem = makeItem(JWPDFLocalized(QStringLiteral("Save as PDF...")), &JWPDFServicesController::doSaveAsPDF);
        m_saveAsPDFMenuItem->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
        m_openPDFInLumardMenuItem = makeItem(JWPDFLocalized(QStringLiteral("Open in Lumard")), &JWPDFServicesController::doLumard);
        m_openPDFInLumardMenuItem->setIcon(QIcon::fromTheme(QStringLiteral("application-pdf")));
        m_saveAsPostscriptMenuItem =
            makeItem(JWPDFLocalized(QStringLiteral("Save as Postscript...")), &JWPDFServicesController::doSaveAsPostscript);
        m_editPDFServicesMenuItem = makeItem(JWPDFLocalized(QStringLiteral("Edit Menu...")), &JWPDFServicesController::editPDFServicesMenu);
    }
    // Comes last because the rebuild adds the fixed items made above.
    updatePDFPopup();
}

void JWPDFServicesController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    m_printInfo = printInfo;
    m_isPDFProtected = printInfo && printInfo->dictionaryValue(HXPrintProtected).toBool();
    // Cleared first so that a setting from the previous session does not carry over. Only a
    // successful read of a valid value can turn the services off.
    m_disablePDFServices = false;
    if (printInfo && printInfo->JWPrintSession()) {
        QVariant value;
        if (JWSessionGetDataFromSession(printInfo->JWPrintSession(), kDisablePDFServicesKey, &value) == kJWNoErr && value.isValid())
            m_disablePDFServices = value.toBool();
    }
    // Replaces the token held for the previous print info, also when the new one is null.
    m_pageRangesObservation = HXObservationToken();
    if (printInfo) {
        QPointer<JWPDFServicesController> self(this);
        // The menu depends on whether there are page ranges, so a change in them rebuilds it. The
        // guarded pointer covers a notification that arrives after this controller is gone.
        m_pageRangesObservation = printInfo->observe(QStringLiteral("pageRanges"), [self] {
            if (self)
                self->updatePDFPopup();
        });
    }
    updatePDFPopup();
}

void JWPDFServicesController::updatePDFPopup()
{
    // The print info can be set before the view is loaded; awakeFromInterface() then does the
    // first fill.
    if (!m_menu)
        return;
    // Without a print info, or with no page ranges in it, there is nothing to print, so both the
    // button and its menu are disabled.
    const bool hasRanges = m_printInfo && !m_printInfo->pageRanges().isEmpty();
    if (m_button)
        m_button->setEnabled(hasRanges);
    m_menu->setEnabled(hasRanges);

    // The items made here (workflow entries, "Edit Menu...") belong to the menu and go with it;
    // the fixed ones are only taken out.
    for (QAction *a : m_menu->actions()) {
        m_menu->removeAction(a);
        if (a != m_saveAsPDFMenuItem && a != m_openPDFInLumardMenuItem && a != m_saveAsPostscriptMenuItem
            && a != m_editPDFServicesMenuItem && a->parent() == m_menu)
            a->deleteLater();
    }
    // Direct children are enough: deeper submenus are children of these and are deleted with them.
    for (QMenu *sub : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();

    QVariantList tree;
    // A failed read and an empty list are treated alike: the menu then has just the fixed entries.
    const bool hasWorkflows = JWWorkflowCopyItems(&tree) == kJWNoErr && !tree.isEmpty();

    // With workflows the order is Save as PDF, Open in Lumard, separator, Save as Postscript,
    // workflows, separator, Edit Menu; without them the first separator and the workflows drop
    // out.
    m_menu->addAction(m_saveAsPDFMenuItem);
    m_menu->addAction(m_openPDFInLumardMenuItem);
    if (hasWorkflows)
        m_menu->addSeparator();
    m_menu->addAction(m_saveAsPostscriptMenuItem);
    if (hasWorkflows)
        addWorkflowItems(tree, m_menu);
    // Either reason disables the three fixed entries, and addWorkflowItems() applies the same test
    // to the workflows. The edit entry is left enabled because it produces no output.
    const bool off = m_disablePDFServices || m_isPDFProtected;
    m_saveAsPDFMenuItem->setEnabled(!off);
    m_openPDFInLumardMenuItem->setEnabled(!off);
    m_saveAsPostscriptMenuItem->setEnabled(!off);

    m_menu->addSeparator();
    auto *edit = new QAction(JWPDFLocalized(QStringLiteral("Edit Menu...")), m_menu);
    connect(edit, &QAction::triggered, this, [this, edit] { editPDFServicesMenu(edit); });
    edit->setEnabled(true);
    m_menu->addAction(edit);
}

// Calls itself for each folder, with the folder's submenu as the new target. Items and submenus
// get the menu they sit in as parent, so clearing the top level frees the whole tree.
void JWPDFServicesController::addWorkflowItems(const QVariantList &items, QMenu *menu)
{
    for (const QVariant &v : items) {
        const QVariantMap entry = v.toMap();
        if (!entry.contains(kJWWorkflowItemURLKey))
            continue; // with its children
        const QString name = entry.value(kJWWorkflowDisplayNameKey).toString();
        auto *item = new QAction(name, menu);
        item->setShortcut(QKeySequence());
        menu->addAction(item);
        // Tested before the folder case, so when the services are off a folder appears as a plain
        // disabled entry with no submenu.
        if (m_disablePDFServices || m_isPDFProtected) {
            item->setEnabled(false);
        } else if (entry.contains(kJWWorkflowItemsKey)) {
            auto *sub = new QMenu(name, menu);
            addWorkflowItems(entry.value(kJWWorkflowItemsKey).toList(), sub);
            item->setMenu(sub);
        } else {
            // The workflow's address travels as the item's data, where doPDFAction() picks it up.
            item->setData(entry.value(kJWWorkflowItemURLKey));
            connect(item, &QAction::triggered, this, [this, item] { doPDFAction(item); });
        }
    }
}

// The only one of these actions that works without a menu item, since it has a title of its own to
// fall back on; the default action uses it that way.
void JWPDFServicesController::doSaveAsPDF(QAction *sender)
{
    if (!m_printInfo)
        return;
    m_printInfo->setDestinationInfo(kJWDestinationFile, kJWDestinationFormatPDF, QUrl());
    postProcessPDFAction(sender ? sender->text() : kSaveAsPDFActionTitle);
}

void JWPDFServicesController::doLumard(QAction *sender)
{
    if (!m_printInfo)
        return;
    m_printInfo->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    // Without a sender the title is null, and postProcessPDFAction() then returns before printing,
    // although the destination has already been set.
    postProcessPDFAction(sender ? sender->text() : QString());
}

void JWPDFServicesController::doSaveAsPostscript(QAction *sender)
{
    if (!m_printInfo)
        return;
    m_printInfo->setDestinationInfo(kJWDestinationFile, kJWDestinationFormatPostScript, QUrl());
    postProcessPDFAction(sender ? sender->text() : QString());
}

// Unlike the fixed actions it needs the sender, which carries the address of the workflow to run.
void JWPDFServicesController::doPDFAction(QAction *sender)
{
    if (!m_printInfo || !sender)
        return;
    m_printInfo->setDestinationInfo(kJWDestinationProcessPDF, kJWDestinationFormatPDF, sender->data().toUrl());
    postProcessPDFAction(sender->text());
}

// The stored title is compared exactly with the text shown in the menu. If the preference names
// "Archive" and no top-level entry reads "Archive" any more, the answer is false and the button
// saves as PDF.
bool JWPDFServicesController::defaultWorkflowExists() const
{
    const QVariantMap pref = RXBCopyDictionaryPrintingPref(kJWDefaultWorkflowDictPref).toMap();
    if (pref.isEmpty() || !m_menu)
        return false;
    // Only the top level counts: an entry inside a workflow folder is never the default.
    const QString title = pref.value(kJWDefaultWorkflowTitleKey).toString();
    for (QAction *a : m_menu->actions())
        if (!a->isSeparator() && a->text() == title)
            return true;
    return false;
}

void JWPDFServicesController::doPDFServicesDefaultAction()
{
    if (!m_printInfo)
        return;
    if (!defaultWorkflowExists()) {
        doSaveAsPDF();
        return;
    }
    const QVariantMap pref = RXBCopyDictionaryPrintingPref(kJWDefaultWorkflowDictPref).toMap();
    // A missing or non-numeric entry becomes 0; the test on type and format below decides whether
    // the result is usable.
    const auto type = uint16_t(pref.value(kJWDefaultWorkflowDestTypeKey).toUInt());
    QString format = pref.value(kJWDefaultWorkflowDestFormatKey).toString();
    QUrl url;
    if (pref.contains(kJWDefaultWorkflowPathKey))
        url = QUrl(pref.value(kJWDefaultWorkflowPathKey).toString());
    if (!url.isValid())
        url = QUrl();
    // Only the destinations the menu itself offers are taken from the stored value; anything
    // else (a damaged or foreign preference) saves as PDF rather than reaching the print path.
    const bool known = (type == kJWDestinationPreview && format == kJWDestinationFormatPDF)
                       || (type == kJWDestinationFile && (format == kJWDestinationFormatPDF || format == kJWDestinationFormatPostScript))
                       || (type == kJWDestinationProcessPDF && format == kJWDestinationFormatPDF && url.isLocalFile());
    if (!known) {
        qCWarning(lcFendrelPDF, "%s: the stored default PDF action (type %u) is none of the known ones; saving as PDF",
                  HX_METHOD, unsigned(type));
        doSaveAsPDF();
        return;
    }
    // The address is passed on only for a workflow, so a stray path stored with a file or preview
    // destination is ignored.
    m_printInfo->setDestinationInfo(type, format, type == kJWDestinationProcessPDF ? url : QUrl());
    m_printInfo->setHidesFileExtension(pref.value(kJWDefaultWorkflowHideExtKey).toBool());
    postProcessPDFAction(pref.value(kJWDefaultWorkflowTitleKey).toString());
}

// The last step of every action, so the destination must be in the print info before this is
// called. A null title means nothing to record and stops here; an empty but non-null one goes
// through.
void JWPDFServicesController::postProcessPDFAction(const QString &title)
{
    if (title.isNull() || !m_printInfo)
        return;
    m_printInfo->setDismissalAction(title);
    // The title is also put into the print settings, so that it travels with the job's settings as
    // well as with the print info.
    m_printInfo->setValueInPrintSettings(m_printInfo->dismissalAction(), kDialogDismissedByKey);
    // Keep the print info alive through the panel's print path, which may end the panel.
    const std::shared_ptr<HXPrintInfo> info = m_printInfo;
    HXNotificationCenter::defaultCenter().postNotification(kJWDoPrintNotification, info.get());
}

void JWPDFServicesController::editPDFServicesMenu(QAction *)
{
    // An editor is already open, so a second request is ignored until the first has ended.
    if (m_editor)
        return;
    auto *editor = new JWWorkflowItemsWindowController(this);
    m_editor = editor;
    QDialog *window = editor->window();
    if (!window) {
        // Reset at once and not left to deleteLater(), which acts only later; until then the test
        // above would block another try.
        m_editor = nullptr;
        editor->deleteLater();
        return;
    }
    // The sheet ends at some later time, when this controller or the editor may already be
    // destroyed, so the callback holds guarded pointers and checks each one.
    QPointer<JWPDFServicesController> self(this);
    QPointer<JWWorkflowItemsWindowController> guard(editor);
    HXSheetPresenter::beginSheet(window, m_button ? m_button->window() : nullptr, [self, guard](int) {
        if (guard)
            guard->deleteLater();
        if (self) {
            self->m_editor = nullptr;
            // The sheet's result is not looked at: the menu is rebuilt after any ending, so it
            // shows the workflows as they are now.
            self->updatePDFPopup();
        }
    });
}
