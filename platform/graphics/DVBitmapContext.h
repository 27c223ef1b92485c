// Bitmap contexts: drawing into a pixel buffer of 8 bits per component, grey or RGB, and images
// made from it. User space is the bitmap in pixels, origin at its bottom-left corner.
#pragma once

#include "DVBase.h"

// A context over data (NULL: a buffer of its own, cleared to transparent). Supported:
//   RGB  with kDVImageAlphaPremultipliedLast, kDVImageAlphaLast or kDVImageAlphaNoneSkipLast
//        (bytes R, G, B, A/X; 4 bytes a pixel);
//   grey with kDVImageAlphaNone (1 byte a pixel), or kDVImageAlphaPremultipliedLast with a
//        buffer of its own (drawn in colour and turned grey when an image is made; rows of
//        4 bytes a pixel).
// bytesPerRow 0 means the smallest; a smaller one than a pixel row needs, a zero or too large
// size (more than 2^30 bytes), other bits per component or a NULL colour space give NULL.
// The colour space is retained.
DVContextRef DVBitmapContextCreate(void *data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, DVColorSpaceRef space, uint32_t bitmapInfo);
// An image of the bitmap's current pixels (a copy: later drawing does not change it); grey for a
// grey context. NULL for a context that is not a bitmap context.
DVImageRef DVBitmapContextCreateImage(DVContextRef context);
void *DVBitmapContextGetData(DVContextRef context);
size_t DVBitmapContextGetWidth(DVContextRef context);
size_t DVBitmapContextGetHeight(DVContextRef context);
size_t DVBitmapContextGetBytesPerRow(DVContextRef context);
DVColorSpaceRef DVBitmapContextGetColorSpace(DVContextRef context); // borrowed
uint32_t DVBitmapContextGetBitmapInfo(DVContextRef context);
