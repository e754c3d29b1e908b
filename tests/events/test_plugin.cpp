// The notifier as the host reaches it: through the object manager of the
// loaded plug-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "events_fixture.h"
#include "proxy_plugin.h"

using namespace eventstest;

TEST(EventsPlugin, ManagerHandsOutTheNotifierWhichReportsToTheSink)
{
    ProxyPlugin plugin;
    IkvQtObjectsManager* manager = plugin.Manager();
    ASSERT_NE(manager, nullptr);
    IkvQtEventsNotifier* notifier = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)), S_OK);
    IkvQtEventsNotifier* again = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(notifier, again) << "one notifier per manager";
    again->Release();
    // The notifier is a separate object: its identity is not the manager's.
    IUnknown* identity = nullptr;
    ASSERT_EQ(notifier->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    IUnknown* managerIdentity = nullptr;
    manager->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&managerIdentity));
    EXPECT_NE(identity, managerIdentity);
    identity->Release();
    managerIdentity->Release();

    auto* sink = new RecordingSink;
    ASSERT_EQ(notifier->SetSink(sink), S_OK);
    {
        QSpinBox spin;
        HRESULT hr = E_UNEXPECTED;
        gui_test::OnHostThread([&] { hr = notifier->Subscribe(&spin, &SpinBoxKind); });
        ASSERT_EQ(hr, S_OK);
        spin.setValue(12);
        const std::vector<Report> reports = sink->Take();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].value.toStdString(), "I4:12");
    }
    EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    notifier->Release();
    manager->Release();
    plugin.Unload();
    sink->Release();
}

// The host unloads without unsubscribing: the plug-in's detach disconnects
// its listeners, and the application's controls go on without it.
TEST(EventsPlugin, ListenersStillSubscribedAtUnloadAreDropped)
{
    QSpinBox spin;
    auto* sink = new RecordingSink;
    {
        ProxyPlugin plugin;
        IkvQtObjectsManager* manager = plugin.Manager();
        ASSERT_NE(manager, nullptr);
        IkvQtEventsNotifier* notifier = nullptr;
        ASSERT_EQ(manager->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)), S_OK);
        ASSERT_EQ(notifier->SetSink(sink), S_OK);
        HRESULT hr = E_UNEXPECTED;
        gui_test::OnHostThread([&] { hr = notifier->Subscribe(&spin, &SpinBoxKind); });
        ASSERT_EQ(hr, S_OK);
        spin.setValue(3);
        EXPECT_EQ(sink->Take().size(), 1u);
        notifier->Release();
        manager->Release();
        plugin.Unload();
        EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
    }
    spin.setValue(4);  // would run the unloaded plug-in's listener
    QCoreApplication::processEvents();
    EXPECT_EQ(spin.value(), 4);
    EXPECT_TRUE(sink->Take().empty());
    sink->Release();
}

