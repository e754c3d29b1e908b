// Construction order of the proxy's file-scope objects: all of them are built
// before the entry function sees DLL_PROCESS_ATTACH, lower numbers first, and
// destroyed after DLL_PROCESS_DETACH in the reverse order. Each object names
// its slot with KVQT_FILE_SCOPE(slot) after its type.
#pragma once

#include <winplat/dllmain.h>

namespace Quellmar::FileScope {
enum Slot : int {
    SystemInfoSnapshot = 1,
    WindowThreadExecutor = 2,
    NonNtSystem = 3,
    WindowTextMappings = 4,
    HtmlTagKinds = 5,
    HtmlTagNames = 6,
    Html5TagNames = 7,
    ModuleLock = 8,
    ModuleFileName = 9,
    QtTypeTable = 10,
    ListenerMetaObjects = 11,
};
}  // namespace Quellmar::FileScope

#define KVQT_FILE_SCOPE(slot) WINPLAT_FILE_SCOPE(1000 + ::Quellmar::FileScope::slot)
