#include "SingleExposer.h"

#include <mutex>
#include <string>
#include <vector>

#include "WrappersModuleState.h"

namespace kvqt::wrappers {
namespace {

// Serialises loads only; a loaded handle is read without it.
std::mutex g_loadLock;

// Longest path the loader reports; Linux paths are not bound to MAX_PATH.
constexpr DWORD kLongestPath = 32768;

// The full path of the plug-in's own file, or an empty vector when it cannot
// be read whole.
std::vector<WCHAR> OwnModulePath()
{
    std::vector<WCHAR> path;
    for (DWORD size = MAX_PATH; size <= kLongestPath; size *= 2) {
        path.assign(size, 0);
        const DWORD n = GetModuleFileNameW(GetWrappersInstance(), path.data(), size);
        if (n == 0) break;
        if (n < size) {
            path.resize(n + 1);
            return path;
        }
    }
    path.clear();
    return path;
}

}  // namespace

ITypeLib* WrappersTypeLib() noexcept
{
    ITypeLib* lib = g_pWrappersTypeLib.load(std::memory_order_acquire);
    if (lib) return lib;
    try {
        std::lock_guard<std::mutex> hold(g_loadLock);
        lib = g_pWrappersTypeLib.load(std::memory_order_acquire);
        if (lib) return lib;
        const std::vector<WCHAR> path = OwnModulePath();
        if (path.empty()) return nullptr;
        ITypeLib* loaded = nullptr;
        LoadTypeLib(path.data(), &loaded);  // judged by the pointer alone
        if (!loaded) return nullptr;
        // Loads are serialised here; the exchange only guards against a
        // library published by other means meanwhile.
        ITypeLib* expected = nullptr;
        if (!g_pWrappersTypeLib.compare_exchange_strong(expected, loaded, std::memory_order_acq_rel)) {
            loaded->Release();
            return expected;
        }
        return loaded;
    } catch (...) {
        return nullptr;  // out of memory or a lock failure: try again next time
    }
}

namespace {

// The cached type information, filled on first need, borrowed: the wrapper
// object keeps its reference for life, and the caller holds the object.
ITypeInfo* BorrowedTypeInfo(CComPtr<ITypeInfo>& cache, REFIID iid) noexcept
{
    ITypeInfo* info = __atomic_load_n(&cache.p, __ATOMIC_ACQUIRE);
    if (!info) {
        ITypeLib* lib = WrappersTypeLib();
        if (!lib) return nullptr;
        ITypeInfo* found = nullptr;
        lib->GetTypeInfoOfGuid(iid, &found);
        if (!found) return nullptr;
        // One reference stays in the cache: a racing lookup that lost gives its own back.
        ITypeInfo* expected = nullptr;
        if (__atomic_compare_exchange_n(&cache.p, &expected, found, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
            info = found;
        } else {
            found->Release();
            info = expected;
        }
    }
    return info;
}

}  // namespace

CComPtr<ITypeInfo> WrapperTypeInfo(CComPtr<ITypeInfo>& cache, REFIID iid) noexcept
{
    return CComPtr<ITypeInfo>(BorrowedTypeInfo(cache, iid));
}

HRESULT WrapperGetTypeInfo(CComPtr<ITypeInfo>& cache, REFIID iid, ITypeInfo** ppTInfo) noexcept
{
    CComPtr<ITypeInfo> info = WrapperTypeInfo(cache, iid);
    if (!info) return E_FAIL;
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = info.Detach();
    return S_OK;
}

HRESULT WrapperGetIDsOfNames(CComPtr<ITypeInfo>& cache, REFIID iid, LPOLESTR* rgszNames, UINT cNames,
                             DISPID* rgDispId) noexcept
{
    ITypeInfo* info = BorrowedTypeInfo(cache, iid);
    if (!info) return E_FAIL;
    return info->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

namespace {

// The code of a failure no words came with.
const char16_t* CodeName(HRESULT hr) noexcept
{
    switch (hr) {
    case E_INVALIDARG: return u"E_INVALIDARG";
    case E_POINTER: return u"E_POINTER";
    case E_ACCESSDENIED: return u"E_ACCESSDENIED";
    case E_UNEXPECTED: return u"E_UNEXPECTED";
    case E_NOTIMPL: return u"E_NOTIMPL";
    case E_OUTOFMEMORY: return u"E_OUTOFMEMORY";
    case RPC_E_WRONG_THREAD: return u"RPC_E_WRONG_THREAD";
    case E_FAIL: return u"E_FAIL";
    default: return nullptr;
    }
}

// A failed member's EXCEPINFO always names it: where its words name no
// member (a hand-written body's, the kernel's own checks), its name is the
// source and leads the description, else the failure's code does.
void NameMember(ITypeInfo* info, DISPID member, EXCEPINFO& e) noexcept
{
    if (e.bstrSource) return;
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(member, &name, nullptr, nullptr, nullptr)) || !name) return;
    std::u16string text(name, SysStringLen(name));
    text += u": ";
    if (e.bstrDescription) text.append(e.bstrDescription, SysStringLen(e.bstrDescription));
    else if (const char16_t* code = CodeName(e.scode)) text += std::u16string(u"failed with ") + code;
    else {
        text += u"failed with 0x";
        for (int shift = 28; shift >= 0; shift -= 4) text += u"0123456789ABCDEF"[(ULONG(e.scode) >> shift) & 15];
    }
    BSTR description = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!description) {
        SysFreeString(name);
        return;
    }
    SysFreeString(e.bstrDescription);
    e.bstrDescription = description;
    e.bstrSource = name;
}

}  // namespace

HRESULT WrapperInvoke(CComPtr<ITypeInfo>& cache, REFIID iid, IDispatch* instance, DISPID dispIdMember, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) noexcept
{
    ITypeInfo* info = BorrowedTypeInfo(cache, iid);
    if (!info) return E_FAIL;
    // The EXCEPINFO tells of this call alone: nothing an earlier one left on
    // the thread (a failure whose caller passed none) is taken for its words.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = info->Invoke(instance, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    if (hr == DISP_E_EXCEPTION && pExcepInfo) {
        try {
            NameMember(info, dispIdMember, *pExcepInfo);
        } catch (...) {  // the words only: the answer stands without them
        }
    }
    return hr;
}

}  // namespace kvqt::wrappers
