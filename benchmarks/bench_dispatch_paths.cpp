// The script-facing paths of the wrappers plug-in and the stand-in services
// under them, each run beside its Qt or plain counterpart; the ratios of
// each pair are printed after the run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>

#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtCore/QStringListModel>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "WrappersInterfaces.h"

namespace {

using PFN_GetModuleIntf = HRESULT (*)(IUnknown**);

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

IWrappersManager* Manager()
{
    static IWrappersManager* manager = [] {
        void* handle = dlopen(KVQT_WRAPPERS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::abort();
        }
        auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
        CComPtr<IUnknown> module;
        getModuleIntf(&module);
        CComPtr<IWrappersModule> wrappers;
        module->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&wrappers));
        CComPtr<IUnknown> unknown;
        wrappers->CreateWrappersManager(&unknown);
        IWrappersManager* m = nullptr;
        unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&m));
        return m;
    }();
    return manager;
}

DISPID IdOf(IDispatch* d, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

// ---- a scalar member through the whole path, against Qt's call by name

void BM_WrapperQStringSize(benchmark::State& state)
{
    QString text("abcdef");
    CComPtr<IDispatch> s;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    const DISPID id = IdOf(s, u"QString_size");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        s->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.intVal);
    }
}
BENCHMARK(BM_WrapperQStringSize);

// QAbstractItemModel::rowCount is a Q_INVOKABLE returning int.
void BM_QtInvokeMethodRowCount(benchmark::State& state)
{
    QStringListModel model(QStringList{"a", "b"});
    for (auto _ : state) {
        int n = 0;
        QMetaObject::invokeMethod(&model, "rowCount", Qt::DirectConnection, Q_RETURN_ARG(int, n));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QtInvokeMethodRowCount);

// An object argument: a second exposer handed to the member.
void BM_WrapperQStringCompare(benchmark::State& state)
{
    QString text("abc"), tail("d");
    CComPtr<IDispatch> s, t;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    Manager()->CreateWrapperByTypeName(u"QString", &tail, &t);
    const DISPID id = IdOf(s, u"QString_compare_6");
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    arg.pdispVal = t;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        s->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.intVal);
    }
}
BENCHMARK(BM_WrapperQStringCompare);

// A value result: a heap copy handed back as a new exposer.
void BM_WrapperQStringToUpper(benchmark::State& state)
{
    QString text("abcdef");
    CComPtr<IDispatch> s;
    Manager()->CreateWrapperByTypeName(u"QString", &text, &s);
    const DISPID id = IdOf(s, u"QString_toUpper");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        s->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        CComPtr<IkvInstanceProxy> proxy;
        result.pdispVal->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy));
        void* copy = nullptr;
        proxy->GetInstance(&copy);
        proxy.Release();
        VariantClear(&result);
        delete static_cast<QString*>(copy);  // the copy is the script's
    }
}
BENCHMARK(BM_WrapperQStringToUpper);

// ---- name lookup on a deep class

// The exposer's lookup of a member of its deepest level, and of its root level.
void BM_ExposerNameLookup(benchmark::State& state)
{
    CComPtr<IDispatch> exposer;
    Manager()->CreateWrapperByTypeName(u"QListWidget", nullptr, &exposer);
    UINT levels = 0;
    exposer->GetTypeInfoCount(&levels);
    const char16_t* name = state.range(0) ? u"QListWidget_count" : u"QWidget_isVisible";
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    state.SetLabel(std::to_string(levels) + " levels");
    for (auto _ : state) {
        DISPID id;
        benchmark::DoNotOptimize(exposer->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    }
}
BENCHMARK(BM_ExposerNameLookup)->Arg(1)->Arg(0);

// The same name asked of its own level's type information.
void BM_OwnClassNameLookup(benchmark::State& state)
{
    CComPtr<IDispatch> exposer;
    Manager()->CreateWrapperByTypeName(u"QListWidget", nullptr, &exposer);
    UINT levels = 0;
    exposer->GetTypeInfoCount(&levels);
    CComPtr<ITypeInfo> own;
    exposer->GetTypeInfo(levels - 1, 0, &own);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"QListWidget_count")};
    for (auto _ : state) {
        MEMBERID id;
        benchmark::DoNotOptimize(own->GetIDsOfNames(names, 1, &id));
    }
}
BENCHMARK(BM_OwnClassNameLookup);

// ---- the type library

// The plug-in loads its library from its own file while it is loaded.
std::u16string PluginPath()
{
    Manager();
    return Wide(KVQT_WRAPPERS_PLUGIN);
}

void BM_LoadTypeLibFromFile(benchmark::State& state)
{
    const std::u16string path = PluginPath();
    for (auto _ : state) {
        ITypeLib* lib = nullptr;
        LoadTypeLib(path.c_str(), &lib);
        if (!lib) state.SkipWithError("no library");
        else lib->Release();
    }
}
BENCHMARK(BM_LoadTypeLibFromFile)->Unit(benchmark::kMicrosecond);

void BM_LoadTypeLibFromResource(benchmark::State& state)
{
    const std::u16string path = PluginPath() + u"\\1";
    for (auto _ : state) {
        ITypeLib* lib = nullptr;
        LoadTypeLib(path.c_str(), &lib);
        if (!lib) state.SkipWithError("no library");
        else lib->Release();
    }
}
BENCHMARK(BM_LoadTypeLibFromResource)->Unit(benchmark::kMicrosecond);

