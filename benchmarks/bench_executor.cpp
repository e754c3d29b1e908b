// Costs of the window-thread executor: a call on the window's own thread, a
// round trip from a host thread, and a hook pass with nothing queued.
#include "Quellmar/WindowThreadExecutor.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

QWidget* g_window = nullptr;
HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(g_window->winId())); }

void Count(void* data) { ++*static_cast<int*>(data); }

void BM_SameThreadCall(benchmark::State& state)
{
    const HWND h = Window();
    int runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Quellmar::ExecuteInWindowThread(h, &Count, &runs));
}
BENCHMARK(BM_SameThreadCall);

// The GUI thread (this one) pumps while one host thread makes a call per iteration.
void BM_HostThreadRoundTrip(benchmark::State& state)
{
    const HWND h = Window();
    std::atomic<int> requested{0}, completed{0};
    std::atomic<bool> stop{false};
    int runs = 0;
    std::thread host([&] {
        for (int done = 0;;) {
            while (requested.load() == done && !stop.load())
                std::this_thread::yield();
            if (stop)
                return;
            Quellmar::ExecuteInWindowThread(h, &Count, &runs);
            completed = ++done;
        }
    });
    int n = 0;
    for (auto _ : state) {
        requested = ++n;
        while (completed.load() != n)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    stop = true;
    host.join();
}
BENCHMARK(BM_HostThreadRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_HookPassWithNothingQueued(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Quellmar::ThreadHookProc(HC_ACTION, PM_REMOVE, 0));
}
BENCHMARK(BM_HookPassWithNothingQueued);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
