// Windows version predicates and the process, thread and window utilities.
#include "gui_fixture.h"

#include "Quellmar/OsVersion.h"
#include "Quellmar/ProcessUtilities.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace Quellmar;

// Checks the version predicates against both the running system and hand-built version records,
// then the file-version, pointer, main-window and module-thread helpers. Record zeroes a structure
// and sets the fields it is given, and the table test hands each record to each listed predicate.
// The thread tests start workers through StartModuleThread and then watch atomics, handles or the
// module's reference count to see what the worker did.
OsVersionInfo Record(DWORD platform, DWORD major, DWORD minor, BYTE productType, const char16_t* servicePack = u"",
                     DWORD kernel32 = 0)
{
    OsVersionInfo info;
    // Fields not assigned below, such as the minor service pack number, stay zero whatever the
    // stack held.
    std::memset(&info, 0, sizeof info);
    info.version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    info.version.dwPlatformId = platform;
    info.version.dwMajorVersion = major;
    info.version.dwMinorVersion = minor;
    info.version.wProductType = productType;
    // The loop stops at the terminator without copying it, so the zero fill above ends the string.
    // The text has to fit szCSDVersion with room for that zero.
    for (int i = 0; servicePack[i]; ++i)
        info.version.szCSDVersion[i] = servicePack[i];
    info.kernel32ProductVersion = kernel32;
    return info;
}

TEST(OsVersion, TheSystemIsA64BitWindows7Workstation)
{
    // Called without a record, the predicates answer for the system the test runs on.
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsWindows7());
    EXPECT_TRUE(IsWindows64Bit());
    EXPECT_FALSE(IsWindowsVista());  // so the Vista-only behaviour stays off
    EXPECT_FALSE(IsWindowsXP());
    EXPECT_FALSE(IsWindows8());
    EXPECT_FALSE(IsWindowsServer());
    EXPECT_FALSE(IsDomainController());
    EXPECT_FALSE(IsWindows95() || IsWindows98() || IsWindowsMe());
    const OsVersionInfo info = LoadOsVersionInfo();
    EXPECT_EQ(info.version.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXW));
    // The high word is the major version: 6.1 is 0x00060001, and the shift leaves 6.
    EXPECT_EQ(info.kernel32ProductVersion >> 16, 6u);
    EXPECT_TRUE(IsNtPlatformCached());
}

TEST(OsVersion, PredicatesOverOtherReleases)
{
    const DWORD NT = VER_PLATFORM_WIN32_NT, W9X = VER_PLATFORM_WIN32_WINDOWS;
    const BYTE WS = VER_NT_WORKSTATION, DC = VER_NT_DOMAIN_CONTROLLER, SRV = VER_NT_SERVER;
    using Predicate = bool (*)(const OsVersionInfo&);
    // trueOnes names the predicates that must hold for the record. Whatever else is in `all` must
    // be false, so each row checks the negatives too.
    struct Case {
        const char* name;
        OsVersionInfo info;
        std::vector<Predicate> trueOnes;
    };
    // Version numbers alone do not settle a row: 5.2 is XP for a workstation but Server 2003 for a
    // domain controller. The kernel value 0x4005A splits into 4 and 0x5A, which is 90, so
    // IsWindowsMe holds although the record itself says 4.10.
    const Case cases[] = {
        {"Vista", Record(NT, 6, 0, WS), {IsWindowsNT, IsWindowsVista}},
        {"Server 2008", Record(NT, 6, 0, SRV), {IsWindowsNT, IsWindowsVista, IsWindowsServer}},
        {"7", Record(NT, 6, 1, WS), {IsWindowsNT, IsWindows7}},
        {"8", Record(NT, 6, 2, WS), {IsWindowsNT, IsWindows8}},
        {"8.1", Record(NT, 6, 3, WS), {IsWindowsNT}},
        {"XP x64", Record(NT, 5, 2, WS), {IsWindowsNT, IsWindowsXP}},
        {"Server 2003 DC", Record(NT, 5, 2, DC), {IsWindowsNT, IsWindowsServer2003, IsWindowsServer, IsDomainController}},
        {"2000", Record(NT, 5, 0, WS), {IsWindowsNT, IsWindows2000}},
        {"NT4", Record(NT, 4, 0, WS), {IsWindowsNT, IsWindowsNT4}},
        {"95 OSR2", Record(W9X, 4, 0, 0, u"B"), {IsWindows95, IsWindows95OSR2}},
        {"98 SE", Record(W9X, 4, 10, 0, u"A"), {IsWindows98, IsWindows98SE}},
        {"98 with a 4.90 kernel", Record(W9X, 4, 10, 0, u"", 0x4005A), {IsWindows98, IsWindowsMe}},
        {"Me", Record(W9X, 4, 90, 0), {IsWindowsMe}},
        {"nothing read", Record(0, 0, 0, 0), {}},
    };
    // IsWindowsNT3 and IsWindows64Bit stand in no row, so they must be false for every record,
    // even the one named XP x64. A new predicate is checked only once it is entered here.
    const std::vector<std::pair<const char*, Predicate>> all = {
        {"95", IsWindows95},       {"95OSR2", IsWindows95OSR2}, {"98", IsWindows98},
        {"98SE", IsWindows98SE},   {"Me", IsWindowsMe},         {"NT", IsWindowsNT},
        {"NT3", IsWindowsNT3},     {"NT4", IsWindowsNT4},       {"2000", IsWindows2000},
        {"XP", IsWindowsXP},       {"2003", IsWindowsServer2003}, {"Vista", IsWindowsVista},
        {"7", IsWindows7},         {"8", IsWindows8},           {"Server", IsWindowsServer},
        {"DC", IsDomainController}, {"64", IsWindows64Bit}};
    for (const Case& c : cases) {
        for (const auto& [name, p] : all) {
            const bool expected = std::find(c.trueOnes.begin(), c.trueOnes.end(), p) != c.trueOnes.end();
            EXPECT_EQ(p(c.info), expected) << c.name << ": " << name;
        }
    }
}

