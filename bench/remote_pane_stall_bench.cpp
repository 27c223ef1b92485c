// How long the print panel's main thread goes without turning its event loop, and how long an
// operation takes to end, while a remote pane's service is stopped (SIGSTOP) or never answers:
// during Print, during the options sheet's OK and during the pane's first load. A 5 ms timer
// ticks throughout; the longest gap between two ticks is the stall ("max_stall_ms", bound
// 100 ms). "end_ms" is how long the operation took to end, bounded by the service's deadline
// (2 s for a reply, 5 s for a write or print check) plus 500 ms. "input_ms" is how long a key
// the window system queues while the panel waits takes to reach the panel (bound 100 ms; the
// whole wait when input is held until it ends).
#include "../tests/extensions/FakeRemoteService.h"
#include "../tests/extensions/QueuedInput.h"

#include "extensions/JWBasePDEPlugin.h"
#include "extensions/JWRemotePDEHost.h"
#include "extensions/JWRemotePDEHostViewController.h"
#include "extensions/JWVendorPrinterOptionsController.h"
#include "extensions/JWVendorPrinterOptionsWindowController.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPreferences.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>

using namespace fendrel::test;
using Role = JWPrintPanelController::Role;

namespace {

// The longest gap between two turns of the main thread's event loop while it is alive.
struct StallProbe {
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    StallProbe()
    {
        clock.start();
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
    }
};

// A key queued by the window system during a wait, and when the panel got it.
struct InputProbe : QObject {
    QElapsedTimer clock;
    QPointer<QWidget> target;
    qint64 postedAt = -1, handledAt = -1;
    InputProbe()
    {
        clock.start();
        qApp->installEventFilter(this);
    }
    ~InputProbe() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F20 && postedAt >= 0
            && handledAt < 0)
            handledAt = clock.elapsed();
        return false;
    }
    void post()
    {
        if (postedAt < 0 && target && fendrel::test::queueKey(target, Qt::Key_F20))
            postedAt = clock.elapsed();
    }
    // -1: never posted; the time to the end of the run when never handled.
    qint64 latency() const
    {
        if (postedAt < 0)
            return -1;
        return (handledAt < 0 ? clock.elapsed() : handledAt) - postedAt;
    }
};

enum class Service { Stopped, NeverAnswers };
enum class Operation { Print, SheetOK, FirstLoad };

struct Run {
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    std::unique_ptr<JWPrintPanelController> panel;
    bool ended = false;
};

