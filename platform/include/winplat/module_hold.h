// Library references that a plug-in hands over to be given back later, from
// code that is not the plug-in's own: the stand-in library is never unloaded,
// so the thread that closes the last reference does not return into code that
// the close unmapped.
#pragma once

#include "../windef.h"

// Gives the dlopen handle back (dlclose) delayMs from now, on a thread of the
// stand-in, unless it is reclaimed first.
WINPLAT_API void winplat_DlcloseLater(void* handle, DWORD delayMs);

// Takes back a handle handed over and not given back yet: TRUE when it was
// still pending (the caller owns the reference again).
WINPLAT_API BOOL winplat_ReclaimDlclose(void* handle);
