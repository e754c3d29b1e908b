// The compiler's COM support classes: _com_error, _bstr_t and _variant_t.
// Failures are raised through _com_issue_error, which throws _com_error.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "windows.h"

// Wraps COM error codes, strings and variants in classes that free what they own, and turns failed
// calls into exceptions. Helpers check an HRESULT and throw _com_error, which can carry the
// thread's error object and builds its message text on first request. _bstr_t shares one counted
// block among its copies, while _variant_t gives each object its own value through VariantCopy.
// The two convert into each other: a variant built from a _bstr_t gets a separate BSTR, and a
// _bstr_t built from a variant copies its text or converts the value to text first.
class _bstr_t;
class _variant_t;

// ---------------------------------------------------------------- _com_error
class _com_error {
public:
    // With fAddRef false, the default, the caller's reference to perrinfo is taken over and
    // released by the destructor.
    _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept
        : m_hresult(hr), m_perrinfo(perrinfo), m_pszMsg(nullptr)
    {
        if (m_perrinfo && fAddRef) m_perrinfo->AddRef();
    }
    // The message buffer is not shared, because both destructors would free it; the copy builds
    // its own when asked.
    _com_error(const _com_error& that) noexcept : m_hresult(that.m_hresult), m_perrinfo(that.m_perrinfo), m_pszMsg(nullptr)
    {
        if (m_perrinfo) m_perrinfo->AddRef();
    }
    virtual ~_com_error()
    {
        if (m_perrinfo) m_perrinfo->Release();
        if (m_pszMsg) ::LocalFree(m_pszMsg);
    }
    _com_error& operator=(const _com_error& that) noexcept
    {
        if (this != &that) {
            // The incoming object is referenced before the old one is released, since both may be
            // the same object with a single reference left.
            if (that.m_perrinfo) that.m_perrinfo->AddRef();
            if (m_perrinfo) m_perrinfo->Release();
            if (m_pszMsg) ::LocalFree(m_pszMsg);
            m_hresult = that.m_hresult;
            m_perrinfo = that.m_perrinfo;
            m_pszMsg = nullptr;
        }
        return *this;
    }

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // The error object, with a reference for the caller, or NULL.
    IErrorInfo* ErrorInfo() const noexcept
    {
        if (m_perrinfo) m_perrinfo->AddRef();
        return m_perrinfo;
    }
    inline _bstr_t Description() const;
    inline _bstr_t HelpFile() const;
    inline _bstr_t Source() const;
    DWORD HelpContext() const noexcept
    {
        DWORD ctx = 0;
        if (m_perrinfo) m_perrinfo->GetHelpContext(&ctx);
        return ctx;
    }
    ::GUID GUID() const noexcept
    {
        ::GUID g = GUID_NULL;
        if (m_perrinfo) m_perrinfo->GetGUID(&g);
        return g;
    }
    // The system's text for the HRESULT, else "IDispatch error #n" for an
    // IDispatch error code, else "Unknown error 0x...".
    const WCHAR* ErrorMessage() const noexcept
    {
        // The text is built once and kept, so the returned pointer is valid until this object is
        // assigned to or destroyed.
        if (!m_pszMsg) {
            WCHAR* msg = nullptr;
            ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(m_hresult), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPWSTR>(&msg), 0, nullptr);
            if (msg) {
                // Without the trailing line break.
                size_t n = 0;
                while (msg[n]) ++n;
                while (n > 0 && (msg[n - 1] == u'\r' || msg[n - 1] == u'\n')) msg[--n] = 0;
            } else {
                // The longest text is "Unknown error 0x" plus 8 hex digits, 25 characters with the
                // terminator.
                char text[48];
                // Zero means that the HRESULT maps to no dispatch code. 0x80040200 itself also
                // gives 0 and so is reported as an unknown error.
                const WORD w = WCode();
                if (w)
                    std::snprintf(text, sizeof text, "IDispatch error #%u", unsigned(w));
                else
                    std::snprintf(text, sizeof text, "Unknown error 0x%0X", unsigned(m_hresult));
                const size_t n = std::strlen(text);
                // LocalAlloc matches the buffer that FormatMessageW allocates, so the destructor
                // can use LocalFree for either one.
                msg = static_cast<WCHAR*>(::LocalAlloc(0, (n + 1) * sizeof(WCHAR)));
                if (msg) {
                    // Running up to and including n copies the terminator too; the text is plain
                    // ASCII, so widening each character is enough.
                    for (size_t i = 0; i <= n; ++i) msg[i] = WCHAR(static_cast<unsigned char>(text[i]));
                }
            }
            m_pszMsg = msg;
        }
        // If the allocation failed, the literal is returned but not stored, as LocalFree must not
        // see it.
        return m_pszMsg ? m_pszMsg : u"";
    }

    // Code 5 becomes 0x80040205 and 0xFDFF becomes 0x8004FFFF, the top of the range. From 0xFE00
    // on the sum would reach 0x80050000 and change the facility bits, so those codes are all
    // mapped to the top value.
    static HRESULT WCodeToHRESULT(WORD wCode) noexcept
    {
        return wCode >= 0xFE00 ? HRESULT(0x8004FFFFu) : HRESULT(0x80040200u + wCode);
    }
    // Reverses WCodeToHRESULT: 0x80040205 gives 5. Values outside the range give 0, and codes that
    // were capped come back as 0xFDFF.
    static WORD HRESULTToWCode(HRESULT hr) noexcept
    {
        const DWORD u = DWORD(hr);
        return (u >= 0x80040200u && u <= 0x8004FFFFu) ? WORD(u - 0x80040200u) : WORD(0);
    }

