/*
 * Builds the print panel's pane of printer-specific options: it collects built-in and vendor
 * panels for the current printer, gives them rows and opens a chosen panel in a sheet. A load runs
 * from the plug-in bundles through activatePlugin() to m_pdeList, then to the registry of PPD keys
 * and the rows. Asking a remote service turns the event loop, so m_busy holds back loads, printer
 * changes and crash reloads that arrive meanwhile, and QPointer checks notice the pane's
 * destruction. The replaceable factory that supplies the pane's remote services is kept here too.
 */
#include "JWVendorPrinterOptionsController.h"

#include "JWGeneralPDEPlugin.h"
#include "JWPDEPlugIn.h"
#include "JWPDEPlugInLoader.h"
#include "JWPDEPluginCallback.h"
#include "JWVendorPrinterOptionsWindowController.h"
#include "JWVendorRemotePDEs.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXUserDefaults.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cxxabi.h>
#include <dlfcn.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

const QString kJWBuiltInPDEPluginType = QStringLiteral("C4E9A45C-FB71-4A82-951F-FF13D8ABF875");
const QString kJWVendorPDEPluginType = QStringLiteral("D620DC0C-6192-4EDE-B766-97F432E3DCD4");
const QString kJWPrinterFeaturesKind = QStringLiteral("com.zelto.print.pde.PrinterFeaturesKind");
const QString kJWStandardOptionsKind = QStringLiteral("com.zelto.print.pde.StandardOptionsKind");
const QString kJWRemotePDEServiceTerminatedNotificationName = QStringLiteral("JWRemotePDEServiceTerminatedNotification");
const QString kJWPDEPanelClassesKey = QStringLiteral("JWPDEPanelClasses");
const QString kJWAllowRemotePDEsKey = QStringLiteral("com.zelto.print.allowRemotePDEs");
const QString kJWUseGenericPrinterFeaturesKey = QStringLiteral("com.zelto.print.useGenericPrinterFeaturesDict");
const QString kJWPrintersFolderKey = QStringLiteral("com.fendrel.print.PrintersFolder");
const QString kJWVarrowFolderKey = QStringLiteral("com.fendrel.print.VarrowFolder");

#ifndef FENDREL_INSTALL_PREFIX
#define FENDREL_INSTALL_PREFIX "/usr/local"
#endif
#ifndef FENDREL_BUILD_LIBRARY_DIR
#define FENDREL_BUILD_LIBRARY_DIR ""
#define FENDREL_BUILD_PRINTERS_DIR ""
#define FENDREL_BUILD_VARROW_DIR ""
#endif

