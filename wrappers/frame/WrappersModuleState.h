// Process-wide state of the wrappers plug-in: its module handle, the
// live-object registry every exposer enters, and its own type library.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <atomic>

#include "Quellmar/StubManager.h"

extern HINSTANCE g_hInstance;
HINSTANCE GetWrappersInstance();
int SetWrappersInstance(HINSTANCE instance);  // always 0

// The plug-in's type library, loaded by the first wrapper object that needs
// it and released at exit. Publish a loaded library with compare_exchange
// and release the one that lost, so that two first callers leak nothing.
extern std::atomic<ITypeLib*> g_pWrappersTypeLib;

// The registry, with a reference for the caller; null once it has been torn
// down (or before it was created).
CComPtr<Quellmar::CStubManager> AcquireStubManager();

// Enters an object in the registry by Join and returns the registry, which
// then lives until the object's Leave; null when there is none. May throw
// std::bad_alloc, leaving the object out.
Quellmar::CStubManager* JoinStubManager(IUnknown* object);

// Load and exit steps, run by file-scope objects: the registry is created
// before anything can make an exposer; at exit the type library goes first,
// then the remaining exposers are disconnected and waited for, the pointer is
// cleared and the plug-in's reference dropped.
HRESULT CreateStubManager();
void TearDownStubManager();
void ReleaseWrappersTypeLib();
