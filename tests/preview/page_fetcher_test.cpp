// The preview's sheet composition, read back pixel by pixel: a document of solid-coloured pages
// composed at 2 and 4 pages per sheet in every layout direction, booklet order, ranges, odd and
// even sheets, borders, mirror, reverse orientation, scale, grey and the watermark.
#include "panel/JWPrintPreviewPageFetcher.h"
#include "platform/hx/HXAttributedString.h"
#include "preview_test_support.h"
#include "support/TestApp.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace preview_test;

namespace {

struct Preview {
    Document doc;
    std::shared_ptr<HXPrintInfo> info;
    JWPrintPreviewPageFetcher fetcher;

    explicit Preview(int64_t pages)
    {
        fendrel::test::ensureApp();
        doc.pageCount = pages;
        info = makePrintInfo(pages);
        fetcher.setThumbnailCallbacks(doc.callbacks());
        fetcher.setPrintInfo(info);
    }
    // A reset and a count, as the preview controller's reload does them.
    int64_t reload(bool sheets, const QSizeF &size, int64_t kind = 0)
    {
        fetcher.setShowingPageLayout(sheets);
        fetcher.setPreviewPageSize(size);
        fetcher.setFetchType(kind);
        fetcher.resetAllPageImages();
        return fetcher.fetchNumberOfItems();
    }
    QImage image(int64_t item)
    {
        QImage out;
        bool called = false;
        fetcher.fetchImageInBackground(item, [&](const QImage &img, int64_t i) {
            EXPECT_EQ(i, item);
            called = true;
            out = img;
        });
        EXPECT_TRUE(called);
        return out;
    }
};

// The centre of the cell in row r (0 at the top) and column c (0 at the left) of a grid of
// A x B pages of pw x ph centred on a W x H sheet, as fractions of the sheet.
QPointF cellCenter(int A, int B, double W, double H, double pw, double ph, int r, int c)
{
    const double f = std::min((W / A) / pw, (H / B) / ph);
    const double ox = (W - pw * f * A) / 2, oy = (H - ph * f * B) / 2;
    return {(ox + (c + 0.5) * pw * f) / W, (oy + (r + 0.5) * ph * f) / H};
}

// The pages shown in a sheet image's cells, row by row from the top, each from the left.
QList<int> cells(const QImage &image, int A, int B, double W, double H, double pw = 400, double ph = 600)
{
    QList<int> pages;
    for (int r = 0; r < B; ++r)
        for (int c = 0; c < A; ++c) {
            const QPointF p = cellCenter(A, B, W, H, pw, ph, r, c);
            pages << pageAt(image, p.x(), p.y());
        }
    return pages;
}

} // namespace

TEST(PageFetcher, PagesPerSheetFollowTheLayoutDirection)
{
    struct Case {
        int rows, columns, direction;
        QList<int> expected; // 1-based pages, top row first
    };
    const Case cases[] = {
        // 2 per sheet on portrait paper: the sheet is turned, 2 across and 1 down.
        {1, 2, 1, {1, 2}},
        {1, 2, 3, {2, 1}},
        {1, 2, 5, {1, 2}},
        {1, 2, 6, {2, 1}},
        {2, 2, 1, {1, 2, 3, 4}},
        {2, 2, 3, {2, 1, 4, 3}},
        {2, 2, 5, {1, 3, 2, 4}},
        {2, 2, 6, {3, 1, 4, 2}},
    };
    for (const Case &c : cases) {
        Preview p(10);
        p.info->setNUpRowsColumns({c.rows, c.columns});
        p.info->setNUpLayoutDirection(uint16_t(c.direction));
        const bool turned = c.rows != c.columns;
        const double W = turned ? 600 : 400, H = turned ? 400 : 600;
        const int64_t items = p.reload(true, QSizeF(W / 2, H / 2));
        EXPECT_EQ(items, c.rows * c.columns == 2 ? 5 : 3);
        const QImage sheet = p.image(0);
        ASSERT_FALSE(sheet.isNull());
        EXPECT_EQ(sheet.width(), int(W / 2)) << "the sheet image has the sheet's shape";
        EXPECT_EQ(sheet.height(), int(H / 2));
        const int A = turned ? 2 : 2, B = turned ? 1 : 2;
        EXPECT_EQ(cells(sheet, A, B, W, H), c.expected) << c.rows << "x" << c.columns << " direction " << c.direction;
        // The second sheet continues where the first stopped.
        QList<int> next;
        for (int page : c.expected)
            next << page + c.rows * c.columns;
        EXPECT_EQ(cells(p.image(1), A, B, W, H), next) << c.rows << "x" << c.columns << " direction " << c.direction;
    }
}

