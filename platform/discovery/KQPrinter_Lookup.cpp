// KQPrinter::printerWithName: one lookup by service name or URI, answered exactly once within its
// time-out. Each lookup has a delivery thread of its own that waits for the result or the
// deadline, whichever comes first; the DNS-SD part runs on the library's DNS-SD thread and the
// IPP part on a worker thread, and a late result is dropped.
#include "KQAvahi.h"
#include "KQDefaults.h"
#include "hx/HXLog.h"
#include "KQServiceInfo.h"

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <QRegularExpression>

#include <cmath>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The result slot of one lookup, filled at most once.
struct Lookup {
    explicit Lookup(Clock::time_point d) : deadline(d) {}
    // The first caller wins, whether it brings a printer or null; null ends the wait at once as a
    // failed lookup. It may be called from the DNS-SD thread, a worker or the thread that asked,
    // so the slot is changed under the mutex.
    void finish(std::shared_ptr<KQPrinter> printer)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (ready)
                return;
            ready = true;
            result = std::move(printer);
        }
        cv.notify_all();
    }
    // Constant after construction, so the threads read it without taking the mutex.
    const Clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex, as is result. The delivery thread sets it too when it stops waiting, which
    // makes a later finish() return early.
    bool ready = false;
    std::shared_ptr<KQPrinter> result;
};

