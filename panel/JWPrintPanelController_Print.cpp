// How the panel ends: the Print button, the panes' approval, the stopped queue, the print
// permission, the dismissal that writes the results into the print info, Cancel, power-off, Help.
#include "JWPrintPanelController.h"

#include "JWPrintOptionController.h"
#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPresetObject.h"
#include "model/JWPaperSize.h"
#include "model/JWPresetsController.h"
#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWJobAttributes.h"
#include "platform/printing/JWManagedPrinting.h"
#include "platform/printing/JWPDFFile.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "platform/remoteview/HXRZRunLoopSemaphore.h"

#include <QAbstractButton>
#include <QGuiApplication>

using JWPrintPanelSections::Role;

void JWPrintPanelController::printButtonClicked(QObject *sender)
{
    if (!m_printInfo || m_dismissalCode >= 0)
        return;
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        button = m_printButton;
    const QString title = button ? button->text() : QString();
    m_printInfo->setDismissalAction(title);
    const auto printer = m_printInfo->currentPrinter();
    if (m_printInfo->destinationType() == kJWDestinationPrinter && printer && printer->isFax())
        m_printInfo->setDestinationInfo(kJWDestinationFax, QString(), QUrl());
    m_printInfo->setValueInPrintSettings(qlonglong(m_printInfo->pageCount()), QStringLiteral("com.zelto.print.totalPages"));
    m_printInfo->setValueInPrintSettings(title, QStringLiteral("com.zelto.print.DialogDismissedBy"));
    const QString used = m_printInfo->disclosedPrinterOptions();
    m_printInfo->setValueInPrintSettings(used.isEmpty() ? QVariant() : QVariant(used),
                                         QStringLiteral("com.zelto.print.PDEsUsed"));
    doPrint();
}

void JWPrintPanelController::doPrint()
{
    if (!m_printInfo || m_dismissalCode >= 0 || m_checkingPanes)
        return;
    m_lastUsedPresetObject = m_printInfo->presetObject();
    QPointer<JWPrintPanelController> self(this);
    m_checkingPanes = true;
    const bool allowed = canPrint();
    if (!self)
        return;
    m_checkingPanes = false;
    if (m_heldDialogDone) {
        const int64_t code = *std::exchange(m_heldDialogDone, std::nullopt);
        doDialogDone(code);
        return;
    }
    if (!allowed) {
        qCCritical(lcFendrelPanel, "Cannot Dismiss Print Panel - print option returned false from shouldAllowPrint");
        HXBeep();
        // A destination the PDF menu (or the fax) chose was for this attempt: once the user has
        // corrected the pane, Print prints.
        if (m_printInfo->destinationType() != kJWDestinationPrinter)
            m_printInfo->setDestinationInfo(kJWDestinationPrinter, QString(), QUrl());
        return;
    }
    switch (m_printInfo->destinationType()) {
    case kJWDestinationFile:
        promptUserForFile();
        return;
    case kJWDestinationPrinter:
        if (!checkForStoppedQueue())
            return; // the state check (and the stopped-queue sheet) finishes the path
        askPermissionThenFinish();
        return;
    default:
        doDialogDone(1);
        return;
    }
}

bool JWPrintPanelController::canPrint()
{
    // Hidden panes are asked too; a pane that does not apply answers YES. A pane whose answer
    // was waited for may find the panel gone or ending: nothing more is asked then.
    QPointer<JWPrintPanelController> self(this);
    const auto asks = [this, self](Role role) {
        if (!self || m_heldDialogDone)
            return false;
        JWPrintOptionController *p = pane(role);
        return !p || p->shouldAllowPrint();
    };
    bool allowed = asks(Role::PrinterOptions) && asks(Role::StandardOptions) &&
                   (!self || !m_appOptions || m_appOptions->shouldAllowPrint());
    for (Role role : {Role::PageAttributes, Role::MediaQuality, Role::Layout, Role::PaperHandling, Role::Watermark,
                      Role::OptionalJobSecurity, Role::FinishingOptions, Role::Fax, Role::VendorPrinterOptions}) {
        if (!allowed)
            break;
        allowed = asks(role);
    }
    if (!allowed)
        qCDebug(lcFendrelPanel, "canPrint returning false");
    return allowed;
}

