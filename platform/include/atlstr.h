// CStringT: the class library's value string, narrow (CStringA, ANSI code
// page = UTF-8) and wide (CStringW, UTF-16); CString is the wide one.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>

#include "atlbase.h"

namespace ATL {
namespace _atl {

// Holds what differs between the two widths, so that CStringT can be written once. Other is the
// character type of the opposite width, and FromOther converts from it; a length of -1 there means
// up to the NUL.
template <class C>
struct StrTraits;

template <>
struct StrTraits<char> {
    typedef WCHAR Other;
    static int FormatLength(const char* fmt, va_list args) { return ::_vscprintf(fmt, args); }
    static int Format(char* buf, size_t n, const char* fmt, va_list args) { return ::vsprintf_s(buf, n, fmt, args); }
    static std::string FromOther(const WCHAR* s, int len) { return W2A(s, len); }
    static BSTR ToBSTR(const char* s, int len) { return A2BSTR(s, len); }
    static void Upper(char* s, size_t n)
    {
        // Changes ASCII letters alone. Bytes of multi-byte UTF-8 characters lie outside a to z, so
        // they pass through intact and accented letters keep their case.
        for (size_t i = 0; i < n; ++i)
            if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
    }
    static void Lower(char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (s[i] >= 'A' && s[i] <= 'Z') s[i] = char(s[i] - 'A' + 'a');
    }
};

template <>
struct StrTraits<WCHAR> {
    typedef char Other;
    static int FormatLength(const WCHAR* fmt, va_list args) { return ::_vscwprintf(fmt, args); }
    static int Format(WCHAR* buf, size_t n, const WCHAR* fmt, va_list args) { return ::vswprintf_s(buf, n, fmt, args); }
    static std::u16string FromOther(const char* s, int len) { return A2W(s, len); }
    static BSTR ToBSTR(const WCHAR* s, int len) { return ::SysAllocStringLen(s, UINT(len)); }
    static void Upper(WCHAR* s, size_t n)
    {
        // Works in place and also maps letters beyond ASCII, so the wide CompareNoCase can match
        // text that the narrow one treats as different.
        if (n) ::CharUpperBuffW(s, DWORD(n));
    }
    static void Lower(WCHAR* s, size_t n)
    {
        if (n) ::CharLowerBuffW(s, DWORD(n));
    }
};

// Null counts as length 0, which lets Replace handle a null and an empty pattern with one test.
template <class C>
inline int Len(const C* s) noexcept
{
    int n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

template <class C>
inline bool IsSpace(C c) noexcept
{
    // The range from tab to carriage return is codes 9 to 13: tab, line feed, vertical tab, form
    // feed and carriage return.
    return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

}  // namespace _atl

// Holds its text by value in a basic_string, so copies are independent of one another. Lengths
// count code units, not characters. Text may contain NULs, which GetLength counts, but functions
// that take a bare pointer stop at the first one. Null pointers mostly stand for empty text, and
// bad indexes or lengths are either clamped or thrown as E_INVALIDARG, depending on the method.
template <class BaseType>
class CStringT {
    typedef _atl::StrTraits<BaseType> Traits;
    typedef std::basic_string<BaseType> Storage;

public:
    typedef BaseType XCHAR;
    typedef BaseType* PXSTR;
    typedef const BaseType* PCXSTR;
    typedef typename Traits::Other YCHAR;
    typedef YCHAR* PYSTR;
    typedef const YCHAR* PCYSTR;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;

    CStringT(PCXSTR psz) : m_s(psz ? Storage(psz) : Storage()) {}
    CStringT(PCXSTR pch, int nLength)
    {
        // A negative length is an error here, not a request to measure the text. Length 0 is
        // accepted even with a null pointer.
        if (nLength < 0) AtlThrow(E_INVALIDARG);
        if (nLength > 0) {
            if (!pch) AtlThrow(E_INVALIDARG);
            m_s.assign(pch, size_t(nLength));
        }
    }
    // Text of the other width, converted through UTF-8.
    CStringT(PCYSTR psz) : m_s(psz ? Traits::FromOther(psz, -1) : Storage()) {}
    // More lenient than the constructor for this width: a null pointer or a length of 0 or less
    // gives an empty string and does not throw.
    CStringT(PCYSTR pch, int nLength) : m_s(pch && nLength > 0 ? Traits::FromOther(pch, nLength) : Storage()) {}
    // Passes the length along, so text after an embedded NUL is converted too.
    explicit CStringT(const CStringT<YCHAR>& other) : m_s(Traits::FromOther(other.GetString(), other.GetLength())) {}
    explicit CStringT(XCHAR ch, int nRepeat = 1) : m_s(size_t(nRepeat > 0 ? nRepeat : 0), ch) {}

    CStringT& operator=(PCXSTR psz)
    {
        if (psz)
            m_s.assign(psz);
        else
            m_s.clear();
        return *this;
    }
    CStringT& operator=(PCYSTR psz)
    {
        m_s = psz ? Traits::FromOther(psz, -1) : Storage();
        return *this;
    }
    CStringT& operator=(XCHAR ch)
    {
        m_s.assign(1, ch);
        return *this;
    }

    // ---------------------------------------------------------------- access
    int GetLength() const noexcept { return int(m_s.size()); }
    bool IsEmpty() const noexcept { return m_s.empty(); }
    void Empty() noexcept { m_s.clear(); }
    PCXSTR GetString() const noexcept { return m_s.c_str(); }
    // The pointer is valid until the string is next changed or destroyed.
    operator PCXSTR() const noexcept { return m_s.c_str(); }
    XCHAR GetAt(int iChar) const
    {
        // The index equal to the length is refused too, so the terminating NUL cannot be read this
        // way.
        if (iChar < 0 || iChar >= GetLength()) AtlThrow(E_INVALIDARG);
        return m_s[size_t(iChar)];
    }
    void SetAt(int iChar, XCHAR ch)
    {
        if (iChar < 0 || iChar >= GetLength()) AtlThrow(E_INVALIDARG);
        m_s[size_t(iChar)] = ch;
    }
    XCHAR operator[](int iChar) const { return GetAt(iChar); }

    // Writable buffer of at least nMinBufferLength characters plus the NUL;
    // ReleaseBuffer ends the direct access and sets the length (-1: up to the
    // first NUL).
    PXSTR GetBuffer() { return GetBuffer(0); }
    PXSTR GetBuffer(int nMinBufferLength)
    {
        if (nMinBufferLength < 0) AtlThrow(E_INVALIDARG);
        // Growing changes the length itself, with NULs as padding, so GetLength is not meaningful
        // until ReleaseBuffer. For "ab", GetBuffer(10) gives length 10; after "hello" and its NUL
        // are written, ReleaseBuffer() cuts it to 5. A smaller request leaves the text whole.
        if (size_t(nMinBufferLength) > m_s.size()) m_s.resize(size_t(nMinBufferLength));
        return m_s.data();
    }
    PXSTR GetBufferSetLength(int nLength)
    {
        if (nLength < 0) AtlThrow(E_INVALIDARG);
        // Sets the length exactly, so unlike GetBuffer it also cuts longer text.
        m_s.resize(size_t(nLength));
        return m_s.data();
    }
    void ReleaseBuffer(int nNewLength = -1)
    {
        if (nNewLength < 0) {
            // The scan is bounded by the current size, so a buffer filled to the end without a NUL
            // keeps its full length.
            size_t n = 0;
            while (n < m_s.size() && m_s[n]) ++n;
            m_s.resize(n);
        } else {
            // The length may not exceed what GetBuffer made available; releasing can shorten the
            // string but not extend it.
            if (size_t(nNewLength) > m_s.size()) AtlThrow(E_INVALIDARG);
            m_s.resize(size_t(nNewLength));
        }
    }
    // Maps a negative length to 0, where ReleaseBuffer would search for the NUL.
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength < 0 ? 0 : nNewLength); }
    void Preallocate(int nLength)
    {
        // Reserves capacity alone; the length and the text stay the same.
        if (nLength > 0) m_s.reserve(size_t(nLength));
    }
    void Truncate(int nNewLength)
    {
        if (nNewLength >= 0 && size_t(nNewLength) < m_s.size()) m_s.resize(size_t(nNewLength));
    }

