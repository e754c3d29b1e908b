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
    std::thread worker;
};

// Never destroyed: the exit joins the worker, unless the exit runs on it.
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
        if (c.exiting) return;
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
        // The exit (OnExit) joins this thread, so a close in progress ends
        // first and none starts after it: a library closed while the exit
        // runs its handlers would leave one pointing into unmapped code.
        guard.unlock();
        winplat::module::LoaderClose(handle);
        guard.lock();
    }
}

// Joins the worker, so that no thread of ours is still starting or waiting
// while the exit runs the handlers after this one (a leak check that stops
// every thread faults on one that has not finished starting).
void OnExit()
{
    Closer& c = TheCloser();
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        c.exiting = true;
        c.pending.clear();
        c.wake.notify_all();
        if (c.worker.joinable() && c.worker.get_id() != std::this_thread::get_id())
            worker = std::move(c.worker);
    }
    if (worker.joinable()) worker.join();
}

}  // namespace

void winplat_DlcloseLater(void* handle, DWORD delayMs)
{
    if (!handle) return;
    Closer& c = TheCloser();
    std::lock_guard<std::mutex> guard(c.lock);
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    // The worker waits for the earliest close pending (or for one at all): it
    // is woken only when this one is due before that. Waking it for nothing
    // costs the releasing thread a system call, on every last release of a plug-in.
    bool sooner = true;
    for (const Pending& p : c.pending)
        if (p.due <= due) {
            sooner = false;
            break;
        }
    c.pending.push_back({handle, due});
    if (c.exiting) return;  // the reference goes with the process
    if (!c.running) {
        // Registered after the plug-ins' own exit handlers, so it runs before them.
        std::atexit(&OnExit);
        c.worker = std::thread(&Work);
        c.running = true;
    }
    if (sooner) c.wake.notify_all();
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
