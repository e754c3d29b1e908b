// Who holds an item of an item widget or of a standard item model, a
// command of an undo stack or an item of a layout, and whether an item
// pointer a script hands over is still a live item.
//
// Items are no QObjects, so nothing tells when one is freed with its widget
// or model. An item counts as live only when it is found, by comparing
// pointers and never reading through the one asked about, among the items of
// a live holder on the application's thread, or among the items that belong
// to nobody (taken out or cloned through a member) and their children.
//
// The index holds items with the place where each was found (its parent
// item, row and column, or a slot of the holder's own). A call looks its item
// up there and checks that the place, read from the live holder down, still
// gives that pointer: a hash look-up and a few reads while nothing moved, and
// exact whatever happened since (an item deleted, taken out or moved no
// longer sits at its place). A record is only ever a place to look.
//
// An item of an item widget or a standard model not in the index (or no
// longer at its place) is looked for where it says it sits: the widget or
// model and the parent item its memory names, read through the memory probe
// (a deleted item's memory says anything). That holder, checked live, is
// searched alone: a list or table whole, a tree or model only along the
// item's parents up to one indexed or at the top level (compared by
// address), each item on the way put in the index. From the holder's second
// search on, its model's signals keep the index in step: rows and columns
// put as they come and dropped as they go, all of it at a reset. Rows that
// moved are found again by the next call that misses them. A holder's own
// items that name no holder (a prototype) are compared directly, in every
// holder of the application.
//
// Undo commands differ in one way: the application makes them and pushes
// them before any stack holds them, so one no stack holds is served unless it
// was met in a stack before (found there by a search, listed before a stack
// member that may delete commands, or handed out by a member): then its
// stack has deleted it, unless the allocator holds a new command there: a
// block in use that starts with a command's table (a freed one fails either).
//
// Layout items are served only where nothing of them is read before they are
// vouched for: in a live layout, taken out through a member (the script's, an
// orphan, until it is given to a layout again), a spacer copy of ours, or a
// layout the search holds, named by its item. One the application made and
// gave to no layout is refused: nothing tells it from one a layout deleted
// before any call met it (the application deletes layouts, and their items,
// whenever it pleases). A widget item that belongs to nobody is served only
// while its widget lives (no layout removes it when the widget goes).
#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QUndoGroup>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QUndoView>
#include <QtCore/QAbstractProxyModel>
#include <QtGui/private/qstandarditemmodel_p.h>
#include <QtWidgets/private/qtreewidget_p.h>
#include <QtWidgets/private/qtreewidgetitemiterator_p.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <winplat/qobject_adds.h>
#include <winplat/qobjects.h>

#include "ItemHints.h"
#include "ItemOrphans.h"
#include "ItemPlaces.h"
#include "LastingTables.h"
#include "Quellmar/HeapObjectProbe.h"
#include "Quellmar/ReadableCopy.h"
#include "MemberKernel.h"
#include "PrivateMembers.h"

namespace kvqt::members {

// The pieces private to the item owners (ItemKinds.h, ItemPlaces.h,
// ItemHints.h, ItemOrphans.h).
using namespace owners;

namespace {

// An iterator's tree model, its place and the tree model's list of its
// iterators are private to Qt.
KV_PRIVATE_MEMBER(IteratorData, QTreeWidgetItemIterator::d_ptr);
KV_PRIVATE_MEMBER(IteratorCurrent, QTreeWidgetItemIterator::current);
KV_PRIVATE_MEMBER(IteratorModel, QTreeWidgetItemIteratorPrivate::m_model);
KV_PRIVATE_MEMBER(IteratorOwner, QTreeWidgetItemIteratorPrivate::q_ptr);
KV_PRIVATE_MEMBER(IteratorParents, QTreeWidgetItemIteratorPrivate::m_parentIndex);
KV_PRIVATE_MEMBER(ModelIterators, QTreeModel::iterators);
KV_PRIVATE_MEMBER(TreeItemChildren, QTreeWidgetItem::children);

QObject* ModelOf(const QTreeWidgetItemIterator* it) noexcept
{
    const QTreeWidgetItemIteratorPrivate* d = (it->*Get(IteratorData{})).data();
    return d ? static_cast<QObject*>(d->*Get(IteratorModel{})) : nullptr;
}

// ---- holders and their index ---------------------------------------------------

bool Here(QObject* o) noexcept
{
    return o && winplat_QObjectState(o) != WINPLAT_QOBJECT_GONE && o->thread() == QThread::currentThread() &&
           ObjectAliveHere(o);
}

// A widget or model whose items are in the index. Lives on the
// application's thread, as its holder does.
struct Holder {
    QPointer<QObject> object;
    const QObject* address = nullptr;  // the object's, kept once it is gone
    ItemKind kind;
    uint32_t number = 0;  // in its kind's index, for the places found in it
    // Every item put from it that the index may still have from it (some
    // twice, or since put from another holder), and how many there were at
    // the last count.
    std::vector<const void*> items;
    size_t counted = 0;
    // Whether its model's signals are followed (from its second search on).
    bool followed = false;
};

// The model whose signals keep a holder's items in step.
QAbstractItemModel* ModelOf(const Holder& h) noexcept
{
    if (h.kind == ItemKind::Standard) return static_cast<QStandardItemModel*>(h.object.data());
    if (Unsignalled(h.kind)) return nullptr;
    return static_cast<QAbstractItemView*>(h.object.data())->model();
}

// The connections made to holders' models: dropped with their holder, and
// all of them when the plug-in goes (their code is the plug-in's).
struct Watches {
    std::mutex lock;
    std::unordered_map<const Holder*, std::vector<QMetaObject::Connection>> made;
    bool closed = false;

