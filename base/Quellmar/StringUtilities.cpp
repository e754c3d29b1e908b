/*
 * Compares, matches, cuts and rewrites wide strings, keeping no state between calls. Comparison
 * and matching turn a null into an empty string on entry, so the inner loops can read up to the
 * terminator without checks. Functions that build a BSTR for an out parameter clear it first and
 * leave the new string to the caller to free. MakeIdentifier reports a failed allocation as an
 * HRESULT, while SplitLines and MaskUrlParameters let it escape as an exception.
 */
#include "StringUtilities.h"

#include <new>

namespace Quellmar {
namespace {

LPCWSTR OrEmpty(LPCWSTR text) { return text ? text : u""; }

bool IsAsciiUpper(WCHAR c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(WCHAR c) { return c >= u'a' && c <= u'z'; }
bool IsAsciiDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiAlnum(WCHAR c) { return IsAsciiUpper(c) || IsAsciiLower(c) || IsAsciiDigit(c); }
WCHAR AsciiUpper(WCHAR c) { return IsAsciiLower(c) ? WCHAR(c - 32) : c; }
WCHAR AsciiLower(WCHAR c) { return IsAsciiUpper(c) ? WCHAR(c + 32) : c; }

// Walks pattern and text together and recurses only at a star, once for each tail of the text it
// tries. With "a*c" and "abc", the a matches, the star tries "bc", which fails, then "c", which
// matches. Neither pointer may be null.
bool MatchFrom(const WCHAR* p, const WCHAR* t)
{
    for (;;) {
        if (*p == u'*') {
            // Pairs are taken from the left, so "***" is a literal star followed by any run.
            if (p[1] == u'*') {
                if (*t != u'*') return false;
                p += 2;
                ++t;
                continue;
            }
            ++p;
            // Shortest skip first; every tail, the empty one included.
            for (const WCHAR* tail = t;; ++tail) {
                if (MatchFrom(p, tail)) return true;
                if (!*tail) return false;
            }
        }
        if (*p == u'?') {
            if (!*t) return false;
        } else if (*p != *t) {
            return false;
        } else if (!*p) {
            return true;
        }
        ++p;
        ++t;
    }
}

// Appends the ASCII words of `text` to the identifier, up to maxLength.
void AppendWords(WideString& id, LPCWSTR text, size_t maxLength)
{
    // A second call continues an identifier already begun, so its first letter is raised: "button"
    // then "OK" keeps the O and lowers the K.
    bool capitalise = !id.empty();
    for (size_t i = 0; text[i] && id.size() < maxLength; ++i) {
        WCHAR c = text[i];
        if (!IsAsciiAlnum(c)) {
            if (!id.empty()) capitalise = true;
            continue;
        }
        // Applies only until the first character is kept: an identifier never starts with a digit,
        // and later words lose neither digits nor a leading capital.
        if (id.empty()) {
            if (IsAsciiDigit(c)) continue;
            // A class-name prefix such as the Q of QLineEdit.
            if (i == 0 && IsAsciiUpper(c) && IsAsciiUpper(text[1])) continue;
        }
        id.push_back(capitalise ? AsciiUpper(c) : AsciiLower(c));
        capitalise = false;
    }
}

// The length is explicit, so text may be a slice without a terminator, as SplitLines passes it.
// The caller owns the result.
BSTR AllocOrThrow(const WCHAR* text, size_t length)
{
    BSTR b = SysAllocStringLen(text, UINT(length));
    if (!b) AtlThrow(E_OUTOFMEMORY);
    return b;
}

void ReplaceSpecial(WCHAR* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == u'$' || text[i] == u'+' || text[i] == u'.') text[i] = u'_';
    }
}

// Parameter names are collected up to this length; further characters still reach the result but
// take no part in the comparison.
constexpr size_t kMaxParameterName = 255;

}  // namespace

int CompareStringsNoCase(LPCWSTR a, LPCWSTR b) { return _wcsicmp(OrEmpty(a), OrEmpty(b)); }

