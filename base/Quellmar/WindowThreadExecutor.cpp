#include "Quellmar/WindowThreadExecutor.h"

#include "Quellmar/FileScopeOrder.h"

#include <objbase.h>

#include <algorithm>
#include <utility>
#include <cxxabi.h>

namespace Quellmar {

DWORD g_windowThreadWaitSlice = 3000;

namespace {

WindowThreadExecutor g_executor KVQT_FILE_SCOPE(WindowThreadExecutor);

// Waits without limit and does not give up: the target thread is using the
// request on our stack, so returning early would leave it a dangling pointer.
void WaitUntilSignalled(HANDLE handle)
{
    for (;;) {
        if (WaitForHandleComAware(handle, INFINITE) == 0)
            return;
        if (WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0)
            return;
        Sleep(1);
    }
}

}  // namespace

WindowThreadExecutor& TheWindowThreadExecutor() { return g_executor; }

void WindowThreadRequest::Run()
{
    result = 0;
    try {
        if (callback)
            callback(data);
        InterlockedExchange(&result, 1);
    } catch (abi::__forced_unwind&) {
        throw;  // thread cancellation must unwind
    } catch (...) {
        // Swallowed: the target thread goes on with what it was doing.
    }
}

WindowThreadExecutor::WindowThreadExecutor() : m_tables(new Tables) {}

// At unload a host thread may still be inside Execute (a host error, but
// real) or the GUI thread inside a hook pass: both use the tables.
WindowThreadExecutor::~WindowThreadExecutor()
{
    const DWORD start = GetTickCount();
    while (m_tables->inside.load() > 0 && DWORD(GetTickCount() - start) <= kUnloadBudgetMs)
        Sleep(1);
    RemoveAllHooks();
    if (m_tables->inside.load() > 0) {
        // Kept for the callers still inside: they withdraw or finish on their own.
        static auto* kept = new std::vector<Tables*>;
        kept->push_back(m_tables);
        return;
    }
    // Hold-back events made here would otherwise outlive the module and hold
    // back every later executor of the process.
    {
        ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->eventLock);
        for (auto& [tid, event] : m_tables->lockEvents) {
            (void)tid;
            CloseHandle(event);
        }
        m_tables->lockEvents.clear();
    }
    {
        ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->hookLock);
        for (auto& [tid, hooks] : m_tables->hooks) {
            (void)tid;
            delete hooks;
        }
        m_tables->hooks.clear();
    }
    delete m_tables;
    m_tables = nullptr;
}

// Hook records stay for their callers' release; only the hooks go.
void WindowThreadExecutor::RemoveAllHooks()
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->hookLock);
    for (auto& [tid, hooks] : m_tables->hooks) {
        (void)tid;
        if (hooks->getMessageHook)
            UnhookWindowsHookEx(std::exchange(hooks->getMessageHook, nullptr));
        if (hooks->callWndProcHook)
            UnhookWindowsHookEx(std::exchange(hooks->callWndProcHook, nullptr));
    }
}

bool WindowThreadExecutor::Execute(HWND window, WindowThreadCallback callback, void* data)
{
    if (!IsWindow(window))
        return false;
    return ExecuteOnThread(GetWindowThreadProcessId(window, nullptr), callback, data);
}

