// The notifier's bookkeeping: one listener per object, replacement by kind,
// removal when the object dies, the sink, and host threads racing the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QHeaderView>
#include <QTreeWidget>
#include <QThread>
#include <QToolButton>
#include <QTabBar>
#include <QMouseEvent>

#include <atomic>
#include <memory>
#include <thread>

#include "Quellmar/WindowThreadExecutor.h"
#include "events_fixture.h"

using namespace eventstest;

namespace {

// Counts by event, so reports of other events in the same batch do not disturb the result.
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

// The second Subscribe succeeds as well. The single report shows that the signal was not connected
// twice, which ListenerCount alone would not.
TEST_F(EventsTest, SubscribingTwiceWithOneKindKeepsOneListener)
{
    QSpinBox spin;
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    EXPECT_EQ(impl->ListenerCount(), 1u);
    spin.setValue(3);
    EXPECT_EQ(sink->Take().size(), 1u);
}

// The later kind wins, and the report carries it: one value change gives one report with
// SliderKindB, so the first listener no longer speaks.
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
    // The loop below goes over addresses, and this copy supplies one.
    const GUID objectDestroyed = ObjectDestroyedKind;
    for (const GUID* kind : {&GUID_NULL, &objectDestroyed, &IID_IUnknown})
        EXPECT_EQ(SubscribeFromHost(&spin, *kind), E_INVALIDARG);
    // A missing object or kind is told apart from an unknown kind: E_POINTER here, E_INVALIDARG
    // above.
    EXPECT_EQ(notifier->Subscribe(nullptr, &SpinBoxKind), E_POINTER);
    EXPECT_EQ(notifier->Subscribe(&spin, nullptr), E_POINTER);
    // Exactly one report shows that the five failed calls neither removed the listener nor added
    // another.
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
    // Nothing is unsubscribed by hand: deleting the controls must be enough to drop their
    // listeners, and the sink must hear nothing of it.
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
    // Starts as a failure, so the check below cannot pass unless the call on the host thread
    // really stored its result.
    HRESULT hr = E_UNEXPECTED;
    gui_test::OnHostThread([&] { hr = notifier->UnsubscribeAll(); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(impl->ListenerCount(), 0u);
    // Each control would report this change if its listener were still there.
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
    // Sent to the tab bar, not to the tab widget, and in the tab bar's coordinates, as a real
    // press on a tab would arrive.
    QMouseEvent tabPress(QEvent::MouseButtonPress, tabs.tabBar()->tabRect(0).center(), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs.tabBar(), &tabPress);
    const std::vector<Report> reports = sink->Take();
    // The two reports are counted by event, so their order in the sink does not matter.
    EXPECT_EQ(CountOf(reports, ComboDropDownOpenEvent), 1u);
    EXPECT_EQ(CountOf(reports, TabClickedEvent), 1u);
}

TEST_F(EventsTest, SetSinkKeepsTheHeldSinkOnFailure)
{
    // Setting the sink that is already held is no error.
    EXPECT_EQ(notifier->SetSink(sink), S_OK);
    EXPECT_EQ(notifier->SetSink(nullptr), E_FAIL);
    auto* other = new NotASink;
    EXPECT_EQ(notifier->SetSink(other), E_FAIL);
    // Gives up the test's own reference; the failed SetSink must not have kept the object as its
    // sink.
    other->Release();

    QSpinBox spin;
    ASSERT_EQ(SubscribeFromHost(&spin, SpinBoxKind), S_OK);
    spin.setValue(1);
    // After two failures the first sink still receives reports, so a failing SetSink must leave
    // the held one alone.
    EXPECT_EQ(sink->Take().size(), 1u);

    auto* second = new RecordingSink;
    EXPECT_EQ(notifier->SetSink(second), S_OK);
    spin.setValue(2);
    // The listener was made before the sink changed, yet its report goes to the new one: the sink
    // is looked up when a report is made, not when the control is subscribed.
    EXPECT_TRUE(sink->Take().empty());
    EXPECT_EQ(second->Take().size(), 1u);
    EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    // The notifier holds the new sink until it goes.
    EXPECT_GT(second->refs.load(), 1);
    // Drops only the test's reference; the notifier's own keeps the sink alive beyond this line.
    second->Release();
}

// Uses no fixture, because the fixture's notifier already holds a sink. Subscribing without one
// must still succeed.
TEST(EventsNotifier, ReportsWithoutASinkAreDropped)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CreateEventsNotifier(&unknown), S_OK);
    IkvQtEventsNotifier* notifier = nullptr;
    unknown->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier));
    IkvQtEventsNotifierInternal* internal = nullptr;
    unknown->QueryInterface(IID_IkvQtEventsNotifierInternal, reinterpret_cast<void**>(&internal));
    // Each successful QueryInterface added a reference, so the first pointer can go before the
    // other two are used.
    unknown->Release();
    ASSERT_TRUE(notifier && internal);

    QSpinBox spin;
    ASSERT_EQ(notifier->Subscribe(&spin, &SpinBoxKind), S_OK);
    spin.setValue(9);  // must not call through the missing sink
    VARIANT value;
    ::VariantInit(&value);
    // A direct call learns of the missing sink through E_FAIL, while the value change above simply
    // passes without a report.
    EXPECT_EQ(internal->FireEvent(&spin, &SpinBoxKind, &ValueChangedEvent, value, 0), E_FAIL);

    EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    internal->Release();
    // A count of 0 shows that no reference is left over, neither from the listener nor from the
    // dropped reports.
    EXPECT_EQ(notifier->Release(), 0u);
}

