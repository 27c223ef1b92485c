// The preview follows the layout pane: pages per sheet, direction, border and mirror chosen
// through the pane's widgets change the sheets the preview composes (read back pixel by pixel);
// and the pane's texts in German from its family's table.
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelSections.h"
#include "panel/JWPrintPreviewPageFetcher.h"
#include "panes/JWLayoutController.h"
#include "preview/preview_test_support.h"
#include "support/TestApp.h"

#include "model/helpers/JWHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace preview_test;

namespace {

// The pane and the page fetcher share one print info: a click in the pane writes to it, and the
// next sheet() composes from it. No test hands a setting to the fetcher directly, so a changed
// picture shows that the choice went all the way through.
class LayoutPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        // The document and the print info must agree on the page count; eight pages fill exactly
        // two sheets at four per sheet.
        doc.pageCount = 8;
        info = makePrintInfo(8);
        pane.reset(qobject_cast<JWLayoutController *>(
            JWPrintPanelSections::makePane(QStringLiteral("JWLayoutController"), QStringLiteral("ui/JWLayout"))));
        ASSERT_NE(pane, nullptr);
        pane->setPrintInfo(info);
        pane->view()->show();
        // A test may replace doc.drawPage after this point, so the callbacks have to look it up
        // when a page is drawn.
        fetcher.setThumbnailCallbacks(doc.callbacks());
        fetcher.setPrintInfo(info);
    }
    QImage sheet(int64_t item, const QSizeF &size)
    {
        fetcher.setShowingPageLayout(true);
        fetcher.setPreviewPageSize(size);
        // Images composed under earlier settings are dropped and the items counted again, since a
        // new layout changes both the pictures and the number of sheets.
        fetcher.resetAllPageImages();
        fetcher.fetchNumberOfItems();
        QImage out;
        // The result goes into a local variable by reference, so the callback has to run before
        // this call returns; if it does not, the image returned is null.
        fetcher.fetchImageInBackground(item, [&](const QImage &img, int64_t) { out = img; });
        return out;
    }
    static void choose(JWPopUpButton *popUp, int index) { popUp->chooseItem(popUp->itemAtIndex(index)); }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // The pages in the four quarters of a 2 x 2 sheet of 400 x 600 pages, top row first.
    static QList<int> quarters(const QImage &img)
    {
        // Samples the centre of each quarter, at 0.25 and 0.75 of the width and height.
        return {pageAt(img, 0.25, 0.25), pageAt(img, 0.75, 0.25), pageAt(img, 0.25, 0.75), pageAt(img, 0.75, 0.75)};
    }

    // Declared before the fetcher, so the document outlives the fetcher that draws from it.
    Document doc;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWLayoutController> pane;
    JWPrintPreviewPageFetcher fetcher;
};

