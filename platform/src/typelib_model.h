// In-memory form of a type library: what the MSFT reader produces and what
// the ITypeLib/ITypeInfo objects answer from. Immutable once built, so the
// objects share it between threads without locks.
#pragma once

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace winplat::tlb {

// A custom-data or default value as stored in the file; turned into a
// VARIANT only when a caller asks (BSTRs are the caller's to free).
struct StoredValue {
    VARTYPE vt = VT_EMPTY;
    int64_t i = 0;      // integer kinds, CY and BOOL
    double d = 0;       // R4, R8, DATE
    std::u16string s;   // BSTR
};

struct CustItem {
    GUID guid;
    StoredValue value;
};

// A type reference: a node of LibModel::nodes (0 and up), a simple type
// (SimpleType: no node), or none (kNoType). PTR/SAFEARRAY/CARRAY nodes
// refer to their element type.
constexpr int32_t kNoType = -1;
inline int32_t SimpleType(VARTYPE vt) { return -2 - int32_t(vt & VT_TYPEMASK); }

struct TypeNode {
    VARTYPE vt = VT_EMPTY;
    int32_t inner = kNoType;   // element type of VT_PTR, VT_SAFEARRAY, VT_CARRAY
    HREFTYPE href = 0;         // VT_USERDEFINED
    std::vector<SAFEARRAYBOUND> bounds;  // VT_CARRAY
};

struct ParamModel {
    int32_t type = -1;
    std::u16string name;
    USHORT flags = 0;
    bool hasDefault = false;
    StoredValue defaultValue;
    std::vector<CustItem> cust;
};

// A fill made on first need by whichever thread needs it first, the others
// waiting for it; an owner that is copied or moved fills itself again.
class FillOnce {
public:
    FillOnce() = default;
    FillOnce(const FillOnce&) {}
    FillOnce& operator=(const FillOnce&) { return *this; }
    template <class Fill>
    void Run(Fill&& fill) const
    {
        if (done_.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> hold(filling_);
        if (done_.load(std::memory_order_relaxed)) return;
        fill();
        done_.store(true, std::memory_order_release);
    }

private:
    mutable std::atomic<bool> done_{false};
    mutable std::mutex filling_;
};

// What Invoke works out once per method and then reuses (typelib_invoke.cpp):
// made on the first call, published atomically, freed with the model.
struct CallPlan;
void FreeCallPlan(CallPlan* plan);
class CallPlanSlot {
public:
    CallPlanSlot() = default;
    // A copied or moved method works its plan out again.
    CallPlanSlot(const CallPlanSlot&) {}
    CallPlanSlot(CallPlanSlot&&) noexcept {}
    CallPlanSlot& operator=(const CallPlanSlot&) { return *this; }
    CallPlanSlot& operator=(CallPlanSlot&&) noexcept { return *this; }
    ~CallPlanSlot() { FreeCallPlan(p.load(std::memory_order_relaxed)); }
    mutable std::atomic<CallPlan*> p{nullptr};
};

struct FuncModel {
    MEMBERID memid = MEMBERID_NIL;
    std::u16string name;
    FUNCKIND funckind = FUNC_PUREVIRTUAL;
    INVOKEKIND invkind = INVOKE_FUNC;
    CALLCONV callconv = CC_STDCALL;
    SHORT oVft = 0;            // as stored: bytes of the library's pointer size
    WORD flags = 0;
    int32_t result = -1;
    std::vector<ParamModel> params;
    SHORT cParamsOpt = 0;
    DWORD helpContext = 0;
    DWORD helpStringContext = 0;
    bool hasDoc = false;
    std::u16string doc;
    std::vector<CustItem> cust;
    CallPlanSlot plan;
};

struct ImplType {
    HREFTYPE href = 0;
    INT flags = 0;
};

struct TypeModel;

// Reads a loaded library's types and their methods from the image it came
// from, each on its first use. Loading checked what it needs to (the layout,
// the type records, that the method records lie inside the image); a type's
// methods that do not read cleanly read as none.
class ImageReader {
public:
    virtual ~ImageReader() = default;
    virtual void ReadType(uint32_t index, TypeModel& t) const = 0;
    virtual void ReadFuncs(const TypeModel& t, std::vector<FuncModel>& funcs) const = 0;
};

struct TypeModel {
    TYPEKIND kind = TKIND_INTERFACE;
    GUID guid{};
    std::u16string name;
    bool hasDoc = false;
    std::u16string doc;
    DWORD helpContext = 0;
    DWORD helpStringContext = 0;
    WORD flags = 0;
    WORD major = 0, minor = 0;
    ULONG cbSizeInstance = 0;
    WORD cbAlignment = 0;
    WORD cbSizeVft = 0;
    WORD cVars = 0;
    std::vector<ImplType> impls;
    int32_t aliasType = -1;
    std::vector<CustItem> cust;

    // The methods, in the library's order. A loaded library reads a type's
    // methods on its first use, so that loading does not build the thousands
    // of methods of the hundreds of types nobody asks for.
    const std::vector<FuncModel>& Funcs() const
    {
        if (reader_) read_.Run([this] { reader_->ReadFuncs(*this, funcs_); });
        return funcs_;
    }
    // A library made in code adds its methods itself.
    void AddFunc(FuncModel&& f) { funcs_.push_back(std::move(f)); }
    // Where an image keeps the methods: read by `reader` when first asked for.
    void ReadFuncsLater(const ImageReader* reader, int32_t memberBlock, WORD count)
    {
        reader_ = reader;
        memberBlock_ = memberBlock;
        funcCount_ = count;
    }
    int32_t MemberBlock() const { return memberBlock_; }
    WORD FuncCount() const { return reader_ ? funcCount_ : WORD(funcs_.size()); }

    // Lookups by case-folded name hash and by member id: the first method wins.
    const FuncModel* FindFunc(MEMBERID memid) const
    {
        const MethodIndex& index = Index();
        const uint32_t mask = uint32_t(index.byId.size() - 1);
        for (uint32_t at = MethodIndex::Home(memid) & mask;; at = (at + 1) & mask) {
            const auto& e = index.byId[at];
            if (e.second == MethodIndex::kFree) return nullptr;
            if (e.first == memid) return &funcs_[e.second];
        }
    }
    const FuncModel* FindFuncByName(const OLECHAR* name) const;

private:
    const ImageReader* reader_ = nullptr;  // owned by the library model
    int32_t memberBlock_ = -1;
    WORD funcCount_ = 0;
    mutable std::vector<FuncModel> funcs_;
    FillOnce read_;

    // Made on a type's first lookup. Names: (folded hash, method index)
    // pairs in order. Ids: an open-addressed table of (id, method index) at
    // most half full, holding the first method of each id.
    struct MethodIndex {
        static constexpr uint32_t kFree = UINT32_MAX;
        static uint32_t Home(MEMBERID id) { return uint32_t(id) * 0x9E3779B1u >> 12; }
        std::vector<std::pair<uint64_t, uint32_t>> byName;
        std::vector<std::pair<MEMBERID, uint32_t>> byId;
        FillOnce fill;
        MethodIndex() = default;
        // A copied or moved type indexes itself again.
        MethodIndex(const MethodIndex&) {}
        MethodIndex& operator=(const MethodIndex&) { return *this; }
    };
    const MethodIndex& Index() const
    {
        index_.fill.Run([this] { BuildIndex(); });
        return index_;
    }
    void BuildIndex() const;
    mutable MethodIndex index_;
};

// A reference into another library (import info + import file).
struct ImportRef {
    GUID libGuid{};
    std::u16string file;
    WORD major = 0, minor = 0;
    LCID lcid = 0;
    bool byGuid = true;
    GUID typeGuid{};
    int32_t index = -1;
};

struct ImportEntry {
    HREFTYPE href;
    ImportRef ref;
};

struct GuidHash {
    size_t operator()(const GUID& g) const
    {
        uint64_t a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return size_t((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full >> 16);
    }
};

class LibModel {
public:
    GUID guid{};
    LCID lcid = 0;
    SYSKIND syskind = SYS_WIN32;
    WORD major = 0, minor = 0;
    WORD flags = 0;
    std::u16string name;
    bool hasDoc = false;
    std::u16string doc;
    bool hasHelpFile = false;
    std::u16string helpFile;
    DWORD helpContext = 0;
    DWORD helpStringContext = 0;
    ULONG nameCount = 0, nameChars = 0;
    std::vector<TypeNode> nodes;
    std::vector<ImportEntry> imports;
    std::vector<CustItem> cust;

    LibModel() = default;
    LibModel(LibModel&&) = default;
    LibModel& operator=(LibModel&&) = default;
    ~LibModel();

    uint32_t TypeCount() const { return typeCount_; }
    // Type `index` (below TypeCount()); a loaded library reads it on first use.
    const TypeModel& Type(uint32_t index) const
    {
        if (const TypeModel* t = types_[index].load(std::memory_order_acquire)) return *t;
        return ReadType(index);
    }
    // The first type of a GUID.
    bool FindGuid(const GUID& g, uint32_t* index) const;

    // A library made in code: its types, complete.
    void SetTypes(std::vector<TypeModel>&& types);
    // A loaded library: `guids` in type order, the types read by `reader`.
    void ReadTypesLater(std::shared_ptr<const ImageReader> reader, std::vector<GUID>&& guids);

    // The node of a type reference; a simple type's is made in `simple`.
    // Null for none.
    const TypeNode* Node(int32_t ref, TypeNode& simple) const
    {
        if (ref >= 0) return size_t(ref) < nodes.size() ? &nodes[size_t(ref)] : nullptr;
        if (ref == kNoType) return nullptr;
        simple.vt = VARTYPE(-2 - ref);
        return &simple;
    }
    int32_t AddSimple(VARTYPE vt) { return SimpleType(vt); }
    int32_t AddPointer(int32_t inner)
    {
        nodes.push_back(TypeNode{VT_PTR, inner, 0, {}});
        return int32_t(nodes.size() - 1);
    }
    const ImportRef* FindImport(HREFTYPE href) const
    {
        for (const auto& e : imports)
            if (e.href == href) return &e.ref;
        return nullptr;
    }

private:
    const TypeModel& ReadType(uint32_t index) const;
    void IndexGuids();

    uint32_t typeCount_ = 0;
    std::unique_ptr<std::atomic<TypeModel*>[]> types_;  // each owned once made
    std::vector<GUID> guids_;                            // of each type
    std::vector<uint32_t> guidSlots_;                    // open addressing: type index + 1, 0 free
    std::shared_ptr<const ImageReader> reader_;
    std::unique_ptr<std::mutex> reading_ = std::make_unique<std::mutex>();
};

// Local type references are byte offsets of the type record (index × 100);
// an imported one has bit 0 set. Bit 1 marks our own "vtable view of a dual
// interface" reference, which the file never holds.
constexpr HREFTYPE kTypeRecordSize = 100;
constexpr HREFTYPE kDualViewBit = 2;
inline HREFTYPE LocalHref(uint32_t index) { return index * kTypeRecordSize; }

uint64_t FoldedHash(const char16_t* s, size_t n);

// The bytes of a library image: a copy of its own, or a module's resource
// read where the module keeps it, copied only if the module unloads first.
class LibImage {
public:
    static std::shared_ptr<LibImage> Own(std::vector<uint8_t>&& bytes);
    static std::shared_ptr<LibImage> OfResource(const void* data, size_t size);
    ~LibImage();
    LibImage(const LibImage&) = delete;
    LibImage& operator=(const LibImage&) = delete;

    // Runs read(data, size) with the bytes held where they are.
    template <class Read>
    void Hold(Read&& read) const
    {
        std::lock_guard<std::mutex> hold(lock_);
        read(data_, size_);
    }

private:
    LibImage() = default;
    static void Leaving(void* self);

    mutable std::mutex lock_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> own_;
    struct Watch;
    std::unique_ptr<Watch> watch_;  // while the bytes are a module's
};

// Reads an MSFT image; TYPE_E_UNSUPFORMAT for what is not one,
// TYPE_E_INVDATAREAD for any length or offset that does not hold.
HRESULT ParseMsft(std::shared_ptr<const LibImage> image, LibModel& out);

// The built-in "stdole2.tlb": IUnknown and IDispatch.
LibModel MakeStdOle2Model();
constexpr GUID kStdOle2Guid = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The vtable slot of a method, counted in the library's pointer size.
inline int VtableSlot(const LibModel& lib, const FuncModel& f)
{
    const int unit = lib.syskind == SYS_WIN64 ? 8 : 4;
    return f.oVft / unit;
}

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string ToUtf8Len(const char16_t* s, size_t n);

// Case-insensitive comparison as name lookup does it (ASCII and Latin-1).
bool NamesEqual(const OLECHAR* a, const std::u16string& b);

}  // namespace winplat::tlb

namespace winplat::tlb {

// Fills *out from a stored value (a BSTR is newly allocated).
HRESULT StoredToVariant(const StoredValue& v, VARIANT* out);

// ITypeInfo::Invoke on a resolved method: converts the arguments, calls the
// vtable slot of pvInstance, builds the result.
HRESULT InvokeFunc(const LibModel& lib, const FuncModel& f, void* pvInstance, DISPPARAMS* dp, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr);

}  // namespace winplat::tlb
