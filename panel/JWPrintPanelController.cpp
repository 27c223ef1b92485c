#include "JWPrintPanelController.h"

#include "JWPrintOptionController.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXSplitViewController.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWPrintSettings.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <algorithm>
#include <mutex>
#include <QScrollArea>
#include <QVBoxLayout>

const QString kJWPrintPanelPDEPluginType = QStringLiteral("C6A18704-938D-43B3-B16C-2B0F3043CF43");
const QString kJWDoPrintNotification = QStringLiteral("JWDoPrintNotification");
const QString kJWHelpAnchorRequestedNotification = QStringLiteral("JWHelpAnchorRequestedNotification");

namespace {
// The first text a process measures fills the font database (fontconfig reads its whole
// configuration, the first face is opened): in a process whose first window is the panel that
// starts on a worker while the descriptions load, not in the middle of the window's first layout.
void warmFontsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        const QFont font = QGuiApplication::font();
        hxDispatchGlobal([font] { (void)QFontMetrics(font).boundingRect(QStringLiteral("Print")); });
    });
}

// The window description's owner: binds its outlets into the panel's fields.
class PanelWindowContent : public HXViewController {
public:
    template <class T>
    void outlet(const char *name, QPointer<T> *slot)
    {
        bindOutlet(QString::fromLatin1(name), slot);
    }
};
} // namespace

JWPrintPanelController::JWPrintPanelController(const QString &windowInterfaceName, QObject *parent)
    : HXWindowController(new QDialog(nullptr, Qt::Dialog), parent), m_windowInterfaceName(windowInterfaceName)
{
    window()->setObjectName(QStringLiteral("JWPrintPanelWindow"));
    // The panes find the panel through their window (the presets pane's summaries, the rows).
    window()->setProperty("hxWindowController", QVariant::fromValue<QObject *>(this));
}

JWPrintPanelController::~JWPrintPanelController()
{
    // Observers first: nothing may call back into a half-destroyed panel.
    m_observations.clear();
    // The window may belong to its sheet parent; it is the panel's all the same.
    if (QWidget *w = window())
        delete w;
}

int32_t JWPrintPanelController::prepareTrellisPrintWindow(const std::shared_ptr<HXPrintInfo> &printInfo,
                                                          uint32_t flags, const JWThumbnailCallbackPair &callbacks)
{
    m_printInfo = printInfo;
    if (!printInfo)
        return 0;
    printInfo->setPanelOptionFlags(flags);

    // The application's page choice becomes the panel's page ranges.
    if (printInfo->dictionaryValue(HXPrintAllPages).toBool()) {
        printInfo->clearPageRanges();
    } else {
        const qlonglong first = printInfo->dictionaryValue(HXPrintFirstPage).toLongLong();
        const qlonglong last = printInfo->dictionaryValue(HXPrintLastPage).toLongLong();
        JWSetFirstPage(printInfo->JWPrintSettings(), uint32_t(first), false);
        JWSetLastPage(printInfo->JWPrintSettings(), uint32_t(last), false);
        if (last == qlonglong(kJWPrintSettingsLastPageAll) || first < 1 || last < first) {
            // All pages; a first page below 1 or a last page before the first names no pages
            // the panel could print, so they count as all pages too.
            printInfo->clearPageRanges();
        } else {
            printInfo->setPageRanges({HXRange{first - 1, last - first + 1}});
        }
    }

    if (!(flags & kJWPanelOptionNoThumbnails)) {
        m_callbacks = std::make_shared<JWPrintPreviewThumbnailCallbacks>();
        m_callbacks->set_numberofpagescallback(callbacks.numberOfPages);
        m_callbacks->set_thumbnailcallback(callbacks.thumbnail);
    }
    return 0;
}

QDialog *JWPrintPanelController::panelWindow()
{
    if (!m_windowLoaded && !m_loadingWindow)
        loadWindow();
    return m_windowLoaded ? qobject_cast<QDialog *>(window()) : nullptr;
}

