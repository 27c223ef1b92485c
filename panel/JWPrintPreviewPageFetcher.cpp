// Sheet composition of the live preview: pages recorded through the application's block into
// display lists, then replayed cell by cell into one bitmap per sheet.
#include "JWPrintPreviewPageFetcher.h"

#include "JWPrintPreviewThumbnailCallbacks.h"

#include "platform/graphics/DVBitmapContext.h"
#include "platform/graphics/DVColorSpace.h"
#include "platform/graphics/DVContext.h"
#include "platform/graphics/DVDisplayList.h"
#include "platform/graphics/DVImage.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWWatermark.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The largest count accepted, so a print info or callback that reports 0x7FFFFFFF is treated as
// having given no count.
constexpr int64_t kMaxPageCount = 2147483646; // 0x7FFFFFFE; 0x7FFFFFFF stands for "unknown"

// Rejects zero, negative and "unknown" counts. Callers that get false leave the counts from the
// last good answer in place instead of clearing them.
bool isUsablePageCount(int64_t n)
{
    return n >= 1 && n <= kMaxPageCount;
}

bool isUsableSize(const QSizeF &size)
{
    // Dimensions are used as divisors when a sheet is laid out, so zero, negative, infinite and
    // NaN values must all be turned away here.
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

QString sizeText(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

// Frames rect with a line of the given width drawn inside its edges.
void frameRect(DVContextRef context, const QRectF &rect, double width)
{
    const QRectF r = rect.normalized();
    // Capped at half the shorter side so that opposite strips cannot overlap and the side strips
    // never get a negative height. A 10 by 1 rectangle with a line of 2 gets w = 0.5, which leaves
    // side strips of height 0.
    const double w = std::min(width, std::min(r.width(), r.height()) / 2);
    DVContextFillRect(context, QRectF(r.left(), r.top(), r.width(), w));
    DVContextFillRect(context, QRectF(r.left(), r.bottom() - w, r.width(), w));
    // The side strips start below the top strip and end above the bottom one, so each corner is
    // painted once.
    DVContextFillRect(context, QRectF(r.left(), r.top() + w, w, r.height() - 2 * w));
    DVContextFillRect(context, QRectF(r.right() - w, r.top() + w, w, r.height() - 2 * w));
}

// The imageable area of the print info's page in points, in the unscaled oriented paper with y
// growing downwards from its top-left corner (what the watermark drawing takes); the whole paper
// when the page format's rectangles give nothing usable.
QRectF imageableRectYDown(HXPrintInfo &info, const QSizeF &paper)
{
    const QRectF whole(QPointF(0, 0), paper);
    JWRect page, sheet;
    double scale = 100.0;
    // The test is written as !(scale > 0) so that a NaN scale also falls back to the whole paper.
    if (JWPageFormatGetAdjustedPageRect(info.JWPageFormat(), &page) != kJWNoErr
        || JWPageFormatGetAdjustedPaperRect(info.JWPageFormat(), &sheet) != kJWNoErr
        || JWGetScale(info.JWPageFormat(), &scale) != kJWNoErr || !(scale > 0))
        return whole;
    const double s = scale / 100.0;
    // The paper rectangle is given relative to the page rectangle, so its left and top are
    // negative when there are margins, and negating them gives the imageable area's offset from
    // the paper corner. Multiplying by s undoes the page format's scaling: at 50 percent a
    // sheet.left of -36 becomes an offset of 18 points.
    const QRectF r(-sheet.left * s, -sheet.top * s, (page.right - page.left) * s, (page.bottom - page.top) * s);
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !(r.width() > 0) || !(r.height() > 0))
        return whole;
    const QRectF clipped = r.intersected(whole);
    return clipped.isEmpty() ? whole : clipped;
}

} // namespace

JWPrintPreviewPageFetcher::JWPrintPreviewPageFetcher() = default;

JWPrintPreviewPageFetcher::~JWPrintPreviewPageFetcher()
{
    // The fetcher owns one reference to each recording in the slots, so they have to be released
    // here.
    for (DVDisplayListRef list : m_pageContexts)
        DVDisplayListRelease(list);
}

