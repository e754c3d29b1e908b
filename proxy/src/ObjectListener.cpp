#include "ObjectListener.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "GuiThread.h"
#include "Quellmar/WindowThreadExecutor.h"

// The listeners alive, in a list through themselves: nothing of it is
// allocated, so nothing outlives the plug-in.
struct ListenerList {
    static std::mutex lock;
    static CQObjectListener* first;
    static size_t count;

    static void Add(CQObjectListener* l)
    {
        std::lock_guard<std::mutex> guard(lock);
        l->m_nextListener = first;
        if (first) first->m_prevListener = l;
        first = l;
        ++count;
    }
    static void Remove(CQObjectListener* l)
    {
        std::lock_guard<std::mutex> guard(lock);
        (l->m_prevListener ? l->m_prevListener->m_nextListener : first) = l->m_nextListener;
        if (l->m_nextListener) l->m_nextListener->m_prevListener = l->m_prevListener;
        --count;
    }
    static bool Contains(const CQObjectListener* l)
    {
        for (CQObjectListener* at = first; at; at = at->m_nextListener)
            if (at == l) return true;
        return false;
    }
    // The first listener that is not another's child and that here accepts; under the lock.
    template <class Here>
    static CQObjectListener* FirstRoot(Here here)
    {
        for (CQObjectListener* at = first; at; at = at->m_nextListener)
            if (!at->m_bOwned && here(at)) return at;
        return nullptr;
    }
};

std::mutex ListenerList::lock;
CQObjectListener* ListenerList::first = nullptr;
size_t ListenerList::count = 0;

namespace {

// Calls into listener code under way, on every thread and on the
// application's (no thread-local count: a thread that outlives the plug-in
// would keep its storage); and whether the unload has begun ending listeners
// from a thread of its own. Sequentially consistent: a call either sees the
// end begun, or is seen by it.
std::atomic<long> g_calls{0};
std::atomic<long> g_guiThreadCalls{0};
std::atomic<bool> g_ending{false};

// Ends one listener the way its holder drops it when its object goes, so
// that no holder keeps a pointer to it; one that no holder has any more
// (given up earlier and waiting for its thread) is deleted here.
void End(CQObjectListener* listener)
{
    if (IkvQtEventsNotifierInternal* holder = listener->GetNotifier()) {
        holder->RemoveListener(listener->Object());
        holder->Release();
    }
    bool left = false;
    {
        std::lock_guard<std::mutex> guard(ListenerList::lock);
        left = ListenerList::Contains(listener);
    }
    if (left) delete listener;
}

// Ends every listener that here accepts, one at a time: ending one may end others.
template <class Here>
void EndEvery(Here here)
{
    for (;;) {
        CQObjectListener* next = nullptr;
        {
            std::lock_guard<std::mutex> guard(ListenerList::lock);
            next = ListenerList::FirstRoot(here);
        }
        if (!next) return;
        End(next);
    }
}

// Waits up to ms for the calls of other threads into listener code to
// return: on the application's thread, its own calls (the unload came from
// inside one) are not waited for.
bool WaitForOtherCalls(DWORD ms)
{
    const bool onGuiThread = gui::OnGuiThread();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (g_calls.load() - (onGuiThread ? g_guiThreadCalls.load() : 0) > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

CListenerCall::CListenerCall() noexcept : m_onGuiThread(gui::OnGuiThread())
{
    if (m_onGuiThread) g_guiThreadCalls.fetch_add(1);
    g_calls.fetch_add(1);
    m_open = !g_ending.load();
}

CListenerCall::~CListenerCall()
{
    g_calls.fetch_sub(1);
    if (m_onGuiThread) g_guiThreadCalls.fetch_sub(1);
}

CQObjectListener::CQObjectListener() : QObject(nullptr) { ListenerList::Add(this); }

CQObjectListener::~CQObjectListener()
{
    if (m_bAttached) {
        for (CQObjectListener* child : m_children) delete child;
        m_children.clear();
        m_bAttached = false;
    }
    if (m_pNotifier) m_pNotifier->Release();
    m_pNotifier = nullptr;
    ListenerList::Remove(this);
}

void CQObjectListener::EndAll()
{
    if (Count() == 0) return;
    // On their own thread first: there Qt cannot be running into them meanwhile.
    auto endOnGuiThread = [] {
        EndEvery([](CQObjectListener* l) { return l->thread() == QThread::currentThread(); });
    };
    if (QCoreApplication::instance()) gui::RunOnGuiThread(endOnGuiThread);
    // The rest from here: once the calls into them under way have returned
    // (every new one returns at once now), deleting one cuts its connections
    // and clears its event filter's guarded pointer, both of which Qt does
    // safely from another thread. A call that does not return in a slice is
    // a host's sink that never returns; the unload cannot wait for it.
    g_ending.store(true);
    WaitForOtherCalls(Quellmar::g_windowThreadWaitSlice);
    EndEvery([](CQObjectListener*) { return true; });
}

size_t CQObjectListener::Count()
{
    std::lock_guard<std::mutex> guard(ListenerList::lock);
    return ListenerList::count;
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

void CQObjectListener::AdoptChild(CQObjectListener* child)
{
    {
        // Read under the lock by the unload's walk.
        std::lock_guard<std::mutex> guard(ListenerList::lock);
        child->m_bOwned = true;
    }
    m_children.push_back(child);
}

HRESULT CQObjectListener::Fire(const GUID* eventId, VARIANT value, LONG_PTR extra)
{
    if (!m_pNotifier) return E_FAIL;
    return m_pNotifier->FireEvent(m_pObject, &m_kind, eventId, value, extra);
}

bool CQObjectListener::event(QEvent* e)
{
    // A deletion posted earlier among them: it runs inside the call.
    const CListenerCall call;
    if (!call) return true;
    return QObject::event(e);
}

IkvQtEventsNotifierInternal* CQObjectListener::GetNotifier()
{
    if (m_pNotifier) m_pNotifier->AddRef();
    return m_pNotifier;
}

void CQObjectListener::handleDestroyed(QObject*)
{
    const CListenerCall call;
    if (!call) return;
    QObject* object = m_pObject;
    m_pObject = nullptr;
    // The notifier usually deletes this listener inside the call: keep what
    // the call needs on the stack and touch nothing of this object after it.
    IkvQtEventsNotifierInternal* notifier = GetNotifier();
    if (!notifier) return;
    notifier->RemoveListener(object);
    notifier->Release();
}
