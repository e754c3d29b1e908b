// One click event on an item of a 10,000-row list, table or tree, or one
// activation of an item of a 10,000-item combo box, reported through the
// loaded plug-in's notifier to a host sink, beside a plain slot connected to
// the same signal that reads the item's text. The events are
// raised on the GUI thread; the time is that thread's, per event.
#include "host_paths.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <chrono>
#include <string>

#include "kvQtEvents.h"
#include "kvQtProxyInterfaces.h"

namespace {

using host_paths::OnGuiThread;

constexpr int kRows = 10000;
constexpr int kEventsPerTrip = 16;
// A fixed number of trips to the GUI thread: one event of Qt's way takes too
// little time to let the library choose the count.
constexpr int kTrips = 100;
// Reporting an event allocates a text and calls into the host: about ten
// times a bare slot, whatever the number of rows. No goal is set for it.
constexpr double kGoal = 0;

class NullSink : public host_paths::Fake<IHostEventSink> {
public:
    STDMETHODIMP OnEvent(QObject*, const GUID*, const GUID*, VARIANT value, LONG_PTR) override
    {
        benchmark::DoNotOptimize(value.vt);
        ++events;
        return S_OK;
    }
    long events = 0;
};

NullSink g_sink;

IkvQtEventsNotifier* Notifier()
{
    static IkvQtEventsNotifier* notifier = [] {
        IkvQtEventsNotifier* made = nullptr;
        host_paths::ProxyManager()->QueryInterface(IID_IkvQtEventsNotifier, reinterpret_cast<void**>(&made));
        if (made) made->SetSink(&g_sink);
        return made;
    }();
    return notifier;
}

// Widgets made once on the GUI thread, every row's text unique (the scan's worst case).
template <class W>
W* Made(W* (*make)())
{
    W* made = nullptr;
    OnGuiThread([&] { made = make(); });
    return made;
}

QListWidget* List()
{
    static QListWidget* list = Made<QListWidget>([] {
        auto* made = new QListWidget(host_paths::MainWindow());
        for (int row = 0; row < kRows; ++row) made->addItem(QStringLiteral("item %1").arg(row));
        return made;
    });
    return list;
}

QTableWidget* Table()
{
    static QTableWidget* table = Made<QTableWidget>([] {
        auto* made = new QTableWidget(kRows, 2, host_paths::MainWindow());
        for (int row = 0; row < kRows; ++row) {
            made->setVerticalHeaderItem(row, new QTableWidgetItem(QStringLiteral("row %1").arg(row)));
            for (int column = 0; column < 2; ++column)
                made->setItem(row, column, new QTableWidgetItem(QStringLiteral("cell %1,%2").arg(row).arg(column)));
        }
        made->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        // A pressed row header selects nothing: Qt's own selecting would
        // outweigh what is measured here.
        made->setSelectionMode(QAbstractItemView::SingleSelection);
        made->setSelectionBehavior(QAbstractItemView::SelectItems);
        return made;
    });
    return table;
}

QTreeWidget* Tree()
{
    static QTreeWidget* tree = Made<QTreeWidget>([] {
        auto* made = new QTreeWidget(host_paths::MainWindow());
        made->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        for (int row = 0; row < kRows; ++row)
            new QTreeWidgetItem(made, QStringList{QStringLiteral("node %1").arg(row), QStringLiteral("1")});
        return made;
    });
    return tree;
}

QComboBox* Combo()
{
    static QComboBox* combo = Made<QComboBox>([] {
        auto* made = new QComboBox(host_paths::MainWindow());
        QStringList texts;
        for (int row = 0; row < kRows; ++row) texts << QStringLiteral("choice %1").arg(row);
        made->addItems(texts);
        return made;
    });
    return combo;
}

// Raises kEventsPerTrip events on the GUI thread per iteration (row i of the
// trip: a row near the end, so a scan that stops at a duplicate still walks).
template <class Raise>
void RaiseEvents(benchmark::State& state, Raise raise)
{
    for (auto _ : state) {
        std::chrono::steady_clock::duration spent{};
        OnGuiThread([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kEventsPerTrip; ++i) raise(kRows - 1 - i);
            spent = std::chrono::steady_clock::now() - start;
        });
        state.SetIterationTime(std::chrono::duration<double>(spent).count() / kEventsPerTrip);
    }
}

