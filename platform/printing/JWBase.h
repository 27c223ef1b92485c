// Reference-counted opaque objects of the printing-services library, and the status codes every
// call answers. Objects returned by calls whose names contain "Create" or "Copy" belong to the
// caller, who releases them; all others are borrowed.
#pragma once

#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <utility>

using JWStatus = int32_t;

enum : JWStatus {
    kJWNoErr = 0,
    kJWParamErr = -50,           // a missing or malformed argument
    kJWMemFullErr = -108,
    kJWNotFoundErr = -9904,      // no such key, item, printer or paper
    kJWServerErr = -9905,        // the scheduler could not be reached or refused the request
    kJWInvalidTicketErr = -9906,
    kJWIOErr = -36,
    kJWPermissionErr = -54,      // the caller may not change this (managed preferences)
    kJWItemLockedErr = -9907,    // an unlocked write to a locked ticket item
    kJWCancelledErr = -128,      // the user or the scheduler declined an authorization
};

// Every opaque object of the library derives from this: one count, started at 1 for its creator.
class JWObject {
public:
    JWObject() = default;
    JWObject(const JWObject &) = delete;
    JWObject &operator=(const JWObject &) = delete;
    virtual ~JWObject() = default;

    void retain() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int retainCount() const { return m_refs.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> m_refs{1};
};

using JWTypeRef = const void *;

// Retain/release any library object; NULL is ignored.
void JWRetain(JWTypeRef obj);
void JWRelease(JWTypeRef obj);

// RAII holder for C++ callers: adopts a reference it is given (Create/Copy results) or retains a
// borrowed one through JWRef<T>::retained(p).
template <class T>
class JWRef {
public:
    JWRef() = default;
    explicit JWRef(T *adopt) : m_p(adopt) {}
    static JWRef retained(T *borrowed)
    {
        JWRetain(borrowed);
        return JWRef(borrowed);
    }
    JWRef(const JWRef &o) : m_p(o.m_p) { JWRetain(m_p); }
    JWRef(JWRef &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    JWRef &operator=(JWRef o) noexcept { std::swap(m_p, o.m_p); return *this; }
    // Through JWRetain/JWRelease, so holders work on opaque types whose definition callers never see.
    ~JWRef() { JWRelease(m_p); }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T *take() { return std::exchange(m_p, nullptr); }
    T **outPtr() { reset(); return &m_p; } // for out-parameters of Create/Copy calls
    void reset() { JWRelease(std::exchange(m_p, nullptr)); }

private:
    T *m_p = nullptr;
};
