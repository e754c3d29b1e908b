// List, table and tree widgets with their items and the tree iterator, as a
// host calls them: items of live widgets, items taken out or cloned, items
// of widgets deleted since, and the refusals that keep one item in one holder.
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

#include "item_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace items_test;

namespace {

// ---- list widget -------------------------------------------------------------

struct ListScene {
    Held held;
    QListWidget list;
    CComPtr<IDispatch> w = Make(u"QListWidget", &list);
    ListScene()
    {
        list.addItems({"a", "b", "c"});
        list.resize(200, 200);
    }
    CComPtr<IDispatch> Item(int row) { return Make(u"QListWidgetItem", list.item(row)); }
};

TEST(ListWidgetMembers, AddInsertAndTextThroughItems)
{
    ListScene s;
    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_addItem", {Obj(s.held.Text("d"))}).hr);
    EXPECT_EQ("d", s.list.item(3)->text());
    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_insertItem_2", {Int(0), Obj(s.held.Text("z"))}).hr);
    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_insertItems", {Int(99), Obj(s.held.Texts({"x", "y"}))}).hr);
    EXPECT_EQ(7, Num(Call(s.w, "QListWidget_count")));
    EXPECT_EQ("z", s.list.item(0)->text());
    EXPECT_EQ("y", s.list.item(6)->text());  // Qt appends past the end

    Result item = Call(s.w, "QListWidget_item", {Int(1)});
    ASSERT_EQ(s.list.item(1), Obj<QListWidgetItem>(item));
    EXPECT_EQ("a", TextOf(Call(item.Dispatch(), "QListWidgetItem_text")));
    EXPECT_EQ(S_OK, Call(item.Dispatch(), "QListWidgetItem_setText", {Obj(s.held.Text("A"))}).hr);
    EXPECT_EQ("A", s.list.item(1)->text());
    EXPECT_EQ(1, Num(Call(s.w, "QListWidget_row", {Obj(item.Dispatch())})));
    Result widget = Call(item.Dispatch(), "QListWidgetItem_listWidget");
    EXPECT_EQ(&s.list, Obj<QListWidget>(widget));

    // Out of range: Qt's null, handed over as an exposer over null.
    Result none = Call(s.w, "QListWidget_item", {Int(99)});
    EXPECT_EQ(S_OK, none.hr);
    EXPECT_EQ(nullptr, InstanceOf(none.Dispatch()));
}

TEST(ListWidgetMembers, FlagsCheckStateAndSelection)
{
    ListScene s;
    CComPtr<IDispatch> b = s.Item(1);
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    EXPECT_EQ(S_OK, Call(b, "QListWidgetItem_setFlags", {Obj(s.held.Make(u"QFlags<enum Qt::ItemFlag>", flags))}).hr);
    Qt::ItemFlags* back = Out<Qt::ItemFlags>(Call(b, "QListWidgetItem_flags"));
    ASSERT_TRUE(back);
    EXPECT_EQ(flags, *back);

    EXPECT_EQ(S_OK, Call(b, "QListWidgetItem_setCheckState", {I4(Qt::Checked)}).hr);
    EXPECT_EQ(Qt::Checked, Num(Call(b, "QListWidgetItem_checkState")));
    EXPECT_EQ(Qt::Checked, s.list.item(1)->checkState());

    EXPECT_EQ(S_OK, Call(b, "QListWidgetItem_setSelected", {I4(2)}).hr);
    EXPECT_EQ(1, Num(Call(b, "QListWidgetItem_isSelected")));
    EXPECT_EQ(1, Num(Call(s.w, "QListWidget_isItemSelected", {Obj(b)})));
    EXPECT_TRUE(s.list.item(1)->isSelected());
    // The list of items has no factory name: without a notificator, E_NOINTERFACE.
    EXPECT_EQ(E_NOINTERFACE, Call(s.w, "QListWidget_selectedItems").hr);

    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_setCurrentRow", {Int(2)}).hr);
    EXPECT_EQ(s.list.item(2), Obj<QListWidgetItem>(Call(s.w, "QListWidget_currentItem")));
}

TEST(ListWidgetMembers, ATakenItemBelongsToNobodyUntilAddedAgain)
{
    ListScene s;
    Result taken = Call(s.w, "QListWidget_takeItem", {Int(0)});
    auto* item = Obj<QListWidgetItem>(taken);
    ASSERT_TRUE(item);
    EXPECT_EQ(2, s.list.count());
    // Outside any widget: selection is false and setting it changes nothing.
    EXPECT_EQ(S_OK, Call(taken.Dispatch(), "QListWidgetItem_setSelected", {I4(1)}).hr);
    EXPECT_EQ(0, Num(Call(taken.Dispatch(), "QListWidgetItem_isSelected")));
    EXPECT_EQ(nullptr, InstanceOf(Call(taken.Dispatch(), "QListWidgetItem_listWidget").Dispatch()));
    EXPECT_EQ("a", TextOf(Call(taken.Dispatch(), "QListWidgetItem_text")));

    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_insertItem", {Int(1), Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(item, s.list.item(1));
    // Now the widget's: a second holder would delete it twice.
    QListWidget other;
    CComPtr<IDispatch> o = Make(u"QListWidget", &other);
    EXPECT_EQ(E_INVALIDARG, Call(o, "QListWidget_addItem_2", {Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QListWidget_addItem_2", {Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(0, other.count());

    // A clone belongs to nobody and may be added.
    Result clone = Call(taken.Dispatch(), "QListWidgetItem_clone");
    ASSERT_TRUE(Obj<QListWidgetItem>(clone));
    EXPECT_EQ(S_OK, Call(o, "QListWidget_addItem_2", {Obj(clone.Dispatch())}).hr);
    EXPECT_EQ("a", other.item(0)->text());
}

TEST(ListWidgetMembers, ItemAtAPointAndItsNumbers)
{
    ListScene s;
    s.list.show();
    QApplication::processEvents();
    const QRect r = s.list.visualItemRect(s.list.item(2));
    const QPoint p = r.center();
    Result byNumbers = Call(s.w, "QListWidget_itemAt_2", {Int(p.x()), Int(p.y())});
    Result byPoint = Call(s.w, "QListWidget_itemAt", {Obj(s.held.Make(u"QPoint", p))});
    EXPECT_EQ(s.list.item(2), Obj<QListWidgetItem>(byNumbers));
    EXPECT_EQ(s.list.item(2), Obj<QListWidgetItem>(byPoint));
    QRect* rect = Out<QRect>(Call(s.w, "QListWidget_visualItemRect", {Obj(byPoint.Dispatch())}));
    ASSERT_TRUE(rect);
    EXPECT_EQ(r, *rect);
}

TEST(ListWidgetMembers, RefusesWhatQtCannotTake)
{
    ListScene s;
    QWidget window;
    s.list.setParent(&window);
    CComPtr<IDispatch> item = s.Item(0);
    // A cell widget is moved into the view: the view itself or its window would close a cycle.
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QListWidget_setItemWidget", {Obj(item), Obj(s.w)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QListWidget_setItemWidget", {Obj(item), Obj(Make(u"QWidget", &window))}).hr);
    auto* label = new QWidget;
    EXPECT_EQ(S_OK, Call(s.w, "QListWidget_setItemWidget", {Obj(item), Obj(Make(u"QWidget", label))}).hr);
    EXPECT_EQ(label, Obj<QWidget>(Call(s.w, "QListWidget_itemWidget", {Obj(item)})));
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QListWidget_dropEvent", {Obj(nullptr)}).hr);
    s.list.setParent(nullptr);
}

// A search is counted as Qt will run it, the same way for every item widget:
// each cell's text read and compared, a wildcard made anew for each cell and
// its tries. Refused only where that passes the GUI thread's bound: 40,000
// texts of 400 characters are searched for a text they contain at once, but
// a wildcard tried through each of them takes twice as long again.
TEST(ItemWidgetMembers, SearchesAreCountedAsTheyWillRun)
{
    Held held;
    const QString a(400, QLatin1Char('a'));
    constexpr int kCells = 40000;
    QListWidget list;
    QTableWidget table(kCells / 2, 2);
    QTreeWidget tree;
    for (int i = 0; i < kCells; ++i) {
        const QString text = a + QString::number(i);
        list.addItem(text);
        table.setItem(i / 2, i % 2, new QTableWidgetItem(text));
        tree.addTopLevelItem(new QTreeWidgetItem({text}));
    }
    struct Search {
        const char* what;
        QString text;
        int flags;
        HRESULT expected;
    } const searches[] = {
        {"a text contained", "a9", Qt::MatchContains, S_OK},
        {"a wildcard", "*a9", Qt::MatchWildcard, E_INVALIDARG},
        {"a text itself", a + "7", Qt::MatchExactly | Qt::MatchRecursive, S_OK},
    };
    const std::pair<const char*, CComPtr<IDispatch>> widgets[] = {
        {"QListWidget_findItems", Make(u"QListWidget", &list)},
        {"QTableWidget_findItems", Make(u"QTableWidget", &table)},
        {"QTreeWidget_findItems", Make(u"QTreeWidget", &tree)},
    };
    for (const Search& search : searches)
        for (const auto& [member, w] : widgets) {
            SCOPED_TRACE(std::string(search.what) + ": " + member);
            CComPtr<IDispatch> text = held.Text(search.text), flags = held.Make(u"QFlags<enum Qt::ItemFlag>", search.flags);
            CarryingNotificator notificator;
            SetNotificator(&notificator);
            const bool tree = std::string(member) == "QTreeWidget_findItems";
            Result r = tree ? Call(w, member, {Obj(text), Obj(flags), Int(0)}) : Call(w, member, {Obj(text), Obj(flags)});
            SetNotificator(nullptr);
            EXPECT_EQ(r.hr, search.expected);
        }
}

// ---- items whose widget is gone ----------------------------------------------

using Made = std::pair<QWidget*, CComPtr<IDispatch>>;

struct Gone {
    const char* what;
    // Makes a widget with one item, and returns the widget and an exposer of the item.
    std::function<Made()> make;
    const char* member;
};

TEST(ItemWidgetMembers, AnItemOfADeletedWidgetIsRefused)
{
    const std::vector<Gone> cases = {
        {"list item", [] {
             auto* w = new QListWidget;
             w->addItem("a");
             return Made(w, Make(u"QListWidgetItem", w->item(0)));
         }, "QListWidgetItem_text"},
        {"table item", [] {
             auto* w = new QTableWidget(1, 1);
             w->setItem(0, 0, new QTableWidgetItem("a"));
             return Made(w, Make(u"QTableWidgetItem", w->item(0, 0)));
         }, "QTableWidgetItem_text"},
        {"tree item", [] {
             auto* w = new QTreeWidget;
             auto* top = new QTreeWidgetItem(w, {"a"});
             auto* child = new QTreeWidgetItem(top, {"b"});
             return Made(w, Make(u"QTreeWidgetItem", child));
         }, "QTreeWidgetItem_childCount"},
    };
    for (const Gone& c : cases) {
        SCOPED_TRACE(c.what);
        auto [widget, item] = c.make();
        EXPECT_EQ(S_OK, Call(item, c.member).hr);
        delete widget;
        EXPECT_EQ(E_INVALIDARG, Call(item, c.member).hr);
    }
}

TEST(ItemWidgetMembers, AnItemNoHolderKnowsIsRefused)
{
    QListWidgetItem loose("never in a widget");
    CComPtr<IDispatch> item = Make(u"QListWidgetItem", &loose);
    EXPECT_EQ(E_INVALIDARG, Call(item, "QListWidgetItem_text").hr);
    QListWidget list;
    EXPECT_EQ(E_INVALIDARG, Call(Make(u"QListWidget", &list), "QListWidget_addItem_2", {Obj(item)}).hr);
    EXPECT_EQ(0, list.count());
}

TEST(ItemWidgetMembers, ItemMembersFromAHostThreadRunOnTheGuiThread)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, {"top"});
    CComPtr<IDispatch> item = Make(u"QTreeWidgetItem", top);
    Held held;
    CComPtr<IDispatch> text = held.Text("renamed");
    HRESULT hr = E_FAIL;
    FromHost([&] { hr = Call(item, "QTreeWidgetItem_setText", {Int(0), Obj(text)}).hr; });
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ("renamed", top->text(0));
}

