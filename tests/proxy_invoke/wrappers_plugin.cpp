/*
 * Turns a type name and an instance pointer into an exposer, going from the plug-in's exported
 * function to its module, then to one manager that all calls share.
 */
#include "wrappers_plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcomcli.h>

#include "kvQtWrappersInterfaces.h"

namespace invoke_test {
namespace {

typedef HRESULT (*PFN_GetModuleIntf)(IUnknown** out);

IWrappersManager* LoadManager()
{
    // The handle is never closed, since the returned manager's code lives in the library.
    void* handle = dlopen(KVQT_WRAPPERS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "dlopen: " << dlerror();
        return nullptr;
    }
    auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
    CComPtr<IUnknown> unknown;
    CComPtr<IWrappersModule> module;
    CComPtr<IUnknown> managerUnknown;
    IWrappersManager* manager = nullptr;
    // The chain stops at the first failure and leaves manager null; the smart pointers release the
    // intermediate interfaces.
    if (getModuleIntf && SUCCEEDED(getModuleIntf(&unknown)) &&
        SUCCEEDED(unknown->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&module))) &&
        SUCCEEDED(module->CreateWrappersManager(&managerUnknown)))
        managerUnknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager));
    EXPECT_NE(manager, nullptr);
    return manager;
}

}  // namespace

IDispatch* Expose(const char16_t* typeName, void* instance)
{
    // Held to the end of the program, as the exposers made through it.
    static IWrappersManager* manager = LoadManager();
    IDispatch* out = nullptr;
    // A failed load is remembered too: the static is initialised once, so later calls return null
    // without retrying.
    if (!manager || FAILED(manager->CreateWrapperByTypeName(typeName, instance, &out))) return nullptr;
    return out;
}

}  // namespace invoke_test
