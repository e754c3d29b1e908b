// VirtualQuery over the process's memory map.
#include <winbase.h>

#include "module_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace winplat::module {

// Answers which memory region an address belongs to, in Windows terms, from the text of
// /proc/self/maps. MappedRanges parses that text into ranges in the kernel's ascending order,
// which the searches here rely on. VirtualQuery finds the range holding the page, has CutAtImages
// split the ranges at module bounds, and has Describe classify the piece. It then extends the
// region over following pieces for as long as SameRegion holds. Nothing is cached, so each query
// reads the map afresh.
std::vector<MappedRange> MappedRanges()
{
    std::vector<MappedRange> ranges;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ranges;
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(fd);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        MappedRange r;
        char perms[8] = {}, device[32] = {};
        unsigned long long start, end, offset, inode;
        int consumed = 0;
        // The six fields are required and %n is not counted among them. It records where the path
        // starts, so a path with spaces is kept whole; on a line without a path it equals the line
        // length and the path stays empty.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %31s %llu %n", &start, &end, perms, &offset, device, &inode,
                        &consumed) < 6)
            continue;
        r.start = uintptr_t(start);
        r.end = uintptr_t(end);
        r.read = perms[0] == 'r';
        r.write = perms[1] == 'w';
        r.execute = perms[2] == 'x';
        r.shared = perms[3] == 's';
        r.offset = offset;
        r.inode = inode;
        r.device = device;
        if (consumed > 0 && size_t(consumed) < line.size()) r.path = line.substr(size_t(consumed));
        ranges.push_back(std::move(r));
    }
    return ranges;
}

}  // namespace winplat::module

using namespace winplat::module;

namespace {

constexpr uintptr_t kHighestAddress = 0x7FFFFFFFEFFF;

DWORD ProtectionOf(const MappedRange& r)
{
    // Windows has no write-only protection, so a writable range is reported as readable too,
    // whatever its read bit says.
    if (r.execute) return r.write ? PAGE_EXECUTE_READWRITE : r.read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    if (r.write) return PAGE_READWRITE;
    return r.read ? PAGE_READONLY : PAGE_NOACCESS;
}

// Names in brackets, such as [heap] and [stack], are the kernel's labels and not files.
bool IsAnonymous(const MappedRange& r) { return r.inode == 0 && (r.path.empty() || r.path[0] == '['); }

struct Region {
    uintptr_t allocationBase;
    DWORD allocationProtect;
    DWORD state;
    DWORD protect;
    DWORD type;
};

// The mappings cut at the bounds of every loaded object's image, as its
// program headers give them: the kernel merges an anonymous mapping made right
// after a module's .bss into the module's last mapping, and a page is judged
// by what it is, not by the mapping it was merged into.
std::vector<MappedRange> CutAtImages(std::vector<MappedRange> ranges, const std::vector<LoadedObject>& objects)
{
    std::vector<uintptr_t> bounds;
    for (const auto& object : objects) {
        bounds.push_back(object.base);
        bounds.push_back(object.end);
    }
    // The binary search below needs the bounds in order, whatever order the objects come in.
    std::sort(bounds.begin(), bounds.end());
    std::vector<MappedRange> pieces;
    pieces.reserve(ranges.size() + 8);
    for (auto& r : ranges) {
        // Finds the first bound strictly above the start, so a bound equal to the start makes no
        // empty piece. A range 0x1000-0x5000 with a bound at 0x3000 becomes 0x1000-0x3000 and
        // 0x3000-0x5000.
        auto cut = std::upper_bound(bounds.begin(), bounds.end(), r.start);
        for (; cut != bounds.end() && *cut < r.end; ++cut) {
            MappedRange head = r;
            head.end = *cut;
            r.start = *cut;
            // Keeps the file offset in step with the new start, since Describe compares offsets to
            // tell whether neighbouring pieces belong together.
            if (r.inode != 0) r.offset += head.end - head.start;
            pieces.push_back(std::move(head));
        }
        pieces.push_back(std::move(r));
    }
    return pieces;
}

// What VirtualQuery reports for mapping i, which lies wholly inside or wholly
// outside each image.
Region Describe(const std::vector<MappedRange>& ranges, size_t i, const std::vector<LoadedObject>& objects)
{
    const MappedRange& r = ranges[i];
    Region region{};
    for (const auto& object : objects)
        if (r.start >= object.base && r.start < object.end) {
            // Every piece of a module reports the module's base, however its own protection
            // differs.
            region.allocationBase = object.base;
            region.allocationProtect = PAGE_EXECUTE_WRITECOPY;
            region.state = MEM_COMMIT;
            region.protect = ProtectionOf(r);
            region.type = MEM_IMAGE;
            return region;
        }
    // Inaccessible anonymous memory is address space held back, as reserved.
    const bool reserved = IsAnonymous(r) && !r.shared && !r.read && !r.write && !r.execute;
    region.state = reserved ? MEM_RESERVE : MEM_COMMIT;
    region.protect = reserved ? 0 : ProtectionOf(r);
    region.type = IsAnonymous(r) && !r.shared ? MEM_PRIVATE : MEM_MAPPED;
    // A mapped view split by later protection changes is still one allocation.
    size_t first = i;
    // Steps back while the neighbour touches this piece, has the same file and continues its
    // offset. Pieces at 0x10000 with offset 0x1000 and at 0x12000 with offset 0x3000 share the
    // base 0x10000; two views of the same file part placed side by side do not.
    if (region.type == MEM_MAPPED)
        while (first > 0 && ranges[first - 1].end == ranges[first].start && ranges[first - 1].inode == r.inode &&
               ranges[first - 1].device == r.device && ranges[first - 1].path == r.path &&
               ranges[first - 1].offset + (ranges[first].start - ranges[first - 1].start) == ranges[first].offset)
            --first;
    region.allocationBase = ranges[first].start;
    region.allocationProtect = reserved ? PAGE_NOACCESS : ProtectionOf(ranges[first]);
    return region;
}

bool SameRegion(const Region& a, const Region& b)
{
    // allocationProtect needs no comparison: Describe derives it from the same piece or module as
    // the base. Neighbouring private mappings are not joined, as each is its own base.
    return a.allocationBase == b.allocationBase && a.state == b.state && a.protect == b.protect && a.type == b.type;
}

}  // namespace

SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength)
{
    if (!lpBuffer || dwLength < sizeof(MEMORY_BASIC_INFORMATION)) {
        SetLastError(ERROR_BAD_LENGTH);
        return 0;
    }
    const auto address = reinterpret_cast<uintptr_t>(lpAddress);
    if (address > kHighestAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Rounds down to the page: 0x12345 becomes 0x12000 with 4096-byte pages. The region size is
    // counted from here, not from the start of the region.
    const uintptr_t page = address & ~(PageSize() - 1);
    auto ranges = MappedRanges();
    MEMORY_BASIC_INFORMATION info{};
    info.BaseAddress = reinterpret_cast<PVOID>(page);
    size_t i = 0;
    while (i < ranges.size() && ranges[i].end <= page) ++i;
    if (i == ranges.size() || ranges[i].start > page) {
        // A free region ends at the next mapping, or just past the highest address when none
        // follows. A page at 0x20000 with the next mapping at 0x50000 gives a size of 0x30000.
        const uintptr_t next = i < ranges.size() ? ranges[i].start : kHighestAddress + 1;
        info.RegionSize = next - page;
        info.State = MEM_FREE;
        info.Protect = PAGE_NOACCESS;
    } else {
        const auto objects = LoadedObjects();
        ranges = CutAtImages(std::move(ranges), objects);
        // Cutting shifts the indexes, so the search starts again. It needs no end check, because
        // the pieces cover the same addresses and the page was found among them.
        i = 0;
        while (ranges[i].end <= page) ++i;
        const Region region = Describe(ranges, i, objects);
        uintptr_t end = ranges[i].end;
        // Stops at the first gap or the first piece that differs in base, state, protection or
        // type.
        for (size_t k = i + 1; k < ranges.size() && ranges[k].start == end; ++k) {
            if (!SameRegion(Describe(ranges, k, objects), region)) break;
            end = ranges[k].end;
        }
        info.AllocationBase = reinterpret_cast<PVOID>(region.allocationBase);
        info.AllocationProtect = region.allocationProtect;
        info.RegionSize = end - page;
        info.State = region.state;
        info.Protect = region.protect;
        info.Type = region.type;
    }
    std::memcpy(lpBuffer, &info, sizeof info);
    return sizeof info;
}
