// Interfaces of the wrappers plug-in and the host-side shape of the dispatch
// notificator. Qt instances cross them as raw pointers; type names are plain
// zero-terminated 16-bit strings, never BSTRs.
#pragma once

#include <windows.h>

// Every exposer answers it; wrapper members and the host unwrap exposer
// arguments through it.
DECLARE_INTERFACE_IID(IkvInstanceProxy, "5BC62750-0CD5-4E88-91DD-9E9A587CAD9F")
struct IkvInstanceProxy : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInstance(void** out) = 0;
};

DECLARE_INTERFACE_IID(IWrappersModule, "128D278A-C2E8-4C27-BDC7-B2646CFAD32E")
struct IWrappersModule : public IUnknown {
    // A new manager on every call; the caller holds its only reference.
    virtual HRESULT STDMETHODCALLTYPE CreateWrappersManager(IUnknown** out) = 0;
};

DECLARE_INTERFACE_IID(IWrappersManager, "E0D4CB60-7B03-4E72-BC1D-8978C2C28C40")
struct IWrappersManager : public IUnknown {
    // Always answered by the type-name factory, never by the notificator.
    virtual HRESULT STDMETHODCALLTYPE CreateWrapperByTypeName(const WCHAR* typeName, void* instance,
                                                              IDispatch** out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtDispatchNotificator, "D0C351BB-662C-42F4-A10A-72CA25C6DF18")
struct IkvQtDispatchNotificator : public IUnknown {
    // Null clears; the object is kept as given, no interface is asked of it.
    virtual HRESULT STDMETHODCALLTYPE SetDispatchNotificator(IUnknown* notificator) = 0;
};

// How the manager calls the host's notificator: through the pointer as given,
// at its first method after IUnknown's, in the shape of the host's wrapper
// factory. No IID: the host's object is never queried.
struct IWrapperNotificator : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateWrapper(void* instance, int contextId, const WCHAR* typeName,
                                                    VARIANT_BOOL flag1, VARIANT_BOOL flag2, VARIANT_BOOL flag3,
                                                    IDispatch** out) = 0;
};
