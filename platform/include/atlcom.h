// COM objects in the class-library style: object roots, instancing classes,
// aggregation and interface maps.
#pragma once

#include <new>
#include <type_traits>

#include "atlbase.h"

namespace ATL {

// ---------------------------------------------------------------- interface maps
typedef HRESULT(WINAPI _ATL_CREATORARGFUNC)(void* pv, REFIID riid, LPVOID* ppv, DWORD_PTR dw);

#define _ATL_ENTRY_CHAIN 0x1u
// Reference count of an object being destroyed: a stray AddRef/Release pair
// inside FinalRelease cannot bring it back to zero.
#define _ATL_DESTROYING_REF (-(0x7FFFFFFF / 2))

// One row of an interface map. A row with pfnCast is a plain interface of the
// object; otherwise pFunc answers it. A null piid makes the row blind (it is
// asked for every IID). The map ends with a row that has neither.
struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    DWORD_PTR dw;
    _ATL_CREATORARGFUNC* pFunc;
    IUnknown* (*pfnCast)(void* pThis);
    DWORD flags;
};

// The map walk: a null out-pointer gives E_POINTER; the out-pointer is
// cleared first; IID_IUnknown is answered by the first plain row (or by a
// chained map that comes before it); a function row that fails ends the walk
// with its failure unless it is blind; nothing found gives E_NOINTERFACE.
inline HRESULT WINAPI AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                void** ppvObject) noexcept
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (!pThis || !pEntries) return E_INVALIDARG;
    if (InlineIsEqualUnknown(iid)) {
        for (const _ATL_INTMAP_ENTRY* e = pEntries; e->pFunc || e->pfnCast; ++e) {
            if (e->pfnCast) {
                IUnknown* pUnk = e->pfnCast(pThis);
                pUnk->AddRef();
                *ppvObject = pUnk;
                return S_OK;
            }
            if (e->flags & _ATL_ENTRY_CHAIN) return e->pFunc(pThis, iid, ppvObject, e->dw);
        }
        return E_NOINTERFACE;
    }
    for (const _ATL_INTMAP_ENTRY* e = pEntries; e->pFunc || e->pfnCast; ++e) {
        const bool bBlind = e->piid == nullptr;
        if (!bBlind && !InlineIsEqualGUID(*e->piid, iid)) continue;
        if (e->pfnCast) {
            IUnknown* pUnk = e->pfnCast(pThis);
            pUnk->AddRef();
            *ppvObject = pUnk;
            return S_OK;
        }
        const HRESULT hr = e->pFunc(pThis, iid, ppvObject, e->dw);
        if (hr == S_OK) return S_OK;
        if (*ppvObject) *ppvObject = nullptr;
        if (!bBlind && FAILED(hr)) return hr;
    }
    return E_NOINTERFACE;
}

// ---------------------------------------------------------------- object roots
class CComObjectRootBase {
public:
    CComObjectRootBase() noexcept : m_dwRef(0) {}

    // Construction and final-release hooks of the object's class.
    HRESULT FinalConstruct() noexcept { return S_OK; }
    HRESULT _AtlFinalConstruct() noexcept { return S_OK; }
    void FinalRelease() noexcept {}
    void _AtlFinalRelease() noexcept {}
    void SetVoid(void*) noexcept {}

    static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                 void** ppvObject) noexcept
    {
        return AtlInternalQueryInterface(pThis, pEntries, iid, ppvObject);
    }

    // Only for aggregated (contained) objects: the controlling unknown.
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) { return m_pOuterUnknown->QueryInterface(iid, ppvObject); }

    union {
        LONG m_dwRef;
        IUnknown* m_pOuterUnknown;
    };
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    typedef typename ThreadModel::AutoCriticalSection _CritSec;
    typedef typename ThreadModel::AutoDeleteCriticalSection _AutoDelCritSec;

    ~CComObjectRootEx() {}

    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }

    // The object lock; initialised by _AtlInitialConstruct, deleted with the object.
    HRESULT _AtlInitialConstruct() noexcept { return m_critsec.Init(); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    // FinalConstruct runs between these: a reference taken and given back
    // inside it must not destroy the half-made object.
    void InternalFinalConstructAddRef() noexcept { InternalAddRef(); }
    void InternalFinalConstructRelease() noexcept { InternalRelease(); }

private:
    _AutoDelCritSec m_critsec;
};

