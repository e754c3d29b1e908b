// Looking for an item of an item widget or a standard model where it says it
// sits, when the index has no place for it that still holds: its holder is
// searched alone. Private to the item owners.
#pragma once

#include "ItemIndex.h"

namespace kvqt::members::owners {

// An item of a list, table, tree or standard model, looked for in the holder
// it names: a list or table whole, the headers of a model, a tree's or
// model's item along its parents.
bool Locate(KindIndex& index, ItemKind kind, const void* item);

}  // namespace kvqt::members::owners
