/*
 * Connects each vendor panel's row in the print dialog to the modal sheet that hosts the panel's
 * controls. A row shows the panel's title and summary, and its button asks the owning pane to open
 * the sheet. The sheet holds one current panel and works on a shared print info: OK has the panel
 * write its values and ends with code 1, while Cancel ends with 0 and puts back a copy of the
 * print info. That copy has to be taken before the panel can change anything, or Cancel has
 * nothing to return to. Calls into a panel may handle user input while they wait, so state is
 * checked again after them.
 */
#include "JWVendorPrinterOptionsWindowController.h"

#include "JWBasePDEPlugin.h"
#include "JWVendorPrinterOptionsController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"

#include <QVBoxLayout>

const QString kJWPrinterOptionsHelpAnchor = QStringLiteral("prtct002");

namespace {
QString vendorString(const char *english)
{
    // The text is read as UTF-8 because one of the keys, the row button's, ends in a non-ASCII
    // ellipsis.
    return jwGetLocalizedString(QString::fromUtf8(english), QStringLiteral("VendorPrinterOptions"));
}
} // namespace

// ---- JWVendorPrintOption

JWVendorPrintOption::JWVendorPrintOption(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("showVendorPDEButton"), &m_showVendorPDEButton);
}

JWVendorPrintOption::~JWVendorPrintOption() = default;

JWVendorPrinterOptionsController *JWVendorPrintOption::vendorPrinterOptionsController() const
{
    // Gives null when the pane is unset or of another class; the button handler then does nothing.
    return qobject_cast<JWVendorPrinterOptionsController *>(m_pane.data());
}

// An empty map gives no value, so the caller leaves the summary label as it is; a map without
// usable entries gives an empty string, which clears the label. An entry with title "Tray" and
// info "2" adds "Tray:2", and one with only the title adds "Tray:".
std::optional<QString> JWVendorPrintOption::summaryText(const QVariantMap &summary)
{
    if (summary.isEmpty())
        return std::nullopt;
    QString text;
    for (const QVariant &entry : summary.value(kJWSummaryInfoListKey).toList()) {
        const QVariantMap item = entry.toMap();
        // A group title carries neither a title nor a text of its own: it adds nothing.
        if (!item.contains(kJWSummaryTitleKey) && !item.contains(kJWSummaryInfoKey))
            continue;
        JWAppendToSummaryString(QStringLiteral("%1:%2").arg(item.value(kJWSummaryTitleKey).toString(),
                                                            item.value(kJWSummaryInfoKey).toString()),
                                text);
    }
    return text;
}

void JWVendorPrintOption::setPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &plugin, JWVendorPrinterOptionsController *pane)
{
    // Stored even when null, so a row without a plugin keeps its old texts but its button no
    // longer opens anything.
    m_printOptionPDEPlugin = plugin;
    m_pane = pane;
    if (!plugin)
        return;
    if (QLabel *title = titleTextField())
        title->setText(plugin->title());
    if (const std::optional<QString> summary = summaryText(plugin->summaryInfo()))
        if (QLabel *field = summaryTextField())
            field->setText(*summary);
    if (m_showVendorPDEButton) {
        m_showVendorPDEButton->setText(vendorString("Options\u2026"));
        // Drops the connection of an earlier call; without this, a row given a plugin twice would
        // open the sheet twice per click.
        m_showVendorPDEButton->disconnect(this);
        QObject::connect(m_showVendorPDEButton, &QAbstractButton::clicked, this, [this] { showVendorPrinterOptions(); });
    }
}

void JWVendorPrintOption::showVendorPrinterOptions(QObject *)
{
    JWVendorPrinterOptionsController *pane = vendorPrinterOptionsController();
    if (!pane || !m_printOptionPDEPlugin)
        return;
    QWidget *row = viewIfLoaded();
    pane->showPrintOptionPDEPlugin(m_printOptionPDEPlugin, row ? row->window() : nullptr);
}

// ---- JWVendorPrinterOptionsWindowController

JWVendorPrinterOptionsWindowController::JWVendorPrinterOptionsWindowController(const std::shared_ptr<HXPrintInfo> &printInfo)
    : HXWindowController(new QDialog), m_printInfo(printInfo)
{
}

