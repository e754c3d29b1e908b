// The one way from a host call to a Qt object: the host's pointers are checked
// without touching what they point to, then the work runs on the GUI thread,
// which first makes sure there that the object is still alive. Widgets live
// on the GUI thread only, so nothing else ever touches them.
#pragma once

#include <windows.h>

#include <QObject>
#include <QString>

#include <cxxabi.h>

#include <winplat/qobjects.h>

#include "QtTypeTable.h"
#include "Quellmar/QObjectProbe.h"

namespace gui {

inline bool Readable(const void* p, size_t size) { return p && !::IsBadReadPtr(p, size); }

// Whether [p, p + size) lies in stack frames that stay live for the whole
// call: the calling thread's own, or those of the host thread whose call the
// GUI thread is running (it waits in them until the call ends). Such memory
// is writable without a probe of the kernel.
bool InLiveCallerFrames(const void* p, size_t size) noexcept;

template <class T>
bool Writable(T* out)
{
    return out && (InLiveCallerFrames(out, sizeof(T)) || !::IsBadWritePtr(out, sizeof(T)));
}

// A NULL BSTR is an empty text; any other must be readable with its length prefix.
inline bool ReadableBstr(BSTR text)
{
    if (!text) return true;
    const char* prefix = reinterpret_cast<const char*>(text) - sizeof(UINT);
    return Readable(prefix, sizeof(UINT)) && Readable(prefix, sizeof(UINT) + ::SysStringByteLen(text));
}

inline void Store(VARIANT_BOOL* out, bool value) { *out = value ? VARIANT_TRUE : VARIANT_FALSE; }
inline void Store(BSTR* out, const QString& value) { *out = BstrFromQString(value); }
inline void Store(int* out, int value) { *out = value; }
inline void Store(double* out, double value) { *out = value; }
template <class T, class U>
void Store(T** out, U* value)
{
    *out = value;
}

// The host's pointer as a live QObject of the calling thread: E_POINTER when
// it points at no object, E_INVALIDARG when the object is gone or going.
// Exact for objects made after the process's live-object table; older ones
// are probed. Call on the thread that owns the object. Inline: every call
// on the GUI thread takes it.
inline HRESULT LiveObjectHere(const void* p, QObject** out)
{
    // The table's answer taken here: one call fewer than the two-argument form.
    *out = nullptr;
    if (!p) return E_POINTER;
    return Quellmar::LiveQObjectHere(p, winplat_QObjectState(p), out);
}

// Runs callback(data) on the GUI thread, synchronously and directly when the
// caller is already there; false when it did not run.
bool RunOnGuiThread(void (*callback)(void*), void* data);
bool OnGuiThread();
// For the plug-in's detach: calls handed to the GUI thread through Qt's
// queue that were withdrawn and wait there still are dropped, code and all.
void DropQueuedCalls();

template <class Step>
bool RunOnGuiThread(Step& step)
{
    return RunOnGuiThread([](void* data) { (*static_cast<Step*>(data))(); }, &step);
}

// The one guard: no C++ exception leaves a host call.
template <class Body>
HRESULT Guard(Body&& body)
{
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;  // thread cancellation must unwind
    } catch (...) {
        return E_FAIL;
    }
}

struct NothingToDo {
    void operator()() const {}
};

// body(w) on the GUI thread, w being the host's object as a live W; its
// result, or the check's error, or E_FAIL after notRun() when the GUI thread
// did not run it (notRun gives the outputs their initial values).
template <class W, class Body, class NotRun = NothingToDo>
HRESULT On(const void* object, Body&& body, NotRun notRun = NotRun())
{
    if (!object) return E_POINTER;
    // Known gone: no trip to the GUI thread.
    if (winplat_QObjectState(object) == WINPLAT_QOBJECT_GONE) return E_INVALIDARG;
    HRESULT hr = E_FAIL;
    auto step = [&] {
        hr = Guard([&]() -> HRESULT {
            QObject* o = nullptr;
            const HRESULT found = LiveObjectHere(object, &o);
            if (FAILED(found)) return found;
            W* w = qobject_cast<W*>(o);
            return w ? body(w) : E_INVALIDARG;
        });
    };
    if (RunOnGuiThread(step)) return hr;
    notRun();
    return E_FAIL;
}

// out = get(w).
template <class W, class Out, class Get>
HRESULT ReadOn(const void* object, Out* out, Get get)
{
    return On<W>(
        object,
        [&](W* w) -> HRESULT {
            if (!Writable(out)) return E_POINTER;
            Store(out, get(w));
            return S_OK;
        },
        [out] {
            if (Writable(out)) *out = Out{};
        });
}

template <class W, class Change>
HRESULT ChangeOn(const void* object, Change change)
{
    return On<W>(object, [&](W* w) -> HRESULT {
        change(w);
        return S_OK;
    });
}

}  // namespace gui