bool WindowThreadExecutor::ExecuteOnThread(DWORD threadId, WindowThreadCallback callback, void* data)
{
    if (threadId == 0)
        return false;
    if (threadId == GetCurrentThreadId()) {
        // An exception from the callback must not reach the host.
        try {
            if (callback)
                callback(data);
            return true;
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            return false;
        }
    }

    if (!m_tables)
        return false;  // destroyed: the module is going
    Inside inside(*m_tables);
    AcquireThreadHooks(threadId);
    WindowThreadRequest request;
    request.callback = callback;
    request.data = data;
    request.result = 0;
    request.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    request.started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    request.threadId = threadId;
    if (!request.done || !request.started) {
        // Without both events the hand-over cannot be followed: do not queue.
        if (request.done)
            CloseHandle(request.done);
        if (request.started)
            CloseHandle(request.started);
        ReleaseThreadHooks(threadId);
        return false;
    }

    QueueRequest(&request);
    PostThreadMessageW(threadId, WM_NULL, 0, 0);

    // Done implies started: waiting for done first spares a second wake-up on
    // every call; started tells, after a slice, a taken request from a queued one.
    for (;;) {
        if (WaitForHandleComAware(request.done, g_windowThreadWaitSlice) == 0)
            break;
        if (WaitForSingleObject(request.started, 0) == WAIT_OBJECT_0) {
            WaitUntilSignalled(request.done);
            break;
        }
        if (ThreadLockEventExists(threadId))
            continue;
        if (WithdrawRequest(&request))
            break;  // never runs
        // Taken between the time-out and the withdrawal: see it through.
        WaitUntilSignalled(request.started);
        WaitUntilSignalled(request.done);
        break;
    }

    CloseHandle(request.done);
    CloseHandle(request.started);
    ReleaseThreadHooks(threadId);
    return InterlockedCompareExchange(&request.result, 0, 0) == 1;
}

bool WindowThreadExecutor::AcquireThreadHooks(DWORD threadId)
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->hookLock);
    auto it = m_tables->hooks.find(threadId);
    if (it != m_tables->hooks.end()) {
        ++it->second->useCount;
        return true;
    }
    auto* hooks = new ThreadHooks;
    hooks->useCount = 1;
    hooks->getMessageHook = SetWindowsHookExW(WH_GETMESSAGE, &ThreadHookProc, nullptr, threadId);
    hooks->callWndProcHook = SetWindowsHookExW(WH_CALLWNDPROC, &SentMessageHookProc, nullptr, threadId);
    m_tables->hooks[threadId] = hooks;
    return true;
}

void WindowThreadExecutor::ReleaseThreadHooks(DWORD threadId)
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->hookLock);
    auto it = m_tables->hooks.find(threadId);
    if (it == m_tables->hooks.end())
        return;
    ThreadHooks* hooks = it->second;
    if (--hooks->useCount > 0)
        return;
    m_tables->hooks.erase(it);
    if (hooks->getMessageHook)
        UnhookWindowsHookEx(hooks->getMessageHook);
    if (hooks->callWndProcHook)
        UnhookWindowsHookEx(hooks->callWndProcHook);
    delete hooks;
}

void WindowThreadExecutor::QueueRequest(WindowThreadRequest* request)
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->queueLock);
    m_tables->queue.push_back(request);
}

bool WindowThreadExecutor::WithdrawRequest(WindowThreadRequest* request)
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->queueLock);
    auto it = std::find(m_tables->queue.begin(), m_tables->queue.end(), request);
    if (it == m_tables->queue.end())
        return false;
    m_tables->queue.erase(it);
    return true;
}

void WindowThreadExecutor::RunPendingRequests(DWORD threadId)
{
    if (!m_tables)
        return;
    Inside inside(*m_tables);
    if (ThreadLockEventExists(threadId))
        return;
    // Only what was queued when the pass began: host threads that queue again
    // at once would otherwise keep the thread here and starve its own events.
    // A later request posted its own message, which brings the next pass.
    size_t left = 0;
    {
        ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->queueLock);
        left = m_tables->queue.size();
    }
    for (; left > 0; --left) {
        WindowThreadRequest* request = nullptr;
        {
            ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->queueLock);
            auto it = std::find_if(m_tables->queue.begin(), m_tables->queue.end(),
                                   [threadId](const WindowThreadRequest* r) { return r->threadId == threadId; });
            if (it == m_tables->queue.end())
                return;
            request = *it;
            m_tables->queue.erase(it);
        }
        SetEvent(request->started);
        request->Run();
        // The caller may return as soon as this is set: touch nothing after it.
        SetEvent(request->done);
    }
}