JWVendorPrinterOptionsWindowController::~JWVendorPrinterOptionsWindowController()
{
    // Reset before the panel is hidden, so that a printer change arriving during the hide does not
    // call into a half-destroyed controller.
    m_printerObservation = {};
    if (m_currentPDEPlugin)
        m_currentPDEPlugin->hide(true);
}

QDialog *JWVendorPrinterOptionsWindowController::dialog() const
{
    return qobject_cast<QDialog *>(window());
}

void JWVendorPrinterOptionsWindowController::windowDidLoad()
{
    // Set only once the interface has loaded, so a repeated call does nothing while a call after a
    // failed load tries again.
    if (m_content)
        return;
    auto *content = new HXViewController;
    content->initWithInterfaceName(QStringLiteral("ui/JWVendorPrinterOptionsWindow"), FendrelBundle());
    if (!content->view()) {
        delete content;
        return;
    }
    m_content = content;
    setContentViewController(content);
    m_parentForPrintOptionViews = content->view()->findChild<QWidget *>(QStringLiteral("parentForPrintOptionViews"));
    m_titleTextField = content->view()->findChild<QLabel *>(QStringLiteral("titleTextField"));
    if (m_titleTextField)
        m_titleTextField->setText(vendorString("Printer Options"));
    struct Button {
        const char *name, *english; // no English: the button shows a symbol
        void (JWVendorPrinterOptionsWindowController::*action)(QObject *);
    };
    const Button buttons[] = {
        {"okayButton", "OK", &JWVendorPrinterOptionsWindowController::okayButtonClicked},
        {"cancelButton", "Cancel", &JWVendorPrinterOptionsWindowController::cancelButtonClicked},
        {"helpButton", nullptr, &JWVendorPrinterOptionsWindowController::helpButtonClicked},
    };
    // Buttons are found by object name, and one missing from the interface is skipped. The lambda
    // copies the table entry, since the table is gone when this method returns.
    for (const Button &b : buttons)
        if (auto *button = content->view()->findChild<QAbstractButton *>(QString::fromLatin1(b.name))) {
            if (b.english)
                button->setText(vendorString(b.english));
            QObject::connect(button, &QAbstractButton::clicked, this, [this, b, button] { (this->*b.action)(button); });
        }
    if (QDialog *d = dialog())
        d->setWindowTitle(vendorString("Printer Options"));

    // The printer the sheet was loaded for, kept as the baseline that printerDidChange() compares
    // against.
    m_printerWrapper = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    if (m_printInfo) {
        QPointer<JWVendorPrinterOptionsWindowController> self(this);
        m_printerObservation = m_printInfo->observe(QStringLiteral("currentPrinter"), [self] {
            if (self)
                self->printerDidChange();
        });
    }
}

void JWVendorPrinterOptionsWindowController::setCurrentPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &chosen)
{
    // A remote panel's answers are waited for with the user's input handled: the caller's
    // reference, this sheet and the choice may all change meanwhile.
    const std::shared_ptr<JWBasePDEPlugin> plugin = chosen;
    QPointer<JWVendorPrinterOptionsWindowController> self(this);
    // The new choice is stored before the old panel is hidden, so a nested call during the hide
    // already sees it and can replace it.
    if (const auto previous = std::exchange(m_currentPDEPlugin, plugin))
        previous->hide(true);
    // Stops if the hide destroyed this sheet or let another choice win. A plugin without a view
    // stays current but is neither read nor shown.
    if (!self || m_currentPDEPlugin != plugin || !plugin || !plugin->pdeView())
        return;
    // Values are read before showing, so the panel appears with the current settings; the wait may
    // again change the choice, hence the second check.
    plugin->readValuesFromPrintSettings();
    if (self && m_currentPDEPlugin == plugin)
        plugin->show();
}

int32_t JWVendorPrinterOptionsWindowController::writeAllPDEValuesToPrintSettings()
{
    const auto plugin = m_currentPDEPlugin; // kept for the whole write, whatever happens meanwhile
    // No panel counts as success: 0 lets OK go on to close the sheet.
    return plugin ? plugin->writeValuesToPrintSettings() : 0;
}

