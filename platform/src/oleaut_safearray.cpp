// SAFEARRAY: descriptor with the bounds stored last dimension first (rgsabound[0]
// is the rightmost dimension), data in column-major order (the leftmost index
// varies fastest), and in front of the descriptor the element VARTYPE (4 bytes)
// or, for interface arrays, the IID (16 bytes).
#include "oleaut_internal.h"

#include <cstdlib>

using namespace winplat::oleaut;

namespace {

// 16 bytes in front of the descriptor: room for an IID, the VARTYPE in the last 4.
constexpr size_t kPrefix = 16;

// SAFEARRAY already contains one bound, so three dimensions need room for two more. cDims must be
// at least 1, as the unsigned subtraction would wrap at 0.
size_t DescriptorBytes(UINT cDims) { return sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND); }

// StoredVt and StoredIid both end right at the descriptor and so overlap: writing the VARTYPE
// overwrites the last 4 bytes of an IID. An array uses one or the other.
DWORD& StoredVt(SAFEARRAY* psa) { return reinterpret_cast<DWORD*>(psa)[-1]; }
GUID& StoredIid(SAFEARRAY* psa) { return reinterpret_cast<GUID*>(psa)[-1]; }

// Element type as the features flags tell it; VT_EMPTY when they say nothing.
VARTYPE ElementVt(SAFEARRAY* psa)
{
    // The kind flags are tested before FADF_HAVEVARTYPE because interface arrays have part of an
    // IID where the VARTYPE would be.
    if (psa->fFeatures & FADF_BSTR) return VT_BSTR;
    if (psa->fFeatures & FADF_UNKNOWN) return VT_UNKNOWN;
    if (psa->fFeatures & FADF_DISPATCH) return VT_DISPATCH;
    if (psa->fFeatures & FADF_VARIANT) return VT_VARIANT;
    if (psa->fFeatures & FADF_HAVEVARTYPE) return VARTYPE(StoredVt(psa));
    return VT_EMPTY;
}

// Interface arrays record their IID instead of the VARTYPE.
USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEIID;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEIID;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
    }
}

// Number of elements; false when it does not fit in memory.
bool ElementCount(const SAFEARRAY* psa, size_t& count)
{
    // Each accepted step leaves n below 2^63. Multiplied by a 32-bit count and a 32-bit element
    // size it stays below 2^127, so the 128-bit product cannot wrap before the test. A 3 by 4
    // array of 8-byte elements gives n = 12, tested as 96 bytes.
    unsigned __int128 n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        n *= psa->rgsabound[i].cElements;
        if (n * (psa->cbElements ? psa->cbElements : 1) > (unsigned __int128)(SIZE_MAX / 2)) return false;
    }
    count = size_t(n);
    return true;
}

// Kinds whose elements own something, a string or a reference. Elements of the other kinds are
// copied as plain bytes.
constexpr USHORT kOwnedKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;

// Releases what elements [first, first + n) own and zeroes them.
HRESULT ClearElements(SAFEARRAY* psa, size_t first, size_t n)
{
    if (!psa->pvData || !n) return S_OK;
    auto* base = static_cast<unsigned char*>(psa->pvData) + first * psa->cbElements;
    HRESULT hr = S_OK;
    if (psa->fFeatures & FADF_BSTR) {
        auto* p = reinterpret_cast<BSTR*>(base);
        for (size_t i = 0; i < n; ++i) SysFreeString(p[i]);
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* p = reinterpret_cast<IUnknown**>(base);
        for (size_t i = 0; i < n; ++i)
            if (p[i]) p[i]->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* p = reinterpret_cast<VARIANT*>(base);
        for (size_t i = 0; i < n; ++i) {
            // A failure does not stop the loop: the remaining elements are still cleared, and the
            // first error is the one returned.
            HRESULT h = VariantClear(&p[i]);
            if (FAILED(h) && SUCCEEDED(hr)) hr = h;
        }
    }
    // Zero bytes are a null string, a null pointer or a VT_EMPTY variant, so clearing the same
    // elements again releases nothing twice and the storage is ready for CopyElements.
    std::memset(base, 0, n * psa->cbElements);
    return hr;
}

