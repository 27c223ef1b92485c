// Watermark drawing: a text (or an image) drawn over a page inside its imageable area, at one of
// five locations, with a justification, an opacity, an angle and a scale. Used by the job path and
// the preview for every page of a job with a watermark.
#pragma once

#include "JWBase.h"
#include "hx/HXAttributedString.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <cmath>

class QPainter;

// Location codes ("com.zelto.print.watermark.location"), the tags of the location segments in
// segment order. 0 draws nothing.
enum JWWatermarkLocation : uint32_t {
    kJWWatermarkLocationNone = 0,
    kJWWatermarkLocationTop = 1,      // a band along the top edge, text horizontal
    kJWWatermarkLocationBottom = 2,   // a band along the bottom edge (the default location)
    kJWWatermarkLocationLeft = 3,     // along the left edge, text reading upwards
    kJWWatermarkLocationRight = 4,    // along the right edge, text reading downwards
    kJWWatermarkLocationCenter = 5,   // across the centre, rising from bottom left to top right
};

// JWWatermarkJustification ("com.zelto.print.watermark.justification"): where the lines sit
// along their band.
enum JWWatermarkJustification : int32_t {
    kJWWatermarkJustifyLeft = 0,
    kJWWatermarkJustifyCenter = 1,    // the default
    kJWWatermarkJustifyRight = 2,
    kJWWatermarkJustifyFull = 3,      // each line spread from one end of the band to the other
};

// The English names of the justifications, by value (preset summaries localize them).
extern const char *const kJWWatermarkJustificationNames[4];

// One watermark. The first four fields are those the print settings give; the others have
// defaults that suit a text watermark.
struct JWWatermarkInfo {
    HXAttributedString text;          // runs without a point size are fitted to the band
    uint32_t location = kJWWatermarkLocationNone;
    uint32_t flags = 0;               // no flag is defined; pass 0
    int32_t justification = kJWWatermarkJustifyCenter;

    QImage image;                     // drawn instead of the text when not null
    double opacity = 0.35;            // 0..1
    double angleDegrees = NAN;        // NaN: the location's own angle; else the angle of the text
                                      // (counter-clockwise, degrees) for every location
    double scale = 1.0;               // of the fitted size, or of the runs' sizes; never beyond
                                      // what fits the band
};

// Draws the watermark into the painter over imageableRect (in the painter's current coordinates,
// y growing downwards), clipped to that rectangle; the painter's state is restored afterwards.
// Text runs without a colour are drawn in a mid grey. kJWParamErr for a NULL or inactive painter
// or an empty rectangle; kJWNoErr (drawing nothing) for location 0, an unknown location, or
// nothing to draw.
JWStatus JWWatermarkDraw(QPainter *painter, const QRectF &imageableRect, const JWWatermarkInfo &info);

// The point size the watermark's text is drawn at over imageableRect (its first run's): the size a
// font chooser offers for an unsized text. 0 when nothing would be drawn.
double JWWatermarkTextPointSize(const QRectF &imageableRect, const JWWatermarkInfo &info);

// The watermark of a print-settings dictionary (location, justification, RTF text): what a job or
// preview draws for those settings.
JWWatermarkInfo JWWatermarkInfoFromSettings(const QVariantMap &settings);
