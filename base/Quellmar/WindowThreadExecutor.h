// Runs a callback synchronously on the thread that owns a window.
#pragma once

#include <windows.h>
#include <atlbase.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace Quellmar {

typedef void (*WindowThreadCallback)(void* data);
typedef void (*WindowThreadCallback2)(void* first, void* second);

// One cross-thread call; lives on the calling thread's stack. It is queued,
// then taken by the target thread (or withdrawn by its caller: exactly one
// of the two, decided under the queue lock), then done.
struct WindowThreadRequest {
    // Bits of state; none while queued.
    enum : LONG {
        Taken = 1,
        Done = 2,
        Sleeping = 4,  // the caller waits on state
        HeldBack = 8,  // a pass went by it for the hold-back event: its wake-up is spent
    };

    WindowThreadCallback callback = nullptr;
    void* data = nullptr;
    volatile LONG result = 0;  // 1 once the callback returned normally
    DWORD threadId = 0;
    std::atomic<LONG> state{0};
    // Set when the caller's own thread keeps an event loop going while it
    // waits: it waits on this (manual reset, its own) instead of on state.
    HANDLE wake = nullptr;
    // Place in the target thread's queue; `sequence` orders it among all.
    uint64_t sequence = 0;
    WindowThreadRequest* next = nullptr;
    WindowThreadRequest* previous = nullptr;

    void Run();
    // On the target thread after Run: the caller may return as soon as it
    // sees Done, so nothing of the request is touched afterwards.
    void Finish();
};

struct ThreadHooks {
    // Changed only under the hook lock.
    HHOOK getMessageHook = nullptr;
    HHOOK callWndProcHook = nullptr;
    // Execute calls for the thread under way, or kRemoved while the thread has
    // no hooks. A caller that finds them installed and in use, or idle for
    // less than kHookLingerMs, counts itself in without the lock; only the
    // lock's holder moves the count from or to kRemoved.
    std::atomic<LONG> useCount{kRemoved};
    std::atomic<DWORD> lastUse{0};  // tick of the last release
    static constexpr LONG kRemoved = -1;
};

class WindowThreadExecutor {
public:
    WindowThreadExecutor();
    // Waits up to kUnloadBudgetMs for calls still inside; when some remain,
    // their tables are kept (and the hooks removed) rather than freed under them.
    ~WindowThreadExecutor();
    WindowThreadExecutor(const WindowThreadExecutor&) = delete;
    WindowThreadExecutor& operator=(const WindowThreadExecutor&) = delete;

    bool Execute(HWND window, WindowThreadCallback callback, void* data);
    // The same for a thread of this process that runs a message queue.
    bool ExecuteOnThread(DWORD threadId, WindowThreadCallback callback, void* data);

    // The thread's hook record, counted in, with its hooks installed; it
    // stays as long as the executor (only its hooks go when idle).
    ThreadHooks* AcquireThreadHooks(DWORD threadId);
    void ReleaseThreadHooks(ThreadHooks* hooks);
    // Removes the hooks of the calling thread when no call has needed them
    // for kHookLingerMs (a hook pass of that thread).
    void RemoveIdleHooks(DWORD threadId);
    // True when the target thread must be woken: no wake-up is on its way
    // that would bring a pass taking this request.
    bool QueueRequest(WindowThreadRequest* request);
    bool WithdrawRequest(WindowThreadRequest* request);
    void RunPendingRequests(DWORD threadId);

    // Hold-back events made by this process itself; nothing in the system calls these.
    void CreateThreadLockEvent(DWORD threadId);
    void CloseThreadLockEvent(DWORD threadId);