    void Drop(const Holder* h)
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = made.find(h);
        if (it == made.end()) return;
        for (const QMetaObject::Connection& c : it->second) QObject::disconnect(c);
        made.erase(it);
    }
    ~Watches()
    {
        std::lock_guard<std::mutex> hold(lock);
        closed = true;
        for (auto& [h, connections] : made)
            for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
        made.clear();
    }
};
Watches g_watches;

// A holder's record in its kind's place table, beside its items: keyed by its
// object's address with a bit no item's address has (items are aligned
// objects), so that a holder is found by the look-up that finds items.
const void* HolderKey(const QObject* o) noexcept { return reinterpret_cast<const void*>(uintptr_t(o) | 2); }

struct KindIndex {
    PlaceTable places;
    std::vector<std::unique_ptr<Holder>> holders;
    // The next one a meeting looks at to drop it if gone.
    size_t sweepAt = 0;
    // The count of objects made at the last search of the application's
    // holders (Discover), when that count tells of every holder made since.
    ULONGLONG searchedAt = 0;
    bool searched = false;
    // Holders by number; the numbers of those dropped are given again.
    std::vector<Holder*> numbered;
    std::vector<uint32_t> freeNumbers;

    Holder& HolderOf(const Place& p) const noexcept { return *numbered[p.holder]; }
    // The holder met at o's address, gone since or not; null when none.
    Holder* Known(const QObject* o) const noexcept
    {
        const Place* p = places.Find(HolderKey(o));
        return p ? numbered[p->holder] : nullptr;
    }
    void Number(Holder& h)
    {
        if (!freeNumbers.empty()) {
            h.number = freeNumbers.back();
            freeNumbers.pop_back();
            numbered[h.number] = &h;
            return;
        }
        if (numbered.size() >= kMaxHolders) throw std::bad_alloc();
        h.number = uint32_t(numbered.size());
        numbered.push_back(&h);
    }
    // Once no place names h (Forget).
    void Unnumber(const Holder& h)
    {
        freeNumbers.reserve(numbered.size());
        numbered[h.number] = nullptr;
        freeNumbers.push_back(h.number);
    }
};

// Only on the application's thread (ItemAliveHere checks), so without a lock.
// Lasting: a call may still be under way while the plug-in's statics go.
struct ItemIndex {
    KindIndex kinds[kKinds];
};
KindIndex& IndexOf(ItemKind kind) { return LastingTable<ItemIndex>().kinds[int(kind)]; }

// ---- walking a holder ------------------------------------------------------------

Place PlaceIn(const Holder& h, const void* parent, int row, int column, Slot slot, int upRow = -1) noexcept
{
    Place p{};
    p.parent = parent;
    p.holder = h.number;
    p.slot = uint32_t(slot);
    p.row = row;
    p.column = column;
    p.upRow = upRow;
    return p;
}

// Drops from h's list the items the index no longer has from it, once the
// list has doubled since the last count: reads no item.
void Recount(KindIndex& index, Holder& h)
{
    auto& items = h.items;
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const void* item) {
                                   const Place* p = index.places.Find(item);
                                   return !p || p->holder != h.number;
                               }),
                items.end());
    h.counted = items.size();
}

// item found at place in h.
void Put(KindIndex& index, Holder& h, const void* item, const Place& place)
{
    index.places.Put(item, place);
    h.items.push_back(item);
    if (h.items.size() >= 2 * h.counted + 1024) Recount(index, h);
}

// Items under a parent item are added with the parent's row when the parent
// is a top-level item in column 0 (top: the parent is the holder's root).
struct Builder {
    KindIndex& index;
    Holder& holder;
    void Add(const void* item, const void* parent, int row, int column, Slot slot, int upRow = -1)
    {
        if (!item) return;
        Put(index, holder, item, PlaceIn(holder, parent, row, column, slot, upRow));
        if (MetOnce(holder.kind)) MeetItem(holder.kind, item);
    }
    void Commands(const QUndoCommand* parent, int upRow)
    {
        for (int i = 0, n = parent->childCount(); i < n; ++i) {
            const QUndoCommand* child = parent->child(i);
            Add(child, parent, i, 0, Slot::Cell, upRow);
            if (child) Commands(child, -1);
        }
    }
    void Tree(const QTreeWidgetItem* parent, int upRow, bool top)
    {
        for (int i = 0, n = parent->childCount(); i < n; ++i) {
            const QTreeWidgetItem* child = parent->child(i);
            Add(child, parent, i, 0, Slot::Cell, upRow);
            if (child) Tree(child, top ? i : -1, false);
        }
    }
    void StandardHeaders(const QStandardItemModel& model)
    {
        for (int c = 0, n = model.columnCount(); c < n; ++c)
            Add(model.horizontalHeaderItem(c), nullptr, 0, c, Slot::HorizontalHeader);
        for (int r = 0, n = model.rowCount(); r < n; ++r) Add(model.verticalHeaderItem(r), nullptr, r, 0, Slot::VerticalHeader);
    }
    void Standard(const QStandardItem* parent, int upRow, bool top)
    {
        for (int r = 0, rows = parent->rowCount(), columns = parent->columnCount(); r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QStandardItem* child = parent->child(r, c);
                Add(child, parent, r, c, Slot::Cell, upRow);
                if (child) Standard(child, top && c == 0 ? r : -1, false);
            }
    }
};

// Drops what the index has from h.
void Forget(KindIndex& index, Holder& h)
{
    for (const void* item : h.items) index.places.Erase(item, h.number);
    h.items.clear();
    h.counted = 0;
}

