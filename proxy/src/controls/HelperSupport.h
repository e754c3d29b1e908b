// What every control helper method does first and last: check the host's
// pointers without touching them, read Qt on the calling thread, and run
// changes on the GUI thread that owns the widget.
#pragma once

#include <windows.h>

#include <QObject>
#include <QString>
#include <QThread>
#include <QWidget>

#include <type_traits>

#include "QtTypeTable.h"
#include "Quellmar/WindowThreadExecutor.h"

namespace controls {

inline bool Readable(const void* p, size_t size) { return p && !::IsBadReadPtr(p, size); }

template <class T>
bool Writable(T* out)
{
    return out && !::IsBadWritePtr(out, sizeof(T));
}

// A NULL BSTR is an empty text; any other must be readable with its length prefix.
inline bool ReadableBstr(BSTR text)
{
    if (!text) return true;
    const char* prefix = reinterpret_cast<const char*>(text) - sizeof(UINT);
    return Readable(prefix, sizeof(UINT)) && Readable(prefix, sizeof(UINT) + ::SysStringByteLen(text));
}

// The host's object pointer as a W: E_POINTER when the object or its table of
// virtual functions cannot be read, E_INVALIDARG when it is not a W.
template <class W>
HRESULT TargetOf(const void* p, W** target)
{
    *target = nullptr;
    if (!Readable(p, sizeof(QObject))) return E_POINTER;
    // The first slot of a QObject's table is metaObject(), which the cast calls.
    const void* const* table = *static_cast<const void* const* const*>(p);
    if (!Readable(table, 4 * sizeof(void*)) || ::IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(table[0]))))
        return E_POINTER;
    *target = qobject_cast<W*>(static_cast<QObject*>(const_cast<void*>(p)));
    return *target ? S_OK : E_INVALIDARG;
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

// Runs step on the thread that owns w's native window, synchronously; true
// when it ran. A widget without a native window yet is changed directly when
// the caller is its own thread.
template <class Step>
bool RunInWindowThreadOf(QWidget* w, Step& step)
{
    if (!w) return false;
    const WId id = w->effectiveWinId();
    if (!id && w->thread() == QThread::currentThread()) {
        step();
        return true;
    }
    Quellmar::WindowThreadCallback callback = [](void* data) { (*static_cast<Step*>(data))(); };
    return Quellmar::ExecuteInWindowThread(reinterpret_cast<HWND>(id), callback, &step) != 0;
}

// The same for any object: the thread of its nearest widget; an object
// outside every widget is read where the call comes.
template <class Step>
bool RunInThreadOf(QObject* o, Step& step)
{
    for (QObject* p = o; p; p = p->parent())
        if (p->isWidgetType()) return RunInWindowThreadOf(static_cast<QWidget*>(p), step);
    step();
    return true;
}

// Getter of a W: out = get(w) on the calling thread.
template <class W, class Out, class Get>
HRESULT ReadOn(const void* object, Out* out, Get get)
{
    W* w = nullptr;
    const HRESULT hr = TargetOf(object, &w);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    Store(out, get(w));
    return S_OK;
}

// Change of a W, run on its GUI thread; E_FAIL when it could not run there.
template <class W, class Change>
HRESULT ChangeOn(const void* object, Change change)
{
    W* w = nullptr;
    const HRESULT hr = TargetOf(object, &w);
    if (FAILED(hr)) return hr;
    auto step = [&] { change(w); };
    return RunInWindowThreadOf(w, step) ? S_OK : E_FAIL;
}

// Runs step on w's GUI thread; an exception thrown there counts as not run.
template <class Step>
bool RunGuarded(QWidget* w, Step& step)
{
    bool ok = false;
    auto guarded = [&] {
        try {
            step();
            ok = true;
        } catch (...) {
        }
    };
    return RunInWindowThreadOf(w, guarded) && ok;
}

}  // namespace controls
