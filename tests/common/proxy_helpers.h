// The proxy plug-in loaded once for the program as the host loads it, and
// the helper interfaces its objects manager hands out.
#pragma once

#include <dlfcn.h>

#include "kvQtProxyInterfaces.h"

namespace proxy_test {

// The manager's IUnknown, one reference kept for the program's life.
inline IUnknown* Manager()
{
    static IUnknown* manager = [] {
        void* handle = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<IUnknown*>(nullptr);
        auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
        IUnknown* module = nullptr;
        if (!getModuleIntf || FAILED(getModuleIntf(&module))) return static_cast<IUnknown*>(nullptr);
        IkvQtProxyModule* proxyModule = nullptr;
        module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule));
        module->Release();
        IUnknown* unknown = nullptr;
        if (proxyModule) {
            proxyModule->GetObjectsManager(&unknown);
            proxyModule->Release();
        }
        return unknown;
    }();
    return manager;
}

// A helper interface, one reference kept for the program's life. Helper
// objects count their references without atomics: tests take them on the GUI
// thread, before any host thread calls through them.
template <class I>
I* Get()
{
    static I* p = [] {
        I* q = nullptr;
        if (Manager()) Manager()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&q));
        return q;
    }();
    return p;
}

// Another interface of the helper object behind From.
template <class I, class From>
I* Also()
{
    static I* p = [] {
        I* q = nullptr;
        if (Get<From>()) Get<From>()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&q));
        return q;
    }();
    return p;
}

}  // namespace proxy_test
