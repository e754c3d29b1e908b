// Class-library core: locks, threading models and the module object.
// Each module (plug-in, test program) that includes this gets its own copy of
// the module globals: they are inline variables and modules are built with
// hidden visibility.
#pragma once

#include <climits>

#include "atldef.h"
#include "atlexcept.h"
#include "atlcomcli.h"

namespace ATL {

// ---------------------------------------------------------------- critical sections
class CComCriticalSection {
public:
    CComCriticalSection() noexcept { std::memset(&m_sec, 0, sizeof m_sec); }
    ~CComCriticalSection() = default;
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;

    HRESULT Lock() noexcept
    {
        ::EnterCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Unlock() noexcept
    {
        ::LeaveCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Init() noexcept
    {
        // Initialisation fails only for lack of memory.
        if (!::InitializeCriticalSectionEx(&m_sec, 0, 0)) {
            const DWORD e = ::GetLastError();
            return (e == 0 || e == ERROR_NOT_ENOUGH_MEMORY || e == ERROR_OUTOFMEMORY) ? E_OUTOFMEMORY
                                                                                     : HRESULT_FROM_WIN32(e);
        }
        return S_OK;
    }
    HRESULT Term() noexcept
    {
        ::DeleteCriticalSection(&m_sec);
        return S_OK;
    }

    CRITICAL_SECTION m_sec;
};

// Initialised by its constructor (throws the class library's exception when
// that fails), deleted by its destructor.
class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection()
    {
        const HRESULT hr = CComCriticalSection::Init();
        if (FAILED(hr)) AtlThrow(hr);
    }
    ~CComAutoCriticalSection() { CComCriticalSection::Term(); }

private:
    HRESULT Init();  // initialised once, by the constructor
    HRESULT Term();
};

// Deleted only when it was initialised; Term may be called more than once.
class CComSafeDeleteCriticalSection : public CComCriticalSection {
public:
    CComSafeDeleteCriticalSection() noexcept : m_bInitialized(false) {}
    ~CComSafeDeleteCriticalSection() { Term(); }

    HRESULT Init() noexcept
    {
        ATLASSERT(!m_bInitialized);
        const HRESULT hr = CComCriticalSection::Init();
        if (SUCCEEDED(hr)) m_bInitialized = true;
        return hr;
    }
    HRESULT Term() noexcept
    {
        if (!m_bInitialized) return S_OK;
        m_bInitialized = false;
        return CComCriticalSection::Term();
    }
    HRESULT Lock()
    {
        ATLASSERT(m_bInitialized);
        return CComCriticalSection::Lock();
    }

    bool m_bInitialized;
};

// Initialised explicitly by Init, deleted automatically (only by the destructor).
class CComAutoDeleteCriticalSection : public CComSafeDeleteCriticalSection {
private:
    HRESULT Term() noexcept;
};

class CComFakeCriticalSection {
public:
    HRESULT Lock() noexcept { return S_OK; }
    HRESULT Unlock() noexcept { return S_OK; }
    HRESULT Init() noexcept { return S_OK; }
    HRESULT Term() noexcept { return S_OK; }
};

template <class TLock>
class CComCritSecLock {
public:
    explicit CComCritSecLock(TLock& cs, bool bInitialLock = true) : m_cs(cs), m_bLocked(false)
    {
        if (bInitialLock) {
            const HRESULT hr = Lock();
            if (FAILED(hr)) AtlThrow(hr);
        }
    }
    ~CComCritSecLock()
    {
        if (m_bLocked) Unlock();
    }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;