void JWPrintPreviewPageFetcher::setSheetImageCacheLimit(int64_t limit)
{
    // At least one sheet must fit, otherwise cacheSheetImage would evict the sheet it has just
    // added. A lower limit takes effect at once through evictSheets.
    m_cacheLimit = std::max<int64_t>(1, limit);
    evictSheets();
}

int64_t JWPrintPreviewPageFetcher::recordedPageCount() const
{
    return std::count_if(m_pageContexts.begin(), m_pageContexts.end(), [](DVDisplayListRef l) { return l != nullptr; });
}

std::shared_ptr<HXPrintInfo> JWPrintPreviewPageFetcher::_printInfoToUse() const
{
    return m_printInfo ? m_printInfo->copy() : nullptr;
}

bool JWPrintPreviewPageFetcher::layoutApplies(HXPrintInfo &info) const
{
    // The pages view ignores the n-up setting and shows one page per thumbnail.
    return m_showingPageLayout && info.nUpEnabled();
}

void JWPrintPreviewPageFetcher::_resetPageNUp(HXPrintInfo &info)
{
    // Must run before _caculateSheetNumber, which divides by m_rows * m_columns. Absent or
    // non-positive values become 1, which keeps that product at 1 or more.
    if (layoutApplies(info)) {
        const QList<int64_t> rc = info.nUpRowsColumns();
        m_rows = std::max<int64_t>(1, rc.value(0, 1));
        m_columns = std::max<int64_t>(1, rc.value(1, 1));
    } else {
        m_rows = 1;
        m_columns = 1;
    }
}

// A booklet needs an even number of page slots: an odd document gets a blank last page. The item
// count and the reset use this same count, so a fetch never finds the page slots out of step.
int64_t JWPrintPreviewPageFetcher::pageCountWithBlankPage(HXPrintInfo &info, int64_t pageCount) const
{
    // A 5-page booklet counts as 6. The view is not checked, so the blank page is part of the
    // total in the pages view as well.
    if (info.bookletStyle() != 0 && pageCount % 2 == 1 && pageCount < kMaxPageCount)
        return pageCount + 1;
    return pageCount;
}

int64_t JWPrintPreviewPageFetcher::_caculateSheetNumber(HXPrintInfo &info) const
{
    // Reads m_totalPageCount, m_rows and m_columns, so those must be brought up to date first, as
    // fetchNumberOfItems and resetAllPageImages do.
    if (!m_showingPageLayout)
        return m_totalPageCount;
    int64_t pages = 0;
    if (info.bookletStyle() != 0) {
        // The booklet prints every page, whatever the ranges say.
        pages = m_totalPageCount;
    } else {
        // Pages of the document covered by the ranges, each counted once.
        QList<HXRange> ranges = info.pageRanges();
        // The sweep below needs ascending starts to count overlapping pages once.
        std::sort(ranges.begin(), ranges.end(), [](const HXRange &a, const HXRange &b) { return a.location < b.location; });
        int64_t coveredTo = 0;
        for (const HXRange &r : ranges) {
            if (r.length <= 0)
                continue;
            // Counting resumes where the earlier ranges ended. With 10 pages, the ranges {0, 5}
            // and {3, 5} add 5 pages and then pages 5 to 7, 8 in all, which fill two sheets at 2
            // by 2.
            const int64_t start = std::max({r.location, coveredTo, int64_t(0)});
            // The part of a range beyond the end of the document adds nothing.
            const int64_t end = std::min(r.location + r.length, m_totalPageCount);
            if (end > start)
                pages += end - start;
            // The maximum matters when a short range lies inside a longer one: coveredTo must not
            // move back, or later pages would be counted twice.
            coveredTo = std::max(coveredTo, end);
        }
    }
    const float per = float(m_columns * m_rows);
    // Rounded up because a partly filled last sheet is still a sheet: 5 pages at 4 per sheet need
    // 2.
    return int64_t(std::ceil(float(pages) / per));
}