TEST(PageFetcher, RangesOddAndEvenSheetsChooseWhatTheSheetsHold)
{
    {
        // Pages 3-5 of 10 at 2 per sheet: 2 sheets, the second with an empty cell.
        Preview p(10);
        p.info->setNUpRowsColumns({1, 2});
        p.info->setPageRanges({HXRange{2, 3}});
        ASSERT_EQ(p.reload(true, QSizeF(300, 200)), 2);
        EXPECT_EQ(cells(p.image(0), 2, 1, 600, 400), (QList<int>{3, 4}));
        EXPECT_EQ(cells(p.image(1), 2, 1, 600, 400), (QList<int>{5, 0}));
        EXPECT_EQ(p.fetcher.sheetIndexToPrintForItemAt(1), 1);
        // The pages view shows every page of the document whatever the ranges, also when it is
        // entered by a reset that only recomposes.
        ASSERT_EQ(p.reload(false, QSizeF(200, 300), 1), 10);
        EXPECT_EQ(pageAt(p.image(0), 0.5, 0.5), 1);
        EXPECT_EQ(pageAt(p.image(9), 0.5, 0.5), 10);
    }
    struct Case {
        int64_t pagesToPrint;
        QList<int> firstPages; // the first page of each item's sheet
    };
    // 10 pages at 2 per sheet are 5 sheets.
    const Case cases[] = {{0, {1, 3, 5, 7, 9}}, {1, {1, 5, 9}}, {2, {3, 7}}};
    for (const Case &c : cases) {
        Preview p(10);
        p.info->setNUpRowsColumns({1, 2});
        p.info->setPagesToPrint(c.pagesToPrint);
        const int64_t items = p.reload(true, QSizeF(300, 200));
        ASSERT_EQ(items, c.firstPages.size()) << c.pagesToPrint;
        for (int i = 0; i < items; ++i)
            EXPECT_EQ(cells(p.image(i), 2, 1, 600, 400).value(0), c.firstPages[i]) << c.pagesToPrint << " item " << i;
    }
}

