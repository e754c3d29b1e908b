// Reader of the MSFT type-library image. Every length, offset and count is
// checked against the image before it is used: a damaged file gives a
// failure code, never a read outside the buffer.
//
// Loading reads the header, the imports and the type descriptors, checks
// every type record without keeping it, and checks that the method records
// end inside the image. Each type is read when first asked for, and its
// methods when they are first asked for: a library of hundreds of types,
// most never used, loads without building them (or copying its image).
#include "typelib_model.h"

#include "module_internal.h"

#include <stdexcept>

namespace winplat::tlb {
namespace {

struct Failure {
    HRESULT hr;
};
[[noreturn]] void Bad() { throw Failure{TYPE_E_INVDATAREAD}; }

enum Segment {
    kTypeInfoTab,
    kImpInfo,
    kImpFiles,
    kRefTab,
    kGuidHashTab,
    kGuidTab,
    kNameHashTab,
    kNameTab,
    kStringTab,
    kTypeDescTab,
    kArrayDescTab,
    kCustData,
    kCDGuids,
    kSegmentCount = 15
};

constexpr int32_t kHeaderSize = 0x54;
constexpr int32_t kSegmentEntrySize = 16;
constexpr int kMaxTypeDepth = 32;

class Image {
public:
    Image(const uint8_t* d, size_t n) : d_(d), n_(n) {}

    bool Has(size_t off, size_t len) const { return off <= n_ && len <= n_ - off; }
    int32_t I32(size_t off) const
    {
        if (!Has(off, 4)) Bad();
        int32_t v;
        std::memcpy(&v, d_ + off, 4);
        return v;
    }
    uint16_t U16(size_t off) const
    {
        if (!Has(off, 2)) Bad();
        uint16_t v;
        std::memcpy(&v, d_ + off, 2);
        return v;
    }
    const uint8_t* Bytes(size_t off, size_t len) const
    {
        if (!Has(off, len)) Bad();
        return d_ + off;
    }
    size_t Size() const { return n_; }

private:
    const uint8_t* d_;
    size_t n_;
};

struct Seg {
    size_t off = 0;
    size_t len = 0;
};

// Where a checked image keeps what types and methods refer to: kept with
// the image to read them later. Node k of the model is the type-descriptor
// table's entry k.
struct Layout {
    Seg seg[kSegmentCount];
    uint32_t typeCount = 0;
    uint32_t typeDescCount = 0;
};

// A parser that loads a library (the first constructor) or reads a loaded
// library's type or methods (the second) over the kept image.
class Parser {
public:
    Parser(const uint8_t* d, size_t n, LibModel& m, Layout& layout) : img_(d, n), m_(&m), lay_(layout), grow_(&layout)
    {
    }
    Parser(const uint8_t* d, size_t n, const Layout& layout) : img_(d, n), lay_(layout) {}

    // Fills the library's own attributes and nodes, and the GUID of each type.
    void Load(std::vector<GUID>& guids);
    void ReadType(uint32_t index, TypeModel& t, const ImageReader* reader);
    void ReadMembers(int32_t memOffset, int nFuncs, int nVars, std::vector<FuncModel>& out);

private:
    // Offset `rel` inside segment s, with room for `len` bytes.
    size_t In(Segment s, int64_t rel, size_t len) const
    {
        const Seg& g = lay_.seg[s];
        if (rel < 0 || size_t(rel) > g.len || len > g.len - size_t(rel)) Bad();
        return g.off + size_t(rel);
    }
    int32_t SegI32(Segment s, int64_t rel) const { return img_.I32(In(s, rel, 4)); }

