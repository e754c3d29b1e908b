// The events notifier: the host's one channel for control events. It owns one
// listener per subscribed object and passes each report, at once and on the
// reporting thread, to the host's event sink.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <mutex>
#include <unordered_map>

#include "ObjectListener.h"
#include "kvQtProxyInterfaces.h"

class QObject;

class CkvQtEventsNotifier : public CComObjectRootEx<CComMultiThreadModelNoCS>,
                            public IkvQtEventsNotifier,
                            public IkvQtEventsNotifierInternal
{
public:
    BEGIN_COM_MAP(CkvQtEventsNotifier)
        COM_INTERFACE_ENTRY(IkvQtEventsNotifier)
        COM_INTERFACE_ENTRY(IkvQtEventsNotifierInternal)
    END_COM_MAP()

    ~CkvQtEventsNotifier();

    // IkvQtEventsNotifier
    STDMETHOD(SetSink)(IUnknown* sink) override;
    STDMETHOD(Subscribe)(QObject* object, const GUID* kind) override;
    STDMETHOD(UnsubscribeAll)() override;

    // IkvQtEventsNotifierInternal
    STDMETHOD(FireEvent)(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                         LONG_PTR extra) override;
    STDMETHOD(RemoveListener)(QObject* object) override;

    size_t ListenerCount();

private:
    static void DestroyListener(CQObjectListener* listener);
    HRESULT CreateListener(QObject* object, const GUID& kind, CQObjectListener** out);

    // Guards the map and the sink: the host subscribes on its threads while
    // objects die, and report, on the GUI thread.
    std::mutex m_lock;
    std::unordered_map<QObject*, CQObjectListener*> m_listeners;  // owned
    IHostEventSink* m_pSink = nullptr;  // one reference
};

// A new notifier with one reference for the caller.
HRESULT CreateEventsNotifier(IUnknown** out);
