// Window load: the first printer, the snapshots, the side bar, the sections and panes in their
// fixed order, the observers, and how the panel follows the print info while it runs.
#include "JWPrintPanelController.h"

#include <QPointer>

#include "JWDisclosurePrintOptionController.h"
#include "JWPrintOptionController.h"
#include "JWPrintPreviewController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXPrinter.h"
#include "platform/hx/HXSplitView.h"
#include "platform/hx/HXSplitViewController.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

using JWPrintPanelSections::Role;

namespace {
// Runs fn on a later turn of the event loop while context lives: through a zero timer, not a
// posted call, so that what is already due (a paint, the application's own timers) runs first.
// A chain of posted calls would hold every timer of the application back until it ends.
void runOnLaterTurn(QObject *context, std::function<void()> fn)
{
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(0);
}

// Runs fn on the first idle turn after window has painted its first frame, or after a short wait
// for a window that is not shown: what a window's load leaves for later does not hold back the
// window's first appearance (the system's expose, activation and first paint come in a row).
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QObject *context, QWidget *window, std::function<void()> fn)
        : QObject(context), m_window(window), m_fn(std::move(fn))
    {
        if (window)
            window->installEventFilter(this);
        m_fallback.setSingleShot(true);
        connect(&m_fallback, &QTimer::timeout, this, [this] { run(); });
        m_fallback.start(kNotShownWaitMs);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            runOnLaterTurn(this, [this] { run(); });
        return false;
    }

private:
    static constexpr int kNotShownWaitMs = 150;
    void run()
    {
        if (!m_fn)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        m_fallback.stop();
        std::exchange(m_fn, nullptr)();
        deleteLater();
    }
    QPointer<QWidget> m_window;
    std::function<void()> m_fn;
    QTimer m_fallback;
};

void afterFirstFrame(QObject *context, QWidget *window, std::function<void()> fn)
{
    new AfterFirstFrame(context, window, std::move(fn));
}
} // namespace

void JWPrintPanelController::windowDidLoad()
{
    if (!m_printInfo)
        return;
    if (m_printButton) {
        m_printButton->setTarget(this);
        m_printButton->setAction("printButtonClicked");
    }
    if (m_cancelButton) {
        m_cancelButton->setTarget(this);
        m_cancelButton->setAction("canelButtonClicked");
        m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    }
    if (m_helpButton) {
        m_helpButton->setTarget(this);
        m_helpButton->setAction("helpButtonClicked");
    }

    chooseInitialPrinter();
    preparePageFormatAndPrintSettings();
    if (m_printButton) {
        auto printer = m_printInfo->currentPrinter();
        m_printButton->setEnabled(!printer || !printer->isGeneric());
    }
    buildSideBar();
    buildSections();
    observePrintInfo();

    // Every pane built so far gets the print info, in this order, and starts its own work; the
    // further panes get it as they are built, in the same order.
    m_printInfoOrder = {Role::PrinterOptions, Role::StandardOptions, Role::Fax, Role::PageAttributes, Role::MediaQuality,
                        Role::Layout, Role::PaperHandling, Role::OptionalJobSecurity, Role::Watermark,
                        Role::FinishingOptions, Role::PrinterInfo, Role::VendorPrinterOptions};
    givePrintInfoToBuiltPanes();
    updatePrinterOptionsList();
    prepareSizing();
    prepareKeyboardLoop();
    // The preview first, as the user looks there first; each later part on a turn of its own.
    afterFirstFrame(this, window(), [this] {
        if (m_previewPending && m_dismissalCode < 0)
            buildPreview();
        runOnLaterTurn(this, [this] {
            if (m_pdfMenuPending && m_dismissalCode < 0)
                buildPDFMenu();
            if (!m_deferredPanes.empty())
                runOnLaterTurn(this, [this] { buildNextDeferredPane(); });
        });
    });
}

HXViewController *JWPrintPanelController::printPreviewController() const
{
    // A panel that ended before its preview came draws no page of the application's any more.
    if (m_previewPending && m_dismissalCode < 0)
        const_cast<JWPrintPanelController *>(this)->buildPreview();
    return m_printPreviewController;
}

