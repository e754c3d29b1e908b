// Events, mutexes and critical sections.
#include "kernel_text.h"

#include <winplat/handles.h>

#include <errhandlingapi.h>
#include <processthreadsapi.h>
#include <synchapi.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace winplat;

namespace {

class Event final : public WaitableObject {
public:
    Event(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
    bool IsSignaled(DWORD) const override { return signaled_; }
    bool Acquire(DWORD) override
    {
        if (!manual_) signaled_ = false;
        return false;
    }
    void Set(bool on)
    {
        std::lock_guard<std::mutex> g(DispatcherLock());
        signaled_ = on;
        if (on) WakeWaiters(this);
    }

private:
    const bool manual_;
    bool signaled_;
};

class Mutex;

// Mutexes a thread owns; those still owned when it ends become abandoned.
struct OwnedMutexes {
    std::vector<std::weak_ptr<Mutex>> list;
    ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class Mutex final : public WaitableObject, public std::enable_shared_from_this<Mutex> {
public:
    bool IsSignaled(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
    bool Acquire(DWORD tid) override
    {
        if (owner_ != tid) {
            owner_ = tid;
            t_owned.list.push_back(weak_from_this());
        }
        ++count_;
        bool was = abandoned_;
        abandoned_ = false;
        return was;
    }
    // False when the calling thread does not own it.
    bool Release(DWORD tid)
    {
        std::lock_guard<std::mutex> g(DispatcherLock());
        if (owner_ != tid || count_ == 0) return false;
        if (--count_ == 0) {
            owner_ = 0;
            ForgetOwner();
            WakeWaiters(this);
        }
        return true;
    }
    void Abandon(DWORD tid)  // dispatcher lock held
    {
        if (owner_ != tid) return;
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
        WakeWaiters(this);
    }

private:
    void ForgetOwner()
    {
        auto& l = t_owned.list;
        for (auto it = l.begin(); it != l.end(); ++it) {
            if (it->lock().get() == this) {
                l.erase(it);
                return;
            }
        }
    }
    DWORD owner_ = 0;
    ULONG count_ = 0;
    bool abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes()
{
    if (list.empty()) return;
    DWORD tid = GetCurrentThreadId();
    std::vector<std::shared_ptr<Mutex>> alive;  // released after the lock
    std::lock_guard<std::mutex> g(DispatcherLock());
    for (auto& w : list) {
        if (auto m = w.lock()) {
            m->Abandon(tid);
            alive.push_back(std::move(m));
        }
    }
}

std::u16string Utf16Name(LPCSTR name) { return winplat::text::Utf8ToUtf16(name); }

// Create-or-open shared by events and mutexes: a new unnamed object, or a new
// handle to the named one (ERROR_ALREADY_EXISTS), failing with
// ERROR_INVALID_HANDLE when the name belongs to another kind of object.
template <class T, class Make>
HANDLE CreateObject(LPCWSTR name, Make make, void (*onExisting)(T&) = nullptr)
{
    std::shared_ptr<KernelObject> object;
    bool existed = false;
    if (!name || !*name) {
        object = make();
    } else {
        object = CreateNamedObject(name, make, existed);
        if (!std::dynamic_pointer_cast<T>(object)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (existed && onExisting) onExisting(static_cast<T&>(*object));
    }
    HANDLE h = InsertHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

template <class T>
HANDLE OpenObject(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = FindNamedObject(name);
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return InsertHandle(std::move(object));
}

BOOL SetEventState(HANDLE h, bool on)
{
    auto e = ReferenceHandleAs<Event>(h);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->Set(on);
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- events

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    return CreateObject<Event>(lpName, [&] { return std::make_shared<Event>(bManualReset, bInitialState); });
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    if (!lpName) return CreateEventW(sa, bManualReset, bInitialState, nullptr);
    return CreateEventW(sa, bManualReset, bInitialState, Utf16Name(lpName).c_str());
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR lpName) { return OpenObject<Event>(lpName); }

HANDLE WINAPI OpenEventA(DWORD access, BOOL inherit, LPCSTR lpName)
{
    if (!lpName) return OpenEventW(access, inherit, nullptr);
    return OpenEventW(access, inherit, Utf16Name(lpName).c_str());
}

BOOL WINAPI SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }

BOOL WINAPI ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

// ---------------------------------------------------------------- mutexes

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    // Initial ownership is taken only by whoever creates the mutex; opening an
    // existing one by name takes nothing, as on Windows.
    return CreateObject<Mutex>(lpName, [&] {
        auto m = std::make_shared<Mutex>();
        if (bInitialOwner) {
            std::lock_guard<std::mutex> g(DispatcherLock());
            m->Acquire(GetCurrentThreadId());
        }
        return m;
    });
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL bInitialOwner, LPCSTR lpName)
{
    if (!lpName) return CreateMutexW(sa, bInitialOwner, nullptr);
    return CreateMutexW(sa, bInitialOwner, Utf16Name(lpName).c_str());
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    auto m = ReferenceHandleAs<Mutex>(hMutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!m->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- critical sections
// LockCount is a futex word: 0 free, 1 locked, 2 locked with sleepers. The
// owner's thread id sits in OwningThread so that re-entry is recognised.

namespace {
int Futex(LONG* word, int op, LONG value)
{
    return int(syscall(SYS_futex, reinterpret_cast<int*>(word), op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0));
}
HANDLE OwnerOf(LPCRITICAL_SECTION cs) { return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED); }
HANDLE Me() { return reinterpret_cast<HANDLE>(uintptr_t(GetCurrentThreadId())); }
void TakeOwnership(LPCRITICAL_SECTION cs, HANDLE me)
{
    __atomic_store_n(&cs->OwningThread, me, __ATOMIC_RELAXED);
    cs->RecursionCount = 1;
}
}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    std::memset(cs, 0, sizeof *cs);
}

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD dwSpinCount, DWORD)
{
    InitializeCriticalSection(cs);
    cs->SpinCount = dwSpinCount;
    return TRUE;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount)
{
    return InitializeCriticalSectionEx(cs, dwSpinCount, 0);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    HANDLE me = Me();
    if (OwnerOf(cs) == me) {
        ++cs->RecursionCount;
        return;
    }
    LONG c = 0;
    if (!__atomic_compare_exchange_n(&cs->LockCount, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
        for (ULONG_PTR spin = cs->SpinCount; spin > 0; --spin) {
            c = 0;
            if (__atomic_compare_exchange_n(&cs->LockCount, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
                TakeOwnership(cs, me);
                return;
            }
        }
        if (c != 2) c = __atomic_exchange_n(&cs->LockCount, 2, __ATOMIC_ACQUIRE);
        while (c != 0) {
            Futex(&cs->LockCount, FUTEX_WAIT, 2);
            c = __atomic_exchange_n(&cs->LockCount, 2, __ATOMIC_ACQUIRE);
        }
    }
    TakeOwnership(cs, me);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    HANDLE me = Me();
    if (OwnerOf(cs) == me) {
        ++cs->RecursionCount;
        return TRUE;
    }
    LONG c = 0;
    if (!__atomic_compare_exchange_n(&cs->LockCount, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return FALSE;
    TakeOwnership(cs, me);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    // Leaving a section the thread does not hold is a caller bug; ignoring it
    // beats corrupting the owner's state.
    if (OwnerOf(cs) != Me() || cs->RecursionCount <= 0) return;
    if (--cs->RecursionCount > 0) return;
    __atomic_store_n(&cs->OwningThread, HANDLE(nullptr), __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&cs->LockCount, 0, __ATOMIC_RELEASE) == 2) Futex(&cs->LockCount, FUTEX_WAKE, 1);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    std::memset(cs, 0, sizeof *cs);
}

// ---------------------------------------------------------------- waits on an address
// A futex on the aligned 32-bit word that holds the address: waits and wakes
// of one address meet there whatever its size, and a wake never reads the
// memory, so it may name an address whose owner has gone.

namespace {
int* WordOf(volatile void* address)
{
    return reinterpret_cast<int*>(reinterpret_cast<uintptr_t>(address) & ~uintptr_t(3));
}

// The value at address as another thread may be changing it.
template <class T>
bool Equal(volatile void* address, const void* expected)
{
    T compare;
    std::memcpy(&compare, expected, sizeof compare);
    return __atomic_load_n(static_cast<volatile T*>(address), __ATOMIC_ACQUIRE) == compare;
}
}  // namespace

BOOL WINAPI WaitOnAddress(volatile VOID* Address, PVOID CompareAddress, SIZE_T AddressSize, DWORD dwMilliseconds)
{
    if (!Address || !CompareAddress ||
        (AddressSize != 1 && AddressSize != 2 && AddressSize != 4 && AddressSize != 8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int* word = WordOf(Address);
    const int seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    const bool equal = AddressSize == 1   ? Equal<uint8_t>(Address, CompareAddress)
                       : AddressSize == 2 ? Equal<uint16_t>(Address, CompareAddress)
                       : AddressSize == 4 ? Equal<uint32_t>(Address, CompareAddress)
                                          : Equal<uint64_t>(Address, CompareAddress);
    if (!equal) return TRUE;
    timespec limit{};
    if (dwMilliseconds != INFINITE) {
        limit.tv_sec = time_t(dwMilliseconds / 1000);
        limit.tv_nsec = long(dwMilliseconds % 1000) * 1000000L;
    }
    const long r = syscall(SYS_futex, word, FUTEX_WAIT | FUTEX_PRIVATE_FLAG, seen,
                           dwMilliseconds == INFINITE ? nullptr : &limit, nullptr, 0);
    if (r == -1 && errno == ETIMEDOUT) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

// Addresses smaller than the word share its futex with their neighbours: a
// single wake might go to a neighbour's waiter and be lost to this one's, so
// every waiter of the word is woken (the others see their value unchanged
// and wait again, a spurious wake the contract allows).
void WINAPI WakeByAddressSingle(PVOID Address)
{
    WakeByAddressAll(Address);
}

void WINAPI WakeByAddressAll(PVOID Address)
{
    syscall(SYS_futex, WordOf(Address), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr, nullptr, 0);
}
