// Helpers shared by the OLE Automation tests: building VARIANTs from table rows
// and describing them in one line.
#pragma once

#include <oleauto.h>

#include <cstdio>
#include <string>

namespace oleaut_test {

// A scalar source: integers and currency units in i, reals in d, text in s;
// a DECIMAL takes its signed mantissa from i and its scale from d.
struct Src {
    // Selects which of the other fields Make reads.
    VARTYPE vt;
    long long i;
    double d;
    // Read for VT_BSTR only; a null pointer gives a NULL BSTR rather than an empty one.
    const char16_t* s;
};

// For VT_BSTR the result owns a newly allocated string, so the caller must clear it, as Convert
// does.
inline VARIANT Make(const Src& s)
{
    VARIANT v;
    VariantInit(&v);
    // Set before the switch, so a type without a case, such as VT_EMPTY or VT_NULL, still comes
    // out with its tag.
    v.vt = s.vt;
    switch (s.vt) {
    case VT_I1: v.cVal = CHAR(s.i); break;
    case VT_UI1: v.bVal = BYTE(s.i); break;
    case VT_I2: v.iVal = SHORT(s.i); break;
    case VT_UI2: v.uiVal = USHORT(s.i); break;
    case VT_I4: v.lVal = LONG(s.i); break;
    case VT_UI4: v.ulVal = ULONG(s.i); break;
    case VT_INT: v.intVal = INT(s.i); break;
    case VT_UINT: v.uintVal = UINT(s.i); break;
    case VT_I8: v.llVal = s.i; break;
    case VT_UI8: v.ullVal = ULONGLONG(s.i); break;
    case VT_R4: v.fltVal = float(s.d); break;
    case VT_R8: v.dblVal = s.d; break;
    case VT_DATE: v.date = s.d; break;
    case VT_CY: v.cyVal.int64 = s.i; break;
    case VT_BSTR: v.bstrVal = s.s ? SysAllocString(s.s) : nullptr; break;
    // The number is stored unchanged, so a row that means VARIANT_TRUE has to give -1, not 1.
    case VT_BOOL: v.boolVal = VARIANT_BOOL(s.i); break;
    case VT_ERROR: v.scode = SCODE(s.i); break;
    case VT_DECIMAL: {
        DECIMAL d{};
        // DECIMAL keeps magnitude and sign apart. With i = -12345 and d = 2 this stores 12345,
        // scale 2 and the sign flag, which is -123.45.
        d.u2.Lo64 = s.i < 0 ? ULONGLONG(-s.i) : ULONGLONG(s.i);
        d.u.s.scale = BYTE(s.d);
        d.u.s.sign = s.i < 0 ? DECIMAL_NEG : 0;
        v.decVal = d;
        // decVal overlays the whole VARIANT, including vt. The assignment above has just put the
        // zero from d there, so the type must be set again afterwards.
        v.vt = VT_DECIMAL;
        break;
    }
    default: break;
    }
    return v;
}

// Keeps printable ASCII and writes the rest as four hex digits, so a zero unit shows as \x0000.
// The length is passed in, so embedded zeros do not end the text.
inline std::string Narrow(const OLECHAR* w, size_t n)
{
    std::string r;
    for (size_t k = 0; k < n; ++k) {
        const char16_t c = w[k];
        if (c >= 32 && c < 127) {
            r += char(c);
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "\\x%04x", unsigned(c));
            r += b;
        }
    }
    return r;
}

