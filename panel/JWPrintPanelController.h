// The print panel. The entry point makes it with the window description "ui/JWPrintPanel" and
// prepares it (print info, option flags, page ranges, the application's preview blocks); the host
// then sets the accessory controllers and help anchor, and runs it as a sheet on a document
// window (beginSheet) or as a modal window (runModal). Loading the window builds the sections and
// panes (windowDidLoad); Print, Cancel and a power-off end it with code 1 or 0.
//
// The class is split by concern: preparation and accessors (JWPrintPanelController.cpp), window
// load (_Load), visibility, Print button and preset summaries (_Visibility), print, save sheet,
// cancel and dismissal (_Print, _Save), the window's sizing and the touch strip (_Sizing).
#pragma once

#include "JWPrintPanelController_SavePanel.h"
#include "JWPrintPanelSections.h"
#include "JWPrintPreviewThumbnailCallbacks.h"

#include "platform/hx/HXButton.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXSplitViewController.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXStripdeck.h"
#include "platform/hx/HXWindowController.h"
#include "platform/hx/HXWorkspace.h"

#include <QDialog>
#include <QFrame>
#include <QScrollArea>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <optional>
#include <vector>

class HXPrintInfo;
class HXPrinterWrapper;
struct JWOpaquePrinter;
using JWPrinter = JWOpaquePrinter *;
class JWDisclosurePrintOptionController;
class JWPrintOptionsViewController;
class JWPresetObject;
class JWPrintOptionController;

// The plug-in type of the print panel's application plug-in panes.
extern const QString kJWPrintPanelPDEPluginType; // "C6A18704-938D-43B3-B16C-2B0F3043CF43"
// Posted by the print path's PDF destinations (object the print info): print now.
extern const QString kJWDoPrintNotification; // "JWDoPrintNotification"
// The workspace's notice that the session ends, HXWorkspaceWillPowerOffNotification (object null),
// is declared with the workspace; a session manager's commit request counts as one too.
// Posted when the Help button opens a help anchor; user info {"anchor": string}.
extern const QString kJWHelpAnchorRequestedNotification; // "JWHelpAnchorRequestedNotification"
// The panel's touch-strip identifiers: the Cancel/Print group and its two buttons.
extern const QString kJWStripdeckCancelPrintButtonGroup; // "com.zelto.print.stripdeck.cancelPrintButtonGroup"
extern const QString kJWStripdeckPrintButton;            // "com.zelto.print.stripdeck.printButtonItem"
extern const QString kJWStripdeckCancelButton;           // "com.zelto.print.stripdeck.canelButtonItem"

class JWPrintPanelController : public HXWindowController {
    Q_OBJECT
public:
    using Role = JWPrintPanelSections::Role;

    // initWithWindowNibName: the window is loaded from that description on first use.
    explicit JWPrintPanelController(const QString &windowInterfaceName, QObject *parent = nullptr);
    ~JWPrintPanelController() override;

    // ---- Preparation and what the host sets before the window loads
    int32_t prepareTrellisPrintWindow(const std::shared_ptr<HXPrintInfo> &printInfo, uint32_t flags,
                                      const JWThumbnailCallbackPair &callbacks);
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    QList<HXViewController *> accessoryControllers() const { return m_accessoryControllers; }
    void setAccessoryControllers(const QList<HXViewController *> &controllers) { m_accessoryControllers = controllers; }
    QString helpAnchor() const { return m_helpAnchor; }
    void setHelpAnchor(const QString &anchor) { m_helpAnchor = anchor; }
    QWidget *appThumbnailView() const { return m_appThumbnailView; }
    // The panel keeps the view (it becomes the panel's when the side bar takes it).
    void setAppThumbnailView(QWidget *view) { m_appThumbnailView = view; }
    QSizeF maxThumbnailViewFrameSize() const { return QSizeF(330.0, 330.0); }
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> previewThumbnailCallbackObject() const { return m_callbacks; }
    bool showingThumbnailPreview() const { return m_printPreviewController != nullptr || m_previewPending; }

    // ---- The window
    // The panel's window (a dialog), loading it and running windowDidLoad the first time; null
    // when the description cannot be loaded.
    QDialog *panelWindow();
    bool isWindowLoaded() const { return m_windowLoaded; }
    // The window the panel is a sheet on; null for a modal panel.
    QWidget *sheetParent() const { return m_sheetParent; }
    // Runs the panel as a sheet on parent; completion gets the end code (1 print, 0 cancel).
    void beginSheet(QWidget *parent, std::function<void(int)> completion);
    // Runs the panel application-modally and returns the end code.
    int runModal();

