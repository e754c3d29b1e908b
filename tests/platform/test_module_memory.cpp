// Pointer checks and VirtualQuery over the process's memory map.
#include "test_module_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

const size_t kPage = size_t(sysconf(_SC_PAGESIZE));

// Three pages: readable+writable, read-only, and an unmapped hole after them.
class Pages {
public:
    Pages()
    {
        base_ = static_cast<BYTE*>(mmap(nullptr, 4 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::memset(base_, 'x', 2 * kPage);
        mprotect(base_ + kPage, kPage, PROT_READ);
        mprotect(base_ + 2 * kPage, kPage, PROT_NONE);
        munmap(base_ + 3 * kPage, kPage);
    }
    ~Pages() { munmap(base_, 3 * kPage); }
    BYTE* writable() const { return base_; }
    BYTE* readOnly() const { return base_ + kPage; }
    BYTE* noAccess() const { return base_ + 2 * kPage; }
    BYTE* unmapped() const { return base_ + 3 * kPage; }

private:
    BYTE* base_;
};

int g_data = 1;
void CodeHere() {}

TEST(ModuleMemory, ReadAndWriteChecksNeverTouchTheMemory)
{
    // A file mapped for reading only; mapped first, so that it cannot fill the hole after the pages.
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    void* file = mmap(nullptr, kPage, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(file, MAP_FAILED);
    close(fd);
    Pages pages;
    int local = 0;
    std::unique_ptr<int[]> heap(new int[16]);
    struct Case {
        const void* p;
        size_t bytes;
        BOOL badRead, badWrite;
    } cases[] = {
        {&local, sizeof local, FALSE, FALSE},
        {heap.get(), 16 * sizeof(int), FALSE, FALSE},
        {&g_data, sizeof g_data, FALSE, FALSE},
        {"literal", 8, FALSE, TRUE},
        {pages.writable(), 2 * kPage, FALSE, TRUE},   // runs into the read-only page
        {pages.writable(), kPage, FALSE, FALSE},
        {pages.readOnly(), kPage, FALSE, TRUE},
        {pages.readOnly() + kPage - 1, 2, TRUE, TRUE},  // last readable byte and one beyond
        {pages.writable() + kPage - 1, 1, FALSE, FALSE},  // last writable byte, unaligned
        {pages.writable() + kPage - 1, 2, FALSE, TRUE},   // and the read-only byte after it
        {pages.readOnly() + 3, 1, FALSE, TRUE},
        {file, kPage, FALSE, TRUE},
        {pages.noAccess() + kPage - 2, 4, TRUE, TRUE},  // into the freed page
        {pages.noAccess(), 1, TRUE, TRUE},
        {pages.unmapped(), 1, TRUE, TRUE},              // a freed mapping
        {nullptr, 1, TRUE, TRUE},
        {nullptr, 0, FALSE, FALSE},                     // nothing to check
        {reinterpret_cast<void*>(~uintptr_t(0) - 2), 8, TRUE, TRUE},  // wraps around
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBadReadPtr(c.p, c.bytes), c.badRead) << c.p << " +" << c.bytes;
        EXPECT_EQ(IsBadWritePtr(const_cast<void*>(c.p), c.bytes), c.badWrite) << c.p << " +" << c.bytes;
    }
    munmap(file, kPage);
    for (size_t i = 0; i < 2 * kPage; ++i)
        ASSERT_EQ(pages.writable()[i], 'x') << "the checks leave the bytes as they were, at " << i;
    // A large range is checked page by page, not byte by byte; a very large one by the memory map.
    std::vector<BYTE> big(300 * kPage);
    EXPECT_FALSE(IsBadReadPtr(big.data(), big.size()));
    EXPECT_FALSE(IsBadWritePtr(big.data(), 64 * kPage));
    EXPECT_FALSE(IsBadWritePtr(big.data(), big.size()));

    EXPECT_FALSE(IsBadCodePtr(reinterpret_cast<FARPROC>(&CodeHere)));
    EXPECT_TRUE(IsBadCodePtr(reinterpret_cast<FARPROC>(pages.unmapped())));
    EXPECT_TRUE(IsBadCodePtr(nullptr));
}

// The read check judges a word readable whatever it holds (a value a check
// through a futex wait would compare with too), and a waiter on that word
// loses no wake-up while checks run.
TEST(ModuleMemory, ReadCheckJudgesAnyWordAndLosesNoWakeUp)
{
    constexpr uint32_t kCompared = 0xA5C3E1F7u;
    alignas(8) std::atomic<uint32_t> words[] = {{0}, {1}, {2}, {0xFFFFFFFFu}, {kCompared}};
    for (auto& w : words) {
        const uint32_t before = w.load();
        EXPECT_FALSE(IsBadReadPtr(&w, sizeof w)) << std::hex << before;
        EXPECT_FALSE(IsBadReadPtr(reinterpret_cast<BYTE*>(&w) + 1, 2)) << "unaligned, " << std::hex << before;
        EXPECT_EQ(before, w.load());
    }

    std::atomic<uint32_t>& word = words[4];
    std::atomic<bool> woken{false}, stop{false};
    std::thread waiter([&] {
        while (!woken) syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, kCompared, nullptr, nullptr, 0);
    });
    std::thread checker([&] {
        while (!stop) EXPECT_FALSE(IsBadReadPtr(&word, sizeof word));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    woken = true;
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    waiter.join();  // hangs (and the suite's time-out fails it) if the check kept the wake-up
    stop = true;
    checker.join();
}

// Memory in the C library's main heap is judged without the kernel: readable
// up to the break as it is now, and what the break gave back is not.
TEST(ModuleMemory, ReadCheckFollowsTheBreak)
{
    // Nothing on the way allocates, so that only this test moves the break.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + kPage - 1) & ~uintptr_t(kPage - 1);
    const intptr_t grown = intptr_t(start - before + 2 * kPage);
    if (sbrk(grown) == reinterpret_cast<void*>(-1)) GTEST_SKIP() << "the break cannot move here";
    auto* given = reinterpret_cast<BYTE*>(start);
    given[0] = given[kPage] = 1;
    const BOOL whole = IsBadReadPtr(given, 2 * kPage);
    const BOOL last = IsBadReadPtr(given + 2 * kPage - 8, 8);
    sbrk(-grown);
    const BOOL givenBack = IsBadReadPtr(given + kPage, 8);
    const BOOL straddling = IsBadReadPtr(given - 8, 16);
    EXPECT_FALSE(whole);
    EXPECT_FALSE(last);
    EXPECT_TRUE(givenBack) << "pages the break gave back are unmapped";
    EXPECT_TRUE(straddling);
}

TEST(ModuleMemory, WriteCheckLosesNoConcurrentStore)
{
    std::atomic<int> counter{0};
    std::atomic<bool> done{false};
    constexpr int kStores = 200000;
    std::thread writer([&] {
        for (int i = 0; i < kStores; ++i) counter.fetch_add(1, std::memory_order_relaxed);
        done = true;
    });
    int checks = 0;
    while (!done || checks == 0) {
        EXPECT_FALSE(IsBadWritePtr(&counter, sizeof counter));
        ++checks;
    }
    writer.join();
    EXPECT_EQ(counter.load(), kStores) << "over " << checks << " checks";
}

TEST(ModuleMemory, StringCheckStopsAtTheTerminatorOrTheLimit)
{
    Pages pages;
    // Characters up to the very end of the read-only page; unmapped memory follows the PROT_NONE page.
    const size_t chars = kPage / sizeof(WCHAR);
    mprotect(pages.readOnly(), kPage, PROT_READ | PROT_WRITE);
    auto* text = reinterpret_cast<WCHAR*>(pages.readOnly());
    for (size_t i = 0; i < chars; ++i) text[i] = u'a';
    mprotect(pages.readOnly(), kPage, PROT_READ);

    EXPECT_TRUE(IsBadStringPtrW(text, UINT_PTR(-1))) << "no terminator before the inaccessible page";
    EXPECT_FALSE(IsBadStringPtrW(text, chars)) << "the limit ends the check";
    EXPECT_TRUE(IsBadStringPtrW(text, chars + 1));
    EXPECT_FALSE(IsBadStringPtrW(text + chars - 1, 1));

    // A terminator on the last character of the page is enough.
    mprotect(pages.readOnly(), kPage, PROT_READ | PROT_WRITE);
    text[chars - 1] = 0;
    EXPECT_FALSE(IsBadStringPtrW(text, UINT_PTR(-1)));
    // At an odd address the terminator itself straddles the two pages.
    auto* odd = reinterpret_cast<WCHAR*>(pages.writable() + kPage - 3);
    std::memcpy(pages.writable() + kPage - 3, "bb", 3);
    pages.readOnly()[0] = 0;
    EXPECT_FALSE(IsBadStringPtrW(odd, UINT_PTR(-1)));
    pages.readOnly()[0] = 'c';
    mprotect(pages.readOnly(), kPage, PROT_NONE);
    EXPECT_TRUE(IsBadStringPtrW(odd, UINT_PTR(-1)));
    EXPECT_FALSE(IsBadStringPtrW(odd, 1));

    EXPECT_FALSE(IsBadStringPtrW(u"short", 100));
    EXPECT_TRUE(IsBadStringPtrW(nullptr, 1));
    EXPECT_FALSE(IsBadStringPtrW(nullptr, 0));
}

// In a process built with AddressSanitizer a heap block ends where the
// sanitizer's red zone begins: reading on aborts the process.
TEST(ModuleMemory, SanitizerPoisonedBytesAreNotAccessible)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    constexpr size_t kChars = 16;
    auto* block = static_cast<WCHAR*>(std::malloc(kChars * sizeof(WCHAR)));
    for (size_t i = 0; i < kChars; ++i) block[i] = u'a';
    EXPECT_FALSE(IsBadReadPtr(block, kChars * sizeof(WCHAR)));
    EXPECT_FALSE(IsBadWritePtr(block, kChars * sizeof(WCHAR)));
    EXPECT_TRUE(IsBadReadPtr(block, kChars * sizeof(WCHAR) + 1));
    EXPECT_TRUE(IsBadWritePtr(block, kChars * sizeof(WCHAR) + 1));
    EXPECT_FALSE(IsBadStringPtrW(block, kChars));
    EXPECT_TRUE(IsBadStringPtrW(block, UINT_PTR(-1))) << "no terminator inside the block";
    block[kChars - 1] = 0;
    EXPECT_FALSE(IsBadStringPtrW(block, UINT_PTR(-1)));
    std::free(block);
    EXPECT_TRUE(IsBadReadPtr(block, 1)) << "a freed block";
#endif
}

MEMORY_BASIC_INFORMATION Query(const void* p)
{
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
    return info;
}

TEST(ModuleMemory, VirtualQueryDescribesRegions)
{
    Pages pages;
    MEMORY_BASIC_INFORMATION info = Query(pages.writable() + 10);
    EXPECT_EQ(info.BaseAddress, pages.writable());
    EXPECT_EQ(info.RegionSize, kPage) << "the read-only page is another region";
    EXPECT_EQ(info.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(info.Protect, DWORD(PAGE_READWRITE));
    EXPECT_EQ(info.Type, DWORD(MEM_PRIVATE));

    info = Query(pages.readOnly());
    EXPECT_EQ(info.Protect, DWORD(PAGE_READONLY));
    EXPECT_EQ(info.RegionSize, kPage);

    info = Query(pages.noAccess());
    EXPECT_EQ(info.State, DWORD(MEM_RESERVE));

    info = Query(pages.unmapped());
    EXPECT_EQ(info.State, DWORD(MEM_FREE));
    EXPECT_EQ(info.BaseAddress, pages.unmapped());
    EXPECT_EQ(info.AllocationBase, nullptr);
    EXPECT_GE(info.RegionSize, kPage);

    void* shared = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    info = Query(static_cast<BYTE*>(shared) + kPage);
    EXPECT_EQ(info.Type, DWORD(MEM_MAPPED));
    EXPECT_EQ(info.AllocationBase, shared);
    munmap(shared, 2 * kPage);

    SetLastError(0);
    EXPECT_EQ(VirtualQuery(&info, &info, sizeof info - 1), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_LENGTH));
    EXPECT_EQ(VirtualQuery(reinterpret_cast<void*>(~uintptr_t(0) - 4096), &info, sizeof info), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The end of a loaded module's image, from its own program headers.
uintptr_t ImageEnd(HMODULE module)
{
    std::pair<uintptr_t, uintptr_t> found{reinterpret_cast<uintptr_t>(module), 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<std::pair<uintptr_t, uintptr_t>*>(data);
            uintptr_t lo = UINTPTR_MAX, hi = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    lo = std::min<uintptr_t>(lo, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    hi = std::max<uintptr_t>(hi, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr + info->dlpi_phdr[i].p_memsz);
                }
            if ((lo & ~(kPage - 1)) == f->first) f->second = (hi + kPage - 1) & ~(kPage - 1);
            return 0;
        },
        &found);
    return found.second;
}

// The end of the line of /proc/self/maps that holds `address` (0 for none).
uintptr_t MappingEnd(const void* address)
{
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) == 2 && a >= start && a < end) return uintptr_t(end);
    }
    return 0;
}

