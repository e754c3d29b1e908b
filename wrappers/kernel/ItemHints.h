// Where an item says it sits: the holder and parent item its own memory
// names, read through the memory probe without touching it as an item (a
// deleted item's memory says anything). Private to the item owners.
#pragma once

#include "Items.h"

namespace kvqt::members::owners {

// The holder an item names and its parent item (none for a list's or a
// table's, or a tree's top-level item), as its memory holds them now.
struct Hint {
    QObject* holder = nullptr;
    const void* parent = nullptr;
};

// What item says of where it sits, read without touching it as an item: a
// deleted item's memory holds anything by now, so a hint is only a place to
// look, and nothing is read through it before it is found there.
bool ReadHint(ItemKind kind, const void* item, Hint& hint);

// The holder a hint names, when it is a live holder of that kind here.
QObject* HolderHere(ItemKind kind, QObject* o);

}  // namespace kvqt::members::owners
