// Pointer checks that cannot fault: the kernel reads the bytes for us
// (process_vm_readv on our own process, or a futex operation on a word) and
// reports unreadable pages as an error, so no signal handler is ever involved.
// Bytes in the C library's main heap are known readable without asking it.
#include <winbase.h>

#include "module_internal.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>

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

// Where the program's break started (0 when the system does not say): the
// 47th field of /proc/self/stat, read once.
uintptr_t BreakStart()
{
    static const uintptr_t start = [] {
        const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return uintptr_t(0);
        char text[2048];
        ssize_t n;
        do
            n = read(fd, text, sizeof text - 1);
        while (n < 0 && errno == EINTR);
        close(fd);
        if (n <= 0) return uintptr_t(0);
        text[n] = 0;
        // The name in parentheses may hold anything: the fields from the
        // third on follow the last ')'.
        const char* at = nullptr;
        for (const char* c = text; *c; ++c)
            if (*c == ')') at = c + 1;
        if (!at) return uintptr_t(0);
        unsigned long long value = 0;
        for (int field = 3; field <= 47; ++field) {
            while (*at == ' ') ++at;
            if (!*at) return uintptr_t(0);
            value = 0;
            for (; *at && *at != ' '; ++at) value = *at >= '0' && *at <= '9' ? value * 10 + unsigned(*at - '0') : 0;
        }
        return uintptr_t(value);
    }();
    return start;
}

// Whether [start, start + length) lies in the C library's main heap: one
// range mapped readable from where the break started to where it is now,
// which the library keeps without asking the kernel. The break moves down
// only when the library trims freed blocks off the heap's top: memory found
// here may be gone by the time it is read only as memory a probe found
// readable may be (unmapped in between), while a block still in use never is.
bool InMainHeap(uintptr_t start, size_t length)
{
    const uintptr_t first = BreakStart();
    if (!first || start < first) return false;
    const void* now = sbrk(0);
    return now != reinterpret_cast<void*>(-1) && start + length <= reinterpret_cast<uintptr_t>(now);
}

// One byte of every page the range touches, copied by the kernel in one
// call: it finds each page in the page tables and reads it through its own
// mapping. A call that reads the word through ours instead (a futex wait) is
// far dearer on a page the kernel has not touched lately wherever the
// processor's translations of the kernel and of user space are kept apart
// (a paravirtualised guest took 10 to 300 us a page against 2 to 4 us).
bool RangeReadable(uintptr_t start, size_t length)
{
    if (InMainHeap(start, length)) return true;
    const size_t page = PageSize();
    const uintptr_t last = start + length - 1;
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
