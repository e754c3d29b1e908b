// The C runtime's structured-exception translator, kept per thread.
#pragma once

#include "winnt.h"

typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

// Installs the calling thread's translator and returns the previous one.
// Only RaiseException reaches it: processor faults arrive as signals and are
// not translated.
WINPLAT_API _se_translator_function __cdecl _set_se_translator(_se_translator_function translator);
