// A plug-in that carries the fixture library as its resources "TYPELIB" 1
// and 2, as a module built with its own type library does.
#include <windef.h>

extern "C" __attribute__((visibility("default"))) int TypelibModuleMarker() { return 42; }
