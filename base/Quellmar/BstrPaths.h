// The path helpers of module start-up on the COM support library's strings.
// Out of memory raises _com_error (E_OUTOFMEMORY).
#pragma once

#include "ModuleStartup.h"

#include <comutil.h>

namespace Quellmar {

// The text before the last folder separator; empty when there is none.
_bstr_t ExtractFolder(const _bstr_t& path);
// A new string with the name and extension of the last path component.
_bstr_t ExtractFileName(const _bstr_t& path);

}  // namespace Quellmar