// The live preview takes the side bar's place held for it at load: it lays out and draws its
// first pages once the window has shown, at the window's size and with the initial printer's
// paper, instead of again at each of them.
void JWPrintPanelController::buildPreview()
{
    m_previewPending = false;
    auto *preview = new JWPrintPreviewController(this);
    if (!preview->view() || !m_sidebarView || !m_sidebarView->layout()) {
        delete preview;
        if (m_sidebarView)
            m_sidebarView->hide();
        return;
    }
    m_printPreviewController = preview;
    preview->setThumbnailCallbacks(m_callbacks);
    // The preview's own view fills the side bar in place of the empty thumbnail scroller.
    if (m_thumbnailScrollView)
        m_thumbnailScrollView->hide();
    m_sidebarView->layout()->addWidget(preview->view());
    if (m_sidebarViewController)
        preview->setThumbnailSplitViewItem(m_sidebarViewController);
    preview->setPrintInfo(m_printInfo);
    if (m_windowLoaded && !m_loadingWindow)
        prepareKeyboardLoop(); // its layout pop-up joins the window's keyboard loop
}

HXViewController *JWPrintPanelController::pdfServicesController() const
{
    if (m_pdfMenuPending)
        const_cast<JWPrintPanelController *>(this)->buildPDFMenu();
    return m_pdfServicesController;
}

// The PDF menu sits in the button row.
void JWPrintPanelController::buildPDFMenu()
{
    m_pdfMenuPending = false;
    HXViewController *pdf = JWPrintPanelSections::makeController(QStringLiteral("JWPDFServicesController"));
    if (!pdf)
        return;
    auto *services = dynamic_cast<JWPanelPDFServices *>(pdf);
    if (!services || !pdf->view() || !m_pdfServicesHolder || !m_pdfServicesHolder->layout()) {
        delete pdf;
        return;
    }
    pdf->setParent(this);
    m_pdfServicesHolder->layout()->addWidget(pdf->view());
    m_pdfServicesController = pdf;
    services->setPrintInfo(m_printInfo);
    prepareKeyboardLoop(); // its button joins the bottom row
}

// Sends setPrintInfo to the panes in their fixed order, as far as they are built: a pane whose
// turn comes before an unbuilt one waits for it.
void JWPrintPanelController::givePrintInfoToBuiltPanes()
{
    while (!m_printInfoOrder.empty()) {
        const Role role = m_printInfoOrder.front();
        if (std::find(m_deferredPanes.begin(), m_deferredPanes.end(), role) != m_deferredPanes.end()
            || (m_buildingDeferredRole && *m_buildingDeferredRole == role))
            return;
        m_printInfoOrder.erase(m_printInfoOrder.begin());
        if (JWPrintOptionController *p = builtPane(role))
            p->setPrintInfo(m_printInfo);
    }
}

// The further panes are many and sit in the box under the standard section: window load leaves
// them to later turns of the event loop, one pane a turn, so that the window shows at once and
// the main thread never stalls for long. Asking for one of them builds the rest at once.
void JWPrintPanelController::buildNextDeferredPane()
{
    if (!m_deferredPanes.empty() && m_dismissalCode < 0) {
        const Role role = m_deferredPanes.front();
        m_deferredPanes.erase(m_deferredPanes.begin());
        buildDeferredPane(role);
        if (!m_deferredPanes.empty()) {
            runOnLaterTurn(this, [this] { buildNextDeferredPane(); });
            return;
        }
        updatePrinterOptionsList();
        prepareKeyboardLoop();
    }
}

void JWPrintPanelController::buildDeferredPanes()
{
    while (!m_deferredPanes.empty()) {
        const Role role = m_deferredPanes.front();
        m_deferredPanes.erase(m_deferredPanes.begin());
        buildDeferredPane(role);
    }
    updatePrinterOptionsList();
    prepareKeyboardLoop();
}