// Deep copy of n elements from src into zeroed dst storage of the same kind.
HRESULT CopyElements(const SAFEARRAY* psa, const void* src, void* dst, size_t n)
{
    // The destination must be zeroed because a failure returns midway: the elements not reached
    // stay null or VT_EMPTY, and the caller can clear the whole range. VariantCopy also clears its
    // destination first, which needs a valid variant there.
    if (psa->fFeatures & FADF_BSTR) {
        auto* s = static_cast<const BSTR*>(src);
        auto* d = static_cast<BSTR*>(dst);
        for (size_t i = 0; i < n; ++i) {
            // NULL strings are copied as empty ones, as OLE does.
            d[i] = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s[i]), SysStringByteLen(s[i]));
            if (!d[i]) return E_OUTOFMEMORY;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* s = static_cast<IUnknown* const*>(src);
        auto* d = static_cast<IUnknown**>(dst);
        for (size_t i = 0; i < n; ++i)
            if ((d[i] = s[i])) d[i]->AddRef();
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* s = static_cast<const VARIANT*>(src);
        auto* d = static_cast<VARIANT*>(dst);
        for (size_t i = 0; i < n; ++i) {
            HRESULT hr = VariantCopy(&d[i], &s[i]);
            if (FAILED(hr)) return hr;
        }
    } else {
        std::memcpy(dst, src, n * psa->cbElements);
    }
    return S_OK;
}

// Offset in elements of rgIndices (index 0 = leftmost dimension).
HRESULT ElementOffset(SAFEARRAY* psa, const LONG* rgIndices, size_t& offset)
{
    size_t off = 0, stride = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        // rgIndices runs from the left while the bounds are stored from the right, hence the
        // reversed subscript. With 3 elements on the left, 4 on the right and lower bounds of 0,
        // the indices (2, 1) give 2 * 1 + 1 * 3 = 5.
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
        // Computed in 64 bits, as the distance between two LONGs can exceed the range of a LONG.
        const int64_t rel = int64_t(rgIndices[d]) - b.lLbound;
        if (rel < 0 || rel >= int64_t(b.cElements)) return DISP_E_BADINDEX;
        off += size_t(rel) * stride;
        stride *= b.cElements;
    }
    offset = off;
    return S_OK;
}

// Bound of dimension nDim, counted from 1 at the left.
HRESULT Bound(SAFEARRAY* psa, UINT nDim, const SAFEARRAYBOUND** out)
{
    if (!psa) return E_INVALIDARG;
    // With three dimensions, nDim 1 reads rgsabound[2] and nDim 3 reads rgsabound[0].
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *out = &psa->rgsabound[psa->cDims - nDim];
    return S_OK;
}

}  // namespace

namespace winplat::oleaut {
ULONG ElementSizeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_INT: case VT_UINT: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: return sizeof(void*);
    case VT_INT_PTR: case VT_UINT_PTR: return sizeof(void*);
    case VT_DECIMAL: return sizeof(DECIMAL);
    case VT_VARIANT: return sizeof(VARIANT);
    // A type combined with flags such as VT_ARRAY or VT_BYREF matches no case either, so
    // SafeArrayCreate refuses it.
    default: return 0;
    }
}
}  // namespace winplat::oleaut

HRESULT WINAPI SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_POINTER;
    *ppsaOut = nullptr;
    // The descriptor stores the dimension count in a USHORT, hence the upper limit.
    if (cDims < 1 || cDims > 0xFFFF) return E_INVALIDARG;
    // Zeroed memory gives a descriptor without locks, data or feature flags. SafeArrayAllocData
    // relies on the null pvData.
    auto* block = static_cast<unsigned char*>(std::calloc(1, kPrefix + DescriptorBytes(cDims)));
    if (!block) return E_OUTOFMEMORY;
    // The caller gets a pointer into the block, not its start, so it must be released with
    // SafeArrayDestroyDescriptor, which steps back over the prefix.
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    psa->cDims = USHORT(cDims);
    *ppsaOut = psa;
    return S_OK;
}

