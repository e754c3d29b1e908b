// A plug-in loaded the way the host loads it (dlopen, then its exported
// GetModuleIntf) and unloaded again, waiting until it is gone.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plugin_unload.h"

namespace hostfake {

class LoadedPlugin
{
public:
    explicit LoadedPlugin(const char* path) : path(path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }
        getModuleIntf = reinterpret_cast<GetModuleIntfFn>(dlsym(handle, "GetModuleIntf"));
    }
    ~LoadedPlugin() { Unload(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // dlclose, and the plug-in gone when this returns unless something still holds it.
    void Unload()
    {
        if (handle) CloseAndWaitUnmapped(handle, path);
        handle = nullptr;
        getModuleIntf = nullptr;
    }

    static std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    std::string FileName() const { return FileNameOf(path); }

    using GetModuleIntfFn = HRESULT(STDAPICALLTYPE*)(IUnknown** out);

    const char* path;
    void* handle = nullptr;
    GetModuleIntfFn getModuleIntf = nullptr;
};

}  // namespace hostfake