int64_t JWPrintPreviewPageFetcher::fetchNumberOfItems()
{
    auto info = _printInfoToUse();
    if (!info)
        return 0;
    _resetPageNUp(*info);
    int64_t n = info->pageCount();
    // The application's own page count, when it supplies a callback, takes precedence over the
    // print info's.
    if (m_callbacks && m_callbacks->_numberofpagescallback())
        n = m_callbacks->_numberofpagescallback()();
    if (isUsablePageCount(n)) {
        m_documentPageCount = n;
        m_totalPageCount = pageCountWithBlankPage(*info, n);
    }
    m_totalSheetCount = m_showingPageLayout ? _caculateSheetNumber(*info) : m_totalPageCount;
    int64_t count = m_totalSheetCount;
    const int64_t pagesToPrint = m_printInfo->pagesToPrint();
    // Printing every other sheet halves the items, and setting 1 keeps the extra one when the
    // total is odd. Of 5 sheets, setting 1 shows 3 and setting 2 shows 2.
    // sheetIndexToPrintForItemAt must select the same sheets.
    if (pagesToPrint != 0 && m_showingPageLayout) {
        const bool odd = count % 2 == 1;
        count /= 2;
        if (pagesToPrint == 1 && odd)
            count += 1;
    }
    return count;
}

int64_t JWPrintPreviewPageFetcher::sheetIndexToPrintForItemAt(int64_t item) const
{
    // Turns a position in the collection into a sheet index, matching the count from
    // fetchNumberOfItems. For 5 sheets, setting 1 maps items 0, 1, 2 to sheets 0, 2, 4, and
    // setting 2 maps items 0, 1 to sheets 1, 3.
    if (m_showingPageLayout && m_printInfo) {
        const int64_t pagesToPrint = m_printInfo->pagesToPrint();
        if (pagesToPrint == 1)
            return 2 * item;
        if (pagesToPrint == 2)
            return 2 * item + 1;
    }
    return item;
}

QImage JWPrintPreviewPageFetcher::cachedSheetImageForItemAt(int64_t item) const
{
    // The cache is keyed by sheet index, not by item, so the item is translated first. A miss
    // returns a null image and draws nothing.
    const auto it = m_sheetImages.find(sheetIndexToPrintForItemAt(item));
    if (it == m_sheetImages.end())
        return {};
    // A lookup counts as a use, which keeps sheets that are being shown from being evicted first.
    touchSheet(it->first);
    return it->second.image;
}

void JWPrintPreviewPageFetcher::resetAllPageImages()
{
    auto info = _printInfoToUse();
    if (!info)
        return;
    // The layout and the page totals are refreshed first, since the rebuild test, the page list
    // and the sheet count below all depend on them.
    _resetPageNUp(*info);
    const int64_t n = info->pageCount();
    if (isUsablePageCount(n)) {
        m_documentPageCount = n;
        m_totalPageCount = pageCountWithBlankPage(*info, n);
    }
    // Kind 0 asks for new recordings and a new page list; so does a page count or a view that
    // no longer matches the list, which would otherwise show the wrong pages under each badge.
    if (m_fetchType == 0 || !m_pageContextsValid || int64_t(m_pageContexts.size()) != m_totalPageCount
        || m_listBuiltForSheets != m_showingPageLayout) {
        // The old recordings are released before assign overwrites the only pointers to them.
        for (DVDisplayListRef list : m_pageContexts)
            DVDisplayListRelease(list);
        // The slots start empty; a page is recorded when a sheet that contains it is fetched.
        m_pageContexts.assign(size_t(std::max<int64_t>(0, m_totalPageCount)), nullptr);
        m_pageContextsValid = true;
        _resetPagesIndexsInRange(*info);
    }
    m_totalSheetCount = m_showingPageLayout ? _caculateSheetNumber(*info) : m_totalPageCount;
    // The images go even when the page list is kept. The map and the order list are emptied
    // together because each entry holds an iterator into the list.
    m_sheetImages.clear();
    m_lru.clear();
}

