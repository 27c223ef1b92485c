/*
 * Bounds blocking libcups network calls by a deadline, a cancellation flag and the exit of the
 * process. A thread stuck in a socket read cannot check these itself, so watch() registers its
 * connection with one background thread, which shuts the socket down when any of them applies and
 * so makes the blocked call return. Destroying the returned Watch removes the entry. One mutex
 * guards the shared table of entries.
 */
#include "JWNetworkDeadline.h"

#include "hx/HXDispatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often the watcher looks at the cancellation flags of the fetches it watches.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);

std::atomic<bool> g_exiting{false};

// The descriptor is borrowed from the connection: it is shut down here but never closed.
struct Watched {
    int fd;
    Clock::time_point deadline;
    JWNetworkDeadline::Flag cancelled;
    bool cut = false;
};

// The one watcher thread; made on first use and never destroyed (a worker may still reach it as
// the process ends), so it stops only with the process.
struct Watcher {
    std::mutex mutex;
    std::condition_variable wake;
    std::map<quint64, Watched> watched;
    // Starts at 1 because an id of 0 marks a Watch that watches nothing.
    quint64 next = 1;

    static Watcher &instance()
    {
        static Watcher *w = [] {
            auto *made = new Watcher;
            std::thread([made] { made->run(); }).detach();
            hxAddExitCancellation(&JWNetworkDeadline::cancelAllForExit);
            return made;
        }();
        return *w;
    }

    // The caller holds mutex. The cut flag limits this to one shutdown per entry.
    void cutLocked(Watched &w)
    {
        if (!w.cut && w.fd >= 0)
            ::shutdown(w.fd, SHUT_RDWR);
        w.cut = true;
    }

    [[noreturn]] void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (watched.empty()) {
                wake.wait(lock);
                continue;
            }
            const auto now = Clock::now();
            // The flags cannot wake this thread, hence the polling: a deadline 20 ms away wakes it
            // in 20 ms, one 10 s away still after 50 ms.
            auto until = now + kCancelPoll;
            for (auto &[id, w] : watched) {
                if (w.cut)
                    continue;
                if (g_exiting || now >= w.deadline || (w.cancelled && w.cancelled->load()))
                    cutLocked(w);
                else
                    until = std::min(until, w.deadline);
            }
            wake.wait_until(lock, until);
        }
    }
};

} // namespace

JWNetworkDeadline::JWNetworkDeadline(std::chrono::milliseconds total, Flag cancelled)
    : m_deadline(Clock::now() + total), m_cancelled(std::move(cancelled))
{
}

bool JWNetworkDeadline::expired() const
{
    return g_exiting || Clock::now() >= m_deadline || (m_cancelled && m_cancelled->load());
}

int JWNetworkDeadline::remainingMs() const
{
    if (expired())
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    // With 0.4 ms left the cast truncates to 0; raising it to 1 reserves 0 for expired.
    return int(std::max<qint64>(1, left));
}

JWNetworkDeadline::Watch JWNetworkDeadline::watch(http_t *http) const
{
    if (!http)
        return {};
    Watcher &w = Watcher::instance();
    quint64 id;
    {
        std::lock_guard lock(w.mutex);
        id = w.next++;
        Watched &entry = w.watched[id] = Watched{httpGetFd(http), m_deadline, m_cancelled};
        // cancelAllForExit sets the flag before it takes the lock, so an entry added after its
        // sweep is cut here.
        if (g_exiting)
            w.cutLocked(entry);
    }
    w.wake.notify_all();
    return Watch(id);
}

JWNetworkDeadline::Watch::~Watch()
{
    if (!m_id)
        return;
    Watcher &w = Watcher::instance();
    std::lock_guard lock(w.mutex);
    // Must happen before the connection is closed, or the watcher could shut down an unrelated
    // socket that reuses the descriptor number.
    w.watched.erase(m_id);
}

void JWNetworkDeadline::cancelAllForExit()
{
    g_exiting = true;
    Watcher &w = Watcher::instance();
    {
        std::lock_guard lock(w.mutex);
        for (auto &[id, entry] : w.watched)
            w.cutLocked(entry);
    }
    w.wake.notify_all();
}