private:
    HRESULT m_hresult;
    // Null or a reference that this object owns.
    IErrorInfo* m_perrinfo;
    // Mutable because the const ErrorMessage fills it on demand; allocated with LocalAlloc.
    mutable WCHAR* m_pszMsg;
};

// Throws _com_error carrying hr.
[[noreturn]] inline void WINAPI _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

// Throws _com_error carrying hr and the thread's error object, if any.
[[noreturn]] inline void WINAPI _com_issue_errorex(HRESULT hr, IUnknown*, REFIID)
{
    IErrorInfo* perrinfo = nullptr;
    // GetErrorInfo takes the object off the thread and gives its reference to the caller. The
    // exception then takes that reference over, so there is no Release here.
    if (::GetErrorInfo(0, &perrinfo) != S_OK) perrinfo = nullptr;
    throw _com_error(hr, perrinfo);
}

// Success codes other than S_OK, such as S_FALSE, pass through unchanged for the caller to
// inspect.
inline HRESULT _com_raise_if_failed(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
    return hr;
}

namespace _com_util {

// A new BSTR from text in the ANSI code page (UTF-8 here); NULL stays NULL.
inline BSTR WINAPI ConvertStringToBSTR(const char* pSrc)
{
    if (!pSrc) return nullptr;
    const int len = int(std::strlen(pSrc));
    // The first call just measures. An empty string skips it, because MultiByteToWideChar treats a
    // length of 0 as an error, and ends as an empty, non-null BSTR. The two UTF-8 bytes of "é"
    // give n = 1.
    const int n = len ? ::MultiByteToWideChar(CP_ACP, 0, pSrc, len, nullptr, 0) : 0;
    if (len && n <= 0) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));
    BSTR b = ::SysAllocStringLen(nullptr, UINT(n));
    if (!b) _com_issue_error(E_OUTOFMEMORY);
    if (n) ::MultiByteToWideChar(CP_ACP, 0, pSrc, len, b, n);
    b[n] = 0;
    return b;
}

