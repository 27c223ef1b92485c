/*
 * Watches the network for IPPS and IPP printers and tells a delegate which came and went. On the
 * DNS-SD thread, browsed() files sightings under their service name and starts resolvers;
 * sightings, answers and losses start or extend a short wait, after which flush() compares the
 * entries with what was last announced. deliver() queues the difference to the application's
 * thread, where report() updates the public list and calls the delegate. The entries belong to the
 * DNS-SD thread and the reported list to the main thread.
 */
#include "KQPrinterBrowser.h"
#include "KQAvahi.h"
#include "KQDefaults.h"
#include "KQServiceInfo.h"

#include "hx/HXHandover.h"
#include "hx/HXLog.h"

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

// Reports wait for a quiet moment so that one announcement (both service types, every interface)
// becomes one burst; a steady trickle is still reported at least this often.
constexpr unsigned kSettleMsec = 250;
// Checked when an event arrives: events 200 ms apart keep moving the timer until 1500 ms have
// passed, so the last restart falls due before 1750 ms.
constexpr auto kMaxSettle = std::chrono::milliseconds(1500);

} // namespace

// Shared so that queued work can outlast the browser: the posted start() holds a strong reference,
// while reports queued to the main thread hold a weak one and do nothing once the Core is gone.
// The raw this pointers given to Avahi, the listener and the timer rely on stop() having run
// before the Core dies.
struct KQPrinterBrowser::Core : std::enable_shared_from_this<KQPrinterBrowser::Core> {
    struct Entry;
    using InstanceKey = std::tuple<int, int, QString>; // interface, protocol, type

    // One sighting of a service on one interface, protocol and type. Its address is the resolver's
    // userdata, so it has to stay at a fixed place on the heap until that resolver is freed. While
    // neither resolved nor failed is set, the answer is still awaited.
    struct Instance {
        Core *core = nullptr;
        Entry *entry = nullptr;
        InstanceKey key;
        AvahiServiceResolver *resolver = nullptr;
        bool resolved = false;
        bool failed = false;
        KQServiceInfo info;
    };

    // Everything seen under one service name, whatever its type and interface.
    struct Entry {
        QString name;
        QString domain;
        uint64_t order = 0;
        std::map<InstanceKey, std::unique_ptr<Instance>> instances;
        // The very object sent to the main thread; report() finds it again by pointer when it is
        // removed.
        std::shared_ptr<KQPrinter> announced;
        InstanceKey announcedFrom;
        bool stale = false;   // the instance it was announced from went away
        bool skipped = false; // not a driverless printer
    };

    // Main thread.
    std::weak_ptr<KQPrinterBrowserDelegate> delegate;
    std::vector<std::shared_ptr<KQPrinter>> reported;
    std::atomic<bool> stopped{false};

    // DNS-SD thread.
    std::map<std::pair<QString, QString>, std::unique_ptr<Entry>> entries;
    std::vector<AvahiServiceBrowser *> browsers;
    uint64_t listener = 0;
    uint64_t nextOrder = 0;
    KQAvahiTimer settle;
    bool settling = false;
    Clock::time_point settlingSince;
    bool loggedNoApplication = false;

    void start()
    {
        if (stopped)
            return;
        listener = KQAvahi::shared().addListener([this](bool usable) {
            if (usable)
                begin();
            else
                end(true);
        });
        // begin() may itself open the client and so queue a listener call; that second begin()
        // finds the browsers running and returns.
        begin();
    }

