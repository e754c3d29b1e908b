// The version of the running Windows, read once, and predicates over it.
#pragma once

#include <windows.h>

namespace Quellmar {

struct OsVersionInfo {
    OSVERSIONINFOEXW version;
    DWORD kernel32ProductVersion;  // major in the high word, minor in the low word; 0 when unknown
    BYTE is64Bit;                  // native processor architecture is AMD64
};

// Filled on first use; a record whose extended version call failed is read again next time.
OsVersionInfo LoadOsVersionInfo();

// The predicates over a given record; the no-argument forms below use the system's.
#define QUELLMAR_OS_PREDICATES(X)                                                                           \
    X(IsWindows95) X(IsWindows95OSR2) X(IsWindows98) X(IsWindows98SE) X(IsWindowsMe) X(IsWindowsNT)          \
    X(IsWindowsNT3) X(IsWindowsNT4) X(IsWindows2000) X(IsWindowsXP) X(IsWindowsServer2003) X(IsWindowsVista) \
    X(IsWindows7) X(IsWindows8) X(IsWindowsServer) X(IsDomainController) X(IsWindows64Bit)

#define QUELLMAR_DECLARE_OS_PREDICATE(name) \
    bool name(const OsVersionInfo& info);   \
    bool name();
QUELLMAR_OS_PREDICATES(QUELLMAR_DECLARE_OS_PREDICATE)
#undef QUELLMAR_DECLARE_OS_PREDICATE

// True when the file's version information can be read.
bool HasFileVersionInfo(LPCWSTR fileName);
// The fixed file information of the file; false with *out zeroed on any failure.
bool GetFixedFileVersion(LPCWSTR fileName, VS_FIXEDFILEINFO* out);

}  // namespace Quellmar
