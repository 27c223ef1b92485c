// The PPD engine on the largest PPD openprinting-ppds makes (by number of constraints): opening
// the wrapper, building the constraint tables, a full re-mark from the print settings, and one
// option change whose conflict is resolved (the alert answered Continue), whole and its
// resolution alone, beside libcups' cupsResolveConflicts on the same change.
//
// The PPD is generated at start with the driver program into a temporary folder. It is the one
// with the most *UIConstraints/*NonUIConstraints lines among every PPD `openprinting-ppds list`
// names (found by generating them all once); FENDREL_BENCH_PPD may name another PPD file.
#include "model/JW_PPDWrapper/JWPPDConflictResolver.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinterPrivate.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

namespace {

const char *const kDriver = "/usr/lib/cups/driver/openprinting-ppds";
const char *const kLargestURI = "openprinting-ppds:0/ppd/openprinting/Canon/cnprc650x1g.ppd";

QTemporaryDir *tempDir()
{
    static QTemporaryDir dir;
    return &dir;
}

// The PPD file the benchmarks read, generated once.
const QString &benchPPD()
{
    static const QString path = [] {
        const QByteArray chosen = qgetenv("FENDREL_BENCH_PPD");
        if (!chosen.isEmpty())
            return QString::fromLocal8Bit(chosen);
        QProcess driver;
        driver.start(QString::fromLatin1(kDriver), {QStringLiteral("cat"), QString::fromLatin1(kLargestURI)});
        if (!driver.waitForFinished(60000) || driver.exitCode() != 0)
            qFatal("cannot generate %s with %s", kLargestURI, kDriver);
        const QString file = tempDir()->filePath(QStringLiteral("largest.ppd"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(driver.readAllStandardOutput()) <= 0)
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }();
    return path;
}

// A queue-less library printer whose open PPD is the file, marked at its defaults.
JWPrinter filePrinter()
{
    JWPrinter printer = jwprinter::makePrinter({
        {QStringLiteral("printer-name"), QStringLiteral("bench")},
        {QStringLiteral("device-uri"), QStringLiteral("file:///dev/null")},
        {QStringLiteral("printer-type"), 0},
    });
    printer->ppdLoaded = true;
    printer->ppd = ppdOpenFile(QFile::encodeName(benchPPD()).constData());
    printer->ppdPath = benchPPD();
    if (!printer->ppd)
        qFatal("cannot open %s", qPrintable(benchPPD()));
    ppdMarkDefaults(printer->ppd);
    return printer;
}

struct Engine {
    Engine()
        : info(HXPrintInfo::create()), printer(filePrinter()),
          wrapper(std::make_shared<JW_PPDWrapper>(nullptr, printer.get(), info))
    {
    }
    std::shared_ptr<HXPrintInfo> info;
    JWRef<JWOpaquePrinter> printer;
    std::shared_ptr<JW_PPDWrapper> wrapper;
};

// A constraint whose first side libcups resolves by changing the marked second side.
struct Conflict {
    QByteArray option, choice, otherOption, otherChoice;
};
Conflict findResolvableConflict(ppd_file_t *ppd)
{
    for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t &c = ppd->consts[i];
        if (!c.choice1[0] || !c.choice2[0] || !qstrcmp(c.option1, "Collate") || !qstrcmp(c.option2, "Collate"))
            continue;
        ppdMarkDefaults(ppd);
        ppdMarkOption(ppd, c.option2, c.choice2);
        if (ppdConflicts(ppd))
            continue;
        int n = 0;
        cups_option_t *options = nullptr;
        const bool resolved = cupsResolveConflicts(ppd, c.option1, c.choice1, &n, &options) && n == 2
                              && !ppdInstallableConflict(ppd, c.option1, c.choice1);
        cupsFreeOptions(n, options);
        if (resolved)
            return {c.option1, c.choice1, c.option2, c.choice2};
    }
    qFatal("no resolvable conflict in %s", qPrintable(benchPPD()));
    return {};
}

void BM_OpenWrapper(benchmark::State &state)
{
    auto info = HXPrintInfo::create();
    for (auto _ : state) {
        JWRef<JWOpaquePrinter> printer(filePrinter());
        auto wrapper = std::make_shared<JW_PPDWrapper>(nullptr, printer.get(), info);
        benchmark::DoNotOptimize(wrapper->ppdConstraintsDict());
    }
}

void BM_ConstraintTable(benchmark::State &state)
{
    Engine e;
    state.counters["constraints"] = e.wrapper->ppdFile()->num_consts;
    for (auto _ : state)
        e.wrapper->createPPDConstraintsDict();
}

void BM_MarkPPDFromSettings(benchmark::State &state)
{
    Engine e;
    JWPrintSettingsSetValue(e.info->JWPrintSettings(), QStringLiteral("Resolution"), QStringLiteral("600dpi"), false);
    for (auto _ : state)
        e.wrapper->markPPDFromSettings(e.info);
}

void BM_WillChangeOptionResolvingAConflict(benchmark::State &state)
{
    Engine e;
    const Conflict c = findResolvableConflict(e.wrapper->ppdFile());
    state.SetLabel((c.option + ' ' + c.choice + " vs " + c.otherOption + ' ' + c.otherChoice).toStdString());
    HXScriptedAlertResponder alerts; // every alert answered Continue
    ppd_option_t *option = e.wrapper->findOption(c.option.constData());
    for (auto _ : state) {
        state.PauseTiming();
        e.wrapper->markOption(c.option.constData(), option->defchoice);
        e.wrapper->markOption(c.otherOption.constData(), c.otherChoice.constData());
        alerts.clear();
        state.ResumeTiming();
        if (!e.wrapper->willChangeOption(QString::fromLatin1(c.option), QString::fromLatin1(c.choice), e.info))
            state.SkipWithError("the change was refused");
    }
}

// The table the option change resolves from, built once per PPD.
void BM_ConflictResolverTable(benchmark::State &state)
{
    Engine e;
    for (auto _ : state) {
        JWPPDConflictResolver resolver(e.wrapper->ppdFile());
        benchmark::DoNotOptimize(resolver.constraintCount());
    }
}

// The resolution of the benchmark's change from the marks that conflict with it: the table's,
// then libcups' on the same PPD and marks.
template <bool libcups>
void resolveTheConflict(benchmark::State &state)
{
    Engine e;
    ppd_file_t *ppd = e.wrapper->ppdFile();
    const Conflict c = findResolvableConflict(ppd);
    ppdMarkDefaults(ppd);
    ppdMarkOption(ppd, c.otherOption.constData(), c.otherChoice.constData());
    const JWPPDConflictResolver resolver(ppd);
    state.counters["constraints"] = resolver.constraintCount();
    state.SetLabel((c.option + ' ' + c.choice + " vs " + c.otherOption + ' ' + c.otherChoice).toStdString());
    for (auto _ : state) {
        int n = 0;
        cups_option_t *options = nullptr;
        const bool resolved = libcups ? cupsResolveConflicts(ppd, c.option.constData(), c.choice.constData(), &n, &options)
                                      : resolver.resolve(c.option.constData(), c.choice.constData(), &n, &options);
        if (!resolved || n != 2)
            state.SkipWithError("not resolved by changing one other option");
        cupsFreeOptions(n, options);
    }
}
void BM_ResolveOptionChange(benchmark::State &state)
{
    resolveTheConflict<false>(state);
}
void BM_ResolveOptionChangeLibcups(benchmark::State &state)
{
    resolveTheConflict<true>(state);
}

} // namespace

BENCHMARK(BM_OpenWrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstraintTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkPPDFromSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WillChangeOptionResolvingAConflict)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConflictResolverTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveOptionChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveOptionChangeLibcups)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchPPD();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