namespace {

// Whether this library was loaded from its build tree rather than from an installation: a build
// tree keeps its own plug-in folders, which no install step copies anywhere.
bool loadedFromBuildTree()
{
    // Worked out once per process. dladdr() names the library file that contains JWVarrowFolder,
    // and its folder is compared with the build folder after symbolic links are resolved in both.
    // canonicalFilePath() is empty for a path that does not exist, which the isEmpty() test turns
    // into a plain no.
    static const bool fromBuild = [] {
        Dl_info where{};
        if (!dladdr(reinterpret_cast<void *>(&JWVarrowFolder), &where) || !where.dli_fname)
            return false;
        const QString folder = QFileInfo(QFile::decodeName(where.dli_fname)).canonicalPath();
        const QString built = QFileInfo(QStringLiteral(FENDREL_BUILD_LIBRARY_DIR)).canonicalFilePath();
        return !built.isEmpty() && folder == built;
    }();
    return fromBuild;
}

QString treeFolder(const QString &built, const QString &installed)
{
    return loadedFromBuildTree() && QFileInfo(built).isDir() ? built : installed;
}

QString folderSetting(const QString &key, const QString &fallback)
{
    // A managed preference wins over the user's, and an empty value counts as unset. With a
    // managed value of /opt/a/../b/ the result is /opt/b whatever the user has set; the fallback
    // is returned as given.
    for (int scope : {kRXBManagedPrefs, kRXBUserPrefs}) {
        const QString value = RXBCopyStringPrintingPref(key, scope).toString();
        if (!value.isEmpty())
            return QDir::cleanPath(value);
    }
    return fallback;
}

// The class of the object a panel pointer points at, as its source names it.
QString dynamicClassName(const JWPDEPanel &panel)
{
    // typeid on the reference gives the object's run-time class rather than JWPDEPanel. The
    // demangled name includes namespaces, so vendor::JWPaperFeedPDE would not match the plain
    // JWPaperFeedPDE in the allowed list. If demangling fails the mangled name is returned, which
    // matches no allowed name either.
    const char *mangled = typeid(panel).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

const QStringList kStandardPPDKeys = {QStringLiteral("Duplex"), QStringLiteral("MirrorPrint"), QStringLiteral("InputSlot"),
                                      QStringLiteral("ManualFeed"), QStringLiteral("OutputOrder")};

// While the check is empty, RunningAsRoot() decides. The function-local static is made on first
// use, so setting the check does not depend on the order in which sources initialize their
// globals.
std::function<bool()> &runningAsRootCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void JWVendorPrinterOptionsController::setRunningAsRootCheck(std::function<bool()> check)
{
    runningAsRootCheck() = std::move(check);
}

QString JWPrintersFolder()
{
    return folderSetting(kJWPrintersFolderKey, treeFolder(QStringLiteral(FENDREL_BUILD_PRINTERS_DIR),
                                                          QStringLiteral(FENDREL_INSTALL_PREFIX "/share/fendrel/Printers")));
}

QString JWVarrowFolder()
{
    return folderSetting(kJWVarrowFolderKey, treeFolder(QStringLiteral(FENDREL_BUILD_VARROW_DIR),
                                                        QStringLiteral(FENDREL_INSTALL_PREFIX "/lib/fendrel/Varrow")));
}

JWVendorPrinterOptionsController::JWVendorPrinterOptionsController(QObject *parent)
    : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("vendorPrintOptionsStackView"), &m_vendorPrintOptionsStackView);
}

JWVendorPrinterOptionsController::~JWVendorPrinterOptionsController()
{
    // The callbacks go first, so that nothing posted while the rows, panels and sheet are taken
    // apart reaches a half-destroyed pane.
    m_notifications.clear();
    clearObservations();
    // The rows refer to the wrappers' views, which live in the sheet: rows first, then the sheet.
    m_vendorPrintOptions.clear();
    for (const auto &plugin : m_pdeList)
        plugin->hide(true);
    m_windowController.reset();
}

void JWVendorPrinterOptionsController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    m_observedPrinter = printInfo->currentPrinter();
    QPointer<JWVendorPrinterOptionsController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->printerDidChange();
    }));
    for (const QString &key : {QStringLiteral("presetObject"), QStringLiteral("appliedPresetsList")})
        keepObservation(printInfo->observe(key, [self] {
            if (self)
                self->readValuesFromPrintSettings();
        }));
    loadVendorPrintOptions();
}

void JWVendorPrinterOptionsController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    if (QLabel *title = titleTextField())
        title->setText(jwGetLocalizedString(QStringLiteral("Printer Options"), QStringLiteral("VendorPrinterOptions")));
    // setPrintInfo() loads too, and whichever of the two runs first may lack something. Without
    // print info a load stops at once; without the stack view it makes rows but places none. The
    // later call completes the work.
    loadVendorPrintOptions();
}

// The note alone keeps the pane visible, so the user still learns why the options went when no row
// is left.
bool JWVendorPrinterOptionsController::shouldBeShown()
{
    return !m_vendorPrintOptions.empty() || m_serviceEndedNote;
}

// The rows stay owned by m_vendorPrintOptions and are destroyed by the next load or printer
// change, so callers must not keep these pointers across a turn of the event loop.
QList<JWVendorPrintOption *> JWVendorPrinterOptionsController::vendorPrintOptions() const
{
    QList<JWVendorPrintOption *> rows;
    for (const auto &row : m_vendorPrintOptions)
        rows.append(row.get());
    return rows;
}

