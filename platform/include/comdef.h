// The compiler's COM support: comutil.h plus the _com_ptr_t smart pointer.
#pragma once

#include "comutil.h"

// Pairs an interface type with the address of its IID, and builds on that pair a smart pointer
// that owns one reference to a COM object or holds null. Copying adds a reference, moving and
// Attach transfer one, and the destructor gives it back. Conversion from a different interface
// type goes through QueryInterface in _QueryFrom, where an unsupported interface ends as a null
// pointer and not as an exception. The typedefs at the end make the ready-to-use pointer types for
// common interfaces.
template <class _Interface, const IID* _IID>
class _com_IIID {
public:
    typedef _Interface Interface;
    static const IID& GetIID() noexcept { return *_IID; }
};

// Raises _com_error (E_POINTER) where a null pointer is used.
template <class _IIID>
class _com_ptr_t {
public:
    typedef typename _IIID::Interface Interface;

    _com_ptr_t() noexcept : m_pInterface(nullptr) {}
    _com_ptr_t(std::nullptr_t) noexcept : m_pInterface(nullptr) {}
    // Only 0 (NULL) is accepted.
    _com_ptr_t(int null) : m_pInterface(nullptr)
    {
        if (null != 0) _com_issue_error(E_POINTER);
    }
    // Adds a reference of its own, so the caller still has to release the one it holds.
    _com_ptr_t(Interface* pInterface) noexcept : m_pInterface(pInterface) { _AddRef(); }
    // With fAddRef false the caller's reference is taken over and must not be released again by
    // the caller.
    _com_ptr_t(Interface* pInterface, bool fAddRef) noexcept : m_pInterface(pInterface)
    {
        if (fAddRef) _AddRef();
    }
    _com_ptr_t(const _com_ptr_t& cp) noexcept : m_pInterface(cp.m_pInterface) { _AddRef(); }
    _com_ptr_t(_com_ptr_t&& cp) noexcept : m_pInterface(cp.m_pInterface) { cp.m_pInterface = nullptr; }
    // Any other interface (or smart pointer) is converted by QueryInterface.
    template <class Q, class = std::enable_if_t<!std::is_same_v<Q, Interface>>>
    _com_ptr_t(Q* p) : m_pInterface(nullptr)
    {
        if (p) _QueryFrom(p);
    }
    template <class I>
    _com_ptr_t(const _com_ptr_t<I>& p) : m_pInterface(nullptr)
    {
        if (p) _QueryFrom(p.GetInterfacePtr());
    }
    _com_ptr_t(const _variant_t& v) : m_pInterface(nullptr)
    {
        // The conversion hands back a pointer with a reference for this code, which the Release
        // below gives up once _QueryFrom has obtained its own.
        IUnknown* pUnk = v;  // raises when the value is no interface
        if (pUnk) {
            _QueryFrom(pUnk);
            pUnk->Release();
        }
    }
    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(Interface* pInterface) noexcept
    {
        // The new pointer is stored and referenced before the old one is released, because
        // dropping the old object may destroy the last other holder of the new one. Assigning the
        // pointer already held changes nothing.
        if (m_pInterface != pInterface) {
            Interface* old = m_pInterface;
            m_pInterface = pInterface;
            _AddRef();
            if (old) old->Release();
        }
        return *this;
    }
    _com_ptr_t& operator=(const _com_ptr_t& cp) noexcept { return *this = cp.m_pInterface; }
    _com_ptr_t& operator=(_com_ptr_t&& cp) noexcept
    {
        // Without this test a self-move would release the object and leave the pointer null.
        if (this != &cp) {
            _Release();
            m_pInterface = cp.m_pInterface;
            cp.m_pInterface = nullptr;
        }
        return *this;
    }
    _com_ptr_t& operator=(int null)
    {
        if (null != 0) _com_issue_error(E_POINTER);
        return *this = static_cast<Interface*>(nullptr);
    }
    template <class I>
    _com_ptr_t& operator=(const _com_ptr_t<I>& p)
    {
        // Queries into a temporary and moves it in, so the old pointer is released even when the
        // query fails and the result is null.
        return *this = _com_ptr_t(p);
    }