    static constexpr DWORD kUnloadBudgetMs = 1000;
    // How often a caller whose call is still queued looks for the hold-back
    // event and whether a pass went by its call.
    static constexpr DWORD kHoldBackPollMs = 50;
    // Hooks stay this long after the last call that needed them, so that
    // calls in a row do not install and remove them each time.
    static constexpr DWORD kHookLingerMs = 1000;

private:
    // The requests queued for one thread, oldest first.
    struct ThreadQueue {
        WindowThreadRequest* first = nullptr;
        WindowThreadRequest* last = nullptr;
        bool wakePosted = false;  // a wake-up is on its way and brings a pass
    };
    struct Tables {
        // Tells this executor's tables from earlier ones at the same address
        // in a caller's cache.
        const uint64_t serial = NextSerial();
        ATL::CComAutoCriticalSection hookLock;
        std::unordered_map<DWORD, ThreadHooks*> hooks;
        std::atomic<DWORD> lastRelease{0};  // tick of the last release of any hooks
        ATL::CComAutoCriticalSection queueLock;
        std::unordered_map<DWORD, ThreadQueue> queues;
        uint64_t lastSequence = 0;
        std::atomic<size_t> queued{0};  // requests in every queue: a pass with none takes no lock
        std::atomic<size_t> waiting{0};  // callers waiting for their calls to end
        ATL::CComAutoCriticalSection eventLock;
        std::map<DWORD, HANDLE> lockEvents;
        std::atomic<int> inside{0};  // cross-thread calls and hook passes under way
    };
    // Counts a call or hook pass for as long as it uses the tables.
    struct Inside {
        explicit Inside(Tables& t) : tables(t) { ++tables.inside; }
        ~Inside() { --tables.inside; }
        Tables& tables;
    };
    static uint64_t NextSerial();
    ThreadHooks* AcquireThreadHooksLocked(DWORD threadId);
    void Wake(DWORD threadId);
    WindowThreadRequest* TakeRequest(DWORD threadId, uint64_t upTo);
    void MarkHeldBack(DWORD threadId, uint64_t upTo);
    // The caller of a held-back request wakes the target thread once the
    // event is gone: the pass that went by it spent the wake-up it came with.
    void WakeAfterHoldBack(WindowThreadRequest* request);
    // At unload: removes every hook and waits (within kUnloadBudgetMs) for
    // the hooked threads to leave their procedures.
    void UnhookAllForUnload();

    Tables* m_tables;
};

// The process's executor, built at load (see FileScopeOrder.h).
WindowThreadExecutor& TheWindowThreadExecutor();

// How long a caller waits for the target thread to take a request, counted
// from the call or from the last sight of the hold-back event, before it
// withdraws the request (ms).
extern DWORD g_windowThreadWaitSlice;

// 1 when the callback ran to its end on the thread of the window (or of its
// first ancestor in this process), else 0.
int ExecuteInWindowThread(HWND window, WindowThreadCallback callback, void* data);
// 1 when the callback ran to its end on thread threadId (directly when that is
// the calling thread), else 0.
int ExecuteInThread(DWORD threadId, WindowThreadCallback callback, void* data);
int ExecuteInWindowThread(HWND window, WindowThreadCallback2 callback, void* first, void* second);

struct TwoArgumentCall {
    WindowThreadCallback2 callback;
    void* first;
    void* second;
};
void CallWithTwoArguments(void* record);

// Runs the queued calls of the current thread (the message-retrieval hook).
LRESULT CALLBACK ThreadHookProc(int code, WPARAM wParam, LPARAM lParam);
// The sent-message hook: runs them only for a message another thread sent.
LRESULT CALLBACK SentMessageHookProc(int code, WPARAM wParam, LPARAM lParam);

void CreateThreadLockEvent(DWORD threadId);
void CloseThreadLockEvent(DWORD threadId);
// "OVTLE<process id>P<thread id>"
void FormatThreadLockEventName(DWORD threadId, WCHAR* buffer, size_t size);
bool ThreadLockEventExists(DWORD threadId);

HWND FindOwnProcessWindow(HWND window);
DWORD GetOwnProcessWindowThread(HWND window);

// CoWaitForMultipleHandles with flags 0: the signalled index, else WAIT_TIMEOUT.
DWORD WaitForHandlesComAware(DWORD count, HANDLE* handles, DWORD timeoutMs);
DWORD WaitForHandleComAware(HANDLE handle, DWORD timeoutMs);

}  // namespace Quellmar
