/*
 * Puts five layout rows into one stack and joins their summaries into the pane's summary line. The
 * rows come in as outlets bound by name in the constructor and are stacked once the interface has
 * loaded. The same order, from pages per sheet to flip horizontal, is used for the stack, the row
 * list and the summary, so a new row has to be added in each of these places.
 */
#include "JWLayoutController.h"

#include "JWBorderTypeViewController.h"
#include "JWFlipHorizontalViewController.h"
#include "JWLayoutDirectionViewController.h"
#include "JWPagesPerSheetViewController.h"
#include "JWReversePageOrientationViewController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

JWLayoutController::JWLayoutController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("layoutOptionsStackView"), &m_layoutOptionsStackView);
    bindOutlet(QStringLiteral("pagesPerSheetViewController"), &m_pagesPerSheetViewController);
    bindOutlet(QStringLiteral("layoutDirectionViewController"), &m_layoutDirectionViewController);
    bindOutlet(QStringLiteral("borderViewController"), &m_borderViewController);
    bindOutlet(QStringLiteral("reversePageOrientationViewController"), &m_reversePageOrientationViewController);
    bindOutlet(QStringLiteral("flipHorizontalViewController"), &m_flipHorizontalViewController);
}

JWLayoutController::~JWLayoutController() = default;

void JWLayoutController::awakeFromInterface()
{
    // The base class goes first, so that its own set-up is done before the rows are stacked.
    JWOptionPaneController::awakeFromInterface();
    stackRows(m_layoutOptionsStackView, {{m_pagesPerSheetViewController},
                                         {m_layoutDirectionViewController},
                                         {m_borderViewController},
                                         {m_reversePageOrientationViewController},
                                         {m_flipHorizontalViewController}});
}

JWOptionPaneController::RowList JWLayoutController::rowsInStackOrder() const
{
    return {m_pagesPerSheetViewController, m_layoutDirectionViewController, m_borderViewController,
            m_reversePageOrientationViewController, m_flipHorizontalViewController};
}

QStringList JWLayoutController::observedKeys() const
{
    // These are print info keys for the pane as a whole; pages per sheet alone accounts for two,
    // rows and columns.
    return {QStringLiteral("currentPrinter"),     QStringLiteral("numNUpRows"),     QStringLiteral("numNUpColumns"),
            QStringLiteral("nUpLayoutDirection"), QStringLiteral("pageBorderType"), QStringLiteral("bookletStyle"),
            QStringLiteral("paperOrientation"),   QStringLiteral("flipHorizontal")};
}

QString JWLayoutController::summaryForLayoutOptions()
{
    QString summary;
    const auto info = printInfo();
    addOptionSummaryInfo(m_pagesPerSheetViewController, summary);
    // The layout direction is mentioned only while several pages share a sheet, and is left out
    // when there is no print info to tell.
    if (info && info->nUpEnabled())
        addOptionSummaryInfo(m_layoutDirectionViewController, summary);
    addOptionSummaryInfo(m_borderViewController, summary);
    addOptionSummaryInfo(m_reversePageOrientationViewController, summary);
    addOptionSummaryInfo(m_flipHorizontalViewController, summary);
    return summary;
}

QString JWLayoutController::presetSummaryForLayoutOptions(const QVariantMap &presetSettings)
{
    // The text is built from the preset's stored settings, not from the current print info, so a
    // preset can be described without being applied.
    return presetSummary(presetSettings, QStringLiteral("Layout: %@"));
}
