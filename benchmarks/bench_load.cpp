// What a host pays to start using a plug-in: loading it into a running Qt
// application and making the first call, each measured in a process of its
// own (a plug-in loads once per process), beside Qt loading one of its own
// plug-ins; and the size of each plug-in as it ships, stripped.
//
// Each iteration starts this program again as a child that makes the
// application, then times one load and first call and writes the time on its
// standard output.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>

#include <QApplication>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_ratios.h"
#include "host_paths/host_paths.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtWrappersInterfaces.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* g_self = nullptr;

// ---------------------------------------------------------------- the children

using host_paths::Fake;
using host_paths::Instance;

// A host factory that wraps nothing: the first call reads a number.
class Factory : public Fake<IHostWrapperFactory> {
public:
    STDMETHODIMP CreateWrapper(void*, int, BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch** out) override
    {
        *out = nullptr;
        return E_NOTIMPL;
    }
};

// The plug-in's module object, loaded as a host loads it; null when it cannot be.
CComPtr<IUnknown> LoadModule(const char* path)
{
    using PFN_GetModuleIntf = HRESULT (*)(IUnknown**);
    CComPtr<IUnknown> module;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto entry = handle ? reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf")) : nullptr;
    if (entry && FAILED(entry(&module))) module.Release();
    return module;
}

// The first member call: one name looked up, one call without arguments,
// whose number is then checked.
struct FirstCall {
    explicit FirstCall(const char16_t* name) : names{const_cast<LPOLESTR>(name)} { VariantInit(&result); }
    bool Answered(LONG expected) const
    {
        return (result.vt == VT_I4 || result.vt == VT_INT) && result.lVal == expected;
    }
    LPOLESTR names[1];
    DISPID id = DISPID_UNKNOWN;
    DISPPARAMS none{};
    VARIANT result;
};

// The wrappers plug-in: loaded, a manager, a QString exposer, QString_size by name.
bool FirstWrapperCall()
{
    CComPtr<IUnknown> module = LoadModule(KVQT_WRAPPERS_PLUGIN), unknown;
    CComPtr<IWrappersModule> wrappers;
    CComPtr<IWrappersManager> manager;
    CComPtr<IDispatch> text;
    QString value(QStringLiteral("abcdef"));
    FirstCall call(u"QString_size");
    return module &&
           SUCCEEDED(module->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&wrappers))) &&
           SUCCEEDED(wrappers->CreateWrappersManager(&unknown)) &&
           SUCCEEDED(unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager))) &&
           SUCCEEDED(manager->CreateWrapperByTypeName(u"QString", &value, &text)) &&
           SUCCEEDED(text->GetIDsOfNames(IID_NULL, call.names, 1, LOCALE_USER_DEFAULT, &call.id)) &&
           SUCCEEDED(text->Invoke(call.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &call.none, &call.result,
                                  nullptr, nullptr)) &&
           call.Answered(6);
}

// The proxy plug-in: loaded, its manager initialised, the type information of
// a widget and its width read through it.
bool FirstProxyCall()
{
    static Factory factory;
    QWidget widget;
    widget.resize(120, 40);
    CComPtr<IUnknown> module = LoadModule(KVQT_PROXY_PLUGIN), unknown;
    CComPtr<IkvQtProxyModule> proxy;
    CComPtr<IkvQtObjectsManager> manager;
    CComPtr<ITypeInfo> typeInfo;
    Instance instance(&widget);
    FirstCall call(u"width");
    return module && SUCCEEDED(module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxy))) &&
           SUCCEEDED(proxy->GetObjectsManager(&unknown)) &&
           SUCCEEDED(unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&manager))) &&
           SUCCEEDED(manager->Initialize(&factory)) && SUCCEEDED(manager->GetTypeInfo(&widget, &typeInfo)) &&
           SUCCEEDED(typeInfo->GetIDsOfNames(call.names, 1, &call.id)) &&
           SUCCEEDED(typeInfo->Invoke(static_cast<IUnknown*>(&instance), call.id, DISPATCH_PROPERTYGET, &call.none,
                                      &call.result, nullptr, nullptr)) &&
           call.Answered(120);
}

