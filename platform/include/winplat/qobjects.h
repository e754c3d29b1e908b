// The process-wide table of live QObjects, kept from Qt's object-lifetime
// hooks (chained after any hooks installed before). One table for the whole
// process: both plug-ins ask it, and it outlives them (the stand-in library is
// never unloaded once loaded), so no plug-in leaves a hook pointing into
// unmapped code.
//
// Exact for every object created after the stand-in was loaded, and for
// older objects once they are destroyed; for an older object still alive the
// table cannot know, and the caller falls back to probing the memory.
#pragma once

#include "../windef.h"

enum WINPLAT_QOBJECT_STATE {
    // Its storage holds the object: from the end of QObject's constructor to
    // the end of its destructor. On the object's own thread, also check
    // QObjectData::wasDeleted (and QWidget's in_destructor) to refuse an
    // object that is being destroyed.
    WINPLAT_QOBJECT_LIVE = 0,
    WINPLAT_QOBJECT_GONE = 1,     // destroyed (the address may hold something else now)
    WINPLAT_QOBJECT_UNKNOWN = 2,  // never seen: created before the table, or not a QObject
};

// What the table knows of p. Any thread; never touches *p.
WINPLAT_API WINPLAT_QOBJECT_STATE winplat_QObjectState(const void* p);

// Calls visit with each object the table knows live, in no order, until it
// returns FALSE. The table is read once, before the first visit, and no lock
// is held while visiting: an object may be gone by its visit (ask
// winplat_QObjectState, then its thread, before touching it), and objects
// made meanwhile are not visited. Objects made before the table are not known.
// FALSE when the table could not be read (no memory for its copy): none was
// visited.
WINPLAT_API BOOL winplat_QObjectsForEach(BOOL (*visit)(void* object, void* context), void* context);

// The id of the thread whose QThread is qthread, when that thread has a
// message queue (the application's thread always has one); else 0.
WINPLAT_API DWORD winplat_QThreadId(const void* qthread);

// Whether the hooks are in place (false only when Qt's hook table has a
// version the stand-in does not know).
WINPLAT_API BOOL winplat_QObjectTableActive(void);
