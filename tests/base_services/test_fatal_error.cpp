// Structured exceptions as C++ exceptions, fatal-error reports and log
// entries, and the error texts of HRESULTs.
#include "variant_support.h"

#include <Quellmar/FatalError.h>

#include <atlbase.h>
#include <winplat/testing.h>

#include <QString>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Quellmar;

namespace {

// Owns copies of the strings, because an entry is examined after the hook that delivered it has
// returned.
struct LoggedEvent {
    std::string source;
    WORD type;
    std::string text;
};

// Captures the event log (and the debugger output) for the life of a test.
class EventLogCapture : public ::testing::Test {
protected:
    // The addresses of the fixture's own members go along as context, since the hooks are static
    // functions and have no other way to reach the running test.
    void SetUp() override
    {
        winplat_SetEventLogHook(&OnEvent, &events);
        winplat_SetDebugOutputHook(&OnDebugOutput, &debugOutput);
    }
    void TearDown() override
    {
        // The hooks hold pointers into this fixture, so they must be gone before it is destroyed;
        // a later log call would otherwise write to dead members.
        winplat_SetEventLogHook(nullptr, nullptr);
        winplat_SetDebugOutputHook(nullptr, nullptr);
    }
    // Keeps source, type and text. The two unnamed numbers are dropped, so no test here checks
    // them.
    static void OnEvent(const char* source, WORD type, WORD, DWORD, const char* text, void* context)
    {
        static_cast<std::vector<LoggedEvent>*>(context)->push_back({source, type, text});
    }
    static void OnDebugOutput(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

    std::vector<LoggedEvent> events;
    std::string debugOutput;
};

std::string Utf8(const WCHAR* text) { return QString::fromUtf16(text).toStdString(); }

std::string ExecutableName()
{
    WCHAR path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    std::string s = Utf8(path);
    // Paths are split at a forward slash. Without one, find_last_of gives npos, and npos + 1 wraps
    // to 0, so the whole string is returned.
    return s.substr(s.find_last_of('/') + 1);
}

// Builds the exception by hand, so a report can be tested for codes that would be hard to raise
// for real. The code is stored both beside the record and inside it, as a translated exception has
// it, and two parameters are declared even for codes that use none.
SEH_Exception MakeException(DWORD code, void* address, ULONG_PTR p0 = 0, ULONG_PTR p1 = 0)
{
    SEH_Exception e{};
    e.code = code;
    e.record.ExceptionCode = code;
    e.record.ExceptionAddress = address;
    e.record.NumberParameters = 2;
    e.record.ExceptionInformation[0] = p0;
    e.record.ExceptionInformation[1] = p1;
    return e;
}

// Its address is what counts: the tests install it as a recognisable value and check that the same
// pointer comes back.
void MarkerTranslator(unsigned int, EXCEPTION_POINTERS*) {}

TEST(SehTranslation, RaisedExceptionArrivesAsSehException)
{
    const _se_translator_function previous = InstallSehTranslator();
    // For an access violation the first argument tells the kind of access, where 1 is a write, and
    // the second is the address that was touched.
    const ULONG_PTR arguments[] = {1, 0xDEADBEEF};
    try {
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 2, arguments);
        // Reached if RaiseException returns, which would mean that no translator turned the
        // exception into a C++ one.
        ADD_FAILURE() << "not thrown";
    } catch (const SEH_Exception& e) {
        EXPECT_EQ(e.code, EXCEPTION_ACCESS_VIOLATION);
        EXPECT_EQ(e.record.ExceptionCode, EXCEPTION_ACCESS_VIOLATION);
        EXPECT_EQ(e.record.NumberParameters, 2u);
        EXPECT_EQ(e.record.ExceptionInformation[0], 1u);
        EXPECT_EQ(e.record.ExceptionInformation[1], 0xDEADBEEFu);
        EXPECT_NE(e.record.ExceptionAddress, nullptr);
    }
    // _set_se_translator returns the function it replaces, so this one call restores the earlier
    // state and proves that SehTranslator was installed.
    EXPECT_EQ(_set_se_translator(previous), &SehTranslator);
}

TEST(SehTranslation, TranslatorIsPerThreadAndReportRestoresThePrevious)
{
    _set_se_translator(&MarkerTranslator);
    EXPECT_EQ(InstallSehTranslator(), &MarkerTranslator);
    // Another thread has its own, unset translator.
    _se_translator_function other = &MarkerTranslator;
    // The new thread reads its translator by replacing it. Starting other with the marker makes a
    // null result meaningful, as it must have been written by the thread.
    std::thread([&] { other = _set_se_translator(nullptr); }).join();
    EXPECT_EQ(other, nullptr);

    // The third argument is the translator to put back. The report reinstates it on this thread,
    // which the next line reads while leaving the thread with none.
    ReportFatalError(u"op", MakeException(EXCEPTION_INT_OVERFLOW, nullptr), &MarkerTranslator);
    EXPECT_EQ(_set_se_translator(nullptr), &MarkerTranslator);
}

TEST(SehTranslation, TranslatorWithoutRecordThrowsTheCodeAlone)
{
    try {
        SehTranslator(0xE0000001, nullptr);
    } catch (const SEH_Exception& e) {
        EXPECT_EQ(e.code, 0xE0000001u);
        EXPECT_EQ(e.record.ExceptionCode, 0u);
    }
}

TEST_F(EventLogCapture, FatalErrorReportNamesOperationModulesAndException)
{
    const std::string exe = ExecutableName();
    // An address inside this executable's code, one outside any image.
    void* inside = reinterpret_cast<void*>(&ExecutableName);
    // A heap address lies in no loaded module, so the report has to fall back to "<unknown>" for
    // it.
    std::unique_ptr<int> heap(new int(0));

    struct Case {
        DWORD code;
        void* address;
        ULONG_PTR p0;
        ULONG_PTR p1;
        std::string module;
        std::string description;
    };
    // The first two rows fix the access violation text: p0 chooses writing (1) or reading (0), and
    // p1 is printed as its low 32 bits, so 0x123456789A becomes 0x3456789a. The other rows have a
    // fixed text for each code. A stack overflow is among the codes that get "Unknown exception",
    // and a null address has no module, like one on the heap.
    const std::vector<Case> cases = {
        {EXCEPTION_ACCESS_VIOLATION, inside, 1, 0x123456789Aull, exe, "Access violation writing location 0x3456789a"},
        {EXCEPTION_ACCESS_VIOLATION, heap.get(), 0, 0x10, "<unknown>", "Access violation reading location 0x00000010"},
        {EXCEPTION_DATATYPE_MISALIGNMENT, inside, 0, 0, exe, "Datatype misalignment"},
        {EXCEPTION_IN_PAGE_ERROR, inside, 0, 0, exe, "In page error"},
        {EXCEPTION_ILLEGAL_INSTRUCTION, inside, 0, 0, exe, "Illegal instruction"},
        {EXCEPTION_NONCONTINUABLE_EXCEPTION, inside, 0, 0, exe, "Windows cannot continue from this exception"},
        {EXCEPTION_INVALID_DISPOSITION, inside, 0, 0, exe,
         "An invalid exception disposition was returned by an exception handler"},
        {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, inside, 0, 0, exe, "Array bounds exceeded"},
        {EXCEPTION_FLT_DENORMAL_OPERAND, inside, 0, 0, exe, "Floating-point denormal operand"},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, inside, 0, 0, exe, "Floating-point division by zero"},
        {EXCEPTION_FLT_INEXACT_RESULT, inside, 0, 0, exe, "Floating-point inexact result"},
        {EXCEPTION_FLT_INVALID_OPERATION, inside, 0, 0, exe, "Floating-point invalid operation"},
        {EXCEPTION_FLT_OVERFLOW, inside, 0, 0, exe, "Floating-point overflow"},
        {EXCEPTION_FLT_STACK_CHECK, inside, 0, 0, exe, "Floating-point stack check"},
        {EXCEPTION_FLT_UNDERFLOW, inside, 0, 0, exe, "Floating-point underflow"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, inside, 0, 0, exe, "Integer division by zero"},
        {EXCEPTION_INT_OVERFLOW, inside, 0, 0, exe, "Integer overflow"},
        {EXCEPTION_PRIV_INSTRUCTION, inside, 0, 0, exe, "Privileged instruction"},
        {EXCEPTION_STACK_OVERFLOW, inside, 0, 0, exe, "Unknown exception"},
        {0xE06D7363, nullptr, 0, 0, "<unknown>", "Unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Emptied for each row, so that the size check below counts the entries of this report
        // alone.
        events.clear();
        // The operation name contains a format specifier on purpose. It must appear in the log as
        // written; used as a format, it would consume an argument that does not exist.
        ReportFatalError(u"Save %s", MakeException(c.code, c.address, c.p0, c.p1), nullptr);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].source, "Kelvaro");
        EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
        char expected[1024];
        // The address is cut to its low 32 bits and printed in lower case, while the code is in
        // upper case, such as 0xC0000005 for an access violation. The doubled percent sign yields
        // the single one that the operation name has.
        std::snprintf(expected, sizeof expected,
                      "Fatal error occurred in the \"Save %%s\" operation. First-chance exception at 0x%08x (%s) in "
                      "%s: 0x%08X: %s",
                      unsigned(reinterpret_cast<ULONG_PTR>(c.address) & 0xFFFFFFFFu), c.module.c_str(), exe.c_str(),
                      unsigned(c.code), c.description.c_str());
        EXPECT_EQ(events[0].text, expected);
    }
}

