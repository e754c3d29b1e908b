#include "GuiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <winplat/handoff.h>

#include "BaseOV/ModuleHold.h"
#include "Quellmar/WindowThreadExecutor.h"

namespace {

// Every native window of the application belongs to the GUI thread: the
// first top-level one of this process is the executor's way there.
BOOL CALLBACK TakeOwnWindow(HWND window, LPARAM found)
{
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != ::GetCurrentProcessId()) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND GuiThreadWindow()
{
    HWND found = nullptr;
    ::EnumWindows(&TakeOwnWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A call queued to the GUI thread through Qt, for an application that has
// no native window yet (the executor needs one). The same rules as the
// executor's: a call not taken within one wait slice is withdrawn and never
// runs; a call taken is awaited to its end.
struct QueuedCall {
    enum State { Waiting, Taken, Done, Withdrawn };
    std::mutex lock;
    std::condition_variable changed;
    State state = Waiting;
};

// What queued calls are posted to: a call withdrawn stays in Qt's queue with
// code of the plug-in in it, until the plug-in's detach drops the calls
// posted to this object and the object with them.
std::mutex g_queueTargetLock;
QObject* g_queueTarget = nullptr;
// Queued calls the GUI thread is running now, withdrawn ones included: a
// detach on another thread waits for them before the plug-in's code goes.
std::atomic<int> g_queuedRunning{0};

QObject* QueueTarget()
{
    std::lock_guard<std::mutex> guard(g_queueTargetLock);
    if (!g_queueTarget) {
        g_queueTarget = new QObject;
        g_queueTarget->moveToThread(QCoreApplication::instance()->thread());
        // Made here, read first by the GUI thread's event filters.
        WINPLAT_HAND_OVER(g_queueTarget);
    }
    return g_queueTarget;
}

// The call as Qt's event queue carries it (marked for ThreadSanitizer as
// winplat::HandedOver).
class PostedCall {
public:
    PostedCall(std::shared_ptr<QueuedCall> call, void (*callback)(void*), void* data)
        : call_(std::move(call)), callback_(callback), data_(data)
    {
    }

    void operator()()
    {
        g_queuedRunning.fetch_add(1);
        Run();
        g_queuedRunning.fetch_sub(1);
    }

private:
    void Run()
    {
        QueuedCall& call = *call_;
        {
            std::lock_guard<std::mutex> guard(call.lock);
            if (call.state == QueuedCall::Withdrawn) return;
            call.state = QueuedCall::Taken;
        }
        call.changed.notify_all();
        callback_(data_);
        std::lock_guard<std::mutex> guard(call.lock);
        call.state = QueuedCall::Done;
        call.changed.notify_all();
    }

    std::shared_ptr<QueuedCall> call_;
    void (*callback_)(void*);
    void* data_;
};

bool RunQueued(void (*callback)(void*), void* data)
{
    auto call = std::make_shared<QueuedCall>();
    const bool posted = QMetaObject::invokeMethod(
        QueueTarget(), winplat::HandedOver<PostedCall>(PostedCall(call, callback, data)), Qt::QueuedConnection);
    if (!posted) return false;
    std::unique_lock<std::mutex> lock(call->lock);
    const auto slice = std::chrono::milliseconds(Quellmar::g_windowThreadWaitSlice);
    if (!call->changed.wait_for(lock, slice, [&] { return call->state != QueuedCall::Waiting; })) {
        call->state = QueuedCall::Withdrawn;
        return false;
    }
    call->changed.wait(lock, [&] { return call->state == QueuedCall::Done; });
    return true;
}

}  // namespace

void gui::DropQueuedCalls()
{
    QObject* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_queueTargetLock);
        std::swap(target, g_queueTarget);
    }
    if (!target) return;
    // The calls still queued were withdrawn: none runs any more.
    if (!QCoreApplication::instance() || OnGuiThread()) {
        delete target;
        return;
    }
    // A detach on another thread (the last release deferred it there): Qt
    // lets only the object's own thread delete it while its events may be
    // under way. The queued calls go from here (Qt's queue takes that from any
    // thread), a call the GUI thread has begun is waited for, and the object,
    // empty of the plug-in's code now, goes on its own thread.
    QCoreApplication::removePostedEvents(target);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Quellmar::g_windowThreadWaitSlice);
    while (g_queuedRunning.load() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    target->deleteLater();
}

bool gui::OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

namespace {

// A range of addresses [low, high); empty when low == high.
struct Frames {
    uintptr_t low = 0;
    uintptr_t high = 0;
    bool Hold(uintptr_t p, size_t size) const noexcept { return p >= low && size <= high - p && p < high; }
};

// The end of the calling thread's stack (its highest address), asked once
// per thread; 0 when it cannot be had.
uintptr_t OwnStackEnd() noexcept
{
    thread_local uintptr_t end = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t(0);
        void* base = nullptr;
        size_t size = 0;
        const bool got = pthread_attr_getstack(&attr, &base, &size) == 0;
        pthread_attr_destroy(&attr);
        return got && base ? reinterpret_cast<uintptr_t>(base) + size : uintptr_t(0);
    }();
    return end;
}

// The frames of the calling thread from here up: live until the caller returns.
Frames OwnFramesFromHere() noexcept
{
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t end = OwnStackEnd();
    return end > here ? Frames{here, end} : Frames{};
}

// On the GUI thread, while it runs a host thread's call: that thread's frames.
thread_local Frames t_servedCaller;

// A host thread's call as it travels to the GUI thread, with the caller's frames.
struct ServedCall {
    void (*callback)(void*);
    void* data;
    Frames caller;

    static void Run(void* self) noexcept
    {
        const ServedCall& call = *static_cast<ServedCall*>(self);
        const Frames outer = t_servedCaller;
        t_servedCaller = call.caller;
        call.callback(call.data);
        t_servedCaller = outer;
    }
};

}  // namespace

bool gui::InLiveCallerFrames(const void* p, size_t size) noexcept
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    return t_servedCaller.Hold(at, size) || OwnFramesFromHere().Hold(at, size);
}

bool gui::RunOnGuiThread(void (*callback)(void*), void* data)
{
    // The plug-in's detach waits for host calls still running here.
    const BaseOV::CallInFlight running;
    if (!QCoreApplication::instance()) return false;
    if (OnGuiThread()) {
        callback(data);
        return true;
    }
    ServedCall call{callback, data, OwnFramesFromHere()};
    if (const HWND window = GuiThreadWindow())
        return Quellmar::ExecuteInWindowThread(window, &ServedCall::Run, &call) != 0;
    return RunQueued(&ServedCall::Run, &call);
}
