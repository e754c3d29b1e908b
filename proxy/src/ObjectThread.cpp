#include "ObjectThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <pthread.h>

#include <atomic>

#include "GuiThread.h"
#include "ObjectQueries.h"

namespace {

enum class Outcome { kNotRun, kGone, kElsewhere, kRan, kThrew };

struct StepRequest {
    void* object;
    ObjectStep step;
    void* data;
    Outcome outcome = Outcome::kNotRun;
    QThread* owner = nullptr;
    QThread* here = nullptr;  // the running thread, when the caller knows it
};

void RunStep(StepRequest* request, QObject* object)
{
    try {
        request->step(object, request->data);
        request->outcome = Outcome::kRan;
    } catch (...) {
        request->outcome = Outcome::kThrew;
    }
}

// On a thread that may own the object: only here is the liveness answer exact.
void RunIfOwned(void* data)
{
    auto* request = static_cast<StepRequest*>(data);
    if (!IsLiveObject(request->object, true)) {
        request->outcome = Outcome::kGone;
        return;
    }
    auto* object = static_cast<QObject*>(request->object);
    request->owner = object->thread();
    if (request->owner != (request->here ? request->here : QThread::currentThread())) {
        request->outcome = Outcome::kElsewhere;
        return;
    }
    RunStep(request, object);
}

HRESULT ResultOf(const StepRequest& request)
{
    switch (request.outcome) {
    case Outcome::kRan: return S_OK;
    case Outcome::kGone: return E_INVALIDARG;
    case Outcome::kElsewhere: return RPC_E_WRONG_THREAD;
    case Outcome::kThrew: return DISP_E_EXCEPTION;
    default: return E_FAIL;
    }
}

// The GUI thread last met: its application, its thread object and its id.
// Asking Qt for the current thread is a look-up in Qt's thread-local data on
// every call; comparing ids is one read. The id is cleared first and written
// last, and a reader reads it again after the rest, so that a reader never
// takes another thread's pair for its own; a thread's object stays its own
// for as long as the thread runs. No thread-local storage of the
// plug-in's own: copies of the plug-in loaded side by side would use up the
// room the loader keeps for it.
std::atomic<pthread_t> g_guiId{pthread_t()};
std::atomic<const QCoreApplication*> g_guiApp{nullptr};
std::atomic<const QThread*> g_guiThread{nullptr};

__attribute__((noinline)) QThread* AskGuiThreadHere(QCoreApplication* app, QThread* appThread, pthread_t self)
{
    if (appThread != QThread::currentThread()) return nullptr;
    g_guiId.store(pthread_t());
    g_guiApp.store(app);
    g_guiThread.store(appThread);
    g_guiId.store(self);
    return appThread;
}

// The calling thread's object when it is app's GUI thread, else null.
inline QThread* GuiThreadHere(QCoreApplication* app)
{
    QThread* const appThread = app->thread();
    const pthread_t self = pthread_self();
    if (g_guiId.load() == self && g_guiApp.load() == app && g_guiThread.load() == appThread && g_guiId.load() == self)
        return appThread;
    return AskGuiThreadHere(app, appThread, self);
}

}  // namespace

bool IsLiveObject(void* p, bool onItsThread)
{
    if (!onItsThread) return IsQObjectPointer(p) != VARIANT_FALSE;
    // Only its own thread may read the object: no other can delete it meanwhile.
    QObject* o = nullptr;
    return SUCCEEDED(gui::LiveObjectHere(p, &o));
}

QObject* ObjectOfGuiThreadHere(void* object, HRESULT* hr)
{
    QCoreApplication* app = QCoreApplication::instance();
    QThread* const here = app ? GuiThreadHere(app) : nullptr;
    if (!here) {
        *hr = S_FALSE;
        return nullptr;
    }
    // RunIfOwned's checks, in its order.
    QObject* o = nullptr;
    if (FAILED(gui::LiveObjectHere(object, &o))) {
        *hr = E_INVALIDARG;
        return nullptr;
    }
    if (o->thread() != here) {
        *hr = RPC_E_WRONG_THREAD;
        return nullptr;
    }
    *hr = S_OK;
    return o;
}

HRESULT RunOnObjectThread(void* object, ObjectStep step, void* data)
{
    StepRequest request{object, step, data};
    QCoreApplication* app = QCoreApplication::instance();
    QThread* const guiHere = app ? GuiThreadHere(app) : nullptr;
    QThread* const here = guiHere ? guiHere : QThread::currentThread();
    // Host objects live on the GUI thread; the object itself is not read here,
    // since another thread may be destroying it. Here, the exact check of
    // RunIfOwned comes first; from elsewhere, a known-gone object makes no trip.
    if (guiHere || !app) {
        request.here = here;
        RunIfOwned(&request);
    } else {
        if (!IsLiveObject(object)) return E_INVALIDARG;
        if (!gui::RunOnGuiThread(&RunIfOwned, &request)) return E_FAIL;
    }
    if (request.outcome == Outcome::kElsewhere && request.owner == here) {
        // The caller's own object: nothing else can destroy it meanwhile.
        request.outcome = Outcome::kNotRun;
        request.here = here;
        RunIfOwned(&request);
    }
    return ResultOf(request);
}