// A new[]-allocated narrow copy (delete[] it); NULL stays NULL.
inline char* WINAPI ConvertBSTRToString(BSTR pSrc)
{
    if (!pSrc) return nullptr;
    // Uses the stored BSTR length and not the first null character, so embedded nulls are
    // converted as well.
    const int len = int(::SysStringLen(pSrc));
    const int n = len ? ::WideCharToMultiByte(CP_ACP, 0, pSrc, len, nullptr, 0, nullptr, nullptr) : 0;
    if (len && n <= 0) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));
    // The nothrow form lets a failed allocation surface as _com_error like the other failures
    // here. The extra character is for the terminator, which the conversion does not write when
    // given an explicit length.
    char* s = new (std::nothrow) char[size_t(n) + 1];
    if (!s) _com_issue_error(E_OUTOFMEMORY);
    if (n) ::WideCharToMultiByte(CP_ACP, 0, pSrc, len, s, n, nullptr, nullptr);
    s[n] = 0;
    return s;
}

}  // namespace _com_util

// ---------------------------------------------------------------- _bstr_t
// A reference-counted, shared BSTR; copies share one string.
class _bstr_t {
public:
    _bstr_t() noexcept : m_Data(nullptr) {}
    _bstr_t(const _bstr_t& s) noexcept : m_Data(s.m_Data) { _AddRef(); }
    _bstr_t(_bstr_t&& s) noexcept : m_Data(s.m_Data) { s.m_Data = nullptr; }
    // A null s still allocates a block, one whose string is null.
    _bstr_t(const char* s) : m_Data(new Data_t(_com_util::ConvertStringToBSTR(s))) {}
    _bstr_t(const WCHAR* s) : m_Data(new Data_t(Copy(s, s ? Len(s) : 0, s != nullptr))) {}
    // fCopy false takes over bstr.
    _bstr_t(BSTR bstr, bool fCopy) : m_Data(new Data_t(fCopy ? Copy(bstr, ::SysStringLen(bstr), bstr != nullptr) : bstr)) {}
    inline _bstr_t(const _variant_t& var);
    ~_bstr_t() { _Free(); }

    _bstr_t& operator=(const _bstr_t& s) noexcept
    {
        // Equal blocks cover self-assignment as well as two copies that already share one string.
        if (m_Data != s.m_Data) {
            _Free();
            m_Data = s.m_Data;
            _AddRef();
        }
        return *this;
    }
    _bstr_t& operator=(_bstr_t&& s) noexcept
    {
        if (this != &s) {
            _Free();
            m_Data = s.m_Data;
            s.m_Data = nullptr;
        }
        return *this;
    }
    _bstr_t& operator=(const char* s) { return *this = _bstr_t(s); }
    _bstr_t& operator=(const WCHAR* s) { return *this = _bstr_t(s); }
    inline _bstr_t& operator=(const _variant_t& var);

