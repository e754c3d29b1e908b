// The notifier's bookkeeping: one listener per object, replacement by kind,
// removal when the object dies, the sink, and host threads racing the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QTabBar>
#include <QMouseEvent>

#include <atomic>
#include <memory>
#include <thread>

#include "events_fixture.h"

using namespace eventstest;

namespace {

size_t CountOf(const std::vector<Report>& reports, const GUID& eventId)
{
    size_t n = 0;
    for (const Report& r : reports) n += r.eventId == eventId;
    return n;
}

// A sink that answers IUnknown only.
class NotASink : public hostfake::ComFake<IUnknown>
{
};

}  // namespace

TEST_F(EventsTest, SubscribingTwiceWithOneKindKeepsOneListener)
{
    QSpinBox spin;
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    EXPECT_EQ(impl->ListenerCount(), 1u);
    spin.setValue(3);
    EXPECT_EQ(sink->Take().size(), 1u);
}

TEST_F(EventsTest, AnotherKindReplacesTheListener)
{
    QSlider slider;
    ASSERT_EQ(SubscribeFromHost(&slider, SliderKindA), S_OK);
    ASSERT_EQ(SubscribeFromHost(&slider, SliderKindB), S_OK);
    EXPECT_EQ(impl->ListenerCount(), 1u);
    slider.setValue(4);
    const std::vector<Report> reports = sink->Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, SliderKindB);
}

TEST_F(EventsTest, UnknownKindFailsAndKeepsTheListener)
{
    QSpinBox spin;
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    const GUID objectDestroyed = ObjectDestroyedKind;
    for (const GUID* kind : {&GUID_NULL, &objectDestroyed, &IID_IUnknown})
        EXPECT_EQ(SubscribeFromHost(&spin, *kind), E_INVALIDARG);
    EXPECT_EQ(notifier->Subscribe(nullptr, &SpinBoxKind), E_POINTER);
    EXPECT_EQ(notifier->Subscribe(&spin, nullptr), E_POINTER);
    spin.setValue(8);
    EXPECT_EQ(sink->Take().size(), 1u);
}

TEST_F(EventsTest, DestroyingTheControlRemovesItsListener)
{
    auto* check = new QCheckBox;
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, "One");
    tabs->show();
    ASSERT_EQ(SubscribeFromHost(check, CheckBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(tabs, TabWidgetKind), S_OK);
    EXPECT_EQ(impl->ListenerCount(), 2u);
    delete check;
    delete tabs;
    EXPECT_EQ(impl->ListenerCount(), 0u);
    EXPECT_TRUE(sink->Take().empty());

    // A new object, perhaps at the same address, is subscribed afresh.
    QCheckBox again;
    ASSERT_EQ(SubscribeFromHost(&again, CheckBoxKind), S_OK);
    again.click();
    const std::vector<Report> reports = sink->Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].sender, &again);
}

TEST_F(EventsTest, UnsubscribeAllSilencesEveryControl)
{
    QSpinBox spin;
    QCheckBox check;
    QComboBox combo;
    combo.addItem("x");
    combo.show();
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&check, CheckBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&combo, ComboBoxKind), S_OK);
    HRESULT hr = E_UNEXPECTED;
    exectest::OnHostThread([&] { hr = notifier->UnsubscribeAll(); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(impl->ListenerCount(), 0u);
    spin.setValue(5);
    check.click();
    emit combo.activated(0);
    EXPECT_TRUE(sink->Take().empty());
}

TEST_F(EventsTest, FilterListenersAreMadeOnTheControlsThread)
{
    QComboBox combo;
    combo.addItem("x");
    QTabWidget tabs;
    tabs.addTab(new QWidget, "One");
    combo.show();
    tabs.show();
    ASSERT_EQ(SubscribeFromHost(&combo, ComboBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&tabs, TabWidgetKind), S_OK);
    // Subscribed from a host thread, the filters still see the presses.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &press);
    QMouseEvent tabPress(QEvent::MouseButtonPress, tabs.tabBar()->tabRect(0).center(), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs.tabBar(), &tabPress);
    const std::vector<Report> reports = sink->Take();
    EXPECT_EQ(CountOf(reports, ComboDropDownOpenEvent), 1u);
    EXPECT_EQ(CountOf(reports, TabClickedEvent), 1u);
}

TEST_F(EventsTest, SetSinkKeepsTheHeldSinkOnFailure)
{
    EXPECT_EQ(notifier->SetSink(sink), S_OK);
    EXPECT_EQ(notifier->SetSink(nullptr), E_FAIL);
    auto* other = new NotASink;
    EXPECT_EQ(notifier->SetSink(other), E_FAIL);
    other->Release();

    QSpinBox spin;
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    spin.setValue(1);
    EXPECT_EQ(sink->Take().size(), 1u);

    auto* second = new RecordingSink;
    EXPECT_EQ(notifier->SetSink(second), S_OK);
    spin.setValue(2);
    EXPECT_TRUE(sink->Take().empty());
    EXPECT_EQ(second->Take().size(), 1u);
    EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    // The notifier holds the new sink until it goes.
    EXPECT_GT(second->refs.load(), 1);
    second->Release();
}

TEST(EventsNotifier, ReportsWithoutASinkAreDropped)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CreateEventsNotifier(&unknown), S_OK);
    IkvQtEventsNotifier* notifier = nullptr;
    unknown->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier));
    IkvQtEventsNotifierInternal* internal = nullptr;
    unknown->QueryInterface(IID_IkvQtEventsNotifierInternal, reinterpret_cast<void**>(&internal));
    unknown->Release();
    ASSERT_TRUE(notifier && internal);

    QSpinBox spin;
    ASSERT_EQ(notifier->Subscribe(&spin, &SpinBoxKind), S_OK);
    spin.setValue(9);  // must not call through the missing sink
    VARIANT value;
    ::VariantInit(&value);
    EXPECT_EQ(internal->FireEvent(&spin, &SpinBoxKind, &ValueChangedEvent, value, 0), E_FAIL);

    EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    internal->Release();
    EXPECT_EQ(notifier->Release(), 0u);
}

TEST_F(EventsTest, NonCheckableButtonsReportNothing)
{
    QCheckBox check;
    check.setCheckable(false);
    QToolButton tool;
    ASSERT_EQ(SubscribeFromHost(&check, CheckBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&tool, ToolButtonKind), S_OK);
    check.click();
    tool.click();
    EXPECT_TRUE(sink->Take().empty());
}

// The host subscribes, replaces and unsubscribes listeners while the GUI
// thread subscribes, fires and destroys its own controls: the listener map
// is shared by both threads.
TEST_F(EventsTest, HostSubscribingWhileControlsDieOnTheGuiThread)
{
    QSpinBox steady;
    QSlider replaced;
    std::atomic<bool> stop{false};
    std::atomic<int> hostRounds{0};
    std::thread host([&] {
        while (!stop) {
            notifier->Subscribe(&steady, &SpinBoxKind);
            notifier->Subscribe(&replaced, (hostRounds & 1) ? &SliderKindA : &SliderKindB);
            if (hostRounds % 8 == 7) notifier->UnsubscribeAll();
            ++hostRounds;
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto* spin = new QSpinBox;
        ASSERT_EQ(notifier->Subscribe(spin, &SpinBoxKind), S_OK);
        spin->setValue(1);
        if (i % 3 == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete spin;
    }
    exectest::PumpUntil([&] { return hostRounds > 50; });
    stop = true;
    host.join();
    for (const Report& r : sink->Take()) EXPECT_EQ(r.eventId, ValueChangedEvent);
}