// All four controls can be subscribed; it is their state or surroundings that keep them silent.
// The header signals are emitted by hand, so the silence is not due to a missing signal.
TEST_F(EventsTest, ControlsOutsideTheirReportsSayNothing)
{
    QCheckBox check;
    check.setCheckable(false);
    QToolButton tool;  // not checkable
    QHeaderView loose(Qt::Horizontal);
    QTreeWidget tree;  // its header's parent is no table
    tree.setHeaderLabels({"a", "b"});
    ASSERT_EQ(SubscribeFromHost(&check, CheckBoxKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&tool, ToolButtonKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(&loose, HeaderViewKind), S_OK);
    ASSERT_EQ(SubscribeFromHost(tree.header(), HeaderViewKind), S_OK);
    check.click();
    tool.click();
    emit loose.sectionPressed(0);
    emit tree.header()->sectionPressed(1);
    EXPECT_TRUE(sink->Take().empty());
}

// The host subscribes, replaces and unsubscribes listeners while the GUI
// thread subscribes, fires and destroys its own controls: the listener map
// is shared by both threads.
TEST_F(EventsTest, HostSubscribingWhileControlsDieOnTheGuiThread)
{
    // Both controls outlive the host thread, which is joined before they go out of scope.
    QSpinBox steady;
    QSlider replaced;
    std::atomic<bool> stop{false};
    std::atomic<int> hostRounds{0};
    std::thread host([&] {
        while (!stop) {
            notifier->Subscribe(&steady, &SpinBoxKind);
            // Switches between kind B in even rounds and kind A in odd ones, so a listener is
            // being replaced again and again.
            notifier->Subscribe(&replaced, (hostRounds & 1) ? &SliderKindA : &SliderKindB);
            // True in rounds 7, 15, 23 and so on, which may also remove the listener the GUI
            // thread has just made.
            if (hostRounds % 8 == 7) notifier->UnsubscribeAll();
            ++hostRounds;
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto* spin = new QSpinBox;
        ASSERT_EQ(notifier->Subscribe(spin, &SpinBoxKind), S_OK);
        // May or may not be reported, depending on whether the host has just unsubscribed
        // everything, so the number of reports is not checked.
        spin->setValue(1);
        // Carries out pending deleteLater calls at i = 0, 3, 6 and so on, and so mixes deferred
        // deletions into the race.
        if (i % 3 == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete spin;
    }
    // Makes sure the host has been through more than 50 rounds however the threads were scheduled.
    // Pumping also lets work sent to this thread run meanwhile.
    gui_test::PumpUntil([&] { return hostRounds > 50; });
    stop = true;
    host.join();
    // The values of steady and replaced are never changed, so whatever was reported must come from
    // the short-lived spin boxes.
    for (const Report& r : sink->Take()) EXPECT_EQ(r.eventId, ValueChangedEvent);
}

namespace {

// A host that unsubscribes everything from inside its first report.
class UnsubscribingSink : public RecordingSink
{
public:
    // Records first and unsubscribes second, so the report is already kept when the listener goes.
    // Without a notifier it acts as a plain recording sink.
    STDMETHODIMP OnEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                         LONG_PTR extra) override
    {
        RecordingSink::OnEvent(sender, kind, eventId, value, extra);
        if (notifier) notifier->UnsubscribeAll();
        return S_OK;
    }
    // Whoever sets this must keep the notifier alive while reports can arrive, or reset it to
    // null.
    IkvQtEventsNotifier* notifier = nullptr;  // not counted
};

}  // namespace

// The reporting listener is deleted while its own slot or filter is on the stack.
TEST_F(EventsTest, SinkUnsubscribingInsideAReport)
{
    auto* reentrant = new UnsubscribingSink;
    reentrant->notifier = notifier;
    ASSERT_EQ(notifier->SetSink(reentrant), S_OK);

    QTableWidget table(2, 2);
    QTabWidget tabs;
    tabs.addTab(new QWidget, "One");
    tabs.show();
    // Round 0 reports through a signal, round 1 through an event filter. Both controls are
    // subscribed again each time, because the first report removes both listeners.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(SubscribeFromHost(&table, TableWidgetKind), S_OK);
        ASSERT_EQ(SubscribeFromHost(&tabs, TabWidgetKind), S_OK);
        if (round == 0) {
            emit table.clicked(table.model()->index(1, 1));
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, tabs.tabBar()->tabRect(0).center(), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tabs.tabBar(), &press);
        }
        EXPECT_EQ(reentrant->Take().size(), 1u);
        // The control that did not report has lost its listener too.
        EXPECT_EQ(impl->ListenerCount(), 0u);
    }
    // Cleared before the fixture's sink is put back, so this sink can no longer unsubscribe
    // anything.
    reentrant->notifier = nullptr;
    ASSERT_EQ(notifier->SetSink(sink), S_OK);
    reentrant->Release();
}

// A combo box's listener is made on its GUI thread; when that thread does not
// answer, Subscribe fails and no listener turns up later.
TEST_F(EventsTest, FilterSubscribeFailsWhileTheGuiThreadIsBlocked)
{
    QComboBox combo;
    combo.addItem("x");
    combo.show();
    QCoreApplication::processEvents();
    // The wait is a global setting: it is shortened so the failure comes soon, and restored before
    // the checks so that later tests are not affected.
    const DWORD savedSlice = Quellmar::g_windowThreadWaitSlice;
    Quellmar::g_windowThreadWaitSlice = 200;
    HRESULT hr = E_UNEXPECTED;
    std::thread host([&] { hr = notifier->Subscribe(&combo, &ComboBoxKind); });
    host.join();  // the GUI thread pumps nothing meanwhile
    Quellmar::g_windowThreadWaitSlice = savedSlice;
    EXPECT_EQ(hr, E_FAIL);

    // The condition never holds, so events are pumped until the limit runs out. A listener
    // creation still waiting in the queue would be carried out here and show in the count.
    gui_test::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(impl->ListenerCount(), 0u);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The same press produces a report when a listener exists, so silence confirms that no filter
    // was attached late.
    QApplication::sendEvent(&combo, &press);
    EXPECT_TRUE(sink->Take().empty());
}
