#include "EventsNotifier.h"

#include <QCoreApplication>
#include <QThread>

#include "GuiThread.h"
#include "SignalListeners.h"
#include "kvQtEvents.h"

namespace {

template <class T>
CQObjectListener* MakeListener()
{
    return new T;
}

struct KindRow {
    const GUID* kind;
    CQObjectListener* (*make)();
    bool filters;  // watches events through an event filter
};

// Looked up in this order; the first equal kind wins.
const KindRow kKinds[] = {
    {&CheckBoxKind, MakeListener<CQCheckBoxListener>, false},
    {&SliderKindA, MakeListener<CQAbstractSliderListener>, false},
    {&SliderKindB, MakeListener<CQAbstractSliderListener>, false},
    {&ListWidgetKind, MakeListener<CQListWidgetListener>, false},
    {&TableWidgetKind, MakeListener<CQTableWidgetListener>, false},
    {&TreeWidgetKind, MakeListener<CQTreeWidgetListener>, false},
    {&HeaderViewKind, MakeListener<CQHeaderViewListener>, false},
    {&ComboBoxKind, MakeListener<CQComboBoxListener>, true},
    {&ToolButtonKind, MakeListener<CQToolButtonListener>, false},
    {&TabWidgetKind, MakeListener<CQTabWidgetListener>, true},
    {&SpinBoxKind, MakeListener<CQSpinBoxListener>, false},
    {&DoubleSpinBoxKind, MakeListener<CQDoubleSpinBoxListener>, false},
    {&DateTimeEditKind, MakeListener<CQDateTimeEditListener>, false},
    {&CalendarWidgetKind, MakeListener<CQCalendarWidgetListener>, false},
};

const KindRow* FindKind(const GUID& kind)
{
    for (const KindRow& row : kKinds)
        if (*row.kind == kind) return &row;
    return nullptr;
}

struct CreateCall {
    const KindRow* row;
    QObject* object;
    const GUID* kind;
    IkvQtEventsNotifierInternal* notifier;
    CQObjectListener* listener;
};

void CreateListenerCallback(void* data)
{
    auto* call = static_cast<CreateCall*>(data);
    call->listener = call->row->make();
    // A listener belongs to its object's thread, which outlives a host call
    // and is where it gets deleted.
    if (call->object->thread() != QThread::currentThread()) call->listener->moveToThread(call->object->thread());
    call->listener->Init(call->object, call->kind, call->notifier);
}

}  // namespace

HRESULT CreateEventsNotifier(IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CComObject<CkvQtEventsNotifier>* notifier = nullptr;
    const HRESULT hr = CComObject<CkvQtEventsNotifier>::CreateInstance(&notifier);
    if (FAILED(hr)) return hr;
    *out = static_cast<IkvQtEventsNotifier*>(notifier);
    (*out)->AddRef();
    return S_OK;
}

CkvQtEventsNotifier::~CkvQtEventsNotifier()
{
    // Every listener holds a reference, so none is left here.
    if (m_pSink) m_pSink->Release();
}

STDMETHODIMP CkvQtEventsNotifier::SetSink(IUnknown* sink)
{
    if (!sink) return E_FAIL;
    IHostEventSink* eventSink = nullptr;
    sink->QueryInterface(IID_IHostEventSink, reinterpret_cast<void**>(&eventSink));
    if (!eventSink) return E_FAIL;
    IHostEventSink* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (eventSink != m_pSink) {
            eventSink->AddRef();
            old = m_pSink;
            m_pSink = eventSink;
        }
    }
    if (old) old->Release();
    eventSink->Release();
    return S_OK;
}

HRESULT CkvQtEventsNotifier::CreateListener(QObject* object, const GUID& kind, CQObjectListener** out)
{
    const KindRow* row = FindKind(kind);
    *out = nullptr;
    // Made on the GUI thread, once the object is found alive there: Qt
    // installs event filters and connections of an object on its own thread.
    return gui::On<QObject>(object, [&](QObject* o) {
        CreateCall call{row, o, &kind, this, nullptr};
        CreateListenerCallback(&call);
        *out = call.listener;
        return S_OK;
    });
}

void CkvQtEventsNotifier::DestroyListener(CQObjectListener* listener)
{
    // With the application gone no thread runs its events any more.
    if (!QCoreApplication::instance() || listener->thread() == QThread::currentThread()) {
        delete listener;
        return;
    }
    // A listener is deleted on its own thread, never while its filter may run;
    // when that thread cannot be reached now, its event loop deletes it later
    // (or the plug-in's unload, which ends every listener still alive).
    auto destroy = [listener] { delete listener; };
    if (!gui::RunOnGuiThread(destroy)) listener->deleteLater();
}

STDMETHODIMP CkvQtEventsNotifier::Subscribe(QObject* object, const GUID* kind)
{
    if (!object || !kind) return E_POINTER;
    if (!FindKind(*kind)) return E_INVALIDARG;
    CQObjectListener* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_listeners.find(object);
        if (found != m_listeners.end()) {
            if (found->second->Kind() == *kind) return S_OK;
            old = found->second;
            m_listeners.erase(found);
        }
    }
    if (old) DestroyListener(old);

    CQObjectListener* listener = nullptr;
    const HRESULT hr = CreateListener(object, *kind, &listener);
    if (FAILED(hr)) return hr;
    CQObjectListener* loser = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        CQObjectListener*& slot = m_listeners[object];
        // Another host thread may have subscribed the object meanwhile; the later one stays.
        loser = slot;
        slot = listener;
    }
    if (loser) DestroyListener(loser);
    return S_OK;
}

STDMETHODIMP CkvQtEventsNotifier::UnsubscribeAll()
{
    std::unordered_map<QObject*, CQObjectListener*> listeners;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        listeners.swap(m_listeners);
    }
    for (const auto& item : listeners) DestroyListener(item.second);
    return S_OK;
}

STDMETHODIMP CkvQtEventsNotifier::FireEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                                            LONG_PTR extra)
{
    IHostEventSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A listener on its way out (deleted later on its own thread) reports nothing.
        const auto found = m_listeners.find(sender);
        if (found == m_listeners.end() || !kind || found->second->Kind() != *kind) return S_FALSE;
        sink = m_pSink;
        if (sink) sink->AddRef();
    }
    if (!sink) return E_FAIL;
    const HRESULT hr = sink->OnEvent(sender, kind, eventId, value, extra);
    sink->Release();
    return hr;
}

STDMETHODIMP CkvQtEventsNotifier::RemoveListener(QObject* object)
{
    CQObjectListener* listener = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_listeners.find(object);
        if (found == m_listeners.end()) return S_FALSE;
        listener = found->second;
        m_listeners.erase(found);
    }
    // Called from the listener's own slot as its object dies, on that object's thread.
    delete listener;
    return S_OK;
}

size_t CkvQtEventsNotifier::ListenerCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_listeners.size();
}