    // ---- Window load
    void windowDidLoad();
    void preparePageFormatAndPrintSettings();
    void printInfoDidChange();

    // ---- Visibility, Print button, preset summaries
    void updatePrinterOptionsList();
    void updatePrintButton();
    void setDefaultButtonTitle(const QString &title);
    Q_INVOKABLE QString getPresetSummaryString(const QVariantMap &presetSettings);

    // ---- Print, save, cancel, dismissal
    Q_INVOKABLE void printButtonClicked(QObject *sender = nullptr);
    void doPrint();
    bool canPrint();
    bool checkForStoppedQueue();
    void showStoppedQueueSheet(const std::shared_ptr<HXPrinterWrapper> &printer);
    void promptUserForFile();
    QString defaultFileName();
    void doDialogDone(int64_t code);
    Q_INVOKABLE void canelButtonClicked(QObject *sender = nullptr);
    void workspaceWillPowerOff();
    Q_INVOKABLE void helpButtonClicked(QObject *sender = nullptr);
    bool hasOpenSavePanel() const { return m_hasOpenSavePanel; }
    // The save sheet while it shows (tests and the host's accessibility fill it), else null.
    JWPrintPanelSavePanel *openSavePanel() const { return m_savePanel; }
    // The end code once the panel ended, -1 while it runs.
    int64_t dismissalCode() const { return m_dismissalCode; }
    // The initial printer is being asked for off the main thread (window load does not wait).
    bool isChoosingInitialPrinter() const { return m_initialPrinterPending; }

    // ---- Parts, for the panel's neighbours (null when absent)
    // Asking for a further pane that is still to be built builds the rest of them first.
    JWPrintOptionController *pane(Role role) const;
    // Whether further panes are still to be built (each on a later turn of the event loop).
    bool isBuildingPanes() const { return !m_deferredPanes.empty(); }
    JWApplicationOptionsHost *appOptionsViewController() const { return m_appOptions.get(); }
    // The live preview comes on the first turn after the window's first frame; asking for it
    // builds it.
    HXViewController *printPreviewController() const;
    // Whether the live preview is still to be built.
    bool isPreviewPending() const { return m_previewPending; }
    // The PDF menu comes on a later turn than the window (its icons and workflows take a while
    // to read); asking for it builds it.
    HXViewController *pdfServicesController() const;
    std::shared_ptr<HXPrintInfo> origPrintInfo() const { return m_origPrintInfo; }
    std::shared_ptr<JWPresetObject> lastUsedPresetObject() const { return m_lastUsedPresetObject; }
    HXButton *printButton() const { return m_printButton; }
    HXButton *cancelButton() const { return m_cancelButton; }
    HXStackView *printersSectionStackView() const { return m_printersSectionStackView; }
    HXStackView *printOptionsStackView() const { return m_printOptionsStackView; }
    // The further panes' stack, with every pane in it (those still to come are built first).
    HXStackView *moreOptionsStackView() const;
    QWidget *sidebarView() const { return m_sidebarView; }
    HXSplitViewController *splitViewController() const { return m_splitViewController; }
    HXLayoutConstraint *printOptionsViewWidthConstraint() const { return m_printOptionsViewWidthConstraint; }
    // For the one-time sizing: the standard section when it heads the column, the first
    // application pane's view.
    QWidget *standardOptionsView() const { return m_standardOptionsView; }
    QWidget *firstApplicationOptionView() const { return m_firstApplicationOptionView; }

