// BSTR: a 4-byte byte length in front of the characters, a NUL after them.
#include "oleaut_internal.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <vector>

#include <climits>
#include <cstdlib>

namespace {

// The block starts 8 bytes before the characters so that they stay 8-byte aligned;
// the byte length sits in the 4 bytes just before them.
constexpr size_t kHeader = 8;
// Two NUL bytes after the data, plus one so that an odd byte length still ends
// on a whole NUL character.
constexpr size_t kTrailer = 3;

BSTR AllocBytes(const void* src, UINT bytes)
{
    if (bytes > UINT_MAX - kHeader - kTrailer - 8) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + kTrailer));
    if (!block) return nullptr;
    const DWORD len = bytes;
    std::memcpy(block + kHeader - sizeof(DWORD), &len, sizeof len);
    unsigned char* data = block + kHeader;
    if (src)
        std::memcpy(data, src, bytes);
    else
        std::memset(data, 0, bytes);
    std::memset(data + bytes, 0, kTrailer);
    return reinterpret_cast<BSTR>(data);
}

size_t Length(const OLECHAR* psz)
{
    size_t n = 0;
    while (psz[n]) ++n;
    return n;
}

// Linguistic comparison in the manner of the en-US sort: letters compare by base
// letter regardless of accent and case, symbols before digits before letters;
// then accents, then case (lower first), then hyphens and apostrophes, which the
// first passes skip.
struct SortKey {
    int cls;           // 1 symbol, 2 digit, 3 letter
    char16_t base;     // folded base character
    char16_t accent;   // first combining mark of the decomposition, 0 if none
    bool upper;
};

bool IsIgnorable(char16_t c) { return c == u'-' || c == u'\'' || c == 0x00AD; }

SortKey KeyOf(char16_t c)
{
    const QChar q(c);
    SortKey k{1, c, 0, false};
    if (q.isLetter()) {
        k.cls = 3;
        k.upper = q.isUpper();
        const QString d = q.decomposition();
        if (q.decompositionTag() == QChar::Canonical && !d.isEmpty()) {
            k.base = d.at(0).unicode();
            if (d.size() > 1) k.accent = d.at(1).unicode();
        }
        k.base = QChar::toCaseFolded(k.base);
    } else if (q.isDigit()) {
        k.cls = 2;
    }
    return k;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int LinguisticCompare(const OLECHAR* a, UINT an, const OLECHAR* b, UINT bn, ULONG flags)
{
    auto keys = [flags](const OLECHAR* s, UINT n) {
        std::vector<SortKey> out;
        for (UINT i = 0; i < n; ++i) {
            if (IsIgnorable(s[i])) continue;
            SortKey k = KeyOf(s[i]);
            if ((flags & NORM_IGNORESYMBOLS) && k.cls == 1) continue;
            out.push_back(k);
        }
        return out;
    };
    const std::vector<SortKey> x = keys(a, an), y = keys(b, bn);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        if (x[i].cls != y[i].cls) return Sign(x[i].cls - y[i].cls);
        if (x[i].base != y[i].base) return Sign(int(x[i].base) - int(y[i].base));
    }
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (!(flags & NORM_IGNORENONSPACE))
        for (size_t i = 0; i < n; ++i)
            if (x[i].accent != y[i].accent) return Sign(int(x[i].accent) - int(y[i].accent));
    if (!(flags & NORM_IGNORECASE))
        for (size_t i = 0; i < n; ++i)
            if (x[i].upper != y[i].upper) return x[i].upper ? 1 : -1;
    // Last, the skipped characters: their positions, then the characters.
    std::vector<std::pair<UINT, char16_t>> ia, ib;
    for (UINT i = 0; i < an; ++i)
        if (IsIgnorable(a[i])) ia.emplace_back(i, a[i]);
    for (UINT i = 0; i < bn; ++i)
        if (IsIgnorable(b[i])) ib.emplace_back(i, b[i]);
    if (ia.size() != ib.size()) return ia.size() < ib.size() ? -1 : 1;
    for (size_t i = 0; i < ia.size(); ++i) {
        if (ia[i].first != ib[i].first) return ia[i].first < ib[i].first ? 1 : -1;
        if (ia[i].second != ib[i].second) return Sign(int(ia[i].second) - int(ib[i].second));
    }
    return 0;
}

int OrdinalCompare(const OLECHAR* a, UINT an, const OLECHAR* b, UINT bn)
{
    const UINT n = std::min(an, bn);
    for (UINT i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return an == bn ? 0 : an < bn ? -1 : 1;
}

}  // namespace

namespace winplat::oleaut {
BSTR BstrFromU16(const std::u16string& s)
{
    if (s.size() > UINT_MAX / 2) return nullptr;
    return SysAllocStringLen(s.data(), UINT(s.size()));
}
}  // namespace winplat::oleaut

BSTR WINAPI SysAllocString(const OLECHAR* psz)
{
    if (!psz) return nullptr;
    size_t n = Length(psz);
    if (n > UINT_MAX / 2) return nullptr;
    return AllocBytes(psz, UINT(n * 2));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > UINT_MAX / 2) return nullptr;
    return AllocBytes(strIn, ui * 2);
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr) return FALSE;
    // psz may point into the old string: allocate before freeing.
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr) return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    size_t n = Length(psz);
    if (n > UINT_MAX / 2) return FALSE;
    return SysReAllocStringLen(pbstr, psz, UINT(n));
}

void WINAPI SysFreeString(BSTR bstrString)
{
    if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - kHeader);
}

UINT WINAPI SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    DWORD len;
    std::memcpy(&len, reinterpret_cast<unsigned char*>(bstr) - sizeof(DWORD), sizeof len);
    return len;
}

UINT WINAPI SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / 2; }

HRESULT WINAPI VarBstrCat(BSTR bstrLeft, BSTR bstrRight, LPBSTR pbstrResult)
{
    if (!pbstrResult) return E_INVALIDARG;
    const UINT l = SysStringByteLen(bstrLeft), r = SysStringByteLen(bstrRight);
    if (l > UINT_MAX - 64 - r) return E_OUTOFMEMORY;
    BSTR out = SysAllocStringByteLen(nullptr, l + r);
    if (!out) return E_OUTOFMEMORY;
    auto* bytes = reinterpret_cast<char*>(out);
    if (l) std::memcpy(bytes, bstrLeft, l);
    if (r) std::memcpy(bytes + l, bstrRight, r);
    *pbstrResult = out;
    return S_OK;
}

HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags)
{
    // NULL is the empty string. Locale 0 compares code units; any other locale
    // compares by the en-US rules.
    const UINT ln = SysStringLen(bstrLeft), rn = SysStringLen(bstrRight);
    const int c = lcid == 0 ? OrdinalCompare(bstrLeft, ln, bstrRight, rn)
                            : LinguisticCompare(bstrLeft, ln, bstrRight, rn, dwFlags);
    return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
}
