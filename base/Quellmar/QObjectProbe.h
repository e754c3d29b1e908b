// Whether a raw pointer that came from outside is a live QObject, for both
// plug-ins: the process's live-object table answers for every object made
// after it; an older object (or anything else) is probed without touching
// memory that may not be there, and nothing behind the pointer is read as an
// object before the probe has passed.
#pragma once

#include <windows.h>

#include <winplat/qobjects.h>

class QObject;

namespace Quellmar {

// p as a live QObject: S_OK; E_POINTER when it points at no object;
// E_INVALIDARG when the object is gone or its destruction has begun. Exact
// on the object's own thread, where nothing can destroy it meanwhile.
HRESULT LiveQObjectHere(const void* p, QObject** out);
// The same with the table's answer for p already taken.
HRESULT LiveQObjectHere(const void* p, WINPLAT_QOBJECT_STATE state, QObject** out);

// Whether p may be read as a QObject on any thread: known alive to the
// table, or unknown to it and passing the probe.
bool MayBeQObject(const void* p);

// Whether the memory at p looks like a QObject whose destruction has not
// begun, read only where it is readable; p may be anything.
bool ProbeQObject(const void* p);

}  // namespace Quellmar
