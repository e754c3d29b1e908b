// CComSafeArray: owner of a SAFEARRAY of one automation type. The array stays
// locked while it is owned, so elements can be handed out by reference.
#pragma once

#include "atlbase.h"

namespace ATL {

// Automation type of an element type; plain values are stored as they are,
// BSTRs, VARIANTs and interfaces are owned by the array.
template <class T>
struct _ATL_AutomationType;

// GetT gives the pointer that SafeArrayPutElement expects for the type: here the address of the
// value, in the by-value variant further down the BSTR or interface pointer itself.
#define _ATL_AUTOMATION_TYPE(T, VT)                                                  \
    template <>                                                                      \
    struct _ATL_AutomationType<T> {                                                  \
        typedef T _typewrapper;                                                      \
        enum { type = VT };                                                          \
        static void* GetT(const T& t) noexcept { return const_cast<T*>(&t); }       \
    };
_ATL_AUTOMATION_TYPE(CHAR, VT_I1)
_ATL_AUTOMATION_TYPE(BYTE, VT_UI1)
_ATL_AUTOMATION_TYPE(SHORT, VT_I2)
_ATL_AUTOMATION_TYPE(USHORT, VT_UI2)
_ATL_AUTOMATION_TYPE(LONG, VT_I4)
_ATL_AUTOMATION_TYPE(ULONG, VT_UI4)
_ATL_AUTOMATION_TYPE(LONGLONG, VT_I8)
_ATL_AUTOMATION_TYPE(ULONGLONG, VT_UI8)
_ATL_AUTOMATION_TYPE(FLOAT, VT_R4)
_ATL_AUTOMATION_TYPE(DOUBLE, VT_R8)
_ATL_AUTOMATION_TYPE(DECIMAL, VT_DECIMAL)
_ATL_AUTOMATION_TYPE(CY, VT_CY)
_ATL_AUTOMATION_TYPE(VARIANT, VT_VARIANT)
#undef _ATL_AUTOMATION_TYPE

// SafeArrayPutElement takes these by value, not through a pointer.
#define _ATL_AUTOMATION_TYPE_BYVALUE(T, VT, WRAPPER)                                 \
    template <>                                                                      \
    struct _ATL_AutomationType<T> {                                                  \
        typedef WRAPPER _typewrapper;                                                \
        enum { type = VT };                                                          \
        static void* GetT(const T& t) noexcept { return const_cast<void*>(static_cast<const void*>(t)); } \
    };
_ATL_AUTOMATION_TYPE_BYVALUE(BSTR, VT_BSTR, CComBSTR)
_ATL_AUTOMATION_TYPE_BYVALUE(LPUNKNOWN, VT_UNKNOWN, CComPtr<IUnknown>)
_ATL_AUTOMATION_TYPE_BYVALUE(LPDISPATCH, VT_DISPATCH, CComPtr<IDispatch>)
#undef _ATL_AUTOMATION_TYPE_BYVALUE

namespace _atl {

// Storing into an element the array owns: the old value is freed; bCopy
// FALSE hands the value's ownership to the array.
template <class T>
struct SafeArrayElement {
    // Plain values own nothing, so bCopy makes no difference and the old value needs no release.
    static HRESULT Store(T& slot, const T& t, BOOL) noexcept
    {
        slot = t;
        return S_OK;
    }
};
template <>
struct SafeArrayElement<BSTR> {
    static HRESULT Store(BSTR& slot, const BSTR& t, BOOL bCopy) noexcept
    {
        BSTR v = t;
        if (bCopy && t) {
            // The copy is made before the old string is freed, so running out of memory leaves the
            // slot as it was, and a slot can be copied onto itself. Passing the length keeps
            // embedded NULs.
            v = ::SysAllocStringLen(t, ::SysStringLen(t));
            if (!v) return E_OUTOFMEMORY;
        }
        ::SysFreeString(slot);
        slot = v;
        return S_OK;
    }
};
template <>
struct SafeArrayElement<VARIANT> {
    static HRESULT Store(VARIANT& slot, const VARIANT& t, BOOL bCopy) noexcept
    {
        // VariantCopy clears the destination itself before it copies, so no separate VariantClear
        // is needed on this path.
        if (bCopy) return ::VariantCopy(&slot, &t);
        const HRESULT hr = ::VariantClear(&slot);
        if (FAILED(hr)) return hr;
        // A bitwise move: whatever t refers to now belongs to the array, so the caller must not
        // clear its own VARIANT afterwards.
        std::memcpy(&slot, &t, sizeof(VARIANT));
        return S_OK;
    }
};
template <class I>
struct SafeArrayInterfaceElement {
    static HRESULT Store(I*& slot, I* const& t, BOOL bCopy) noexcept
    {
        // AddRef comes before Release so that storing the object already in the slot cannot drop
        // its count to zero in between.
        if (bCopy && t) t->AddRef();
        if (slot) slot->Release();
        slot = t;
        return S_OK;
    }
};
template <>
struct SafeArrayElement<LPUNKNOWN> : SafeArrayInterfaceElement<IUnknown> {};
template <>
struct SafeArrayElement<LPDISPATCH> : SafeArrayInterfaceElement<IDispatch> {};

}  // namespace _atl

// While m_psa is set, this object holds one lock on the array, which keeps pvData in place for the
// references handed out. Create, Attach and CopyFrom take that lock; Destroy, Detach and Resize
// give it up first, since a locked array can be neither destroyed nor resized. The ownership
// methods report failure as an HRESULT, while constructors, copy assignments and the bounds
// getters throw it through Check.
template <class T, VARTYPE _vartype = VARTYPE(_ATL_AutomationType<T>::type)>
class CComSafeArray {
public:
    LPSAFEARRAY m_psa;

