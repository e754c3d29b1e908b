// Event log, path stripping and the floating-point control word.
#include <windows.h>
#include <shlwapi.h>
#include <winplat/testing.h>

#include <gtest/gtest.h>

#include <fenv.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Checks three small services: event log reports, stripping a path down to its last component, and
// the floating-point control word. For the event log, a hook hands each report to Capture, which
// appends an Event to a vector that the test reads after the hook is removed. The control word
// test changes the state of the running thread, so its steps depend on their order and it ends
// with round-to-nearest restored.
struct Event {
    std::string source;
    WORD type, category;
    DWORD id;
    std::string text;
};

void Capture(const char* source, WORD type, WORD category, DWORD id, const char* text, void* context)
{
    // The context is the vector's address as given to the hook; the texts are copied into
    // std::string members, so they outlive the call.
    static_cast<std::vector<Event>*>(context)->push_back({source, type, category, id, text});
}

TEST(ModuleServices, EventLogReportsThroughARegisteredSource)
{
    std::vector<Event> events;
    winplat_SetEventLogHook(Capture, &events);
    HANDLE source = RegisterEventSourceW(nullptr, u"Kelvaro");
    ASSERT_NE(source, nullptr);
    LPCWSTR one[] = {u"Fatal error occurred in the \"Stre\u00DF\" operation."};
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, one, nullptr));
    LPCWSTR two[] = {u"first", u"second"};
    // Category 3, event id 42, two strings and no raw data.
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_WARNING_TYPE, 3, 42, nullptr, 2, 0, two, nullptr));
    EXPECT_TRUE(DeregisterEventSource(source));
    // The hook holds the address of a local vector, so it must be gone before the test returns.
    winplat_SetEventLogHook(nullptr, nullptr);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].source, "Kelvaro");
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    // The hook receives UTF-8: U+00DF arrives as the two bytes C3 9F.
    EXPECT_EQ(events[0].text, "Fatal error occurred in the \"Stre\xC3\x9F\" operation.");
    EXPECT_EQ(events[1].type, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(events[1].category, 3);
    EXPECT_EQ(events[1].id, 42u);
    // Several strings reach the hook as one text, joined by a newline.
    EXPECT_EQ(events[1].text, "first\nsecond");

    // A closed source, a remote server, no source name.
    SetLastError(0);
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, one, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeregisterEventSource(source));
    EXPECT_EQ(RegisterEventSourceW(u"\\\\server", u"Kelvaro"), nullptr);
    EXPECT_EQ(RegisterEventSourceW(nullptr, nullptr), nullptr);
    // Not an event source.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(ReportEventW(event, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, one, nullptr));
    EXPECT_FALSE(DeregisterEventSource(event));
    // The handle still closes normally, so the two refused calls left it alone.
    EXPECT_TRUE(CloseHandle(event));
}

TEST(ModuleServices, PathStripPathKeepsTheLastComponent)
{
    // A drive colon ends a component just as either slash does. A trailing separator does not
    // start a new one, so "c:\dir\" gives "dir\" rather than an empty string.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"C:\\Prog\\Bin\\kvQtProxy.dll", u"kvQtProxy.dll"},
        {u"/usr/lib/kvqt/kvQtProxy.so", u"kvQtProxy.so"},
        {u"C:kvQtProxy.dll", u"kvQtProxy.dll"},
        {u"c:\\dir\\", u"dir\\"},
        {u"name", u"name"},
        {u"", u""},
        {u"\\\\server\\share", u"share"},
    };
    for (const auto& c : cases) {
        // The function edits its argument in place, so each input is copied into a writable
        // buffer.
        std::u16string buffer(c.in);
        PathStripPathW(buffer.data());
        // The buffer keeps its old length, so c_str() cuts it at the new terminator: 15 characters
        // become 13 for "C:kvQtProxy.dll".
        EXPECT_EQ(std::u16string(buffer.c_str()), c.out);
    }
    PathStripPathW(nullptr);
}

TEST(ModuleServices, ControlfpMasksExceptionsButNeverUnmasks)
{
    unsigned int control = 0;
    // A zero mask changes nothing and only reads the current word.
    ASSERT_EQ(_controlfp_s(&control, 0, 0), 0);
    EXPECT_EQ(control & _MCW_EM, _MCW_EM) << "all masked by default";

    // Something enabled the invalid-operation trap: masking it works.
    feenableexcept(FE_INVALID);
    ASSERT_EQ(_controlfp_s(&control, 0, 0), 0);
    // A clear mask bit means that the trap is enabled.
    EXPECT_EQ(control & _EM_INVALID, 0u);
    // Only bits in the mask argument are applied, so of the full _MCW_EM value just the
    // invalid-operation bit takes effect.
    EXPECT_EQ(_controlfp_s(&control, _MCW_EM, _EM_INVALID), 0);
    EXPECT_EQ(fegetexcept() & FE_INVALID, 0);
    EXPECT_EQ(control & _MCW_EM, _MCW_EM);

    // Unmasking is refused and changes nothing; so are unknown bits.
    EXPECT_EQ(_controlfp_s(&control, 0, _EM_ZERODIVIDE), EINVAL);
    EXPECT_EQ(fegetexcept(), 0);
    EXPECT_EQ(control & _MCW_EM, _MCW_EM);
    EXPECT_EQ(_controlfp_s(nullptr, 0x10000, 0x30000), EINVAL);

    ASSERT_EQ(_controlfp_s(&control, _RC_CHOP, _MCW_RC), 0);
    // fegetround confirms that the real rounding mode changed, not just the reported word.
    EXPECT_EQ(fegetround(), FE_TOWARDZERO);
    EXPECT_EQ(control & _MCW_RC, _RC_CHOP);
    // Puts the usual rounding back for tests that run later on this thread.
    ASSERT_EQ(_controlfp_s(&control, _RC_NEAR, _MCW_RC), 0);
    EXPECT_EQ(fegetround(), FE_TONEAREST);
}

}  // namespace
