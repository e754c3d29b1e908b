// The C runtime's wide and secure string functions for WCHAR strings.
#include "kernel_text.h"

#include <crtwide.h>

#include <QChar>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using namespace winplat::text;

// ---------------------------------------------------------------- classification

int iswalpha(WCHAR c) { return QChar::isLetter(uint(c)); }
// Each of these tests sees a single UTF-16 unit, so the two halves of a surrogate pair are judged
// separately and a letter outside the BMP is not recognised as one.
int iswalnum(WCHAR c) { return QChar::isLetter(uint(c)) || QChar::isDigit(uint(c)); }
// Qt accepts decimal digits of any script, so U+0665 passes as well as '5'. A caller that computes
// c - '0' after this test needs its own range check.
int iswdigit(WCHAR c) { return QChar::isDigit(uint(c)); }
int iswspace(WCHAR c) { return QChar::isSpace(uint(c)); }
int iswupper(WCHAR c) { return QChar::isUpper(uint(c)); }
int iswlower(WCHAR c) { return QChar::isLower(uint(c)); }

// Compares unit by unit after lower-casing and returns the difference of the first unequal pair:
// "Ab" against "aC" gives 'b' - 'c' = -1. A null argument yields INT_MAX with errno set to EINVAL,
// which can't be told from "greater" by the sign alone.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    if (!a || !b) {
        errno = EINVAL;
        return INT_MAX;
    }
    for (size_t i = 0; i < count; ++i) {
        int x = towlower(a[i]), y = towlower(b[i]);
        // When x equals y, a zero x means both strings ended together, so the difference returned
        // is 0 and nothing behind the terminators is read.
        if (x != y || !x) return x - y;
    }
    return 0;
}

// The largest size_t acts as no limit, so the comparison ends only at a difference or at the
// common terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, size_t(-1)); }

// ---------------------------------------------------------------- secure copies

namespace {
template <class Char>
size_t Len(const Char* s)
{
    return std::char_traits<Char>::length(s);
}

// Common failure exit of the copy functions: leaves an empty string, sets errno and returns the
// same code. It writes dest[0] unchecked, so callers first rule out a null or zero-sized
// destination.
errno_t Empty(WCHAR* dest, errno_t e)
{
    dest[0] = 0;
    errno = e;
    return e;
}
}  // namespace

// Copies the whole string or nothing. The terminator counts towards the size: "abcd" into 4 units
// needs 5, so the result is ERANGE and an empty destination rather than a cut string.
errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* src)
{
    // With nowhere to write, not even the terminator, only errno and the return value report the
    // error.
    if (!dest || destSize == 0) return errno = EINVAL;
    if (!src) return Empty(dest, EINVAL);
    size_t n = Len(src);
    if (n + 1 > destSize) return Empty(dest, ERANGE);
    std::memcpy(dest, src, (n + 1) * sizeof(WCHAR));
    return 0;
}

errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* src)
{
    if (!dest || destSize == 0) return errno = EINVAL;
    if (!src) return Empty(dest, EINVAL);
    // The search for the terminator is bounded by destSize, so an unterminated destination is
    // noticed instead of being read past its end.
    size_t have = wcsnlen(dest, destSize);
    if (have == destSize) return Empty(dest, EINVAL);  // destination not terminated
    size_t n = Len(src);
    // On overflow the text already in the destination is lost too: 3 units present plus 4 new ones
    // need 8, and with destSize 7 the buffer ends up empty.
    if (have + n + 1 > destSize) return Empty(dest, ERANGE);
    std::memcpy(dest + have, src, (n + 1) * sizeof(WCHAR));
    return 0;
}

errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* src, size_t count)
{
    // A null destination is accepted only when both sizes are zero too; this must come before the
    // general null check, which would refuse it.
    if (!dest && destSize == 0 && count == 0) return 0;
    if (!dest || destSize == 0) return errno = EINVAL;
    // Tested before src, so a null source is allowed when nothing is to be copied.
    if (count == 0) {
        dest[0] = 0;
        return 0;
    }
    if (!src) return Empty(dest, EINVAL);
    // _TRUNCATE is a marker and not a length, so it has to be handled before count is used as one.
    // With destSize 4, "abcdef" becomes "abc" and the result is STRUNCATE; errno stays as it was,
    // since cutting was asked for.
    if (count == _TRUNCATE) {
        size_t n = wcsnlen(src, destSize);
        if (n < destSize) {
            std::memcpy(dest, src, n * sizeof(WCHAR));
            dest[n] = 0;
            return 0;
        }
        std::memcpy(dest, src, (destSize - 1) * sizeof(WCHAR));
        dest[destSize - 1] = 0;
        return STRUNCATE;
    }
    // Stops at count or at the terminator, whichever comes first, so src needs no terminator
    // within count units. Taking 3 units of "abcdef" fits destSize 4, but gives ERANGE with
    // destSize 3.
    size_t n = wcsnlen(src, count);
    if (n + 1 > destSize) return Empty(dest, ERANGE);
    std::memcpy(dest, src, n * sizeof(WCHAR));
    dest[n] = 0;
    return 0;
}

