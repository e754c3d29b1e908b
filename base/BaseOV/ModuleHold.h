// Keeps a plug-in mapped while the host holds objects of it, and lets its
// detach wait for calls still running in it. Each plug-in compiles this code
// in and so has its own holds and its own count of calls.
#pragma once

#include <windows.h>
#include <atlbase.h>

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

// A class-library module object whose lock count (the live COM objects of the
// plug-in) holds the plug-in. Objects that the plug-in itself keeps for its
// whole life give their hold back (ReleaseModuleHold) once made.
template <class T>
class CHeldDllModuleT : public CAtlDllModuleT<T>
{
public:
    LONG Lock() noexcept override
    {
        AddModuleHold();
        return CAtlDllModuleT<T>::Lock();
    }
    LONG Unlock() noexcept override
    {
        const LONG left = CAtlDllModuleT<T>::Unlock();
        ReleaseModuleHold();
        return left;
    }
};

// A host call running in the plug-in, for as long as this object lives.
class CallInFlight
{
public:
    CallInFlight();
    ~CallInFlight();
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;
};

// Waits up to timeoutMs for the calls in flight to end, running pump (when
// given) between looks, so that calls waiting for this thread can end; true
// when none is left.
bool WaitForCallsInFlight(DWORD timeoutMs, void (*pump)() = nullptr);

}  // namespace BaseOV
