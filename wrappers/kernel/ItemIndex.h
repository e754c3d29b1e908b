// The index of items by holder: for each kind, the widgets, models, stacks
// and layouts met, and the place where each of their items was found, checked
// from the live holder down before it is believed. Private to the item owners.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ItemKinds.h"
#include "ItemPlaces.h"

class QStandardItemModel;

namespace kvqt::members::owners {

// Whether o is a live object of this thread.
bool Here(QObject* o) noexcept;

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

// A holder's record in its kind's place table, beside its items: keyed by its
// object's address with a bit no item's address has (items are aligned
// objects), so that a holder is found by the look-up that finds items.
inline const void* HolderKey(const QObject* o) noexcept { return reinterpret_cast<const void*>(uintptr_t(o) | 2); }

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
KindIndex& IndexOf(ItemKind kind);

// ---- walking a holder ------------------------------------------------------------

inline Place PlaceIn(const Holder& h, const void* parent, int row, int column, Slot slot, int upRow = -1) noexcept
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

// item found at place in h.
void Put(KindIndex& index, Holder& h, const void* item, const Place& place);

// Items under a parent item are added with the parent's row when the parent
// is a top-level item in column 0 (top: the parent is the holder's root).
struct Builder {
    KindIndex& index;
    Holder& holder;
    void Add(const void* item, const void* parent, int row, int column, Slot slot, int upRow = -1);
    void Commands(const QUndoCommand* parent, int upRow);
    void Tree(const QTreeWidgetItem* parent, int upRow, bool top);
    void StandardHeaders(const QStandardItemModel& model);
    void Standard(const QStandardItem* parent, int upRow, bool top);
};

// Drops what the index has from h.
void Forget(KindIndex& index, Holder& h);

// Indexes h anew from what it holds now.
void Build(KindIndex& index, Holder& h);

// A tree item's children as Qt keeps them: child() would first sort a tree
// that sorts itself.
const QList<QTreeWidgetItem*>& KeptChildren(const QTreeWidgetItem& item) noexcept;

// Starts fetching the first lines of an item, which the check or the call
// reads once the item is known live. A prefetch reads nothing: harmless
// whatever the pointer.
inline void Prefetch(const void* item) noexcept
{
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(item) + 64));
}

// Whether item is at its indexed place; index.places is looked up once.
bool Indexed(const KindIndex& index, const void* item, Holder** where);

// The item above a tree's or standard model's top level.
const void* RootOf(const Holder& h) noexcept;

// The holder's own items that the index checks as parents: its root, and a
// tree's header.
void PutOwn(KindIndex& index, Holder& h);

// ---- meeting holders -------------------------------------------------------------

// Starts indexing o. Beyond a few holders, each meeting looks at two of those
// met before, in turn, and drops those gone: no more are kept than about
// twice those live, and no call pays for looking at them all.
Holder& Meet(KindIndex& index, ItemKind kind, QObject* o);

// The record of o, a live holder of that kind here, which follows its model
// from its second search on: following (connections to the model) would
// double the cost of the first call in each holder, and records are checked
// at their place anyway, so that one a missed signal left is only slower.
Holder& HolderFor(KindIndex& index, ItemKind kind, QObject* o);

// Drops the holders gone, and meets those made since the last search. Item
// widgets and standard models are objects: while the object table saw none
// made since, the search would meet none, and is not made again (each call
// on a free item would walk the application's widgets). Layouts and undo
// stacks become reachable without a new object (a layout given to a widget,
// a stack to a view): searched each time.
void Discover(KindIndex& index, ItemKind kind);

// Indexes anew, one after the other, the holders of a kind whose holders
// tell of no item gained, until item is found in one.
bool FoundByIndexing(KindIndex& index, const void* item);

// The slot of item among h's own items (which change without a signal of
// the model); Slot::Cell when it is none of them.
Slot OwnSlot(const Holder& h, const void* item) noexcept;

// Whether item is one of a live holder's own items (a prototype, a root, a
// tree's header): then put in the index at that slot.
bool AmongOwnItems(KindIndex& index, const void* item);

}  // namespace kvqt::members::owners
