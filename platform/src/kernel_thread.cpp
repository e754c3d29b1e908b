// Threads, thread and process ids, last error and the tick count.
#include <winplat/handles.h>
#include <winplat/testing.h>

#include "module_internal.h"

#include <errhandlingapi.h>
#include <processthreadsapi.h>
#include <algorithm>

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>

using namespace winplat;

namespace {

// Runs Windows-style threads on detached pthreads and keeps the ids, last error and tick count
// that go with them. CreateThread builds a Thread and passes it to ThreadMain in a StartBlock; the
// two meet at the thread's gate, where the id is published and a suspended start is held until
// ResumeThread. The routine's result, or ExitThread's code, travels through t_exitCode to Finish,
// which wakes waiters under the dispatcher lock. Last error and thread id are kept per thread,
// while the process id and tick offset are shared atomics.
thread_local DWORD t_lastError = 0;

class Thread final : public WaitableObject {
public:
    bool IsSignaled(DWORD) const override { return finished_; }

    // Sets the code, the flag and the wake-up under one hold of the dispatcher lock. ExitCode
    // takes the same lock, so it cannot see a finished thread with a stale code.
    void Finish(DWORD code)
    {
        std::lock_guard<std::mutex> g(DispatcherLock());
        exitCode_ = code;
        finished_ = true;
        WakeWaiters(this);
    }
    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> g(DispatcherLock());
        return finished_ ? exitCode_ : DWORD(STILL_ACTIVE);
    }

    std::atomic<DWORD> id{0};
    // Start gate: the new thread reports its id, then runs once resumed.
    std::mutex gate;
    // Serves two waiters: the creator waits for a nonzero id, the new thread for a zero
    // suspendCount. Both conditions change under gate, and notify_all is used because either side
    // may be the one waiting.
    std::condition_variable gateChanged;
    DWORD suspendCount = 0;

private:
    DWORD exitCode_ = STILL_ACTIVE;
    bool finished_ = false;
};

struct StartBlock {
    std::shared_ptr<Thread> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

// The thread object of a thread made by CreateThread, for ExitThread.
thread_local Thread* t_self = nullptr;
thread_local DWORD t_exitCode = 0;

void* ThreadMain(void* arg)
{
    std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(arg));
    // This reference keeps the Thread alive when its handle is closed early. It is declared before
    // finisher, so it is destroyed after it and Finish still has a valid object.
    std::shared_ptr<Thread> self = start->thread;
    t_self = self.get();
    {
        std::unique_lock<std::mutex> g(self->gate);
        self->id = GetCurrentThreadId();
        self->gateChanged.notify_all();
        self->gateChanged.wait(g, [&] { return self->suspendCount == 0; });
    }
    // Marks the thread ended on return and on ExitThread's unwinding alike.
    struct Finisher {
        Thread& t;
        ~Finisher()
        {
            winplat::module::RunThreadEndActions();  // FreeLibraryAndExitThread's module goes before the signal
            t.Finish(t_exitCode);
        }
    } finisher{*self};
    // When ExitThread unwinds out of the routine this assignment does not happen, so the code
    // ExitThread stored in t_exitCode is the one Finisher reports.
    t_exitCode = start->routine(start->parameter);
    return nullptr;
}

LONGLONG MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 5 s and 250,999,999 ns give 5250.
    return LONGLONG(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::atomic<LONGLONG> g_tickOffset{0};

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(intptr_t(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(intptr_t(-2));

}  // namespace

DWORD WINAPI GetLastError(void) { return t_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

// Both ids are system calls; they are asked for on every hop between
// threads, so each is taken once. A forked child takes them afresh.
namespace {
thread_local DWORD t_threadId = 0;
std::atomic<DWORD> g_processId{0};
void ForgetIdsInChild()
{
    // The child handler runs in the thread that called fork, so clearing this thread_local reaches
    // the right copy.
    t_threadId = 0;  // the forking thread's copy, the child's only thread
    g_processId.store(0, std::memory_order_relaxed);
}
const int g_forgetIdsRegistered = ::pthread_atfork(nullptr, nullptr, &ForgetIdsInChild);
}  // namespace

DWORD WINAPI GetCurrentThreadId(void)
{
    if (!t_threadId) t_threadId = DWORD(syscall(SYS_gettid));
    return t_threadId;
}

DWORD WINAPI GetCurrentProcessId(void)
{
    (void)g_forgetIdsRegistered;
    // Relaxed order is enough: threads racing through the first call each store the same id, and
    // no other data depends on it.
    DWORD pid = g_processId.load(std::memory_order_relaxed);
    if (!pid) {
        pid = DWORD(getpid());
        g_processId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

HANDLE WINAPI GetCurrentProcess(void) { return kCurrentProcess; }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;

    // Windows reserves at least 1 MB by default; a smaller request still
    // gets room for sanitizer and Qt frames.
    size_t stack = dwStackSize ? size_t(dwStackSize) : size_t(1) << 20;
    // With 4096-byte pages a request of 0 gives 1 MB, 4096 is raised to 262144, and 300000 is
    // rounded up to 74 pages, 303104 bytes.
    stack = std::max<size_t>(stack, 256 * 1024);
    long page = sysconf(_SC_PAGESIZE);
    stack = (stack + size_t(page) - 1) / size_t(page) * size_t(page);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, stack);
    auto* start = new StartBlock{thread, lpStartAddress, lpParameter};
    pthread_t pt;
    int rc = pthread_create(&pt, &attr, ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // ThreadMain owns the block once the thread exists; after a failed pthread_create nobody
        // else will free it.
        delete start;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> g(thread->gate);
        // Waiting for the id lets lpThreadId and GetThreadId give a real value even for a thread
        // created suspended, which has reported its id but not entered its routine.
        thread->gateChanged.wait(g, [&] { return thread->id != 0; });
    }
    if (lpThreadId) *lpThreadId = thread->id;
    return InsertHandle(thread);
}

DWORD WINAPI ResumeThread(HANDLE hThread)
{
    auto thread = ReferenceHandleAs<Thread>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    std::lock_guard<std::mutex> g(thread->gate);
    DWORD previous = thread->suspendCount;
    // The count stops at zero, so resuming a running thread returns 0 and changes nothing. A
    // thread created suspended returns 1 here and is let through the gate.
    if (previous > 0 && --thread->suspendCount == 0) thread->gateChanged.notify_all();
    return previous;
}

void WINAPI ExitThread(DWORD dwExitCode)
{
    t_exitCode = dwExitCode;
    // Unwinds the stack (destructors run) up to ThreadMain, which records the code.
    pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThread) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto thread = ReferenceHandleAs<Thread>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE hThread)
{
    if (hThread == kCurrentThread) return GetCurrentThreadId();
    auto thread = ReferenceHandleAs<Thread>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return thread->id;
}

// ---------------------------------------------------------------- tick count

ULONGLONG WINAPI GetTickCount64(void) { return ULONGLONG(MonotonicMs() + g_tickOffset.load()); }

// Keeps the low 32 bits, so the value wraps to 0 after 4294967296 ms, about 49.7 days.
DWORD WINAPI GetTickCount(void) { return DWORD(GetTickCount64()); }

void winplat_SetTickCountOffset(LONGLONG offsetMs) { g_tickOffset = offsetMs; }