    // Builds a separate string, so other copies that shared the old block keep their text. The old
    // block is freed after both parts are copied, which makes appending a string to itself work.
    _bstr_t& operator+=(const _bstr_t& s)
    {
        const unsigned n1 = length(), n2 = s.length();
        BSTR b = ::SysAllocStringLen(nullptr, n1 + n2);
        if (!b) _com_issue_error(E_OUTOFMEMORY);
        // The pointer may be null when the length is 0, so memcpy is skipped then.
        if (n1) std::memcpy(b, static_cast<const WCHAR*>(*this), n1 * sizeof(WCHAR));
        if (n2) std::memcpy(b + n1, static_cast<const WCHAR*>(s), n2 * sizeof(WCHAR));
        b[n1 + n2] = 0;
        _Free();
        m_Data = new Data_t(b);
        return *this;
    }
    friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b)
    {
        // r shares a's block at first; the append replaces r's block and leaves a untouched.
        _bstr_t r(a);
        r += b;
        return r;
    }
    friend _bstr_t operator+(const char* a, const _bstr_t& b) { return _bstr_t(a) + b; }
    friend _bstr_t operator+(const WCHAR* a, const _bstr_t& b) { return _bstr_t(a) + b; }

    // The pointer is borrowed from the shared block: do not free it, and do not use it after the
    // last copy is gone. It is null for a null string.
    operator const WCHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    operator WCHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    // Narrow text, converted once and kept with the shared string.
    operator const char*() const { return m_Data ? m_Data->Narrow() : nullptr; }
    operator char*() const { return m_Data ? m_Data->Narrow() : nullptr; }

    // Tests for a null string, not an empty one: !_bstr_t("") is false although _bstr_t("") ==
    // _bstr_t() is true.
    bool operator!() const noexcept { return !m_Data || !m_Data->m_wstr; }
    // Ordinal over the full length; an empty string equals a NULL one.
    bool operator==(const _bstr_t& s) const noexcept { return _Compare(s) == 0; }
    bool operator!=(const _bstr_t& s) const noexcept { return _Compare(s) != 0; }
    bool operator<(const _bstr_t& s) const noexcept { return _Compare(s) < 0; }
    bool operator>(const _bstr_t& s) const noexcept { return _Compare(s) > 0; }
    bool operator<=(const _bstr_t& s) const noexcept { return _Compare(s) <= 0; }
    bool operator>=(const _bstr_t& s) const noexcept { return _Compare(s) >= 0; }

    unsigned int length() const noexcept { return m_Data ? ::SysStringLen(m_Data->m_wstr) : 0; }
    // fCopy true: a new BSTR for the caller; false: the shared one.
    BSTR copy(bool fCopy = true) const
    {
        // With fCopy false the result still belongs to the shared block, so the caller must not
        // free it.
        BSTR b = m_Data ? m_Data->m_wstr : nullptr;
        return (fCopy && b) ? Copy(b, ::SysStringLen(b), true) : b;
    }
    void Assign(BSTR s)
    {
        // The copy is made before the old block is freed, so s may be the string this object
        // already holds. Other sharers keep the old text.
        BSTR b = s ? Copy(s, ::SysStringLen(s), true) : nullptr;
        _Free();
        m_Data = new Data_t(b);
    }
    // Takes ownership of s, which will be freed with SysFreeString, so the caller must not free
    // it. A null s still creates a block, and GetAddress relies on that for its slot.
    void Attach(BSTR s)
    {
        _Free();
        m_Data = new Data_t(s);
    }
    // Takes the string out; other copies sharing it become empty as well.
    BSTR Detach() noexcept
    {
        if (!m_Data) return nullptr;
        BSTR b = m_Data->m_wstr;
        // The block stays in place with a null string, which is why its other sharers see the
        // change. The caller now has to free the BSTR.
        m_Data->m_wstr = nullptr;
        // Narrow returns cached text without looking at m_wstr, so a cache left here would outlive
        // its string.
        m_Data->DropNarrow();
        return b;
    }
    // The BSTR slot itself, for functions that fill one.
    BSTR& GetBSTR()
    {
        // A default-constructed string has no block, so one is created to provide the slot. The
        // slot is shared: a BSTR written there shows up in the other copies too.
        if (!m_Data) m_Data = new Data_t(nullptr);
        return m_Data->m_wstr;
    }
    // Frees the current string and returns a fresh slot.
    BSTR* GetAddress()
    {
        // The fresh block has a count of 1, so filling its slot does not affect copies that shared
        // the previous string, unlike GetBSTR.
        Attach(nullptr);
        return &m_Data->m_wstr;
    }