// ---------------------------------------------------------------- path splitting

namespace {
// One output buffer of the split with its size in units. A caller that doesn't want a component
// passes null and 0 together.
template <class Char>
struct Part {
    Char* out;
    size_t size;
};

// Finds the borders of the four components first, checks every size next and copies last, so a
// failure never leaves some buffers filled and others not.
template <class Char>
errno_t SplitPath(const Char* path, Part<Char> drive, Part<Char> dir, Part<Char> fname, Part<Char> ext)
{
    Part<Char> parts[] = {drive, dir, fname, ext};
    // Empties every usable buffer on failure. The test of both fields matters because this also
    // runs when a pointer and its size contradict each other.
    auto clearAll = [&](errno_t e) {
        for (auto& p : parts) {
            if (p.out && p.size) p.out[0] = 0;
        }
        errno = e;
        return e;
    };
    for (auto& p : parts) {
        if ((p.out == nullptr) != (p.size == 0)) return clearAll(EINVAL);
    }
    if (!path) return clearAll(EINVAL);

    const Char* p = path;
    // Component i runs from pieces[i] up to pieces[i + 1], in the order of parts. For
    // "C:\dir\a.b.txt" the offsets are 0, 2, 7, 10 and 14, giving "C:", "\dir\", "a.b" and ".txt".
    // Joined again, the components make up the original path.
    const Char* pieces[5];
    pieces[0] = p;
    // Testing p[0] first keeps an empty path from being read past its terminator.
    if (p[0] && p[1] == Char(':')) p += 2;
    pieces[1] = p;
    const Char* lastSep = nullptr;
    const Char* lastDot = nullptr;
    const Char* end = p;
    for (; *end; ++end) {
        if (*end == Char('\\') || *end == Char('/')) lastSep = end;
        else if (*end == Char('.')) lastDot = end;
    }
    const Char* nameStart = lastSep ? lastSep + 1 : p;
    // A dot inside a directory name starts no extension: "C:\a.b\c" has the name "c" and an empty
    // extension. A name that begins with its only dot, such as ".profile", is all extension.
    if (lastDot && lastDot < nameStart) lastDot = nullptr;
    pieces[2] = nameStart;
    pieces[3] = lastDot ? lastDot : end;
    pieces[4] = end;

    for (int i = 0; i < 4; ++i) {
        size_t n = size_t(pieces[i + 1] - pieces[i]);
        // The extra unit is for the terminator. Components without a buffer are not measured.
        if (parts[i].out && n + 1 > parts[i].size) return clearAll(ERANGE);
    }
    for (int i = 0; i < 4; ++i) {
        if (!parts[i].out) continue;
        size_t n = size_t(pieces[i + 1] - pieces[i]);
        std::memcpy(parts[i].out, pieces[i], n * sizeof(Char));
        parts[i].out[n] = 0;
    }
    return 0;
}
}  // namespace

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* fname,
                      size_t fnameSize, WCHAR* ext, size_t extSize)
{
    return SplitPath<WCHAR>(path, {drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize});
}

errno_t _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* fname,
                     size_t fnameSize, char* ext, size_t extSize)
{
    return SplitPath<char>(path, {drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize});
}

// ---------------------------------------------------------------- formatting

