// The printer pop-up's ways to a printer that is not a usable queue yet: a queue made for a nearby
// printer through the queue-creation sheet, the system's add-printer tool, and its printer settings.
#include "JWPrinterSelectionController.h"

#include "JWPopUpButton.h"
#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXDistributedNotificationCenter.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPrinter.h"
#include "platform/support/JWPrinterSettingsLauncher.h"

namespace {
const QString kNoAddPrinterToolText = QStringLiteral("No printer setup tool is installed.");
const QString kNoSettingsToolText = QStringLiteral("No printer settings tool is installed.");
const QString kInstallToolText = QStringLiteral(
    "Install a printer setup tool such as system-config-printer to add printers and change their settings.");
} // namespace

void JWPrinterSelectionController::startQueueCreation(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    // One sheet at a time: a second choice while one works is ignored.
    if (m_queueCreation)
        return;
    KQQueueCreationController *c = KQQueueCreationController::initWithPrinter(printer->kqPrinter(), this, this);
    if (!c) {
        // No sheet for this printer: the same end as a creation that failed.
        queueCreationCompleted(QString());
        return;
    }
    m_queueCreation = c;
    QWidget *window = view() ? view()->window() : nullptr;
    QPointer<KQQueueCreationController> guard(c);
    HXSheetPresenter::beginSheet(c->window(), window, [guard](int result) {
        if (!guard)
            return;
        guard->sheetDidEnd(result);
        if (QDialog *w = guard->window())
            w->hide();
        guard->deleteLater();
    });
    c->startQueueCreation();
}

void JWPrinterSelectionController::queueCreationCompleted(const QString &printerID)
{
    if (!printerID.isNull() && makeCurrentPrinterFromID(printerID)) {
        if (m_printerListController)
            m_printerListController->updatePrinterList();
        return;
    }
    // No queue, or one the printing library cannot open: the pop-up shows the printer that is
    // really current again, and the user learns why the choice did not take.
    updatePrinterPopupMenuOnMain();
    tellUser(jwGetLocalizedString(kJWAddPrinterFailedText));
}

bool JWPrinterSelectionController::makeCurrentPrinterFromID(const QString &printerID)
{
    const std::shared_ptr<HXPrintInfo> info = printInfo();
    JWPrinter printer = JWPrinterCreateFromPrinterID(printerID);
    if (!printer || !info) {
        JWRelease(printer);
        qCWarning(lcFendrelPanel, "%s: cannot open the printer %s", HX_METHOD, qPrintable(printerID));
        return false;
    }
    std::shared_ptr<HXPrinterWrapper> wrapper =
        m_printerListController ? m_printerListController->printerForJWPrinter(printer) : nullptr;
    if (!wrapper)
        wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    if (!wrapper)
        return false;
    info->setCurrentPrinter(wrapper);
    return true;
}

void JWPrinterSelectionController::showAddPrinter(QObject *)
{
    updatePrinterPopupMenuOnMain();
    if (JWServerLaunchPrinterBrowser(0, 0) == kJWNotFoundErr) {
        tellUser(jwGetLocalizedString(kNoAddPrinterToolText), jwGetLocalizedString(kInstallToolText));
        return;
    }
    // One registration however often the command is chosen; it ends with the first printer taken.
    if (m_addPrinterToken.isActive())
        return;
    QPointer<JWPrinterSelectionController> self(this);
    m_addPrinterToken = HXDistributedNotificationCenter::defaultCenter().addObserver(
        kJWAddPrinterTerminateNotification, [self](const HXDistributedNotification &n) {
            if (self)
                self->printerAddedNotification(n.object);
        });
}

void JWPrinterSelectionController::printerAddedNotification(const QString &printerID)
{
    if (printerID.isEmpty() || !m_addPrinterToken.isActive())
        return;
    // Only a queue of this computer that exists now; anything else keeps the panel waiting.
    JWPrinter printer = JWPrinterCreateFromPrinterID(printerID);
    const bool local = printer && JWPrinterIsFavorite(printer) && !JWPrinterIsRemote(printer);
    JWRelease(printer);
    if (!local)
        return;
    m_addPrinterToken.cancel();
    if (makeCurrentPrinterFromID(printerID) && m_printerListController)
        m_printerListController->updatePrinterList();
}

void JWPrinterSelectionController::showPrinterScannerPreferences(QObject *)
{
    updatePrinterPopupMenuOnMain();
    if (RXBLaunchSpoolery(1, nullptr, nullptr) == kJWNotFoundErr)
        tellUser(jwGetLocalizedString(kNoSettingsToolText), jwGetLocalizedString(kInstallToolText));
}

void JWPrinterSelectionController::tellUser(const QString &message, const QString &informative)
{
    QWidget *window = view() ? view()->window() : nullptr;
    ShowAlert(window, message, informative, {});
}
