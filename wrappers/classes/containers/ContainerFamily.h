// What the list, vector and stack members written by hand share: positions
// checked against their container without reading through them, and
// element addresses checked the same way.
#pragma once

#include <QtCore/QList>
#include <QtCore/QVector>

#include <cstdint>
#include <type_traits>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"

namespace kvqt::containers {

using namespace kvqt::members;

// ---- list positions ----------------------------------------------------------

// The wrapper index of T, or ~0u where no wrapper class has T's type.
template <class T, class = void>
struct IndexOf {
    static constexpr unsigned kValue = ~0u;
};
template <class T>
struct IndexOf<T, std::void_t<decltype(WrapperClass<T>::kIndex)>> {
    static constexpr unsigned kValue = WrapperClass<T>::kIndex;
};

// Whether slot is a slot in use of list's block (or its end, where allowed).
// Only addresses are compared: a position of another list or of a block
// since left behind is never read.
template <class L>
bool ListHolds(const L& list, void* const* slot, bool allowEnd) noexcept
{
    static_assert(sizeof(L) == sizeof(void*), "a QList is one pointer to its block");
    return ListHoldsSlot(&list, slot, allowEnd);
}

// The slot an iterator of a list stands at.
template <class It>
void** SlotOf(const It& it) noexcept
{
    static_assert(sizeof(It) == sizeof(void*), "a list position is one slot pointer");
    return *reinterpret_cast<void** const*>(&it);
}

// A position of list type L at slot.
template <class It>
It PositionAt(void** slot) noexcept
{
    It it;
    it.i = reinterpret_cast<decltype(it.i)>(slot);
    return it;
}

// The instance of a position argument d: an exposer of class `one` or
// `other`; E_POINTER for none, E_INVALIDARG for another class.
inline HRESULT TakePosition(Args& args, IDispatch* d, unsigned one, unsigned other, void** instance) noexcept
{
    unsigned cls = 0;
    const HRESULT hr = args.Take(d, instance, &cls);
    if (FAILED(hr)) return hr;
    if (!*instance) return E_POINTER;
    return cls == one || cls == other ? hr : E_INVALIDARG;
}

// A list position given: its slot, and the list it was handed out of where
// that is recorded (null: none).
struct GivenPosition {
    void** slot;
    const void* list;
    operator void**() const noexcept { return slot; }
};

// A position argument of a list of type L: the exposer of one of L's
// iterator classes (iterator or const_iterator, both a slot pointer).
template <class L>
struct ListPosition {
    explicit ListPosition(IDispatch* d) : d(d) {}
    IDispatch* d;
    GivenPosition at{nullptr, nullptr};
    HRESULT Unwrap(Args& args) noexcept
    {
        using It = typename L::iterator;
        using ConstIt = typename L::const_iterator;
        void* instance = nullptr;
        const HRESULT hr = TakePosition(args, d, IndexOf<It>::kValue, IndexOf<ConstIt>::kValue, &instance);
        if (FAILED(hr)) return hr;
        at.slot = *static_cast<void***>(instance);
        // One record for both kinds; a set's or hash's positions have none.
        if constexpr (kListPosition<It>) at.list = PositionList(static_cast<const It*>(instance));
        return hr;
    }
    GivenPosition Get() noexcept { return at; }
};

// erase(iterator) at a position that must be an element of this list.
template <class L>
typename L::iterator EraseAt(L& list, void** slot)
{
    Require(ListHolds(list, slot, false), "the position is no element of the list");
    return list.erase(PositionAt<typename L::iterator>(slot));
}

// ---- vector positions --------------------------------------------------------

// Whether pos is the address of an element of v (or its end, where allowed),
// compared without detaching v or reading pos.
template <class T>
bool VectorHolds(const QVector<T>& v, const void* pos, bool allowEnd) noexcept
{
    const auto first = reinterpret_cast<uintptr_t>(v.constData());
    const auto p = reinterpret_cast<uintptr_t>(pos);
    if (p < first || (p - first) % sizeof(T)) return false;
    const auto k = (p - first) / sizeof(T);
    return allowEnd ? k <= uintptr_t(v.size()) : k < uintptr_t(v.size());
}

// A position argument of a vector of E: the exposer of an element address
// (or the end) that a member handed out. Compared with the vector's buffer
// (VectorHolds), never read, so that one the vector no longer holds is
// refused there rather than as a stale element.
template <class E>
struct VectorPosition {
    explicit VectorPosition(IDispatch* d) : d(d) {}
    IDispatch* d;
    void* at = nullptr;
    HRESULT Unwrap(Args& args) noexcept { return TakePosition(args, d, IndexOf<E>::kValue, IndexOf<E>::kValue, &at); }
    const void* Get() noexcept { return at; }
};

// The index of a checked position of v.
template <class T>
int VectorIndex(const QVector<T>& v, const void* pos) noexcept
{
    return int((reinterpret_cast<uintptr_t>(pos) - reinterpret_cast<uintptr_t>(v.constData())) / sizeof(T));
}

// erase(first, last) of a vector: both elements of it (last may be its end), in order.
template <class T>
T* EraseRange(QVector<T>& v, const void* first, const void* last)
{
    Require(VectorHolds(v, first, true) && VectorHolds(v, last, true), "the range is not within the vector");
    const int from = VectorIndex(v, first), to = VectorIndex(v, last);
    Require(from <= to, "the range's first element comes after its last");
    // Positions by index: erase() detaches a shared buffer first.
    return v.erase(v.begin() + from, v.begin() + to);
}

// insert(before, n, t) of a vector: before is an element or the end, n not negative.
template <class T>
T* InsertAt(QVector<T>& v, const void* before, int n, const T& t)
{
    Require(VectorHolds(v, before, true), "the place is no element of the vector nor its end");
    Between(n, 0, INT_MAX - qint64(v.size()), "the elements inserted");
    Budget(qint64(v.size()) + n, sizeof(T));
    Made(n);
    const int at = VectorIndex(v, before);
    return v.insert(v.begin() + at, n, t);
}

// Index limits of the vector members that Qt does not check.
template <class C>
C& NonEmpty(C& c)
{
    Require(!c.isEmpty(), "the container is empty");
    return c;
}
inline void RequireRange(qint64 i, qint64 n, qint64 size)
{
    Require(i >= 0 && n >= 0, "the position or the count is negative");
    AtMost(double(i) + n, double(size), "the range's end");
}

}  // namespace kvqt::containers
