// Handle table, object namespace and the dispatcher behind every wait.
#include <winplat/handles.h>

#include <errhandlingapi.h>
#include <processthreadsapi.h>
#include <synchapi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace winplat {

namespace {
// Process-lifetime singletons: exit-time destructors of plug-ins still close
// handles after this library's own statics would have been destroyed.
struct HandleTable {
    // Guards both the map and the counter. Object destructors should not run under it, since they
    // may take other locks.
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Only ever grows, so a closed handle's value isn't given to a later object and stale handles
    // fail the lookup.
    uintptr_t next = 0x1000;  // multiples of 4, as Windows hands them out
};
HandleTable& Handles()
{
    static auto* table = new HandleTable;
    return *table;
}

// One blocked wait: woken only by a change of one of its objects or by an
// interruption of its thread, never by unrelated signals.
struct Waiter {
    std::condition_variable changed;
    // Points to the vector in the waiting call's own frame, so it is valid only while the waiter
    // is registered.
    const std::vector<std::shared_ptr<WaitableObject>>* objects;
    DWORD tid;
};

// The lock covers both containers as well as the signal tests and acquisitions made by waits, so
// checking an object and taking it is one step for all threads.
struct Dispatcher {
    std::mutex lock;
    std::vector<Waiter*> waiters;           // every wait in progress
    // A mark stays until that thread runs a wait with an idle callback, so an interruption that
    // arrives early isn't lost.
    std::unordered_set<DWORD> interrupted;  // threads whose idle callback is due
};
Dispatcher& TheDispatcher()
{
    static auto* d = new Dispatcher;
    return *d;
}

bool IsPseudoHandle(HANDLE h)
{
    auto v = reinterpret_cast<intptr_t>(h);
    return v < 0 && v >= -6;  // current process, thread and the token pseudo-handles
}
}  // namespace

class ObjectNamespace {
public:
    static ObjectNamespace& Get()
    {
        static auto* ns = new ObjectNamespace;
        return *ns;
    }
    std::mutex lock;
    // Weak references: a name finds an object but doesn't keep it alive.
    std::unordered_map<std::u16string, std::weak_ptr<KernelObject>> names;

    static void Name(KernelObject& object, std::u16string_view name) { object.name_ = std::u16string(name); }
};

KernelObject::~KernelObject()
{
    if (name_.empty()) return;
    auto& ns = ObjectNamespace::Get();
    std::lock_guard<std::mutex> g(ns.lock);
    auto it = ns.names.find(name_);
    // By the time this lock is taken, another thread may have created a new object under the same
    // name. Its entry is not expired and must stay, so only a dead entry is erased.
    if (it != ns.names.end() && it->second.expired()) ns.names.erase(it);
}

std::shared_ptr<KernelObject> FindNamedObject(std::u16string_view name)
{
    auto& ns = ObjectNamespace::Get();
    std::lock_guard<std::mutex> g(ns.lock);
    auto it = ns.names.find(std::u16string(name));
    // lock() gives null for an object whose last reference is gone but whose destructor has not
    // yet removed the entry.
    return it == ns.names.end() ? nullptr : it->second.lock();
}

// Lookup and creation happen under one lock, so two threads asking for the same name get the same
// object. make runs with that lock held and must not use the namespace itself, as the mutex is not
// recursive.
std::shared_ptr<KernelObject> CreateNamedObject(
    std::u16string_view name, const std::function<std::shared_ptr<KernelObject>()>& make, bool& existed)
{
    std::shared_ptr<KernelObject> result;  // released after the lock: its destructor takes it
    auto& ns = ObjectNamespace::Get();
    std::lock_guard<std::mutex> g(ns.lock);
    std::u16string key(name);
    auto it = ns.names.find(key);
    if (it != ns.names.end() && (result = it->second.lock())) {
        existed = true;
        return result;
    }
    existed = false;
    result = make();
    if (!result) return nullptr;
    ObjectNamespace::Name(*result, key);
    // Assignment also replaces an expired entry left by an object that is still being destroyed.
    ns.names[key] = result;
    return result;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    if (!object) return nullptr;
    auto& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t v = t.next;
    t.next += 4;
    t.objects.emplace(v, std::move(object));
    return reinterpret_cast<HANDLE>(v);
}

// Returns a reference of its own, so the object outlives a CloseHandle on another thread while the
// caller uses it.
std::shared_ptr<KernelObject> ReferenceHandle(HANDLE h)
{
    auto& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h)
{
    std::shared_ptr<KernelObject> dropped;  // destroyed outside the table lock
    auto& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) return false;
    dropped = std::move(it->second);
    t.objects.erase(it);
    return true;
}

std::mutex& DispatcherLock() { return TheDispatcher().lock; }