// The factory is asked once per pane and a null answer is remembered as well, so a factory set
// later has no effect on a pane that has already asked. The observer is registered without a
// sender; remotePDEServiceTerminated() sorts out whose service ended.
JWVendorRemotePDEs *JWVendorPrinterOptionsController::remote()
{
    if (!m_remoteMade) {
        m_remoteMade = true;
        m_remote = JWVendorRemotePDEs::make(printInfo());
        if (m_remote && !m_observingServiceDeath) {
            m_observingServiceDeath = true;
            QPointer<JWVendorPrinterOptionsController> self(this);
            m_notifications.push_back(HXNotificationCenter::defaultCenter().addObserver(
                kJWRemotePDEServiceTerminatedNotificationName, nullptr, [self](const HXNotification &n) {
                    if (self)
                        self->remotePDEServiceTerminated(n.object);
                }));
        }
    }
    return m_remote.get();
}

// Tests and takes the busy flag in one step: false means the caller now holds it and must release
// it with endBusy(), true means the request was noted and the caller must return. Requests are
// bits, so three loads asked for during one wait become a single later load.
bool JWVendorPrinterOptionsController::deferWhileBusy(Deferred what)
{
    if (!m_busy) {
        m_busy = true;
        return false;
    }
    m_deferred |= what;
    return true;
}

void JWVendorPrinterOptionsController::endBusy()
{
    m_busy = false;
    // Read and cleared together, so that requests arriving from now on form a new set.
    const int deferred = std::exchange(m_deferred, 0);
    if (!deferred)
        return;
    QPointer<JWVendorPrinterOptionsController> self(this);
    // The held-back work runs from a later turn of the event loop, not on the stack of the wait
    // that delayed it. With a printer change and a load both pending, the pane first switches to
    // the new printer and then loads again for it. Each call takes the busy flag itself, so one
    // that finds it taken is noted again rather than lost.
    hxDispatchMain(this, [self, deferred] {
        if (self && (deferred & DeferredPrinterChange))
            self->printerDidChange();
        if (self && (deferred & DeferredCrashReload))
            self->reloadPDEsAfterRemoteCrash();
        if (self && (deferred & DeferredLoad))
            self->loadVendorPrintOptions();
    });
}

void JWVendorPrinterOptionsController::loadVendorPrintOptions()
{
    if (deferWhileBusy(DeferredLoad))
        return;
    // The load may turn the event loop, and the pane can be destroyed there; endBusy() would then
    // touch a dead object.
    QPointer<JWVendorPrinterOptionsController> self(this);
    loadVendorPrintOptionsNow();
    if (self)
        endBusy();
}