namespace {

// va_list is an array type on some ABIs and decays when passed to a function. Wrapped in a struct
// it can be passed by reference, so that Format advances one and the same list throughout.
struct Args {
    va_list ap;
};

// Collects output; beyond `cap` units it only counts.
template <class Char>
struct Sink {
    Char* buf;
    size_t cap;
    size_t n = 0;
    void Put(Char c)
    {
        // Units past the capacity are dropped but still counted, which lets the caller detect
        // overflow afterwards. With cap 0 the buffer is never touched and may be null.
        if (n < cap) buf[n] = c;
        ++n;
    }
    void Put(const std::basic_string<Char>& s)
    {
        for (Char c : s) Put(c);
    }
};

std::basic_string<WCHAR> Widen(const std::string& s) { return Utf8ToUtf16(s); }
std::string Narrow(const std::u16string& s) { return Utf16ToUtf8(s); }
// The four specialisations bring text into the output's encoding and return it unchanged where it
// already matches. The general template has no body, so only char and WCHAR work as output types.
template <class Char> std::basic_string<Char> FromUtf8(const std::string& s);
template <> std::basic_string<WCHAR> FromUtf8<WCHAR>(const std::string& s) { return Widen(s); }
template <> std::string FromUtf8<char>(const std::string& s) { return s; }
template <class Char> std::basic_string<Char> FromUtf16(const std::u16string& s);
template <> std::basic_string<WCHAR> FromUtf16<WCHAR>(const std::u16string& s) { return s; }
template <> std::string FromUtf16<char>(const std::u16string& s) { return Narrow(s); }

// snprintf of one conversion whose argument was already fetched.
template <class T>
std::string CFormat(const std::string& fmt, T value)
{
    int n = std::snprintf(nullptr, 0, fmt.c_str(), value);
    if (n < 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt.c_str(), value);
    out.resize(size_t(n));
    return out;
}

// Argument width taken from the length prefix. Long32 needs no case of its own in the switches
// below, as it is fetched like a plain int.
enum class Size { Default, Char, Short, Long32, Long64 };

// The Microsoft runtime's printf: returns the units produced, or -1 for a
// format it rejects.
template <class Char>
long Format(Sink<Char>& out, const Char* f, Args& args)
{
    constexpr bool wide = sizeof(Char) == 2;
    while (*f) {
        if (*f != Char('%')) {
            out.Put(*f++);
            continue;
        }
        ++f;
        std::string flags;
        while (*f == Char('-') || *f == Char('+') || *f == Char(' ') || *f == Char('#') || *f == Char('0'))
            flags += char(*f++);
        long width = -1, precision = -1;
        if (*f == Char('*')) {
            width = va_arg(args.ap, int);
            // A negative width from the argument list means left alignment: "%*d" with -6 and 42
            // produces "42" followed by four spaces.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++f;
        } else {
            // Leading zeros were already consumed as flags, so "%08d" arrives here with flag '0'
            // and width 8. Without digits the width goes back to -1, meaning none given.
            for (width = 0; *f >= Char('0') && *f <= Char('9'); ++f) width = width * 10 + (*f - Char('0'));
            if (width == 0) width = -1;
        }
        if (*f == Char('.')) {
            ++f;
            if (*f == Char('*')) {
                // A negative precision taken from an argument counts as absent, because every
                // later use tests for precision >= 0.
                precision = va_arg(args.ap, int);
                ++f;
            } else {
                // A dot without digits means precision 0, unlike a missing dot, which leaves -1.
                for (precision = 0; *f >= Char('0') && *f <= Char('9'); ++f)
                    precision = precision * 10 + (*f - Char('0'));
            }
        }
        Size size = Size::Default;
        bool shortText = false, longText = false;  // h / l (or w) for strings and characters
        if (*f == Char('h')) {
            ++f;
            // Remains set for "hh" too, so both forms select narrow text for the string and
            // character conversions.
            shortText = true;
            size = Size::Short;
            if (*f == Char('h')) {
                ++f;
                size = Size::Char;
            }
        } else if (*f == Char('l')) {
            ++f;
            longText = true;
            size = Size::Long32;  // long is 32 bits on Windows
            if (*f == Char('l')) {
                ++f;
                size = Size::Long64;
            }
        } else if (*f == Char('w')) {
            ++f;
            longText = true;
        } else if (*f == Char('L')) {
            ++f;  // long double is double on Windows
        } else if (*f == Char('I')) {
            ++f;
            // f[1] is read only after f[0] matched, so a format ending right after the 'I' is not
            // overrun. A bare 'I' means pointer size, 64 bits here.
            if (f[0] == Char('6') && f[1] == Char('4')) {
                f += 2;
                size = Size::Long64;
            } else if (f[0] == Char('3') && f[1] == Char('2')) {
                f += 2;
                size = Size::Long32;
            } else {
                size = Size::Long64;
            }
        } else if (*f == Char('z') || *f == Char('j') || *f == Char('t')) {
            ++f;
            size = Size::Long64;
        }

        // Holds the conversion without prefix and letter. "%-8.3I64x" yields "%-8.3", and the
        // integer case adds "llx", because integers are widened to long long before they are
        // printed.
        std::string head = "%" + flags;
        if (width >= 0) head += std::to_string(width);
        if (precision >= 0) head += "." + std::to_string(precision);
        Char conv = *f;
        // A format that ends inside a conversion is rejected; stepping over the terminator would
        // let the loop run past the string.
        if (!conv) return -1;
        ++f;

        // Applies precision and width to finished text, both counted in output units, so UTF-8
        // bytes in the narrow functions. "%5s" of "ab" gives three spaces and "ab", "%05s" gives
        // "000ab", and '-' overrides '0'.
        auto pad = [&](std::basic_string<Char> body) {
            if (precision >= 0 && (conv == Char('s') || conv == Char('S')) && body.size() > size_t(precision))
                body.resize(size_t(precision));
            bool left = flags.find('-') != std::string::npos;
            bool zeros = !left && flags.find('0') != std::string::npos;
            size_t w = width > 0 ? size_t(width) : 0;
            if (!left) for (size_t i = body.size(); i < w; ++i) out.Put(Char(zeros ? '0' : ' '));
            out.Put(body);
            if (left) for (size_t i = body.size(); i < w; ++i) out.Put(Char(' '));
        };

        switch (conv) {
        case Char('%'):
            out.Put(Char('%'));
            break;
        case Char('d'):
        case Char('i'): {
            long long v;
            switch (size) {
            case Size::Long64: v = va_arg(args.ap, long long); break;
            // Small types are promoted to int when passed through "...", so an int must be fetched
            // and then cut down: "%hd" with 70000 prints 4464.
            case Size::Short: v = short(va_arg(args.ap, int)); break;
            case Size::Char: v = static_cast<signed char>(va_arg(args.ap, int)); break;
            default: v = va_arg(args.ap, int); break;
            }
            out.Put(FromUtf8<Char>(CFormat(head + "lld", v)));
            break;
        }
        case Char('u'):
        case Char('o'):
        case Char('x'):
        case Char('X'): {
            unsigned long long v;
            switch (size) {
            case Size::Long64: v = va_arg(args.ap, unsigned long long); break;
            // The cast drops the sign-extended upper bits of the promoted value, so "%hu" with -1
            // prints 65535.
            case Size::Short: v = static_cast<unsigned short>(va_arg(args.ap, unsigned)); break;
            case Size::Char: v = static_cast<unsigned char>(va_arg(args.ap, unsigned)); break;
            default: v = va_arg(args.ap, unsigned); break;
            }
            out.Put(FromUtf8<Char>(CFormat(head + "ll" + char(conv), v)));
            break;
        }
        case Char('p'): {
            // Sixteen upper-case digits without prefix, as on x64 Windows.
            auto v = reinterpret_cast<uintptr_t>(va_arg(args.ap, void*));
            std::string digits = CFormat("%016llX", static_cast<unsigned long long>(v));
            // The prefix is added before padding, so it counts towards the width.
            if (flags.find('#') != std::string::npos) digits = "0X" + digits;
            precision = -1;
            pad(FromUtf8<Char>(digits));
            break;
        }
        case Char('e'):
        case Char('E'):
        case Char('f'):
        case Char('F'):
        case Char('g'):
        case Char('G'):
        case Char('a'):
        case Char('A'):
            out.Put(FromUtf8<Char>(CFormat(head + char(conv), va_arg(args.ap, double))));
            break;
        case Char('c'):
        case Char('C'): {
            // Own width unless h/l says otherwise; %C is the other width.
            bool other = conv == Char('C');
            // An explicit prefix decides first. Otherwise lower case means the function's own
            // width and upper case the other one: "%S" takes narrow text in the wide functions and
            // wide text in the narrow ones.
            bool asWide = longText ? true : shortText ? false : (wide != other);
            int v = va_arg(args.ap, int);
            // The cast to unsigned char stops sign extension: a narrow 0xE9 passed as -23 becomes
            // U+00E9 and not U+FFE9.
            std::u16string one(1, asWide ? char16_t(v) : char16_t(static_cast<unsigned char>(v)));
            precision = -1;
            // A narrow character for narrow output is copied as a raw byte. A wide one is
            // converted to UTF-8 and may take several units, all counted towards the width.
            pad(asWide || wide ? FromUtf16<Char>(one) : std::basic_string<Char>(1, Char(v)));
            break;
        }
        case Char('s'):
        case Char('S'): {
            bool other = conv == Char('S');
            bool asWide = longText ? true : shortText ? false : (wide != other);
            const void* p = va_arg(args.ap, const void*);
            std::basic_string<Char> body;
            // A null string prints a placeholder that still obeys precision and width, so "%.3s"
            // gives "(nu".
            if (!p) body = FromUtf8<Char>("(null)");
            else if (asWide) body = FromUtf16<Char>(static_cast<const WCHAR*>(p));
            else body = FromUtf8<Char>(static_cast<const char*>(p));
            pad(body);
            break;
        }
        default:  // %n is refused by the secure functions; unknown conversions too
            return -1;
        }
    }
    return long(out.n);
}

// Formats into a bounded buffer and accepts only a complete result. Any failure with a usable
// buffer leaves an empty string; errno then separates a rejected format (EINVAL) from a lack of
// room (ERANGE).
template <class Char>
int PrintS(Char* buffer, size_t size, const Char* format, va_list ap)
{
    if (!buffer || size == 0) {
        errno = EINVAL;
        return -1;
    }
    if (!format) {
        buffer[0] = 0;
        errno = EINVAL;
        return -1;
    }
    Args args;
    // Works on a copy, so the caller's list is not advanced and can be used again.
    va_copy(args.ap, ap);
    Sink<Char> sink{buffer, size};
    long n = Format(sink, format, args);
    va_end(args.ap);
    // n counts the units wanted, not those stored. With size 4, "abc" fits, while "abcd" gives n =
    // 4 and needs 5.
    if (n < 0 || size_t(n) + 1 > size) {
        buffer[0] = 0;
        errno = n < 0 ? EINVAL : ERANGE;
        return -1;
    }
    buffer[n] = 0;
    return int(n);
}

// Measures by running the same formatter into a sink without capacity, so the count agrees with
// what PrintS would write. The terminator is not included; callers add one for the buffer size.
template <class Char>
int Count(const Char* format, va_list ap)
{
    if (!format) {
        errno = EINVAL;
        return -1;
    }
    Args args;
    va_copy(args.ap, ap);
    Sink<Char> sink{nullptr, 0};
    long n = Format(sink, format, args);
    va_end(args.ap);
    if (n < 0) errno = EINVAL;
    return n > INT_MAX ? -1 : int(n);
}

}  // namespace

