// Items that belong to nobody (taken out of their holder, or cloned through a
// member), and the items once met in a holder: the record the item owners
// consult once no live holder holds an item. Private to the item owners.
#pragma once

#include "ItemKinds.h"

namespace kvqt::members::owners {

// Records that item was met in a holder of its kind (an undo command in a
// stack, a layout item in a layout): once no holder holds it, it was deleted.
void MeetItem(ItemKind kind, const void* item);
// Whether item was met in a holder of its kind.
bool WasMet(ItemKind kind, const void* item);
// Whether item belongs to nobody: counted as an orphan, or (a tree's or
// standard model's item) under one.
bool AmongOrphans(ItemKind kind, const void* item);

}  // namespace kvqt::members::owners
