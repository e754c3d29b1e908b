// Pointer checks that cannot fault: the kernel copies the bytes for us
// (process_vm_readv on our own process) and reports unreadable pages as an
// error, so no signal handler is ever involved.
#include <winbase.h>

#include "module_internal.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

using namespace winplat::module;

namespace {

enum class Probe { Readable, Unreadable, Unavailable };

// Reads up to one page at `address` into `out`; how many bytes came back.
Probe ReadPage(uintptr_t address, size_t length, BYTE* out, size_t& got)
{
    iovec local{out, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0) {
        got = 0;
        return errno == EFAULT ? Probe::Unreadable : Probe::Unavailable;
    }
    got = size_t(n);
    return got == length ? Probe::Readable : Probe::Unreadable;
}

// Does every page of [start, start + length) satisfy `ok` in the memory map?
template <class Pred>
bool MapAllows(uintptr_t start, size_t length, Pred ok)
{
    const uintptr_t last = start + length - 1;
    uintptr_t at = start;
    for (const auto& r : MappedRanges()) {
        if (r.end <= at) continue;
        if (r.start > at || !ok(r)) return false;
        if (last < r.end) return true;
        at = r.end;
    }
    return false;
}

bool Overflows(uintptr_t start, size_t length) { return start + (length - 1) < start; }

// One byte of every page the range touches.
bool RangeReadable(uintptr_t start, size_t length)
{
    const size_t page = PageSize();
    constexpr size_t kBatch = 512;
    iovec remote[kBatch];
    BYTE sink[kBatch];
    uintptr_t at = start;
    const uintptr_t last = start + length - 1;
    for (;;) {
        size_t n = 0;
        while (n < kBatch) {
            remote[n++] = {reinterpret_cast<void*>(at), 1};
            const uintptr_t next = (at | (page - 1)) + 1;
            if (next == 0 || next > last) {
                at = 0;
                break;
            }
            at = next;
        }
        iovec local{sink, n};
        const ssize_t got = process_vm_readv(getpid(), &local, 1, remote, n, 0);
        if (got < 0 && errno != EFAULT)  // no such call here: ask the memory map
            return MapAllows(start, length, [](const MappedRange& r) { return r.read; });
        if (got != ssize_t(n)) return false;
        if (at == 0) return true;
    }
}

}  // namespace

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb)
{
    if (ucb == 0) return FALSE;
    const auto start = reinterpret_cast<uintptr_t>(lp);
    if (!lp || Overflows(start, ucb)) return TRUE;
    return RangeReadable(start, ucb) ? FALSE : TRUE;
}

BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb)
{
    if (ucb == 0) return FALSE;
    const auto start = reinterpret_cast<uintptr_t>(lp);
    if (!lp || Overflows(start, ucb)) return TRUE;
    return MapAllows(start, ucb, [](const MappedRange& r) { return r.write; }) ? FALSE : TRUE;
}

BOOL WINAPI IsBadCodePtr(FARPROC lpfn)
{
    return IsBadReadPtr(reinterpret_cast<const void*>(lpfn), 1);
}

BOOL WINAPI IsBadStringPtrW(LPCWSTR lpsz, UINT_PTR ucchMax)
{
    if (ucchMax == 0) return FALSE;
    if (!lpsz) return TRUE;
    const size_t page = PageSize();
    auto at = reinterpret_cast<uintptr_t>(lpsz);
    UINT_PTR left = ucchMax;
    BYTE buf[4096];
    int pending = -1;  // a character's first byte from the previous page
    for (;;) {
        size_t want = std::min<size_t>(((at | (page - 1)) + 1) - at, sizeof buf);
        if (left < UINT_PTR(-1) / 2) want = std::min<size_t>(want, size_t(left) * 2 - (pending >= 0 ? 1 : 0));
        size_t got = 0;
        const Probe probe = ReadPage(at, want, buf, got);
        if (probe == Probe::Unavailable) {
            if (!RangeReadable(at, want)) return TRUE;
            std::memcpy(buf, reinterpret_cast<const void*>(at), want);
            got = want;
        } else if (probe == Probe::Unreadable) {
            return TRUE;
        }
        for (size_t i = 0; i < got; ++i) {
            if (pending < 0) {
                pending = buf[i];
                continue;
            }
            const bool nul = pending == 0 && buf[i] == 0;
            pending = -1;
            if (nul || --left == 0) return FALSE;
        }
        at += got;
    }
}
