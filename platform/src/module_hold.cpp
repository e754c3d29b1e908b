// The deferred library closes behind winplat/module_hold.h: one worker thread
// that gives each handed-over reference back when its time has come.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "module_internal.h"
#include "winplat/module_hold.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    void* handle;
    Clock::time_point due;
};

struct Closer {
    std::mutex lock;
    std::condition_variable wake;
    std::list<Pending> pending;
    bool running = false;
    bool exiting = false;  // the process's exit has begun: nothing is closed any more
    bool closing = false;  // a close is running, outside the lock
};

// Never destroyed: the worker may wait on it until the process ends.
Closer& TheCloser()
{
    static Closer* closer = new Closer;
    return *closer;
}

void Work()
{
    Closer& c = TheCloser();
    std::unique_lock<std::mutex> guard(c.lock);
    for (;;) {
        if (c.pending.empty()) {
            c.wake.wait(guard);
            continue;
        }
        auto next = c.pending.begin();
        for (auto it = c.pending.begin(); it != c.pending.end(); ++it)
            if (it->due < next->due) next = it;
        const Clock::time_point due = next->due;  // the entry may go while this waits
        if (Clock::now() < due) {
            c.wake.wait_until(guard, due);
            continue;
        }
        void* handle = next->handle;
        c.pending.erase(next);
        // The exit (OnExit) waits for a close in progress and none starts
        // after it: a library closed while the exit runs its handlers would
        // leave one pointing into unmapped code.
        if (c.exiting) continue;
        c.closing = true;
        guard.unlock();
        winplat::module::LoaderClose(handle);
        guard.lock();
        c.closing = false;
        c.wake.notify_all();
    }
}

void OnExit()
{
    Closer& c = TheCloser();
    std::unique_lock<std::mutex> guard(c.lock);
    c.exiting = true;
    c.pending.clear();
    c.wake.wait(guard, [&c] { return !c.closing; });
}

}  // namespace

void winplat_DlcloseLater(void* handle, DWORD delayMs)
{
    if (!handle) return;
    Closer& c = TheCloser();
    std::lock_guard<std::mutex> guard(c.lock);
    c.pending.push_back({handle, Clock::now() + std::chrono::milliseconds(delayMs)});
    if (c.exiting) return;  // the reference goes with the process
    if (!c.running) {
        // Registered after the plug-ins' own exit handlers, so it runs before them.
        std::atexit(&OnExit);
        std::thread(&Work).detach();
        c.running = true;
    }
    c.wake.notify_all();
}

BOOL winplat_ReclaimDlclose(void* handle)
{
    Closer& c = TheCloser();
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto it = c.pending.begin(); it != c.pending.end(); ++it) {
        if (it->handle == handle) {
            c.pending.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
