/*
 * Turns structured exceptions into C++ exceptions, writes messages to the event log and the
 * debugger, and builds error texts for HRESULTs. A thread installs the translator and keeps the
 * previous one; the code that catches the exception hands both to ReportFatalError, which restores
 * the previous translator before it writes the event. The variadic functions pass a va_list down
 * to FormatV, which does the formatting. Event-log writers open a source for each message and do
 * nothing where IsWindowsNT says no.
 */
#include "FatalError.h"

#include "OsVersion.h"

#include <atlbase.h>
#include <shlwapi.h>

#include <string>

namespace Quellmar {
namespace {

using WideString = std::basic_string<WCHAR>;

constexpr WCHAR kEventSource[] = u"Kelvaro";
constexpr WCHAR kUnknownModule[] = u"<unknown>";
constexpr DWORD kModuleNameChars = MAX_PATH + 1;

// printf-style formatting into a string of the exact length.
WideString FormatV(LPCWSTR format, va_list args)
{
    if (!format) AtlThrow(E_INVALIDARG);
    va_list sizing;
    // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the real
    // formatting below.
    va_copy(sizing, args);
    const int length = _vscwprintf(format, sizing);
    va_end(sizing);
    if (length < 0) AtlThrow(E_INVALIDARG);
    // The extra element holds the terminator that vswprintf_s writes and is cut off again: "%d"
    // with 42 measures 2, formats into 3 units and returns 2.
    WideString text(size_t(length) + 1, u'\0');
    if (vswprintf_s(text.data(), text.size(), format, args) != length) AtlThrow(E_INVALIDARG);
    text.resize(size_t(length));
    return text;
}

// Ends a variable argument list on every way out, a throw included.
struct VaListEnd {
    va_list& args;
    ~VaListEnd() { va_end(args); }
};

WideString Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // Declared before FormatV runs, because FormatV throws on a bad format and va_end must still
    // follow va_start.
    VaListEnd end{args};
    return FormatV(format, args);
}

// Last path component of a module's file name; empty when it has none.
WideString ModuleBaseName(HMODULE module)
{
    WCHAR name[kModuleNameChars] = {};
    if (!GetModuleFileNameW(module, name, kModuleNameChars)) return WideString();
    PathStripPathW(name);
    return name;
}

// A module's handle is the base address of its mapping, so the allocation base around the address
// serves as the HMODULE. An address outside an image mapping, such as heap memory, gives an empty
// string.
WideString FaultModuleName(const void* address)
{
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(address, &info, sizeof info) || info.Type != MEM_IMAGE) return WideString();
    return ModuleBaseName(static_cast<HMODULE>(info.AllocationBase));
}

struct ExceptionText {
    DWORD code;
    const WCHAR* text;
};

constexpr ExceptionText kExceptionTexts[] = {
    {EXCEPTION_DATATYPE_MISALIGNMENT, u"Datatype misalignment"},
    {EXCEPTION_IN_PAGE_ERROR, u"In page error"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, u"Illegal instruction"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, u"Windows cannot continue from this exception"},
    {EXCEPTION_INVALID_DISPOSITION, u"An invalid exception disposition was returned by an exception handler"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, u"Array bounds exceeded"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, u"Floating-point denormal operand"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, u"Floating-point division by zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, u"Floating-point inexact result"},
    {EXCEPTION_FLT_INVALID_OPERATION, u"Floating-point invalid operation"},
    {EXCEPTION_FLT_OVERFLOW, u"Floating-point overflow"},
    {EXCEPTION_FLT_STACK_CHECK, u"Floating-point stack check"},
    {EXCEPTION_FLT_UNDERFLOW, u"Floating-point underflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, u"Integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, u"Integer overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, u"Privileged instruction"},
};

WideString ExceptionDescription(const EXCEPTION_RECORD& record)
{
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        // The record's second parameter is the address touched; its low 32 bits are printed, so
        // 0x00007FF612345678 appears as 0x12345678.
        return Format(u"Access violation %s location 0x%08x",
                      record.ExceptionInformation[0] ? u"writing" : u"reading",
                      unsigned(record.ExceptionInformation[1] & 0xFFFFFFFFu));
    }
    for (const ExceptionText& entry : kExceptionTexts) {
        if (entry.code == record.ExceptionCode) return entry.text;
    }
    return u"Unknown exception";
}

// Registers the event source around one report.
class EventSource {
public:
    EventSource() : m_handle(RegisterEventSourceW(nullptr, kEventSource)) {}
    ~EventSource()
    {
        if (m_handle) DeregisterEventSource(m_handle);
    }
    // A copy would deregister the same handle a second time.
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    explicit operator bool() const { return m_handle != nullptr; }
    void Report(WORD type, const WideString& text) const
    {
        LPCWSTR strings[] = {text.c_str()};
        // The text goes in as the event's one insertion string, with category and event ID 0, no
        // user SID and no raw data.
        ReportEventW(m_handle, type, 0, 0, nullptr, 1, 0, strings, nullptr);
    }

private:
    HANDLE m_handle;
};

void WriteEventLogText(WORD type, const WideString& text)
{
    if (!IsWindowsNT()) return;
    EventSource source;
    if (source) source.Report(type, text);
}

BSTR AllocBstr(const WideString& text)
{
    BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!b) AtlThrow(E_OUTOFMEMORY);
    return b;
}

}  // namespace