    std::u16string Latin1(const uint8_t* p, size_t n) const
    {
        std::u16string s(n, u'\0');
        for (size_t i = 0; i < n; ++i) s[i] = char16_t(p[i]);
        return s;
    }
    GUID GuidAt(int32_t off) const
    {
        GUID g;
        std::memcpy(&g, img_.Bytes(In(kGuidTab, off, 24), 16), 16);
        return g;
    }
    std::u16string NameAt(int32_t off) const
    {
        size_t base = In(kNameTab, off, 12);
        size_t len = size_t(img_.I32(base + 8)) & 0xFF;
        const uint8_t* bytes = img_.Bytes(In(kNameTab, int64_t(off) + 12, len), len);
        return Latin1(bytes, len);
    }
    // A string of the string table: 16-bit length, then the bytes.
    bool StringAt(int32_t off, std::u16string& out) const
    {
        if (off < 0) return false;
        size_t base = In(kStringTab, off, 2);
        size_t len = img_.U16(base);
        const uint8_t* bytes = img_.Bytes(In(kStringTab, int64_t(off) + 2, len), len);
        out = Latin1(bytes, len);
        return true;
    }

    StoredValue InlineValue(uint32_t w) const;
    StoredValue ValueAt(int32_t off) const;
    std::vector<CustItem> CustList(int32_t off) const;
    int32_t Type(int32_t word) const;
    void ReadHeader();
    void ReadImports();
    void ReadTypeDescs();
    void ReadFunc(FuncModel& f, size_t rec, size_t recLen);
    // The member block of a type: its records, and where its arrays start.
    size_t MemberBlock(int32_t memOffset, size_t total, int32_t* infoLen) const;

