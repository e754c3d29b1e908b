// Process-level helpers: bounded pointer checks, the NT test, the main window
// of the process, and worker threads that keep the module loaded.
#pragma once

#include <windows.h>

namespace Quellmar {

// TRUE (bad) outside the application address range, else the system's check.
BOOL IsBadReadPointer(const void* pointer, UINT_PTR size);
BOOL IsBadCodePointer(const void* pointer);
// The system's checks alone.
BOOL IsBadReadPointerUnbounded(const void* pointer, UINT_PTR size);
BOOL IsBadCodePointerUnbounded(const void* pointer);

bool IsNtPlatformCached();

// A visible top-level window of this process, preferring one that is not a popup.
HWND FindMainWindow();

typedef void (*ModuleThreadCallback)(void* argument);
// Runs callback(argument) on a new thread that holds a reference to this
// module until the callback has returned. The thread's handle goes to *thread
// when given, else it is closed.
BOOL StartModuleThread(ModuleThreadCallback callback, void* argument, HANDLE* thread);
// Adds a reference to this module.
HMODULE LoadOwnModule();

}  // namespace Quellmar