// Indexes h anew from what it holds now.
void Build(KindIndex& index, Holder& h)
{
    Forget(index, h);
    Builder b{index, h};
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::List: {
        auto* list = static_cast<QListWidget*>(o);
        for (int i = 0, n = list->count(); i < n; ++i) b.Add(list->item(i), nullptr, i, 0, Slot::Cell);
        break;
    }
    case ItemKind::Table: {
        auto* table = static_cast<QTableWidget*>(o);
        const int rows = table->rowCount(), columns = table->columnCount();
        b.Add(table->itemPrototype(), nullptr, 0, 0, Slot::Prototype);
        for (int c = 0; c < columns; ++c) b.Add(table->horizontalHeaderItem(c), nullptr, 0, c, Slot::HorizontalHeader);
        for (int r = 0; r < rows; ++r) {
            b.Add(table->verticalHeaderItem(r), nullptr, r, 0, Slot::VerticalHeader);
            for (int c = 0; c < columns; ++c) b.Add(table->item(r, c), nullptr, r, c, Slot::Cell);
        }
        break;
    }
    case ItemKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(o);
        b.Add(tree->headerItem(), nullptr, 0, 0, Slot::Header);
        const QTreeWidgetItem* root = tree->invisibleRootItem();
        b.Add(root, nullptr, 0, 0, Slot::Root);
        b.Tree(root, -1, true);
        break;
    }
    case ItemKind::Standard: {
        auto* model = static_cast<QStandardItemModel*>(o);
        b.Add(model->itemPrototype(), nullptr, 0, 0, Slot::Prototype);
        b.StandardHeaders(*model);
        const QStandardItem* root = model->invisibleRootItem();
        b.Add(root, nullptr, 0, 0, Slot::Root);
        b.Standard(root, -1, true);
        break;
    }
    case ItemKind::UndoCommand: {
        auto* stack = static_cast<QUndoStack*>(o);
        for (int i = 0, n = stack->count(); i < n; ++i) {
            const QUndoCommand* command = stack->command(i);
            b.Add(command, nullptr, i, 0, Slot::Cell);
            if (command) b.Commands(command, i);
        }
        break;
    }
    case ItemKind::LayoutItem: {
        auto* layout = static_cast<QLayout*>(o);
        for (int i = 0, n = layout->count(); i < n; ++i) b.Add(layout->itemAt(i), nullptr, i, 0, Slot::Cell);
        break;
    }
    default:
        break;
    }
}

// The item at a place of a live holder; parent already checked.
const void* At(const Holder& h, const Place& p) noexcept
{
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::List:
        return static_cast<QListWidget*>(o)->item(p.row);
    case ItemKind::Table: {
        auto* table = static_cast<QTableWidget*>(o);
        switch (p.Where()) {
        case Slot::Cell: return table->item(p.row, p.column);
        case Slot::HorizontalHeader: return table->horizontalHeaderItem(p.column);
        case Slot::VerticalHeader: return table->verticalHeaderItem(p.row);
        case Slot::Prototype: return table->itemPrototype();
        default: return nullptr;
        }
    }
    case ItemKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(o);
        switch (p.Where()) {
        case Slot::Cell:
            return p.parent ? static_cast<const QTreeWidgetItem*>(p.parent)->child(p.row) : tree->topLevelItem(p.row);
        case Slot::Header: return tree->headerItem();
        case Slot::Root: return tree->invisibleRootItem();
        default: return nullptr;
        }
    }
    case ItemKind::Standard: {
        auto* model = static_cast<QStandardItemModel*>(o);
        switch (p.Where()) {
        case Slot::Cell:
            return p.parent ? static_cast<const QStandardItem*>(p.parent)->child(p.row, p.column)
                            : model->item(p.row, p.column);
        case Slot::HorizontalHeader: return model->horizontalHeaderItem(p.column);
        case Slot::VerticalHeader: return model->verticalHeaderItem(p.row);
        case Slot::Root: return model->invisibleRootItem();
        case Slot::Prototype: return model->itemPrototype();
        default: return nullptr;
        }
    }
    case ItemKind::UndoCommand:
        return p.parent ? static_cast<const QUndoCommand*>(p.parent)->child(p.row)
                        : static_cast<QUndoStack*>(o)->command(p.row);
    case ItemKind::LayoutItem: {
        // A layout of the application's may not check the index itself.
        auto* layout = static_cast<QLayout*>(o);
        return p.row < layout->count() ? layout->itemAt(p.row) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Starts fetching the first lines of an item, which the check or the call
// reads once the item is known live. A prefetch reads nothing: harmless
// whatever the pointer.
inline void Prefetch(const void* item) noexcept
{
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(item) + 64));
}

// The top-level item at row (column 0) of a live holder whose items have
// parents.
const void* AtTop(const Holder& h, int row) noexcept
{
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::Tree: return static_cast<QTreeWidget*>(o)->topLevelItem(row);
    case ItemKind::Standard: return static_cast<QStandardItemModel*>(o)->item(row, 0);
    case ItemKind::UndoCommand: return static_cast<QUndoStack*>(o)->command(row);
    default: return nullptr;
    }
}

// Whether item still sits at its indexed place: checked from the live holder
// down through each parent, so that only pointers Qt gives are read through.
// A parent at the top level is found from the holder by its row.
bool StillThere(const KindIndex& index, const void* item, const Place& place)
{
    const Holder& h = index.HolderOf(place);
    if (!Here(h.object)) return false;
    // The chain of parents up to the top level, each then checked top down.
    using Link = std::pair<const void*, const Place*>;
    constexpr size_t kShallow = 32;
    Link shallow[kShallow];
    std::vector<Link> deep;
    size_t depth = 0;
    auto add = [&](const void* p, const Place* at) {
        if (depth < kShallow) {
            shallow[depth++] = {p, at};
            return;
        }
        if (deep.empty()) deep.assign(shallow, shallow + kShallow);
        deep.emplace_back(p, at);
        ++depth;
    };
    add(item, &place);
    const Place* at = &place;
    while (at->parent && at->upRow < 0) {
        const Place* above = index.places.Find(at->parent);
        if (!above || above->holder != place.holder) return false;
        add(at->parent, above);
        at = above;
    }
    if (at->parent && AtTop(h, at->upRow) != at->parent) return false;
    const Link* chain = depth <= kShallow ? shallow : deep.data();
    for (size_t i = depth; i-- > 0;)
        if (At(h, *chain[i].second) != chain[i].first) return false;
    return true;
}

