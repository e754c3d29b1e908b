// VARIANT construction and deep comparison for the tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace base_services_test {

// A VARIANT whose unused bytes are zero, so that byte images are stable.
inline VARIANT Zeroed(VARTYPE vt)
{
    VARIANT v;
    // Unset padding and reserved words would make equal values differ, because SameVariant
    // compares raw bytes for most types.
    std::memset(&v, 0, sizeof v);
    v.vt = vt;
    return v;
}

template <class T>
VARIANT Scalar(VARTYPE vt, T value)
{
    VARIANT v = Zeroed(vt);
    // Copies the value's own bytes to the start of the union and leaves the rest zero, so T must
    // have the width that vt implies: a short fills two bytes, a double all eight.
    std::memcpy(&v.llVal, &value, sizeof value);
    return v;
}

inline VARIANT Bstr(const std::u16string& text)
{
    VARIANT v = Zeroed(VT_BSTR);
    // The explicit length keeps embedded nulls. The VARIANT owns the new string, which
    // VariantClear frees, for example through VariantHolder.
    v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    return v;
}

// The value is (hi * 2^64 + lo) / 10^scale with the given sign: hi 0, lo 12345, scale 2 and
// negative make -123.45.
inline VARIANT Decimal(ULONG hi, ULONGLONG lo, BYTE scale, bool negative)
{
    VARIANT v = Zeroed(VT_EMPTY);
    v.decVal.Hi32 = hi;
    v.decVal.u2.Lo64 = lo;
    v.decVal.u.s.scale = scale;
    v.decVal.u.s.sign = negative ? DECIMAL_NEG : 0;
    // The DECIMAL overlays the whole VARIANT and its reserved first word is vt, so the tag is set
    // separately from the number's fields.
    v.vt = VT_DECIMAL;
    return v;
}

struct Dim {
    LONG lower;
    ULONG count;
};

// An array VARIANT; element i (in visiting order: first dimension
// outermost) is made by make(i) into the element's storage.
template <class Make>
VARIANT Array(VARTYPE elementVt, const std::vector<Dim>& dims, Make make)
{
    std::vector<SAFEARRAYBOUND> bounds;
    // SAFEARRAYBOUND holds the count before the lower bound, the reverse of Dim.
    for (const Dim& d : dims) bounds.push_back({d.count, d.lower});
    SAFEARRAY* array = SafeArrayCreate(elementVt, UINT(bounds.size()), bounds.data());
    EXPECT_NE(array, nullptr);
    std::vector<LONG> indices(dims.size());
    for (size_t k = 0; k < dims.size(); ++k) indices[k] = dims[k].lower;
    size_t ordinal = 0;
    bool empty = false;
    // A dimension of count 0 leaves no element to visit, yet the loop below would call make once
    // before it tested any bound.
    for (const Dim& d : dims) empty = empty || d.count == 0;
    while (array && !empty) {
        void* element = nullptr;
        EXPECT_EQ(SafeArrayPtrOfIndex(array, indices.data(), &element), S_OK);
        make(ordinal++, element);
        // Steps the indices like an odometer, last dimension fastest. Dims {0,2} and {1,3} give
        // (0,1), (0,2), (0,3), (1,1) and so on; at (1,3) both indices wrap, k reaches 0 and the
        // loop ends.
        size_t k = dims.size();
        while (k > 0 && indices[k - 1] == LONG(dims[k - 1].lower + dims[k - 1].count - 1)) {
            indices[k - 1] = dims[k - 1].lower;
            --k;
        }
        if (k == 0) break;
        ++indices[k - 1];
    }
    VARIANT v = Zeroed(VT_ARRAY | elementVt);
    v.parray = array;
    return v;
}

inline bool SameArray(SAFEARRAY* a, SAFEARRAY* b);

