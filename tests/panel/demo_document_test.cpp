// The demo application's document as its pages are drawn: the footer stays on the page, whatever
// the page's shape.
#include "demo/DemoDocument.h"

#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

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

// A page that keeps each run of text drawn on it, where it starts and how far its whole text
// reaches in the font it was drawn in, whatever clipping would have hidden.
class TextRecordingPage : public QPaintDevice {
public:
    struct Run {
        QString text;
        QRectF extent;
    };
    explicit TextRecordingPage(const QSizeF &size) : m_size(size.toSize()), m_engine(this) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<Run> runs;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return int(m_size.width() * 25.4 / 72);
        case PdmHeightMM: return int(m_size.height() * 25.4 / 72);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecordingPage *page) : QPaintEngine(AllFeatures), m_page(page) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QFontMetricsF metrics(item.font(), m_page);
            const QRectF run(p.x(), p.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()), metrics.height());
            m_page->runs.append({item.text(), m_transform.mapRect(run)});
        }
        Type type() const override { return User; }

    private:
        TextRecordingPage *m_page;
        QTransform m_transform;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The footer's whole text lies within the page's printable width (the page less the 18-point
// margins the demo prints it with), on every shape of page: measured as drawn, not as shown
// after a cut.
TEST(DemoDocument, TheFootersWholeTextLiesWithinThePrintableWidth)
{
    fendrel::test::ensureApp();
    constexpr double kPrintableMargin = 18;
    const struct {
        const char *what;
        QSizeF size;
    } pages[] = {{"Letter", {612, 792}}, {"A4", {595, 842}}, {"A4 landscape", {842, 595}}, {"Legal", {612, 1008}},
                 {"4 x 6 in", {288, 432}}, {"Envelope #10", {297, 684}}, {"a narrow strip", {200, 842}}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.what);
        TextRecordingPage device(page.size);
        QPainter painter(&device);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans")));
        DemoDocument::drawPage(painter, 3, page.size);
        painter.end();
        const TextRecordingPage::Run *footer = nullptr;
        for (const auto &run : device.runs)
            if (run.text.startsWith(QLatin1String("Fendrel demo document")))
                footer = &run;
        ASSERT_NE(footer, nullptr) << "a footer is drawn";
        EXPECT_TRUE(footer->text.endsWith(QLatin1String("page 4 of 4"))) << footer->text.toStdString();
        EXPECT_GE(footer->extent.left(), kPrintableMargin);
        EXPECT_LE(footer->extent.right(), page.size.width() - kPrintableMargin)
            << "the footer is " << footer->extent.width() << " points wide on a page printable over "
            << page.size.width() - 2 * kPrintableMargin;
        EXPECT_LE(footer->extent.bottom(), page.size.height() - kPrintableMargin);
    }
}

} // namespace
