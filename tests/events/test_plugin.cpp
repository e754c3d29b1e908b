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
