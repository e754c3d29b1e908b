/*
 * Offers pointer probes, a cached platform check, a search for the process's main window, and
 * threads that keep this module loaded while they run. The bounded probes compare against address
 * limits captured once in SystemInfoSnapshot. StartModuleThread takes a module reference and hands
 * it with the callback to ModuleThreadProc, which gives it up as the thread ends.
 */
#include "Quellmar/ProcessUtilities.h"

#include "Quellmar/FileScopeOrder.h"
#include "Quellmar/OsVersion.h"

#include <atomic>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <new>

namespace Quellmar {

namespace {

struct SystemInfoSnapshotData {
    SystemInfoSnapshotData() { GetSystemInfo(&info); }
    SYSTEM_INFO info;
};
// Until its constructor has run both limits are zero, and OutsideApplicationRange reports every
// non-null pointer as outside.
SystemInfoSnapshotData SystemInfoSnapshot KVQT_FILE_SCOPE(SystemInfoSnapshot);

// -1 means not asked yet, 0 no and 1 yes.
std::atomic<int> g_isNt{-1};
std::atomic<HWND> g_mainWindow{nullptr};

std::once_flag g_ownPathOnce;
char g_ownPath[MAX_PATH];

struct ThreadStart {
    ModuleThreadCallback callback;
    void* argument;
    HMODULE module;
};

bool OutsideApplicationRange(const void* pointer)
{
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    return p < reinterpret_cast<uintptr_t>(SystemInfoSnapshot.info.lpMinimumApplicationAddress) ||
           p > reinterpret_cast<uintptr_t>(SystemInfoSnapshot.info.lpMaximumApplicationAddress);
}

const char* OwnModulePath()
{
    std::call_once(g_ownPathOnce, [] {
        MEMORY_BASIC_INFORMATION region = {};
        // The allocation base of the region holding this function is the module's load address,
        // which serves as its handle. On failure the path stays empty and is not tried again.
        if (VirtualQuery(reinterpret_cast<LPCVOID>(&OwnModulePath), &region, sizeof region))
            GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), g_ownPath, MAX_PATH);
    });
    return g_ownPath;
}

DWORD WINAPI ModuleThreadProc(LPVOID parameter)
{
    auto* start = static_cast<ThreadStart*>(parameter);
    if (!start)
        return 0;
    // Copied out because start is deleted before the handle is used.
    const HMODULE module = start->module;
    try {
        if (start->callback)
            start->callback(start->argument);
    } catch (abi::__forced_unwind&) {
        // A forced unwind ends the thread and must continue; the handler below would swallow it.
        throw;
    } catch (...) {
    }
    delete start;
    // Releasing and exiting in one system call avoids returning into code that the release may
    // have unloaded.
    if (module)
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

struct FindContext {
    bool allowPopups;
    HWND found;
};

BOOL CALLBACK ConsiderWindow(HWND window, LPARAM lParam)
{
    auto* context = reinterpret_cast<FindContext*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    if (!context->allowPopups && (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_POPUP))
        return TRUE;
    context->found = window;
    // FALSE ends the enumeration at the first match; TRUE above moves on to the next window.
    return FALSE;
}

}  // namespace

BOOL IsBadReadPointer(const void* pointer, UINT_PTR size)
{
    return OutsideApplicationRange(pointer) ? TRUE : IsBadReadPtr(pointer, size);
}

BOOL IsBadCodePointer(const void* pointer)
{
    return OutsideApplicationRange(pointer) ? TRUE : IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(pointer)));
}

BOOL IsBadReadPointerUnbounded(const void* pointer, UINT_PTR size) { return IsBadReadPtr(pointer, size); }

BOOL IsBadCodePointerUnbounded(const void* pointer)
{
    return IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(pointer)));
}

bool IsNtPlatformCached()
{
    if (g_isNt.load() == -1)
        g_isNt.store(IsWindowsNT() ? 1 : 0);
    return g_isNt.load() == 1;
}

HWND FindMainWindow()
{
    HWND cached = g_mainWindow.load();
    if (cached && IsWindow(cached) && IsWindowVisible(cached))
        return cached;
    FindContext context{false, nullptr};
    EnumWindows(&ConsiderWindow, reinterpret_cast<LPARAM>(&context));
    // Popup windows are accepted only when the first pass found no other visible window of this
    // process.
    if (!context.found) {
        context.allowPopups = true;
        EnumWindows(&ConsiderWindow, reinterpret_cast<LPARAM>(&context));
    }
    g_mainWindow.store(context.found);
    return context.found;
}

HMODULE LoadOwnModule() { return LoadLibraryA(OwnModulePath()); }

BOOL StartModuleThread(ModuleThreadCallback callback, void* argument, HANDLE* thread)
{
    if (thread)
        *thread = nullptr;
    auto* start = new (std::nothrow) ThreadStart{callback, argument, nullptr};
    if (!start)
        return FALSE;
    // Taken before the thread exists, so the module cannot be unloaded before the thread starts.
    start->module = LoadLibraryA(OwnModulePath());
    HANDLE handle = CreateThread(nullptr, 0x100000, &ModuleThreadProc, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // No thread took over start and the module reference, so both are released here.
    if (!handle) {
        if (start->module)
            FreeLibrary(start->module);
        delete start;
        return FALSE;
    }
    if (thread)
        *thread = handle;
    else
        CloseHandle(handle);
    return TRUE;
}

}  // namespace Quellmar
