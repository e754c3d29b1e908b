/*
 * Collects the Windows version, kernel32's product version and the native architecture in one
 * cached record and answers questions about it. LoadOsVersionInfo lets Fill build the record under
 * a lock and later hands out copies without locking. The predicates that take a record depend on
 * nothing but that record, so they can be asked about made-up systems; the forms without arguments
 * load the cached one and pass it on. The file version helpers at the end also serve Fill.
 */
#include "Quellmar/OsVersion.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace Quellmar {

namespace {

// Several threads may ask first at the same time: the record is filled under
// a lock and published once complete.
std::mutex g_fillLock;
// Once this is true g_info is not written again. The release store pairs with the acquire load, so
// a thread that sees true also sees the complete record.
std::atomic<bool> g_filled{false};
OsVersionInfo g_info;

constexpr DWORD kExtendedSize = sizeof(OSVERSIONINFOEXW);
constexpr DWORD kPlainSize = sizeof(OSVERSIONINFOW);

bool ReadVersionBlock(LPCWSTR fileName, std::vector<BYTE>& block)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
    if (!size)
        return false;
    try {
        block.assign(size, 0);
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as unreadable version information, so the exception does
        // not reach the callers.
        return false;
    }
    return GetFileVersionInfoW(fileName, handle, size, block.data()) == TRUE;
}

void Fill(OsVersionInfo& info)
{
    std::memset(&info, 0, sizeof info);
    info.version.dwOSVersionInfoSize = kExtendedSize;
    // A system that rejects the extended structure is asked again with the plain size. The fields
    // beyond the plain part then stay zero, and the size left in the record tells
    // LoadOsVersionInfo which call succeeded.
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info.version))) {
        info.version.dwOSVersionInfoSize = kPlainSize;
        GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info.version));
    }

    info.kernel32ProductVersion = 0;
    WCHAR kernel32[MAX_PATH] = {};
    if (HMODULE module = GetModuleHandleW(u"kernel32.dll")) {
        if (GetModuleFileNameW(module, kernel32, MAX_PATH) && HasFileVersionInfo(kernel32)) {
            VS_FIXEDFILEINFO fixed;
            if (GetFixedFileVersion(kernel32, &fixed))
                info.kernel32ProductVersion = fixed.dwProductVersionMS;
        }
    }

    SYSTEM_INFO system = {};
    typedef void(WINAPI * NativeSystemInfoProc)(LPSYSTEM_INFO);
    // Looked up at run time because old systems do not export it. GetSystemInfo is only the
    // fallback, since it describes the emulated processor to a 32-bit process on 64-bit Windows.
    auto native = reinterpret_cast<NativeSystemInfoProc>(
        GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "GetNativeSystemInfo"));
    if (native)
        native(&system);
    else
        GetSystemInfo(&system);
    info.is64Bit = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool Nt(const OsVersionInfo& i) { return i.version.dwPlatformId == VER_PLATFORM_WIN32_NT; }
bool Win9x(const OsVersionInfo& i) { return i.version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; }
bool Workstation(const OsVersionInfo& i) { return i.version.wProductType == VER_NT_WORKSTATION; }
DWORD Major(const OsVersionInfo& i) { return i.version.dwMajorVersion; }
DWORD Minor(const OsVersionInfo& i) { return i.version.dwMinorVersion; }
WCHAR ServicePackLetter(const OsVersionInfo& i) { return i.version.szCSDVersion[0]; }
bool Nt(const OsVersionInfo& i, DWORD major, DWORD minor) { return Nt(i) && Major(i) == major && Minor(i) == minor; }
// The upper limit of 89 keeps minor version 90 out, which IsWindowsMe tests for.
bool Win98Range(const OsVersionInfo& i) { return Win9x(i) && Minor(i) >= 10 && Minor(i) <= 89; }

}  // namespace

