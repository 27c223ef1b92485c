#include "JWRequiredJobSecurityController.h"

#include "JWJobAccountIDViewController.h"
#include "JWJobPinViewController.h"
#include "JWOptionalJobSecurityController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"

JWRequiredJobSecurityController::JWRequiredJobSecurityController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("requiredJobSecurityView"), &m_requiredJobSecurityView);
    bindOutlet(QStringLiteral("requiredJobSecurityStackView"), &m_requiredJobSecurityStackView);
    bindOutlet(QStringLiteral("jobAccountIDViewController"), &m_jobAccountIDViewController);
    bindOutlet(QStringLiteral("jobPINViewController"), &m_jobPINViewController);
    bindOutlet(QStringLiteral("warningLabel"), &m_warningLabel);
}

JWRequiredJobSecurityController::~JWRequiredJobSecurityController() = default;

void JWRequiredJobSecurityController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    JWLocalizeViewTexts(viewIfLoaded());
    JWJobSecurityRows::stack(m_requiredJobSecurityStackView, m_jobAccountIDViewController, m_jobPINViewController, false);
}

void JWRequiredJobSecurityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    QPointer<JWRequiredJobSecurityController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (!self)
            return;
        self->observePrinter();
        self->updateJobSecurityViews();
    });
    observePrinter();
    if (m_jobAccountIDViewController)
        m_jobAccountIDViewController->setPrintInfo(printInfo);
    if (m_jobPINViewController)
        m_jobPINViewController->setPrintInfo(printInfo);
    updateJobSecurityViews();
}

void JWRequiredJobSecurityController::observePrinter()
{
    m_printerTokens.clear();
    const auto info = printInfo();
    m_observedPrinter = info ? info->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWRequiredJobSecurityController> self(this);
    for (const QString &key : {QStringLiteral("jobAccountIDOptions"), QStringLiteral("jobPINOptions")})
        m_printerTokens.push_back(m_observedPrinter->observe(key, [self] {
            if (self)
                self->updateJobSecurityViews();
        }));
}

void JWRequiredJobSecurityController::updateJobSecurityViews()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    const bool account = printer && printer->jobAccountIDOptions() == kJWJobSecurityRequired;
    const bool pin = printer && printer->jobPINOptions() == kJWJobSecurityRequired;
    JWJobSecurityRows::show(m_requiredJobSecurityStackView, m_jobAccountIDViewController, m_jobPINViewController, account,
                            pin);
    if (!m_warningLabel)
        return;
    const char *warning = account && pin ? "This printer requires both an account ID and a PIN to print."
                          : account      ? "This printer requires an account ID to print."
                                         : "This printer requires a PIN to print.";
    m_warningLabel->setText(JWSecurityFaxWatermarkString(QString::fromUtf8(warning)));
}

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
    if (!printer)
        return true;
    return JWJobSecurityRows::allowPrint(m_jobAccountIDViewController, printer->jobAccountIDOptions(),
                                         m_jobPINViewController, printer->jobPINOptions(), kJWJobSecurityRequired);
}
