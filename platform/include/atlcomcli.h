// Client-side helpers: interface smart pointers, CComBSTR and CComVariant.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "atldef.h"
#include "atlexcept.h"
#include "atlconv.h"

namespace ATL {

// The new reference is taken before the old one is dropped, so assigning the pointer already
// stored is harmless: a count of 1 goes 1, 2, 1 instead of reaching 0 and destroying the object.
// The returned pointer carries no extra reference; the one counted here belongs to *pp.
inline IUnknown* AtlComPtrAssign(IUnknown** pp, IUnknown* lp) noexcept
{
    if (!pp) return nullptr;
    if (lp) lp->AddRef();
    if (*pp) (*pp)->Release();
    *pp = lp;
    return lp;
}

inline IUnknown* AtlComQIPtrAssign(IUnknown** pp, IUnknown* lp, REFIID riid) noexcept
{
    if (!pp) return nullptr;
    // The old pointer is set aside and the slot nulled first, so a null lp or a failed query
    // leaves *pp null instead of stale.
    IUnknown* pTemp = *pp;
    *pp = nullptr;
    // QueryInterface hands back a counted reference, so no AddRef follows.
    if (lp) lp->QueryInterface(riid, reinterpret_cast<void**>(pp));
    // Released last, because lp may be kept alive only by the reference that was in *pp.
    if (pTemp) pTemp->Release();
    return *pp;
}

// ---------------------------------------------------------------- CComPtr
template <class T>
class CComPtrBase {
protected:
    CComPtrBase() noexcept : p(nullptr) {}
    // Adds a reference of its own; the caller keeps, and must still release, the one it came with.
    explicit CComPtrBase(T* lp) noexcept : p(lp)
    {
        if (p) p->AddRef();
    }

public:
    typedef T _PtrClass;

    ~CComPtrBase()
    {
        if (p) p->Release();
    }

    // Lends the raw pointer without AddRef, so it is good only while some reference keeps the
    // object alive.
    operator T*() const noexcept { return p; }
    T& operator*() const
    {
        ATLENSURE(p != nullptr);
        return *p;
    }
    // For out-parameters: the pointer must be empty, or its reference would leak.
    T** operator&() noexcept
    {
        ATLASSERT(p == nullptr);
        return &p;
    }
    T* operator->() const noexcept
    {
        ATLASSERT(p != nullptr);
        return p;
    }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator<(T* pT) const noexcept { return p < pT; }
    bool operator==(T* pT) const noexcept { return p == pT; }
    bool operator!=(T* pT) const noexcept { return p != pT; }

    // The member is nulled before the call, because the object's final Release can run code that
    // reaches this same pointer again; it then finds null and cannot release twice.
    void Release() noexcept
    {
        T* pTemp = p;
        if (pTemp) {
            p = nullptr;
            pTemp->Release();
        }
    }
    // Same COM identity (compared through IUnknown).
    bool IsEqualObject(IUnknown* pOther) noexcept
    {
        if (p == nullptr && pOther == nullptr) return true;
        if (p == nullptr || pOther == nullptr) return false;
        // COM requires an object to return the same IUnknown pointer for each such query, while
        // its other interfaces may sit at different addresses. Comparing p and pOther directly
        // could therefore call one object two.
        IUnknown* pUnk1 = nullptr;
        IUnknown* pUnk2 = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnk1));
        pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnk2));
        const bool same = pUnk1 == pUnk2;
        // Both queries added a reference; they are given back only after the comparison is done.
        if (pUnk1) pUnk1->Release();
        if (pUnk2) pUnk2->Release();
        return same;
    }
    // Takes over a reference without adding one.
    void Attach(T* p2) noexcept
    {
        if (p && p != p2) p->Release();
        p = p2;
    }
    // The reference moves to the caller, who must release it; the destructor then finds null and
    // does nothing.
    T* Detach() noexcept
    {
        T* pt = p;
        p = nullptr;
        return pt;
    }
    // The caller receives a reference of its own. An empty pointer is not an error here: it yields
    // null and S_OK.
    HRESULT CopyTo(T** ppT) noexcept
    {
        if (!ppT) return E_POINTER;
        *ppT = p;
        if (p) p->AddRef();
        return S_OK;
    }
    // The interface ID comes from the type of the out-parameter, so the two cannot disagree. An
    // empty pointer gives E_POINTER with *pp set to null.
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept
    {
        if (!pp) return E_POINTER;
        if (!p) {
            *pp = nullptr;
            return E_POINTER;
        }
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

    // Holds one counted reference whenever it is not null. It is public, so code that writes to it
    // directly must keep the count right itself.
    T* p;
};