    CComSafeArray() noexcept : m_psa(nullptr) {}
    explicit CComSafeArray(ULONG ulCount, LONG lLBound = 0) : m_psa(nullptr) { Check(Create(ulCount, lLBound)); }
    explicit CComSafeArray(const SAFEARRAYBOUND& bound) : m_psa(nullptr) { Check(Create(&bound, 1)); }
    CComSafeArray(const SAFEARRAYBOUND* pBound, UINT uDims) : m_psa(nullptr) { Check(Create(pBound, uDims)); }
    // A null source throws E_INVALIDARG here, whereas assigning a null SAFEARRAY pointer empties
    // the object.
    CComSafeArray(const SAFEARRAY* psaSrc) : m_psa(nullptr) { Check(CopyFrom(psaSrc)); }
    CComSafeArray(const CComSafeArray& saSrc) : m_psa(nullptr)
    {
        // CopyFrom rejects null, so the test is what lets an empty object be copied.
        if (saSrc.m_psa) Check(CopyFrom(saSrc.m_psa));
    }
    // The lock travels with the pointer, so the lock count stays the same and the source is left
    // empty.
    CComSafeArray(CComSafeArray&& saSrc) noexcept : m_psa(saSrc.m_psa) { saSrc.m_psa = nullptr; }
    ~CComSafeArray() { Destroy(); }

    CComSafeArray& operator=(const CComSafeArray& saSrc)
    {
        if (this != &saSrc) Check(saSrc.m_psa ? CopyFrom(saSrc.m_psa) : Destroy());
        return *this;
    }
    CComSafeArray& operator=(CComSafeArray&& saSrc) noexcept
    {
        if (this != &saSrc) {
            Destroy();
            m_psa = saSrc.m_psa;
            saSrc.m_psa = nullptr;
        }
        return *this;
    }
    CComSafeArray& operator=(const SAFEARRAY* psaSrc)
    {
        Check(psaSrc ? CopyFrom(psaSrc) : Destroy());
        return *this;
    }