namespace {
// The widgets under view in the order a reader meets them: a layout's items in layout order
// (which is what is shown top to bottom, whatever order the widgets were made in), then the
// children no layout holds.
void collectInReadingOrder(QWidget *view, QList<QWidget *> &out)
{
    if (!view || out.contains(view))
        return;
    // A widget that hands its focus on (a spin box, a token field) stands for its insides.
    if (view->focusProxy()) {
        out << view;
        return;
    }
    if ((view->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea *>(view))
        out << view;
    QList<QWidget *> visited;
    const std::function<void(QLayout *)> walk = [&](QLayout *layout) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *w = item->widget()) {
                visited << w;
                collectInReadingOrder(w, out);
            } else if (QLayout *inner = item->layout()) {
                walk(inner);
            }
        }
    };
    walk(view->layout());
    if (auto *scroll = qobject_cast<QScrollArea *>(view)) {
        visited << scroll->widget() << scroll->viewport();
        collectInReadingOrder(scroll->widget(), out);
    }
    for (QObject *child : view->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !visited.contains(w))
            collectInReadingOrder(w, out);
    }
}
} // namespace

// Return that a field takes to end its editing and refuse the value with an alert prints
// nothing: the user reads the alert first. A field that ignores Return hands it on to the
// window, whose default button it would press; the override event before every key press
// tells how many alerts there were before the field had it.
bool JWPrintPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (event->type() == QEvent::ShortcutOverride) {
                m_alertsAtReturn = HXAlertPresenter::presentedCount();
                m_returnCounted = true;
            } else {
                const bool alerted = m_returnCounted && HXAlertPresenter::presentedCount() != m_alertsAtReturn;
                m_returnCounted = false;
                if (alerted)
                    return true;
            }
        }
    }
    return HXWindowController::eventFilter(watched, event);
}

void JWPrintPanelController::keyboardLoopNeedsUpdate()
{
    QPointer<JWPrintPanelController> self(this);
    hxDispatchMain(this, [self] {
        if (self && self->m_dismissalCode < 0)
            self->prepareKeyboardLoop();
    });
}