void JWVendorPrinterOptionsController::loadVendorPrintOptionsNow()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Nothing is cleared on this path, so a caller that switches printers has to drop the old rows
    // and lists itself, as printerDidChange() does.
    if (!printer || printer->isWiskel() || printer->isGeneric())
        return;

    // Comes before any panel is activated, because the wrappers are given the sheet's view as
    // their parent. Later loads reuse the same sheet.
    if (!m_windowController) {
        m_windowController = std::make_unique<JWVendorPrinterOptionsWindowController>(info);
        m_windowController->windowDidLoad();
        m_parentForPrintOptionViews = m_windowController->parentForPrintOptionViews();
    }

    m_printerFeaturesPDEPlugin.reset();
    // loadVendorPDEs() sets this when it asks a service; the end of the load reads it to decide
    // whether the print panel must choose its panes again.
    m_askedRemote = false;
    m_nonWiskelPDEList = loadNonWiskelPDEs();
    QPointer<JWVendorPrinterOptionsController> self(this);
    // Kept in a local until the pane is known to exist, because the call may return after the
    // destructor has run.
    auto vendorPDEs = loadVendorPDEs();
    if (!self)
        return; // the pane went while a remote service was asked
    m_vendorPDEList = std::move(vendorPDEs);

    // A vendor panel replaces the built-in panel of its kind.
    QStringList vendorKinds;
    for (const auto &plugin : m_vendorPDEList)
        vendorKinds.append(plugin->pdeKind());
    m_pdeList.clear();
    for (const auto &plugin : m_nonWiskelPDEList) {
        const QString kind = plugin->pdeKind();
        // A built-in panel without a kind stays; otherwise its empty kind would match a vendor
        // panel that has none either.
        if (kind.isEmpty() || !vendorKinds.contains(kind))
            m_pdeList.push_back(plugin);
    }
    m_pdeList.insert(m_pdeList.end(), m_vendorPDEList.begin(), m_vendorPDEList.end());

    QVariantMap registry;
    for (const QString &key : kStandardPPDKeys)
        registry.insert(key, kJWStandardOptionsKind);
    // A panel may answer through a service while the event loop turns, so the loop walks its own
    // copy, which keeps the panels alive if the pane goes.
    const auto plugins = m_pdeList;
    for (const auto &plugin : plugins) {
        const QStringList keys = plugin->getSupportedPPDOptionKeys();
        if (!self)
            return;
        // A later insert replaces an earlier one. Duplex starts with the standard kind; a built-in
        // panel that supports it takes it over, and a vendor panel, placed later in m_pdeList,
        // takes it from both.
        for (const QString &key : keys)
            registry.insert(key, plugin->pdeKind());
    }
    printer->ppdKeysSupportedDict() = registry;

    if (!m_observingPPDChanges) {
        m_observingPPDChanges = true;
        QPointer<JWVendorPrinterOptionsController> self(this);
        m_notifications.push_back(HXNotificationCenter::defaultCenter().addObserver(
            kPPDOptionKeyValueDidChangeNotification, info.get(), [self](const HXNotification &n) {
                if (self)
                    self->pdeKeyValueDidChange(n.userInfo);
            }));
    }

    // The features panel leaves the list when setPPDKeysToSupport() returns false, before the rows
    // are built, so that it gets none. The erase finds nothing if a vendor panel of the same kind
    // has already displaced it.
    if (m_printerFeaturesPDEPlugin && !m_printerFeaturesPDEPlugin->setPPDKeysToSupport())
        std::erase(m_pdeList, std::static_pointer_cast<JWBasePDEPlugin>(m_printerFeaturesPDEPlugin));

    // Rows of an earlier load that nothing took down never stay behind dead.
    removeVendorPrintOptions();
    m_vendorPrintOptions.clear();
    for (size_t i = 0; i < m_pdeList.size(); ++i) {
        auto row = std::make_unique<JWVendorPrintOption>();
        row->initWithInterfaceName(QStringLiteral("ui/JWVendorPrintOption"), FendrelBundle());
        row->setPrintInfo(info);
        if (!row->view())
            continue;
        row->setPDEPlugin(m_pdeList[i], this);
        if (m_vendorPrintOptionsStackView) {
            m_vendorPrintOptionsStackView->addArrangedSubview(row->view());
            if (i + 1 < m_pdeList.size())
                AddSeparatorLineView(m_vendorPrintOptionsStackView, 0);
        }
        m_vendorPrintOptions.push_back(std::move(row));
    }
    showServiceEndedNote();
    // Waiting for a remote service turns the event loop, so the print panel may have decided which
    // panes to show before these rows existed: it decides again.
    if (m_askedRemote)
        HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, info.get());
}

std::vector<std::shared_ptr<JWBasePDEPlugin>> JWVendorPrinterOptionsController::loadNonWiskelPDEs()
{
    const QString plugins = JWVarrowFolder() + QStringLiteral("/Plugins");
    return activatePlugin(plugins + QStringLiteral("/PrintingLoamPDEs.bundle"), kJWBuiltInPDEPluginType, {plugins});
}

QStringList JWVendorPrinterOptionsController::allowedPanelClasses() const
{
    // These names limit built-in and vendor bundles alike, both in what a bundle declares and in
    // what its panels turn out to be.
    QStringList allowed = {QStringLiteral("JWColorMatchingPDE"), QStringLiteral("JWPaperFeedPDE"),
                           QStringLiteral("JWPrinterFeaturesPDE")};
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (printer && printer->isFax())
        allowed.append(QStringLiteral("JWFaxModemPDE"));
    return allowed;
}

