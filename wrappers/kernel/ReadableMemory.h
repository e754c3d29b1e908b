// How far memory behind a pointer argument is known to be readable: by the
// extents the dispatch layer records for the running call, by the memory
// probes for a raw address, by the record of heap copies for an exposer's
// instance.
#pragma once

#include <QtCore/QtGlobal>

#include <cstddef>
#include <type_traits>

#include <winplat/extents.h>

#include "HeapCopies.h"

namespace kvqt::members {

// Whether count elements of width bytes lie from p on (count < 0: up to and
// with a zero element), by what the dispatch layer passed to the member
// running on this thread (a text, a BSTR with its terminator, its own value
// slot, the caller's by-reference variable; a raw address as far as the
// memory probes show it readable). A pointer of a direct C++ caller, or one
// that is none of the call's arguments, is trusted, as the interface's
// contract asks of such callers.
bool ArgumentReadable(const void* p, size_t width, qint64 count) noexcept;
// Whether count elements of width bytes (count < 0: up to and with a zero
// element) read at an address a script gave, as the memory probes show it.
bool AddressReadable(const void* address, size_t width, qint64 count) noexcept;

// Whether count elements (count < 0: up to and with a zero element) are known
// to lie from p on; null only with none.
template <class T>
bool Readable(const T* p, qint64 count) noexcept
{
    if (!p) return count <= 0;
    if constexpr (std::is_class_v<T>)
        return count <= ElementsFrom(p);  // an exposer's instance
    else
        return ArgumentReadable(p, sizeof(T), count);
}

namespace detail {

// Makes a call's arguments those that the guards of the running member ask about.
class ArgumentScope
{
public:
    explicit ArgumentScope(const winplat_InvokeFrame* frame) noexcept;
    ~ArgumentScope();
    ArgumentScope(const ArgumentScope&) = delete;
    ArgumentScope& operator=(const ArgumentScope&) = delete;

private:
    const winplat_InvokeFrame* m_saved;
};

// The scope of a member with arguments; one without has none for its guards
// to ask about (a pointer that is none of the call's arguments is trusted
// all the same), and spends no thread-local step on it.
template <bool HasArguments>
struct ArgumentScopeOf : ArgumentScope {
    using ArgumentScope::ArgumentScope;
};
template <>
struct ArgumentScopeOf<false> {
    explicit ArgumentScopeOf(const winplat_InvokeFrame*) noexcept {}
};

}  // namespace detail

}  // namespace kvqt::members
