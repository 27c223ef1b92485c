/*
 * Puts the fax rows into one stack, joins their summaries and decides whether a fax may be
 * printed. The rows arrive through outlets and may be null, so the code that reaches into them
 * checks first. rowsInStackOrder gives the order on screen, and the summary follows the same
 * order. Before printing, the field in use is made to end its editing, and then the recipients and
 * the prefix are checked by their own rows.
 */
#include "JWFaxInfoController.h"

#include "JWFaxCoverPageTextViewController.h"
#include "JWFaxDialingPrefixViewController.h"
#include "JWFaxRecipientsViewController.h"
#include "JWFaxUseCoverPageViewController.h"
#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

#include <QSignalBlocker>

JWFaxInfoController::JWFaxInfoController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("faxOptionsStackView"), &m_faxOptionsStackView);
    bindOutlet(QStringLiteral("recipientsViewController"), &m_recipientsViewController);
    bindOutlet(QStringLiteral("dialingPrefixViewController"), &m_dialingPrefixViewController);
    bindOutlet(QStringLiteral("useCoverPageViewController"), &m_useCoverPageViewController);
    bindOutlet(QStringLiteral("coverPageSubjectViewController"), &m_coverPageSubjectViewController);
    bindOutlet(QStringLiteral("coverPageMessageViewController"), &m_coverPageMessageViewController);
}

JWFaxInfoController::~JWFaxInfoController() = default;

JWOptionPaneController::RowList JWFaxInfoController::rowsInStackOrder() const
{
    return {m_recipientsViewController, m_dialingPrefixViewController, m_useCoverPageViewController,
            m_coverPageSubjectViewController, m_coverPageMessageViewController};
}

QStringList JWFaxInfoController::observedKeys() const
{
    return {QStringLiteral("faxRecipientList"), QStringLiteral("faxDialingPrefix"), QStringLiteral("faxUseCoverPage"),
            QStringLiteral("faxCoverPageSubject"), QStringLiteral("faxCoverPageMessage")};
}

void JWFaxInfoController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    QList<StackEntry> entries;
    for (JWPrintOptionItemViewController *row : rowsInStackOrder())
        entries.append({row});
    stackRows(m_faxOptionsStackView, entries);
}

QString JWFaxInfoController::summaryForFaxOptions()
{
    // Starts as an empty string and not a null one, so with no lines added the result is empty but
    // not null.
    QString summary = QStringLiteral("");
    addOptionSummaryInfo(m_recipientsViewController, summary);
    addOptionSummaryInfo(m_dialingPrefixViewController, summary);
    addOptionSummaryInfo(m_useCoverPageViewController, summary);
    // The subject and message lines only while a message is stored.
    if (const auto info = printInfo(); info && !info->faxCoverPageMessage().isNull()) {
        addOptionSummaryInfo(m_coverPageSubjectViewController, summary);
        addOptionSummaryInfo(m_coverPageMessageViewController, summary);
    }
    return summary;
}

QString JWFaxInfoController::presetSummaryForFaxOptions(const QVariantMap &presetSettings)
{
    return presetSummary(presetSettings, QStringLiteral("%@"));
}

bool JWFaxInfoController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Other printers pass at once, so leftover fax entries cannot hold back an ordinary print job.
    if (!printer || !printer->isFax())
        return true;
    // Ending all editing commits the field being edited through its own end of editing. The
    // check itself stays silent: a refused entry was alerted when the user left its field.
    {
        // Losing focus would make these two fields report the end of editing, and their rows would
        // then check with an alert. Both are blocked because either may have the focus; the cover
        // page fields are not, so text still being typed there is stored. A blocker accepts a null
        // object.
        const QSignalBlocker quietRecipients(m_recipientsViewController ? m_recipientsViewController->recipientsTokenField()
                                                                         : nullptr);
        const QSignalBlocker quietPrefix(m_dialingPrefixViewController ? m_dialingPrefixViewController->dialingPrefixTextField()
                                                                        : nullptr);
        if (QWidget *v = viewIfLoaded())
            if (QWidget *focus = v->window()->focusWidget())
                focus->clearFocus();
    }
    // The block above has ended by now, so the fields can signal again during the checks. The two
    // missing-row cases differ: without the recipients row printing is refused, without the prefix
    // row it is allowed.
    if (!m_recipientsViewController || !m_recipientsViewController->validateRecipients())
        return false;
    return !m_dialingPrefixViewController || m_dialingPrefixViewController->validateDialingPrefix();
}
