#include "BaseOV/ModuleHold.h"

#include <dlfcn.h>

#include <winplat/module_hold.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace BaseOV {
namespace {

// Long enough for the thread that released the last hold to have left the
// plug-in's code before the reference goes.
constexpr DWORD kHoldReleaseDelayMs = 200;

// Constant-initialised: usable by objects made before any file-scope object.
// The lock serialises the changes that cross zero, which take or hand over
// the reference; every other change (objects made and released while others
// live) is one atomic step that needs neither the lock nor the reference.
std::mutex g_holdLock;
std::atomic<long> g_holds{0};
bool g_active = false;
bool g_holding = false;
void* g_self = nullptr;  // this plug-in's handle, once opened
// The plug-in's file as the loader names it, found at attach: the address
// look-up walks every loaded object, which the first object of the plug-in
// should not wait for. The loader keeps the text while the plug-in is mapped.
const char* g_selfFile = nullptr;

const char* SelfFile()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AddModuleHold), &info)) return nullptr;
    return info.dli_fname;
}

void* OpenSelf()
{
    if (!g_selfFile) g_selfFile = SelfFile();
    return g_selfFile ? dlopen(g_selfFile, RTLD_NOW | RTLD_NOLOAD) : nullptr;
}

// Takes or hands over the plug-in's own reference as `holds` says; under g_holdLock.
void Update(long holds)
{
    if (!g_active) return;
    if (holds > 0 && !g_holding) {
        // A reference handed over a moment ago is taken back rather than a new one opened.
        if (g_self && winplat_ReclaimDlclose(g_self)) {
            g_holding = true;
        } else if (void* self = OpenSelf()) {
            g_self = self;
            g_holding = true;
        }
    } else if (holds <= 0 && g_holding) {
        winplat_DlcloseLater(g_self, kHoldReleaseDelayMs);
        g_holding = false;
    }
}

// One step from n to n + delta while that keeps the count above zero on both
// sides; false when the step would cross zero (or start from it).
bool StepAboveZero(long delta)
{
    long n = g_holds.load(std::memory_order_relaxed);
    while (n > 0 && n + delta > 0)
        if (g_holds.compare_exchange_weak(n, n + delta, std::memory_order_relaxed)) return true;
    return false;
}

}  // namespace

void AddModuleHold()
{
    if (StepAboveZero(1)) return;
    std::lock_guard<std::mutex> guard(g_holdLock);
    // The reference is taken before the count shows it, so that no other
    // thread steps past a count that is above zero without the reference.
    Update(g_holds.load(std::memory_order_relaxed) + 1);
    g_holds.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseModuleHold()
{
    if (StepAboveZero(-1)) return;
    std::lock_guard<std::mutex> guard(g_holdLock);
    Update(g_holds.fetch_sub(1, std::memory_order_relaxed) - 1);
}

void SetModuleHoldActive(bool active)
{
    std::lock_guard<std::mutex> guard(g_holdLock);
    if (active) {
        if (!g_selfFile) g_selfFile = SelfFile();
        g_active = true;
        Update(g_holds.load(std::memory_order_relaxed));
        return;
    }
    // The detach: a reference still held here is the process's exit, which
    // unmaps nothing; no library call is made while the loader runs the detach.
    g_active = false;
}

LONG CHeldLockCount::Cross(LONG locks, LONG holders) noexcept
{
    std::lock_guard<std::mutex> guard(m_crossing);
    uint64_t w = m_counts.load(std::memory_order_relaxed);
    for (;;) {
        const uint64_t next = Word(LocksOf(w) + locks, HoldersOf(w) + holders);
        if (HoldersOf(w) <= 0) {
            // Nothing else changes the word while no object holds the
            // plug-in: the hold is taken before the count shows it.
            if (HoldersOf(next) > 0) AddModuleHold();
            m_counts.store(next, std::memory_order_seq_cst);
            return LocksOf(next);
        }
        if (m_counts.compare_exchange_strong(w, next, std::memory_order_seq_cst, std::memory_order_relaxed)) {
            if (HoldersOf(next) <= 0) ReleaseModuleHold();
            return LocksOf(next);
        }
    }
}

namespace {
// The held module object and its count, set together while no object of
// the plug-in is alive yet (static construction) and cleared at its end.
std::atomic<CAtlModule*> g_heldModule{nullptr};
std::atomic<CHeldLockCount*> g_heldCount{nullptr};

// The count of the module object in use when it is a held one: the plug-in's
// own is found without a cast on the paths every object takes.
CHeldLockCount* HeldCountOfModule(CAtlModule* module) noexcept
{
    if (!module) return nullptr;
    if (module == g_heldModule.load(std::memory_order_acquire))
        if (CHeldLockCount* held = g_heldCount.load(std::memory_order_acquire)) return held;
    return dynamic_cast<CHeldLockCount*>(module);
}

}  // namespace

void CHeldLockCount::SetHeldModule(CAtlModule* module, CHeldLockCount* count) noexcept
{
    g_heldCount.store(count, std::memory_order_release);
    g_heldModule.store(module, std::memory_order_release);
}

void StepModuleLocks(LONG count) noexcept
{
    CAtlModule* module = _pAtlModule;
    if (CHeldLockCount* held = HeldCountOfModule(module)) {
        held->Step(count, count);
        return;
    }
    if (!module) return;
    for (; count > 0; --count) module->Lock();
    for (; count < 0; ++count) module->Unlock();
}

void DisownModuleLock()
{
    if (CHeldLockCount* count = HeldCountOfModule(_pAtlModule))
        count->Step(0, -1);
    else
        ReleaseModuleHold();
}

void ReownModuleLock()
{
    if (CHeldLockCount* count = HeldCountOfModule(_pAtlModule))
        count->Step(0, 1);
    else
        AddModuleHold();
}

std::atomic<long> detail::g_callsInFlight{0};

bool WaitForCallsInFlight(DWORD timeoutMs, void (*pump)())
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (detail::g_callsInFlight.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace BaseOV