unsigned msecUntil(Clock::time_point deadline)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past gives 0; without the lower bound the negative count would wrap to a
    // huge unsigned value. The upper bound is one day, 86400000 ms.
    return unsigned(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

void queryInBackground(std::shared_ptr<Lookup> lookup, QUrl uri, QString connectHost)
{
    // The query blocks, so it gets a thread of its own rather than holding up the DNS-SD thread.
    // The captured shared_ptr keeps the lookup alive, and the query ends itself by the lookup's
    // deadline.
    std::thread([lookup, uri, connectHost] {
        lookup->finish(KQQueryPrinterAttributes(uri, connectHost, lookup->deadline));
    }).detach();
}

// Resolves one service name over DNS-SD (DNS-SD thread only). Every type and address family is
// tried at once; the best-ranked answer wins, waiting a moment for better-ranked ones that are
// still out once a first answer is in.
class ServiceLookup : public std::enable_shared_from_this<ServiceLookup> {
public:
    ServiceLookup(std::shared_ptr<Lookup> lookup, QString name, QStringList types, QString domain)
        : m_lookup(std::move(lookup)), m_name(std::move(name)), m_types(std::move(types)), m_domain(std::move(domain))
    {
    }

    // The object must already be owned by a shared_ptr, since shared_from_this() is used here and
    // in finish().
    void start()
    {
        AvahiClient *client = KQAvahi::shared().usableClient();
        if (!client) {
            m_lookup->finish(nullptr);
            return;
        }
        // Avahi and the timers hold raw pointers to this object, so the set keeps it alive until
        // finish() takes it out.
        running().insert(shared_from_this());
        const QByteArray name = m_name.toUtf8();
        const QByteArray domain = m_domain.toUtf8();
        for (const QString &type : m_types) {
            for (AvahiProtocol proto : {AVAHI_PROTO_INET, AVAHI_PROTO_INET6}) {
                // Allocated singly because Avahi keeps the slot's address as user data; it must
                // not move when m_slots grows.
                auto slot = std::make_unique<Slot>();
                slot->owner = this;
                slot->type = type;
                slot->ipv6 = proto == AVAHI_PROTO_INET6;
                const QByteArray t = type.toUtf8();
                // The protocol is passed twice: once for the network to ask over and once for the
                // address family wanted. With two types this makes four resolvers, with one type
                // two.
                slot->resolver = avahi_service_resolver_new(client, AVAHI_IF_UNSPEC, proto, name.constData(),
                                                            t.constData(), domain.constData(), proto,
                                                            AvahiLookupFlags(0), &ServiceLookup::resolved, slot.get());
                // A resolver that could not be created counts as answered without a printer, so
                // nothing waits for it.
                slot->done = slot->resolver == nullptr;
                m_slots.push_back(std::move(slot));
            }
        }
        m_deadline.start(msecUntil(m_lookup->deadline), [this] { finish(nullptr); });
        // If no resolver could be created, no callback will follow; this call then ends the lookup
        // at once instead of at the deadline.
        evaluate();
    }

private:
    struct Slot {
        ServiceLookup *owner = nullptr;
        QString type;
        bool ipv6 = false;
        // Non-null only while the resolver is live; finish() frees whatever is still set.
        AvahiServiceResolver *resolver = nullptr;
        bool done = false;
        std::shared_ptr<KQPrinter> printer;
        // Lower is better; it means something only once printer is set.
        int rank = 0;
    };

    static std::set<std::shared_ptr<ServiceLookup>> &running()
    {
        static std::set<std::shared_ptr<ServiceLookup>> set;
        return set;
    }

    static void resolved(AvahiServiceResolver *r, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiResolverEvent event, const char *name, const char *type, const char *domain,
                         const char *hostName, const AvahiAddress *address, uint16_t port, AvahiStringList *txt,
                         AvahiLookupResultFlags, void *userdata)
    {
        auto *slot = static_cast<Slot *>(userdata);
        if (event == AVAHI_RESOLVER_FOUND) {
            KQServiceInfo info;
            info.name = QString::fromUtf8(name);
            info.type = slot->type;
            info.domain = QString::fromUtf8(domain);
            info.hostName = QString::fromUtf8(hostName);
            info.address = KQFormatAddress(address, interface);
            info.ipv6 = protocol == AVAHI_PROTO_INET6;
            info.port = port;
            info.interfaceIndex = interface;
            info.txt = KQTxtRecordToMap(txt);
            // When this yields no printer, the slot is still marked done and evaluate() passes it
            // over.
            slot->printer = KQPrinterFromService(info);
            slot->rank = KQServiceRank(info);
        }
        // Freed after the first event, found or failed, so a slot answers once. The strings and
        // address passed in must be read before this. The pointer is cleared before evaluate(),
        // which may reach finish() and would otherwise free the resolver a second time.
        avahi_service_resolver_free(r);
        slot->resolver = nullptr;
        slot->done = true;
        slot->owner->evaluate();
    }

    // Finishes when the best possible answer is known, or arms the wait for better ones.
    void evaluate()
    {
        const Slot *best = nullptr;
        bool betterPending = false;
        for (const auto &slot : m_slots) {
            if (slot->printer && (!best || slot->rank < best->rank))
                best = slot.get();
        }
        for (const auto &slot : m_slots) {
            // Gives IPPS over IPv4 0, IPPS over IPv6 1, IPP over IPv4 2 and IPP over IPv6 3, the
            // scale on which rank / 100000 is compared. With a best rank of 200050, which gives 2,
            // an open IPPS slot is worth waiting for, but an open IPP slot over IPv6 is not.
            const int slotRank = (slot->type == kKQIPPSType ? 0 : 2) + (slot->ipv6 ? 1 : 0);
            const int bestRank = best ? best->rank / 100000 : 99;
            if (!slot->done && slotRank < bestRank)
                betterPending = true;
        }
        if (best && !betterPending) {
            finish(best->printer);
        } else if (best) {
            // Started once, so further answers do not prolong the wait beyond a second after the
            // first. Each one still comes through here and can end the lookup sooner.
            if (!m_grace.isActive())
                m_grace.start(1000, [this] { finishWithBest(); });
        } else if (std::all_of(m_slots.begin(), m_slots.end(), [](const auto &s) { return s->done; })) {
            // Every resolver has answered and none gave a printer, so the failure is reported
            // without waiting for the deadline.
            finish(nullptr);
        }
    }

    // Chooses again when the wait runs out, as a better answer may have come in meanwhile. If IPP
    // over IPv6 came first and IPP over IPv4 followed while IPPS stayed silent, the IPv4 one is
    // taken.
    void finishWithBest()
    {
        const Slot *best = nullptr;
        for (const auto &slot : m_slots) {
            if (slot->printer && (!best || slot->rank < best->rank))
                best = slot.get();
        }
        finish(best ? best->printer : nullptr);
    }

    // The one way out after start() has registered the object. It stops the timers and frees the
    // open resolvers first, so that none of them calls back into an object about to go.
    void finish(std::shared_ptr<KQPrinter> printer)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_grace.stop();
        m_deadline.stop();
        for (auto &slot : m_slots) {
            if (slot->resolver)
                avahi_service_resolver_free(slot->resolver);
            slot->resolver = nullptr;
        }
        m_lookup->finish(std::move(printer));
        // Released once the DNS-SD thread is back out of the callback that got us here.
        auto self = shared_from_this();
        running().erase(self);
        // The callback now running may belong to m_deadline or m_grace, which are destroyed with
        // this object. The empty task therefore carries a reference until the thread gets round to
        // it.
        KQAvahi::shared().post([self] {});
    }

    std::shared_ptr<Lookup> m_lookup;
    QString m_name;
    QStringList m_types;
    QString m_domain;
    std::vector<std::unique_ptr<Slot>> m_slots;
    KQAvahiTimer m_deadline;
    KQAvahiTimer m_grace;
    bool m_finished = false;
};

