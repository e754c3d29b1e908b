#include "ObjectThreads.h"

#include "Refusal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <oleauto.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <winplat/qobject_adds.h>
#include <winplat/qobjects.h>

#include "Quellmar/QObjectProbe.h"
#include "Quellmar/WindowThreadExecutor.h"

namespace kvqt::members {

bool ObjectAliveHere(const QObject* o) noexcept
{
    // The proxy's door: an object the table has never seen is probed before
    // anything behind it is read; one whose destruction has begun is gone.
    QObject* live = nullptr;
    return SUCCEEDED(Quellmar::LiveQObjectHere(o, &live));
}

bool ObjectLivesHere(const QObject* o) noexcept
{
    return ObjectAliveHere(o) && o->thread() == QThread::currentThread();
}

bool OnApplicationThreadNow() noexcept
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

namespace {

// Whether o, one the table has, is a type living on this thread now.
bool OfTypeHere(QObject* o, const QMetaObject& type)
{
    // Its thread first (ObjectAliveHere reads it only there), and only while
    // the table still has it.
    return winplat_QObjectState(o) == WINPLAT_QOBJECT_LIVE && o->thread() == QThread::currentThread() &&
           ObjectAliveHere(o) && o->metaObject()->inherits(&type);
}

// Whether o, one the table has, is kept by a walk for type: of type and
// living here, or living on another thread (it may move here).
bool Candidate(QObject* o, const QMetaObject& type, const QThread* here)
{
    if (winplat_QObjectState(o) != WINPLAT_QOBJECT_LIVE) return false;
    if (o->thread() != here) return true;
    // Its class first: read safely on its thread while the table has it, and
    // most objects a walk meets are of another.
    return o->metaObject()->inherits(&type) && ObjectAliveHere(o);
}

// What a walk of the table for a type found on the application's thread:
// its candidates. Good until the table has seen another object made: no
// object changes its class once built, and one at a freed object's address
// is a new one, judged afresh. One met while its constructor still runs (a
// call served from a loop inside it, which none of Qt's own runs) has the
// class of the constructor running: an application's own class, which
// inherits the type exactly when the class it is built as does (Qt's
// classes derive from none of the application's).
struct TypeWalk {
    const QMetaObject* type;
    QThread* thread;
    ULONGLONG made;
    std::vector<QObject*> candidates;
};

// The application's thread's walks, one per type asked for (a handful).
std::vector<TypeWalk>& Walks()
{
    static std::vector<TypeWalk> walks;
    return walks;
}

// A fresh walk of the table: the objects of type on this thread, or with
// `candidates`, the candidates.
std::vector<QObject*> Walk(const QMetaObject& type, bool candidates)
{
    std::vector<QObject*> out;
    if (!ObjectsVisited(out, [](auto visit, void* context) { return winplat_QObjectsForEach(visit, context); }))
        throw std::bad_alloc();
    const QThread* here = QThread::currentThread();
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](QObject* o) { return !(candidates ? Candidate(o, type, here) : OfTypeHere(o, type)); }),
              out.end());
    return out;
}

// Brings walk up to the objects made since it looked: the candidates among
// them join it, and a record at an address that is gone, or that a new
// object took, goes. False when the table no longer has them all.
bool Follow(TypeWalk& walk, const QMetaObject& type)
{
    ULONGLONG since = walk.made;
    std::vector<QObject*> made;  // sorted, each once
    if (!ObjectsVisited(made, [&since](auto visit, void* context) { return winplat_QObjectsMadeSince(&since, visit, context); }))
        return false;
    std::vector<QObject*>& kept = walk.candidates;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](QObject* o) {
                                  return winplat_QObjectState(o) != WINPLAT_QOBJECT_LIVE ||
                                         std::binary_search(made.begin(), made.end(), o);
                              }),
               kept.end());
    const QThread* here = QThread::currentThread();
    for (QObject* o : made)
        if (Candidate(o, type, here)) kept.push_back(o);
    walk.made = since;
    return true;
}

}  // namespace

std::vector<QObject*> ObjectsHere(const QMetaObject& type)
{
    if (!OnApplicationThreadNow()) return Walk(type, false);
    QThread* here = QThread::currentThread();
    // Guards ask on every call for objects that no parent leads to: once the
    // table has seen objects made, those are looked at, and the table walked
    // whole only when it no longer has them all.
    const ULONGLONG made = winplat_QObjectsMade();
    std::vector<TypeWalk>& walks = Walks();
    auto walk = std::find_if(walks.begin(), walks.end(), [&](const TypeWalk& w) { return w.type == &type; });
    if (walk == walks.end()) walk = walks.insert(walks.end(), TypeWalk{&type, nullptr, 0, {}});
    if (walk->thread != here || walk->made != made) {
        const bool followed = walk->thread == here;
        walk->thread = nullptr;  // until the walk is whole
        if (!followed || !Follow(*walk, type)) {
            walk->candidates = Walk(type, true);
            walk->made = made;
        }
        walk->thread = here;
    }
    std::vector<QObject*> out;
    for (QObject* o : walk->candidates)
        if (OfTypeHere(o, type)) out.push_back(o);
    return out;
}