namespace {

// What the GUI thread does while the detach runs elsewhere.
enum class GuiThreadWhile {
    kBusy,
    kInTheLoader,
    // Takes the detach's call, then goes on through an older hook of its
    // chain, called by the plug-in's hook procedure, which it returns to.
    kInAnOlderHook,
};

// The GUI thread's older hook: once the detach has begun, it lingers there
// until the plug-in is unmapped or a while has passed. The plug-in's hook
// procedure it returns to must still be there.
struct OlderHook {
    static std::atomic<hostfake::CountingUnloadListener*> detach;
    static std::atomic<bool> lingered;
    static std::atomic<bool> unmappedMeanwhile;

    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        hostfake::CountingUnloadListener* told = detach.load();
        if (told && told->told.load() > 0 && !lingered.exchange(true)) {
            // Shorter than the unload waits for a hooked thread.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (!hostfake::IsUnmapped(KVQT_PROXY_PLUGIN) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            unmappedMeanwhile = hostfake::IsUnmapped(KVQT_PROXY_PLUGIN);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
std::atomic<hostfake::CountingUnloadListener*> OlderHook::detach{nullptr};
std::atomic<bool> OlderHook::lingered{false};
std::atomic<bool> OlderHook::unmappedMeanwhile{false};

struct LateUnloadCase {
    const char* name;
    bool deferred;  // a type information held past the host's unload, released later
    GuiThreadWhile gui;
};

class EventsPluginLateUnload : public ::testing::TestWithParam<LateUnloadCase>
{
};

// The detach cannot reach the GUI thread for longer than a wait slice: it
// ends the listeners from its own thread, and the controls they watched (a
// signal, an event filter, a child's event filter) go on without them.
TEST_P(EventsPluginLateUnload, ListenersEndedFromTheUnloadingThreadLeaveNothingBehind)
{
    const LateUnloadCase& c = GetParam();
    QWidget window;
    auto* check = new QCheckBox(QStringLiteral("check"), &window);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("first"));
    tabs->addTab(new QWidget, QStringLiteral("second"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(check);
    layout->addWidget(combo);
    layout->addWidget(tabs);
    window.show();
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(check, &QCheckBox::clicked, [&clicks] { ++clicks; });

    auto* sink = new RecordingSink;
    // Listeners are told first: its count says the detach has begun.
    auto* detach = new hostfake::CountingUnloadListener;
    auto* host = new hostfake::FakeHost;
    ITypeInfo* held = nullptr;
    HHOOK older = nullptr;
    if (c.gui == GuiThreadWhile::kInAnOlderHook) {
        // Before the plug-in's hooks, which come first in the chain.
        OlderHook::detach = detach;
        OlderHook::lingered = false;
        OlderHook::unmappedMeanwhile = false;
        older = SetWindowsHookExW(WH_GETMESSAGE, &OlderHook::Proc, nullptr, GetCurrentThreadId());
        ASSERT_NE(older, nullptr);
    }
    ProxyPlugin plugin;
    plugin.AddUnloadListener(detach);
    IkvQtObjectsManager* manager = plugin.Manager(host);
    ASSERT_NE(manager, nullptr);
    IkvQtEventsNotifier* notifier = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)), S_OK);
    ASSERT_EQ(notifier->SetSink(sink), S_OK);
    HRESULT subscribed[3] = {E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED};
    gui_test::OnHostThread([&] {
        subscribed[0] = notifier->Subscribe(check, &CheckBoxKind);
        subscribed[1] = notifier->Subscribe(combo, &ComboBoxKind);
        subscribed[2] = notifier->Subscribe(tabs, &TabWidgetKind);
        if (c.deferred) manager->GetTypeInfo(check, &held);
    });
    for (HRESULT hr : subscribed) ASSERT_EQ(hr, S_OK);
    check->click();
    ASSERT_EQ(sink->Take().size(), 1u) << "subscribed";
    notifier->Release();
    manager->Release();
    if (c.deferred) {
        ASSERT_NE(held, nullptr);
    }

    // The host unloads on a thread of its own; with a type information
    // held, the detach comes when that is released, on the stand-in's thread.
    gui_test::Watchdog watchdog(std::chrono::seconds(60), c.name);
    std::thread unloader([handle = plugin.handle, held] {
        dlclose(handle);
        if (held) held->Release();
    });
    plugin.handle = nullptr;
    while (detach->told.load() == 0) std::this_thread::yield();  // no events: the GUI thread is not reachable
    if (c.gui == GuiThreadWhile::kBusy) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
    } else if (c.gui == GuiThreadWhile::kInAnOlderHook) {
        EXPECT_TRUE(gui_test::PumpUntil([] { return hostfake::IsUnmapped(KVQT_PROXY_PLUGIN); }, 10000));
        EXPECT_TRUE(OlderHook::lingered.load()) << "the detach's call came through the hook chain";
        EXPECT_FALSE(OlderHook::unmappedMeanwhile.load());
        UnhookWindowsHookEx(older);
        OlderHook::detach = nullptr;
    } else {
        // Waits for the loader's lock, which the detach holds until it ends.
        void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
        if (self) dlclose(self);
    }
    unloader.join();
    EXPECT_TRUE(gui_test::PumpUntil([] { return hostfake::IsUnmapped(KVQT_PROXY_PLUGIN); }, 10000));

