// How long the proxy plug-in takes to go once the host lets go of it, after a
// user has opened and closed a menu of the menu bar and the host has made
// type informations: the host's own unload with nothing held (the detach and
// unmapping inside dlclose), and the unload that a type information held past
// the host's dlclose defers to its release. Times are the iterations' own
// (manual time), on the GUI thread, as the host's unload runs there.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "kvQtProxyInterfaces.h"

namespace {

using Clock = std::chrono::steady_clock;

class Factory : public IHostWrapperFactory
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IHostWrapperFactory) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateWrapper(void*, int, BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch** out) override
    {
        *out = nullptr;
        return E_NOTIMPL;
    }
};
Factory g_factory;
QMainWindow* g_window = nullptr;

bool Unmapped()
{
    void* handle = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return true;
    dlclose(handle);
    return false;
}

// False when the plug-in is still mapped after 10 s: something keeps it.
bool WaitUnmapped()
{
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!Unmapped()) {
        if (Clock::now() >= end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A name looked up as a host does before a call: it makes the chains of
// the class's bases, which must not keep the plug-in either.
void LookUpName(ITypeInfo* ti)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"objectName")};
    MEMBERID id = -1;
    ti->GetIDsOfNames(names, 1, &id);
}

// The plug-in loaded and used: type informations made for the window's
// widgets and its menu, a name looked up on each; held is given the
// window's (the rest released).
void* LoadAndUse(ITypeInfo** held)
{
    void* handle = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
    IUnknown* module = nullptr;
    getModuleIntf(&module);
    IkvQtProxyModule* proxy = nullptr;
    module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxy));
    IUnknown* unknown = nullptr;
    proxy->GetObjectsManager(&unknown);
    IkvQtObjectsManager* manager = nullptr;
    unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&manager));
    manager->Initialize(&g_factory);
    std::vector<QObject*> objects{g_window->centralWidget(), g_window->menuBar(), g_window->findChild<QMenu*>()};
    for (QObject* o : objects) {
        ITypeInfo* ti = nullptr;
        manager->GetTypeInfo(o, &ti);
        if (!ti) continue;
        LookUpName(ti);
        ti->Release();
    }
    if (held && SUCCEEDED(manager->GetTypeInfo(g_window, held))) LookUpName(*held);
    manager->Release();
    unknown->Release();
    proxy->Release();
    module->Release();
    return handle;
}

// The host's dlclose with nothing held: the detach and the unmapping.
void BM_UnloadNothingHeld(benchmark::State& state)
{
    for (auto _ : state) {
        void* handle = LoadAndUse(nullptr);
        // The last type information's hand-over is over: this dlclose is the last.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = Clock::now();
        dlclose(handle);
        if (!WaitUnmapped()) {
            state.SkipWithError("the plug-in stayed mapped");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_UnloadNothingHeld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A type information held past the host's dlclose: from its release until the plug-in is gone.
void BM_UnloadDeferredToTheLastRelease(benchmark::State& state)
{
    for (auto _ : state) {
        ITypeInfo* held = nullptr;
        void* handle = LoadAndUse(&held);
        dlclose(handle);
        if (!held) {
            state.SkipWithError("no type information of the window");
            break;
        }
        const auto start = Clock::now();
        held->Release();
        if (!WaitUnmapped()) {
            state.SkipWithError("the plug-in stayed mapped after the last release");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_UnloadDeferredToTheLastRelease)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("Open");
    window.setCentralWidget(new QPushButton("push"));
    window.show();
    g_window = &window;
    QCoreApplication::processEvents();
    // A user opens a menu of the menu bar and closes it again.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      window.menuBar()->mapTo(&window, window.menuBar()->actionGeometry(file->menuAction()).center()));
    for (int i = 0; i < 20 && !file->isVisible(); ++i) QTest::qWait(10);
    if (!file->isVisible()) {
        fprintf(stderr, "the menu bar's menu did not open\n");
        return 1;
    }
    QTest::keyClick(file, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (file->isVisible()) {
        fprintf(stderr, "the menu bar's menu did not close\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
