// Debugger output: silent here (no debugger to receive it). Tests observe it
// through winplat_SetDebugOutputHook in winplat/testing.h.
#pragma once

#include "windef.h"

WINPLAT_API void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
WINPLAT_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