void JWPrintPanelController::prepareKeyboardLoop()
{
    QWidget *panelWindow = window();
    if (!panelWindow)
        return;
    // Print alone is the default button: a focused button of the column or Help must not take
    // Return for itself, so that Return anywhere but in a multi-line field prints.
    for (QPushButton *button : panelWindow->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        if (button != m_printButton)
            button->setDefault(false);
    }
    if (m_printButton)
        m_printButton->setDefault(true);
    panelWindow->removeEventFilter(this);
    panelWindow->installEventFilter(this);
    for (QAbstractButton *disclosure : panelWindow->findChildren<QAbstractButton *>(QStringLiteral("disclosureButton")))
        connect(disclosure, &QAbstractButton::toggled, this, &JWPrintPanelController::keyboardLoopNeedsUpdate,
                Qt::UniqueConnection);

    QList<QWidget *> order;
    for (QWidget *part : {static_cast<QWidget *>(m_printersSectionStackView.data()),
                          static_cast<QWidget *>(m_printOptionsScrollView.data()), m_printButtonsView.data()})
        collectInReadingOrder(part, order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void JWPrintPanelController::buildDeferredPane(Role role)
{
    m_buildingDeferredRole = role;
    makePane(role);
    addPane(role, m_moreOptionsStackView);
    // Each shows once the visibility pass after the last one has judged them all.
    if (JWPrintOptionController *p = builtPane(role); p && m_moreOptionsStackView)
        m_moreOptionsStackView->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, p->view());
    m_buildingDeferredRole.reset();
    givePrintInfoToBuiltPanes();
}

// The application's printer, else the user's default, else the session's: it becomes the print
// info's printer and current printer. Without any the print info's own current printer stays.
// Finding the default and opening a printer's PPD ask the scheduler, so both happen on a worker:
// the window loads at once with what it has and takes the printer when the answer comes.
void JWPrintPanelController::chooseInitialPrinter()
{
    ::JWPrintSession session = m_printInfo->JWPrintSession();
    m_printerBeforeInitial = m_printInfo->currentPrinter();
    m_initialPrinterPending = true;
    QPointer<JWPrintPanelController> self(this);
    const auto takeSessionPrinter = [self, session] {
        JWPrinter candidate = nullptr;
        if (!self || JWSessionGetCurrentPrinter(session, &candidate) != kJWNoErr || !candidate) {
            if (self)
                self->m_initialPrinterPending = false;
            return;
        }
        JWRef<JWOpaquePrinter> held = JWRef<JWOpaquePrinter>::retained(candidate);
        JWPrinterLoadPPDAsync(candidate, self, [self, held] {
            if (self)
                self->applyInitialPrinter(held.get());
        });
    };
    if (RXBSessionHasApplicationSetPrinter(session)) {
        takeSessionPrinter();
        return;
    }
    JWCopyDefaultPrinterAsync(this, [self, takeSessionPrinter](JWStatus status, JWPrinter printer) {
        if (!printer) {
            if (status == kJWServerErr)
                qCWarning(lcFendrelPanel, "The printers cannot be reached: the scheduler does not answer");
            takeSessionPrinter();
            return;
        }
        if (self)
            self->applyInitialPrinter(printer);
        JWRelease(printer);
    });
}

void JWPrintPanelController::applyInitialPrinter(JWPrinter candidate)
{
    m_initialPrinterPending = false;
    if (!candidate || !m_printInfo || m_dismissalCode >= 0)
        return;
    // A printer the user chose while we were asking stays. The generic printer is no one's
    // choice: the pop-up falls back to it when the printer list comes before this answer.
    const std::shared_ptr<HXPrinterWrapper> now = m_printInfo->currentPrinter();
    if (now != m_printerBeforeInitial.lock() && !(now && now->isGeneric()))
        return;
    // The toolkit printer retains the library printer for as long as the print info keeps it.
    std::shared_ptr<HXPrinter> printer = HXPrinter::_printerForPrinter(candidate);
    if (!printer)
        return;
    m_printInfo->setPrinter(printer);
    // The printer-change path sets the Print button (a fax waits for its recipients).
    m_printInfo->setCurrentPrinter(HXPrinterWrapper::initWithHXPrinter(printer, m_printInfo));
}

void JWPrintPanelController::preparePageFormatAndPrintSettings()
{
    m_printInfo->setDestinationInfo(kJWDestinationPrinter, QString(), QUrl());
    // The Cancel snapshot still holds the preset name; the presets' snapshot does not.
    m_origPrintInfo = m_printInfo->copy();
    m_printInfo->setValueInPrintSettings(QVariant(), QStringLiteral("preset-name"));
    m_printInfo->setOrigPrintInfo(m_printInfo->copy());
    m_printInfo->setDuplexMode(m_printInfo->defaultDuplexMode());
}

// The live preview, else the application's own view, else no side bar at all.
void JWPrintPanelController::buildSideBar()
{
    const auto countPages = m_callbacks ? m_callbacks->_numberofpagescallback() : JWNumberOfPagesCallback();
    const bool blocks = m_callbacks && countPages && m_callbacks->_thumbnailcallback();
    // Below 1 the application does not know its pages yet, as the refresh while the panel runs
    // reads it: no preview of nothing, and every page until a real count comes.
    const bool livePages = blocks && countPages() >= 1;

    // The preview itself is built once the window has shown (buildPreview).
    const bool preview = livePages;
    m_previewPending = livePages;
    if (livePages) {
        // The document's own page count, asked again through the holder the preview shares.
        const int64_t pages = m_callbacks->_numberofpagescallback()();
        m_printInfo->setPageCount(pages >= 1 ? pages : int64_t(kJWPrintSettingsLastPageAll));
    } else {
        m_printInfo->setPageCount(kJWPrintSettingsLastPageAll);
    }

    HXSplitView *split = m_splitViewController ? m_splitViewController->splitView() : nullptr;
    bool sideBar = false;
    if (preview) {
        // The empty thumbnail scroller holds the preview's place until it comes.
        sideBar = true;
    } else if (m_appThumbnailView && m_sidebarView) {
        if (m_thumbnailScrollView) {
            m_thumbnailScrollView->hide();
            m_thumbnailScrollView->setParent(nullptr);
            m_thumbnailScrollView->deleteLater();
        }
        QWidget *appView = m_appThumbnailView;
        // Its own fixed width gives way to the side bar's 330 points, 36 points kept free below.
        if (appView->minimumWidth() == appView->maximumWidth())
            appView->setMaximumWidth(QWIDGETSIZE_MAX);
        appView->setMinimumWidth(0);
        m_sidebarView->setFixedWidth(330);
        if (QLayout *l = m_sidebarView->layout()) {
            l->setContentsMargins(0, 0, 0, 36);
            l->setSpacing(0);
            l->addWidget(appView);
        }
        appView->show();
        sideBar = true;
    }
    if (split && m_sidebarViewController && sideBar) {
        m_splitViewController->addSplitViewItem(m_sidebarViewController);
        m_sidebarView->show();
    } else if (m_sidebarView) {
        m_sidebarView->hide();
    }
    if (split && m_printOptionsViewController) {
        m_splitViewController->addSplitViewItem(m_printOptionsViewController);
        if (m_printOptionsView)
            m_printOptionsView->show();
    }
    if (split)
        for (int i = 0; i < split->count(); ++i)
            split->setCollapsible(i, false);
}

void JWPrintPanelController::addPane(Role role, HXStackView *stack)
{
    JWPrintOptionController *p = builtPane(role);
    if (p && stack)
        stack->addArrangedSubview(p->view());
}

void JWPrintPanelController::makePane(Role role, const std::function<void(JWPrintOptionController *)> &beforeLoad)
{
    const JWPrintPanelSections::Entry &e = JWPrintPanelSections::entry(role);
    HXViewController *made = JWPrintPanelSections::makeController(e.className);
    auto *p = qobject_cast<JWPrintOptionController *>(made);
    if (!p) {
        delete made;
        return;
    }
    p->setParent(this);
    p->initWithInterfaceName(e.interfaceName, FendrelBundle());
    if (beforeLoad)
        beforeLoad(p);
    if (!p->view()) {
        delete p;
        return;
    }
    m_panes[role] = p;
}

// Every section and pane, in the fixed order; a pane whose class is not there is left out. The
// further panes after the application's are left to later turns (buildNextDeferredPane).
void JWPrintPanelController::buildSections()
{
    makePane(Role::PrinterOptions);
    addPane(Role::PrinterOptions, m_printersSectionStackView);

    QList<JWDisclosurePrintOptionController *> accessories, plugins;
    m_appOptions = JWPrintPanelSections::makeApplicationOptions(m_printInfo);
    if (m_appOptions) {
        accessories = m_appOptions->loadAppAccessoryControllers(m_accessoryControllers);
        plugins = m_appOptions->loadAppPDEControllers(kJWPrintPanelPDEPluginType);
    }
    const bool copiesPagesPane = m_appOptions && m_appOptions->hasCopiesPagesPDE();

    // With the application's Copies & Pages pane the section offers only two-sided printing.
    makePane(Role::StandardOptions, [copiesPagesPane](JWPrintOptionController *p) {
        if (copiesPagesPane)
            JWPrintPanelSections::invokeWithBool(p, "setShowDuplexOnly", true);
    });
    if (!copiesPagesPane)
        addPane(Role::StandardOptions, m_printOptionsStackView);
    // The box of the further panes follows the standard section. Shown while it is still empty,
    // it does not lay out for nothing what the window lays out as it shows.
    if (m_printOptionsStackView && m_moreOptionsSectionBox) {
        m_printOptionsStackView->addArrangedSubview(m_moreOptionsSectionBox);
        m_moreOptionsSectionBox->show();
    }

    makePane(Role::Fax);
    addPane(Role::Fax, m_moreOptionsStackView);
    if (auto *fax = qobject_cast<JWDisclosurePrintOptionController *>(builtPane(Role::Fax)))
        fax->showExpandedPrintOption(true);

    for (JWDisclosurePrintOptionController *a : accessories)
        if (a && m_moreOptionsStackView)
            m_moreOptionsStackView->addArrangedSubview(a->view());
    if (!plugins.isEmpty() && plugins.first() && m_moreOptionsStackView)
        m_moreOptionsStackView->addArrangedSubview(plugins.first()->view());
    JWDisclosurePrintOptionController *firstAppPane =
        !accessories.isEmpty() ? accessories.first() : (!plugins.isEmpty() ? plugins.first() : nullptr);
    if (firstAppPane)
        firstAppPane->disclosureButtonClicked(this);
    if (copiesPagesPane)
        addPane(Role::StandardOptions, m_moreOptionsStackView);
    for (int i = 1; i < plugins.size(); ++i)
        if (plugins.at(i) && m_moreOptionsStackView)
            m_moreOptionsStackView->addArrangedSubview(plugins.at(i)->view());

    // 543 points when an application pane is wider than the column, else the column's width.
    // Nothing is laid out before the window shows: the column's width is the one its
    // description gives it.
    if (m_printOptionsViewWidthConstraint) {
        const double frameWidth = m_printOptionsViewWidthConstraint->constant();
        const double widest = m_appOptions ? m_appOptions->maxAppOptionWidth() : 0.0;
        m_printOptionsViewWidthConstraint->setConstant(frameWidth < widest ? 543.0 : frameWidth);
    }

    m_deferredPanes = {Role::PageAttributes, Role::MediaQuality, Role::Layout, Role::PaperHandling,
                       Role::OptionalJobSecurity, Role::Watermark, Role::FinishingOptions,
                       Role::VendorPrinterOptions, Role::PrinterInfo};

    // The PDF menu follows on a later turn (buildPDFMenu).
    m_pdfMenuPending = true;

    if (!copiesPagesPane && builtPane(Role::StandardOptions))
        m_standardOptionsView = builtPane(Role::StandardOptions)->view();
    if (firstAppPane)
        m_firstApplicationOptionView = firstAppPane->view();
}

void JWPrintPanelController::observePrintInfo()
{
    QPointer<JWPrintPanelController> self(this);
    const auto on = [this, self](const char *key, void (JWPrintPanelController::*handler)()) {
        m_observations.push_back(m_printInfo->observe(QString::fromLatin1(key), [self, handler] {
            if (self)
                (self.data()->*handler)();
        }));
    };
    on("currentPrinter", &JWPrintPanelController::currentPrinterDidChange);
    on("printButtonTitle", &JWPrintPanelController::updatePrintButton);
    on("printButtonEnabled", &JWPrintPanelController::updatePrintButton);
    on("scalingFactor", &JWPrintPanelController::scalingFactorDidChange);
    on("pageRanges", &JWPrintPanelController::updatePrintButton);
    updatePrintButton();

    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    m_observations.push_back(center.addObserver(kHXPrintInfoDidChangeNotification, nullptr, [self](const HXNotification &) {
        if (self)
            hxDispatchMain(self, [self] {
                if (self)
                    self->printInfoDidChange();
            });
    }));
    m_observations.push_back(center.addObserver(kJWDoPrintNotification, m_printInfo.get(), [self](const HXNotification &) {
        if (self)
            self->doPrint();
    }));
    m_observations.push_back(center.addObserver(kJWPrintOptionsNeedsUpdateNotification, m_printInfo.get(),
                                                [self](const HXNotification &) {
                                                    if (self)
                                                        self->updatePrinterOptionsList();
                                                }));
    HXWorkspace::followSystemShutdown();
    m_observations.push_back(center.addObserver(HXWorkspaceWillPowerOffNotification, nullptr, [self](const HXNotification &) {
        if (self)
            self->workspaceWillPowerOff();
    }));
    // The session manager's request to save before the session ends is this platform's power-off.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto conn = std::make_shared<QMetaObject::Connection>(
            QObject::connect(app, &QGuiApplication::commitDataRequest, this, [self] {
                if (self)
                    self->workspaceWillPowerOff();
            }));
        m_observations.push_back(HXObservationToken([conn] { QObject::disconnect(*conn); }));
    }
}

void JWPrintPanelController::currentPrinterDidChange()
{
    auto printer = m_printInfo->currentPrinter();
    // A fax waits for valid recipients; the fax pane enables the button again.
    m_printInfo->setPrintButtonEnabled(!(printer && printer->isFax()));
    updatePrintButton();
    QPointer<JWPrintPanelController> self(this);
    hxDispatchMain(this, [self] {
        if (self && self->m_dismissalCode < 0) {
            self->updatePrinterOptionsList();
            self->prepareKeyboardLoop(); // rows the new printer brought
        }
    });
}

void JWPrintPanelController::scalingFactorDidChange()
{
    const double percent = std::round(m_printInfo->scalingFactor() * 100.0);
    if (percent != m_printInfo->paperScaling())
        m_printInfo->setPaperScaling(percent);
}

void JWPrintPanelController::printInfoDidChange()
{
    if (!m_printInfo)
        return;
    const auto countPages = m_callbacks ? m_callbacks->_numberofpagescallback() : JWNumberOfPagesCallback();
    if (countPages) {
        const int64_t pages = countPages();
        if (pages >= 1)
            m_printInfo->setPageCount(pages);
    } else {
        m_printInfo->setPageCount(kJWPrintSettingsLastPageAll);
    }
}
