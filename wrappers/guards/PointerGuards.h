// Guards, pointers and memory: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "BudgetGuards.h"
#include "ReadableMemory.h"
#include "Refusal.h"

namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

//:   Span(p, n)                 a pointer Qt reads n elements from (n < 0: up to a zero one)
// A pointer Qt reads count elements from (count < 0: up to a zero element):
// null only with none, never more than is known to lie there (Readable).
template <class T>
T* Span(T* p, qint64 count)
{
    Require(Readable(p, count), "the pointer reaches past the memory known to lie behind it");
    return p;
}
//:   Within(p, n)               a count of elements Qt reads from p: no more than lie there
// An exposer's pointer reaches its one value, or the rest of a QVector copy
// this plug-in made (a copy's data()): the host's own array is passed as such a
// copy, or to the member's overload that takes a vector.
template <class T>
int Within(const T* p, qint64 count)
{
    Require(count >= 0, "the count is negative");
    if (Readable(p, count)) return int(count);
    if constexpr (std::is_class_v<T>)
        Refuse(E_INVALIDARG, QStringLiteral("the count %1 passes the %2 known to lie behind the pointer: an exposer's "
                                            "pointer reaches its one value, or the rest of a QVector a member handed "
                                            "out (its data()); pass the host's own array as such a vector's data(), or "
                                            "to the member's overload that takes a vector")
                                 .arg(count)
                                 .arg(ElementsFrom(p) == 1 ? QStringLiteral("1 element") : QStringLiteral("%1 elements").arg(ElementsFrom(p))));
    Require(false, "the count passes the elements known to lie behind the pointer (the call's own arguments, or memory the probes show readable)");
    return 0;
}
//:   Chars(p[, n])              a narrow text (or n bytes) as Qt takes it, read as Span
// A narrow-text argument as Qt takes it: Qt reads up to its zero byte,
// which must lie within what is known to be there; null passes.
inline const char* Chars(const unsigned char* p) { return reinterpret_cast<const char*>(Span(p, -1)); }
// n bytes as Qt takes them (n < 0: a text).
inline const char* Chars(const unsigned char* p, qint64 n) { return reinterpret_cast<const char*>(Span(p, n)); }

//:   HeldElement(it)            a list position Qt reads through: not null, an element its list still holds
// A list position Qt reads the element at: never null, and one handed out
// here only while its list holds an element at its slot (its end is none).
template <class It>
It& HeldElement(It& it)
{
    static_assert(kListPosition<It>, "a list position");
    Require(*reinterpret_cast<void* const*>(&it) != nullptr, "the list position is null");
    Require(PositionUsable(&it, true), "the list position is at no element its list still holds");
    return it;
}

// clang-format on

}  // namespace kvqt::members
