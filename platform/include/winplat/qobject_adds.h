// How many QObjects the process-wide table has seen made (winplat/qobjects.h):
// a caller that keeps objects of a class found by a walk of the table looks
// again only once this count moved, and then at the objects made since.
// Any thread; never decreases.
#pragma once

#include "../windef.h"

WINPLAT_API ULONGLONG winplat_QObjectsMade(void);

// Calls visit with each object made after the count *since that the table
// still has alive, each once, in no order, until it returns FALSE; *since
// becomes the count they reach. Read before the first visit and visited
// without the lock: an object may be gone by its visit, or a new one stand
// at its address (ask winplat_QObjectState, then its thread). FALSE, none
// visited and *since unchanged, when more objects were made since than the
// table keeps in order: walk it whole then (winplat_QObjectsForEach).
WINPLAT_API BOOL winplat_QObjectsMadeSince(ULONGLONG* since, BOOL (*visit)(void* object, void* context),
                                           void* context);

// How many times, on the application's thread, an object other than a widget
// was given a parent or an action was added to a widget, as the stand-in's
// application event filter saw: a caller that keeps what a walk down from the
// application's windows found walks again only once this count moved. FALSE
// (count untouched) off the application's thread or while no filter watches.
WINPLAT_API BOOL winplat_QObjectsJoined(ULONGLONG* count);

// Calls visit, on the application's thread, with each object that joined
// another after the count *since of winplat_QObjectsJoined (the object given
// a parent, the action added), in the order they joined, until it returns
// FALSE; *since becomes the count they reach. An address is kept as it was
// seen: the object may be gone since, or made before the object table (probe
// it before reading it), and one may come twice. FALSE, none visited and
// *since unchanged, where winplat_QObjectsJoined says FALSE, and when the
// watcher does not know them all (more joined than it keeps, or some while
// no filter watched): walk down from the windows again then.
WINPLAT_API BOOL winplat_QObjectsJoinedSince(ULONGLONG* since, BOOL (*visit)(void* object, void* context),
                                             void* context);
