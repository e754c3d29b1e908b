// Environment variables and the command line of the process.
#pragma once

#include "windef.h"
#include "winerror.h"

// Names compare case-insensitively, as on Windows; values are UTF-16 (W) or
// UTF-8 (A) views of the process environment. An empty value reads as
// absent. A too-small buffer gets the size needed including the NUL.
WINPLAT_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
WINPLAT_API DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
// A NULL value deletes the variable.
WINPLAT_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
WINPLAT_API BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);

// The arguments of /proc/self/cmdline joined by spaces, each quoted the way
// the Windows argument parser reads back when it holds blanks or quotes.
WINPLAT_API LPSTR WINAPI GetCommandLineA(void);
WINPLAT_API LPWSTR WINAPI GetCommandLineW(void);