std::vector<std::shared_ptr<JWBasePDEPlugin>>
JWVendorPrinterOptionsController::activatePlugin(const QString &bundlePath, const QString &pluginType,
                                                 const QStringList &folders)
{
    std::vector<std::shared_ptr<JWBasePDEPlugin>> result;
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    HXBundle *bundle = nullptr;
    QStringList declared;
    const QStringList allowed = allowedPanelClasses();
    try {
        // Everything that decides whether the bundle's code may run is settled before it is loaded:
        // the printer, the bundle's place and the panel classes it declares.
        if (!printer || printer->isWiskel())
            return result;
        QString error;
        bundle = JWPDEPlugInLoader::bundleAtPath(bundlePath, folders, &error);
        if (!bundle) {
            qCDebug(lcFendrelExtensions, "%s: %s", HX_METHOD, qPrintable(error));
            return result;
        }
        // The declaration is cut down to the allowed names: a bundle declaring JWPaperFeedPDE and
        // JWFaxModemPDE keeps just the first for a printer that is not a fax. A bundle left with
        // nothing is not activated.
        for (const QVariant &name : bundle->objectForInfoDictionaryKey(kJWPDEPanelClassesKey).toList())
            if (allowed.contains(name.toString()))
                declared.append(name.toString());
        if (declared.isEmpty()) {
            qCDebug(lcFendrelExtensions, "%s: %s declares no panel class this printer allows", HX_METHOD,
                    qPrintable(bundlePath));
            return result;
        }
    } catch (const std::exception &e) {
        qCCritical(lcFendrelExtensions, "%s: Exception for plugin %s : %s", HX_METHOD, qPrintable(bundlePath), e.what());
        return result;
    }

    try {
        QString error;
        const std::shared_ptr<JWPDEPlugIn> plugIn = JWPDEPlugInLoader::createPDEPlugInWithBundle(bundle, &error);
        if (!plugIn) {
            qCCritical(lcFendrelExtensions, "%s: Could not load bundle %s Error:%s", HX_METHOD, qPrintable(bundlePath),
                       qPrintable(error));
            return result;
        }
        if (!m_pdePluginCallback)
            m_pdePluginCallback = JWPDEPluginCallback::initWithPrintInfo(info);
        const auto panels = plugIn->JWPDEPanelsForType(pluginType, m_pdePluginCallback.get());
        for (const auto &panel : panels) {
            if (!panel)
                continue;
            // The declaration is only a promise; here the class of the object actually made is
            // held against it.
            const QString className = dynamicClassName(*panel);
            if (!declared.contains(className)) {
                qCDebug(lcFendrelExtensions, "%s: panel of class %s of %s dropped", HX_METHOD, qPrintable(className),
                        qPrintable(bundlePath));
                continue;
            }
            auto wrapper = JWGeneralPDEPlugin::initPlugin(panel, m_parentForPrintOptionViews, bundle, m_pdePluginCallback);
            // Kept by its concrete type because the load later calls setPPDKeysToSupport() on it.
            // A later wrapper of the same kind takes its place.
            if (wrapper->pdeKind() == kJWPrinterFeaturesKind)
                m_printerFeaturesPDEPlugin = wrapper;
            result.push_back(wrapper);
        }
    } catch (const std::exception &e) {
        qCCritical(lcFendrelExtensions, "%s: Exception activating plugin %s : %s", HX_METHOD, qPrintable(bundlePath), e.what());
    } catch (...) {
        qCCritical(lcFendrelExtensions, "%s: Exception activating plugin %s : unknown", HX_METHOD, qPrintable(bundlePath));
    }
    // An exception does not discard the wrappers finished before it: if the third panel throws,
    // the first two are still returned.
    return result;
}