    HRESULT Lock()
    {
        ATLASSERT(!m_bLocked);
        const HRESULT hr = m_cs.Lock();
        if (SUCCEEDED(hr)) m_bLocked = true;
        return hr;
    }
    void Unlock()
    {
        ATLASSERT(m_bLocked);
        m_cs.Unlock();
        m_bLocked = false;
    }

private:
    TLock& m_cs;
    bool m_bLocked;
};

// ---------------------------------------------------------------- threading models
class CComMultiThreadModelNoCS {
public:
    static ULONG WINAPI Increment(LONG* p) noexcept { return ULONG(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG WINAPI Decrement(LONG* p) noexcept { return ULONG(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) noexcept { return ULONG(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG WINAPI Decrement(LONG* p) noexcept { return ULONG(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    typedef CComAutoCriticalSection AutoCriticalSection;
    typedef CComAutoDeleteCriticalSection AutoDeleteCriticalSection;
    typedef CComCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) noexcept { return ULONG(++(*p)); }
    static ULONG WINAPI Decrement(LONG* p) noexcept { return ULONG(--(*p)); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComSingleThreadModel ThreadModelNoCS;
};

typedef CComMultiThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;

// ---------------------------------------------------------------- module objects
struct _ATL_BASE_MODULE70 {
    UINT cbSize;
    HINSTANCE m_hInst;
    HINSTANCE m_hInstResource;
};
typedef _ATL_BASE_MODULE70 _ATL_BASE_MODULE;

// Per-module start-up state. m_bInitFailed records that one of the class
// library's own critical sections could not be created at load; DllMain
// refuses the attach then.
class CAtlBaseModule : public _ATL_BASE_MODULE {
public:
    static inline bool m_bInitFailed = false;

    CAtlBaseModule() noexcept
    {
        cbSize = sizeof(_ATL_BASE_MODULE);
        // The module this object is compiled into.
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(this), &self);
        m_hInst = m_hInstResource = self;
        if (FAILED(m_csResource.Init())) m_bInitFailed = true;
    }
    ~CAtlBaseModule() { m_csResource.Term(); }

    HINSTANCE GetModuleInstance() const noexcept { return m_hInst; }
    HINSTANCE GetResourceInstance() const noexcept { return m_hInstResource; }
    HINSTANCE SetResourceInstance(HINSTANCE h) noexcept
    {
        HINSTANCE old = m_hInstResource;
        m_hInstResource = h;
        return old;
    }

    CComSafeDeleteCriticalSection m_csResource;
};

inline CAtlBaseModule _AtlBaseModule;

class CAtlModule;
// The module object of the current module; set by its constructor.
inline CAtlModule* _pAtlModule = nullptr;

class CAtlModule {
public:
    CAtlModule() noexcept : m_nLockCnt(0)
    {
        ATLASSERT(_pAtlModule == nullptr);
        _pAtlModule = this;
        if (FAILED(m_csStaticDataInitAndTypeInfo.Init())) CAtlBaseModule::m_bInitFailed = true;
    }
    virtual ~CAtlModule() { Term(); }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    void Term() noexcept
    {
        m_csStaticDataInitAndTypeInfo.Term();
        if (_pAtlModule == this) _pAtlModule = nullptr;
    }

    virtual LONG Lock() noexcept { return LONG(CComGlobalsThreadModel::Increment(&m_nLockCnt)); }
    virtual LONG Unlock() noexcept { return LONG(CComGlobalsThreadModel::Decrement(&m_nLockCnt)); }
    virtual LONG GetLockCount() noexcept { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }

    LONG m_nLockCnt;
    CComSafeDeleteCriticalSection m_csStaticDataInitAndTypeInfo;
};

template <class T>
class CAtlModuleT : public CAtlModule {
public:
    static HRESULT WINAPI UpdateRegistryAppId(BOOL) noexcept { return S_OK; }
};

// The module object of an in-process server (a plug-in).
template <class T>
class CAtlDllModuleT : public CAtlModuleT<T> {
public:
    BOOL WINAPI DllMain(DWORD dwReason, LPVOID) noexcept
    {
        if (dwReason == DLL_PROCESS_ATTACH && CAtlBaseModule::m_bInitFailed) return FALSE;
        return TRUE;
    }
    HRESULT DllCanUnloadNow() noexcept { return this->GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv) noexcept
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
};

// Module lock for the life of a class-library object; tolerant of a module
// without a module object.
inline void _AtlModuleLock() noexcept
{
    if (_pAtlModule) _pAtlModule->Lock();
}
inline void _AtlModuleUnlock() noexcept
{
    if (_pAtlModule) _pAtlModule->Unlock();
}

}  // namespace ATL
