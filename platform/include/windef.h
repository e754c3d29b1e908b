// Basic Windows x64 (LLP64) types, calling-convention macros, GUIDs and __uuidof.
// Widths follow Windows x64, not the LP64 host: LONG/ULONG/DWORD are 32-bit,
// WCHAR/OLECHAR are 16-bit char16_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef __cplusplus
// Provides the base types, handle types, bit-packing macros and GUID machinery that the other
// headers build on. An interface is tied to its IID by a specialisation of winplat::uuid_of, made
// either from numeric parts or from a string parsed at compile time. __uuidof then reduces its
// operand to a bare type and reads that specialisation, so the declaration must come before the
// use. The asserts at the end stop the build if a width drifts from Windows x64.
#define EXTERN_C extern "C"
#define EXTERN_C_START extern "C" {
#define EXTERN_C_END }
#else
#define EXTERN_C extern
#define EXTERN_C_START
#define EXTERN_C_END
#endif

// Everything the stand-in exports. Plug-ins are built with hidden visibility,
// so only this and their own GetModuleIntf are visible across modules.
#define WINPLAT_EXPORT __attribute__((visibility("default")))
#define WINPLAT_API EXTERN_C WINPLAT_EXPORT

// x64 has one calling convention; the Windows keywords are empty here.
#define WINAPI
// Also defined, as empty, by the system's OpenGL header that Qt's GUI headers include.
#ifndef APIENTRY
#define APIENTRY
#endif
#define CALLBACK
#define STDAPICALLTYPE
#define STDMETHODCALLTYPE
#define STDMETHODVCALLTYPE
#define __stdcall
#define __cdecl
#define __RPC_FAR
#define __RPC_STUB
#define __RPC_USER
#define RPC_ENTRY
#define DECLSPEC_NOVTABLE
#define DECLSPEC_NOTHROW
// Weak definitions let several translation units define the same object without a duplicate-symbol
// error at link time.
#define DECLSPEC_SELECTANY __attribute__((weak))
#define DECLSPEC_NOINLINE __attribute__((noinline))
#define FORCEINLINE inline __attribute__((always_inline))
#define CONST const
#define VOID void
#define __forceinline inline __attribute__((always_inline))
#ifndef UNREFERENCED_PARAMETER
#define UNREFERENCED_PARAMETER(x) ((void)(x))
#endif

// A 32-bit integer, not bool: any nonzero value means true, so test against FALSE rather than
// comparing with TRUE.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef int8_t CHAR_SIGNED;
typedef char CHAR;
typedef uint8_t BOOLEAN;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG64;
typedef uint64_t ULONG64;
typedef uint64_t DWORD64;
typedef uint64_t DWORDLONG;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef uint64_t DWORD_PTR;
typedef uint64_t SIZE_T;
typedef int64_t SSIZE_T;
// Signed, so a failure code, which has its top bit set, tests as negative.
typedef LONG HRESULT;
typedef LONG SCODE;
// A type distinct from wchar_t, so text literals need the u prefix; an L literal does not convert
// to LPCWSTR.
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef WORD* LPWORD;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef UINT* PUINT;
typedef int INT_NATIVE;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Each name gets a struct of its own, so passing an HKEY where an HHOOK is wanted does not
// compile. All of them still convert implicitly to HANDLE, which is void*.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HHOOK);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HLOCAL_);
typedef HANDLE HLOCAL;
typedef HANDLE HGLOBAL;
typedef HANDLE HRSRC_DATA;
// A window handle is the window id of a native Qt window.
DECLARE_HANDLE(HWND);
typedef void* HTASK;
typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// Going through LONG_PTR sets all 64 bits. The value is not NULL, so a null check does not catch
// it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// The first argument is the low byte: MAKEWORD(0x34, 0x12) gives 0x1200 | 0x34 = 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The high half is widened to DWORD before the shift, and the result is signed: MAKELONG(0,
// 0x8000) is negative.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
// Takes bits 16 to 31 and drops anything above: HIWORD(0x12345678) is 0x1234.
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// Carries a 16-bit id in the pointer value itself. The result addresses no text and must not be
// dereferenced; check with IS_INTRESOURCE first.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// A null pointer also passes this test, as id 0.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SORT_DEFAULT 0x0
// The sublanguage starts at bit 10: English with SUBLANG_ENGLISH_US gives 0x0400 | 0x09 = 0x0409.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f

typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE;

