// DllMain for modules built as shared objects.
//
// A module places WINPLAT_DLL_ENTRY(DllMain) once, at namespace scope. Then:
//   load:   the file-scope objects declared WINPLAT_FILE_SCOPE(n) are built,
//           by ascending n; then DllMain(hInstance, DLL_PROCESS_ATTACH, NULL);
//   unload: DllMain(hInstance, DLL_PROCESS_DETACH, lpReserved); then those
//           objects are destroyed, in the reverse order of their construction.
// This holds at LoadLibrary/FreeLibrary (dlopen/dlclose) and at process exit;
// as on Windows, lpReserved is NULL when the module is freed and not NULL
// when the process is ending.
//
// The rule: every file-scope object that DllMain (or anything it calls) uses
// must be declared WINPLAT_FILE_SCOPE(n). Unprioritised file-scope objects
// are built in link order, some before and some after the attach, and must
// not be relied on by DllMain.
//
// Why it holds, independent of link order: initialisers with a priority
// (.init_array.NNNNN) run before all unprioritised ones, and the attach is an
// unprioritised constructor. The attach registers the detach with
// __cxa_atexit for this module, after those objects registered their
// destructors; exit handlers run in reverse order of registration, at
// dlclose (__cxa_finalize) as at exit(), so the detach comes first. A plain
// destructor function would not do: at exit() static destructors run before
// the loader's fini arrays.
//
// Differences from Windows: DLL_THREAD_ATTACH/DLL_THREAD_DETACH are never
// delivered; lpReserved is NULL at the attach. An attach that returns FALSE makes
// LoadLibrary fail with ERROR_DLL_INIT_FAILED and unload the module (the
// detach is then called, as on Windows); a module loaded by other means
// stays loaded.
#pragma once

#include "../windef.h"

typedef BOOL(WINAPI* PDLL_MAIN)(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved);

// n from 102 (first) to 65535; 0-100 belong to the toolchain, 101 to the
// loader's mark below.
#define WINPLAT_FILE_SCOPE(n) __attribute__((init_priority(n)))

#define WINPLAT_DLL_ENTRY(entry)                                                        \
    extern "C" void* __dso_handle;                                                      \
    namespace {                                                                         \
    __attribute__((constructor(101))) void winplat_dll_entry_load_()                    \
    {                                                                                   \
        ::winplat_DllEntryLoad(&__dso_handle);                                          \
    }                                                                                   \
    __attribute__((constructor)) void winplat_dll_entry_attach_()                       \
    {                                                                                   \
        ::winplat_DllEntryAttach(&__dso_handle, static_cast<PDLL_MAIN>(entry));          \
    }                                                                                   \
    }                                                                                   \
    static_assert(true, "")

// Runs first as the module holding `dso` loads, and registers what runs last
// as it unloads: under ThreadSanitizer, the marks of the loader's lock
// around the module's whole life (winplat/handoff.h).
WINPLAT_API void winplat_DllEntryLoad(void* dso);

// Calls entry(hInstance, DLL_PROCESS_ATTACH, NULL) for the module holding
// `dso` and registers the detach as that module's exit handler.
WINPLAT_API void winplat_DllEntryAttach(void* dso, PDLL_MAIN entry);

// ---------------------------------------------------------------- resources
// One resource of a module. kvqt_add_resource generates a static record and
// registers it from a constructor, so that the table is complete before any
// other code of the module runs and stays until all of it has run.
// `type` and `name` are MAKEINTRESOURCEW ids or NUL-terminated strings.
typedef struct WINPLAT_RESOURCE {
    LPCWSTR type;
    LPCWSTR name;
    WORD language;
    const void* data;
    DWORD size;
} WINPLAT_RESOURCE;

// The module is the one whose image holds `resource` itself.
WINPLAT_API void winplat_RegisterResource(const WINPLAT_RESOURCE* resource);
WINPLAT_API void winplat_UnregisterResource(const WINPLAT_RESOURCE* resource);
