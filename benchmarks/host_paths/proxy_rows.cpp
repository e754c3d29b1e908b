// The proxy's type information beside Qt's meta-object system: a property
// read, the first type information of a class, and name look-ups by depth.
#include "host_paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvQtControlHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace {

using host_paths::OnGuiThread;

using host_paths::Fake;
using host_paths::Instance;

// The host's wrapper of a value result (a QString property is one): the
// cheapest a host can do, one shared object; the value it is given is freed.
class Wrapper : public Fake<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// A host resolves a type name to what it wraps values of that type with once,
// and keeps the answer: here, the meta-type that frees the value. A member
// hands the same kept name on every call, so its address is compared first.
class Factory : public Fake<IHostWrapperFactory> {
public:
    Wrapper wrapper;
    STDMETHODIMP CreateWrapper(void* value, int, BSTR typeName, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        struct Known {
            const char16_t* seen = nullptr;
            std::u16string name;
            std::optional<QMetaType> type;
        };
        thread_local Known known;
        if (typeName != known.seen) {
            const std::u16string_view name(typeName, SysStringLen(typeName));
            if (name != known.name) {
                known.name = name;
                known.type.emplace(
                    QMetaType::type(QString::fromUtf16(name.data(), int(name.size())).toLatin1().constData()));
            }
            known.seen = typeName;
        }
        known.type->destroy(value);
        *out = &wrapper;
        return S_OK;
    }
};

Factory g_factory;

// The object manager of a freshly loaded copy of the plug-in: a module keeps
// its exposers for its lifetime and stays mapped, so every "first" needs a
// module of its own. Copies are unlinked once loaded.
IkvQtObjectsManager* LoadManager(bool freshCopy)
{
    static int copies = 0;
    std::string path = KVQT_PROXY_PLUGIN;
    if (freshCopy) {
        const auto copy = std::filesystem::temp_directory_path() /
                          ("kvqt_proxy_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++copies) + ".so");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        path = copy.string();
    }
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (freshCopy)
        std::filesystem::remove(path);
    auto getModuleIntf = plugin ? reinterpret_cast<PFN_GetModuleIntf>(dlsym(plugin, "GetModuleIntf")) : nullptr;
    IUnknown* module = nullptr;
    IkvQtProxyModule* proxyModule = nullptr;
    IUnknown* unknown = nullptr;
    IkvQtObjectsManager* manager = nullptr;
    if (!getModuleIntf || FAILED(getModuleIntf(&module)) ||
        FAILED(module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule))) ||
        FAILED(proxyModule->GetObjectsManager(&unknown)) ||
        FAILED(unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&manager))) ||
        FAILED(manager->Initialize(&g_factory))) {
        std::fprintf(stderr, "cannot reach the proxy's object manager\n");
        std::abort();
    }
    unknown->Release();
    proxyModule->Release();
    module->Release();
    return manager;  // kept: the module stays loaded
}

IkvQtObjectsManager* Manager()
{
    static IkvQtObjectsManager* manager = LoadManager(false);
    return manager;
}

}  // namespace

IkvQtObjectsManager* host_paths::ProxyManager() { return Manager(); }