namespace {

// The dispatch call a member handed to another thread came from, on that
// thread while it serves the member.
thread_local const winplat_InvokeFrame* t_forwarded = nullptr;

// The dispatch call that a member starting on this thread may belong to.
const winplat_InvokeFrame* FrameHere() noexcept
{
    const winplat_InvokeFrame* f = winplat_CurrentInvoke();
    return f ? f : t_forwarded;
}

struct ObjectCall {
    QObject* o;
    HRESULT (*fn)(void*);
    void* ctx;
    const winplat_InvokeFrame* frame = FrameHere();
    HRESULT hr = RPC_E_WRONG_THREAD;
    IErrorInfo* info = nullptr;  // why the call failed, for the caller's thread
};

// Runs the call with the caller's dispatch call known on this thread. What
// a failed call says of its failure goes back with it; this thread's own
// error information stays as it was.
HRESULT Serve(ObjectCall* call) noexcept
{
    const winplat_InvokeFrame* saved = t_forwarded;
    t_forwarded = call->frame;
    IErrorInfo* own = nullptr;
    GetErrorInfo(0, &own);
    const HRESULT hr = call->fn(call->ctx);
    if (FAILED(hr)) GetErrorInfo(0, &call->info);
    SetErrorInfo(0, own);
    if (own) own->Release();
    t_forwarded = saved;
    return hr;
}

// The served call's answer on the caller's thread, with why it failed.
HRESULT Answer(ObjectCall& call) noexcept
{
    if (call.info) {
        SetErrorInfo(0, call.info);
        call.info->Release();
    }
    return call.hr;
}

// The thread id of a QThread, remembered: the look-up takes the stand-in's lock.
DWORD ThreadIdOf(QThread* thread) noexcept
{
    static std::mutex lock;
    static std::vector<std::pair<QThread*, DWORD>> known;
    try {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& [t, id] : known)
            if (t == thread) return id;
        const DWORD id = winplat_QThreadId(thread);
        // A QThread can be freed and its address reused: keep only live mappings' latest.
        if (id) {
            known.erase(std::remove_if(known.begin(), known.end(), [&](const auto& e) { return e.second == id; }),
                        known.end());
            known.emplace_back(thread, id);
        }
        return id;
    } catch (...) {
        return winplat_QThreadId(thread);
    }
}

void RunOnThisThread(void* data);

// The call refused for an object not alive here, saying so to the caller's
// thread; this thread's own error information stays as it was.
void Gone(ObjectCall* call) noexcept
{
    IErrorInfo* own = nullptr;
    GetErrorInfo(0, &own);
    call->hr = Refused(Refusal{E_INVALIDARG, QStringLiteral("the object is deleted"), QString()});
    GetErrorInfo(0, &call->info);
    SetErrorInfo(0, own);
    if (own) own->Release();
}

// On the thread of the application object: run here when o lives here, else
// go on to o's own thread.
void RunOnAppThread(void* data)
{
    auto* call = static_cast<ObjectCall*>(data);
    if (!ObjectAliveHere(call->o)) {
        Gone(call);
        return;
    }
    QThread* thread = call->o->thread();
    if (thread == QThread::currentThread()) {
        call->hr = Serve(call);
        return;
    }
    if (!Quellmar::ExecuteInThread(ThreadIdOf(thread), &RunOnThisThread, call)) call->hr = RPC_E_WRONG_THREAD;
}

void RunOnThisThread(void* data)
{
    auto* call = static_cast<ObjectCall*>(data);
    if (!ObjectAliveHere(call->o)) {
        Gone(call);
    } else if (call->o->thread() != QThread::currentThread()) {
        call->hr = RPC_E_WRONG_THREAD;
    } else {
        call->hr = Serve(call);
    }
}

}  // namespace

HRESULT OnObjectThread(QObject* o, HRESULT (*fn)(void*), void* ctx) noexcept
{
    if (!o) return E_POINTER;
    if (winplat_QObjectState(o) == WINPLAT_QOBJECT_GONE)
        return Refused(Refusal{E_INVALIDARG, QStringLiteral("the object is deleted"), QString()});
    ObjectCall call{o, fn, ctx};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No application: no event loop to reach, the caller's thread is the only one.
        RunOnThisThread(&call);
        return call.hr == RPC_E_WRONG_THREAD ? fn(ctx) : Answer(call);
    }
    QThread* appThread = app->thread();
    if (appThread == QThread::currentThread()) {
        RunOnAppThread(&call);
        return Answer(call);
    }
    if (!Quellmar::ExecuteInThread(ThreadIdOf(appThread), &RunOnAppThread, &call)) return RPC_E_WRONG_THREAD;
    return Answer(call);
}

HRESULT OnApplicationThread(HRESULT (*fn)(void*), void* ctx) noexcept
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? OnObjectThread(app, fn, ctx) : fn(ctx);
}

HRESULT OnGuiThread(HRESULT (*fn)(void*), void* ctx) noexcept
{
    // Dialogs and GUI state need the application: without one, nothing runs.
    return QCoreApplication::instance() ? OnApplicationThread(fn, ctx) : E_UNEXPECTED;
}

namespace detail {

const winplat_InvokeFrame* CallerFrame(const IDispatch* wrapper) noexcept
{
    const winplat_InvokeFrame* f = winplat_CurrentInvoke();
    if (f && f->instance == wrapper) return f;
    f = t_forwarded;
    return f && f->instance == wrapper ? f : nullptr;
}

}  // namespace detail

}  // namespace kvqt::members