private:
    // The block that copies share. It owns the BSTR and its narrow form, and is deleted by the
    // _Free that brings the count to 0.
    struct Data_t {
        // The count starts at 1 for the _bstr_t that creates the block, so creators do not call
        // _AddRef.
        explicit Data_t(BSTR b) noexcept : m_wstr(b), m_str(nullptr), m_RefCount(1) {}
        ~Data_t()
        {
            ::SysFreeString(m_wstr);
            delete[] m_str;
        }
        char* Narrow()
        {
            // A null string is not converted, so the result stays null; otherwise the buffer lives
            // as long as the block or until DropNarrow.
            if (!m_str && m_wstr) m_str = _com_util::ConvertBSTRToString(m_wstr);
            return m_str;
        }
        void DropNarrow() noexcept
        {
            delete[] m_str;
            m_str = nullptr;
        }
        BSTR m_wstr;
        char* m_str;
        ULONG m_RefCount;
    };

    // s must be non-null and null-terminated; the constructor tests for null before calling.
    static unsigned Len(const WCHAR* s) noexcept
    {
        unsigned n = 0;
        while (s[n]) ++n;
        return n;
    }
    static BSTR Copy(const WCHAR* s, unsigned n, bool present)
    {
        // The flag keeps null apart from empty. SysAllocStringLen(nullptr, 0) would return an
        // empty string, so a null source has to leave here.
        if (!present) return nullptr;
        BSTR b = ::SysAllocStringLen(s, n);
        if (!b) _com_issue_error(E_OUTOFMEMORY);
        return b;
    }
    void _AddRef() noexcept
    {
        // The count is atomic because copies on different threads may share a block. The string
        // and its narrow cache have no such protection.
        if (m_Data) __atomic_add_fetch(&m_Data->m_RefCount, 1, __ATOMIC_SEQ_CST);
    }
    void _Free() noexcept
    {
        // Testing the value returned by the atomic decrement means that just one of several
        // concurrent releases sees 0 and deletes the block.
        if (m_Data && __atomic_sub_fetch(&m_Data->m_RefCount, 1, __ATOMIC_SEQ_CST) == 0) delete m_Data;
        m_Data = nullptr;
    }
    // Compares UTF-16 units and then lengths, so "ab" sorts before "abc" and the result is -1.
    // Either pointer may be null, but then its length is 0 and the loop does not run.
    int _Compare(const _bstr_t& s) const noexcept
    {
        const WCHAR* a = *this;
        const WCHAR* b = s;
        const unsigned na = length(), nb = s.length();
        const unsigned n = na < nb ? na : nb;
        for (unsigned i = 0; i < n; ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }

    // Null after default construction, a move or _Free; the accessors treat that like a null
    // string.
    Data_t* m_Data;
};

// The error object allocates the text and the result takes it over without copying. With no error
// object the result is a null string.
inline _bstr_t _com_error::Description() const
{
    BSTR b = nullptr;
    if (m_perrinfo) m_perrinfo->GetDescription(&b);
    return _bstr_t(b, false);
}
inline _bstr_t _com_error::HelpFile() const
{
    BSTR b = nullptr;
    if (m_perrinfo) m_perrinfo->GetHelpFile(&b);
    return _bstr_t(b, false);
}
inline _bstr_t _com_error::Source() const
{
    BSTR b = nullptr;
    if (m_perrinfo) m_perrinfo->GetSource(&b);
    return _bstr_t(b, false);
}