int CompareStrings(LPCWSTR a, LPCWSTR b)
{
    const int r = wcscmp(OrEmpty(a), OrEmpty(b));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

UINT BstrLength(BSTR text) { return SysStringLen(text); }

size_t WideLength(LPCWSTR text) { return text ? wcslen(text) : 0; }

bool BstrLessNoCase(BSTR a, BSTR b)
{
    // Two nulls give false, as a strict ordering needs for equal items.
    if (!a || !b) return !a && b;
    return CompareStringsNoCase(a, b) < 0;
}

bool WildcardMatch(LPCWSTR pattern, LPCWSTR text) { return MatchFrom(OrEmpty(pattern), OrEmpty(text)); }

HRESULT ReplaceSpecialChars(BSTR* text)
{
    if (text && *text) ReplaceSpecial(*text, SysStringLen(*text));
    return S_OK;
}

HRESULT ReplaceSpecialChars(WideString& text)
{
    ReplaceSpecial(text.data(), text.size());
    return S_OK;
}

HRESULT MakeIdentifier(LPCWSTR name, LPCWSTR secondName, int maxLength, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (maxLength <= 0 || !name) return E_INVALIDARG;
    WideString id;
    try {
        // The limit covers both calls together, since AppendWords measures the whole identifier. A
        // name with no usable characters still succeeds, with an empty string.
        AppendWords(id, name, size_t(maxLength));
        if (secondName && lstrcmpiW(name, secondName) != 0) AppendWords(id, secondName, size_t(maxLength));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = SysAllocStringLen(id.data(), UINT(id.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool EndsWith(LPCWSTR text, LPCWSTR suffix)
{
    const size_t n = WideLength(text), m = WideLength(suffix);
    // The length test comes first: with a longer suffix n - m would wrap around.
    return m <= n && wcsncmp(OrEmpty(text) + (n - m), OrEmpty(suffix), m) == 0;
}

bool StartsWith(LPCWSTR text, LPCWSTR prefix)
{
    const size_t n = WideLength(text), m = WideLength(prefix);
    return m <= n && wcsncmp(OrEmpty(text), OrEmpty(prefix), m) == 0;
}

int FindLastChar(LPCWSTR text, WCHAR c)
{
    int last = -1;
    if (!text) return last;
    for (int i = 0; text[i]; ++i) {
        if (text[i] == c) last = i;
    }
    return last;
}

WideString StripPrefixLetter(const WideString& text, WCHAR c)
{
    if (text.size() > 2 && text[0] == c && iswupper(text[1]) && iswlower(text[2])) return text.substr(1);
    return text;
}

WideString Substring(const WideString& text, size_t start, size_t count)
{
    // The test is needed because substr throws when start lies past the end.
    return start >= text.size() ? WideString() : text.substr(start, count);
}

void SplitLines(BSTR text, std::vector<CComBSTR>& lines)
{
    lines.clear();
    const size_t length = SysStringLen(text);
    auto add = [&](size_t begin, size_t end) {
        if (end > begin) {
            CComBSTR line;
            line.Attach(AllocOrThrow(text + begin, end - begin));
            lines.push_back(std::move(line));
        }
    };
    size_t end = length;
    // Walks backwards, testing before the decrement so that index 0 is visited and the unsigned
    // counter ends cleanly. "a\n\nb" gives "b", then "a"; the empty line between is skipped by
    // add.
    for (size_t i = length; i-- > 0;) {
        if (text[i] == u'\n') {
            add(i + 1, end);
            end = i;
        }
    }
    add(0, end);
}

void MaskUrlParameters(BSTR address, const std::vector<CComBSTR>& names, BSTR* out)
{
    if (!out) return;
    *out = nullptr;
    const size_t length = SysStringLen(address);
    if (length == 0) return;
    const WideString text(address, length);
    if (names.empty()) {
        *out = AllocOrThrow(text.data(), text.size());
        return;
    }

    bool wildcard = false;
    const CComBSTR star(u"*");
    for (const CComBSTR& name : names) {
        if (VarBstrCmp(name, star, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) wildcard = true;
    }
    const size_t query = text.find_first_of(u"?#;");
    // Nothing follows the mark, or there is none, so the address is copied unchanged.
    if (query == WideString::npos || query + 1 == text.size()) {
        *out = AllocOrThrow(text.data(), text.size());
        return;
    }
    if (wildcard) {
        WideString cut = text.substr(0, query) + u'*';
        *out = AllocOrThrow(cut.data(), cut.size());
        return;
    }

    // Name copies and collects up to "=", Masked drops the value, Copied keeps it; "&" or "?"
    // returns to Name. With "a" listed, "p?a=1&b=2" becomes "p?a=*&b=2".
    enum class State { Name, Masked, Copied };
    State state = State::Name;
    WideString result = text.substr(0, query + 1);
    WideString name;
    for (size_t i = query + 1; i < text.size(); ++i) {
        const WCHAR c = text[i];
        const bool separator = c == u'&' || c == u'?';
        switch (state) {
        case State::Name:
            result.push_back(c);
            if (separator) {
                // A parameter without "=" ends here, and its name must not run into the next one.
                name.clear();
            } else if (c == u'=') {
                bool masked = false;
                for (const CComBSTR& listed : names) {
                    if (lstrcmpiW(name.c_str(), listed.m_str ? listed.m_str : u"") == 0) masked = true;
                }
                if (masked) result.push_back(u'*');
                state = masked ? State::Masked : State::Copied;
                name.clear();
            } else if (name.size() < kMaxParameterName) {
                name.push_back(c);
            }
            break;
        case State::Masked:
            if (separator) {
                result.push_back(c);
                state = State::Name;
            }
            break;
        case State::Copied:
            result.push_back(c);
            if (separator) state = State::Name;
            break;
        }
    }
    *out = AllocOrThrow(result.data(), result.size());
}

}  // namespace Quellmar
