/*
 * Stacks the on/off row above the text row, decides whether the pane appears in the current host
 * application, and supplies its summary line. Editing is left to the rows; the pane itself reads
 * the location and borrows the text row's summary.
 */
#include "JWWatermarkController.h"

#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPrintInfo.h"

// Compared whole and case-sensitively, so each variant of an identifier needs its own entry.
const QStringList kJWWatermarkExcludedHostApplications = {
    QStringLiteral("com.adobe.Reader"), QStringLiteral("com.adobe.Acrobat"), QStringLiteral("com.adobe.Acrobat.Pro")};

JWWatermarkController::JWWatermarkController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("watermarkOptionsStackView"), &m_watermarkOptionsStackView);
    bindOutlet(QStringLiteral("useWatermarkViewController"), &m_useWatermarkViewController);
    bindOutlet(QStringLiteral("watermarkTextViewController"), &m_watermarkTextViewController);
}

JWWatermarkController::~JWWatermarkController() = default;

void JWWatermarkController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    stackRows(m_watermarkOptionsStackView, {{m_useWatermarkViewController}, {m_watermarkTextViewController}});
}

QStringList JWWatermarkController::observedKeys() const
{
    // The summary depends on all three: the location decides between "Off" and the text row's
    // line, which shows the text, justification and location.
    return {QStringLiteral("watermarkLocation"), QStringLiteral("watermarkJustification"), QStringLiteral("watermarkText")};
}

bool JWWatermarkController::shouldBeShown()
{
    HXBundle *main = HXBundle::mainBundle();
    // Without a main bundle the pane is shown.
    return !(main && kJWWatermarkExcludedHostApplications.contains(main->bundleIdentifier()));
}

QString JWWatermarkController::summaryForWatermarkOptions()
{
    const auto info = printInfo();
    if (info && info->watermarkLocation() != 0 && m_watermarkTextViewController)
        return m_watermarkTextViewController->summary();
    return text(QStringLiteral("Off"));
}

QString JWWatermarkController::presetSummaryForWatermarkOptions(const QVariantMap &presetSettings)
{
    return presetSummary(presetSettings, QStringLiteral("Watermark: %@"));
}