OsVersionInfo LoadOsVersionInfo()
{
    if (g_filled.load(std::memory_order_acquire))
        return g_info;
    std::lock_guard<std::mutex> lock(g_fillLock);
    // Checked again because another thread may have filled the record while this one waited.
    // Relaxed order is enough here, as the mutex already orders the accesses.
    if (!g_filled.load(std::memory_order_relaxed)) {
        OsVersionInfo info;
        Fill(info);
        g_info = info;
        // After a plain-size answer the flag stays false, so each later call refills the record
        // under the lock and no thread reads it unlocked.
        if (info.version.dwOSVersionInfoSize == kExtendedSize)
            g_filled.store(true, std::memory_order_release);
    }
    return g_info;
}

bool IsWindows95(const OsVersionInfo& i) { return Win9x(i) && Minor(i) < 10; }
bool IsWindows95OSR2(const OsVersionInfo& i) { return IsWindows95(i) && ServicePackLetter(i) == u'B'; }
bool IsWindows98(const OsVersionInfo& i) { return Win98Range(i); }
bool IsWindows98SE(const OsVersionInfo& i) { return Win98Range(i) && ServicePackLetter(i) == u'A'; }
bool IsWindowsMe(const OsVersionInfo& i)
{
    // 0x4005A is major 4 and minor 0x5A = 90, so a system reporting a minor version of 10 to 89
    // still counts when kernel32 says 4.90.
    return (Win9x(i) && Minor(i) == 90) || (Win98Range(i) && i.kernel32ProductVersion == 0x4005A);
}
bool IsWindowsNT(const OsVersionInfo& i) { return Nt(i); }
bool IsWindowsNT3(const OsVersionInfo& i) { return Nt(i) && Major(i) == 3; }
bool IsWindowsNT4(const OsVersionInfo& i) { return Nt(i) && Major(i) == 4; }
bool IsWindows2000(const OsVersionInfo& i) { return Nt(i, 5, 0); }
// Version 5.2 is shared: the workstation type counts as XP, any other type as Server 2003.
bool IsWindowsXP(const OsVersionInfo& i) { return Nt(i, 5, 1) || (Nt(i, 5, 2) && Workstation(i)); }
bool IsWindowsServer2003(const OsVersionInfo& i) { return Nt(i, 5, 2) && !Workstation(i); }
// Only the number decides here, as for 5.0 and 6.1, so a server with the same number matches too;
// IsWindows8 also demands the workstation type.
bool IsWindowsVista(const OsVersionInfo& i) { return Nt(i, 6, 0); }
bool IsWindows7(const OsVersionInfo& i) { return Nt(i, 6, 1); }
bool IsWindows8(const OsVersionInfo& i) { return Nt(i, 6, 2) && Workstation(i); }
bool IsWindowsServer(const OsVersionInfo& i) { return Nt(i) && !Workstation(i); }
bool IsDomainController(const OsVersionInfo& i) { return Nt(i) && i.version.wProductType == VER_NT_DOMAIN_CONTROLLER; }
bool IsWindows64Bit(const OsVersionInfo& i) { return i.is64Bit != 0; }

#define QUELLMAR_DEFINE_OS_PREDICATE(name) \
    bool name() { return name(LoadOsVersionInfo()); }
QUELLMAR_OS_PREDICATES(QUELLMAR_DEFINE_OS_PREDICATE)
#undef QUELLMAR_DEFINE_OS_PREDICATE

bool HasFileVersionInfo(LPCWSTR fileName)
{
    std::vector<BYTE> block;
    return ReadVersionBlock(fileName, block);
}

bool GetFixedFileVersion(LPCWSTR fileName, VS_FIXEDFILEINFO* out)
{
    if (!out)
        return false;
    // Zeroed before the first step that can fail, so the later failure returns need no clean-up.
    std::memset(out, 0, sizeof *out);
    std::vector<BYTE> block;
    if (!ReadVersionBlock(fileName, block))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed)
        return false;
    // Exactly one fixed file information, whatever length the block reports.
    if (length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // fixed points into block, which is freed on return, so the structure is copied out.
    std::memcpy(out, fixed, sizeof *out);
    return true;
}

}  // namespace Quellmar
