// The module object of the wrappers plug-in: unload listeners (shared with
// the proxy plug-in) and wrappers managers.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "BaseOV/ModuleIntf.h"
#include "kvQtWrappersInterfaces.h"

class ATL_NO_VTABLE CWrappersModuleIntf : public CComObjectRootEx<CComMultiThreadModel>,
                                          public BaseOV::IovModuleIntfImpl<CWrappersModuleIntf>,
                                          public IWrappersModule
{
public:
    BEGIN_COM_MAP(CWrappersModuleIntf)
        COM_INTERFACE_ENTRY(IovModuleIntf)
        COM_INTERFACE_ENTRY(IWrappersModule)
    END_COM_MAP()

    STDMETHOD(CreateWrappersManager)(IUnknown** out) override;
};

// GetModuleIntf: the one module object, created on first use; each call adds
// one reference for the caller.
HRESULT GetWrappersModuleIntf(IUnknown** out);

// Process detach: tells the listeners of list A, then of list B, and drops
// the module's own reference. Creates nothing that did not exist.
void DetachWrappersModule();
