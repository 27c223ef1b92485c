// The printer list over a scheduler with 500 extra queues: the library's list (one
// CUPS-Get-Printers, then the name, location, kind tests and state the printer pop-up reads of
// every queue) next to `lpstat -l -p` asking the same scheduler; and the same list while a
// printer whose host accepts connections and never answers is being asked for its information
// dictionary on another thread; and the panel's own list rebuilt from the scheduler and its pop-up
// menu built from that list (which must take well under a frame), whole and over idle turns as a
// list change rebuilds it; and a whole panel opened through its entry point until its pop-up lists
// every queue, with the longest time the event loop did not turn meanwhile ("longest_gap_ms",
// bound 50 ms: a 5 ms timer ticks throughout, as an application's own timers would). The benchmark
// starts its own private printing system in a temporary folder and stops it at the end.
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterListController.h"
#include "panel/JWPrinterSelectionController.h"
#include "platform/graphics/DVContext.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPrivate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using fendrel::test::PrintSystem;

namespace {

constexpr int kExtraQueues = 500;

// Lists the queues and reads what the printer pop-up shows of each; answers the queue count.
int listLikeThePopUp()
{
    QList<JWPrinter> list;
    if (JWServerCreatePrinterList(nullptr, &list) != kJWNoErr)
        return -1;
    int shown = 0;
    for (JWPrinter p : list) {
        const bool allowed = JWPrinterIsDirectConnect(p) || JWPrinterIsAllowed(p);
        if (allowed && JWPrinterIsFavorite(p)) {
            QVariantMap state;
            JWPrinterCopyState(p, &state);
            benchmark::DoNotOptimize(JWPrinterGetName(p));
            benchmark::DoNotOptimize(JWPrinterGetLocation(p));
            benchmark::DoNotOptimize(JWPrinterIsWiskel(p) || JWPrinterIsFax(p) || JWPrinterIsClass(p)
                                     || JWPrinterIsRemote(p));
            benchmark::DoNotOptimize(state);
            ++shown;
        }
        JWRelease(p);
    }
    return shown;
}

void BM_PrinterList(benchmark::State &state)
{
    int count = 0;
    for (auto _ : state) {
        jwprinter::forgetAllQueueStates(); // every rebuild reads the states afresh
        count = listLikeThePopUp();
    }
    state.counters["queues"] = count;
}
BENCHMARK(BM_PrinterList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LpstatLongListing(benchmark::State &state)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto r = PrintSystem::run({QStringLiteral("lpstat"), QStringLiteral("-l"), QStringLiteral("-p")});
        if (!r.ok()) {
            state.SkipWithError("lpstat failed");
            break;
        }
        bytes = r.out.size();
    }
    state.counters["output_bytes"] = double(bytes);
}
BENCHMARK(BM_LpstatLongListing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A listening socket on 127.0.0.1 that nobody reads, and a queue whose device it is.
struct SilentPrinter {
    int fd = -1;
    QString queue = QStringLiteral("bench_silent");
    SilentPrinter()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(fd, 64);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                          QStringLiteral("-v"), QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(ntohs(addr.sin_port)),
                          QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")});
    }
    ~SilentPrinter()
    {
        PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue});
        close(fd);
    }
};

void BM_PrinterListWhileAPrinterNeverAnswers(benchmark::State &state)
{
    SilentPrinter silent;
    JWRef<JWOpaquePrinter> printer(JWPrinterCreateFromPrinterID(silent.queue));
    if (!printer) {
        state.SkipWithError("no silent queue");
        return;
    }
    // The information query of the silent printer runs over and over on its own thread, as the
    // printer wrapper runs it on a global queue, while the list is made.
    std::atomic<bool> stop{false};
    std::atomic<int> queries{0};
    std::thread asking([&] {
        while (!stop) {
            benchmark::DoNotOptimize(RXBPrinterCopyPrinterInfoDictionary(printer.get()));
            ++queries;
        }
    });
    int count = 0;
    for (auto _ : state) {
        jwprinter::forgetAllQueueStates();
        count = listLikeThePopUp();
    }
    stop = true;
    asking.join();
    state.counters["queues"] = count;
    state.counters["silent_queries_done"] = queries.load();
}
BENCHMARK(BM_PrinterListWhileAPrinterNeverAnswers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The printer pop-up of a panel, loaded from its interface description, over the list it made.
struct PopUp {
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    std::unique_ptr<JWPrinterSelectionController> controller = std::make_unique<JWPrinterSelectionController>();
    PopUp()
    {
        FendrelBundle();
        JWRegisterPrinterInterfaceClasses();
        controller->initWithInterfaceName(QStringLiteral("ui/JWPrinterSelection"), FendrelBundle());
        controller->view();
        controller->setPrintInfo(info);
        fendrel::test::processEventsUntil([&] { return items() > kExtraQueues; }, 30000);
    }
    int items() const
    {
        JWPopUpButton *popup = controller->printerPopupButton();
        return popup && popup->menu() ? int(popup->menu()->actions().size()) : 0;
    }
};

// The list's rebuild as it happens after each printing-system change: one request for all
// queues, then the wrappers (reused from the last rebuild).
void BM_PrinterListControllerRebuild(benchmark::State &state)
{
    PopUp popUp;
    const auto list = popUp.controller->printerListController();
    for (auto _ : state)
        list->updatingPrinterListOnMain();
    state.counters["printers"] = double(list->printerListForDisplayType(0).size());
}
BENCHMARK(BM_PrinterListControllerRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The pop-up's menu built from the list: no request, no decoding per item.
void BM_PrinterPopUpMenu(benchmark::State &state)
{
    PopUp popUp;
    for (auto _ : state)
        popUp.controller->updatePrinterPopupMenu();
    state.counters["items"] = popUp.items();
}
BENCHMARK(BM_PrinterPopUpMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The longest interval between two ticks of a 5 ms timer while it runs; the interval in which
// the probe starts counts from its start.
struct GapProbe {
    QTimer tick;
    QElapsedTimer clock;
    qint64 lastNs = 0, longestNs = 0;
    GapProbe()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] { note(); });
        clock.start();
        tick.start();
    }
    void note()
    {
        const qint64 now = clock.nsecsElapsed();
        longestNs = std::max(longestNs, now - lastNs);
        lastNs = now;
    }
    double longestMs() const { return double(longestNs) / 1e6; }
};

