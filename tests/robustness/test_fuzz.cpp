// Every helper method with null, dangling, interior and foreign pointers, and
// with live objects of every kind and random arguments: error codes, never a
// fault. Seeded and bounded in time.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

#include "helper_calls.h"

using namespace controlstest;
using namespace robustness;

namespace {

struct Pools {
    std::vector<void*> live;
    std::vector<std::pair<void*, std::string>> bad;
};

// With exhaustive, every method at least once with every bad pointer first;
// then at random for ms.
void Fuzz(const Pools& pools, unsigned seed, int ms, bool exhaustive)
{
    std::mt19937 rng(seed);
    const std::vector<HelperCall>& calls = AllHelperCalls();
    QElapsedTimer timer;
    timer.start();
    const size_t first = exhaustive ? calls.size() * pools.bad.size() : 0;
    for (size_t n = 0; n < first || timer.elapsed() < ms; ++n) {
        const HelperCall& call = calls[n < first ? n % calls.size() : rng() % calls.size()];
        CallContext c(rng, rng() % 4 == 0);
        c.other = [&] {
            return rng() % 2 ? pools.live[rng() % pools.live.size()] : pools.bad[rng() % pools.bad.size()].first;
        };
        if (n < first || rng() % 2) {
            const auto& bad = pools.bad[n < first ? n / calls.size() : rng() % pools.bad.size()];
            const Outcome o = call.call(bad.first, c);
            EXPECT_TRUE(o.failed) << call.name << " on " << bad.second << " gave " << std::hex << o.code;
        } else {
            call.call(pools.live[rng() % pools.live.size()], c);
        }
    }
}

}  // namespace

TEST(HelperFuzz, BadPointersGiveErrorCodesFromEveryThread)
{
    WarmUpHelpers();
    Window window;
    QWidget* top = &window.top;
    auto* list = window.Add(new QListWidget);
    list->addItems({"apple", "banana", "apple"});
    auto* table = window.Add(new QTableWidget(3, 2));
    table->setItem(0, 0, new QTableWidgetItem("x"));
    auto* tree = window.Add(new QTreeWidget);
    auto* root = new QTreeWidgetItem(tree, QStringList{"root"});
    new QTreeWidgetItem(root, QStringList{"leaf"});
    auto* combo = window.Add(new QComboBox);
    combo->addItems({"a", "b"});
    auto* edit = window.Add(new QLineEdit("text"));
    auto* tabs = window.Add(new QTabWidget);
    tabs->addTab(new QWidget, "one");
    auto* menu = new QMenu(top);
    menu->addAction("item");
    menu->addMenu("sub")->addAction("inner");
    auto* bar = new QMenuBar(top);
    bar->addMenu("File")->addAction("Open");
    std::vector<void*> live = {top, list, table, tree, combo, edit, tabs, menu, bar,
                               window.Add(new QSpinBox), window.Add(new QDoubleSpinBox), window.Add(new QCheckBox("c")),
                               window.Add(new QScrollArea), window.Add(new QDateTimeEdit), window.Add(new QToolButton),
                               window.Add(new QTextEdit), window.Add(new QCalendarWidget), new QObject(top)};

    Pools pools;
    pools.live = live;
    QImage image(4, 4, QImage::Format_ARGB32);
    static long long zeros[8] = {};
    // Memory whose second word points at a block that points back at it,
    // after another class's table: shaped as a QObject (stack memory can be,
    // by chance, holding copies of its own addresses), yet none.
    static void* shaped[2] = {*reinterpret_cast<void**>(&image), nullptr};
    static void* backPointer[16] = {nullptr, shaped};
    shaped[1] = backPointer;
    QWidget* gone = new QLineEdit;
    delete gone;
    pools.bad = {{nullptr, "null"},
                 {gone, "a deleted line edit"},
                 {&image, "a QImage"},
                 {zeros, "zeros"},
                 {shaped, "a QObject's shape under another class's table"},
                 {reinterpret_cast<void*>(uintptr_t(0x10)), "a low address"}};
    for (int offset : {1, 8, 16, 24, 32}) {
        pools.bad.push_back({reinterpret_cast<char*>(list) + offset, "inside a list widget +" + std::to_string(offset)});
        pools.bad.push_back({reinterpret_cast<char*>(edit) + offset, "inside a line edit +" + std::to_string(offset)});
    }

    Fuzz(pools, 20261213u, 1000, true);
    OnHostThread([&] { Fuzz(pools, 4242u, 1000, false); });
    Pump(20);
}