bool JWVendorPrinterOptionsController::allowsRemotePDEs() const
{
    const QVariant value = HXUserDefaults::standardUserDefaults().objectForKey(kJWAllowRemotePDEsKey);
    // A missing setting means allowed. A false one keeps loadVendorPDEs() from loading vendor
    // panels at all, whether through a service or in process.
    return !value.isValid() || value.toBool();
}

bool JWVendorPrinterOptionsController::useGenericPrinterFeatures() const
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer)
        return false;
    const QVariantMap dict = RXBCopyDictionaryPrintingPref(kJWUseGenericPrinterFeaturesKey).toMap();
    return dict.value(printer->printerID()).toBool();
}

std::optional<QStringList> JWVendorPrinterOptionsController::pluginsInPath(const QString &folder)
{
    const QDir dir(folder);
    // The empty name is caught first because QDir takes it for the current directory. A missing
    // folder and an empty one both give none.
    if (folder.isEmpty() || !dir.exists())
        return std::nullopt;
    QStringList paths;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted))
        paths.append(dir.filePath(name));
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

void JWVendorPrinterOptionsController::addPaths(const QStringList &paths, std::vector<std::shared_ptr<JWBasePDEPlugin>> &list,
                                                const QStringList &folders)
{
    for (const QString &path : paths) {
        auto made = activatePlugin(path, kJWVendorPDEPluginType, folders);
        list.insert(list.end(), made.begin(), made.end());
    }
}

std::vector<std::shared_ptr<JWBasePDEPlugin>> JWVendorPrinterOptionsController::loadVendorPDEs()
{
    std::vector<std::shared_ptr<JWBasePDEPlugin>> result;
    // Any one of these conditions leaves the pane with its built-in panels alone.
    // m_remotePDEsCrashed is set just for the reload that follows a service's end.
    if (!allowsRemotePDEs() || m_remotePDEsCrashed || useGenericPrinterFeatures() ||
        (runningAsRootCheck() ? runningAsRootCheck()() : RunningAsRoot()))
        return result;
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (!printer)
        return result;

    const QString printers = JWPrintersFolder();
    const QString ppdPlugins = printers + QStringLiteral("/PPD Plugins");
    const QString plugins = printers + QStringLiteral("/Plugins");
    QStringList seen = pluginsInPath(ppdPlugins).value_or(QStringList());
    seen += pluginsInPath(plugins).value_or(QStringList());
    if (!seen.isEmpty())
        addPaths(seen, result, {ppdPlugins, plugins});

    const QVariant listed = JWPrinterGetPrinterValue(printer->jwPrinter(), QStringLiteral("Printing Dialog Extensions"));
    QStringList paths = listed.typeId() == QMetaType::QString ? QStringList{listed.toString()} : listed.toStringList();
    if (paths.isEmpty())
        return result;
    // The order is turned round before duplicates are dropped, so for this kind of printer the
    // last listed of two paths with the same file name is the one kept.
    if (JWPrinterGetPrinterValue(printer->jwPrinter(), QStringLiteral("PC WSItem Kind")).toString() == QLatin1String("pagesender"))
        std::reverse(paths.begin(), paths.end());

    QStringList seenNames;
    // Duplicates go by file name, not by full path: if the Plugins folder holds Tray.plugin, a
    // listed /x/Tray.plugin is skipped, even when activating the first one gave no panel.
    for (const QString &path : seen)
        seenNames.append(QFileInfo(path).fileName());
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (seenNames.contains(name))
            continue;
        seenNames.append(name);
        std::optional<std::vector<std::shared_ptr<JWBasePDEPlugin>>> remotePanels;
        if (JWVendorRemotePDEs *r = remote()) {
            m_askedRemote = true;
            QPointer<JWVendorPrinterOptionsController> self(this);
            remotePanels = r->activatePlugin(path, printer->printerID(), m_parentForPrintOptionViews);
            if (!self)
                return {};
        }
        // No value, which is also the case without a remote object, leads to activation in
        // process. An empty list is a final answer, and nothing is loaded in its place.
        const auto made = remotePanels ? *remotePanels : activatePlugin(path, kJWVendorPDEPluginType, {printers});
        result.insert(result.end(), made.begin(), made.end());
    }
    return result;
}

