// Thread message queues and thread hooks over Qt's per-thread event loops.
#include <winplat/handoff.h>
#include "user_internal.h"

#include "errhandlingapi.h"
#include "synchapi.h"
#include "processthreadsapi.h"
#include "winplat/handles.h"
#include "winplat/hooks.h"
#include "winplat/qobjects.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace winplat::user {
namespace {

QEvent::Type ThreadMessageType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class ThreadMessageEvent : public QEvent {
public:
    explicit ThreadMessageEvent(const MSG& m) : QEvent(ThreadMessageType()), msg(m) {}
    MSG msg;
};

// Lives in its thread; retrieving a posted message means receiving its event.
class MessageReceiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        WINPLAT_TAKE_OVER(e);
        if (e->type() != ThreadMessageType())
            return QObject::event(e);
        MSG msg = static_cast<ThreadMessageEvent*>(e)->msg;
        CallThreadHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
        return true;
    }
};

struct Queue {
    QObject* receiver;
    QThread* thread;
};

struct Hook {
    int type;
    HOOKPROC proc;
    DWORD tid;
    std::atomic<bool> alive{true};
    // Calls of proc under way on tid, nested ones included; counted here,
    // outside the hook's module, so that they cover its every instruction.
    std::atomic<int> calls{0};
};
using HookPtr = std::shared_ptr<Hook>;

// Never destroyed: threads may end (and drop their queues) during exit.
struct State {
    std::mutex queueLock;
    std::unordered_map<DWORD, Queue> queues;

    std::mutex hookLock;
    std::unordered_map<DWORD, std::vector<HookPtr>> chains;  // newest first
    std::unordered_map<uintptr_t, HookPtr> hooks;
    uintptr_t nextHook = 0x10000;
    std::atomic<int> callWndProcHooks{0};
};
State& S()
{
    static State* s = new State;
    return *s;
}

struct QueueOwner {
    bool registered = false;
    ~QueueOwner()
    {
        if (registered)
            DropMessageQueue();
    }
};
thread_local QueueOwner t_queue;

// The hook chain being run on this thread; CallNextHookEx walks it.
struct ChainRun {
    std::vector<HookPtr> chain;
    size_t index;
    ChainRun* outer;
};
thread_local ChainRun* t_run = nullptr;

// A thread with a message queue is alive: the queue goes when its thread ends.
bool ThreadAlive(DWORD tid)
{
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        if (S().queues.count(tid))
            return true;
    }
    return ::syscall(SYS_tgkill, static_cast<pid_t>(GetCurrentProcessId()), static_cast<pid_t>(tid), 0) == 0;
}

DWORD MessageTime()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Calls the first live hook at or after `from`.
LRESULT RunFrom(ChainRun& run, size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = from; i < run.chain.size(); ++i) {
        Hook& hook = *run.chain[i];
        // Counted before alive is read: an unhook that then waits either sees
        // this call or is seen by it, and its proc is not entered.
        struct Count {
            std::atomic<int>& calls;
            ~Count() { calls.fetch_sub(1); }
        } count{hook.calls};
        hook.calls.fetch_add(1);
        if (!hook.alive.load())
            continue;
        const size_t saved = run.index;
        run.index = i;
        const LRESULT r = hook.proc(code, wParam, lParam);
        run.index = saved;
        return r;
    }
    return 0;
}

// Takes the hook out of its chain and the handle table; NULL when hhk names none.
HookPtr RemoveHook(HHOOK hhk)
{
    std::lock_guard<std::mutex> lock(S().hookLock);
    auto it = S().hooks.find(reinterpret_cast<uintptr_t>(hhk));
    if (it == S().hooks.end())
        return nullptr;
    HookPtr hook = it->second;
    S().hooks.erase(it);
    if (hook->alive.exchange(false) && hook->type == WH_CALLWNDPROC)
        --S().callWndProcHooks;
    auto chain = S().chains.find(hook->tid);
    if (chain != S().chains.end()) {
        auto& v = chain->second;
        for (auto h = v.begin(); h != v.end(); ++h) {
            if (*h == hook) {
                v.erase(h);
                break;
            }
        }
        if (v.empty())
            S().chains.erase(chain);
    }
    return hook;
}

}  // namespace

void EnsureMessageQueue()
{
    if (t_queue.registered)
        return;
    auto* receiver = new MessageReceiver;  // adopts a foreign thread into Qt
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        S().queues[CurrentThreadId()] = Queue{receiver, receiver->thread()};
    }
    t_queue.registered = true;
}