    Image img_;
    LibModel* m_ = nullptr;  // null: reading a loaded library
    const Layout& lay_;
    Layout* grow_ = nullptr;  // what loading adds to the layout
};

void Parser::ReadHeader()
{
    if (img_.Size() < size_t(kHeaderSize)) throw Failure{TYPE_E_UNSUPFORMAT};
    if (std::memcmp(img_.Bytes(0, 4), "MSFT", 4) != 0) throw Failure{TYPE_E_UNSUPFORMAT};
    if (img_.I32(4) != 0x00010002) throw Failure{TYPE_E_UNSUPFORMAT};

    const int32_t varflags = img_.I32(0x14);
    int32_t count = img_.I32(0x20);
    if (count < 0 || count > 0xFFFF) Bad();
    grow_->typeCount = uint32_t(count);

    size_t dir = kHeaderSize + ((varflags & 0x100) ? 4 : 0) + 4 * size_t(lay_.typeCount);
    for (int i = 0; i < kSegmentCount; ++i) {
        int32_t off = img_.I32(dir + size_t(i) * kSegmentEntrySize);
        int32_t len = img_.I32(dir + size_t(i) * kSegmentEntrySize + 4);
        if (off == -1 || len <= 0) {
            grow_->seg[i] = Seg{};
            continue;
        }
        if (off < 0 || !img_.Has(size_t(off), size_t(len))) Bad();
        grow_->seg[i] = Seg{size_t(off), size_t(len)};
    }
    if (lay_.seg[kTypeInfoTab].len < size_t(lay_.typeCount) * kTypeRecordSize) Bad();

    const int32_t posGuid = img_.I32(0x08);
    if (posGuid >= 0) m_->guid = GuidAt(posGuid);
    m_->lcid = LCID(img_.I32(0x10));
    // Checked as a number first: a value outside the enumeration is not a SYSKIND.
    if ((varflags & 0xF) > SYS_WIN64) throw Failure{TYPE_E_UNSUPFORMAT};
    m_->syskind = SYSKIND(varflags & 0xF);
    const uint32_t version = uint32_t(img_.I32(0x18));
    m_->major = WORD(version & 0xFFFF);
    m_->minor = WORD(version >> 16);
    m_->flags = WORD(img_.I32(0x1C));
    m_->hasDoc = StringAt(img_.I32(0x24), m_->doc);
    m_->helpStringContext = DWORD(img_.I32(0x28));
    m_->helpContext = DWORD(img_.I32(0x2C));
    m_->nameCount = ULONG(img_.I32(0x30));
    m_->nameChars = ULONG(img_.I32(0x34));
    const int32_t nameOff = img_.I32(0x38);
    if (nameOff >= 0) m_->name = NameAt(nameOff);
    m_->hasHelpFile = StringAt(img_.I32(0x3C), m_->helpFile);
    m_->cust = CustList(img_.I32(0x40));
}

void Parser::ReadImports()
{
    // Each import info is 12 bytes: flags (type kind in the top byte, 0x10000
    // when the type is named by GUID), import-file offset, GUID offset or index.
    const Seg& g = lay_.seg[kImpInfo];
    for (size_t rel = 0; rel + 12 <= g.len; rel += 12) {
        const int32_t flags = SegI32(kImpInfo, int64_t(rel));
        const int32_t file = SegI32(kImpInfo, int64_t(rel) + 4);
        const int32_t target = SegI32(kImpInfo, int64_t(rel) + 8);
        ImportRef r;
        r.byGuid = (flags & 0x10000) != 0;
        if (r.byGuid)
            r.typeGuid = GuidAt(target);
        else
            r.index = target;
        size_t fb = In(kImpFiles, file, 14);
        r.libGuid = GuidAt(img_.I32(fb));
        r.lcid = LCID(img_.I32(fb + 4));
        const uint32_t ver = uint32_t(img_.I32(fb + 8));
        r.major = WORD(ver & 0xFFFF);
        r.minor = WORD(ver >> 16);
        const size_t nameLen = img_.U16(fb + 12) >> 2;
        r.file = Latin1(img_.Bytes(In(kImpFiles, int64_t(file) + 14, nameLen), nameLen), nameLen);
        m_->imports.push_back(ImportEntry{HREFTYPE(rel) | 1u, std::move(r)});
    }
}

StoredValue Parser::InlineValue(uint32_t w) const
{
    // High bit set: the variant type in bits 26-30, a 26-bit value below.
    StoredValue v;
    v.vt = VARTYPE((w >> 26) & 0x1F);
    int64_t raw = int64_t(w & 0x03FFFFFF);
    switch (v.vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_BOOL: case VT_ERROR:
        if (raw & 0x02000000) raw -= 0x04000000;
        break;
    default:
        break;
    }
    switch (v.vt) {
    case VT_R4: case VT_R8: case VT_DATE:
        v.d = double(raw);
        break;
    default:
        v.i = raw;
        break;
    }
    return v;
}

StoredValue Parser::ValueAt(int32_t off) const
{
    if (off < 0) return InlineValue(uint32_t(off));
    StoredValue v;
    size_t base = In(kCustData, off, 2);
    const VARTYPE vt = img_.U16(base);
    auto fixed = [&](size_t n) { return img_.Bytes(In(kCustData, int64_t(off) + 2, n), n); };
    v.vt = vt;
    switch (vt) {
    case VT_I1: { int8_t x; std::memcpy(&x, fixed(4), 1); v.i = x; break; }
    case VT_UI1: v.i = *fixed(4); break;
    case VT_I2: case VT_BOOL: { int16_t x; std::memcpy(&x, fixed(4), 2); v.i = x; break; }
    case VT_UI2: { uint16_t x; std::memcpy(&x, fixed(4), 2); v.i = x; break; }
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: { int32_t x; std::memcpy(&x, fixed(4), 4); v.i = x; break; }
    case VT_UI4: case VT_UINT: { uint32_t x; std::memcpy(&x, fixed(4), 4); v.i = x; break; }
    case VT_R4: { float x; std::memcpy(&x, fixed(4), 4); v.d = x; break; }
    case VT_I8: case VT_UI8: case VT_CY: { int64_t x; std::memcpy(&x, fixed(8), 8); v.i = x; break; }
    case VT_R8: case VT_DATE: { double x; std::memcpy(&x, fixed(8), 8); v.d = x; break; }
    case VT_BSTR: {
        int32_t len = img_.I32(In(kCustData, int64_t(off) + 2, 4));
        if (len < 0) Bad();
        const uint8_t* bytes = img_.Bytes(In(kCustData, int64_t(off) + 6, size_t(len)), size_t(len));
        v.s = Latin1(bytes, size_t(len));
        break;
    }
    default:
        v.vt = VT_EMPTY;  // a kind we do not hand out
        break;
    }
    return v;
}

std::vector<CustItem> Parser::CustList(int32_t off) const
{
    // A chain of 12-byte entries: GUID offset, value offset, next entry.
    std::vector<CustItem> items;
    const size_t limit = lay_.seg[kCDGuids].len / 12 + 1;
    for (size_t count = 0; off >= 0; ++count) {
        if (count >= limit) Bad();  // a loop in the chain
        size_t e = In(kCDGuids, off, 12);
        CustItem item{GuidAt(img_.I32(e)), ValueAt(img_.I32(e + 4))};
        items.push_back(std::move(item));
        off = img_.I32(e + 8);
    }
    return items;
}

int32_t Parser::Type(int32_t word) const
{
    if (word < 0) return SimpleType(VARTYPE(word & VT_TYPEMASK));
    // A descriptor: one 8-byte entry of the type-descriptor table.
    if (word % 8 != 0 || uint32_t(word) / 8 >= lay_.typeDescCount) Bad();
    return word / 8;
}

void Parser::ReadTypeDescs()
{
    const Seg& g = lay_.seg[kTypeDescTab];
    const uint32_t count = uint32_t(g.len / 8);
    grow_->typeDescCount = count;
    m_->nodes.assign(count, TypeNode{});
    for (uint32_t i = 0; i < count; ++i) {
        const size_t base = g.off + 8 * size_t(i);
        TypeNode& node = m_->nodes[i];
        node.vt = VARTYPE(img_.I32(base) & VT_TYPEMASK);
        const int32_t second = img_.I32(base + 4);
        switch (node.vt) {
        case VT_PTR:
        case VT_SAFEARRAY:
            node.inner = Type(second);
            break;
        case VT_CARRAY: {
            // Element type word, dimension count (low half), then count/lower bound pairs.
            size_t a = In(kArrayDescTab, second, 8);
            const int32_t elem = img_.I32(a);
            const size_t dims = img_.U16(a + 4);
            size_t b = In(kArrayDescTab, int64_t(second) + 8, dims * 8);
            for (size_t k = 0; k < dims; ++k)
                node.bounds.push_back(SAFEARRAYBOUND{ULONG(img_.I32(b + 8 * k)), img_.I32(b + 8 * k + 4)});
            node.inner = Type(elem);
            break;
        }
        case VT_USERDEFINED:
            node.href = HREFTYPE(second);
            break;
        default:
            break;
        }
    }
    // Descriptors that point at each other never end.
    for (uint32_t i = 0; i < count; ++i) {
        int depth = 0;
        for (int32_t at = int32_t(i); at >= 0; at = m_->nodes[size_t(at)].inner)
            if (++depth > kMaxTypeDepth) Bad();
    }
}

void Parser::ReadFunc(FuncModel& f, size_t rec, size_t recLen)
{
    // Fixed part: size/index, result type, flags, vtable offset, kind word,
    // parameter counts. Then optional words, default values, parameters.
    f.result = Type(img_.I32(rec + 4));
    f.flags = WORD(img_.I32(rec + 8));
    f.oVft = SHORT(img_.U16(rec + 12));
    const uint32_t kind = uint32_t(img_.I32(rec + 16));
    f.funckind = FUNCKIND(kind & 0x7);
    f.invkind = INVOKEKIND((kind >> 3) & 0xF);
    f.callconv = CALLCONV((kind >> 8) & 0xF);
    if (f.funckind > FUNC_DISPATCH || f.callconv >= CC_MAX) Bad();
    const size_t nParams = img_.U16(rec + 20);
    f.cParamsOpt = SHORT(img_.U16(rec + 22));
    const bool hasDefaults = (kind & 0x1000) != 0;

    const size_t paramBytes = nParams * 12 + (hasDefaults ? nParams * 4 : 0);
    if (recLen < 24 || recLen - 24 < paramBytes) Bad();
    if (f.cParamsOpt < 0 || size_t(f.cParamsOpt) > nParams) Bad();
    const size_t optWords = (recLen - 24 - paramBytes) / 4;
    auto opt = [&](size_t i, int32_t dflt) { return i < optWords ? img_.I32(rec + 24 + 4 * i) : dflt; };
    f.helpContext = DWORD(opt(0, 0));
    f.hasDoc = StringAt(opt(1, -1), f.doc);
    f.helpStringContext = DWORD(opt(5, 0));
    if (kind & 0x80) f.cust = CustList(opt(6, -1));

    const size_t params = rec + recLen - nParams * 12;
    const size_t defaults = params - (hasDefaults ? nParams * 4 : 0);
    f.params.resize(nParams);
    for (size_t i = 0; i < nParams; ++i) {
        ParamModel& p = f.params[i];
        const size_t pr = params + 12 * i;
        p.type = Type(img_.I32(pr));
        const int32_t nameOff = img_.I32(pr + 4);
        if (nameOff >= 0) p.name = NameAt(nameOff);
        p.flags = USHORT(img_.I32(pr + 8));
        if (hasDefaults && (p.flags & PARAMFLAG_FHASDEFAULT)) {
            const int32_t dv = img_.I32(defaults + 4 * i);
            if (dv != -1) {
                p.hasDefault = true;
                p.defaultValue = ValueAt(dv);
            }
        }
        if (optWords > 7 + i) p.cust = CustList(opt(7 + i, -1));
    }
}

size_t Parser::MemberBlock(int32_t memOffset, size_t total, int32_t* infoLen) const
{
    // The member block: byte length of the records, the records, then the
    // member ids, the name offsets and the record offsets of every member.
    if (memOffset < 0) Bad();
    const size_t mem = size_t(memOffset);
    *infoLen = img_.I32(mem);
    if (*infoLen < 0 || !img_.Has(mem + 4, size_t(*infoLen))) Bad();
    const size_t records = mem + 4;
    if (!img_.Has(records + size_t(*infoLen), total * 12)) Bad();
    return records;
}

// Builds the methods into out.
void Parser::ReadMembers(int32_t memOffset, int nFuncs, int nVars, std::vector<FuncModel>& out)
{
    int32_t infoLen = 0;
    const size_t total = size_t(nFuncs) + size_t(nVars);
    const size_t records = MemberBlock(memOffset, total, &infoLen);
    const size_t arrays = records + size_t(infoLen);

    out.resize(size_t(nFuncs));
    for (size_t i = 0; i < size_t(nFuncs); ++i) {
        FuncModel& f = out[i];
        f.memid = img_.I32(arrays + 4 * i);
        f.name = NameAt(img_.I32(arrays + 4 * total + 4 * i));
        const int32_t recOff = img_.I32(arrays + 8 * total + 4 * i);
        if (recOff < 0 || size_t(recOff) + 24 > size_t(infoLen)) Bad();
        const size_t rec = records + size_t(recOff);
        const size_t recLen = img_.U16(rec);
        if (recLen > size_t(infoLen) - size_t(recOff)) Bad();
        ReadFunc(f, rec, recLen);
    }
}

// Fills t from type record `index`.
void Parser::ReadType(uint32_t index, TypeModel& t, const ImageReader* reader)
{
    const size_t r = In(kTypeInfoTab, int64_t(index) * kTypeRecordSize, kTypeRecordSize);
    const uint32_t kindWord = uint32_t(img_.I32(r));
    t.kind = TYPEKIND(kindWord & 0xF);
    if (t.kind >= TKIND_MAX) Bad();
    t.cbAlignment = WORD((kindWord >> 11) & 0x1F);
    const uint32_t elements = uint32_t(img_.I32(r + 0x18));
    const int nFuncs = int(elements & 0xFFFF);
    t.cVars = WORD(elements >> 16);
    const int32_t posGuid = img_.I32(r + 0x2C);
    if (posGuid >= 0) t.guid = GuidAt(posGuid);
    t.flags = WORD(img_.I32(r + 0x30));
    t.name = NameAt(img_.I32(r + 0x34));
    const uint32_t version = uint32_t(img_.I32(r + 0x38));
    t.major = WORD(version & 0xFFFF);
    t.minor = WORD(version >> 16);
    t.hasDoc = StringAt(img_.I32(r + 0x3C), t.doc);
    t.helpStringContext = DWORD(img_.I32(r + 0x40));
    t.helpContext = DWORD(img_.I32(r + 0x44));
    t.cust = CustList(img_.I32(r + 0x48));
    const size_t cImpl = img_.U16(r + 0x4C);
    t.cbSizeVft = img_.U16(r + 0x4E);
    t.cbSizeInstance = ULONG(img_.I32(r + 0x50));
    const int32_t data1 = img_.I32(r + 0x54);

    switch (t.kind) {
    case TKIND_COCLASS: {
        // A chain of 16-byte reference entries: type, flags, custom data, next.
        int32_t off = data1;
        for (size_t i = 0; i < cImpl; ++i) {
            size_t e = In(kRefTab, off, 16);
            t.impls.push_back(ImplType{HREFTYPE(img_.I32(e)), img_.I32(e + 4)});
            off = img_.I32(e + 12);
        }
        break;
    }
    case TKIND_INTERFACE:
    case TKIND_DISPATCH:
        if (cImpl > 0) t.impls.push_back(ImplType{HREFTYPE(data1), 0});
        break;
    case TKIND_ALIAS:
        t.aliasType = Type(data1);
        break;
    default:
        break;
    }
    if (nFuncs + t.cVars > 0) {
        const int32_t memOffset = img_.I32(r + 4);
        t.ReadFuncsLater(reader, memOffset, WORD(nFuncs));
    }
}

void Parser::Load(std::vector<GUID>& guids)
{
    ReadHeader();
    ReadImports();
    ReadTypeDescs();
    guids.resize(lay_.typeCount);
    // Every type record is read now as far as its GUID and its kind, and its
    // offsets are checked against their tables (no table is read: a type's
    // name, documentation and custom data are read with the type, on first
    // use); of the method records, that the last ends inside the image (a
    // shortened image does not load). A type's methods are checked as they
    // are read.
    int32_t lastBlock = -1;
    size_t lastMembers = 0;
    for (uint32_t i = 0; i < lay_.typeCount; ++i) {
        const size_t r = In(kTypeInfoTab, int64_t(i) * kTypeRecordSize, kTypeRecordSize);
        const uint32_t kindWord = uint32_t(img_.I32(r));
        const TYPEKIND kind = TYPEKIND(kindWord & 0xF);
        if (kind >= TKIND_MAX) Bad();
        const int32_t posGuid = img_.I32(r + 0x2C);
        guids[i] = posGuid >= 0 ? GuidAt(posGuid) : GUID{};
        In(kNameTab, img_.I32(r + 0x34), 12);
        if (const int32_t doc = img_.I32(r + 0x3C); doc >= 0) In(kStringTab, doc, 2);
        if (const int32_t cust = img_.I32(r + 0x48); cust >= 0) In(kCDGuids, cust, 12);
        const int32_t data1 = img_.I32(r + 0x54);
        if (kind == TKIND_COCLASS && img_.U16(r + 0x4C) > 0) In(kRefTab, data1, 16);
        if (kind == TKIND_ALIAS) Type(data1);
        const uint32_t elements = uint32_t(img_.I32(r + 0x18));
        const size_t members = (elements & 0xFFFF) + (elements >> 16);
        const int32_t memOffset = img_.I32(r + 4);
        if (members > 0 && (memOffset < 0 || !img_.Has(size_t(memOffset), 4))) Bad();
        if (members > 0 && memOffset > lastBlock) {
            lastBlock = memOffset;
            lastMembers = members;
        }
    }
    if (lastBlock >= 0) {
        int32_t infoLen = 0;
        MemberBlock(lastBlock, lastMembers, &infoLen);
    }
}

// A loaded library's image and its layout, kept to read each type, and each
// type's methods, on first use.
struct MsftReader final : ImageReader {
    std::shared_ptr<const LibImage> image;
    Layout layout;

