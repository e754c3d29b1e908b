// How many QObjects the process-wide table has seen made (winplat/qobjects.h):
// a caller that keeps objects of a class found by a walk of the table walks
// it again only once this count moved. Any thread; never decreases.
#pragma once

#include "../windef.h"

WINPLAT_API ULONGLONG winplat_QObjectsMade(void);