// One operation against one misbehaving service; false when the set-up failed.
bool measure(Service service, Operation operation, qint64 *stallMs, qint64 *endMs, qint64 *inputMs)
{
    InputProbe input;
    FakeService *fake = nullptr;
    std::unique_ptr<FakeService> scripted;
    if (service == Service::NeverAnswers || operation == Operation::FirstLoad) {
        // A stopped service and one that never answers look the same to the first load: no
        // reply to the bundle's loading ever comes.
        scripted = std::make_unique<FakeService>();
        fake = scripted.get();
        fake->script = [operation, &input](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
            const QString name = m.value(HostMessage).toString();
            if (operation == Operation::FirstLoad && name == LoadPDEBundle)
                input.post(); // the panel waits for this answer from now on
            if (operation == Operation::FirstLoad)
                return name == LoadPDEBundle; // never answered
            if (name != ShouldPrint && name != WriteValues)
                return false;
            reply(nullptr); // taken, never finished
            return true;
        };
    }
    Run run;
    if (!setApplicationPrinter(run.info, QStringLiteral("fendrel_vendor")))
        return false;
    run.panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    QObject::connect(run.panel.get(), &JWPrintPanelController::dialogDone, [&run](int) { run.ended = true; });
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    run.panel->prepareTrellisPrintWindow(run.info, 0, {});
    if (QDialog *window = run.panel->panelWindow()) {
        window->show(); // the window system's input goes to a shown window
        input.target = window;
    }
    if (!loadPanelWindow(*run.panel) || !processEventsUntil([&] { return !run.panel->isBuildingPanes(); }, 15000))
        return false;
    if (operation == Operation::FirstLoad) {
        processEventsUntil([&] { return input.handledAt >= 0; }, 3000);
        *stallMs = probe.longest;
        *endMs = clock.elapsed();
        *inputMs = input.latency();
        return *inputMs >= 0;
    }
    auto *pane = qobject_cast<JWVendorPrinterOptionsController *>(run.panel->pane(Role::VendorPrinterOptions));
    auto host = run.info->remotePDEHost();
    if (!pane || !host || !host->remoteViewController())
        return false;
    const pid_t pid = service == Service::Stopped ? pid_t(host->remoteViewController()->servicePid()) : 0;
    if (operation == Operation::SheetOK) {
        JWVendorPrintOption *remoteRow = nullptr;
        for (JWVendorPrintOption *row : pane->vendorPrintOptions())
            if (row->printOptionPDEPlugin() && row->printOptionPDEPlugin()->pdeView() == host->remotePDEView())
                remoteRow = row;
        if (!remoteRow)
            return false;
        QTest::mouseClick(remoteRow->showVendorPDEButton(), Qt::LeftButton);
        // The sheet is modal: the panel's window takes no input while it shows.
        if (auto *sheet = pane->vendorPrinterOptionsWindowController(); sheet && sheet->dialog())
            input.target = sheet->dialog();
    }
    if (pid > 0)
        ::kill(pid, SIGSTOP);
    probe.longest = 0;
    probe.last = probe.clock.elapsed();
    clock.restart();
    QTimer post; // fires inside the operation's wait
    post.setSingleShot(true);
    QObject::connect(&post, &QTimer::timeout, [&input] { input.post(); });
    post.start(300);
    if (operation == Operation::Print) {
        QTest::mouseClick(run.panel->printButton(), Qt::LeftButton);
        processEventsUntil([&] { return run.ended; }, 20000);
    } else {
        auto *sheet = pane->vendorPrinterOptionsWindowController();
        QTest::mouseClick(sheet->dialog()->findChild<QPushButton *>(QStringLiteral("okayButton")), Qt::LeftButton);
    }
    *endMs = clock.elapsed();
    *stallMs = probe.longest;
    processEventsUntil([&] { return input.handledAt >= 0; }, 3000);
    *inputMs = input.latency();
    if (pid > 0 && ::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
    return operation == Operation::Print ? run.ended : true;
}

void BM_LongestStall(benchmark::State &state)
{
    const auto service = Service(state.range(0));
    const auto operation = Operation(state.range(1));
    qint64 stall = 0, end = 0, input = 0;
    for (auto _ : state) {
        qint64 s = 0, e = 0, i = 0;
        if (!measure(service, operation, &s, &e, &i) || i < 0) {
            state.SkipWithError("the panel, its vendor pane or its remote service did not come up");
            return;
        }
        stall = std::max(stall, s);
        end = std::max(end, e);
        input = std::max(input, i);
        state.SetIterationTime(double(e) / 1000.0);
    }
    state.counters["max_stall_ms"] = double(stall);
    state.counters["end_ms"] = double(end);
    state.counters["input_ms"] = double(input);
}
BENCHMARK(BM_LongestStall)
    ->ArgNames({"never_answers", "op"}) // op: 0 Print, 1 sheet OK, 2 first load
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    fendrel::test::ensureApp();
    benchmark::Initialize(&argc, argv);
    // In the build tree, beside the tests' own: the vendor queue's PPD names the build's plug-ins.
    const QString sys = QStringLiteral(FENDREL_BINARY_DIR "/printsys-stall-bench");
    QString error;
    if (!PrintSystem::start(sys, 0, &error)) {
        std::fprintf(stderr, "remote_pane_stall_bench: cannot start the printing system: %s\n", qPrintable(error));
        return 1;
    }
    if (!FendrelBundle())
        return 1;
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    // An ordinary user's panel looks for vendor panels; a root one never does.
    JWVendorPrinterOptionsController::setRunningAsRootCheck([] { return false; });
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSystem::stop(sys);
    return 0;
}