// Takes no lock itself: the caller must hold DispatcherLock(), as the list changes under it. Every
// wait that includes the object is woken and checks again for itself, so several may wake though
// only one can acquire.
void WakeWaiters(const WaitableObject* object)
{
    for (Waiter* w : TheDispatcher().waiters) {
        for (const auto& o : *w->objects) {
            if (o.get() == object) {
                w->changed.notify_one();
                break;
            }
        }
    }
}

// Takes the dispatcher lock, so it must not be called with that lock held. The mark is set before
// notifying, because the woken thread looks for it.
void InterruptWait(DWORD threadId)
{
    auto& d = TheDispatcher();
    std::lock_guard<std::mutex> g(d.lock);
    d.interrupted.insert(threadId);
    for (Waiter* w : d.waiters) {
        if (w->tid == threadId) w->changed.notify_one();
    }
}

DWORD WaitHandles(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                  const std::function<void()>& idle, DWORD idleEveryMs)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive for the whole wait, even if their handles are closed
    // meanwhile.
    std::vector<std::shared_ptr<WaitableObject>> objects(count);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = ReferenceHandleAs<WaitableObject>(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (waitAll) {
            for (DWORD j = 0; j < i; ++j) {
                // Objects are compared, not handle values, so two handles to one object are
                // refused as well. A wait for all would otherwise acquire it twice after a single
                // check.
                if (objects[j] == objects[i]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }

    using Clock = std::chrono::steady_clock;
    const DWORD tid = GetCurrentThreadId();
    const auto start = Clock::now();
    const bool forever = timeoutMs == INFINITE;
    const auto deadline = start + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    const bool periodic = idle && idleEveryMs != INFINITE;
    auto nextIdle = start + std::chrono::milliseconds(periodic ? idleEveryMs : 0);

    auto& d = TheDispatcher();
    // Held from registration through the checks until the condition variable releases it, so a
    // signal can't slip in between a check and the sleep.
    std::unique_lock<std::mutex> lk(d.lock);
    Waiter self{{}, &objects, tid};
    d.waiters.push_back(&self);
    // Declared after lk, so it runs while the mutex still exists and before it is released. Every
    // way out of the function thus removes the pointer to this frame's waiter.
    struct Unregister {
        Dispatcher& d;
        Waiter* w;
        std::unique_lock<std::mutex>& lk;
        ~Unregister()
        {
            if (!lk.owns_lock()) lk.lock();  // an exception from the idle callback
            auto it = std::find(d.waiters.begin(), d.waiters.end(), w);
            if (it != d.waiters.end()) d.waiters.erase(it);
        }
    } unregister{d, &self, lk};
    for (;;) {
        if (waitAll) {
            bool all = true;
            // All objects are tested before any is acquired, so an incomplete set leaves every
            // object untouched.
            for (auto& o : objects) all = all && o->IsSignaled(tid);
            if (all) {
                DWORD abandoned = WAIT_FAILED;
                for (DWORD i = 0; i < count; ++i) {
                    // Acquire stands first in the condition so that it runs for every object.
                    // WAIT_FAILED marks "none abandoned yet"; if objects 1 and 2 were abandoned,
                    // the result is WAIT_ABANDONED_0 + 1.
                    if (objects[i]->Acquire(tid) && abandoned == WAIT_FAILED) abandoned = i;
                }
                return abandoned == WAIT_FAILED ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + abandoned;
            }
        } else {
            // The lowest signaled index wins, and only that object is acquired.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignaled(tid)) {
                    return (objects[i]->Acquire(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
        }

        const auto now = Clock::now();
        // Checked after the objects, so a timeout of 0 is a poll that can still succeed.
        if (!forever && now >= deadline) return WAIT_TIMEOUT;
        // The idle callback runs unlocked because it may signal objects or wait itself. The loop
        // then starts over, since objects can have changed in the meantime.
        if (idle && (d.interrupted.erase(tid) > 0 || (periodic && now >= nextIdle))) {
            lk.unlock();
            idle();
            lk.lock();
            // Counted from the end of the callback, so a slow one doesn't make the next due at
            // once.
            if (periodic) nextIdle = Clock::now() + std::chrono::milliseconds(idleEveryMs);
            continue;
        }
        // Sleeps until the earliest moment that matters. A spurious wake-up is harmless, as the
        // loop tests everything again.
        if (forever && !periodic) {
            self.changed.wait(lk);
        } else if (forever) {
            self.changed.wait_until(lk, nextIdle);
        } else {
            self.changed.wait_until(lk, periodic ? std::min(deadline, nextIdle) : deadline);
        }
    }
}

}  // namespace winplat

using namespace winplat;

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitHandles(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    return WaitHandles(nCount, lpHandles, bWaitAll, dwMilliseconds);
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    // Pseudo-handles have no table entry, so closing one succeeds without doing anything.
    if (IsPseudoHandle(hObject)) return TRUE;
    if (!RemoveHandle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
