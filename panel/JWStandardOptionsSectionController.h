// The standard options section of the print panel: copies, page range, print in colour,
// two-sided printing, paper size, orientation and scale, stacked with separators. Each row is
// shown when the application's panel option flags or the current printer call for it; copies,
// page range and scale answer the print check. In the two-sided-only form (the application has a
// copies-and-pages pane of its own) the section holds the two-sided row alone.
//
// The colour and two-sided rows belong to the standard option panes and are made by class name
// ("JWPrintInColorController" from "ui/JWPrintInColor", "JWDuplexController" from "ui/JWDuplex");
// while those classes are not registered the section has no such rows.
#pragma once

#include "JWCopiesViewController.h"
#include "JWOrientationController.h"
#include "JWPageRangeViewController.h"
#include "JWPaperSizesController.h"
#include "JWPrintOptionController.h"
#include "JWScalingController.h"

#include "platform/hx/HXObservationToken.h"

#include <QPointer>
#include <QVariantMap>
#include <vector>

#include "platform/hx/HXStackView.h"

// Posted by the colour and two-sided rows (object the print info): the section shows its rows anew.
extern const QString kJWStandardOptionsNeedsUpdateNotification; // "JWStandardOptionsNeedsUpdateNotification"


class JWStandardOptionsSectionController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWStandardOptionsSectionController(QObject *parent = nullptr);
    JWStandardOptionsSectionController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWStandardOptionsSectionController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWStandardOptionsSection"); }

    // Set before the description loads; a later change builds the rows again.
    Q_INVOKABLE void setShowDuplexOnly(bool duplexOnly);
    bool showDuplexOnly() const { return m_showDuplexOnly; }

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    bool shouldBeShown() override;
    // Copies, then page range, then scale; the first refusal is the answer.
    bool shouldAllowPrint() override;
    void updateStandardOptionsViews();
    // "Standard Options: %@" over the pieces the preset's settings hold, or null.
    Q_INVOKABLE QString summaryForPreset(const QVariantMap &presetSettings);

    // The scale, paper name and orientation pieces of a preset's summary (shared with the page
    // attributes pane), appended with JWAppendToSummaryString.
    static void appendPageAttributesPresetPieces(const QVariantMap &presetSettings, QString &summary);

    HXStackView *standardOptionsStackView() const { return m_standardOptionsStackView; }
    JWCopiesViewController *copiesViewController() const { return m_copiesViewController; }
    JWPageRangeViewController *pageRangeViewController() const { return m_pageRangeViewController; }
    JWPrintOptionController *printInColorViewController() const { return m_printInColorViewController; }
    JWPrintOptionController *duplexViewController() const { return m_duplexViewController; }
    JWPaperSizesController *paperSizeViewController() const { return m_paperSizeViewController; }
    JWOrientationController *orientationViewController() const { return m_orientationViewController; }
    JWScalingController *scalingViewController() const { return m_scalingViewController; }

private:
    void buildRows();
    void removeRows();
    // Stacks pane's view and a separator after it.
    void stackRow(JWPrintOptionController *pane);
    void setRowPriority(JWPrintOptionController *row, int priority);
    bool rowIsVisible(JWPrintOptionController *row) const;

    bool m_showDuplexOnly = false;
    bool m_built = false;
    QPointer<HXStackView> m_standardOptionsStackView;
    QPointer<JWCopiesViewController> m_copiesViewController;
    QPointer<JWPageRangeViewController> m_pageRangeViewController;
    QPointer<JWPrintOptionController> m_printInColorViewController;
    QPointer<JWPrintOptionController> m_duplexViewController;
    QPointer<JWPaperSizesController> m_paperSizeViewController;
    QPointer<JWOrientationController> m_orientationViewController;
    QPointer<JWScalingController> m_scalingViewController;
    QList<QPointer<QWidget>> m_stackedViews;
    HXObservationToken m_needsUpdateToken;
};

// Registers the standard option rows, the section, the page attributes pane and the page-setup
// sheet's classes with the interface loader, and the page-setup sheet with the entry point; once
// per process.
void JWRegisterStandardOptionsInterfaceClasses();