bool JWPrintPreviewPageFetcher::_pageIndexIsInRange(int64_t pageIndex, HXPrintInfo &info)
{
    // A range covers its location up to but not including location + length: {2, 3} holds pages 2,
    // 3 and 4.
    for (const HXRange &r : info.pageRanges())
        if (r.location <= pageIndex && pageIndex < r.location + r.length)
            return true;
    return false;
}

void JWPrintPreviewPageFetcher::_resetPagesIndexsInRange(HXPrintInfo &info)
{
    // Builds the list that maps a position in the printed order to a page index. Both recording
    // and drawing look pages up through it.
    m_inRangeIndexes.clear();
    m_listBuiltForSheets = m_showingPageLayout;
    // Booklet imposition belongs to the printed sheets; the pages view shows the document as it is.
    if (info.bookletStyle() != 0 && m_showingPageLayout) {
        m_inRangeIndexes = reorderPagesForBooklet();
        return;
    }
    const QList<HXRange> ranges = info.pageRanges();
    for (int64_t p = 0; p < m_totalPageCount; ++p) {
        // In the pages view this starts out true, so the ranges are not consulted and every page
        // is listed. In the sheets view the ranges {1, 2} and {5, 1} of an 8-page document give 1,
        // 2, 5. Overlapping ranges still list a page once, in line with _caculateSheetNumber.
        bool inRange = !m_showingPageLayout;
        for (int i = 0; !inRange && i < ranges.size(); ++i)
            inRange = ranges[i].location <= p && p < ranges[i].location + ranges[i].length;
        if (inRange)
            m_inRangeIndexes.append(p);
    }
}

QList<int64_t> JWPrintPreviewPageFetcher::bookletOrder(int64_t n)
{
    QList<int64_t> order;
    if (n < 2)
        return order;
    // Pairs pages from the two ends inwards, swapping sides at each step: 8 pages give 7, 0, 1, 6,
    // 5, 2, 3, 4. The count must be even, since an odd one would leave out the middle page;
    // pageCountWithBlankPage sees to that.
    for (int64_t j = 0; j < n / 2; ++j) {
        if (j % 2 == 0)
            order << n - 1 - j << j;
        else
            order << j << n - 1 - j;
    }
    return order;
}

QList<int64_t> JWPrintPreviewPageFetcher::reorderPagesForBooklet() const
{
    return bookletOrder(m_totalPageCount);
}

void JWPrintPreviewPageFetcher::fetchImageInBackground(int64_t item, const Completion &completion)
{
    // Drawing indexes the slots and the page list by the current total, so both are rebuilt first
    // if they no longer agree with it.
    if (!m_pageContextsValid || int64_t(m_pageContexts.size()) != m_totalPageCount)
        resetAllPageImages();
    // Despite the method's name the work runs on the calling thread, and the completion is called
    // before this returns. It receives the item, not the sheet, and a null image when the sheet
    // could not be drawn.
    const int64_t sheet = sheetIndexToPrintForItemAt(item);
    QImage image;
    if (auto it = m_sheetImages.find(sheet); it != m_sheetImages.end()) {
        touchSheet(sheet);
        image = it->second.image;
    } else {
        image = _fetchPagesFromTrellis(sheet);
    }
    if (completion)
        completion(image, item);
}

