// Named, page-file-backed file mappings: shared between handles, views and
// processes, and gone with their last user.
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// The process id keeps test runs side by side apart: tag "fork" in process 1234 gives
// Local\winplat-test/fork%1234. The slash and the percent sign check that a name may contain such
// characters.
std::u16string UniqueName(const char* tag)
{
    const std::string s = "Local\\winplat-test/" + std::string(tag) + "%" + std::to_string(getpid());
    return std::u16string(s.begin(), s.end());
}

// INVALID_HANDLE_VALUE asks for memory without a file behind it. The caller owns the handle;
// GetLastError afterwards tells a new mapping from an existing one.
HANDLE Create(const std::u16string& name, DWORD size = 4096)
{
    return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
}

// Closes its handle at once, so asking does not keep the mapping alive. When the open fails
// nothing else is called, and the caller can still read the error.
bool Exists(const std::u16string& name)
{
    HANDLE h = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (h) CloseHandle(h);
    return h != nullptr;
}

TEST(ModuleMapping, NamedMappingIsSharedBetweenHandles)
{
    const std::u16string name = UniqueName("shared");
    // Set to the wrong answer beforehand: a creation that succeeds must reset the error, as
    // callers have no other way to see that the mapping is new.
    SetLastError(ERROR_ALREADY_EXISTS);
    HANDLE first = Create(name, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

    const std::string narrow(name.begin(), name.end());
    HANDLE second = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, narrow.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Each call gives its own handle to the one mapping, and each has to be closed.
    EXPECT_NE(second, first);

    // A length of 0 maps everything from the offset to the end; the second view names its 100
    // bytes.
    auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* b = static_cast<char*>(MapViewOfFile(second, FILE_MAP_WRITE, 0, 0, 100));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::strcpy(a, "written through the first");
    EXPECT_STREQ(b, "written through the first");

    // Opened for reading: read views only.
    HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, narrow.c_str());
    ASSERT_NE(reader, nullptr);
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    auto* r = static_cast<const char*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "written through the first");
    // The view's pages themselves must be read-only, which this checks without a write that would
    // crash the test.
    EXPECT_TRUE(IsBadWritePtr(const_cast<char*>(r), 1));

    // A copy-on-write view keeps its changes to itself.
    auto* copy = static_cast<char*>(MapViewOfFile(first, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    copy[0] = 'W';
    // The first view still has the lower-case letter written earlier, so the change went to a
    // private page.
    EXPECT_EQ(a[0], 'w');

    // Views keep the mapping alive as handles do, so all four go first; after that the handles
    // alone decide how long the name lasts.
    for (const void* view : {static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(r),
                             static_cast<const void*>(copy)})
        EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(Exists(name)) << "the reader still holds it";
    EXPECT_TRUE(CloseHandle(reader));
    SetLastError(0);
    // The reader was the last user, so the name must be gone as soon as its handle is closed.
    EXPECT_FALSE(Exists(name));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(ModuleMapping, AViewKeepsTheNameAlive)
{
    const std::u16string name = UniqueName("view");
    HANDLE h = Create(name);
    ASSERT_NE(h, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The last byte of the default size of 4096, used below to tell the old contents from a fresh
    // mapping.
    view[4095] = 'z';
    // From here on the view is the only user of the mapping.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(Exists(name));
    EXPECT_EQ(view[4095], 'z');
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(Exists(name));
    // The name can be created afresh, zero-filled.
    h = Create(name);
    ASSERT_NE(h, nullptr);
    // Success instead of ERROR_ALREADY_EXISTS shows that this is a new mapping, not the old one
    // found again.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(view[4095], 0);
    UnmapViewOfFile(view);
    CloseHandle(h);
}

TEST(ModuleMapping, VisibleAcrossProcesses)
{
    // Built before the fork because the child has another process id and would arrive at a
    // different name.
    const std::u16string name = UniqueName("fork");
    const std::string narrow(name.begin(), name.end());
    HANDLE h = Create(name);
    ASSERT_NE(h, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "from the parent");

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Opens by name only; the inherited view is not used.
        int failures = 0;
        // The child adds up its failures and hands them over as its exit status, since a failed
        // gtest check in the child would not be recorded in the parent.
        HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, narrow.c_str());
        failures += again == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
        HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, narrow.c_str());
        // Stays null if the open failed, so a missing mapping counts as a failure instead of
        // crashing the child.
        auto* mine = opened ? static_cast<char*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
        failures += mine == nullptr;
        if (mine) {
            failures += std::strcmp(mine, "from the parent") != 0;
            std::strcpy(mine, "from the child");
            UnmapViewOfFile(mine);
        }
        if (opened) CloseHandle(opened);
        if (again) CloseHandle(again);
        // Leaves without exit handlers and keeps the child from going on with the tests of the
        // parent.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's view was mapped before the fork and sees the child's text, so both names led to
    // the same memory.
    EXPECT_STREQ(view, "from the child");
    EXPECT_TRUE(Exists(name)) << "the child's close leaves the parent's handle";
    UnmapViewOfFile(view);
    CloseHandle(h);
    EXPECT_FALSE(Exists(name));
}

TEST(ModuleMapping, UnnamedMappingAndOffsets)
{
    // Offsets have to be multiples of the page size, so the sizes and offsets here are built from
    // it.
    const DWORD page = DWORD(sysconf(_SC_PAGESIZE));
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 3 * page, nullptr);
    ASSERT_NE(h, nullptr);
    auto* whole = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* tail = static_cast<char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 2 * page, page));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(tail, nullptr);
    // The second view starts two pages in, so byte 2 * page + 7 of the whole is its byte 7; with
    // pages of 4096 bytes that is byte 8199.
    whole[2 * page + 7] = 'q';
    EXPECT_EQ(tail[7], 'q');
    EXPECT_TRUE(UnmapViewOfFile(tail));
    EXPECT_TRUE(UnmapViewOfFile(whole));
    SetLastError(0);
    // The address is no longer a view, and a second unmap must fail instead of touching whatever
    // may be there.
    EXPECT_FALSE(UnmapViewOfFile(whole));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));

    // With pages of 4096 bytes the mapping has 12288. Offset 2048 is not on a page boundary,
    // offset 12288 leaves nothing to map, and 8192 + 4097 = 12289 is one byte too far.
    struct Case {
        DWORD offset;
        SIZE_T bytes;
        DWORD error;
    } bad[] = {
        {page / 2, 0, ERROR_MAPPED_ALIGNMENT},
        {3 * page, 0, ERROR_ACCESS_DENIED},      // starts at the end
        {2 * page, page + 1, ERROR_ACCESS_DENIED},  // runs past it
    };
    for (const Case& c : bad) {
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, c.offset, c.bytes), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    CloseHandle(h);
}

TEST(ModuleMapping, RefusedRequests)
{
    const std::u16string name = UniqueName("refused");
    struct Case {
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    } cases[] = {
        {nullptr, PAGE_READWRITE, 4096, ERROR_INVALID_HANDLE},  // file-backed: no file handles here
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
        {INVALID_HANDLE_VALUE, PAGE_EXECUTE_READWRITE, 4096, ERROR_INVALID_PARAMETER},
    };
    // Each case has one bad argument and the others valid, so the error can be put down to that
    // argument.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, 0, c.size, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    // The refused creations all used this name, and none may have left a mapping behind under it.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // A valid handle, but to an object of another kind, which has to be refused as well.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(event, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(event);

    // Read-only mappings give read-only views.
    HANDLE readOnly = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
    ASSERT_NE(readOnly, nullptr);
    // The protection given at creation limits the views, even though this handle comes from the
    // creation itself and not from an open for reading.
    EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    void* view = MapViewOfFile(readOnly, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
    CloseHandle(readOnly);
}

}  // namespace
