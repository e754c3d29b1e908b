// The per-thread structured-exception translator and RaiseException.
#include <eh.h>

#include <cstdio>
#include <cstdlib>

namespace {
thread_local _se_translator_function t_translator = nullptr;
}

_se_translator_function __cdecl _set_se_translator(_se_translator_function translator)
{
    _se_translator_function previous = t_translator;
    t_translator = translator;
    return previous;
}

void WINAPI RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags, DWORD nNumberOfArguments,
                           const ULONG_PTR* lpArguments)
{
    EXCEPTION_RECORD record{};
    record.ExceptionCode = dwExceptionCode;
    record.ExceptionFlags = dwExceptionFlags & EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    if (nNumberOfArguments > EXCEPTION_MAXIMUM_PARAMETERS) nNumberOfArguments = EXCEPTION_MAXIMUM_PARAMETERS;
    if (!lpArguments) nNumberOfArguments = 0;
    record.NumberParameters = nNumberOfArguments;
    for (DWORD i = 0; i < nNumberOfArguments; ++i) record.ExceptionInformation[i] = lpArguments[i];
    EXCEPTION_POINTERS pointers{&record, nullptr};

    if (_se_translator_function translator = t_translator) translator(dwExceptionCode, &pointers);
    // Not translated, or the translator returned: nothing handles it.
    std::fprintf(stderr, "Unhandled exception 0x%08X\n", unsigned(dwExceptionCode));
    std::abort();
}
