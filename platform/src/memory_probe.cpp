// Pointer checks that cannot fault: the kernel reads the bytes for us (a
// futex word, or process_vm_readv on our own process) and reports unreadable
// pages as an error, so no signal handler is ever involved.
#include <winbase.h>

#include "module_internal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <ctime>

using namespace winplat::module;

namespace {

enum class Probe { Allowed, Refused, Unavailable };

// Our own process id, asked of the kernel once (and again in a forked child):
// every check is one system call, not two.
std::atomic<pid_t> g_pid{0};

pid_t OwnPid()
{
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static const int forgetInChild = pthread_atfork(nullptr, nullptr, [] { g_pid.store(0); });
        (void)forgetInChild;
        pid = getpid();
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// Reads up to one page at `address` into `out`; how many bytes came back.
Probe ReadPage(uintptr_t address, size_t length, BYTE* out, size_t& got)
{
    iovec local{out, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    const ssize_t n = process_vm_readv(OwnPid(), &local, 1, &remote, 1, 0);
    if (n < 0) {
        got = 0;
        return errno == EFAULT ? Probe::Refused : Probe::Unavailable;
    }
    got = size_t(n);
    return got == length ? Probe::Allowed : Probe::Refused;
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

}  // namespace

// A process built with AddressSanitizer aborts on touching the bytes it has
// poisoned (freed blocks, the red zones around live ones): to a pointer check
// they are not there. Its runtime is present only in such a process.
extern "C" void* __asan_region_is_poisoned(void* beg, size_t size) __attribute__((weak));

namespace {

// How many bytes from `start` on the sanitizer lets us touch (all, without one).
size_t SanitizerAllows(uintptr_t start, size_t length)
{
    if (!__asan_region_is_poisoned || length == 0) return length;
    const void* first = __asan_region_is_poisoned(reinterpret_cast<void*>(start), length);
    return first ? size_t(reinterpret_cast<uintptr_t>(first) - start) : length;
}

// Read access to the page holding the aligned word `word`: a wait on it
// with no time to wait, which the kernel answers after reading the word
// (EFAULT where a load would fault) and which never sleeps. A far lighter
// call than a copy between processes. The word is compared with a value no
// lock or counter is expected to hold; should it hold it, the wait may take
// a wake-up meant for a real waiter for that moment, and passes it on.
Probe ProbeReadableWord(uintptr_t word)
{
    constexpr int kUnlikely = int(0xA5C3E1F7u);
    timespec none{0, 0};
    const long r = syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT | FUTEX_PRIVATE_FLAG, kUnlikely, &none,
                           nullptr, 0);
    if (r == 0) {
        syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
        return Probe::Allowed;
    }
    if (errno == EAGAIN || errno == ETIMEDOUT) return Probe::Allowed;
    return errno == EFAULT ? Probe::Refused : Probe::Unavailable;
}

// Up to this many pages are checked one call each; more in one batch.
constexpr size_t kWordProbedPages = 4;

// One byte of every page the range touches.
bool RangeReadable(uintptr_t start, size_t length)
{
    const size_t page = PageSize();
    const uintptr_t last = start + length - 1;
    if ((last / page) - (start / page) < kWordProbedPages) {
        bool whole = true;
        for (uintptr_t at = start & ~uintptr_t(3);;) {
            const Probe probe = ProbeReadableWord(at);
            if (probe == Probe::Refused) return false;
            if (probe == Probe::Unavailable) {
                whole = false;  // no such call here: copy, or ask the memory map
                break;
            }
            const uintptr_t next = (at | (page - 1)) + 1;
            if (next == 0 || next > last) break;
            at = next;
        }
        if (whole) return true;
    }
    constexpr size_t kBatch = 512;
    iovec remote[kBatch];
    BYTE sink[kBatch];
    uintptr_t at = start;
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
        const ssize_t got = process_vm_readv(OwnPid(), &local, 1, remote, n, 0);
        if (got < 0 && errno != EFAULT)  // no such call here: ask the memory map
            return MapAllows(start, length, [](const MappedRange& r) { return r.read; });
        if (got != ssize_t(n)) return false;
        if (at == 0) return true;
    }
}

// Write access to the page holding the aligned word `word`, proved by an
// atomic add of zero there (FUTEX_WAKE_OP): the kernel takes the fault a
// store would take, answers EFAULT where a store would fail, and the add
// leaves the contents as they are even while other threads write them. The
// comparison is one no waited-on word is expected to meet; should one meet
// it, its waiters see a spurious wake-up, which futex users tolerate.
Probe ProbeWritableWord(uintptr_t word)
{
    static int anchor;  // nobody waits on it
    constexpr int kNeverEqual = -1365;
    const int op = FUTEX_OP(FUTEX_OP_ADD, 0, FUTEX_OP_CMP_EQ, kNeverEqual & 0xfff);
    const long r = syscall(SYS_futex, &anchor, FUTEX_WAKE_OP | FUTEX_PRIVATE_FLAG, 0, nullptr,
                           reinterpret_cast<int*>(word), op);
    if (r >= 0) return Probe::Allowed;
    return errno == EFAULT ? Probe::Refused : Probe::Unavailable;
}

// Beyond this many pages one reading of the memory map is cheaper than a probe per page.
constexpr size_t kMostProbedPages = 256;

bool RangeWritable(uintptr_t start, size_t length)
{
    const size_t page = PageSize();
    const uintptr_t last = start + length - 1;
    if ((last / page) - (start / page) < kMostProbedPages) {
        for (uintptr_t at = start & ~uintptr_t(3);;) {
            const Probe probe = ProbeWritableWord(at);
            if (probe == Probe::Refused) return false;
            if (probe == Probe::Unavailable) break;  // no such call here: ask the memory map
            const uintptr_t next = (at | (page - 1)) + 1;
            if (next == 0 || next > last) return true;
            at = next;
        }
    }
    return MapAllows(start, length, [](const MappedRange& r) { return r.write; });
}

}  // namespace

namespace winplat::module {

bool StringReadable(const void* text, size_t width, UINT_PTR most)
{
    if (!text || (width != 1 && width != 2)) return false;
    const size_t page = PageSize();
    auto at = reinterpret_cast<uintptr_t>(text);
    UINT_PTR left = most;
    BYTE buf[4096];
    BYTE partial[2];
    size_t have = 0;  // bytes of a character begun on the previous page
    for (;;) {
        size_t want = std::min<size_t>(((at | (page - 1)) + 1) - at, sizeof buf);
        if (left < UINT_PTR(-1) / 2) want = std::min<size_t>(want, size_t(left) * width - have);
        size_t got = 0;
        const Probe probe = ReadPage(at, want, buf, got);
        if (probe == Probe::Unavailable) {
            if (!RangeReadable(at, want)) return false;
            std::memcpy(buf, reinterpret_cast<const void*>(at), want);
            got = want;
        } else if (probe == Probe::Refused) {
            return false;
        }
        const size_t allowed = SanitizerAllows(at, got);
        for (size_t i = 0; i < allowed; ++i) {
            partial[have++] = buf[i];
            if (have < width) continue;
            const bool nul = partial[0] == 0 && (width == 1 || partial[1] == 0);
            have = 0;
            if (nul || --left == 0) return true;
        }
        if (allowed < got) return false;
        at += got;
    }
}

}  // namespace winplat::module

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb)
{
    if (ucb == 0) return FALSE;
    const auto start = reinterpret_cast<uintptr_t>(lp);
    if (!lp || Overflows(start, ucb)) return TRUE;
    return RangeReadable(start, ucb) && SanitizerAllows(start, ucb) == ucb ? FALSE : TRUE;
}

BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb)
{
    if (ucb == 0) return FALSE;
    const auto start = reinterpret_cast<uintptr_t>(lp);
    if (!lp || Overflows(start, ucb)) return TRUE;
    return RangeWritable(start, ucb) && SanitizerAllows(start, ucb) == ucb ? FALSE : TRUE;
}

BOOL WINAPI IsBadCodePtr(FARPROC lpfn)
{
    return IsBadReadPtr(reinterpret_cast<const void*>(lpfn), 1);
}

BOOL WINAPI IsBadStringPtrW(LPCWSTR lpsz, UINT_PTR ucchMax)
{
    if (ucchMax == 0) return FALSE;
    if (!lpsz) return TRUE;
    return StringReadable(lpsz, sizeof(WCHAR), ucchMax) ? FALSE : TRUE;
}
