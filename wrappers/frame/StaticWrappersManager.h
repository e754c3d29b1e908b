// The wrappers manager: the plain face that exposers and wrapper objects hold
// (CStaticWrappersManager, whose CreateWrapper is the type-name factory) and
// the COM object handed to the host, which can route those requests to a
// dispatch notificator.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "kvQtWrappersInterfaces.h"

class CStaticWrappersManager
{
public:
    CStaticWrappersManager() = default;
    virtual ~CStaticWrappersManager() = default;

    // Wraps an object pointer or a heap copy of a value, named by its Qt type
    // (u"QRect", u"QList<QTextCodec *>"), as a new exposer bound to this
    // manager. E_NOINTERFACE, out untouched, for a name the factory lacks.
    virtual HRESULT CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out);

protected:
    CStaticWrappersManager(const CStaticWrappersManager&) = delete;
    CStaticWrappersManager& operator=(const CStaticWrappersManager&) = delete;
};

class ATL_NO_VTABLE CkvQtStaticWrappersManager : public CComObjectRootEx<CComMultiThreadModel>,
                                                 public IkvQtDispatchNotificator,
                                                 public IWrappersManager,
                                                 public CStaticWrappersManager
{
public:
    BEGIN_COM_MAP(CkvQtStaticWrappersManager)
        COM_INTERFACE_ENTRY(IkvQtDispatchNotificator)
        COM_INTERFACE_ENTRY(IWrappersManager)
    END_COM_MAP()

    ~CkvQtStaticWrappersManager() override;

    STDMETHOD(SetDispatchNotificator)(IUnknown* notificator) override;
    STDMETHOD(CreateWrapperByTypeName)(const WCHAR* typeName, void* instance, IDispatch** out) override;

    // To the notificator when one is set, else to the type-name factory.
    HRESULT CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out) override;

private:
    // Owns one reference; read and written under the object lock, and a
    // request holds a reference of its own for the call, so another thread
    // may replace or clear it meanwhile.
    IUnknown* m_pNotificator = nullptr;
};
