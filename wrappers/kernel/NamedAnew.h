// An exposer made for an address names what lives there then (the factory
// tells, ExposerMade.h). The records kept by address that would judge it by
// what lay there before learn of it here, so that a new object the allocator
// placed at a dead one's address is judged as any other; an exposer kept from
// the dead one is judged by the record until then. On any thread.
#pragma once

#include "Items.h"

namespace kvqt::members {

// An undo command met in a stack and held by none now was deleted: its record
// goes (ItemOwners.cpp).
void CommandNamed(void* command) noexcept;
// A text layout met in a block and held by none now was freed with it, and
// an engine on record whose layout is gone too (TextLayoutOwners.cpp).
void TextItemNamed(ItemKind kind, void* item) noexcept;
// A QObject is no heap copy of ours: a copy's record there (its storage given
// back by the host since) goes (HeapCopies.cpp).
void ObjectNamed(const void* object) noexcept;

}  // namespace kvqt::members
