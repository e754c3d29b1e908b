// Byte images, growth, round trips, truncated and malformed input of the
// two memory streams.
#include "variant_support.h"

#include <BaseOV/MemoryStream.h>

#include <atlbase.h>

#include <functional>
#include <memory>
#include <random>

using namespace base_services_test;
using BaseOV::MemoryStream;
using BaseOV::MemoryStream2;

namespace {

// Reads the whole stream from the start and then puts the position back, so a caller can still
// check where its last write ended. The read is checked with EXPECT because a fatal assertion
// cannot be used in a function that returns a value.
std::vector<BYTE> Bytes(IovStream* stream)
{
    ULONG size = 0, position = 0;
    stream->GetSize(&size);
    stream->GetPosition(&position);
    std::vector<BYTE> bytes(size);
    stream->SetPosition(0);
    EXPECT_EQ(stream->Read(bytes.data(), size), S_OK);
    stream->SetPosition(position);
    return bytes;
}

// The left operand is taken by value, so a chain of pieces grows a copy and leaves the named
// vectors unchanged.
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shifting fixes the order whatever the host uses: 0x01020304 becomes 04 03 02 01.
std::vector<BYTE> Le32(ULONG v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

template <class Stream>
CComPtr<IovStream> NewStream()
{
    // A new stream starts with a count of zero, as AnswersItsInterfacesOnly checks, so the AddRef
    // made by CComPtr is the only reference and its release destroys the stream.
    return CComPtr<IovStream>(new Stream());
}

// A stream over an exact-size heap copy of the bytes, so that any read past
// them is caught by the address sanitizer.
template <class Stream>
struct StreamOver {
    // An empty input still gets a one-byte block, while the stream is told its size is 0. The
    // stream is built before the bytes are copied in; that works because it uses the block itself
    // rather than a copy.
    explicit StreamOver(const std::vector<BYTE>& bytes)
        : block(new BYTE[bytes.empty() ? 1 : bytes.size()]), stream(new Stream(block.get(), ULONG(bytes.size())))
    {
        if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // Must stay declared before stream: members are initialized in this order, and the stream
    // needs the pointer. Destruction runs in reverse, so the stream goes before the memory it
    // uses.
    std::unique_ptr<BYTE[]> block;
    CComPtr<IovStream> stream;
};

template <class Stream>
class StreamTest : public ::testing::Test {
};
using StreamTypes = ::testing::Types<MemoryStream, MemoryStream2>;
// Each TYPED_TEST below runs once per stream type, so its expectations must hold for both unless
// it branches on TypeParam.
TYPED_TEST_SUITE(StreamTest, StreamTypes);

// ---------------------------------------------------------------- byte images

struct ImageCase {
    const char* name;
    std::function<HRESULT(IovStream*)> write;
    std::vector<BYTE> terminated;    // MemoryStream
    // Left empty when both streams write the same bytes; ImageCases then copies the terminated
    // image into it.
    std::vector<BYTE> unterminated;  // MemoryStream2
};

std::vector<ImageCase> ImageCases()
{
    // Eighteen bytes: the type 3, the same type again, six zero bytes, then the value 5 in eight
    // bytes. The malformed cases further down rely on this doubled type.
    const std::vector<BYTE> i4Five = {0x03, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0, 0};
    std::vector<ImageCase> cases = {
        {"fixed widths, little-endian",
         [](IovStream* s) {
             // Signed values go out in two's complement, so -2 is FE in one byte and FE FF FF FF
             // in four. The widths add up to 1 + 2 + 4 + 8 = 15 bytes with no padding between
             // them.
             s->WriteInt8(-2);
             s->WriteUInt16(0x1234);
             s->WriteInt32(-2);
             return s->WriteUInt64(0x0102030405060708ull);
         },
         {0xFE, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, {}},
        {"BSTR ab",
         [](IovStream* s) {
             // The prefix counts characters, not bytes: 2 for four bytes of text. MemoryStream
             // adds a two-byte terminator that the count leaves out, and a zero count is followed
             // by no terminator at all.
             CComBSTR ab(u"ab");
             return s->WriteBSTR(ab);
         },
         {2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}, {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"empty BSTR", [](IovStream* s) { CComBSTR e(u""); return s->WriteBSTR(e); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"NULL BSTR", [](IovStream* s) { return s->WriteBSTR(nullptr); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"VT_I4 5", [](IovStream* s) { return s->WriteVariant(Scalar<LONG>(VT_I4, 5)); }, i4Five, {}},
        {"VT_BSTR x",
         [](IovStream* s) {
             VariantHolder v(Bstr(u"x"));
             return s->WriteVariant(*v);
         },
         {8, 0, 1, 0, 0, 0, 'x', 0, 0, 0}, {8, 0, 1, 0, 0, 0, 'x', 0}},
        {"VT_I2 array 1..3",
         [](IovStream* s) {
             // Array takes a lower bound and a count, while the image holds a lower and an upper
             // bound. Here {1, 3} means three elements from 1, written as 1 and 3; with another
             // lower bound the second number would differ. The elements are i + 7, so 7, 8, 9.
             VariantHolder v(Array(VT_I2, {{1, 3}}, [](size_t i, void* e) { *static_cast<SHORT*>(e) = SHORT(i + 7); }));
             return s->WriteVariant(*v);
         },
         std::vector<BYTE>{0x02, 0x20} + Le32(1) + Le32(1) + Le32(3) + std::vector<BYTE>{7, 0, 8, 0, 9, 0}, {}},
        // Elements go with the first dimension outermost: (1,0) (1,1) (1,2) (2,0) (2,1) (2,2).
        {"VT_I4 array 1..2 x 0..2",
         [](IovStream* s) {
             // The tens digit is the first index and the units digit the second, so a wrong order
             // shows up in the bytes. For i = 4 the value is 10 * (4 / 3 + 1) + 4 % 3 = 21, the
             // element at (2,1).
             VariantHolder v(Array(VT_I4, {{1, 2}, {0, 3}}, [](size_t i, void* e) {
                 *static_cast<LONG*>(e) = LONG(10 * (i / 3 + 1) + i % 3);
             }));
             return s->WriteVariant(*v);
         },
         std::vector<BYTE>{0x03, 0x20} + Le32(2) + Le32(1) + Le32(2) + Le32(0) + Le32(2) + Le32(10) + Le32(11) +
             Le32(12) + Le32(20) + Le32(21) + Le32(22),
         {}},
        {"VT_ARRAY without an array",
         [](IovStream* s) { return s->WriteVariant(Zeroed(VT_ARRAY | VT_I4)); }, {0x03, 0x20, 0, 0, 0, 0}, {}},
    };
    for (ImageCase& c : cases) {
        // An empty second image means "same as the first", so a case that should write no bytes to
        // MemoryStream2 alone cannot be expressed.
        if (c.unterminated.empty()) c.unterminated = c.terminated;
    }
    return cases;
}

TYPED_TEST(StreamTest, WritesTheDocumentedByteImages)
{
    const bool terminated = std::is_same<TypeParam, MemoryStream>::value;
    for (const ImageCase& c : ImageCases()) {
        SCOPED_TRACE(c.name);
        CComPtr<IovStream> stream = NewStream<TypeParam>();
        ASSERT_EQ(c.write(stream), S_OK);
        const std::vector<BYTE>& expected = terminated ? c.terminated : c.unterminated;
        EXPECT_EQ(Hex(Bytes(stream)), Hex(expected));
        // Bytes has restored the position, so this is still where the write ended. It must equal
        // the image length, or the next write would leave a gap or overlap.
        ULONG position = 0;
        stream->GetPosition(&position);
        EXPECT_EQ(position, expected.size());
    }
}

TYPED_TEST(StreamTest, PointerValuedVariantsAreWrittenAsTheirBits)
{
    CComPtr<IovStream> stream = NewStream<TypeParam>();
    // A bare VARIANT has no destructor, so nothing here calls Release on the made-up address.
    // WriteVariant must not follow it either; it writes the eight pointer bytes as they are, low
    // byte first.
    VARIANT v = Zeroed(VT_UNKNOWN);
    v.punkVal = reinterpret_cast<IUnknown*>(0x1122334455667788ull);
    ASSERT_EQ(stream->WriteVariant(v), S_OK);
    EXPECT_EQ(Hex(Bytes(stream)), "0d 00 0d 00 00 00 00 00 00 00 88 77 66 55 44 33 22 11");
}

TYPED_TEST(StreamTest, EmptyBstrReadsBackAsEmptyNonNullString)
{
    CComPtr<IovStream> stream = NewStream<TypeParam>();
    // Null and empty strings share one image, a zero count, so the difference is lost on writing
    // and the reader settles on a non-null empty string.
    ASSERT_EQ(stream->WriteBSTR(nullptr), S_OK);
    stream->SetPosition(0);
    CComBSTR read;
    ASSERT_EQ(stream->ReadBSTR(&read), S_OK);
    ASSERT_NE(read.m_str, nullptr);
    EXPECT_EQ(read.Length(), 0u);
}

// ---------------------------------------------------------------- growth and positions

TEST(MemoryStreamGrowth, FollowsTheDoublingThenHalfRule)
{
    struct Step {
        ULONG first;
        ULONG second;
        ULONG capacity;
    };
    // A stream starts with room for 2048 bytes, so 2049 doubles it to 4096. A first size beyond
    // twice that sets the capacity exactly, which is how the later rows pick their starting point.
    // Twice 0x7FFFF is 0xFFFFE, still under the limit; twice 0x80000 is 0x100000, so that row adds
    // half instead: 0x80000 + 0x40000 = 0xC0000.
    const Step steps[] = {
        {0, 2049, 4096},               // doubling
        {0, 2048, 2048},               // fits
        {0, 100000, 100000},           // beyond the doubled size: exactly what is needed
        {0x7FFFF, 0x80000, 0xFFFFE},   // doubling stays below 0xFFFFF
        {0x80000, 0x80001, 0xC0000},   // doubling would reach 0xFFFFF: grows by half
        {0xC0000, 0xC0001, 0x120000},  // and again by half
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.second);
        CComPtr<MemoryStream> stream(new MemoryStream());
        // Rows that begin with 0 test growth from the initial capacity, so they skip this step.
        if (s.first) {
            ASSERT_EQ(stream->SetSize(s.first), S_OK);
        }
        ASSERT_EQ(stream->SetSize(s.second), S_OK);
        EXPECT_EQ(stream->Capacity(), s.capacity);
        ULONG size = 0;
        stream->GetSize(&size);
        EXPECT_EQ(size, s.second);
    }
}

TYPED_TEST(StreamTest, WriteSetsTheSizeToItsEnd)
{
    CComPtr<IovStream> stream = NewStream<TypeParam>();
    std::vector<BYTE> hundred(100, 0xAB);
    ASSERT_EQ(stream->Write(hundred.data(), 100), S_OK);
    stream->SetPosition(0);
    // Four bytes written at the front of a hundred leave a size of 4, not 100: a write also
    // truncates. Code that patches an earlier value in place would lose everything behind it.
    ASSERT_EQ(stream->WriteInt32(7), S_OK);
    ULONG size = 0;
    stream->GetSize(&size);
    EXPECT_EQ(size, 4u);

    // A write past the end fills the gap with zeros rather than stale memory.
    stream->SetPosition(3000);
    ASSERT_EQ(stream->WriteInt8(1), S_OK);
    stream->GetSize(&size);
    EXPECT_EQ(size, 3001u);
    std::vector<BYTE> bytes = Bytes(stream);
    // Offset 2100 lies in the gap between 4 and 3000 and also beyond the first 2048 bytes, so the
    // zeros must cover memory gained by growing.
    EXPECT_EQ(bytes[2100], 0);
    EXPECT_EQ(bytes[3000], 1);
}

TYPED_TEST(StreamTest, CallerBlockIsNeitherGrownNorFreed)
{
    BYTE block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The inner scope destroys the stream before the block is checked, so a stream that freed
        // or cleared its caller's memory would be noticed.
        CComPtr<IovStream> stream(new TypeParam(block, sizeof block));
        LONG value = 0;
        ASSERT_EQ(stream->ReadInt32(&value), S_OK);
        EXPECT_EQ(value, 0x04030201);
        ASSERT_EQ(stream->WriteInt32(-1), S_OK);
        // Nothing past the block: the write fails whole, position and size stay.
        EXPECT_EQ(stream->WriteInt8(9), STG_E_MEDIUMFULL);
        ULONG size = 0, position = 0;
        stream->GetSize(&size);
        stream->GetPosition(&position);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(position, 8u);
        stream->SetPosition(6);
        // Two bytes remain at position 6 and four are needed. The write is refused whole, which is
        // why block[7] still holds 0xFF at the end.
        EXPECT_EQ(stream->WriteInt32(0), STG_E_MEDIUMFULL);
        // A position far outside the block is accepted; it is the write that fails. Position plus
        // 8 is 0x80000007 here, beyond the signed 32-bit range, so the bounds check must not be
        // fooled by the sum.
        stream->SetPosition(0x7FFFFFFF);
        EXPECT_EQ(stream->WriteInt64(0), STG_E_MEDIUMFULL);
    }
    // The stream wrote through and released the block untouched otherwise.
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[4], 0xFF);
    EXPECT_EQ(block[7], 0xFF);
}

TEST(MemoryStreamGrowth, SetSizeOnCallerBlockStaysWithinIt)
{
    BYTE block[16] = {};
    CComPtr<MemoryStream> stream(new MemoryStream(block, sizeof block));
    // Over a caller's block, Capacity does not report the usable room. The real limit is the block
    // size: SetSize accepts 16 and refuses 17.
    EXPECT_EQ(stream->Capacity(), 0xFFFFFFFFu);
    EXPECT_EQ(stream->SetSize(4), S_OK);
    EXPECT_EQ(stream->SetSize(16), S_OK);
    EXPECT_EQ(stream->SetSize(17), STG_E_MEDIUMFULL);
}

TYPED_TEST(StreamTest, AnswersItsInterfacesOnly)
{
    IovStream* raw = new TypeParam();
    // The count begins at 0 and this makes it 1. The two successful QueryInterface calls raise it
    // to 3 and the failed one adds nothing, so the three releases answer 2, 1 and 0, and the last
    // destroys the stream.
    EXPECT_EQ(raw->AddRef(), 1u);
    void* p = nullptr;
    ASSERT_EQ(raw->QueryInterface(IID_IovStream, &p), S_OK);
    EXPECT_EQ(p, raw);
    ASSERT_EQ(raw->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, raw);
    // Preset to a non-null value so that the check below proves a refused query clears the output.
    p = raw;
    EXPECT_EQ(raw->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(raw->Release(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    EXPECT_EQ(raw->Release(), 0u);
}

// ---------------------------------------------------------------- round trips

std::vector<std::pair<const char*, std::function<VARIANT()>>> RoundTripCases()
{
    // Holds factories rather than finished values, because a VARIANT may own a string or an array
    // and each test needs its own to hand to a VariantHolder.
    return {
        {"EMPTY", [] { return Zeroed(VT_EMPTY); }},
        {"NULL", [] { return Zeroed(VT_NULL); }},
        {"I1", [] { return Scalar<CHAR>(VT_I1, -5); }},
        {"UI1", [] { return Scalar<BYTE>(VT_UI1, 250); }},
        {"I2", [] { return Scalar<SHORT>(VT_I2, -30000); }},
        {"UI2", [] { return Scalar<USHORT>(VT_UI2, 60000); }},
        {"I4", [] { return Scalar<LONG>(VT_I4, -2000000000); }},
        {"UI4", [] { return Scalar<ULONG>(VT_UI4, 4000000000u); }},
        {"INT", [] { return Scalar<INT>(VT_INT, -7); }},
        {"UINT", [] { return Scalar<UINT>(VT_UINT, 7); }},
        {"I8", [] { return Scalar<LONGLONG>(VT_I8, LLONG_MIN); }},
        {"UI8", [] { return Scalar<ULONGLONG>(VT_UI8, ULLONG_MAX); }},
        {"R4", [] { return Scalar<FLOAT>(VT_R4, -1.5f); }},
        {"R8", [] { return Scalar<DOUBLE>(VT_R8, 3.141592653589793); }},
        {"CY", [] { return Scalar<LONGLONG>(VT_CY, 123456789); }},
        {"DATE", [] { return Scalar<DOUBLE>(VT_DATE, 36526.75); }},
        {"BOOL", [] { return Scalar<VARIANT_BOOL>(VT_BOOL, VARIANT_TRUE); }},
        {"ERROR", [] { return Scalar<SCODE>(VT_ERROR, DISP_E_PARAMNOTFOUND); }},
        {"DECIMAL", [] { return Decimal(0x12345678, 0x9ABCDEF012345678ull, 7, true); }},
        {"BSTR", [] { return Bstr(u"h\u00e9llo"); }},
        {"BSTR with NUL", [] { return Bstr(std::u16string(u"a\0b", 3)); }},
        {"BSTR empty", [] { return Bstr(u""); }},
        {"BYREF I4", [] {
             VARIANT v = Zeroed(VT_BYREF | VT_I4);
             // Nothing lives at this address. The round trip has to carry the pointer itself and
             // must not read what it points to.
             v.plVal = reinterpret_cast<LONG*>(0x1000);
             return v;
         }},
        {"I4 vector -2..2",
         [] { return Array(VT_I4, {{-2, 5}}, [](size_t i, void* e) { *static_cast<LONG*>(e) = LONG(i * i); }); }},
        {"empty R8 vector", [] { return Array(VT_R8, {{0, 0}}, [](size_t, void*) {}); }},
        {"R8 2-D", [] {
             return Array(VT_R8, {{0, 3}, {5, 2}}, [](size_t i, void* e) { *static_cast<DOUBLE*>(e) = 0.5 * i; });
         }},
        {"I2 3-D", [] {
             // Three different extents and lower bounds, 2 x 3 x 4 = 24 elements numbered 100 to
             // 123, so swapped dimensions or bounds change the result.
             return Array(VT_I2, {{-1, 2}, {0, 3}, {10, 4}},
                          [](size_t i, void* e) { *static_cast<SHORT*>(e) = SHORT(100 + i); });
         }},
        {"DECIMAL 2-D", [] {
             return Array(VT_DECIMAL, {{1, 2}, {1, 2}}, [](size_t i, void* e) {
                 VARIANT d = Decimal(ULONG(i), i * 1000, BYTE(i), i % 2 == 1);
                 *static_cast<DECIMAL*>(e) = d.decVal;
             });
         }},
        {"BSTR 2-D", [] {
             // Strings grow with the index, so element 2 is "ccc" and a slip in one length upsets
             // those behind it. Element 4 is a null BSTR, which covers a missing string inside an
             // array.
             return Array(VT_BSTR, {{0, 2}, {1, 3}}, [](size_t i, void* e) {
                 *static_cast<BSTR*>(e) = i == 4 ? nullptr : SysAllocString(std::u16string(i + 1, u'a' + i).c_str());
             });
         }},
        {"VARIANT 2-D with nested arrays", [] {
             return Array(VT_VARIANT, {{0, 2}, {0, 2}}, [](size_t i, void* e) {
                 auto* v = static_cast<VARIANT*>(e);
                 switch (i) {
                 case 0: *v = Scalar<LONG>(VT_I4, 42); break;
                 case 1: *v = Bstr(u"inner"); break;
                 // The third element is an array whose second element is again an array, so
                 // reading has to recurse. Element 3 stays empty to mix plain and nested values.
                 case 2:
                     *v = Array(VT_VARIANT, {{1, 2}}, [](size_t j, void* f) {
                         *static_cast<VARIANT*>(f) =
                             j == 0 ? Bstr(u"deep")
                                    : Array(VT_UI1, {{0, 3}}, [](size_t k, void* g) { *static_cast<BYTE*>(g) = BYTE(k); });
                     });
                     break;
                 default: *v = Zeroed(VT_EMPTY); break;
                 }
             });
         }},
        {"NULL array", [] { return Zeroed(VT_ARRAY | VT_BSTR); }},
    };
}

TYPED_TEST(StreamTest, EveryKindOfVariantRoundTrips)
{
    for (const auto& [name, make] : RoundTripCases()) {
        SCOPED_TRACE(name);
        VariantHolder original(make());
        CComPtr<IovStream> stream = NewStream<TypeParam>();
        ASSERT_EQ(stream->WriteVariant(*original), S_OK);
        // The marker reads back correctly only if ReadVariant consumes exactly the bytes that
        // WriteVariant produced.
        ASSERT_EQ(stream->WriteInt32(0x5EA1), S_OK);  // a marker behind it
        stream->SetPosition(0);
        // The target already holds a value, so the read has to replace it rather than count on an
        // empty VARIANT.
        VariantHolder read(Scalar<LONG>(VT_I4, 1));
        ASSERT_EQ(stream->ReadVariant(read.get()), S_OK);
        EXPECT_TRUE(SameVariant(*original, *read));
        LONG marker = 0;
        ASSERT_EQ(stream->ReadInt32(&marker), S_OK);
        EXPECT_EQ(marker, 0x5EA1);
    }
}

// Reads and writes of one width agree whatever their declared signedness.
TYPED_TEST(StreamTest, SequenceOfValuesReadsBackInOrder)
{
    CComPtr<IovStream> stream = NewStream<TypeParam>();
    CComBSTR text(u"text");
    ASSERT_EQ(stream->WriteInt16(-1), S_OK);
    ASSERT_EQ(stream->WriteBSTR(text), S_OK);
    ASSERT_EQ(stream->WriteInt64(-3), S_OK);
    ASSERT_EQ(stream->WriteUInt32(0x3F800000), S_OK);
    ASSERT_EQ(stream->Write("xyz", 3), S_OK);
    stream->SetPosition(0);
    USHORT u16 = 0;
    CComBSTR readText;
    ULONGLONG u64 = 0;
    DWORD raw32 = 0;
    char bytes[3] = {};
    // Written as the signed -1 and read unsigned as 0xFFFF: the stream stores bits and keeps no
    // record of the type. The reads must follow the order of the writes for the same reason.
    ASSERT_EQ(stream->ReadUInt16(&u16), S_OK);
    ASSERT_EQ(stream->ReadBSTR(&readText), S_OK);
    ASSERT_EQ(stream->ReadUInt64(&u64), S_OK);
    ASSERT_EQ(stream->ReadRaw32(&raw32), S_OK);
    ASSERT_EQ(stream->Read(bytes, 3), S_OK);
    EXPECT_EQ(u16, 0xFFFF);
    EXPECT_EQ(std::u16string(readText.m_str), u"text");
    EXPECT_EQ(u64, ULONGLONG(-3));
    EXPECT_EQ(raw32, 0x3F800000u);
    EXPECT_EQ(std::string(bytes, 3), "xyz");
    DWORD64 raw64 = 0;
    // All the bytes are used up by now, so an eight-byte read has nothing left and fails.
    EXPECT_EQ(stream->ReadRaw64(&raw64), STG_E_READFAULT);
}

// ---------------------------------------------------------------- short and malformed streams

// Every proper prefix of a valid image is a short stream: the read fails,
// leaves the position where it was and never reads past the bytes.
TYPED_TEST(StreamTest, EveryTruncationOfAVariantFailsCleanly)
{
    for (const auto& [name, make] : RoundTripCases()) {
        SCOPED_TRACE(name);
        VariantHolder original(make());
        CComPtr<IovStream> writer = NewStream<TypeParam>();
        ASSERT_EQ(writer->WriteVariant(*original), S_OK);
        const std::vector<BYTE> image = Bytes(writer);
        for (size_t length = 0; length < image.size(); ++length) {
            // Each prefix gets a block of exactly its own length, so even a one-byte overrun lands
            // outside the allocation.
            StreamOver<TypeParam> over(std::vector<BYTE>(image.begin(), image.begin() + length));
            VariantHolder read;
            const HRESULT hr = over.stream->ReadVariant(read.get());
            EXPECT_TRUE(FAILED(hr)) << "prefix " << length;
            // Starts at a value no check expects, so a GetPosition that stores nothing cannot pass
            // as 0.
            ULONG position = 99;
            over.stream->GetPosition(&position);
            EXPECT_EQ(position, 0u) << "prefix " << length;
        }
    }
}

TYPED_TEST(StreamTest, ShortFixedWidthAndStringReadsFail)
{
    StreamOver<TypeParam> over({1, 2, 3});
    IovStream* s = over.stream;
    LONG i32 = 0x77;
    // Three bytes cannot fill four. The failed read leaves both the output and the position alone,
    // so the next 16-bit read still gets the first two bytes and the one after it finds a single
    // byte.
    EXPECT_EQ(s->ReadInt32(&i32), STG_E_READFAULT);
    EXPECT_EQ(i32, 0x77);
    SHORT i16 = 0;
    EXPECT_EQ(s->ReadInt16(&i16), S_OK);
    EXPECT_EQ(s->ReadInt16(&i16), STG_E_READFAULT);
    s->SetPosition(1000);
    INT8 i8 = 0;
    EXPECT_EQ(s->ReadInt8(&i8), STG_E_READFAULT);
    // Asking for no bytes succeeds even with a null buffer and a position past the end. The next
    // line shows that a null output is reported as E_POINTER although the stream is out of data
    // too.
    EXPECT_EQ(s->Read(nullptr, 0), S_OK);
    EXPECT_EQ(s->ReadInt8(nullptr), E_POINTER);

    // A count that claims more characters than there are bytes.
    StreamOver<TypeParam> huge(Le32(0xFFFFFFFF) + std::vector<BYTE>{'a', 0});
    // A recognizable non-null value, to show that a failed read does not touch the caller's
    // pointer. It is never a real string and must not be freed.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(huge.stream->ReadBSTR(&text), STG_E_READFAULT);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1));
}

TYPED_TEST(StreamTest, MalformedVariantsAreRefused)
{
    // With the two type words in front this makes 18 bytes, the full length of a scalar image, so
    // those cases are refused for their types and not for being short.
    const std::vector<BYTE> zeros14(14, 0);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    // An upper bound one below the lower is a valid empty dimension, but 5 to 2 is not. In the
    // last case each dimension has 65536 elements, 2^48 in total. A 32-bit product would wrap to 0
    // and look like an empty array, so the count must be checked in wider arithmetic or step by
    // step.
    const Case cases[] = {
        // VT_I4 in front, VT_BSTR with pointer bits inside the value bytes.
        {"inner type differs", std::vector<BYTE>{3, 0, 8, 0} + zeros14, DISP_E_BADVARTYPE},
        {"interface from raw bits", std::vector<BYTE>{13, 0, 13, 0} + zeros14, DISP_E_BADVARTYPE},
        {"dispatch from raw bits", std::vector<BYTE>{9, 0, 9, 0} + zeros14, DISP_E_BADVARTYPE},
        {"record from raw bits", std::vector<BYTE>{36, 0, 36, 0} + zeros14, DISP_E_BADVARTYPE},
        {"array of interfaces", std::vector<BYTE>{13, 0x20} + Le32(1) + Le32(0) + Le32(0) + std::vector<BYTE>(8, 0),
         DISP_E_BADVARTYPE},
        {"dimension count beyond the stream", std::vector<BYTE>{3, 0x20} + Le32(0xFFFFFFFF) + Le32(0) + Le32(1),
         STG_E_READFAULT},
        {"upper bound below lower bound - 1", std::vector<BYTE>{3, 0x20} + Le32(1) + Le32(5) + Le32(2),
         E_INVALIDARG},
        {"elements beyond the stream", std::vector<BYTE>{3, 0x20} + Le32(1) + Le32(0) + Le32(0x7FFFFFFF),
         STG_E_READFAULT},
        {"many dimensions of many elements",
         std::vector<BYTE>{17, 0x20} + Le32(3) + Le32(0) + Le32(0xFFFF) + Le32(0) + Le32(0xFFFF) + Le32(0) +
             Le32(0xFFFF),
         STG_E_READFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamOver<TypeParam> over(c.bytes);
        VariantHolder read;
        EXPECT_EQ(over.stream->ReadVariant(read.get()), c.expected);
        EXPECT_EQ(read->vt, VT_EMPTY);
    }
}

TYPED_TEST(StreamTest, NestingDepthIsBounded)
{
    // 100 nested one-element VARIANT arrays, then an integer.
    std::vector<BYTE> image;
    // Each level takes 14 bytes: the array type, one dimension, and the bounds 0 and 0. The image
    // is complete and well formed, so depth is the reason for the refusal; without a limit, input
    // of this shape could exhaust the stack.
    for (int i = 0; i < 100; ++i) image = image + std::vector<BYTE>{12, 0x20} + Le32(1) + Le32(0) + Le32(0);
    image = image + std::vector<BYTE>{3, 0, 3, 0} + std::vector<BYTE>(14, 0);
    StreamOver<TypeParam> over(image);
    VariantHolder read;
    EXPECT_EQ(over.stream->ReadVariant(read.get()), E_INVALIDARG);
}

TYPED_TEST(StreamTest, ArrayWhoseTypeDisagreesWithTheVariantIsNotWritten)
{
    VariantHolder v(Array(VT_I2, {{0, 2}}, [](size_t, void*) {}));
    // The array keeps its own element type, VT_I2, so the VARIANT now contradicts it. Believing
    // the VARIANT would mean reading four bytes per two-byte element.
    v->vt = VT_ARRAY | VT_I4;
    CComPtr<IovStream> stream = NewStream<TypeParam>();
    EXPECT_EQ(stream->WriteVariant(*v), DISP_E_BADVARTYPE);
    ULONG size = 1;
    stream->GetSize(&size);
    // The mismatch is found before the type word goes out, so a refused array leaves no partial
    // image behind.
    EXPECT_EQ(size, 0u);
    // Put back so that the holder clears the VARIANT with the type that matches its array.
    v->vt = VT_ARRAY | VT_I2;
}

// Random and mutated streams read back through the streams: nothing may
// crash, leak or read outside the bytes, whatever the reads answer.
TYPED_TEST(StreamTest, RandomStreamsNeverCrashTheReader)
{
    std::vector<std::vector<BYTE>> seeds;
    for (const auto& [name, make] : RoundTripCases()) {
        VariantHolder v(make());
        CComPtr<IovStream> writer = NewStream<TypeParam>();
        writer->WriteVariant(*v);
        seeds.push_back(Bytes(writer));
    }
    static const VARTYPE kTypes[] = {VT_EMPTY, VT_I4, VT_BSTR, VT_VARIANT, VT_DECIMAL, VT_UNKNOWN, VT_BYREF | VT_I4,
                                     VT_ARRAY | VT_I2, VT_ARRAY | VT_BSTR, VT_ARRAY | VT_VARIANT, 0xFFFF};
    // A fixed seed gives the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(20261213);
    int succeeded = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::vector<BYTE> bytes;
        const unsigned mode = random() % 3;
        if (mode == 0) {
            bytes.resize(random() % 64);
            for (BYTE& b : bytes) b = BYTE(random());
            if (bytes.size() >= 2) {
                // Purely random type words would mostly be refused at once. Planting one from the
                // list takes the reader into its string, array and nested branches.
                const VARTYPE vt = kTypes[random() % (sizeof kTypes / sizeof kTypes[0])];
                std::memcpy(bytes.data(), &vt, sizeof vt);
            }
        } else {
            bytes = seeds[random() % seeds.size()];
            const unsigned edits = 1 + random() % 4;
            // The emptiness check is needed on each pass, since case 1 can cut the vector to
            // nothing and a remainder by a zero size is undefined.
            for (unsigned e = 0; e < edits && !bytes.empty(); ++e) {
                switch (random() % 3) {
                case 0: bytes[random() % bytes.size()] = BYTE(random()); break;
                case 1: bytes.resize(random() % bytes.size()); break;
                // The extra one in the remainder allows an insertion after the last byte.
                default: bytes.insert(bytes.begin() + random() % (bytes.size() + 1), BYTE(random())); break;
                }
            }
        }
        StreamOver<TypeParam> over(bytes);
        // Later reads start wherever the previous one stopped, often in the middle of leftover
        // bytes. A fresh holder for each read takes ownership of whatever it produced.
        for (int read = 0; read < 4; ++read) {
            VariantHolder v;
            if (FAILED(over.stream->ReadVariant(v.get()))) break;
            ++succeeded;
        }
        over.stream->SetPosition(0);
        CComBSTR text;
        over.stream->ReadBSTR(&text);
    }
    // Guards the test itself: if each stream were refused at once, the loop would pass without
    // exercising the successful paths.
    EXPECT_GT(succeeded, 0);
}

}  // namespace