// Whether item is at its indexed place; index.places is looked up once.
bool Indexed(const KindIndex& index, const void* item, Holder** where)
{
    const Place* place = index.places.Find(item);
    if (!place) return false;
    if (place->parent) Prefetch(place->parent);
    if (where) *where = &index.HolderOf(*place);
    return StillThere(index, item, *place);
}

void AddModel(QAbstractItemModel* model, std::vector<QObject*>& out)
{
    // Through proxies to the model they show.
    for (int depth = 0; model && depth < 16; ++depth) {
        if (qobject_cast<QStandardItemModel*>(model)) {
            out.push_back(model);
            return;
        }
        auto* proxy = qobject_cast<QAbstractProxyModel*>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
}

// A layout and the layouts among its items, each a holder of its own.
void AddLayouts(QLayout* layout, std::vector<QObject*>& out, int depth = 0)
{
    if (!layout || depth > 64) return;
    out.push_back(layout);
    for (int i = 0, n = layout->count(); i < n; ++i)
        if (QLayoutItem* item = layout->itemAt(i)) AddLayouts(item->layout(), out, depth + 1);
}

void AddStacks(QObject* o, std::vector<QObject*>& out)
{
    for (auto* stack : o->findChildren<QUndoStack*>()) out.push_back(stack);
    for (auto* group : o->findChildren<QUndoGroup*>())
        for (auto* stack : group->stacks()) out.push_back(stack);
}

// The live holders of items of that kind on this (the application's) thread.
std::vector<QObject*> Holders(ItemKind kind)
{
    std::vector<QObject*> out;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (!Here(w)) continue;
        switch (kind) {
        case ItemKind::List:
            if (qobject_cast<QListWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Table:
            if (qobject_cast<QTableWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Tree:
            if (qobject_cast<QTreeWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Standard:
            // Standard models are found where views and combo boxes show
            // them, among a window's children and the application's.
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) AddModel(view->model(), out);
            if (auto* combo = qobject_cast<QComboBox*>(w)) AddModel(combo->model(), out);
            if (w->isWindow())
                for (auto* m : w->findChildren<QStandardItemModel*>()) out.push_back(m);
            break;
        case ItemKind::UndoCommand:
            // Stacks where undo views show them, among a window's children and the application's.
            if (auto* view = qobject_cast<QUndoView*>(w)) {
                if (view->stack()) out.push_back(view->stack());
                if (view->group())
                    for (auto* stack : view->group()->stacks()) out.push_back(stack);
            }
            if (w->isWindow()) AddStacks(w, out);
            break;
        case ItemKind::LayoutItem:
            // Layouts without a widget are searched once an item was given to one.
            AddLayouts(w->layout(), out);
            break;
        default:
            break;
        }
    }
    if (kind == ItemKind::Standard && QCoreApplication::instance())
        for (auto* m : QCoreApplication::instance()->findChildren<QStandardItemModel*>()) out.push_back(m);
    if (kind == ItemKind::UndoCommand) {
        if (QCoreApplication::instance()) AddStacks(QCoreApplication::instance(), out);
        // And every other stack: a command in a stack that nothing above
        // reaches is not the application's free one.
        for (QObject* stack : ObjectsHere(QUndoStack::staticMetaObject)) out.push_back(stack);
    }
    // Only holders here: a stack of another thread is not searched.
    out.erase(std::remove_if(out.begin(), out.end(), [](QObject* o) { return !Here(o); }), out.end());
    return out;
}

// ---- following a holder's model ---------------------------------------------------

// Whether a signal of h's model is followed: only on the application's
// thread, where the index is kept, and while h lives.
bool Following(const Holder& h)
{
    return OnApplicationThreadNow() && Here(h.object);
}

// The item above a tree's or standard model's top level.
const void* RootOf(const Holder& h) noexcept
{
    QObject* o = h.object.data();
    if (h.kind == ItemKind::Tree) return static_cast<QTreeWidget*>(o)->invisibleRootItem();
    if (h.kind == ItemKind::Standard) return static_cast<QStandardItemModel*>(o)->invisibleRootItem();
    return nullptr;
}

// The holder's own items that the index checks as parents: its root, and a
// tree's header.
void PutOwn(KindIndex& index, Holder& h)
{
    Builder b{index, h};
    b.Add(RootOf(h), nullptr, 0, 0, Slot::Root);
    if (h.kind == ItemKind::Tree) b.Add(static_cast<QTreeWidget*>(h.object.data())->headerItem(), nullptr, 0, 0, Slot::Header);
}

// Drops item and the items under it from what the index has from h.
void EraseBelow(KindIndex& index, const Holder& h, const void* item)
{
    std::vector<const void*> left{item};
    while (!left.empty()) {
        const void* at = left.back();
        left.pop_back();
        index.places.Erase(at, h.number);
        if (h.kind == ItemKind::Tree) {
            for (const QTreeWidgetItem* child : static_cast<const QTreeWidgetItem*>(at)->*Get(TreeItemChildren{}))
                left.push_back(child);
        } else if (h.kind == ItemKind::Standard) {
            auto* s = static_cast<const QStandardItem*>(at);
            for (int r = 0, rows = s->rowCount(), columns = s->columnCount(); r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (const QStandardItem* child = s->child(r, c)) left.push_back(child);
        }
    }
}

bool SamePlace(const Place& a, const Place& b) noexcept
{
    return a.parent == b.parent && a.holder == b.holder && a.slot == b.slot && a.row == b.row &&
           a.column == b.column && a.upRow == b.upRow;
}

// The items in rows r0..r1 and columns c0..c1 under parent (an index of h's
// model, in the signal that names it), put in the index as they come or
// dropped with the items under them as they go. Only items the model holds
// at that moment are read.
void Span(KindIndex& index, Holder& h, const QModelIndex& parent, int r0, int r1, int c0, int c1, bool come)
{
    auto note = [&](const void* item, const Place& place) {
        if (!item) return;
        if (!come) return EraseBelow(index, h, item);
        const Place* was = index.places.Find(item);
        if (!was || !SamePlace(*was, place)) Put(index, h, item, place);
    };
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::List: {
        auto* list = static_cast<QListWidget*>(o);
        for (int r = r0, last = std::min(r1, list->count() - 1); r <= last && c0 == 0; ++r)
            note(list->item(r), PlaceIn(h, nullptr, r, 0, Slot::Cell));
        break;
    }
    case ItemKind::Table: {
        auto* table = static_cast<QTableWidget*>(o);
        const int rows = std::min(r1, table->rowCount() - 1), columns = std::min(c1, table->columnCount() - 1);
        for (int r = r0; r <= rows; ++r)
            for (int c = c0; c <= columns; ++c) note(table->item(r, c), PlaceIn(h, nullptr, r, c, Slot::Cell));
        break;
    }
    case ItemKind::Tree: {
        // The model's index names its item. Its children are read as Qt keeps
        // them: child() would sort a tree that sorts itself, inside the signal.
        auto* up = parent.isValid() ? static_cast<const QTreeWidgetItem*>(parent.internalPointer())
                                    : static_cast<QTreeWidget*>(o)->invisibleRootItem();
        const auto& children = up->*Get(TreeItemChildren{});
        const int upRow = parent.isValid() && !up->parent() ? parent.row() : -1;
        for (int r = r0, last = std::min(r1, children.size() - 1); r <= last && c0 == 0; ++r)
            note(children.at(r), PlaceIn(h, up, r, 0, Slot::Cell, upRow));
        break;
    }
    case ItemKind::Standard: {
        auto* model = static_cast<QStandardItemModel*>(o);
        const QStandardItem* up = parent.isValid() ? model->itemFromIndex(parent) : model->invisibleRootItem();
        if (!up) break;
        const int upRow = parent.isValid() && !up->parent() && parent.column() == 0 ? parent.row() : -1;
        const int rows = std::min(r1, up->rowCount() - 1), columns = std::min(c1, up->columnCount() - 1);
        for (int r = r0; r <= rows; ++r)
            for (int c = c0; c <= columns; ++c) note(up->child(r, c), PlaceIn(h, up, r, c, Slot::Cell, upRow));
        break;
    }
    default:
        break;
    }
}

// Cells a change of data names, put anew where a table or standard model
// replaced an item by it; a wide change is left to the next call that misses.
constexpr int kChangedCells = 64;

// Connects h's model's signals to h's index. A signal this misses (a model
// whose signals are blocked) leaves records that fail their check, or items
// the next call looks for: slower, never wrong.
void Follow(KindIndex& index, Holder& h)
{
    QAbstractItemModel* model = ModelOf(h);
    if (!model) return;
    std::lock_guard<std::mutex> hold(g_watches.lock);
    if (g_watches.closed) return;
    auto& made = g_watches.made[&h];
    KindIndex* in = &index;
    Holder* held = &h;
    // Not put, the item is looked for by the next call that names it.
    auto span = [in, held](const QModelIndex& parent, int r0, int r1, int c0, int c1, bool come) {
        if (!Following(*held)) return;
        try {
            Span(*in, *held, parent, r0, r1, c0, c1, come);
        } catch (...) {
        }
    };
    constexpr int kAll = std::numeric_limits<int>::max();
    made.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, [span](const QModelIndex& p, int first, int last) {
        span(p, first, last, 0, kAll, true);
    }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
                                    [span](const QModelIndex& p, int first, int last) { span(p, first, last, 0, kAll, false); }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, [in, held] {
        if (!OnApplicationThreadNow()) return;
        Forget(*in, *held);
        try {
            if (Here(held->object)) PutOwn(*in, *held);
        } catch (...) {
        }
    }));
    if (h.kind != ItemKind::Table && h.kind != ItemKind::Standard) return;
    made.push_back(QObject::connect(model, &QAbstractItemModel::columnsInserted, [span](const QModelIndex& p, int first, int last) {
        span(p, 0, kAll, first, last, true);
    }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved,
                                    [span](const QModelIndex& p, int first, int last) { span(p, 0, kAll, first, last, false); }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, [span](const QModelIndex& from, const QModelIndex& to) {
        if (from.isValid() && int64_t(to.row() - from.row() + 1) * (to.column() - from.column() + 1) <= kChangedCells)
            span(from.parent(), from.row(), to.row(), from.column(), to.column(), true);
    }));
}