// Qt's own: the JPEG image-format plug-in loaded and asked what it can read.
bool FirstQtPluginCall()
{
    const QString path = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/imageformats/libqjpeg.so";
    QPluginLoader loader(path);
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    return plugin && plugin->capabilities(nullptr, "jpg") != 0;
}

int Child(const char* what)
{
    int argc = 1;
    char name[] = "load_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.winId();
    const auto begin = Clock::now();
    const bool ok = std::strcmp(what, "wrappers") == 0 ? FirstWrapperCall()
                    : std::strcmp(what, "proxy") == 0  ? FirstProxyCall()
                                                       : FirstQtPluginCall();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
    if (!ok) return 2;
    std::printf("%lld\n", static_cast<long long>(ns));
    std::fflush(stdout);
    std::_Exit(0);  // what the plug-ins do at exit is not measured
}

// ---------------------------------------------------------------- the parent

// One child's time in nanoseconds; negative when it failed.
double RunChild(const char* what)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char child[] = "--child";
    char* argv[] = {const_cast<char*>(g_self), child, const_cast<char*>(what), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, g_self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char text[64] = {};
    size_t got = 0;
    for (ssize_t n; got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;) got += size_t(n);
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtod(text, nullptr);
}

void LoadAndFirstCall(benchmark::State& state, const char* what)
{
    for (auto _ : state) {
        const double ns = RunChild(what);
        if (ns < 0) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime(ns * 1e-9);
    }
}
void BM_LoadFirstCall_Wrappers(benchmark::State& state) { LoadAndFirstCall(state, "wrappers"); }
void BM_LoadFirstCall_Proxy(benchmark::State& state) { LoadAndFirstCall(state, "proxy"); }
void BM_LoadFirstCall_QtImagePlugin(benchmark::State& state) { LoadAndFirstCall(state, "qt"); }

void EachLoad(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Iterations(10)->Repetitions(3)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LoadFirstCall_Wrappers)->Apply(EachLoad);
BENCHMARK(BM_LoadFirstCall_Proxy)->Apply(EachLoad);
BENCHMARK(BM_LoadFirstCall_QtImagePlugin)->Apply(EachLoad);

// ---------------------------------------------------------------- sizes

// The plug-in's file, stripped as a package ships it: bytes, and the bytes of
// its dynamic relocations (what the loader must apply at load).
void Size(benchmark::State& state, const char* path)
{
    const std::string stripped = std::string("/tmp/kvqt_load_bench_") + std::to_string(getpid()) + ".so";
    const std::string command = std::string("objcopy --strip-all '") + path + "' '" + stripped + "'";
    double bytes = -1;
    for (auto _ : state) {
        struct stat st {};
        if (std::system(command.c_str()) != 0 || stat(stripped.c_str(), &st) != 0) {
            state.SkipWithError("objcopy failed");
            break;
        }
        bytes = double(st.st_size);
    }
    std::remove(stripped.c_str());
    state.counters["MB_stripped"] = bytes / 1e6;
}
void BM_StrippedSize_Wrappers(benchmark::State& state) { Size(state, KVQT_WRAPPERS_PLUGIN); }
void BM_StrippedSize_Proxy(benchmark::State& state) { Size(state, KVQT_PROXY_PLUGIN); }
BENCHMARK(BM_StrippedSize_Wrappers)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrippedSize_Proxy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2]);
    g_self = "/proc/self/exe";
    static std::string self;
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        self.assign(buffer, size_t(n));
        g_self = self.c_str();
    }
    return benchratio::RunWithRatios(
        argc, argv,
        {{"load + first call: wrappers / Qt's JPEG plug-in", "BM_LoadFirstCall_Wrappers/iterations:10/repeats:3/manual_time",
          "BM_LoadFirstCall_QtImagePlugin/iterations:10/repeats:3/manual_time"},
         {"load + first call: proxy / Qt's JPEG plug-in", "BM_LoadFirstCall_Proxy/iterations:10/repeats:3/manual_time",
          "BM_LoadFirstCall_QtImagePlugin/iterations:10/repeats:3/manual_time"}});
}
