// Damaged libraries: every truncation and a bounded run of mutations of the
// fixture must fail cleanly or load into something safe to query.
#include "typelib_test_util.h"

#include <sys/mman.h>
#include <unistd.h>

#include <random>

using namespace tlbtest;

namespace {

// A file that lives in memory, reachable by path.
class MemFile {
public:
    MemFile() : fd_(memfd_create("tlb", 0)), path_(Wide("/proc/self/fd/" + std::to_string(fd_))) {}
    ~MemFile() { close(fd_); }
    const char16_t* Write(const uint8_t* data, size_t n)
    {
        EXPECT_EQ(ftruncate(fd_, 0), 0);
        EXPECT_EQ(pwrite(fd_, data, n, 0), ssize_t(n));
        return path_.c_str();
    }

private:
    int fd_;
    std::u16string path_;
};

// Asks everything a loaded library can answer; the point is that none of it
// reads outside what the reader built.
void Exercise(ITypeLib* lib)
{
    TLIBATTR* la = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&la))) lib->ReleaseTLibAttr(la);
    BSTR s = nullptr;
    if (SUCCEEDED(lib->GetDocumentation(-1, &s, nullptr, nullptr, nullptr))) Take(s);
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        Ref<ITypeInfo> ti;
        if (FAILED(lib->GetTypeInfo(i, ti.Out()))) continue;
        TYPEATTR* a = nullptr;
        if (FAILED(ti->GetTypeAttr(&a))) continue;
        for (UINT f = 0; f < a->cFuncs; ++f) {
            FUNCDESC* fd = nullptr;
            if (FAILED(ti->GetFuncDesc(f, &fd))) continue;
            for (int p = 0; p < fd->cParams; ++p)
                for (const TYPEDESC* t = &fd->lprgelemdescParam[p].tdesc; t && t->vt == VT_PTR; t = t->lptdesc) {
                }
            BSTR names[16] = {};
            UINT n = 0;
            if (SUCCEEDED(ti->GetNames(fd->memid, names, 16, &n)))
                for (UINT k = 0; k < n; ++k) Take(names[k]);
            if (n > 0) {
                BSTR nm = nullptr;
                ti->GetDocumentation(fd->memid, &nm, nullptr, nullptr, nullptr);
                std::u16string text = Take(nm);
                LPOLESTR q[] = {text.data()};
                MEMBERID id;
                ti->GetIDsOfNames(q, 1, &id);
            }
            ti->ReleaseFuncDesc(fd);
        }
        for (UINT k = 0; k < a->cImplTypes; ++k) {
            HREFTYPE h;
            Ref<ITypeInfo> base;
            if (SUCCEEDED(ti->GetRefTypeOfImplType(k, &h))) ti->GetRefTypeInfo(h, base.Out());
        }
        ti->ReleaseTypeAttr(a);
        Ref<ITypeInfo2> ti2;
        VARIANT v;
        if (SUCCEEDED(ti->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(ti2.Out())))) {
            if (SUCCEEDED(ti2->GetCustData(kQtCustomDataGuid, &v))) VariantClear(&v);
            if (SUCCEEDED(ti2->GetFuncCustData(0, kQtCustomDataGuid, &v))) VariantClear(&v);
        }
    }
}

TEST(CorruptLibrary, EveryTruncationFails)
{
    const std::vector<uint8_t> image = ReadBytes(FixturePath("fixture.tlb"));
    ASSERT_GT(image.size(), 1000u);
    MemFile file;
    for (size_t len = 0; len < image.size(); ++len) {
        ITypeLib* lib = nullptr;
        const HRESULT hr = LoadTypeLib(file.Write(image.data(), len), &lib);
        ASSERT_TRUE(hr == TYPE_E_INVDATAREAD || hr == TYPE_E_UNSUPFORMAT) << "length " << len << " hr " << std::hex << hr;
        ASSERT_EQ(lib, nullptr);
    }
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(file.Write(image.data(), image.size()), &lib), S_OK);
    lib->Release();
}

