// A plug-in that carries the built ZiZazovuVaru library as its resource
// "TYPELIB" 1, as the wrappers plug-in does.
#include <windef.h>

extern "C" __attribute__((visibility("default"))) int ZiZazovuVaruModuleMarker() { return 1; }