template <class ThreadModel>
class CComObjectLockT {
public:
    explicit CComObjectLockT(CComObjectRootEx<ThreadModel>* p) : m_p(p)
    {
        if (m_p) m_p->Lock();
    }
    ~CComObjectLockT()
    {
        if (m_p) m_p->Unlock();
    }

private:
    CComObjectRootEx<ThreadModel>* m_p;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// ---------------------------------------------------------------- class declarations
// Protection is always on (see InternalFinalConstructAddRef); kept for source
// compatibility.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()

#define DECLARE_GET_CONTROLLING_UNKNOWN() \
public:                                   \
    virtual IUnknown* GetControllingUnknown() noexcept { return this->GetUnknown(); }

#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) noexcept { return S_OK; }

#define DECLARE_NOT_AGGREGATABLE(x)                                                                  \
public:                                                                                              \
    typedef ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,                           \
                                ::ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;

#define DECLARE_AGGREGATABLE(x)                                                                      \
public:                                                                                              \
    typedef ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,                           \
                                ::ATL::CComCreator<::ATL::CComAggObject<x>>> _CreatorClass;

#define DECLARE_ONLY_AGGREGATABLE(x)                                                                 \
public:                                                                                              \
    typedef ::ATL::CComCreator2<::ATL::CComFailCreator<E_FAIL>,                                     \
                                ::ATL::CComCreator<::ATL::CComAggObject<x>>> _CreatorClass;

#define DECLARE_POLY_AGGREGATABLE(x) \
public:                              \
    typedef ::ATL::CComCreator<::ATL::CComPolyObject<x>> _CreatorClass;

// ---------------------------------------------------------------- map macros
#define BEGIN_COM_MAP(x)                                                                             \
public:                                                                                              \
    typedef x _ComMapClass;                                                                          \
    IUnknown* _GetRawUnknown() noexcept                                                              \
    {                                                                                                \
        for (const ::ATL::_ATL_INTMAP_ENTRY* e = _GetEntries(); e->pFunc || e->pfnCast; ++e)         \
            if (e->pfnCast) return e->pfnCast(this);                                                 \
        return nullptr;                                                                              \
    }                                                                                                \
    IUnknown* GetUnknown() noexcept { return _GetRawUnknown(); }                                     \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) noexcept                           \
    {                                                                                                \
        return ::ATL::AtlInternalQueryInterface(this, _GetEntries(), iid, ppvObject);                \
    }                                                                                                \
    static const ::ATL::_ATL_INTMAP_ENTRY* WINAPI _GetEntries() noexcept                            \
    {                                                                                                \
        static const ::ATL::_ATL_INTMAP_ENTRY _entries[] = {

#define END_COM_MAP()                                                                                \
            {nullptr, 0, nullptr, nullptr, 0}};                                                      \
        return _entries;                                                                             \
    }                                                                                                \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                                    \
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                                                   \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;

#define COM_INTERFACE_ENTRY_IID(iid, x)                                                              \
    {&(iid), 0, nullptr,                                                                             \
     [](void* pThis) -> IUnknown* { return static_cast<x*>(static_cast<_ComMapClass*>(pThis)); }, 0},

#define COM_INTERFACE_ENTRY(x) COM_INTERFACE_ENTRY_IID(__uuidof(x), x)

// Interface x reached through its base path x2 (x is ambiguous in the class).
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2)                                                         \
    {&(iid), 0, nullptr,                                                                             \
     [](void* pThis) -> IUnknown* {                                                                  \
         return static_cast<x*>(static_cast<x2*>(static_cast<_ComMapClass*>(pThis)));               \
     },                                                                                              \
     0},

#define COM_INTERFACE_ENTRY2(x, x2) COM_INTERFACE_ENTRY2_IID(__uuidof(x), x, x2)

// The query goes to the object held in member punk (an IUnknown* or a smart
// pointer); an empty member answers E_NOINTERFACE.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                                                     \
    {&(iid), 0,                                                                                      \
     [](void* pThis, REFIID riid, LPVOID* ppv, DWORD_PTR) -> HRESULT {                               \
         IUnknown* pUnk = static_cast<_ComMapClass*>(pThis)->punk;                                   \
         return pUnk ? pUnk->QueryInterface(riid, ppv) : E_NOINTERFACE;                              \
     },                                                                                              \
     nullptr, 0},

// Every IID that reaches this row is asked of punk.
#define COM_INTERFACE_ENTRY_AGGREGATE_BLIND(punk)                                                    \
    {nullptr, 0,                                                                                     \
     [](void* pThis, REFIID riid, LPVOID* ppv, DWORD_PTR) -> HRESULT {                               \
         IUnknown* pUnk = static_cast<_ComMapClass*>(pThis)->punk;                                   \
         return pUnk ? pUnk->QueryInterface(riid, ppv) : E_NOINTERFACE;                              \
     },                                                                                              \
     nullptr, 0},

// func(pv, riid, ppv, dw) with pv the object; S_FALSE goes on with the next row.
#define COM_INTERFACE_ENTRY_FUNC(iid, dw, func) {&(iid), DWORD_PTR(dw), func, nullptr, 0},
#define COM_INTERFACE_ENTRY_FUNC_BLIND(dw, func) {nullptr, DWORD_PTR(dw), func, nullptr, 0},

// The map of base class classname, searched as part of this one.
#define COM_INTERFACE_ENTRY_CHAIN(classname)                                                         \
    {nullptr, 0,                                                                                     \
     [](void* pThis, REFIID riid, LPVOID* ppv, DWORD_PTR) -> HRESULT {                               \
         classname* pBase = static_cast<classname*>(static_cast<_ComMapClass*>(pThis));             \
         return ::ATL::AtlInternalQueryInterface(pBase, classname::_GetEntries(), riid, ppv);        \
     },                                                                                              \
     nullptr, _ATL_ENTRY_CHAIN},

