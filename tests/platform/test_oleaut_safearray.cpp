// SAFEARRAY: bounds, element access in one to three dimensions, element copies,
// locking, resizing and copying.
#include "test_oleaut_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace oleaut_test;

namespace {

// Creates with bounds listed leftmost dimension first.
SAFEARRAY* Create(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds)
{
    // Each bound is {element count, lower bound}, so {3, 10} covers the indexes 10 to 12.
    return SafeArrayCreate(vt, UINT(bounds.size()), bounds.data());
}

TEST(SafeArray, BoundsOfThreeDimensions)
{
    SAFEARRAY* psa = Create(VT_I4, {{2, 0}, {3, 10}, {4, -1}});
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 3u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
    EXPECT_EQ(psa->fFeatures, FADF_HAVEVARTYPE);
    // The descriptor lists the rightmost dimension first.
    EXPECT_EQ(psa->rgsabound[0].cElements, 4u);
    EXPECT_EQ(psa->rgsabound[0].lLbound, -1);
    EXPECT_EQ(psa->rgsabound[2].cElements, 2u);
    EXPECT_EQ(psa->rgsabound[2].lLbound, 0);

    // The upper bound is lower + count - 1: 10 + 3 - 1 = 12 and -1 + 4 - 1 = 2. Dimensions are
    // numbered from 1 starting at the left, the reverse of the order in rgsabound.
    const LONG lower[] = {0, 10, -1}, upper[] = {1, 12, 2};
    for (UINT d = 1; d <= 3; ++d) {
        LONG l = 99, u = 99;
        EXPECT_EQ(SafeArrayGetLBound(psa, d, &l), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(psa, d, &u), S_OK);
        EXPECT_EQ(l, lower[d - 1]) << "dimension " << d;
        EXPECT_EQ(u, upper[d - 1]) << "dimension " << d;
    }
    LONG l;
    // Dimension numbers run from 1 to 3 here, so 0 and 4 fall just outside on either side.
    EXPECT_EQ(SafeArrayGetLBound(psa, 0, &l), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 4, &l), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &l), E_INVALIDARG);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, ElementsLieLeftmostIndexFastest)
{
    SAFEARRAY* psa = Create(VT_I4, {{2, 0}, {3, 10}, {4, -1}});
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 10; j < 13; ++j)
            for (LONG k = -1; k < 3; ++k) {
                LONG idx[] = {i, j, k};
                // The value spells out its own position: i in the thousands, j - 10 in the
                // hundreds, k + 1 in the units. Index {1, 12, 2} gives 10000 + 1000 + 200 + 3 =
                // 11203.
                LONG v = 10000 + i * 1000 + (j - 10) * 100 + (k + 1);
                ASSERT_EQ(SafeArrayPutElement(psa, idx, &v), S_OK);
            }
    LONG* data;
    ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
    const LONG expected[] = {10000, 11000, 10100, 11100, 10200, 11200, 10001, 11001, 10101, 11101, 10201, 11201,
                             10002, 11002, 10102, 11102, 10202, 11202, 10003, 11003, 10103, 11103, 10203, 11203};
    for (int n = 0; n < 24; ++n) EXPECT_EQ(data[n], expected[n]) << n;
    // Pairs with SafeArrayAccessData, which locked the array. Without it the final
    // SafeArrayDestroy would be refused.
    SafeArrayUnaccessData(psa);

    LONG idx[] = {1, 12, 2};
    void* p;
    ASSERT_EQ(SafeArrayPtrOfIndex(psa, idx, &p), S_OK);
    // The offset is i + 2 * (j - 10) + 6 * (k + 1), here 1 + 4 + 18 = 23, the last of the 24
    // elements.
    EXPECT_EQ(static_cast<LONG*>(p) - static_cast<LONG*>(psa->pvData), 23);
    LONG got = 0;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &got), S_OK);
    EXPECT_EQ(got, 11203);

    // Each row leaves the bounds by one step in a single dimension, so every lower and upper limit
    // is tested by itself.
    const LONG outside[][3] = {{2, 10, -1}, {-1, 10, -1}, {0, 9, -1}, {0, 13, 0}, {0, 10, 3}, {0, 10, -2}};
    for (const auto& o : outside) {
        LONG bad[3] = {o[0], o[1], o[2]};
        EXPECT_EQ(SafeArrayGetElement(psa, bad, &got), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(psa, bad, &got), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPtrOfIndex(psa, bad, &p), DISP_E_BADINDEX);
    }
    SafeArrayDestroy(psa);
}