    // ---------------------------------------------------------------- ownership
    HRESULT Create(ULONG ulCount = 0, LONG lLBound = 0) noexcept
    {
        SAFEARRAYBOUND bound = {ulCount, lLBound};
        return Create(&bound, 1);
    }
    HRESULT Create(const SAFEARRAYBOUND* pBound, UINT uDims = 1) noexcept
    {
        // An array already owned is not replaced; it has to be destroyed or detached first.
        if (m_psa) return E_FAIL;
        if (!pBound || uDims == 0) return E_INVALIDARG;
        m_psa = ::SafeArrayCreate(_vartype, uDims, const_cast<SAFEARRAYBOUND*>(pBound));
        if (!m_psa) return E_OUTOFMEMORY;
        return Lock();
    }
    HRESULT Destroy() noexcept
    {
        if (!m_psa) return S_OK;
        // SafeArrayDestroy refuses a locked array, so this object's own lock goes first. The
        // pointer is cleared on success alone: if someone else still holds a lock, the array stays
        // reachable through m_psa.
        HRESULT hr = Unlock();
        if (SUCCEEDED(hr)) hr = ::SafeArrayDestroy(m_psa);
        if (SUCCEEDED(hr)) m_psa = nullptr;
        return hr;
    }
    // Takes over an array of this element type (E_INVALIDARG otherwise).
    HRESULT Attach(const SAFEARRAY* psaSrc) noexcept
    {
        if (!psaSrc) return E_INVALIDARG;
        VARTYPE vt = VT_EMPTY;
        HRESULT hr = ::SafeArrayGetVartype(const_cast<SAFEARRAY*>(psaSrc), &vt);
        if (FAILED(hr)) return hr;
        // The type is checked before Destroy, so an array of the wrong type is turned down with
        // the current one still in place.
        if (vt != _vartype) return E_INVALIDARG;
        hr = Destroy();
        if (FAILED(hr)) return hr;
        m_psa = const_cast<LPSAFEARRAY>(psaSrc);
        return Lock();
    }
    LPSAFEARRAY Detach() noexcept
    {
        if (!m_psa) return nullptr;
        // The lock is given back so that the caller, who now owns the array, can resize or destroy
        // it.
        Unlock();
        LPSAFEARRAY psa = m_psa;
        m_psa = nullptr;
        return psa;
    }
    HRESULT CopyFrom(const SAFEARRAY* psaSrc) noexcept
    {
        if (!psaSrc) return E_INVALIDARG;
        VARTYPE vt = VT_EMPTY;
        HRESULT hr = ::SafeArrayGetVartype(const_cast<SAFEARRAY*>(psaSrc), &vt);
        if (FAILED(hr)) return hr;
        if (vt != _vartype) return E_INVALIDARG;
        LPSAFEARRAY copy = nullptr;
        // The copy is made before the current array is destroyed, so a failed copy loses nothing,
        // and the source may even be the array owned here.
        hr = ::SafeArrayCopy(const_cast<SAFEARRAY*>(psaSrc), &copy);
        if (FAILED(hr)) return hr;
        hr = Destroy();
        // The old array could not be destroyed and stays in m_psa, so the fresh copy has no owner
        // and is freed here.
        if (FAILED(hr)) {
            ::SafeArrayDestroy(copy);
            return hr;
        }
        m_psa = copy;
        return Lock();
    }
    HRESULT CopyTo(LPSAFEARRAY* ppArray) const noexcept
    {
        if (!ppArray) return E_POINTER;
        *ppArray = nullptr;
        if (!m_psa) return E_FAIL;
        // The result is an independent array without this object's lock; the caller must destroy
        // it.
        return ::SafeArrayCopy(m_psa, ppArray);
    }
    // Gives access to the member itself. An array written through it has not been locked by this
    // object, although Destroy, Detach and Resize begin with Unlock; Attach is the way to hand one
    // over.
    LPSAFEARRAY* GetSafeArrayPtr() noexcept { return &m_psa; }
    operator LPSAFEARRAY() const noexcept { return m_psa; }

    // ---------------------------------------------------------------- shape
    // Dimensions are numbered from 0 here (the SAFEARRAY functions count from 1).
    UINT GetDimensions() const noexcept { return m_psa ? ::SafeArrayGetDim(m_psa) : 0; }
    LONG GetLowerBound(UINT uDim = 0) const
    {
        LONG l = 0;
        // Dimension 0 here is dimension 1 for SafeArrayGetLBound. With no array the check throws
        // E_FAIL.
        Check(m_psa ? ::SafeArrayGetLBound(m_psa, uDim + 1, &l) : E_FAIL);
        return l;
    }
    LONG GetUpperBound(UINT uDim = 0) const
    {
        LONG u = 0;
        Check(m_psa ? ::SafeArrayGetUBound(m_psa, uDim + 1, &u) : E_FAIL);
        return u;
    }
    ULONG GetCount(UINT uDim = 0) const
    {
        if (!m_psa) return 0;
        // Both bounds are inclusive: 1 to 3 gives 3 elements. An empty array has its upper bound
        // one below the lower, so 0 and -1 give 0.
        return ULONG(GetUpperBound(uDim) - GetLowerBound(uDim) + 1);
    }
    VARTYPE GetType() const
    {
        VARTYPE vt = VT_EMPTY;
        Check(m_psa ? ::SafeArrayGetVartype(m_psa, &vt) : E_FAIL);
        return vt;
    }
    bool IsSizable() const noexcept { return m_psa && (m_psa->fFeatures & FADF_FIXEDSIZE) == 0; }