// Resolves a ".local" host name over DNS-SD, then asks the printer over IPP at that address.
class HostLookup : public std::enable_shared_from_this<HostLookup> {
public:
    HostLookup(std::shared_ptr<Lookup> lookup, QUrl uri) : m_lookup(std::move(lookup)), m_uri(std::move(uri)) {}

    void start()
    {
        AvahiClient *client = KQAvahi::shared().usableClient();
        if (!client) {
            m_lookup->finish(nullptr);
            return;
        }
        running().insert(shared_from_this());
        const QByteArray host = m_uri.host().toUtf8();
        // Asks for an IPv4 address only. The raw this pointer stays valid because running() holds
        // the object until done().
        m_resolver = avahi_host_name_resolver_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, host.constData(),
                                                  AVAHI_PROTO_INET, AvahiLookupFlags(0), &HostLookup::resolved, this);
        if (!m_resolver) {
            done(QString());
            return;
        }
        m_deadline.start(msecUntil(m_lookup->deadline), [this] { done(QString()); });
    }

private:
    static std::set<std::shared_ptr<HostLookup>> &running()
    {
        static std::set<std::shared_ptr<HostLookup>> set;
        return set;
    }

    static void resolved(AvahiHostNameResolver *, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                         const char *, const AvahiAddress *address, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<HostLookup *>(userdata);
        // The first event settles the lookup; a failure is passed on as an empty address.
        self->done(event == AVAHI_RESOLVER_FOUND ? KQFormatAddress(address, interface) : QString());
    }

    // Reached from the resolver, the deadline timer or a failed start; the first call counts. With
    // an address, the IPP query takes over under the same deadline, and m_uri goes along unchanged
    // so that the request still names the ".local" host.
    void done(const QString &address)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        if (m_resolver)
            avahi_host_name_resolver_free(m_resolver);
        m_resolver = nullptr;
        if (address.isEmpty())
            m_lookup->finish(nullptr);
        else
            queryInBackground(m_lookup, m_uri, address);
        auto self = shared_from_this();
        running().erase(self);
        KQAvahi::shared().post([self] {});
    }

    std::shared_ptr<Lookup> m_lookup;
    QUrl m_uri;
    AvahiHostNameResolver *m_resolver = nullptr;
    KQAvahiTimer m_deadline;
    bool m_finished = false;
};