// ---------------------------------------------------------------- _variant_t
// A VARIANT that owns its value. Extraction converts with VariantChangeType
// and raises _com_error when the value does not convert; text is extracted
// by constructing a _bstr_t from the variant.
class _variant_t : public tagVARIANT {
public:
    // The constructors that fill in a value delegate to this one. VariantCopy clears its target
    // first and so needs a valid vt, and once the delegated constructor has finished, the
    // destructor runs even if the rest of the constructor throws.
    _variant_t() noexcept { ::VariantInit(this); }
    _variant_t(const VARIANT& varSrc) : _variant_t() { _com_raise_if_failed(::VariantCopy(this, &varSrc)); }
    _variant_t(const VARIANT* pSrc) : _variant_t()
    {
        if (!pSrc) _com_issue_error(E_POINTER);
        _com_raise_if_failed(::VariantCopy(this, pSrc));
    }
    _variant_t(const _variant_t& varSrc) : _variant_t() { _com_raise_if_failed(::VariantCopy(this, &varSrc)); }
    // Takes the bits without copying any string or adding a reference. Marking the source VT_EMPTY
    // keeps its destructor from freeing the same value.
    _variant_t(_variant_t&& varSrc) noexcept : tagVARIANT(static_cast<const VARIANT&>(varSrc))
    {
        varSrc.vt = VT_EMPTY;
    }
    // fCopy false takes over the source's value and leaves it VT_EMPTY.
    _variant_t(VARIANT& varSrc, bool fCopy) : _variant_t()
    {
        if (fCopy) {
            _com_raise_if_failed(::VariantCopy(this, &varSrc));
        } else {
            static_cast<VARIANT&>(*this) = varSrc;
            varSrc.vt = VT_EMPTY;
        }
    }
    // VT_I2 or VT_BOOL.
    _variant_t(short sSrc, VARTYPE vtSrc = VT_I2) : _variant_t()
    {
        if (vtSrc != VT_I2 && vtSrc != VT_BOOL) _com_issue_error(E_INVALIDARG);
        // VARIANT_TRUE is -1, so 5 with VT_BOOL is stored as -1 and not as 5.
        if (vtSrc == VT_BOOL)
            boolVal = sSrc ? VARIANT_TRUE : VARIANT_FALSE;
        else
            iVal = sSrc;
        vt = vtSrc;
    }
    // A 32-bit LONG: VT_I4, VT_INT, VT_ERROR or VT_BOOL.
    _variant_t(LONG lSrc, VARTYPE vtSrc = VT_I4) : _variant_t()
    {
        // VT_I4, VT_INT and VT_ERROR all occupy the same 32 bits of the union, so lVal serves for
        // the three.
        if (vtSrc != VT_I4 && vtSrc != VT_INT && vtSrc != VT_ERROR && vtSrc != VT_BOOL) _com_issue_error(E_INVALIDARG);
        if (vtSrc == VT_BOOL)
            boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
        else
            lVal = lSrc;
        vt = vtSrc;
    }
    _variant_t(float fltSrc) noexcept : _variant_t() { vt = VT_R4; fltVal = fltSrc; }
    // VT_R8 or VT_DATE.
    _variant_t(double dblSrc, VARTYPE vtSrc = VT_R8) : _variant_t()
    {
        if (vtSrc != VT_R8 && vtSrc != VT_DATE) _com_issue_error(E_INVALIDARG);
        vt = vtSrc;
        dblVal = dblSrc;
    }
    _variant_t(const CY& cySrc) noexcept : _variant_t() { vt = VT_CY; cyVal = cySrc; }
    _variant_t(const _bstr_t& bstrSrc) : _variant_t()
    {
        // The variant gets its own BSTR, since both objects free theirs. vt is set after the copy:
        // if that raises, the destructor finds VT_EMPTY and not a BSTR with no valid pointer.
        bstrVal = bstrSrc.copy();
        vt = VT_BSTR;
    }
    _variant_t(const WCHAR* pSrc) : _variant_t()
    {
        bstrVal = pSrc ? _bstr_t(pSrc).copy() : nullptr;
        vt = VT_BSTR;
    }
    _variant_t(const char* pSrc) : _variant_t()
    {
        bstrVal = _com_util::ConvertStringToBSTR(pSrc);
        vt = VT_BSTR;
    }
    // With fAddRef false the variant takes over the caller's reference, and VariantClear releases
    // it later.
    _variant_t(IDispatch* pSrc, bool fAddRef = true) noexcept : _variant_t()
    {
        vt = VT_DISPATCH;
        pdispVal = pSrc;
        if (pSrc && fAddRef) pSrc->AddRef();
    }
    _variant_t(IUnknown* pSrc, bool fAddRef = true) noexcept : _variant_t()
    {
        vt = VT_UNKNOWN;
        punkVal = pSrc;
        if (pSrc && fAddRef) pSrc->AddRef();
    }
    _variant_t(bool boolSrc) noexcept : _variant_t()
    {
        vt = VT_BOOL;
        boolVal = boolSrc ? VARIANT_TRUE : VARIANT_FALSE;
    }
    _variant_t(const DECIMAL& decSrc) noexcept : _variant_t()
    {
        // A DECIMAL covers the whole VARIANT including vt, so the type must be written after the
        // value or the assignment would overwrite it.
        decVal = decSrc;
        vt = VT_DECIMAL;
    }
    _variant_t(BYTE bSrc) noexcept : _variant_t() { vt = VT_UI1; bVal = bSrc; }
    _variant_t(char cSrc) noexcept : _variant_t() { vt = VT_I1; cVal = cSrc; }
    _variant_t(USHORT usSrc) noexcept : _variant_t() { vt = VT_UI2; uiVal = usSrc; }
    _variant_t(ULONG ulSrc) noexcept : _variant_t() { vt = VT_UI4; ulVal = ulSrc; }
    _variant_t(LONGLONG llSrc) noexcept : _variant_t() { vt = VT_I8; llVal = llSrc; }
    _variant_t(ULONGLONG ullSrc) noexcept : _variant_t() { vt = VT_UI8; ullVal = ullSrc; }
    ~_variant_t() { ::VariantClear(this); }