TEST_F(LayoutPreview, SheetsFollowPagesPerSheetAndDirection)
{
    EXPECT_EQ(pageAt(sheet(0, QSizeF(200, 300)), 0.5, 0.5), 1) << "one page per sheet";
    choose(pane->pagesPerSheetViewController()->pagesPerSheetPopUpButton(), 2);
    EXPECT_EQ(quarters(sheet(0, QSizeF(200, 300))), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(quarters(sheet(1, QSizeF(200, 300))), QList<int>({5, 6, 7, 8}));
    JWSegmentedControl *direction = pane->layoutDirectionViewController()->layoutDirectionSegmentedControl();
    click(direction->segmentButton(1)); // right-left-top-bottom
    // Each row is filled from the right, so 1 2 over 3 4 becomes 2 1 over 4 3.
    EXPECT_EQ(quarters(sheet(0, QSizeF(200, 300))), QList<int>({2, 1, 4, 3}));
    click(direction->segmentButton(2)); // top-bottom-left-right
    // Columns are filled first: 2 lies under 1, which makes the top row 1, 3.
    EXPECT_EQ(quarters(sheet(0, QSizeF(200, 300))), QList<int>({1, 3, 2, 4}));
}

TEST_F(LayoutPreview, SheetsFollowBorderAndMirror)
{
    // Pages with a red left half and a blue right half, on white.
    doc.drawPage = [](int64_t, DVContextRef ctx, const DVRect &r) {
        // White goes first over the whole page. The bars cover 0.1 to 0.9 of the width and meet at
        // 0.5, which leaves a clear margin where only a border can be dark.
        DVContextSetRGBFillColor(ctx, 1, 1, 1, 1);
        DVContextFillRect(ctx, r);
        DVContextSetRGBFillColor(ctx, 1, 0, 0, 1);
        DVContextFillRect(ctx, QRectF(r.width() * 0.1, r.height() * 0.1, r.width() * 0.4, r.height() * 0.8));
        DVContextSetRGBFillColor(ctx, 0, 0, 1, 1);
        DVContextFillRect(ctx, QRectF(r.width() * 0.5, r.height() * 0.1, r.width() * 0.4, r.height() * 0.8));
    };
    auto frames = [](const QImage &img) {
        int runs = 0;
        bool dark = false;
        // Counts changes from light to dark along the middle row, so each line of a frame adds
        // one. Red is dark too, at a grey of 87, but on a sheet 400 wide it starts at 40, beyond
        // the 30 pixels scanned; at 200 wide it would start at 20 and be counted.
        for (int x = 0; x < 30; ++x) {
            const bool d = qGray(img.pixel(x, img.height() / 2)) < 160;
            runs += d && !dark;
            dark = d;
        }
        return runs;
    };
    EXPECT_EQ(frames(sheet(0, QSizeF(400, 600))), 0);
    JWPopUpButton *border = pane->borderViewController()->borderTypePopUpButton();
    choose(border, 2); // single hairline
    EXPECT_EQ(frames(sheet(0, QSizeF(400, 600))), 1);
    choose(border, 6); // double thin line
    EXPECT_EQ(frames(sheet(0, QSizeF(400, 600))), 2);

    QImage plain = sheet(0, QSizeF(200, 300));
    // On a sheet 200 wide, 60 is 0.3 of the width, inside the left bar, and its mirror image is
    // 140, inside the right one. Both lie well away from the double border that is still set.
    EXPECT_EQ(plain.pixelColor(60, 150), QColor(Qt::red));
    click(pane->flipHorizontalViewController()->flipHorizontalSwitch());
    QImage mirrored = sheet(0, QSizeF(200, 300));
    EXPECT_EQ(mirrored.pixelColor(60, 150), QColor(Qt::blue));
    EXPECT_EQ(mirrored.pixelColor(140, 150), QColor(Qt::red));
}

} // namespace

namespace {

// The pane's texts come from its family's table in the user's language.
TEST(LayoutPaneTexts, GermanWording)
{
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
    // Set before the pane is built, so that its titles are made in German. The default locale
    // holds for the whole process, which is why the test sets it back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto info = makePrintInfo(4);
    std::unique_ptr<JWLayoutController> pane(qobject_cast<JWLayoutController *>(
        JWPrintPanelSections::makePane(QStringLiteral("JWLayoutController"), QStringLiteral("ui/JWLayout"))));
    ASSERT_NE(pane, nullptr);
    pane->setPrintInfo(info);
    EXPECT_EQ(pane->pagesPerSheetViewController()->titleTextField()->text(), "Seiten pro Blatt:");
    EXPECT_EQ(pane->borderViewController()->borderTypePopUpButton()->itemAtIndex(2)->text(), "Einfache Haarlinie");
    EXPECT_EQ(pane->flipHorizontalViewController()->flipHorizontalSwitch()->text(), "Horizontal spiegeln");
    EXPECT_EQ(pane->summaryTextField()->text(), "Seiten pro Blatt: 1");
    EXPECT_EQ(pane->presetSummaryForLayoutOptions({{"BookletType", 1}}), "Layout: Als Broschüre drucken");
    QLocale::setDefault(QLocale::c());
}

} // namespace