int vswprintf_s(WCHAR* buffer, size_t sizeOfBuffer, const WCHAR* format, va_list args)
{
    return PrintS(buffer, sizeOfBuffer, format, args);
}

int swprintf_s(WCHAR* buffer, size_t sizeOfBuffer, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vswprintf_s(buffer, sizeOfBuffer, format, args);
    va_end(args);
    return r;
}

int _vscwprintf(const WCHAR* format, va_list args) { return Count(format, args); }

int vsprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, va_list args)
{
    return PrintS(buffer, sizeOfBuffer, format, args);
}

int sprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vsprintf_s(buffer, sizeOfBuffer, format, args);
    va_end(args);
    return r;
}

int _vscprintf(const char* format, va_list args) { return Count(format, args); }

// ---------------------------------------------------------------- numbers

errno_t _itow_s(int value, WCHAR* buffer, size_t size, int radix)
{
    if (!buffer || size == 0) return errno = EINVAL;
    if (radix < 2 || radix > 36) return Empty(buffer, EINVAL);
    // Only base 10 shows a sign; other bases print the two's complement.
    bool negative = radix == 10 && value < 0;
    // Negating in 64 bits also works for INT_MIN, whose magnitude 2147483648 doesn't fit an int.
    // In other bases the cast keeps the 32-bit pattern, so -1 in base 16 prints ffffffff.
    unsigned long long v = negative ? 0ull - (long long)value : (unsigned)value;
    // The longest case is base 2 with 32 digits, so the array can't overflow.
    WCHAR digits[40];
    size_t n = 0;
    // Digits come out lowest first and are reversed when copied. The test at the end makes 0
    // produce one digit instead of an empty string.
    do {
        unsigned d = unsigned(v % unsigned(radix));
        digits[n++] = WCHAR(d < 10 ? u'0' + d : u'a' + d - 10);
        v /= unsigned(radix);
    } while (v);
    if (negative) digits[n++] = u'-';
    if (n + 1 > size) return Empty(buffer, ERANGE);
    for (size_t i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return 0;
}

// Skips white space, takes one optional sign and reads digits up to the first other character.
// Text without digits gives 0, just as "0" does, and out-of-range values are clamped.
int _wtoi(const WCHAR* s)
{
    if (!s) {
        errno = EINVAL;
        return 0;
    }
    while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
    bool negative = *s == u'-';
    if (*s == u'-' || *s == u'+') ++s;
    long long v = 0;
    for (; *s >= u'0' && *s <= u'9'; ++s) {
        v = v * 10 + (*s - u'0');
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN after the sign
        // is applied. A positive value at the cap is brought down to INT_MAX below.
        if (v > 1ll + INT_MAX) v = 1ll + INT_MAX;  // saturate without overflow
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}
