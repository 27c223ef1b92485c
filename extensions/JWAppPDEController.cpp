/*
 * Ties one plug-in panel to a collapsible pane through the wrapper the pane holds; without a
 * wrapper the summary is empty and printing is allowed. The wrapper has to be set before
 * awakeFromInterface, which embeds the panel's view and builds the first summary. After that,
 * clicks, printer changes and the print check move values between the panel and the print settings
 * through the wrapper.
 */
#include "JWAppPDEController.h"

#include "JWApplicationOptionsController.h"
#include "JWGeneralPDEPlugin.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

JWAppPDEController::JWAppPDEController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("appOptionsViewHolder"), &m_appOptionsViewHolder);
}

JWAppPDEController::~JWAppPDEController() = default;

void JWAppPDEController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWAppPDEController> self(this);
    // The weak pointer makes the callback do nothing once the pane is gone. An open pane keeps its
    // summary text here, since closing it builds the line again.
    keepObservation(printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (!self || !self->m_applicationPDEPlugin)
            return;
        self->m_applicationPDEPlugin->readValuesFromPrintSettings();
        if (!self->disclosed())
            self->setSummaryText(self->summary());
    }));
}

void JWAppPDEController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    if (!m_applicationPDEPlugin)
        return;
    m_applicationPDEPlugin->setParentPDEView(expandedView());
    if (QLabel *field = titleTextField())
        field->setText(JWApplicationPaneTitle(m_applicationPDEPlugin->title()));
    // The wrapper asks the panel for its view on the first pdeView call; a missing view or holder
    // leaves the pane's holder as it is.
    JWEmbedApplicationView(m_appOptionsViewHolder, m_applicationPDEPlugin->pdeView(), false);
    setSummaryText(summary());
}

QString JWAppPDEController::summary() const
{
    QString line;
    if (m_applicationPDEPlugin) {
        const QVariantMap info = m_applicationPDEPlugin->summaryInfo();
        for (const QVariant &entry : info.value(kJWSummaryInfoListKey).toList()) {
            const QVariantMap item = entry.toMap();
            const QString name = item.value(kJWSummaryTitleKey).toString();
            const QString text = item.value(kJWSummaryInfoKey).toString();
            if (!name.isEmpty() && !text.isEmpty())
                JWAppendToSummaryString(JWApplicationSummaryEntry(name, text), line);
        }
    }
    return line.isNull() ? QStringLiteral("") : line;
}

void JWAppPDEController::disclosureButtonClicked(QObject *sender)
{
    // The base class handles the click last, so disclosed still gives the state before it: not
    // disclosed means the pane is now opening.
    if (!disclosed()) {
        if (m_applicationPDEPlugin)
            m_applicationPDEPlugin->show();
    } else if (m_applicationPDEPlugin && m_applicationPDEPlugin->writeValuesToPrintSettings() != 0) {
        // The panel could not store its values: it stays open for the user to correct them.
        if (disclosureButton())
            disclosureButton()->setChecked(true);
        return;
    } else {
        setSummaryText(summary());
    }
    JWDisclosurePrintOptionController::disclosureButtonClicked(sender);
}

bool JWAppPDEController::shouldAllowPrint()
{
    if (!m_applicationPDEPlugin)
        return true;
    // A refused store ends the check before the panel is asked. A panel whose values were never
    // read stores nothing and goes straight to the question.
    if (m_applicationPDEPlugin->writeValuesToPrintSettings() != 0)
        return false;
    return m_applicationPDEPlugin->allowedToDismiss();
}
