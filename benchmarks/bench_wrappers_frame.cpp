// The wrappers frame's hot paths: the type-name lookup behind every wrapped
// result, and an exposer call with and without its level cache.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "frame_fakes.h"

using namespace framefake;

namespace {

const WCHAR* const kNames[] = {u"QGenericArgument", u"QWidget", u"QActionGroup", u"QTransform"};

// Index into kNames: first entry, a widget, the last entry, a miss.
void BM_FindWrapperType(benchmark::State& state)
{
    const std::u16string name = kNames[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(FindWrapperType(name.c_str()));
}
BENCHMARK(BM_FindWrapperType)->DenseRange(0, 3);

// The chain of comparisons in factory order that the index replaces.
void BM_LinearTypeNameScan(benchmark::State& state)
{
    const std::u16string name = kNames[state.range(0)];
    for (auto _ : state) {
        ptrdiff_t found = -1;
        for (size_t i = 0; i < g_wrapperFactoryCount && found < 0; ++i)
            if (std::u16string_view(g_wrapperFactory[i].typeName) == name) found = ptrdiff_t(i);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearTypeNameScan)->DenseRange(0, 3);

// A member of the last of six levels: the first call walks, later calls hit the cache.
void BM_ExposerInvoke(benchmark::State& state)
{
    const bool cached = state.range(0) != 0;
    std::vector<FakeLevel*> levels;
    for (int k = 0; k < 6; ++k) levels.push_back(new FakeLevel({{u"m" + std::u16string(1, u'0' + k), 100 + k}}));
    CComObject<FakeExposer>* exposer = NewExposer();
    FakeExposer::NextLevels() = {levels.begin(), levels.end()};
    exposer->AttachInstance(nullptr, nullptr);
    FakeExposer::NextLevels().clear();
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    DISPID id = cached ? 105 : 9999;  // 9999: no level knows it, never cached, always a full walk
    for (auto _ : state)
        benchmark::DoNotOptimize(exposer->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    exposer->Release();
    for (FakeLevel* level : levels) level->Release();
}
BENCHMARK(BM_ExposerInvoke)->Arg(1)->Arg(0);

// What a wrapped result costs through the factory: lookup, creation,
// registration, attachment, release.
void BM_CreateWrapper(benchmark::State& state)
{
    CComObject<CkvQtStaticWrappersManager>* manager = nullptr;
    CComObject<CkvQtStaticWrappersManager>::CreateInstance(&manager);
    manager->AddRef();
    CStaticWrappersManager* plain = manager;
    for (auto _ : state) {
        IDispatch* out = nullptr;
        plain->CreateWrapper(u"QRect", nullptr, &out);
        out->Release();
    }
    manager->Release();
}
BENCHMARK(BM_CreateWrapper);

}  // namespace

BENCHMARK_MAIN();
