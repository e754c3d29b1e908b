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

class CQObjectListener : public QObject
{
    Q_OBJECT

public:
    CQObjectListener();
    ~CQObjectListener() override;

    // Keeps a counted reference to the notifier, the kind and the object, then attaches.
    void Init(QObject* object, const GUID* kind, IkvQtEventsNotifierInternal* notifier);

    virtual bool Connect(const char* signal, const char* slot);
    virtual void Attach();
    virtual void Detach(bool disconnect);
    virtual void AttachChildren();
    virtual HRESULT Fire(const GUID* eventId, VARIANT value, LONG_PTR extra);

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
    QObject* m_pObject = nullptr;  // not owned
    GUID m_kind = GUID_NULL;
    std::vector<CQObjectListener*> m_children;  // owned
    IkvQtEventsNotifierInternal* m_pNotifier = nullptr;  // one reference
    bool m_bAttached = false;
    bool m_bWatching = false;
};
