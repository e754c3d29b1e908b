// VARIANT life cycle: VariantInit, VariantClear, VariantCopy, VariantCopyInd.
#include "oleaut_internal.h"

using namespace winplat::oleaut;

namespace winplat::oleaut {

// Manages what a VARIANT owns as it is emptied, copied, or copied with its reference resolved. The
// type checks decide which vt values are acted on, so a union member is not read under a type that
// does not fit it. VariantCopy clears the destination and lets CopyValue fill it, while
// VariantCopyInd collects the referenced value in a temporary and then hands that over. Both copy
// helpers overwrite the destination without releasing anything, so it must hold nothing when they
// are called.
bool IsPlainVariantType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Flags narrow the base type: VT_EMPTY passes alone, but VT_ARRAY | VT_EMPTY fails because there
// is no element to describe.
bool IsValidVariantType(VARTYPE vt)
{
    if (vt & (VT_VECTOR | VT_RESERVED)) return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    const bool byref = vt & VT_BYREF, array = vt & VT_ARRAY;
    if (array || byref) return base == VT_VARIANT || (base != VT_EMPTY && base != VT_NULL && IsPlainVariantType(base));
    // A lone VT_VARIANT holds nothing, but OLE clears and copies it like VT_EMPTY.
    return IsPlainVariantType(base) || base == VT_VARIANT;
}

}  // namespace winplat::oleaut

// Releases nothing, so calling it on a VARIANT that still owns a string, array or interface leaks
// that value.
void WINAPI VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg) return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    // What most calls clear: nothing, or one interface reference.
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if (pvarg->punkVal) pvarg->punkVal->Release();
        pvarg->vt = VT_EMPTY;
        return S_OK;
    }
    if (!IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    // A by-reference VARIANT only borrows its target, so clearing it just forgets the address.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // vt stays set on failure, for instance with a locked array, so the VARIANT still owns
            // the array.
            if (FAILED(hr)) return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    pvarg->vt = VT_EMPTY;
    return S_OK;
}

namespace {

// Copies src (valid, not by reference) into dest, which holds nothing.
HRESULT CopyValue(VARIANT* dest, const VARIANT* src)
{
    const VARTYPE vt = src->vt;
    if (vt & VT_ARRAY) {
        SAFEARRAY* copy;
        HRESULT hr = SafeArrayCopy(src->parray, &copy);
        if (FAILED(hr)) return hr;
        dest->vt = vt;
        dest->parray = copy;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        // As in OLE, a NULL string is copied as an empty one.
        BSTR s = src->bstrVal;
        // Counting bytes rather than characters keeps embedded nulls and an odd trailing byte.
        BSTR copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s));
        if (!copy) return E_OUTOFMEMORY;
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
        return S_OK;
    }
    // DECIMAL overlays the whole VARIANT, vt included; the rest is plain bits.
    std::memcpy(static_cast<void*>(dest), src, sizeof(VARIANT));
    dest->vt = vt;
    // Both VARIANTs now hold the same pointer, and each will release it once.
    if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && dest->punkVal) dest->punkVal->AddRef();
    return S_OK;
}

// The value a by-reference VARIANT points at, copied into dest (holding nothing).
HRESULT CopyReferenced(VARIANT* dest, const VARIANT* src)
{
    const VARTYPE vt = VARTYPE(src->vt & ~VT_BYREF);
    if (!src->byref) return E_INVALIDARG;
    if (vt == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        // Refusing this chain limits the recursion to one further level, even if a VARIANT refers
        // to itself.
        if (inner->vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
        if (!IsValidVariantType(inner->vt)) return DISP_E_BADVARTYPE;
        return (inner->vt & VT_BYREF) ? CopyReferenced(dest, inner) : CopyValue(dest, inner);
    }
    VARIANT view;
    VariantInit(&view);
    if (vt & VT_ARRAY) {
        view.parray = *src->pparray;
    } else if (vt == VT_DECIMAL) {
        view.decVal = *src->pdecVal;
    } else {
        // The target may be smaller than the union: a VT_I2 reference leads to two bytes, not
        // eight.
        std::memcpy(&view.llVal, src->byref, ElementSizeOf(vt));
    }
    // Set last, because assigning decVal overwrites vt. The view only borrows what it shows, so it
    // is never cleared.
    view.vt = vt;
    return CopyValue(dest, &view);
}

}  // namespace

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    // Checked before the clear, so a bad source type leaves the destination's old value in place.
    if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) return hr;
    // Only the address is copied, so the variable must outlive both VARIANTs.
    if (pvargSrc->vt & VT_BYREF) {
        pvargDest->vt = pvargSrc->vt;
        pvargDest->byref = pvargSrc->byref;
        return S_OK;
    }
    return CopyValue(pvargDest, pvargSrc);
}

HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // Build the copy aside: dest may be the source itself.
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = CopyReferenced(&tmp, pvargSrc);
    if (FAILED(hr)) return hr;
    if (pvarDest != pvargSrc) {
        hr = VariantClear(pvarDest);
        if (FAILED(hr)) {
            VariantClear(&tmp);
            return hr;
        }
    }
    // Ownership moves with the bits; clearing tmp afterwards would free what the destination now
    // holds.
    std::memcpy(static_cast<void*>(pvarDest), &tmp, sizeof(VARIANT));
    return S_OK;
}
