// The wrappers plug-in loaded beside the proxy, for exposers as the host
// really passes them.
#pragma once

#include <windows.h>

namespace invoke_test {

// A new exposer of the wrappers plug-in for instance as the named type (one
// reference for the caller); NULL when the plug-in or the type is missing.
// The plug-in is loaded at the first call and stays for the whole program.
IDispatch* Expose(const char16_t* typeName, void* instance);

}  // namespace invoke_test
