// The host unloads the plug-in early: with a type information still held,
// and with a call still running in the plug-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <winplat/testing.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host_fakes.h"
#include "kvQtControlHelpers.h"
#include "plugin_unload.h"
#include "proxy_plugin.h"

using hostfake::FakeHost;
using hostfake::FakeInstance;

namespace {

// Pumps the GUI thread's events until the plug-in is gone or ms pass.
bool WaitUnmapped(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!hostfake::IsUnmapped(KVQT_PROXY_PLUGIN)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ProxyUnload, ATypeInformationHeldPastTheUnloadKeepsThePluginUntilItIsReleased)
{
    auto* listener = new hostfake::CountingUnloadListener;
    auto* host = new FakeHost;
    QPushButton button(QStringLiteral("push"));
    ITypeInfo* ti = nullptr;
    ProxyPlugin plugin;
    plugin.AddUnloadListener(listener);
    IkvQtObjectsManager* manager = plugin.Manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Initialize(host), S_OK);
    ASSERT_EQ(manager->GetTypeInfo(&button, &ti), S_OK);
    manager->Release();

    hostfake::Close(plugin.handle);  // the host unloads while it still holds ti
    plugin.handle = nullptr;
    EXPECT_FALSE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
    EXPECT_EQ(listener->told.load(), 0);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"checkable")};
    MEMBERID id = -1;
    ASSERT_EQ(ti->GetIDsOfNames(names, 1, &id), S_OK);
    auto* instance = new FakeInstance(&button);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, DISPATCH_PROPERTYGET, &none, &result,
                         nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    instance->Release();

    ti->Release();
    EXPECT_TRUE(WaitUnmapped(5000)) << "the last release lets it go";
    EXPECT_EQ(listener->told.load(), 1) << "and its detach tells the listeners";
    EXPECT_EQ(listener->Release(), 0u);
    host->Release();
}

// The type informations the plug-in keeps for itself (each class's, cached)
// are given up before its registry waits for what the host holds: an unload
// with nothing held by the host has nothing to disconnect or wait for.
TEST(ProxyUnload, TypeInformationsOnlyThePluginHoldsAreNotWaitedFor)
{
    QPushButton button(QStringLiteral("push"));
    auto* host = new FakeHost;
    ProxyPlugin plugin;
    IkvQtObjectsManager* manager = plugin.Manager(host);
    ASSERT_NE(manager, nullptr);
    ITypeInfo* ti = nullptr;
    ASSERT_EQ(manager->GetTypeInfo(&button, &ti), S_OK);
    ti->Release();
    manager->Release();

    static std::vector<std::string> output;
    output.clear();
    winplat_SetDebugOutputHook([](const char* text, void*) { output.emplace_back(text); }, nullptr);
    plugin.Unload();
    winplat_SetDebugOutputHook(nullptr, nullptr);
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
    EXPECT_EQ(std::count(output.begin(), output.end(), "OVR_INTERNAL_DISABLE_EXCEPTION"), 0)
        << "nothing left to disconnect";
    host->Release();
}

// Kept by the test to the end: after the unload the plug-in's objects can
// only be forgotten, never released.
IkvQtObjectsManager* g_managerAfterUnload = nullptr;
ITypeInfo* g_typeInfoAfterUnload = nullptr;

TEST(ProxyUnload, ACallInFlightEndsBeforeTheUnloadAndTheApplicationGoesOn)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("push"), &window);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* host = new FakeHost;
    ProxyPlugin plugin;
    g_managerAfterUnload = plugin.Manager();
    ASSERT_NE(g_managerAfterUnload, nullptr);
    ASSERT_EQ(g_managerAfterUnload->Initialize(host), S_OK);

    std::atomic<int> stage{0};
    std::atomic<HRESULT> hr{E_PENDING};
    std::thread caller([&] {
        stage = 1;
        // Waits for the GUI thread, which is busy unloading.
        ITypeInfo* ti = nullptr;
        hr = g_managerAfterUnload->GetTypeInfo(button, &ti);
        g_typeInfoAfterUnload = ti;
        stage = 2;
    });
    while (stage.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plugin.Unload();
    caller.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_EQ(hr.load(), S_OK) << "served by the detach's wait";
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));

    button->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1) << "the application goes on";
    host->Release();
}

IkvQtLineEditHelper* g_helperAfterUnload = nullptr;

TEST(ProxyUnload, AHelperCallInFlightEndsBeforeTheUnload)
{
    QWidget window;
    auto* edit = new QLineEdit(QStringLiteral("kept"), &window);
    window.show();
    auto* host = new FakeHost;
    ProxyPlugin plugin;
    IkvQtObjectsManager* manager = plugin.Manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Initialize(host), S_OK);
    ASSERT_EQ(manager->QueryInterface(__uuidof(IkvQtLineEditHelper), reinterpret_cast<void**>(&g_helperAfterUnload)),
              S_OK);
    manager->Release();

    std::atomic<int> stage{0};
    std::atomic<HRESULT> hr{E_PENDING};
    BSTR text = nullptr;
    std::thread caller([&] {
        stage = 1;
        // Waits for the GUI thread, which is busy unloading.
        hr = g_helperAfterUnload->GetText(edit, &text);
        stage = 2;
    });
    while (stage.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    plugin.Unload();
    caller.join();
    EXPECT_EQ(hr.load(), S_OK) << "served by the detach's wait";
    EXPECT_EQ(std::u16string(text ? text : u""), u"kept");
    SysFreeString(text);
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
    edit->setText(QStringLiteral("changed"));
    QCoreApplication::processEvents();
    host->Release();
}

// An application without a native window yet is reached through Qt's own
// queue; a call that the busy GUI thread did not take in time is withdrawn,
// and must not stay in that queue past the unload with the plug-in's code:
// neither when the host's unload runs the detach on the GUI thread, nor when
// a type information released last defers it to another thread while the
// GUI thread has not yet looked at its queue.
TEST(ProxyUnload, ACallWithdrawnFromAWindowlessGuiThreadDoesNotOutliveTheUnload)
{
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "detach at the last release" : "detach in the host's unload");
        QLineEdit edit(QStringLiteral("never shown"));
        auto* host = new FakeHost;
        ProxyPlugin plugin;
        IkvQtObjectsManager* manager = plugin.Manager(host);
        ASSERT_NE(manager, nullptr);
        IkvQtLineEditHelper* helper = nullptr;
        ASSERT_EQ(manager->QueryInterface(__uuidof(IkvQtLineEditHelper), reinterpret_cast<void**>(&helper)), S_OK);
        ITypeInfo* held = nullptr;
        if (deferred) {
            ASSERT_EQ(manager->GetTypeInfo(&edit, &held), S_OK);
        }
        manager->Release();

        std::atomic<HRESULT> hr{E_PENDING};
        BSTR text = nullptr;
        std::thread caller([&] { hr = helper->GetText(&edit, &text); });
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // busy past a wait slice
        caller.join();
        EXPECT_EQ(hr.load(), E_FAIL) << "withdrawn, not run";
        EXPECT_EQ(text, nullptr);
        helper->Release();
        if (deferred) {
            hostfake::Close(plugin.handle);
            plugin.handle = nullptr;
            std::thread([held] { held->Release(); }).join();
            // The GUI thread stays away from its queue until the plug-in is gone.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!hostfake::IsUnmapped(KVQT_PROXY_PLUGIN) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            plugin.Unload();
        }
        EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
        QCoreApplication::processEvents();  // would run what was withdrawn
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(edit.text(), QStringLiteral("never shown")) << "the application goes on";
        host->Release();
    }
}

}  // namespace
