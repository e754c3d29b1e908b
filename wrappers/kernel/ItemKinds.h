// The kinds of items whose holders the item owners index, and how their
// holders differ: which tell of no item they gain, and whose items the
// application makes before a holder holds them. Private to the item owners.
#pragma once

#include "Items.h"

namespace kvqt::members::owners {

// The kinds indexed here; text layouts and lines, after them, are found in
// their documents (TextLayoutOwners.cpp).
constexpr int kKinds = int(ItemKind::LayoutItem) + 1;

// Kinds whose holders tell of no item they gain (no model signals it):
// searched anew at each miss. The others are found where their items say.
constexpr bool Unsignalled(ItemKind kind) noexcept
{
    return kind == ItemKind::UndoCommand || kind == ItemKind::LayoutItem;
}

// Kinds whose items the application makes before a holder holds them: one no
// holder holds is served until it was met in one.
constexpr bool MetOnce(ItemKind kind) noexcept { return kind == ItemKind::UndoCommand; }

}  // namespace kvqt::members::owners