namespace {

MEMBERID IdOf(ITypeInfo* typeInfo, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = -1;
    typeInfo->GetIDsOfNames(names, 1, &id);
    return id;
}

// ---------------------------------------------------------------- steady path

// The type information of a class already met: one name conversion, one
// hash look-up, one AddRef.
void BM_GetTypeInfoOfKnownClass(benchmark::State& state)
{
    OnGuiThread([&state] {
        QPushButton button;
        ITypeInfo* typeInfo = nullptr;
        Manager()->GetTypeInfo(&button, &typeInfo);  // first meeting: builds the exposers
        typeInfo->Release();
        for (auto _ : state) {
            Manager()->GetTypeInfo(&button, &typeInfo);
            benchmark::DoNotOptimize(typeInfo);
            typeInfo->Release();
        }
    });
}
BENCHMARK(BM_GetTypeInfoOfKnownClass);

// ---------------------------------------------------------------- property read

// A get of one property of a QPushButton through its type information, the
// result cleared each time.
void PropertyRead(benchmark::State& state, const char16_t* name)
{
    OnGuiThread([&state, name] {
        QPushButton button(QStringLiteral("Apply"));
        ITypeInfo* typeInfo = nullptr;
        Manager()->GetTypeInfo(&button, &typeInfo);
        const MEMBERID id = IdOf(typeInfo, name);
        Instance instance(&button);
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = S_OK;
        for (auto _ : state) {
            hr = typeInfo->Invoke(static_cast<IUnknown*>(&instance), id, DISPATCH_PROPERTYGET, &none, &result,
                                  nullptr, nullptr);
            VariantClear(&result);
        }
        typeInfo->Release();
        if (FAILED(hr))
            state.SkipWithError("the read failed");
    });
}
// A plain value of QWidget, and a text, which the host receives wrapped.
void BM_PropertyGetThroughTypeInfo(benchmark::State& state) { PropertyRead(state, u"width"); }
void BM_PropertyRead_Proxy(benchmark::State& state) { PropertyRead(state, u"text"); }
BENCHMARK(BM_PropertyGetThroughTypeInfo);
BENCHMARK(BM_PropertyRead_Proxy);

void BM_PropertyRead_QtMetaProperty(benchmark::State& state)
{
    OnGuiThread([&state] {
        QPushButton button(QStringLiteral("Apply"));
        const QMetaObject* meta = button.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty("text"));
        for (auto _ : state)
            benchmark::DoNotOptimize(property.read(&button));
    });
}
BENCHMARK(BM_PropertyRead_QtMetaProperty);

const host_paths::Pair propertyRead("property read (text of a QPushButton)", "BM_PropertyRead_Proxy",
                                    "BM_PropertyRead_QtMetaProperty", 2.0);

// ---------------------------------------------------------------- first type information

double Percentile90(const std::vector<double>& v)
{
    std::vector<double> sorted(v);
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
}

// One repetition: a fresh module, then its first type information of QWidget
// and a first name look-up (which builds the tables).
void BM_FirstTypeInfo_Proxy(benchmark::State& state)
{
    OnGuiThread([&state] {
        QWidget widget;
        for (auto _ : state) {
            state.PauseTiming();
            IkvQtObjectsManager* manager = LoadManager(true);
            QCoreApplication::processEvents();  // the module's own start-up work
            state.ResumeTiming();
            ITypeInfo* typeInfo = nullptr;
            manager->GetTypeInfo(&widget, &typeInfo);
            benchmark::DoNotOptimize(IdOf(typeInfo, u"objectName"));
            typeInfo->Release();
        }
    });
}
// A first use happens once per process: one iteration per repetition.
void AsFirstUse(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->Repetitions(40)->ComputeStatistics("p90", Percentile90)->ReportAggregatesOnly();
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_FirstTypeInfo_Proxy)->Apply(AsFirstUse);

// What any description of QWidget has to read: every method with its
// parameters and every property with its type, through the superclasses.
void BM_FirstTypeInfo_QtMetaObjectWalk(benchmark::State& state)
{
    OnGuiThread([&state] {
        for (auto _ : state) {
            const QMetaObject* meta = &QWidget::staticMetaObject;
            size_t bytes = 0;
            for (const QMetaObject* m = meta; m; m = m->superClass()) {
                for (int i = m->methodOffset(); i < m->methodCount(); ++i) {
                    const QMetaMethod method = m->method(i);
                    bytes += method.methodSignature().size() + std::strlen(method.typeName());
                    for (const QByteArray& name : method.parameterNames())
                        bytes += name.size();
                    for (const QByteArray& type : method.parameterTypes())
                        bytes += type.size();
                }
                for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
                    const QMetaProperty property = m->property(i);
                    bytes += std::strlen(property.name()) + std::strlen(property.typeName());
                }
            }
            benchmark::DoNotOptimize(bytes);
        }
    });
}
BENCHMARK(BM_FirstTypeInfo_QtMetaObjectWalk)->Apply(AsFirstUse);