// Deep equality: types, scalar bits, string contents, array shapes and elements.
inline bool SameVariant(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt) return false;
    // A by-reference array skips this branch and is compared by its address below.
    if ((a.vt & VT_ARRAY) && !(a.vt & VT_BYREF)) return SameArray(a.parray, b.parray);
    if (a.vt == VT_BSTR) {
        return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
               std::memcmp(a.bstrVal ? a.bstrVal : u"", b.bstrVal ? b.bstrVal : u"",
                           SysStringLen(a.bstrVal) * sizeof(OLECHAR)) == 0;
    }
    // These 16 bytes are the tag, the reserved words and the first eight bytes of the value, which
    // covers a DECIMAL whole. Interface pointers therefore compare by address.
    return std::memcmp(&a, &b, 16) == 0;
}

inline bool SameArray(SAFEARRAY* a, SAFEARRAY* b)
{
    // Two null arrays are equal; a null and a real one are not.
    if (!a || !b) return a == b;
    const UINT dims = SafeArrayGetDim(a);
    VARTYPE vta = 0, vtb = 0;
    if (dims != SafeArrayGetDim(b) || FAILED(SafeArrayGetVartype(a, &vta)) || FAILED(SafeArrayGetVartype(b, &vtb)) ||
        vta != vtb || SafeArrayGetElemsize(a) != SafeArrayGetElemsize(b))
        return false;
    std::vector<LONG> lower(dims), upper(dims);
    for (UINT k = 0; k < dims; ++k) {
        LONG lb = 0, ub = 0;
        // SafeArray calls number dimensions from 1, the vectors from 0.
        SafeArrayGetLBound(a, k + 1, &lower[k]);
        SafeArrayGetUBound(a, k + 1, &upper[k]);
        SafeArrayGetLBound(b, k + 1, &lb);
        SafeArrayGetUBound(b, k + 1, &ub);
        if (lb != lower[k] || ub != upper[k]) return false;
        if (upper[k] < lower[k]) return true;
    }
    std::vector<LONG> indices(lower);
    for (;;) {
        void* ea = nullptr;
        void* eb = nullptr;
        SafeArrayPtrOfIndex(a, indices.data(), &ea);
        SafeArrayPtrOfIndex(b, indices.data(), &eb);
        bool same;
        if (vta == VT_VARIANT) {
            same = SameVariant(*static_cast<VARIANT*>(ea), *static_cast<VARIANT*>(eb));
        } else if (vta == VT_BSTR) {
            // Borrows both strings to reuse the BSTR comparison. The arrays still own them, so va
            // and vb must not be cleared.
            VARIANT va = Zeroed(VT_BSTR), vb = Zeroed(VT_BSTR);
            va.bstrVal = *static_cast<BSTR*>(ea);
            vb.bstrVal = *static_cast<BSTR*>(eb);
            same = SameVariant(va, vb);
        } else {
            same = std::memcmp(ea, eb, SafeArrayGetElemsize(a)) == 0;
        }
        if (!same) return false;
        UINT k = dims;
        // Same odometer as in Array; when all indices have wrapped, each pair of elements has
        // matched.
        while (k > 0 && indices[k - 1] == upper[k - 1]) {
            indices[k - 1] = lower[k - 1];
            --k;
        }
        if (k == 0) return true;
        ++indices[k - 1];
    }
}

// Owns a VARIANT for the length of a test.
class VariantHolder {
public:
    // Takes over what v owns, so the caller must not clear it as well.
    explicit VariantHolder(VARIANT v) : m_v(v) {}
    VariantHolder() : m_v(Zeroed(VT_EMPTY)) {}
    ~VariantHolder() { VariantClear(&m_v); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    // The source becomes VT_EMPTY; otherwise both destructors would free the same string, array or
    // reference.
    VariantHolder(VariantHolder&& other) noexcept : m_v(other.m_v) { other.m_v = Zeroed(VT_EMPTY); }
    VARIANT& operator*() { return m_v; }
    const VARIANT& operator*() const { return m_v; }
    VARIANT* operator->() { return &m_v; }
    VARIANT* get() { return &m_v; }

private:
    VARIANT m_v;
};

inline std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (BYTE b : bytes) {
        // Puts a space between bytes but none in front: 0x0a, 0xff becomes "0a ff".
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

}  // namespace base_services_test