// Drops holders[at], whose object is gone (or found gone).
void DropAt(KindIndex& index, size_t at)
{
    auto& holders = index.holders;
    Holder& h = *holders[at];
    g_watches.Drop(&h);
    Forget(index, h);
    // A holder met since at the same address has a record of its own.
    index.places.Erase(HolderKey(h.address), h.number);
    index.Unnumber(h);
    holders[at] = std::move(holders.back());
    holders.pop_back();
}

// Drops the holders gone.
void Sweep(KindIndex& index)
{
    for (size_t i = 0; i < index.holders.size();) {
        if (Here(index.holders[i]->object))
            ++i;
        else
            DropAt(index, i);
    }
}

// Holders kept without looking whether they are gone: so few cost nothing
// kept, and the first call into a holder then looks at no other.
constexpr size_t kUnsweptHolders = 8;

// Starts indexing o. Beyond a few holders, each meeting looks at two of those
// met before, in turn, and drops those gone: no more are kept than about
// twice those live, and no call pays for looking at them all.
Holder& Meet(KindIndex& index, ItemKind kind, QObject* o)
{
    for (int n = 0; n < 2 && index.holders.size() > kUnsweptHolders; ++n) {
        if (index.sweepAt >= index.holders.size()) index.sweepAt = 0;
        if (Here(index.holders[index.sweepAt]->object))
            ++index.sweepAt;
        else
            DropAt(index, index.sweepAt);
    }
    index.holders.push_back(std::make_unique<Holder>());
    Holder& h = *index.holders.back();
    try {
        index.Number(h);
        try {
            index.places.Put(HolderKey(o), PlaceIn(h, nullptr, 0, 0, Slot::Object));
        } catch (...) {
            index.Unnumber(h);
            throw;
        }
    } catch (...) {
        index.holders.pop_back();
        throw;
    }
    h.object = o;
    h.address = o;
    h.kind = kind;
    // Its own items and a first item's parents, put without growing the list.
    h.items.reserve(16);
    if (Unsignalled(kind)) return h;
    PutOwn(index, h);
    return h;
}

