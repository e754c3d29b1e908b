// The record of the heap copies this plug-in made for value results: which
// addresses hold one of its copies, of which class, and which a destructor
// member left unusable; how far an exposer's pointer reaches into one; and
// the element addresses handed out of strings and vectors and the list
// positions handed out of lists, with the container each points into.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <type_traits>
#include <typeinfo>

namespace kvqt::members {

// The heap copies this plug-in made for value results, with their class, and
// those whose destructor member ran (their exposers refuse later calls).
void NoteCopy(void* copy, const std::type_info& type) noexcept;
// Whether p is a copy of class type made here and not destroyed; marks it
// destroyed when `destroy` is set.
bool IsOwnCopy(void* p, const std::type_info& type, bool destroy) noexcept;
// Whether a destructor member left p unusable (cheap while none did).
bool IsDestroyedCopy(const void* p) noexcept;
// Whether p is a copy of class type made here and not destroyed; from now on
// it is not one: it was handed to an owner that will delete it.
bool TakeCopy(void* p, const std::type_info& type) noexcept;
// Calls fn(copy, ctx) under the registry's lock for each live copy of class
// type made here, until fn answers false.
void ForEachCopy(const std::type_info& type, bool (*fn)(const void* copy, void* ctx), void* ctx) noexcept;

// An element address a member handed out (a string's or vector's begin(),
// data(), end()): an exposer of type over the element at `element` of the
// string, byte array or vector at `container`, whose block it points into.
void NoteElement(const void* element, const std::type_info& type, const void* container) noexcept;
// Whether p may be used as a T of `width` bytes: true unless p was handed out
// as an element of type and is no longer a whole element of its container
// (the container reallocated, shrank or was cleared, or p was its end) or
// lies in a block nothing may write (a literal's text, the shared empty
// block), and no copy of ours was made there since.
bool ElementUsable(const void* p, const std::type_info& type, size_t width) noexcept;

// A list's positions (its iterator and const_iterator: one slot pointer).
template <class T, class = void>
struct IsListPosition : std::false_type {};
template <class T>
struct IsListPosition<T, std::void_t<typename T::value_type, typename T::iterator_category, decltype(&T::i)>>
    : std::bool_constant<std::is_same_v<T, typename QList<typename T::value_type>::iterator> ||
                         std::is_same_v<T, typename QList<typename T::value_type>::const_iterator>> {};
template <class T>
inline constexpr bool kListPosition = IsListPosition<T>::value;

// Whether slot is a slot in use of the block of the list at `list` (or its
// end, where allowed). Only addresses are compared and nothing is read
// through slot; the list and its block are read where the memory probes show
// them, as one the application freed since may lie there.
bool ListHoldsSlot(const void* list, const void* slot, bool allowEnd) noexcept;

namespace detail {
// The record of positions by key (PositionKey).
const void* PositionListAt(const void* position, const std::type_info& key) noexcept;
bool PositionUsableAt(const void* p, const std::type_info& key, bool element) noexcept;
}  // namespace detail

// The key a list's positions are recorded under: its const_iterator's, for
// its iterator too. The two are one slot pointer each, a const member may
// hand out the other kind than its result names (begin() as const_iterator
// made from the detaching begin()), and a host may hold either exposer over
// one copy, so a record under the copy's own class would miss the other.
template <class It>
const std::type_info& PositionKey() noexcept
{
    static_assert(kListPosition<It>, "a list position");
    return typeid(typename QList<typename It::value_type>::const_iterator);
}

// A list position a member handed out (a copy of ours of a list's iterator:
// begin(), end(), erase(), or a step from another position) is an element
// of the record as well, at the copy's address, with the list it walks.
// Null forgets it (a position of no known list is served as any other).
template <class It>
void NotePosition(const It* position, const void* list) noexcept
{
    NoteElement(position, PositionKey<It>(), list);
}
// The list a position copy was handed out of, null when none is recorded.
template <class It>
const void* PositionList(const It* position) noexcept
{
    return detail::PositionListAt(position, PositionKey<It>());
}
// Whether the position copy at p may be used: true unless it was handed out
// of a list that no longer holds its slot (the list reallocated, shrank or
// was cleared, or, for an element, the slot is its end).
template <class It>
bool PositionUsable(const It* p, bool element) noexcept
{
    return detail::PositionUsableAt(p, PositionKey<It>(), element);
}

// ElementUsable for the classes element addresses are handed out as (values
// without virtual members); true for every other class without a look-up,
// list positions among them: they are compared, stepped and set again
// without being read, and checked where an element is read through one
// (HeldElement, Guards.h).
template <class T>
bool ElementUsable(const T* p) noexcept
{
    if constexpr (kListPosition<T> || std::is_polymorphic_v<T> || std::is_abstract_v<T>)
        return true;
    else
        return ElementUsable(p, typeid(T), sizeof(T));
}

// How many T an exposer's pointer reaches as far as the plug-in knows: to
// the end of one of its own QVector<T> copies (or, for characters, QString
// copies) when p points into one (the element addresses that data() hands
// out), else the one value an exposer holds; none for null.
template <class T>
qint64 ElementsFrom(const T* p) noexcept
{
    struct Ctx {
        const T* p;
        qint64 n;
        // false (found: stop) when p lies among size elements from first
        bool Outside(const T* first, qint64 size) noexcept
        {
            if (p < first || p >= first + size) return true;
            n = first + size - p;
            return false;
        }
    } ctx{p, p ? 1 : 0};
    if (p)
        ForEachCopy(typeid(QVector<T>), [](const void* copy, void* c) noexcept {
            const auto& v = *static_cast<const QVector<T>*>(copy);
            return static_cast<Ctx*>(c)->Outside(v.constData(), v.size());
        }, &ctx);
    if constexpr (std::is_same_v<T, QChar>) {
        if (p && ctx.n == 1)
            ForEachCopy(typeid(QString), [](const void* copy, void* c) noexcept {
                const auto& s = *static_cast<const QString*>(copy);
                return static_cast<Ctx*>(c)->Outside(s.constData(), s.size());
            }, &ctx);
    }
    return ctx.n;
}

}  // namespace kvqt::members
