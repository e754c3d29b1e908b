// The proxy's steady path: the type information of a class already met (one
// name conversion, one hash look-up, one AddRef), and a property read
// through it; a control helper's read on the GUI thread and from a host
// thread (through the executor), and the live-object test.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "kvQtControlHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace {

// The reference counts are constants, so no Release can delete the object: instances live on the
// stack, and their scope has to outlast every use the proxy makes of them.
template <class I>
class Fake : public I
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == __uuidof(I)) ? static_cast<I*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

class Factory : public Fake<IHostWrapperFactory>
{
public:
    STDMETHODIMP CreateWrapper(void*, int, BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch**) override
    {
        return E_NOTIMPL;
    }
};

class Instance : public Fake<IHostInstanceAccessor>
{
public:
    QObject* object = nullptr;
    // The pointer leaves as a QObject* turned into void*, so the receiver has to cast it back to
    // that very type. The object stays the caller's.
    STDMETHODIMP GetInstance(void** out) override { return *out = object, S_OK; }
};

// Set by main before the benchmarks run and released after them; the benchmarks only borrow it.
IkvQtObjectsManager* g_manager = nullptr;

void BM_GetTypeInfoOfKnownClass(benchmark::State& state)
{
    QPushButton button;
    ITypeInfo* ti = nullptr;
    g_manager->GetTypeInfo(&button, &ti);  // first meeting: builds the exposers
    ti->Release();
    for (auto _ : state) {
        g_manager->GetTypeInfo(&button, &ti);
        benchmark::DoNotOptimize(ti);
        // GetTypeInfo hands out a reference each time; giving it back inside the loop keeps the
        // count level and puts the Release into the measured time.
        ti->Release();
    }
}
BENCHMARK(BM_GetTypeInfoOfKnownClass);

void BM_PropertyGetThroughTypeInfo(benchmark::State& state)
{
    QPushButton button;
    ITypeInfo* ti = nullptr;
    g_manager->GetTypeInfo(&button, &ti);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"width")};
    MEMBERID id = -1;
    ti->GetIDsOfNames(names, 1, &id);
    Instance instance;
    instance.object = &button;
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        // The width is an int, so the result owns nothing and the same VARIANT serves each
        // iteration without a VariantClear.
        ti->Invoke(static_cast<IUnknown*>(&instance), id, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
    ti->Release();
}
BENCHMARK(BM_PropertyGetThroughTypeInfo);

IkvQtLineEditHelper* LineEdits()
{
    // Queried once, at the first call, and kept. main gives the reference back, after which the
    // cached pointer must not be used.
    static IkvQtLineEditHelper* helper = [] {
        IkvQtLineEditHelper* p = nullptr;
        g_manager->QueryInterface(IID_IkvQtLineEditHelper, reinterpret_cast<void**>(&p));
        return p;
    }();
    return helper;
}

void ReadText(QLineEdit* edit)
{
    BSTR text = nullptr;
    LineEdits()->GetText(edit, &text);
    SysFreeString(text);
}

void BM_HelperReadOnGuiThread(benchmark::State& state)
{
    QWidget top;
    auto* edit = new QLineEdit("text", &top);
    top.show();
    for (auto _ : state) ReadText(edit);
}
BENCHMARK(BM_HelperReadOnGuiThread);

// 100 reads from a host thread while the GUI thread runs its events; the
// time is per read.
void BM_HelperReadFromHostThread(benchmark::State& state)
{
    QWidget top;
    auto* edit = new QLineEdit("text", &top);
    top.show();
    QCoreApplication::processEvents();
    constexpr int kReads = 100;
    for (auto _ : state) {
        // Set by the host thread as its last act. The GUI thread has to process events until then:
        // joining straight away would block the thread the reads wait for.
        std::atomic<bool> done{false};
        const auto start = std::chrono::steady_clock::now();
        std::thread host([&] {
            for (int i = 0; i < kReads; ++i) ReadText(edit);
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
        host.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The thread's start and join are part of elapsed and spread over the reads: 2 ms for the
        // 100 reads are reported as 20 us each.
        state.SetIterationTime(elapsed.count() / kReads);
    }
}
BENCHMARK(BM_HelperReadFromHostThread)->UseManualTime();

void BM_IsQObjectOfLiveWidget(benchmark::State& state)
{
    QPushButton button;
    IkvQtObjectsHelper* objects = nullptr;
    g_manager->QueryInterface(IID_IkvQtObjectsHelper, reinterpret_cast<void**>(&objects));
    for (auto _ : state) benchmark::DoNotOptimize(objects->IsQObject(&button));
    objects->Release();
}
BENCHMARK(BM_IsQObjectOfLiveWidget);

}  // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so this has to come first; a
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    void* plugin = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    auto getModuleIntf = plugin ? reinterpret_cast<PFN_GetModuleIntf>(dlsym(plugin, "GetModuleIntf")) : nullptr;
    IUnknown* module = nullptr;
    IkvQtProxyModule* proxyModule = nullptr;
    IUnknown* unknown = nullptr;
    // The chain stops at the first failure, so each call goes through a pointer that the call
    // before it has filled in.
    if (!getModuleIntf || FAILED(getModuleIntf(&module)) ||
        FAILED(module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule))) ||
        FAILED(proxyModule->GetObjectsManager(&unknown)) ||
        FAILED(unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&g_manager)))) {
        std::fprintf(stderr, "cannot reach the proxy's object manager\n");
        return 1;
    }
    // Lives in main's scope, so it is still there at the manager's last Release below.
    Factory factory;
    g_manager->Initialize(&factory);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (LineEdits()) LineEdits()->Release();
    g_manager->Release();
    unknown->Release();
    proxyModule->Release();
    module->Release();
    // Comes last because the code of the released objects lives in the plugin: a Release after the
    // unloading could jump into unmapped memory.
    dlclose(plugin);
    return 0;
}