void DropMessageQueue()
{
    if (!t_queue.registered)
        return;
    t_queue.registered = false;
    const DWORD tid = CurrentThreadId();
    QObject* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        auto it = S().queues.find(tid);
        if (it != S().queues.end()) {
            receiver = it->second.receiver;
            S().queues.erase(it);
        }
    }
    // A thread's hooks end with it (their handles stay valid for unhooking).
    {
        std::lock_guard<std::mutex> lock(S().hookLock);
        auto it = S().chains.find(tid);
        if (it != S().chains.end()) {
            for (auto& h : it->second) {
                if (h->alive.exchange(false) && h->type == WH_CALLWNDPROC)
                    --S().callWndProcHooks;
            }
            S().chains.erase(it);
        }
    }
    delete receiver;
}

LRESULT CallThreadHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    ChainRun run{{}, 0, t_run};
    {
        std::lock_guard<std::mutex> lock(S().hookLock);
        auto it = S().chains.find(CurrentThreadId());
        if (it == S().chains.end())
            return 0;
        for (auto& h : it->second) {
            if (h->type == type)
                run.chain.push_back(h);
        }
    }
    if (run.chain.empty())
        return 0;
    t_run = &run;
    struct Restore {
        ChainRun* outer;
        ~Restore() { t_run = outer; }
    } restore{run.outer};
    return RunFrom(run, 0, code, wParam, lParam);
}

bool ThreadHasHooks(DWORD tid, int type)
{
    if (type == WH_CALLWNDPROC && S().callWndProcHooks.load() == 0)
        return false;
    std::lock_guard<std::mutex> lock(S().hookLock);
    auto it = S().chains.find(tid);
    if (it == S().chains.end())
        return false;
    for (auto& h : it->second) {
        if (h->type == type)
            return true;
    }
    return false;
}

}  // namespace winplat::user

using namespace winplat::user;

WINPLAT_API DWORD winplat_QThreadId(const void* qthread)
{
    if (!qthread)
        return 0;
    std::lock_guard<std::mutex> lock(S().queueLock);
    for (const auto& [tid, queue] : S().queues) {
        if (queue.thread == qthread)
            return tid;
    }
    return 0;
}

WINPLAT_API BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        auto it = S().queues.find(idThread);
        // Holding the lock keeps the receiver alive: its thread drops it under the lock.
        if (it == S().queues.end() || !QAbstractEventDispatcher::instance(it->second.thread)) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        MSG msg{nullptr, Msg, wParam, lParam, MessageTime(), {0, 0}};
        auto* event = new ThreadMessageEvent(msg);
        // Taken over by its first reader there: the application's event
        // filter (on the GUI thread) or else the receiver.
        WINPLAT_HAND_OVER(event);
        QCoreApplication::postEvent(it->second.receiver, event);
    }
    // A thread blocked in a COM wait pumps at once.
    winplat::InterruptWait(idThread);
    return TRUE;
}

WINPLAT_API HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId)
{
    (void)hmod;
    if (idHook != WH_GETMESSAGE && idHook != WH_CALLWNDPROC) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!lpfn) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (dwThreadId == 0) {  // system-wide hooks are not offered
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    if (!ThreadAlive(dwThreadId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dwThreadId == CurrentThreadId())
        EnsureMessageQueue();

    auto hook = std::make_shared<Hook>();
    hook->type = idHook;
    hook->proc = lpfn;
    hook->tid = dwThreadId;
    std::lock_guard<std::mutex> lock(S().hookLock);
    const uintptr_t handle = S().nextHook;
    S().nextHook += 4;
    S().hooks[handle] = hook;
    auto& chain = S().chains[dwThreadId];
    chain.insert(chain.begin(), hook);
    if (idHook == WH_CALLWNDPROC)
        ++S().callWndProcHooks;
    return reinterpret_cast<HHOOK>(handle);
}

WINPLAT_API BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk)
{
    if (!RemoveHook(hhk)) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINPLAT_API BOOL winplat_UnhookWindowsHookExAndWait(HHOOK hhk, DWORD timeoutMs)
{
    const HookPtr hook = RemoveHook(hhk);
    if (!hook) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    // The hooked thread's own calls are on the caller's stack.
    if (hook->tid == CurrentThreadId())
        return TRUE;
    const DWORD start = GetTickCount();
    while (hook->calls.load() > 0) {
        if (timeoutMs != INFINITE && DWORD(GetTickCount() - start) >= timeoutMs) {
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        Sleep(1);
    }
    return TRUE;
}

WINPLAT_API LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    (void)hhk;
    ChainRun* run = t_run;
    if (!run)
        return 0;
    return RunFrom(*run, run->index + 1, nCode, wParam, lParam);
}
