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
    Require(Readable(p, count));
    return p;
}
//:   Within(p, n)               a count of elements Qt reads from p: no more than lie there
template <class T>
int Within(const T* p, qint64 count)
{
    Require(count >= 0 && Readable(p, count));
    return int(count);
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
    Require(*reinterpret_cast<void* const*>(&it) != nullptr && PositionUsable(&it, true));
    return it;
}

// clang-format on

}  // namespace kvqt::members
