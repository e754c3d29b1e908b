// Memory streams: appending values (block growth) and array round trips,
// one-dimensional (one block copy) against two-dimensional (per element).
#include <BaseOV/MemoryStream.h>

#include <atlbase.h>
#include <benchmark/benchmark.h>

namespace {

void BM_AppendInt32(benchmark::State& state)
{
    const LONG count = LONG(state.range(0));
    for (auto _ : state) {
        CComPtr<IovStream> stream(new BaseOV::MemoryStream());
        for (LONG i = 0; i < count; ++i) stream->WriteInt32(i);
        benchmark::DoNotOptimize(stream.p);
    }
    state.SetBytesProcessed(state.iterations() * count * int64_t(sizeof(LONG)));
}
BENCHMARK(BM_AppendInt32)->Arg(1 << 10)->Arg(1 << 18);

// A VT_R8 array of `count` elements in one or two dimensions, written and read back.
void ArrayRoundTrip(benchmark::State& state, bool twoDimensions)
{
    const ULONG count = ULONG(state.range(0));
    SAFEARRAYBOUND bounds[2] = {{twoDimensions ? count / 64 : count, 0}, {64, 0}};
    CComVariant array;
    array.vt = VT_ARRAY | VT_R8;
    array.parray = SafeArrayCreate(VT_R8, twoDimensions ? 2 : 1, bounds);
    for (auto _ : state) {
        CComPtr<IovStream> stream(new BaseOV::MemoryStream());
        stream->WriteVariant(array);
        stream->SetPosition(0);
        CComVariant read;
        stream->ReadVariant(&read);
        benchmark::DoNotOptimize(read.parray);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(count) * int64_t(sizeof(DOUBLE)));
}
void BM_VectorRoundTrip(benchmark::State& state) { ArrayRoundTrip(state, false); }
void BM_MatrixRoundTrip(benchmark::State& state) { ArrayRoundTrip(state, true); }
BENCHMARK(BM_VectorRoundTrip)->Arg(1 << 16);
BENCHMARK(BM_MatrixRoundTrip)->Arg(1 << 16);

}  // namespace