// The record of o, a live holder of that kind here, which follows its model
// from its second search on: following (connections to the model) would
// double the cost of the first call in each holder, and records are checked
// at their place anyway, so that one a missed signal left is only slower.
Holder& HolderFor(KindIndex& index, ItemKind kind, QObject* o)
{
    if (Holder* known = index.Known(o)) {
        Holder& h = *known;
        if (h.object.data() == o) {
            if (!h.followed) {
                h.followed = true;
                Follow(index, h);
            }
            return h;
        }
        // One gone before it at the same address.
        for (size_t i = 0; i < index.holders.size(); ++i)
            if (index.holders[i].get() == known) {
                DropAt(index, i);
                break;
            }
    }
    return Meet(index, kind, o);
}

// Drops the holders gone, and meets those made since the last search. Item
// widgets and standard models are objects: while the object table saw none
// made since, the search would meet none, and is not made again (each call
// on a free item would walk the application's widgets). Layouts and undo
// stacks become reachable without a new object (a layout given to a widget,
// a stack to a view): searched each time.
void Discover(KindIndex& index, ItemKind kind)
{
    const bool counted = !Unsignalled(kind) && winplat_QObjectTableActive();
    const ULONGLONG made = winplat_QObjectsMade();
    if (counted && index.searched && index.searchedAt == made) return;
    Sweep(index);
    std::unordered_set<const QObject*> known;
    for (const auto& h : index.holders) known.insert(h->object.data());
    for (QObject* o : Holders(kind))
        if (known.insert(o).second) Meet(index, kind, o);
    index.searched = counted;
    index.searchedAt = made;
}

// Found in a holder: an item the application itself put there is no longer
// free, and no member may give it to a second holder.
bool InHolder(ItemKind kind, const void* item)
{
    TakeOrphan(kind, item);
    return true;
}

// Indexes anew, one after the other, the holders of a kind whose holders
// tell of no item gained, until item is found in one.
bool FoundByIndexing(KindIndex& index, const void* item)
{
    for (size_t i = 0; i < index.holders.size(); ++i) {
        Holder& h = *index.holders[i];
        if (!Here(h.object)) continue;
        Build(index, h);
        if (Indexed(index, item, nullptr)) return true;
    }
    return false;
}

// The slot of item among h's own items (which change without a signal of
// the model); Slot::Cell when it is none of them.
Slot OwnSlot(const Holder& h, const void* item) noexcept
{
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::Table:
        return static_cast<QTableWidget*>(o)->itemPrototype() == item ? Slot::Prototype : Slot::Cell;
    case ItemKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(o);
        return tree->headerItem() == item ? Slot::Header : tree->invisibleRootItem() == item ? Slot::Root : Slot::Cell;
    }
    case ItemKind::Standard: {
        auto* model = static_cast<QStandardItemModel*>(o);
        return model->itemPrototype() == item ? Slot::Prototype
               : model->invisibleRootItem() == item ? Slot::Root
                                                    : Slot::Cell;
    }
    default:
        return Slot::Cell;
    }
}

bool AmongOwnItems(KindIndex& index, const void* item)
{
    for (const auto& holder : index.holders) {
        Holder& h = *holder;
        if (!Here(h.object)) continue;
        const Slot slot = OwnSlot(h, item);
        if (slot == Slot::Cell) continue;
        Put(index, h, item, PlaceIn(h, nullptr, 0, 0, slot));
        return true;
    }
    return false;
}

