// COM run-time core: per-thread apartments, message filters, task memory,
// the free-threaded marshaler and object disconnection.
#include <objbase.h>
#include <processthreadsapi.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Apartment of the calling thread. There is no implicit MTA: a thread that
// never initialised COM has no apartment.
struct Apartment {
    ULONG initCount = 0;
    DWORD model = 0;  // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED while initCount > 0
    IMessageFilter* filter = nullptr;  // one reference, STA only
};
thread_local Apartment t_apartment;

bool IsSingleThreadedApartment()
{
    return t_apartment.initCount > 0 && t_apartment.model == COINIT_APARTMENTTHREADED;
}

}  // namespace

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved) return E_INVALIDARG;
    const DWORD model = (dwCoInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
    Apartment& a = t_apartment;
    if (a.initCount == 0) {
        a.model = model;
        a.initCount = 1;
        return S_OK;
    }
    if (a.model != model) return RPC_E_CHANGED_MODE;
    ++a.initCount;
    return S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize(void)
{
    Apartment& a = t_apartment;
    if (a.initCount == 0) return;
    if (--a.initCount > 0) return;
    // Leaving the apartment revokes its message filter.
    IMessageFilter* f = a.filter;
    a.filter = nullptr;
    a.model = 0;
    if (f) f->Release();
}

HRESULT WINAPI CoGetApartmentType(APTTYPE* pAptType, APTTYPEQUALIFIER* pAptQualifier)
{
    if (!pAptType || !pAptQualifier) return E_INVALIDARG;
    *pAptType = APTTYPE_CURRENT;
    *pAptQualifier = APTTYPEQUALIFIER_NONE;
    if (t_apartment.initCount == 0) return CO_E_NOTINITIALIZED;
    *pAptType = t_apartment.model == COINIT_APARTMENTTHREADED ? APTTYPE_STA : APTTYPE_MTA;
    return S_OK;
}

DWORD WINAPI CoGetCurrentProcess(void)
{
    // Windows hands out a per-process counter value; the process id serves.
    return GetCurrentProcessId();
}

HRESULT WINAPI CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter, LPMESSAGEFILTER* lplpMessageFilter)
{
    if (lplpMessageFilter) *lplpMessageFilter = nullptr;
    if (!IsSingleThreadedApartment()) return CO_E_NOT_SUPPORTED;
    if (lpMessageFilter) lpMessageFilter->AddRef();
    IMessageFilter* previous = t_apartment.filter;
    t_apartment.filter = lpMessageFilter;
    if (lplpMessageFilter)
        *lplpMessageFilter = previous;
    else if (previous)
        previous->Release();
    return S_OK;
}

// ---------------------------------------------------------------- task memory
LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb)
{
    return std::malloc(cb ? cb : 1);
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    if (pv && cb == 0) {
        std::free(pv);
        return nullptr;
    }
    return std::realloc(pv, cb ? cb : 1);
}

void WINAPI CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}

// ---------------------------------------------------------------- free-threaded marshaler
namespace {

// Aggregatable: the inner IUnknown owns the count, IMarshal delegates its
// IUnknown methods to the controlling object (itself when not aggregated).
class FreeThreadedMarshaler final : public IMarshal {
public:
    explicit FreeThreadedMarshaler(IUnknown* outer) : m_inner(this), m_outer(outer ? outer : &m_inner) {}

    IUnknown* Inner() { return &m_inner; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return m_outer->QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_outer->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_outer->Release(); }

    HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* pCid) override
    {
        if (pCid) *pCid = GUID_NULL;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* pSize) override
    {
        if (pSize) *pSize = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream*, REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    // Nothing is ever marshalled, so there are no connections to cut.
    HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD) override { return S_OK; }

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(FreeThreadedMarshaler* owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
        {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            if (riid == IID_IUnknown)
                *ppv = static_cast<IUnknown*>(this);
            else if (riid == IID_IMarshal)
                *ppv = static_cast<IMarshal*>(Owner());
            else
                return E_NOINTERFACE;
            static_cast<IUnknown*>(*ppv)->AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
        ULONG STDMETHODCALLTYPE Release() override
        {
            const ULONG n = --m_ref;
            if (n == 0) delete Owner();
            return n;
        }

    private:
        FreeThreadedMarshaler* Owner() { return m_owner; }
        FreeThreadedMarshaler* m_owner;
        std::atomic<ULONG> m_ref{1};
    };

    InnerUnknown m_inner;
    IUnknown* m_outer;
};

}  // namespace

HRESULT WINAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal)
{
    if (!ppunkMarshal) return E_INVALIDARG;
    *ppunkMarshal = nullptr;
    auto* ftm = new (std::nothrow) FreeThreadedMarshaler(punkOuter);
    if (!ftm) return E_OUTOFMEMORY;
    *ppunkMarshal = ftm->Inner();  // count 1, for the caller
    return S_OK;
}

HRESULT WINAPI CoDisconnectObject(LPUNKNOWN pUnk, DWORD dwReserved)
{
    if (!pUnk) return E_INVALIDARG;
    IMarshal* marshal = nullptr;
    if (FAILED(pUnk->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal))) || !marshal) return S_OK;
    const HRESULT hr = marshal->DisconnectObject(dwReserved);
    marshal->Release();
    return hr;
}