TEST(ItemWidgetMembers, HostThreadsCallWhileTheGuiThreadDeletesWidgets)
{
    // Tree items deep in their trees, each tree deleted in turn while four
    // host threads call members of all the items.
    constexpr int kTrees = 40;
    std::vector<std::unique_ptr<QTreeWidget>> trees;
    std::vector<CComPtr<IDispatch>> items;
    for (int i = 0; i < kTrees; ++i) {
        trees.push_back(std::make_unique<QTreeWidget>());
        auto* top = new QTreeWidgetItem(trees.back().get(), {"top"});
        items.push_back(Make(u"QTreeWidgetItem", new QTreeWidgetItem(top, {"leaf"})));
    }
    EXPECT_EQ(0, CallWhileChanging(items, "QTreeWidgetItem_childCount", kTrees, 5, [&](int i) { trees[i].reset(); }));
    for (auto& item : items) EXPECT_EQ(E_INVALIDARG, Call(item, "QTreeWidgetItem_childCount").hr);
}

// ---- table widget --------------------------------------------------------------

struct TableScene {
    Held held;
    QTableWidget table{2, 3};
    CComPtr<IDispatch> w = Make(u"QTableWidget", &table);
    TableScene()
    {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) table.setItem(r, c, new QTableWidgetItem(QString("%1%2").arg(r).arg(c)));
    }
};