// The queue's state is asked afresh on a worker (a scheduler may be slow or hung); the panel
// stays live meanwhile and goes on when the answer comes. A second Print meanwhile is ignored.
bool JWPrintPanelController::checkForStoppedQueue()
{
    const auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    if (!printer || !printer->jwPrinter())
        return true;
    if (m_checkingStoppedQueue)
        return false;
    m_checkingStoppedQueue = true;
    QPointer<JWPrintPanelController> self(this);
    JWPrinterCopyStateAsync(printer->jwPrinter(), this, [self, printer](JWStatus status, const QVariantMap &state) {
        if (!self)
            return;
        self->m_checkingStoppedQueue = false;
        if (self->m_dismissalCode >= 0 || !self->m_printInfo || self->m_printInfo->currentPrinter() != printer)
            return;
        const bool stopped = status == kJWNoErr &&
                             state.value(QStringLiteral("printer-state")).toInt() == 5; // IPP "stopped"
        if (stopped)
            self->showStoppedQueueSheet(printer);
        else
            self->askPermissionThenFinish();
    });
    return false;
}

void JWPrintPanelController::showStoppedQueueSheet(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    HXAlert alert;
    alert.style = HXAlert::Style::Warning;
    alert.addButtonWithTitle(jwGetLocalizedString(QStringLiteral("Resume")));
    alert.addButtonWithTitle(jwGetLocalizedString(QStringLiteral("Add to Printer")));
    alert.addButtonWithTitle(jwGetLocalizedString(QStringLiteral("Cancel")));
    alert.messageText = jwGetLocalizedString(
        QStringLiteral("Printing of jobs for this printer is stopped. Do you want to continue and resume the printing of jobs?"));
    alert.informativeText = QStringLiteral("%1").arg(jwGetLocalizedString(QStringLiteral(
        "If you do not want to resume the printing of jobs, you may add this job to the printer for later printing. "
        "If you select Resume and the printing of jobs cannot be resumed, this job will automatically be added to the printer.")));
    QPointer<JWPrintPanelController> self(this);
    // The printer and print info stay alive for the whole sheet, whatever the panel does meanwhile.
    const auto info = m_printInfo;
    HXAlertPresenter::beginSheet(alert, window(), [self, printer, info](int response) {
        if (!self)
            return;
        if (response == HXAlertFirstButtonReturn) {
            // Whether the queue resumed is not asked: the job is added to it either way.
            printer->resumePrinterQueue([self, printer](JWStatus) {
                if (self)
                    self->askPermissionThenFinish();
            });
        } else if (response == HXAlertSecondButtonReturn) {
            self->askPermissionThenFinish();
        }
    });
}

// The current printer's print permission; granted, the panel finishes with 1.
void JWPrintPanelController::askPermissionThenFinish()
{
    const auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    if (!printer) {
        doDialogDone(1);
        return;
    }
    QPointer<JWPrintPanelController> self(this);
    printer->permissionToPrint([self, printer](bool granted) {
        if (self && granted)
            self->doDialogDone(1);
    });
}

