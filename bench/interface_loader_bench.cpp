// Building the library's interface descriptions: every description of the library's bundle loaded
// through the interface loader as a pane would load it (its rows' descriptions, controllers,
// constraints, formatters and actions included), one benchmark per description, again and again
// in one process. The print panel's window description, loaded by the window-load turn, is
// "ui/JWPrintPanel". Only the loader's public entry point is used, so the same program measures
// an earlier build of the library too (LD_LIBRARY_PATH).
#include "support/TestApp.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceLoader.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QWidget>

#include <memory>

namespace {

// The descriptions compiled into the library, by their names ("ui/JWCopies").
QStringList descriptionNames()
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/Fendrel/ui")).entryList({QStringLiteral("*.ui")}, QDir::Files))
        names << QStringLiteral("ui/") + file.chopped(3);
    return names;
}

void BM_LoadDescription(benchmark::State &state, const QString &name)
{
    HXBundle *bundle = FendrelBundle();
    int widgets = 0;
    for (auto _ : state) {
        std::unique_ptr<QWidget> root(HXInterfaceLoader::load(name, bundle, nullptr));
        if (!root) {
            state.SkipWithError("the description did not load");
            return;
        }
        widgets = int(root->findChildren<QWidget *>().size()) + 1;
    }
    state.counters["widgets"] = widgets;
}

void registerBenchmarks()
{
    for (const QString &name : descriptionNames()) {
        const std::string label = name.mid(3).toStdString();
        benchmark::RegisterBenchmark(("BM_LoadDescription/" + label).c_str(), BM_LoadDescription, name)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fendrel::test::ensureApp();
    if (!FendrelBundle()) {
        std::fprintf(stderr, "interface_loader_bench: the library's bundle is missing\n");
        return 1;
    }
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
