// The wrappers manager: the plain face that exposers and wrapper objects hold
// (CStaticWrappersManager, whose CreateWrapper is the type-name factory) and
// the COM object handed to the host, which can route those requests to a
// dispatch notificator.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <atomic>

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

    // Exposers hold their manager: a reference on the object that owns it
    // (the COM manager); a manager without an owner lives as long as its own scope.
    virtual void HoldManager() {}
    virtual void DropManager() {}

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

    void HoldManager() override { static_cast<IWrappersManager*>(this)->AddRef(); }
    void DropManager() override { static_cast<IWrappersManager*>(this)->Release(); }

private:
    // Owns one reference; written under the object lock and read there for
    // a reference of the request's own, so another thread may replace or
    // clear it meanwhile. A request that finds none set needs no lock.
    std::atomic<IUnknown*> m_pNotificator{nullptr};
};

// The manager an exposer was made by, held for the exposer's life so that a
// member creating a result exposer never reaches a manager the host released.
class CManagerRef
{
public:
    CManagerRef() = default;
    ~CManagerRef() { Reset(nullptr); }
    CManagerRef(const CManagerRef&) = delete;
    CManagerRef& operator=(const CManagerRef&) = delete;
    CManagerRef& operator=(CStaticWrappersManager* manager)
    {
        Reset(manager);
        return *this;
    }
    operator CStaticWrappersManager*() const { return m_p; }
    CStaticWrappersManager* operator->() const { return m_p; }

private:
    void Reset(CStaticWrappersManager* manager)
    {
        if (manager) manager->HoldManager();
        CStaticWrappersManager* previous = m_p;
        m_p = manager;
        if (previous) previous->DropManager();
    }
    CStaticWrappersManager* m_p = nullptr;
};
