// A move-only handle on one registered observer (key observation or notification). Destroying the
// token, or calling cancel(), ends the observation; an ended observer is never called again, even
// when a delivery to it is already under way.
#pragma once

#include <functional>
#include <utility>

class HXObservationToken {
public:
    HXObservationToken() = default;
    explicit HXObservationToken(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    HXObservationToken(const HXObservationToken &) = delete;
    HXObservationToken &operator=(const HXObservationToken &) = delete;
    HXObservationToken(HXObservationToken &&o) noexcept : m_cancel(std::exchange(o.m_cancel, nullptr)) {}
    HXObservationToken &operator=(HXObservationToken &&o) noexcept
    {
        if (this != &o) {
            cancel();
            m_cancel = std::exchange(o.m_cancel, nullptr);
        }
        return *this;
    }
    ~HXObservationToken() { cancel(); }

    // Ends the observation now; safe to call more than once, and from inside the observer itself.
    void cancel()
    {
        if (auto c = std::exchange(m_cancel, nullptr))
            c();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }
    explicit operator bool() const { return isActive(); }

private:
    std::function<void()> m_cancel;
};
