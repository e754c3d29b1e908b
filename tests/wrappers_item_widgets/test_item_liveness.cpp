// Whether an item a script holds is still a live item, while the application
// deletes, moves and adds items between the script's calls: every call sees
// the application as it is at that moment, whatever earlier calls saw.
#include <QtCore/QElapsedTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <algorithm>
#include <cstddef>
#include <string>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "item_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace items_test;

namespace {

// A holder with items; `item` and `sibling` are exposers of two of them, and
// `drop` deletes the first the way the application would.
struct Scene {
    std::shared_ptr<QObject> holder;
    CComPtr<IDispatch> item;
    CComPtr<IDispatch> sibling;
    std::function<void()> drop;
};

struct Kind {
    const char* what;
    const char* member;  // a member without arguments of the item's class
    std::function<Scene()> make;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"list item", "QListWidgetItem_isSelected", [] {
             auto list = std::make_shared<QListWidget>();
             list->addItems({"a", "b", "c"});
             QListWidget* l = list.get();
             return Scene{list, Make(u"QListWidgetItem", l->item(1)), Make(u"QListWidgetItem", l->item(2)),
                          [l] { delete l->item(1); }};
         }},
        {"table item", "QTableWidgetItem_row", [] {
             auto table = std::make_shared<QTableWidget>(2, 2);
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 2; ++c) table->setItem(r, c, new QTableWidgetItem("cell"));
             QTableWidget* t = table.get();
             return Scene{table, Make(u"QTableWidgetItem", t->item(0, 1)), Make(u"QTableWidgetItem", t->item(1, 1)),
                          [t] { delete t->item(0, 1); }};
         }},
        {"tree child", "QTreeWidgetItem_childCount", [] {
             auto tree = std::make_shared<QTreeWidget>();
             auto* top = new QTreeWidgetItem(tree.get(), {"top"});
             auto* first = new QTreeWidgetItem(top, {"first"});
             auto* second = new QTreeWidgetItem(top, {"second"});
             return Scene{tree, Make(u"QTreeWidgetItem", first), Make(u"QTreeWidgetItem", second),
                          [first] { delete first; }};
         }},
        {"child of a deleted top-level tree item", "QTreeWidgetItem_childCount", [] {
             auto tree = std::make_shared<QTreeWidget>();
             auto* gone = new QTreeWidgetItem(tree.get(), {"gone"});
             auto* child = new QTreeWidgetItem(gone, {"child"});
             auto* stays = new QTreeWidgetItem(tree.get(), {"stays"});
             return Scene{tree, Make(u"QTreeWidgetItem", child), Make(u"QTreeWidgetItem", stays),
                          [gone] { delete gone; }};
         }},
        {"standard item", "QStandardItem_rowCount", [] {
             auto model = std::make_shared<QStandardItemModel>();
             auto* top = new QStandardItem("top");
             model->appendRow(top);
             auto* first = new QStandardItem("first");
             auto* second = new QStandardItem("second");
             top->appendRow(first);
             top->appendRow(second);
             return Scene{model, Make(u"QStandardItem", first), Make(u"QStandardItem", second),
                          [first] { delete first; }};
         }},
        {"child of a removed top-level standard item", "QStandardItem_rowCount", [] {
             auto model = std::make_shared<QStandardItemModel>();
             auto* gone = new QStandardItem("gone");
             model->appendRow(gone);
             auto* child = new QStandardItem("child");
             gone->appendRow(child);
             auto* stays = new QStandardItem("stays");
             model->appendRow(stays);
             QStandardItemModel* m = model.get();
             return Scene{model, Make(u"QStandardItem", child), Make(u"QStandardItem", stays),
                          [m] { m->removeRow(0); }};
         }},
        {"child of a standard item in the second column", "QStandardItem_rowCount", [] {
             auto model = std::make_shared<QStandardItemModel>();
             auto* side = new QStandardItem("side");
             model->appendRow({new QStandardItem("top"), side});
             auto* first = new QStandardItem("first");
             auto* second = new QStandardItem("second");
             side->appendRow(first);
             side->appendRow(second);
             return Scene{model, Make(u"QStandardItem", first), Make(u"QStandardItem", second),
                          [first] { delete first; }};
         }},
    };
    return kinds;
}

// QStandardItemModel is found where a view shows it, among a window's
// children or the application's: this one is the application's.
void MakeFindable(const Scene& s)
{
    if (auto* model = qobject_cast<QStandardItemModel*>(s.holder.get())) model->setParent(QCoreApplication::instance());
}

