/*
 * Keeps one module object, made when a request finds none, which creates a separate wrappers
 * manager per call. The global pointer owns one reference and is touched only under the module
 * lock. Detaching notifies both listener lists while the pointer is still set, then clears and
 * releases it.
 */
#include "WrappersModule.h"

#include "BaseOV/ModuleHold.h"
#include "StaticWrappersManager.h"

namespace {

CComObject<CWrappersModuleIntf>* g_module = nullptr;  // the module's own reference

}  // namespace

STDMETHODIMP CWrappersModuleIntf::CreateWrappersManager(IUnknown** out)
{
    if (!out) return E_POINTER;
    CComObject<CkvQtStaticWrappersManager>* manager = nullptr;
    const HRESULT hr = CComObject<CkvQtStaticWrappersManager>::CreateInstance(&manager);
    if (FAILED(hr)) return hr;
    // CreateInstance leaves the count at zero, so the reference this query adds is the one that
    // keeps the manager alive.
    return manager->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

HRESULT GetWrappersModuleIntf(IUnknown** out)
{
    if (!out) return E_POINTER;
    CComPtr<CWrappersModuleIntf> module;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
        if (!g_module) {
            CComObject<CWrappersModuleIntf>* created = nullptr;
            const HRESULT hr = CComObject<CWrappersModuleIntf>::CreateInstance(&created);
            if (FAILED(hr)) {
                *out = nullptr;
                return hr;
            }
            // From zero to one: without it, the first caller's final Release would destroy the
            // object behind g_module.
            created->AddRef();
            g_module = created;
            BaseOV::DisownModuleLock();  // the plug-in's own: it does not hold the plug-in
        }
        module = g_module;  // kept alive for the query below, outside the lock
    }
    return module->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

void DetachWrappersModule()
{
    {
        CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
        // The critical section is recursive, so a listener may ask for the module on this thread.
        if (g_module) {
            IovModuleIntf* intf = g_module;
            CWrappersModuleIntf::NotifyUnload(intf, g_module->UnloadListeners());
            CWrappersModuleIntf::NotifyUnload(intf, g_module->LateUnloadListeners());
        }
    }
    CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
    if (CComObject<CWrappersModuleIntf>* module = g_module) {
        g_module = nullptr;
        BaseOV::ReownModuleLock();  // given back when the object goes
        module->Release();
    }
}
