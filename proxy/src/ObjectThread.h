// Work on a QObject that a host named by pointer: run on the object's own
// thread, after checking there that the object is still alive.
#pragma once

#include <windows.h>

class QObject;

typedef void (*ObjectStep)(QObject* object, void* data);

// Whether p is a live QObject: exact from the process-wide table for objects
// made after it (a destroyed one's memory is never read), probed for older
// ones. On the object's own thread (onItsThread) an object whose destructor
// has begun counts as gone too.
bool IsLiveObject(void* p, bool onItsThread = false);

// Runs step(object, data) on the thread that owns object. S_OK when it ran;
// E_INVALIDARG when object is not a live QObject (checked on its thread, so
// it cannot go away during the step); RPC_E_WRONG_THREAD when it lives on a
// thread that is neither the caller's nor the GUI thread; E_FAIL when the GUI
// thread could not be reached; DISP_E_EXCEPTION when the step threw.
HRESULT RunOnObjectThread(void* object, ObjectStep step, void* data);

// What RunOnObjectThread decides on the GUI thread, where it needs no trip:
// the object when it is a live one of this thread (*hr S_OK); else null with
// *hr E_INVALIDARG (gone) or RPC_E_WRONG_THREAD (another thread's). Off the
// GUI thread null with *hr S_FALSE: RunOnObjectThread decides.
QObject* ObjectOfGuiThreadHere(void* object, HRESULT* hr);

template <class Step>
HRESULT RunOnObjectThread(void* object, Step& step)
{
    // Most calls come on the GUI thread: the step runs here, in this frame.
    HRESULT hr = S_FALSE;
    if (QObject* o = ObjectOfGuiThreadHere(object, &hr)) {
        try {
            step(o);
        } catch (...) {
            return DISP_E_EXCEPTION;
        }
        return S_OK;
    }
    if (hr != S_FALSE) return hr;
    return RunOnObjectThread(
        object, [](QObject* o, void* data) { (*static_cast<Step*>(data))(o); }, &step);
}