TEST(OsVersion, FirstUseFromManyThreadsAtOnceGivesOneAnswer)
{
    // `ready` is a starting gate: each thread adds itself and spins until all eight have arrived,
    // so that their calls overlap.
    std::atomic<int> ready{0}, sevens{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            ++ready;
            // This limit must equal the number of threads started. With fewer threads they would
            // spin for good and the joins would never return.
            while (ready.load() < 8) {
            }
            if (IsWindows7() && IsWindows64Bit())
                ++sevens;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(sevens.load(), 8);
}

TEST(OsVersion, FileVersionOfTheSystemLibrary)
{
    WCHAR kernel32[MAX_PATH] = {};
    ASSERT_TRUE(GetModuleFileNameW(GetModuleHandleW(u"kernel32.dll"), kernel32, MAX_PATH));
    EXPECT_TRUE(HasFileVersionInfo(kernel32));
    VS_FIXEDFILEINFO fixed;
    ASSERT_TRUE(GetFixedFileVersion(kernel32, &fixed));
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);

    // The 0xAB fill makes the last check meaningful: the structure can compare equal to zero only
    // if the failing call cleared it.
    std::memset(&fixed, 0xAB, sizeof fixed);
    EXPECT_FALSE(HasFileVersionInfo(u"/no/such/file.so"));
    EXPECT_FALSE(GetFixedFileVersion(u"/no/such/file.so", &fixed));
    const VS_FIXEDFILEINFO zero = {};
    EXPECT_EQ(std::memcmp(&fixed, &zero, sizeof fixed), 0);
}

TEST(ProcessUtilities, PointerChecksAreBoundedByTheApplicationRange)
{
    int value = 0;
    EXPECT_TRUE(IsBadReadPointer(nullptr, 4));
    // 64 bytes below the top of the address space, so adding the size of 4 does not wrap round.
    // The refusal therefore has to come from the address itself.
    EXPECT_TRUE(IsBadReadPointer(reinterpret_cast<void*>(~uintptr_t(0) - 64), 4));
    EXPECT_FALSE(IsBadReadPointer(&value, sizeof value));
    EXPECT_FALSE(IsBadCodePointer(reinterpret_cast<void*>(&IsNtPlatformCached)));
    EXPECT_TRUE(IsBadCodePointer(nullptr));
    EXPECT_FALSE(IsBadReadPointerUnbounded(&value, sizeof value));
    EXPECT_TRUE(IsBadReadPointerUnbounded(nullptr, 4));
}