    // ---------------------------------------------------------------- concatenation
    CStringT& operator+=(const CStringT& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CStringT& operator+=(PCXSTR psz)
    {
        if (psz) m_s += psz;
        return *this;
    }
    CStringT& operator+=(PCYSTR psz)
    {
        if (psz) m_s += Traits::FromOther(psz, -1);
        return *this;
    }
    CStringT& operator+=(XCHAR ch)
    {
        m_s += ch;
        return *this;
    }
    void Append(PCXSTR psz) { *this += psz; }
    void Append(PCXSTR pch, int nLength)
    {
        // Null or a length of 0 or less appends nothing and raises no error.
        if (pch && nLength > 0) m_s.append(pch, size_t(nLength));
    }
    void AppendChar(XCHAR ch) { m_s += ch; }

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, XCHAR b)
    {
        CStringT r(a);
        r += b;
        return r;
    }

    // ---------------------------------------------------------------- comparison
    // Ordinal, by code unit.
    int Compare(PCXSTR psz) const
    {
        // Null compares as empty text, so an empty string equals a null pointer in the ==
        // operators built on this.
        const Storage other = psz ? Storage(psz) : Storage();
        const int c = m_s.compare(other);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Case-insensitive by the character set's upper-case mapping.
    int CompareNoCase(PCXSTR psz) const
    {
        // Both sides are upper-cased in copies, so the operands stay unchanged: "abc" against
        // "ABD" compares "ABC" with "ABD" and gives -1.
        CStringT a(*this), b(psz);
        a.MakeUpper();
        b.MakeUpper();
        return a.Compare(b);
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return b.m_s < a.m_s; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return !(b.m_s < a.m_s); }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return !(a.m_s < b.m_s); }

