// Finding an item the index has no place for in the holder its own memory
// names: that one holder searched, not every holder of the application.
//
// An item of an item widget or a standard model not in the index (or no
// longer at its place) is looked for where it says it sits: the widget or
// model and the parent item its memory names, read through the memory probe
// (a deleted item's memory says anything). That holder, checked live, is
// searched alone: a list or table whole, a tree or model only along the
// item's parents up to one indexed or at the top level (compared by
// address), each item on the way put in the index.
#include "ItemLocate.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QTreeWidget>

#include <cstddef>
#include <vector>

#include "ItemHints.h"

namespace kvqt::members::owners {

namespace {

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
        const auto& children = KeptChildren(*parent);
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

}  // namespace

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

}  // namespace kvqt::members::owners
