#include "JWFaxInfoController.h"

#include "JWFaxCoverPageTextViewController.h"
#include "JWFaxDialingPrefixViewController.h"
#include "JWFaxRecipientsViewController.h"
#include "JWFaxUseCoverPageViewController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

#include <QSignalBlocker>
#include <QApplication>

JWFaxInfoController::JWFaxInfoController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("faxOptionsStackView"), &m_faxOptionsStackView);
    bindOutlet(QStringLiteral("recipientsViewController"), &m_recipientsViewController);
    bindOutlet(QStringLiteral("dialingPrefixViewController"), &m_dialingPrefixViewController);
    bindOutlet(QStringLiteral("useCoverPageViewController"), &m_useCoverPageViewController);
    bindOutlet(QStringLiteral("coverPageSubjectViewController"), &m_coverPageSubjectViewController);
    bindOutlet(QStringLiteral("coverPageMessageViewController"), &m_coverPageMessageViewController);
}

JWFaxInfoController::~JWFaxInfoController() = default;

QList<JWPrintOptionController *> JWFaxInfoController::rows() const
{
    return {m_recipientsViewController, m_dialingPrefixViewController, m_useCoverPageViewController,
            m_coverPageSubjectViewController, m_coverPageMessageViewController};
}

void JWFaxInfoController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    JWLocalizeViewTexts(viewIfLoaded());
    HXStackView *stack = m_faxOptionsStackView;
    if (!stack)
        return;
    AddThinSpacerView(stack);
    bool first = true;
    for (JWPrintOptionController *row : rows()) {
        if (!row || !row->view())
            continue;
        if (!first)
            AddSeparatorLineView(stack, 0.0);
        first = false;
        stack->addArrangedSubview(row->view());
    }
    AddThinSpacerView(stack);
}

void JWFaxInfoController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    for (JWPrintOptionController *row : rows())
        if (row)
            row->setPrintInfo(printInfo);
    QPointer<JWFaxInfoController> self(this);
    for (const char *key : {"faxRecipientList", "faxDialingPrefix", "faxUseCoverPage", "faxCoverPageSubject",
                            "faxCoverPageMessage"})
        m_tokens.push_back(printInfo->observe(QString::fromLatin1(key), [self] {
            if (self)
                self->doUpdate();
        }));
    doUpdate();
}

void JWFaxInfoController::doUpdate()
{
    setSummaryText(summaryForFaxOptions());
}

QString JWFaxInfoController::summaryForFaxOptions()
{
    QString summary = QStringLiteral("");
    const auto info = printInfo();
    if (m_recipientsViewController)
        JWAppendToSummaryString(m_recipientsViewController->summary(), summary);
    if (m_dialingPrefixViewController)
        JWAppendToSummaryString(m_dialingPrefixViewController->summary(), summary);
    if (m_useCoverPageViewController)
        JWAppendToSummaryString(m_useCoverPageViewController->summary(), summary);
    // The subject and message lines only while a message is stored.
    if (info && !info->faxCoverPageMessage().isNull()) {
        if (m_coverPageSubjectViewController)
            JWAppendToSummaryString(m_coverPageSubjectViewController->summary(), summary);
        if (m_coverPageMessageViewController)
            JWAppendToSummaryString(m_coverPageMessageViewController->summary(), summary);
    }
    return summary;
}

QString JWFaxInfoController::presetSummaryForFaxOptions(const QVariantMap &presetSettings)
{
    QString summary;
    if (m_recipientsViewController) {
        m_recipientsViewController->setPresetDict(presetSettings);
        JWAppendToSummaryString(m_recipientsViewController->summaryForPreset(), summary);
    }
    if (m_dialingPrefixViewController) {
        m_dialingPrefixViewController->setPresetDict(presetSettings);
        JWAppendToSummaryString(m_dialingPrefixViewController->summaryForPreset(), summary);
    }
    for (JWFaxCoverPageTextViewController *row :
         {static_cast<JWFaxCoverPageTextViewController *>(m_coverPageSubjectViewController.data()),
          static_cast<JWFaxCoverPageTextViewController *>(m_coverPageMessageViewController.data())}) {
        if (!row)
            continue;
        row->setPresetDict(presetSettings);
        JWAppendToSummaryString(row->summaryForPreset(), summary);
    }
    return summary.isEmpty() ? QString() : summary;
}

bool JWFaxInfoController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer || !printer->isFax())
        return true;
    // Ending all editing commits the field being edited through its own end of editing. The
    // check itself stays silent: a refused entry was alerted when the user left its field.
    {
        const QSignalBlocker quietRecipients(m_recipientsViewController ? m_recipientsViewController->recipientsTokenField()
                                                                         : nullptr);
        const QSignalBlocker quietPrefix(m_dialingPrefixViewController ? m_dialingPrefixViewController->dialingPrefixTextField()
                                                                        : nullptr);
        if (QWidget *v = viewIfLoaded())
            if (QWidget *focus = v->window()->focusWidget())
                focus->clearFocus();
    }
    if (!m_recipientsViewController || !m_recipientsViewController->validateRecipients())
        return false;
    return !m_dialingPrefixViewController || m_dialingPrefixViewController->validateDialingPrefix();
}
