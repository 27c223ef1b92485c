/*
 * Shows the account ID and PIN rows that the current printer requires, words the warning to match,
 * and answers whether printing may go ahead. Both rows are stacked once when the interface loads;
 * after that updateJobSecurityViews() only shows or hides them. The required levels are read from
 * the printer at each call and not stored here, so a printer switch leaves no old level behind.
 */
#include "JWRequiredJobSecurityController.h"

#include "JWOptionPaneController.h"
#include "JWOptionalJobSecurityController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

namespace {
// The panes' stacking of rows that come and go, for this row that stacks rows of its own.
struct RowStacking : JWOptionPaneController {
    using JWOptionPaneController::showRowsWithSeparatorsAfter;
    using JWOptionPaneController::stackRowsWithSeparatorsAfter;
};
} // namespace

JWRequiredJobSecurityController::JWRequiredJobSecurityController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("requiredJobSecurityView"), &m_requiredJobSecurityView);
    bindOutlet(QStringLiteral("requiredJobSecurityStackView"), &m_requiredJobSecurityStackView);
    bindOutlet(QStringLiteral("jobAccountIDViewController"), &m_jobAccountIDViewController);
    bindOutlet(QStringLiteral("jobPINViewController"), &m_jobPINViewController);
    bindOutlet(QStringLiteral("warningLabel"), &m_warningLabel);
}

JWRequiredJobSecurityController::~JWRequiredJobSecurityController() = default;

QStringList JWRequiredJobSecurityController::observedPrinterKeys() const
{
    return {QStringLiteral("jobAccountIDOptions"), QStringLiteral("jobPINOptions")};
}

void JWRequiredJobSecurityController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // Both rows go in whatever the printer requires, account ID first; which of them is visible is
    // settled in updateJobSecurityViews().
    RowStacking::stackRowsWithSeparatorsAfter(m_requiredJobSecurityStackView,
                                              {m_jobAccountIDViewController, m_jobPINViewController}, false);
}

void JWRequiredJobSecurityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The nested rows are handed the same print info as this row. A null one goes to the base
    // class only, and the nested rows keep what they had.
    JWOptionRowController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    if (m_jobAccountIDViewController)
        m_jobAccountIDViewController->setPrintInfo(printInfo);
    if (m_jobPINViewController)
        m_jobPINViewController->setPrintInfo(printInfo);
}

void JWRequiredJobSecurityController::updateJobSecurityViews()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Compared for equality, so a row at any other level stays hidden here. Without a printer both
    // flags are false.
    const bool account = printer && printer->jobAccountIDOptions() == kJWJobSecurityRequired;
    const bool pin = printer && printer->jobPINOptions() == kJWJobSecurityRequired;
    RowStacking::showRowsWithSeparatorsAfter(m_requiredJobSecurityStackView,
                                             {{m_jobAccountIDViewController, account}, {m_jobPINViewController, pin}});
    if (!m_warningLabel)
        return;
    // The last text is also set when neither is required; shouldBeShown() is false in that case.
    const char *warning = account && pin ? "This printer requires both an account ID and a PIN to print."
                          : account      ? "This printer requires an account ID to print."
                                         : "This printer requires a PIN to print.";
    m_warningLabel->setText(text(QString::fromUtf8(warning)));
}

// Must test the same levels as updateJobSecurityViews(), or the row could appear with no row
// inside it.
bool JWRequiredJobSecurityController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer && (printer->jobAccountIDOptions() == kJWJobSecurityRequired ||
                       printer->jobPINOptions() == kJWJobSecurityRequired);
}

bool JWRequiredJobSecurityController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Without a printer there is no level to meet, so this row does not hold printing back.
    if (!printer)
        return true;
    return JWJobSecurityRowsAllowPrint(m_jobAccountIDViewController, printer->jobAccountIDOptions(),
                                       m_jobPINViewController, printer->jobPINOptions(), kJWJobSecurityRequired);
}
