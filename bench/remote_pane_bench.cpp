// Remote panes against their in-process form: one value-read round trip to the service, and the
// time to show the same sample bundle's panel remotely (read, size, mirror, attach) and in
// process (read, attach), warm and with the service started from nothing.
#include "../tests/extensions/RemotePaneFixture.h"

#include "extensions/JWGeneralPDEPlugin.h"
#include "extensions/JWPDEPlugInLoader.h"
#include "extensions/JWPDEPluginCallback.h"
#include "extensions/JWRemotePDE.h"
#include "extensions/JWRemotePDEHostViewController.h"
#include "extensions/JWRemotePDEProtocol.h"
#include "platform/hx/HXBundle.h"
#include "support/PrintSystem.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using fendrel::test::PrintSystem;

namespace {
// Points at an object on main's stack and is non-null only while RunSpecifiedBenchmarks runs; the
// benchmarks dereference it unchecked, so none may run outside that window.
RemotePaneFixture *fixture = nullptr;
QString bundlePath;

// One connection to the service with its first panel. The host comes from a member initialiser, so
// it exists before the constructor body uses it. If activation returns an empty list, pde stays
// null, and each user must test it before the first call.
struct Remote {
    std::shared_ptr<JWRemotePDEHost> host = JWRemotePDEHost::initWithPrintInfo(fixture->info);
    std::shared_ptr<JWRemotePDE> pde;
    QWidget parent;
    Remote()
    {
        host->loadRemotePDEHost(JWRemotePDEProtocol::ServiceBundleIdentifier);
        auto list = host->activatePlugin(bundlePath, QStringLiteral("fendrel_mono"), &parent);
        if (!list.empty())
            pde = list.front();
    }
};

void BM_RemoteValueReadRoundTrip(benchmark::State &state)
{
    Remote r;
    if (!r.pde) {
        state.SkipWithError("no remote panel");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(r.pde->readValuesFromPrintSettings());
}
// Wall time, because the work is done in another process: this thread's processor time would leave
// out the wait for the answer.
BENCHMARK(BM_RemoteValueReadRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ShowRemotePane(benchmark::State &state)
{
    Remote r;
    if (!r.pde) {
        state.SkipWithError("no remote panel");
        return;
    }
    for (auto _ : state) {
        r.pde->readValuesFromPrintSettings();
        r.pde->show();
        // Kept inside the timed part so that events already queued by showing count towards its
        // cost.
        QCoreApplication::processEvents(); // DidShow
        // Hiding and its events are untimed, yet needed: without them the next pass would show a
        // panel that is already visible.
        state.PauseTiming();
        r.pde->hide(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowRemotePane)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From no service at all: start it, connect, load the bundle, read and show.
void BM_ShowRemotePaneFromColdService(benchmark::State &state)
{
    for (auto _ : state) {
        // Built inside the loop, so connecting and loading are timed on each pass, unlike in the
        // warm benchmark above.
        Remote r;
        if (!r.pde) {
            state.SkipWithError("no remote panel");
            return;
        }
        r.pde->readValuesFromPrintSettings();
        r.pde->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The panel goes before its host, with the clock stopped, so the next pass begins with
        // neither held from this one.
        r.pde.reset();
        r.host.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowRemotePaneFromColdService)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ShowInProcessPane(benchmark::State &state)
{
    HXBundle *bundle = JWPDEPlugInLoader::bundleAtPath(bundlePath, JWRemotePDEHost::printerPlugInFolders());
    auto plugIn = bundle ? JWPDEPlugInLoader::createPDEPlugInWithBundle(bundle) : nullptr;
    auto callback = JWPDEPluginCallback::initWithPrintInfo(fixture->info);
    auto panels = plugIn ? plugIn->JWPDEPanelsForType(QStringLiteral(kJWPDEPrintPanelType), callback.get())
                         : std::vector<std::shared_ptr<JWPDEPanel>>{};
    // One test covers each earlier failure: a null bundle gives a null plug-in, which gives an
    // empty list.
    if (panels.empty()) {
        state.SkipWithError("no in-process panel");
        return;
    }
    QWidget parent;
    // Wrapped once before the loop, so loading the bundle stays out of the figure, as in the warm
    // remote case.
    auto wrapper = JWGeneralPDEPlugin::initPlugin(panels.front(), &parent, bundle, callback);
    for (auto _ : state) {
        wrapper->readValuesFromPrintSettings();
        wrapper->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        wrapper->hide(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowInProcessPane)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    fendrel::test::ensureApp();
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/fendrel-bench-XXXXXX"));
    // QTemporaryDir creates a folder only its owner can enter; this lets other accounts read and
    // enter it, but not write.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QString error;
    // An invalid folder short-circuits the start, so the message then ends with an empty error
    // text.
    if (!dir.isValid() || !PrintSystem::start(dir.path() + QStringLiteral("/sys"), 0, &error)) {
        std::fprintf(stderr, "remote_pane_bench: cannot start the printing system: %s\n", qPrintable(error));
        return 1;
    }
    {
        // The inner scope destroys the fixture before the printing system it was set up under is
        // stopped.
        RemotePaneFixture fx;
        fixture = &fx;
        bundlePath = fx.addSample(QStringLiteral("SampleOptions"));
        benchmark::RunSpecifiedBenchmarks();
        fixture = nullptr;
    }
    benchmark::Shutdown();
    PrintSystem::stop(dir.path() + QStringLiteral("/sys"));
    return 0;
}