TEST(PageFetcher, BookletOrderAddsABlankPageAndKeepsItsCacheBetweenFetches)
{
    EXPECT_EQ(JWPrintPreviewPageFetcher::bookletOrder(8), (QList<int64_t>{7, 0, 1, 6, 5, 2, 3, 4}));
    EXPECT_TRUE(JWPrintPreviewPageFetcher::bookletOrder(1).isEmpty());

    Preview p(5);
    p.info->setBookletStyle(1); // the print info sets 1 x 2
    ASSERT_EQ(p.info->nUpRowsColumns(), (QList<int64_t>{1, 2}));
    const int64_t items = p.reload(true, QSizeF(300, 200));
    EXPECT_EQ(p.fetcher.catchedTotalPageCount(), 6);
    EXPECT_EQ(p.fetcher.catchedInRangeIndexes(), (QList<int64_t>{5, 0, 1, 4, 3, 2}));
    ASSERT_EQ(items, 3);
    const QList<QList<int>> expected = {{0, 1}, {2, 5}, {4, 3}}; // page 6 is the blank one
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cells(p.image(i), 2, 1, 600, 400), expected[i]) << "sheet " << i;
    EXPECT_FALSE(p.doc.drawn.contains(5)) << "the application is never asked for the blank page";
    EXPECT_EQ(p.doc.drawn.size(), 5);

    // A data reload counts again; the composed sheets stay, so nothing is drawn twice.
    EXPECT_EQ(p.fetcher.fetchNumberOfItems(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(p.fetcher.cachedSheetImageForItemAt(i).isNull());
    p.image(1);
    EXPECT_EQ(p.doc.drawn.size(), 5);

    // A booklet ignores the ranges: a partial range still shows every sheet of the booklet.
    p.info->setPageRanges({HXRange{0, 2}});
    EXPECT_EQ(p.reload(true, QSizeF(300, 200)), 3);
}

TEST(PageFetcher, MirrorReverseOrientationAndScaleMoveThePicture)
{
    // Each page: red left half, blue right half, green band over the top quarter (y up).
    auto halves = [](int64_t, DVContextRef ctx, const DVRect &r) {
        DVContextSetRGBFillColor(ctx, 1, 0, 0, 1);
        DVContextFillRect(ctx, QRectF(0, 0, r.width() / 2, r.height()));
        DVContextSetRGBFillColor(ctx, 0, 0, 1, 1);
        DVContextFillRect(ctx, QRectF(r.width() / 2, 0, r.width() / 2, r.height()));
        DVContextSetRGBFillColor(ctx, 0, 1, 0, 1);
        DVContextFillRect(ctx, QRectF(0, r.height() * 0.75, r.width(), r.height() * 0.25));
    };
    auto colorAt = [](const QImage &img, double fx, double fy) {
        return img.pixelColor(int(fx * (img.width() - 1)), int(fy * (img.height() - 1)));
    };
    struct Case {
        const char *what;
        std::function<void(HXPrintInfo &)> set;
        QColor leftLow, rightLow, top;
    };
    const Case cases[] = {
        {"plain", [](HXPrintInfo &) {}, Qt::red, Qt::blue, Qt::green},
        {"mirror", [](HXPrintInfo &i) { i.setFlipHorizontal(true); }, Qt::blue, Qt::red, Qt::green},
        {"reverse portrait", [](HXPrintInfo &i) { i.setPaperOrientation(3); }, Qt::blue, Qt::red, QColor()},
    };
    for (const Case &c : cases) {
        Preview p(1);
        p.doc.drawPage = halves;
        c.set(*p.info);
        ASSERT_EQ(p.reload(false, QSizeF(200, 300)), 1);
        const QImage img = p.image(0);
        ASSERT_FALSE(img.isNull()) << c.what;
        EXPECT_EQ(colorAt(img, 0.25, 0.6), c.leftLow) << c.what;
        EXPECT_EQ(colorAt(img, 0.75, 0.6), c.rightLow) << c.what;
        if (c.top.isValid())
            EXPECT_EQ(colorAt(img, 0.5, 0.1), c.top) << c.what;
        else
            EXPECT_EQ(colorAt(img, 0.5, 0.9), QColor(Qt::green)) << c.what << ": turned, the band is at the bottom";
    }

    // At 50 % the page fills the bottom-left quarter of the image.
    Preview p(1);
    p.info->setPaperScaling(50);
    ASSERT_EQ(p.reload(false, QSizeF(200, 300)), 1);
    const QImage img = p.image(0);
    EXPECT_EQ(pageAt(img, 0.25, 0.75), 1);
    EXPECT_EQ(pageAt(img, 0.75, 0.25), 0);
    EXPECT_EQ(pageAt(img, 0.25, 0.25), 0);
}

TEST(PageFetcher, BordersDrawOneOrTwoFrames)
{
    struct Case {
        uint16_t type;
        int frames;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{2, 2}, Case{4, 2}}) {
        Preview p(1);
        p.doc.drawPage = [](int64_t, DVContextRef ctx, const DVRect &r) {
            DVContextSetRGBFillColor(ctx, 1, 1, 1, 1);
            DVContextFillRect(ctx, r);
        };
        p.info->setPageBorderType(c.type);
        // One pixel per point: the frames lie 9 and 5 points inside the paper's edge.
        ASSERT_EQ(p.reload(false, QSizeF(400, 600)), 1);
        const QImage img = p.image(0);
        ASSERT_FALSE(img.isNull());
        int runs = 0;
        bool dark = false;
        for (int x = 0; x < 30; ++x) {
            const bool d = qGray(img.pixel(x, 300)) < 160;
            runs += d && !dark;
            dark = d;
        }
        EXPECT_EQ(runs, c.frames) << "border type " << c.type;
        EXPECT_EQ(qGray(img.pixel(200, 9)) < 160, c.frames > 0) << "the top edge too, type " << c.type;
    }
}