TEST(TableWidgetMembers, CellsTextFlagsCheckAndSelection)
{
    TableScene s;
    Result cell = Call(s.w, "QTableWidget_item", {Int(1), Int(2)});
    ASSERT_EQ(s.table.item(1, 2), Obj<QTableWidgetItem>(cell));
    EXPECT_EQ("12", TextOf(Call(cell.Dispatch(), "QTableWidgetItem_text")));
    EXPECT_EQ(1, Num(Call(cell.Dispatch(), "QTableWidgetItem_row")));
    EXPECT_EQ(2, Num(Call(cell.Dispatch(), "QTableWidgetItem_column")));
    EXPECT_EQ(&s.table, Obj<QTableWidget>(Call(cell.Dispatch(), "QTableWidgetItem_tableWidget")));

    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    EXPECT_EQ(S_OK, Call(cell.Dispatch(), "QTableWidgetItem_setFlags", {Obj(s.held.Make(u"QFlags<enum Qt::ItemFlag>", flags))}).hr);
    EXPECT_EQ(flags, s.table.item(1, 2)->flags());
    EXPECT_EQ(S_OK, Call(cell.Dispatch(), "QTableWidgetItem_setCheckState", {I4(Qt::PartiallyChecked)}).hr);
    EXPECT_EQ(Qt::PartiallyChecked, Num(Call(cell.Dispatch(), "QTableWidgetItem_checkState")));

    CComPtr<IDispatch> other = Make(u"QTableWidgetItem", s.table.item(0, 0));
    EXPECT_EQ(S_OK, Call(s.w, "QTableWidget_setItemSelected", {Obj(other), I4(1)}).hr);
    EXPECT_EQ(1, Num(Call(other, "QTableWidgetItem_isSelected")));
    EXPECT_EQ(E_NOINTERFACE, Call(s.w, "QTableWidget_selectedRanges").hr);
    EXPECT_EQ(S_OK, Call(s.w, "QTableWidget_setCurrentCell", {Int(1), Int(1)}).hr);
    EXPECT_EQ(s.table.item(1, 1), Obj<QTableWidgetItem>(Call(s.w, "QTableWidget_currentItem")));
}

TEST(TableWidgetMembers, TakeAndSetKeepOneHolderPerItem)
{
    TableScene s;
    Result taken = Call(s.w, "QTableWidget_takeItem", {Int(0), Int(1)});
    auto* item = Obj<QTableWidgetItem>(taken);
    ASSERT_TRUE(item);
    EXPECT_EQ(nullptr, s.table.item(0, 1));
    // Outside the table Qt would take the item and drop it: refused, and the item stays free.
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QTableWidget_setItem", {Int(5), Int(0), Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(S_OK, Call(s.w, "QTableWidget_setItem", {Int(1), Int(0), Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(item, s.table.item(1, 0));
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QTableWidget_setHorizontalHeaderItem", {Int(0), Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QTableWidget_setItemPrototype", {Obj(taken.Dispatch())}).hr);

    Result header = Call(s.w, "QTableWidget_takeItem", {Int(0), Int(0)});
    EXPECT_EQ(S_OK, Call(s.w, "QTableWidget_setHorizontalHeaderItem", {Int(2), Obj(header.Dispatch())}).hr);
    EXPECT_EQ(Obj<QTableWidgetItem>(header), s.table.horizontalHeaderItem(2));
    Result back = Call(s.w, "QTableWidget_takeHorizontalHeaderItem", {Int(2)});
    EXPECT_EQ(Obj<QTableWidgetItem>(header), Obj<QTableWidgetItem>(back));
    EXPECT_EQ(S_OK, Call(s.w, "QTableWidget_setItemPrototype", {Obj(back.Dispatch())}).hr);
    EXPECT_EQ(Obj<QTableWidgetItem>(back), s.table.itemPrototype());
    // The prototype is the table's: its members still answer.
    EXPECT_EQ("00", TextOf(Call(back.Dispatch(), "QTableWidgetItem_text")));
}

TEST(TableWidgetMembers, SizesQtCannotAllocateAreRefused)
{
    TableScene s;
    struct Case {
        const char* member;
        int value;
        HRESULT hr;
        int rows, columns;
    };
    const Case cases[] = {
        {"QTableWidget_setRowCount", 5, S_OK, 5, 3},
        {"QTableWidget_setRowCount", -1, S_OK, 5, 3},  // Qt ignores it
        {"QTableWidget_setRowCount", INT_MAX, E_INVALIDARG, 5, 3},
        {"QTableWidget_setColumnCount", 1 << 25, E_INVALIDARG, 5, 3},
        {"QTableWidget_setColumnCount", 4, S_OK, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.value);
        EXPECT_EQ(c.hr, Call(s.w, c.member, {Int(c.value)}).hr);
        EXPECT_EQ(c.rows, s.table.rowCount());
        EXPECT_EQ(c.columns, s.table.columnCount());
    }
}

// A sorting table finds a changed item among the items above the first empty
// cell of its sort column: a call that would leave one below an empty cell is
// refused, so that changing it later cannot move memory of a negative size.
TEST(TableWidgetMembers, ASortingTableKeepsItsEmptyCellsLast)
{
    struct Case {
        bool sorting;
        const char* member;
        int row, column;  // column -1: insertRow
        HRESULT hr;
    };
    const Case cases[] = {
        {true, "QTableWidget_insertRow", 0, -1, E_INVALIDARG},
        {true, "QTableWidget_insertRow", 1, -1, E_INVALIDARG},
        {true, "QTableWidget_insertRow", 2, -1, S_OK},  // at the end
        {true, "QTableWidget_takeItem", 0, 0, E_INVALIDARG},
        {true, "QTableWidget_takeItem", 1, 0, S_OK},  // nothing below it
        {true, "QTableWidget_takeItem", 0, 1, S_OK},  // not the sort column
        {false, "QTableWidget_insertRow", 0, -1, S_OK},
        {false, "QTableWidget_takeItem", 0, 0, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.row << " " << c.column << " sorting " << c.sorting);
        TableScene s;
        s.table.setSortingEnabled(c.sorting);
        s.table.sortByColumn(0, Qt::AscendingOrder);
        QTableWidgetItem* last = s.table.item(1, 0);
        const Result r = c.column < 0 ? Call(s.w, c.member, {Int(c.row)}) : Call(s.w, c.member, {Int(c.row), Int(c.column)});
        EXPECT_EQ(c.hr, r.hr);
        if (FAILED(c.hr)) {
            EXPECT_EQ(2, s.table.rowCount());
            EXPECT_NE(nullptr, s.table.item(c.row, 0));
        }
        // The item that was last in the sort column changes, and the table sorts it.
        if (last->tableWidget()) {
            EXPECT_EQ(S_OK, Call(Make(u"QTableWidgetItem", last), "QTableWidgetItem_setText", {Obj(s.held.Text("a"))}).hr);
        }
    }
}

