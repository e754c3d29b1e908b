// Per-thread last error.
#pragma once

#include "windef.h"
#include "winerror.h"

WINPLAT_API DWORD WINAPI GetLastError(void);
WINPLAT_API void WINAPI SetLastError(DWORD dwErrCode);
