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
// The rooms beside this one, private to it (namespace owners):
//   ItemKinds.h    the kinds indexed, and how their holders differ
//   ItemPlaces.h   the place table: item pointer to where it was found
//   ItemIndex.h    the holders met and their items' places, checked
//   ItemSignals.h  holders' models followed, keeping the index in step
//   ItemHints.h    where an item says it sits, read from its own memory
//   ItemLocate.h   an item looked for in the holder it names
//   ItemOrphans.h  items that belong to nobody, and items met in a holder
// This file holds the doors of Items.h over them: each kind's check in the
// order it needs, and what serves an item that no live holder holds. A
// holder's own items that name no holder (a prototype) are compared
// directly, in every holder of the application.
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
#include "Items.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QWidgetItem>
#include <QtWidgets/private/qtreewidget_p.h>
#include <QtWidgets/private/qtreewidgetitemiterator_p.h>

#include <cstdint>
#include <typeinfo>

#include "HeapCopies.h"
#include "ItemIndex.h"
#include "ItemLocate.h"
#include "ItemOrphans.h"
#include "ObjectThreads.h"
#include "PrivateMembers.h"
#include "Quellmar/HeapObjectProbe.h"
#include "Quellmar/ReadableCopy.h"
#include "Refusal.h"
#include "Results.h"

namespace kvqt::members {

// The pieces' names, private to the item owners.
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

QObject* ModelOf(const QTreeWidgetItemIterator* it) noexcept
{
    const QTreeWidgetItemIteratorPrivate* d = (it->*Get(IteratorData{})).data();
    return d ? static_cast<QObject*>(d->*Get(IteratorModel{})) : nullptr;
}

// Found in a holder: an item the application itself put there is no longer
// free, and no member may give it to a second holder.
bool InHolder(ItemKind kind, const void* item)
{
    TakeOrphan(kind, item);
    return true;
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
