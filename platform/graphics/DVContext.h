// Graphics contexts: the drawing state (CTM, clip, colours, line width) and the drawing calls
// common to bitmap, recording (display-list) and PDF contexts. Contexts are reference counted and
// belong to the thread that made them.
#pragma once

#include "DVBase.h"

#include <QColor>

class QPainter;

enum DVContextType : int32_t {
    kDVContextTypeUnknown = 0,
    kDVContextTypeBitmap = 1,
    kDVContextTypeDisplayList = 2,
    kDVContextTypePDF = 3,
};

DVContextRef DVContextRetain(DVContextRef context);
// Dropping the last reference ends the context: a recording context hands what it recorded to
// its display list, a PDF context finishes its document.
void DVContextRelease(DVContextRef context);
DVContextType DVContextGetType(DVContextRef context);

// The graphics state stack: CTM, clip, colours and line width.
void DVContextSaveGState(DVContextRef context);
void DVContextRestoreGState(DVContextRef context); // an unbalanced restore is ignored

void DVContextTranslateCTM(DVContextRef context, DVFloat tx, DVFloat ty);
void DVContextScaleCTM(DVContextRef context, DVFloat sx, DVFloat sy);
void DVContextRotateCTM(DVContextRef context, DVFloat radians); // counter-clockwise in user space
void DVContextConcatCTM(DVContextRef context, const DVAffineTransform &transform);
// The CTM: user space to the context's default space (identity when the context is made).
DVAffineTransform DVContextGetCTM(DVContextRef context);

// The base transform under which display lists are replayed into this context (identity when the
// context is made). It is a property of the context, not of the saved state.
DVAffineTransform DVContextGetBaseCTM(DVContextRef context);
void DVContextSetBaseCTM(DVContextRef context, const DVAffineTransform &transform);

// Intersects the clip with a rectangle of user space.
void DVContextClipToRect(DVContextRef context, const DVRect &rect);

void DVContextSetRGBFillColor(DVContextRef context, DVFloat r, DVFloat g, DVFloat b, DVFloat alpha);
void DVContextSetGrayFillColor(DVContextRef context, DVFloat gray, DVFloat alpha);
void DVContextSetRGBStrokeColor(DVContextRef context, DVFloat r, DVFloat g, DVFloat b, DVFloat alpha);
void DVContextSetGrayStrokeColor(DVContextRef context, DVFloat gray, DVFloat alpha);
void DVContextSetLineWidth(DVContextRef context, DVFloat width);

void DVContextFillRect(DVContextRef context, const DVRect &rect);
// Paints the rectangle transparent (for a bitmap; white on a PDF page).
void DVContextClearRect(DVContextRef context, const DVRect &rect);
// Strokes the rectangle's outline centred on its edges, with the current line width.
void DVContextStrokeRect(DVContextRef context, const DVRect &rect);
void DVContextStrokeRectWithWidth(DVContextRef context, const DVRect &rect, DVFloat width);
void DVContextFillEllipseInRect(DVContextRef context, const DVRect &rect);
// Draws the image scaled into the rectangle (upright in user space).
void DVContextDrawImage(DVContextRef context, const DVRect &rect, DVImageRef image);

// A QPainter whose coordinates are the context's current user space (y growing upwards), with
// the context's clip, fill colour as brush and stroke colour and width as pen, for drawing what
// the calls above do not cover (text, paths). Valid until the next call on the context; drawing
// through it records and clips like the calls above. To draw with y growing downwards over a
// page of height h, translate the CTM by (0, h) and scale it by (1, -1) first. NULL for NULL.
QPainter *DVContextGetPainter(DVContextRef context);

using DVContextHolder = DVHolder<DVContextRef, DVContextRelease>;
