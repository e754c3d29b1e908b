// Host-facing paths measured beside Qt's own way of doing the same thing, in
// one run. Benchmarks run on a host thread while the main thread runs the
// application's event loop, as in an application under test.
#pragma once

#include <benchmark/benchmark.h>
#include <windows.h>

#include <QMetaObject>

#include <chrono>
#include <functional>

#include "kvQtProxyInterfaces.h"

class QCoreApplication;
class QObject;
class QWidget;
struct IkvQtObjectsManager;

namespace host_paths {

// The application's main window (made on the GUI thread before any benchmark).
QWidget* MainWindow();

// The proxy plug-in's object manager, initialised with the benchmark's
// factory (loaded on first use, kept for the run).
IkvQtObjectsManager* ProxyManager();

// Runs `work` on the GUI thread and returns when it is done.
void OnGuiThread(const std::function<void()>& work);

// Qt's way from a host thread: the step on the GUI thread through one
// blocking queued call.
template <class Step>
void QtCall(QObject* target, Step step)
{
    QMetaObject::invokeMethod(target, step, Qt::BlockingQueuedConnection);
}

// Runs the specified benchmarks on a host thread while this (the GUI) thread
// runs the application's event loop, as in an application under test;
// returns once they are done and the loop has stopped.
void RunOnAHostThread(QCoreApplication& app, benchmark::BenchmarkReporter* reporter);

// Adds a row to the closing table: `project` and `qt` are reported run names
// (aggregates with their suffix, e.g. "BM_X_p90"); `goal` is the largest
// acceptable project/Qt ratio, 0 for a row without one. Runs whose name says
// "real_time" (or "manual_time": times the benchmark took itself) are compared
// by real time, the others by the CPU time of the thread that ran the loop.
// With `projectLess` and `qtLess`, each side is the time beyond that run's
// (a share: what is left once a cost both sides pay is taken away).
struct Pair {
    Pair(const char* row, const char* project, const char* qt, double goal, const char* projectLess = nullptr,
         const char* qtLess = nullptr);
};

// Runs project(i) and qt(i) in turn for i in [0, steps) each iteration, each
// timed on its own and the first of the two alternating: on a loaded machine
// both ways then meet the same moments, which two runs one after the other
// do not. Counters "project" and "qt" are ns per iteration; a pair names
// them "<run>#project" and "<run>#qt". Either returning false fails the run.
template <class Project, class Qt>
void InTurn(benchmark::State& state, int steps, Project project, Qt qt)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration projectTime{}, qtTime{};
    bool ok = true;
    unsigned turn = 0;
    auto timed = [&ok](Clock::duration& total, auto&& step, int i) {
        const Clock::time_point start = Clock::now();
        ok = step(i) && ok;
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        for (int i = 0; i < steps; ++i) {
            if (++turn % 2) {
                timed(projectTime, project, i);
                timed(qtTime, qt, i);
            } else {
                timed(qtTime, qt, i);
                timed(projectTime, project, i);
            }
        }
    }
    if (!ok) state.SkipWithError("a step failed");
    using std::chrono::duration;
    state.counters["project"] = benchmark::Counter(duration<double, std::nano>(projectTime).count(),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["qt"] =
        benchmark::Counter(duration<double, std::nano>(qtTime).count(), benchmark::Counter::kAvgIterations);
}

// Adds a row to the closing table of absolute goals: run `project` (a
// reported run name, compared as for Pair) must take at most `ns`.
struct Limit {
    Limit(const char* row, const char* project, double ns);
};

// A host object of the benchmark's own, which lives as long as the run.
template <class I>
class Fake : public I {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == __uuidof(I)) ? static_cast<I*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// The host's instance object of one QObject, as a type information's Invoke takes it.
class Instance : public Fake<IHostInstanceAccessor> {
public:
    explicit Instance(QObject* o) : object(o) {}
    QObject* object;
    STDMETHODIMP GetInstance(void** out) override { return *out = object, S_OK; }
};

}  // namespace host_paths