    _variant_t& operator=(const _variant_t& varSrc)
    {
        if (this != &varSrc) _com_raise_if_failed(::VariantCopy(this, &varSrc));
        return *this;
    }
    _variant_t& operator=(_variant_t&& varSrc)
    {
        if (this != &varSrc) {
            // The old value has to be cleared first, as the bitwise copy would lose it. If
            // clearing raises, varSrc still owns its value.
            Clear();
            static_cast<VARIANT&>(*this) = static_cast<const VARIANT&>(varSrc);
            varSrc.vt = VT_EMPTY;
        }
        return *this;
    }
    _variant_t& operator=(const VARIANT& varSrc)
    {
        if (static_cast<VARIANT*>(this) != &varSrc) _com_raise_if_failed(::VariantCopy(this, &varSrc));
        return *this;
    }
    // Accepts any type that a _variant_t can be constructed from. The temporary is complete before
    // the old value is cleared, so a failed conversion leaves this object unchanged.
    template <class T, class = decltype(_variant_t(std::declval<T>()))>
    _variant_t& operator=(T value)
    {
        return *this = _variant_t(value);
    }

    // Same type and value (BSTRs by content, interfaces by pointer).
    bool operator==(const VARIANT& v) const noexcept
    {
        // No conversion is tried: a VT_I2 holding 5 differs from a VT_I4 holding 5.
        if (vt != v.vt) return false;
        switch (vt) {
        case VT_EMPTY:
        case VT_NULL: return true;
        case VT_BSTR: {
            // SysStringLen gives 0 for null, so a null BSTR equals an empty one, and the n1 == 0
            // test keeps null pointers away from memcmp.
            const UINT n1 = ::SysStringLen(bstrVal), n2 = ::SysStringLen(v.bstrVal);
            return n1 == n2 && (n1 == 0 || std::memcmp(bstrVal, v.bstrVal, n1 * sizeof(OLECHAR)) == 0);
        }
        case VT_BOOL: return (boolVal != 0) == (v.boolVal != 0);
        // Signed and unsigned types can share a member because vt already matches and equality
        // depends on the bits alone.
        case VT_I1:
        case VT_UI1: return bVal == v.bVal;
        case VT_I2:
        case VT_UI2: return uiVal == v.uiVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR: return ulVal == v.ulVal;
        case VT_R4: return fltVal == v.fltVal;
        case VT_R8:
        case VT_DATE: return dblVal == v.dblVal;
        // Compares the representation, not the numeric value: 1 with scale 0 and 10 with scale 1
        // both mean 1 but are unequal here.
        case VT_DECIMAL:
            return decVal.Hi32 == v.decVal.Hi32 && decVal.u2.Lo64 == v.decVal.u2.Lo64 &&
                   decVal.u.signscale == v.decVal.u.signscale;
        default: return llVal == v.llVal;
        }
    }
    bool operator!=(const VARIANT& v) const noexcept { return !(*this == v); }

