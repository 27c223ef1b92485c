#include "JWOptionalJobSecurityController.h"

#include "JWJobAccountIDViewController.h"
#include "JWJobPinViewController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

JWOptionalJobSecurityController::JWOptionalJobSecurityController(QObject *parent)
    : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("optionalJobSecurityView"), &m_optionalJobSecurityView);
    bindOutlet(QStringLiteral("optionalJobSecurityStackView"), &m_optionalJobSecurityStackView);
    bindOutlet(QStringLiteral("jobAccountIDViewController"), &m_jobAccountIDViewController);
    bindOutlet(QStringLiteral("jobPINViewController"), &m_jobPINViewController);
}

JWOptionalJobSecurityController::~JWOptionalJobSecurityController() = default;

void JWOptionalJobSecurityController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    JWLocalizeViewTexts(viewIfLoaded());
    JWJobSecurityRows::stack(m_optionalJobSecurityStackView, m_jobAccountIDViewController, m_jobPINViewController, true);
    setSummaryText(summaryForOptions());
}

void JWOptionalJobSecurityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    if (m_jobAccountIDViewController)
        m_jobAccountIDViewController->setPrintInfo(printInfo);
    if (m_jobPINViewController)
        m_jobPINViewController->setPrintInfo(printInfo);
    QPointer<JWOptionalJobSecurityController> self(this);
    for (const QString &key : {QStringLiteral("currentPrinter"), QStringLiteral("jobAccountID"), QStringLiteral("jobPIN")})
        m_tokens.push_back(printInfo->observe(key, [self, key] {
            if (self)
                self->observedChange(key == QLatin1String("currentPrinter"));
        }));
    observePrinter();
    m_jobPINLength = m_observedPrinter ? m_observedPrinter->jobPINLength() : 0;
    updateJobSecurityViews();
    // What the print info came with (an application's account ID) shows in the summary at once.
    setSummaryText(summaryForOptions());
}

void JWOptionalJobSecurityController::observePrinter()
{
    m_printerTokens.clear();
    const auto info = printInfo();
    m_observedPrinter = info ? info->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWOptionalJobSecurityController> self(this);
    for (const QString &key : {QStringLiteral("jobAccountIDOptions"), QStringLiteral("jobPINOptions")})
        m_printerTokens.push_back(m_observedPrinter->observe(key, [self] {
            if (self)
                self->observedChange(false);
        }));
}

void JWOptionalJobSecurityController::observedChange(bool printerChanged)
{
    if (printerChanged) {
        observePrinter();
        m_jobPINLength = m_observedPrinter ? m_observedPrinter->jobPINLength() : 0;
        updateJobSecurityViews();
    }
    setSummaryText(summaryForOptions());
}

void JWOptionalJobSecurityController::doUpdate()
{
    setSummaryText(summaryForOptions());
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
    if (!a.isEmpty() && !p.isEmpty())
        result += JWSecurityFaxWatermarkString(QStringLiteral(" • "));
    result += p;
    return result.isEmpty() ? JWSecurityFaxWatermarkString(QStringLiteral("None")) : result;
}

void JWOptionalJobSecurityController::updateJobSecurityViews()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    JWJobSecurityRows::show(m_optionalJobSecurityStackView, m_jobAccountIDViewController, m_jobPINViewController,
                            printer && printer->jobAccountIDOptions() == kJWJobSecurityOptional,
                            printer && printer->jobPINOptions() == kJWJobSecurityOptional);
}

bool JWOptionalJobSecurityController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer)
        return true;
    return JWJobSecurityRows::allowPrint(m_jobAccountIDViewController, printer->jobAccountIDOptions(),
                                         m_jobPINViewController, printer->jobPINOptions(), kJWJobSecurityOptional);
}
