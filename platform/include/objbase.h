// COM run-time services.
#pragma once

#include "objidl.h"

// ---------------------------------------------------------------- GUIDs
WINPLAT_API HRESULT WINAPI CoCreateGuid(GUID* pguid);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": 39 characters with the NUL; returns that count, 0 if cchMax is too small.
WINPLAT_API int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
WINPLAT_API HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, IID* lpiid);
WINPLAT_API HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
