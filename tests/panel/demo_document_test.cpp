// The demo application's document as its pages are drawn: the footer stays on the page, whatever
// the page's shape.
#include "demo/DemoDocument.h"

#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// The rightmost column holding a dark pixel in the bottom band of the image, or -1.
int rightmostInk(const QImage &image, int bandHeight)
{
    int right = -1;
    for (int y = image.height() - bandHeight; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

TEST(DemoDocument, TheFooterFitsItsPage)
{
    fendrel::test::ensureApp();
    const struct {
        const char *what;
        QSizeF size;
    } pages[] = {{"Letter", {612, 792}}, {"A4", {595, 842}}, {"A4 landscape", {842, 595}},
                 {"4 x 6 in", {288, 432}}, {"Envelope #10", {297, 684}}, {"a narrow strip", {200, 842}}};
    for (const auto &page : pages) {
        DemoDocument::setPrintsFrame(false);
        QImage image(page.size.toSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        // A wide face, as desktops commonly have: the footer must fit whatever face draws it.
        painter.setFont(QFont(QStringLiteral("DejaVu Sans")));
        DemoDocument::drawPage(painter, 3, page.size);
        painter.end();
        // The footer sits 36 points from the left, right and bottom edges, below the big number.
        const int ink = rightmostInk(image, int(page.size.height() * 0.12));
        EXPECT_GT(ink, 36) << page.what << ": a footer is drawn";
        EXPECT_LE(ink, page.size.width() - 36) << page.what << ": the footer runs past the page's margin";
    }
    DemoDocument::setPrintsFrame(true);
}

} // namespace