// A document of four pages, each a white page with its number, as a host's preview draws it.
JWThumbnailCallbackPair fourPages()
{
    JWThumbnailCallbackPair pair;
    pair.numberOfPages = [] { return int64_t(4); };
    pair.thumbnail = [](int64_t index, DVContextRef context, int32_t, const DVRect &rect) {
        if (QPainter *painter = DVContextGetPainter(context)) {
            painter->fillRect(QRectF(0, 0, rect.size().width(), rect.size().height()), Qt::white);
            painter->drawText(QRectF(0, 0, rect.size().width(), rect.size().height()), Qt::AlignCenter,
                              QString::number(index + 1));
        }
    };
    return pair;
}

JWPrinterSelectionController *selectionOf(JWPrintPanelController *panel)
{
    auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(
        panel->pane(JWPrintPanelController::Role::PrinterOptions));
    return section ? section->printerSelectionController() : nullptr;
}

int printerItems(JWPrinterSelectionController *selection)
{
    JWPopUpButton *popup = selection ? selection->printerPopupButton() : nullptr;
    if (!popup || !popup->menu())
        return 0;
    int n = 0;
    for (QAction *a : popup->menu()->actions())
        if (JWPrinterSelectionController::printerOfItem(a))
            ++n;
    return n;
}

// The options a document application offers: copies, page range, paper, orientation, scale.
constexpr uint32_t kDocumentFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;

// From the entry point to the pop-up listing every queue, with the window shown: the load's own
// time, the longest gap of the event loop and the time until all are listed.
void BM_PanelOpensListingEveryQueue(benchmark::State &state)
{
    double loadMs = 0, gapMs = 0, firstGapMs = 0, listedMs = 0;
    int listed = 0;
    for (auto _ : state) {
        std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
        GapProbe probe;
        QElapsedTimer clock;
        clock.start();
        JWPrintPanelController *panel = JWPrepareTrellisPrintPanelPrivate(info.get(), kDocumentFlags, fourPages());
        if (!panel || !panel->panelWindow()) {
            state.SkipWithError("no panel");
            delete panel;
            return;
        }
        loadMs += double(clock.nsecsElapsed()) / 1e6;
        panel->beginSheet(nullptr, [](int) {});
        JWPrinterSelectionController *selection = selectionOf(panel);
        fendrel::test::processEventsUntil([&] { return printerItems(selection) >= kExtraQueues; }, 30000);
        listedMs += double(clock.nsecsElapsed()) / 1e6;
        probe.note();
        gapMs = std::max(gapMs, probe.longestMs());
        if (firstGapMs == 0)
            firstGapMs = probe.longestMs(); // the process's first panel: nothing read or made yet
        listed = printerItems(selection);
        panel->canelButtonClicked();
        delete panel;
        fendrel::test::processEventsFor(200);
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["listed_ms"] = listedMs / n;
    state.counters["longest_gap_ms"] = gapMs;
    state.counters["first_open_gap_ms"] = firstGapMs;
    state.counters["printers"] = listed;
}
BENCHMARK(BM_PanelOpensListingEveryQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The menu rebuilt after a list change, over idle turns until the new items are in: the longest
// turn of it, with the ticks in between.
void BM_PrinterPopUpRebuildInParts(benchmark::State &state)
{
    PopUp popUp;
    double longestStepMs = 0;
    for (auto _ : state) {
        popUp.controller->updatePrinterPopupMenuOnMain();
        GapProbe probe;
        fendrel::test::processEventsUntil([&] { return !popUp.controller->isUpdatingPrinterPopupMenu(); }, 30000);
        probe.note();
        longestStepMs = std::max(longestStepMs, probe.longestMs());
    }
    state.counters["longest_gap_ms"] = longestStepMs;
    state.counters["items"] = popUp.items();
}
BENCHMARK(BM_PrinterPopUpRebuildInParts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/fendrel-bench-XXXXXX"));
    QString error;
    // The scheduler's own user must reach the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!dir.isValid() || !PrintSystem::start(dir.path() + QStringLiteral("/sys"), kExtraQueues, &error)) {
        std::fprintf(stderr, "printer_list_bench: cannot start the printing system: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSystem::stop(dir.path() + QStringLiteral("/sys"));
    return 0;
}
