// Late-bound calls through the type library against a direct virtual call.
#include <oleauto.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "com_test_support.h"

namespace {

// Invoke finds a method by the vtable slot the type library gives it, so the order of these
// declarations has to match the library's: after IDispatch's seven slots, Bench_get is at 7,
// counted from 0, and Bench_set at 8.
struct IBench : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Bench_get(int* RetPar) = 0;
    virtual HRESULT STDMETHODCALLTYPE Bench_set(int Par0) = 0;
// n is pasted onto the name and the rest becomes the parameter list: the first use declares
// Bench_objects4 with four IDispatch pointers.
#define BENCH_OBJECTS(n, ...) virtual HRESULT STDMETHODCALLTYPE Bench_objects##n(__VA_ARGS__) = 0;
    BENCH_OBJECTS(4, IDispatch*, IDispatch*, IDispatch*, IDispatch*)
    BENCH_OBJECTS(8, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*)
    BENCH_OBJECTS(12, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*,
                  IDispatch*, IDispatch*, IDispatch*, IDispatch*)
#undef BENCH_OBJECTS
    virtual HRESULT STDMETHODCALLTYPE Bench_scale(double Par0, double* RetPar) = 0;
    virtual double STDMETHODCALLTYPE Bench_half(double Par0) = 0;
};

// Bench_set and the object methods leave their mark in value, which the Invoke benchmarks compare
// after the loop, so that a call that failed quietly does not pass for a fast one.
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
    // The object arguments' count lands in value: the call arrived.
    HRESULT STDMETHODCALLTYPE Bench_objects4(IDispatch*, IDispatch*, IDispatch*, IDispatch* last) override
    {
        // Only the last pointer is examined; null gives -1, which matches no count.
        value = last ? 4 : -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Bench_objects8(IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*,
                                             IDispatch*, IDispatch* last) override
    {
        value = last ? 8 : -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Bench_objects12(IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*,
                                              IDispatch*, IDispatch*, IDispatch*, IDispatch*, IDispatch*,
                                              IDispatch* last) override
    {
        value = last ? 12 : -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Bench_scale(double x, double* r) override
    {
        *r = x * 2;
        return S_OK;
    }
    double STDMETHODCALLTYPE Bench_half(double x) override { return x / 2; }
};

// Loaded once, on the first call, then shared: callers borrow the pointer and must not release it.
ITypeInfo* BenchTypeInfo()
{
    static ITypeInfo* ti = [] {
        const std::string path = KVQT_BENCH_TYPELIB;
        const std::u16string wide(path.begin(), path.end());
        ITypeLib* lib = nullptr;
        ITypeInfo* info = nullptr;
        const GUID iid = {0x7A3C1E52, 0x0B44, 0x4C1E, {0x8E, 0x2D, 0x6B, 0x5A, 0x4F, 0x3E, 0x2D, 0x02}};
        // The type information is looked up only once the library has loaded; without either, no
        // Invoke row could run, hence the abort.
        if (FAILED(LoadTypeLib(wide.c_str(), &lib)) || FAILED(lib->GetTypeInfoOfGuid(iid, &info))) std::abort();
        lib->Release();
        return info;
    }();
    return ti;
}

// A zeroed argument of the given type.
VARIANT Value(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

void DirectVirtualCall(benchmark::State& state)
{
    Bench obj;
    IBench* p = &obj;
    // Hides what p points to. Otherwise the compiler could see that it is a Bench and call or
    // inline Bench_set directly, with no virtual call left to measure.
    benchmark::DoNotOptimize(p);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->Bench_set(++i));
        // Makes the store to value count as observed, so that it cannot be dropped.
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
    VARIANT arg = Value(VT_I4);
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        ++arg.lVal;
        // Invoke takes the instance as void* and calls through its vtable, so it has to be given
        // exactly the IBench pointer.
        benchmark::DoNotOptimize(ti->Invoke(static_cast<IBench*>(&obj), 0x0D001001, DISPATCH_METHOD, &dp, nullptr,
                                            nullptr, nullptr));
    }
    // The argument grows with each iteration, so equality shows that the last call arrived with
    // its own value and not one left by an earlier call.
    if (obj.value != arg.lVal) state.SkipWithError("the call did not arrive");
}
BENCHMARK(InvokeOneInt);

void GetIDsOfNamesAndInvokeOneInt(benchmark::State& state)
{
    ITypeInfo* ti = BenchTypeInfo();
    Bench obj;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Bench_set")};
    VARIANT arg = Value(VT_I4);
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

// N object arguments (the same object each time, as a script passing
// exposers would): the slope over N is the cost of one argument.
void InvokeObjects(benchmark::State& state)
{
    const int count = int(state.range(0));
    ITypeInfo* ti = BenchTypeInfo();
    Bench obj;
    VARIANT args[12];
    for (VARIANT& a : args) {
        a = Value(VT_DISPATCH);
        // Borrowed: no AddRef here and no VariantClear later, as obj outlives the array's use.
        // DISPPARAMS lists arguments last to first, but with the same object in each slot the
        // order does not matter.
        a.pdispVal = static_cast<IBench*>(&obj);
    }
    // Counts other than 4 and 8 fall to the twelve-argument method, so a new Arg needs a method
    // and an id of its own, and room in args.
    const MEMBERID id = count == 4 ? 0x0D001002 : count == 8 ? 0x0D001003 : 0x0D001004;
    DISPPARAMS dp{args, nullptr, UINT(count), 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ti->Invoke(static_cast<IBench*>(&obj), id, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr));
    if (obj.value != count) state.SkipWithError("the call did not arrive");
}
BENCHMARK(InvokeObjects)->Arg(4)->Arg(8)->Arg(12);

// A double parameter with its result through the retval pointer (0), or
// returned in a register (1).
void InvokeDouble(benchmark::State& state)
{
    ITypeInfo* ti = BenchTypeInfo();
    Bench obj;
    VARIANT arg = Value(VT_R8);
    arg.dblVal = 3;
    VARIANT result = Value(VT_EMPTY);
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    const MEMBERID id = state.range(0) ? 0x0D001006 : 0x0D001005;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ti->Invoke(static_cast<IBench*>(&obj), id, DISPATCH_METHOD, &dp, &result, nullptr, nullptr));
    // 3 comes back as 6 from Bench_scale and as 1.5 from Bench_half; both are exact in binary, so
    // comparing doubles with != is enough.
    if (result.vt != VT_R8 || result.dblVal != (state.range(0) ? 1.5 : 6)) state.SkipWithError("wrong result");
}
BENCHMARK(InvokeDouble)->Arg(0)->Arg(1);

}  // namespace