void JWVendorPrinterOptionsController::showPrintOptionPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &plugin,
                                                                 QWidget *printPanel)
{
    if (!m_windowController)
        return;
    // The snapshot is taken once the panel is set and before the sheet opens, so the user's edits
    // come after it.
    m_windowController->setCurrentPDEPlugin(plugin);
    m_windowController->takeSnapshot();
    m_windowController->beginSheet(printPanel);
}

void JWVendorPrinterOptionsController::printerDidChange()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // The comparison has to come first: deferWhileBusy() takes the flag when it is free, and
    // returning for an unchanged printer after that would leave the pane busy for good. A switch
    // from A to B and back to A during a wait also ends here when the held-back call runs, as
    // m_observedPrinter is still A.
    if (printer == m_observedPrinter || deferWhileBusy(DeferredPrinterChange))
        return;
    QPointer<JWVendorPrinterOptionsController> self(this);
    if (m_windowController) {
        m_windowController->setCurrentPDEPlugin(nullptr);
        m_windowController->closeWindow();
    }
    removeVendorPrintOptions();
    // The old printer's panels are ended while the lists still hold them, and before the service
    // hears of the new printer.
    for (const auto &plugin : m_pdeList)
        plugin->terminate();
    if (m_remote)
        m_remote->terminatePDEs();
    dropLists();
    // The note about an ended service belongs to the old printer; for the new one the vendor
    // panels are tried again.
    m_serviceEnded = false;
    m_observedPrinter = printer;
    if (m_remote && printer)
        m_remote->changePrinter(printer->jwPrinter());
    if (!self)
        return;
    loadVendorPrintOptionsNow();
    if (self)
        endBusy();
}

void JWVendorPrinterOptionsController::dropLists()
{
    m_pdeList.clear();
    m_vendorPDEList.clear();
    m_nonWiskelPDEList.clear();
    m_printerFeaturesPDEPlugin.reset();
    m_vendorPrintOptions.clear();
}

void JWVendorPrinterOptionsController::removeVendorPrintOptions()
{
    if (!m_vendorPrintOptionsStackView)
        return;
    // The stack holds separators and perhaps the service note beside the rows, and they all go.
    // Deletion waits for the event loop, so a view whose own handler led here is not destroyed
    // under it.
    for (QWidget *view : m_vendorPrintOptionsStackView->arrangedSubviews()) {
        m_vendorPrintOptionsStackView->removeArrangedSubview(view);
        view->deleteLater();
    }
}

int32_t JWVendorPrinterOptionsController::readValuesFromPrintSettings()
{
    QPointer<JWVendorPrinterOptionsController> self(this);
    // The service gets the current marks before its panels reread their values, so that they do
    // not work from old ones.
    if (m_remote)
        m_remote->updatePPDMarkedOptions();
    const auto plugins = m_pdeList;
    for (const auto &plugin : plugins) {
        if (!self)
            return 0;
        // The first non-zero status ends the pass, and the panels after it are not reread.
        if (const int32_t status = plugin->readValuesFromPrintSettings())
            return status;
    }
    return 0;
}

void JWVendorPrinterOptionsController::pdeKeyValueDidChange(const QVariantMap &userInfo)
{
    const QVariant option = userInfo.value(QStringLiteral("optionKey"));
    const QVariant choice = userInfo.value(QStringLiteral("choiceKey"));
    if (!option.isValid() || !choice.isValid())
        return;
    const auto plugins = m_pdeList; // a panel may make the pane rebuild
    for (const auto &plugin : plugins)
        plugin->PPDOptionKeyValueDidChange(option.toString(), choice.toString());
}

