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

}  // namespace

namespace object_thread {

std::atomic<pthread_t> g_guiId{pthread_t()};
std::atomic<const QCoreApplication*> g_guiApp{nullptr};
std::atomic<const QThread*> g_guiThread{nullptr};

QThread* AskGuiThreadHere(QCoreApplication* app, QThread* appThread, pthread_t self)
{
    if (appThread != QThread::currentThread()) return nullptr;
    g_guiId.store(pthread_t());
    g_guiApp.store(app);
    g_guiThread.store(appThread);
    g_guiId.store(self);
    return appThread;
}

}  // namespace object_thread

bool IsLiveObject(void* p, bool onItsThread)
{
    if (!onItsThread) return IsQObjectPointer(p) != VARIANT_FALSE;
    // Only its own thread may read the object: no other can delete it meanwhile.
    QObject* o = nullptr;
    return SUCCEEDED(gui::LiveObjectHere(p, &o));
}

HRESULT RunOnObjectThread(void* object, ObjectStep step, void* data)
{
    StepRequest request{object, step, data};
    QCoreApplication* app = QCoreApplication::instance();
    QThread* const guiHere = app ? object_thread::GuiThreadHere(app) : nullptr;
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
