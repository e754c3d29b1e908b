// The DllMain protocol of winplat/dllmain.h.
#include <libloaderapi.h>
#include <winplat/dllmain.h>
#include <winplat/handoff.h>

#include "module_internal.h"

#include <dlfcn.h>

#include <atomic>

extern "C" int __cxa_atexit(void (*func)(void*), void* arg, void* dso);

char winplat_loaderLock = 0;

namespace {
// Set as the process's exit reaches the modules' detaches: a detach then
// tells, as on Windows, that the process is ending rather than that the
// module is being freed.
std::atomic<bool> g_exiting{false};
void NoteExit(void*) { g_exiting.store(true); }

struct EntryRecord {
    PDLL_MAIN entry;
    HINSTANCE instance;
};

void DetachModule(void* arg)
{
    WINPLAT_TAKE_OVER(&winplat_loaderLock);
    auto* record = static_cast<EntryRecord*>(arg);
    record->entry(record->instance, DLL_PROCESS_DETACH, g_exiting.load() ? reinterpret_cast<LPVOID>(1) : nullptr);
    winplat::module::NoteFailedAttach(reinterpret_cast<uintptr_t>(record->instance), false);
    delete record;
    WINPLAT_HAND_OVER(&winplat_loaderLock);
}
}  // namespace

// A module unloaded on one thread (a deferred close, a host's last release)
// and loaded again on another: the next load builds its file-scope objects
// where the unload destroyed them, ordered by the loader's lock, which both
// hold throughout and ThreadSanitizer does not see. So the module's first
// initialiser takes over from the lock and its last exit handler hands over
// to it; marks around dlopen and dlclose outside the lock would leave a gap
// between the unload's end and the mark after it.
void winplat_DllEntryLoad(void* dso)
{
#if defined(__SANITIZE_THREAD__)
    WINPLAT_TAKE_OVER(&winplat_loaderLock);
    // Registered before the module's file-scope objects register theirs.
    __cxa_atexit([](void*) { WINPLAT_HAND_OVER(&winplat_loaderLock); }, nullptr, dso);
#else
    (void)dso;
#endif
}

void winplat_DllEntryAttach(void* dso, PDLL_MAIN entry)
{
    Dl_info info{};
    if (!entry || !dladdr(dso, &info)) return;
    WINPLAT_TAKE_OVER(&winplat_loaderLock);
    auto* record = new EntryRecord{entry, reinterpret_cast<HINSTANCE>(info.dli_fbase)};
    const BOOL ok = entry(record->instance, DLL_PROCESS_ATTACH, nullptr);
    winplat::module::NoteFailedAttach(reinterpret_cast<uintptr_t>(record->instance), !ok);
    WINPLAT_HAND_OVER(&winplat_loaderLock);
    // Registered after the module's prioritised file-scope objects, so it runs
    // before their destructors, at dlclose as at exit.
    __cxa_atexit(DetachModule, record, dso);
    // Of no module, so never run by a dlclose; registered after the detach,
    // so at exit it runs first.
    __cxa_atexit(NoteExit, nullptr, nullptr);
}