QString JWPrintPanelController::defaultFileName()
{
    QString name = m_printInfo ? m_printInfo->jobName() : QString();
    if (name.isEmpty()) {
        if (m_sheetParent)
            name = m_sheetParent->window()->windowTitle();
        else
            qCDebug(lcFendrelPanel, "%s: can't get self.window.sheetParent for %s", HX_METHOD,
                    qPrintable(QGuiApplication::applicationDisplayName()));
    }
    if (name.isEmpty()) {
        qCDebug(lcFendrelPanel, "%s(): %s", HX_METHOD, "!jobName, now using origPrintInfo.jobName");
        const QString original = m_origPrintInfo ? m_origPrintInfo->jobName() : QString();
        name = original.isNull() ? jwGetLocalizedString(QStringLiteral("Untitled")) : original;
    }
    if (name.endsWith(QStringLiteral(".pdf")))
        name.chop(4);
    // The name becomes one file in the chosen folder: a separator would point elsewhere.
    for (QChar &c : name) {
        if (c == u'/')
            c = u'-';
        else if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return name;
}

void JWPrintPanelController::doDialogDone(int64_t code)
{
    if (m_dismissalCode >= 0 || !m_printInfo)
        return;
    if (m_checkingPanes) {
        m_heldDialogDone = code; // ends once the print check's frame has returned
        // A pane waiting on a remote panel's answer stops asking.
        if (QObject *vendor = pane(Role::VendorPrinterOptions))
            QMetaObject::invokeMethod(vendor, "printCheckCancelled");
        return;
    }
    if (HXRZRunLoopSemaphore::waitsInProgress() > 0) {
        // The user's input is handled while a pane waits for a service, in a frame above the
        // waiting one: the application may free the panel once it ends, so it ends after that.
        const bool armed = m_heldDialogDone.has_value();
        m_heldDialogDone = code;
        if (!armed) {
            QPointer<JWPrintPanelController> self(this);
            HXRZRunLoopSemaphore::whenNoWaitsInProgress(this, [self] {
                if (self && self->m_heldDialogDone && !self->m_checkingPanes)
                    self->doDialogDone(*std::exchange(self->m_heldDialogDone, std::nullopt));
            });
        }
        return;
    }
    m_dismissalCode = code;
    QPointer<JWPrintPanelController> self(this);
    const auto info = m_printInfo; // the print info outlives everything below

    HXNotificationCenter::defaultCenter().postNotification(kJWPrintPanelIsGoingAwayNotification);
    JWPrintPanelSections::invokeWithBool(pane(Role::VendorPrinterOptions), "printWindowWillClose", code != 1);
    if (m_callbacks) {
        m_callbacks->set_numberofpagescallback(nullptr);
        m_callbacks->set_thumbnailcallback(nullptr);
    }
    if (code != 1)
        info->setDestinationInfo(kJWDestinationPrinter, QString(), QUrl());
    else
        finishPrintInfo(code);

    endWindow(code);
    if (!self)
        return;
    stopObserving();
    info->cleanPrintInfoDictionary();
    Q_EMIT dialogDone(int(code));
}

// What a print (code 1) writes: pages, the PDF accessory's values, the default and account
// printers, the last used settings and preset, the saved two-sided state.
void JWPrintPanelController::finishPrintInfo(int64_t)
{
    const auto info = m_printInfo;
    const QList<HXRange> ranges = info->pageRanges();
    if (ranges.size() == 1) {
        JWSetFirstPage(info->JWPrintSettings(), uint32_t(ranges.first().location + 1), false);
        JWSetLastPage(info->JWPrintSettings(), uint32_t(ranges.first().location + ranges.first().length), false);
        info->clearPageRanges();
    } else {
        JWSetFirstPage(info->JWPrintSettings(), 1, false);
        JWSetLastPage(info->JWPrintSettings(), kJWPrintSettingsLastPageAll, false);
    }

    const uint16_t destination = info->destinationType();
    const bool savedPDF = destination == kJWDestinationFile && info->destinationFormat() == kJWDestinationFormatPDF;
    if (savedPDF)
        if (auto *accessory = dynamic_cast<JWPanelSavePDFAccessory *>(m_savePDFAccessoryController.data()))
            accessory->saveValuesToPrintSettings();
    // One save's passwords and document information are that save's alone: no later
    // destination (a viewer, a workflow item, a printer) gets them.
    if (!savedPDF)
        JWPrintSettingsSetValue(info->JWPrintSettings(), kJWPDFAuxDictionaryKey, QVariant(), false);
    if (destination == kJWDestinationPrinter || destination == kJWDestinationFax)
        recordDestinationPaper(info);

    const auto printer = info->currentPrinter();
    // The generic printer is no queue: it must never become the user's default printer.
    if (destination != kJWDestinationFile && destination != kJWDestinationInvalid && printer && !printer->isGeneric()) {
        // The scheduler may be slow or gone: the default is written by a worker, never waited for.
        if (ZNWUseLastPrinterAsCurrentPrinter() && printer->jwPrinter())
            JWPrinterSetDefaultAsync(printer->jwPrinter());
        JWPrinterListController::addPrinterToNimbolt(printer);
    }

    if (auto presets = info->presetsController()) {
        presets->updateLastUsedSettingsPreset();
        presets->updateLastUsedPreset(m_lastUsedPresetObject);
    }

    if (printer && printer->isWiskel() && printer->canDuplex())
        RXBSetPrintingPref(kJWSavedDuplexStatePref, qlonglong(info->duplexMode()), kRXBUserPrefs);
    info->cleanPrintInfoDictionary();
}

// The job prints on the destination paper. The paper lives in the page format, which a job
// request does not carry: its media name goes into the print settings, a size no printer names
// as a custom media of its size in points.
void JWPrintPanelController::recordDestinationPaper(const std::shared_ptr<HXPrintInfo> &info)
{
    const auto paper = info->destinationPaperSize();
    if (!paper)
        return;
    QString name;
    JWPaperGetPPDPaperName(paper->jwPaper(), &name);
    if (name.trimmed().isEmpty())
        name = paper->paperDict().value(kJWPaperInfoPPDPaperNameKey).toString();
    name = name.trimmed();
    if (name.isEmpty() || JWMediaPWGName(name).isEmpty()) {
        double width = 0, height = 0;
        JWPaperGetWidth(paper->jwPaper(), &width);
        JWPaperGetHeight(paper->jwPaper(), &height);
        if (width <= 0 || height <= 0)
            return;
        name = QStringLiteral("Custom.%1x%2").arg(qRound(width)).arg(qRound(height));
    }
    JWPrintSettingsSetValue(info->JWPrintSettings(), QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), name,
                            false);
}

