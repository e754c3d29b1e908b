// The plug-in's entry: GetModuleIntf hands out the module object; the entry
// function starts the module and, at detach, tells the unload listeners and
// tears the object manager down.
#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>
#include <winplat/dllmain.h>

#include "BaseOV/ModuleHold.h"
#include "BaseOV/ModuleIntf.h"
#include "ObjectManager.h"
#include "GuiThread.h"
#include "ObjectListener.h"
#include "Quellmar/ModuleStartup.h"
#include "Quellmar/WindowThreadExecutor.h"
#include "kvQtProxyInterfaces.h"

class CkvQtProxyModuleIntf : public CComObjectRootEx<CComMultiThreadModelNoCS>,
                             public BaseOV::IovModuleIntfImpl<CkvQtProxyModuleIntf>,
                             public IkvQtProxyModule
{
public:
    BEGIN_COM_MAP(CkvQtProxyModuleIntf)
        COM_INTERFACE_ENTRY(IovModuleIntf)
        COM_INTERFACE_ENTRY(IkvQtProxyModule)
    END_COM_MAP()

    void FinalRelease() { ReleaseObjectsManager(); }

    STDMETHOD(GetObjectsManager)(IUnknown** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        CkvQtBaseObjectManager* manager = GetObjectsManagerInstance();
        if (!manager) return E_OUTOFMEMORY;
        return static_cast<IkvQtObjectsManager*>(manager)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }
};

namespace {

// The class library's module object: counts the live COM objects of the plug-in.
class CkvQtProxyAtlModule : public CAtlDllModuleT<CkvQtProxyAtlModule>
{
};
CkvQtProxyAtlModule g_atlModule;

CComObject<CkvQtProxyModuleIntf>* g_module = nullptr;  // the module's own reference

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT GetModuleIntf(IUnknown** out)
{
    if (!out) return E_POINTER;
    CComObject<CkvQtProxyModuleIntf>* module = nullptr;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
        if (!g_module) {
            CComObject<CkvQtProxyModuleIntf>* created = nullptr;
            const HRESULT hr = CComObject<CkvQtProxyModuleIntf>::CreateInstance(&created);
            if (FAILED(hr)) {
                *out = nullptr;
                return hr;
            }
            created->AddRef();
            g_module = created;
        }
        module = g_module;
    }
    return module->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (Quellmar::InitModule(instance, reason) < 0) return FALSE;
        // A lock of the class library that could not be made at load.
        if (CAtlBaseModule::m_bInitFailed) return FALSE;
        BaseOV::SetModuleHoldActive(true);
        return TRUE;
    case DLL_PROCESS_DETACH: {
        BaseOV::SetModuleHoldActive(false);
        // Host calls still running here are a host error, but a real one:
        // they get as long as the registry gives its objects.
        BaseOV::WaitForCallsInFlight(1000, [] {
            // A call may be waiting for this very thread.
            Quellmar::TheWindowThreadExecutor().RunPendingRequests(GetCurrentThreadId());
        });
        {
            CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
            if (g_module) {
                IovModuleIntf* intf = g_module;
                CkvQtProxyModuleIntf::NotifyUnload(intf, g_module->UnloadListeners());
                CkvQtProxyModuleIntf::NotifyUnload(intf, g_module->LateUnloadListeners());
            }
        }
        // No listener, and no call left in Qt's queue, may lead into code
        // that is about to go.
        CQObjectListener::EndAll();
        gui::DropQueuedCalls();
        ReleaseObjectsManager();
        CComObject<CkvQtProxyModuleIntf>* module = nullptr;
        {
            CComCritSecLock<CComAutoCriticalSection> lock(BaseOV::GetModuleLock());
            module = g_module;
            g_module = nullptr;
            if (module) module->Release();
        }
        return TRUE;
    }
    default:
        return TRUE;
    }
}

WINPLAT_DLL_ENTRY(DllMain);