// The plug-in's listener on `widget`, for the benchmark's duration.
class Subscribed {
public:
    Subscribed(benchmark::State& state, QObject* widget, const GUID& kind) : widget_(widget), kind_(kind)
    {
        if (FAILED(Notifier()->Subscribe(widget_, &kind_))) state.SkipWithError("subscribe failed");
    }
    ~Subscribed() { Notifier()->UnsubscribeAll(); }

private:
    QObject* widget_;
    GUID kind_;
};

// Qt's way: a slot on the same signal reading the text, for the benchmark's duration.
class Connected {
public:
    explicit Connected(QMetaObject::Connection connection) : connection_(connection) {}
    ~Connected() { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

QString g_read;

// One event of one widget: raised through the plug-in's listener, or with
// Qt's way, a slot on the same signal reading the item's text.
struct EventCase {
    const char* name;  // the benchmarks are BM_<name> and BM_<name>QtSlot
    const char* row;
    QObject* (*sender)();
    const GUID* kind;
    void (*raise)(int row);
    QMetaObject::Connection (*connectSlot)();
};

const EventCase kCases[] = {
    {"ItemClickEvent_List", "click event, 10,000-row list widget", [] { return static_cast<QObject*>(List()); },
     &ListWidgetKind, [](int row) { emit List()->clicked(List()->model()->index(row, 0)); },
     [] {
         return QObject::connect(List(), &QListWidget::clicked,
                                 [](const QModelIndex& index) { g_read = List()->item(index.row())->text(); });
     }},
    {"ItemClickEvent_Table", "click event, 10,000-row table widget", [] { return static_cast<QObject*>(Table()); },
     &TableWidgetKind, [](int row) { emit Table()->clicked(Table()->model()->index(row, 1)); },
     [] {
         return QObject::connect(Table(), &QTableWidget::clicked, [](const QModelIndex& index) {
             g_read = Table()->item(index.row(), index.column())->text();
         });
     }},
    {"SectionPressEvent_Table", "row header press, 10,000-row table",
     [] { return static_cast<QObject*>(Table()->verticalHeader()); }, &HeaderViewKind,
     [](int row) { emit Table()->verticalHeader()->sectionPressed(row); },
     [] {
         return QObject::connect(Table()->verticalHeader(), &QHeaderView::sectionPressed,
                                 [](int row) { g_read = Table()->verticalHeaderItem(row)->text(); });
     }},
    {"ItemClickEvent_Tree", "click event, 10,000-item tree widget", [] { return static_cast<QObject*>(Tree()); },
     &TreeWidgetKind, [](int row) { emit Tree()->itemClicked(Tree()->topLevelItem(row), 0); },
     [] {
         return QObject::connect(Tree(), &QTreeWidget::itemClicked,
                                 [](QTreeWidgetItem* item, int column) { g_read = item->text(column); });
     }},
    {"ItemActivatedEvent_Combo", "activated event, 10,000-item combo box",
     [] { return static_cast<QObject*>(Combo()); }, &ComboBoxKind, [](int row) { emit Combo()->activated(row); },
     [] {
         return QObject::connect(Combo(), qOverload<int>(&QComboBox::activated),
                                 [](int row) { g_read = Combo()->itemText(row); });
     }},
};

const bool registered = [] {
    for (const EventCase& c : kCases) {
        const std::string project = std::string("BM_") + c.name, qt = project + "QtSlot";
        benchmark::RegisterBenchmark(project.c_str(), [&c](benchmark::State& state) {
            Subscribed subscribed(state, c.sender(), *c.kind);
            RaiseEvents(state, c.raise);
        })->UseManualTime()->Iterations(kTrips)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(qt.c_str(), [&c](benchmark::State& state) {
            c.sender();  // made before the slot connects to it
            Connected connected(c.connectSlot());
            RaiseEvents(state, c.raise);
        })->UseManualTime()->Iterations(kTrips)->Unit(benchmark::kMicrosecond);
        const std::string run = "/iterations:" + std::to_string(kTrips) + "/manual_time";
        host_paths::Pair(c.row, (project + run).c_str(), (qt + run).c_str(), kGoal);
    }
    return true;
}();

}  // namespace
