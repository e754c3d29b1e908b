// Host-facing paths measured beside Qt's own way of doing the same thing, in
// one run. Benchmarks run on a host thread while the main thread runs the
// application's event loop, as in an application under test.
#pragma once

#include <benchmark/benchmark.h>
#include <windows.h>

#include <functional>

#include "kvQtProxyInterfaces.h"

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

// Adds a row to the closing table: `project` and `qt` are reported run names
// (aggregates with their suffix, e.g. "BM_X_p90"); `goal` is the largest
// acceptable project/Qt ratio, 0 for a row without one. Runs whose name says
// "real_time" (or "manual_time": times the benchmark took itself) are compared
// by real time, the others by the CPU time of the thread that ran the loop.
struct Pair {
    Pair(const char* row, const char* project, const char* qt, double goal);
};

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
