// A box that keeps one opaque printing-library object alive for as long as the box lives, so the
// object can sit in properties and collections.
#pragma once

#include "platform/printing/JWBase.h"

#include <memory>

class JWObjectWrapper {
public:
    // A new wrapper holding obj (retained; NULL is kept as NULL).
    static std::shared_ptr<JWObjectWrapper> wrap(JWTypeRef obj);

    explicit JWObjectWrapper(JWTypeRef obj);
    ~JWObjectWrapper();
    JWObjectWrapper(const JWObjectWrapper &) = delete;
    JWObjectWrapper &operator=(const JWObjectWrapper &) = delete;

    // The object, not retained again.
    JWTypeRef jwObject() const { return m_object; }

private:
    JWTypeRef m_object;
};
