// The index of items by holder: meeting holders, putting their items with
// their places, checking a place from the live holder down, and searching
// the application for holders of a kind.
//
// The index holds items with the place where each was found (its parent
// item, row and column, or a slot of the holder's own). A call looks its item
// up there and checks that the place, read from the live holder down, still
// gives that pointer: a hash look-up and a few reads while nothing moved, and
// exact whatever happened since (an item deleted, taken out or moved no
// longer sits at its place). A record is only ever a place to look.
#include "ItemIndex.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QAbstractProxyModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QUndoGroup>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QUndoView>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <winplat/qobject_adds.h>
#include <winplat/qobjects.h>

#include "ItemOrphans.h"
#include "ItemSignals.h"
#include "LastingTables.h"
#include "ObjectThreads.h"
#include "PrivateMembers.h"

namespace kvqt::members {

namespace {

// The children a tree item keeps are private to Qt.
KV_PRIVATE_MEMBER(TreeItemChildren, QTreeWidgetItem::children);

}  // namespace

namespace owners {

namespace {

// Lasting: a call may still be under way while the plug-in's statics go.
struct ItemIndex {
    KindIndex kinds[kKinds];
};

}  // namespace

bool Here(QObject* o) noexcept
{
    return o && winplat_QObjectState(o) != WINPLAT_QOBJECT_GONE && o->thread() == QThread::currentThread() &&
           ObjectAliveHere(o);
}

KindIndex& IndexOf(ItemKind kind) { return LastingTable<ItemIndex>().kinds[int(kind)]; }

const QList<QTreeWidgetItem*>& KeptChildren(const QTreeWidgetItem& item) noexcept { return item.*Get(TreeItemChildren{}); }

// ---- walking a holder ------------------------------------------------------------

namespace {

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

}  // namespace

void Put(KindIndex& index, Holder& h, const void* item, const Place& place)
{
    index.places.Put(item, place);
    h.items.push_back(item);
    if (h.items.size() >= 2 * h.counted + 1024) Recount(index, h);
}

void Builder::Add(const void* item, const void* parent, int row, int column, Slot slot, int upRow)
{
    if (!item) return;
    Put(index, holder, item, PlaceIn(holder, parent, row, column, slot, upRow));
    if (MetOnce(holder.kind)) MeetItem(holder.kind, item);
}

void Builder::Commands(const QUndoCommand* parent, int upRow)
{
    for (int i = 0, n = parent->childCount(); i < n; ++i) {
        const QUndoCommand* child = parent->child(i);
        Add(child, parent, i, 0, Slot::Cell, upRow);
        if (child) Commands(child, -1);
    }
}

void Builder::Tree(const QTreeWidgetItem* parent, int upRow, bool top)
{
    for (int i = 0, n = parent->childCount(); i < n; ++i) {
        const QTreeWidgetItem* child = parent->child(i);
        Add(child, parent, i, 0, Slot::Cell, upRow);
        if (child) Tree(child, top ? i : -1, false);
    }
}

void Builder::StandardHeaders(const QStandardItemModel& model)
{
    for (int c = 0, n = model.columnCount(); c < n; ++c)
        Add(model.horizontalHeaderItem(c), nullptr, 0, c, Slot::HorizontalHeader);
    for (int r = 0, n = model.rowCount(); r < n; ++r) Add(model.verticalHeaderItem(r), nullptr, r, 0, Slot::VerticalHeader);
}

void Builder::Standard(const QStandardItem* parent, int upRow, bool top)
{
    for (int r = 0, rows = parent->rowCount(), columns = parent->columnCount(); r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QStandardItem* child = parent->child(r, c);
            Add(child, parent, r, c, Slot::Cell, upRow);
            if (child) Standard(child, top && c == 0 ? r : -1, false);
        }
}

void Forget(KindIndex& index, Holder& h)
{
    for (const void* item : h.items) index.places.Erase(item, h.number);
    h.items.clear();
    h.counted = 0;
}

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

namespace {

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

}  // namespace

bool Indexed(const KindIndex& index, const void* item, Holder** where)
{
    const Place* place = index.places.Find(item);
    if (!place) return false;
    if (place->parent) Prefetch(place->parent);
    if (where) *where = &index.HolderOf(*place);
    return StillThere(index, item, *place);
}

const void* RootOf(const Holder& h) noexcept
{
    QObject* o = h.object.data();
    if (h.kind == ItemKind::Tree) return static_cast<QTreeWidget*>(o)->invisibleRootItem();
    if (h.kind == ItemKind::Standard) return static_cast<QStandardItemModel*>(o)->invisibleRootItem();
    return nullptr;
}

void PutOwn(KindIndex& index, Holder& h)
{
    Builder b{index, h};
    b.Add(RootOf(h), nullptr, 0, 0, Slot::Root);
    if (h.kind == ItemKind::Tree) b.Add(static_cast<QTreeWidget*>(h.object.data())->headerItem(), nullptr, 0, 0, Slot::Header);
}

// ---- meeting holders -------------------------------------------------------------

namespace {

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

// Drops holders[at], whose object is gone (or found gone).
void DropAt(KindIndex& index, size_t at)
{
    auto& holders = index.holders;
    Holder& h = *holders[at];
    Unfollow(h);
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

}  // namespace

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

}  // namespace owners

}  // namespace kvqt::members