    void ReadType(uint32_t index, TypeModel& t) const override
    {
        image->Hold([&](const uint8_t* data, size_t size) {
            try {
                Parser(data, size, layout).ReadType(index, t, this);
            } catch (const Failure&) {
                // What the record names does not read cleanly: a type without
                // name, documentation, custom data, bases or methods.
                const TYPEKIND kind = t.kind;
                const GUID guid = t.guid;
                t = TypeModel();
                t.kind = kind;
                t.guid = guid;
            }
        });
    }
    void ReadFuncs(const TypeModel& t, std::vector<FuncModel>& funcs) const override
    {
        funcs.clear();  // a copied type reads its methods again
        image->Hold([&](const uint8_t* data, size_t size) {
            try {
                Parser(data, size, layout).ReadMembers(t.MemberBlock(), t.FuncCount(), t.cVars, funcs);
            } catch (const Failure&) {
                funcs.clear();  // damaged method records: none
            }
        });
    }
};

}  // namespace

HRESULT ParseMsft(std::shared_ptr<const LibImage> image, LibModel& out)
{
    try {
        auto reader = std::make_shared<MsftReader>();
        reader->image = image;
        std::vector<GUID> guids;
        image->Hold([&](const uint8_t* data, size_t size) { Parser(data, size, out, reader->layout).Load(guids); });
        out.ReadTypesLater(std::move(reader), std::move(guids));
        return S_OK;
    } catch (const Failure& f) {
        return f.hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return TYPE_E_INVDATAREAD;
    }
}

std::string ToUtf8Len(const char16_t* s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {
char16_t Fold(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
    return c;
}
}  // namespace

uint64_t FoldedHash(const char16_t* s, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ Fold(s[i])) * 1099511628211ull;
    return h;
}

const FuncModel* TypeModel::FindFuncByName(const OLECHAR* name) const
{
    size_t n = 0;
    while (name[n]) ++n;
    const uint64_t hash = FoldedHash(name, n);
    const auto& byName = Index().byName;
    // In method order within one hash: the first that matches is the first method.
    for (auto it = std::lower_bound(byName.begin(), byName.end(), std::make_pair(hash, uint32_t(0)));
         it != byName.end() && it->first == hash; ++it)
        if (NamesEqual(name, funcs_[it->second].name)) return &funcs_[it->second];
    return nullptr;
}

void TypeModel::BuildIndex() const
{
    const std::vector<FuncModel>& funcs = Funcs();
    size_t capacity = 2;
    while (capacity < 2 * funcs.size()) capacity *= 2;
    index_.byName.reserve(funcs.size());
    index_.byId.assign(capacity, {0, MethodIndex::kFree});
    const uint32_t mask = uint32_t(capacity - 1);
    for (uint32_t i = 0; i < funcs.size(); ++i) {
        index_.byName.emplace_back(FoldedHash(funcs[i].name.data(), funcs[i].name.size()), i);
        for (uint32_t at = MethodIndex::Home(funcs[i].memid) & mask;; at = (at + 1) & mask) {
            auto& e = index_.byId[at];
            if (e.second != MethodIndex::kFree && e.first == funcs[i].memid) break;  // the first method keeps it
            if (e.second == MethodIndex::kFree) {
                e = {funcs[i].memid, i};
                break;
            }
        }
    }
    std::sort(index_.byName.begin(), index_.byName.end());
}

// ---------------------------------------------------------------- the library's types

LibModel::~LibModel()
{
    if (!types_) return;  // moved from
    for (uint32_t i = 0; i < typeCount_; ++i) delete types_[i].load(std::memory_order_relaxed);
}

const TypeModel& LibModel::ReadType(uint32_t index) const
{
    std::lock_guard<std::mutex> hold(*reading_);
    if (const TypeModel* t = types_[index].load(std::memory_order_relaxed)) return *t;
    auto t = std::make_unique<TypeModel>();
    reader_->ReadType(index, *t);
    types_[index].store(t.get(), std::memory_order_release);
    return *t.release();
}

void LibModel::SetTypes(std::vector<TypeModel>&& types)
{
    typeCount_ = uint32_t(types.size());
    types_ = std::make_unique<std::atomic<TypeModel*>[]>(typeCount_);
    guids_.resize(typeCount_);
    for (uint32_t i = 0; i < typeCount_; ++i) {
        guids_[i] = types[i].guid;
        types_[i].store(new TypeModel(std::move(types[i])), std::memory_order_relaxed);
    }
    IndexGuids();
}

void LibModel::ReadTypesLater(std::shared_ptr<const ImageReader> reader, std::vector<GUID>&& guids)
{
    reader_ = std::move(reader);
    typeCount_ = uint32_t(guids.size());
    types_ = std::make_unique<std::atomic<TypeModel*>[]>(typeCount_);
    guids_ = std::move(guids);
    IndexGuids();
}

namespace {
uint32_t GuidHome(const GUID& g) { return uint32_t(GuidHash()(g)); }
}  // namespace

void LibModel::IndexGuids()
{
    size_t capacity = 4;
    while (capacity < 2 * size_t(typeCount_)) capacity *= 2;
    guidSlots_.assign(capacity, 0);
    const uint32_t mask = uint32_t(capacity - 1);
    for (uint32_t i = 0; i < typeCount_; ++i) {
        for (uint32_t at = GuidHome(guids_[i]) & mask;; at = (at + 1) & mask) {
            if (guidSlots_[at] == 0) {
                guidSlots_[at] = i + 1;
                break;
            }
            if (guids_[guidSlots_[at] - 1] == guids_[i]) break;  // the first type keeps its GUID
        }
    }
}

bool LibModel::FindGuid(const GUID& g, uint32_t* index) const
{
    if (guidSlots_.empty()) return false;
    const uint32_t mask = uint32_t(guidSlots_.size() - 1);
    for (uint32_t at = GuidHome(g) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = guidSlots_[at];
        if (slot == 0) return false;
        if (guids_[slot - 1] == g) {
            *index = slot - 1;
            return true;
        }
    }
}

// ---------------------------------------------------------------- images

// What the resource table knows of an image that is a module's resource.
struct LibImage::Watch {
    module::ResourceWatch watch;
};

std::shared_ptr<LibImage> LibImage::Own(std::vector<uint8_t>&& bytes)
{
    std::shared_ptr<LibImage> image(new LibImage);
    image->own_ = std::move(bytes);
    image->data_ = image->own_.data();
    image->size_ = image->own_.size();
    return image;
}

std::shared_ptr<LibImage> LibImage::OfResource(const void* data, size_t size)
{
    std::shared_ptr<LibImage> image(new LibImage);
    image->data_ = static_cast<const uint8_t*>(data);
    image->size_ = size;
    image->watch_ = std::make_unique<Watch>();
    image->watch_->watch.leaving = &LibImage::Leaving;
    image->watch_->watch.context = image.get();
    if (module::WatchResource(data, &image->watch_->watch)) return image;
    // Not a registered resource: nothing would say when it goes.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Own(std::vector<uint8_t>(bytes, bytes + size));
}

LibImage::~LibImage()
{
    if (watch_) module::UnwatchResource(&watch_->watch);
}

// The module unloads: the bytes still needed are copied while they are there.
void LibImage::Leaving(void* self)
{
    auto* image = static_cast<LibImage*>(self);
    std::lock_guard<std::mutex> hold(image->lock_);
    try {
        image->own_.assign(image->data_, image->data_ + image->size_);
        image->data_ = image->own_.data();
    } catch (const std::bad_alloc&) {
        // Without room for a copy, the unread types and methods read as none.
        image->data_ = nullptr;
        image->size_ = 0;
    }
}

bool NamesEqual(const OLECHAR* a, const std::u16string& b)
{
    auto fold = Fold;
    size_t i = 0;
    for (; i < b.size(); ++i)
        if (a[i] == 0 || fold(a[i]) != fold(b[i])) return false;
    return a[i] == 0;
}

}  // namespace winplat::tlb
