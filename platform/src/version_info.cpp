// Operating-system version, system information and version resources.
#include <winbase.h>

#include "module_internal.h"

#include <cpuid.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace winplat::module;

namespace {

// These four numbers feed both the version calls and the version resource, so the two agree as
// long as neither gets literals of its own. The service pack is stated twice, in kServicePack and
// as 1.0 in FillExtended, and the pair must be changed together.
constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601, kRevision = 17514;
constexpr char16_t kServicePack[] = u"Service Pack 1";

// The caller sets dwOSVersionInfoSize beforehand, and it decides how many bytes are written. Only
// the two exact structure sizes pass, so an ANSI structure handed to the wide call is refused with
// nothing written.
template <class Info, class Char>
BOOL FillVersion(Info* info, DWORD plainSize, DWORD extendedSize, Char (&csd)[128])
{
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != plainSize && size != extendedSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Clearing also wipes the size field, hence the saved copy put back next, which FillExtended
    // tests afterwards. The zeroes also terminate csd, since the loop below copies the 14
    // characters without their NUL.
    std::memset(info, 0, size);
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    for (size_t i = 0; kServicePack[i]; ++i) csd[i] = Char(kServicePack[i]);
    return TRUE;
}

template <class Extended>
void FillExtended(Extended* info)
{
    // Callers cast before knowing which structure they hold. Until this test passes, only the
    // leading size field, common to both layouts, may be touched.
    if (info->dwOSVersionInfoSize != sizeof(Extended)) return;
    info->wServicePackMajor = 1;
    info->wServicePackMinor = 0;
    info->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    info->wProductType = VER_NT_WORKSTATION;
}

uintptr_t MinimumApplicationAddress()
{
    unsigned long value = 0;
    if (FILE* f = std::fopen("/proc/sys/vm/mmap_min_addr", "r")) {
        if (std::fscanf(f, "%lu", &value) != 1) value = 0;
        std::fclose(f);
    }
    // An unreadable or zero setting falls back to one page, so page zero is never reported as
    // usable. A setting of 65536 with 4096-byte pages gives 65536.
    return std::max<uintptr_t>(value, PageSize());
}

// ---------------------------------------------------------------- version block
// The VS_VERSIONINFO tree: each node is wLength, wValueLength, wType, a
// NUL-terminated key, padding to 4 bytes, the value, padding, the children.
std::vector<BYTE> BuildVersionBlock()
{
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    // High word major, low word minor: 6.1 becomes 0x00060001. The LS half packs build and
    // revision the same way, giving 0x1DB1446A.
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = (kMajor << 16) | kMinor;
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = (kBuild << 16) | kRevision;
    fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_DLL;

    static const char16_t key[] = u"VS_VERSION_INFO";
    // Six header bytes and the 32-byte key, NUL included, make 38, padded to 40 where the value
    // starts. The 52-byte fixed part then ends the block at 92.
    std::vector<BYTE> block(6 + sizeof key);
    block.resize((block.size() + 3) & ~size_t(3));
    std::memcpy(block.data() + 6, key, sizeof key);
    const size_t valueAt = block.size();
    block.resize(valueAt + sizeof fixed);
    std::memcpy(block.data() + valueAt, &fixed, sizeof fixed);
    // Written last because wLength needs the final size. Type 0 marks a binary value, so
    // wValueLength counts bytes.
    const WORD header[3] = {WORD(block.size()), WORD(sizeof fixed), 0};
    std::memcpy(block.data(), header, sizeof header);
    return block;
}

// Built once on first use and kept for the life of the process. The size query and the copy share
// it, so the size reported is the size copied.
const std::vector<BYTE>& VersionBlock()
{
    static const std::vector<BYTE> block = BuildVersionBlock();
    return block;
}

// Is `name` the file whose version block we have? Sets the error otherwise.
bool IsVersionedFile(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string path = ToUtf8(name);
    // The kernel32 name is accepted before its path is resolved, so no such file need exist on
    // disk.
    if (IsKernel32Name(path)) return true;
    const std::string real = RealPath(path);
    if (!real.empty() && real == SelfPath()) return true;
    SetLastError(real.empty() ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

struct Node {
    const BYTE* at;
    size_t length;      // wLength, within the parent
    size_t valueBytes;
    size_t valueUnits;  // wValueLength as stored (characters for text values)
    const BYTE* value;
    const BYTE* children;
    const char16_t* key;
    size_t keyLength;
};

// Decodes one node in place: the pointers in Node refer to the caller's bytes and live no longer
// than they do. Each length is checked against the node before it is used, and on false the node
// may be partly filled.
bool ReadNode(const BYTE* at, size_t available, Node& node)
{
    if (available < 6) return false;
    WORD header[3];
    std::memcpy(header, at, sizeof header);
    // The minimum of 6 also guarantees that VerQueryValueW moves forward when it steps over a
    // sibling.
    if (header[0] < 6 || header[0] > available) return false;
    node.at = at;
    node.length = header[0];
    node.valueUnits = header[1];
    // Text values are counted in 16-bit characters: a stored length of 5 with type 1 covers 10
    // bytes.
    node.valueBytes = header[2] == 1 ? size_t(header[1]) * 2 : header[1];
    size_t pos = 6;
    node.key = reinterpret_cast<const char16_t*>(at + pos);
    node.keyLength = 0;
    for (;; ++node.keyLength) {
        if (pos + 2 * node.keyLength + 2 > node.length) return false;
        char16_t c;
        std::memcpy(&c, at + pos + 2 * node.keyLength, 2);
        if (!c) break;
    }
    pos = Align4(pos + 2 * node.keyLength + 2);
    if (pos + node.valueBytes > node.length) return false;
    node.value = at + pos;
    // The padding after the value may lie outside wLength. A node of 46 bytes whose value ends at
    // 46 would align to 48, so the position is clamped to the end, meaning no children.
    node.children = at + std::min(node.length, Align4(pos + node.valueBytes));
    return true;
}

// Ignores case for ASCII letters only; other characters must match exactly. The key is read
// through memcpy because the block's alignment is unknown.
bool KeyEquals(const Node& node, std::u16string_view part)
{
    if (node.keyLength != part.size()) return false;
    for (size_t i = 0; i < part.size(); ++i) {
        char16_t a, b = part[i];
        std::memcpy(&a, node.key + i, 2);
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    if (!lpSystemInfo) return;
    SYSTEM_INFO info{};
    info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info.dwPageSize = DWORD(PageSize());
    info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(MinimumApplicationAddress());
    // The top of the 47-bit user address space, less its guard page.
    info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFFFFFFEFFF));
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1) count = 1;
    info.dwNumberOfProcessors = DWORD(count);
    // Shifting a 64-bit one by 64 is undefined, so 64 or more processors get a full mask. Four
    // processors give 0xF.
    info.dwActiveProcessorMask = count >= 64 ? ~DWORD_PTR(0) : ((DWORD_PTR(1) << count) - 1);
    info.dwProcessorType = PROCESSOR_AMD_X8664;
    // Mappings here are made page by page: no 64 KB granularity.
    info.dwAllocationGranularity = DWORD(PageSize());
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
        // The extended fields count only for certain base families. A signature of 0x000906EA
        // gives level 6 and revision 0x9E0A; 0x00A20F10 gives family 15 + 10 = 25 and revision
        // 0x2100.
        if (family == 0xF) family += (eax >> 20) & 0xFF;
        if (family == 0x6 || family >= 0xF) model |= ((eax >> 16) & 0xF) << 4;
        info.wProcessorLevel = WORD(family);
        info.wProcessorRevision = WORD((model << 8) | (eax & 0xF));
    }
    *lpSystemInfo = info;
}

