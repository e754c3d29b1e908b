// The window-thread executor beside Qt's blocking queued call.
#include "host_paths.h"

#include "Quellmar/WindowThreadExecutor.h"

#include <QMetaObject>
#include <QWidget>

namespace {

using host_paths::MainWindow;
using host_paths::OnGuiThread;

HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(MainWindow()->winId())); }

void Count(void* data) { ++*static_cast<int*>(data); }

// Host thread to GUI thread and back, the GUI thread in its event loop.
void BM_RoundTrip_Executor(benchmark::State& state)
{
    const HWND h = Window();
    int runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Quellmar::ExecuteInWindowThread(h, &Count, &runs));
    if (runs != int(state.iterations()))
        state.SkipWithError("a call did not run");
}
BENCHMARK(BM_RoundTrip_Executor)->UseRealTime();

void BM_RoundTrip_QtBlockingQueued(benchmark::State& state)
{
    int runs = 0;
    for (auto _ : state)
        QMetaObject::invokeMethod(MainWindow(), [&runs] { ++runs; }, Qt::BlockingQueuedConnection);
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_RoundTrip_QtBlockingQueued)->UseRealTime();

const host_paths::Pair roundTrip("host thread -> GUI thread round trip", "BM_RoundTrip_Executor/real_time",
                                 "BM_RoundTrip_QtBlockingQueued/real_time", 1.5);

// Two host threads calling at once share the GUI thread's hooks.
void BM_RoundTrip_ExecutorTwoCallers(benchmark::State& state)
{
    const HWND h = Window();
    int runs = 0;  // only the GUI thread touches it
    for (auto _ : state)
        benchmark::DoNotOptimize(Quellmar::ExecuteInWindowThread(h, &Count, &runs));
}
BENCHMARK(BM_RoundTrip_ExecutorTwoCallers)->Threads(2)->UseRealTime();

void BM_SameThreadCall(benchmark::State& state)
{
    OnGuiThread([&state] {
        const HWND h = Window();
        int runs = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(Quellmar::ExecuteInWindowThread(h, &Count, &runs));
    });
}
BENCHMARK(BM_SameThreadCall);

void BM_HookPassWithNothingQueued(benchmark::State& state)
{
    OnGuiThread([&state] {
        for (auto _ : state)
            benchmark::DoNotOptimize(Quellmar::ThreadHookProc(HC_ACTION, PM_REMOVE, 0));
    });
}
BENCHMARK(BM_HookPassWithNothingQueued);

}  // namespace
