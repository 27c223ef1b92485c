#include "JWWatermarkController.h"

#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPrintInfo.h"

const QStringList kJWWatermarkExcludedHostApplications = {
    QStringLiteral("com.adobe.Reader"), QStringLiteral("com.adobe.Acrobat"), QStringLiteral("com.adobe.Acrobat.Pro")};

JWWatermarkController::JWWatermarkController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("watermarkOptionsStackView"), &m_watermarkOptionsStackView);
    bindOutlet(QStringLiteral("useWatermarkViewController"), &m_useWatermarkViewController);
    bindOutlet(QStringLiteral("watermarkTextViewController"), &m_watermarkTextViewController);
}

JWWatermarkController::~JWWatermarkController() = default;

void JWWatermarkController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    JWLocalizeViewTexts(viewIfLoaded());
    HXStackView *stack = m_watermarkOptionsStackView;
    if (!stack)
        return;
    AddThinSpacerView(stack);
    if (m_useWatermarkViewController && m_useWatermarkViewController->view())
        stack->addArrangedSubview(m_useWatermarkViewController->view());
    AddSeparatorLineView(stack, 0.0);
    if (m_watermarkTextViewController && m_watermarkTextViewController->view())
        stack->addArrangedSubview(m_watermarkTextViewController->view());
    AddThinSpacerView(stack);
}

void JWWatermarkController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    if (m_useWatermarkViewController)
        m_useWatermarkViewController->setPrintInfo(printInfo);
    if (m_watermarkTextViewController)
        m_watermarkTextViewController->setPrintInfo(printInfo);
    QPointer<JWWatermarkController> self(this);
    for (const char *key : {"watermarkLocation", "watermarkJustification", "watermarkText"})
        m_tokens.push_back(printInfo->observe(QString::fromLatin1(key), [self] {
            if (self)
                self->doUpdate();
        }));
    doUpdate();
}

void JWWatermarkController::doUpdate()
{
    setSummaryText(summaryForWatermarkOptions());
}

bool JWWatermarkController::shouldBeShown()
{
    HXBundle *main = HXBundle::mainBundle();
    return !(main && kJWWatermarkExcludedHostApplications.contains(main->bundleIdentifier()));
}

QString JWWatermarkController::summaryForWatermarkOptions()
{
    const auto info = printInfo();
    if (info && info->watermarkLocation() != 0 && m_watermarkTextViewController)
        return m_watermarkTextViewController->summary();
    return JWSecurityFaxWatermarkString(QStringLiteral("Off"));
}

QString JWWatermarkController::presetSummaryForWatermarkOptions(const QVariantMap &presetSettings)
{
    if (!m_watermarkTextViewController)
        return QString();
    m_watermarkTextViewController->setPresetDict(presetSettings);
    QString summary;
    JWAppendToSummaryString(m_watermarkTextViewController->summaryForPreset(), summary);
    if (summary.isEmpty())
        return QString();
    return JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("Watermark: %@")), summary);
}
