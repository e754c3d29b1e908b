#include "SingleExposer.h"

#include <mutex>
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

HRESULT WrapperInvoke(CComPtr<ITypeInfo>& cache, REFIID iid, IDispatch* instance, DISPID dispIdMember, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) noexcept
{
    ITypeInfo* info = BorrowedTypeInfo(cache, iid);
    if (!info) return E_FAIL;
    return info->Invoke(instance, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

}  // namespace kvqt::wrappers
