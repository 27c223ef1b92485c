// The printer pop-up's ways to a printer that is not a usable queue yet: a queue made for a nearby
// printer through the queue-creation sheet, the system's add-printer tool, and its printer settings.
#include "JWPrinterSelectionController.h"

#include "JWPopUpButton.h"
#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXDispatch.h"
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
    QPointer<JWPrinterSelectionController> self(this);
    auto failed = [self] {
        // No queue, or one the printing library cannot open: the pop-up shows the printer that
        // is really current again, and the user learns why the choice did not take.
        self->updatePrinterPopupMenuOnMain();
        self->tellUser(jwGetLocalizedString(kJWAddPrinterFailedText));
    };
    if (printerID.isNull()) {
        failed();
        return;
    }
    openPrinterFromID(printerID, false, [self, printerID, failed](JWPrinter printer) {
        self->makeCurrentPrinterFromID(printerID, printer, [self, failed](bool made) {
            if (!made) {
                failed();
                return;
            }
            if (self->m_printerListController)
                self->m_printerListController->updatePrinterList();
        });
    });
}

void JWPrinterSelectionController::openPrinterFromID(const QString &printerID, bool onlyLocalQueue,
                                                     std::function<void(JWPrinter printer)> then)
{
    QPointer<JWPrinterSelectionController> self(this);
    // The queue is asked for, and its PPD fetched, on a worker: the scheduler may be slow or far.
    JWRunNetworkWork([self, printerID, onlyLocalQueue, then = std::move(then)] {
        JWPrinter printer = JWPrinterCreateFromPrinterID(printerID);
        if (printer && onlyLocalQueue && (!JWPrinterIsFavorite(printer) || JWPrinterIsRemote(printer))) {
            JWRelease(printer);
            printer = nullptr;
        }
        // The answer is the main thread's; a panel closed meanwhile lets the printer go.
        hxDispatchMain([self, printer, then] {
            JWRef<JWOpaquePrinter> held(printer);
            if (self && then)
                then(printer);
        });
    });
}

void JWPrinterSelectionController::makeCurrentPrinterFromID(const QString &printerID, JWPrinter printer,
                                                            std::function<void(bool made)> done)
{
    const std::shared_ptr<HXPrintInfo> info = printInfo();
    std::shared_ptr<HXPrinterWrapper> wrapper;
    if (printer && info) {
        wrapper = m_printerListController ? m_printerListController->printerForJWPrinter(printer) : nullptr;
        if (!wrapper)
            wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    }
    if (!wrapper) {
        qCWarning(lcFendrelPanel, "%s: cannot open the printer %s", HX_METHOD, qPrintable(printerID));
        if (done)
            done(false);
        return;
    }
    // The wrapper's own queue has its PPD fetched off the main thread before the switch (at once
    // when it is open already).
    QPointer<JWPrinterSelectionController> self(this);
    JWPrinterLoadPPDAsync(wrapper->jwPrinter(), this, [self, wrapper, done] {
        if (!self)
            return;
        if (auto current = self->printInfo())
            current->setCurrentPrinter(wrapper);
        if (done)
            done(true);
    });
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
    // Only a queue of this computer that exists now; anything else keeps the panel waiting. The
    // first such answer ends the wait: one still in flight then changes nothing.
    QPointer<JWPrinterSelectionController> self(this);
    openPrinterFromID(printerID, true, [self, printerID](JWPrinter printer) {
        if (!printer || !self->m_addPrinterToken.isActive())
            return;
        self->m_addPrinterToken.cancel();
        self->makeCurrentPrinterFromID(printerID, printer, [self](bool made) {
            if (made && self->m_printerListController)
                self->m_printerListController->updatePrinterList();
        });
    });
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
