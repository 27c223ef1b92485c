// A wait that keeps the waiting thread's event loop turning. The default mode handles every
// event, user input included, so the interface answers throughout; the private mode leaves user
// input queued. A signal given before the wait begins is kept, and ends the next wait at once.
//
// Whatever the user does during a wait on the main thread runs inside it, above the frame that
// waits: what would free that frame's owner (the end of a panel) is held back until no wait is
// in progress (waitsInProgress, whenNoWaitsInProgress).
#pragma once

#include <QMutex>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>

class QEventLoop;
class QObject;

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

    // How many waits the main thread is inside now (nested ones counted).
    static int waitsInProgress();
    // Runs work from the main loop once the main thread is inside no wait (at once, queued, when
    // it is inside none now); nothing when context is gone by then. Main thread only.
    static void whenNoWaitsInProgress(QObject *context, std::function<void()> work);

private:
    Mode m_mode;
    std::mutex m_lock;
    bool m_signalled = false;
    QEventLoop *m_loop = nullptr;
};
