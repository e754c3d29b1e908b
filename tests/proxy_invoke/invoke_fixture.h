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
#include "type_info_calls.h"

namespace invoke_test {

using gui_test::OnHostThread;
using gui_test::PumpUntil;

using hostcall::Bool;
using hostcall::Dispatch;
using hostcall::Int;
using hostcall::Text;
using hostcall::Utf8;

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

    static CComPtr<ITypeInfo> TypeInfoOf(QObject* object) { return hostcall::TypeInfoOf(manager, object); }

    // ITypeInfo::Invoke of a member by name (hostcall::CallByName).
    static HRESULT Call(QObject* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                        VARIANT* result, IUnknown* instance = nullptr)
    {
        return hostcall::CallByName(manager, object, name, flags, std::move(args), result, instance);
    }

    static ProxyPlugin* plugin;
    static IkvQtObjectsManager* manager;
    static IkvQtObjectsHelper* objects;
    static IkvQtWidgetsHelper* widgets;
    static hostfake::FakeHost* host;
};

}  // namespace invoke_test