void __cdecl SehTranslator(unsigned int code, EXCEPTION_POINTERS* pointers)
{
    // The record is copied because the system's pointers do not outlive the handling of the
    // exception. Without a record it stays zeroed and the code alone is kept.
    SEH_Exception exception{};
    exception.code = code;
    if (pointers && pointers->ExceptionRecord) exception.record = *pointers->ExceptionRecord;
    throw exception;
}

_se_translator_function InstallSehTranslator()
{
    return _set_se_translator(&SehTranslator);
}

void ReportFatalError(LPCWSTR operation, const SEH_Exception& exception, _se_translator_function previous)
{
    // Comes before the platform check so that the translator is put back even where no event is
    // written. Translators are per thread, so this must run on the thread that installed
    // SehTranslator.
    _set_se_translator(previous);
    if (!IsWindowsNT()) return;

    const EXCEPTION_RECORD& record = exception.record;
    WideString faultModule = FaultModuleName(record.ExceptionAddress);
    WideString processModule = ModuleBaseName(nullptr);
    if (faultModule.empty()) faultModule = kUnknownModule;
    if (processModule.empty()) processModule = kUnknownModule;

    // The description is appended, never used as a format: the operation
    // name may hold "%".
    WideString report = Format(u"Fatal error occurred in the \"%s\" operation. First-chance exception at 0x%08x (%s) "
                               u"in %s: 0x%08X: ",
                               operation ? operation : u"",
                               unsigned(reinterpret_cast<ULONG_PTR>(record.ExceptionAddress) & 0xFFFFFFFFu),
                               faultModule.c_str(), processModule.c_str(), unsigned(record.ExceptionCode));
    report += ExceptionDescription(record);
    WriteEventLogText(EVENTLOG_ERROR_TYPE, report);
}

void WriteEventLogV(WORD type, LPCWSTR format, va_list args)
{
    if (!IsWindowsNT()) return;
    EventSource source;
    if (!source) return;
    // Formatting waits until a source is open, so a bad format throws only when there is a log to
    // write to; the source's destructor closes the handle on that way out too.
    source.Report(type, FormatV(format, args));
}

void LogEvent(WORD type, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    VaListEnd end{args};
    WriteEventLogV(type, format, args);
}

#define QUELLMAR_EVENT_LOG_WRITER(name, type) \
    void name(LPCWSTR format, ...)            \
    {                                         \
        va_list args;                         \
        va_start(args, format);               \
        VaListEnd end{args};                  \
        WriteEventLogV(type, format, args);   \
    }
QUELLMAR_EVENT_LOG_WRITER(LogInformation, EVENTLOG_INFORMATION_TYPE)
QUELLMAR_EVENT_LOG_WRITER(LogWarning, EVENTLOG_WARNING_TYPE)
QUELLMAR_EVENT_LOG_WRITER(LogError, EVENTLOG_ERROR_TYPE)
#undef QUELLMAR_EVENT_LOG_WRITER

void DebugTraceV(LPCWSTR format, va_list args)
{
    OutputDebugStringW(FormatV(format, args).c_str());
}

void DebugTrace(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    VaListEnd end{args};
    DebugTraceV(format, args);
}

BSTR* GetErrorDescription(BSTR* out, HRESULT hr, const EXCEPINFO* excepInfo)
{
    if (!out) return out;
    WideString text;
    // A dispatch exception can carry its own text, taken by BSTR length so that embedded nulls
    // survive. An empty one falls through to the system message.
    if (hr == DISP_E_EXCEPTION && excepInfo && excepInfo->bstrDescription)
        text.assign(excepInfo->bstrDescription, SysStringLen(excepInfo->bstrDescription));
    if (text.empty()) {
        LPWSTR message = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores the address of a buffer it
        // allocates, hence the cast; that buffer must go back through LocalFree.
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                            DWORD(hr), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
        if (message) {
            text.assign(message, length);
            LocalFree(message);
        }
    }
    if (text.empty()) text = Format(u"0x%x", unsigned(hr));
    // The new string is allocated before the old one is freed, so a throw leaves *out untouched.
    BSTR result = AllocBstr(text);
    SysFreeString(*out);
    *out = result;
    return out;
}

BSTR* GetErrorText(BSTR* out, HRESULT hr, const EXCEPINFO* excepInfo)
{
    if (!out) return out;
    CComBSTR description;
    GetErrorDescription(&description, hr, excepInfo);
    CComBSTR prefix(u"Error: ");
    BSTR result = nullptr;
    if (description.Length() != 0) {
        // VarBstrCat puts a new BSTR into result; *out is replaced only once that has succeeded.
        const HRESULT cat = VarBstrCat(prefix, description, &result);
        if (FAILED(cat)) AtlThrow(cat);
    } else {
        result = prefix.Detach();
    }
    SysFreeString(*out);
    *out = result;
    return out;
}

}  // namespace Quellmar
