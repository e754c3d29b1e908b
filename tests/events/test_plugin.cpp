// The notifier as the host reaches it: through the object manager of the
// loaded plug-in.
#include <gtest/gtest.h>

#include <QSpinBox>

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
