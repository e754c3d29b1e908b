// Liveness controllers: tell the host whether one Qt object still exists.
// One kind keeps a guarded pointer, the other watches destroyed() through a
// listener that reports to the controller by way of a small proxy object, so
// that the listener's reference does not keep the controller alive.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <QObject>
#include <QPointer>

#include <atomic>

#include "ObjectListener.h"
#include "kvQtProxyInterfaces.h"

DECLARE_INTERFACE_IID(IkvQtObjectProxy, "2CF34B99-9A01-4F02-8F6A-8647ACF3BA4B")
struct IkvQtObjectProxy : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
};

class CkvQtObjectController_QPointer : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IkvQtObjectController
{
public:
    BEGIN_COM_MAP(CkvQtObjectController_QPointer)
        COM_INTERFACE_ENTRY(IkvQtObjectController)
    END_COM_MAP()

    STDMETHOD_(VARIANT_BOOL, IsAlive)() override;
    void SetObject(QObject* object);

private:
    QPointer<QObject> m_guard;  // cleared by Qt when the object goes
};

// What a listener's controller answers, on itself and on its proxy alike:
// the host asks whether the object lives, the listener reports to it.
template <class ThreadModel>
class CkvQtListenedControllerT : public CComObjectRootEx<ThreadModel>,
                                 public IkvQtObjectController,
                                 public IkvQtEventsNotifierInternal
{
public:
    BEGIN_COM_MAP(CkvQtListenedControllerT)
        COM_INTERFACE_ENTRY(IkvQtObjectController)
        COM_INTERFACE_ENTRY(IkvQtEventsNotifierInternal)
    END_COM_MAP()
};

class CkvQtObjectController_ObjectListener : public CkvQtListenedControllerT<CComMultiThreadModelNoCS>
{
public:
    void FinalRelease();

    STDMETHOD_(VARIANT_BOOL, IsAlive)() override;
    STDMETHOD(FireEvent)(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                         LONG_PTR extra) override;
    STDMETHOD(RemoveListener)(QObject* object) override;

    // The proxy, created on first need; one reference for the caller.
    HRESULT GetProxy(IkvQtObjectProxy** out);
    // Sets up the listener on the object; E_INVALIDARG when destroyed() cannot be watched.
    HRESULT StartListening(QObject* object);

private:
    // Set on the creating thread, cleared on the thread that destroys the object.
    std::atomic<CQObjectListener*> m_listener{nullptr};
    IkvQtObjectProxy* m_proxy = nullptr;  // one reference
};

// Sits between a listener and its controller; holds the controller without a reference.
class CkvQtObjectControllerProxy : public CkvQtListenedControllerT<CComMultiThreadModel>, public IkvQtObjectProxy
{
public:
    BEGIN_COM_MAP(CkvQtObjectControllerProxy)
        COM_INTERFACE_ENTRY_CHAIN(CkvQtListenedControllerT<CComMultiThreadModel>)
        COM_INTERFACE_ENTRY(IkvQtObjectProxy)
    END_COM_MAP()

    void FinalRelease();

    STDMETHOD_(VARIANT_BOOL, IsAlive)() override;
    STDMETHOD(FireEvent)(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                         LONG_PTR extra) override;
    STDMETHOD(RemoveListener)(QObject* object) override;
    STDMETHOD(Detach)() override;

    HRESULT SetOwner(CkvQtObjectController_ObjectListener* owner);

private:
    CkvQtObjectController_ObjectListener* m_owner = nullptr;  // no reference; guarded by the object lock
};

// Which Qt core library the process has: 0 not yet looked at, 1 loaded, 2 not loaded.
enum QtCoreState : LONG { kQtCoreUnknown = 0, kQtCoreLoaded = 1, kQtCoreMissing = 2 };

// Looked up on first use and kept; the names looked for can be given for tests.
LONG GetQtCoreState();
void ResetQtCoreState(const char16_t* const* moduleNames, size_t count);

// The controller for obj, of the kind the Qt core state selects. A NULL obj,
// or one that is not a live QObject, gives a controller that is never alive.
HRESULT CreateObjectController(QObject* obj, IkvQtObjectController** out);
HRESULT CreateQPointerController(QObject* obj, IkvQtObjectController** out);
HRESULT CreateListenerController(QObject* obj, IkvQtObjectController** out);
