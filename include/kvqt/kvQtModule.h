// What both plug-ins share: the one export, the module object's listener
// interface and the instance interface that every exposer answers.
#pragma once

#include <windows.h>

// The one export of each plug-in: GetModuleIntf(&module) hands out the
// process-wide module object as its IovModuleIntf, one reference per call.
typedef HRESULT(STDAPICALLTYPE* PFN_GetModuleIntf)(IUnknown** out);

DECLARE_INTERFACE_IID(IovModuleIntf, "C6736F7A-FD53-4EE5-9899-478623853C6C")
struct IovModuleIntf : public IUnknown {
    // E_FAIL when that very pointer is already registered in the same list.
    virtual HRESULT STDMETHODCALLTYPE AddUnloadListener(IUnknown* listener) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveUnloadListener(IUnknown* listener) = 0;
    // Told after every listener of the first list.
    virtual HRESULT STDMETHODCALLTYPE AddLateUnloadListener(IUnknown* listener) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveLateUnloadListener(IUnknown* listener) = 0;
};

// The host's listener; reached through the pointer as registered, no IID asked.
// Called at unload under the module lock; fileName is the plug-in's file name
// without folder and must not be kept.
struct IModuleUnloadListener : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnModuleUnload(BSTR fileName, IovModuleIntf* module) = 0;
};

// Every exposer answers it with the raw Qt instance it stands for (no
// reference taken); object arguments are unwrapped through it.
DECLARE_INTERFACE_IID(IkvInstanceProxy, "5BC62750-0CD5-4E88-91DD-9E9A587CAD9F")
struct IkvInstanceProxy : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInstance(void** out) = 0;
};
