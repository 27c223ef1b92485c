#include "KQAvahi.h"
#include "hx/HXLog.h"

#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>


namespace {

// The queue of work posted to the DNS-SD thread. Posting only writes to an eventfd the thread
// watches, so no poster ever waits for the DNS-SD thread.
struct PostQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    bool signalled = false;
    int eventFd = -1;
};

PostQueue &postQueue()
{
    static PostQueue *q = new PostQueue;
    return *q;
}

std::atomic<std::thread::id> &pollThreadId()
{
    static std::atomic<std::thread::id> id;
    return id;
}

// DNS-SD thread: runs everything posted, in order, including work posted meanwhile.
void drainPosted(AvahiWatch *, int fd, AvahiWatchEvent, void *)
{
    pollThreadId().store(std::this_thread::get_id());
    PostQueue &q = postQueue();
    uint64_t count = 0;
    while (::read(fd, &count, sizeof count) > 0) {
    }
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (q.items.empty()) {
                q.signalled = false;
                return;
            }
            fn = std::move(q.items.front());
            q.items.pop_front();
        }
        fn();
    }
}

} // namespace

KQAvahi &KQAvahi::shared()
{
    // Never destroyed: the helper thread may still be running while the process exits.
    static KQAvahi *instance = new KQAvahi;
    return *instance;
}

KQAvahi::KQAvahi()
{
    PostQueue &q = postQueue();
    q.eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_threaded = q.eventFd >= 0 ? avahi_threaded_poll_new() : nullptr;
    if (!m_threaded) {
        qCWarning(lcFendrelDiscovery, "KQAvahi: cannot start the DNS-SD helper thread; no printers are found nearby");
        return;
    }
    m_api = avahi_threaded_poll_get(m_threaded);
    m_api->watch_new(m_api, q.eventFd, AVAHI_WATCH_IN, &drainPosted, nullptr);
    if (avahi_threaded_poll_start(m_threaded) < 0) {
        qCWarning(lcFendrelDiscovery, "KQAvahi: cannot start the DNS-SD helper thread; no printers are found nearby");
        m_api = nullptr;
    }
}

bool KQAvahi::onPollThread() const
{
    return pollThreadId().load() == std::this_thread::get_id();
}

void KQAvahi::post(std::function<void()> fn)
{
    if (!m_api) {
        // No helper thread at all: run the work elsewhere; it finds no client and gives up.
        std::thread(std::move(fn)).detach();
        return;
    }
    PostQueue &q = postQueue();
    bool signal = false;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.items.push_back(std::move(fn));
        signal = !q.signalled;
        q.signalled = true;
    }
    if (signal) {
        const uint64_t one = 1;
        while (::write(q.eventFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

void KQAvahi::runLocked(const std::function<void()> &fn)
{
    if (!m_api || onPollThread()) {
        fn();
        return;
    }
    avahi_threaded_poll_lock(m_threaded);
    fn();
    avahi_threaded_poll_unlock(m_threaded);
}

AvahiClient *KQAvahi::usableClient()
{
    if (!m_api)
        return nullptr;
    if (!m_client && !m_reconnectPending)
        connect();
    return m_usable ? m_client : nullptr;
}

// Opens the client; with NO_FAIL it waits for a daemon that is not running yet, but a missing
// system bus still fails here.
void KQAvahi::connect()
{
    int error = 0;
    AvahiClient *client = avahi_client_new(m_api, AVAHI_CLIENT_NO_FAIL,
        [](AvahiClient *c, AvahiClientState state, void *self) {
            static_cast<KQAvahi *>(self)->clientChanged(c, state);
        }, this, &error);
    if (!client) {
        m_client = nullptr;
        setUsable(false);
        if (!m_loggedNoBus) {
            m_loggedNoBus = true;
            qCWarning(lcFendrelDiscovery, "KQAvahi: DNS-SD is not available (%s); no printers are found nearby",
                      avahi_strerror(error));
        }
        return;
    }
    m_client = client;
}

void KQAvahi::clientChanged(AvahiClient *client, AvahiClientState state)
{
    // Called from inside avahi_client_new too, before it has returned the client.
    if (!m_client)
        m_client = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        setUsable(true);
        break;
    case AVAHI_CLIENT_CONNECTING:
        setUsable(false);
        if (!m_loggedNoDaemon) {
            m_loggedNoDaemon = true;
            qCWarning(lcFendrelDiscovery, "KQAvahi: the DNS-SD daemon is not running; no printers are found nearby until it starts");
        }
        break;
    case AVAHI_CLIENT_FAILURE: {
        setUsable(false);
        const int error = avahi_client_errno(client);
        qCWarning(lcFendrelDiscovery, "KQAvahi: lost the DNS-SD daemon: %s", avahi_strerror(error));
        // Not freed inside its own callback; a disconnected client is replaced by a waiting one.
        m_reconnectPending = true;
        post([this, client, error] {
            if (m_client == client)
                m_client = nullptr;
            avahi_client_free(client);
            m_reconnectPending = false;
            if (error == AVAHI_ERR_DISCONNECTED)
                connect();
        });
        break;
    }
    }
}

// Records the new state and tells the listeners later, outside Avahi's own callbacks.
void KQAvahi::setUsable(bool usable)
{
    if (usable == m_usable)
        return;
    m_usable = usable;
    post([this] {
        const bool now = m_usable;
        auto listeners = m_listeners;
        for (auto &[id, listener] : listeners) {
            if (m_listeners.count(id))
                listener(now);
        }
    });
}

uint64_t KQAvahi::addListener(std::function<void(bool)> listener)
{
    const uint64_t id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void KQAvahi::removeListener(uint64_t id)
{
    m_listeners.erase(id);
}

void KQAvahiTimer::start(unsigned msec, std::function<void()> fn)
{
    const AvahiPoll *api = KQAvahi::shared().poll();
    if (!api)
        return;
    m_fn = std::move(fn);
    struct timeval when;
    avahi_elapse_time(&when, msec, 0);
    if (m_timeout)
        api->timeout_update(m_timeout, &when);
    else
        m_timeout = api->timeout_new(api, &when, &KQAvahiTimer::fired, this);
    m_active = m_timeout != nullptr;
}

void KQAvahiTimer::stop()
{
    if (m_timeout)
        KQAvahi::shared().poll()->timeout_free(m_timeout);
    m_timeout = nullptr;
    m_active = false;
}

void KQAvahiTimer::fired(AvahiTimeout *t, void *self)
{
    auto *timer = static_cast<KQAvahiTimer *>(self);
    KQAvahi::shared().poll()->timeout_update(t, nullptr);
    timer->m_active = false;
    // The callback may destroy the timer: nothing of it is touched afterwards.
    std::function<void()> fn = timer->m_fn;
    fn();
}