TEST(SafeArray, StringElementsAreCopied)
{
    SAFEARRAY* psa = Create(VT_BSTR, {{2, 1}, {3, 0}});
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(psa->fFeatures, FADF_BSTR | FADF_HAVEVARTYPE);
    // The embedded zero shows that the stored length is used: a copy that stopped at the first
    // zero would keep only "a".
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    LONG idx[] = {2, 1};
    // For VT_BSTR the string itself is passed, not its address. The array stores a copy, so text
    // still belongs to the test and is freed below.
    ASSERT_EQ(SafeArrayPutElement(psa, idx, text), S_OK);
    // Replacing frees the previous string (no leak under ASan).
    ASSERT_EQ(SafeArrayPutElement(psa, idx, text), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &out), S_OK);
    EXPECT_NE(out, text);
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), std::u16string(u"a\0b", 3));
    // SafeArrayGetElement hands out a copy that the caller must free.
    SysFreeString(out);
    SysFreeString(text);

    // A NULL string is stored as an empty one.
    LONG other[] = {1, 0};
    ASSERT_EQ(SafeArrayPutElement(psa, other, nullptr), S_OK);
    ASSERT_EQ(SafeArrayGetElement(psa, other, &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(SysStringLen(out), 0u);
    SysFreeString(out);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, VariantElementsInThreeDimensions)
{
    CountingObject obj;
    SAFEARRAY* psa = Create(VT_VARIANT, {{2, 0}, {2, 0}, {2, 5}});
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetElemsize(psa), sizeof(VARIANT));
    EXPECT_EQ(psa->fFeatures, FADF_VARIANT | FADF_HAVEVARTYPE);

    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"in a cell");
    LONG a[] = {1, 0, 6};
    ASSERT_EQ(SafeArrayPutElement(psa, a, &v), S_OK);
    VariantClear(&v);
    v.vt = VT_DISPATCH;
    // v borrows obj without adding a reference, so it must not be cleared while it holds this
    // pointer. It is simply overwritten further down.
    v.pdispVal = &obj;
    LONG b[] = {0, 1, 5};
    ASSERT_EQ(SafeArrayPutElement(psa, b, &v), S_OK);
    // One reference is the object's own starting count, the other belongs to the cell.
    EXPECT_EQ(obj.refs, 2u);

    VARIANT out;
    // out has no set value yet, so this relies on SafeArrayGetElement overwriting it without
    // clearing it first.
    ASSERT_EQ(SafeArrayGetElement(psa, a, &out), S_OK);
    EXPECT_EQ(Describe(out), "s:in a cell");
    VariantClear(&out);
    ASSERT_EQ(SafeArrayGetElement(psa, b, &out), S_OK);
    EXPECT_EQ(out.pdispVal, &obj);
    // The own reference, the cell and out make three. Clearing out brings the count back to 2.
    EXPECT_EQ(obj.refs, 3u);
    VariantClear(&out);

    // Nested arrays are copied with the element.
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    LONG c[] = {1, 1, 6};
    ASSERT_EQ(SafeArrayPutElement(psa, c, &v), S_OK);
    // Destroys the source array. The cell must hold a separate copy, which is read back through
    // the copied outer array below.
    VariantClear(&v);

    SAFEARRAY* copy;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    // The own reference, the cell in psa and the cell in copy.
    EXPECT_EQ(obj.refs, 3u);
    VARTYPE vt;
    EXPECT_EQ(SafeArrayGetVartype(copy, &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);
    ASSERT_EQ(SafeArrayGetElement(copy, c, &out), S_OK);
    EXPECT_EQ(out.vt, VT_ARRAY | VT_I4);
    LONG ub;
    SafeArrayGetUBound(out.parray, 1, &ub);
    // Three elements from 0 end at index 2, so the nested array kept its bounds through both
    // copies.
    EXPECT_EQ(ub, 2);
    VariantClear(&out);

    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    // Destroying each outer array released the reference in its cell, leaving the object's own.
    EXPECT_EQ(obj.refs, 1u);
}

TEST(SafeArray, InterfaceElementsHoldReferences)
{
    CountingObject first, second;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    ASSERT_NE(psa, nullptr);
    // Interface arrays carry an interface id in place of a stored type, hence FADF_HAVEIID without
    // FADF_HAVEVARTYPE. SafeArrayGetVartype must still answer VT_UNKNOWN.
    EXPECT_EQ(psa->fFeatures, FADF_CREATEVECTOR | FADF_UNKNOWN | FADF_HAVEIID);
    VARTYPE vt;
    ASSERT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_UNKNOWN);

    LONG i = 1;
    // As with strings, the interface pointer itself is passed, not its address. The parameter is a
    // void*, so the cast picks the IUnknown pointer before the type is lost.
    ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IUnknown*>(&first)), S_OK);
    EXPECT_EQ(first.refs, 2u);
    // Overwriting the cell releases first, from 2 back to 1, and adds a reference to second.
    ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IUnknown*>(&second)), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 2u);
    IUnknown* out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
    EXPECT_EQ(out, &second);
    EXPECT_EQ(second.refs, 3u);
    out->Release();
    SafeArrayDestroy(psa);
    EXPECT_EQ(second.refs, 1u);
}