// Calls fn(child, row, column) for each child of up (checked: the root or an
// item found in h) until it returns true; whether one did. Compared by
// address only, never read.
template <class Fn>
bool AnyChild(const Holder& h, const void* up, Fn fn)
{
    if (h.kind == ItemKind::Tree) {
        // One child() runs the sort the tree may have pending, as every
        // child() would; the list is then read as Qt keeps it.
        auto* parent = static_cast<const QTreeWidgetItem*>(up);
        if (parent->childCount() > 0) parent->child(0);
        const auto& children = parent->*Get(TreeItemChildren{});
        for (int r = 0, n = children.size(); r < n; ++r)
            if (fn(static_cast<const void*>(children.at(r)), r, 0)) return true;
        return false;
    }
    auto* parent = static_cast<const QStandardItem*>(up);
    for (int r = 0, rows = parent->rowCount(), columns = parent->columnCount(); r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (fn(static_cast<const void*>(parent->child(r, c)), r, c)) return true;
    return false;
}

// Whether item is one of up's children, and at which row and column.
bool AmongChildren(const Holder& h, const void* up, const void* item, int& row, int& column)
{
    return AnyChild(h, up, [&](const void* child, int r, int c) {
        if (child != item) return false;
        row = r;
        column = c;
        return true;
    });
}

// Deeper than this, a tree's or model's item is looked for in its whole holder.
constexpr size_t kDeepest = 1024;

// item of a tree or standard model, looked for along the parents it names up
// to one found in the index, or at the top level (found there by address,
// without reading it), or the root; then down again among each parent's
// children, compared by address. Each item found on the way is put in the
// index.
bool AlongParents(KindIndex& index, Holder& h, const void* item, const void* parent)
{
    // Just read from the live holder: its record needs no check beyond being
    // its. A model cleared while its signals were blocked has a new root.
    const void* root = RootOf(h);
    const Place* rootAt = index.places.Find(root);
    if (!rootAt || rootAt->holder != h.number || rootAt->Where() != Slot::Root) PutOwn(index, h);
    auto put = [&](const void* up, int upRow, const void* child, int row, int column) {
        Put(index, h, child, PlaceIn(h, up, row, column, Slot::Cell, upRow));
        return up == root && column == 0 ? row : -1;
    };
    std::vector<const void*> chain{item};
    // A tree's top-level item names no parent.
    const void* up = parent ? parent : root;
    int upRow = -1;
    while (up != root && !Indexed(index, up, nullptr)) {
        int row = 0, column = 0;
        if (AmongChildren(h, root, up, row, column)) {
            upRow = put(root, -1, up, row, column);
            break;
        }
        Hint above;
        if (chain.size() >= kDeepest) {
            Build(index, h);
            return Indexed(index, item, nullptr);
        }
        if (!ReadHint(h.kind, up, above) || above.holder != h.object.data()) return false;
        chain.push_back(up);
        up = above.parent ? above.parent : h.kind == ItemKind::Tree ? root : nullptr;
        if (!up) return false;
    }
    if (up != root && upRow < 0) {
        const Place* p = index.places.Find(up);
        if (p->parent == root && p->column == 0) upRow = p->row;
    }
    for (size_t i = chain.size(); i-- > 0;) {
        int row = 0, column = 0;
        if (!AmongChildren(h, up, chain[i], row, column)) return false;
        upRow = put(up, upRow, chain[i], row, column);
        up = chain[i];
    }
    return true;
}

// An item of a list, table, tree or standard model, looked for in the holder
// it names: a list or table whole, the headers of a model, a tree's or
// model's item along its parents.
bool Locate(KindIndex& index, ItemKind kind, const void* item)
{
    Hint hint;
    if (!ReadHint(kind, item, hint)) return false;
    // Fetched while the holder is checked, whatever the hint holds: the
    // parent, whose record and children are read next, and the holder.
    Prefetch(hint.parent);
    index.places.Prefetch(hint.parent);
    __builtin_prefetch(hint.holder);
    QObject* o = HolderHere(kind, hint.holder);
    if (!o) return false;
    Holder& h = HolderFor(index, kind, o);
    const Slot own = OwnSlot(h, item);
    if (own != Slot::Cell) {
        Put(index, h, item, PlaceIn(h, nullptr, 0, 0, own));
        return true;
    }
    if (kind == ItemKind::Tree || (kind == ItemKind::Standard && hint.parent)) return AlongParents(index, h, item, hint.parent);
    if (kind == ItemKind::Standard) {
        // A model's item without a parent is one of its headers.
        Builder{index, h}.StandardHeaders(*static_cast<QStandardItemModel*>(o));
    } else {
        Build(index, h);
    }
    return Indexed(index, item, nullptr);
}

// A layout item that belongs to nobody, known live: a widget item only while
// its widget lives, as no layout removes it when the widget goes (Qt clears
// the widget of one a layout made, and then reads through the null).
bool FreeItemUsable(const void* item)
{
    auto* i = const_cast<QLayoutItem*>(static_cast<const QLayoutItem*>(item));
    QWidget* w = i->widget();
    return w ? Here(w) : !dynamic_cast<QWidgetItem*>(i);
}

// A layout item no live layout holds, served only when it is known live
// without reading it: the script's (taken out through a member), or a spacer
// copy of ours (the only layout items this plug-in copies). Or a layout the
// search holds (a widget's own, or one an item was given to), named by its
// item: compared by address only.
bool FreeItemKnown(const KindIndex& index, const void* item)
{
    for (const auto& h : index.holders) {
        QObject* o = h->object.data();
        if (o && static_cast<const QLayoutItem*>(static_cast<QLayout*>(o)) == item) return Here(o);
    }
    const bool known = AmongOrphans(ItemKind::LayoutItem, item) ||
                       IsOwnCopy(const_cast<void*>(item), typeid(QSpacerItem), false);
    // The record is by address: a layout that took the item may have freed
    // it, and the allocator given the place to another object since.
    return known && Quellmar::ProbeHeapObject(item, typeid(QLayoutItem)) && FreeItemUsable(item);
}

// A command no stack holds where a stack's command was: a new one where the
// allocator holds a block that starts with a command's table, and the
// command's private data is a block in use too (a command destroyed in memory
// its class keeps for the next one has given that back).
bool NewCommandAt(const void* item)
{
    static_assert(sizeof(QUndoCommand) == 2 * sizeof(void*), "a table and the private data");
    if (!Quellmar::ProbeHeapObject(item, typeid(QUndoCommand))) return false;
    const void* d = nullptr;
    return Quellmar::CopyReadable(static_cast<const char*>(item) + sizeof(void*), &d, sizeof d) &&
           Quellmar::ProbeHeapBlock(d);
}

bool Find(ItemKind kind, const void* item)
{
    // Items are objects, aligned as pointers are: another address is none
    // (nor ever taken for a holder's record).
    if (uintptr_t(item) % alignof(void*)) return false;
    // Its lines come while the index is looked up.
    Prefetch(item);
    KindIndex& index = IndexOf(kind);
    Holder* last = nullptr;
    if (Indexed(index, item, &last)) return InHolder(kind, item);
    if (!Unsignalled(kind)) {
        // Its record, if any, no longer holds.
        if (last) index.places.Erase(item, last->number);
        if (Locate(index, kind, item) || AmongOwnItems(index, item)) return InHolder(kind, item);
        // A holder's own item that names no holder (a prototype), in a holder not met yet.
        Discover(index, kind);
        if (AmongOwnItems(index, item)) return InHolder(kind, item);
        return AmongOrphans(kind, item);
    }
    // Moved since: its holder is indexed anew.
    if (last && Here(last->object)) {
        Build(index, *last);
        if (Indexed(index, item, nullptr)) return InHolder(kind, item);
    }
    if (AmongOwnItems(index, item) || FoundByIndexing(index, item)) return InHolder(kind, item);
    Discover(index, kind);
    if (FoundByIndexing(index, item)) return InHolder(kind, item);
    // A command no stack holds: the application's own until a stack held it.
    if (kind == ItemKind::UndoCommand) return !WasMet(kind, item) || NewCommandAt(item);
    if (kind == ItemKind::LayoutItem) return FreeItemKnown(index, item);
    return AmongOrphans(kind, item);
}

struct ItemCall {
    ItemKind kind;
    const void* item;
    HRESULT (*fn)(void*);
    void* ctx;
};

}  // namespace

