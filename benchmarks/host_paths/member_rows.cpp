// Wrapper members the way a script calls them: a QObject member from
// several host threads at once, and a member of tree items in applications
// with more and more trees, beside Qt's own ways of doing the same.
#include "host_paths.h"

#include "wrappers_plugin.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QTreeWidget>
#include <QWidget>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchplugin::IdOf;
using host_paths::MainWindow;
using host_paths::OnGuiThread;

IWrappersManager* Wrappers() { return benchplugin::Manager(); }

// ---------------------------------------------------------------- QObject members from host threads

// Each host thread holds its own exposer of the main window, as each script
// thread of a host would.
void BM_IsWindow_Member(benchmark::State& state)
{
    CComPtr<IDispatch> window;
    Wrappers()->CreateWrapperByTypeName(u"QWidget", MainWindow(), &window);
    const DISPID id = IdOf(window, u"QWidget_isWindow");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    HRESULT hr = S_OK;
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        hr = window->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.boolVal);
    }
    if (FAILED(hr))
        state.SkipWithError("QWidget_isWindow failed");
}
BENCHMARK(BM_IsWindow_Member)->ThreadRange(1, 8)->UseRealTime();

void BM_IsWindow_QtBlockingQueued(benchmark::State& state)
{
    QWidget* window = MainWindow();
    for (auto _ : state) {
        bool isWindow = false;
        QMetaObject::invokeMethod(window, [&] { isWindow = window->isWindow(); }, Qt::BlockingQueuedConnection);
        benchmark::DoNotOptimize(isWindow);
    }
}
BENCHMARK(BM_IsWindow_QtBlockingQueued)->ThreadRange(1, 8)->UseRealTime();

const host_paths::Pair isWindowThreads("QWidget_isWindow, 8 host threads / 1 (per call)",
                                       "BM_IsWindow_Member/real_time/threads:8",
                                       "BM_IsWindow_Member/real_time/threads:1", 1.0);
// At least 0.8 times Qt's rate: at most 1.25 times its time per call.
const host_paths::Pair isWindowQt8("QWidget_isWindow, 8 host threads / Qt's", "BM_IsWindow_Member/real_time/threads:8",
                                   "BM_IsWindow_QtBlockingQueued/real_time/threads:8", 1.25);
const host_paths::Pair isWindowQt1("QWidget_isWindow, 1 host thread / Qt's", "BM_IsWindow_Member/real_time/threads:1",
                                   "BM_IsWindow_QtBlockingQueued/real_time/threads:1", 0);

// ---------------------------------------------------------------- tree items

// Trees of 1,000 items each (100 top-level items with 9 children), made
// under the main window on the GUI thread and deleted with the forest.
constexpr int kTopLevel = 100;
constexpr int kChildren = 9;
constexpr int kItemsPerTree = kTopLevel * (1 + kChildren);

struct Forest {
    explicit Forest(int count)
    {
        for (int t = 0; t < count; ++t) {
            auto* tree = new QTreeWidget(MainWindow());
            for (int i = 0; i < kTopLevel; ++i) {
                auto* top = new QTreeWidgetItem(tree, {QStringLiteral("tree %1 item %2").arg(t).arg(i)});
                for (int c = 0; c < kChildren; ++c)
                    new QTreeWidgetItem(top, {QStringLiteral("tree %1 item %2.%3").arg(t).arg(i).arg(c)});
            }
            trees.push_back(tree);
        }
    }
    ~Forest() { qDeleteAll(trees); }
    // Item n of tree t in the order of a walk: 0 is the first top-level item,
    // kItemsPerTree - 1 the last child of the last one.
    QTreeWidgetItem* Item(int t, int n) const
    {
        QTreeWidgetItem* top = trees[t]->topLevelItem(n / (1 + kChildren));
        const int child = n % (1 + kChildren);
        return child == 0 ? top : top->child(child - 1);
    }
    std::vector<QTreeWidget*> trees;
};