// Prefixes such as "date:" and "cy:" keep look-alike values apart. Integers and reals have none,
// so a test that cares about their exact type must check vt itself.
inline std::string Describe(const VARIANT& v)
{
    char b[128];
    switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_NULL: return "null";
    case VT_I1: std::snprintf(b, sizeof b, "%d", int(v.cVal)); break;
    case VT_UI1: std::snprintf(b, sizeof b, "%u", unsigned(v.bVal)); break;
    case VT_I2: std::snprintf(b, sizeof b, "%d", int(v.iVal)); break;
    case VT_UI2: std::snprintf(b, sizeof b, "%u", unsigned(v.uiVal)); break;
    case VT_I4: std::snprintf(b, sizeof b, "%d", int(v.lVal)); break;
    case VT_UI4: std::snprintf(b, sizeof b, "%u", unsigned(v.ulVal)); break;
    case VT_INT: std::snprintf(b, sizeof b, "%d", int(v.intVal)); break;
    case VT_UINT: std::snprintf(b, sizeof b, "%u", unsigned(v.uintVal)); break;
    case VT_I8: std::snprintf(b, sizeof b, "%lld", (long long)v.llVal); break;
    case VT_UI8: std::snprintf(b, sizeof b, "%llu", (unsigned long long)v.ullVal); break;
    // Nine significant digits identify a float exactly and seventeen a double, so different values
    // never print alike.
    case VT_R4: std::snprintf(b, sizeof b, "%.9g", double(v.fltVal)); break;
    case VT_R8: std::snprintf(b, sizeof b, "%.17g", v.dblVal); break;
    case VT_DATE: std::snprintf(b, sizeof b, "date:%.17g", v.date); break;
    case VT_CY: std::snprintf(b, sizeof b, "cy:%lld", (long long)v.cyVal.int64); break;
    case VT_BOOL: std::snprintf(b, sizeof b, "bool:%d", int(v.boolVal)); break;
    case VT_ERROR: std::snprintf(b, sizeof b, "err:%08x", unsigned(v.scode)); break;
    case VT_DECIMAL:
        // Prints sign, scale, high 32 bits and low 64 bits. DECIMAL_NEG is 128, so -123.45 reads
        // "dec:128:2:0:12345".
        std::snprintf(b, sizeof b, "dec:%d:%d:%u:%llu", int(v.decVal.u.s.sign), int(v.decVal.u.s.scale),
                      unsigned(v.decVal.Hi32), (unsigned long long)v.decVal.u2.Lo64);
        break;
    // A NULL string gives "s:<null>" and an empty one "s:", so the two can be told apart.
    case VT_BSTR: return v.bstrVal ? "s:" + Narrow(v.bstrVal, SysStringLen(v.bstrVal)) : "s:<null>";
    default: std::snprintf(b, sizeof b, "vt:%d", v.vt); break;
    }
    return b;
}

// Converts a Src with VariantChangeTypeEx (en-US) and describes the outcome.
struct Outcome {
    HRESULT hr;
    std::string value;  // empty on failure
};

inline Outcome Convert(const Src& s, VARTYPE vt, USHORT flags = 0)
{
    VARIANT src = Make(s), dst;
    VariantInit(&dst);
    const HRESULT hr = VariantChangeTypeEx(&dst, &src, 0x409, flags, vt);
    // The text is built before dst is cleared, because clearing frees the string it may be read
    // from.
    Outcome o{hr, SUCCEEDED(hr) ? Describe(dst) : std::string()};
    VariantClear(&dst);
    VariantClear(&src);
    return o;
}

}  // namespace oleaut_test

namespace oleaut_test {

// An object that counts its references and answers DISPID_VALUE with a fixed value.
struct CountingObject : IDispatch {
    // Starts at 1 for the test's own reference. Release never deletes the object, so it can live
    // on the stack and refs can be read at any time.
    ULONG refs = 1;
    // When false, QueryInterface refuses IDispatch but still answers IUnknown.
    bool answersDispatch = true;
    // A failure code placed here is what Invoke returns, ahead of its argument check.
    HRESULT invokeResult = S_OK;
    int invokes = 0;
    DISPID lastId = -99;
    WORD lastFlags = 0;
    // Owned by this object and cleared in the destructor, so a string stored here must not be
    // freed by the test.
    VARIANT value;

    CountingObject() { VariantInit(&value); }
    ~CountingObject() { VariantClear(&value); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || (riid == IID_IDispatch && answersDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // A plain increment, not an atomic one, so an instance should be used from one thread at a
    // time.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        // Recorded before any check, so failed calls are counted too.
        ++invokes;
        lastId = id;
        lastFlags = flags;
        if (FAILED(invokeResult)) return invokeResult;
        if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
        // VariantCopy clears its destination first, so result must point to an initialised
        // VARIANT. A null result is accepted and nothing is copied.
        return result ? VariantCopy(result, &value) : S_OK;
    }
};

}  // namespace oleaut_test
