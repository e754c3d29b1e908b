// The wrappers plug-in loaded the way a host loads it, for benchmarks.
#pragma once

#include <dlfcn.h>

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>

#include <cstdio>
#include <cstdlib>

#include <QtCore/QString>

#include "kvQtWrappersInterfaces.h"

namespace benchplugin {

// A manager of the plug-in, loaded once and kept for the run.
inline IWrappersManager* Manager()
{
    using PFN_GetModuleIntf = HRESULT (*)(IUnknown**);
    static IWrappersManager* manager = [] {
        void* handle = dlopen(KVQT_WRAPPERS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::abort();
        }
        auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
        CComPtr<IUnknown> module;
        getModuleIntf(&module);
        CComPtr<IWrappersModule> wrappers;
        module->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&wrappers));
        CComPtr<IUnknown> unknown;
        wrappers->CreateWrappersManager(&unknown);
        IWrappersManager* m = nullptr;
        unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&m));
        return m;
    }();
    return manager;
}

// Frees a result the plug-in handed out as an exposer over its heap copy
// (a T): the copy is the script's, and giving it back keeps a run from growing.
template <class T>
void FreeResult(VARIANT& result)
{
    CComPtr<IkvInstanceProxy> proxy;
    result.pdispVal->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy));
    void* copy = nullptr;
    proxy->GetInstance(&copy);
    proxy.Release();
    VariantClear(&result);
    delete static_cast<T*>(copy);
}

inline void FreeStringResult(VARIANT& result) { FreeResult<QString>(result); }

// Arguments as a script passes them (the caller keeps an object's reference).
inline VARIANT Object(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return v;
}

inline VARIANT Int(int n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_INT;
    v.intVal = n;
    return v;
}

inline VARIANT I4(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

inline DISPID IdOf(IDispatch* d, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

}  // namespace benchplugin