TEST(CorruptLibrary, MutatedImagesNeverReadOutOfBounds)
{
    const std::vector<uint8_t> image = ReadBytes(FixturePath("fixture.tlb"));
    MemFile file;
    std::mt19937 rng(20261213);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> m = image;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % m.size();
            switch (rng() % 3) {
            case 0: m[at] ^= uint8_t(1u << (rng() % 8)); break;            // one bit
            case 1: m[at] = uint8_t(rng()); break;                          // one byte
            default:                                                        // a whole word
                for (size_t k = at & ~size_t(3); k < (at & ~size_t(3)) + 4 && k < m.size(); ++k)
                    m[k] = (rng() % 2) ? 0xFF : uint8_t(rng());
                break;
            }
        }
        ITypeLib* lib = nullptr;
        const HRESULT hr = LoadTypeLib(file.Write(m.data(), m.size()), &lib);
        if (FAILED(hr)) {
            ASSERT_EQ(lib, nullptr);
            continue;
        }
        ++loaded;
        Exercise(lib);
        lib->Release();
    }
    // Most single edits hit names, GUIDs or padding and still load.
    EXPECT_GT(loaded, 100);
}

// The fixture's image with its segment directory, to damage in place.
struct FixtureImage {
    std::vector<uint8_t> bytes = ReadBytes(FixturePath("fixture.tlb"));
    int32_t I32(size_t off) const
    {
        int32_t v;
        std::memcpy(&v, &bytes[off], 4);
        return v;
    }
    void Put(size_t off, int32_t v) { std::memcpy(&bytes[off], &v, 4); }
    // Segment k's offset and length (0 type records, 7 names, 9 type descriptors).
    size_t Segment(int k) const { return size_t(I32(Directory() + size_t(k) * 16)); }
    int32_t SegmentLength(int k) const { return I32(Directory() + size_t(k) * 16 + 4); }
    size_t Directory() const { return 0x54 + 4 * size_t(I32(0x20)); }
};

TEST(CorruptLibrary, TypeDescriptorLoopIsRejected)
{
    // Make the second type descriptor (a pointer to a pointer) point at itself.
    FixtureImage image;
    const size_t table = image.Segment(9);
    ASSERT_GT(image.SegmentLength(9), 16);
    bool patched = false;
    for (size_t off = 0; off + 8 <= size_t(image.SegmentLength(9)); off += 8) {
        if ((image.I32(table + off) & 0xFFFF) == VT_PTR && image.I32(table + off + 4) >= 0) {
            image.Put(table + off + 4, int32_t(off));
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    MemFile file;
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadTypeLib(file.Write(image.bytes.data(), image.bytes.size()), &lib), TYPE_E_INVDATAREAD);
    EXPECT_EQ(lib, nullptr);
}

// A type is read on first use: one whose name does not lie inside the image
// reads as an empty type, and the library and its other types are whole.
TEST(CorruptLibrary, ATypeThatDoesNotReadIsEmptyAndTheOthersAreWhole)
{
    FixtureImage image;
    const int32_t namesLength = image.SegmentLength(7);
    ASSERT_GT(namesLength, 12);
    // Type 0's name: a header at the table's very end whose length runs past it.
    const int32_t last = namesLength - 12;
    image.Put(image.Segment(0) + 0x34, last);
    image.bytes[image.Segment(7) + size_t(last) + 8] = 0xFF;

    MemFile file;
    Ref<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLib(file.Write(image.bytes.data(), image.bytes.size()), lib.Out()), S_OK);
    Ref<ITypeInfo> damaged, whole;
    ASSERT_EQ(lib->GetTypeInfo(0, damaged.Out()), S_OK);
    ASSERT_EQ(lib->GetTypeInfo(1, whole.Out()), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(damaged->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"");
    FUNCDESC* fd = nullptr;
    EXPECT_EQ(damaged->GetFuncDesc(0, &fd), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(whole->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"IFxEmpty");
}

}  // namespace
