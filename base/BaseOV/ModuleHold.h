// Keeps a plug-in mapped while the host holds objects of it, and lets its
// detach wait for calls still running in it. Each plug-in compiles this code
// in and so has its own holds and its own count of calls.
#pragma once

#include <windows.h>
#include <atlbase.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace BaseOV {

// While holds are above zero (and the plug-in is between attach and detach)
// the plug-in keeps a library reference to itself, so a host that unloads it
// early leaves its objects working. The last hold's reference is given back a
// moment later by the stand-in library, from a thread that is not running
// the plug-in's code.
void AddModuleHold();
void ReleaseModuleHold();
// Called by the entry function: true at the end of the attach, false at the
// start of the detach.
void SetModuleHoldActive(bool active);

// The lock count of a module object together with the number of its objects
// that hold the plug-in (the live objects less the plug-in's own), in one
// word: an object made or released while others hold the plug-in is one
// atomic step, and the plug-in's single hold is taken and given back only
// where the holders cross zero, under a lock that keeps crossings in order.
class CHeldLockCount
{
public:
    LONG Locks() const noexcept { return LocksOf(m_counts.load(std::memory_order_seq_cst)); }
    // Adds locks and holders (as many of each, or none); the new lock count.
    LONG Step(LONG locks, LONG holders) noexcept
    {
        uint64_t w = m_counts.load(std::memory_order_relaxed);
        while (HoldersOf(w) > 0 && HoldersOf(w) + holders > 0)
            if (m_counts.compare_exchange_weak(w, Word(LocksOf(w) + locks, HoldersOf(w) + holders),
                                               std::memory_order_seq_cst, std::memory_order_relaxed))
                return LocksOf(w) + locks;
        return Cross(locks, holders);
    }

protected:
    // The plug-in's held module object, for StepModuleLocks.
    static void SetHeldModule(CAtlModule* module, CHeldLockCount* count) noexcept;

private:
    LONG Cross(LONG locks, LONG holders) noexcept;
    static LONG LocksOf(uint64_t w) noexcept { return LONG(uint32_t(w)); }
    static LONG HoldersOf(uint64_t w) noexcept { return LONG(uint32_t(w >> 32)); }
    static uint64_t Word(LONG locks, LONG holders) noexcept
    {
        return uint64_t(uint32_t(holders)) << 32 | uint32_t(locks);
    }

    std::atomic<uint64_t> m_counts{0};
    std::mutex m_crossing;
};

// A class-library module object whose lock count (the live COM objects of the
// plug-in) holds the plug-in. Objects that the plug-in itself keeps for its
// whole life give their hold back (DisownModuleLock) once made.
template <class T>
class CHeldDllModuleT : public CAtlDllModuleT<T>, public CHeldLockCount
{
public:
    CHeldDllModuleT() noexcept { SetHeldModule(this, this); }
    ~CHeldDllModuleT() override { SetHeldModule(nullptr, nullptr); }
    LONG Lock() noexcept override { return Step(1, 1); }
    LONG Unlock() noexcept override { return Step(-1, -1); }
    LONG GetLockCount() noexcept override { return Locks(); }
};

// Objects that count their module locks themselves (several in one step):
// count locks more, or fewer when negative, each holding the plug-in like a
// single object's. With a module object that is not this plug-in's held one,
// one Lock or Unlock per count.
void StepModuleLocks(LONG count) noexcept;

// An object of the plug-in's own, just made: it keeps its module lock but no
// longer holds the plug-in; and the reverse, before it goes. With a module
// object that does not hold the plug-in, the plain hold is given or taken.
void DisownModuleLock();
void ReownModuleLock();

namespace detail {
extern std::atomic<long> g_callsInFlight;  // the plug-in's host calls running now
}  // namespace detail

// A host call running in the plug-in, for as long as this object lives; in
// the caller's frame, as every host call takes it.
class CallInFlight
{
public:
    CallInFlight() noexcept { ++detail::g_callsInFlight; }
    ~CallInFlight() { --detail::g_callsInFlight; }
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;
};

// Waits up to timeoutMs for the calls in flight to end, running pump (when
// given) between looks, so that calls waiting for this thread can end; true
// when none is left.
bool WaitForCallsInFlight(DWORD timeoutMs, void (*pump)() = nullptr);

}  // namespace BaseOV