QImage JWPrintPreviewPageFetcher::_fetchPagesFromTrellis(int64_t sheet)
{
    const JWThumbnailCallback draw = m_callbacks ? m_callbacks->_thumbnailcallback() : JWThumbnailCallback();
    if (!draw || sheet < 0)
        return {};
    auto info = _printInfoToUse();
    if (!info)
        return {};
    const QSizeF paper = info->paperSize();
    if (!isUsableSize(paper)) {
        qCWarning(lcFendrelPreview, "%s: Invalid paperSize on HXPrintInfo: %s", HX_METHOD, qPrintable(sizeText(paper)));
        return {};
    }
    // Uses the rows and columns stored by the last _resetPageNUp.
    const int64_t per = m_rows * m_columns;
    const int64_t first = per * sheet;
    // Positions in the page list, cut off at its end. At 2 by 2 with 6 listed pages, sheet 1
    // covers positions 4 and 5.
    const int64_t end = std::min({first + per, m_totalPageCount, int64_t(m_inRangeIndexes.size())});
    std::vector<int64_t> pages;
    for (int64_t k = first; k < end; ++k) {
        const int64_t page = m_inRangeIndexes[k];
        if (page < 0 || page >= int64_t(m_pageContexts.size()))
            continue;
        DVDisplayListRef list = DVDisplayListCreate();
        if (!list)
            continue;
        DVDisplayListReset(list);
        if (DVContextRef recording = DVDisplayListContextCreate(list)) {
            // The blank page that completes a booklet of an odd page count is not the application's.
            if (page < m_documentPageCount) {
                // An exception from the application's drawing must not escape, or the context and
                // the list would not be released. The page keeps whatever was recorded before it.
                try {
                    draw(page, recording, 1, QRectF(0, 0, paper.width(), paper.height()));
                } catch (const std::exception &e) {
                    qCWarning(lcFendrelPreview, "%s: page %lld could not be drawn: %s", HX_METHOD, qlonglong(page), e.what());
                } catch (...) {
                    qCWarning(lcFendrelPreview, "%s: page %lld could not be drawn", HX_METHOD, qlonglong(page));
                }
            }
            // Recorded as part of the page, so it shrinks with the page in an n-up layout. It is
            // outside the test above, so the blank booklet page gets it too.
            _drawWatermark(*info, recording, paper);
            // The recording context is finished before the list is replayed into the bitmap.
            DVContextRelease(recording);
        }
        // The slot gives up its earlier recording and takes over the reference created above, so
        // the list is not released here.
        DVDisplayListRelease(m_pageContexts[size_t(page)]);
        m_pageContexts[size_t(page)] = list;
        pages.push_back(page);
    }
    QImage image = _drawPageContextIntoImage(sheet, *info);
    // A failed drawing is not cached, so the next request for the sheet tries again. The page
    // indexes are stored with the image so that evictSheets can free the matching recordings.
    if (!image.isNull())
        cacheSheetImage(sheet, image, std::move(pages));
    return image;
}

void JWPrintPreviewPageFetcher::_drawWatermark(HXPrintInfo &info, DVContextRef context, const QSizeF &paper) const
{
    JWWatermarkInfo watermark;
    watermark.text = info.watermarkText();
    watermark.location = uint32_t(info.watermarkLocation());
    watermark.flags = 0;
    watermark.justification = info.watermarkJustification();
    if (watermark.location == kJWWatermarkLocationNone || watermark.text.isEmpty())
        return;
    // The watermark is drawn with y growing downwards from the paper's top-left corner.
    DVContextSaveGState(context);
    // Translating by the height and then negating y maps y to height - y: on paper 792 points
    // high, y = 0 lands at 792 and y = 10 at 782.
    DVContextTranslateCTM(context, 0, paper.height());
    DVContextScaleCTM(context, 1, -1);
    if (QPainter *painter = DVContextGetPainter(context))
        JWWatermarkDraw(painter, imageableRectYDown(info, paper), watermark);
    DVContextRestoreGState(context);
}

std::pair<int64_t, int64_t> JWPrintPreviewPageFetcher::_pagesLayout(HXPrintInfo &info) const
{
    if (!layoutApplies(info))
        return {1, 1};
    // Returns the cells across and down. The larger number goes across for portrait pages and down
    // otherwise, whichever of rows and columns it came from. For portrait pages, 2 rows by 1
    // column becomes 2 across and 1 down, on a sheet that _paperSize turns.
    const int64_t r = m_rows >= 2 ? m_rows : 1;
    const int64_t c = m_columns >= 2 ? m_columns : 1;
    if (info.orientation() == HXPaperOrientationPortrait)
        return {std::max(r, c), std::min(r, c)};
    return {std::min(r, c), std::max(r, c)};
}

