// The 2-D graphics and PDF library's common ground: geometry types, the opaque object types, the
// bitmap-info values, and a holder that releases an object when it goes out of scope.
//
// Coordinates: every context draws in a user space of its own, origin at the bottom-left corner
// and y growing upwards (points for recordings and PDF pages, pixels for bitmaps), mapped to the
// device by the current transformation matrix (CTM). Transforms are QTransform values composed
// the way QPainter composes them: translating the CTM moves the origin of what is drawn next.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstdint>
#include <utility>

using DVFloat = double;
using DVPoint = QPointF;
using DVSize = QSizeF;
using DVRect = QRectF;
using DVAffineTransform = QTransform;

struct DVOpaqueContext;
struct DVOpaqueDisplayList;
struct DVOpaqueColorSpace;
struct DVOpaqueImage;
using DVContextRef = DVOpaqueContext *;
using DVDisplayListRef = DVOpaqueDisplayList *;
using DVColorSpaceRef = DVOpaqueColorSpace *;
using DVImageRef = DVOpaqueImage *;

// Where the alpha channel of a bitmap's pixel sits, if there is one (bitmap info).
enum DVImageAlphaInfo : uint32_t {
    kDVImageAlphaNone = 0,
    kDVImageAlphaPremultipliedLast = 1, // RGBA (or grey + alpha), colour premultiplied
    kDVImageAlphaPremultipliedFirst = 2,
    kDVImageAlphaLast = 3,
    kDVImageAlphaFirst = 4,
    kDVImageAlphaNoneSkipLast = 5,      // RGBX
    kDVImageAlphaNoneSkipFirst = 6,
    kDVImageAlphaOnly = 7,
};

enum DVColorSpaceModel : int32_t {
    kDVColorSpaceModelUnknown = -1,
    kDVColorSpaceModelMonochrome = 0,
    kDVColorSpaceModelRGB = 1,
};

// Holds one reference to a library object and releases it on destruction:
//   DVHolder<DVContextRef, DVContextRelease> ctx(DVBitmapContextCreate(...));
template <class Ref, void (*Release)(Ref)>
class DVHolder {
public:
    DVHolder() = default;
    explicit DVHolder(Ref ref) : m_ref(ref) {}
    DVHolder(const DVHolder &) = delete;
    DVHolder &operator=(const DVHolder &) = delete;
    DVHolder(DVHolder &&o) noexcept : m_ref(std::exchange(o.m_ref, nullptr)) {}
    DVHolder &operator=(DVHolder &&o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.m_ref, nullptr));
        return *this;
    }
    ~DVHolder() { reset(); }

    Ref get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }
    // Gives up ownership without releasing.
    Ref take() { return std::exchange(m_ref, nullptr); }
    void reset(Ref ref = nullptr)
    {
        if (m_ref)
            Release(m_ref);
        m_ref = ref;
    }

private:
    Ref m_ref = nullptr;
};
