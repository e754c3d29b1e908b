// Error objects (CreateErrorInfo) and the per-thread error slot.
#include "oleaut_internal.h"

#include <atomic>
#include <mutex>
#include <new>

using namespace winplat::oleaut;

namespace {

// Keeps an error's details in a reference-counted object and holds at most one such object per
// thread. A caller gets the object from CreateErrorInfo as ICreateErrorInfo, fills it through the
// setters, queries it for IErrorInfo and passes that to SetErrorInfo, which stores it in the
// calling thread's slot. GetErrorInfo on the same thread takes it out again and leaves the slot
// empty. The slot is thread_local, so it is exchanged without a lock.
class ErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // Both bases derive from IUnknown, so IID_IUnknown is answered through one fixed base: COM
        // compares these pointers to tell whether two interfaces belong to the same object.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result is kept in a local because refs_ is gone once the object has deleted itself.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // IErrorInfo
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) override
    {
        if (!pGUID) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mutex_);
        *pGUID = guid_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return Get(source_, out); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override { return Get(description_, out); }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return Get(helpFile_, out); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdw) override
    {
        if (!pdw) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mutex_);
        *pdw = helpContext_;
        return S_OK;
    }

    // ICreateErrorInfo
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        guid_ = rguid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR s) override { return Set(source_, s); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR s) override { return Set(description_, s); }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR s) override { return Set(helpFile_, s); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dw) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        helpContext_ = dw;
        return S_OK;
    }

private:
    // Private, so that the object can only end through Release.
    ~ErrorInfo()
    {
        SysFreeString(source_);
        SysFreeString(description_);
        SysFreeString(helpFile_);
    }

    // Hands out a fresh copy that the caller must free. A field that was not set gives S_OK with a
    // null string.
    HRESULT Get(BSTR field, BSTR* out)
    {
        if (!out) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mutex_);
        *out = nullptr;
        if (field && !(*out = SysAllocStringLen(field, SysStringLen(field)))) return E_OUTOFMEMORY;
        return S_OK;
    }
    // The copy is made before the old string is freed, so running out of memory leaves the field
    // as it was. A null value clears the field.
    HRESULT Set(BSTR& field, LPOLESTR value)
    {
        BSTR copy = nullptr;
        if (value && !(copy = SysAllocString(value))) return E_OUTOFMEMORY;
        std::lock_guard<std::mutex> lock(mutex_);
        SysFreeString(field);
        field = copy;
        return S_OK;
    }

    // Starts at 1: this is the reference that CreateErrorInfo hands to its caller.
    std::atomic<ULONG> refs_{1};
    std::mutex mutex_;
    GUID guid_ = GUID_NULL;
    BSTR source_ = nullptr;
    BSTR description_ = nullptr;
    BSTR helpFile_ = nullptr;
    DWORD helpContext_ = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorSlot {
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot()
    {
        if (info) info->Release();
    }
};
thread_local ThreadErrorSlot t_errorSlot;

}  // namespace

HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    auto* obj = new (std::nothrow) ErrorInfo;
    *pperrinfo = obj;
    return obj ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo)
{
    if (dwReserved) return E_INVALIDARG;
    // The new object is referenced before the old one is released, so setting the object that is
    // already in the slot cannot destroy it. A null perrinfo just empties the slot.
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_errorSlot.info;
    t_errorSlot.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

HRESULT WINAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo)
{
    if (dwReserved || !pperrinfo) return E_INVALIDARG;
    // The caller takes over the slot's reference.
    *pperrinfo = t_errorSlot.info;
    // Emptying the slot completes the handover: a second call without a new SetErrorInfo returns
    // S_FALSE and null.
    t_errorSlot.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