QSizeF JWPrintPreviewPageFetcher::_paperSize(HXPrintInfo &info) const
{
    // An unusable size is logged and returned as it is, so the caller has to check the result.
    const QSizeF paper = info.paperSize();
    if (!isUsableSize(paper)) {
        qCWarning(lcFendrelPreview, "%s: Invalid paperSize on HXPrintInfo: %s", HX_METHOD, qPrintable(sizeText(paper)));
        return paper;
    }
    if (m_showingPageLayout) {
        const auto [across, down] = _pagesLayout(info);
        // An uneven grid turns the sheet on its side so that the cells stay close to the page's
        // proportions. A 2 by 2 grid keeps the paper's orientation, and so does the pages view.
        if (across != down)
            return paper.transposed();
    }
    return paper;
}

int64_t JWPrintPreviewPageFetcher::_pageOffsetForRow(int64_t row, int64_t column, int64_t across, int64_t down,
                                                     HXPrintInfo &info) const
{
    // Gives the position within the sheet's run of pages for a cell, where row 0 is the top row.
    // Direction 3 fills rows from the right, 5 fills columns from the left, 6 fills columns from
    // the right, and other values fill rows from the left. With 3 across and 2 down, row 1 column
    // 0 gets position 5, 1, 5 and 3 respectively.
    const double r = double(row), c = double(column), A = double(across), B = double(down);
    switch (info.nUpLayoutDirection()) {
    case 3: return int64_t(r * A + (A - 1 - c));
    case 5: return int64_t(c * B + r);
    case 6: return int64_t((A - 1 - c) * B + r);
    default: return int64_t(r * A + c);
    }
}

void JWPrintPreviewPageFetcher::_drawBorderOfType(int64_t type, double sf, DVContextRef context, HXPrintInfo &info) const
{
    const QSizeF paper = info.paperSize();
    // The frame lies 9 points inside the paper's edges.
    QRectF rect = QRectF(QPointF(0, 0), paper).adjusted(9, 9, -9, -9);
    // The context is already scaled by sf, so dividing by it keeps the frame's place and line
    // width independent of the user's scaling. At 200 percent the inset is 4.5 here and is drawn
    // as 9.
    rect = QRectF(rect.x() / sf, rect.y() / sf, rect.width() / sf, rect.height() / sf);
    DVContextSaveGState(context);
    DVContextSetRGBFillColor(context, 0, 0, 0, 1);
    frameRect(context, rect, 1.0 / sf);
    // Types other than 1 and 3 get a second frame 4 points outside the first, still 5 points
    // inside the paper.
    if (type != 1 && type != 3) {
        const double grow = 4.0 / sf;
        frameRect(context, rect.adjusted(-grow, -grow, grow, grow), 1.0 / sf);
    }
    DVContextRestoreGState(context);
}