    // Starts the service browsers when the daemon is there and they are not running yet.
    void begin()
    {
        if (stopped || !browsers.empty())
            return;
        AvahiClient *client = KQAvahi::shared().usableClient();
        if (!client)
            return;
        for (const QString &type : {kKQIPPSType, kKQIPPType}) {
            const QByteArray t = type.toUtf8();
            AvahiServiceBrowser *b = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, t.constData(),
                                                               nullptr, AvahiLookupFlags(0), &Core::browsed, this);
            if (b)
                browsers.push_back(b);
            else
                qCWarning(lcFendrelDiscovery, "KQPrinterBrowser: cannot browse for %s: %s", t.constData(),
                          avahi_strerror(avahi_client_errno(client)));
        }
    }

    // Drops every browser and resolver; with reportGone, the printers reported so far go too.
    void end(bool reportGone)
    {
        settle.stop();
        settling = false;
        // When the client fails, KQAvahi queues the listener call ahead of the job that frees the
        // client, so browsers and resolvers are still valid here.
        for (AvahiServiceBrowser *b : browsers)
            avahi_service_browser_free(b);
        browsers.clear();
        std::vector<std::shared_ptr<KQPrinter>> gone;
        for (Entry *entry : ordered()) {
            if (entry->announced)
                gone.push_back(entry->announced);
            // Each resolver holds a raw pointer to its instance, so it has to be freed before the
            // entries are cleared.
            for (auto &[key, instance] : entry->instances) {
                if (instance->resolver)
                    avahi_service_resolver_free(instance->resolver);
            }
        }
        entries.clear();
        if (reportGone && !gone.empty())
            deliver(std::move(gone), {});
    }

    // With the DNS-SD thread held: no callback of ours runs after this.
    void stop()
    {
        // From here on schedule() starts no timer, and a report() in progress ends before its next
        // delegate call, even when the delegate destroys the browser from inside a callback.
        stopped = true;
        if (listener)
            KQAvahi::shared().removeListener(listener);
        listener = 0;
        end(false);
    }

    // Lists the entries in the order they were first seen, since the map itself sorts by name. The
    // pointers stay good until their own entry is erased, so flush() may erase the one it is at.
    std::vector<Entry *> ordered() const
    {
        std::vector<Entry *> list;
        for (const auto &[key, entry] : entries)
            list.push_back(entry.get());
        std::sort(list.begin(), list.end(), [](Entry *a, Entry *b) { return a->order < b->order; });
        return list;
    }

    static void browsed(AvahiServiceBrowser *browser, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *userdata)
    {
        auto *core = static_cast<Core *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            core->serviceAppeared(interface, protocol, QString::fromUtf8(name), QString::fromUtf8(type),
                                  QString::fromUtf8(domain));
            break;
        case AVAHI_BROWSER_REMOVE:
            core->serviceVanished(interface, protocol, QString::fromUtf8(name), QString::fromUtf8(type),
                                  QString::fromUtf8(domain));
            break;
        case AVAHI_BROWSER_FAILURE:
            qCWarning(lcFendrelDiscovery, "KQPrinterBrowser: browsing failed: %s",
                      avahi_strerror(avahi_client_errno(avahi_service_browser_get_client(browser))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            core->schedule();
            break;
        }
    }

    void serviceAppeared(int interface, int protocol, const QString &name, const QString &type, const QString &domain)
    {
        // Name and domain alone make the key: "Office" seen as IPPS and IPP on one interface, over
        // both IPv4 and IPv6, is one entry with four instances.
        auto &slot = entries[{name, domain}];
        if (!slot) {
            slot = std::make_unique<Entry>();
            slot->name = name;
            slot->domain = domain;
            slot->order = nextOrder++;
        }
        Entry *entry = slot.get();
        const InstanceKey key{interface, protocol, type};
        if (entry->instances.count(key))
            return;
        auto instance = std::make_unique<Instance>();
        instance->core = this;
        instance->entry = entry;
        instance->key = key;
        const QByteArray n = name.toUtf8(), t = type.toUtf8(), d = domain.toUtf8();
        if (AvahiClient *client = KQAvahi::shared().usableClient()) {
            instance->resolver = avahi_service_resolver_new(client, interface, protocol, n.constData(), t.constData(),
                                                            d.constData(), protocol, AvahiLookupFlags(0),
                                                            &Core::resolvedCallback, instance.get());
        }
        // Without a resolver no answer can come, so the instance counts as failed; left open, it
        // would hold back its whole entry in flush().
        instance->failed = instance->resolver == nullptr;
        entry->instances.emplace(key, std::move(instance));
        schedule();
    }

    void serviceVanished(int interface, int protocol, const QString &name, const QString &type, const QString &domain)
    {
        auto it = entries.find({name, domain});
        if (it == entries.end())
            return;
        Entry *entry = it->second.get();
        const InstanceKey key{interface, protocol, type};
        auto found = entry->instances.find(key);
        if (found == entry->instances.end())
            return;
        if (found->second->resolver)
            avahi_service_resolver_free(found->second->resolver);
        // An entry left empty stays until flush(), so a service that drops out and returns within
        // the wait keeps its entry and its order.
        entry->instances.erase(found);
        if (entry->announced && key == entry->announcedFrom)
            entry->stale = true;
        schedule();
    }

    static void resolvedCallback(AvahiServiceResolver *r, AvahiIfIndex interface, AvahiProtocol protocol,
                                 AvahiResolverEvent event, const char *name, const char *type, const char *domain,
                                 const char *hostName, const AvahiAddress *address, uint16_t port,
                                 AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *instance = static_cast<Instance *>(userdata);
        if (event == AVAHI_RESOLVER_FOUND) {
            KQServiceInfo &info = instance->info;
            info.name = QString::fromUtf8(name);
            info.type = std::get<2>(instance->key);
            info.domain = QString::fromUtf8(domain);
            info.hostName = QString::fromUtf8(hostName);
            info.address = KQFormatAddress(address, interface);
            info.ipv6 = address && address->proto == AVAHI_PROTO_INET6;
            info.port = port;
            info.interfaceIndex = interface;
            info.txt = KQTxtRecordToMap(txt);
            instance->resolved = true;
        } else {
            instance->failed = true;
        }
        // One answer is all we need: the printer object reported is not updated afterwards.
        avahi_service_resolver_free(r);
        instance->resolver = nullptr;
        instance->core->schedule();
    }

    // (Re)starts the quiet-moment wait before reporting.
    void schedule()
    {
        if (stopped)
            return;
        const auto now = Clock::now();
        if (!settling) {
            settling = true;
            settlingSince = now;
        } else if (now - settlingSince >= kMaxSettle) {
            return; // the running wait ends soon enough
        }
        settle.start(kSettleMsec, [this] { flush(); });
    }

    // Picks the resolved instance with the lowest rank, so IPPS wins over IPP. Instances without
    // an answer are passed over, and nullptr means that none has one.
    static const Instance *best(const Entry *entry)
    {
        const Instance *best = nullptr;
        for (const auto &[key, instance] : entry->instances) {
            if (instance->resolved && (!best || KQServiceRank(instance->info) < KQServiceRank(best->info)))
                best = instance.get();
        }
        return best;
    }

    // Works out what changed since the last report and sends it to the main thread.
    void flush()
    {
        settling = false;
        std::vector<std::shared_ptr<KQPrinter>> removed, added;
        for (Entry *entry : ordered()) {
            if (entry->instances.empty()) {
                if (entry->announced)
                    removed.push_back(entry->announced);
                entries.erase({entry->name, entry->domain});
                continue;
            }
            // Holds the entry back until every instance has answered or failed. Announcing at the
            // first answer could settle on the IPP URI of a printer whose IPPS answer is still on
            // its way, since a live announcement is not revised. Each answer calls schedule(),
            // which brings the entry back here.
            const bool unresolved = std::any_of(entry->instances.begin(), entry->instances.end(),
                                                [](const auto &i) { return !i.second->resolved && !i.second->failed; });
            if (entry->skipped || unresolved || (entry->announced && !entry->stale))
                continue;
            const Instance *from = best(entry);
            if (!from)
                continue;
            std::shared_ptr<KQPrinter> printer = KQPrinterFromService(from->info);
            if (!printer)
                continue;
            if (entry->announced) {
                // Its announcing instance went away; report it anew only if it moved.
                entry->stale = false;
                // The same URI seen through another instance just moves the source: the delegate
                // hears nothing and keeps its object.
                entry->announcedFrom = from->key;
                if (printer->nearbyURL() == entry->announced->nearbyURL())
                    continue;
                removed.push_back(entry->announced);
                entry->announced.reset();
            }
            if (!printer->isDriverless()) {
                // Stays set until the entry is erased, so later instances under this name are not
                // considered.
                entry->skipped = true;
                qCDebug(lcFendrelDiscovery, "KQPrinterBrowser: %s takes no driverless format; not listed",
                        qPrintable(entry->name));
                continue;
            }
            entry->announced = printer;
            entry->announcedFrom = from->key;
            added.push_back(printer);
        }
        if (!removed.empty() || !added.empty())
            deliver(std::move(removed), std::move(added));
    }

    void deliver(std::vector<std::shared_ptr<KQPrinter>> removed, std::vector<std::shared_ptr<KQPrinter>> added)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            if (!loggedNoApplication)
                qCWarning(lcFendrelDiscovery, "KQPrinterBrowser: no application object; nearby printers are not reported");
            loggedNoApplication = true;
            return;
        }
        std::weak_ptr<Core> weak = shared_from_this();
        // With the application object as context, the queued call runs on the thread that object
        // lives in, and successive reports keep their order.
        QMetaObject::invokeMethod(app, hxHandedOver([weak, removed = std::move(removed), added = std::move(added)] {
            std::shared_ptr<Core> core = weak.lock();
            if (core)
                core->report(removed, added);
        }), Qt::QueuedConnection);
    }

    // Main thread: tells the delegate, removals first.
    void report(const std::vector<std::shared_ptr<KQPrinter>> &removed, const std::vector<std::shared_ptr<KQPrinter>> &added)
    {
        // Read once per burst rather than once per printer, and put in upper case on both sides so
        // that case does not matter.
        std::set<QString> accountUUIDs;
        if (!added.empty()) {
            for (const auto &record : KQDefaults::NimboltPrinters())
                accountUUIDs.insert(record->uuid().toUpper());
        }
        for (size_t i = 0; i < removed.size(); ++i) {
            // The delegate may destroy the browser during a call, so this is checked before each
            // one; the caller's reference keeps the Core alive meanwhile.
            if (stopped)
                return;
            // The list changes before the delegate is called, so printers() is already up to date
            // inside the callback.
            reported.erase(std::remove(reported.begin(), reported.end(), removed[i]), reported.end());
            // The flag says whether more of the same kind follow: three removals pass true, true,
            // false, even when additions come after them.
            if (auto d = delegate.lock())
                d->removePrinter(removed[i], i + 1 < removed.size());
        }
        for (size_t i = 0; i < added.size(); ++i) {
            if (stopped)
                return;
            const auto &printer = added[i];
            printer->setNimboltPrinter(!printer->uuid().isEmpty() && accountUUIDs.count(printer->uuid().toUpper()));
            reported.push_back(printer);
            if (auto d = delegate.lock())
                d->addPrinter(printer, i + 1 < added.size());
        }
    }
};