// winId() creates the native window if the widget has none yet, so asking for the handle can
// change the widget.
HWND Handle(QWidget* w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w->winId())); }

TEST(ProcessUtilities, MainWindowPrefersAVisibleNonPopupWindow)
{
    // The owner is not shown at first, which leaves the popup as the only candidate for the first
    // search.
    QWidget owner;
    auto* popup = new QWidget(&owner, Qt::Popup);
    popup->show();
    EXPECT_EQ(FindMainWindow(), Handle(popup));  // the only visible one

    owner.show();
    // No lookup falls between this hide and show, so the next call finds its remembered popup
    // visible and keeps it, although the owner would now be preferred.
    popup->hide();
    popup->show();
    EXPECT_EQ(FindMainWindow(), Handle(popup));  // still cached and visible
    popup->hide();
    EXPECT_EQ(FindMainWindow(), Handle(&owner));  // hidden: searched again
    // The same rule the other way round: the owner is now the remembered window, and a popup
    // coming back does not displace it.
    popup->show();
    EXPECT_EQ(FindMainWindow(), Handle(&owner));
    owner.hide();
    popup->hide();
    EXPECT_EQ(FindMainWindow(), nullptr);
}

// Lives on the test's stack while another thread writes to it, so the test must wait for that
// thread before returning.
struct Worker {
    std::atomic<DWORD> tid{0};
    std::atomic<bool> done{false};
};

TEST(ProcessUtilities, ModuleThreadsRunTheirCallbackOnANewThread)
{
    Worker worker;
    HANDLE thread = nullptr;
    ASSERT_TRUE(StartModuleThread(
        [](void* p) {
            auto* w = static_cast<Worker*>(p);
            w->tid = GetCurrentThreadId();
            w->done = true;
        },
        &worker, &thread));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(worker.done.load());
    EXPECT_NE(worker.tid.load(), GetCurrentThreadId());

    // Without a handle pointer, and with a callback that throws.
    static std::atomic<bool> threw{false};
    // No handle is asked for, so the test cannot wait on this thread and polls a flag instead. The
    // flag is static because a lambda converted to a plain callback pointer cannot capture.
    ASSERT_TRUE(StartModuleThread(
        [](void*) {
            threw = true;
            throw std::runtime_error("worker failed");
        },
        nullptr, nullptr));
    for (int i = 0; i < 1000 && !threw; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(threw.load());
}

}  // namespace

namespace {

// The module's reference count, step by step: 1 after the load, 2 with the running worker, 1 after
// FreeLibrary, 2 after the second load, 1 when the worker ends, 0 after the last FreeLibrary. Only
// then may the module's handle be gone.
TEST(ProcessUtilities, ModuleThreadHoldsAReferenceToItsModuleWhileItRuns)
{
    HMODULE module = LoadLibraryA(EXECUTOR_STARTUP_FIXTURE);
    ASSERT_NE(module, nullptr);
    using Start = BOOL (*)(Quellmar::ModuleThreadCallback, void*, HANDLE*);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "FixtureStartModuleThread"));
    ASSERT_NE(start, nullptr);

    // Manual-reset and initially unset: it keeps the worker inside its callback until the test has
    // looked at the module. The callback gives up after 10 seconds, so a failed test does not
    // leave it waiting for ever.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    ASSERT_TRUE(start([](void* event) { WaitForSingleObject(static_cast<HANDLE>(event), 10000); }, release, &thread));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(GetModuleHandleA(EXECUTOR_STARTUP_FIXTURE), nullptr);  // the worker's reference keeps it

    // Hold it again while the worker ends: the stand-in's FreeLibraryAndExitThread
    // cannot yet unload the module whose code is still on the exiting thread's stack.
    ASSERT_EQ(LoadLibraryA(EXECUTOR_STARTUP_FIXTURE), module);
    SetEvent(release);
    // The wait has to come before the last FreeLibrary, since until the worker ends its own
    // reference would still keep the module loaded.
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(release);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA(EXECUTOR_STARTUP_FIXTURE), nullptr);  // the worker dropped its reference
}

}  // namespace