    HRESULT Resize(ULONG ulCount, LONG lLBound = 0) noexcept
    {
        SAFEARRAYBOUND bound = {ulCount, lLBound};
        return Resize(&bound);
    }
    // Changes the last dimension's bounds; elements past the new end are freed.
    HRESULT Resize(const SAFEARRAYBOUND* pBound) noexcept
    {
        if (!m_psa) return E_FAIL;
        if (!pBound) return E_INVALIDARG;
        // SafeArrayRedim fails on a locked array, so the lock is dropped for the call and taken
        // again even when the call failed. The data may move, so references from GetAt must not be
        // kept across a resize.
        HRESULT hr = Unlock();
        if (FAILED(hr)) return hr;
        hr = ::SafeArrayRedim(m_psa, const_cast<SAFEARRAYBOUND*>(pBound));
        const HRESULT hrLock = Lock();
        // The error of the resize itself takes precedence over one from locking again.
        return FAILED(hr) ? hr : hrLock;
    }

    // ---------------------------------------------------------------- one dimension
    // The element at lIndex (counted from the lower bound), by reference.
    T& GetAt(LONG lIndex) const { return *ElementPtr(lIndex); }
    T& operator[](LONG lIndex) const { return GetAt(lIndex); }
    // The returned HRESULT covers the store alone; a bad index, a missing array or more than one
    // dimension throws from ElementPtr. With bCopy FALSE the array takes over the caller's BSTR,
    // VARIANT contents or interface reference.
    HRESULT SetAt(LONG lIndex, const T& t, BOOL bCopy = TRUE)
    {
        return _atl::SafeArrayElement<T>::Store(*ElementPtr(lIndex), t, bCopy);
    }
    // Appends at the upper end (creating an empty array first when needed).
    HRESULT Add(const T& t, BOOL bCopy = TRUE)
    {
        // Create() makes an array of no elements with lower bound 0, so the first value added
        // lands at index 0.
        HRESULT hr = m_psa ? S_OK : Create();
        if (FAILED(hr)) return hr;
        if (GetDimensions() != 1) return E_FAIL;
        // Bound and count are read before the resize, because the new element's index is derived
        // from the old count. With lower bound 1 and 3 elements, the array grows to 4 and the
        // value goes to index 4.
        const LONG lb = GetLowerBound();
        const ULONG n = GetCount();
        hr = Resize(n + 1, lb);
        if (FAILED(hr)) return hr;
        return SetAt(lb + LONG(n), t, bCopy);
    }
    HRESULT Add(ULONG ulCount, const T* pT, BOOL bCopy = TRUE)
    {
        if (!pT && ulCount) return E_INVALIDARG;
        for (ULONG i = 0; i < ulCount; ++i) {
            // Each value is appended with a resize of its own. When one fails, those before it
            // stay in the array, and with bCopy FALSE they already belong to it.
            const HRESULT hr = Add(pT[i], bCopy);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    // ---------------------------------------------------------------- any dimension
    // alIndex holds one index per dimension, leftmost dimension first. The
    // value read is a copy the caller owns.
    HRESULT MultiDimGetAt(const LONG* alIndex, T& t) const noexcept
    {
        if (!m_psa || !alIndex) return E_INVALIDARG;
        return ::SafeArrayGetElement(m_psa, const_cast<LONG*>(alIndex), &t);
    }
    HRESULT MultiDimSetAt(const LONG* alIndex, const T& t) noexcept
    {
        if (!m_psa || !alIndex) return E_INVALIDARG;
        // SafeArrayPutElement stores a copy of its own, so unlike SetAt with bCopy FALSE the
        // caller keeps ownership of t.
        return ::SafeArrayPutElement(m_psa, const_cast<LONG*>(alIndex), _ATL_AutomationType<T>::GetT(t));
    }

private:
    static void Check(HRESULT hr)
    {
        if (FAILED(hr)) AtlThrow(hr);
    }
    HRESULT Lock() noexcept { return ::SafeArrayLock(m_psa); }
    HRESULT Unlock() noexcept { return ::SafeArrayUnlock(m_psa); }
    T* ElementPtr(LONG lIndex) const
    {
        ATLENSURE_THROW(m_psa != nullptr, E_FAIL);
        // The address below is worked out from a single index, so arrays of more dimensions must
        // use MultiDimGetAt and MultiDimSetAt.
        ATLENSURE_THROW(GetDimensions() == 1, E_FAIL);
        const LONG lb = GetLowerBound();
        const LONG ub = GetUpperBound();
        ATLENSURE_THROW(lIndex >= lb && lIndex <= ub, E_INVALIDARG);
        // pvData points at the element of the lower bound, not at index 0: with lower bound 5,
        // index 7 is element 2 of the block.
        return static_cast<T*>(m_psa->pvData) + (lIndex - lb);
    }
};

}  // namespace ATL
