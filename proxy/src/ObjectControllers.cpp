#include "ObjectControllers.h"

#include <QThread>

#include <vector>

#include "ObjectQueries.h"

namespace {

// The Qt core library this build runs on (the release and debug builds share the name).
const char16_t* const kDefaultQtCoreNames[] = {u"libQt5Core.so.5"};

std::atomic<LONG> g_qtCoreState{kQtCoreUnknown};
std::vector<const char16_t*> g_qtCoreNames(std::begin(kDefaultQtCoreNames), std::end(kDefaultQtCoreNames));

// Deletes a listener on its own thread: the object it watches is destroyed
// there, so the listener never goes while its slot may run.
void DeleteListener(CQObjectListener* listener)
{
    if (!listener) return;
    if (listener->thread() == QThread::currentThread())
        delete listener;
    else
        listener->deleteLater();
}

}  // namespace

LONG GetQtCoreState()
{
    LONG state = g_qtCoreState.load();
    if (state != kQtCoreUnknown) return state;
    state = kQtCoreMissing;
    for (const char16_t* name : g_qtCoreNames)
        if (::GetModuleHandleW(name)) {
            state = kQtCoreLoaded;
            break;
        }
    // Racing threads compute the same value.
    g_qtCoreState.store(state);
    return state;
}

void ResetQtCoreState(const char16_t* const* moduleNames, size_t count)
{
    g_qtCoreNames.assign(moduleNames, moduleNames + count);
    g_qtCoreState.store(kQtCoreUnknown);
}

HRESULT CreateObjectController(QObject* obj, IkvQtObjectController** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Neither kind can watch what is not a live object: such a controller is never alive.
    if (obj && IsQObjectPointer(obj) == VARIANT_FALSE) obj = nullptr;
    return GetQtCoreState() == kQtCoreMissing ? CreateListenerController(obj, out) : CreateQPointerController(obj, out);
}

HRESULT CreateQPointerController(QObject* obj, IkvQtObjectController** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CComObject<CkvQtObjectController_QPointer>* controller = nullptr;
    HRESULT hr = CComObject<CkvQtObjectController_QPointer>::CreateInstance(&controller);
    if (FAILED(hr)) return hr;
    controller->AddRef();
    controller->SetObject(obj);
    hr = controller->QueryInterface(IID_IkvQtObjectController, reinterpret_cast<void**>(out));
    controller->Release();
    return hr;
}

HRESULT CreateListenerController(QObject* obj, IkvQtObjectController** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CComObject<CkvQtObjectController_ObjectListener>* controller = nullptr;
    HRESULT hr = CComObject<CkvQtObjectController_ObjectListener>::CreateInstance(&controller);
    if (FAILED(hr)) return hr;
    controller->AddRef();
    hr = obj ? controller->StartListening(obj) : S_OK;
    // An object that cannot be watched leaves a controller that is not alive.
    if (hr == E_INVALIDARG) hr = S_OK;
    if (SUCCEEDED(hr)) hr = controller->QueryInterface(IID_IkvQtObjectController, reinterpret_cast<void**>(out));
    controller->Release();
    return hr;
}

// ---------------------------------------------------------------- guarded pointer
STDMETHODIMP_(VARIANT_BOOL) CkvQtObjectController_QPointer::IsAlive()
{
    return m_guard.isNull() ? VARIANT_FALSE : VARIANT_TRUE;
}

void CkvQtObjectController_QPointer::SetObject(QObject* object)
{
    if (m_guard.data() != object) m_guard = object;
}

// ---------------------------------------------------------------- listener kind
void CkvQtObjectController_ObjectListener::FinalRelease()
{
    if (m_proxy) {
        m_proxy->Detach();
        m_proxy->Release();
        m_proxy = nullptr;
    }
    DeleteListener(m_listener.exchange(nullptr));
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtObjectController_ObjectListener::IsAlive()
{
    return m_listener.load() ? VARIANT_TRUE : VARIANT_FALSE;
}

STDMETHODIMP CkvQtObjectController_ObjectListener::FireEvent(QObject*, const GUID*, const GUID*, VARIANT, LONG_PTR)
{
    return S_OK;
}

STDMETHODIMP CkvQtObjectController_ObjectListener::RemoveListener(QObject*)
{
    // Runs inside the listener's own slot, on the thread that destroys the object.
    delete m_listener.exchange(nullptr);
    return S_OK;
}

HRESULT CkvQtObjectController_ObjectListener::GetProxy(IkvQtObjectProxy** out)
{
    *out = nullptr;
    if (!m_proxy) {
        CComObject<CkvQtObjectControllerProxy>* proxy = nullptr;
        const HRESULT hr = CComObject<CkvQtObjectControllerProxy>::CreateInstance(&proxy);
        if (FAILED(hr)) return hr;
        proxy->AddRef();
        proxy->SetOwner(this);
        proxy->QueryInterface(IID_IkvQtObjectProxy, reinterpret_cast<void**>(&m_proxy));
        proxy->Release();
        if (!m_proxy) return E_NOINTERFACE;
    }
    *out = m_proxy;
    m_proxy->AddRef();
    return S_OK;
}

HRESULT CkvQtObjectController_ObjectListener::StartListening(QObject* object)
{
    IkvQtObjectProxy* proxy = nullptr;
    HRESULT hr = GetProxy(&proxy);
    if (FAILED(hr)) return hr;
    IkvQtEventsNotifierInternal* notifier = nullptr;
    hr = proxy->QueryInterface(IID_IkvQtEventsNotifierInternal, reinterpret_cast<void**>(&notifier));
    proxy->Release();
    if (FAILED(hr)) return hr;

    auto* listener = new CQObjectListener;
    // The listener lives where the object does, so that it is deleted in step
    // with the object's destruction.
    if (object->thread() != listener->thread()) listener->moveToThread(object->thread());
    listener->Init(object, &ObjectDestroyedKind, notifier);
    notifier->Release();
    if (!listener->IsWatching()) {
        DeleteListener(listener);
        return E_INVALIDARG;
    }
    m_listener.store(listener);
    return S_OK;
}

// ---------------------------------------------------------------- proxy
void CkvQtObjectControllerProxy::FinalRelease() { Detach(); }

STDMETHODIMP_(VARIANT_BOOL) CkvQtObjectControllerProxy::IsAlive()
{
    CComObjectLockT<CComMultiThreadModel> lock(this);
    return m_owner ? m_owner->IsAlive() : VARIANT_FALSE;
}

STDMETHODIMP CkvQtObjectControllerProxy::FireEvent(QObject* sender, const GUID* kind, const GUID* eventId,
                                                   VARIANT value, LONG_PTR extra)
{
    CComObjectLockT<CComMultiThreadModel> lock(this);
    return m_owner ? m_owner->FireEvent(sender, kind, eventId, value, extra) : S_OK;
}

STDMETHODIMP CkvQtObjectControllerProxy::RemoveListener(QObject* object)
{
    // Held across the call, so that the owner cannot go away in the middle of it.
    CComObjectLockT<CComMultiThreadModel> lock(this);
    return m_owner ? m_owner->RemoveListener(object) : S_OK;
}

STDMETHODIMP CkvQtObjectControllerProxy::Detach()
{
    CComObjectLockT<CComMultiThreadModel> lock(this);
    m_owner = nullptr;
    return S_OK;
}

HRESULT CkvQtObjectControllerProxy::SetOwner(CkvQtObjectController_ObjectListener* owner)
{
    CComObjectLockT<CComMultiThreadModel> lock(this);
    m_owner = owner;
    return S_OK;
}
