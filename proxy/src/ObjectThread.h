// Work on a QObject that a host named by pointer: run on the object's own
// thread, after checking there that the object is still alive.
#pragma once

#include <windows.h>

#include <QCoreApplication>
#include <QThread>

#include <pthread.h>

#include <atomic>

#include "GuiThread.h"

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

namespace object_thread {

// The GUI thread last met: its application, its thread object and its id.
// Asking Qt for the current thread is a look-up in Qt's thread-local data on
// every call; comparing ids is one read. The id is cleared first and written
// last, and a reader reads it again after the rest, so that a reader never
// takes another thread's pair for its own; a thread's object stays its own
// for as long as the thread runs. No thread-local storage of the
// plug-in's own: copies of the plug-in loaded side by side would use up the
// room the loader keeps for it.
extern std::atomic<pthread_t> g_guiId;
extern std::atomic<const QCoreApplication*> g_guiApp;
extern std::atomic<const QThread*> g_guiThread;

// Asks Qt, and notes the answer when the calling thread is app's.
__attribute__((noinline)) QThread* AskGuiThreadHere(QCoreApplication* app, QThread* appThread, pthread_t self);

// The calling thread's object when it is app's GUI thread, else null.
inline QThread* GuiThreadHere(QCoreApplication* app)
{
    QThread* const appThread = app->thread();
    const pthread_t self = pthread_self();
    if (g_guiId.load() == self && g_guiApp.load() == app && g_guiThread.load() == appThread && g_guiId.load() == self)
        return appThread;
    return AskGuiThreadHere(app, appThread, self);
}

}  // namespace object_thread

// What RunOnObjectThread decides on the GUI thread, where it needs no trip:
// the object when it is a live one of this thread (*hr S_OK); else null with
// *hr E_INVALIDARG (gone) or RPC_E_WRONG_THREAD (another thread's). Off the
// GUI thread null with *hr S_FALSE: RunOnObjectThread decides. Inline: every
// member call on the GUI thread takes it.
inline QObject* ObjectOfGuiThreadHere(void* object, HRESULT* hr)
{
    QCoreApplication* app = QCoreApplication::instance();
    QThread* const here = app ? object_thread::GuiThreadHere(app) : nullptr;
    if (!here) {
        *hr = S_FALSE;
        return nullptr;
    }
    // RunIfOwned's checks, in its order.
    QObject* o = nullptr;
    if (FAILED(gui::LiveObjectHere(object, &o))) {
        *hr = E_INVALIDARG;
        return nullptr;
    }
    if (o->thread() != here) {
        *hr = RPC_E_WRONG_THREAD;
        return nullptr;
    }
    *hr = S_OK;
    return o;
}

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