    void Attach(Interface* pInterface) noexcept
    {
        _Release();
        m_pInterface = pInterface;
    }
    void Attach(Interface* pInterface, bool fAddRef) noexcept
    {
        // The held reference goes before the new one is added, so pInterface must be kept alive by
        // some other reference if it is the same object.
        _Release();
        m_pInterface = pInterface;
        if (fAddRef) _AddRef();
    }
    // The reference passes to the caller, who must release it; the destructor then finds null.
    Interface* Detach() noexcept
    {
        Interface* p = m_pInterface;
        m_pInterface = nullptr;
        return p;
    }
    // Adds a reference that the destructor does not balance, since it gives back just one. Unlike
    // the private _AddRef, this raises on null.
    void AddRef()
    {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        m_pInterface->AddRef();
    }
    void Release()
    {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        m_pInterface->Release();
        m_pInterface = nullptr;
    }
    Interface* GetInterfacePtr() const noexcept { return m_pInterface; }
    // Gives direct access to the slot: a write through it neither releases the old pointer nor
    // references the new one.
    Interface*& GetInterfacePtr() noexcept { return m_pInterface; }
    operator Interface*() const noexcept { return m_pInterface; }
    explicit operator bool() const noexcept { return m_pInterface != nullptr; }
    Interface& operator*() const
    {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        return *m_pInterface;
    }
    Interface* operator->() const
    {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        return m_pInterface;
    }
    // Releases what is held: the slot is for an out-parameter.
    Interface** operator&() noexcept
    {
        // The callee overwrites the slot without looking at it, so a pointer left there would lose
        // its reference.
        _Release();
        return &m_pInterface;
    }
    bool operator==(Interface* p) const noexcept { return m_pInterface == p; }
    bool operator!=(Interface* p) const noexcept { return m_pInterface != p; }
    bool operator==(std::nullptr_t) const noexcept { return m_pInterface == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return m_pInterface != nullptr; }

    template <class Q>
    HRESULT QueryInterface(const IID& iid, Q*& p) noexcept
    {
        // With nothing held, p is left as it was; on success the caller owns the reference
        // returned in p.
        if (!m_pInterface) return E_POINTER;
        return m_pInterface->QueryInterface(iid, reinterpret_cast<void**>(&p));
    }
    template <class Q>
    HRESULT QueryInterface(const IID& iid, Q** p) noexcept
    {
        if (!m_pInterface) return E_POINTER;
        return m_pInterface->QueryInterface(iid, reinterpret_cast<void**>(p));
    }

    static const IID& GetIID() noexcept { return _IIID::GetIID(); }

private:
    // Overwrites m_pInterface without releasing it, so it may run only while the member is null,
    // as in the constructors. The reference that QueryInterface adds becomes this object's own.
    template <class Q>
    void _QueryFrom(Q* p)
    {
        Interface* pNew = nullptr;
        const HRESULT hr = p->QueryInterface(GetIID(), reinterpret_cast<void**>(&pNew));
        m_pInterface = SUCCEEDED(hr) ? pNew : nullptr;
    }
    void _AddRef() noexcept
    {
        if (m_pInterface) m_pInterface->AddRef();
    }
    void _Release() noexcept
    {
        if (m_pInterface) {
            // The member is cleared before Release, so code that runs during the object's
            // destruction and comes back to this pointer finds null and cannot release twice.
            Interface* p = m_pInterface;
            m_pInterface = nullptr;
            p->Release();
        }
    }

    Interface* m_pInterface;
};

// For IUnknown this defines IUnknownPtr. The IID's address is a template argument, so it must be a
// constant expression that names an object with static storage.
#define _COM_SMARTPTR_TYPEDEF(Interface, IID) typedef _com_ptr_t<_com_IIID<Interface, &(IID)>> Interface##Ptr

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
_COM_SMARTPTR_TYPEDEF(ITypeInfo, __uuidof(ITypeInfo));
_COM_SMARTPTR_TYPEDEF(ITypeLib, __uuidof(ITypeLib));
_COM_SMARTPTR_TYPEDEF(IErrorInfo, __uuidof(IErrorInfo));
_COM_SMARTPTR_TYPEDEF(ICreateErrorInfo, __uuidof(ICreateErrorInfo));
_COM_SMARTPTR_TYPEDEF(IMarshal, __uuidof(IMarshal));
_COM_SMARTPTR_TYPEDEF(IStream, __uuidof(IStream));
