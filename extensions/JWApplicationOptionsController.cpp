/*
 * Builds and owns the application's panes and answers for them as a group. Plug-in names from the
 * main bundle become bundle paths, each bundle yields panels, and each panel gets a wrapper and a
 * pane; accessories get a pane directly. The vector of panes owns them all, while the two optional
 * lists hold plain pointers into it, in display order. The free functions at the end supply the
 * titles, summary entries, view sizes and embedding that the panes use.
 */
#include "JWApplicationOptionsController.h"

#include "JWAppAccessoryController.h"
#include "JWAppPDEController.h"
#include "JWAppPDEPlugin.h"
#include "JWPDEPlugIn.h"
#include "JWPDEPlugInLoader.h"
#include "JWPDEPluginCallback.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXLog.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

const QString kJWPrintDialogExtensionsKey = QStringLiteral("PrintDialogExtensions");

namespace {
// False for a null pane or one without a wrapper, so the wrapper must be set before a pane is
// tested.
bool isCopiesAndPages(JWAppPDEController *pane)
{
    auto wrapper = pane ? pane->applicationPDEPlugin() : nullptr;
    return wrapper && wrapper->pdeKind() == QLatin1String(kJWPDECopiesAndPagesKind);
}
} // namespace

JWApplicationOptionsController::JWApplicationOptionsController(const std::shared_ptr<HXPrintInfo> &printInfo)
    : m_printInfo(printInfo), m_fendrelBundle(FendrelBundle())
{
}

JWApplicationOptionsController::~JWApplicationOptionsController() = default;

QList<JWDisclosurePrintOptionController *>
JWApplicationOptionsController::loadAppAccessoryControllers(const QList<HXViewController *> &accessories)
{
    QList<JWAppAccessoryController *> made;
    for (HXViewController *accessory : accessories) {
        if (!accessory)
            continue;
        auto pane = std::make_unique<JWAppAccessoryController>();
        pane->initWithInterfaceName(QStringLiteral("ui/JWAppAccessory"), m_fendrelBundle);
        pane->setPrintInfo(m_printInfo);
        pane->setAccessoryViewController(accessory);
        made << pane.get();
        // Moving the owner does not move the pane itself, so the pointer stored just before stays
        // valid.
        m_panes.push_back(std::move(pane));
    }
    // When no accessory gave a pane, the list of an earlier load stays in force and is what the
    // caller gets back.
    if (!made.isEmpty())
        m_appAccessoryControllers = made;
    return appAccessoryControllers();
}

QList<JWDisclosurePrintOptionController *> JWApplicationOptionsController::appAccessoryControllers()
{
    QList<JWDisclosurePrintOptionController *> out;
    if (m_appAccessoryControllers)
        for (JWAppAccessoryController *p : *m_appAccessoryControllers)
            out << p;
    return out;
}

QList<JWDisclosurePrintOptionController *> JWApplicationOptionsController::appPDEControllers() const
{
    QList<JWDisclosurePrintOptionController *> out;
    if (m_appPDEControllers)
        for (JWAppPDEController *p : *m_appPDEControllers)
            out << p;
    return out;
}

QList<JWDisclosurePrintOptionController *> JWApplicationOptionsController::loadAppPDEControllers(const QString &pluginType)
{
    HXBundle *main = HXBundle::mainBundle();
    const QVariant names = main ? main->objectForInfoDictionaryKey(kJWPrintDialogExtensionsKey) : QVariant();
    if (names.isValid()) {
        // A Copies & Pages pane stands before every other pane, the one loaded last first: the
        // panel puts the first pane where its own copies and page range would be.
        QList<JWAppPDEController *> made;
        for (const QVariant &name : names.toList()) {
            // The main bundle cannot be null here, because a valid value was read from it.
            const QList<JWAppPDEController *> panes = activatePDEPlugin(main->builtInPlugInsPath() + u'/' + name.toString(), pluginType);
            qsizetype leading = 0;
            while (leading < panes.size() && isCopiesAndPages(panes.at(leading)))
                ++leading;
            // Copies & Pages panes of this bundle go to the front and its other panes to the back.
            // With made = [C1, A] and panes = [C2, B], leading is 1 and the result is [C2, C1, A,
            // B].
            made = panes.mid(0, leading) + made + panes.mid(leading);
        }
        // A new list replaces the old one, but the earlier panes stay owned by this object, so
        // pointers handed out before remain valid.
        if (!made.isEmpty())
            m_appPDEControllers = made;
    }
    return appPDEControllers();
}

