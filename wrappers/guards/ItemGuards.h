// Guards, items of item widgets and models: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "Items.h"
#include "Refusal.h"

namespace kvqt::members {

//:   Orphan(item), Orphans(l)   item results that now belong to nobody
// Items that belong to nobody (taken out of their holder, or cloned) are
// known by the calls that made them so: Orphan(item) counts an item result
// among them. Adopt(item) is an item argument its callee takes over: only
// such an item (else the call is refused, E_INVALIDARG), which then counts as
// its new holder's; two holders would both delete it.
template <class T>
T* Orphan(T* item) noexcept
{
    if (item) NoteOrphan(kItemKind<T>, item);
    return item;
}
template <class L>
L Orphans(L items) noexcept
{
    for (auto* item : std::as_const(items)) Orphan(item);
    return items;
}
//:   Adopt(item)                an item argument the callee takes over: only an orphan
template <class T>
T* Adopt(T* item)
{
    if (item && !TakeOrphan(kItemKind<T>, item)) throw Refusal{E_INVALIDARG};
    return item;
}

}  // namespace kvqt::members