// Adds copying, moving and assignment to the base, which has no public constructors. Construction
// from another pointer type needs an implicit pointer conversion, whereas assignment can also fall
// back to a query.
template <class T>
class CComPtr : public CComPtrBase<T> {
public:
    CComPtr() noexcept {}
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : CComPtrBase<T>(lp) {}
    CComPtr(const CComPtr<T>& lp) noexcept : CComPtrBase<T>(lp.p) {}
    // The base starts out null, so the reference can be moved in with no AddRef or Release on
    // either side.
    CComPtr(CComPtr<T>&& lp) noexcept { this->p = lp.Detach(); }
    // Takes part only when Q* converts to T*, such as from a derived to a base interface; for
    // unrelated interfaces this constructor does not exist.
    template <class Q, class = std::enable_if_t<std::is_convertible_v<Q*, T*>>>
    CComPtr(const CComPtr<Q>& lp) noexcept : CComPtrBase<T>(lp.p)
    {
    }

    T* operator=(T* lp) noexcept
    {
        if (this->p != lp) {
            // AddRef comes first in case the new object is alive only through the old one. The old
            // object is released once p already holds the new value, so code run by that Release
            // sees a consistent pointer.
            if (lp) lp->AddRef();
            T* old = this->p;
            this->p = lp;
            if (old) old->Release();
        }
        // The return type is T*, so *this passes through the conversion operator and the caller
        // gets an uncounted pointer.
        return *this;
    }
    T* operator=(const CComPtr<T>& lp) noexcept { return *this = lp.p; }
    T* operator=(CComPtr<T>&& lp) noexcept
    {
        // std::addressof is needed because operator& is overloaded here to return the address of p
        // and assert that it is empty.
        if (this != std::addressof(lp)) this->Attach(lp.Detach());
        return *this;
    }
    // A pointer of another interface is converted by QueryInterface.
    template <class Q>
    T* operator=(const CComPtr<Q>& lp) noexcept
    {
        // Decided at compile time: the static_cast would not compile for unrelated interfaces, so
        // that branch must be discarded for them.
        if constexpr (std::is_convertible_v<Q*, T*>) {
            return *this = static_cast<T*>(lp.p);
        } else {
            // The old reference is held until the query is over, since lp may point at the same
            // object. If the query fails or lp is empty, the result is null, which is the only
            // sign the caller gets.
            IUnknown* pTemp = this->p;
            this->p = nullptr;
            if (lp.p) lp.p->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
            if (pTemp) pTemp->Release();
            return *this;
        }
    }
};

// Queries the interface on construction and assignment.
template <class T, const IID* piid = &::winplat::uuid_of<T>::value>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept {}
    CComQIPtr(std::nullptr_t) noexcept {}
    // The source already has the right interface, so a plain AddRef is enough and nothing is
    // queried.
    CComQIPtr(const CComQIPtr<T, piid>& lp) noexcept : CComPtr<T>(lp.p) {}
    // The constructor cannot report a failed query; test the pointer for null before using it.
    template <class Q>
    CComQIPtr(Q* lp) noexcept
    {
        Assign(lp);
    }
    template <class Q>
    CComQIPtr(const CComPtrBase<Q>& lp) noexcept
    {
        Assign(lp.p);
    }

    T* operator=(const CComQIPtr<T, piid>& lp) noexcept
    {
        CComPtr<T>::operator=(lp.p);
        return *this;
    }
    template <class Q>
    T* operator=(Q* lp) noexcept
    {
        Assign(lp);
        return *this;
    }
    template <class Q>
    T* operator=(const CComPtrBase<Q>& lp) noexcept
    {
        Assign(lp.p);
        return *this;
    }