HRESULT WINAPI SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut)
{
    const ULONG size = ElementSizeOf(vt);
    // Rejecting the type comes first, so in this case *ppsaOut is not written.
    if (!size) return E_INVALIDARG;
    HRESULT hr = SafeArrayAllocDescriptor(cDims, ppsaOut);
    if (FAILED(hr)) return hr;
    SAFEARRAY* psa = *ppsaOut;
    psa->cbElements = size;
    psa->fFeatures = FeaturesFor(vt);
    if (vt == VT_UNKNOWN)
        StoredIid(psa) = IID_IUnknown;
    else if (vt == VT_DISPATCH)
        StoredIid(psa) = IID_IDispatch;
    else
        StoredVt(psa) = vt;
    return S_OK;
}

HRESULT WINAPI SafeArrayAllocData(SAFEARRAY* psa)
{
    // Existing data is refused rather than replaced, since overwriting pvData would lose the block
    // and what its elements own.
    if (!psa || psa->pvData) return E_INVALIDARG;
    size_t n;
    if (!ElementCount(psa, n)) return E_OUTOFMEMORY;
    // At least one byte is requested, so an array without elements still gets a non-null pvData
    // and a null result can only mean failure. Zeroed elements are valid at once as null strings,
    // null pointers or empty variants.
    void* data = std::calloc(n ? n : 1, psa->cbElements ? psa->cbElements : 1);
    if (!data) return E_OUTOFMEMORY;
    psa->pvData = data;
    return S_OK;
}

HRESULT WINAPI SafeArrayDestroyData(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // Starts at 0 because ElementCount does not write it when it fails.
    size_t n = 0;
    ElementCount(psa, n);
    HRESULT hr = ClearElements(psa, 0, n);
    // Storage that was not allocated here keeps its memory and its pvData; only its elements are
    // released and zeroed.
    if (!(psa->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED))) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    return hr;
}

HRESULT WINAPI SafeArrayDestroyDescriptor(SAFEARRAY* psa)
{
    // Frees the descriptor alone. Data still attached must be released first with
    // SafeArrayDestroyData, as SafeArrayDestroy does.
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // A descriptor on the stack or in static storage is not ours to free.
    if (!(psa->fFeatures & (FADF_AUTO | FADF_STATIC)))
        std::free(reinterpret_cast<unsigned char*>(psa) - kPrefix);
    return S_OK;
}

SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    if (!rgsabound || cDims < 1) return nullptr;
    SAFEARRAY* psa;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa))) return nullptr;
    // The caller lists the leftmost dimension first; the descriptor stores it last.
    for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
    // Must follow the loop above, as the size of the data is computed from the bounds.
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    SAFEARRAY* psa = SafeArrayCreate(vt, 1, &b);
    // The flag only marks the array. Descriptor and data are still two separate blocks, so the
    // destroy functions need no special case.
    if (psa) psa->fFeatures |= FADF_CREATEVECTOR;
    return psa;
}

HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    // Tested before anything is released, so a locked array is left whole.
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // The result is ignored: an element that fails to clear must not keep the descriptor from
    // being freed.
    SafeArrayDestroyData(psa);
    SafeArrayDestroyDescriptor(psa);
    return S_OK;
}

HRESULT WINAPI SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget)
{
    if (!psaSource || !psaTarget || psaSource->cDims != psaTarget->cDims ||
        psaSource->cbElements != psaTarget->cbElements)
        return E_INVALIDARG;
    // Only the element counts must agree; the lower bounds may differ, and the target keeps its
    // own.
    for (USHORT i = 0; i < psaSource->cDims; ++i)
        if (psaSource->rgsabound[i].cElements != psaTarget->rgsabound[i].cElements) return E_INVALIDARG;
    // Equal element sizes are not enough: strings and interface pointers are both pointer-sized,
    // yet they are copied and released in different ways.
    if ((psaSource->fFeatures & kOwnedKinds) != (psaTarget->fFeatures & kOwnedKinds)) return E_INVALIDARG;
    size_t n;
    if (!ElementCount(psaSource, n)) return E_OUTOFMEMORY;
    // Releases what the target held and leaves the zeroed storage that CopyElements needs. If the
    // copy then fails, the old contents are already gone.
    HRESULT hr = ClearElements(psaTarget, 0, n);
    if (FAILED(hr)) return hr;
    if (!n) return S_OK;
    if (!psaSource->pvData || !psaTarget->pvData) return E_INVALIDARG;
    return CopyElements(psaSource, psaSource->pvData, psaTarget->pvData, n);
}

