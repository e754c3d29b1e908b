// Code-page conversions (UTF-8 only: the ANSI code page is UTF-8 here) and
// the user32 string helpers.
#include "kernel_text.h"

#include <errhandlingapi.h>
#include <stringapiset.h>

#include <QChar>

#include <climits>
#include <vector>

namespace winplat::text {
namespace {

// Converts text between UTF-8 and UTF-16, maps and compares case, and exposes both through
// Windows-style functions. Two streaming coders do the conversion and pass each output unit to a
// callback, so one loop serves growing strings, fixed buffers and pure size counts. The Windows
// converters check code page, pointers and flags first, then run a coder inside a shared bounded
// writer that turns its outcome into a count or a last error. Case mapping works in place and
// keeps the length, while comparison folds code point by code point.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i], advancing i. Invalid input yields -1 and
// skips the maximal subpart of an ill-formed sequence (one U+FFFD per
// subpart, as the Unicode standard recommends).
int32_t DecodeUtf8(const unsigned char* s, size_t n, size_t& i)
{
    // Reads without a bounds check, so the caller must ensure i < n. At least one byte is consumed
    // per call, which keeps the decoding loop moving even on bad input.
    unsigned char b = s[i++];
    if (b < 0x80) return b;
    int extra;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;       // overlong
        if (b == 0xED) hi = 0x9F;       // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;       // overlong
        if (b == 0xF4) hi = 0x8F;       // beyond U+10FFFF
    } else {
        // Reached by stray continuation bytes 80 to BF, by C0 and C1, which could only start
        // overlong forms, and by F5 to FF. One byte is skipped.
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= n) return -1;
        unsigned char c = s[i];
        // The offending byte is not consumed, because it may start a valid character. E2 82 41
        // gives one error for E2 82, and the next call returns 41 as 'A'.
        if (k == 0 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return -1;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return int32_t(cp);
}

// Calls emit(code unit) for each UTF-16 unit; returns false on invalid input
// when `strict`, otherwise substitutes U+FFFD.
template <class Emit>
bool Utf8Decode(const unsigned char* s, size_t n, bool strict, Emit emit)
{
    size_t i = 0;
    while (i < n) {
        int32_t cp = DecodeUtf8(s, n, i);
        if (cp < 0) {
            // Units emitted before the bad sequence have already reached the callback, so a strict
            // caller must discard them on false.
            if (strict) return false;
            cp = kReplacement;
        }
        if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves of ten. U+1F600 leaves 0xF600,
            // whose halves 0x3D and 0x200 give D83D DE00.
            emit(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            emit(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            emit(char16_t(cp));
        }
    }
    return true;
}

// Calls emit(byte) for each UTF-8 byte; a lone surrogate fails when
// `strict`, otherwise becomes `replacement` (UTF-8 bytes).
template <class Emit>
bool Utf16Encode(const char16_t* s, size_t n, bool strict, std::string_view replacement, bool* replaced, Emit emit)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // Reverses the split: D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. The
                // extra ++i keeps the low half from being seen again as a lone surrogate.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                if (strict) return false;
                // The flag is set here but never cleared, so the caller must initialise it to
                // false.
                if (replaced) *replaced = true;
                for (char c : replacement) emit(static_cast<unsigned char>(c));
                continue;
            }
        }
        if (cp < 0x80) {
            emit(static_cast<unsigned char>(cp));
        } else if (cp < 0x800) {
            emit(static_cast<unsigned char>(0xC0 | (cp >> 6)));
            emit(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            emit(static_cast<unsigned char>(0xE0 | (cp >> 12)));
            emit(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            emit(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else {
            emit(static_cast<unsigned char>(0xF0 | (cp >> 18)));
            emit(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
            emit(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            emit(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

const std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

template <class Map>
void MapCase(WCHAR* s, size_t n, Map map)
{
    for (size_t i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(s[i]) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            uint cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            uint m = map(cp);
            // A mapping that would turn a pair into a single unit is dropped and the pair kept,
            // since the in-place buffer cannot change length. The branch for single units applies
            // the same rule the other way round.
            if (QChar::requiresSurrogates(m)) {
                s[i] = QChar::highSurrogate(m);
                s[i + 1] = QChar::lowSurrogate(m);
            }
            ++i;
        } else {
            uint m = map(uint(s[i]));
            if (!QChar::requiresSurrogates(m)) s[i] = WCHAR(m);
        }
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // An upper bound: no UTF-8 byte yields more than one UTF-16 unit, and a four-byte sequence
    // yields two.
    out.reserve(s.size());
    Utf8Decode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), false,
               [&](char16_t c) { out.push_back(c); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    // A lower bound for the result, as one unit can take up to three bytes; the string grows when
    // the text is not ASCII.
    out.reserve(s.size());
    Utf16Encode(s.data(), s.size(), false, kReplacementUtf8, nullptr,
                [&](unsigned char c) { out.push_back(char(c)); });
    return out;
}

void ToUpper(WCHAR* s, size_t n) { MapCase(s, n, [](uint c) { return QChar::toUpper(c); }); }

void ToLower(WCHAR* s, size_t n) { MapCase(s, n, [](uint c) { return QChar::toLower(c); }); }

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    // Separate indices are needed because two characters that fold alike need not occupy the same
    // number of units.
    size_t i = 0, j = 0;
    auto next = [](std::u16string_view s, size_t& k) {
        uint c = s[k++];
        if (QChar::isHighSurrogate(c) && k < s.size() && QChar::isLowSurrogate(s[k]))
            c = QChar::surrogateToUcs4(char16_t(c), s[k++]);
        return QChar::toCaseFolded(c);
    };
    while (i < a.size() && j < b.size()) {
        uint ca = next(a, i), cb = next(b, j);
        // Orders by folded code point, not by UTF-16 unit, so U+1F600 sorts after U+FF5E although
        // its first unit D83D is smaller.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // One string is a folded prefix of the other here, and the longer one sorts last.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace winplat::text

using namespace winplat::text;

namespace {

enum class Page { Utf8, Unsupported };

Page PageOf(UINT cp)
{
    switch (cp) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_UTF8:
        return Page::Utf8;
    default:
        return Page::Unsupported;
    }
}

// Returns 0, the converters' failure result, so that they can set the error and leave in one
// statement.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Writes the units produced by `produce(emit)` into out[0..capacity), or only
// counts them when capacity is 0. Returns the count, or 0 with the last error.
template <class Unit, class Produce>
int Convert(Unit* out, int capacity, Produce produce)
{
    size_t count = 0;
    bool overflow = false;
    bool ok = produce([&](Unit u) {
        if (capacity > 0) {
            // Counting and decoding go on after the buffer is full, so invalid input further along
            // is still found. What fitted stays in the buffer even when the call then fails.
            if (count < size_t(capacity)) out[count] = u;
            else overflow = true;
        }
        ++count;
    });
    // Tested before overflow, so strict input that is both malformed and too long reports the
    // translation error.
    if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (count > size_t(INT_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    return int(count);
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    if (PageOf(CodePage) == Page::Unsupported) return Fail(ERROR_INVALID_PARAMETER);
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) ||
        (cchWideChar > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)))
        return Fail(ERROR_INVALID_PARAMETER);
    // CP_UTF8 takes no flag but MB_ERR_INVALID_CHARS; the ANSI page also
    // tolerates the composition flags, which change nothing for UTF-8.
    DWORD allowed = MB_ERR_INVALID_CHARS;
    if (CodePage != CP_UTF8) allowed |= MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS;
    if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

    // With -1 the terminator is converted and counted too: "abc" gives 4. With an explicit length,
    // no terminator is added to the output.
    size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte);
    bool strict = dwFlags & MB_ERR_INVALID_CHARS;
    return Convert<WCHAR>(lpWideCharStr, cchWideChar, [&](auto emit) {
        return Utf8Decode(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n, strict, emit);
    });
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (PageOf(CodePage) == Page::Unsupported) return Fail(ERROR_INVALID_PARAMETER);
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) ||
        (cbMultiByte > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = WC_ERR_INVALID_CHARS;
    if (CodePage == CP_UTF8) {
        // As on Windows: UTF-8 has no default character.
        if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    } else {
        allowed |= WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
    }
    // Of the accepted flags, only WC_ERR_INVALID_CHARS affects the conversion below; the others
    // pass without effect.
    if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

    size_t n = cchWideChar == -1 ? Length(lpWideCharStr) + 1 : size_t(cchWideChar);
    bool strict = dwFlags & WC_ERR_INVALID_CHARS;
    // Takes a single byte of the caller's default character. A lone surrogate thus counts as one
    // byte with a default, or three without.
    std::string_view replacement = lpDefaultChar ? std::string_view(lpDefaultChar, 1) : kReplacementUtf8;
    bool replaced = false;
    int r = Convert<char>(lpMultiByteStr, cbMultiByte, [&](auto emit) {
        return Utf16Encode(lpWideCharStr, n, strict, replacement, &replaced,
                           [&](unsigned char c) { emit(char(c)); });
    });
    // On failure the caller's flag is left untouched.
    if (r && lpUsedDefaultChar) *lpUsedDefaultChar = replaced;
    return r;
}

DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength)
{
    if (!lpsz) return 0;
    // Runs over the given count and does not stop at a zero unit.
    ToUpper(lpsz, cchLength);
    return cchLength;
}

DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength)
{
    if (!lpsz) return 0;
    ToLower(lpsz, cchLength);
    return cchLength;
}

namespace {
template <void (*Map)(WCHAR*, size_t)>
LPWSTR MapOneOrString(LPWSTR s)
{
    auto v = reinterpret_cast<uintptr_t>(s);
    if ((v >> 16) == 0) {  // a character passed in the low word
        WCHAR c = WCHAR(v);
        Map(&c, 1);
        // The mapped character travels back in the pointer value itself: 0x61 passed to CharUpperW
        // returns 0x41. No memory is read through s, and null takes this path too.
        return reinterpret_cast<LPWSTR>(uintptr_t(c));
    }
    Map(s, Length(s));
    return s;
}
}  // namespace

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapOneOrString<ToUpper>(lpsz); }

LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return MapOneOrString<ToLower>(lpsz); }

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return CompareNoCase(a ? std::u16string_view(a) : u"", b ? std::u16string_view(b) : u"");
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
    // Both sides are decoded leniently, so a malformed sequence takes part in the comparison as
    // U+FFFD.
    return CompareNoCase(Utf8ToUtf16(a ? a : ""), Utf8ToUtf16(b ? b : ""));
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    std::u16string_view x = a ? a : u"", y = b ? b : u"";
    // Compares raw units, so "B" (0x42) sorts before "a" (0x61), whereas lstrcmpiW puts "a" first.
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int WINAPI lstrlenW(LPCWSTR lpString) { return int(Length(lpString)); }

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? int(std::strlen(lpString)) : 0; }

LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength)
{
    if (!dst || !src || iMaxLength <= 0) return nullptr;
    int i = 0;
    // Stops one short of the limit to leave room for the terminator: "hello" with a limit of 4
    // gives "hel", and a limit of 1 writes just the terminator.
    for (; i < iMaxLength - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}
