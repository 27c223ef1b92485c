// Shared by the preview tests: a document whose pages are solid colours (read back by nearest
// colour, independent of fonts), a print info on a paper of known size, and pixel probes.
#pragma once

#include "panel/JWPrintPreviewThumbnailCallbacks.h"
#include "platform/graphics/DVContext.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWPaper.h"

#include <QColor>
#include <QImage>
#include <QList>

#include <cmath>
#include <functional>
#include <memory>

namespace preview_test {

// The colour of page index i: twelve hues far apart.
inline QColor pageColor(int64_t page)
{
    static const QColor colors[] = {
        QColor(230, 25, 75), QColor(60, 180, 75), QColor(0, 130, 200), QColor(245, 130, 48),
        QColor(145, 30, 180), QColor(70, 240, 240), QColor(240, 50, 230), QColor(128, 128, 0),
        QColor(0, 0, 128), QColor(128, 0, 0), QColor(0, 128, 128), QColor(255, 225, 25),
    };
    return colors[page % 12];
}

// The application: counts and draws pages, remembering which pages it was asked for.
struct Document {
    int64_t pageCount = 10;
    QList<int64_t> drawn;
    // Draws page i over the page rectangle; the default fills it with pageColor(i).
    std::function<void(int64_t, DVContextRef, const DVRect &)> drawPage;

    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> callbacks()
    {
        auto cb = std::make_shared<JWPrintPreviewThumbnailCallbacks>();
        cb->set_numberofpagescallback([this] { return pageCount; });
        cb->set_thumbnailcallback([this](int64_t page, DVContextRef ctx, int32_t, const DVRect &rect) {
            drawn.append(page);
            if (drawPage) {
                drawPage(page, ctx, rect);
                return;
            }
            const QColor c = pageColor(page);
            DVContextSetRGBFillColor(ctx, c.redF(), c.greenF(), c.blueF(), 1);
            DVContextFillRect(ctx, rect);
        });
        return cb;
    }
};

// A print info for a document of pageCount pages on a paper of width x height points, no margins.
inline std::shared_ptr<HXPrintInfo> makePrintInfo(int64_t pageCount, double width = 400, double height = 600)
{
    auto info = HXPrintInfo::create();
    JWPaper paper = nullptr;
    if (JWPaperCreate(nullptr, QStringLiteral("test-paper"), QStringLiteral("Test"), QStringLiteral("Test"), width,
                      height, JWRect{}, &paper) == kJWNoErr && paper) {
        JWSetPageFormatPaper(info->JWPageFormat(), paper);
        JWRelease(paper);
        info->updateFromJWPageFormat();
    }
    info->setPageCount(pageCount);
    return info;
}

// The page shown at the fraction (fx, fy) of an image (from its top-left corner): its 1-based
// number, 0 for nothing drawn (transparent or white), -1 for a colour that is no page's.
inline int pageAt(const QImage &image, double fx, double fy)
{
    const QColor c = image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    if (c.alpha() < 128 || (c.red() > 245 && c.green() > 245 && c.blue() > 245))
        return 0;
    int best = -1;
    double bestDistance = 40;
    for (int i = 0; i < 12; ++i) {
        const QColor p = pageColor(i);
        const double d = std::hypot(std::hypot(c.red() - p.red(), c.green() - p.green()), c.blue() - p.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = i + 1;
        }
    }
    return best;
}

} // namespace preview_test
