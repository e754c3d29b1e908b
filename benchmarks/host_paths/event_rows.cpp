// One click event on an item of a 10,000-row list, table or tree, reported
// through the loaded plug-in's notifier to a host sink, beside a plain slot
// connected to the same signal that reads the item's text. The events are
// raised on the GUI thread; the time is that thread's, per event.
#include "host_paths.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <chrono>

#include "kvQtEvents.h"
#include "kvQtProxyInterfaces.h"

namespace {

using host_paths::OnGuiThread;

constexpr int kRows = 10000;
constexpr int kEventsPerTrip = 16;
// Each benchmark makes 100 trips of kEventsPerTrip events: one event of Qt's
// way takes too little time to let the library choose the count.
#define EVENT_RUN(name) "BM_" name "/iterations:100/manual_time"
// Reporting an event allocates a text and calls into the host: about ten
// times a bare slot, whatever the number of rows.
constexpr double kGoal = 15;

class NullSink : public IHostEventSink {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IHostEventSink) ? static_cast<IHostEventSink*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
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

void BM_ItemClickEvent_List(benchmark::State& state)
{
    QListWidget* list = List();
    Subscribed subscribed(state, list, ListWidgetKind);
    RaiseEvents(state, [list](int row) { emit list->clicked(list->model()->index(row, 0)); });
}
BENCHMARK(BM_ItemClickEvent_List)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_ItemClickEvent_ListQtSlot(benchmark::State& state)
{
    QListWidget* list = List();
    Connected connected(QObject::connect(list, &QListWidget::clicked, [list](const QModelIndex& index) {
        g_read = list->item(index.row())->text();
    }));
    RaiseEvents(state, [list](int row) { emit list->clicked(list->model()->index(row, 0)); });
}
BENCHMARK(BM_ItemClickEvent_ListQtSlot)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

const host_paths::Pair listClick("click event, 10,000-row list widget", EVENT_RUN("ItemClickEvent_List"),
                                 EVENT_RUN("ItemClickEvent_ListQtSlot"), kGoal);

void BM_ItemClickEvent_Table(benchmark::State& state)
{
    QTableWidget* table = Table();
    Subscribed subscribed(state, table, TableWidgetKind);
    RaiseEvents(state, [table](int row) { emit table->clicked(table->model()->index(row, 1)); });
}
BENCHMARK(BM_ItemClickEvent_Table)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_ItemClickEvent_TableQtSlot(benchmark::State& state)
{
    QTableWidget* table = Table();
    Connected connected(QObject::connect(table, &QTableWidget::clicked, [table](const QModelIndex& index) {
        g_read = table->item(index.row(), index.column())->text();
    }));
    RaiseEvents(state, [table](int row) { emit table->clicked(table->model()->index(row, 1)); });
}
BENCHMARK(BM_ItemClickEvent_TableQtSlot)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

const host_paths::Pair tableClick("click event, 10,000-row table widget", EVENT_RUN("ItemClickEvent_Table"),
                                  EVENT_RUN("ItemClickEvent_TableQtSlot"), kGoal);

void BM_SectionPressEvent_Table(benchmark::State& state)
{
    QHeaderView* header = Table()->verticalHeader();
    Subscribed subscribed(state, header, HeaderViewKind);
    RaiseEvents(state, [header](int row) { emit header->sectionPressed(row); });
}
BENCHMARK(BM_SectionPressEvent_Table)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_SectionPressEvent_TableQtSlot(benchmark::State& state)
{
    QTableWidget* table = Table();
    QHeaderView* header = table->verticalHeader();
    Connected connected(QObject::connect(header, &QHeaderView::sectionPressed, [table](int row) {
        g_read = table->verticalHeaderItem(row)->text();
    }));
    RaiseEvents(state, [header](int row) { emit header->sectionPressed(row); });
}
BENCHMARK(BM_SectionPressEvent_TableQtSlot)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

const host_paths::Pair sectionPress("row header press, 10,000-row table", EVENT_RUN("SectionPressEvent_Table"),
                                    EVENT_RUN("SectionPressEvent_TableQtSlot"), kGoal);

void BM_ItemClickEvent_Tree(benchmark::State& state)
{
    QTreeWidget* tree = Tree();
    Subscribed subscribed(state, tree, TreeWidgetKind);
    RaiseEvents(state, [tree](int row) { emit tree->itemClicked(tree->topLevelItem(row), 0); });
}
BENCHMARK(BM_ItemClickEvent_Tree)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_ItemClickEvent_TreeQtSlot(benchmark::State& state)
{
    QTreeWidget* tree = Tree();
    Connected connected(QObject::connect(tree, &QTreeWidget::itemClicked,
                                         [](QTreeWidgetItem* item, int column) { g_read = item->text(column); }));
    RaiseEvents(state, [tree](int row) { emit tree->itemClicked(tree->topLevelItem(row), 0); });
}
BENCHMARK(BM_ItemClickEvent_TreeQtSlot)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

const host_paths::Pair treeClick("click event, 10,000-item tree widget", EVENT_RUN("ItemClickEvent_Tree"),
                                 EVENT_RUN("ItemClickEvent_TreeQtSlot"), kGoal);

}  // namespace
