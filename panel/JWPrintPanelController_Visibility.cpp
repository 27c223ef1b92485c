// The rules that run again and again while the panel is open: which further panes the printer
// gets, the Print button's title and state, and the preset summary of the panes.
#include "JWPrintPanelController.h"

#include "JWDisclosurePrintOptionController.h"
#include "JWPrintOptionController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

using JWPrintPanelSections::Role;

namespace {
// Shows or hides a pane of the stack by its visibility priority, its separator alike.
void setPaneShown(HXStackView *stack, JWPrintOptionController *pane, bool shown)
{
    if (!stack || !pane || !pane->viewIfLoaded())
        return;
    const int priority = shown ? HXStackView::VisibilityPriorityMustHold : HXStackView::VisibilityPriorityNotVisible;
    stack->setVisibilityPriority(priority, pane->viewIfLoaded());
    if (QWidget *separator = pane->separatorLineView())
        stack->setVisibilityPriority(priority, separator);
}
} // namespace

void JWPrintPanelController::updatePrinterOptionsList()
{
    if (!m_printInfo)
        return;
    HXStackView *stack = m_moreOptionsStackView;
    const auto printer = m_printInfo->currentPrinter();
    const bool wiskel = printer && printer->isWiskel();
    const bool fax = printer && printer->isFax();

    if (m_appOptions && m_appOptions->hasCopiesPagesPDE())
        if (JWPrintOptionController *standard = builtPane(Role::StandardOptions))
            setPaneShown(stack, standard, standard->shouldBeShown());
    // The required level (2) belongs to the printer options section.
    setPaneShown(stack, builtPane(Role::OptionalJobSecurity),
                 printer && (printer->jobAccountIDOptions() == kJWJobSecurityOptional ||
                             printer->jobPINOptions() == kJWJobSecurityOptional));
    setPaneShown(stack, builtPane(Role::PageAttributes), m_printInfo->panelOptionFlags() & kJWPanelOptionPageAttributes);
    if (m_appOptions)
        for (JWDisclosurePrintOptionController *accessory : m_appOptions->appAccessoryControllers())
            setPaneShown(stack, accessory, true);
    setPaneShown(stack, builtPane(Role::Layout), true);
    setPaneShown(stack, builtPane(Role::PaperHandling), true);
    setPaneShown(stack, builtPane(Role::MediaQuality), wiskel);
    // A pane is asked only when the printer test before it passes.
    JWPrintOptionController *p = nullptr;
    if ((p = builtPane(Role::Watermark)))
        setPaneShown(stack, p, wiskel && p->shouldBeShown());
    if ((p = builtPane(Role::FinishingOptions)))
        setPaneShown(stack, p, wiskel && p->shouldBeShown());
    if ((p = builtPane(Role::PrinterInfo)))
        setPaneShown(stack, p, p->shouldBeShown());
    if ((p = builtPane(Role::Fax)))
        setPaneShown(stack, p, fax && p->shouldBeShown());
    if ((p = builtPane(Role::VendorPrinterOptions)))
        setPaneShown(stack, p, !wiskel && p->shouldBeShown());
}

void JWPrintPanelController::updatePrintButton()
{
    if (!m_printInfo)
        return;
    const auto printer = m_printInfo->currentPrinter();
    QString title;
    bool candidate = false;
    if (m_printInfo->destinationType() == kJWDestinationFile) {
        title = QStringLiteral("Save");
        candidate = true;
    } else if (printer && printer->isFax()) {
        title = QStringLiteral("Fax");
        candidate = m_printInfo->printButtonEnabled();
    } else {
        // No printer counts as the generic one: nothing to print to.
        title = QStringLiteral("Print");
        candidate = printer && !printer->isGeneric() && !m_printInfo->pageRanges().isEmpty();
    }
    const QString set = m_printInfo->printButtonTitle();
    title = set.isEmpty() ? jwGetLocalizedString(title) : set;
    const bool enabled = candidate && m_printInfo->printButtonEnabled();
    if (m_printButton) {
        m_printButton->setTitle(title);
        m_printButton->setEnabled(enabled);
    }
}

void JWPrintPanelController::setDefaultButtonTitle(const QString &title)
{
    if (m_printInfo)
        m_printInfo->setPrintButtonTitle(title);
}

QString JWPrintPanelController::getPresetSummaryString(const QVariantMap &presetSettings)
{
    QString result = QStringLiteral(""); // empty, not null, when no pane has anything
    const QString separator = jwGetLocalizedString(QStringLiteral("\n\n"));
    // Asked whether shown or not; a nil piece is skipped, an empty one still counts.
    for (Role role : {Role::Layout, Role::MediaQuality, Role::Watermark, Role::FinishingOptions, Role::PageAttributes,
                      Role::PaperHandling, Role::StandardOptions, Role::Fax}) {
        const QString piece = JWPrintPanelSections::invokeSummary(pane(role), JWPrintPanelSections::entry(role).summaryMethod,
                                                                  presetSettings);
        if (piece.isNull())
            continue;
        if (!result.isEmpty())
            result += separator;
        result += piece;
    }
    return result;
}
