// Interfaces of the wrappers plug-in kvQtWrappers. Qt instances cross them as
// raw pointers; type names are plain zero-terminated 16-bit strings, never
// BSTRs. The host's notificator has the shape of IWrapperNotificator
// (kvQtHostInterfaces.h).
#pragma once

#include <windows.h>

#include "kvQtHostInterfaces.h"
#include "kvQtModule.h"

// Answered by the module object that GetModuleIntf hands out.
DECLARE_INTERFACE_IID(IWrappersModule, "128D278A-C2E8-4C27-BDC7-B2646CFAD32E")
struct IWrappersModule : public IUnknown {
    // A new manager on every call; the caller holds its only reference.
    virtual HRESULT STDMETHODCALLTYPE CreateWrappersManager(IUnknown** out) = 0;
};

// Answered by a manager, besides IkvQtDispatchNotificator.
DECLARE_INTERFACE_IID(IWrappersManager, "E0D4CB60-7B03-4E72-BC1D-8978C2C28C40")
struct IWrappersManager : public IUnknown {
    // A new exposer of the Qt type named ("QString", "QWidget", ...) for
    // instance; E_NOINTERFACE for a name the factory does not list. Always
    // answered by the type-name factory, never by the notificator.
    virtual HRESULT STDMETHODCALLTYPE CreateWrapperByTypeName(const WCHAR* typeName, void* instance,
                                                              IDispatch** out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtDispatchNotificator, "D0C351BB-662C-42F4-A10A-72CA25C6DF18")
struct IkvQtDispatchNotificator : public IUnknown {
    // Null clears; the object is kept as given, no interface is asked of it.
    virtual HRESULT STDMETHODCALLTYPE SetDispatchNotificator(IUnknown* notificator) = 0;
};
