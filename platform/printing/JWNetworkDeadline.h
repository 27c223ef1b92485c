// A total time limit for a fetch from a printer, over all its connections. libcups' own limits
// bound each wait, not the whole: a peer that sends a byte now and then keeps every wait short and
// the fetch going for ever. A watcher thread shuts down the sockets of a fetch that runs past its
// deadline, is cancelled, or is still running while the process exits, which ends whatever read
// or write libcups is blocked in.
#pragma once

#include <cups/http.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

class JWNetworkDeadline {
public:
    using Flag = std::shared_ptr<const std::atomic<bool>>;
    JWNetworkDeadline(std::chrono::milliseconds total, Flag cancelled = {});

    // Past the deadline, cancelled, or the process is exiting.
    bool expired() const;
    // What is left of the deadline, at least 1 ms while not expired (0 once expired).
    int remainingMs() const;

    // Watches one connection until it is destroyed (destroy it before closing the connection).
    class Watch {
    public:
        Watch() = default;
        Watch(Watch &&other) noexcept : m_id(other.m_id) { other.m_id = 0; }
        Watch &operator=(Watch &&) = delete;
        ~Watch();

    private:
        friend class JWNetworkDeadline;
        explicit Watch(quint64 id) : m_id(id) {}
        quint64 m_id = 0;
    };
    Watch watch(http_t *http) const;

    // Called once as the process exits (before its statics go): every watched connection is
    // shut down, so workers still fetching return at once.
    static void cancelAllForExit();

private:
    std::chrono::steady_clock::time_point m_deadline;
    Flag m_cancelled;
};