QImage JWPrintPreviewPageFetcher::_drawPageContextIntoImage(int64_t sheet, HXPrintInfo &info)
{
    const QSizeF point = m_previewPageSize;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the ratio is 0, which makes the bitmap size 0 and ends in a null image
    // below.
    const double ratio = screen ? screen->devicePixelRatio() : 0.0;
    const double bx = 0, by = 0, bw = point.width() * ratio, bh = point.height() * ratio;
    // Written as negated comparisons so that NaN is rejected along with sizes under one pixel.
    if (!(bw >= 1) || !(bh >= 1) || !std::isfinite(bw) || !std::isfinite(bh))
        return {};
    // Two sizes are needed: sheetSize is the whole sheet, possibly turned, while paper is the size
    // each page was recorded at.
    const QSizeF sheetSize = _paperSize(info);
    const QSizeF paper = info.paperSize();
    if (!isUsableSize(sheetSize) || !isUsableSize(paper))
        return {}; // logged by _paperSize; a broken transform would draw nothing useful

    // A colour sheet is drawn straight into the image handed out, with no copy of its own; a grey
    // one is drawn in colour and turned grey into an image of its own.
    const bool grey = info.colorModel() == QLatin1String("Gray");
    QImage pixels;
    if (!grey) {
        pixels = QImage(int(bw), int(bh), QImage::Format_RGBA8888_Premultiplied);
        if (pixels.isNull())
            return {};
        // A newly allocated QImage holds uninitialised memory, and parts of the sheet that no page
        // covers would show it.
        pixels.fill(Qt::transparent);
    }
    DVColorSpaceRef space = grey ? DVColorSpaceCreateDeviceGray() : DVColorSpaceCreateDeviceRGB();
    // For a colour sheet the context writes straight into the memory of pixels, so that image must
    // stay alive and unshared until the context is released. The stride comes from the image
    // because its rows may be padded.
    DVContextRef bitmap = DVBitmapContextCreate(grey ? nullptr : pixels.bits(), size_t(bw), size_t(bh), 8,
                                                grey ? size_t(bw) * 4 : size_t(pixels.bytesPerLine()), space,
                                                kDVImageAlphaPremultipliedLast);
    DVColorSpaceRelease(space);
    if (!bitmap)
        return {};

    const double W = sheetSize.width(), H = sheetSize.height();
    DVContextSaveGState(bitmap);
    DVContextTranslateCTM(bitmap, bx, by);
    // From here on the units are sheet points, and the sheet fills the whole bitmap. The
    // transforms below depend on this and on their order.
    DVContextScaleCTM(bitmap, bw / W, bh / H);
    if (info.flipHorizontal()) {
        // Mirrors the sheet about its vertical centre line by mapping x to W - x.
        DVContextTranslateCTM(bitmap, W, 0);
        DVContextScaleCTM(bitmap, -1, 1);
    }
    const uint16_t orientation = info.paperOrientation();
    if (orientation == 3 || orientation == 4) {
        // A half turn about the centre of the sheet; moving the centre to the origin and back
        // keeps the sheet inside the bitmap.
        DVContextTranslateCTM(bitmap, W * 0.5, H * 0.5);
        DVContextRotateCTM(bitmap, M_PI);
        DVContextTranslateCTM(bitmap, W * -0.5, H * -0.5);
    }
    const double scaling = info.paperScaling();
    // The scaling is a percentage. Zero, negative and non-finite values count as 100 percent, so
    // the border can divide by sf.
    const double sf = (scaling > 0 && std::isfinite(scaling)) ? scaling / 100.0 : 1.0;
    DVContextScaleCTM(bitmap, sf, sf);

    const double pw = paper.width(), ph = paper.height();
    const auto [a, b] = _pagesLayout(info);
    const bool nUp = layoutApplies(info);
    const int64_t A = nUp ? a : 1, B = nUp ? b : 1;
    // The largest factor at which a page fits its cell without distortion. For 612 by 792 pages
    // two across on a 792 by 612 sheet, it is the smaller of 396 / 612 and 612 / 792, about 0.647.
    const double f = std::min((W / double(A)) / pw, (H / double(B)) / ph);
    // Centres the grid in the space left over. In the same example the width is filled and about
    // 49.8 points remain above and below.
    DVContextTranslateCTM(bitmap, (W - pw * f * double(A)) * 0.5, (H - ph * f * double(B)) * 0.5);
    // A * B equals the m_rows * m_columns used in _fetchPagesFromTrellis, so the cells look up the
    // pages that were recorded for this sheet.
    const int64_t per = nUp ? A * B : 1;
    const int64_t base = per * sheet;
    const uint16_t border = info.pageBorderType();

    for (int64_t r = 0; r < B; ++r) {
        for (int64_t c = 0; c < A; ++c) {
            const int64_t idx = _pageOffsetForRow(r, c, A, B, info) + base;
            // Positions past the end of the list leave their cells empty, as on a partly filled
            // last sheet.
            if (idx >= m_totalPageCount || idx >= int64_t(m_inRangeIndexes.size()) || idx < 0)
                continue;
            const int64_t page = m_inRangeIndexes[idx];
            DVDisplayListRef recording = (page >= 0 && page < int64_t(m_pageContexts.size()))
                                             ? m_pageContexts[size_t(page)] : nullptr;
            DVContextSaveGState(bitmap);
            // The bitmap's y grows upwards, so the row is counted from the bottom: with 2 rows,
            // row 0 is moved up by one cell height.
            DVContextTranslateCTM(bitmap, f * double(c) * pw, double(B - (r + 1)) * f * ph);
            DVContextScaleCTM(bitmap, f, f);
            // Keeps drawing that runs past the page's edge from spilling into the neighbouring
            // cells.
            DVContextClipToRect(bitmap, QRectF(0, 0, pw, ph));
            DVContextSaveGState(bitmap);
            const DVAffineTransform oldBase = DVContextGetBaseCTM(bitmap);
            // While the recording is replayed, the base matrix is the cell's own, so that anything
            // measured from it follows the cell's position and scale. The former one is put back
            // before the next cell is drawn.
            DVContextSetBaseCTM(bitmap, DVContextGetCTM(bitmap));
            if (recording)
                DVDisplayListDrawInContext(recording, bitmap);
            DVContextSetBaseCTM(bitmap, oldBase);
            DVContextRestoreGState(bitmap);
            // Drawn after the page, so the border lies on top of its content but still within the
            // cell's clip.
            if (border != 0)
                _drawBorderOfType(border, sf, bitmap, info);
            DVContextRestoreGState(bitmap);
        }
    }
    DVContextRestoreGState(bitmap);
    QImage result;
    if (grey) {
        DVImageRef image = DVBitmapContextCreateImage(bitmap);
        DVContextRelease(bitmap);
        if (!image)
            return {};
        result = DVImageGetQImage(image);
        DVImageRelease(image);
    } else {
        DVContextRelease(bitmap); // ends its drawing into pixels
        result = std::move(pixels);
    }
    // Held in the raster engine's own format, which each paint of a cell blends onto the backing
    // store without converting every pixel first; the only reference left, it converts in place.
    result.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Makes the image measure the preview size in points: at a ratio of 2, a 200 by 260 thumbnail
    // holds 400 by 520 pixels.
    result.setDevicePixelRatio(ratio);
    return result;
}

