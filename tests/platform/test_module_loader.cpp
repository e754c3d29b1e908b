// Module handles, file names, reference counts and the DllMain order.
#include "test_module_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <dirent.h>

#include <winplat/module_hold.h>

namespace {

using Instance = HINSTANCE (*)();
using Data = const void* (*)();

// Looks the fixture up by base name and takes no reference, so a test can ask whether it is still
// loaded without changing when it unloads. Null means it is not loaded.
HMODULE FixtureIfLoaded() { return GetModuleHandleA(fixture::BaseName().c_str()); }

// Resolves symbolic links, since the tests expect the loader to report the resolved path. A path
// that cannot be resolved gives an empty string, which then fails the comparison in the caller.
std::string RealPath(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// With the FROM_ADDRESS flag the name argument is taken as an address. The other flag leaves the
// reference count alone, so callers owe no FreeLibrary for the result.
HMODULE ModuleOf(const void* address)
{
    HMODULE module = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCWSTR>(address), &module));
    return module;
}

TEST(ModuleLoader, HandleIsTheLoadBaseAndDllMainSeesIt)
{
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    auto instance = reinterpret_cast<Instance>(GetProcAddress(module, "FixtureInstance"));
    auto data = reinterpret_cast<Data>(GetProcAddress(module, "FixtureData"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(data, nullptr);
    // The handle the module reports for itself has to be the one the load returned.
    EXPECT_EQ(instance(), module);

    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(instance), &info), 0);
    // dladdr gives the base address of the object that holds the function, so the handle is the
    // address at which the image is mapped.
    EXPECT_EQ(info.dli_fbase, static_cast<void*>(module));
    // The image header can be read through the handle, and here it is an ELF header. The literal
    // is split because E is a hex digit and would otherwise be read as part of the \x7f escape.
    EXPECT_EQ(std::memcmp(module, "\x7f" "ELF", 4), 0);

    // The module of an address inside it, code or data.
    EXPECT_EQ(ModuleOf(reinterpret_cast<void*>(instance)), module);
    EXPECT_EQ(ModuleOf(data()), module);
    EXPECT_EQ(ModuleOf(reinterpret_cast<void*>(&GetModuleHandleW)), GetModuleHandleW(u"kernel32"));
    // Starts out non-null so that the check below proves the failed call stores null. Address 16
    // belongs to no module, and as the call fails there is no reference to give back.
    HMODULE none = reinterpret_cast<HMODULE>(1);
    SetLastError(0);
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(16), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ModuleLoader, NamesThatFindALoadedModule)
{
    HMODULE module = LoadLibraryA(fixture::Path().c_str());
    ASSERT_NE(module, nullptr);
    const std::string base = fixture::BaseName();             // winplat_module_fixture.so
    // Cuts the three characters of ".so"; the loop below then also asks for the stem alone and
    // with ".dll" in its place.
    const std::string stem = base.substr(0, base.size() - 3);  // winplat_module_fixture
    std::string upper = base;
    for (auto& c : upper) c = char(toupper(c));
    for (const std::string& name : {base, stem, stem + ".dll", upper, fixture::Path()}) {
        EXPECT_EQ(GetModuleHandleA(name.c_str()), module) << name;
        // Widening char by char is right only while the names are plain ASCII.
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(GetModuleHandleW(wide.c_str()), module) << name;
    }
    // kernel32 is the stand-in itself; NULL is the program.
    const HMODULE self = ModuleOf(reinterpret_cast<void*>(&LoadLibraryW));
    for (const char16_t* name : {u"kernel32", u"KERNEL32.DLL", u"Kernel32.dll"}) EXPECT_EQ(GetModuleHandleW(name), self);
    // FixtureIfLoaded is compiled into the test program, so its address leads to the program's own
    // module.
    EXPECT_EQ(GetModuleHandleW(nullptr), ModuleOf(reinterpret_cast<void*>(&FixtureIfLoaded)));

    // The second name is only a prefix of the fixture's name, and the third has the right base
    // name in a wrong directory. Neither may match: a stem counts as a whole, and so does a path.
    for (const char16_t* name : {u"no_such_module.so", u"winplat_module", u"/nonexistent/winplat_module_fixture.so"}) {
        SetLastError(0);
        EXPECT_EQ(GetModuleHandleW(name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ModuleLoader, FileNameIsTheRealPathWithWindowsTruncation)
{
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    const std::string real = RealPath(fixture::Path());
    const std::u16string wreal(real.begin(), real.end());

    WCHAR wbuf[MAX_PATH];
    // The result counts characters without the terminator when the whole path fits.
    EXPECT_EQ(GetModuleFileNameW(module, wbuf, MAX_PATH), DWORD(wreal.size()));
    EXPECT_EQ(std::u16string(wbuf), wreal);
    char abuf[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(module, abuf, MAX_PATH), DWORD(real.size()));
    EXPECT_EQ(std::string(abuf), real);

    // Too small, by one and by much: truncated, terminated, nSize returned.
    for (DWORD size : {DWORD(wreal.size()), DWORD(10), DWORD(1)}) {
        // One element more than the size passed on, filled with a marker that must survive the
        // call. The first size equals the path length and so lacks room only for the terminator.
        std::vector<WCHAR> w(size + 1, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(module, w.data(), size), size);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        // The terminator takes one of the places: size 10 leaves nine characters of the path, size
        // 1 leaves an empty string.
        EXPECT_EQ(std::u16string(w.data()), wreal.substr(0, size - 1));
        EXPECT_EQ(w[size], u'#') << "wrote past nSize";
        std::vector<char> a(size + 1, '#');
        EXPECT_EQ(GetModuleFileNameA(module, a.data(), size), size);
        EXPECT_EQ(std::string(a.data()), real.substr(0, size - 1));
        EXPECT_EQ(a[size], '#');
    }
    SetLastError(0);
    // With no room even for a terminator the result is 0, but the error is the same as for a
    // truncated name.
    EXPECT_EQ(GetModuleFileNameW(module, wbuf, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    EXPECT_GT(GetModuleFileNameA(nullptr, abuf, MAX_PATH), 0u);
    EXPECT_EQ(std::string(abuf), RealPath("/proc/self/exe"));
    EXPECT_TRUE(FreeLibrary(module));

    SetLastError(0);
    // The handle is stale after the last FreeLibrary, and the call has to notice that and fail.
    EXPECT_EQ(GetModuleFileNameW(module, wbuf, MAX_PATH), 0u);  // unloaded
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleLoader, ReferenceCountsDecideTheUnload)
{
    // The counting below only works from zero, so a reference leaked by an earlier test would show
    // up here.
    ASSERT_EQ(FixtureIfLoaded(), nullptr);
    HMODULE first = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryA(fixture::BaseName().c_str()), first);  // already loaded: found by name
    HMODULE pinned = nullptr;
    // Flags of 0 mean that the lookup takes a reference of its own. With the two loads above there
    // are now three, and three calls of FreeLibrary are needed.
    ASSERT_TRUE(GetModuleHandleExW(0, fixture::WidePath().c_str(), &pinned));
    EXPECT_EQ(pinned, first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(FixtureIfLoaded(), first) << "one reference is left";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(FixtureIfLoaded(), nullptr);
    // A fourth free has no reference to drop and must report failure for the handle that is gone.
    EXPECT_FALSE(FreeLibrary(first));

    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/library.so"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);

    // kernel32 can be loaded and freed like any module and stays.
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    EXPECT_EQ(kernel, GetModuleHandleW(u"kernel32"));
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_EQ(GetModuleHandleW(u"kernel32"), kernel);
}

TEST(ModuleLoader, ProcAddressOnlyForTheModulesOwnExports)
{
    HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")),
              reinterpret_cast<void*>(&GetNativeSystemInfo));

    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    // dlsym on a module handle also searches the libraries the module depends on, so a plain
    // lookup could find GetModuleHandleW there. DllMain is refused too, with the same error as a
    // name that does not exist.
    for (const char* name : {"GetModuleHandleW", "DllMain", "NoSuchExport"}) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << name;
    }
    // The macro packs the number 1 into the pointer itself, so this argument must not be read as a
    // string.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);  // no ordinals
    EXPECT_TRUE(FreeLibrary(module));
}

// The log of one load and one unload: entries 0 to 2 belong to the load, 3 to 5 to the unload. The
// tests cut and change it by index, so an added line means adjusting them. Destruction mirrors
// construction, and both DllMain lines fall while the two objects exist.
const std::vector<std::string> kLoadUnload = {
    "construct first", "construct second", "attach first=1 second=1",
    "detach first=1 second=1", "destroy second", "destroy first",
};

TEST(ModuleLoader, DllMainRunsBetweenFileScopeConstructionAndDestruction)
{
    fixture::Log log;
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>(kLoadUnload.begin(), kLoadUnload.begin() + 3));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(log.Lines(), kLoadUnload);
}

TEST(ModuleLoader, DllMainOrderHoldsAtProcessExit)
{
    fixture::Log log;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child has to leave through std::exit, which runs exit handlers and destructors; _exit
    // would skip them and the unload lines would be missing from the log.
    if (child == 0) {
        // Loaded and never freed: the process exit unloads it.
        std::exit(LoadLibraryW(fixture::WidePath().c_str()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // As on Windows, the detach tells that the process is ending.
    std::vector<std::string> atExit = kLoadUnload;
    // Only the detach line differs from an explicit free; the order of all six stays the same.
    atExit[3] = "detach at exit first=1 second=1";
    EXPECT_EQ(log.Lines(), atExit);
}

// Each thread has one directory in /proc/self/task; the dot test skips "." and "..". The result is
// 0 if the directory cannot be opened.
int ThreadCount()
{
    int threads = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++threads;
        closedir(tasks);
    }
    return threads;
}

// The threads the process had before the load: the main thread, and the
// sanitizer's own where it keeps one (ThreadSanitizer's background thread).
int g_threadsBeforeLoad = 0;

// Runs after the stand-in's own exit handler (registered later): the exit
// status tells how many threads the process still has beyond those it had
// before the load, plus one (the main thread).
void ExitWithThreadCount()
{
    // With two threads before the load and two now the status is 1; one thread left over makes it
    // 2. Calling _exit inside the handler replaces the status given to std::exit.
    _exit(ThreadCount() - g_threadsBeforeLoad + 1);
}

TEST(ModuleLoader, DeferredCloseLeavesNoThreadAtExit)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Has to be taken before the fixture is loaded and a close is deferred, or a thread
        // started by either would count as one that was there before.
        g_threadsBeforeLoad = ThreadCount();
        // Keep this ahead of the deferred close: exit handlers run in reverse order of
        // registration.
        std::atexit(&ExitWithThreadCount);
        void* handle = dlopen(fixture::Path().c_str(), RTLD_NOW);
        // A status of 100 sets a failed dlopen apart from the small numbers that a thread count
        // gives.
        if (!handle) _exit(100);
        winplat_DlcloseLater(handle, 60000);  // still pending at the exit
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "threads left when the exit handlers ran";
}

// The worker sleeps until the earliest close it knows of: a close handed
// over behind a far later one wakes it, one due after another is not lost.
TEST(ModuleLoader, DeferredClosesRunInTheOrderTheyAreDue)
{
    // This close is put off for ten minutes, so it stays pending through both cases below.
    void* late = dlopen("libm.so.6", RTLD_NOW);  // loaded anyway: its close unloads nothing
    ASSERT_NE(late, nullptr);
    winplat_DlcloseLater(late, 600000);
    struct Case {
        DWORD firstDelay, secondDelay;
    };
    // In the first case the second close is due before the first one, in the other case after it.
    for (const Case& c : {Case{50, 10}, Case{10, 50}}) {
        void* first = dlopen(fixture::Path().c_str(), RTLD_NOW);
        void* second = dlopen(fixture::Path().c_str(), RTLD_NOW);
        ASSERT_NE(first, nullptr);
        // Opening a loaded library again returns the same handle with a higher count, so it takes
        // both closes to unload the fixture.
        ASSERT_EQ(second, first);
        winplat_DlcloseLater(first, c.firstDelay);
        winplat_DlcloseLater(second, c.secondDelay);
        // Both references go long before the one pending ahead of them.
        for (int i = 0; i < 2000 && FixtureIfLoaded(); ++i) usleep(5000);
        // The loop polls up to 2000 times for 5 ms, about ten seconds, which is far less than the
        // ten minutes of the pending close.
        EXPECT_EQ(FixtureIfLoaded(), nullptr) << c.firstDelay << " then " << c.secondDelay;
    }
    // Takes the pending close back, so the reference belongs to the test again and the dlclose
    // below releases it.
    EXPECT_TRUE(winplat_ReclaimDlclose(late));
    dlclose(late);
}

TEST(ModuleLoader, RefusedAttachFailsTheLoadAndUnloads)
{
    fixture::Log log;
    // Must be set before the load, as the attach happens inside it, and is removed right after so
    // that later loads succeed.
    setenv("WINPLAT_FIXTURE_FAIL_ATTACH", "1", 1);
    SetLastError(0);
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    unsetenv("WINPLAT_FIXTURE_FAIL_ATTACH");
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(FixtureIfLoaded(), nullptr);
    // A refused attach is still followed by a detach, as on Windows, and then by the destructors,
    // all before LoadLibraryW returns.
    const std::vector<std::string> expected = {
        "construct first", "construct second", "attach first=1 second=1",
        "detach first=1 second=1", "destroy second", "destroy first",
    };
    EXPECT_EQ(log.Lines(), expected);

    // A later load that succeeds is not affected.
    module = LoadLibraryW(fixture::WidePath().c_str());
    EXPECT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ModuleLoader, WorkerThreadDropsItsReferenceAsItEnds)
{
    fixture::Log log;
    HMODULE module = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module, nullptr);
    auto start = reinterpret_cast<HANDLE (*)(HANDLE)>(GetProcAddress(module, "FixtureStartWorker"));
    ASSERT_NE(start, nullptr);
    // A manual-reset event, not yet signalled, which holds the worker back until the test has
    // dropped its own reference.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = start(go);
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(FixtureIfLoaded(), module) << "the worker's reference keeps it";

    SetEvent(go);
    ASSERT_EQ(WaitForSingleObject(worker, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(worker, &code));
    EXPECT_EQ(code, 7u);
    // There is no polling here: once the wait on the thread returns, the unload must already be
    // complete.
    EXPECT_EQ(FixtureIfLoaded(), nullptr) << "unloaded before the thread counts as ended";
    const auto lines = log.Lines();
    // Three lines from the load, one from the worker and three from the unload make seven;
    // stopping here keeps the indexing below in range.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], "worker ends");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              std::vector<std::string>(kLoadUnload.begin() + 3, kLoadUnload.end()));
    CloseHandle(worker);
    CloseHandle(go);
}

}  // namespace
