// Version records, system information and the version resource of kernel32.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Checks the system that the platform layer reports: Windows 7 SP1 in the version records, the
// real hardware in the system information, and a matching version resource for kernel32. Callers
// announce a record's size before the call, and the tests use that to check both what gets filled
// and which sizes are refused. The version resource is read in three steps: ask for the size,
// fetch a block of that size, then query a pointer into the block.
TEST(ModuleVersion, VersionExReportsWindows7Sp1Workstation)
{
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    // Five DWORDs (20), 128 UTF-16 units (256), three WORDs (6) and two bytes (2) make 284.
    EXPECT_EQ(ex.dwOSVersionInfoSize, 284u);
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(std::u16string(ex.szCSDVersion), u"Service Pack 1");
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(ex.wServicePackMinor, 0);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    // The plain size fills only the plain record.
    OSVERSIONINFOEXW plain;
    // The pattern shows which fields were written: a WORD left alone still reads 0xABAB.
    std::memset(&plain, 0xAB, sizeof plain);
    plain.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&plain)));
    EXPECT_EQ(plain.dwBuildNumber, 7601u);
    EXPECT_EQ(plain.wServicePackMajor, 0xABAB) << "wrote past the plain record";

    OSVERSIONINFOEXA narrow{};
    narrow.dwOSVersionInfoSize = sizeof narrow;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&narrow)));
    EXPECT_STREQ(narrow.szCSDVersion, "Service Pack 1");
    EXPECT_EQ(narrow.wProductType, VER_NT_WORKSTATION);

    // The wide records are 276 and 284 bytes. 148 is the size of the plain narrow record, which
    // the wide call must not take, and 285 shows that a larger size is refused too.
    for (DWORD size : {DWORD(0), DWORD(148), DWORD(280), DWORD(285)}) {
        OSVERSIONINFOEXW bad{};
        bad.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&bad))) << size;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
}

TEST(ModuleVersion, SystemInfoIsTheRealMachine)
{
    SYSTEM_INFO native{}, info{};
    GetNativeSystemInfo(&native);
    GetSystemInfo(&info);
    EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(native.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(native.dwNumberOfProcessors, DWORD(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_LT(native.lpMinimumApplicationAddress, native.lpMaximumApplicationAddress);
    // The stack lies inside the application range.
    int local = 0;
    EXPECT_LE(static_cast<void*>(&local), native.lpMaximumApplicationAddress);
    // Compares whole records, so a difference in any field between the two calls fails.
    EXPECT_EQ(std::memcmp(&native, &info, sizeof info), 0);
}

// How the version predicates read kernel32's product version.
TEST(ModuleVersion, Kernel32VersionResourceThroughItsFileName)
{
    HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(kernel, path, MAX_PATH), 0u);

    // Full path, bare file name, and a name in another case without its extension must all reach
    // the same resource. The cast gives the list a single element type, which the loop needs to
    // deduce it.
    for (const char16_t* name : {static_cast<const char16_t*>(path), u"kernel32.dll", u"KERNEL32"}) {
        // Starts at 1 so that the zero expected below proves the call wrote it.
        DWORD handle = 1;
        const DWORD size = GetFileVersionInfoSizeW(name, &handle);
        ASSERT_GT(size, 0u);
        EXPECT_EQ(handle, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(name, 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
        // The fixed record is 13 DWORDs, 52 bytes.
        EXPECT_EQ(length, 52u);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Major version in the high word, minor in the low one: 6.1, as GetVersionExW reports.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00060001u);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 7601);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00060001u);
        // The query returns a pointer into the block, not a copy, so fixed is valid only as long
        // as block is.
        EXPECT_GE(reinterpret_cast<BYTE*>(fixed), block.data());
        EXPECT_LE(reinterpret_cast<BYTE*>(fixed + 1), block.data() + size);

        LPVOID value = nullptr;
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
        // A buffer one byte short is refused instead of being filled in part.
        EXPECT_FALSE(GetFileVersionInfoW(name, 0, size - 1, block.data()));
    }
}

TEST(ModuleVersion, OtherFilesHaveNoVersionResource)
{
    // A null module stands for the running program, a file that exists but has no version
    // resource.
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    const std::string program(self);
    // The error separates a file without the resource from a file that cannot be found. The
    // directory counts: a path ending in kernel32.dll is not taken for the system module.
    struct Case {
        std::u16string name;
        DWORD error;
    } cases[] = {
        {std::u16string(program.begin(), program.end()), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"/nonexistent/kernel32.dll", ERROR_FILE_NOT_FOUND},
        {u"kernel33.dll", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(c.name.c_str(), nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        BYTE buf[512];
        EXPECT_FALSE(GetFileVersionInfoW(c.name.c_str(), 0, sizeof buf, buf));
    }
}

}  // namespace