TEST_F(EventLogCapture, LogWritersFormatAndTypeTheirEvents)
{
    LogInformation(u"%s has %d items", u"list", 3);
    LogWarning(u"%u%%", 90u);
    LogError(u"0x%08X", 0xC0FFEEu);
    // The general writer takes the event type from the caller, so it can write types that the
    // three named writers do not offer.
    LogEvent(EVENTLOG_AUDIT_SUCCESS, u"%s", u"plain");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, EVENTLOG_INFORMATION_TYPE);
    EXPECT_EQ(events[0].text, "list has 3 items");
    EXPECT_EQ(events[1].type, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(events[1].text, "90%");
    EXPECT_EQ(events[2].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(events[2].text, "0x00C0FFEE");
    EXPECT_EQ(events[3].type, EVENTLOG_AUDIT_SUCCESS);
    for (const LoggedEvent& e : events) EXPECT_EQ(e.source, "Kelvaro");

    DebugTrace(u"trace %d", 7);
    EXPECT_EQ(debugOutput, "trace 7");
}

TEST_F(EventLogCapture, NullOrMalformedFormatThrowsInvalidArg)
{
    // Runs a call and turns a thrown CAtlException into its HRESULT; S_OK means that nothing was
    // thrown. Exceptions of other types pass through and fail the test.
    const auto code = [](auto&& call) {
        try {
            call();
        } catch (const CAtlException& e) {
            return HRESULT(e);
        }
        return S_OK;
    };
    EXPECT_EQ(code([] { LogError(nullptr); }), E_INVALIDARG);
    // A %n specifier would write through its argument instead of printing, and it is refused like
    // a null format.
    EXPECT_EQ(code([] { LogInformation(u"%n", nullptr); }), E_INVALIDARG);
    EXPECT_EQ(code([] { DebugTrace(nullptr); }), E_INVALIDARG);
    // The refusal comes before any output, so neither the event log nor the debugger has received
    // a partial text.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(debugOutput.empty());
}

struct DescriptionCase {
    const char* name;
    HRESULT hr;
    const WCHAR* excepDescription;  // NULL: no exception information
    std::u16string description;
};

TEST(ErrorText, DescriptionComesFromExceptionInfoSystemTextOrTheCode)
{
    // The rows follow the order of choice. The caller's description counts for DISP_E_EXCEPTION
    // alone, and then if it is not empty; next comes the system's text with its line end; a code
    // without one is printed in hexadecimal without leading zeros, so 0x00040123 gives "0x40123".
    const DescriptionCase cases[] = {
        {"exception info", DISP_E_EXCEPTION, u"Disk full", u"Disk full"},
        {"empty exception description", DISP_E_EXCEPTION, u"", u"Exception occurred.\r\n"},
        {"no exception info", DISP_E_EXCEPTION, nullptr, u"Exception occurred.\r\n"},
        {"description ignored for another code", E_FAIL, u"ignored", u"Unspecified error\r\n"},
        {"member not found", DISP_E_MEMBERNOTFOUND, nullptr, u"Member not found.\r\n"},
        {"unknown failure", HRESULT(0x8BADF00D), nullptr, u"0x8badf00d"},
        {"unknown success code", HRESULT(0x00040123), nullptr, u"0x40123"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXCEPINFO info{};
        CComBSTR description(c.excepDescription);
        // Info borrows the string, which the CComBSTR above still owns and frees, so nothing may
        // free it through info.
        info.bstrDescription = description;
        // The target starts filled to show that the text is replaced and not appended to.
        CComBSTR text(u"earlier content");
        EXPECT_EQ(GetErrorDescription(&text, c.hr, c.excepDescription ? &info : nullptr), &text);
        EXPECT_EQ(std::u16string(text.m_str, text.Length()), c.description);

        CComBSTR full;
        EXPECT_EQ(GetErrorText(&full, c.hr, c.excepDescription ? &info : nullptr), &full);
        EXPECT_EQ(std::u16string(full.m_str, full.Length()), u"Error: " + c.description);
    }
    // A null target is accepted and handed back, with no text produced.
    EXPECT_EQ(GetErrorText(nullptr, E_FAIL, nullptr), nullptr);
}

}  // namespace
