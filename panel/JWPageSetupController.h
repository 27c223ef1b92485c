// The page-setup sheet: the printer the document is formatted for (Format For), the paper size,
// the orientation and the scale, over an illustration of the page (a paper box in the paper's
// proportions, a figure at the chosen scale, the printable area dashed), with the application's
// page-setup accessories and plug-ins beside the options. It edits the application's print info
// in place and ends with 1 (OK) or 0 (Cancel, which restores the settings the sheet opened with,
// or the session ending, which does not).
//
// The entry point makes it with the window description "ui/JWPageSetup" and prepares it; the
// host then sets the accessory controllers and help anchor and runs it (beginSheet or runModal).
#pragma once

#include "JWFormatForSelectionController.h"
#include "JWOrientationController.h"
#include "JWPaperSizesController.h"
#include "JWPellimoPaperBox.h"
#include "JWScalingController.h"

#include "platform/hx/HXButton.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXStripdeck.h"
#include "platform/hx/HXWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class HXPrintInfo;
class JWApplicationOptionsHost;

// The plug-in type of page-setup plug-in panes.
extern const QString kJWPageSetupPDEPluginType; // "6E5454C2-FAFC-47A1-802D-F084481732AB"
// Touch-strip identifiers of the sheet (the same as the panel's).
extern const QString kJWStripdeckCancelOKButtonGroup;   // "com.zelto.print.stripdeck.cancelPrintButtonGroup"
extern const QString kJWStripdeckOKButton;              // "com.zelto.print.stripdeck.printButtonItem"
extern const QString kJWStripdeckPageSetupCancelButton; // "com.zelto.print.stripdeck.canelButtonItem"

class JWPageSetupController : public HXWindowController {
    Q_OBJECT
public:
    explicit JWPageSetupController(const QString &windowInterfaceName, QObject *parent = nullptr);
    ~JWPageSetupController() override;

    // Forces the paper size, orientation and scale options (the given options are not used) and
    // turns the page format to the print info's own orientation where they disagree. Always 0.
    int32_t prepareTrellisPageSetupDialog(const std::shared_ptr<HXPrintInfo> &printInfo, uint32_t options);

    QList<HXViewController *> accessoryControllers() const { return m_accessoryControllers; }
    void setAccessoryControllers(const QList<HXViewController *> &controllers) { m_accessoryControllers = controllers; }
    QString helpAnchor() const { return m_helpAnchor; }
    void setHelpAnchor(const QString &anchor) { m_helpAnchor = anchor; }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }

    // The sheet's window, loaded (and built) the first time; null when it cannot be loaded.
    QDialog *pageSetupWindow();
    // Runs the sheet on parent; completion gets the end code.
    void beginSheet(QWidget *parent, std::function<void(int)> completion);
    int runModal();
    // The end code once the sheet ended, -1 while it runs.
    int64_t dismissalCode() const { return m_dismissalCode; }

    void windowDidLoad();
    Q_INVOKABLE void OKButtonClicked(QObject *sender = nullptr);
    Q_INVOKABLE void canelButtonClicked(QObject *sender = nullptr);
    void workspaceWillPowerOff();
    Q_INVOKABLE void helpButtonClicked(QObject *sender = nullptr);
    void doPageSetupDone(int64_t code);

    // The paper box's size for the side view, whole points; empty when the paper has no size.
    QSizeF pellimoPaperSize();
    // Sizes the box and the figure and places the printable area.
    void updatePellimo();

    // The sheet's touch-strip bar: the Cancel/OK group as principal item, then the items of the
    // controllers behind it. Made when the window loads; the window's controller keeps it.
    HXStripdeck *makeStripdeck();
    // The Cancel/OK group, twins of the sheet's buttons; null for any other identifier or while
    // either button is missing.
    HXStripdeckItem *stripdeck(HXStripdeck *bar, const QString &identifier);
    HXStripdeck *currentStripdeck() const { return m_stripdeck; }

    // Outlets and rows (null when absent).
    QWidget *sideView() const { return m_sideView; }
    JWPellimoPaperBox *pellimoPaperBox() const { return m_pellimoPaperBox; }
    QLabel *pellimoImageView() const { return m_pellimoImageView; }
    HXStackView *pageSetupStackView() const { return m_pageSetupStackView; }
    HXStackView *pageSetupOptionsStackView() const { return m_pageSetupOptionsStackView; }
    QWidget *pageSetupOptionsView() const { return m_pageSetupOptionsView; }
    HXLayoutConstraint *pageSetupOptionsWidthContraint() const { return m_pageSetupOptionsWidthContraint; }
    HXLayoutConstraint *paperSizeWidthContstraint() const { return m_paperSizeWidthContstraint; }
    HXLayoutConstraint *paperSizeHeightContstraint() const { return m_paperSizeHeightContstraint; }
    HXLayoutConstraint *pellimoWidthContstraint() const { return m_pellimoWidthContstraint; }
    HXLayoutConstraint *pellimoHeightContstraint() const { return m_pellimoHeightContstraint; }
    HXButton *OKButton() const { return m_OKButton; }
    HXButton *cancelButton() const { return m_cancelButton; }
    HXButton *helpButton() const { return m_helpButton; }
    JWFormatForSelectionController *formatForSelectionController() const { return m_formatForSelectionController; }
    JWPaperSizesController *paperSizeViewController() const { return m_paperSizeViewController; }
    JWOrientationController *orientationViewController() const { return m_orientationViewController; }
    JWScalingController *scalingViewController() const { return m_scalingViewController; }
    JWApplicationOptionsHost *appOptionsViewController() const { return m_appOptions.get(); }

    // The printable area of the print info's page as it is oriented, in points from the page's
    // top-left corner; empty without a paper.
    static QRectF orientedImageableBounds(const std::shared_ptr<HXPrintInfo> &printInfo);

Q_SIGNALS:
    // The sheet ended with code (after the print info was cleaned up).
    void dialogDone(int code);

private:
    void loadWindow();
    void buildContent();

    QString m_windowInterfaceName;
    bool m_windowLoaded = false;
    bool m_loadingWindow = false;
    QPointer<QWidget> m_sheetParent;
    std::function<void(int)> m_sheetCompletion;
    int64_t m_dismissalCode = -1;

    QList<HXViewController *> m_accessoryControllers;
    QString m_helpAnchor;
    std::shared_ptr<HXPrintInfo> m_printInfo;

    QPointer<QWidget> m_sideView, m_pageSetupOptionsView;
    QPointer<JWPellimoPaperBox> m_pellimoPaperBox;
    QPointer<QLabel> m_pellimoImageView;
    // The figure at its own size; the view shows it scaled, or its middle when larger than the page.
    QPixmap m_pellimoFigure;
    QPointer<HXStackView> m_pageSetupStackView, m_pageSetupOptionsStackView;
    QPointer<HXLayoutConstraint> m_pageSetupOptionsWidthContraint, m_paperSizeWidthContstraint,
        m_paperSizeHeightContstraint, m_pellimoWidthContstraint, m_pellimoHeightContstraint;
    QPointer<HXButton> m_OKButton, m_cancelButton, m_helpButton;

    QPointer<JWFormatForSelectionController> m_formatForSelectionController;
    QPointer<JWPaperSizesController> m_paperSizeViewController;
    QPointer<JWOrientationController> m_orientationViewController;
    QPointer<JWScalingController> m_scalingViewController;
    std::unique_ptr<JWApplicationOptionsHost> m_appOptions;
    QPointer<HXStripdeck> m_stripdeck;
    std::vector<HXObservationToken> m_observations;
};