struct TypeCase {
    VARTYPE vt;
    // Bytes per element, as on a 64-bit build: pointers and VT_INT_PTR take 8 and a VARIANT takes
    // 24.
    ULONG size;
    USHORT features;  // besides FADF_CREATEVECTOR
};

TEST(SafeArray, ElementTypes)
{
    const TypeCase cases[] = {
        {VT_I1, 1, FADF_HAVEVARTYPE},       {VT_UI1, 1, FADF_HAVEVARTYPE},     {VT_I2, 2, FADF_HAVEVARTYPE},
        {VT_BOOL, 2, FADF_HAVEVARTYPE},     {VT_I4, 4, FADF_HAVEVARTYPE},      {VT_R4, 4, FADF_HAVEVARTYPE},
        {VT_ERROR, 4, FADF_HAVEVARTYPE},    {VT_INT, 4, FADF_HAVEVARTYPE},     {VT_R8, 8, FADF_HAVEVARTYPE},
        {VT_CY, 8, FADF_HAVEVARTYPE},       {VT_DATE, 8, FADF_HAVEVARTYPE},    {VT_I8, 8, FADF_HAVEVARTYPE},
        {VT_UI8, 8, FADF_HAVEVARTYPE},      {VT_INT_PTR, 8, FADF_HAVEVARTYPE}, {VT_DECIMAL, 16, FADF_HAVEVARTYPE},
        {VT_BSTR, 8, FADF_BSTR | FADF_HAVEVARTYPE},
        {VT_DISPATCH, 8, FADF_DISPATCH | FADF_HAVEIID},
        {VT_VARIANT, 24, FADF_VARIANT | FADF_HAVEVARTYPE},
    };
    for (const TypeCase& c : cases) {
        SAFEARRAY* psa = SafeArrayCreateVector(c.vt, 0, 2);
        ASSERT_NE(psa, nullptr) << c.vt;
        EXPECT_EQ(psa->cbElements, c.size) << c.vt;
        EXPECT_EQ(psa->fFeatures, c.features | FADF_CREATEVECTOR) << c.vt;
        VARTYPE vt = 0;
        EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
        SafeArrayDestroy(psa);
    }
    // None of these can be an element type here, and creation reports that with NULL. VT_RECORD
    // would need a record description, which this call has no parameter for.
    for (VARTYPE vt : {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_VOID), VARTYPE(VT_LPSTR), VARTYPE(15), VARTYPE(VT_RECORD)})
        EXPECT_EQ(SafeArrayCreateVector(vt, 0, 2), nullptr) << vt;
    SAFEARRAYBOUND b{1, 0};
    // Zero dimensions are refused even though the bound itself is valid.
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &b), nullptr);

    // No elements is still an array.
    SAFEARRAY* none = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(none, nullptr);
    LONG l, u;
    SafeArrayGetLBound(none, 1, &l);
    SafeArrayGetUBound(none, 1, &u);
    // With no elements the upper bound is one below the lower, here -1 against 0, so a loop from l
    // to u runs zero times.
    EXPECT_EQ(u, l - 1);
    LONG zero = 0;
    // l only serves as an output buffer here. Even index 0 lies outside an empty array.
    EXPECT_EQ(SafeArrayGetElement(none, &zero, &l), DISP_E_BADINDEX);
    SafeArrayDestroy(none);
}

