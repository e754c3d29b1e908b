// The stand-in services under the wrappers plug-in's dispatch (name lookup
// over an exposer's levels, the type library, pointer checks), each run
// beside its plain counterpart; the ratios of each pair follow the run. The
// member calls themselves are in bench_wrapper_member.cpp.
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_ratios.h"
#include "wrappers_plugin.h"

namespace {

using benchplugin::Manager;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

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

// The plug-in's file (0), or its resource named as "<file>\\1" (1).
void BM_LoadTypeLib(benchmark::State& state)
{
    const std::u16string path = PluginPath() + (state.range(0) ? u"\\1" : u"");
    for (auto _ : state) {
        ITypeLib* lib = nullptr;
        LoadTypeLib(path.c_str(), &lib);
        if (!lib) state.SkipWithError("no library");
        else lib->Release();
    }
}
BENCHMARK(BM_LoadTypeLib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::RunWithRatios(
        argc, argv,
        {{"name lookup, deepest level / own-class lookup", "BM_ExposerNameLookup/1", "BM_OwnClassNameLookup"},
         {"name lookup, root level / own-class lookup", "BM_ExposerNameLookup/0", "BM_OwnClassNameLookup"},
         {"LoadTypeLib, plug-in file / reading the .tlb", "BM_LoadTypeLib/0", "BM_ReadTypeLibFile"},
         {"LoadTypeLib, resource / reading the .tlb", "BM_LoadTypeLib/1", "BM_ReadTypeLibFile"},
         {"GetTypeInfoOfGuid, last type / GetTypeInfo by index", "BM_GetTypeInfoOfGuidLast",
          "BM_GetTypeInfoByIndexLast"},
         {"IsBadWritePtr(8) / IsBadReadPtr(8)", "BM_IsBadWritePtr", "BM_IsBadReadPtr"},
         {"IsBadWritePtr(8) / one bare system call", "BM_IsBadWritePtr", "BM_BareSystemCall"},
         {"IsBadReadPtr(8) / one bare system call", "BM_IsBadReadPtr", "BM_BareSystemCall"}});
}