// The .bss fixture loaded so that the page after its image is free, and a
// private read-write page mapped there. A new mapping goes to the top of the
// highest free gap it fits in: the image lands in a hole of its own size left
// under two reserved pages of ours. A gap of exactly its size higher up would
// take it first; such a gap is filled and the load tried again.
class ImageWithPageAfter {
public:
    ImageWithPageAfter()
    {
        HMODULE probe = LoadLibraryA(WINPLAT_BSS_FIXTURE_MODULE);
        if (!probe) return;
        size_ = ImageEnd(probe) - reinterpret_cast<uintptr_t>(probe);
        FreeLibrary(probe);
        for (int attempt = 0; attempt < 16 && !page_; ++attempt) {
            auto* hole = static_cast<BYTE*>(
                mmap(nullptr, size_ + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
            munmap(hole, size_);
            BYTE* slot = hole + size_;
            guard_ = slot + kPage;
            module_ = LoadLibraryA(WINPLAT_BSS_FIXTURE_MODULE);
            const bool tookHole = reinterpret_cast<BYTE*>(ImageEnd(module_)) == slot;
            if (tookHole) {
                munmap(slot, kPage);
                if (mmap(slot, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) ==
                    slot) {
                    page_ = slot;
                    break;
                }
            }
            FreeLibrary(module_);
            munmap(slot, 2 * kPage);
            if (!tookHole)
                fillers_.push_back(
                    mmap(module_, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0));
            module_ = nullptr;
        }
    }
    ~ImageWithPageAfter()
    {
        if (page_) {
            munmap(page_, kPage);
            munmap(guard_, kPage);
            FreeLibrary(module_);
        }
        for (void* filler : fillers_)
            if (filler != MAP_FAILED) munmap(filler, size_);
    }
    HMODULE module() const { return module_; }
    BYTE* page() const { return page_; }    // right after the image
    BYTE* guard() const { return guard_; }  // inaccessible, right after the page

private:
    size_t size_ = 0;
    HMODULE module_ = nullptr;
    BYTE* page_ = nullptr;
    BYTE* guard_ = nullptr;
    std::vector<void*> fillers_;
};

// The kernel merges an anonymous page made right after a module's .bss into
// the module's last mapping; each page is still judged by what it is.
TEST(ModuleMemory, PrivatePageAfterAnImageIsNotPartOfIt)
{
    ImageWithPageAfter image;
    ASSERT_NE(image.page(), nullptr) << "no free page after the fixture's image";
    HMODULE module = image.module();
    const auto* lastZero = reinterpret_cast<char* (*)()>(GetProcAddress(module, "FixtureLastZero"))();
    ASSERT_GT(MappingEnd(lastZero), reinterpret_cast<uintptr_t>(image.page())) << "the kernel merged the two";

    MEMORY_BASIC_INFORMATION info = Query(lastZero);
    EXPECT_EQ(info.Type, DWORD(MEM_IMAGE));
    EXPECT_EQ(info.AllocationBase, static_cast<void*>(module));
    EXPECT_EQ(info.Protect, DWORD(PAGE_READWRITE));
    EXPECT_EQ(static_cast<BYTE*>(info.BaseAddress) + info.RegionSize, image.page()) << "the region ends with the image";

    info = Query(image.page() + 10);
    EXPECT_EQ(info.Type, DWORD(MEM_PRIVATE));
    EXPECT_EQ(info.BaseAddress, image.page());
    EXPECT_EQ(info.AllocationBase, image.page());
    EXPECT_EQ(info.AllocationProtect, DWORD(PAGE_READWRITE));
    EXPECT_EQ(info.RegionSize, kPage);
    EXPECT_EQ(info.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(info.Protect, DWORD(PAGE_READWRITE));

    info = Query(image.guard());
    EXPECT_EQ(info.State, DWORD(MEM_RESERVE));
    EXPECT_EQ(info.Type, DWORD(MEM_PRIVATE));
}

// The own-module path of the process utilities: the allocation base of an
// address in a module's code is the module handle.
TEST(ModuleMemory, ImageRegionsLeadToTheirModule)
{
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    for (const char* symbol : {"FixtureInstance", "FixtureData"}) {
        const void* address = reinterpret_cast<const void*>(GetProcAddress(module, symbol));
        if (std::string(symbol) == "FixtureData") address = reinterpret_cast<const void* (*)()>(address)();
        const MEMORY_BASIC_INFORMATION info = Query(address);
        EXPECT_EQ(info.Type, DWORD(MEM_IMAGE)) << symbol;
        EXPECT_EQ(info.AllocationBase, static_cast<void*>(module)) << symbol;
        EXPECT_EQ(info.State, DWORD(MEM_COMMIT));
        if (std::string(symbol) == "FixtureInstance") {
            EXPECT_EQ(info.Protect, DWORD(PAGE_EXECUTE_READ));
        }
        char name[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), name, MAX_PATH), 0u);
        EXPECT_EQ(std::string(name).substr(std::string(name).rfind('/') + 1), fixture::BaseName());
    }
    // The program's own code.
    const MEMORY_BASIC_INFORMATION info = Query(reinterpret_cast<const void*>(&CodeHere));
    EXPECT_EQ(info.Type, DWORD(MEM_IMAGE));
    EXPECT_EQ(info.AllocationBase, static_cast<void*>(GetModuleHandleW(nullptr)));
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