    // Later use of the formerly watched controls reaches nothing of the plug-in.
    check->click();
    combo->setFocus();
    QTest::mouseClick(combo, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTabBar* bar = tabs->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clicks, 2) << "the application goes on";
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(sink->Take().empty());
    EXPECT_EQ(detach->Release(), 0u);
    sink->Release();
    host->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Unload, EventsPluginLateUnload,
    ::testing::Values(LateUnloadCase{"direct unload, GUI thread busy", false, GuiThreadWhile::kBusy},
                      LateUnloadCase{"deferred unload, GUI thread busy", true, GuiThreadWhile::kBusy},
                      LateUnloadCase{"direct unload, GUI thread in the loader", false, GuiThreadWhile::kInTheLoader},
                      LateUnloadCase{"deferred unload, GUI thread in the loader", true, GuiThreadWhile::kInTheLoader},
                      LateUnloadCase{"direct unload, GUI thread in an older hook", false, GuiThreadWhile::kInAnOlderHook},
                      LateUnloadCase{"deferred unload, GUI thread in an older hook", true,
                                     GuiThreadWhile::kInAnOlderHook}),
    [](const ::testing::TestParamInfo<LateUnloadCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace

namespace {

// One load of the proxy as a host uses it: a type information made and one
// of its members called, a control subscribed and its event received, the
// subscription left to the unload, everything released, the plug-in gone.
void LoadUseAndUnload(QCheckBox* check, RecordingSink* sink, IUnknown* host)
{
    ProxyPlugin plugin;
    IkvQtObjectsManager* manager = plugin.Manager(host);
    ASSERT_NE(manager, nullptr);
    IkvQtEventsNotifier* notifier = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)), S_OK);
    ASSERT_EQ(notifier->SetSink(sink), S_OK);
    ITypeInfo* ti = nullptr;
    HRESULT results[4] = {E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED};
    VARIANT checked;
    VariantInit(&checked);
    gui_test::OnHostThread([&] {
        results[0] = notifier->Subscribe(check, &CheckBoxKind);
        results[1] = manager->GetTypeInfo(check, &ti);
        if (!ti) return;
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"checked")};
        MEMBERID id = -1;
        results[2] = ti->GetIDsOfNames(names, 1, &id);
        auto* instance = new hostfake::FakeInstance(check);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        results[3] = ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, DISPATCH_PROPERTYGET, &none,
                                &checked, nullptr, nullptr);
        instance->Release();
    });
    for (HRESULT hr : results) ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(checked.vt, VT_BOOL);
    check->click();
    EXPECT_EQ(sink->Take().size(), 1u);
    ti->Release();
    notifier->Release();
    manager->Release();
    plugin.Unload();
    EXPECT_TRUE(hostfake::IsUnmapped(KVQT_PROXY_PLUGIN));
}

// Loads and unloads leave nothing of the plug-in behind: what the first ones
// make once per process (the stand-in's own tables, Qt's) is made by then.
TEST(ProxyPluginCycles, HundredLoadsAndUnloadsLeaveNoGrowth)
{
    constexpr int kMeasured = 90;
    QCheckBox check(QStringLiteral("check"));
    check.show();
    QCoreApplication::processEvents();
    auto* sink = new RecordingSink;
    auto* host = new hostfake::FakeHost;
    long long growth = 0;
    ASSERT_TRUE(hostfake::GrowthOverLoads(10, kMeasured, [&] {
        LoadUseAndUnload(&check, sink, host);
        return !HasFatalFailure();
    }, &growth));
    RecordProperty("growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, hostfake::kBytesLeftPerLoad * kMeasured) << growth << " bytes over " << kMeasured << " loads";
    check.click();  // formerly subscribed, reaching nothing of the plug-in
    EXPECT_TRUE(sink->Take().empty());
    sink->Release();
    host->Release();
}

}  // namespace
