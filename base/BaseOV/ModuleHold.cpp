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
std::mutex g_holdLock;
long g_holds = 0;
bool g_active = false;
bool g_holding = false;
void* g_self = nullptr;  // this plug-in's handle, once opened

std::atomic<long> g_callsInFlight{0};

void* OpenSelf()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&AddModuleHold), &info) || !info.dli_fname) return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// Takes or hands over the plug-in's own reference as the holds say; under g_holdLock.
void Update()
{
    if (!g_active) return;
    if (g_holds > 0 && !g_holding) {
        // A reference handed over a moment ago is taken back rather than a new one opened.
        if (g_self && winplat_ReclaimDlclose(g_self)) {
            g_holding = true;
        } else if (void* self = OpenSelf()) {
            g_self = self;
            g_holding = true;
        }
    } else if (g_holds <= 0 && g_holding) {
        winplat_DlcloseLater(g_self, kHoldReleaseDelayMs);
        g_holding = false;
    }
}

}  // namespace

void AddModuleHold()
{
    std::lock_guard<std::mutex> guard(g_holdLock);
    ++g_holds;
    Update();
}

void ReleaseModuleHold()
{
    std::lock_guard<std::mutex> guard(g_holdLock);
    --g_holds;
    Update();
}

void SetModuleHoldActive(bool active)
{
    std::lock_guard<std::mutex> guard(g_holdLock);
    if (active) {
        g_active = true;
        Update();
        return;
    }
    // The detach: a reference still held here is the process's exit, which
    // unmaps nothing; no library call is made while the loader runs the detach.
    g_active = false;
}

CallInFlight::CallInFlight() { ++g_callsInFlight; }

CallInFlight::~CallInFlight() { --g_callsInFlight; }

bool WaitForCallsInFlight(DWORD timeoutMs, void (*pump)())
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_callsInFlight.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace BaseOV
