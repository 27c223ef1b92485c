// Bitmap contexts over QImage: the caller's buffer or one of the context's own.
#include "DVBitmapContext.h"

#include "DVColorSpace.h"
#include "DVImage.h"
#include "DVPrivate_p.h"

#include <limits>

namespace {

// Ceiling on height times row bytes, row padding included; a buffer supplied by the caller is held
// to it too.
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

// What layoutFor picks: Format_Invalid means the combination is unsupported, and greyOnImage marks
// a grey space drawn on RGBA pixels, with 4 bytes a pixel instead of 1.
struct Layout {
    QImage::Format format = QImage::Format_Invalid;
    size_t bytesPerPixel = 0;
    bool greyOnImage = false;
};

// The QImage format behind a colour space and bitmap info, or an invalid one.
Layout layoutFor(DVColorSpaceModel model, uint32_t alpha, bool ownBuffer)
{
    if (model == kDVColorSpaceModelRGB) {
        switch (alpha) {
        case kDVImageAlphaPremultipliedLast: return {QImage::Format_RGBA8888_Premultiplied, 4, false};
        case kDVImageAlphaLast: return {QImage::Format_RGBA8888, 4, false};
        case kDVImageAlphaNoneSkipLast: return {QImage::Format_RGBX8888, 4, false};
        default: return {};
        }
    }
    if (model == kDVColorSpaceModelMonochrome) {
        if (alpha == kDVImageAlphaNone)
            return {QImage::Format_Grayscale8, 1, false};
        // Grey with alpha is drawn in RGBA and turned grey only in the copy that
        // DVBitmapContextCreateImage makes. A caller's buffer would be left holding colour, so
        // this layout needs ownBuffer.
        if (alpha == kDVImageAlphaPremultipliedLast && ownBuffer)
            return {QImage::Format_RGBA8888_Premultiplied, 4, true};
    }
    return {};
}

bool isBitmap(DVContextRef context)
{
    return context && context->type == kDVContextTypeBitmap;
}

} // namespace

DVContextRef DVBitmapContextCreate(void *data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, DVColorSpaceRef space, uint32_t bitmapInfo)
{
    if (!space || bitsPerComponent != 8 || width == 0 || height == 0)
        return nullptr;
    if (width > size_t(std::numeric_limits<int>::max()) || height > size_t(std::numeric_limits<int>::max()))
        return nullptr;
    // Only the low five bits choose the layout; the whole value is stored and reported by
    // DVBitmapContextGetBitmapInfo.
    const uint32_t alpha = bitmapInfo & 0x1f;
    const Layout layout = layoutFor(DVColorSpaceGetModel(space), alpha, data == nullptr);
    if (layout.format == QImage::Format_Invalid)
        return nullptr;
    const size_t minimumRow = width * layout.bytesPerPixel;
    if (bytesPerRow == 0)
        bytesPerRow = minimumRow;
    // Ten RGBA pixels need 40 bytes: a row of 64 is accepted as padded, one of 39 is refused.
    if (bytesPerRow < minimumRow || bytesPerRow > size_t(std::numeric_limits<int>::max()))
        return nullptr;
    // Dividing avoids overflow in height * bytesPerRow. With rows of 65536 bytes the quotient is
    // 16384, so 16384 rows pass and 16385 fail.
    if (height > kMaxBitmapBytes / bytesPerRow)
        return nullptr;

    auto *context = new DVOpaqueContext;
    context->type = kDVContextTypeBitmap;
    if (!data) {
        // Sized once, before the QImage is made over it; resizing it later could leave data and
        // image pointing at freed memory.
        context->buffer.assign(bytesPerRow * height, 0);
        data = context->buffer.data();
    }
    context->data = data;
    context->width = width;
    context->height = height;
    context->bytesPerRow = bytesPerRow;
    context->space = DVColorSpaceRetain(space);
    context->bitmapInfo = bitmapInfo;
    context->greyOnImage = layout.greyOnImage;
    context->image = QImage(static_cast<uchar *>(data), int(width), int(height), qsizetype(bytesPerRow), layout.format);
    // Default space: pixels, y up.
    context->deviceFlip = QTransform(1, 0, 0, -1, 0, double(height));
    context->painter = std::make_unique<QPainter>();
    if (!context->painter->begin(&context->image)) {
        // Release copes with this half-built context: the inactive painter is not ended, and the
        // colour space reference taken above is dropped.
        DVContextRelease(context);
        return nullptr;
    }
    dv_detail::setUpPainter(*context->painter);
    return context;
}

DVImageRef DVBitmapContextCreateImage(DVContextRef context)
{
    if (!isBitmap(context))
        return nullptr;
    // The painter may hold drawing back; QImage shares the buffer, so a copy sees it all once the
    // raster engine has written, which it does synchronously.
    QImage pixels = context->image.copy();
    if (pixels.isNull())
        return nullptr;
    const bool grey = DVColorSpaceGetModel(context->space) == kDVColorSpaceModelMonochrome;
    if (context->greyOnImage) {
        for (int y = 0; y < pixels.height(); ++y) {
            auto *row = reinterpret_cast<uchar *>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                uchar *px = row + 4 * x;
                // qGray is a weighted mean, so g never exceeds the largest channel and stays
                // within the untouched alpha of a premultiplied pixel. Opaque red (255, 0, 0)
                // gives 255 * 11 / 32 = 87.
                const uchar g = uchar(qGray(px[0], px[1], px[2]));
                px[0] = px[1] = px[2] = g;
            }
        }
    }
    auto *image = new DVOpaqueImage;
    image->image = std::move(pixels);
    image->model = grey ? kDVColorSpaceModelMonochrome : kDVColorSpaceModelRGB;
    return image;
}

void *DVBitmapContextGetData(DVContextRef context)
{
    // A context's own buffer dies with the context, so the pointer must not outlive it. A grey
    // context with alpha shows its RGBA colour pixels here, not grey ones.
    return isBitmap(context) ? context->data : nullptr;
}

size_t DVBitmapContextGetWidth(DVContextRef context)
{
    return isBitmap(context) ? context->width : 0;
}

size_t DVBitmapContextGetHeight(DVContextRef context)
{
    return isBitmap(context) ? context->height : 0;
}

size_t DVBitmapContextGetBytesPerRow(DVContextRef context)
{
    return isBitmap(context) ? context->bytesPerRow : 0;
}

DVColorSpaceRef DVBitmapContextGetColorSpace(DVContextRef context)
{
    return isBitmap(context) ? context->space : nullptr;
}

uint32_t DVBitmapContextGetBitmapInfo(DVContextRef context)
{
    return isBitmap(context) ? context->bitmapInfo : 0;
}
