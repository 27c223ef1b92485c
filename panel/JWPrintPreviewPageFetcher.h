// Counts the items of the live preview and makes the image of each one: one document page per
// item in the pages view, one printed sheet per item in the sheets view (pages per sheet, layout
// direction, booklet order, odd or even sheets, page ranges, mirror, reverse orientation, scale,
// borders, grey, watermark). Pages are recorded through the application's drawing block and
// composed into bitmaps at the screen's resolution of the thumbnail size. Composed sheets are
// kept in a bounded cache until the next reset. Main thread only; everything is synchronous.
#pragma once

#include "platform/graphics/DVBase.h"
#include "platform/hx/HXObject.h"

#include <QImage>
#include <QList>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class HXPrintInfo;
class JWPrintPreviewThumbnailCallbacks;

class JWPrintPreviewPageFetcher : public HXObject {
public:
    // Receives the composed image (null when none could be made) and the item index.
    using Completion = std::function<void(const QImage &image, int64_t item)>;

    JWPrintPreviewPageFetcher();
    ~JWPrintPreviewPageFetcher() override;

    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) { m_printInfo = printInfo; }
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> thumbnailCallbacks() const { return m_callbacks; }
    void setThumbnailCallbacks(const std::shared_ptr<JWPrintPreviewThumbnailCallbacks> &callbacks)
    {
        m_callbacks = callbacks;
    }
    // NO: one page per item; YES: one printed sheet per item.
    bool showingPageLayout() const { return m_showingPageLayout; }
    void setShowingPageLayout(bool showing) { m_showingPageLayout = showing; }
    // The size in points of every composed image.
    QSizeF previewPageSize() const { return m_previewPageSize; }
    void setPreviewPageSize(const QSizeF &size) { m_previewPageSize = size; }
    // The kind of the next reset: 0 page geometry (pages recorded and page list rebuilt), 1 sheet
    // layout, 2 watermark (both only recompose).
    int64_t fetchType() const { return m_fetchType; }
    void setFetchType(int64_t type) { m_fetchType = type; }
    // How many composed sheets are kept (at least 1; 64 at first). Older ones are dropped first,
    // with the page recordings they were made from.
    int64_t sheetImageCacheLimit() const { return m_cacheLimit; }
    void setSheetImageCacheLimit(int64_t limit);

    int64_t catchedTotalPageCount() const { return m_totalPageCount; }
    int64_t catchedTotalSheetCount() const { return m_totalSheetCount; }
    int64_t numNUpRows() const { return m_rows; }
    int64_t numNUpColumns() const { return m_columns; }
    // The 0-based page indexes in the order they fill the sheets.
    QList<int64_t> catchedInRangeIndexes() const { return m_inRangeIndexes; }
    // How many page slots there are, and how many of them hold a recording.
    int64_t catchedPageContextCount() const { return int64_t(m_pageContexts.size()); }
    int64_t recordedPageCount() const;
    int64_t cachedSheetImageCount() const { return int64_t(m_sheetImages.size()); }

    // The number of items the collection shows (asks the application for its page count).
    int64_t fetchNumberOfItems();
    // The sheet an item shows: with odd or even sheets in the sheets view every other sheet.
    int64_t sheetIndexToPrintForItemAt(int64_t item) const;
    // The cached image of the item's sheet, or a null image.
    QImage cachedSheetImageForItemAt(int64_t item) const;
    // Composes the item's sheet unless it is cached, then calls completion (when given) before
    // returning, in spite of the name.
    void fetchImageInBackground(int64_t item, const Completion &completion);
    // Sets the counts from the print info and clears the cached sheets; a reset of kind 0 also
    // drops the page recordings and rebuilds the page list.
    void resetAllPageImages();

    // The booklet order of n page slots (n even): the two pages of each side of each folded sheet.
    static QList<int64_t> bookletOrder(int64_t pageCount);

private:
    struct SheetCacheEntry;

    std::shared_ptr<HXPrintInfo> _printInfoToUse() const;
    void _resetPageNUp(HXPrintInfo &info);
    int64_t _caculateSheetNumber(HXPrintInfo &info) const;
    int64_t pageCountWithBlankPage(HXPrintInfo &info, int64_t pageCount) const;
    void _resetPagesIndexsInRange(HXPrintInfo &info);
    QList<int64_t> reorderPagesForBooklet() const;
    static bool _pageIndexIsInRange(int64_t pageIndex, HXPrintInfo &info);
    QImage _fetchPagesFromTrellis(int64_t sheet);
    void _drawWatermark(HXPrintInfo &info, DVContextRef context, const QSizeF &paper) const;
    QImage _drawPageContextIntoImage(int64_t sheet, HXPrintInfo &info);
    std::pair<int64_t, int64_t> _pagesLayout(HXPrintInfo &info) const;
    QSizeF _paperSize(HXPrintInfo &info) const;
    int64_t _pageOffsetForRow(int64_t row, int64_t column, int64_t across, int64_t down, HXPrintInfo &info) const;
    void _drawBorderOfType(int64_t type, double sf, DVContextRef context, HXPrintInfo &info) const;
    bool layoutApplies(HXPrintInfo &info) const;

    void cacheSheetImage(int64_t sheet, const QImage &image, std::vector<int64_t> pages);
    void touchSheet(int64_t sheet) const;
    void evictSheets();

    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPrintPreviewThumbnailCallbacks> m_callbacks;
    bool m_showingPageLayout = false;
    QSizeF m_previewPageSize;
    int64_t m_fetchType = 0;
    int64_t m_totalPageCount = 0;
    int64_t m_documentPageCount = 0; // the application's pages, without a booklet's blank one
    int64_t m_totalSheetCount = 0;
    int64_t m_rows = 1;
    int64_t m_columns = 1;
    int64_t m_cacheLimit = 64;
    bool m_pageContextsValid = false;
    // The view the page list was built for: the pages view lists every page.
    bool m_listBuiltForSheets = false;
    std::vector<DVDisplayListRef> m_pageContexts; // owned references; null: the placeholder
    QList<int64_t> m_inRangeIndexes;

    struct SheetCacheEntry {
        QImage image;
        std::vector<int64_t> pages;          // whose recordings this sheet keeps
        std::list<int64_t>::iterator order;  // position in m_lru
    };
    std::unordered_map<int64_t, SheetCacheEntry> m_sheetImages;
    mutable std::list<int64_t> m_lru;        // most recently used first
};
