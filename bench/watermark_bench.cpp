// Drawing a text watermark of many lines, each line a run of its own (as the rich-text reader
// gives them): the time must grow with the number of lines, not with its square, since the
// preview draws the watermark on every page.
#include "platform/printing/JWWatermark.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

JWWatermarkInfo manyLines(int lines)
{
    JWWatermarkInfo info;
    info.location = kJWWatermarkLocationCenter;
    for (int i = 0; i < lines; ++i) {
        HXTextAttributes a;
        a.pointSize = 4 + i % 3; // a run per line: neighbouring lines never merge
        info.text.append(QStringLiteral("line %1\n").arg(i), a);
    }
    return info;
}

void BM_WatermarkLines(benchmark::State &state)
{
    const JWWatermarkInfo info = manyLines(int(state.range(0)));
    QImage page(612, 792, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&page);
        benchmark::DoNotOptimize(JWWatermarkDraw(&p, QRectF(18, 18, 576, 756), info));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WatermarkLines)->RangeMultiplier(2)->Range(4096, 32768)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
