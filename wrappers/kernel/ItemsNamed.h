// Records that refuse an item once met and since gone learn that an exposer
// names its address anew (the factory tells, ExposerMade.h): a new item the
// allocator placed there is then judged as any other. On any thread.
#pragma once

#include "Items.h"

namespace kvqt::members {

// A text layout or a line (TextLayoutOwners.cpp).
void TextItemNamed(ItemKind kind, void* item) noexcept;

}  // namespace kvqt::members
