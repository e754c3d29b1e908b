// Shell path helpers.
#pragma once

#include "windef.h"

// Leaves only the last component of a path. "\", "/" and ":" separate
// components; a separator at the very end does not ("c:\dir\" gives "dir\").
WINPLAT_API void WINAPI PathStripPathW(LPWSTR pszPath);