    // ---------------------------------------------------------------- search
    // Zero-based index, or -1.
    int Find(XCHAR ch, int iStart = 0) const noexcept
    {
        // A start equal to the length is refused because no character lies there; the substring
        // search below accepts it, so an empty pattern is found at the end: 3 for "abc" from 3.
        if (iStart < 0 || iStart >= GetLength()) return -1;
        const size_t i = m_s.find(ch, size_t(iStart));
        return i == Storage::npos ? -1 : int(i);
    }
    int Find(PCXSTR pszSub, int iStart = 0) const noexcept
    {
        if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
        const size_t i = m_s.find(pszSub, size_t(iStart));
        return i == Storage::npos ? -1 : int(i);
    }
    int ReverseFind(XCHAR ch) const noexcept
    {
        const size_t i = m_s.rfind(ch);
        return i == Storage::npos ? -1 : int(i);
    }
    int FindOneOf(PCXSTR pszCharSet) const noexcept
    {
        if (!pszCharSet) return -1;
        // Gives the earliest position in the string, whatever the order of the set: "a=b;c" with
        // the set ";=" gives 1.
        const size_t i = m_s.find_first_of(pszCharSet);
        return i == Storage::npos ? -1 : int(i);
    }

    // ---------------------------------------------------------------- extraction
    // Counts and positions are clamped to the string.
    CStringT Left(int nCount) const
    {
        if (nCount < 0) nCount = 0;
        return CStringT(m_s.substr(0, size_t(nCount)));
    }
    CStringT Right(int nCount) const
    {
        if (nCount < 0) nCount = 0;
        // Without this return the subtraction below would wrap around for a count above the
        // length. For "hello", a count of 2 starts at 3 and gives "lo".
        if (nCount >= GetLength()) return *this;
        return CStringT(m_s.substr(m_s.size() - size_t(nCount)));
    }
    CStringT Mid(int iFirst) const { return Mid(iFirst, GetLength()); }
    CStringT Mid(int iFirst, int nCount) const
    {
        // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "hello" is
        // "hel".
        if (iFirst < 0) iFirst = 0;
        if (nCount < 0) nCount = 0;
        // substr throws for a position past the end, hence the early return; a count that runs
        // past the end is cut by substr itself.
        if (iFirst >= GetLength()) return CStringT();
        return CStringT(m_s.substr(size_t(iFirst), size_t(nCount)));
    }

