// Eight host threads call every helper, reads and writes, while the GUI
// thread deletes and re-creates the widgets under them every few
// milliseconds and subscribes and unsubscribes their events. A call on a
// deleted widget gives an error code; a write reported S_OK is there after.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <winplat/qobjects.h>

#include <mutex>
#include <thread>

#include "helper_calls.h"
#include "host_fakes.h"
#include "kvQtEvents.h"

using namespace controlstest;
using namespace robustness;

namespace {

class CountingSink : public hostfake::ComFake<IHostEventSink>
{
public:
    STDMETHODIMP OnEvent(QObject*, const GUID*, const GUID*, VARIANT, LONG_PTR) override
    {
        ++count;
        return S_OK;
    }
    std::atomic<long> count{0};
};

// The widgets the host threads aim at: the current ones and some gone.
class Targets
{
public:
    void Replace(QWidget* old, QWidget* fresh)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (void*& p : m_current)
            if (p == old) p = fresh;
        if (old) {
            m_gone.push_back(old);
            if (m_gone.size() > 64) m_gone.erase(m_gone.begin());
        }
    }
    void Add(QWidget* w)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_current.push_back(w);
    }
    // A widget, deleted (gone set) one time in four.
    void* Pick(std::mt19937& rng, bool* gone = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const bool pickGone = !m_gone.empty() && rng() % 4 == 0;
        if (gone) *gone = pickGone;
        return pickGone ? m_gone[rng() % m_gone.size()] : m_current[rng() % m_current.size()];
    }

private:
    std::mutex m_lock;
    std::vector<void*> m_current;
    std::vector<void*> m_gone;
};

QWidget* Make(int kind)
{
    switch (kind) {
    case 0: {
        auto* list = new QListWidget;
        list->addItems({"apple", "banana", "cherry"});
        return list;
    }
    case 1: {
        auto* table = new QTableWidget(3, 3);
        table->setItem(1, 1, new QTableWidgetItem("cell"));
        return table;
    }
    case 2: {
        auto* tree = new QTreeWidget;
        auto* root = new QTreeWidgetItem(tree, QStringList{"root"});
        new QTreeWidgetItem(root, QStringList{"leaf"});
        return tree;
    }
    case 3: {
        auto* combo = new QComboBox;
        combo->addItems({"one", "two"});
        return combo;
    }
    case 4: return new QLineEdit("text");
    default: {
        auto* tabs = new QTabWidget;
        tabs->addTab(new QWidget, "first");
        tabs->addTab(new QWidget, "second");
        return tabs;
    }
    }
}

const GUID* KindOf(int kind)
{
    static const GUID* const kinds[] = {&ListWidgetKind, &TableWidgetKind, &TreeWidgetKind, &ComboBoxKind, nullptr,
                                        &TabWidgetKind};
    return kinds[kind];
}

}  // namespace

TEST(HelperStress, HostThreadsWhileTheGuiThreadReplacesWidgets)
{
    WarmUpHelpers();
    IkvQtEventsNotifier* notifier = nullptr;
    ASSERT_EQ(S_OK, Manager()->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&notifier)));
    auto* sink = new CountingSink;
    ASSERT_EQ(S_OK, notifier->SetSink(sink));

    Window window;
    constexpr int kKinds = 6;
    constexpr int kThreads = 8;
    Targets targets;
    QWidget* widgets[kKinds];
    for (int k = 0; k < kKinds; ++k) {
        widgets[k] = window.Add(Make(k));
        targets.Add(widgets[k]);
    }
    // One spin box per host thread: only that thread writes it.
    std::vector<QSpinBox*> own;
    for (int t = 0; t < kThreads; ++t) {
        own.push_back(window.Add(new QSpinBox));
        own.back()->setRange(0, 1 << 30);
    }

    std::atomic<bool> stop{false};
    std::atomic<long> calls{0}, goneCalls{0}, goneAccepted{0}, lostWrites{0}, writes{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([&, t] {
            std::mt19937 rng(1000u + unsigned(t));
            const std::vector<HelperCall>& all = AllHelperCalls();
            IkvQtSpinBoxHelper* spin = Get<IkvQtSpinBoxHelper>();
            for (int k = 1; !stop.load(); ++k) {
                bool deleted = false;
                void* target = targets.Pick(rng, &deleted);
                // Every object here is younger than the live-object table: one it
                // does not list as live is gone (unless its address is taken again).
                const bool goneBefore = deleted && winplat_QObjectState(target) != WINPLAT_QOBJECT_LIVE;
                CallContext c(rng, false);
                c.other = [&] { return targets.Pick(rng); };
                if (rng() % 8 == 0) {
                    notifier->Subscribe(static_cast<QObject*>(target), &ListWidgetKind);
                } else {
                    const HelperCall& call = all[rng() % all.size()];
                    const Outcome o = call.call(target, c);
                    if (goneBefore) ++goneCalls;
                    if (goneBefore && !o.failed && winplat_QObjectState(target) != WINPLAT_QOBJECT_LIVE) {
                        ++goneAccepted;
                        ADD_FAILURE() << call.name << " accepted a deleted widget";
                    }
                }
                int value = -1;
                if (spin->SetValue(own[size_t(t)], k) == S_OK) {
                    ++writes;
                    if (spin->GetValue(own[size_t(t)], &value) != S_OK || value != k) ++lostWrites;
                }
                ++calls;
            }
            ++finished;
        });
    }

    std::mt19937 rng(7);
    QElapsedTimer timer;
    timer.start();
    // At least 3 s, and enough calls even on a slow (instrumented, loaded) machine.
    const auto busy = [&] { return timer.elapsed() < 3000 || (calls.load() < 200 && timer.elapsed() < 60000); };
    for (int round = 0; busy(); ++round) {
        const int k = int(rng() % kKinds);
        QWidget* fresh = Make(k);
        fresh->setParent(&window.top);
        fresh->show();
        if (const GUID* kind = KindOf(k)) notifier->Subscribe(fresh, kind);
        targets.Replace(widgets[k], fresh);
        delete widgets[k];
        widgets[k] = fresh;
        if (round % 50 == 49) notifier->UnsubscribeAll();
        Pump(2);
    }
    stop = true;
    // The GUI thread keeps serving the last calls while they finish.
    EXPECT_TRUE(PumpUntil([&] { return finished.load() == kThreads; }, 60000));
    for (std::thread& h : hosts) h.join();
    RecordProperty("calls", int(calls.load()));
    RecordProperty("calls_on_deleted_widgets", int(goneCalls.load()));
    RecordProperty("checked_writes", int(writes.load()));
    RecordProperty("events", int(sink->count.load()));
    EXPECT_EQ(0, goneAccepted.load());
    EXPECT_EQ(0, lostWrites.load());
    EXPECT_GT(writes.load(), 0);
    EXPECT_GT(calls.load(), 100);
    EXPECT_GT(goneCalls.load(), 0);
    notifier->UnsubscribeAll();
    notifier->Release();
    sink->Release();
}
