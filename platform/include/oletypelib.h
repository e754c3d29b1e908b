// Type-library services (LoadTypeLib and friends).
#pragma once

#include "oaidl.h"

WINPLAT_API HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