// A table widget's model sorts through lists of every cell's index: a sort of
// more cells than the memory budget holds that way is refused, however asked.
TEST(TableWidgetMembers, SortsWithinTheMemoryBudget)
{
    Held held;
    QTableWidget big(4096, 1024), small(3, 2);  // 88 bytes a cell: 369 MB and a few hundred bytes
    CComPtr<IDispatch> b = Make(u"QTableWidget", &big), s = Make(u"QTableWidget", &small);
    CComPtr<IDispatch> header = Make(u"QHeaderView", big.horizontalHeader());
    const MemberCase cases[] = {
        {"a sort of the big table", b, "QTableWidget_sortItems", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"a sort asked of its view", b, "QTableView_sortByColumn_2", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"sorting turned on", b, "QTableView_setSortingEnabled", {I4(1)}, E_INVALIDARG},
        {"sorting turned off", b, "QTableView_setSortingEnabled", {I4(0)}, S_OK},
        {"an indicator of a table that does not sort", header, "QHeaderView_setSortIndicator", {Int(1), I4(Qt::DescendingOrder)}, S_OK},
        {"a sort of the small table", s, "QTableWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"sorting turned on in the small table", s, "QTableView_setSortingEnabled", {I4(1)}, S_OK},
    };
    for (const MemberCase& c : cases)
        EXPECT_EQ(c.expected, Call(c.d, c.member, c.args).hr) << c.what;
    EXPECT_FALSE(big.isSortingEnabled());
    EXPECT_TRUE(small.isSortingEnabled());
}

// A sort holds the GUI thread for as long as Qt takes: an item widget's sort
// counted past about two seconds of Qt's work (300,000 items take Qt about
// two and a half) is refused, saying so, and changes nothing; a sort of
// thousands of items passes and leaves Qt's order. Rows without an item in
// the sort column are not compared: a table of a million empty rows passes.
TEST(ItemWidgetMembers, SortsAreBoundedByTheWorkQtWillDo)
{
    Held held;
    constexpr int kBig = 300000, kSmall = 20000;
    const auto text = [](int i, int n) { return QString("t%1").arg((qint64(i) * 7919) % n, 7, 10, QLatin1Char('0')); };
    QListWidget bigList, smallList;
    QTreeWidget bigTree, smallTree;
    QTableWidget bigTable(kBig, 1), smallTable(kSmall, 2), emptyTable(1000000, 1);
    QList<QTreeWidgetItem*> tops;
    for (int i = 0; i < kBig; ++i) {
        bigList.addItem(text(i, kBig));
        tops << new QTreeWidgetItem({text(i, kBig)});
        bigTable.setItem(i, 0, new QTableWidgetItem(text(i, kBig)));
    }
    bigTree.addTopLevelItems(tops);
    // A tree item's own sort takes its children alone.
    QTreeWidgetItem* parent = new QTreeWidgetItem(&bigTree, {"parent"});
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < kBig; ++i) children << new QTreeWidgetItem({text(i, kBig)});
    parent->addChildren(children);
    QStringList expected;
    for (int i = 0; i < kSmall; ++i) {
        smallList.addItem(text(i, kSmall));
        smallTree.addTopLevelItem(new QTreeWidgetItem({text(i, kSmall)}));
        smallTable.setItem(i, 0, new QTableWidgetItem(text(i, kSmall)));
        smallTable.setItem(i, 1, new QTableWidgetItem(QString::number(i)));
        expected << text(i, kSmall);
    }
    std::sort(expected.begin(), expected.end(), std::greater<QString>());

    const CComPtr<IDispatch> bl = Make(u"QListWidget", &bigList), sl = Make(u"QListWidget", &smallList),
                             bt = Make(u"QTreeWidget", &bigTree), st = Make(u"QTreeWidget", &smallTree),
                             bta = Make(u"QTableWidget", &bigTable), sta = Make(u"QTableWidget", &smallTable),
                             et = Make(u"QTableWidget", &emptyTable), item = Make(u"QTreeWidgetItem", parent);
    const MemberCase cases[] = {
        {"a big list sorted", bl, "QListWidget_sortItems", {I4(Qt::DescendingOrder)}, E_INVALIDARG},
        {"a big tree sorted", bt, "QTreeWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, E_INVALIDARG},
        {"a big tree sorted by its view", bt, "QTreeView_sortByColumn", {Int(0), I4(Qt::DescendingOrder)}, E_INVALIDARG},
        {"a tree item's 300,000 children sorted", item, "QTreeWidgetItem_sortChildren", {Int(0), I4(Qt::DescendingOrder)}, E_INVALIDARG},
        {"a big table sorted", bta, "QTableWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, E_INVALIDARG},
        {"sorting turned on in a big table", bta, "QTableWidget_setSortingEnabled", {I4(1)}, E_INVALIDARG},
        {"a table of empty rows sorted", et, "QTableWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"a list sorted", sl, "QListWidget_sortItems", {I4(Qt::DescendingOrder)}, S_OK},
        {"a tree sorted", st, "QTreeWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"a table sorted", sta, "QTableWidget_sortItems", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = CallArgs(c.d, c.member, c.args);
        EXPECT_EQ(r.hr, c.expected);
        if (c.expected != S_OK) {
            EXPECT_TRUE(SaysSortBound(r, c.member)) << QString::fromStdU16String(r.description).toStdString();
        }
    }
    EXPECT_EQ(bigList.item(1)->text(), text(1, kBig));
    EXPECT_EQ(bigTree.topLevelItem(1)->text(0), text(1, kBig));
    EXPECT_EQ(parent->child(1)->text(0), text(1, kBig));
    EXPECT_EQ(bigTable.item(1, 0)->text(), text(1, kBig));
    EXPECT_FALSE(bigTable.isSortingEnabled());
    for (int i = 0; i < kSmall; ++i) {
        ASSERT_EQ(smallList.item(i)->text(), expected[i]) << i;
        ASSERT_EQ(smallTree.topLevelItem(i)->text(0), expected[i]) << i;
        ASSERT_EQ(smallTable.item(i, 0)->text(), expected[i]) << i;
        // A row's cells move together.
        ASSERT_EQ(text(smallTable.item(i, 1)->text().toInt(), kSmall), expected[i]) << i;
    }
}

// ---- tree widget and items -------------------------------------------------------

// A            (checked)
//   A1
//   A2         (checked)
// B
//   B1         (checked)
struct TreeScene {
    Held held;
    QTreeWidget tree;
    QTreeWidgetItem* a = new QTreeWidgetItem(&tree, {"A"});
    QTreeWidgetItem* a1 = new QTreeWidgetItem(a, {"A1"});
    QTreeWidgetItem* a2 = new QTreeWidgetItem(a, {"A2"});
    QTreeWidgetItem* b = new QTreeWidgetItem(&tree, {"B"});
    QTreeWidgetItem* b1 = new QTreeWidgetItem(b, {"B1"});
    CComPtr<IDispatch> w = Make(u"QTreeWidget", &tree);
    TreeScene()
    {
        for (QTreeWidgetItem* i : {a, a1, a2, b, b1}) i->setCheckState(0, Qt::Unchecked);
        for (QTreeWidgetItem* i : {a, a2, b1}) i->setCheckState(0, Qt::Checked);
    }
    CComPtr<IDispatch> Item(QTreeWidgetItem* i) { return Make(u"QTreeWidgetItem", i); }
};

TEST(TreeWidgetMembers, ChildrenParentsAndTopLevelItems)
{
    TreeScene s;
    CComPtr<IDispatch> a = s.Item(s.a);
    EXPECT_EQ(2, Num(Call(a, "QTreeWidgetItem_childCount")));
    Result second = Call(a, "QTreeWidgetItem_child", {Int(1)});
    EXPECT_EQ(s.a2, Obj<QTreeWidgetItem>(second));
    EXPECT_EQ(1, Num(Call(a, "QTreeWidgetItem_indexOfChild", {Obj(second.Dispatch())})));
    EXPECT_EQ(s.a, Obj<QTreeWidgetItem>(Call(second.Dispatch(), "QTreeWidgetItem_parent")));
    EXPECT_EQ(nullptr, InstanceOf(Call(a, "QTreeWidgetItem_parent").Dispatch()));
    EXPECT_EQ(nullptr, InstanceOf(Call(a, "QTreeWidgetItem_child", {Int(7)}).Dispatch()));
    EXPECT_EQ(2, Num(Call(s.w, "QTreeWidget_topLevelItemCount")));
    EXPECT_EQ(s.b, Obj<QTreeWidgetItem>(Call(s.w, "QTreeWidget_topLevelItem", {Int(1)})));
    CComPtr<IDispatch> b = s.Item(s.b);
    EXPECT_EQ(1, Num(Call(s.w, "QTreeWidget_indexOfTopLevelItem", {Obj(b)})));
    EXPECT_EQ(1, Num(Call(s.w, "QTreeWidget_indexOfTopLevelItem_2", {Obj(b)})));

    EXPECT_EQ(S_OK, Call(b, "QTreeWidgetItem_setText", {Int(1), Obj(s.held.Text("second column"))}).hr);
    EXPECT_EQ("second column", s.b->text(1));
    EXPECT_EQ(2, Num(Call(b, "QTreeWidgetItem_columnCount")));
    EXPECT_EQ(Qt::Checked, Num(Call(s.Item(s.b1), "QTreeWidgetItem_checkState", {Int(0)})));
    EXPECT_EQ(S_OK, Call(a, "QTreeWidgetItem_setExpanded", {I4(1)}).hr);
    EXPECT_EQ(1, Num(Call(s.w, "QTreeWidget_isItemExpanded", {Obj(a)})));
}

TEST(TreeWidgetMembers, TakenChildrenBelongToNobodyAndCannotCloseACycle)
{
    TreeScene s;
    CComPtr<IDispatch> a = s.Item(s.a);
    Result taken = Call(s.w, "QTreeWidget_takeTopLevelItem", {Int(0)});
    ASSERT_EQ(s.a, Obj<QTreeWidgetItem>(taken));
    // Outside its tree: expansion is false and setting it changes nothing.
    EXPECT_EQ(S_OK, Call(a, "QTreeWidgetItem_setExpanded", {I4(1)}).hr);
    EXPECT_EQ(0, Num(Call(a, "QTreeWidgetItem_isExpanded")));
    EXPECT_EQ(nullptr, InstanceOf(Call(a, "QTreeWidgetItem_treeWidget").Dispatch()));
    // Its children are reached through it.
    CComPtr<IDispatch> a1 = s.Item(s.a1);
    EXPECT_EQ("A1", TextOf(Call(a1, "QTreeWidgetItem_text", {Int(0)})));
    // A child of its own descendant: refused.
    EXPECT_EQ(E_INVALIDARG, Call(a1, "QTreeWidgetItem_addChild", {Obj(a)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(a, "QTreeWidgetItem_addChild", {Obj(a)}).hr);
    // Into B, beyond its children: refused; at the end: taken.
    CComPtr<IDispatch> b = s.Item(s.b);
    EXPECT_EQ(E_INVALIDARG, Call(b, "QTreeWidgetItem_insertChild", {Int(5), Obj(a)}).hr);
    EXPECT_EQ(S_OK, Call(b, "QTreeWidgetItem_insertChild", {Int(1), Obj(a)}).hr);
    EXPECT_EQ(s.a, s.b->child(1));
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QTreeWidget_addTopLevelItem", {Obj(a)}).hr);

    // removeChild and takeChildren leave their children free.
    EXPECT_EQ(S_OK, Call(b, "QTreeWidgetItem_removeChild", {Obj(a)}).hr);
    EXPECT_EQ(S_OK, Call(s.w, "QTreeWidget_insertTopLevelItem", {Int(0), Obj(a)}).hr);
    EXPECT_EQ(s.a, s.tree.topLevelItem(0));
    EXPECT_EQ(E_NOINTERFACE, Call(a, "QTreeWidgetItem_takeChildren").hr);
    EXPECT_EQ(0, s.a->childCount());
    EXPECT_EQ(S_OK, Call(b, "QTreeWidgetItem_addChild", {Obj(a1)}).hr);
    EXPECT_EQ(s.a1, s.b->child(1));
}

// A tree's header item shows no children: given one, a change to the child
// had a sorting tree sort its top level in the child's place, read past its
// end when empty.
TEST(TreeWidgetMembers, AHeaderItemTakesNoChildren)
{
    TreeScene s;
    CComPtr<IDispatch> header = s.Item(s.tree.headerItem());
    Result taken = Call(s.w, "QTreeWidget_takeTopLevelItem", {Int(0)});
    ASSERT_EQ(s.a, Obj<QTreeWidgetItem>(taken));
    s.tree.setSortingEnabled(true);
    CComPtr<IDispatch> a = s.Item(s.a);
    const Result added = Call(header, "QTreeWidgetItem_addChild", {Obj(a)});
    EXPECT_EQ(E_INVALIDARG, added.hr);
    EXPECT_NE(std::u16string::npos, added.description.find(u"QTreeWidgetItem_addChild")) << QString::fromStdU16String(added.description).toStdString();
    EXPECT_NE(std::u16string::npos, added.description.find(u"a tree's header item takes no children"));
    EXPECT_EQ(E_INVALIDARG, Call(header, "QTreeWidgetItem_insertChild", {Int(0), Obj(a)}).hr);
    EXPECT_EQ(0, s.tree.headerItem()->childCount());
    EXPECT_EQ(nullptr, s.a->parent());
    // Another item of the tree takes it.
    EXPECT_EQ(S_OK, Call(s.Item(s.b), "QTreeWidgetItem_addChild", {Obj(a)}).hr);
    EXPECT_EQ(s.b, s.a->parent());
}

// Lists of tree items: only a list the plug-in handed out (takeChildren),
// whose items are all free; a refused list leaves every item free.
struct TreeListScene : TreeScene {
    QTreeWidgetItem* a1x = new QTreeWidgetItem(a1, {"A1x"});
    // A's children, taken out: a list of free items (A1 keeps its own child).
    Result TakeChildrenOfA()
    {
        CarryingNotificator notificator;
        SetNotificator(&notificator);
        Result list = Call(Item(a), "QTreeWidgetItem_takeChildren");
        SetNotificator(nullptr);
        EXPECT_EQ(notificator.types, std::vector<std::u16string>{u"QList<QTreeWidgetItem *>"});
        return list;
    }
};

TEST(TreeWidgetMembers, ItemListsLandWhereQtPutsThem)
{
    constexpr int kNoPlace = INT_MIN;
    enum Target { Tree, ItemB, ItemA1, ItemA1x };
    struct Case {
        const char* what;
        Target target;
        const char* member;
        int at;
        HRESULT expected;
        std::function<bool(const TreeListScene&)> landed;
    };
    const std::vector<Case> cases = {
        {"addTopLevelItems lands after the last", Tree, "QTreeWidget_addTopLevelItems", kNoPlace, S_OK,
         [](const TreeListScene& s) { return s.tree.topLevelItemCount() == 4 && s.tree.topLevelItem(2) == s.a1 && s.tree.topLevelItem(3) == s.a2; }},
        {"insertTopLevelItems at 0", Tree, "QTreeWidget_insertTopLevelItems", 0, S_OK,
         [](const TreeListScene& s) { return s.tree.topLevelItem(0) == s.a1 && s.tree.topLevelItem(1) == s.a2 && s.tree.topLevelItem(2) == s.a; }},
        {"insertTopLevelItems at the end", Tree, "QTreeWidget_insertTopLevelItems", 2, S_OK,
         [](const TreeListScene& s) { return s.tree.topLevelItem(2) == s.a1; }},
        {"addChildren lands after the last child", ItemB, "QTreeWidgetItem_addChildren", kNoPlace, S_OK,
         [](const TreeListScene& s) { return s.b->childCount() == 3 && s.b->child(1) == s.a1 && s.a1->child(0) == s.a1x; }},
        {"insertChildren at 0", ItemB, "QTreeWidgetItem_insertChildren", 0, S_OK,
         [](const TreeListScene& s) { return s.b->child(0) == s.a1 && s.b->child(1) == s.a2 && s.b->child(2) == s.b1; }},
        {"insertTopLevelItems past the end", Tree, "QTreeWidget_insertTopLevelItems", 3, E_INVALIDARG, nullptr},
        {"insertTopLevelItems before the start", Tree, "QTreeWidget_insertTopLevelItems", -1, E_INVALIDARG, nullptr},
        {"insertChildren past the end", ItemB, "QTreeWidgetItem_insertChildren", 2, E_INVALIDARG, nullptr},
        {"into one of its items", ItemA1, "QTreeWidgetItem_addChildren", kNoPlace, E_INVALIDARG, nullptr},
        {"into a child of one of its items", ItemA1x, "QTreeWidgetItem_insertChildren", 0, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeListScene s;
        Result list = s.TakeChildrenOfA();
        ASSERT_EQ(list.hr, S_OK);
        ASSERT_EQ(s.a->childCount(), 0);
        CComPtr<IDispatch> target = c.target == Tree ? s.w : s.Item(c.target == ItemB ? s.b : c.target == ItemA1 ? s.a1 : s.a1x);
        const HRESULT hr = c.at == kNoPlace ? Call(target, c.member, {Obj(list.Dispatch())}).hr
                                            : Call(target, c.member, {Int(c.at), Obj(list.Dispatch())}).hr;
        EXPECT_EQ(hr, c.expected);
        if (c.landed) {
            EXPECT_TRUE(c.landed(s));
            // Its items now have a holder: the list cannot place them again.
            EXPECT_EQ(Call(s.w, "QTreeWidget_addTopLevelItems", {Obj(list.Dispatch())}).hr, E_INVALIDARG);
        } else {
            EXPECT_EQ(s.tree.topLevelItemCount(), 2);
            EXPECT_EQ(s.b->childCount(), 1);
            EXPECT_EQ(s.a1->childCount(), 1);
            EXPECT_EQ(s.a1x->childCount(), 0);
            // Refused whole: every item is still free to be placed.
            EXPECT_EQ(Call(s.Item(s.a), "QTreeWidgetItem_addChildren", {Obj(list.Dispatch())}).hr, S_OK);
            EXPECT_EQ(s.a->childCount(), 2);
        }
    }

    TreeListScene s;
    QList<QTreeWidgetItem*> mine{new QTreeWidgetItem({"mine"})};
    CComPtr<IDispatch> foreign = Make(u"QString", &mine), b = s.Item(s.b), b1 = s.Item(s.b1);
    const MemberCase refused[] = {
        {"a list the host made", s.w, "QTreeWidget_addTopLevelItems", {Obj(foreign)}, E_INVALIDARG},
        {"a list the host made, as children", b, "QTreeWidgetItem_insertChildren", {Int(0), Obj(foreign)}, E_INVALIDARG},
        {"an item for a list", s.w, "QTreeWidget_addTopLevelItems", {Obj(b1)}, E_INVALIDARG},
        {"no list", b, "QTreeWidgetItem_addChildren", {Obj(nullptr)}, E_POINTER},
    };
    for (const MemberCase& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallArgs(c.d, c.member, c.args).hr, c.expected);
    }
    EXPECT_EQ(s.tree.topLevelItemCount(), 2);
    EXPECT_EQ(s.b->childCount(), 1);
    delete mine.first();
}

TEST(TreeWidgetMembers, HeaderItemAndColumnsQtCannotAllocate)
{
    TreeScene s;
    CComPtr<IDispatch> b = s.Item(s.b);
    // Qt grows the item's (or the tree's) columns to the one it is given.
    CComPtr<IDispatch> x = s.held.Text("x");
    CComPtr<IDispatch> one = s.held.Make(u"QVariant", QVariant(1));
    const std::vector<MemberCase> far = {
        {"text", b, "QTreeWidgetItem_setText", {Int(INT_MAX), Obj(x)}, E_INVALIDARG},
        {"text", b, "QTreeWidgetItem_setText", {Int(1 << 24), Obj(x)}, E_INVALIDARG},
        {"check state", b, "QTreeWidgetItem_setCheckState", {Int(1 << 24), I4(Qt::Checked)}, E_INVALIDARG},
        {"data", b, "QTreeWidgetItem_setData", {Int(1 << 24), Int(Qt::UserRole), Obj(one)}, E_INVALIDARG},
        {"tool tip", b, "QTreeWidgetItem_setToolTip", {Int(65536), Obj(x)}, E_INVALIDARG},
        {"column count", s.w, "QTreeWidget_setColumnCount", {Int(1 << 27)}, E_INVALIDARG},
        {"column count", s.w, "QTreeWidget_setColumnCount", {Int(1 << 24)}, E_INVALIDARG},
        {"text a few columns out", b, "QTreeWidgetItem_setText", {Int(5), Obj(x)}, S_OK},
    };
    ExpectEachCase(far);
    EXPECT_EQ(6, s.b->columnCount());
    EXPECT_EQ(S_OK, Call(s.w, "QTreeWidget_setColumnCount", {Int(3)}).hr);
    EXPECT_EQ(3, s.tree.columnCount());

    // The current header would be deleted and kept: only a free item may replace it.
    Result header = Call(s.w, "QTreeWidget_headerItem");
    EXPECT_EQ(E_INVALIDARG, Call(s.w, "QTreeWidget_setHeaderItem", {Obj(header.Dispatch())}).hr);
    Result clone = Call(s.Item(s.b1), "QTreeWidgetItem_clone");
    EXPECT_EQ(S_OK, Call(s.w, "QTreeWidget_setHeaderItem", {Obj(clone.Dispatch())}).hr);
    EXPECT_EQ(Obj<QTreeWidgetItem>(clone), s.tree.headerItem());
    // The old header was deleted by Qt.
    EXPECT_EQ(E_INVALIDARG, Call(header.Dispatch(), "QTreeWidgetItem_columnCount").hr);

    // A header item of 25,000 columns in sections 100,000 pixels wide: the
    // header's length would pass an int (Qt's positions wrap). Refused, the
    // item stays free and a tree of narrower sections takes it.
    QTreeWidget wide, narrow;
    wide.setColumnCount(25000);
    s.tree.header()->setDefaultSectionSize(100000);
    Result wideHeader = Call(Call(Make(u"QTreeWidget", &wide), "QTreeWidget_headerItem").Dispatch(), "QTreeWidgetItem_clone");
    Result refused = Call(s.w, "QTreeWidget_setHeaderItem", {Obj(wideHeader.Dispatch())});
    EXPECT_EQ(E_INVALIDARG, refused.hr);
    EXPECT_NE(std::u16string::npos, refused.description.find(u"a header's length with the new sections 2.5e9 pixels"));
    EXPECT_EQ(1, s.tree.header()->count());
    EXPECT_EQ(S_OK, Call(Make(u"QTreeWidget", &narrow), "QTreeWidget_setHeaderItem", {Obj(wideHeader.Dispatch())}).hr);
    EXPECT_EQ(25000, narrow.header()->count());
}

// A tree finds an item's row under the item's parent, whichever tree that is:
// the view would keep an index of its own model to another tree's item (as an
// index widget's, an editor's, the current, a selected, hidden, expanded or
// spanned row) and read it at its next layout, after that tree deleted it.
// Its members take only its own items; the layout after the other tree is
// cleared and this one sorted reads none of them.
TEST(TreeWidgetMembers, ItemsOfAnotherTreeOrOfNoneAreRefused)
{
    TreeScene s;
    s.tree.resize(200, 200);
    s.tree.show();
    QTreeWidget other;
    auto* x = new QTreeWidgetItem(&other, {"X"});
    auto* x1 = new QTreeWidgetItem(x, {"X1"});
    CComPtr<IDispatch> ox = s.Item(x), ox1 = s.Item(x1), a1 = s.Item(s.a1);
    // A clone of A belongs to nobody; its children lie under it.
    Result clone = Call(s.Item(s.a), "QTreeWidgetItem_clone");
    ASSERT_EQ(S_OK, clone.hr);
    Result cloneChild = Call(clone.Dispatch(), "QTreeWidgetItem_child", {Int(0)});
    ASSERT_NE(nullptr, Obj<QTreeWidgetItem>(cloneChild));
    QWidget holder;
    CComPtr<IDispatch> label = Make(u"QWidget", new QWidget(&holder)), mine = Make(u"QWidget", new QWidget(&holder));
    const std::vector<MemberCase> rows = {
        {"index widget on another tree's child", s.w, "QTreeWidget_setItemWidget", {Obj(ox1), Int(0), Obj(label)}, E_INVALIDARG},
        {"index widget on a free item's child", s.w, "QTreeWidget_setItemWidget", {Obj(cloneChild.Dispatch()), Int(0), Obj(label)}, E_INVALIDARG},
        {"persistent editor", s.w, "QTreeWidget_openPersistentEditor", {Obj(ox1), Int(0)}, E_INVALIDARG},
        {"editor", s.w, "QTreeWidget_editItem", {Obj(ox1), Int(0)}, E_INVALIDARG},
        {"current item", s.w, "QTreeWidget_setCurrentItem_2", {Obj(ox1)}, E_INVALIDARG},
        {"current item and column", s.w, "QTreeWidget_setCurrentItem", {Obj(ox1), Int(0)}, E_INVALIDARG},
        {"selected", s.w, "QTreeWidget_setItemSelected", {Obj(ox1), I4(1)}, E_INVALIDARG},
        {"hidden", s.w, "QTreeWidget_setItemHidden", {Obj(ox1), I4(1)}, E_INVALIDARG},
        {"expanded", s.w, "QTreeWidget_expandItem", {Obj(ox1)}, E_INVALIDARG},
        {"first column spanned", s.w, "QTreeWidget_setFirstItemColumnSpanned", {Obj(ox1), I4(1)}, E_INVALIDARG},
        {"another tree's top-level item", s.w, "QTreeWidget_isItemHidden", {Obj(ox)}, E_INVALIDARG},
        {"no item", s.w, "QTreeWidget_scrollToItem", {Obj(nullptr), I4(0)}, E_POINTER},
    };
    ExpectEachCase(rows);
    EXPECT_EQ(&holder, As<QWidget>(label)->parentWidget());
    EXPECT_EQ(nullptr, s.tree.currentItem());
    EXPECT_TRUE(s.tree.selectedItems().isEmpty());
    EXPECT_FALSE(s.tree.isPersistentEditorOpen(s.tree.model()->index(0, 0)));

    CComPtr<IDispatch> b = s.Item(s.b);
    Result header = Call(s.w, "QTreeWidget_headerItem");
    const std::vector<MemberCase> own = {
        {"index widget on its own child", s.w, "QTreeWidget_setItemWidget", {Obj(a1), Int(0), Obj(mine)}, S_OK},
        {"its own current item", s.w, "QTreeWidget_setCurrentItem_2", {Obj(a1)}, S_OK},
        {"its own top-level item", s.w, "QTreeWidget_isItemHidden", {Obj(b)}, S_OK},
        {"its header item", s.w, "QTreeWidget_isItemHidden", {Obj(header.Dispatch())}, S_OK},
        {"no current item", s.w, "QTreeWidget_setCurrentItem_2", {Obj(nullptr)}, S_OK},
    };
    ExpectEachCase(own);
    EXPECT_EQ(As<QWidget>(mine), s.tree.itemWidget(s.a1, 0));
    EXPECT_EQ(nullptr, s.tree.currentItem());
    other.clear();
    s.tree.setSortingEnabled(true);
    QApplication::processEvents();
    s.tree.grab();
    // The clone goes to the other tree, which deletes it.
    EXPECT_EQ(S_OK, Call(Make(u"QTreeWidget", &other), "QTreeWidget_addTopLevelItem", {Obj(clone.Dispatch())}).hr);
}

// ---- tree iterator -----------------------------------------------------------------

QString IteratorText(IDispatch* it)
{
    Result item = Call(it, "QTreeWidgetItemIterator_operator_ASTERIX");
    auto* i = Obj<QTreeWidgetItem>(item);
    return i ? i->text(0) : QStringLiteral("<end>");
}

TEST(TreeIteratorMembers, WalksWithFlags)
{
    struct Case {
        QTreeWidgetItemIterator::IteratorFlags flags;
        QStringList order;
    };
    const Case cases[] = {
        {QTreeWidgetItemIterator::All, {"A", "A1", "A2", "B", "B1", "<end>"}},
        {QTreeWidgetItemIterator::Checked, {"A", "A2", "B1", "<end>"}},
        {QTreeWidgetItemIterator::NoChildren, {"A1", "A2", "B1", "<end>"}},
        {QTreeWidgetItemIterator::HasChildren | QTreeWidgetItemIterator::NotChecked, {"B", "<end>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.join(' ').toStdString());
        TreeScene s;
        QTreeWidgetItemIterator start(&s.tree, c.flags);
        CComPtr<IDispatch> it = Make(u"QTreeWidgetItemIterator", &start);
        QStringList seen{IteratorText(it)};
        for (int i = 0; i < 10 && seen.last() != "<end>"; ++i) {
            Result next = Call(it, "QTreeWidgetItemIterator_operator_PLUS_PLUS");
            ASSERT_EQ(S_OK, next.hr);
            seen << IteratorText(next.Dispatch());
        }
        EXPECT_EQ(c.order, seen);
    }
}

TEST(TreeIteratorMembers, PrefixPostfixAndCompoundSteps)
{
    TreeScene s;
    QTreeWidgetItemIterator start(&s.tree);
    CComPtr<IDispatch> it = Make(u"QTreeWidgetItemIterator", &start);
    Result before = Call(it, "QTreeWidgetItemIterator_operator_PLUS_PLUS_2", {Int(0)});
    EXPECT_EQ("A", IteratorText(before.Dispatch()));  // the place before the step
    EXPECT_EQ("A1", IteratorText(it));
    Result moved = Call(it, "QTreeWidgetItemIterator_operator_PLUS_ASSIGMENT", {Int(2)});
    EXPECT_EQ("B", IteratorText(moved.Dispatch()));
    EXPECT_EQ(S_OK, Call(it, "QTreeWidgetItemIterator_operator_PLUS_PLUS").hr);
    EXPECT_EQ("B1", IteratorText(it));
    EXPECT_EQ("B", IteratorText(moved.Dispatch()));  // a copy: not moved along
    EXPECT_EQ("A2", IteratorText(Call(it, "QTreeWidgetItemIterator_operator_MINUS_ASSIGMENT", {Int(2)}).Dispatch()));
    EXPECT_EQ(E_INVALIDARG, Call(it, "QTreeWidgetItemIterator_operator_PLUS_ASSIGMENT", {Int(INT_MIN)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(it, "QTreeWidgetItemIterator_operator_MINUS_ASSIGMENT", {Int(INT_MIN)}).hr);
    EXPECT_EQ(S_OK, Call(it, "QTreeWidgetItemIterator_operator_ASSIGMENT", {Obj(moved.Dispatch())}).hr);
    EXPECT_EQ("B", IteratorText(it));
}

// A copy handed out is moved on by its tree, as the iterator it was made
// from is, when the item it stands at, or one above it, leaves the tree;
// a script's clear() ends them all (Qt deletes the items without a word to
// the iterators).
TEST(TreeIteratorMembers, IteratorsMoveOnWhenTheirItemLeaves)
{
    struct Case {
        const char* name;
        int steps;  // from the first item; the copy is the last step's result
        std::function<void(TreeScene&)> remove;
        const char* at;    // where the start and the copy stand after it
        const char* next;  // and one step on
    };
    const std::vector<Case> cases = {
        {"its item deleted", 1, [](TreeScene& s) { delete s.a1; }, "A2", "B"},
        {"its parent taken out and deleted", 2, [](TreeScene& s) { delete s.tree.takeTopLevelItem(0); }, "B", "B1"},
        {"an item before it deleted", 2, [](TreeScene& s) { delete s.a1; }, "A2", "B"},
        {"the tree cleared by a script", 2, [](TreeScene& s) { ASSERT_EQ(S_OK, Call(s.w, "QTreeWidget_clear").hr); }, "<end>", "<end>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeScene s;
        QTreeWidgetItemIterator start(&s.tree);
        CComPtr<IDispatch> it = Make(u"QTreeWidgetItemIterator", &start);
        std::vector<CComPtr<IDispatch>> copies;  // each step's copy, all kept
        for (int k = 0; k < c.steps; ++k) copies.emplace_back(Call(it, "QTreeWidgetItemIterator_operator_PLUS_PLUS").Dispatch());
        IDispatch* copy = copies.back();
        c.remove(s);
        EXPECT_EQ(c.at, IteratorText(it));
        EXPECT_EQ(c.at, IteratorText(copy));
        ASSERT_EQ(S_OK, Call(copy, "QTreeWidgetItemIterator_operator_PLUS_PLUS").hr);
        EXPECT_EQ(c.next, IteratorText(copy));
        EXPECT_EQ(c.at, IteratorText(it));
    }
}

// A copy destroyed through its destructor member keeps no tree to read.
TEST(TreeIteratorMembers, ADestroyedCopyIsRefusedNotRead)
{
    TreeScene s;
    QTreeWidgetItemIterator start(&s.tree);
    CComPtr<IDispatch> it = Make(u"QTreeWidgetItemIterator", &start);
    Result copy = Call(it, "QTreeWidgetItemIterator_operator_PLUS_PLUS_2", {Int(0)});
    ASSERT_EQ(S_OK, copy.hr);
    ASSERT_EQ(S_OK, Call(copy.Dispatch(), "QTreeWidgetItemIterator_DTOR_QTreeWidgetItemIterator").hr);
    IDispatch* gone = copy.Dispatch();
    const std::vector<MemberCase> rows = {
        {"destroyed again", gone, "QTreeWidgetItemIterator_DTOR_QTreeWidgetItemIterator", {}, E_INVALIDARG},
        {"step", gone, "QTreeWidgetItemIterator_operator_PLUS_PLUS", {}, E_INVALIDARG},
        {"step back", gone, "QTreeWidgetItemIterator_operator_MINUS_MINUS", {}, E_INVALIDARG},
        {"step back after", gone, "QTreeWidgetItemIterator_operator_MINUS_MINUS_2", {Int(0)}, E_INVALIDARG},
        {"steps", gone, "QTreeWidgetItemIterator_operator_PLUS_ASSIGMENT", {Int(2)}, E_INVALIDARG},
        {"steps back", gone, "QTreeWidgetItemIterator_operator_MINUS_ASSIGMENT", {Int(2)}, E_INVALIDARG},
        {"its item", gone, "QTreeWidgetItemIterator_operator_ASTERIX", {}, E_INVALIDARG},
        {"assigned to another", it, "QTreeWidgetItemIterator_operator_ASSIGMENT", {Obj(gone)}, E_INVALIDARG},
    };
    ExpectEachCase(rows);
    EXPECT_EQ("A1", IteratorText(it));
}

TEST(TreeIteratorMembers, AnIteratorOfADeletedTreeIsRefused)
{
    TreeScene kept;
    QTreeWidgetItemIterator start(&kept.tree);
    CComPtr<IDispatch> it = Make(u"QTreeWidgetItemIterator", &start);
    auto gone = std::make_unique<TreeScene>();
    // A heap copy of an iterator over the tree that goes.
    Result copy = [&] {
        QTreeWidgetItemIterator other(&gone->tree);
        return Call(Make(u"QTreeWidgetItemIterator", &other), "QTreeWidgetItemIterator_operator_PLUS_PLUS");
    }();
    ASSERT_EQ(S_OK, copy.hr);
    gone.reset();
    EXPECT_EQ(E_INVALIDARG, Call(copy.Dispatch(), "QTreeWidgetItemIterator_operator_PLUS_PLUS").hr);
    EXPECT_EQ(E_INVALIDARG, Call(copy.Dispatch(), "QTreeWidgetItemIterator_operator_ASTERIX").hr);
    EXPECT_EQ(E_INVALIDARG, Call(copy.Dispatch(), "QTreeWidgetItemIterator_DTOR_QTreeWidgetItemIterator").hr);
    EXPECT_EQ(E_INVALIDARG, Call(it, "QTreeWidgetItemIterator_operator_ASSIGMENT", {Obj(copy.Dispatch())}).hr);
    EXPECT_EQ("A", IteratorText(it));
}

}  // namespace
