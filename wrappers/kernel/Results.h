// The result forms of a member: none, a scalar, a widened scalar, a raw
// pointer, an object wrapped as it is (an element address of the instance
// recorded as such), and a value copied to the heap and wrapped (recorded
// among the heap copies; a list position with its list).
#pragma once

#include <windows.h>

#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "HeapCopies.h"
#include "Items.h"
#include "StaticWrappersManager.h"

class QTextCursor;
class QTextBlock;
class QTextFragment;
class QModelIndex;
class QPersistentModelIndex;
class QTreeWidgetItemIterator;

namespace kvqt::members {

// A block or fragment holds its document's private data without keeping the
// document alive: each one handed out (and each cursor) records its
// document, so that LiveHandle (TextDocuments.h) can tell a handle kept past the
// document.
void NoteHandle(const QTextCursor& cursor) noexcept;
void NoteHandle(const QTextBlock& block) noexcept;
void NoteHandle(const QTextFragment& fragment) noexcept;
// A model index handed out is current when it is made: kept in mind (as a
// persistent index Qt moves with the model) so that IndexCurrentHere knows
// it, and the indexes under it, later.
void NoteHandle(const QModelIndex& index) noexcept;
// A model index holds its model and a pointer or number of the model's own,
// and is good only until the model changes: a row removed, a reset, a proxy
// mapping made anew free what the pointer names. Whether index's model, alive
// on this thread, would give that index now (ModelIndexes.cpp).
bool IndexCurrentHere(const QModelIndex& index) noexcept;
bool IndexCurrentHere(const QPersistentModelIndex& index) noexcept;
// While one lives, the results are made by Qt now (a member of an object or
// of an index), not copies of values a script held through a change.
struct MadeNow {
    MadeNow() noexcept;
    ~MadeNow();
    MadeNow(const MadeNow&) = delete;
    MadeNow& operator=(const MadeNow&) = delete;
    bool was;
};
// Qt's copy of a tree iterator keeps the iterator it was copied from as the
// one its tree moves when an item leaves: each copy handed out is made its
// own, so that the tree moves it (and only it) on from an item it deletes.
void NoteHandle(const QTreeWidgetItemIterator& copy) noexcept;
template <class T>
inline void NoteHandle(const T&) noexcept {}

// The manager's CreateWrapper of a result. Where no exposer is made for its
// type (E_NOINTERFACE: a name the type-name factory lacks, and no notificator
// that made one) and nothing said why, the words name the type and the way.
HRESULT Wrap(CStaticWrappersManager* manager, const WCHAR* type, void* instance, IDispatch** out) noexcept;

namespace detail {

// Frees raw storage unless the object was built in it.
struct Storage {
    void* mem;
    ~Storage()
    {
        if (mem) ::operator delete(mem);
    }
};

}  // namespace detail

struct NoResult {
    static constexpr bool kWraps = false;
    bool Valid() const noexcept { return true; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        call();
        return S_OK;
    }
};

// A scalar written in the width of the result slot (bool: 1 or 0).
template <class T>
struct ValueResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        *out = static_cast<T>(call());
        return S_OK;
    }
};

// A scalar element written into a pointer-typed slot: widened to 64 bits as
// its own type (signed types sign-extended, unsigned ones zero-extended).
template <class T>
struct WidenedResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        using V = std::decay_t<std::invoke_result_t<F&>>;
        const V v = call();
        if constexpr (std::is_pointer_v<V>)
            *out = reinterpret_cast<T>(const_cast<void*>(static_cast<const void*>(v)));
        else if constexpr (std::is_signed_v<V> || std::is_enum_v<V>)
            *out = reinterpret_cast<T>(static_cast<intptr_t>(static_cast<qint64>(v)));
        else
            *out = reinterpret_cast<T>(static_cast<uintptr_t>(static_cast<quint64>(v)));
        return S_OK;
    }
};

// A pointer written unchanged, nothing copied.
template <class T>
struct RawResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        *out = reinterpret_cast<T>(const_cast<void*>(static_cast<const void*>(call())));
        return S_OK;
    }
};

// An object Qt owns, or a pointer into the instance: wrapped as it is.
struct ObjectResult {
    static constexpr bool kWraps = true;
    IDispatch** out;
    const WCHAR* type;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        auto* q = call();
        // An item handed out is known from now on where it sits.
        using T = std::remove_cv_t<std::remove_pointer_t<decltype(q)>>;
        if constexpr (kItemKind<T> != ItemKind::None) MeetResult(kItemKind<T>, q);
        void* p = const_cast<void*>(static_cast<const void*>(q));
        return Wrap(manager, type, p, out);
    }
};

// An element address inside the instance's own block (a string's or
// vector's begin(), data(), end(); E its element type): wrapped as it is, as Qt's positions are
// addresses, and recorded with its container, so that an exposer of it is
// refused once the container no longer holds it there (ElementUsable).
template <class E>
struct ElementResult {
    static constexpr bool kWraps = true;
    ObjectResult object;
    const void* container;
    bool Valid() const noexcept { return object.Valid(); }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        using T = std::remove_cv_t<std::remove_pointer_t<std::decay_t<std::invoke_result_t<F&>>>>;
        return object.Deliver(manager, [&] {
            auto* q = call();
            // An E* is an address in the block; any other pointer (an element's value) is not.
            if constexpr (std::is_same_v<T, E>) NoteElement(q, typeid(T), container);
            return q;
        });
    }
};

// A value: copied into storage taken before Qt runs, and wrapped. The copy
// is freed again when no exposer is made for it.
struct CopyResult {
    static constexpr bool kWraps = true;
    IDispatch** out;
    const WCHAR* type;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        return Deliver(manager, std::forward<F>(call), [](const auto*) noexcept {});
    }
    // made(copy) runs once the copy is wrapped, before the host sees it.
    template <class F, class M>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call, M&& made)
    {
        using T = std::decay_t<std::invoke_result_t<F&>>;
        detail::Storage storage{::operator new(sizeof(T))};
        T* copy = new (storage.mem) T(call());
        storage.mem = nullptr;
        const HRESULT hr = Wrap(manager, type, copy, out);
        if (FAILED(hr)) {
            copy->~T();
            ::operator delete(copy);
        } else {
            NoteCopy(copy, typeid(T));
            NoteHandle(*copy);
            made(static_cast<const T*>(copy));
        }
        return hr;
    }
};

// A value result of a list's member or of one of its positions' members: a
// position it hands out (begin(), end(), erase(), a step) is recorded with
// the list it walks (none: forgotten), so that an exposer of it is refused
// once that list no longer holds its slot (ElementUsable).
struct PositionResult {
    static constexpr bool kWraps = true;
    CopyResult copy;
    const void* list;
    bool Valid() const noexcept { return copy.Valid(); }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        return copy.Deliver(manager, std::forward<F>(call), [this](const auto* made) noexcept {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(made)>>;
            if constexpr (kListPosition<T>) NotePosition(made, list);
        });
    }
};

inline NoResult None() noexcept { return {}; }
template <class T>
ValueResult<T> Value(T* out) noexcept { return {out}; }
template <class T>
RawResult<T> Raw(T* out) noexcept { return {out}; }
template <class T>
WidenedResult<T> Widened(T* out) noexcept { return {out}; }
inline ObjectResult Object(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }
inline CopyResult Copy(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }

}  // namespace kvqt::members