private:
    // Shared by the converting constructors and assignments. A Q* that converts to T* is only
    // counted; any other type is asked for *piid, and a refusal leaves this pointer null.
    template <class Q>
    void Assign(Q* lp) noexcept
    {
        if constexpr (std::is_convertible_v<Q*, T*>) {
            if (this->p != lp) CComPtr<T>::operator=(static_cast<T*>(lp));
        } else {
            IUnknown* pTemp = this->p;
            this->p = nullptr;
            if (lp) lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
            if (pTemp) pTemp->Release();
        }
    }
};

// ---------------------------------------------------------------- CComBSTR
class CComBSTR {
public:
    // An owned BSTR, or NULL for no string. Its length is stored in front of the text, so it may
    // contain NULs and must be freed with SysFreeString.
    BSTR m_str;

    CComBSTR() noexcept : m_str(nullptr) {}
    CComBSTR(std::nullptr_t) noexcept : m_str(nullptr) {}
    // Reserves nSize characters whose content the caller still has to fill in; a size of 0
    // allocates nothing and leaves NULL. It is explicit so that a number does not silently turn
    // into a string.
    explicit CComBSTR(int nSize) : m_str(nullptr)
    {
        if (nSize < 0) AtlThrow(E_INVALIDARG);
        if (nSize > 0) {
            m_str = ::SysAllocStringLen(nullptr, UINT(nSize));
            if (!m_str) AtlThrow(E_OUTOFMEMORY);
        }
    }
    // Takes exactly nSize characters, so sz needs no terminator and may contain NULs. With a null
    // sz the buffer is only allocated. Size 0 with a non-null sz gives an empty but non-NULL BSTR.
    CComBSTR(int nSize, LPCOLESTR sz) : m_str(nullptr)
    {
        if (nSize < 0) AtlThrow(E_INVALIDARG);
        if (nSize == 0 && !sz) return;
        m_str = ::SysAllocStringLen(sz, UINT(nSize));
        if (!m_str) AtlThrow(E_OUTOFMEMORY);
    }
    CComBSTR(LPCOLESTR pSrc) : m_str(nullptr)
    {
        if (!pSrc) return;
        m_str = ::SysAllocString(pSrc);
        if (!m_str) AtlThrow(E_OUTOFMEMORY);
    }
    // Narrow text is taken in the ANSI code page.
    CComBSTR(LPCSTR pSrc) : m_str(nullptr)
    {
        if (!pSrc) return;
        m_str = _atl::A2BSTR(pSrc, -1);
        if (!m_str) AtlThrow(E_OUTOFMEMORY);
    }
    CComBSTR(int nSize, LPCSTR sz) : m_str(nullptr)
    {
        if (nSize < 0) AtlThrow(E_INVALIDARG);
        if (nSize == 0 && !sz) return;
        m_str = sz ? _atl::A2BSTR(sz, nSize) : ::SysAllocStringLen(nullptr, UINT(nSize));
        if (!m_str) AtlThrow(E_OUTOFMEMORY);
    }
    CComBSTR(const CComBSTR& src) : m_str(src.Copy())
    {
        // Copy returns NULL both for a NULL source and for a failed allocation; only a non-NULL
        // source makes it an error.
        if (!!src && !m_str) AtlThrow(E_OUTOFMEMORY);
    }
    CComBSTR(CComBSTR&& src) noexcept : m_str(src.m_str) { src.m_str = nullptr; }
    CComBSTR(REFGUID guid) : m_str(nullptr)
    {
        // The braced text form takes 38 characters and a terminator, so 64 is ample.
        OLECHAR sz[64];
        ::StringFromGUID2(guid, sz, 64);
        m_str = ::SysAllocString(sz);
        if (!m_str) AtlThrow(E_OUTOFMEMORY);
    }
    ~CComBSTR() { ::SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& src)
    {
        // Equal pointers mean self-assignment or two NULL strings, and neither needs work.
        if (m_str != src.m_str) {
            // Copied before the old string is freed, so a throw leaves this object with its
            // previous text.
            BSTR copy = src.Copy();
            if (!!src && !copy) AtlThrow(E_OUTOFMEMORY);
            ::SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& src) noexcept
    {
        // operator& returns the address of m_str, so the object's own address has to come from
        // std::addressof.
        if (this != std::addressof(src)) {
            ::SysFreeString(m_str);
            m_str = src.m_str;
            src.m_str = nullptr;
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR pSrc)
    {
        // Assigning the string's own buffer does nothing. A pointer into the middle of it works
        // too, because the copy is made before the buffer is freed.
        if (pSrc != m_str) {
            BSTR copy = nullptr;
            if (pSrc) {
                copy = ::SysAllocString(pSrc);
                if (!copy) AtlThrow(E_OUTOFMEMORY);
            }
            ::SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(LPCSTR pSrc)
    {
        BSTR copy = nullptr;
        if (pSrc) {
            copy = _atl::A2BSTR(pSrc, -1);
            if (!copy) AtlThrow(E_OUTOFMEMORY);
        }
        ::SysFreeString(m_str);
        m_str = copy;
        return *this;
    }

    unsigned int Length() const noexcept { return ::SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return ::SysStringByteLen(m_str); }
    // Lends the string without copying; the caller must not free it, and it dies with the next
    // change that replaces m_str.
    operator BSTR() const noexcept { return m_str; }
    // For out-parameters; whatever the string held is not freed.
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }

    // A new BSTR with the same content (embedded NULs included), or NULL.
    BSTR Copy() const noexcept
    {
        if (!m_str) return nullptr;
        // The length comes from the BSTR prefix, not from a search for a terminator.
        return ::SysAllocStringLen(m_str, ::SysStringLen(m_str));
    }
    HRESULT CopyTo(BSTR* pbstr) const noexcept
    {
        if (!pbstr) return E_POINTER;
        *pbstr = Copy();
        // A NULL string copies as NULL with S_OK; only a non-NULL source with no copy means memory
        // ran out.
        return (!*pbstr && m_str) ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT CopyTo(VARIANT* pvarDest) const noexcept
    {
        if (!pvarDest) return E_POINTER;
        // The destination is overwritten without being cleared, so it must not own a value on
        // entry.
        pvarDest->vt = VT_BSTR;
        pvarDest->bstrVal = Copy();
        if (!pvarDest->bstrVal && m_str) {
            // Put back to VT_EMPTY so that the caller can clear the variant as usual after the
            // failure.
            pvarDest->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // Takes ownership of src, which must be a real BSTR since it will end in SysFreeString. The
    // previous string is freed, unless it is the same one.
    void Attach(BSTR src) noexcept
    {
        if (m_str != src) {
            ::SysFreeString(m_str);
            m_str = src;
        }
    }
    // Ownership passes to the caller, who frees the string with SysFreeString.
    BSTR Detach() noexcept
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept
    {
        ::SysFreeString(m_str);
        m_str = nullptr;
    }

    // Builds a new string and frees the old one only after both parts are copied, so lpsz may
    // point into this very string, as in s += s. On any error the old text stays as it was.
    HRESULT Append(LPCOLESTR lpsz, int nLen) noexcept
    {
        if (nLen < 0 || (!lpsz && nLen != 0)) return E_INVALIDARG;
        if (nLen == 0) return S_OK;
        const UINT n1 = Length();
        // Limits the total to 0x3FFFFFFF characters, so that the byte count still fits a signed
        // 32-bit value. With 5 characters present, at most 1073741818 more are accepted.
        if (UINT(nLen) > 0x7FFFFFFFu / 2 - n1) return E_OUTOFMEMORY;
        BSTR b = ::SysAllocStringLen(nullptr, n1 + UINT(nLen));
        if (!b) return E_OUTOFMEMORY;
        if (n1) std::memcpy(b, m_str, n1 * sizeof(OLECHAR));
        std::memcpy(b + n1, lpsz, size_t(nLen) * sizeof(OLECHAR));
        b[n1 + UINT(nLen)] = 0;
        ::SysFreeString(m_str);
        m_str = b;
        return S_OK;
    }
    HRESULT Append(const CComBSTR& bstrSrc) noexcept { return AppendBSTR(bstrSrc.m_str); }
    HRESULT Append(LPCOLESTR lpsz) noexcept
    {
        // A null pointer counts as nothing to append and succeeds, whereas the overload with a
        // length rejects null unless that length is 0.
        if (!lpsz) return S_OK;
        int n = 0;
        while (lpsz[n]) ++n;
        return Append(lpsz, n);
    }
    HRESULT Append(LPCSTR lpsz) noexcept
    {
        if (!lpsz) return S_OK;
        CComBSTR wide;
        // Stored straight into the member because the converting constructor throws on failure,
        // and an exception leaving this noexcept method would end the program. The temporary frees
        // the wide text on return.
        wide.m_str = _atl::A2BSTR(lpsz, -1);
        if (!wide.m_str) return E_OUTOFMEMORY;
        return AppendBSTR(wide.m_str);
    }
    HRESULT Append(OLECHAR ch) noexcept { return Append(&ch, 1); }
    HRESULT Append(char ch) noexcept
    {
        // A single character has no terminator, so it is given one before going through the narrow
        // string overload.
        const char s[2] = {ch, 0};
        return Append(s);
    }
    // Uses the stored length, so NULs inside p are appended as well.
    HRESULT AppendBSTR(BSTR p) noexcept { return p ? Append(p, int(::SysStringLen(p))) : S_OK; }
    // Raw bytes, as SysAllocStringByteLen would take them.
    HRESULT AppendBytes(const char* lpsz, int nLen) noexcept
    {
        if (nLen < 0 || (!lpsz && nLen != 0)) return E_INVALIDARG;
        if (nLen == 0) return S_OK;
        // Lengths here are in bytes, not characters: appending 3 bytes to a 2-character string
        // makes 4 + 3 = 7 bytes.
        const UINT n1 = ByteLength();
        BSTR b = ::SysAllocStringByteLen(nullptr, n1 + UINT(nLen));
        if (!b) return E_OUTOFMEMORY;
        if (n1) std::memcpy(b, m_str, n1);
        std::memcpy(reinterpret_cast<char*>(b) + n1, lpsz, size_t(nLen));
        ::SysFreeString(m_str);
        m_str = b;
        return S_OK;
    }

    // The operators throw where the Append methods return an HRESULT.
    CComBSTR& operator+=(const CComBSTR& s)
    {
        const HRESULT hr = AppendBSTR(s.m_str);
        if (FAILED(hr)) AtlThrow(hr);
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR s)
    {
        const HRESULT hr = Append(s);
        if (FAILED(hr)) AtlThrow(hr);
        return *this;
    }

    // Ordinal comparisons over the full length; NULL equals the empty string.
    bool operator==(const CComBSTR& s) const noexcept { return Compare(m_str, Length(), s.m_str, s.Length()) == 0; }
    bool operator!=(const CComBSTR& s) const noexcept { return !(*this == s); }
    bool operator<(const CComBSTR& s) const noexcept { return Compare(m_str, Length(), s.m_str, s.Length()) < 0; }
    bool operator==(LPCOLESTR s) const noexcept
    {
        // NULL matches only a null pointer here, so a NULL string is not equal to L"", unlike in
        // the comparison of two CComBSTR objects.
        if (!m_str || !s) return m_str == nullptr && s == nullptr;
        UINT n = 0;
        while (s[n]) ++n;
        return Compare(m_str, Length(), s, n) == 0;
    }
    bool operator!=(LPCOLESTR s) const noexcept { return !(*this == s); }
    bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return m_str != nullptr; }

private:
    // Compares the common part first and lets the length decide a tie: "ab" against "abc" agrees
    // over 2 characters, then 2 < 3 gives -1. With a length of 0 the pointer is never read, so
    // NULL is allowed.
    static int Compare(const OLECHAR* a, UINT na, const OLECHAR* b, UINT nb) noexcept
    {
        const UINT n = na < nb ? na : nb;
        for (UINT i = 0; i < n; ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }
};

// ---------------------------------------------------------------- CComVariant
class CComVariant : public tagVARIANT {
public:
    // The other constructors, apart from the move, start from this state. VariantClear and
    // VariantCopy read vt to decide what to free, so it must be valid before either is called.
    // Zeroing llVal also fixes the bytes that a smaller value leaves unused.
    CComVariant() noexcept { vt = VT_EMPTY; wReserved1 = wReserved2 = wReserved3 = 0; llVal = 0; }
    ~CComVariant() { Clear(); }

    // VariantCopy duplicates strings and arrays and adds a reference to interfaces. A failure does
    // not throw; it shows up as VT_ERROR with the code in scode.
    CComVariant(const VARIANT& varSrc) : CComVariant() { InternalCopy(&varSrc); }
    CComVariant(const CComVariant& varSrc) : CComVariant() { InternalCopy(&varSrc); }
    // The source's VARIANT taken whole, as its own trivial copy: a byte copy
    // over the fields a delegated constructor had just written is what the
    // optimizer took for an overflow of the first of them.
    CComVariant(CComVariant&& varSrc) noexcept : tagVARIANT(static_cast<const VARIANT&>(varSrc))
    {
        // The value now belongs to this object; with VT_EMPTY the source's destructor frees
        // nothing.
        varSrc.vt = VT_EMPTY;
    }
    CComVariant(LPCOLESTR lpszSrc) : CComVariant() { *this = lpszSrc; }
    CComVariant(LPCSTR lpszSrc) : CComVariant() { *this = lpszSrc; }
    CComVariant(const CComBSTR& bstrSrc) : CComVariant() { *this = static_cast<LPCOLESTR>(bstrSrc.m_str); }
    CComVariant(bool bSrc) noexcept : CComVariant()
    {
        vt = VT_BOOL;
        boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // VT_I4, VT_INT or VT_ERROR.
    CComVariant(int nSrc, VARTYPE vtSrc = VT_I4) noexcept : CComVariant()
    {
        // Any other type falls back to VT_I4. This keeps an integer from being labelled as, say,
        // VT_BSTR, which Clear would then try to free as a pointer.
        vt = (vtSrc == VT_INT || vtSrc == VT_ERROR) ? vtSrc : VARTYPE(VT_I4);
        lVal = nSrc;
    }
    CComVariant(BYTE nSrc) noexcept : CComVariant() { vt = VT_UI1; bVal = nSrc; }
    CComVariant(short nSrc) noexcept : CComVariant() { vt = VT_I2; iVal = nSrc; }
    CComVariant(char cSrc) noexcept : CComVariant() { vt = VT_I1; cVal = cSrc; }
    CComVariant(unsigned short nSrc) noexcept : CComVariant() { vt = VT_UI2; uiVal = nSrc; }
    // VT_UI4 or VT_UINT.
    CComVariant(unsigned int nSrc, VARTYPE vtSrc = VT_UI4) noexcept : CComVariant()
    {
        vt = vtSrc == VT_UINT ? VARTYPE(VT_UINT) : VARTYPE(VT_UI4);
        ulVal = nSrc;
    }
    CComVariant(LONGLONG nSrc) noexcept : CComVariant() { vt = VT_I8; llVal = nSrc; }
    CComVariant(ULONGLONG nSrc) noexcept : CComVariant() { vt = VT_UI8; ullVal = nSrc; }
    CComVariant(float fltSrc) noexcept : CComVariant() { vt = VT_R4; fltVal = fltSrc; }
    // VT_R8 or VT_DATE.
    CComVariant(double dblSrc, VARTYPE vtSrc = VT_R8) noexcept : CComVariant()
    {
        vt = vtSrc == VT_DATE ? VARTYPE(VT_DATE) : VARTYPE(VT_R8);
        dblVal = dblSrc;
    }
    CComVariant(CY cySrc) noexcept : CComVariant() { vt = VT_CY; cyVal = cySrc; }
    CComVariant(IDispatch* pSrc) noexcept : CComVariant()
    {
        vt = VT_DISPATCH;
        pdispVal = pSrc;
        // Clear will release the pointer later, so the variant needs a reference of its own. Null
        // is stored as it is, still typed VT_DISPATCH.
        if (pSrc) pSrc->AddRef();
    }
    CComVariant(IUnknown* pSrc) noexcept : CComVariant()
    {
        vt = VT_UNKNOWN;
        punkVal = pSrc;
        if (pSrc) pSrc->AddRef();
    }
    CComVariant(const DECIMAL& decSrc) noexcept : CComVariant()
    {
        decVal = decSrc;
        // A DECIMAL covers the whole VARIANT, and its reserved first field lies over vt. The type
        // must therefore be written after the value, or the assignment would overwrite it.
        vt = VT_DECIMAL;
    }
    // A copy of the array, typed VT_ARRAY | its element type.
    CComVariant(const SAFEARRAY* pSrc) : CComVariant() { *this = pSrc; }

    CComVariant& operator=(const CComVariant& varSrc)
    {
        if (this != &varSrc) InternalCopy(&varSrc);
        return *this;
    }
    CComVariant& operator=(CComVariant&& varSrc) noexcept
    {
        if (this != &varSrc) {
            // Frees the old value before the bits are taken over; marking the source VT_EMPTY then
            // leaves a single owner.
            Clear();
            static_cast<VARIANT&>(*this) = static_cast<const VARIANT&>(varSrc);
            varSrc.vt = VT_EMPTY;
        }
        return *this;
    }
    CComVariant& operator=(const VARIANT& varSrc)
    {
        if (static_cast<VARIANT*>(this) != &varSrc) InternalCopy(&varSrc);
        return *this;
    }
    CComVariant& operator=(LPCOLESTR lpszSrc)
    {
        // Allocated before Clear, because lpszSrc may be this variant's own bstrVal. A null source
        // gives VT_BSTR with a NULL string, not VT_EMPTY.
        BSTR b = lpszSrc ? ::SysAllocString(lpszSrc) : nullptr;
        Clear();
        vt = VT_BSTR;
        bstrVal = b;
        if (lpszSrc && !b) SetError(E_OUTOFMEMORY);
        return *this;
    }
    CComVariant& operator=(LPCSTR lpszSrc)
    {
        BSTR b = lpszSrc ? _atl::A2BSTR(lpszSrc, -1) : nullptr;
        Clear();
        vt = VT_BSTR;
        bstrVal = b;
        if (lpszSrc && !b) SetError(E_OUTOFMEMORY);
        return *this;
    }
    CComVariant& operator=(const SAFEARRAY* pSrc)
    {
        Clear();
        SAFEARRAY* copy = nullptr;
        VARTYPE vtElem = VT_EMPTY;
        SAFEARRAY* src = const_cast<SAFEARRAY*>(pSrc);
        // A null array ends as VT_ERROR with E_INVALIDARG instead of an empty variant.
        HRESULT hr = src ? ::SafeArrayGetVartype(src, &vtElem) : E_INVALIDARG;
        if (SUCCEEDED(hr)) hr = ::SafeArrayCopy(src, &copy);
        if (FAILED(hr)) {
            SetError(hr);
        } else {
            // For an array of VT_I4 (3) this gives 0x2000 | 3 = 0x2003.
            vt = VARTYPE(VT_ARRAY | vtElem);
            parray = copy;
        }
        return *this;
    }
    // Accepts whatever a CComVariant can be constructed from and moves the temporary in: v = 5
    // builds a VT_I4 first. The inner assignment does not recurse, since the non-template move
    // overload is preferred for a CComVariant temporary.
    template <class T, class = decltype(CComVariant(std::declval<T>()))>
    CComVariant& operator=(T value)
    {
        return *this = CComVariant(value);
    }

    // Same type and value; BSTRs by content, interfaces by pointer.
    bool operator==(const VARIANT& varSrc) const noexcept
    {
        if (static_cast<const VARIANT*>(this) == &varSrc) return true;
        // No conversion is tried: VT_I2 with 1 and VT_I4 with 1 are different.
        if (vt != varSrc.vt) return false;
        switch (vt) {
        case VT_EMPTY:
        case VT_NULL: return true;
        case VT_BSTR: {
            // SysStringLen gives 0 for NULL, so NULL and empty strings are equal, and memcmp is
            // skipped for them.
            const UINT n1 = ::SysStringLen(bstrVal), n2 = ::SysStringLen(varSrc.bstrVal);
            return n1 == n2 && (n1 == 0 || std::memcmp(bstrVal, varSrc.bstrVal, n1 * sizeof(OLECHAR)) == 0);
        }
        // Compared as truth values, so 1 and VARIANT_TRUE (-1) match.
        case VT_BOOL: return (boolVal != 0) == (varSrc.boolVal != 0);
        case VT_I1:
        case VT_UI1: return bVal == varSrc.bVal;
        case VT_I2:
        case VT_UI2: return uiVal == varSrc.uiVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR: return ulVal == varSrc.ulVal;
        case VT_R4: return fltVal == varSrc.fltVal;
        case VT_R8:
        case VT_DATE: return dblVal == varSrc.dblVal;
        // Compared field by field, not by numeric value: 1.0 and 1.00 have different scales and so
        // differ. The reserved field is left out because vt occupies it.
        case VT_DECIMAL:
            return decVal.Hi32 == varSrc.decVal.Hi32 && decVal.u2.Lo64 == varSrc.decVal.u2.Lo64 &&
                   decVal.u.signscale == varSrc.decVal.u.signscale;
        // Compares the eight bytes of the value as they stand; interface pointers end up here.
        default: return llVal == varSrc.llVal;
        }
    }
    bool operator!=(const VARIANT& varSrc) const noexcept { return !(*this == varSrc); }

    HRESULT Clear() noexcept { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT* pSrc) noexcept { return ::VariantCopy(this, pSrc); }
    HRESULT CopyTo(BSTR* pstrDest) const noexcept
    {
        if (!pstrDest) return E_POINTER;
        *pstrDest = nullptr;
        // A string is copied directly by its stored length. A NULL bstrVal comes out as an
        // allocated empty string, so a NULL result always means failure.
        if (vt == VT_BSTR) {
            *pstrDest = ::SysAllocStringLen(bstrVal, ::SysStringLen(bstrVal));
            return *pstrDest ? S_OK : E_OUTOFMEMORY;
        }
        VARIANT tmp;
        ::VariantInit(&tmp);
        HRESULT hr = ::VariantChangeType(&tmp, this, 0, VT_BSTR);
        // The converted string passes to the caller, which is why tmp is not cleared afterwards.
        if (SUCCEEDED(hr)) *pstrDest = tmp.bstrVal;
        return hr;
    }
    // Takes over the source's value; the source is left VT_EMPTY.
    HRESULT Attach(VARIANT* pSrc) noexcept
    {
        if (!pSrc) return E_INVALIDARG;
        if (pSrc == this) return S_OK;
        // If the old value cannot be freed, for example a locked array, the method stops here and
        // the source keeps its value.
        const HRESULT hr = Clear();
        if (FAILED(hr)) return hr;
        static_cast<VARIANT&>(*this) = *pSrc;
        pSrc->vt = VT_EMPTY;
        return S_OK;
    }
    // Hands the value over to pDest (cleared first); this is left VT_EMPTY.
    HRESULT Detach(VARIANT* pDest) noexcept
    {
        if (!pDest) return E_POINTER;
        if (pDest == this) return S_OK;
        // Cleared before the handover, so pDest must be an initialized variant. On failure this
        // object still owns its value.
        const HRESULT hr = ::VariantClear(pDest);
        if (FAILED(hr)) return hr;
        *pDest = static_cast<const VARIANT&>(*this);
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr) noexcept
    {
        VARIANT* pVar = const_cast<VARIANT*>(pSrc);
        // Without a source the variant is converted in place, which VariantChangeType allows.
        if (!pVar) pVar = this;
        return ::VariantChangeType(this, pVar, 0, vtNew);
    }

private:
    void InternalCopy(const VARIANT* pSrc)
    {
        const HRESULT hr = Copy(pSrc);
        if (FAILED(hr)) SetError(hr);
    }
    // Frees nothing and simply overwrites the type, so a value still owned would be lost; the
    // string and array assignments call Clear beforehand.
    void SetError(HRESULT hr) noexcept
    {
        vt = VT_ERROR;
        scode = hr;
    }
};

}  // namespace ATL
