#include "Quellmar/WindowThreadExecutor.h"

#include "Quellmar/FileScopeOrder.h"

#include <objbase.h>
#include <winplat/hooks.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>
#include <cxxabi.h>
#include <sched.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

namespace Quellmar {

DWORD g_windowThreadWaitSlice = 3000;

namespace {

WindowThreadExecutor g_executor KVQT_FILE_SCOPE(WindowThreadExecutor);

using Lock = ATL::CComCritSecLock<ATL::CComAutoCriticalSection>;

// A thread that runs an event loop keeps it going while it waits, as a
// single-threaded apartment keeps its messages flowing: its wait goes through
// the COM-aware wait, on an event of the request's own.
bool WaitPumps()
{
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance();
}

// A short call ends within microseconds of the target thread waking, but
// waking a caller asleep on an idle processor costs tens of them, as much
// as the call itself: a caller watches for the end a little while before
// it sleeps. Only while the callers waiting leave a processor to the target
// thread, while they are not all busy, and while watching pays: on busy
// processors a caller that
// watches holds one the target thread may need, or is put aside mid-watch
// and learns of the end only when its turn comes again, later than a
// sleeper woken at the end would.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(50);
// A gap this long between two looks at the clock means the watcher was put aside.
constexpr auto kPutAside = std::chrono::microseconds(20);

class SpinAdvice {
public:
    // Whether a caller, one of `waiting`, should watch before it sleeps.
    bool Watch(size_t waiting)
    {
        // The processors this process may run on, not the machine's.
        static const size_t processors = [] {
            cpu_set_t set;
            return sched_getaffinity(0, sizeof set, &set) == 0 ? size_t(CPU_COUNT(&set)) : 1;
        }();
        if (waiting >= processors || Busy(processors))
            return false;
        if (__builtin_popcount(m_recent.load(std::memory_order_relaxed) & kWindow) >= kPaysWhen)
            return true;
        // Watching did not pay lately: one call in kProbeEvery watches all the
        // same, so that it is taken up again once the processors are free.
        return m_skipped.fetch_add(1, std::memory_order_relaxed) % kProbeEvery == 0;
    }
    // The outcome of a watch: paid when it saw the end without being put aside.
    void Learn(bool paid)
    {
        uint32_t recent = m_recent.load(std::memory_order_relaxed);
        while (!m_recent.compare_exchange_weak(recent, recent << 1 | (paid ? 1u : 0u), std::memory_order_relaxed))
        {
        }
    }

private:
    // Whether the machine's threads ready to run fill the processors, read
    // from the kernel's count at most every kBusyEveryMs.
    bool Busy(size_t processors)
    {
        const uint32_t now = uint32_t(GetTickCount());
        if (now - m_busyRead.load(std::memory_order_relaxed) >= kBusyEveryMs) {
            m_busyRead.store(now, std::memory_order_relaxed);
            m_busy.store(ReadyThreads() >= processors, std::memory_order_relaxed);
        }
        return m_busy.load(std::memory_order_relaxed);
    }
    // The fourth field of /proc/loadavg, "ready/all": 0 when it cannot be read.
    static size_t ReadyThreads()
    {
        const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        char text[128];
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0)
            return 0;
        text[n] = 0;
        const char* at = text;
        for (int field = 0; field < 3 && at; ++field)
            if ((at = std::strchr(at, ' ')))
                ++at;
        // The reader itself is one of them.
        return at ? size_t(std::strtoul(at, nullptr, 10)) - 1 : 0;
    }
    static constexpr uint32_t kBusyEveryMs = 20;
    std::atomic<uint32_t> m_busyRead{0};
    std::atomic<bool> m_busy{false};
    static constexpr uint32_t kWindow = 0xFFFF;  // the last 16 watches
    static constexpr int kPaysWhen = 8;          // at least half of them saw the end
    static constexpr uint32_t kProbeEvery = 16;
    std::atomic<uint32_t> m_recent{kWindow};
    std::atomic<uint32_t> m_skipped{0};
};

SpinAdvice g_spinAdvice;

bool MaySpin(size_t waiting) { return g_spinAdvice.Watch(waiting); }

bool SpinUntilDone(const WindowThreadRequest& request)
{
    auto last = std::chrono::steady_clock::now();
    const auto end = last + kSpinBeforeSleep;
    for (unsigned i = 1;; ++i) {
        if (request.state.load(std::memory_order_acquire) & WindowThreadRequest::Done) {
            g_spinAdvice.Learn(true);
            return true;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
        if (i % 64 == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end || now - last >= kPutAside) {
                g_spinAdvice.Learn(false);
                return false;
            }
            last = now;
        }
    }
}

// Waits up to timeoutMs (INFINITE: without limit) for the target thread to
// finish the request; true when it did. spin: see SpinUntilDone.
bool WaitDone(WindowThreadRequest& request, DWORD timeoutMs, bool spin = false)
{
    const DWORD start = GetTickCount();
    // The time left in ms; false once none is.
    auto left = [&](DWORD& ms) {
        if (timeoutMs == INFINITE) {
            ms = INFINITE;
            return true;
        }
        const DWORD spent = GetTickCount() - start;
        ms = spent < timeoutMs ? timeoutMs - spent : 0;
        return spent < timeoutMs;
    };
    DWORD ms = 0;
    if (request.wake) {
        for (;;) {
            if (request.state.load(std::memory_order_acquire) & WindowThreadRequest::Done)
                return true;
            if (!left(ms))
                return false;
            if (WaitForHandleComAware(request.wake, ms) == 0) {
                // Set just before Done is stored.
                while (!(request.state.load(std::memory_order_acquire) & WindowThreadRequest::Done))
                    std::this_thread::yield();
                return true;
            }
            if (left(ms))
                Sleep(1);  // the wait failed rather than timed out: do not spin on it
        }
    }
    if (spin && SpinUntilDone(request))
        return true;
    LONG seen = request.state.load(std::memory_order_acquire);
    while (!(seen & WindowThreadRequest::Done)) {
        if (!left(ms))
            return false;
        // Marked first, so that the target thread knows to wake it.
        if (!(seen & WindowThreadRequest::Sleeping) &&
            !request.state.compare_exchange_weak(seen, seen | WindowThreadRequest::Sleeping,
                                                 std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        seen |= WindowThreadRequest::Sleeping;
        WaitOnAddress(&request.state, &seen, sizeof seen, ms);
        seen = request.state.load(std::memory_order_acquire);
    }
    return true;
}

void InstallHooks(ThreadHooks& hooks, DWORD threadId)
{
    hooks.getMessageHook = SetWindowsHookExW(WH_GETMESSAGE, &ThreadHookProc, nullptr, threadId);
    hooks.callWndProcHook = SetWindowsHookExW(WH_CALLWNDPROC, &SentMessageHookProc, nullptr, threadId);
}

void RemoveHooks(ThreadHooks& hooks)
{
    if (hooks.getMessageHook)
        UnhookWindowsHookEx(std::exchange(hooks.getMessageHook, nullptr));
    if (hooks.callWndProcHook)
        UnhookWindowsHookEx(std::exchange(hooks.callWndProcHook, nullptr));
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

void WindowThreadRequest::Finish()
{
    if (HANDLE event = wake) {
        SetEvent(event);
        state.store(Taken | Done, std::memory_order_release);
        return;
    }
    // A wake names only the address: harmless if the caller, having seen
    // Done, has returned by then.
    void* address = &state;
    if (state.exchange(Taken | Done, std::memory_order_acq_rel) & Sleeping)
        WakeByAddressSingle(address);
}

WindowThreadExecutor::WindowThreadExecutor() : m_tables(new Tables) {}

// At unload a host thread may still be inside Execute (a host error, but
// real) or the GUI thread inside a hook pass: both use the tables.
WindowThreadExecutor::~WindowThreadExecutor()
{
    const DWORD start = GetTickCount();
    while (m_tables->inside.load() > 0 && DWORD(GetTickCount() - start) <= kUnloadBudgetMs)
        Sleep(1);
    UnhookAllForUnload();
    if (m_tables->inside.load() > 0) {
        // Kept for the callers still inside: they withdraw or finish on their own.
        static auto* kept = new std::vector<Tables*>;
        kept->push_back(m_tables);
        return;
    }
    // Hold-back events made here would otherwise outlive the module and hold
    // back every later executor of the process.
    {
        Lock lock(m_tables->eventLock);
        for (auto& [tid, event] : m_tables->lockEvents) {
            (void)tid;
            CloseHandle(event);
        }
        m_tables->lockEvents.clear();
    }
    {
        Lock lock(m_tables->hookLock);
        for (auto& [tid, hooks] : m_tables->hooks) {
            (void)tid;
            delete hooks;
        }
        m_tables->hooks.clear();
    }
    delete m_tables;
    m_tables = nullptr;
}

// Hook records stay for their callers' release; only the hooks go. A hook
// pass leaves the tables (inside) before its procedure returns, and returns
// through the rest of the chain, which it calls: the code goes only once the
// hooked threads have returned from it. Waited for outside the hook lock,
// which the procedures take.
void WindowThreadExecutor::UnhookAllForUnload()
{
    std::vector<HHOOK> removed;
    {
        Lock lock(m_tables->hookLock);
        for (auto& [tid, hooks] : m_tables->hooks) {
            (void)tid;
            for (HHOOK* hook : {&hooks->getMessageHook, &hooks->callWndProcHook})
                if (HHOOK h = std::exchange(*hook, nullptr))
                    removed.push_back(h);
        }
    }
    const DWORD start = GetTickCount();
    for (HHOOK h : removed) {
        const DWORD spent = GetTickCount() - start;
        winplat_UnhookWindowsHookExAndWait(h, spent < kUnloadBudgetMs ? kUnloadBudgetMs - spent : 0);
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
    ThreadHooks* const hooks = AcquireThreadHooks(threadId);
    WindowThreadRequest request;
    request.callback = callback;
    request.data = data;
    request.threadId = threadId;
    if (WaitPumps() && !(request.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
        // Without it the hand-over cannot be followed: do not queue.
        ReleaseThreadHooks(hooks);
        return false;
    }

    if (QueueRequest(&request))
        Wake(threadId);

    // One wait for the end of the call; after a slice, the state tells a
    // taken request from one still queued.
    const bool spin = MaySpin(m_tables->waiting.fetch_add(1, std::memory_order_relaxed) + 1);
    // Waited for in short steps, so that a call held back runs as soon as
    // the hold-back event is gone and the thread is free. A call is withdrawn
    // only after a whole slice in which the thread did not take it and the
    // event was not seen: a thread still busy when the event goes gets that
    // slice from then on, however early or late in a slice it went.
    const auto slice = std::chrono::milliseconds(g_windowThreadWaitSlice);
    auto quietSince = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        if (WaitDone(request, kHoldBackPollMs, spin && first))
            break;
        const LONG state = request.state.load(std::memory_order_acquire);
        if (state & WindowThreadRequest::Taken) {
            WaitDone(request, INFINITE);
            break;
        }
        if (ThreadLockEventExists(threadId)) {
            quietSince = std::chrono::steady_clock::now();
            continue;
        }
        if (state & WindowThreadRequest::HeldBack) {
            WakeAfterHoldBack(&request);  // a pass spent its wake-up: the slice counts from this one
            quietSince = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() - quietSince < slice)
            continue;
        if (WithdrawRequest(&request))
            break;  // never runs
        // Taken between the time-out and the withdrawal: see it through.
        WaitDone(request, INFINITE);
        break;
    }
    m_tables->waiting.fetch_sub(1, std::memory_order_relaxed);

    if (request.wake)
        CloseHandle(request.wake);
    ReleaseThreadHooks(hooks);
    return InterlockedCompareExchange(&request.result, 0, 0) == 1;
}

uint64_t WindowThreadExecutor::NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Callers in a row for one thread count themselves in on its record without
// the hook lock, which concurrent callers would otherwise take twice per call.
ThreadHooks* WindowThreadExecutor::AcquireThreadHooks(DWORD threadId)
{
    // The record of the thread this caller asked last.
    struct Cached {
        uint64_t serial = 0;
        DWORD threadId = 0;
        ThreadHooks* hooks = nullptr;
    };
    static thread_local Cached cached;
    if (cached.hooks && cached.serial == m_tables->serial && cached.threadId == threadId) {
        ThreadHooks* hooks = cached.hooks;
        LONG n = hooks->useCount.load(std::memory_order_acquire);
        // Idle hooks are taken while they linger; older ones need the lock (see below).
        while (n > 0 || (n == 0 && DWORD(GetTickCount() - hooks->lastUse.load(std::memory_order_relaxed)) <=
                                       kHookLingerMs)) {
            if (hooks->useCount.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                return hooks;
        }
    }
    ThreadHooks* hooks = nullptr;
    {
        Lock lock(m_tables->hookLock);
        hooks = AcquireThreadHooksLocked(threadId);
    }
    cached = Cached{m_tables->serial, threadId, hooks};
    return hooks;
}

ThreadHooks* WindowThreadExecutor::AcquireThreadHooksLocked(DWORD threadId)
{
    ThreadHooks*& slot = m_tables->hooks[threadId];
    if (!slot)
        slot = new ThreadHooks;
    ThreadHooks* hooks = slot;
    LONG n = hooks->useCount.load(std::memory_order_acquire);
    for (;;) {
        if (n == ThreadHooks::kRemoved) {
            InstallHooks(*hooks, threadId);
            hooks->useCount.store(1, std::memory_order_release);
            return hooks;
        }
        // Hooks left from calls long ago may belong to a thread that has
        // ended since, its id now another's: they are made anew.
        if (n == 0 && DWORD(GetTickCount() - hooks->lastUse.load(std::memory_order_relaxed)) > kHookLingerMs) {
            if (!hooks->useCount.compare_exchange_weak(n, ThreadHooks::kRemoved, std::memory_order_acq_rel,
                                                       std::memory_order_acquire))
                continue;
            RemoveHooks(*hooks);
            InstallHooks(*hooks, threadId);
            hooks->useCount.store(1, std::memory_order_release);
            return hooks;
        }
        if (hooks->useCount.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return hooks;
    }
}

// The hooks stay for the next call; the thread removes them itself once
// they have been idle for kHookLingerMs (RemoveIdleHooks).
void WindowThreadExecutor::ReleaseThreadHooks(ThreadHooks* hooks)
{
    if (!hooks)
        return;
    const DWORD now = GetTickCount();
    hooks->lastUse.store(now, std::memory_order_relaxed);
    m_tables->lastRelease.store(now, std::memory_order_relaxed);
    hooks->useCount.fetch_sub(1, std::memory_order_release);  // after the tick, for RemoveIdleHooks
}

void WindowThreadExecutor::RemoveIdleHooks(DWORD threadId)
{
    if (!m_tables)
        return;
    Inside inside(*m_tables);
    const DWORD now = GetTickCount();
    if (DWORD(now - m_tables->lastRelease.load(std::memory_order_relaxed)) <= kHookLingerMs)
        return;  // some call needed hooks a moment ago
    Lock lock(m_tables->hookLock);
    auto it = m_tables->hooks.find(threadId);
    if (it == m_tables->hooks.end())
        return;
    ThreadHooks* hooks = it->second;
    if (hooks->useCount.load(std::memory_order_acquire) != 0 ||
        DWORD(now - hooks->lastUse.load(std::memory_order_relaxed)) <= kHookLingerMs)
        return;
    // A caller that counts itself in first keeps them.
    LONG idle = 0;
    if (!hooks->useCount.compare_exchange_strong(idle, ThreadHooks::kRemoved, std::memory_order_acq_rel))
        return;
    RemoveHooks(*hooks);
}

bool WindowThreadExecutor::QueueRequest(WindowThreadRequest* request)
{
    Lock lock(m_tables->queueLock);
    ThreadQueue& queue = m_tables->queues[request->threadId];
    request->state.store(0, std::memory_order_relaxed);
    request->sequence = ++m_tables->lastSequence;
    request->next = nullptr;
    request->previous = queue.last;
    (queue.last ? queue.last->next : queue.first) = request;
    queue.last = request;
    m_tables->queued.fetch_add(1, std::memory_order_release);
    return !std::exchange(queue.wakePosted, true);
}

void WindowThreadExecutor::Wake(DWORD threadId)
{
    if (PostThreadMessageW(threadId, WM_NULL, 0, 0))
        return;
    // No wake-up is on its way after all: the next caller posts its own.
    Lock lock(m_tables->queueLock);
    auto it = m_tables->queues.find(threadId);
    if (it != m_tables->queues.end())
        it->second.wakePosted = false;
}

bool WindowThreadExecutor::WithdrawRequest(WindowThreadRequest* request)
{
    Lock lock(m_tables->queueLock);
    if (request->state.load(std::memory_order_relaxed) & WindowThreadRequest::Taken)
        return false;
    auto it = m_tables->queues.find(request->threadId);
    if (it == m_tables->queues.end())
        return false;
    ThreadQueue& queue = it->second;
    (request->previous ? request->previous->next : queue.first) = request->next;
    (request->next ? request->next->previous : queue.last) = request->previous;
    m_tables->queued.fetch_sub(1, std::memory_order_relaxed);
    // The thread took nothing for a whole slice: the wake-up posted for it
    // may never come, so the next caller posts its own.
    queue.wakePosted = false;
    return true;
}

WindowThreadRequest* WindowThreadExecutor::TakeRequest(DWORD threadId, uint64_t upTo)
{
    Lock lock(m_tables->queueLock);
    auto it = m_tables->queues.find(threadId);
    if (it == m_tables->queues.end())
        return nullptr;
    ThreadQueue& queue = it->second;
    WindowThreadRequest* request = queue.first;
    if (!request || request->sequence > upTo)
        return nullptr;
    queue.first = request->next;
    (queue.first ? queue.first->previous : queue.last) = nullptr;
    m_tables->queued.fetch_sub(1, std::memory_order_relaxed);
    request->state.fetch_or(WindowThreadRequest::Taken, std::memory_order_acq_rel);
    return request;
}

void WindowThreadExecutor::MarkHeldBack(DWORD threadId, uint64_t upTo)
{
    Lock lock(m_tables->queueLock);
    auto it = m_tables->queues.find(threadId);
    if (it == m_tables->queues.end())
        return;
    for (WindowThreadRequest* r = it->second.first; r && r->sequence <= upTo; r = r->next)
        r->state.fetch_or(WindowThreadRequest::HeldBack, std::memory_order_acq_rel);
}

void WindowThreadExecutor::WakeAfterHoldBack(WindowThreadRequest* request)
{
    bool post = false;
    {
        Lock lock(m_tables->queueLock);
        if (request->state.load(std::memory_order_relaxed) & WindowThreadRequest::Taken)
            return;
        request->state.fetch_and(~LONG(WindowThreadRequest::HeldBack), std::memory_order_acq_rel);
        auto it = m_tables->queues.find(request->threadId);
        if (it != m_tables->queues.end())
            post = !std::exchange(it->second.wakePosted, true);
    }
    if (post)
        Wake(request->threadId);
}

void WindowThreadExecutor::RunPendingRequests(DWORD threadId)
{
    if (!m_tables)
        return;
    Inside inside(*m_tables);
    // A wake-up for a queued request is posted after it was counted here.
    if (m_tables->queued.load(std::memory_order_acquire) == 0)
        return;
    // Only what is queued when the pass begins: host threads that queue again
    // at once would otherwise keep the thread here and starve its own events.
    // A later request posts a wake-up of its own, which brings the next pass.
    uint64_t upTo = 0;
    {
        Lock lock(m_tables->queueLock);
        auto it = m_tables->queues.find(threadId);
        if (it == m_tables->queues.end() || !it->second.first)
            return;
        it->second.wakePosted = false;
        upTo = m_tables->lastSequence;
    }
    if (ThreadLockEventExists(threadId)) {
        MarkHeldBack(threadId, upTo);
        return;
    }
    while (WindowThreadRequest* request = TakeRequest(threadId, upTo)) {
        request->Run();
        request->Finish();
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
    Lock lock(m_tables->eventLock);
    if (m_tables->lockEvents.count(threadId))
        return;
    if (HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name))
        m_tables->lockEvents[threadId] = event;
}

void WindowThreadExecutor::CloseThreadLockEvent(DWORD threadId)
{
    Lock lock(m_tables->eventLock);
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
    const DWORD threadId = GetCurrentThreadId();
    g_executor.RunPendingRequests(threadId);
    g_executor.RemoveIdleHooks(threadId);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A message the thread sends itself arrives in the middle of its own work
// (showing, closing, activating a window): a queued call that deletes a window
// there leaves the code that sent it holding a freed one. Such calls wait for
// the thread's next message retrieval, which their own WM_NULL brings.
LRESULT CALLBACK SentMessageHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam != 0) {
        g_executor.RemoveIdleHooks(GetCurrentThreadId());
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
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
