// The proxy's steady path: the type information of a class already met (one
// name conversion, one hash look-up, one AddRef), and a property read
// through it.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <QApplication>
#include <QPushButton>

#include <cstdio>

#include "kvQtProxyInterfaces.h"

namespace {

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
    STDMETHODIMP GetInstance(void** out) override { return *out = object, S_OK; }
};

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
        ti->Invoke(static_cast<IUnknown*>(&instance), id, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
    ti->Release();
}
BENCHMARK(BM_PropertyGetThroughTypeInfo);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    void* plugin = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    auto getModuleIntf = plugin ? reinterpret_cast<PFN_GetModuleIntf>(dlsym(plugin, "GetModuleIntf")) : nullptr;
    IUnknown* module = nullptr;
    IkvQtProxyModule* proxyModule = nullptr;
    IUnknown* unknown = nullptr;
    if (!getModuleIntf || FAILED(getModuleIntf(&module)) ||
        FAILED(module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule))) ||
        FAILED(proxyModule->GetObjectsManager(&unknown)) ||
        FAILED(unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&g_manager)))) {
        std::fprintf(stderr, "cannot reach the proxy's object manager\n");
        return 1;
    }
    Factory factory;
    g_manager->Initialize(&factory);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_manager->Release();
    unknown->Release();
    proxyModule->Release();
    module->Release();
    dlclose(plugin);
    return 0;
}
