// The library's objects behind the opaque references. Private to platform/graphics.
#pragma once

#include "DVBase.h"
#include "DVContext.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct DVOpaqueColorSpace {
    std::atomic<int> refs{1};
    DVColorSpaceModel model = kDVColorSpaceModelRGB;
};

struct DVOpaqueImage {
    std::atomic<int> refs{1};
    QImage image;
    DVColorSpaceModel model = kDVColorSpaceModelRGB;
};

struct DVOpaqueDisplayList {
    std::atomic<int> refs{1};
    // What released recording contexts handed over, replayed in order.
    std::vector<std::shared_ptr<QPicture>> segments;
};

struct DVOpaqueContext {
    std::atomic<int> refs{1};
    DVContextType type = kDVContextTypeUnknown;

    struct State {
        QTransform ctm;
        QColor fill = Qt::black;
        QColor stroke = Qt::black;
        double lineWidth = 1.0;
    };
    State state;
    std::vector<State> saved;
    QTransform base;
    // From the context's default space (y up) to the painter's device (y down).
    QTransform deviceFlip;
    std::unique_ptr<QPainter> painter;

    // Bitmap contexts.
    QImage image;                  // over `buffer` or the caller's data
    std::vector<uchar> buffer;
    void *data = nullptr;
    size_t width = 0, height = 0, bytesPerRow = 0;
    DVColorSpaceRef space = nullptr;
    uint32_t bitmapInfo = 0;
    bool greyOnImage = false;      // drawn in colour, turned grey when an image is made

    // Recording contexts.
    DVDisplayListRef list = nullptr;
    std::shared_ptr<QPicture> picture;

    // PDF contexts: finishes the document (set by the PDF context's maker).
    std::function<void(DVOpaqueContext *)> finish;
};

namespace dv_detail {

// The painter with the context's CTM applied; null when the context cannot draw.
QPainter *preparedPainter(DVContextRef context);
// The scale QPicture applies on replay into painter's device, to be undone before playing.
QTransform pictureDpiCompensation(const QPicture &picture, const QPainter &painter);
// Drawing starts out antialiased in every context.
void setUpPainter(QPainter &painter);

} // namespace dv_detail
