// Layouts and GUID services of the stand-in.
#include <objbase.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// For a 64-bit target: an 8-byte header and a 16-byte union, whose record case holds two pointers,
// make 24.
static_assert(sizeof(VARIANT) == 24);
static_assert(sizeof(DECIMAL) == 16);
static_assert(sizeof(OLECHAR) == 2);
// LONG must stay 32 bits although C++ long has 64 here, so a plain typedef to long would stop the
// build.
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4 && sizeof(HRESULT) == 4);
static_assert(sizeof(LONGLONG) == 8 && sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8);
static_assert(sizeof(SAFEARRAY) == 32);
static_assert(sizeof(DISPPARAMS) == 24);

TEST(Guid, UuidofMatchesTheDeclaredIid)
{
    EXPECT_EQ(__uuidof(IUnknown), IID_IUnknown);
    IDispatch* p = nullptr;
    // p is null, so the answer can come only from its declared type, given as a pointer or as what
    // it points to.
    EXPECT_EQ(__uuidof(p), IID_IDispatch);
    EXPECT_EQ(__uuidof(*p), IID_IDispatch);
    EXPECT_EQ(IID_IDispatch.Data1, 0x00020400u);
    EXPECT_EQ(IID_IDispatch.Data4[7], 0x46);
}

TEST(Guid, TextRoundTripAndVersion4)
{
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The top four bits of Data3 hold the version and the top two bits of Data4[0] the variant,
    // binary 10.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
    // 38 characters and the terminator need 39 places. The refused call must also leave the buffer
    // alone, because text is parsed next.
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
    GUID back;
    ASSERT_EQ(IIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, g);

    OLECHAR unk[39];
    StringFromGUID2(IID_IUnknown, unk, 39);
    EXPECT_EQ(std::u16string(unk), u"{00000000-0000-0000-C000-000000000046}");
    // One hex digit short here, and no braces in the next call: both are refused rather than
    // completed.
    EXPECT_EQ(IIDFromString(u"{00000000-0000-0000-C000-00000000004}", &back), CO_E_CLASSSTRING);
    EXPECT_EQ(IIDFromString(u"00000000-0000-0000-C000-000000000046", &back), CO_E_CLASSSTRING);
}

namespace {

bool IsVersion4(const GUID& g) { return g.Data3 >> 12 == 4 && (g.Data4[0] & 0xC0) == 0x80; }

}  // namespace

// GUIDs from one block of randomness and from many threads never repeat.
TEST(Guid, DistinctAcrossCallsAndThreads)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 200;  // several blocks per thread
    // The outer vector has its full size before the threads start, so each thread appends to its
    // own list without a lock.
    std::vector<std::vector<GUID>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) {
                GUID g;
                // A failed call adds nothing and shows up below as a list shorter than kEach.
                if (CoCreateGuid(&g) == S_OK) made[t].push_back(g);
            }
        });
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> seen;
    for (const auto& list : made) {
        ASSERT_EQ(list.size(), size_t(kEach));
        for (const GUID& g : list) {
            EXPECT_TRUE(IsVersion4(g));
            // GUID has no ordering for the set, so its raw bytes serve as the key. The explicit
            // length keeps zero bytes from cutting it short.
            seen.insert(std::string(reinterpret_cast<const char*>(&g), sizeof g));
        }
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

// A forked child does not repeat the GUIDs its parent goes on to make.
TEST(Guid, ForkedChildDrawsItsOwn)
{
    GUID first;
    ASSERT_EQ(CoCreateGuid(&first), S_OK);  // the parent's block is drawn
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GUID mine[4] = {};
        // Results are not checked here: a GUID left zero fails the version test in the parent.
        for (GUID& g : mine) CoCreateGuid(&g);
        const ssize_t written = write(fds[1], mine, sizeof mine);
        // _exit leaves without running the exit handlers and the rest of the test run a second
        // time in the child.
        _exit(written == ssize_t(sizeof mine) ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies early gives end of file instead of a
    // read that blocks forever.
    close(fds[1]);
    GUID childMade[4] = {};
    ASSERT_EQ(read(fds[0], childMade, sizeof childMade), ssize_t(sizeof childMade));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const GUID& c : childMade) {
        EXPECT_TRUE(IsVersion4(c));
        EXPECT_NE(c, first);
    }
    // If the child had gone on with a copy of the parent's block, these four would equal its four.
    for (int i = 0; i < 4; ++i) {
        GUID mine;
        ASSERT_EQ(CoCreateGuid(&mine), S_OK);
        for (const GUID& c : childMade) EXPECT_NE(mine, c);
    }
}
