// Text conversion between the ANSI code page (UTF-8 here) and UTF-16.
#pragma once

#include <string>

#include "atldef.h"
#include "atlexcept.h"

namespace ATL {
namespace _atl {

// A new BSTR from narrow text (len -1: up to the NUL); NULL when out of memory.
inline BSTR A2BSTR(LPCSTR psz, int len)
{
    if (len < 0) len = int(std::strlen(psz));
    // Empty text needs its own branch: MultiByteToWideChar returns 0 for it, and the test below
    // would turn that into NULL, which callers read as out of memory.
    if (len == 0) return ::SysAllocStringLen(u"", 0);
    // The call without a buffer just measures. Because len is explicit, n leaves out the
    // terminator: "abc" gives 3.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, psz, len, nullptr, 0);
    if (n <= 0) return nullptr;
    BSTR b = ::SysAllocStringLen(nullptr, UINT(n));
    if (!b) return nullptr;
    ::MultiByteToWideChar(CP_ACP, 0, psz, len, b, n);
    // The conversion writes n units and no NUL; index n exists because SysAllocStringLen reserves
    // one unit more than asked.
    b[n] = 0;
    return b;
}

inline std::u16string A2W(const char* psz, int len, UINT cp = CP_ACP)
{
    std::u16string out;
    // Null and empty input both give an empty string here, so a caller that must tell them apart
    // keeps its own flag, as CA2W does.
    if (!psz || len == 0) return out;
    if (len < 0) len = int(std::strlen(psz));
    const int n = ::MultiByteToWideChar(cp, 0, psz, len, nullptr, 0);
    if (n <= 0) return out;
    out.resize(size_t(n));
    ::MultiByteToWideChar(cp, 0, psz, len, out.data(), n);
    return out;
}

inline std::string W2A(const WCHAR* psz, int len, UINT cp = CP_ACP)
{
    std::string out;
    if (!psz || len == 0) return out;
    if (len < 0) {
        len = 0;
        while (psz[len]) ++len;
    }
    const int n = ::WideCharToMultiByte(cp, 0, psz, len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(size_t(n));
    ::WideCharToMultiByte(cp, 0, psz, len, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace _atl

// Temporary converted copies; a NULL source gives NULL.
class CA2W {
public:
    CA2W(LPCSTR psz, UINT nCodePage = CP_ACP) : m_null(psz == nullptr), m_s(_atl::A2W(psz, -1, nCodePage)) {}
    // The pointer refers to m_s, so it dies with this object; for a temporary that is the end of
    // the full expression.
    operator LPWSTR() const { return m_null ? nullptr : const_cast<LPWSTR>(m_s.c_str()); }

private:
    bool m_null;
    std::u16string m_s;
};

class CW2A {
public:
    CW2A(LPCWSTR psz, UINT nCodePage = CP_ACP) : m_null(psz == nullptr), m_s(_atl::W2A(psz, -1, nCodePage)) {}
    operator LPSTR() const { return m_null ? nullptr : const_cast<LPSTR>(m_s.c_str()); }

private:
    bool m_null;
    std::string m_s;
};

typedef CA2W CA2CW;
typedef CW2A CW2CA;
typedef CA2W CA2T;
typedef CA2W CA2CT;
typedef CW2A CT2A;
typedef CW2A CT2CA;

}  // namespace ATL