QList<JWAppPDEController *> JWApplicationOptionsController::activatePDEPlugin(const QString &bundlePath,
                                                                             const QString &pluginType)
{
    QList<JWAppPDEController *> result;
    HXBundle *bundle = nullptr;
    HXBundle *main = HXBundle::mainBundle();
    QString error;
    try {
        bundle = JWPDEPlugInLoader::bundleAtPath(bundlePath, {main ? main->builtInPlugInsPath() : QString()}, &error);
    } catch (const std::exception &e) {
        qCCritical(lcFendrelExtensions, "%s: Exception for plugin %s : %s", HX_METHOD, qPrintable(bundlePath), e.what());
        return result;
    }
    if (!bundle) {
        qCCritical(lcFendrelExtensions, "%s: Could not load bundle %s Error:%s", HX_METHOD, qPrintable(bundlePath),
                   qPrintable(error));
        return result;
    }
    // Run as one step so that a single try block covers the plug-in's creation and all its panels.
    // Panes finished before an exception stay in the result; a pane joins it only after its setup,
    // so one that fails midway is destroyed without leaving a pointer behind.
    const auto activate = [&] {
        std::shared_ptr<JWPDEPlugIn> plugIn = JWPDEPlugInLoader::createPDEPlugInWithBundle(bundle, &error);
        if (!plugIn) {
            qCCritical(lcFendrelExtensions, "%s: Could not load bundle %s Error:%s", HX_METHOD, qPrintable(bundlePath),
                       qPrintable(error));
            return;
        }
        // One callback serves all panels of the bundle; each wrapper shares its ownership, while
        // the plug-in itself is handed a plain pointer.
        auto callback = JWPDEPluginCallback::initWithPrintInfo(m_printInfo);
        const std::vector<std::shared_ptr<JWPDEPanel>> panels = plugIn->JWPDEPanelsForType(pluginType, callback.get());
        for (const std::shared_ptr<JWPDEPanel> &panel : panels) {
            if (!panel)
                continue;
            auto pane = std::make_unique<JWAppPDEController>();
            pane->initWithInterfaceName(QStringLiteral("ui/JWAppPDE"), m_fendrelBundle);
            // The pane embeds the panel's view itself; its expanded view exists once it loads.
            auto wrapper = JWAppPDEPlugin::initPlugin(panel, pane->expandedView(), bundle, callback);
            pane->setApplicationPDEPlugin(wrapper);
            // The kind comes from the panel through the wrapper set just above, and decides at
            // which end the pane is placed.
            const bool copiesAndPages = isCopiesAndPages(pane.get());
            pane->setPrintInfo(m_printInfo);
            if (copiesAndPages) {
                m_hasCopiesPagesPDE = true;
                // Prepending keeps the Copies & Pages panes in one run at the front, which
                // loadAppPDEControllers counts on. Panels A, C1, B, C2 come out as C2, C1, A, B.
                result.prepend(pane.get());
            } else {
                result.append(pane.get());
            }
            m_panes.push_back(std::move(pane));
        }
    };
    try {
        activate();
    } catch (const std::exception &e) {
        qCCritical(lcFendrelExtensions, "%s: Exception activating plugin %s : %s", HX_METHOD, qPrintable(bundlePath), e.what());
    } catch (...) {
        qCCritical(lcFendrelExtensions, "%s: Exception activating plugin %s : %s", HX_METHOD, qPrintable(bundlePath),
                   "unknown exception");
    }
    return result;
}