    // ---- Sizing and the touch strip
    // The first time the window shows (or, failing that, becomes key): sizes the panel once.
    void windowWillOrderOnScreen();
    void windowDidOrderOnScreen();
    // The screens changed: the panel is sized again (at once while it is shown, else when it
    // next shows).
    void screensChangedNotification();
    // The one-time sizing: the saved height, else the height that fits the standard options and
    // the first application pane, within the screen's visible height.
    void setInitialPrintPanelSize();
    bool initialPrintPanelSizeSet() const { return m_initialPrintPanelSizeSet; }
    JWPrintOptionsViewController *printOptionsViewController() const;
    // A new touch strip with Cancel and Print as its principal group; the panel is its delegate.
    HXStripdeck *makeStripdeck();
    // The delegate's answer: the Cancel/Print group (both buttons needed), else null.
    HXStripdeckItem *stripdeck(HXStripdeck *bar, const QString &identifier);
    // The strip made at window load.
    HXStripdeck *currentStripdeck() const { return m_stripdeck; }

Q_SIGNALS:
    // The panel ended with code (after the print info was finished).
    void dialogDone(int code);

private:
    void loadWindow();
    void bindWindowOutlets(HXViewController *content);
    void chooseInitialPrinter();
    // Makes the printer found off the main thread current, unless the user chose one meanwhile.
    void applyInitialPrinter(JWPrinter candidate);
    void buildSideBar();
    void buildSections();
    void addPane(Role role, HXStackView *stack);
    // A pane as far as it is built, without building any.
    JWPrintOptionController *builtPane(Role role) const;
    void makePane(Role role, const std::function<void(JWPrintOptionController *)> &beforeLoad = {});
    void buildNextDeferredPane();
    void buildDeferredPanes();
    void buildDeferredPane(Role role);
    void buildPDFMenu();
    void buildPreview();
    void givePrintInfoToBuiltPanes();
    // Return prints and Tab walks the column top to bottom, then the bottom row.
    void prepareKeyboardLoop();
    // Again on a later turn: a pane that opens or closes moves its rows out of and back into the window.
    void keyboardLoopNeedsUpdate();
    bool eventFilter(QObject *watched, QEvent *event) override;
    quint64 m_alertsAtReturn = 0;
    bool m_returnCounted = false;
    void observePrintInfo();
    void currentPrinterDidChange();
    void scalingFactorDidChange();
    void askPermissionThenFinish();
    void savePanelDidEnd(int response);
    void finishPrintInfo(int64_t code);
    static void recordDestinationPaper(const std::shared_ptr<HXPrintInfo> &info);
    void endWindow(int64_t code);
    void stopObserving();
    void prepareSizing();

    QString m_windowInterfaceName;
    bool m_windowLoaded = false;
    // The current printer when the initial printer was asked for: a different one since means
    // the user chose, and the answer is dropped.
    std::weak_ptr<HXPrinterWrapper> m_printerBeforeInitial;
    bool m_initialPrinterPending = false;
    bool m_checkingStoppedQueue = false;
    // The panes' print check may wait on a remote panel with the event loop turning: Print is
    // ignored meanwhile, and an end asked for meanwhile waits for the check's frame to return.
    bool m_checkingPanes = false;
    std::optional<int64_t> m_heldDialogDone;
    bool m_loadingWindow = false;
    QPointer<QWidget> m_sheetParent;
    std::function<void(int)> m_sheetCompletion;

    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<HXPrintInfo> m_origPrintInfo;
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> m_callbacks;
    std::shared_ptr<JWPresetObject> m_lastUsedPresetObject;
    QList<HXViewController *> m_accessoryControllers;
    QString m_helpAnchor;
    QPointer<QWidget> m_appThumbnailView;

    // Outlets of the window description.
    QPointer<HXButton> m_printButton, m_cancelButton, m_helpButton;
    QPointer<HXSplitViewController> m_splitViewController;
    QPointer<HXViewController> m_printOptionsViewController, m_sidebarViewController;
    QPointer<QWidget> m_printOptionsView, m_printButtonsView, m_sidebarView, m_pdfServicesHolder;
    QPointer<HXStackView> m_printOptionsStackView, m_printersSectionStackView, m_moreOptionsStackView;
    QPointer<QFrame> m_moreOptionsSectionBox;
    QPointer<QScrollArea> m_printOptionsScrollView, m_thumbnailScrollView;
    QPointer<QWidget> m_thumbnailCollectionView;
    QPointer<HXLayoutConstraint> m_printOptionsViewWidthConstraint;
    QPointer<QWidget> m_standardOptionsView, m_firstApplicationOptionView;

    // Sections, panes and collaborators, owned by the panel.
    std::map<Role, QPointer<JWPrintOptionController>> m_panes;
    // The further panes window load left to later turns of the event loop, in stacking order.
    std::vector<Role> m_deferredPanes;
    std::optional<Role> m_buildingDeferredRole;
    // The panes still to get the print info, in the order they get it.
    std::vector<Role> m_printInfoOrder;
    std::unique_ptr<JWApplicationOptionsHost> m_appOptions;
    QPointer<HXViewController> m_printPreviewController;
    bool m_previewPending = false;
    QPointer<HXViewController> m_pdfServicesController;
    bool m_pdfMenuPending = false;
    QPointer<HXViewController> m_savePDFAccessoryController;

    bool m_hasOpenSavePanel = false;
    QPointer<JWPrintPanelSavePanel> m_savePanel;
    int64_t m_dismissalCode = -1;
    std::vector<HXObservationToken> m_observations;

    bool m_initialPrintPanelSizeSet = false;
    // The window's decoration when it was sized before it became key.
    std::optional<QSize> m_sizedDecoration;
    QPointer<HXStripdeck> m_stripdeck;
};
