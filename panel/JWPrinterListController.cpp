#include "JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/discovery/KQConstants.h"
#include "platform/discovery/KQDefaults.h"
#include "platform/discovery/KQNimboltPrinter.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSerialQueue.h"
#include "platform/printing/JWManagedPrinting.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QScopeGuard>
#include <atomic>
#include <mutex>

const QString kJWKnownPrinterListChangedNotification = QStringLiteral("JWKnownPrinterListChangedNotification");
const QString kJWNearbyPrinterAddedNotification = QStringLiteral("JWNearbyPrinterAddedNotification");
const QString kJWNearbyPrinterRemovedNotification = QStringLiteral("JWNearbyPrinterRemovedNotification");
const QString kJWNearbyPrinterListChangedNotification = QStringLiteral("JWNearbyPrinterListChangedNotification");
const QString kJWNotifyPrinterListChange = QStringLiteral("com.zelto.printerListChange");
const QString kJWNotifyFavoritesChange = QStringLiteral("com.zelto.print.favoritesChange");
const QString kJWNotifyPrinterHistoryChange = QStringLiteral("com.zelto.printerHistoryChange");

namespace {

constexpr int kCoalesceMs = 200;
constexpr double kNimboltLookupSeconds = 25.0;

// Process-wide state, main thread only.
std::weak_ptr<JWPrinterListController> g_first;
bool g_madeProcessState = false;
std::vector<std::shared_ptr<KQNimboltPrinter>> g_nimboltPrinters;
std::optional<std::vector<std::shared_ptr<KQPrinter>>> g_nearbyPrinters;
std::shared_ptr<KQPrinterBrowser> g_browser;
// Controllers that switched the library's (process-wide) online/offline monitoring on: it goes off
// only when the last of them stops, so one panel going away does not blind another.
int g_monitoringListeners = 0;

// The user's lp options file, where the default printer and saved options live (the one the
// library writes, so that a program on a printing system of its own watches that system's).
QString lpoptionsPath()
{
    return JWPrinterUserLpoptionsPath();
}

// A discovered printer that is one of this computer's own shared queues seen again.
bool namesLocalHostQueue(const QString &name)
{
    static const char *const prefixes[] = {"ipp://localhost:", "ipps://localhost:", "ipp://127.0.0.1:",
                                           "ipps://127.0.0.1:", "ipp://[::1]:", "ipps://[::1]:"};
    for (const char *p : prefixes)
        if (name.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// The queues of one CUPS-Get-Printers request, released with the holder (on any thread).
struct QueueList {
    QList<JWPrinter> printers;
    // The account records as the fetch read them, each queue's address made ready for matching
    // them (when there are any).
    std::vector<std::shared_ptr<KQNimboltPrinter>> records;
    bool ok = false;
    bool unreachable = false;
    ~QueueList()
    {
        for (JWPrinter p : printers)
            JWRelease(p);
    }
};

} // namespace

// The three notify names on one "port": each registration delivers its name to the handler on the
// main thread. Registration fails without an application (no monitor, no file watcher).
class JWPrinterListPort {
public:
    using Handler = std::function<void(const QString &)>;

    static std::unique_ptr<JWPrinterListPort> create(Handler handler)
    {
        JWPrinterMonitor *monitor = JWPrinterMonitor::instance();
        if (!monitor || !QCoreApplication::instance())
            return nullptr;
        std::unique_ptr<JWPrinterListPort> port(new JWPrinterListPort);
        port->m_handler = std::move(handler);
        JWPrinterListPort *raw = port.get();
        HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
        for (const QString &name : {kJWNotifyPrinterListChange, kJWNotifyFavoritesChange, kJWNotifyPrinterHistoryChange})
            port->m_tokens.push_back(center.addObserver(name, nullptr, [raw](const HXNotification &n) {
                raw->deliver(n.name);
            }));
        port->m_stateConnection = QObject::connect(monitor, &JWPrinterMonitor::printerStateChanged, monitor,
                                                   [raw] { raw->deliver(kJWNotifyPrinterHistoryChange); });
        port->m_watcher = std::make_unique<QFileSystemWatcher>();
        port->watchOptions();
        QObject::connect(port->m_watcher.get(), &QFileSystemWatcher::fileChanged, port->m_watcher.get(),
                         [raw] { raw->optionsChanged(); });
        QObject::connect(port->m_watcher.get(), &QFileSystemWatcher::directoryChanged, port->m_watcher.get(),
                         [raw] { raw->optionsChanged(); });
        return port;
    }

    ~JWPrinterListPort() { QObject::disconnect(m_stateConnection); }

private:
    JWPrinterListPort() = default;

    void deliver(const QString &name)
    {
        if (m_handler)
            m_handler(name);
    }
    // The file is replaced as a whole when written, so the folder is watched too and the file is
    // watched again after each change.
    void watchOptions()
    {
        const QString file = lpoptionsPath();
        const QString dir = QFileInfo(file).absolutePath();
        if (QFileInfo::exists(dir) && !m_watcher->directories().contains(dir))
            m_watcher->addPath(dir);
        if (QFileInfo::exists(file) && !m_watcher->files().contains(file))
            m_watcher->addPath(file);
    }
    void optionsChanged()
    {
        watchOptions();
        deliver(kJWNotifyFavoritesChange);
    }

    Handler m_handler;
    std::vector<HXObservationToken> m_tokens;
    QMetaObject::Connection m_stateConnection;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

struct JWPrinterListController::Coalescing {
    bool pending = false;                 // the coalescing queue's only
    std::atomic<uint64_t> requested{0};   // rebuild requests handed out
    uint64_t applied = 0;                 // the newest request applied (main thread)
};

namespace {

std::shared_ptr<QueueList> fetchQueues()
{
    auto queues = std::make_shared<QueueList>();
    const JWStatus status = JWServerCreatePrinterList(nullptr, &queues->printers);
    queues->ok = status == kJWNoErr;
    queues->unreachable = status == kJWServerErr;
    // The file is read and the addresses made here, on the worker, not in the main thread's rebuild.
    queues->records = KQDefaults::NimboltPrinters();
    if (!queues->records.empty())
        for (JWPrinter printer : std::as_const(queues->printers))
            JWPrinterGetNormalDeviceURI(printer);
    return queues;
}

// A queue list asked for before the first list controller exists (from the entry point, while
// the window loads); the first rebuild after it takes it instead of asking again.
struct EarlyFetch {
    std::mutex mutex;
    bool done = false;
    std::shared_ptr<QueueList> queues;
    std::vector<std::function<void(std::shared_ptr<QueueList>)>> waiting;
    QElapsedTimer started;
};
constexpr int kEarlyFetchFreshMs = 3000;
std::mutex g_earlyMutex;
std::shared_ptr<EarlyFetch> g_early;

// Hands `deliver` the early list when there is a fresh one; false when the caller must ask.
bool takeEarlyFetch(const std::function<void(std::shared_ptr<QueueList>)> &deliver)
{
    std::shared_ptr<EarlyFetch> early;
    {
        std::lock_guard lock(g_earlyMutex);
        early = std::exchange(g_early, nullptr);
    }
    if (!early || early->started.elapsed() > kEarlyFetchFreshMs)
        return false;
    std::unique_lock lock(early->mutex);
    if (!early->done) {
        early->waiting.push_back(deliver);
        return true;
    }
    const std::shared_ptr<QueueList> queues = early->queues;
    lock.unlock();
    deliver(queues);
    return true;
}

// Fetches the queues on a worker and rebuilds on the main thread; a fetch that arrives after a
// newer one was applied is dropped.
void requestRebuild(std::weak_ptr<JWPrinterListController> weak,
                    std::shared_ptr<JWPrinterListController::Coalescing> c,
                    void (*apply)(const std::shared_ptr<JWPrinterListController> &, const QueueList &, uint64_t),
                    bool mayTakeEarlyFetch = false)
{
    const uint64_t generation = ++c->requested;
    auto deliver = [weak, c, generation, apply](std::shared_ptr<QueueList> queues) {
        hxDispatchMain([weak, c, generation, queues, apply] {
            if (generation < c->applied)
                return;
            if (auto self = weak.lock()) {
                c->applied = generation;
                apply(self, *queues, generation);
            }
        });
    };
    if (mayTakeEarlyFetch && takeEarlyFetch(deliver))
        return;
    JWRunNetworkWork([deliver] { deliver(fetchQueues()); });
}

} // namespace

void JWPrinterListController::prefetchPrinterList()
{
    auto early = std::make_shared<EarlyFetch>();
    early->started.start();
    {
        std::lock_guard lock(g_earlyMutex);
        if (g_early && g_early->started.elapsed() < kEarlyFetchFreshMs)
            return; // one is on its way already
        g_early = early;
    }
    JWRunNetworkWork([early] {
        const std::shared_ptr<QueueList> queues = fetchQueues();
        std::vector<std::function<void(std::shared_ptr<QueueList>)>> waiting;
        {
            std::lock_guard lock(early->mutex);
            early->done = true;
            early->queues = queues;
            waiting.swap(early->waiting);
        }
        for (const auto &deliver : waiting)
            deliver(queues);
    });
}

// Rebuilds from queues already fetched; shared by the worker path and the synchronous one.
static void rebuildWithQueues(const std::shared_ptr<JWPrinterListController> &self, const QueueList &queues,
                              uint64_t);

std::shared_ptr<JWPrinterListController> JWPrinterListController::initWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    auto c = std::make_shared<JWPrinterListController>(Passkey{});
    c->m_printInfo = printInfo;
    if (!g_madeProcessState) {
        g_madeProcessState = true;
        c->m_self = c;
        g_first = c;
        g_nimboltPrinters.clear();
        if (ZNWIsPrintAdmin()) {
            g_nearbyPrinters.emplace();
            g_browser = KQPrinterBrowser::browserWithDelegate(std::weak_ptr<KQPrinterBrowserDelegate>(c));
        }
    }
    std::weak_ptr<JWPrinterListController> weak = c;
    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    c->m_observations.push_back(center.addObserver(kJWPrintPanelIsGoingAwayNotification, nullptr,
                                                   [weak](const HXNotification &) {
        if (auto self = weak.lock())
            self->stopListeningForJWPrinterListChanged();
    }));
    c->m_observations.push_back(center.addObserver(KQNimboltPrintersChangedNotification, nullptr,
                                                   [weak](const HXNotification &) {
        if (auto self = weak.lock())
            self->updatePrinterList();
    }));
    auto nearby = [](const HXNotification &n) {
        return n.userInfo.value(KQPrinterKey).value<std::shared_ptr<KQPrinter>>();
    };
    c->m_observations.push_back(center.addObserver(kJWNearbyPrinterAddedNotification, nullptr,
                                                   [weak, nearby](const HXNotification &n) {
        if (auto self = weak.lock())
            self->addKQPrinterToPrinterList(nearby(n));
    }));
    c->m_observations.push_back(center.addObserver(kJWNearbyPrinterRemovedNotification, nullptr,
                                                   [weak, nearby](const HXNotification &n) {
        if (auto self = weak.lock())
            self->removeKQPrinterFromPrinterList(nearby(n));
    }));
    if (ZNWIsPrintingManaged()) {
        const QVariant allow = RXBCopyBooleanPrintingPref(QStringLiteral("AllowLocalPrinters"), kRXBManagedPrefs);
        if (allow.isValid())
            c->m_allowDirectConnectPrinters = allow.toBool();
    }
    return c;
}

JWPrinterListController::JWPrinterListController(Passkey) : m_coalescing(std::make_shared<Coalescing>()) {}

JWPrinterListController::~JWPrinterListController()
{
    m_observations.clear();
    stopListeningForJWPrinterListChanged();
}

void JWPrinterListController::startListeningForJWPrinterListChanged()
{
    if (!m_port) {
        std::weak_ptr<JWPrinterListController> weak = weak_from_this();
        m_port = JWPrinterListPort::create([weak](const QString &name) {
            if (auto self = weak.lock())
                self->handlePortMessage(name);
        });
        if (m_port) {
            if (!m_portMessageQueue)
                m_portMessageQueue = std::make_shared<HXSerialQueue>(QStringLiteral("com.zelto.printingplugins.printerpopup"));
        } else {
            qCWarning(lcFendrelPanel, "%s: cannot follow printer list changes", HX_METHOD);
        }
        if (!m_monitoring && g_monitoringListeners++ == 0)
            JWMonitorOnlineOfflineState(1);
        m_monitoring = true;
    }
    // The first list of a new controller may be the one asked for at the entry point; any later
    // rebuild follows a change and asks afresh.
    requestRebuild(weak_from_this(), m_coalescing, rebuildWithQueues, m_coalescing->requested == 0);
}

void JWPrinterListController::stopListeningForJWPrinterListChanged()
{
    if (m_monitoring && --g_monitoringListeners == 0)
        JWMonitorOnlineOfflineState(0);
    m_monitoring = false;
    m_port.reset();
}

bool JWPrinterListController::isListening() const
{
    return m_port != nullptr || m_monitoring;
}

void JWPrinterListController::handlePortMessage(const QString &notifyName)
{
    if (!m_port || !m_portMessageQueue)
        return;
    HXSerialQueue *queue = m_portMessageQueue.get();
    std::weak_ptr<JWPrinterListController> weak = weak_from_this();
    std::shared_ptr<Coalescing> c = m_coalescing;
    queue->async([queue, weak, c] {
        if (c->pending)
            return;
        c->pending = true;
        // The queue outlives its own tasks, so the raw pointer is valid while this one runs.
        queue->asyncAfter(kCoalesceMs, [weak, c] {
            c->pending = false;
            requestRebuild(weak, c, rebuildWithQueues);
        });
    });
}

bool JWPrinterListController::pendingPrinterListChanged() const
{
    if (!m_portMessageQueue)
        return m_coalescing->pending;
    bool pending = false;
    m_portMessageQueue->sync([&] { pending = m_coalescing->pending; });
    return pending;
}

void JWPrinterListController::updatePrinterList()
{
    requestRebuild(weak_from_this(), m_coalescing, rebuildWithQueues);
}

// The rebuild with the queues asked for here and now (it waits for the local scheduler; the
// listening path fetches them on a worker instead).
void JWPrinterListController::updatingPrinterListOnMain()
{
    QueueList queues;
    const JWStatus status = JWServerCreatePrinterList(nullptr, &queues.printers);
    queues.ok = status == kJWNoErr;
    queues.unreachable = status == kJWServerErr;
    queues.records = KQDefaults::NimboltPrinters();
    m_coalescing->applied = ++m_coalescing->requested;
    rebuildWithQueues(shared_from_this(), queues, m_coalescing->applied);
}

static void rebuildWithQueues(const std::shared_ptr<JWPrinterListController> &self, const QueueList &queues, uint64_t)
{
    JWPrinterListController::WrapperList list;
    self->setSchedulerUnreachable(queues.unreachable);
    if (queues.ok) {
        // The wrappers of the last rebuild by queue, so that reusing them stays linear.
        QHash<QString, std::shared_ptr<HXPrinterWrapper>> known;
        for (const auto &w : self->printerList())
            if (w && w->jwPrinter() && !known.contains(JWPrinterGetID(w->jwPrinter())))
                known.insert(JWPrinterGetID(w->jwPrinter()), w);
        for (JWPrinter printer : queues.printers) {
            const bool allowed = JWPrinterIsDirectConnect(printer) ? self->allowDirectConnectPrinters()
                                                                   : JWPrinterIsAllowed(printer);
            if (!allowed || !JWPrinterIsFavorite(printer))
                continue;
            std::shared_ptr<HXPrinterWrapper> wrapper = known.value(JWPrinterGetID(printer));
            if (!wrapper)
                wrapper = self->printerForJWPrinter(printer);
            if (!wrapper)
                wrapper = HXPrinterWrapper::initWithJWPrinter(printer, self->printInfo());
            if (!wrapper)
                continue;
            wrapper->setPrinterStateReasons(std::nullopt);
            wrapper->setLocalizedPrinterStateReasons(std::nullopt);
            wrapper->setPrinterErrorString(QString());
            list.append(wrapper);
        }
    }
    self->setPrinterList(list);
    if (g_nearbyPrinters) {
        const std::vector<std::shared_ptr<KQPrinter>> nearby = *g_nearbyPrinters;
        for (const auto &p : nearby)
            self->addKQPrinterToPrinterList(p);
    }
    self->updateNimboltPrinterList(queues.records);
    HXNotificationCenter::defaultCenter().postNotification(kJWKnownPrinterListChangedNotification);
}

void JWPrinterListController::updateNimboltPrinterList()
{
    updateNimboltPrinterList(KQDefaults::NimboltPrinters());
}

void JWPrinterListController::updateNimboltPrinterList(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records)
{
    std::weak_ptr<JWPrinterListController> weak = weak_from_this();
    for (const auto &record : records) {
        if (!record || printerForNimboltPrinter(record))
            continue;
        const QStringList urls = record->printerURLs();
        // One lookup per record at a time: rebuilds come often, lookups may take 25 seconds.
        if (urls.isEmpty() || m_lookupsInFlight.contains(record->uuid()))
            continue;
        m_lookupsInFlight.append(record->uuid());
        KQPrinter::printerWithName(urls.first(), kNimboltLookupSeconds,
                                   [weak, record](std::shared_ptr<KQPrinter> printer) {
            // The queue of the same device is asked of the scheduler on a worker (the lookup may
            // answer on the main thread), the wrapper made on the main thread.
            JWRunNetworkWork([weak, record, printer] {
                JWPrinter queue = printer ? HXPrinterWrapper::copyJWPrinterForKQPrinter(printer) : nullptr;
                hxDispatchMain([weak, record, printer, queue] {
                    const auto release = qScopeGuard([queue] { JWRelease(queue); });
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->m_lookupsInFlight.removeAll(record->uuid());
                    if (!printer || self->printerForKQPrinter(printer))
                        return;
                    auto wrapper = HXPrinterWrapper::initWithKQPrinter(printer, self->printInfo(), queue);
                    if (!wrapper)
                        return;
                    wrapper->setKqNimboltPrinter(record);
                    self->m_printerList.append(wrapper);
                });
            });
        });
    }
    setNimboltPrinters(records);
}

std::shared_ptr<HXPrinterWrapper> JWPrinterListController::printerForJWPrinter(JWPrinter printer) const
{
    const WrapperList list = m_printerList;
    for (const auto &w : list)
        if (w && w->isEqualToJWPrinter(printer))
            return w;
    // One wrapper per queue for the whole panel: the printer the panel started on (made before
    // this list) is that queue's wrapper, so what the list learns of the queue reaches it.
    if (const auto info = printInfo()) {
        if (const auto current = info->currentPrinter(); current && current->isEqualToJWPrinter(printer))
            return current;
    }
    return nullptr;
}

std::shared_ptr<HXPrinterWrapper> JWPrinterListController::printerForKQPrinter(const std::shared_ptr<KQPrinter> &printer) const
{
    const WrapperList list = m_printerList;
    for (const auto &w : list)
        if (w && w->isEqualToKQPrinter(printer))
            return w;
    return nullptr;
}

std::shared_ptr<HXPrinterWrapper> JWPrinterListController::printerForNimboltPrinter(const std::shared_ptr<KQNimboltPrinter> &record) const
{
    const WrapperList list = m_printerList;
    for (const auto &w : list)
        if (w && w->isEqualToNimboltPrinter(record))
            return w;
    return nullptr;
}

void JWPrinterListController::addKQPrinterToPrinterList(const std::shared_ptr<KQPrinter> &printer)
{
    if (!printer || printerForKQPrinter(printer))
        return;
    if (auto wrapper = HXPrinterWrapper::initWithKQPrinter(printer, m_printInfo))
        m_printerList.append(wrapper);
}

void JWPrinterListController::removeKQPrinterFromPrinterList(const std::shared_ptr<KQPrinter> &printer)
{
    if (!printer)
        return;
    if (auto wrapper = printerForKQPrinter(printer))
        m_printerList.removeOne(wrapper);
}

JWPrinterListController::WrapperList JWPrinterListController::printerListForDisplayType(int64_t displayType) const
{
    if (displayType == kJWPrinterDisplayAll)
        return m_printerList;
    WrapperList out;
    for (const auto &w : m_printerList)
        if (w && w->displayType() == displayType)
            out.append(w);
    return out;
}

JWPrinterListController::WrapperList JWPrinterListController::printersWithLocalQueue() const
{
    WrapperList out;
    for (const auto &w : m_printerList)
        if (w && w->isFavorite())
            out.append(w);
    return out;
}

void JWPrinterListController::addPrinter(const std::shared_ptr<KQPrinter> &printer, bool moreComing)
{
    if (!printer || namesLocalHostQueue(printer->displayName()))
        return;
    if (g_nearbyPrinters)
        g_nearbyPrinters->push_back(printer);
    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    center.postNotification(kJWNearbyPrinterAddedNotification, nullptr,
                            {{KQPrinterKey, QVariant::fromValue(printer)}});
    if (!moreComing)
        center.postNotification(kJWNearbyPrinterListChangedNotification);
}

void JWPrinterListController::removePrinter(const std::shared_ptr<KQPrinter> &printer, bool moreGoing)
{
    if (!printer)
        return;
    if (g_nearbyPrinters) {
        auto &v = *g_nearbyPrinters;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == printer) {
                v.erase(it);
                break;
            }
    }
    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    center.postNotification(kJWNearbyPrinterRemovedNotification, nullptr,
                            {{KQPrinterKey, QVariant::fromValue(printer)}});
    if (!moreGoing)
        center.postNotification(kJWNearbyPrinterListChangedNotification);
}

std::vector<std::shared_ptr<KQNimboltPrinter>> JWPrinterListController::NimboltPrinters()
{
    return g_nimboltPrinters;
}

void JWPrinterListController::setNimboltPrinters(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records)
{
    g_nimboltPrinters = records;
    HXPrinterWrapper::setKnownNimboltPrinters(records);
}

std::optional<std::vector<std::shared_ptr<KQPrinter>>> JWPrinterListController::nearbyKQPrinters()
{
    return g_nearbyPrinters;
}

void JWPrinterListController::addPrinterToNimbolt(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    if (!printer || !printer->kqPrinter() || printer->printerUUID().isEmpty() || printer->isFax()
        || printer->isPrinterPool())
        return;
    KQDefaults::addPrinterToNimbolt(printer->kqPrinter(), printer->name());
}

std::shared_ptr<JWPrinterListController> JWPrinterListController::firstController()
{
    return g_first.lock();
}
