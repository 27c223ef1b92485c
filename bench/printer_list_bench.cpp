// The printer list over a scheduler with 500 extra queues: the library's list (one
// CUPS-Get-Printers, then the name, location, kind tests and state the printer pop-up reads of
// every queue) next to `lpstat -l -p` asking the same scheduler; and the same list while a
// printer whose host accepts connections and never answers is being asked for its information
// dictionary on another thread; and the panel's own list rebuilt from the scheduler and its pop-up
// menu built from that list (which must take well under a frame). The benchmark starts its own
// private printing system in a temporary folder and stops it at the end.
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrinterListController.h"
#include "panel/JWPrinterSelectionController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPrivate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>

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