const host_paths::Pair firstTypeInfo("first type information of QWidget (p90)",
                                     "BM_FirstTypeInfo_Proxy/iterations:1/repeats:40_p90",
                                     "BM_FirstTypeInfo_QtMetaObjectWalk/iterations:1/repeats:40_p90", 25.0);
const host_paths::Limit firstTypeInfoLimit("first type information of QWidget (p90)",
                                           "BM_FirstTypeInfo_Proxy/iterations:1/repeats:40_p90", 300000);

// ---------------------------------------------------------------- name look-up by depth

// A member of the class itself, and one of QObject three levels up.
void NameLookup(benchmark::State& state, const char16_t* name)
{
    OnGuiThread([&state, name] {
        QPushButton button;
        ITypeInfo* typeInfo = nullptr;
        Manager()->GetTypeInfo(&button, &typeInfo);
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        MEMBERID id = -1;
        for (auto _ : state)
            benchmark::DoNotOptimize(typeInfo->GetIDsOfNames(names, 1, &id));
        if (id == -1)
            state.SkipWithError("name not found");
        typeInfo->Release();
    });
}
void BM_NameLookup_ProxyOwnClass(benchmark::State& state) { NameLookup(state, u"autoDefault"); }
void BM_NameLookup_ProxyFromQObject(benchmark::State& state) { NameLookup(state, u"objectName"); }
BENCHMARK(BM_NameLookup_ProxyOwnClass);
BENCHMARK(BM_NameLookup_ProxyFromQObject);

void BM_NameLookup_QtIndexOfProperty(benchmark::State& state)
{
    const QMetaObject* meta = &QPushButton::staticMetaObject;
    for (auto _ : state)
        benchmark::DoNotOptimize(meta->indexOfProperty("objectName"));
}
BENCHMARK(BM_NameLookup_QtIndexOfProperty);

const host_paths::Pair deepLookup("name look-up, QObject's member on a QPushButton vs its own",
                                  "BM_NameLookup_ProxyFromQObject", "BM_NameLookup_ProxyOwnClass", 1.5);

}  // namespace

// ------------------------------------------------------------ control helpers

namespace {

// A line edit on the GUI thread, made once.
QLineEdit* Edit()
{
    static QLineEdit* edit = [] {
        QLineEdit* made = nullptr;
        OnGuiThread([&made] {
            made = new QLineEdit("text", host_paths::MainWindow());
            made->show();
        });
        return made;
    }();
    return edit;
}

// A helper read from the host thread: checks, one trip to the GUI thread, the
// liveness check there, the read.
void BM_HelperRead_Proxy(benchmark::State& state)
{
    IkvQtLineEditHelper* helper = nullptr;
    Manager()->QueryInterface(IID_IkvQtLineEditHelper, reinterpret_cast<void**>(&helper));
    QLineEdit* edit = Edit();
    for (auto _ : state) {
        BSTR text = nullptr;
        helper->GetText(edit, &text);
        SysFreeString(text);
    }
    helper->Release();
}
BENCHMARK(BM_HelperRead_Proxy)->UseRealTime();

void BM_HelperRead_QtBlockingQueued(benchmark::State& state)
{
    QLineEdit* edit = Edit();
    for (auto _ : state) {
        QString text;
        QMetaObject::invokeMethod(edit, [&] { text = edit->text(); }, Qt::BlockingQueuedConnection);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_HelperRead_QtBlockingQueued)->UseRealTime();

const host_paths::Pair helperRead("line-edit text read by the helper from a host thread",
                                  "BM_HelperRead_Proxy/real_time", "BM_HelperRead_QtBlockingQueued/real_time", 1.5);

}  // namespace
