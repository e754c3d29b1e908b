// Code-page conversions and the user32 character helpers. The ANSI code page
// is UTF-8 here, so CP_ACP, CP_THREAD_ACP and CP_OEMCP all mean CP_UTF8.
#pragma once

#include "windef.h"
#include "winerror.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Invalid input becomes U+FFFD unless MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS ask for ERROR_NO_UNICODE_TRANSLATION instead. A -1
// length includes the terminating NUL in the count; a zero-sized output
// returns the size needed.
WINPLAT_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar);
WINPLAT_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar);

// Case mapping and comparison by Unicode rules (locale-independent).
WINPLAT_API DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
WINPLAT_API DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
// A pointer whose high 48 bits are zero is a single character, as on Windows.
WINPLAT_API LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
WINPLAT_API LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
WINPLAT_API int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
WINPLAT_API int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
WINPLAT_API int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
WINPLAT_API int WINAPI lstrlenW(LPCWSTR lpString);
WINPLAT_API int WINAPI lstrlenA(LPCSTR lpString);
WINPLAT_API LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
