// The factory table of a plug-in built without exposer classes: it knows no
// name, so every request answers E_NOINTERFACE.
#include "WrapperFactory.h"

const WrapperFactoryEntry g_wrapperFactory[] = {{nullptr, nullptr}};
const size_t g_wrapperFactoryCount = 0;
