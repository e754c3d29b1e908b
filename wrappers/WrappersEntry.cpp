// The plug-in's entry: the exported GetModuleIntf and the entry function.
#include <windows.h>
#include <atlbase.h>
#include <winplat/dllmain.h>

#include "BaseOV/ModuleHold.h"
#include "LastingTables.h"
#include "Quellmar/ModuleStartup.h"
#include "WrappersModule.h"
#include "WrappersModuleState.h"

// Its live objects keep the plug-in mapped, even past the host's unload.
class CQtWrappersModule : public BaseOV::CHeldDllModuleT<CQtWrappersModule>
{
};

// Built before the module lock and the registry, gone after them.
CQtWrappersModule _AtlModule WINPLAT_FILE_SCOPE(1007);

extern "C" __attribute__((visibility("default"))) HRESULT GetModuleIntf(IUnknown** out)
{
    return GetWrappersModuleIntf(out);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        SetWrappersInstance(instance);
        // The shared file-name helper reads the handle from here; reason 0
        // stores it without publishing a product path, which this plug-in never does.
        Quellmar::InitModule(instance, 0);
        if (!_AtlModule.DllMain(reason, reserved)) return FALSE;
        BaseOV::SetModuleHoldActive(true);
        return TRUE;
    case DLL_PROCESS_DETACH:
        BaseOV::SetModuleHoldActive(false);
        // Exposers still held are dealt with by the registry's exit step, after this.
        DetachWrappersModule();
        // Freed by the host, the process going on: the tables kept for the
        // exit go with the plug-in.
        if (!reserved) kvqt::members::FreeLastingTables();
        return TRUE;
    default:
        return TRUE;
    }
}

WINPLAT_DLL_ENTRY(DllMain);
