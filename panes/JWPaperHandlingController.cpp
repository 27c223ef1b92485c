/*
 * Stacks the paper-handling rows and keeps them in step with the print info. awakeFromInterface
 * fixes the stack once, setPrintInfo refreshes what depends on the job, and later key changes
 * arrive in observeValueForKeyPath. Only the collate row is shown and hidden afterwards, together
 * with the separator whose pointer was captured while stacking. The summaries ask the rows for
 * their texts and join them in stack order.
 */
#include "JWPaperHandlingController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

JWPaperHandlingController::JWPaperHandlingController(QObject *parent) : JWOptionPaneController(parent)
{
    bindOutlet(QStringLiteral("paperHandlingOptionsStackView"), &m_paperHandlingOptionsStackView);
    bindOutlet(QStringLiteral("collatePagesViewController"), &m_collatePagesViewController);
    bindOutlet(QStringLiteral("pagesToPrintViewController"), &m_pagesToPrintViewController);
    bindOutlet(QStringLiteral("pageOrderViewController"), &m_pageOrderViewController);
    bindOutlet(QStringLiteral("scaleToFitPaperViewController"), &m_scaleToFitPaperViewController);
    bindOutlet(QStringLiteral("destinationPaperSizeViewController"), &m_destinationPaperSizeViewController);
    bindOutlet(QStringLiteral("scaleDownOnlyViewController"), &m_scaleDownOnlyViewController);
}

JWPaperHandlingController::~JWPaperHandlingController() = default;

void JWPaperHandlingController::awakeFromInterface()
{
    JWOptionPaneController::awakeFromInterface();
    // Whether the application prints odd and even sheets itself does not change while it runs.
    m_pagesToPrintStacked = m_pagesToPrintViewController && m_pagesToPrintViewController->shouldBeShown();
    // Collate comes first, and whichever row follows it hands over the address that receives the
    // separator between them.
    QList<StackEntry> entries = {{m_collatePagesViewController}};
    if (m_pagesToPrintStacked)
        entries.append({m_pagesToPrintViewController, 0.0, &m_collateSeparatorLineView});
    // Page order follows collate directly when pages-to-print is not stacked, so it then captures
    // the separator. Passing the address in both entries would overwrite the pointer with the
    // wrong line.
    entries.append({m_pageOrderViewController, 0.0, m_pagesToPrintStacked ? nullptr : &m_collateSeparatorLineView});
    entries.append({m_scaleToFitPaperViewController});
    entries.append({m_destinationPaperSizeViewController});
    entries.append({m_scaleDownOnlyViewController, 16.0});
    stackRows(m_paperHandlingOptionsStackView, entries);
}

JWOptionPaneController::RowList JWPaperHandlingController::rowsInStackOrder() const
{
    // Lists pages-to-print even when awakeFromInterface left it out of the stack.
    return {m_collatePagesViewController,    m_pagesToPrintViewController,         m_pageOrderViewController,
            m_scaleToFitPaperViewController, m_destinationPaperSizeViewController, m_scaleDownOnlyViewController};
}

QStringList JWPaperHandlingController::observedKeys() const
{
    return {QStringLiteral("collatePages"),        QStringLiteral("pagesToPrint"),
            QStringLiteral("pageOrder"),           QStringLiteral("scaleToFitPaperSize"),
            QStringLiteral("destinationPaperSize"), QStringLiteral("scaleDownOnly"),
            QStringLiteral("currentPrinter")};
}

void JWPaperHandlingController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The base takes the new print info first, because the steps below work from it. A null one
    // ends here, with no menus or visibility refreshed.
    JWOptionPaneController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // The paper menu is rebuilt before doUpdate, so that the rows refresh against the current list
    // of sizes.
    if (m_destinationPaperSizeViewController)
        m_destinationPaperSizeViewController->updatePaperSizePopupMenu();
    resetCollateVisibility();
    doUpdate();
}

void JWPaperHandlingController::observeValueForKeyPath(const QString &key)
{
    // Of the observed keys, only the printer can alter whether collate is offered; the others just
    // refresh the rows.
    if (key == QStringLiteral("currentPrinter"))
        resetCollateVisibility();
    doUpdate();
}

// The collate row and the separator under it show only where collating is the panel's to offer.
void JWPaperHandlingController::resetCollateVisibility()
{
    if (!m_collatePagesViewController)
        return;
    // Row and separator change together, or a hidden collate row would leave a line at the top of
    // the stack.
    setRowShown(m_paperHandlingOptionsStackView, m_collatePagesViewController, m_collateSeparatorLineView,
                m_collatePagesViewController->shouldBeShown());
}

QString JWPaperHandlingController::summaryForPaperHandlingOptions()
{
    QString summary;
    addOptionSummaryInfo(m_collatePagesViewController, summary);
    addOptionSummaryInfo(m_pagesToPrintViewController, summary);
    addOptionSummaryInfo(m_pageOrderViewController, summary);
    addOptionSummaryInfo(m_scaleToFitPaperViewController, summary);
    const auto info = printInfo();
    // Destination paper and scale-down-only qualify scaling to fit, so with scaling off they stay
    // out of the summary even if they hold values.
    if (info && info->scaleToFitPaperSize()) {
        addOptionSummaryInfo(m_destinationPaperSizeViewController, summary);
        addOptionSummaryInfo(m_scaleDownOnlyViewController, summary);
    }
    return summary;
}

QString JWPaperHandlingController::presetSummaryForPaperHandlingOptions(const QVariantMap &presetSettings)
{
    return presetSummary(presetSettings, QStringLiteral("Paper Handling: %@"));
}
