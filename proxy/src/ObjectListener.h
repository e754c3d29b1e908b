// The base of the signal listeners: a small QObject that watches one Qt
// object and reports through an IkvQtEventsNotifierInternal. The base itself
// only follows the object's destruction.
#pragma once

#include <windows.h>

#include <QObject>

#include <vector>

// How a listener reports to whoever holds it.
DECLARE_INTERFACE_IID(IkvQtEventsNotifierInternal, "A3E72207-4590-497E-88F6-10C3C585A35D")
struct IkvQtEventsNotifierInternal : public IUnknown {
    // value is a bitwise copy of the listener's VARIANT; the listener clears its own.
    virtual HRESULT STDMETHODCALLTYPE FireEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                                                LONG_PTR extra) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveListener(QObject* object) = 0;
};

// The kind of the liveness controllers' listeners; not one the notifier accepts.
inline constexpr GUID ObjectDestroyedKind = ::winplat::GuidFromString("762C37F4-936D-4699-9AAE-F8B1871C482A");

// Every way Qt enters a listener's code (its slots, its event filter, its
// events, the lambdas it connects) opens with one of these and returns at
// once, touching nothing of the listener, when it is false: the plug-in's
// unload has begun to end the listeners from a thread of its own.
class CListenerCall
{
public:
    CListenerCall() noexcept;
    ~CListenerCall();
    CListenerCall(const CListenerCall&) = delete;
    CListenerCall& operator=(const CListenerCall&) = delete;
    explicit operator bool() const noexcept { return m_open; }

private:
    bool m_onGuiThread;
    bool m_open;
};

class CQObjectListener : public QObject
{
    Q_OBJECT

public:
    CQObjectListener();
    ~CQObjectListener() override;

    // Ends every listener of the plug-in, whoever holds it, for the
    // plug-in's unload: no connection, event filter or posted event may lead
    // into its code once it is unmapped. Each is ended on its own thread
    // when that thread takes the request within one wait slice; the rest
    // (a GUI thread busy that long, or waiting for the loader this unload
    // holds) are taken off their objects from the calling thread, which Qt
    // allows: their calls in progress end first, and deleting a listener
    // cuts its connections and clears its event filter atomically.
    static void EndAll();
    // How many listeners are alive (children included).
    static size_t Count();

    // Keeps a counted reference to the notifier, the kind and the object, then attaches.
    void Init(QObject* object, const GUID* kind, IkvQtEventsNotifierInternal* notifier);

    virtual bool Connect(const char* signal, const char* slot);
    virtual void Attach();
    virtual void Detach(bool disconnect);
    virtual void AttachChildren();
    virtual HRESULT Fire(const GUID* eventId, VARIANT value, LONG_PTR extra);
    bool event(QEvent* e) override;

    // A counted copy of the notifier (NULL when there is none).
    IkvQtEventsNotifierInternal* GetNotifier();

    QObject* Object() const { return m_pObject; }
    const GUID& Kind() const { return m_kind; }
    bool IsAttached() const { return m_bAttached; }
    // Whether the destroyed() connection was made by the first Attach.
    bool IsWatching() const { return m_bWatching; }

private slots:
    void handleDestroyed(QObject* Obj);

protected:
    // Takes child as one of this listener's own: deleted with it, never on its own.
    void AdoptChild(CQObjectListener* child);

    QObject* m_pObject = nullptr;  // not owned
    GUID m_kind = GUID_NULL;
    std::vector<CQObjectListener*> m_children;  // owned
    IkvQtEventsNotifierInternal* m_pNotifier = nullptr;  // one reference
    bool m_bAttached = false;
    bool m_bWatching = false;
    bool m_bOwned = false;  // a child of another listener

private:
    // The list of every listener alive, through the listeners themselves.
    CQObjectListener* m_prevListener = nullptr;
    CQObjectListener* m_nextListener = nullptr;
    friend struct ListenerList;
};