// What reading the library's bytes alone costs.
void BM_ReadTypeLibFile(benchmark::State& state)
{
    for (auto _ : state) {
        std::FILE* f = std::fopen(KVQT_TYPELIB_FILE, "rb");
        std::fseek(f, 0, SEEK_END);
        std::vector<char> bytes(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
}
BENCHMARK(BM_ReadTypeLibFile)->Unit(benchmark::kMicrosecond);

ITypeLib* WrappersLib()
{
    static ITypeLib* lib = [] {
        ITypeLib* l = nullptr;
        LoadTypeLib(PluginPath().c_str(), &l);
        if (!l) std::abort();
        return l;
    }();
    return lib;
}

void BM_GetTypeInfoOfGuidLast(benchmark::State& state)
{
    ITypeLib* lib = WrappersLib();
    const UINT last = lib->GetTypeInfoCount() - 1;
    ITypeInfo* info = nullptr;
    lib->GetTypeInfo(last, &info);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    const GUID guid = attr->guid;
    info->ReleaseTypeAttr(attr);
    info->Release();
    state.SetLabel("type " + std::to_string(last + 1) + " of " + std::to_string(last + 1));
    for (auto _ : state) {
        ITypeInfo* found = nullptr;
        lib->GetTypeInfoOfGuid(guid, &found);
        found->Release();
    }
}
BENCHMARK(BM_GetTypeInfoOfGuidLast);

void BM_GetTypeInfoByIndexLast(benchmark::State& state)
{
    ITypeLib* lib = WrappersLib();
    const UINT last = lib->GetTypeInfoCount() - 1;
    for (auto _ : state) {
        ITypeInfo* found = nullptr;
        lib->GetTypeInfo(last, &found);
        found->Release();
    }
}
BENCHMARK(BM_GetTypeInfoByIndexLast);

// ---- pointer checks

void BM_IsBadWritePtr(benchmark::State& state)
{
    std::vector<char> buffer(64);
    for (auto _ : state) benchmark::DoNotOptimize(IsBadWritePtr(buffer.data(), 8));
}
BENCHMARK(BM_IsBadWritePtr);

void BM_IsBadReadPtr(benchmark::State& state)
{
    std::vector<char> buffer(64);
    for (auto _ : state) benchmark::DoNotOptimize(IsBadReadPtr(buffer.data(), 8));
}
BENCHMARK(BM_IsBadReadPtr);

// One system call that does nothing: the floor of any check the kernel makes.
void BM_BareSystemCall(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(syscall(SYS_getppid));
}
BENCHMARK(BM_BareSystemCall);

// Writing the same bytes directly: what a check costs beside the store it guards.
void BM_PlainWrite(benchmark::State& state)
{
    std::vector<char> buffer(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer.data());
        std::memset(buffer.data(), 1, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainWrite);

// ---- ratios

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the median stands for the row.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double t = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = t;
            else if (r.run_type == Run::RT_Iteration)
                ns[name] = t;
        }
        for (const auto& [name, t] : medians) ns[name] = t;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
    std::map<std::string, double> medians;
};

struct Pair {
    const char* row;
    const char* project;
    const char* baseline;
};

const Pair kPairs[] = {
    {"QString_size, whole path / invokeMethod by name", "BM_WrapperQStringSize", "BM_QtInvokeMethodRowCount"},
    {"QString_compare(QString), whole path / invokeMethod by name", "BM_WrapperQStringCompare",
     "BM_QtInvokeMethodRowCount"},
    {"QString_toUpper, whole path / invokeMethod by name", "BM_WrapperQStringToUpper", "BM_QtInvokeMethodRowCount"},
    {"name lookup, deepest level / own-class lookup", "BM_ExposerNameLookup/1", "BM_OwnClassNameLookup"},
    {"name lookup, root level / own-class lookup", "BM_ExposerNameLookup/0", "BM_OwnClassNameLookup"},
    {"LoadTypeLib, plug-in file / reading the .tlb", "BM_LoadTypeLibFromFile", "BM_ReadTypeLibFile"},
    {"LoadTypeLib, resource / reading the .tlb", "BM_LoadTypeLibFromResource", "BM_ReadTypeLibFile"},
    {"GetTypeInfoOfGuid, last type / GetTypeInfo by index", "BM_GetTypeInfoOfGuidLast", "BM_GetTypeInfoByIndexLast"},
    {"IsBadWritePtr(8) / IsBadReadPtr(8)", "BM_IsBadWritePtr", "BM_IsBadReadPtr"},
    {"IsBadWritePtr(8) / one bare system call", "BM_IsBadWritePtr", "BM_BareSystemCall"},
    {"IsBadReadPtr(8) / one bare system call", "BM_IsBadReadPtr", "BM_BareSystemCall"},
    {"IsBadWritePtr(8) / plain 8-byte store", "BM_IsBadWritePtr", "BM_PlainWrite"},
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-62s %12s %12s %8s\n", "pair", "project ns", "baseline ns", "ratio");
    for (const Pair& p : kPairs) {
        const auto a = reporter.ns.find(p.project), b = reporter.ns.find(p.baseline);
        if (a == reporter.ns.end() || b == reporter.ns.end()) continue;
        std::printf("%-62s %12.1f %12.1f %8.2f\n", p.row, a->second, b->second, a->second / b->second);
    }
    return 0;
}
