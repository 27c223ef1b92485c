// A wait that keeps the waiting thread's event loop turning. The default mode handles every
// event; the private mode leaves user input queued, so that a short wait for a peer cannot re-enter
// the interface. A signal given before the wait begins is kept, and ends the next wait at once.
#pragma once

#include <QMutex>
#include <memory>
#include <mutex>

class QEventLoop;

class HXRZRunLoopSemaphore {
public:
    enum Mode { DefaultMode, PrivateMode };
    explicit HXRZRunLoopSemaphore(Mode mode = DefaultMode) : m_mode(mode) {}
    static std::shared_ptr<HXRZRunLoopSemaphore> initWithMode(Mode mode)
    {
        return std::make_shared<HXRZRunLoopSemaphore>(mode);
    }

    // true when signalled within the time (seconds); false at the limit.
    bool wait(double seconds);
    // Waits without limit.
    void wait() { wait(-1); }
    // Ends the current or the next wait; safe from any thread.
    void signal();

private:
    Mode m_mode;
    std::mutex m_lock;
    bool m_signalled = false;
    QEventLoop *m_loop = nullptr;
};