TEST(SafeArray, Locking)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
    // An unlock without a lock is refused and leaves the count at 0, as the count of 1 after the
    // next call shows.
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
    void* data;
    // Locks the array as well as returning the data pointer, so it shares the cLocks counter with
    // SafeArrayLock.
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    EXPECT_EQ(data, psa->pvData);
    EXPECT_EQ(psa->cLocks, 1u);
    EXPECT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(psa->cLocks, 2u);
    // The refused destroy must leave the array whole, because the rest of the test keeps using it.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    SAFEARRAYBOUND nb{4, 0};
    EXPECT_EQ(SafeArrayRedim(psa, &nb), DISP_E_ARRAYISLOCKED);
    // Elements can still be written while locked.
    LONG i = 0;
    BSTR s = SysAllocString(u"x");
    EXPECT_EQ(SafeArrayPutElement(psa, &i, s), S_OK);
    SysFreeString(s);
    // The two locks are given back in the order they were taken, not nested. Either call just
    // lowers the same counter.
    EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_EQ(psa->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, RedimChangesTheLastDimension)
{
    SAFEARRAY* psa = Create(VT_BSTR, {{2, 0}, {3, 0}});
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 0; j < 3; ++j) {
            LONG idx[] = {i, j};
            // The letter gives the first index and the digit the second, so {1, 2} holds "b2".
            char16_t text[3] = {char16_t(u'a' + i), char16_t(u'0' + j), 0};
            BSTR s = SysAllocString(text);
            SafeArrayPutElement(psa, idx, s);
            SysFreeString(s);
        }
    // Shrinking frees the strings that fall off (no leak under ASan).
    SAFEARRAYBOUND smaller{2, 1};
    // The last dimension shrinks from three columns to two and is renumbered 1 to 2. Four of the
    // six cells remain, and "a2" and "b2" are dropped.
    ASSERT_EQ(SafeArrayRedim(psa, &smaller), S_OK);
    LONG l, u;
    SafeArrayGetLBound(psa, 2, &l);
    SafeArrayGetUBound(psa, 2, &u);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(u, 2);
    SafeArrayGetUBound(psa, 1, &u);
    EXPECT_EQ(u, 1);
    // The offset is 1 + 2 * (2 - 1) = 3. Before the resize that cell was {1, 1}, so the text is
    // "b1" although the index now says 2.
    LONG idx[] = {1, 2};
    BSTR out;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &out), S_OK);
    EXPECT_EQ(std::u16string(out), u"b1");  // data stays where it was
    SysFreeString(out);

    SAFEARRAYBOUND larger{4, 1};
    ASSERT_EQ(SafeArrayRedim(psa, &larger), S_OK);
    // Column 4 starts at offset 2 * (4 - 1) = 6, past the four cells that were kept, so it has
    // never been written and reads back with length 0.
    LONG fresh[] = {0, 4};
    ASSERT_EQ(SafeArrayGetElement(psa, fresh, &out), S_OK);
    EXPECT_EQ(SysStringLen(out), 0u);
    SysFreeString(out);
    SafeArrayDestroy(psa);
}

TEST(SafeArray, CopyIsDeep)
{
    // Two elements numbered 3 and 4, so index 4 is slot 1 of pvData.
    SAFEARRAY* psa = Create(VT_BSTR, {{2, 3}});
    LONG i = 4;
    BSTR s = SysAllocString(u"deep");
    SafeArrayPutElement(psa, &i, s);
    SysFreeString(s);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    ASSERT_NE(copy, psa);
    BSTR* a = static_cast<BSTR*>(psa->pvData);
    BSTR* b = static_cast<BSTR*>(copy->pvData);
    // Each array destroys its own strings below, so a shared pointer would be freed twice.
    EXPECT_NE(a[1], b[1]);
    EXPECT_EQ(std::u16string(b[1]), u"deep");
    LONG l;
    SafeArrayGetLBound(copy, 1, &l);
    EXPECT_EQ(l, 3);
    SafeArrayDestroy(psa);
    SafeArrayDestroy(copy);

    // copy still holds the address of the destroyed array, so the NULL below proves that the call
    // wrote it.
    ASSERT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
    EXPECT_EQ(copy, nullptr);
}

TEST(SafeArray, LocksCountAcrossThreads)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([psa] {
            // Each thread makes 2000 balanced lock and unlock pairs. A lost update would leave
            // cLocks above or below 0, and a nonzero count would also make the destroy fail.
            for (int i = 0; i < 2000; ++i) {
                void* data;
                SafeArrayAccessData(psa, &data);
                SafeArrayUnaccessData(psa);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(psa->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, CallersStorageIsNotFreed)
{
    // A descriptor and data on the stack: elements are cleared, nothing is freed.
    BSTR data[2] = {SysAllocString(u"freed by the destroy"), nullptr};
    SAFEARRAY sa{};
    // SAFEARRAY has room for one bound inside the struct, so a descriptor on the stack can have
    // only this one dimension.
    sa.cDims = 1;
    // FADF_AUTO marks the storage as the caller's. FADF_BSTR alone tells the calls to treat the
    // elements as strings, since no type is stored.
    sa.fFeatures = FADF_AUTO | FADF_BSTR;
    sa.cbElements = sizeof(BSTR);
    sa.pvData = data;
    sa.rgsabound[0] = {2, 0};
    SAFEARRAYBOUND nb{4, 0};
    // Resizing would have to replace the data block, which the array does not own, so it is
    // refused although nothing is locked.
    EXPECT_EQ(SafeArrayRedim(&sa, &nb), E_INVALIDARG);
    LONG i = 0;
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(&sa, &i, &out), S_OK);
    EXPECT_EQ(std::u16string(out), u"freed by the destroy");
    SysFreeString(out);
    EXPECT_EQ(SafeArrayDestroy(&sa), S_OK);
    // Reading data after the destroy is valid because it is still the test's own stack array. The
    // cell was set to NULL once its string was freed.
    EXPECT_EQ(data[0], nullptr);
}

}  // namespace