    // ---------------------------------------------------------------- changes
    CStringT& MakeUpper()
    {
        Traits::Upper(m_s.data(), m_s.size());
        return *this;
    }
    CStringT& MakeLower()
    {
        Traits::Lower(m_s.data(), m_s.size());
        return *this;
    }
    CStringT& MakeReverse()
    {
        m_s.assign(m_s.rbegin(), m_s.rend());
        return *this;
    }
    CStringT& TrimLeft()
    {
        size_t i = 0;
        while (i < m_s.size() && _atl::IsSpace(m_s[i])) ++i;
        m_s.erase(0, i);
        return *this;
    }
    CStringT& TrimRight()
    {
        size_t n = m_s.size();
        while (n > 0 && _atl::IsSpace(m_s[n - 1])) --n;
        m_s.resize(n);
        return *this;
    }
    // Trimming the right end first leaves fewer characters for TrimLeft to move. Text made up of
    // white space alone is already empty by then.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(XCHAR ch)
    {
        size_t i = 0;
        while (i < m_s.size() && m_s[i] == ch) ++i;
        m_s.erase(0, i);
        return *this;
    }
    CStringT& TrimRight(XCHAR ch)
    {
        size_t n = m_s.size();
        while (n > 0 && m_s[n - 1] == ch) --n;
        m_s.resize(n);
        return *this;
    }
    CStringT& Trim(XCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
    int Replace(XCHAR chOld, XCHAR chNew)
    {
        int n = 0;
        for (XCHAR& c : m_s)
            if (c == chOld) {
                c = chNew;
                ++n;
            }
        return n;
    }
    // Non-overlapping, left to right; an empty pattern replaces nothing.
    int Replace(PCXSTR pszOld, PCXSTR pszNew)
    {
        const size_t nOld = size_t(_atl::Len(pszOld));
        if (nOld == 0) return 0;
        // Null as the new text means deletion of the matches.
        const Storage repl = pszNew ? Storage(pszNew) : Storage();
        int n = 0;
        for (size_t i = m_s.find(pszOld, 0, nOld); i != Storage::npos; i = m_s.find(pszOld, i, nOld)) {
            m_s.replace(i, nOld, repl);
            // The search goes on behind the inserted text, so a replacement that contains the
            // pattern is not matched again: replacing "a" with "aa" in "aba" gives "aabaa" and
            // returns 2.
            i += repl.size();
            ++n;
        }
        return n;
    }
    int Remove(XCHAR chRemove)
    {
        const size_t before = m_s.size();
        // std::remove moves the kept characters to the front and returns their end; erase then
        // drops the leftover tail, and the change in size is the count removed.
        m_s.erase(std::remove(m_s.begin(), m_s.end(), chRemove), m_s.end());
        return int(before - m_s.size());
    }
    int Insert(int iIndex, XCHAR ch)
    {
        if (iIndex < 0) iIndex = 0;
        // Clamping turns an index past the end into an append; basic_string::insert would throw
        // for it.
        if (iIndex > GetLength()) iIndex = GetLength();
        m_s.insert(size_t(iIndex), 1, ch);
        return GetLength();
    }
    int Insert(int iIndex, PCXSTR psz)
    {
        if (iIndex < 0) iIndex = 0;
        if (iIndex > GetLength()) iIndex = GetLength();
        if (psz) m_s.insert(size_t(iIndex), psz);
        return GetLength();
    }
    int Delete(int iIndex, int nCount = 1)
    {
        if (iIndex < 0) iIndex = 0;
        // The start must be checked because erase throws past the end, while a count that is too
        // large is cut: Delete(3, 10) on "hello" leaves "hel" and returns 3.
        if (nCount > 0 && iIndex < GetLength()) m_s.erase(size_t(iIndex), size_t(nCount));
        return GetLength();
    }

    // ---------------------------------------------------------------- formatting
    // printf-style with the platform's conventions for this width (%s is text
    // of this width, %S of the other).
    void __cdecl Format(PCXSTR pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        FormatV(pszFormat, args);
        va_end(args);
    }
    void __cdecl AppendFormat(PCXSTR pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        AppendFormatV(pszFormat, args);
        va_end(args);
    }
    void FormatV(PCXSTR pszFormat, va_list args)
    {
        Storage keep;
        // The old text is set aside, which leaves an empty string for AppendFormatV to write into;
        // if that throws, the swap in the handler puts the old text back.
        keep.swap(m_s);
        try {
            AppendFormatV(pszFormat, args);
        } catch (...) {
            keep.swap(m_s);
            throw;
        }
    }
    void AppendFormatV(PCXSTR pszFormat, va_list args)
    {
        if (!pszFormat) AtlThrow(E_INVALIDARG);
        va_list probe;
        // Measuring uses up a va_list, so it works on a copy and args stays fresh for the writing
        // pass.
        va_copy(probe, args);
        const int n = Traits::FormatLength(pszFormat, probe);
        va_end(probe);
        // A negative length means the format was rejected; nothing has been changed at this point.
        if (n < 0) AtlThrow(E_INVALIDARG);
        const size_t old = m_s.size();
        // The extra unit is for the NUL that the formatter writes, and the last resize removes it.
        // Appending "%d" with 42 to "ab" has old 2 and n 2: the size goes to 5, then to 4 with
        // "ab42".
        m_s.resize(old + size_t(n) + 1);
        Traits::Format(m_s.data() + old, size_t(n) + 1, pszFormat, args);
        m_s.resize(old + size_t(n));
    }

    // ---------------------------------------------------------------- BSTR
    // A new BSTR with the text (converted to UTF-16 for the narrow string).
    BSTR AllocSysString() const
    {
        // The explicit length carries embedded NULs into the BSTR, which the caller must release
        // with SysFreeString.
        BSTR b = Traits::ToBSTR(m_s.c_str(), GetLength());
        if (!b) AtlThrow(E_OUTOFMEMORY);
        return b;
    }
    BSTR SetSysString(BSTR* pbstr) const
    {
        if (!pbstr) AtlThrow(E_INVALIDARG);
        // Allocated before the old string is freed, so if this throws, *pbstr is still valid. It
        // must hold NULL or a real BSTR on entry, because it is freed next.
        BSTR b = AllocSysString();
        ::SysFreeString(*pbstr);
        *pbstr = b;
        // The same pointer as in *pbstr, not a second copy, so it must be freed once.
        return b;
    }

private:
    // Takes over a finished buffer without copying it, for the results of Left, Right and Mid.
    explicit CStringT(Storage&& s) : m_s(std::move(s)) {}

    Storage m_s;
};

typedef CStringT<WCHAR> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;
typedef CStringW CAtlString;

}  // namespace ATL