// Two DWORDs need only 4-byte alignment, so copy the halves into a ULARGE_INTEGER for 64-bit
// arithmetic instead of casting the pointer.
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // Sits between month and day, which matters when the record is initialised by position.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// The halves are reached through u, low part first to match little-endian order. Only HighPart is
// signed: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
typedef union _LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union _ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// ---------------------------------------------------------------- GUIDs
typedef struct _GUID {
    // The fields add up to 4 + 2 + 2 + 8 = 16 bytes with no padding, which is what lets
    // IsEqualGUID compare raw memory.
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID* LPCGUID;
typedef GUID UUID;

#ifdef __cplusplus
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#define InlineIsEqualGUID(a, b) IsEqualGUID(a, b)
// IID_IUnknown is not declared in this header; it has to be visible where the macro is expanded.
#define InlineIsEqualUnknown(a) IsEqualGUID(a, IID_IUnknown)

// One definition per module (hidden visibility) is all COM needs: GUIDs are compared by value.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
// Fills in the shared tail C000-000000000046: the values 1, 0, 0 yield the same GUID as
// IClassFactory's string.
#define DEFINE_OLEGUID(name, l, w1, w2) DEFINE_GUID(name, l, w1, w2, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

namespace winplat {
// Reaching the throw during constant evaluation is a compile error, so a mistyped IID literal
// stops the build. Called at run time, the function would really throw.
constexpr uint32_t HexDigit(char c)
{
    return (c >= '0' && c <= '9') ? uint32_t(c - '0')
         : (c >= 'a' && c <= 'f') ? uint32_t(c - 'a' + 10)
         : (c >= 'A' && c <= 'F') ? uint32_t(c - 'A' + 10)
         : throw "bad hex digit in GUID literal";
}
// Shifts in four bits per digit, so "46" becomes 4, then 0x46. More than eight digits would push
// the first ones out of the 32-bit result.
constexpr uint32_t HexValue(const char* s, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 4) | HexDigit(s[i]);
    return v;
}
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", optionally in braces.
constexpr GUID GuidFromString(const char* s)
{
    // Skipping the brace keeps the offsets below valid for both forms; a closing brace is never
    // looked at.
    if (s[0] == '{') ++s;
    GUID g{};
    // The groups start at offsets 0, 9, 14, 19 and 24. The hyphens between them are stepped over
    // without being checked, so the string must have exactly this shape.
    g.Data1 = HexValue(s, 8);
    g.Data2 = uint16_t(HexValue(s + 9, 4));
    g.Data3 = uint16_t(HexValue(s + 14, 4));
    // Data4 is stored byte by byte in text order, unlike the first three fields, which are
    // numbers: "C000" becomes 0xC0, 0x00.
    g.Data4[0] = uint8_t(HexValue(s + 19, 2));
    g.Data4[1] = uint8_t(HexValue(s + 21, 2));
    // Two digits per byte: the last pass, i = 5, reads offsets 34 and 35 into Data4[7].
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = uint8_t(HexValue(s + 24 + 2 * i, 2));
    return g;
}

// __uuidof over a traits template: an interface gets its IID through
// __CRT_UUID_DECL (widl headers) or DECLARE_UUIDOF (hand-written interfaces).
template <class T> struct uuid_of;  // no IID: compile error

// Strips the reference, then one pointer level, then const and volatile, so const IUnknown*& maps
// to IUnknown. A double pointer keeps one level and finds no uuid_of entry.
template <class T>
using uuid_key = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<T>>>;
}  // namespace winplat

// __typeof__ takes a type or an expression and does not evaluate the latter here, so
// __uuidof(**(pp)) in IID_PPV_ARGS never dereferences pp.
#define __uuidof(x) (::winplat::uuid_of<::winplat::uuid_key<__typeof__(x)>>::value)

// extern "C++": widl places these inside the header's extern "C" block.
#define __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                     \
    extern "C++" {                                                                          \
    template <> struct winplat::uuid_of<type> {                                             \
        static constexpr GUID value = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};       \
    };                                                                                      \
    }
#define DECLARE_UUIDOF(type, str)                                                          \
    template <> struct winplat::uuid_of<type> {                                             \
        static constexpr GUID value = ::winplat::GuidFromString(str);                       \
    };
// Declares an IID_<name> constant together with the traits entry.
#define DECLARE_INTERFACE_IID(type, str)                                                   \
    struct type;                                                                           \
    inline constexpr GUID IID_##type = ::winplat::GuidFromString(str);                     \
    DECLARE_UUIDOF(type, str)

// Drops the IID string, so the interface still needs a traits entry before __uuidof works on it.
#define MIDL_INTERFACE(x) struct
#define DECLSPEC_UUID(x)
// Replaces the word everywhere after this point, so no later code can use interface as an
// identifier.
#define interface struct
#define PURE = 0
#define THIS_
#define THIS void
// Declares the method virtual but not pure; an interface appends PURE itself.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODV(method) virtual HRESULT STDMETHODVCALLTYPE method
#define STDMETHODV_(type, method) virtual type STDMETHODVCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHODIMPV HRESULT STDMETHODVCALLTYPE
#define STDMETHODIMPV_(type) type STDMETHODVCALLTYPE
// Gives C linkage but no visibility attribute, so in a module built with hidden visibility it does
// not export the function by itself.
#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C type STDAPICALLTYPE
#define IFACEMETHOD(method) STDMETHOD(method)
#define IFACEMETHODIMP STDMETHODIMP
#endif  // __cplusplus

static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(WCHAR) == 2, "WCHAR is 16-bit");
// Guards against defining these with long, which is 8 bytes on an LP64 host.
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4, "LLP64 widths");
// Message parameters must be wide enough to carry a pointer.
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(LRESULT) == 8, "64-bit message params");
