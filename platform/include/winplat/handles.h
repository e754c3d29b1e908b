// Kernel object table of the stand-in: HANDLE values name reference-counted
// objects; waitable objects share one dispatcher lock so that a wait for all of
// several objects sees and consumes their signals atomically.
//
// Internal to the stand-in and its tests; plug-ins use the Windows functions.
#pragma once

#include "../windef.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#define MAXIMUM_WAIT_OBJECTS 64

namespace winplat {

// Anything a HANDLE can name. An open handle holds one reference; internal
// users hold more through shared_ptr (a wait keeps its objects alive).
class WINPLAT_EXPORT KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject();

    // The name in the process-wide object namespace, empty when unnamed.
    const std::u16string& Name() const { return name_; }

private:
    friend class ObjectNamespace;
    std::u16string name_;
};

class WaitableObject;

// The lock under which every waitable object's signal state is read and changed.
WINPLAT_EXPORT std::mutex& DispatcherLock();
// Re-examines the blocked waits that include `object` after its signal state
// changed; call it while holding DispatcherLock().
WINPLAT_EXPORT void WakeWaiters(const WaitableObject* object);

// Base of everything WaitForSingleObject/WaitForMultipleObjects accept.
// Both hooks are called with DispatcherLock() held.
class WINPLAT_EXPORT WaitableObject : public KernelObject {
public:
    // Would a wait by thread `tid` be satisfied now?
    virtual bool IsSignaled(DWORD tid) const = 0;
    // A wait by `tid` was satisfied: consume the signal (auto-reset events,
    // mutex ownership). Returns true when the object was an abandoned mutex.
    virtual bool Acquire(DWORD tid) { (void)tid; return false; }
};

// ---------------------------------------------------------------- handles
// Returns a new handle to `object` (never NULL, INVALID_HANDLE_VALUE or a
// pseudo-handle); NULL only when `object` is null.
WINPLAT_EXPORT HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind an open handle, or null (pseudo-handles and closed or
// never-issued values included).
WINPLAT_EXPORT std::shared_ptr<KernelObject> ReferenceHandle(HANDLE h);
// Drops the handle's reference; false when `h` is not an open handle.
WINPLAT_EXPORT bool RemoveHandle(HANDLE h);

template <class T>
std::shared_ptr<T> ReferenceHandleAs(HANDLE h)
{
    return std::dynamic_pointer_cast<T>(ReferenceHandle(h));
}

// ---------------------------------------------------------------- names
// One namespace for all named kernel objects of the process. It holds no
// reference: a named object exists while any handle (or internal reference)
// to it does.
WINPLAT_EXPORT std::shared_ptr<KernelObject> FindNamedObject(std::u16string_view name);
// Returns the object of that name, creating it with `make` (under the
// namespace lock) when absent; `existed` tells which. Returns null when
// `make` returns null.
WINPLAT_EXPORT std::shared_ptr<KernelObject> CreateNamedObject(
    std::u16string_view name, const std::function<std::shared_ptr<KernelObject>()>& make, bool& existed);

// ---------------------------------------------------------------- waits
// The wait behind WaitForMultipleObjects: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0
// + i, WAIT_TIMEOUT, or WAIT_FAILED with the last error set. While it blocks,
// `idle` (when set) runs on the waiting thread, outside any lock, every
// `idleEveryMs` ms and whenever InterruptWait names this thread; the first
// run happens only after the objects were found unsignalled.
WINPLAT_EXPORT DWORD WaitHandles(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                                 const std::function<void()>& idle = {}, DWORD idleEveryMs = INFINITE);
// Makes thread `threadId` run its idle callback soon: at once when it is
// blocked in WaitHandles with one, else at the start of its next such wait.
WINPLAT_EXPORT void InterruptWait(DWORD threadId);

}  // namespace winplat