struct TextCall {
    explicit TextCall(QTreeWidgetItem* item)
    {
        Wrappers()->CreateWrapperByTypeName(u"QTreeWidgetItem", item, &exposer);
        id = IdOf(exposer, u"QTreeWidgetItem_text");
    }
    // The text of column 0, freed again.
    HRESULT operator()()
    {
        DISPPARAMS params = {&column, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr =
            exposer->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        if (SUCCEEDED(hr))
            benchplugin::FreeStringResult(result);
        return hr;
    }
    CComPtr<IDispatch> exposer;
    DISPID id = DISPID_UNKNOWN;
    VARIANT column = benchplugin::I4(0);
};

// First calls in a forest; a repetition has several forests, made anew with
// the timer stopped, so that it times enough calls (1,000 take about a
// millisecond) to be steady.
constexpr int kFirstCalls = 1000;
constexpr int kForests = 10;

// Qt's own read of the same text, for the cost the items' memory adds alone.
struct QtTextRead {
    explicit QtTextRead(QTreeWidgetItem* item) : item(item) {}
    HRESULT operator()()
    {
        benchmark::DoNotOptimize(item->text(0));
        return S_OK;
    }
    QTreeWidgetItem* item;
};

// Each iteration calls a member on an item no call has named before, the
// items spread over every tree and over every position, in trees no call has
// met before: the first call on each tree is timed with the rest. The
// exposers are made before, with the timer stopped.
template <typename Call>
void FirstCalls(benchmark::State& state)
{
    OnGuiThread([&state] {
        const int count = int(state.range(0));
        std::unique_ptr<Forest> forest;
        std::vector<Call> calls;
        calls.reserve(kFirstCalls);
        HRESULT hr = S_OK;
        size_t k = 0;
        for (auto _ : state) {
            if (k == calls.size()) {
                state.PauseTiming();
                // The exposers go before their items.
                calls.clear();
                forest.reset();
                forest = std::make_unique<Forest>(count);
                for (int n = 0; n < kFirstCalls; ++n)
                    calls.emplace_back(forest->Item(n % count, (n * 7919 + 1) % (kItemsPerTree - 1) + 1));
                k = 0;
                state.ResumeTiming();
            }
            const HRESULT one = calls[k++]();
            if (FAILED(one))
                hr = one;
        }
        if (FAILED(hr))
            state.SkipWithError("QTreeWidgetItem_text failed");
    });
}
void BM_TreeItemText_FirstCall(benchmark::State& state) { FirstCalls<TextCall>(state); }
void BM_TreeItemText_QtFirstRead(benchmark::State& state) { FirstCalls<QtTextRead>(state); }
BENCHMARK(BM_TreeItemText_FirstCall)
    ->ArgName("trees")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(kFirstCalls * kForests);
BENCHMARK(BM_TreeItemText_QtFirstRead)->ArgName("trees")->Arg(1)->Arg(100)->Iterations(kFirstCalls * kForests);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The first call on any item after the application made its trees (as a
// host attaching late meets them): the GUI thread's processor time for that
// call (the machine may be loaded).
void BM_TreeItemText_FirstEver(benchmark::State& state)
{
    OnGuiThread([&state] {
        const int count = int(state.range(0));
        HRESULT hr = S_OK;
        {
            // The plug-in's own first use of the class is not the search's.
            Forest warm(1);
            TextCall(warm.Item(0, 0))();
        }
        for (auto _ : state) {
            Forest forest(count);
            TextCall call(forest.Item(count - 1, kItemsPerTree - 1));
            const double start = ThreadSeconds();
            const HRESULT one = call();
            state.SetIterationTime(ThreadSeconds() - start);
            if (FAILED(one))
                hr = one;
        }
        if (FAILED(hr))
            state.SkipWithError("QTreeWidgetItem_text failed");
    });
}
BENCHMARK(BM_TreeItemText_FirstEver)
    ->ArgName("trees")
    ->Arg(1)
    ->Arg(100)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Calls on one item already used: the first or the last of its tree, in a
// forest of 1 or 100 trees.
void BM_TreeItemText_Used(benchmark::State& state)
{
    OnGuiThread([&state] {
        const int count = int(state.range(0));
        Forest forest(count);
        TextCall call(forest.Item(count - 1, int(state.range(1)) - 1));
        HRESULT hr = call();
        for (auto _ : state) {
            const HRESULT one = call();
            if (FAILED(one))
                hr = one;
        }
        if (FAILED(hr))
            state.SkipWithError("QTreeWidgetItem_text failed");
    });
}
BENCHMARK(BM_TreeItemText_Used)->ArgNames({"trees", "item"})->Args({1, 1})->Args({1, kItemsPerTree})->Args({100, 1})->Args(
    {100, kItemsPerTree});

// Qt's own late-bound way to an item's text: the model's invokable data().
void BM_TreeItemText_QtInvokeData(benchmark::State& state)
{
    OnGuiThread([&state] {
        Forest forest(1);
        QAbstractItemModel* model = forest.trees[0]->model();
        const QModelIndex index = model->index(kTopLevel - 1, 0);
        for (auto _ : state) {
            QVariant text;
            QMetaObject::invokeMethod(model, "data", Qt::DirectConnection, Q_RETURN_ARG(QVariant, text),
                                      Q_ARG(QModelIndex, index), Q_ARG(int, Qt::DisplayRole));
            benchmark::DoNotOptimize(text);
        }
    });
}
BENCHMARK(BM_TreeItemText_QtInvokeData);

const host_paths::Pair firstCallScaling("QTreeWidgetItem_text first call, 100 trees / 1",
                                        "BM_TreeItemText_FirstCall/trees:100/iterations:10000",
                                        "BM_TreeItemText_FirstCall/trees:1/iterations:10000", 0);
// Qt reading the same texts: what 100,000 items' memory costs any reader.
const host_paths::Pair firstReadQt("Qt's text(0) on the same first items, 100 trees / 1",
                                   "BM_TreeItemText_QtFirstRead/trees:100/iterations:10000",
                                   "BM_TreeItemText_QtFirstRead/trees:1/iterations:10000", 0);
// The goal is on the plug-in's share: each first call less Qt's own first
// read of the same items, whose misses grow with the items as much.
const host_paths::Pair firstCallShare("QTreeWidgetItem_text first call less Qt's read, 100 trees / 1",
                                      "BM_TreeItemText_FirstCall/trees:100/iterations:10000",
                                      "BM_TreeItemText_FirstCall/trees:1/iterations:10000", 3.0,
                                      "BM_TreeItemText_QtFirstRead/trees:100/iterations:10000",
                                      "BM_TreeItemText_QtFirstRead/trees:1/iterations:10000");
const host_paths::Pair firstCallQt("QTreeWidgetItem_text first call, 100 trees / Qt's",
                                   "BM_TreeItemText_FirstCall/trees:100/iterations:10000",
                                   "BM_TreeItemText_QtInvokeData", 0);
const host_paths::Pair usedPosition("QTreeWidgetItem_text used, item 1,000 / item 1",
                                    "BM_TreeItemText_Used/trees:100/item:1000", "BM_TreeItemText_Used/trees:100/item:1",
                                    1.5);
const host_paths::Pair usedTrees("QTreeWidgetItem_text used, 100 trees / 1", "BM_TreeItemText_Used/trees:100/item:1000",
                                 "BM_TreeItemText_Used/trees:1/item:1000", 1.5);
const host_paths::Pair usedQt("QTreeWidgetItem_text used / Qt's", "BM_TreeItemText_Used/trees:100/item:1000",
                              "BM_TreeItemText_QtInvokeData", 0);

const host_paths::Limit firstCallLimit("QTreeWidgetItem_text first call, 100 trees of 1,000",
                                       "BM_TreeItemText_FirstCall/trees:100/iterations:10000", 50000);
const host_paths::Limit firstEverOne("QTreeWidgetItem_text first call after 1 tree made",
                                     "BM_TreeItemText_FirstEver/trees:1/iterations:5/manual_time", 50000);
const host_paths::Limit firstEverMany("QTreeWidgetItem_text first call after 100 trees made",
                                      "BM_TreeItemText_FirstEver/trees:100/iterations:5/manual_time", 50000);
const bool usedLimits = [] {
    for (const char* run : {"BM_TreeItemText_Used/trees:1/item:1", "BM_TreeItemText_Used/trees:1/item:1000",
                            "BM_TreeItemText_Used/trees:100/item:1", "BM_TreeItemText_Used/trees:100/item:1000"})
        host_paths::Limit(("QTreeWidgetItem_text used, " + std::string(run).substr(21)).c_str(), run, 2000);
    return true;
}();

}  // namespace
