/*
 * Keeps the plug-in's module lock and its file name, which is read through the module handle on
 * first request.
 */
#include "BaseOV/ModuleIntf.h"

#include "Quellmar/FileScopeOrder.h"
#include "Quellmar/ModuleStartup.h"

namespace BaseOV {
namespace {

CComAutoCriticalSection g_moduleLock KVQT_FILE_SCOPE(ModuleLock);
Quellmar::WideString g_moduleFileName KVQT_FILE_SCOPE(ModuleFileName);

}  // namespace

CComAutoCriticalSection& GetModuleLock() { return g_moduleLock; }

LPCWSTR GetModuleFileNameOnly()
{
    if (g_moduleFileName.empty()) {
        // The extra element stays zero, so a path cut at MAX_PATH characters still ends.
        WCHAR path[MAX_PATH + 1] = {};
        ::GetModuleFileNameW(Quellmar::GetModuleInstance(), path, MAX_PATH);
        g_moduleFileName = Quellmar::ExtractFileName(Quellmar::WideString(path));
    }
    return g_moduleFileName.c_str();
}

}  // namespace BaseOV