// ---------------------------------------------------------------- instancing classes
// A non-aggregated object. The module's lock count is raised for its life.
// A class declaring _AtlCountsOwnModuleLock keeps its module lock count
// itself (several objects in one step); CComObject then takes none for it.
template <class T, class = void>
struct _AtlObjectLocksModule : std::true_type {};
template <class T>
struct _AtlObjectLocksModule<T, std::void_t<decltype(T::_AtlCountsOwnModuleLock)>> : std::false_type {};

template <class Base>
class CComObject : public Base {
public:
    typedef Base _BaseClass;

    explicit CComObject(void* = nullptr)
    {
        if constexpr (_AtlObjectLocksModule<Base>::value) _AtlModuleLock();
    }
    // The final-release hook runs here, once, whoever deletes the object.
    virtual ~CComObject()
    {
        this->m_dwRef = _ATL_DESTROYING_REF;
        this->FinalRelease();
        if constexpr (_AtlObjectLocksModule<Base>::value) _AtlModuleUnlock();
    }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

    // E_POINTER for a null out pointer (nothing done); otherwise the out
    // pointer is cleared, the object made and FinalConstruct run between a
    // protective reference and its non-destroying release. A failure destroys
    // the object and is returned; success leaves the count at 0 for the caller.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp) noexcept
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        CComObject<Base>* p = new (std::nothrow) CComObject<Base>();
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// The contained part of an aggregate: IUnknown goes to the controlling object.
template <class Base>
class CComContainedObject : public Base {
public:
    typedef Base _BaseClass;

    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }

    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->OuterQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    virtual IUnknown* GetControllingUnknown() noexcept { return this->m_pOuterUnknown; }
};

// Shared by the aggregating instancing classes; the count lives here.
template <class contained>
class _CComAggBase : public IUnknown,
                     public CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> {
public:
    typedef CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> _RootNoCS;

    explicit _CComAggBase(void* pv) : m_contained(pv) { _AtlModuleLock(); }
    virtual ~_CComAggBase() { _AtlModuleUnlock(); }

    HRESULT _AtlInitialConstruct() noexcept
    {
        HRESULT hr = m_contained._AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = _RootNoCS::_AtlInitialConstruct();
        return hr;
    }
    HRESULT FinalConstruct()
    {
        _RootNoCS::FinalConstruct();
        return m_contained.FinalConstruct();
    }
    HRESULT _AtlFinalConstruct() { return m_contained._AtlFinalConstruct(); }
    void FinalRelease()
    {
        _RootNoCS::FinalRelease();
        m_contained.FinalRelease();
    }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    // IID_IUnknown: this inner unknown; anything else: the contained map.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        if (InlineIsEqualUnknown(iid)) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }
    template <class Q>
    HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

    CComContainedObject<contained> m_contained;

protected:
    template <class Derived>
    static HRESULT Create(void* pv, Derived** pp) noexcept
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        Derived* p = new (std::nothrow) Derived(pv);
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
    void DestroyContained()
    {
        this->m_dwRef = _ATL_DESTROYING_REF;
        FinalRelease();
    }
};

// An aggregated object: this is the inner unknown handed to the outer object.
template <class contained>
class CComAggObject : public _CComAggBase<contained> {
public:
    explicit CComAggObject(void* pv) : _CComAggBase<contained>(pv) {}
    ~CComAggObject() override { this->DestroyContained(); }

    // The outer object is required: without it the contained part would have
    // no one to pass its reference counting to (E_INVALIDARG).
    static HRESULT WINAPI CreateInstance(LPUNKNOWN pUnkOuter, CComAggObject<contained>** pp) noexcept
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!pUnkOuter) return E_INVALIDARG;
        return _CComAggBase<contained>::Create(pUnkOuter, pp);
    }
};

// Aggregated when given an outer object, standing alone otherwise.
template <class contained>
class CComPolyObject : public _CComAggBase<contained> {
public:
    explicit CComPolyObject(void* pv) : _CComAggBase<contained>(pv)
    {
        if (!pv) this->m_contained.m_pOuterUnknown = static_cast<IUnknown*>(this);
    }
    ~CComPolyObject() override { this->DestroyContained(); }

    static HRESULT WINAPI CreateInstance(LPUNKNOWN pUnkOuter, CComPolyObject<contained>** pp) noexcept
    {
        return _CComAggBase<contained>::Create(pUnkOuter, pp);
    }
};

// ---------------------------------------------------------------- creators
template <class T1>
class CComCreator {
public:
    // Makes the object (aggregated when pv is the outer unknown) and queries it.
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        T1* p = new (std::nothrow) T1(pv);
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        if (SUCCEEDED(hr)) hr = p->_AtlFinalConstruct();
        p->InternalFinalConstructRelease();
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) noexcept
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept
    {
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

}  // namespace ATL
