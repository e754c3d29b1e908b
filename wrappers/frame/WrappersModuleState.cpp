#include "WrappersModuleState.h"

#include <winplat/dllmain.h>

#include "BaseOV/ModuleHold.h"
#include "StaticWrappersManager.h"

#include <mutex>
#include <new>

HINSTANCE g_hInstance = nullptr;
std::atomic<ITypeLib*> g_pWrappersTypeLib{nullptr};

HINSTANCE GetWrappersInstance() { return g_hInstance; }

int SetWrappersInstance(HINSTANCE instance)
{
    g_hInstance = instance;
    return 0;
}

namespace {

// Guards the pointer, so that taking a reference on the registry and clearing
// the pointer at exit cannot interleave, and the registry's set: an exposer
// finds and joins the registry in one locked step.
Quellmar::CShortLock g_stubManagerLock;
CComObject<Quellmar::CStubManager>* g_pStubManager = nullptr;  // the plug-in's reference

}  // namespace

CComPtr<Quellmar::CStubManager> AcquireStubManager()
{
    std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
    return CComPtr<Quellmar::CStubManager>(g_pStubManager);
}

namespace {

// Joins under the registry's lock and counts the object's hold of manager
// (when given); whether the object is the first member.
bool JoinCounting(Quellmar::CStubManager* registry, IUnknown* object, CStaticWrappersManager* manager)
{
    const bool first = registry->JoinLocked(object);
    if (manager) manager->CountRegistryHold();
    return first;
}

// The object that finds the registry empty: it takes the registry's module
// lock first, outside the registry's lock (the step may open the plug-in's
// own reference), and joins after, so that whoever finds a member there
// finds the lock taken.
__attribute__((noinline)) Quellmar::CStubManager* JoinEmptyStubManager(IUnknown* object,
                                                                      CStaticWrappersManager* manager)
{
    BaseOV::StepModuleLocks(1);
    Quellmar::CStubManager* registry = nullptr;
    bool first = false;
    try {
        std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
        registry = g_pStubManager;
        if (registry) first = JoinCounting(registry, object, manager);
    } catch (...) {
        BaseOV::StepModuleLocks(-1);
        throw;
    }
    // Taken for nothing: another object came first, or the registry is gone.
    if (!first) BaseOV::StepModuleLocks(-1);
    return registry;
}

}  // namespace

Quellmar::CStubManager* JoinStubManager(IUnknown* object, CStaticWrappersManager* manager)
{
    {
        // Under the pointer's lock the plug-in's reference keeps the registry
        // alive: no reference of the caller's needed for the call. The lock is
        // the registry's set lock too, and guards every manager's count.
        std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
        Quellmar::CStubManager* registry = g_pStubManager;
        if (!registry) return nullptr;
        // Another member holds the registry's module lock for this one too.
        if (registry->AnyJoinedLocked()) {
            JoinCounting(registry, object, manager);
            return registry;
        }
    }
    return JoinEmptyStubManager(object, manager);
}

bool LeaveStubManager(Quellmar::CStubManager* registry, IUnknown* object, CStaticWrappersManager* manager)
{
    bool lastMember = false;
    bool lastHold = false;
    {
        std::lock_guard<Quellmar::CShortLock> lock(registry->MemberLock());
        lastMember = registry->LeaveLocked(object);
        lastHold = manager && manager->UncountRegistryHold();
    }
    // Outside the lock: either may be a final release, and the manager's
    // gives back the host's notificator.
    if (lastHold) manager->DropManager();
    if (lastMember) registry->Release();
    return lastMember;
}

void UncountManagerHold(Quellmar::CStubManager* registry, CStaticWrappersManager* manager)
{
    bool lastHold = false;
    {
        std::lock_guard<Quellmar::CShortLock> lock(registry->MemberLock());
        lastHold = manager->UncountRegistryHold();
    }
    if (lastHold) manager->DropManager();
}

HRESULT CreateStubManager()
{
    CComObject<Quellmar::CStubManager>* registry = nullptr;
    const HRESULT hr = CComObject<Quellmar::CStubManager>::CreateInstance(&registry);
    if (FAILED(hr)) return hr;  // no registry: exposers then live unregistered
    registry->AddRef();
    registry->ShareMemberLock(&g_stubManagerLock);  // before anyone can find it
    BaseOV::DisownModuleLock();  // the plug-in's own: it does not hold the plug-in
    CComObject<Quellmar::CStubManager>* previous = nullptr;
    {
        std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
        previous = g_pStubManager;
        g_pStubManager = registry;
    }
    if (previous) previous->Release();
    return S_OK;
}

void TearDownStubManager()
{
    CComObject<Quellmar::CStubManager>* registry = nullptr;
    {
        std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
        registry = g_pStubManager;
    }
    if (!registry) return;
    // Exposers released meanwhile still find the registry and leave it.
    try {
        registry->DisconnectAll();
        registry->WaitForRelease();
    } catch (const std::bad_alloc&) {
        // No memory for the snapshot: the remaining exposers are not waited for.
    }
    {
        std::lock_guard<Quellmar::CShortLock> lock(g_stubManagerLock);
        g_pStubManager = nullptr;
    }
    // The registry holds itself while any exposer is joined, so this is the
    // last reference only when none is left, and its own final wait is then empty.
    BaseOV::ReownModuleLock();  // given back when the registry goes
    registry->Release();
}

void ReleaseWrappersTypeLib()
{
    // Cleared, not just released: a wrapper object that outlives the exit
    // steps loads the library again instead of using a freed one.
    if (ITypeLib* typeLib = g_pWrappersTypeLib.exchange(nullptr)) typeLib->Release();
}

namespace {

// Built after the module lock and the cached file name (1008, 1009) and torn
// down before them; the type library goes before the registry.
struct StubManagerLifetime {
    StubManagerLifetime() { CreateStubManager(); }
    ~StubManagerLifetime() { TearDownStubManager(); }
} g_stubManagerLifetime WINPLAT_FILE_SCOPE(1020);

struct WrappersTypeLibLifetime {
    ~WrappersTypeLibLifetime() { ReleaseWrappersTypeLib(); }
} g_typeLibLifetime WINPLAT_FILE_SCOPE(1021);

}  // namespace
