// The application's two preview blocks: how many pages its document has, and how to draw one of
// them. The panel copies them once and shares the holder with the live preview.
#pragma once

#include "platform/graphics/DVBase.h"
#include "platform/hx/HXObject.h"

#include <cstdint>
#include <functional>

// The page count of the document; -1 when the application cannot tell.
using JWNumberOfPagesCallback = std::function<int64_t()>;
// Draws the page (0-based index) into context, which records it. The flag is always 1; pageRect
// is {0, 0, paper width, paper height} in points. The context's user space is the page with its
// origin at the bottom-left corner and y growing upwards; to draw with y growing downwards,
// translate by (0, height) and scale by (1, -1) first (DVContextGetPainter then draws upright).
using JWThumbnailCallback = std::function<void(int64_t pageIndex, DVContextRef context, int32_t flag,
                                               const DVRect &pageRect)>;

// The pair the application hands to the print-panel entry point, by value.
struct JWThumbnailCallbackPair {
    JWNumberOfPagesCallback numberOfPages;
    JWThumbnailCallback thumbnail;
};

class JWPrintPreviewThumbnailCallbacks : public HXObject {
public:
    JWNumberOfPagesCallback _numberofpagescallback() const { return m_numberOfPages; }
    void set_numberofpagescallback(JWNumberOfPagesCallback callback) { m_numberOfPages = std::move(callback); }
    JWThumbnailCallback _thumbnailcallback() const { return m_thumbnail; }
    void set_thumbnailcallback(JWThumbnailCallback callback) { m_thumbnail = std::move(callback); }

private:
    JWNumberOfPagesCallback m_numberOfPages;
    JWThumbnailCallback m_thumbnail;
};
