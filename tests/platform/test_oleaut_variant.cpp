// VARIANT life cycle: VariantInit, VariantClear, VariantCopy, VariantCopyInd.
#include "test_oleaut_support.h"

#include <gtest/gtest.h>

using namespace oleaut_test;

namespace {

// Tests who owns what a VARIANT holds. Clearing frees strings and arrays and releases interfaces,
// copying duplicates the former and adds a reference to the latter, and values behind VT_BYREF
// stay with their owner. The tests set vt and the matching union member by hand, so keeping the
// two in step is up to them. Reference counts in CountingObject and pointer comparisons make
// ownership visible. Copies clear their destination first, so dst needs VariantInit once and can
// then be reused.
TEST(Variant, ClearReleasesWhatItOwns)
{
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"owned");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    CountingObject obj;
    // Storing the pointer in v adds no reference, so v is given one here. The count goes from 1 to
    // 2, and VariantClear takes it back to 1.
    obj.AddRef();
    v.vt = VT_DISPATCH;
    v.pdispVal = &obj;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(obj.refs, 1u);

    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 1;
    BSTR element = SysAllocString(u"copied into the array");
    SafeArrayPutElement(v.parray, &i, element);
    SysFreeString(element);
    // Must free the string in slot 1 along with the array, and cope with slot 0, which was never
    // set.
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, ClearLeavesReferencedValuesAlone)
{
    BSTR target = SysAllocString(u"kept");
    VARIANT v;
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = &target;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    // The string is still readable because v only pointed at the variable target. The test
    // therefore frees it itself.
    EXPECT_EQ(std::u16string(target), u"kept");
    SysFreeString(target);

    CountingObject obj;
    IUnknown* p = &obj;
    v.vt = VT_BYREF | VT_UNKNOWN;
    v.ppunkVal = &p;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(obj.refs, 1u);
}