void JWVendorPrinterOptionsWindowController::takeSnapshot()
{
    m_snapshot = m_printInfo ? m_printInfo->copy() : nullptr;
}

void JWVendorPrinterOptionsWindowController::beginSheet(QWidget *printPanel)
{
    QDialog *d = dialog();
    if (!d)
        return;
    // Set before the sheet starts, so that an ending reported during the call below is not
    // overwritten afterwards.
    m_shown = true;
    QPointer<JWVendorPrinterOptionsWindowController> self(this);
    HXSheetPresenter::beginSheet(d, printPanel, [self](int) {
        // The ending does nothing more on the print panel's side.
        if (self)
            self->m_shown = false;
    });
}

void JWVendorPrinterOptionsWindowController::endSheet(int code)
{
    // Only a sheet still marked as shown is ended, so a second call, such as closeWindow() after a
    // printer change, has no effect.
    if (QDialog *d = dialog(); d && m_shown)
        HXSheetPresenter::endSheet(d, code);
    m_shown = false;
}

void JWVendorPrinterOptionsWindowController::closeWindow()
{
    endSheet(0);
}

void JWVendorPrinterOptionsWindowController::okayButtonClicked(QObject *)
{
    // The write can handle user input while it waits, so a second click on OK may arrive here and
    // must not start another write.
    if (m_writing)
        return;
    m_writing = true;
    m_cancelledWhileWriting = false;
    QPointer<JWVendorPrinterOptionsWindowController> self(this);
    const int32_t status = writeAllPDEValuesToPrintSettings();
    if (!self)
        return;
    m_writing = false;
    // Example: OK starts a write, Cancel arrives during it, ends the sheet with 0 and restores;
    // the write then finishes and may have stored values, so the copy is applied a second time and
    // code 1 is never sent.
    if (m_cancelledWhileWriting) {
        restoreSnapshot(); // what the write brought after Cancel is undone too
        return;
    }
    if (status != 0)
        return; // the panel keeps the sheet open for the user to correct its values
    if (m_printInfo)
        m_printInfo->updateFromJWPrintSettings();
    endSheet(1);
}

void JWVendorPrinterOptionsWindowController::cancelButtonClicked(QObject *)
{
    // The running write cannot be stopped from here; the flag tells okayButtonClicked() to restore
    // once more when it returns.
    if (m_writing)
        m_cancelledWhileWriting = true;
    endSheet(0);
    restoreSnapshot();
}

void JWVendorPrinterOptionsWindowController::restoreSnapshot()
{
    // Every change since the sheet opened, by the panel or elsewhere, is undone from the copy
    // taken then; nothing is read from or written to the preset store.
    if (!m_printInfo || !m_snapshot)
        return;
    // Settings and page format are both replaced before either update runs, so the updates never
    // work from a mix of old and new. The snapshot is kept, which allows the second restore after
    // an interrupted write.
    m_printInfo->_setPrintSettings(m_snapshot->JWPrintSettings());
    m_printInfo->_setPageFormat(m_snapshot->JWPageFormat());
    m_printInfo->updateFromJWPrintSettings();
    m_printInfo->updateFromJWPageFormat();
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, m_printInfo.get());
}

void JWVendorPrinterOptionsWindowController::helpButtonClicked(QObject *)
{
    // The panel gets the first chance to show its own help; the general anchor is requested only
    // if there is no panel or it reports false.
    if (m_currentPDEPlugin && m_currentPDEPlugin->showPDEPanelHelp())
        return;
    qCDebug(lcFendrelExtensions, "Didn't show vendor help - showing kPrintingHelpAnchor");
    HXNotificationCenter::defaultCenter().postNotification(kJWHelpAnchorRequestedNotification, this,
                                                           {{QStringLiteral("anchor"), kJWPrinterOptionsHelpAnchor}});
}

void JWVendorPrinterOptionsWindowController::printerDidChange()
{
    const auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    // With two printers their identity is compared, so a new wrapper for the same printer keeps
    // the sheet open. If either is null, the pointers are compared: null to null is no change,
    // null to a printer ends the sheet.
    const bool same = printer && m_printerWrapper ? printer->isEqualToJWPrinter(m_printerWrapper->jwPrinter())
                                                  : printer == m_printerWrapper;
    if (!same)
        endSheet(0);
}
