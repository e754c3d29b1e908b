// The window-thread executor beside Qt's blocking queued call.
#include "host_paths.h"

#include "Quellmar/WindowThreadExecutor.h"

#include <QMetaObject>
#include <QWidget>

#include <string>

namespace {

using host_paths::MainWindow;
using host_paths::OnGuiThread;

HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(MainWindow()->winId())); }

void Count(void* data) { ++*static_cast<int*>(data); }

// Host thread to GUI thread and back, the GUI thread in its event loop:
// the executor's call and Qt's blocking queued call in turn.
void BM_RoundTrip_InTurn(benchmark::State& state)
{
    const HWND h = Window();
    int runs = 0, qtRuns = 0;
    host_paths::InTurn(
        state, 1, [&](int) { return Quellmar::ExecuteInWindowThread(h, &Count, &runs) != 0; },
        [&](int) {
            return QMetaObject::invokeMethod(MainWindow(), [&qtRuns] { ++qtRuns; }, Qt::BlockingQueuedConnection);
        });
    if (runs != int(state.iterations()) || qtRuns != runs)
        state.SkipWithError("a call did not run");
}
// Read at load as well: a longer run evens out the scheduler.
BENCHMARK(BM_RoundTrip_InTurn)->UseRealTime()->MinTime(2);

const host_paths::Pair roundTrip("host thread -> GUI thread round trip",
                                 "BM_RoundTrip_InTurn/min_time:2.000/real_time#project",
                                 "BM_RoundTrip_InTurn/min_time:2.000/real_time#qt", 1.2);

// Several host threads calling at once: the time is the wall time per call
// of all callers together (the inverse of the total rate), so a row no
// slower than one caller's means the GUI thread serves them no slower.
// Where the callers and the GUI thread run on different processors, every
// wake-up crosses processors; on a loaded virtual machine that, not the
// hand-over, sets the time per call, for Qt's blocking call alike. Under
// `taskset -c N` the rows show the hand-over's own cost.
void BM_RoundTrip_ExecutorCallers(benchmark::State& state)
{
    const HWND h = Window();
    int runs = 0;  // this caller's; only the GUI thread touches it
    for (auto _ : state)
        benchmark::DoNotOptimize(Quellmar::ExecuteInWindowThread(h, &Count, &runs));
    if (runs != int(state.iterations()))
        state.SkipWithError("a call did not run");
}
BENCHMARK(BM_RoundTrip_ExecutorCallers)->ThreadRange(1, 8)->UseRealTime();

void BM_RoundTrip_QtBlockingQueuedCallers(benchmark::State& state)
{
    int runs = 0;
    for (auto _ : state)
        QMetaObject::invokeMethod(MainWindow(), [&runs] { ++runs; }, Qt::BlockingQueuedConnection);
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_RoundTrip_QtBlockingQueuedCallers)->ThreadRange(1, 8)->UseRealTime();

const bool callerPairs = [] {
    const std::string one = "BM_RoundTrip_ExecutorCallers/real_time/threads:1";
    for (const std::string n : {"2", "4", "8"}) {
        const std::string many = "BM_RoundTrip_ExecutorCallers/real_time/threads:" + n;
        host_paths::Pair(("round trip per call, " + n + " callers / 1 caller").c_str(), many.c_str(), one.c_str(), 1.0);
        host_paths::Pair(("round trip per call, " + n + " callers / Qt's").c_str(), many.c_str(),
                         ("BM_RoundTrip_QtBlockingQueuedCallers/real_time/threads:" + n).c_str(), 0);
    }
    return true;
}();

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