    void Clear() { _com_raise_if_failed(::VariantClear(this)); }
    void Attach(VARIANT& varSrc)
    {
        Clear();
        static_cast<VARIANT&>(*this) = varSrc;
        varSrc.vt = VT_EMPTY;
    }
    // Hands the value over without copying; the caller must clear it with VariantClear if its type
    // owns something.
    VARIANT Detach() noexcept
    {
        const VARIANT v = *this;
        vt = VT_EMPTY;
        return v;
    }
    VARIANT& GetVARIANT() noexcept { return *this; }
    VARIANT* GetAddress()
    {
        // A function that fills the variant may overwrite it without clearing, so the old value is
        // freed first.
        Clear();
        return this;
    }
    // Without pSrc the conversion happens in place and is skipped if the type already matches.
    // With another source the call is made even for equal types, because the value still has to be
    // brought over.
    void ChangeType(VARTYPE vartype, const _variant_t* pSrc = nullptr)
    {
        const VARIANT* src = pSrc ? static_cast<const VARIANT*>(pSrc) : static_cast<const VARIANT*>(this);
        if (vt != vartype || src != this)
            _com_raise_if_failed(::VariantChangeType(this, src, 0, vartype));
    }
    void SetString(const char* pSrc) { *this = _variant_t(pSrc); }

    // Extraction, converted when the type differs.
    operator short() const { return Extract(VT_I2).iVal; }
    // A value that does not fit raises: 3000000000 held as VT_R8 overflows a LONG.
    operator LONG() const { return Extract(VT_I4).lVal; }
    operator float() const { return Extract(VT_R4).fltVal; }
    operator double() const { return Extract(VT_R8).dblVal; }
    operator CY() const { return Extract(VT_CY).cyVal; }
    operator bool() const { return Extract(VT_BOOL).boolVal != VARIANT_FALSE; }
    operator DECIMAL() const { return Extract(VT_DECIMAL).decVal; }
    operator BYTE() const { return Extract(VT_UI1).bVal; }
    operator char() const { return Extract(VT_I1).cVal; }
    operator USHORT() const { return Extract(VT_UI2).uiVal; }
    operator ULONG() const { return Extract(VT_UI4).ulVal; }
    operator LONGLONG() const { return Extract(VT_I8).llVal; }
    operator ULONGLONG() const { return Extract(VT_UI8).ullVal; }
    // The interface with a reference for the caller.
    operator IDispatch*() const
    {
        _variant_t tmp = vt == VT_DISPATCH ? *this : Converted(VT_DISPATCH);
        // tmp's destructor releases its own reference on return, so the caller's must be added
        // before that. A null interface is returned as null.
        if (tmp.pdispVal) tmp.pdispVal->AddRef();
        return tmp.pdispVal;
    }
    operator IUnknown*() const
    {
        _variant_t tmp = vt == VT_UNKNOWN ? *this : Converted(VT_UNKNOWN);
        if (tmp.punkVal) tmp.punkVal->AddRef();
        return tmp.punkVal;
    }

private:
    // Converts into a separate variant, so this object keeps its type and value.
    _variant_t Converted(VARTYPE target) const
    {
        _variant_t out;
        _com_raise_if_failed(::VariantChangeType(&out, this, 0, target));
        return out;
    }
    // Plain values only: the copy owns nothing that the caller reads past it.
    VARIANT Extract(VARTYPE target) const
    {
        // Returns the bits with no copy, so target must be a type that owns nothing, as in the
        // operators above. With VT_BSTR the caller would get this object's own string here but a
        // new one from the conversion below.
        if (vt == target) return *this;
        _variant_t tmp = Converted(target);
        return tmp.Detach();
    }
};

// m_Data must start as null, because the move assignments below free whatever it points to.
inline _bstr_t::_bstr_t(const _variant_t& var) : m_Data(nullptr)
{
    if (var.vt == VT_BSTR) {
        *this = _bstr_t(var.bstrVal, true);
        return;
    }
    _variant_t tmp;
    // Other types are converted to text, so a VT_I4 of 42 gives "42". Detach then passes the new
    // BSTR to the string, and tmp has nothing left to free.
    _com_raise_if_failed(::VariantChangeType(&tmp, &var, 0, VT_BSTR));
    *this = _bstr_t(tmp.Detach().bstrVal, false);
}

inline _bstr_t& _bstr_t::operator=(const _variant_t& var)
{
    // The new string is built first, so if the variant does not convert, the old text is kept.
    return *this = _bstr_t(var);
}
