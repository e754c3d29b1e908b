// Structured exceptions as C++ exceptions, fatal-error reports and other
// messages for the event log, and the error texts that go with an HRESULT.
#pragma once

#include <windows.h>
#include <eh.h>

#include <cstdarg>

namespace Quellmar {

// What SehTranslator throws: the exception code and a copy of its record
// (a nested record is copied as a pointer only).
struct SEH_Exception {
    unsigned int code;
    EXCEPTION_RECORD record;
};

// Throws a SEH_Exception for the code and the record the pointers refer to.
[[noreturn]] void __cdecl SehTranslator(unsigned int code, EXCEPTION_POINTERS* pointers);
// Makes SehTranslator the calling thread's translator; returns the previous one.
_se_translator_function InstallSehTranslator();

// Puts the previous translator back on the calling thread, then writes an
// error event naming the operation, the faulting module and the exception.
void ReportFatalError(LPCWSTR operation, const SEH_Exception& exception, _se_translator_function previous);

// Event-log entries of the source "Kelvaro" (wide printf conventions: %s
// takes a wide string). A null or malformed format throws the class library's
// exception with E_INVALIDARG.
void WriteEventLogV(WORD type, LPCWSTR format, va_list args);
void LogEvent(WORD type, LPCWSTR format, ...);
void LogInformation(LPCWSTR format, ...);
void LogWarning(LPCWSTR format, ...);
void LogError(LPCWSTR format, ...);

// The same formatting, sent to the debugger output.
void DebugTraceV(LPCWSTR format, va_list args);
void DebugTrace(LPCWSTR format, ...);

// The description of hr: the exception information's description for
// DISP_E_EXCEPTION, else the system's message text, else "0x%x". *out must be
// NULL or a BSTR; its content is replaced. Returns out.
BSTR* GetErrorDescription(BSTR* out, HRESULT hr, const EXCEPINFO* excepInfo);
// "Error: " followed by the description.
BSTR* GetErrorText(BSTR* out, HRESULT hr, const EXCEPINFO* excepInfo);

}  // namespace Quellmar