// Splits "Name._ipps._tcp.domain." into its parts; false when the text names no printer service.
bool splitServiceName(const QString &full, QString *name, QString *type, QString *domain)
{
    // The name is matched lazily but may contain dots: "Lab 2.1._IPPS._tcp.local." gives "Lab
    // 2.1", "_ipps._tcp" and "local". The type is lowercased because it is later compared exactly.
    // A domain is required, so "Lab._ipp._tcp" does not match, and the outputs are then left
    // untouched.
    static const QRegularExpression re(QStringLiteral("^(.+?)\\.(_ipps?\\._tcp)\\.(.+?)\\.?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(full);
    if (!m.hasMatch())
        return false;
    *name = m.captured(1);
    *type = m.captured(2).toLower();
    *domain = m.captured(3);
    return true;
}

void startServiceLookup(std::shared_ptr<Lookup> lookup, QString name, QStringList types, QString domain)
{
    // Moves to the DNS-SD thread before the ServiceLookup is made, since its state has no lock.
    KQAvahi::shared().post([lookup, name, types, domain] {
        std::make_shared<ServiceLookup>(lookup, name, types, domain)->start();
    });
}

// Sends the lookup on its way according to what the text names.
void dispatch(const std::shared_ptr<Lookup> &lookup, const QString &text)
{
    if (text.isEmpty()) {
        lookup->finish(nullptr);
        return;
    }
    const int schemeEnd = text.indexOf(QLatin1String("://"));
    // Without a scheme the text is a service name. A full one is looked up under its own type and
    // domain; a bare "Office" is tried as IPPS and IPP in "local".
    if (schemeEnd < 0) {
        QString name, type, domain;
        if (splitServiceName(text, &name, &type, &domain))
            startServiceLookup(lookup, name, {type}, domain);
        else
            startServiceLookup(lookup, text, {kKQIPPSType, kKQIPPType}, QStringLiteral("local"));
        return;
    }
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QLatin1String("dnssd")) {
        // dnssd://Instance%20Name._ipp._tcp.local./path?uuid=...: the authority is the service.
        QString authority = text.mid(schemeEnd + 3);
        // Cut before percent-decoding, so an encoded slash in the name survives:
        // "A%2FB._ipp._tcp.local./x" yields the name "A/B".
        const int end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
        if (end >= 0)
            authority.truncate(end);
        QString name, type, domain;
        if (splitServiceName(QUrl::fromPercentEncoding(authority.toUtf8()), &name, &type, &domain))
            startServiceLookup(lookup, name, {type}, domain);
        else
            lookup->finish(nullptr);
        return;
    }
    const QUrl uri(text, QUrl::StrictMode);
    if ((scheme != QLatin1String("ipp") && scheme != QLatin1String("ipps")) || !uri.isValid() || uri.host().isEmpty()) {
        lookup->finish(nullptr);
        return;
    }
    // These hosts are resolved through Avahi first, with or without the final dot. Other hosts go
    // straight to the worker with an empty connectHost, which makes it dial the host in the URI.
    if (uri.host().endsWith(QLatin1String(".local"), Qt::CaseInsensitive)
        || uri.host().endsWith(QLatin1String(".local."), Qt::CaseInsensitive)) {
        KQAvahi::shared().post([lookup, uri] { std::make_shared<HostLookup>(lookup, uri)->start(); });
        return;
    }
    queryInBackground(lookup, uri, QString());
}

} // namespace

// Returns without waiting for the result. The handler runs on the delivery thread, not the
// caller's, so it must do its own hand-over to another thread if it needs one.
void KQPrinter::printerWithName(const QString &nameOrURL, double timeoutSeconds,
                                std::function<void(std::shared_ptr<KQPrinter>)> completionHandler)
{
    // NaN, infinity and negative values all become 0, so infinity does not mean waiting for ever.
    // The cap of one day below also keeps the conversion to clock ticks from overflowing.
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds < 0)
        timeoutSeconds = 0;
    timeoutSeconds = std::min(timeoutSeconds, 24.0 * 3600);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    auto lookup = std::make_shared<Lookup>(deadline);
    std::thread([lookup, completion = std::move(completionHandler)] {
        std::shared_ptr<KQPrinter> printer;
        {
            std::unique_lock<std::mutex> lock(lookup->mutex);
            // The predicate is checked before sleeping and after each wake-up, so a result that
            // came in before this thread got here is not missed. On a time-out result is still
            // null.
            lookup->cv.wait_until(lock, lookup->deadline, [&] { return lookup->ready; });
            lookup->ready = true; // a result arriving from now on is dropped
            printer = lookup->result;
        }
        // Done outside the lock, so a late finish() is not held up, and before the handler sees
        // the printer.
        if (printer && !printer->uuid().isEmpty())
            printer->setNimboltPrinter(KQDefaults::isNimboltPrinterUUID(printer->uuid()));
        if (completion)
            completion(printer);
    }).detach();
    // Runs on the caller's thread and may finish the lookup right here, for instance with null for
    // blank text.
    dispatch(lookup, nameOrURL.trimmed());
}