void Unlist(Scene& s)
{
    if (auto* model = qobject_cast<QStandardItemModel*>(s.holder.get())) model->setParent(nullptr);
}

TEST(ItemLiveness, AnItemTheApplicationDeletesBetweenCallsIsRefused)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.what);
        Scene s = k.make();
        MakeFindable(s);
        EXPECT_EQ(S_OK, Call(s.item, k.member).hr);
        EXPECT_EQ(S_OK, Call(s.sibling, k.member).hr);
        // An address no item can have (items are aligned objects), here one
        // inside the holder itself: refused, the holder served as before.
        const std::u16string type(k.member, std::strchr(k.member, '_'));
        for (size_t offset : {2, 1, 4})
            EXPECT_EQ(E_INVALIDARG, Call(Make(type.c_str(), reinterpret_cast<char*>(s.holder.get()) + offset), k.member).hr)
                << offset;
        s.drop();
        EXPECT_EQ(E_INVALIDARG, Call(s.item, k.member).hr);
        EXPECT_EQ(S_OK, Call(s.sibling, k.member).hr);
        // Refused again, now that the search has seen the holder as it is.
        EXPECT_EQ(E_INVALIDARG, Call(s.item, k.member).hr);
        Unlist(s);
    }
}

TEST(ItemLiveness, ItemsTheApplicationMovesOrAddsAreFoundWhereTheyAreNow)
{
    QTreeWidget first, second;
    std::vector<QTreeWidgetItem*> tops;
    for (int i = 0; i < 4; ++i) tops.push_back(new QTreeWidgetItem(&first, {QString("top %1").arg(i)}));
    auto* leaf = new QTreeWidgetItem(tops[3], {"leaf"});
    CComPtr<IDispatch> moved = Make(u"QTreeWidgetItem", tops[3]);
    CComPtr<IDispatch> under = Make(u"QTreeWidgetItem", leaf);
    EXPECT_EQ(1, Num(Call(moved, "QTreeWidgetItem_childCount")));
    EXPECT_EQ(0, Num(Call(under, "QTreeWidgetItem_childCount")));

    // To the other tree, its child with it.
    second.addTopLevelItem(first.takeTopLevelItem(3));
    EXPECT_EQ(1, Num(Call(moved, "QTreeWidgetItem_childCount")));
    EXPECT_EQ(0, Num(Call(under, "QTreeWidgetItem_childCount")));
    // Other items put before it, then the tree sorted.
    for (int i = 0; i < 3; ++i) second.insertTopLevelItem(0, new QTreeWidgetItem({QString("new %1").arg(i)}));
    EXPECT_EQ(S_OK, Call(moved, "QTreeWidgetItem_childCount").hr);
    second.sortItems(0, Qt::DescendingOrder);
    EXPECT_EQ(S_OK, Call(under, "QTreeWidgetItem_childCount").hr);
    // Under another parent of the same tree.
    tops[0]->addChild(second.takeTopLevelItem(second.indexOfTopLevelItem(tops[3])));
    EXPECT_EQ(S_OK, Call(under, "QTreeWidgetItem_childCount").hr);
    EXPECT_EQ(S_OK, Call(moved, "QTreeWidgetItem_childCount").hr);

    // Added to a tree already searched, and in a tree made since.
    auto* added = new QTreeWidgetItem(tops[1], {"added"});
    EXPECT_EQ(S_OK, Call(Make(u"QTreeWidgetItem", added), "QTreeWidgetItem_childCount").hr);
    QTreeWidget third;
    auto* made = new QTreeWidgetItem(&third, {"made"});
    EXPECT_EQ(S_OK, Call(Make(u"QTreeWidgetItem", made), "QTreeWidgetItem_childCount").hr);

    // Taken out by the application itself: nobody is known to hold it.
    QTreeWidgetItem* out = tops[0]->takeChild(tops[0]->indexOfChild(tops[3]));
    EXPECT_EQ(E_INVALIDARG, Call(moved, "QTreeWidgetItem_childCount").hr);
    EXPECT_EQ(E_INVALIDARG, Call(under, "QTreeWidgetItem_childCount").hr);
    delete out;

    // Lists and tables: moved to another widget, or replaced in their cell.
    QListWidget listA, listB;
    listA.addItems({"x", "y"});
    CComPtr<IDispatch> y = Make(u"QListWidgetItem", listA.item(1));
    EXPECT_EQ(S_OK, Call(y, "QListWidgetItem_isSelected").hr);
    listB.addItem(listA.takeItem(1));
    EXPECT_EQ(S_OK, Call(y, "QListWidgetItem_isSelected").hr);
    QTableWidget table(1, 1);
    table.setItem(0, 0, new QTableWidgetItem("old"));
    CComPtr<IDispatch> old = Make(u"QTableWidgetItem", table.item(0, 0));
    EXPECT_EQ(0, Num(Call(old, "QTableWidgetItem_row")));
    table.setItem(0, 0, new QTableWidgetItem("new"));
    EXPECT_EQ(E_INVALIDARG, Call(old, "QTableWidgetItem_row").hr);
    EXPECT_EQ(0, Num(Call(Make(u"QTableWidgetItem", table.item(0, 0)), "QTableWidgetItem_row")));
}

