// The live preview's first screen: from a new preview column (the print info of a document of N
// pages at P pages per sheet handed to it) to the first paint at which every cell in view holds
// its composed thumbnail. The work must follow what is in view, not the page count: the same
// time and the same memory for 10 000 pages as for 4. Counters: cells in view, items (sheets),
// and heap in use once the first screen is up, against before the column was made (kB).
#include "panel/JWPrintPreviewCell.h"
#include "panel/JWPrintPreviewCollectionView.h"
#include "panel/JWPrintPreviewController.h"
#include "preview/preview_test_support.h"
#include "support/TestApp.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// A page as a document application draws one: a coloured band, a frame and its number.
void drawNumberedPage(int64_t page, DVContextRef context, const DVRect &rect)
{
    QPainter *painter = DVContextGetPainter(context);
    if (!painter)
        return;
    const QRectF r(QPointF(0, 0), rect.size());
    painter->save();
    painter->translate(0, r.height());
    painter->scale(1, -1);
    painter->fillRect(r, Qt::white);
    painter->fillRect(QRectF(0, 0, r.width(), r.height() / 6), preview_test::pageColor(page));
    painter->drawRect(r.adjusted(20, 20, -20, -20));
    QFont font = painter->font();
    font.setPixelSize(int(r.height() / 5));
    painter->setFont(font);
    painter->drawText(r, Qt::AlignCenter, QString::number(page + 1));
    painter->restore();
}

bool firstScreenComposed(JWPrintPreviewController *controller, int *visible)
{
    JWPrintPreviewCollectionView *view = controller->thumbnailCollectionView();
    const QList<JWPrintPreviewCell *> cells = view ? view->visibleItems() : QList<JWPrintPreviewCell *>();
    *visible = int(cells.size());
    if (cells.isEmpty())
        return false;
    for (JWPrintPreviewCell *cell : cells)
        if (cell->thumbnailImage().isNull())
            return false;
    return true;
}

void BM_PreviewFirstScreen(benchmark::State &state)
{
    const int64_t pages = state.range(0);
    const int perSheet = int(state.range(1));
    preview_test::Document doc;
    doc.pageCount = pages;
    doc.drawPage = drawNumberedPage;
    int visible = 0;
    int64_t items = 0;
    double heapKB = 0;
    for (auto _ : state) {
        const size_t heapBefore = mallinfo2().uordblks;
        QElapsedTimer timer;
        timer.start();
        {
            auto info = preview_test::makePrintInfo(pages, 595, 842);
            if (perSheet == 4)
                info->setNUpRowsColumns({2, 2});
            QWidget column;
            auto *controller = new JWPrintPreviewController(&column);
            auto *layout = new QVBoxLayout(&column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(controller->view());
            column.resize(260, 720);
            controller->setThumbnailCallbacks(doc.callbacks());
            controller->setPrintInfo(info);
            column.show();
            while (!firstScreenComposed(controller, &visible) && timer.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            column.repaint();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            items = controller->thumbnailCollectionView()->numberOfItems();
            heapKB = (double(mallinfo2().uordblks) - double(heapBefore)) / 1024;
            if (!firstScreenComposed(controller, &visible))
                state.SkipWithError("the first screen was never composed");
        }
        // What the closed column left for later (deferred deletes) goes before the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["visible"] = visible;
    state.counters["items"] = double(items);
    state.counters["heap_kB"] = heapKB;
}
BENCHMARK(BM_PreviewFirstScreen)
    ->Args({4, 1})
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->ArgNames({"pages", "per_sheet"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fendrel::test::ensureApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
