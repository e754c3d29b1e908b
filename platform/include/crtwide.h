// The C runtime's wide-string functions for WCHAR (char16_t) strings, and
// the secure (_s) narrow ones, with the Microsoft runtime's behaviour:
// %s in a wide format takes a WCHAR string, %S the other width; long is
// 32 bits (%ld). Where that runtime would call its invalid-parameter handler
// (and end the process), these return the error code instead, with the
// output emptied.
#pragma once

#include "windef.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cwctype>

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif
#define _TRUNCATE ((size_t)-1)
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#ifndef _countof
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif

// ---------------------------------------------------------------- plain helpers
inline size_t wcslen(const WCHAR* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}
inline size_t wcsnlen(const WCHAR* s, size_t max)
{
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}
inline int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (!a[i]) break;
    }
    return 0;
}
inline int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, size_t(-1)); }
inline const WCHAR* wcschr(const WCHAR* s, WCHAR c)
{
    for (;; ++s) {
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}
inline WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }
inline const WCHAR* wcsrchr(const WCHAR* s, WCHAR c)
{
    const WCHAR* last = nullptr;
    for (;; ++s) {
        if (*s == c) last = s;
        if (!*s) return last;
    }
}
inline WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }
inline const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find)
{
    size_t n = wcslen(find);
    for (; *s; ++s) {
        if (wcsncmp(s, find, n) == 0) return s;
    }
    return n == 0 ? s : nullptr;
}
inline WCHAR* wcsstr(WCHAR* s, const WCHAR* find)
{
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), find));
}

// ---------------------------------------------------------------- case and class
// Classification by Unicode category, as the Microsoft runtime does for any
// locale (u'\u00e9' is alpha, u'\u0663' a digit).
WINPLAT_EXPORT int iswalpha(WCHAR c);
WINPLAT_EXPORT int iswalnum(WCHAR c);
WINPLAT_EXPORT int iswdigit(WCHAR c);
WINPLAT_EXPORT int iswspace(WCHAR c);
WINPLAT_EXPORT int iswupper(WCHAR c);
WINPLAT_EXPORT int iswlower(WCHAR c);
// Case mapping of the "C" locale, the runtime's default: A-Z and a-z only.
inline WCHAR towupper(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c; }
inline WCHAR towlower(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c + 32) : c; }

// Case-insensitive in the "C" locale (A-Z fold to a-z); returns the
// difference of the first differing folded characters.
WINPLAT_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
WINPLAT_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// ---------------------------------------------------------------- secure copies
WINPLAT_API errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* src);
WINPLAT_API errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* src);
// count == _TRUNCATE copies what fits and returns STRUNCATE when cut short.
WINPLAT_API errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* src, size_t count);

// Splits at the drive ("X:"), the last "\" or "/" and the last "." of the
// last component. A NULL output with size 0 is skipped; a too-small output
// gives ERANGE with every output emptied.
WINPLAT_API errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize,
                                  WCHAR* fname, size_t fnameSize, WCHAR* ext, size_t extSize);
WINPLAT_API errno_t _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize,
                                 char* fname, size_t fnameSize, char* ext, size_t extSize);

// ---------------------------------------------------------------- formatting
// Return the characters written without the NUL, or -1 (output emptied) on
// a bad format, %n, or a too-small buffer (errno ERANGE).
WINPLAT_API int swprintf_s(WCHAR* buffer, size_t sizeOfBuffer, const WCHAR* format, ...);
WINPLAT_API int vswprintf_s(WCHAR* buffer, size_t sizeOfBuffer, const WCHAR* format, va_list args);
WINPLAT_API int _vscwprintf(const WCHAR* format, va_list args);
WINPLAT_API int sprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, ...);
WINPLAT_API int vsprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, va_list args);
WINPLAT_API int _vscprintf(const char* format, va_list args);

// ---------------------------------------------------------------- numbers
WINPLAT_API errno_t _itow_s(int value, WCHAR* buffer, size_t sizeInCharacters, int radix);
// Leading blanks, a sign and decimal digits; saturates at INT_MIN/INT_MAX.
WINPLAT_API int _wtoi(const WCHAR* str);

// ---------------------------------------------------------------- array forms
template <size_t N> inline errno_t wcscpy_s(WCHAR (&dest)[N], const WCHAR* src) { return wcscpy_s(dest, N, src); }
template <size_t N> inline errno_t wcscat_s(WCHAR (&dest)[N], const WCHAR* src) { return wcscat_s(dest, N, src); }
template <size_t N> inline errno_t wcsncpy_s(WCHAR (&dest)[N], const WCHAR* src, size_t count)
{
    return wcsncpy_s(dest, N, src, count);
}
template <size_t N> inline errno_t _itow_s(int value, WCHAR (&buffer)[N], int radix)
{
    return _itow_s(value, buffer, N, radix);
}
template <size_t D, size_t P, size_t F, size_t E>
inline errno_t _wsplitpath_s(const WCHAR* path, WCHAR (&drive)[D], WCHAR (&dir)[P], WCHAR (&fname)[F], WCHAR (&ext)[E])
{
    return _wsplitpath_s(path, drive, D, dir, P, fname, F, ext, E);
}
template <size_t D, size_t P, size_t F, size_t E>
inline errno_t _splitpath_s(const char* path, char (&drive)[D], char (&dir)[P], char (&fname)[F], char (&ext)[E])
{
    return _splitpath_s(path, drive, D, dir, P, fname, F, ext, E);
}
template <size_t N> inline int swprintf_s(WCHAR (&buffer)[N], const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vswprintf_s(buffer, N, format, args);
    va_end(args);
    return r;
}
template <size_t N> inline int sprintf_s(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vsprintf_s(buffer, N, format, args);
    va_end(args);
    return r;
}