TEST(ItemLiveness, AnItemDeepInItsTreeIsCheckedThroughEveryParent)
{
    QTreeWidget tree;
    std::vector<QTreeWidgetItem*> chain{new QTreeWidgetItem(&tree, {"0"})};
    for (int depth = 1; depth < 50; ++depth) chain.push_back(new QTreeWidgetItem(chain.back(), {QString::number(depth)}));
    CComPtr<IDispatch> deepest = Make(u"QTreeWidgetItem", chain.back());
    CComPtr<IDispatch> above = Make(u"QTreeWidgetItem", chain[19]);
    EXPECT_EQ(0, Num(Call(deepest, "QTreeWidgetItem_childCount")));
    EXPECT_EQ(1, Num(Call(above, "QTreeWidgetItem_childCount")));
    delete chain[20];
    EXPECT_EQ(E_INVALIDARG, Call(deepest, "QTreeWidgetItem_childCount").hr);
    EXPECT_EQ(0, Num(Call(above, "QTreeWidgetItem_childCount")));
}

TEST(ItemLiveness, AFreeItemTheApplicationPutsIntoAWidgetIsNoLongerFree)
{
    QListWidget list, other, third;
    list.addItems({"a", "b"});
    CComPtr<IDispatch> l = Make(u"QListWidget", &list);
    Result taken = Call(l, "QListWidget_takeItem", {Int(0)});
    auto* item = Obj<QListWidgetItem>(taken);
    ASSERT_TRUE(item);
    EXPECT_EQ(S_OK, Call(taken.Dispatch(), "QListWidgetItem_isSelected").hr);
    // The application adds it itself; a member may not give it to a second widget.
    other.addItem(item);
    EXPECT_EQ(S_OK, Call(taken.Dispatch(), "QListWidgetItem_isSelected").hr);
    EXPECT_EQ(E_INVALIDARG, Call(Make(u"QListWidget", &third), "QListWidget_addItem_2", {Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(0, third.count());
    EXPECT_EQ(item, other.item(0));
}

TEST(ItemLiveness, HostThreadsCallWhileTheGuiThreadDeletesAndMovesItems)
{
    // Two trees of items with a child each; the GUI thread deletes every
    // other item and moves the rest to the second tree while four host
    // threads call members of all of them.
    constexpr int kItems = 60;
    QTreeWidget from, to;
    std::vector<QTreeWidgetItem*> items;
    std::vector<CComPtr<IDispatch>> exposers;
    for (int i = 0; i < kItems; ++i) {
        items.push_back(new QTreeWidgetItem(&from, {QString("item %1").arg(i)}));
        exposers.push_back(Make(u"QTreeWidgetItem", new QTreeWidgetItem(items.back(), {"child"})));
    }
    EXPECT_EQ(0, CallWhileChanging(exposers, "QTreeWidgetItem_childCount", kItems, 2, [&](int i) {
                  if (i % 2)
                      delete items[i];
                  else
                      to.insertTopLevelItem(0, from.takeTopLevelItem(from.indexOfTopLevelItem(items[i])));
              }));
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(i % 2 ? E_INVALIDARG : S_OK, Call(exposers[i], "QTreeWidgetItem_childCount").hr) << "item " << i;
}

}  // namespace

namespace {

// Items made in one slot of memory: each new one at the very address of the
// one deleted before it, as an allocator that reuses addresses at once gives.
template <class Item>
struct OneSlot : Item {
    using Item::Item;
    static void* operator new(size_t size)
    {
        EXPECT_LE(size, sizeof(slot));
        EXPECT_FALSE(taken);
        taken = true;
        return slot;
    }
    static void operator delete(void*) { taken = false; }
    alignas(std::max_align_t) static inline unsigned char slot[sizeof(Item) + 64];
    static inline bool taken = false;
};

// The text the item at the slot's address gives, or "<refused>".
template <class Item>
QString TextAt(const char16_t* type, const char* member, std::initializer_list<VARIANT> args = {})
{
    members_test::Result r = Call(Make(type, OneSlot<Item>::slot), member, args);
    return r.hr == S_OK ? TextOf(r) : r.hr == E_INVALIDARG ? QStringLiteral("<refused>") : QStringLiteral("<failed>");
}

TEST(ItemLiveness, AnAddressUsedAgainIsJudgedByWhatHoldsItNow)
{
    // A tree item found under a parent, deleted, then a new one at the same
    // address: in another tree, in none, and at the very place of the first.
    using Tree = OneSlot<QTreeWidgetItem>;
    const auto treeText = [] { return TextAt<QTreeWidgetItem>(u"QTreeWidgetItem", "QTreeWidgetItem_text", {Int(0)}); };
    QTreeWidget first, second;
    auto* parent = new QTreeWidgetItem(&first, {"parent"});
    for (int i = 0; i < 3; ++i) new QTreeWidgetItem(parent, {QString("sibling %1").arg(i)});
    parent->insertChild(1, new Tree(QStringList{"old"}));
    EXPECT_EQ("old", treeText());
    delete parent->child(1);
    EXPECT_EQ("<refused>", treeText()) << "its memory still names the tree and the parent";
    new Tree(&second, QStringList{"elsewhere"});
    EXPECT_EQ("elsewhere", treeText());
    delete second.topLevelItem(0);
    auto* loose = new Tree(QStringList{"loose"});
    EXPECT_EQ("<refused>", treeText());
    delete loose;
    parent->insertChild(1, new Tree(QStringList{"same place"}));
    EXPECT_EQ("same place", treeText());

    // The same for standard items and list items.
    using Standard = OneSlot<QStandardItem>;
    const auto standardText = [] { return TextAt<QStandardItem>(u"QStandardItem", "QStandardItem_text"); };
    QStandardItemModel one, other;
    auto* top = new QStandardItem("top");
    one.appendRow(top);
    top->appendRow({new QStandardItem("a"), new Standard("old")});
    EXPECT_EQ("old", standardText());
    top->removeRow(0);
    EXPECT_EQ("<refused>", standardText());
    other.appendRow(new Standard("elsewhere"));
    EXPECT_EQ("elsewhere", standardText());
    other.removeRow(0);
    top->appendRow({new QStandardItem("b"), new Standard("same place")});
    EXPECT_EQ("same place", standardText());

    using List = OneSlot<QListWidgetItem>;
    const auto listText = [] { return TextAt<QListWidgetItem>(u"QListWidgetItem", "QListWidgetItem_text"); };
    QListWidget listA, listB;
    listA.addItems({"x", "y"});
    listA.insertItem(1, new List("old"));
    EXPECT_EQ("old", listText());
    delete listA.item(1);
    EXPECT_EQ("<refused>", listText());
    listB.addItem(new List("elsewhere"));
    EXPECT_EQ("elsewhere", listText());
    delete listB.item(0);
}

// A holder with items whose exposers a script holds, changed by the
// application between calls: every live item served, every deleted one
// refused, also while its model's signals are blocked.
struct Changing {
    const char* what;
    std::function<std::shared_ptr<QObject>()> make;
    // The holder's items, in order.
    std::function<std::vector<void*>(QObject*)> items;
    const char16_t* type;
    const char* member;
    // Inserts an item at the front, deletes the item at row 1, deletes all.
    std::function<void(QObject*)> insert, remove, clear;
};

QAbstractItemModel* ModelOf(QObject* holder)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(holder)) return view->model();
    return qobject_cast<QAbstractItemModel*>(holder);
}

TEST(ItemLiveness, ItemsAreFollowedAsTheirHolderGainsAndLosesThem)
{
    const std::vector<Changing> cases = {
        {"tree", [] {
             auto tree = std::make_shared<QTreeWidget>();
             for (int i = 0; i < 4; ++i) new QTreeWidgetItem(new QTreeWidgetItem(tree.get(), {"top"}), {"child"});
             return tree;
         },
         [](QObject* o) {
             std::vector<void*> out;
             for (QTreeWidgetItemIterator it(static_cast<QTreeWidget*>(o)); *it; ++it) out.push_back(*it);
             return out;
         },
         u"QTreeWidgetItem", "QTreeWidgetItem_childCount",
         [](QObject* o) { static_cast<QTreeWidget*>(o)->insertTopLevelItem(0, new QTreeWidgetItem({"front"})); },
         [](QObject* o) { delete static_cast<QTreeWidget*>(o)->topLevelItem(1); },
         [](QObject* o) { static_cast<QTreeWidget*>(o)->clear(); }},
        {"standard model", [] {
             auto model = std::make_shared<QStandardItemModel>();
             for (int i = 0; i < 4; ++i) {
                 auto* top = new QStandardItem("top");
                 top->appendRow({new QStandardItem("child"), new QStandardItem("beside")});
                 model->appendRow(top);
             }
             return model;
         },
         [](QObject* o) {
             std::vector<void*> out;
             auto* model = static_cast<QStandardItemModel*>(o);
             for (int r = 0; r < model->rowCount(); ++r) {
                 out.push_back(model->item(r));
                 for (int c = 0; c < 2 && model->item(r)->rowCount(); ++c) out.push_back(model->item(r)->child(0, c));
             }
             return out;
         },
         u"QStandardItem", "QStandardItem_rowCount",
         [](QObject* o) { static_cast<QStandardItemModel*>(o)->insertRow(0, new QStandardItem("front")); },
         [](QObject* o) { static_cast<QStandardItemModel*>(o)->removeRow(1); },
         [](QObject* o) { static_cast<QStandardItemModel*>(o)->clear(); }},
        {"list", [] {
             auto list = std::make_shared<QListWidget>();
             list->addItems({"a", "b", "c", "d"});
             return list;
         },
         [](QObject* o) {
             std::vector<void*> out;
             for (int r = 0; r < static_cast<QListWidget*>(o)->count(); ++r) out.push_back(static_cast<QListWidget*>(o)->item(r));
             return out;
         },
         u"QListWidgetItem", "QListWidgetItem_isSelected",
         [](QObject* o) { static_cast<QListWidget*>(o)->insertItem(0, "front"); },
         [](QObject* o) { delete static_cast<QListWidget*>(o)->item(1); },
         [](QObject* o) { static_cast<QListWidget*>(o)->clear(); }},
        {"table", [] {
             auto table = std::make_shared<QTableWidget>(4, 2);
             for (int r = 0; r < 4; ++r)
                 for (int c = 0; c < 2; ++c) table->setItem(r, c, new QTableWidgetItem("cell"));
             return table;
         },
         [](QObject* o) {
             std::vector<void*> out;
             auto* table = static_cast<QTableWidget*>(o);
             for (int r = 0; r < table->rowCount(); ++r)
                 for (int c = 0; c < table->columnCount(); ++c)
                     if (table->item(r, c)) out.push_back(table->item(r, c));
             return out;
         },
         u"QTableWidgetItem", "QTableWidgetItem_row",
         [](QObject* o) {
             auto* table = static_cast<QTableWidget*>(o);
             table->insertRow(0);
             table->setItem(0, 1, new QTableWidgetItem("front"));
         },
         [](QObject* o) { static_cast<QTableWidget*>(o)->removeRow(1); },
         [](QObject* o) { static_cast<QTableWidget*>(o)->clear(); }},
    };
    for (const Changing& k : cases) {
        for (const bool blocked : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (blocked ? ", signals blocked" : ""));
            std::shared_ptr<QObject> holder = k.make();
            QObject* o = holder.get();
            auto expect = [&](const std::vector<void*>& items, HRESULT hr) {
                for (size_t i = 0; i < items.size(); ++i)
                    EXPECT_EQ(hr, Call(Make(k.type, items[i]), k.member).hr) << "item " << i;
            };
            const std::vector<void*> before = k.items(o);
            expect(before, S_OK);
            const QSignalBlocker block(blocked ? ModelOf(o) : nullptr);
            // Removed first, so that no new item takes a removed one's address.
            k.remove(o);
            const std::vector<void*> left = k.items(o);
            std::vector<void*> gone;
            for (void* item : before)
                if (std::find(left.begin(), left.end(), item) == left.end()) gone.push_back(item);
            EXPECT_FALSE(gone.empty());
            expect(gone, E_INVALIDARG);
            expect(left, S_OK);
            // An item before them all moves every one a row on.
            k.insert(o);
            const std::vector<void*> all = k.items(o);
            expect(all, S_OK);
            k.clear(o);
            expect(all, E_INVALIDARG);
            k.insert(o);
            expect(k.items(o), S_OK);
        }
    }
}

}  // namespace
