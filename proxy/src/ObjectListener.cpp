#include "ObjectListener.h"

CQObjectListener::CQObjectListener() : QObject(nullptr) {}

CQObjectListener::~CQObjectListener()
{
    if (m_bAttached) {
        for (CQObjectListener* child : m_children) delete child;
        m_children.clear();
        m_bAttached = false;
    }
    if (m_pNotifier) m_pNotifier->Release();
    m_pNotifier = nullptr;
}

void CQObjectListener::Init(QObject* object, const GUID* kind, IkvQtEventsNotifierInternal* notifier)
{
    if (notifier != m_pNotifier) {
        if (notifier) notifier->AddRef();
        if (m_pNotifier) m_pNotifier->Release();
        m_pNotifier = notifier;
    }
    m_kind = kind ? *kind : GUID_NULL;
    m_pObject = object;
    Attach();
}

bool CQObjectListener::Connect(const char* signal, const char* slot)
{
    if (!m_pObject) return false;
    return bool(QObject::connect(m_pObject, signal, this, slot, Qt::DirectConnection));
}

void CQObjectListener::Attach()
{
    if (m_bAttached) return;
    m_bWatching = Connect("2destroyed(QObject*)", "1handleDestroyed(QObject*)");
    AttachChildren();
    m_bAttached = true;
}

void CQObjectListener::Detach(bool disconnect)
{
    if (!m_bAttached) return;
    for (CQObjectListener* child : m_children) delete child;
    m_children.clear();
    if (disconnect && m_pObject) {
        QObject::disconnect(m_pObject, nullptr, this, nullptr);
        m_pObject = nullptr;
    }
    m_bAttached = false;
}

void CQObjectListener::AttachChildren() {}

HRESULT CQObjectListener::Fire(const GUID* eventId, VARIANT value, LONG_PTR extra)
{
    if (!m_pNotifier) return E_FAIL;
    return m_pNotifier->FireEvent(m_pObject, &m_kind, eventId, value, extra);
}

IkvQtEventsNotifierInternal* CQObjectListener::GetNotifier()
{
    if (m_pNotifier) m_pNotifier->AddRef();
    return m_pNotifier;
}

void CQObjectListener::handleDestroyed(QObject*)
{
    QObject* object = m_pObject;
    m_pObject = nullptr;
    // The notifier usually deletes this listener inside the call: keep what
    // the call needs on the stack and touch nothing of this object after it.
    IkvQtEventsNotifierInternal* notifier = GetNotifier();
    if (!notifier) return;
    notifier->RemoveListener(object);
    notifier->Release();
}
