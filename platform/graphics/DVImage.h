// Images: immutable pixel data made from a bitmap context (or from a QImage), reference counted.
#pragma once

#include "DVBase.h"

#include <QImage>

// An image holding a copy of the QImage's pixels (tagged grey when model is monochrome); NULL
// for a null QImage.
DVImageRef DVImageCreateWithQImage(const QImage &image, DVColorSpaceModel model = kDVColorSpaceModelRGB);
DVImageRef DVImageRetain(DVImageRef image);
void DVImageRelease(DVImageRef image);
size_t DVImageGetWidth(DVImageRef image);  // pixels, 0 for NULL
size_t DVImageGetHeight(DVImageRef image);
DVColorSpaceModel DVImageGetColorSpaceModel(DVImageRef image);
// The pixels as a QImage (shared, not copied; a grey image answers pixels whose red, green and
// blue are equal). A null QImage for NULL.
QImage DVImageGetQImage(DVImageRef image);

using DVImageHolder = DVHolder<DVImageRef, DVImageRelease>;
