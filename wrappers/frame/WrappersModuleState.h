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

class CStaticWrappersManager;

// Enters an object in the registry by Join and returns the registry, which
// then lives until the object's LeaveStubManager; null when there is none.
// In the same locked step the registry counts the object's hold of manager
// (when given and the registry is there). While any object is joined the
// registry holds one module lock for them all, taken before the first joins:
// the objects count none of their own. May throw std::bad_alloc, leaving the
// object out and nothing counted.
Quellmar::CStubManager* JoinStubManager(IUnknown* object, CStaticWrappersManager* manager = nullptr);
// Takes the object out of the registry it joined, giving back the hold of
// manager it counted (when given); may release the manager and the registry.
// True when the object was the last one joined: it then carries the
// registry's module lock and gives it back (StepModuleLocks(-1)) as the last
// thing it does, so that the lock covers its whole life.
[[nodiscard]] bool LeaveStubManager(Quellmar::CStubManager* registry, IUnknown* object,
                                    CStaticWrappersManager* manager);
// Gives back a hold of manager the registry counted, the object staying in.
void UncountManagerHold(Quellmar::CStubManager* registry, CStaticWrappersManager* manager);

// Load and exit steps, run by file-scope objects: the registry is created
// before anything can make an exposer; at exit the type library goes first,
// then the remaining exposers are disconnected and waited for, the pointer is
// cleared and the plug-in's reference dropped.
HRESULT CreateStubManager();
void TearDownStubManager();
void ReleaseWrappersTypeLib();