TEST(PageFetcher, GreyColourModelGivesAGreyBitmap)
{
    Preview p(4);
    p.info->setNUpRowsColumns({2, 2});
    p.info->setColorModel(QStringLiteral("Gray"));
    ASSERT_EQ(p.reload(true, QSizeF(200, 300)), 1);
    const QImage img = p.image(0);
    ASSERT_FALSE(img.isNull());
    QSet<int> levels;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) {
            const QColor c = img.pixelColor(x, y);
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
            levels << c.red();
        }
    EXPECT_GE(levels.size(), 4) << "the four pages stay apart in grey";

    p.info->setColorModel(QStringLiteral("RGB"));
    p.reload(true, QSizeF(200, 300), 1);
    EXPECT_EQ(cells(p.image(0), 2, 2, 400, 600), (QList<int>{1, 2, 3, 4}));
}

TEST(PageFetcher, WatermarkIsDrawnWhereItsLocationSays)
{
    // Ink in the top and bottom fifths of a white page with the watermark at each location.
    struct Case {
        int32_t location;
        bool top, bottom;
    };
    for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
        Preview p(1);
        p.doc.drawPage = [](int64_t, DVContextRef ctx, const DVRect &r) {
            DVContextSetRGBFillColor(ctx, 1, 1, 1, 1);
            DVContextFillRect(ctx, r);
        };
        HXTextAttributes bold;
        bold.bold = true;
        p.info->setWatermarkText(HXAttributedString(QStringLiteral("WWWWWW"), bold));
        p.info->setWatermarkLocation(c.location);
        ASSERT_EQ(p.reload(false, QSizeF(400, 600)), 1);
        const QImage img = p.image(0);
        ASSERT_FALSE(img.isNull());
        auto ink = [&](int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += qGray(img.pixel(x, y)) < 235;
            return n;
        };
        EXPECT_EQ(ink(0, 120) > 50, c.top) << "location " << c.location;
        EXPECT_EQ(ink(480, 600) > 50, c.bottom) << "location " << c.location;
        EXPECT_EQ(ink(200, 400), 0) << "location " << c.location;
    }
}

TEST(PageFetcher, MissingBlocksAndBitmapsGiveNoImageAndCacheNothing)
{
    Preview p(3);
    p.fetcher.setThumbnailCallbacks(std::make_shared<JWPrintPreviewThumbnailCallbacks>());
    EXPECT_EQ(p.reload(false, QSizeF(200, 300)), 3) << "without a count block the print info's count";
    EXPECT_TRUE(p.image(0).isNull());
    EXPECT_EQ(p.fetcher.cachedSheetImageCount(), 0);

    // No size: no bitmap, nothing cached, and the next fetch tries again.
    Preview q(3);
    q.reload(false, QSizeF(0, 0));
    EXPECT_TRUE(q.image(0).isNull());
    EXPECT_EQ(q.fetcher.cachedSheetImageCount(), 0);
    q.fetcher.setPreviewPageSize(QSizeF(20, 30));
    EXPECT_FALSE(q.image(0).isNull());
    EXPECT_EQ(q.fetcher.cachedSheetImageCount(), 1);

    // Unusable page counts leave the last good one in force.
    for (int64_t bad : {int64_t(0), int64_t(-1), int64_t(0x7FFFFFFF)}) {
        q.doc.pageCount = bad;
        EXPECT_EQ(q.fetcher.fetchNumberOfItems(), 3) << bad;
    }
}

TEST(PageFetcher, SheetCacheIsBoundedAndForgetsTheOldestFirst)
{
    Preview p(10);
    p.fetcher.setSheetImageCacheLimit(3);
    ASSERT_EQ(p.reload(false, QSizeF(20, 30)), 10);
    for (int i = 0; i < 10; ++i)
        p.image(i);
    EXPECT_EQ(p.fetcher.cachedSheetImageCount(), 3);
    EXPECT_EQ(p.fetcher.recordedPageCount(), 3) << "recordings go with their sheets";
    EXPECT_FALSE(p.fetcher.cachedSheetImageForItemAt(9).isNull());
    EXPECT_TRUE(p.fetcher.cachedSheetImageForItemAt(0).isNull());
    p.doc.drawn.clear();
    p.image(8); // cached: touched, not drawn
    EXPECT_TRUE(p.doc.drawn.isEmpty());
    p.image(0); // evicted: drawn again, evicting the least recently used (7)
    EXPECT_EQ(p.doc.drawn, (QList<int64_t>{0}));
    EXPECT_TRUE(p.fetcher.cachedSheetImageForItemAt(7).isNull());
    EXPECT_FALSE(p.fetcher.cachedSheetImageForItemAt(8).isNull());
}
