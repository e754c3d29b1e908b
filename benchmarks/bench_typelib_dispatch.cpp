// Late-bound calls through the type library against a direct virtual call.
#include <oleauto.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "com_test_support.h"

namespace {

struct IBench : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Bench_get(int* RetPar) = 0;
    virtual HRESULT STDMETHODCALLTYPE Bench_set(int Par0) = 0;
};

struct Bench final : com_test::DispatchStub<IBench> {
    int value = 0;
    HRESULT STDMETHODCALLTYPE Bench_get(int* r) override
    {
        *r = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Bench_set(int v) override
    {
        value = v;
        return S_OK;
    }
};

ITypeInfo* BenchTypeInfo()
{
    static ITypeInfo* ti = [] {
        const std::string path = KVQT_BENCH_TYPELIB;
        const std::u16string wide(path.begin(), path.end());
        ITypeLib* lib = nullptr;
        ITypeInfo* info = nullptr;
        const GUID iid = {0x7A3C1E52, 0x0B44, 0x4C1E, {0x8E, 0x2D, 0x6B, 0x5A, 0x4F, 0x3E, 0x2D, 0x02}};
        if (FAILED(LoadTypeLib(wide.c_str(), &lib)) || FAILED(lib->GetTypeInfoOfGuid(iid, &info))) std::abort();
        lib->Release();
        return info;
    }();
    return ti;
}

void DirectVirtualCall(benchmark::State& state)
{
    Bench obj;
    IBench* p = &obj;
    benchmark::DoNotOptimize(p);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->Bench_set(++i));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectVirtualCall);

void GetIDsOfNames(benchmark::State& state)
{
    ITypeInfo* ti = BenchTypeInfo();
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Bench_set")};
    MEMBERID id;
    for (auto _ : state) benchmark::DoNotOptimize(ti->GetIDsOfNames(names, 1, &id));
}
BENCHMARK(GetIDsOfNames);

void InvokeOneInt(benchmark::State& state)
{
    ITypeInfo* ti = BenchTypeInfo();
    Bench obj;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        ++arg.lVal;
        benchmark::DoNotOptimize(ti->Invoke(static_cast<IBench*>(&obj), 0x0D001001, DISPATCH_METHOD, &dp, nullptr,
                                            nullptr, nullptr));
    }
    if (obj.value != arg.lVal) state.SkipWithError("the call did not arrive");
}
BENCHMARK(InvokeOneInt);

void GetIDsOfNamesAndInvokeOneInt(benchmark::State& state)
{
    ITypeInfo* ti = BenchTypeInfo();
    Bench obj;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Bench_set")};
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        MEMBERID id;
        ti->GetIDsOfNames(names, 1, &id);
        ++arg.lVal;
        benchmark::DoNotOptimize(
            ti->Invoke(static_cast<IBench*>(&obj), id, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr));
    }
    if (obj.value != arg.lVal) state.SkipWithError("the call did not arrive");
}
BENCHMARK(GetIDsOfNamesAndInvokeOneInt);

}  // namespace
