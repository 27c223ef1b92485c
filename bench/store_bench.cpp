// The time a caller (the panel's main thread) spends in a store call while two other processes
// write the same files and a third takes and releases their locks: the longest single update or
// read of the preferences store and of the user defaults, which must stay under 5 ms. The other
// processes are this program, started again; everything lives in a temporary folder.
#include "platform/hx/HXFileStore.h"
#include "platform/hx/HXUserDefaults.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const char *const kRole = "FENDREL_STORE_BENCH_ROLE";
// Keys each process keeps changing: a few hundred in all, the size of a well-used preferences file.
constexpr int kKeys = 100;

QString prefsPath()
{
    return JWStore::userConfigPath(kRXBPreferencesStoreName);
}

QString defaultsPath()
{
    return JWStore::userConfigPath(QStringLiteral("defaults/com.zelto.bench.json"));
}

// A peer: writes keys of its own into both stores for ever, or takes and releases their locks.
[[noreturn]] void runPeer(const QByteArray &role)
{
    if (role == "holder") {
        const QStringList locks{prefsPath() + QStringLiteral(".lock"), defaultsPath() + QStringLiteral(".lock")};
        QDir().mkpath(QFileInfo(defaultsPath()).absolutePath());
        for (;;) {
            for (const QString &path : locks) {
                QLockFile lock(path);
                if (HXFileStore::tryLockOnce(lock, path)) {
                    QThread::msleep(QRandomGenerator::global()->bounded(1, 30));
                    lock.unlock();
                }
                QThread::msleep(QRandomGenerator::global()->bounded(0, 10));
            }
        }
    }
    HXUserDefaults defaults(defaultsPath());
    const QString prefix = QString::number(::getpid());
    for (int i = 0;; ++i) {
        const QString key = QStringLiteral("peer%1.%2").arg(prefix).arg(i % kKeys);
        RXBSetPrintingPref(key, i);
        defaults.setInteger(i, key);
        if (i % 50 == 0)
            defaults.synchronize();
        QThread::usleep(200);
    }
}

struct Peers {
    QTemporaryDir home;
    std::vector<std::unique_ptr<QProcess>> processes;
    Peers()
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        for (const char *role : {"writer", "writer", "holder"}) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kRole), QString::fromLatin1(role));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), {});
            p->waitForStarted(10000);
            processes.push_back(std::move(p));
        }
        QThread::msleep(300); // the peers are under way
    }
    ~Peers()
    {
        for (auto &p : processes) {
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished(10000);
        }
    }
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This thread's processor time: beside the wall time it tells the store's own work from the
// time a loaded machine keeps the thread waiting for a processor.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One update and one read of each store per iteration, the way the panel saves and reads a
// setting; the counters give the longest single call.
void BM_StoreCallsOnTheMainThread(benchmark::State &state)
{
    Peers peers;
    HXUserDefaults defaults(defaultsPath());
    // Opening the stores (folders made, leftovers swept, first read) is timed on its own.
    auto opened = Clock::now();
    RXBSetPrintingPref(QStringLiteral("main.open"), 1);
    defaults.setInteger(1, QStringLiteral("main.open"));
    benchmark::DoNotOptimize(RXBCopyNumberPrintingPref(QStringLiteral("main.open")));
    state.counters["open_ms"] = msSince(opened);
    double longestUpdate = 0, longestRead = 0, longestCpu = 0;
    std::vector<double> calls;
    calls.reserve(size_t(state.max_iterations) * 2);
    int i = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("main.%1").arg(i++ % 2000);
        auto t = Clock::now();
        double cpu = threadCpuMs();
        RXBSetPrintingPref(key, i);
        defaults.setInteger(i, key);
        calls.push_back(msSince(t));
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        longestUpdate = std::max(longestUpdate, calls.back());
        t = Clock::now();
        cpu = threadCpuMs();
        benchmark::DoNotOptimize(RXBCopyNumberPrintingPref(key));
        benchmark::DoNotOptimize(defaults.integerForKey(key));
        calls.push_back(msSince(t));
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        longestRead = std::max(longestRead, calls.back());
        // About a panel's pace of changes, so the peers' writes change the file in between.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    state.counters["longest_update_ms"] = longestUpdate;
    state.counters["longest_read_ms"] = longestRead;
    state.counters["longest_ms"] = std::max(longestUpdate, longestRead);
    std::sort(calls.begin(), calls.end());
    state.counters["p99_ms"] = calls.empty() ? 0 : calls[calls.size() * 99 / 100];
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["target_ms"] = 5;
    JWStore::flush(10000);
}
BENCHMARK(BM_StoreCallsOnTheMainThread)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const QByteArray role = qgetenv(kRole);
    if (!role.isEmpty())
        runPeer(role);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
