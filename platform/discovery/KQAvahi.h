// The library's one connection to the DNS-SD daemon (Avahi over the system bus), shared by the
// nearby-printer browser and the lookups. All Avahi objects live on one helper thread (Avahi's
// threaded poll); code reaches that thread through post(), and Avahi callbacks run there with the
// poll's lock held. Private to the discovery library.
#pragma once

#include <avahi-client/client.h>
#include <avahi-common/watch.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

struct AvahiThreadedPoll;

class KQAvahi {
public:
    static KQAvahi &shared();

    // Runs fn on the DNS-SD thread soon, never synchronously; safe from any thread.
    void post(std::function<void()> fn);
    // Runs fn with the DNS-SD thread held still (directly when already on it). For tearing down
    // Avahi objects from another thread: waits only for the callback in progress, not the network.
    void runLocked(const std::function<void()> &fn);
    bool onPollThread() const;

    // DNS-SD thread only. The client when the daemon is there and serving, else nullptr; a first
    // call makes the connection (logged once when the bus or the daemon is missing).
    AvahiClient *usableClient();
    const AvahiPoll *poll() const { return m_api; }

    // DNS-SD thread only. Told true when the daemon becomes usable, false when it goes away.
    uint64_t addListener(std::function<void(bool usable)> listener);
    void removeListener(uint64_t id);

private:
    KQAvahi();
    void connect();
    void clientChanged(AvahiClient *client, AvahiClientState state);
    void setUsable(bool usable);

    AvahiThreadedPoll *m_threaded = nullptr;
    const AvahiPoll *m_api = nullptr;
    std::thread::id m_pollThread;
    std::mutex m_startMutex;

    // DNS-SD thread only.
    AvahiClient *m_client = nullptr;
    bool m_usable = false;
    bool m_reconnectPending = false;
    bool m_loggedNoBus = false;
    bool m_loggedNoDaemon = false;
    uint64_t m_nextListener = 1;
    std::map<uint64_t, std::function<void(bool)>> m_listeners;
};

// A one-shot timer on the DNS-SD thread; made, restarted and destroyed on that thread only.
class KQAvahiTimer {
public:
    KQAvahiTimer() = default;
    KQAvahiTimer(const KQAvahiTimer &) = delete;
    KQAvahiTimer &operator=(const KQAvahiTimer &) = delete;
    ~KQAvahiTimer() { stop(); }

    void start(unsigned msec, std::function<void()> fn);
    void stop();
    bool isActive() const { return m_active; }

private:
    static void fired(AvahiTimeout *t, void *self);
    AvahiTimeout *m_timeout = nullptr;
    std::function<void()> m_fn;
    bool m_active = false;
};