HRESULT WINAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    // Copying no array succeeds and yields a null result.
    if (!psa) return S_OK;
    SAFEARRAY* copy;
    HRESULT hr = SafeArrayAllocDescriptor(psa->cDims, &copy);
    if (FAILED(hr)) return hr;
    // The copy owns its data whatever the source's storage was.
    copy->fFeatures = USHORT(psa->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | FADF_FIXEDSIZE));
    copy->cbElements = psa->cbElements;
    // The whole prefix is copied, which carries over the IID or the VARTYPE without asking which
    // one is in use.
    std::memcpy(reinterpret_cast<unsigned char*>(copy) - kPrefix, reinterpret_cast<unsigned char*>(psa) - kPrefix,
                kPrefix);
    // The bounds must be in place before SafeArrayAllocData, which takes the size from them. A
    // source without data gives a copy without data.
    std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
    if (psa->pvData) {
        hr = SafeArrayAllocData(copy);
        if (SUCCEEDED(hr)) hr = SafeArrayCopyData(psa, copy);
        if (FAILED(hr)) {
            // Also releases the elements copied before the failure; those not reached are still
            // zero.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT WINAPI SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!plLbound) return E_INVALIDARG;
    const SAFEARRAYBOUND* b;
    HRESULT hr = Bound(psa, nDim, &b);
    if (SUCCEEDED(hr)) *plLbound = b->lLbound;
    return hr;
}

HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!plUbound) return E_INVALIDARG;
    const SAFEARRAYBOUND* b;
    HRESULT hr = Bound(psa, nDim, &b);
    // The sum is formed in 64 bits because it mixes a signed bound with an unsigned count. Lower
    // bound 1 with 5 elements gives 5; lower bound 0 with no elements gives -1.
    if (SUCCEEDED(hr)) *plUbound = LONG(int64_t(b->lLbound) + int64_t(b->cElements) - 1);
    return hr;
}

HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt) return E_INVALIDARG;
    const VARTYPE vt = ElementVt(psa);
    // A descriptor from SafeArrayAllocDescriptor has no feature flags yet, so its type is unknown
    // until they are set.
    if (vt == VT_EMPTY) return E_INVALIDARG;
    *pvt = vt;
    return S_OK;
}

HRESULT WINAPI SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    // Counts first and takes the step back when the limit of 65535 locks is passed, so two threads
    // cannot both claim the last one.
    if (__atomic_add_fetch(&psa->cLocks, 1, __ATOMIC_ACQ_REL) > 0xFFFF) {
        __atomic_sub_fetch(&psa->cLocks, 1, __ATOMIC_ACQ_REL);
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT WINAPI SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    // A plain decrement could wrap a count of 0 to a huge one and leave the array locked. A failed
    // exchange reloads cur, so the test for 0 is repeated before each new attempt.
    ULONG cur = __atomic_load_n(&psa->cLocks, __ATOMIC_ACQUIRE);
    do {
        if (cur == 0) return E_UNEXPECTED;
    } while (!__atomic_compare_exchange_n(&psa->cLocks, &cur, cur - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE));
    return S_OK;
}

HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData) return E_INVALIDARG;
    // The lock stays held on success and must be given back with SafeArrayUnaccessData. Until then
    // SafeArrayRedim and the destroy functions refuse the array, so the pointer stays valid.
    HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT WINAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (!psa || !rgIndices || !ppvData) return E_INVALIDARG;
    size_t off;
    // Takes no lock itself: the pointer lasts only until the data is freed or moved, so a caller
    // that keeps it should hold a lock. On a bad index *ppvData is not written.
    HRESULT hr = ElementOffset(psa, rgIndices, off);
    if (FAILED(hr)) return hr;
    *ppvData = static_cast<unsigned char*>(psa->pvData) + off * psa->cbElements;
    return S_OK;
}

