// One loaded plug-in for the whole test program, its object manager set up
// with a fake host, and the manager's helper faces.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcomcli.h>

#include "gui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_fakes.h"
#include "kvQtProxyInterfaces.h"
#include "proxy_plugin.h"

namespace invoke_test {

using gui_test::OnHostThread;
using gui_test::PumpUntil;

inline std::string Utf8(const char16_t* s) { return s ? QString::fromUtf16(s).toStdString() : std::string(); }

inline VARIANT Int(int v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

inline VARIANT Text(const char16_t* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}

inline VARIANT Bool(bool b)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

inline VARIANT Dispatch(IDispatch* d)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_DISPATCH;
    x.pdispVal = d;
    if (d) d->AddRef();
    return x;
}

class PluginTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        if (plugin) return;  // one plug-in for every suite; unloaded at exit
        plugin = new ProxyPlugin;
        manager = plugin->Manager();
        host = new hostfake::FakeHost;
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Initialize(host), S_OK);
        manager->QueryInterface(IID_IkvQtObjectsHelper, reinterpret_cast<void**>(&objects));
        manager->QueryInterface(IID_IkvQtWidgetsHelper, reinterpret_cast<void**>(&widgets));
        ASSERT_NE(objects, nullptr);
        ASSERT_NE(widgets, nullptr);
    }
    // At the end of the program: what the host holds, then the plug-in.
    static void ReleaseAll()
    {
        for (IUnknown* p : {static_cast<IUnknown*>(objects), static_cast<IUnknown*>(widgets),
                            static_cast<IUnknown*>(manager)})
            if (p) p->Release();
        objects = nullptr;
        widgets = nullptr;
        manager = nullptr;
        delete plugin;
        plugin = nullptr;
        if (host) host->Release();
        host = nullptr;
    }
protected:
    void SetUp() override
    {
        factory().calls.clear();
        factory().result = S_OK;
    }

    static hostfake::FakeWrapperFactory& factory() { return *host->factory; }

    static CComPtr<ITypeInfo> TypeInfoOf(QObject* object)
    {
        CComPtr<ITypeInfo> ti;
        EXPECT_EQ(manager->GetTypeInfo(object, &ti), S_OK);
        return ti;
    }

    // ITypeInfo::Invoke of a member by name, on the type information of
    // `object`, with `instance` as the host's object (a fake for `object`
    // when none is given). args[0] is the member's first parameter.
    static HRESULT Call(QObject* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                        VARIANT* result, IUnknown* instance = nullptr)
    {
        CComPtr<ITypeInfo> ti = TypeInfoOf(object);
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        MEMBERID id = -1;
        HRESULT hr = ti ? ti->GetIDsOfNames(names, 1, &id) : E_FAIL;
        if (SUCCEEDED(hr)) {
            auto* own = instance ? nullptr : new hostfake::FakeInstance(object);
            IUnknown* inst = instance ? instance : static_cast<IHostInstanceAccessor*>(own);
            DISPID put = DISPID_PROPERTYPUT;
            const bool isPut = (flags & DISPATCH_PROPERTYPUT) != 0;
            DISPPARAMS params{args.data(), isPut ? &put : nullptr, UINT(args.size()), isPut ? 1u : 0u};
            hr = ti->Invoke(inst, id, flags, &params, result, nullptr, nullptr);
            if (own) own->Release();
        }
        for (VARIANT& v : args) VariantClear(&v);
        return hr;
    }

    static ProxyPlugin* plugin;
    static IkvQtObjectsManager* manager;
    static IkvQtObjectsHelper* objects;
    static IkvQtWidgetsHelper* widgets;
    static hostfake::FakeHost* host;
};

}  // namespace invoke_test
