// Loads the proxy plug-in the way the host does and releases it again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host_fakes.h"
#include "host_plugin.h"
#include "kvQtProxyInterfaces.h"

class ProxyPlugin : public hostfake::LoadedPlugin
{
public:
    ProxyPlugin() : LoadedPlugin(KVQT_PROXY_PLUGIN) {}

    // The object manager's interface, one reference for the caller.
    IkvQtObjectsManager* Manager()
    {
        IUnknown* module = nullptr;
        if (FAILED(getModuleIntf(&module))) return nullptr;
        IkvQtProxyModule* proxyModule = nullptr;
        module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule));
        module->Release();
        if (!proxyModule) return nullptr;
        IUnknown* unknown = nullptr;
        proxyModule->GetObjectsManager(&unknown);
        proxyModule->Release();
        if (!unknown) return nullptr;
        IkvQtObjectsManager* manager = nullptr;
        unknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&manager));
        unknown->Release();
        return manager;
    }

    // listener told at the unload (list A of the module object).
    void AddUnloadListener(IUnknown* listener)
    {
        IUnknown* unknown = nullptr;
        ASSERT_EQ(getModuleIntf(&unknown), S_OK);
        IovModuleIntf* module = nullptr;
        ASSERT_EQ(unknown->QueryInterface(IID_IovModuleIntf, reinterpret_cast<void**>(&module)), S_OK);
        EXPECT_EQ(module->AddUnloadListener(listener), S_OK);
        module->Release();
        unknown->Release();
    }

    // The manager initialised with host's factory; NULL (and a failure) when either fails.
    IkvQtObjectsManager* Manager(IUnknown* host)
    {
        IkvQtObjectsManager* manager = Manager();
        if (!manager) {
            ADD_FAILURE() << "no objects manager";
            return nullptr;
        }
        const HRESULT hr = manager->Initialize(host);
        if (FAILED(hr)) {
            ADD_FAILURE() << "Initialize: " << std::hex << hr;
            manager->Release();
            return nullptr;
        }
        return manager;
    }

    static std::string FileName() { return FileNameOf(KVQT_PROXY_PLUGIN); }
};