void WindowThreadExecutor::CreateThreadLockEvent(DWORD threadId)
{
    WCHAR name[32];
    FormatThreadLockEventName(threadId, name, 32);
    if (HANDLE existing = OpenEventW(EVENT_ALL_ACCESS, FALSE, name)) {
        CloseHandle(existing);
        return;
    }
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->eventLock);
    if (m_tables->lockEvents.count(threadId))
        return;
    if (HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name))
        m_tables->lockEvents[threadId] = event;
}

void WindowThreadExecutor::CloseThreadLockEvent(DWORD threadId)
{
    ATL::CComCritSecLock<ATL::CComAutoCriticalSection> lock(m_tables->eventLock);
    auto it = m_tables->lockEvents.find(threadId);
    if (it == m_tables->lockEvents.end())
        return;
    CloseHandle(it->second);
    m_tables->lockEvents.erase(it);
}

int ExecuteInThread(DWORD threadId, WindowThreadCallback callback, void* data)
{
    return g_executor.ExecuteOnThread(threadId, callback, data) ? 1 : 0;
}

int ExecuteInWindowThread(HWND window, WindowThreadCallback callback, void* data)
{
    for (HWND w = window; w; w = GetParent(w)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(w, &processId);
        if (processId == GetCurrentProcessId())
            return g_executor.Execute(w, callback, data) ? 1 : 0;
    }
    return 0;
}

void CallWithTwoArguments(void* record)
{
    auto* call = static_cast<TwoArgumentCall*>(record);
    if (call->callback)
        call->callback(call->first, call->second);
}

int ExecuteInWindowThread(HWND window, WindowThreadCallback2 callback, void* first, void* second)
{
    TwoArgumentCall call{callback, first, second};
    return g_executor.Execute(window, &CallWithTwoArguments, &call) ? 1 : 0;
}

LRESULT CALLBACK ThreadHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    g_executor.RunPendingRequests(GetCurrentThreadId());
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A message the thread sends itself arrives in the middle of its own work
// (showing, closing, activating a window): a queued call that deletes a window
// there leaves the code that sent it holding a freed one. Such calls wait for
// the thread's next message retrieval, which their own WM_NULL brings.
LRESULT CALLBACK SentMessageHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam != 0)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    return ThreadHookProc(code, wParam, lParam);
}

void CreateThreadLockEvent(DWORD threadId) { g_executor.CreateThreadLockEvent(threadId); }

void CloseThreadLockEvent(DWORD threadId) { g_executor.CloseThreadLockEvent(threadId); }

void FormatThreadLockEventName(DWORD threadId, WCHAR* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    // Formatted by hand: every hook pass asks, and must not allocate.
    char text[32];
    char* end = text;
    auto append = [&end](const char* s) {
        while (*s)
            *end++ = *s++;
    };
    auto appendNumber = [&end](DWORD value) {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (count)
            *end++ = digits[--count];
    };
    append("OVTLE");
    appendNumber(GetCurrentProcessId());
    append("P");
    appendNumber(threadId);
    const size_t n = std::min(size_t(end - text), size - 1);
    for (size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<WCHAR>(text[i]);
    buffer[n] = 0;
}

bool ThreadLockEventExists(DWORD threadId)
{
    WCHAR name[32];
    FormatThreadLockEventName(threadId, name, 32);
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name);
    if (!event)
        return false;
    CloseHandle(event);
    return true;
}

HWND FindOwnProcessWindow(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(w, &processId);
        if (processId == GetCurrentProcessId())
            return w;
    }
    return nullptr;
}

DWORD GetOwnProcessWindowThread(HWND window)
{
    HWND own = FindOwnProcessWindow(window);
    return own ? GetWindowThreadProcessId(own, nullptr) : 0;
}

DWORD WaitForHandlesComAware(DWORD count, HANDLE* handles, DWORD timeoutMs)
{
    DWORD index = 0;
    if (CoWaitForMultipleHandles(0, timeoutMs, count, handles, &index) == S_OK)
        return index;
    return WAIT_TIMEOUT;
}

DWORD WaitForHandleComAware(HANDLE handle, DWORD timeoutMs) { return WaitForHandlesComAware(1, &handle, timeoutMs); }

}  // namespace Quellmar