void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    GetSystemInfo(lpSystemInfo);
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    auto* info = lpVersionInformation;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!FillVersion(info, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW), info->szCSDVersion)) return FALSE;
    FillExtended(reinterpret_cast<OSVERSIONINFOEXW*>(info));
    return TRUE;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    auto* info = lpVersionInformation;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!FillVersion(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA), info->szCSDVersion)) return FALSE;
    FillExtended(reinterpret_cast<OSVERSIONINFOEXA*>(info));
    return TRUE;
}

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle) *lpdwHandle = 0;
    if (!IsVersionedFile(lptstrFilename)) return 0;
    return DWORD(VersionBlock().size());
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    if (!lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsVersionedFile(lptstrFilename)) return FALSE;
    const auto& block = VersionBlock();
    if (dwLen < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

// Walks the tree one path part at a time, starting at the root. The result points into pBlock, so
// it must not be freed separately and lasts only as long as that block.
BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (!pBlock || !lpSubBlock || !lplpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* at = static_cast<const BYTE*>(pBlock);
    WORD total;
    // No block size is passed in, so the first word is taken as the limit; the caller's buffer
    // must really hold that many bytes.
    std::memcpy(&total, at, 2);
    Node node;
    if (!ReadNode(at, total, node)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    std::u16string_view path(lpSubBlock);
    while (!path.empty()) {
        // Leading and repeated backslashes are skipped, so both "" and "\" select the root and its
        // fixed information.
        if (path.front() == u'\\') {
            path.remove_prefix(1);
            continue;
        }
        const size_t cut = std::min(path.find(u'\\'), path.size());
        const std::u16string_view part = path.substr(0, cut);
        path.remove_prefix(cut);
        const BYTE* child = node.children;
        const BYTE* end = node.at + node.length;
        bool found = false;
        while (child + 6 <= end) {
            Node next;
            // A malformed child ends the search at this level, as its length cannot be used to
            // find the next one.
            if (!ReadNode(child, size_t(end - child), next)) break;
            if (KeyEquals(next, part)) {
                node = next;
                found = true;
                break;
            }
            child += Align4(next.length);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    // A node that exists only to hold children has nothing to return and is reported like a
    // missing one.
    if (node.valueBytes == 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *lplpBuffer = const_cast<BYTE*>(node.value);
    // Characters for text values, bytes for binary ones: the root of our own block gives 52.
    if (puLen) *puLen = UINT(node.valueUnits);
    return TRUE;
}