std::shared_ptr<KQPrinterBrowser> KQPrinterBrowser::browserWithDelegate(std::weak_ptr<KQPrinterBrowserDelegate> delegate)
{
    std::shared_ptr<KQPrinterBrowser> browser(new KQPrinterBrowser);
    browser->m_core = std::make_shared<Core>();
    browser->m_core->delegate = std::move(delegate);
    std::shared_ptr<Core> core = browser->m_core;
    KQAvahi::shared().post([core] { core->start(); });
    return browser;
}

KQPrinterBrowser::~KQPrinterBrowser()
{
    std::shared_ptr<Core> core = m_core;
    // Once this returns, no Avahi callback reaches the Core again. It also leaves the timer
    // stopped, so destroying the Core afterwards makes no Avahi call from the wrong thread.
    KQAvahi::shared().runLocked([core] { core->stop(); });
}

// For the main thread only, where report() reads the same pointer without a lock. A new delegate
// is not told of printers already reported; it has to take them from printers().
void KQPrinterBrowser::setDelegate(std::weak_ptr<KQPrinterBrowserDelegate> delegate)
{
    m_core->delegate = std::move(delegate);
}

// Returns a copy, so the caller may keep walking it while later reports change the list.
std::vector<std::shared_ptr<KQPrinter>> KQPrinterBrowser::printers() const
{
    return m_core->reported;
}
