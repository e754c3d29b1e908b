// Removing a thread hook for good: a module about to unload must know that
// its hook procedure is not running any more, up to its last instruction,
// and never will again.
#pragma once

#include "../windef.h"
#include "../winuser.h"

// UnhookWindowsHookEx, then up to timeoutMs (INFINITE: without limit) for the
// calls of the hook under way on the hooked thread to return; no call begins
// once this has begun. Called on the hooked thread itself it does not wait
// (its calls are the caller's own). FALSE with ERROR_INVALID_HOOK_HANDLE when
// hhk names no hook, FALSE with ERROR_TIMEOUT when a call was still under way
// (the hook is removed all the same). Do not hold a lock that the hook
// procedure takes.
WINPLAT_API BOOL winplat_UnhookWindowsHookExAndWait(HHOOK hhk, DWORD timeoutMs);
