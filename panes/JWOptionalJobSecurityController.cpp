/*
 * Runs a pane with an account ID row and a PIN row, each offered when the current printer reports
 * its option at kJWJobSecurityOptional. The same test picks the rows to show, the lines that enter
 * the summary and the rows asked before printing. setPrintInfo and a change of "currentPrinter"
 * both read the PIN length again and show or hide the rows. The levels themselves are not stored
 * but read from the printer at each use.
 */
#include "JWOptionalJobSecurityController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

JWOptionalJobSecurityController::JWOptionalJobSecurityController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("optionalJobSecurityView"), &m_optionalJobSecurityView);
    bindOutlet(QStringLiteral("optionalJobSecurityStackView"), &m_optionalJobSecurityStackView);
    bindOutlet(QStringLiteral("jobAccountIDViewController"), &m_jobAccountIDViewController);
    bindOutlet(QStringLiteral("jobPINViewController"), &m_jobPINViewController);
}

JWOptionalJobSecurityController::~JWOptionalJobSecurityController() = default;

QStringList JWOptionalJobSecurityController::observedKeys() const
{
    return {QStringLiteral("currentPrinter"), QStringLiteral("jobAccountID"), QStringLiteral("jobPIN")};
}

QStringList JWOptionalJobSecurityController::observedPrinterKeys() const
{
    return {QStringLiteral("jobAccountIDOptions"), QStringLiteral("jobPINOptions")};
}

void JWOptionalJobSecurityController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    stackRowsWithSeparatorsAfter(m_optionalJobSecurityStackView, rowsInStackOrder());
    // With no print info there is no printer, so this writes the text for "None".
    setSummaryText(summaryForOptions());
}

void JWOptionalJobSecurityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The base goes first because updateJobSecurityViews reads the print info back through
    // printInfo().
    JWOptionPaneController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    observePrinterKeys();
    const auto printer = printInfo->currentPrinter();
    m_jobPINLength = printer ? printer->jobPINLength() : 0;
    updateJobSecurityViews();
}

void JWOptionalJobSecurityController::observeValueForKeyPath(const QString &key)
{
    if (key == QLatin1String("currentPrinter")) {
        // observedPrinter() may still be the previous printer at this point, so the new one is
        // taken from the print info.
        const auto info = printInfo();
        const auto printer = info ? info->currentPrinter() : nullptr;
        m_jobPINLength = printer ? printer->jobPINLength() : 0;
        updateJobSecurityViews();
    }
    doUpdate();
}

QString JWOptionalJobSecurityController::summaryForOptions()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    QString a, p;
    if (printer && m_jobAccountIDViewController && printer->jobAccountIDOptions() == kJWJobSecurityOptional)
        a = m_jobAccountIDViewController->summary();
    if (printer && m_jobPINViewController && printer->jobPINOptions() == kJWJobSecurityOptional)
        p = m_jobPINViewController->summary();
    QString result = a;
    // The separator needs a line on both sides: lines "A" and "B" give "A • B", "A" alone stays
    // "A", and two empty lines end as "None".
    if (!a.isEmpty() && !p.isEmpty())
        result += text(QStringLiteral(" • "));
    result += p;
    return result.isEmpty() ? text(QStringLiteral("None")) : result;
}

void JWOptionalJobSecurityController::updateJobSecurityViews()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Without a printer both flags are false and both rows hide. If only the PIN is optional, its
    // row is the last one shown, so the line under it is hidden too.
    showRowsWithSeparatorsAfter(
        m_optionalJobSecurityStackView,
        {{m_jobAccountIDViewController, printer && printer->jobAccountIDOptions() == kJWJobSecurityOptional},
         {m_jobPINViewController, printer && printer->jobPINOptions() == kJWJobSecurityOptional}});
}

bool JWOptionalJobSecurityController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // No printer means no level to compare, so printing is allowed and neither row is asked.
    if (!printer)
        return true;
    return JWJobSecurityRowsAllowPrint(m_jobAccountIDViewController, printer->jobAccountIDOptions(),
                                       m_jobPINViewController, printer->jobPINOptions(), kJWJobSecurityOptional);
}

bool JWJobSecurityRowsAllowPrint(JWPrintOptionController *accountRow, int64_t accountLevel,
                                 JWPrintOptionController *pinRow, int64_t pinLevel, int64_t level)
{
    // The order of the tests matters: a row at another level counts as allowing before its
    // shouldAllowPrint can run, and so does a missing row.
    const bool account = accountLevel != level || !accountRow || accountRow->shouldAllowPrint();
    const bool pin = pinLevel != level || !pinRow || pinRow->shouldAllowPrint();
    // Both answers are worked out before they are joined. If the account row refuses, the PIN row
    // has still been asked; joining the two calls directly with && would skip it.
    return account && pin;
}
