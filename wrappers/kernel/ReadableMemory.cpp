#include "ReadableMemory.h"

#include <memoryapi.h>

#include <cstdint>

namespace kvqt::members {

namespace {

// The arguments the running member's guards ask about.
thread_local const winplat_InvokeFrame* t_arguments = nullptr;

}  // namespace

namespace detail {

ArgumentScope::ArgumentScope(const winplat_InvokeFrame* frame) noexcept : m_saved(t_arguments)
{
    t_arguments = frame;
}

ArgumentScope::~ArgumentScope() { t_arguments = m_saved; }

}  // namespace detail

namespace {

// Reads memory the probes vouched for, which may lie outside any object.
__attribute__((no_sanitize("address"))) bool IsZero(const char* element, size_t width) noexcept
{
    for (size_t i = 0; i < width; ++i)
        if (element[i]) return false;
    return true;
}

// A zero element among the whole elements of bytes from p.
bool HasZero(const char* p, size_t bytes, size_t width) noexcept
{
    for (size_t at = 0; at + width <= bytes; at += width)
        if (IsZero(p + at, width)) return true;
    return false;
}

// How many of the chunk's bytes from next on can be read: all of them, or
// (where a sanitizer poisons the end of a heap block) the longest readable
// prefix, found by halving.
size_t ReadablePrefix(const char* next, size_t chunk) noexcept
{
    if (!IsBadReadPtr(next, chunk)) return chunk;
    size_t readable = 0, unreadable = chunk;
    while (unreadable - readable > 1) {
        const size_t mid = readable + (unreadable - readable) / 2;
        (IsBadReadPtr(next, mid) ? unreadable : readable) = mid;
    }
    return readable;
}

}  // namespace

__attribute__((no_sanitize("address"))) bool AddressReadable(const void* address, size_t width, qint64 count) noexcept
{
    const char* p = static_cast<const char*>(address);
    if (!p || width == 0) return false;
    if (count >= 0) return count == 0 || !IsBadReadPtr(p, UINT_PTR(count) * width);
    constexpr size_t kPage = 4096, kMostBytes = size_t(1) << 30;
    size_t readable = 0;  // bytes from p known to be readable
    bool ended = false;   // the byte after those is not
    for (size_t at = 0; at < kMostBytes; at += width) {
        while (readable < at + width) {
            if (ended) return false;
            const char* next = p + readable;
            const size_t chunk = kPage - (reinterpret_cast<uintptr_t>(next) & (kPage - 1));
            const size_t got = ReadablePrefix(next, chunk);
            readable += got;
            ended = got < chunk;
        }
        if (IsZero(p + at, width)) return true;
    }
    return false;
}

bool ArgumentReadable(const void* p, size_t width, qint64 count) noexcept
{
    const winplat_InvokeFrame* f = t_arguments;
    if (!f || !p || width == 0) return true;
    const char* q = static_cast<const char*>(p);
    for (unsigned i = 0; i < f->count; ++i) {
        const winplat_ArgExtent& e = f->extents[i];
        const char* first = static_cast<const char*>(e.p);
        if (e.flags & WINPLAT_EXTENT_RAW) {
            if (q == first) return AddressReadable(q, width, count);
            continue;
        }
        if (q < first || q > first + e.bytes) continue;
        const size_t left = size_t(first + e.bytes - q);
        const bool terminated = (e.flags & WINPLAT_EXTENT_TERMINATED) != 0;
        if (count < 0) return terminated || HasZero(q, left, width);
        // The terminator is there to read too.
        return quint64(count) <= (left + (terminated ? width : 0)) / width;
    }
    return true;  // not one of the call's arguments: the member's own pointer
}

}  // namespace kvqt::members