void JWPrintPanelController::endWindow(int64_t code)
{
    QDialog *dialog = qobject_cast<QDialog *>(window());
    if (!dialog)
        return;
    // A sheet is ordered out and ended with the code; a modal run stops with it. Both are the
    // dialog's done().
    dialog->hide();
    HXSheetPresenter::endSheet(dialog, int(code));
}

void JWPrintPanelController::stopObserving()
{
    m_observations.clear();
}

void JWPrintPanelController::canelButtonClicked(QObject *)
{
    if (!m_printInfo || m_dismissalCode >= 0)
        return;
    if (m_origPrintInfo) {
        m_printInfo->_setPrintSettings(m_origPrintInfo->JWPrintSettings());
        m_printInfo->_setPageFormat(m_origPrintInfo->JWPageFormat());
    }
    doDialogDone(0);
}

void JWPrintPanelController::workspaceWillPowerOff()
{
    doDialogDone(0);
}

void JWPrintPanelController::helpButtonClicked(QObject *)
{
    // The platform has no help book: the anchor is announced for a host that shows help.
    const QString anchor = m_helpAnchor.isNull() ? QStringLiteral("prtct002") : m_helpAnchor;
    qCDebug(lcFendrelPanel, "%s: help anchor %s", HX_METHOD, qPrintable(anchor));
    HXNotificationCenter::defaultCenter().postNotification(kJWHelpAnchorRequestedNotification, this,
                                                           {{QStringLiteral("anchor"), anchor}});
}
