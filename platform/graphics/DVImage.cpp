/*
 * Wraps a QImage and its colour model in a reference-counted object whose pixels nothing here
 * changes after creation, so holders can share it.
 */
#include "DVImage.h"

#include "DVPrivate_p.h"

DVImageRef DVImageCreateWithQImage(const QImage &image, DVColorSpaceModel model)
{
    if (image.isNull())
        return nullptr;
    auto *ref = new DVOpaqueImage;
    // A deep copy, because a QImage may merely borrow a buffer that its owner later changes or
    // frees.
    ref->image = image.copy();
    // Models other than monochrome, unknown included, are tagged RGB.
    ref->model = model == kDVColorSpaceModelMonochrome ? kDVColorSpaceModelMonochrome : kDVColorSpaceModelRGB;
    return ref;
}

DVImageRef DVImageRetain(DVImageRef image)
{
    if (image)
        image->refs.fetch_add(1, std::memory_order_relaxed);
    return image;
}

void DVImageRelease(DVImageRef image)
{
    if (image && image->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete image;
}

size_t DVImageGetWidth(DVImageRef image)
{
    return image ? size_t(image->image.width()) : 0;
}

size_t DVImageGetHeight(DVImageRef image)
{
    return image ? size_t(image->image.height()) : 0;
}

DVColorSpaceModel DVImageGetColorSpaceModel(DVImageRef image)
{
    return image ? image->model : kDVColorSpaceModelUnknown;
}

QImage DVImageGetQImage(DVImageRef image)
{
    return image ? image->image : QImage();
}