bool ItemAliveHere(ItemKind kind, const void* item) noexcept
{
    if (!item || !OnApplicationThreadNow()) return false;
    try {
        if (kind == ItemKind::TextLayout || kind == ItemKind::TextLine) return TextItemAliveHere(kind, item);
        if (kind == ItemKind::TreeIterator) {
            // Qt keeps an iterator valid while its tree model lives; a copy
            // of ours destroyed through its destructor member has no model
            // left to read.
            if (IsDestroyedCopy(item)) return false;
            QObject* model = ModelOf(static_cast<const QTreeWidgetItemIterator*>(item));
            return Here(model);
        }
        return Find(kind, item);
    } catch (...) {
        return false;
    }
}

// QTreeModel's type information is not exported: its object is not checked by it.
__attribute__((no_sanitize("vptr"))) void EndTreeIterators(const QTreeWidget& tree) noexcept
{
    QAbstractItemModel* model = tree.model();
    if (!model || !model->inherits("QTreeModel")) return;
    for (QTreeWidgetItemIterator* it : static_cast<QTreeModel*>(model)->*Get(ModelIterators{})) {
        it->*Get(IteratorCurrent{}) = nullptr;
        if (QTreeWidgetItemIteratorPrivate* d = (it->*Get(IteratorData{})).data()) (d->*Get(IteratorParents{})).clear();
    }
}

void NoteHandle(const QTreeWidgetItemIterator& copy) noexcept
{
    QTreeWidgetItemIteratorPrivate* d = (copy.*Get(IteratorData{})).data();
    if (d) d->*Get(IteratorOwner{}) = const_cast<QTreeWidgetItemIterator*>(&copy);
}

HRESULT OnItemThread(ItemKind kind, const void* item, HRESULT (*fn)(void*), void* ctx) noexcept
{
    if (!item) return E_POINTER;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return E_UNEXPECTED;
    // Item widgets live on the application's thread, and the standard models
    // searched there too.
    ItemCall call{kind, item, fn, ctx};
    return OnObjectThread(
        app,
        [](void* data) noexcept -> HRESULT {
            auto* c = static_cast<ItemCall*>(data);
            if (!ItemAliveHere(c->kind, c->item))
                return Refused(Refusal{E_INVALIDARG, QStringLiteral("the item is no live item: deleted, or held by no widget or model"), QString()});
            return c->fn(c->ctx);
        },
        &call);
}

void MeetStackCommands(const QUndoStack& stack) noexcept
{
    // Only stacks of the application's thread are searched: one met here is
    // searched from now on, wherever it sits.
    auto* o = const_cast<QUndoStack*>(&stack);
    if (!OnApplicationThreadNow() || !Here(o)) return;
    try {
        KindIndex& index = IndexOf(ItemKind::UndoCommand);
        Holder* h = nullptr;
        for (const auto& known : index.holders)
            if (known->object.data() == o) h = known.get();
        Build(index, h ? *h : Meet(index, ItemKind::UndoCommand, o));
    } catch (...) {
        // Not met, a command it deletes is served as the application's own: as before.
    }
}

bool HeldByAStack(const QUndoCommand* command) noexcept
{
    if (!command || !OnApplicationThreadNow()) return false;
    try {
        KindIndex& index = IndexOf(ItemKind::UndoCommand);
        if (Indexed(index, command, nullptr)) return true;
        Discover(index, ItemKind::UndoCommand);
        return FoundByIndexing(index, command);
    } catch (...) {
        return true;
    }
}

void HandOver(ItemKind kind, QObject* holder, const void* item) noexcept
{
    if (!item || !Unsignalled(kind)) return;
    TakeOrphan(kind, item);
    try {
        if (MetOnce(kind)) MeetItem(kind, item);
        // Searched from now on, with or without a widget (on the application's thread only).
        if (!OnApplicationThreadNow() || !Here(holder)) return;
        KindIndex& index = IndexOf(kind);
        for (const auto& known : index.holders)
            if (known->object.data() == holder) return;
        Meet(index, kind, holder);
    } catch (...) {
        // Not met, an item the holder deletes is served as the application's own: as before.
    }
}

void MeetResult(ItemKind kind, const void* item) noexcept
{
    // The search meets it where a holder holds it.
    if (item && MetOnce(kind)) ItemAliveHere(kind, item);
}

}  // namespace kvqt::members
