// The paper-handling pane: collate, pages to print, page order, scale to fit, destination paper
// and scale down only. Always shown. The collate row hides for a fax queue and in applications
// that collate themselves; the pages-to-print row is stacked or not once, at load.
#pragma once

#include "JWCollatePagesController.h"
#include "JWDestinationPaperSizeViewController.h"
#include "JWOptionPaneController.h"
#include "JWPageOrderViewController.h"
#include "JWPagesToPrintViewController.h"
#include "JWScaleDownOnlyViewController.h"
#include "JWScaleToFitPaperViewController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>

// Owns the wiring of the pane, not the decisions of its rows: each row controller reads and writes
// its own setting, and this class stacks them, toggles collate and gathers their summaries.
class JWPaperHandlingController : public JWOptionPaneController {
    Q_OBJECT
public:
    explicit JWPaperHandlingController(QObject *parent = nullptr);
    ~JWPaperHandlingController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPaperHandling"); }
    void awakeFromInterface() override;
    // Safe order for a caller is to load the interface first, since the outlets used here are
    // filled by it; rows still null are skipped.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Asks the collate row again whether it should be shown; runs on a new print info and on a
    // printer change.
    void resetCollateVisibility();

    QString summaryForPaperHandlingOptions();
    QString paneSummary() override { return summaryForPaperHandlingOptions(); }
    // Invokable, so that it can be called by name through the meta-object system.
    Q_INVOKABLE QString presetSummaryForPaperHandlingOptions(const QVariantMap &presetSettings);

    HXStackView *paperHandlingOptionsStackView() const { return m_paperHandlingOptionsStackView; }
    JWCollatePagesController *collatePagesViewController() const { return m_collatePagesViewController; }
    JWPagesToPrintViewController *pagesToPrintViewController() const { return m_pagesToPrintViewController; }
    JWPageOrderViewController *pageOrderViewController() const { return m_pageOrderViewController; }
    JWScaleToFitPaperViewController *scaleToFitPaperViewController() const { return m_scaleToFitPaperViewController; }
    JWDestinationPaperSizeViewController *destinationPaperSizeViewController() const
    {
        return m_destinationPaperSizeViewController;
    }
    JWScaleDownOnlyViewController *scaleDownOnlyViewController() const { return m_scaleDownOnlyViewController; }
    QWidget *collateSeparatorLineView() const { return m_collateSeparatorLineView; }
    // Tells whether the pages-to-print row is in the stack, as settled at load.
    bool pagesToPrintStacked() const { return m_pagesToPrintStacked; }

protected:
    RowList rowsInStackOrder() const override;
    QStringList observedKeys() const override;
    void observeValueForKeyPath(const QString &key) override;

private:
    // The outlets are guarded pointers: they do not own their objects and turn null when one is
    // destroyed, which is why the code tests them before use.
    QPointer<HXStackView> m_paperHandlingOptionsStackView;
    QPointer<JWCollatePagesController> m_collatePagesViewController;
    QPointer<JWPagesToPrintViewController> m_pagesToPrintViewController;
    QPointer<JWPageOrderViewController> m_pageOrderViewController;
    QPointer<JWScaleToFitPaperViewController> m_scaleToFitPaperViewController;
    QPointer<JWDestinationPaperSizeViewController> m_destinationPaperSizeViewController;
    QPointer<JWScaleDownOnlyViewController> m_scaleDownOnlyViewController;
    // The line under the collate row, filled in during stacking by the row that comes after it.
    QPointer<QWidget> m_collateSeparatorLineView;
    // Stays false until awakeFromInterface has asked the row.
    bool m_pagesToPrintStacked = false;
};