TEST(Variant, ClearRejectsTypesAVariantCannotHold)
{
    // Covers types that cannot stand alone in a VARIANT, valid flags on types that do not allow
    // them, and the VT_VECTOR and VT_RESERVED flags.
    const VARTYPE bad[] = {15, VT_VOID, VT_HRESULT, VT_PTR, VT_LPSTR, VT_LPWSTR, VT_FILETIME, 80,
                           VT_BYREF | VT_EMPTY, VT_BYREF | VT_NULL, VT_ARRAY | VT_EMPTY, VT_VECTOR | VT_I4,
                           VT_BYREF | 15, VT_ARRAY | VT_VOID, VT_RESERVED | VT_I4};
    for (VARTYPE vt : bad) {
        // Zeroed, so that any pointer member is NULL. That matters most for the accepted types
        // below, where an array type is cleared with no array behind it.
        VARIANT v{};
        v.vt = vt;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << "vt " << vt;
        EXPECT_EQ(v.vt, vt) << "left as it was";
    }
    const VARTYPE good[] = {VT_EMPTY, VT_NULL, VT_I2, VT_DECIMAL, VT_I1, VT_UINT, VT_VARIANT,
                            VT_BYREF | VT_VARIANT, VT_BYREF | VT_DECIMAL, VT_ARRAY | VT_VARIANT, VT_ARRAY | VT_UI8};
    for (VARTYPE vt : good) {
        VARIANT v{};
        v.vt = vt;
        EXPECT_EQ(VariantClear(&v), S_OK) << "vt " << vt;
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(Variant, ClearOfALockedArrayFails)
{
    VARIANT v;
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, 1);
    SafeArrayLock(v.parray);
    // The refusal leaves both the type and the array in v, so the same VARIANT can be cleared once
    // the lock is gone.
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, CopyIsDeep)
{
    VARIANT src, dst;
    VariantInit(&dst);
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocString(u"text");
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_NE(dst.bstrVal, src.bstrVal);
    EXPECT_EQ(std::u16string(dst.bstrVal), u"text");

    // The destination is cleared first: its string is freed (no leak under ASan).
    CountingObject obj;
    VariantClear(&src);
    src.vt = VT_UNKNOWN;
    // src borrows obj without a reference of its own, so it is overwritten later instead of
    // cleared. Only dst adds to the count.
    src.punkVal = &obj;
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_EQ(dst.punkVal, &obj);
    EXPECT_EQ(obj.refs, 2u);
    VariantClear(&dst);
    EXPECT_EQ(obj.refs, 1u);

    src.vt = VT_ARRAY | VT_I4;
    // Two elements numbered 5 and 6. Reading index 6 from the copy also shows that the lower bound
    // was carried over.
    src.parray = SafeArrayCreateVector(VT_I4, 5, 2);
    LONG i = 6, value = 42;
    SafeArrayPutElement(src.parray, &i, &value);
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_NE(dst.parray, src.parray);
    LONG got = 0;
    EXPECT_EQ(SafeArrayGetElement(dst.parray, &i, &got), S_OK);
    EXPECT_EQ(got, 42);
    VariantClear(&dst);
    VariantClear(&src);

    DECIMAL dec{};
    dec.u2.Lo64 = 12345;
    dec.u.s.scale = 2;
    // decVal covers the vt field too, so the type has to be set after it.
    src.decVal = dec;
    src.vt = VT_DECIMAL;
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_EQ(dst.vt, VT_DECIMAL);
    EXPECT_EQ(dst.decVal.u2.Lo64, 12345u);
    EXPECT_EQ(dst.decVal.u.s.scale, 2);
}

TEST(Variant, CopyEdgeCases)
{
    VARIANT src, dst;
    VariantInit(&dst);

    // A NULL string comes back as an empty one.
    src.vt = VT_BSTR;
    src.bstrVal = nullptr;
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    ASSERT_NE(dst.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
    VariantClear(&dst);

    // By-reference values are copied as references.
    LONG target = 5;
    src.vt = VT_BYREF | VT_I4;
    src.plVal = &target;
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_EQ(dst.vt, VT_BYREF | VT_I4);
    EXPECT_EQ(dst.plVal, &target);

    EXPECT_EQ(VariantCopy(&src, &src), S_OK);

    // A bad source leaves the destination as it was.
    dst.vt = VT_I4;
    dst.lVal = 7;
    src.vt = 15;
    // The source type is checked before the destination is cleared, otherwise the 7 would be lost.
    EXPECT_EQ(VariantCopy(&dst, &src), DISP_E_BADVARTYPE);
    EXPECT_EQ(dst.vt, VT_I4);
    EXPECT_EQ(dst.lVal, 7);
}

TEST(Variant, CopyIndDereferences)
{
    VARIANT dst;
    VariantInit(&dst);

    BSTR text = SysAllocString(u"hey");
    VARIANT ref;
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &text;
    ASSERT_EQ(VariantCopyInd(&dst, &ref), S_OK);
    EXPECT_EQ(dst.vt, VT_BSTR);
    EXPECT_NE(dst.bstrVal, text);
    EXPECT_EQ(std::u16string(dst.bstrVal), u"hey");
    VariantClear(&dst);

    // In place: the reference is replaced by a copy of its target.
    VARIANT self = ref;
    // Source and destination are the same VARIANT, so the target has to be fetched before the
    // reference is overwritten. text itself is untouched and is freed below.
    ASSERT_EQ(VariantCopyInd(&self, &self), S_OK);
    EXPECT_EQ(self.vt, VT_BSTR);
    EXPECT_NE(self.bstrVal, text);
    VariantClear(&self);
    SysFreeString(text);

    // A VARIANT reached by reference is copied with its own reference resolved.
    LONG n = 7;
    VARIANT inner, outer;
    inner.vt = VT_BYREF | VT_I4;
    inner.plVal = &n;
    outer.vt = VT_BYREF | VT_VARIANT;
    outer.pvarVal = &inner;
    // Two steps are followed: outer leads to inner, and inner leads to n, so dst ends up as a
    // plain VT_I4 of 7.
    ASSERT_EQ(VariantCopyInd(&dst, &outer), S_OK);
    EXPECT_EQ(dst.vt, VT_I4);
    EXPECT_EQ(dst.lVal, 7);

    VARIANT twice;
    twice.vt = VT_BYREF | VT_VARIANT;
    twice.pvarVal = &outer;
    // twice leads to outer, which is itself a reference to a VARIANT. That is one level more than
    // the case above, and it is refused.
    EXPECT_EQ(VariantCopyInd(&dst, &twice), E_INVALIDARG);

    DECIMAL dec{};
    dec.u2.Lo64 = 99;
    dec.u.s.sign = DECIMAL_NEG;
    ref.vt = VT_BYREF | VT_DECIMAL;
    ref.pdecVal = &dec;
    ASSERT_EQ(VariantCopyInd(&dst, &ref), S_OK);
    // The first field of dec overlays vt and is zero here, so the call must set the type after
    // copying the value.
    EXPECT_EQ(dst.vt, VT_DECIMAL);
    EXPECT_EQ(dst.decVal.u2.Lo64, 99u);
    EXPECT_EQ(dst.decVal.u.s.sign, DECIMAL_NEG);

    CountingObject obj;
    IDispatch* p = &obj;
    ref.vt = VT_BYREF | VT_DISPATCH;
    ref.ppdispVal = &p;
    ASSERT_EQ(VariantCopyInd(&dst, &ref), S_OK);
    EXPECT_EQ(dst.vt, VT_DISPATCH);
    // The copy holds its own reference beside the object's starting one. ref and p add none, so
    // clearing dst alone brings the count back to 1.
    EXPECT_EQ(obj.refs, 2u);
    VariantClear(&dst);
    EXPECT_EQ(obj.refs, 1u);
}

}  // namespace
