// ITypeLib2 and ITypeInfo2 over a loaded library, and LoadTypeLib.
// A type info shares the reference count of its library: the library owns
// its type infos, hands out the same pointer every time, and lives while
// any of them is held.
#include "typelib_model.h"

#include <libloaderapi.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>

namespace winplat::tlb {
namespace {

// Serves a library model through the COM type-library interfaces and loads that model from a file,
// a module's resource or the built-in stdole2 description. LoadTypeLib wraps Load, which picks the
// source and hands back a TypeLibImpl that owns the model. The library creates type infos on first
// use and caches them in atomic slots, with a second slot per type for the vtable view of a dual
// interface. Type infos read the shared model and pass their reference counting to the library, so
// each pointer handed out needs an AddRef on the library that owns it.
class TypeLibImpl;

// One object describes one type seen from one side. A dual interface can have two of these over
// the same TypeModel, differing in view_, and therefore in the kind they report and in whether
// index -1 leads to the other side.
class TypeInfoImpl final : public ITypeInfo2 {
public:
    TypeInfoImpl(TypeLibImpl* lib, const TypeModel* type, uint32_t index, bool vtableView)
        : lib_(lib), type_(type), index_(index), view_(vtableView)
    {
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // ITypeInfo
    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override;
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
    // Fails for every type, whatever its kind, and leaves the output parameters untouched.
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override
    {
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return TYPE_E_BADMODULEKIND; }
    // No type can be instantiated from here. The output is still cleared, so a caller that ignores
    // the HRESULT does not go on with a stale pointer.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* ppvObj) override
    {
        if (ppvObj) *ppvObj = nullptr;
        return TYPE_E_WRONGTYPEKIND;
    }
    // Succeeds with a null BSTR, which by COM convention reads as an empty string. The member id
    // is not checked.
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* pBstrMops) override
    {
        if (!pBstrMops) return E_INVALIDARG;
        *pBstrMops = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) override;
    // ITypeInfo2
    HRESULT STDMETHODCALLTYPE GetTypeKind(TYPEKIND* pTypeKind) override;
    HRESULT STDMETHODCALLTYPE GetTypeFlags(ULONG* pTypeFlags) override;
    HRESULT STDMETHODCALLTYPE GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex) override;
    // Agrees with GetVarDesc: no variable can be found by id, just as none can be fetched by
    // index.
    HRESULT STDMETHODCALLTYPE GetVarIndexOfMemId(MEMBERID, UINT* pVarIndex) override
    {
        if (!pVarIndex) return E_INVALIDARG;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetCustData(REFGUID guid, VARIANT* pVarVal) override;
    HRESULT STDMETHODCALLTYPE GetFuncCustData(UINT index, REFGUID guid, VARIANT* pVarVal) override;
    HRESULT STDMETHODCALLTYPE GetParamCustData(UINT indexFunc, UINT indexParam, REFGUID guid,
                                               VARIANT* pVarVal) override;
    HRESULT STDMETHODCALLTYPE GetVarCustData(UINT, REFGUID, VARIANT* pVarVal) override
    {
        if (!pVarVal) return E_INVALIDARG;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeCustData(UINT index, REFGUID, VARIANT* pVarVal) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation2(MEMBERID memid, LCID lcid, BSTR* pbstrHelpString,
                                                DWORD* pdwHelpStringContext, BSTR* pbstrHelpStringDll) override;
    // None of the five bulk queries writes to its CUSTDATA, so a caller must not clear or read the
    // structure after E_NOTIMPL. Custom data is reached one GUID at a time instead.
    HRESULT STDMETHODCALLTYPE GetAllCustData(CUSTDATA*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllFuncCustData(UINT, CUSTDATA*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllParamCustData(UINT, UINT, CUSTDATA*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllVarCustData(UINT, CUSTDATA*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAllImplTypeCustData(UINT, CUSTDATA*) override { return E_NOTIMPL; }

private:
    // Defined further down, because its body needs the complete TypeLibImpl and only a forward
    // declaration exists here.
    const LibModel& Lib() const;
    const TypeModel& Type() const { return *type_; }
    // Tells whether the type has two sides, whichever side this object shows; callers that care
    // about the side test view_ as well.
    bool IsDual() const { return Type().kind == TKIND_DISPATCH && (Type().flags & TYPEFLAG_FDUAL); }
    // The vtable view shares the model of the dispatch interface, whose kind is TKIND_DISPATCH, so
    // the kind is overridden here instead of being stored twice.
    TYPEKIND Kind() const { return view_ ? TKIND_INTERFACE : Type().kind; }
    const FuncModel* FindFunc(MEMBERID memid) const { return Type().FindFunc(memid); }
    __attribute__((noinline)) const FuncModel* OtherAccessor(MEMBERID memid, WORD wFlags) const;

    // A plain pointer without a reference of its own. Counting it would make a cycle, since the
    // library owns this object and deletes it in its destructor.
    TypeLibImpl* lib_;
    const TypeModel* type_;  // in the library's model, which never changes after loading
    // Position in the library's type table. It becomes the handle of the vtable view and the index
    // reported by GetContainingTypeLib.
    uint32_t index_;
    // True for the vtable side of a dual interface, false for the ordinary type info. It is fixed
    // at construction, as each side has its own cache slot.
    bool view_;
};

// Owns the model and the type infos made from it. Instances must come from new, because Release
// ends in delete this; the private destructor keeps other code from destroying one directly or
// placing it on the stack.
class TypeLibImpl final : public ITypeLib2 {
public:
    // An immortal library stays allocated even if its count drops to zero. An ordinary one starts
    // with the creator's single reference and goes away with the last.
    TypeLibImpl(LibModel&& m, bool immortal) : model_(std::move(m)), immortal_(immortal)
    {
        const uint32_t n = model_.TypeCount();
        // make_unique value-initialises the arrays, so every slot starts null, which Made reads as
        // "not created yet". The arrays keep this size for life, as the model's type count is
        // fixed.
        infos_ = std::make_unique<std::atomic<TypeInfoImpl*>[]>(n);
        views_ = std::make_unique<std::atomic<TypeInfoImpl*>[]>(n);
    }

    const LibModel& Model() const { return model_; }
    // The type information of type i, made on first use; the same object
    // every time.
    TypeInfoImpl* Info(uint32_t i) const { return Made(infos_[i], i, false); }
    // The vtable view of a dual interface; null for another type.
    TypeInfoImpl* View(uint32_t i) const
    {
        // Checks the model before touching the slot, so views_ stays null for types that are not
        // dual. The index must already be in range.
        const TypeModel& t = model_.Type(i);
        if (t.kind != TKIND_DISPATCH || !(t.flags & TYPEFLAG_FDUAL)) return nullptr;
        return Made(views_[i], i, true);
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib || riid == IID_ITypeLib2) {
            *ppv = static_cast<ITypeLib2*>(this);
            // The reference is taken on the library itself, as for the type infos it hands out.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the object may be gone by the time it is
        // returned.
        ULONG n = --refs_;
        if (n == 0 && !immortal_) delete this;
        return n;
    }
    // ITypeLib
    UINT STDMETHODCALLTYPE GetTypeInfoCount() override { return UINT(model_.TypeCount()); }
    // Info returns a borrowed pointer, so the AddRef after it creates the caller's reference. The
    // later Release on the type info lands on the same counter.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo) return E_INVALIDARG;
        *ppTInfo = nullptr;
        if (index >= model_.TypeCount()) return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = Info(index);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) override
    {
        if (!pTKind) return E_INVALIDARG;
        if (index >= model_.TypeCount()) return TYPE_E_ELEMENTNOTFOUND;
        *pTKind = model_.Type(index).kind;
        return S_OK;
    }
    // Clears the output before the lookup, so an unknown GUID leaves null there and takes no
    // reference.
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override
    {
        if (!ppTinfo) return E_INVALIDARG;
        *ppTinfo = nullptr;
        uint32_t index = 0;
        if (!model_.FindGuid(guid, &index)) return TYPE_E_ELEMENTNOTFOUND;
        *ppTinfo = Info(index);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) override
    {
        if (!ppTLibAttr) return E_INVALIDARG;
        // Allocated with new and returned by ReleaseTLibAttr with delete; the two must change
        // together. The nothrow form turns a failed allocation into an HRESULT instead of an
        // exception.
        auto* a = new (std::nothrow) TLIBATTR{};
        if (!a) return E_OUTOFMEMORY;
        a->guid = model_.guid;
        a->lcid = model_.lcid;
        a->syskind = model_.syskind;
        a->wMajorVerNum = model_.major;
        a->wMinorVerNum = model_.minor;
        a->wLibFlags = model_.flags;
        *ppTLibAttr = a;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override
    {
        if (ppTComp) *ppTComp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) override;
    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                                       USHORT* pcFound) override;
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }
    // ITypeLib2
    HRESULT STDMETHODCALLTYPE GetCustData(REFGUID guid, VARIANT* pVarVal) override;
    // The character count is optional while the name count is required. Both were taken from the
    // model, so nothing is counted here.
    HRESULT STDMETHODCALLTYPE GetLibStatistics(ULONG* pcUniqueNames, ULONG* pcchUniqueNames) override
    {
        if (!pcUniqueNames) return E_INVALIDARG;
        *pcUniqueNames = model_.nameCount;
        if (pcchUniqueNames) *pcchUniqueNames = model_.nameChars;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation2(INT index, LCID, BSTR* pbstrHelpString,
                                                DWORD* pdwHelpStringContext, BSTR* pbstrHelpStringDll) override;
    HRESULT STDMETHODCALLTYPE GetAllCustData(CUSTDATA*) override { return E_NOTIMPL; }

private:
    // Runs when the last reference is gone, so no other thread can still be filling a slot and
    // relaxed loads are enough. Slots that were never used hold null, which delete ignores.
    ~TypeLibImpl()
    {
        for (uint32_t i = 0; i < model_.TypeCount(); ++i) {
            delete infos_[i].load(std::memory_order_relaxed);
            delete views_[i].load(std::memory_order_relaxed);
        }
    }
    // Creates the object for a slot without a lock. Threads may race to build one, but a single
    // compare-exchange succeeds, so all callers get the same pointer.
    TypeInfoImpl* Made(std::atomic<TypeInfoImpl*>& slot, uint32_t i, bool view) const
    {
        // Acquire pairs with the release half of the exchange below, so a thread that sees the
        // pointer also sees the finished object behind it.
        if (TypeInfoImpl* made = slot.load(std::memory_order_acquire)) return made;
        // The const_cast lets const accessors create infos that later call AddRef and Release on
        // the library. The model pointer stays valid because model_ is neither moved nor changed
        // after construction.
        auto* made = new TypeInfoImpl(const_cast<TypeLibImpl*>(this), &model_.Type(i), i, view);
        TypeInfoImpl* expected = nullptr;
        // On failure the exchange loads the winner's pointer into expected, with acquire ordering,
        // so it can be returned directly after the losing object is deleted.
        if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
        delete made;  // another thread's won
        return expected;
    }

    // Every TypeInfoImpl points into this model. Replacing it or resizing its type table after an
    // info exists would leave those pointers dangling.
    LibModel model_;
    bool immortal_;
    // Counts references to the library and to all its type infos together. It starts at one for
    // whoever created the library.
    std::atomic<ULONG> refs_{1};
    std::unique_ptr<std::atomic<TypeInfoImpl*>[]> infos_;
    std::unique_ptr<std::atomic<TypeInfoImpl*>[]> views_;
};

TypeLibImpl* StdOle2Lib()
{
    // The static's own reference is never released and the library is immortal, so the pointer
    // stays valid for the whole process. Initialisation of a function-local static is thread-safe.
    static TypeLibImpl* lib = new TypeLibImpl(MakeStdOle2Model(), true);
    return lib;
}

// ---------------------------------------------------------------- helpers

BSTR AllocBstr(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// Optional BSTR out-parameter; false when the allocation failed.
bool PutBstr(BSTR* out, bool present, const std::u16string& s)
{
    // A null out-pointer means the caller does not want the string, which counts as success. An
    // absent string also succeeds but leaves null, so only a failed allocation gives false.
    if (!out) return true;
    *out = nullptr;
    if (!present) return true;
    *out = AllocBstr(s);
    return *out != nullptr;
}

// Returns the first item with the given GUID. The output is initialised, not cleared, so whatever
// the caller's VARIANT held before is not freed.
HRESULT FindCust(const std::vector<CustItem>& items, REFGUID guid, VARIANT* out)
{
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    for (const auto& c : items)
        if (c.guid == guid) return StoredToVariant(c.value, out);
    return S_OK;  // absent custom data reads as VT_EMPTY
}

// Returned descriptions are one allocation each: the public struct first,
// then a pointer to what its pointers point into.
struct DescExtras {
    // A deque, because appending to it does not move existing elements. TYPEDESCs point at one
    // another here, and FillTypeDesc still holds a reference to one while the recursion adds more;
    // a vector would break both.
    std::deque<TYPEDESC> typedescs;
    // The vector may move its unique_ptrs when it grows, but the buffers they own stay put, so
    // ARRAYDESC pointers remain valid.
    std::vector<std::unique_ptr<uint8_t[]>> arrays;
    // Sized once before any element is filled. Growing it later would invalidate the reference
    // GetFuncDesc holds and the pointer placed in the FUNCDESC.
    std::vector<ELEMDESC> params;
    // Also a deque for stable addresses, as each parameter keeps a pointer to its PARAMDESCEX. The
    // VARIANTs inside may own strings and need VariantClear before the deque is destroyed.
    std::deque<PARAMDESCEX> defaults;
};
// The caller sees just the address of fd. ReleaseFuncDesc casts it back to the whole blob to find
// the extras, so fd must stay the first member.
struct FuncDescBlob {
    FUNCDESC fd;
    DescExtras* extras;
};
struct TypeAttrBlob {
    TYPEATTR ta;
    DescExtras* extras;
};
// In a standard-layout struct the address of the first member is the address of the struct, which
// is what the casts in the two release methods depend on.
static_assert(std::is_standard_layout_v<FuncDescBlob> && std::is_standard_layout_v<TypeAttrBlob>);

// Expands a type node of the model into a TYPEDESC, recursing through pointers and arrays. A
// pointer to a SAFEARRAY of VT_I4 gives VT_PTR in out, then VT_SAFEARRAY and VT_I4 in two deque
// entries. Everything pointed to lives in ex, so out must not outlive it.
void FillTypeDesc(const LibModel& lib, int32_t node, TYPEDESC& out, DescExtras& ex, int depth = 0)
{
    out = TYPEDESC{};
    // Scratch space passed to Node along with the node number. It must live as long as found is
    // used, since the result may refer to it.
    TypeNode simple;
    const TypeNode* found = lib.Node(node, simple);
    // The depth limit ends the recursion on a chain that is too deep or refers back to itself.
    // Depths 0 to 64 are expanded; the next level reads as VT_EMPTY.
    if (!found || depth > 64) {
        out.vt = VT_EMPTY;
        return;
    }
    const TypeNode& n = *found;
    out.vt = n.vt;
    switch (n.vt) {
    case VT_PTR:
    case VT_SAFEARRAY:
        ex.typedescs.emplace_back();
        out.lptdesc = &ex.typedescs.back();
        FillTypeDesc(lib, n.inner, *out.lptdesc, ex, depth + 1);
        break;
    case VT_CARRAY: {
        const size_t dims = n.bounds.size();
        // ARRAYDESC already contains one bound, so only the others need extra room: three
        // dimensions add two SAFEARRAYBOUNDs. With zero or one dimension the plain struct size is
        // used, which also keeps dims - 1 from wrapping.
        const size_t bytes = sizeof(ARRAYDESC) + (dims > 1 ? (dims - 1) * sizeof(SAFEARRAYBOUND) : 0);
        ex.arrays.emplace_back(new uint8_t[bytes]());
        auto* ad = reinterpret_cast<ARRAYDESC*>(ex.arrays.back().get());
        ad->cDims = USHORT(dims);
        for (size_t i = 0; i < dims; ++i) ad->rgbounds[i] = n.bounds[i];
        FillTypeDesc(lib, n.inner, ad->tdescElem, ex, depth + 1);
        out.lpadesc = ad;
        break;
    }
    case VT_USERDEFINED:
        // The handle is passed on unresolved; a caller turns it into a type info through
        // GetRefTypeInfo.
        out.hreftype = n.href;
        break;
    default:
        break;
    }
}

}  // namespace

// Converts a value kept in the model to a VARIANT the caller owns. The old content of out is
// overwritten without being freed, so it must not hold anything that needs VariantClear.
HRESULT StoredToVariant(const StoredValue& v, VARIANT* out)
{
    // Zeroing sets vt to VT_EMPTY, and the real tag is written last. After a failure the VARIANT
    // is therefore still empty and can be cleared.
    std::memset(out, 0, sizeof *out);
    switch (v.vt) {
    case VT_EMPTY: return S_OK;
    case VT_I1: out->cVal = CHAR(v.i); break;
    case VT_UI1: out->bVal = BYTE(v.i); break;
    case VT_I2: out->iVal = SHORT(v.i); break;
    // Any nonzero stored value becomes VARIANT_TRUE, which is -1 and not 1.
    case VT_BOOL: out->boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_UI2: out->uiVal = USHORT(v.i); break;
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: out->lVal = LONG(v.i); break;
    case VT_UI4: case VT_UINT: out->ulVal = ULONG(v.i); break;
    // The three types share one eight-byte slot of the union, so storing through llVal sets the
    // bits for each of them.
    case VT_I8: case VT_UI8: case VT_CY: out->llVal = v.i; break;
    case VT_R4: out->fltVal = FLOAT(v.d); break;
    case VT_R8: case VT_DATE: out->dblVal = v.d; break;
    case VT_BSTR:
        out->bstrVal = AllocBstr(v.s);
        if (!out->bstrVal) return E_OUTOFMEMORY;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // An HRESULT value is handed out tagged VT_ERROR, whose payload is the same 32-bit lVal; other
    // types keep their tag.
    out->vt = v.vt == VT_HRESULT ? VARTYPE(VT_ERROR) : v.vt;
    return S_OK;
}

namespace {

// ---------------------------------------------------------------- TypeInfoImpl

const LibModel& TypeInfoImpl::Lib() const { return lib_->Model(); }

HRESULT TypeInfoImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // All three interfaces lie on one inheritance chain, so a single pointer serves them all and
    // IUnknown keeps one identity per object.
    if (riid == IID_IUnknown || riid == IID_ITypeInfo || riid == IID_ITypeInfo2) {
        *ppv = static_cast<ITypeInfo2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
ULONG TypeInfoImpl::AddRef() { return lib_->AddRef(); }
// May delete the library and this object with it, if this was the last reference to either.
// Nothing after the call may touch a member.
ULONG TypeInfoImpl::Release() { return lib_->Release(); }

// Builds the attributes afresh on each call. The result belongs to the caller until it goes back
// to ReleaseTypeAttr. The two sides of a dual interface get the same values apart from typekind.
HRESULT TypeInfoImpl::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr) return E_INVALIDARG;
    *ppTypeAttr = nullptr;
    const TypeModel& t = Type();
    auto blob = std::make_unique<TypeAttrBlob>();
    auto extras = std::make_unique<DescExtras>();
    TYPEATTR& a = blob->ta;
    a = TYPEATTR{};
    a.guid = t.guid;
    a.lcid = Lib().lcid;
    a.memidConstructor = MEMBERID_NIL;
    a.memidDestructor = MEMBERID_NIL;
    a.cbSizeInstance = t.cbSizeInstance;
    a.typekind = Kind();
    a.cFuncs = t.FuncCount();
    a.cVars = t.cVars;
    a.cImplTypes = WORD(t.impls.size());
    a.cbSizeVft = t.cbSizeVft;
    a.cbAlignment = t.cbAlignment;
    a.wTypeFlags = t.flags;  // both views derive from IDispatch: dispatchable
    a.wMajorVerNum = t.major;
    a.wMinorVerNum = t.minor;
    // For other kinds tdescAlias keeps the zeroed state, which reads as VT_EMPTY.
    if (t.kind == TKIND_ALIAS) FillTypeDesc(Lib(), t.aliasType, a.tdescAlias, *extras);
    // Until this point the unique_ptrs free both parts if an allocation throws; from here the blob
    // carries the extras as a plain pointer.
    blob->extras = extras.release();
    *ppTypeAttr = &blob.release()->ta;
    return S_OK;
}

void TypeInfoImpl::ReleaseTypeAttr(TYPEATTR* pTypeAttr)
{
    if (!pTypeAttr) return;
    // Valid just for pointers that came from GetTypeAttr, since the cast assumes a TypeAttrBlob
    // around the attributes.
    auto* blob = reinterpret_cast<TypeAttrBlob*>(pTypeAttr);
    delete blob->extras;
    delete blob;
}

HRESULT TypeInfoImpl::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp) *ppTComp = nullptr;
    return E_NOTIMPL;
}

// Copies one function of the model into a FUNCDESC with its parameter types and default values.
// The index counts functions from zero in model order, the same numbering GetFuncIndexOfMemId
// returns.
HRESULT TypeInfoImpl::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc)
{
    if (!ppFuncDesc) return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    const TypeModel& t = Type();
    const auto& funcs = t.Funcs();
    if (index >= funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    const FuncModel& f = funcs[index];

    auto blob = std::make_unique<FuncDescBlob>();
    auto extras = std::make_unique<DescExtras>();
    FUNCDESC& d = blob->fd;
    d = FUNCDESC{};
    d.memid = f.memid;
    d.funckind = f.funckind;
    d.invkind = f.invkind;
    d.callconv = f.callconv;
    d.cParams = SHORT(f.params.size());
    d.cParamsOpt = f.cParamsOpt;
    d.oVft = f.oVft;
    d.wFuncFlags = f.flags;
    FillTypeDesc(Lib(), f.result, d.elemdescFunc.tdesc, *extras);
    // Done before the loop so that the elements do not move while references to them are in use.
    extras->params.resize(f.params.size());
    HRESULT hr = S_OK;
    for (size_t i = 0; i < f.params.size(); ++i) {
        const ParamModel& p = f.params[i];
        ELEMDESC& e = extras->params[i];
        e = ELEMDESC{};
        FillTypeDesc(Lib(), p.type, e.tdesc, *extras);
        e.paramdesc.wParamFlags = p.flags;
        if (p.hasDefault) {
            extras->defaults.emplace_back();
            PARAMDESCEX& px = extras->defaults.back();
            px.cBytes = sizeof(PARAMDESCEX);
            // After the first failure the remaining defaults are merely initialised. Construction
            // still runs to the end, so the release method can clear every VARIANT without meeting
            // an uninitialised one.
            if (SUCCEEDED(hr)) hr = StoredToVariant(p.defaultValue, &px.varDefaultValue);
            else VariantInit(&px.varDefaultValue);
            e.paramdesc.pparamdescex = &px;
        }
    }
    // A function without parameters gets a null array pointer to go with cParams of zero.
    d.lprgelemdescParam = extras->params.empty() ? nullptr : extras->params.data();
    blob->extras = extras.release();
    *ppFuncDesc = &blob.release()->fd;
    // The blob is complete by now, so the normal release path cleans it up, including strings
    // already copied for earlier defaults.
    if (FAILED(hr)) {
        ReleaseFuncDesc(*ppFuncDesc);
        *ppFuncDesc = nullptr;
    }
    return hr;
}

void TypeInfoImpl::ReleaseFuncDesc(FUNCDESC* pFuncDesc)
{
    if (!pFuncDesc) return;
    auto* blob = reinterpret_cast<FuncDescBlob*>(pFuncDesc);
    // Must come before the extras are deleted: destroying a PARAMDESCEX does not free a BSTR held
    // in its VARIANT.
    for (auto& px : blob->extras->defaults) VariantClear(&px.varDefaultValue);
    delete blob->extras;
    delete blob;
}

HRESULT TypeInfoImpl::GetVarDesc(UINT, VARDESC** ppVarDesc)
{
    if (!ppVarDesc) return E_INVALIDARG;
    *ppVarDesc = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;  // variables are not read
}

void TypeInfoImpl::ReleaseVarDesc(VARDESC*) {}

// Returns the method name first, then the parameter names in order, stopping at cMaxNames. A
// method with three parameters and cMaxNames of 2 yields its own name and the first parameter's,
// with *pcNames set to 2.
HRESULT TypeInfoImpl::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames)
{
    if (!rgBstrNames || !pcNames) return E_INVALIDARG;
    *pcNames = 0;
    const FuncModel* f = FindFunc(memid);
    if (!f) return TYPE_E_ELEMENTNOTFOUND;
    UINT n = 0;
    auto put = [&](const std::u16string& s) {
        // A full array is not an error: the remaining names are skipped and the call still
        // succeeds.
        if (n >= cMaxNames) return true;
        rgBstrNames[n] = AllocBstr(s);
        if (!rgBstrNames[n]) return false;
        ++n;
        return true;
    };
    bool ok = put(f->name);
    for (size_t i = 0; ok && i < f->params.size(); ++i) ok = put(f->params[i].name);
    if (!ok) {
        for (UINT i = 0; i < n; ++i) SysFreeString(rgBstrNames[i]);
        return E_OUTOFMEMORY;
    }
    *pcNames = n;
    return S_OK;
}

HRESULT TypeInfoImpl::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    if (!pRefType) return E_INVALIDARG;
    const TypeModel& t = Type();
    // UINT(-1) is the special index that leads from the dispatch side of a dual interface to its
    // vtable side. Ordinary indexes go to the list of implemented types.
    if (index == UINT(-1)) {
        // The vtable view of a dual interface, from its dispatch view only.
        if (!IsDual() || view_) return TYPE_E_ELEMENTNOTFOUND;
        *pRefType = LocalHref(index_) | kDualViewBit;
        return S_OK;
    }
    if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = t.impls[index].href;
    return S_OK;
}

HRESULT TypeInfoImpl::GetImplTypeFlags(UINT index, INT* pImplTypeFlags)
{
    if (!pImplTypeFlags) return E_INVALIDARG;
    const TypeModel& t = Type();
    // Mirrors the special index of GetRefTypeOfImplType, with no flags to report. From the vtable
    // view, or for a type that is not dual, the index falls through to the range check and fails.
    if (index == UINT(-1) && IsDual() && !view_) {
        *pImplTypeFlags = 0;
        return S_OK;
    }
    if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = t.impls[index].flags;
    return S_OK;
}

// Resolves a handle found in a type description or returned by GetRefTypeOfImplType. An odd handle
// names a type imported from another library; an even one names a type in this library, optionally
// with the dual-view bit.
HRESULT TypeInfoImpl::GetRefTypeInfo(HREFTYPE href, ITypeInfo** ppTInfo)
{
    if (!ppTInfo) return E_INVALIDARG;
    *ppTInfo = nullptr;
    const LibModel& lib = Lib();
    if (href & 1) {
        const ImportRef* r = lib.FindImport(href);
        if (!r) return TYPE_E_ELEMENTNOTFOUND;
        if (r->libGuid != kStdOle2Guid) return TYPE_E_CANTLOADLIBRARY;  // only the built-in library is known
        TypeLibImpl* other = StdOle2Lib();
        const LibModel& m = other->Model();
        for (uint32_t i = 0; i < m.TypeCount(); ++i) {
            // An import names its type either by GUID or by position, and byGuid says which of the
            // two applies.
            if (r->byGuid ? m.Type(i).guid == r->typeGuid : int32_t(i) == r->index) {
                *ppTInfo = other->Info(i);
                // The reference goes to the library that owns the returned info, here the built-in
                // one and not lib_.
                other->AddRef();
                return S_OK;
            }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const HREFTYPE local = href & ~kDualViewBit;
    // A local handle is an offset into the type table, so it must be a whole multiple of the
    // record size: 3 * kTypeRecordSize is type 3. Anything between records or past the end is
    // rejected before it is used as an index.
    if (local % kTypeRecordSize != 0 || local / kTypeRecordSize >= lib.TypeCount())
        return TYPE_E_ELEMENTNOTFOUND;
    const uint32_t idx = local / kTypeRecordSize;
    // View returns null when the dual-view bit is set on a type that has no vtable side, and the
    // check below turns that into a not-found error.
    TypeInfoImpl* target = (href & kDualViewBit) ? lib_->View(idx) : lib_->Info(idx);
    if (!target) return TYPE_E_ELEMENTNOTFOUND;
    *ppTInfo = target;
    lib_->AddRef();
    return S_OK;
}

// The first name is the method and the others are its parameters, whose ids are their zero-based
// positions. For a method whose parameters are path and mode, asking for the method and mode gives
// its memid and 1.
HRESULT TypeInfoImpl::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId)
{
    if (!rgszNames || !pMemId) return E_INVALIDARG;
    if (cNames == 0) return S_OK;
    // Every id is preset to DISPID_UNKNOWN, so entries that are not found already hold the right
    // value on each way out.
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0]) return E_INVALIDARG;
    // Only the interface's own methods: Invoke reaches no other.
    const FuncModel* f = Type().FindFuncByName(rgszNames[0]);
    if (!f) return DISP_E_UNKNOWNNAME;
    pMemId[0] = f->memid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
        bool found = false;
        for (size_t p = 0; rgszNames[i] && p < f->params.size(); ++p) {
            if (NamesEqual(rgszNames[i], f->params[p].name)) {
                pMemId[i] = MEMBERID(p);
                found = true;
                break;
            }
        }
        // The search goes on after a miss, so the ids of the other parameters are still filled in
        // although the call fails. A null name counts as a miss.
        if (!found) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT TypeInfoImpl::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!pvInstance || !pDispParams) return E_INVALIDARG;
    const FuncModel* f = FindFunc(memid);
    if (!f) return DISP_E_MEMBERNOTFOUND;
    // INVOKEKIND values are the same bits as the DISPATCH_ flags. If the id first finds a getter
    // (2) and the caller asks for a property put (4), the result is 0 and another accessor with
    // that id is looked up.
    if ((WORD(f->invkind) & wFlags) == 0) {
        f = OtherAccessor(memid, wFlags);
        if (!f) return DISP_E_MEMBERNOTFOUND;
    }
    return InvokeFunc(Lib(), *f, pvInstance, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// A property accessor of the same id may match the flags the first method
// of the id does not.
const FuncModel* TypeInfoImpl::OtherAccessor(MEMBERID memid, WORD wFlags) const
{
    // One shared bit is enough, so flags of 3 (method or property get) accept either kind; the
    // first such function in model order wins.
    for (const auto& cand : Type().Funcs())
        if (cand.memid == memid && (WORD(cand.invkind) & wFlags) != 0) return &cand;
    return nullptr;
}

HRESULT TypeInfoImpl::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    const TypeModel& t = Type();
    const LibModel& lib = Lib();
    const std::u16string* name;
    bool hasDoc;
    const std::u16string* doc;
    DWORD ctx;
    // MEMBERID_NIL asks for the type itself, any other id for one of its functions. The help file
    // is the library's in both cases.
    if (memid == MEMBERID_NIL) {
        name = &t.name;
        hasDoc = t.hasDoc;
        doc = &t.doc;
        ctx = t.helpContext;
    } else {
        const FuncModel* f = FindFunc(memid);
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        name = &f->name;
        hasDoc = f->hasDoc;
        doc = &f->doc;
        ctx = f->helpContext;
    }
    if (pdwHelpContext) *pdwHelpContext = ctx;
    if (!PutBstr(pBstrName, true, *name) || !PutBstr(pBstrDocString, hasDoc, *doc) ||
        !PutBstr(pBstrHelpFile, lib.hasHelpFile, lib.helpFile)) {
        for (BSTR* b : {pBstrName, pBstrDocString, pBstrHelpFile})
            if (b) {
                SysFreeString(*b);
                *b = nullptr;
            }
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// The help string is the same text GetDocumentation returns, whatever the locale, but the context
// number is the separate help-string one. No help-string DLL is ever reported.
HRESULT TypeInfoImpl::GetDocumentation2(MEMBERID memid, LCID, BSTR* pbstrHelpString, DWORD* pdwHelpStringContext,
                                        BSTR* pbstrHelpStringDll)
{
    const TypeModel& t = Type();
    bool hasDoc = t.hasDoc;
    const std::u16string* doc = &t.doc;
    DWORD ctx = t.helpStringContext;
    if (memid != MEMBERID_NIL) {
        const FuncModel* f = FindFunc(memid);
        if (!f) return TYPE_E_ELEMENTNOTFOUND;
        hasDoc = f->hasDoc;
        doc = &f->doc;
        ctx = f->helpStringContext;
    }
    if (pdwHelpStringContext) *pdwHelpStringContext = ctx;
    if (pbstrHelpStringDll) *pbstrHelpStringDll = nullptr;
    return PutBstr(pbstrHelpString, hasDoc, *doc) ? S_OK : E_OUTOFMEMORY;
}

// Both outputs are optional, and a reference is taken just when the library pointer is actually
// handed out.
HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (pIndex) *pIndex = index_;
    if (ppTLib) {
        *ppTLib = lib_;
        lib_->AddRef();
    }
    return S_OK;
}

HRESULT TypeInfoImpl::GetTypeKind(TYPEKIND* pTypeKind)
{
    if (!pTypeKind) return E_INVALIDARG;
    *pTypeKind = Kind();
    return S_OK;
}

HRESULT TypeInfoImpl::GetTypeFlags(ULONG* pTypeFlags)
{
    if (!pTypeFlags) return E_INVALIDARG;
    *pTypeFlags = Type().flags;
    return S_OK;
}

// Needed because a property's getter and setter share one member id; invKind selects between them.
// Zero accepts the first function with the id.
HRESULT TypeInfoImpl::GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex)
{
    if (!pFuncIndex) return E_INVALIDARG;
    const auto& funcs = Type().Funcs();
    for (size_t i = 0; i < funcs.size(); ++i) {
        if (funcs[i].memid == memid && (invKind == 0 || funcs[i].invkind == invKind)) {
            *pFuncIndex = UINT(i);
            return S_OK;
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoImpl::GetCustData(REFGUID guid, VARIANT* pVarVal) { return FindCust(Type().cust, guid, pVarVal); }

HRESULT TypeInfoImpl::GetFuncCustData(UINT index, REFGUID guid, VARIANT* pVarVal)
{
    if (!pVarVal) return E_INVALIDARG;
    const auto& funcs = Type().Funcs();
    if (index >= funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    return FindCust(funcs[index].cust, guid, pVarVal);
}

HRESULT TypeInfoImpl::GetParamCustData(UINT indexFunc, UINT indexParam, REFGUID guid, VARIANT* pVarVal)
{
    if (!pVarVal) return E_INVALIDARG;
    const auto& funcs = Type().Funcs();
    // The function index is tested first, so its parameter list is not read for an index out of
    // range.
    if (indexFunc >= funcs.size() || indexParam >= funcs[indexFunc].params.size()) return TYPE_E_ELEMENTNOTFOUND;
    return FindCust(funcs[indexFunc].params[indexParam].cust, guid, pVarVal);
}

// Custom data is not looked up for implemented types: a valid index reads as VT_EMPTY whatever the
// GUID, the same answer FindCust gives for absent data.
HRESULT TypeInfoImpl::GetImplTypeCustData(UINT index, REFGUID, VARIANT* pVarVal)
{
    if (!pVarVal) return E_INVALIDARG;
    if (index >= Type().impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    VariantInit(pVarVal);
    return S_OK;
}

// ---------------------------------------------------------------- TypeLibImpl

HRESULT TypeLibImpl::GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                      BSTR* pBstrHelpFile)
{
    // Index -1 means the library itself; zero and up are its types, which answer through their own
    // type info.
    if (index == -1) {
        if (pdwHelpContext) *pdwHelpContext = model_.helpContext;
        if (!PutBstr(pBstrName, true, model_.name) || !PutBstr(pBstrDocString, model_.hasDoc, model_.doc) ||
            !PutBstr(pBstrHelpFile, model_.hasHelpFile, model_.helpFile)) {
            for (BSTR* b : {pBstrName, pBstrDocString, pBstrHelpFile})
                if (b) {
                    SysFreeString(*b);
                    *b = nullptr;
                }
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // The negative test comes first, as a negative INT converted to size_t would be a huge number.
    // The borrowed info is used for one call, so no reference is taken.
    if (index < 0 || size_t(index) >= model_.TypeCount()) return TYPE_E_ELEMENTNOTFOUND;
    return Info(UINT(index))->GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString, pdwHelpContext,
                                                pBstrHelpFile);
}

HRESULT TypeLibImpl::GetDocumentation2(INT index, LCID lcid, BSTR* pbstrHelpString, DWORD* pdwHelpStringContext,
                                       BSTR* pbstrHelpStringDll)
{
    if (index == -1) {
        if (pdwHelpStringContext) *pdwHelpStringContext = model_.helpStringContext;
        if (pbstrHelpStringDll) *pbstrHelpStringDll = nullptr;
        return PutBstr(pbstrHelpString, model_.hasDoc, model_.doc) ? S_OK : E_OUTOFMEMORY;
    }
    // As in GetDocumentation, whatever is left after -1 must be a valid type position.
    if (index < 0 || size_t(index) >= model_.TypeCount()) return TYPE_E_ELEMENTNOTFOUND;
    return Info(UINT(index))->GetDocumentation2(MEMBERID_NIL, lcid, pbstrHelpString, pdwHelpStringContext,
                                                 pbstrHelpStringDll);
}

HRESULT TypeLibImpl::IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName)
{
    if (!szNameBuf || !pfName) return E_INVALIDARG;
    *pfName = FALSE;
    // On a match the library's characters overwrite the caller's buffer without a terminator, so
    // this relies on the matched name being as long as the text already there.
    auto hit = [&](const std::u16string& s) {
        if (!NamesEqual(szNameBuf, s)) return false;
        std::copy(s.begin(), s.end(), szNameBuf);  // the library's spelling
        *pfName = TRUE;
        return true;
    };
    // Searches each type's name, then its functions and their parameters. The first match ends the
    // search, so its spelling is the one returned.
    for (uint32_t i = 0; i < model_.TypeCount(); ++i) {
        const TypeModel& t = model_.Type(i);
        if (hit(t.name)) return S_OK;
        for (const auto& f : t.Funcs()) {
            if (hit(f.name)) return S_OK;
            for (const auto& p : f.params)
                if (hit(p.name)) return S_OK;
        }
    }
    return S_OK;
}

// Reports each type that carries the name at most once, either for the type name or for its first
// function of that name. Unlike IsName it does not look at parameters.
HRESULT TypeLibImpl::FindName(LPOLESTR szNameBuf, ULONG, ITypeInfo** ppTInfo, MEMBERID* rgMemId, USHORT* pcFound)
{
    if (!szNameBuf || !ppTInfo || !rgMemId || !pcFound) return E_INVALIDARG;
    // *pcFound is both input and output: the capacity of the two arrays on entry, the number of
    // filled entries on return. A capacity of zero finds nothing.
    const USHORT cap = *pcFound;
    USHORT n = 0;
    for (uint32_t i = 0; i < model_.TypeCount() && n < cap; ++i) {
        const TypeModel& t = model_.Type(i);
        // Stays MEMBERID_NIL when the type's own name matched, which tells the caller that no
        // member is meant.
        MEMBERID id = MEMBERID_NIL;
        bool found = NamesEqual(szNameBuf, t.name);
        const auto& funcs = t.Funcs();
        for (size_t k = 0; !found && k < funcs.size(); ++k) {
            if (NamesEqual(szNameBuf, funcs[k].name)) {
                found = true;
                id = funcs[k].memid;
            }
        }
        if (!found) continue;
        ppTInfo[n] = Info(i);
        // One library reference for each entry, since the caller releases each returned type info
        // separately.
        AddRef();
        rgMemId[n] = id;
        ++n;
    }
    *pcFound = n;
    return S_OK;
}

HRESULT TypeLibImpl::GetCustData(REFGUID guid, VARIANT* pVarVal) { return FindCust(model_.cust, guid, pVarVal); }

// ---------------------------------------------------------------- loading

std::string ToUtf8(const char16_t* s)
{
    // The string must be non-null and zero-terminated; LoadTypeLib has rejected null before this
    // is reached.
    size_t n = 0;
    while (s[n]) ++n;
    return ToUtf8Len(s, n);
}

bool IsModuleImage(const std::vector<uint8_t>& bytes)
{
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the E of ELF would become part of the escape.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7f" "ELF", 4) == 0;
}

// The file's bytes; of a module only the first four (its library is its
// resource, not its file).
bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    bool ok = true;
    uint8_t head[4];
    size_t got = 0;
    // read may return fewer bytes than asked, so the loop continues until four have arrived or the
    // file ends. A first read of 1 byte is followed by a request for 3.
    for (ssize_t n; got < sizeof head && (n = read(fd, head + got, sizeof head - got)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        got += size_t(n);
    }
    out.assign(head, head + got);
    // The size is merely a hint for one up-front reservation. If fstat fails or the size is
    // implausible, the loop below still reads everything, just with more reallocation.
    struct stat st {};
    if (ok && !IsModuleImage(out) && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > off_t(got) &&
        st.st_size < (off_t(1) << 30))
        out.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    // A module skips this loop, since its first four bytes are already in out.
    while (ok && !IsModuleImage(out)) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // Tested before the insert, so the buffer does not exceed 1 GiB. A file of exactly that
        // size is accepted; one more byte makes the read fail.
        if (out.size() + size_t(n) > (size_t(1) << 30)) {
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return ok;
}

bool IsStdOle2Name(const std::string& path)
{
    // Without a separator find_last_of gives npos, and adding one wraps to 0, so the whole path is
    // taken as the name.
    std::string base = path.substr(path.find_last_of("/\\") + 1);
    // The cast matters because tolower is undefined for negative values, which plain char can hold
    // for bytes above 127.
    for (auto& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
    return base == "stdole2.tlb" || base == "stdole32.tlb";
}

HRESULT FromImage(std::shared_ptr<const LibImage> image, ITypeLib** pptlib)
{
    // Parsing fills a local model first. If it fails, no library object exists and *pptlib is not
    // written.
    LibModel model;
    HRESULT hr = ParseMsft(std::move(image), model);
    if (FAILED(hr)) return hr;
    // The new library starts with a count of one, and that reference passes to the caller, so no
    // AddRef follows.
    auto* lib = new (std::nothrow) TypeLibImpl(std::move(model), false);
    if (!lib) return E_OUTOFMEMORY;
    *pptlib = lib;
    return S_OK;
}

// The library a module carries as its resource "TYPELIB" with number `id`.
HRESULT FromModule(LPCOLESTR path, WORD id, ITypeLib** pptlib)
{
    // GetModuleHandleW adds no reference to a module already in the process, so loaded stays null
    // in that case and the module is not freed below.
    HMODULE h = GetModuleHandleW(path);
    HMODULE loaded = nullptr;
    if (!h) h = loaded = LoadLibraryW(path);
    if (!h) return TYPE_E_CANTLOADLIBRARY;
    HRESULT hr = TYPE_E_CANTLOADLIBRARY;
    if (HRSRC res = FindResourceW(h, MAKEINTRESOURCEW(id), u"TYPELIB")) {
        HGLOBAL g = LoadResource(h, res);
        const void* p = g ? LockResource(g) : nullptr;
        const DWORD size = SizeofResource(h, res);
        // Read where the module keeps it; copied only if the module goes first.
        hr = p ? FromImage(LibImage::OfResource(p, size), pptlib) : TYPE_E_CANTLOADLIBRARY;
    }
    // Undoes just the LoadLibraryW made above, after the library has been parsed from the module's
    // memory.
    if (loaded) FreeLibrary(loaded);
    return hr;
}

// Tries the path as a real file first. Only if that cannot be read is it taken as a module with a
// resource number, and last as the name of the built-in library, so an existing stdole2.tlb on
// disk is preferred.
HRESULT Load(LPCOLESTR szFile, ITypeLib** pptlib)
{
    const std::string path = ToUtf8(szFile);
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        // "module\N" names resource N of the module.
        const size_t sep = path.find_last_of('\\');
        // Requires one to five digits after the last backslash. For "a.dll\12" sep is 5 and the
        // size 8, so 6 < 8 and 11 >= 8 both hold; a sixth digit would fail the second test.
        if (sep != std::string::npos && sep + 1 < path.size() && sep + 6 >= path.size() &&
            path.find_first_not_of("0123456789", sep + 1) == std::string::npos) {
            std::u16string module(szFile, szFile + sep);
            return FromModule(module.c_str(), WORD(std::stoul(path.substr(sep + 1))), pptlib);
        }
        if (IsStdOle2Name(path)) {
            TypeLibImpl* std2 = StdOle2Lib();
            // The built-in library is shared, so the caller gets a reference of its own to balance
            // its later Release.
            std2->AddRef();
            *pptlib = std2;
            return S_OK;
        }
        return TYPE_E_CANTLOADLIBRARY;
    }
    // The content decides, not the file extension: a type library is parsed from the bytes just
    // read, a module by its resource number 1. A file shorter than four bytes matches neither and
    // is reported as an unsupported format.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "MSFT", 4) == 0)
        return FromImage(LibImage::Own(std::move(bytes)), pptlib);
    if (IsModuleImage(bytes)) return FromModule(szFile, 1, pptlib);
    return TYPE_E_UNSUPFORMAT;
}

}  // namespace
}  // namespace winplat::tlb

HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    if (!szFile) return E_INVALIDARG;
    // Exceptions must not cross the COM boundary. The containers and plain new used while loading
    // can throw bad_alloc, which becomes E_OUTOFMEMORY; anything else becomes E_FAIL.
    try {
        return winplat::tlb::Load(szFile, pptlib);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