// Asks the accessories first, then the plug-in panes, and stops at the first refusal. Panes before
// it have already committed or stored their values by then, and those after it are not asked.
bool JWApplicationOptionsController::shouldAllowPrint()
{
    for (JWDisclosurePrintOptionController *pane : appAccessoryControllers())
        if (!pane->shouldAllowPrint())
            return false;
    for (JWDisclosurePrintOptionController *pane : appPDEControllers())
        if (!pane->shouldAllowPrint())
            return false;
    return true;
}

double JWApplicationOptionsController::maxAppOptionWidth()
{
    double widest = 0.0;
    if (m_appAccessoryControllers)
        for (JWAppAccessoryController *pane : *m_appAccessoryControllers)
            if (HXViewController *accessory = pane->accessoryViewController())
                widest = std::max(widest, double(JWApplicationViewFrameSize(accessory->view()).width()));
    if (m_appPDEControllers)
        for (JWAppPDEController *pane : *m_appPDEControllers)
            if (auto wrapper = pane->applicationPDEPlugin())
                widest = std::max(widest, double(JWApplicationViewFrameSize(wrapper->pluginView()).width()));
    // The result is never below zero, and is zero when there are no panes or no views. Plug-in
    // views are taken from pluginView, which does not fetch one, so a panel whose view was not yet
    // asked for adds no width.
    return widest;
}

QString JWApplicationPaneTitle(const QString &ownTitle)
{
    if (!ownTitle.isEmpty())
        return ownTitle;
    if (HXBundle *main = HXBundle::mainBundle()) {
        const QString name = main->objectForInfoDictionaryKey(QStringLiteral("RZBundleName")).toString();
        if (!name.isEmpty())
            return name;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString JWApplicationSummaryEntry(const QString &name, const QString &description)
{
    QString piece = jwGetLocalizedString(QStringLiteral("%@: %@"));
    const qsizetype first = piece.indexOf(QLatin1String("%@"));
    if (first >= 0)
        piece.replace(first, 2, name);
    // The search starts behind the inserted name, so a "%@" inside the name is not taken for the
    // second placeholder. For "Paper" and "A4" the pattern "%@: %@" becomes "Paper: %@", the
    // search starts at 5, finds 7 and gives "Paper: A4".
    const qsizetype second = piece.indexOf(QLatin1String("%@"), first < 0 ? 0 : first + name.size());
    if (second >= 0)
        piece.replace(second, 2, description);
    return piece;
}

QSize JWApplicationViewFrameSize(const QWidget *view)
{
    if (!view)
        return {0, 0};
    // Qt sets WA_Resized once a widget was given a size explicitly. A widget without a size hint
    // reports -1 by -1, which expandedTo raises to 0 by 0.
    return view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint().expandedTo(QSize(0, 0));
}

void JWEmbedApplicationView(QWidget *holder, QWidget *view, bool fullWidth)
{
    if (!holder || !view)
        return;
    // Measured before the view enters the holder, whose layout may give it another size.
    const QSize frame = JWApplicationViewFrameSize(view);
    if (view->layout())
        view->layout()->activate();
    else if (fullWidth)
        view->setFixedHeight(frame.height());
    else
        view->setFixedSize(frame);
    auto *layout = qobject_cast<QBoxLayout *>(holder->layout());
    if (!layout) {
        // A widget can have only one layout, so one of another kind has to go before the new one
        // is installed. An existing box layout is kept with its own margins.
        delete holder->layout();
        layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Embedding the same view again must not add it twice; only its size has been settled anew by
    // this point.
    if (layout->indexOf(view) >= 0)
        return;
    view->setParent(holder);
    if (fullWidth)
        layout->addWidget(view);
    else
        layout->addWidget(view, 0, Qt::AlignHCenter);
    // Qt hides a widget when its parent changes, so it has to be shown explicitly.
    view->show();
}
