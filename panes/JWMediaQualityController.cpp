/*
 * Runs a pane of three rows whose visibility depends on what the current printer offers. All rows
 * are stacked once on waking; afterwards updateMediaQualityViews() only shows or hides them,
 * refreshes the quality list and rewrites the summary. That happens for a new print info, a new
 * printer or a row's notification, while a changed choice only rewrites the summary.
 */
#include "JWMediaQualityController.h"

#include "JWFeedFromController.h"
#include "JWMediaTypeController.h"
#include "JWQualityController.h"

#include "platform/hx/HXPrintInfo.h"

JWMediaQualityController::JWMediaQualityController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("mediaQualityOptionsStackView"), &m_mediaQualityOptionsStackView);
    bindOutlet(QStringLiteral("feedFromViewController"), &m_feedFromViewController);
    bindOutlet(QStringLiteral("mediaTypeViewController"), &m_mediaTypeViewController);
    bindOutlet(QStringLiteral("qualityViewController"), &m_qualityViewController);
}

JWMediaQualityController::~JWMediaQualityController() = default;

void JWMediaQualityController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    stackRowsWithSeparatorsAfter(m_mediaQualityOptionsStackView, rowsInStackOrder());
}

JWOptionPaneController::RowList JWMediaQualityController::rowsInStackOrder() const
{
    // The base class uses this order to hand out the print info and to join the preset lines, as
    // well as for stacking here.
    return {m_feedFromViewController, m_mediaTypeViewController, m_qualityViewController};
}

QStringList JWMediaQualityController::observedKeys() const
{
    return {QStringLiteral("currentPrinter"), QStringLiteral("mediaType"), QStringLiteral("feedFromSlot"),
            QStringLiteral("quality")};
}

void JWMediaQualityController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The base call gives the rows their print info first; shouldBeShown() needs it to find the
    // printer's lists.
    JWOptionPaneController::setPrintInfo(printInfo);
    if (printInfo)
        updateMediaQualityViews();
}

void JWMediaQualityController::observeValueForKeyPath(const QString &key)
{
    if (key == QLatin1String("currentPrinter"))
        updateMediaQualityViews();
    else
        doUpdate();
}

void JWMediaQualityController::updateMediaQualityViews()
{
    HXStackView *stack = m_mediaQualityOptionsStackView;
    if (!stack)
        return;
    auto shown = [](JWMediaChoiceRowController *row) { return row && row->shouldBeShown(); };
    const bool qualityShown = shown(m_qualityViewController);
    showRowsWithSeparatorsAfter(stack, {{m_feedFromViewController, shown(m_feedFromViewController)},
                                        {m_mediaTypeViewController, shown(m_mediaTypeViewController)},
                                        {m_qualityViewController, qualityShown}});
    // The result from before is reused, which also guarantees that the row pointer is not null
    // here.
    if (qualityShown)
        m_qualityViewController->updateQualityPopupChoices();
    // Comes last because the summary reads the pop-ups, including the quality list just refreshed.
    doUpdate();
}

QString JWMediaQualityController::summaryForOptions()
{
    QString summary = QStringLiteral("");
    addOptionSummaryInfo(m_feedFromViewController, summary);
    addOptionSummaryInfo(m_mediaTypeViewController, summary);
    addOptionSummaryInfo(m_qualityViewController, summary);
    return summary;
}

QString JWMediaQualityController::presetSummaryForMediaQualityOptions(const QVariantMap &presetSettings)
{
    return presetSummary(presetSettings, QStringLiteral("Media & Quality: %@"));
}
