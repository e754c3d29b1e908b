// How many QObjects the process-wide table has seen made (winplat/qobjects.h):
// a caller that keeps objects of a class found by a walk of the table walks
// it again only once this count moved. Any thread; never decreases.
#pragma once

#include "../windef.h"

WINPLAT_API ULONGLONG winplat_QObjectsMade(void);

// How many times, on the application's thread, an object other than a widget
// was given a parent or an action was added to a widget, as the stand-in's
// application event filter saw: a caller that keeps what a walk down from the
// application's windows found walks again only once this count moved. FALSE
// (count untouched) off the application's thread or while no filter watches.
WINPLAT_API BOOL winplat_QObjectsJoined(ULONGLONG* count);