void JWPrintPanelController::loadWindow()
{
    m_loadingWindow = true;
    warmFontsOnce();
    auto *content = new PanelWindowContent;
    content->initWithInterfaceName(m_windowInterfaceName, FendrelBundle());
    bindWindowOutlets(content);
    if (!content->view()) {
        qCWarning(lcFendrelPanel, "%s: cannot load %s", HX_METHOD, qPrintable(m_windowInterfaceName));
        delete content;
        m_loadingWindow = false;
        return;
    }
    window()->setWindowTitle(content->view()->windowTitle());
    setContentViewController(content);
    m_windowLoaded = true;
    m_loadingWindow = false;
    windowDidLoad();
}

void JWPrintPanelController::bindWindowOutlets(HXViewController *c)
{
    auto *content = static_cast<PanelWindowContent *>(c);
    content->outlet("printButton", &m_printButton);
    content->outlet("cancelButton", &m_cancelButton);
    content->outlet("helpButton", &m_helpButton);
    content->outlet("splitView", &m_splitViewController);
    content->outlet("printOptionsView", &m_printOptionsViewController);
    content->outlet("printOptionsView", &m_printOptionsView);
    content->outlet("sidebarView", &m_sidebarViewController);
    content->outlet("sidebarView", &m_sidebarView);
    content->outlet("printButtonsView", &m_printButtonsView);
    content->outlet("pdfServicesHolder", &m_pdfServicesHolder);
    content->outlet("printOptionsStackView", &m_printOptionsStackView);
    content->outlet("printersSectionStackView", &m_printersSectionStackView);
    content->outlet("moreOptionsStackView", &m_moreOptionsStackView);
    content->outlet("moreOptionsSectionBox", &m_moreOptionsSectionBox);
    content->outlet("printOptionsScrollView", &m_printOptionsScrollView);
    content->outlet("thumbnailScrollView", &m_thumbnailScrollView);
    content->outlet("thumbnailCollectionView", &m_thumbnailCollectionView);
    content->outlet("printOptionsViewWidthConstraint", &m_printOptionsViewWidthConstraint);
}

void JWPrintPanelController::beginSheet(QWidget *parent, std::function<void(int)> completion)
{
    QDialog *dialog = panelWindow();
    if (!dialog)
        return;
    m_sheetParent = parent;
    m_sheetCompletion = std::move(completion);
    QPointer<JWPrintPanelController> self(this);
    HXSheetPresenter::beginSheet(dialog, parent, [self](int result) {
        if (self && self->m_sheetCompletion)
            std::exchange(self->m_sheetCompletion, nullptr)(result);
    });
}

int JWPrintPanelController::runModal()
{
    QDialog *dialog = panelWindow();
    if (!dialog)
        return 0;
    m_sheetParent = nullptr;
    return HXSheetPresenter::runModal(dialog);
}

JWPrintOptionController *JWPrintPanelController::pane(Role role) const
{
    // The further panes come on later turns and show together once the last one is judged: asking
    // for any of them meanwhile builds the rest.
    const bool further = role != Role::PrinterOptions && role != Role::StandardOptions && role != Role::Fax;
    if (further && !m_buildingDeferredRole && !m_deferredPanes.empty())
        const_cast<JWPrintPanelController *>(this)->buildDeferredPanes();
    return builtPane(role);
}

HXStackView *JWPrintPanelController::moreOptionsStackView() const
{
    if (!m_buildingDeferredRole && !m_deferredPanes.empty())
        const_cast<JWPrintPanelController *>(this)->buildDeferredPanes();
    return m_moreOptionsStackView;
}

JWPrintOptionController *JWPrintPanelController::builtPane(Role role) const
{
    auto it = m_panes.find(role);
    return it == m_panes.end() ? nullptr : it->second.data();
}