bool JWVendorPrinterOptionsController::shouldAllowPrint()
{
    // A remote panel's answer is waited for with the event loop turning: the pane may be gone
    // after any of them, and then has nothing more to say.
    QPointer<JWVendorPrinterOptionsController> self(this);
    // Cleared so that the cancellation of an earlier check does not refuse this one. During the
    // loop it is read before the panel's answer, because a wait that was cut short yields no real
    // answer.
    m_printCheckCancelled = false;
    const auto plugins = m_pdeList;
    for (const auto &plugin : plugins) {
        const bool allowed = plugin->allowedToDismiss();
        if (!self)
            return true;
        if (m_printCheckCancelled)
            return false;
        if (!allowed)
            return false;
    }
    return true;
}

void JWVendorPrinterOptionsController::printCheckCancelled()
{
    // Set before the wake-up, so that shouldAllowPrint() finds it when the wait returns.
    m_printCheckCancelled = true;
    if (m_remote)
        m_remote->signalPendingWait();
}

void JWVendorPrinterOptionsController::printWindowWillClose(bool closedWithoutPrinting)
{
    const auto plugins = m_pdeList;
    for (const auto &plugin : plugins)
        plugin->printWindowWillClose(closedWithoutPrinting);
}

void JWVendorPrinterOptionsController::remotePDEServiceTerminated(const void *host)
{
    // Another print panel's service is none of this pane's business.
    if (host && !(m_remote && m_remote->usesHost(host)))
        return;
    // The queued reload reads this to add the note, and it stays set until the printer changes.
    // The wait is woken below so that the interrupted caller can finish and free the busy flag for
    // that reload.
    m_serviceEnded = true;
    terminateRemotePDEHost(false);
    if (m_remote)
        m_remote->signalPendingWait();
    // Never rebuilt inside the wait the death interrupted.
    QPointer<JWVendorPrinterOptionsController> self(this);
    hxDispatchMain(this, [self] {
        if (self)
            self->reloadPDEsAfterRemoteCrash();
    });
}

void JWVendorPrinterOptionsController::terminateRemotePDEHost(bool allArchitectures)
{
    if (m_remote)
        m_remote->terminateRemotePDEHost(allArchitectures);
}

void JWVendorPrinterOptionsController::reloadPDEsAfterRemoteCrash()
{
    if (deferWhileBusy(DeferredCrashReload))
        return;
    QPointer<JWVendorPrinterOptionsController> self(this);
    // While this is set loadVendorPDEs() returns nothing, so the reload brings back the built-in
    // panels alone. It is cleared afterwards, and a later load may ask for vendor panels again.
    m_remotePDEsCrashed = true;
    if (m_windowController)
        m_windowController->closeWindow();
    removeVendorPrintOptions();
    dropLists();
    loadVendorPrintOptionsNow();
    if (!self)
        return;
    m_remotePDEsCrashed = false;
    endBusy();
}

void JWVendorPrinterOptionsController::showServiceEndedNote()
{
    // Runs after the rows are placed, so the note stands below them and is not swept away when the
    // load empties the stack.
    if (!m_serviceEnded || !m_vendorPrintOptionsStackView)
        return;
    auto *note = new QLabel(jwGetLocalizedString(QStringLiteral("The printer's own options stopped responding and were "
                                                                "closed. Printing goes on with the options set so far."),
                                                 QStringLiteral("VendorPrinterOptions")));
    note->setObjectName(QStringLiteral("serviceEndedNote"));
    note->setWordWrap(true);
    m_vendorPrintOptionsStackView->addArrangedSubview(note);
    m_serviceEndedNote = note;
}

// ---- the seam's registry

namespace {
JWVendorRemotePDEs::Factory &remoteFactory()
{
    static JWVendorRemotePDEs::Factory factory;
    return factory;
}
} // namespace

// Reaches panes that have not yet asked for their remote object; the others keep what they got.
void JWVendorRemotePDEs::setFactory(Factory factory)
{
    remoteFactory() = std::move(factory);
}

JWVendorRemotePDEs::Factory JWVendorRemotePDEs::factory()
{
    return remoteFactory();
}

std::unique_ptr<JWVendorRemotePDEs> JWVendorRemotePDEs::make(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Without a factory the result is null, and loadVendorPDEs() then activates the printer's
    // listed bundles in process.
    return remoteFactory() ? remoteFactory()(printInfo) : nullptr;
}
