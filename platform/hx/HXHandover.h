// Work handed to another thread through Qt's queues (a posted call, a thread pool, a semaphore)
// runs after everything its sender did before handing it over: the queue takes a lock on the way.
// That lock is inside Qt, which a build with the thread sanitizer does not instrument, so there
// each hand-over also tells the sanitizer itself. In any other build all of this is nothing.
#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define HX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HX_THREAD_SANITIZER 1
#endif
#endif

#ifdef HX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
inline void hxHandoverRelease(const void *token) { __tsan_release(const_cast<void *>(token)); }
inline void hxHandoverAcquire(const void *token) { __tsan_acquire(const_cast<void *>(token)); }
#else
inline void hxHandoverRelease(const void *) {}
inline void hxHandoverAcquire(const void *) {}
#endif

// A callable to be posted to another thread. The hand-over is marked when the queue's own copy of
// it is made (the last move, inside the posting call), on that copy's address, which the receiving
// side knows without reading anything: so the sanitizer also sees the copy's own writes ordered
// before the call, and before its destruction there.
template<typename F>
class HXHandedOver {
public:
    explicit HXHandedOver(F fn) : m_fn(std::move(fn)) {}

    decltype(auto) operator()()
    {
        m_mark.arrived();
        // The queue's copy may be destroyed by the sending thread (whichever drops Qt's last
        // reference to it): that comes after the call, too.
        const struct Done {
            const Mark &mark;
            ~Done() { mark.handedOver(); }
        } done{m_mark};
        return m_fn();
    }

private:
    class Mark {
    public:
        Mark() = default;
        Mark(Mark &&) noexcept { handedOver(); }
        Mark(const Mark &) { handedOver(); }
        Mark &operator=(const Mark &) = delete;
        // A call dropped unrun (its context gone) is still destroyed after its hand-over.
        ~Mark() { arrived(); }
        void handedOver() const { hxHandoverRelease(this); }
        void arrived() const { hxHandoverAcquire(this); }
    };

    F m_fn;
    Mark m_mark; // last: moved, and so released, after the callable itself; destroyed first
};

template<typename F>
HXHandedOver<F> hxHandedOver(F fn)
{
    return HXHandedOver<F>(std::move(fn));
}