// Gives the caller a copy of its own: a string must be freed, an interface pointer released and a
// variant cleared by the caller.
HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv) return E_INVALIDARG;
    void* elem;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &elem);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = SafeArrayLock(psa))) return hr;
    if (psa->fFeatures & FADF_VARIANT) {
        // The destination is taken as uninitialised: what it held is not released.
        auto* out = static_cast<VARIANT*>(pv);
        VariantInit(out);
        hr = VariantCopy(out, static_cast<VARIANT*>(elem));
    } else if (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) {
        // CopyElements expects zeroed storage, and a failed string copy then leaves a null in pv.
        std::memset(pv, 0, psa->cbElements);
        hr = CopyElements(psa, elem, pv, 1);
    } else {
        std::memcpy(pv, elem, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

// The array stores its own copy or reference, so the caller keeps ownership of what it passes in.
HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices) return E_INVALIDARG;
    void* elem;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &elem);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = SafeArrayLock(psa))) return hr;
    if (psa->fFeatures & FADF_VARIANT) {
        hr = pv ? VariantCopy(static_cast<VARIANT*>(elem), static_cast<VARIANT*>(pv)) : E_INVALIDARG;
    } else if (psa->fFeatures & FADF_BSTR) {
        // pv is the BSTR itself; NULL is stored as an empty string.
        BSTR src = static_cast<BSTR>(pv);
        // Copied before the old string is freed: a failed allocation leaves the element unchanged,
        // and storing an element's own string back into it works.
        BSTR copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src), SysStringByteLen(src));
        if (!copy) {
            hr = E_OUTOFMEMORY;
        } else {
            SysFreeString(*static_cast<BSTR*>(elem));
            *static_cast<BSTR*>(elem) = copy;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        // pv is the interface pointer itself.
        auto* fresh = static_cast<IUnknown*>(pv);
        // The new pointer is referenced before the old one is released, so putting back the
        // pointer already stored cannot destroy its object.
        if (fresh) fresh->AddRef();
        IUnknown*& slot = *static_cast<IUnknown**>(elem);
        if (slot) slot->Release();
        slot = fresh;
    } else if (pv) {
        std::memcpy(elem, pv, psa->cbElements);
    } else {
        hr = E_INVALIDARG;
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT WINAPI SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew)
{
    if (!psa || !psaboundNew) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // Only data allocated here can be reallocated.
    if (psa->fFeatures & (FADF_FIXEDSIZE | FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)) return E_INVALIDARG;
    size_t oldCount;
    if (!ElementCount(psa, oldCount)) return E_UNEXPECTED;
    // Kept to undo the change when the new size does not fit or cannot be allocated. Only the
    // first entry of psaboundNew is read; the other dimensions stay as they are.
    const SAFEARRAYBOUND old = psa->rgsabound[0];
    // The rightmost dimension has the largest stride: resizing it only cuts or
    // extends the tail of the data.
    psa->rgsabound[0].cElements = psaboundNew->cElements;
    size_t newCount;
    if (!ElementCount(psa, newCount)) {
        psa->rgsabound[0] = old;
        return E_OUTOFMEMORY;
    }
    if (newCount != oldCount) {
        // The cut elements must be released while they still exist, as realloc only drops their
        // bytes. Shrinking the right dimension of a 3 by 4 array to 2 goes from 12 elements to 6
        // and clears elements 6 to 11.
        if (newCount < oldCount) ClearElements(psa, newCount, oldCount - newCount);
        const size_t bytes = (newCount ? newCount : 1) * psa->cbElements;
        void* data = std::realloc(psa->pvData, bytes);
        if (!data) {
            // A failed realloc leaves the old block in place, so the old bound again matches the
            // storage.
            psa->rgsabound[0] = old;
            return E_OUTOFMEMORY;
        }
        // realloc does not initialise the added bytes. Zeroed, they are null strings, null
        // pointers or empty variants that can later be cleared or replaced.
        if (newCount > oldCount)
            std::memset(static_cast<unsigned char*>(data) + oldCount * psa->cbElements, 0,
                        (newCount - oldCount) * psa->cbElements);
        psa->pvData = data;
    }
    // Set last, so the failures above leave the lower bound untouched. When the count is unchanged
    // this only renumbers the indices and the data is not moved.
    psa->rgsabound[0].lLbound = psaboundNew->lLbound;
    return S_OK;
}