void JWPrintPreviewPageFetcher::cacheSheetImage(int64_t sheet, const QImage &image, std::vector<int64_t> pages)
{
    // A sheet that is already cached is removed first, with its list node going before the entry
    // that holds the iterator to it. Otherwise the sheet would appear twice in the order list.
    if (auto it = m_sheetImages.find(sheet); it != m_sheetImages.end()) {
        m_lru.erase(it->second.order);
        m_sheetImages.erase(it);
    }
    // The sheet goes to the front before the entry is built, because the entry stores
    // m_lru.begin() as its own position. Being newest, it is also the last that evictSheets would
    // drop.
    m_lru.push_front(sheet);
    m_sheetImages.emplace(sheet, SheetCacheEntry{image, std::move(pages), m_lru.begin()});
    evictSheets();
}

void JWPrintPreviewPageFetcher::touchSheet(int64_t sheet) const
{
    const auto it = m_sheetImages.find(sheet);
    if (it != m_sheetImages.end())
        m_lru.splice(m_lru.begin(), m_lru, it->second.order);
}

// Drops the least recently used sheets beyond the limit, and the recordings they were made from.
void JWPrintPreviewPageFetcher::evictSheets()
{
    while (int64_t(m_sheetImages.size()) > m_cacheLimit && !m_lru.empty()) {
        const int64_t sheet = m_lru.back();
        m_lru.pop_back();
        const auto it = m_sheetImages.find(sheet);
        if (it == m_sheetImages.end())
            continue;
        // A page appears at most once in the page list, so no other cached sheet needs these
        // recordings.
        for (int64_t page : it->second.pages) {
            if (page >= 0 && page < int64_t(m_pageContexts.size())) {
                DVDisplayListRelease(m_pageContexts[size_t(page)]);
                // Cleared so that a later reset, fetch or the destructor does not release the same
                // recording again.
                m_pageContexts[size_t(page)] = nullptr;
            }
        }
        // Erased last, since the loop above reads the page list held in this entry.
        m_sheetImages.erase(it);
    }
}
