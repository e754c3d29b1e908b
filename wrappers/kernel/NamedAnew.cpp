// The factory's word of each exposer made, passed to the records it concerns
// by the class of the exposer (NamedAnew.h).
#include "NamedAnew.h"

#include "ExposerMade.h"
#include "MemberKernel.h"
#include "wrapper_types.h"

namespace kvqt::members {

namespace {

void ExposerMade(unsigned cls, void* instance) noexcept
{
    if (!instance) return;
    if (IsQObjectClass(cls)) return ObjectNamed(instance);
    if (ClassAccepts(cls, WrapperClass<QUndoCommand>::kIndex)) return CommandNamed(instance);
    if (ClassAccepts(cls, WrapperClass<QTextLayout>::kIndex)) return TextItemNamed(ItemKind::TextLayout, instance);
    if (ClassAccepts(cls, WrapperClass<QTextLine>::kIndex) || ClassAccepts(cls, WrapperClass<QTextInlineObject>::kIndex))
        TextItemNamed(ItemKind::TextLine, instance);
}

// Told from the plug-in's load on.
[[maybe_unused]] const bool g_told = (SetExposerMadeHook(&ExposerMade), true);

}  // namespace

}  // namespace kvqt::members
