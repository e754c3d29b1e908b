// Runs a callback synchronously on the thread that owns a window.
#pragma once

#include <windows.h>
#include <atlbase.h>

#include <atomic>
#include <map>
#include <unordered_map>
#include <vector>

namespace Quellmar {

typedef void (*WindowThreadCallback)(void* data);
typedef void (*WindowThreadCallback2)(void* first, void* second);

// One cross-thread call; lives on the calling thread's stack.
struct WindowThreadRequest {
    WindowThreadCallback callback = nullptr;
    void* data = nullptr;
    volatile LONG result = 0;  // 1 once the callback returned normally
    HANDLE done = nullptr;     // manual reset; set after the callback
    HANDLE started = nullptr;  // manual reset; set when the target thread takes it
    DWORD threadId = 0;

    void Run();
};

struct ThreadHooks {
    HHOOK getMessageHook = nullptr;
    HHOOK callWndProcHook = nullptr;
    LONG useCount = 0;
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

    bool AcquireThreadHooks(DWORD threadId);
    void ReleaseThreadHooks(DWORD threadId);
    void QueueRequest(WindowThreadRequest* request);
    bool WithdrawRequest(WindowThreadRequest* request);
    void RunPendingRequests(DWORD threadId);

    // Hold-back events made by this process itself; nothing in the system calls these.
    void CreateThreadLockEvent(DWORD threadId);
    void CloseThreadLockEvent(DWORD threadId);

    static constexpr DWORD kUnloadBudgetMs = 1000;

private:
    struct Tables {
        ATL::CComAutoCriticalSection hookLock;
        std::unordered_map<DWORD, ThreadHooks*> hooks;
        ATL::CComAutoCriticalSection queueLock;
        std::vector<WindowThreadRequest*> queue;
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
    void RemoveAllHooks();

    Tables* m_tables;
};

// The process's executor, built at load (see FileScopeOrder.h).
WindowThreadExecutor& TheWindowThreadExecutor();

// How long a caller waits for the target thread to take a request before it
// looks for the hold-back event again (ms).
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
