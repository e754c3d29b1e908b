// CComSafeArray over the SAFEARRAY services.
#include <atlbase.h>
#include <atlsafe.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises CComSafeArray together with the raw SAFEARRAY functions: bounds, growth, element
// ownership, several dimensions, and passing whole arrays in and out. The tests use element types
// with different copy rules, namely plain numbers, strings, variants and interface pointers, and
// check who has to free or release what. Arrays are also read or destroyed through the raw
// functions, to show that the wrapper changes the real array and keeps it locked while it owns it.
std::u16string Text(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

TEST(CComSafeArray, OneDimensionWithLowerBound)
{
    // Three elements starting at index 10, so the valid indexes are 10 to 12, and 9 and 13 are
    // just outside.
    CComSafeArray<LONG> sa(3, 10);
    EXPECT_EQ(sa.GetType(), VT_I4);
    EXPECT_EQ(sa.GetDimensions(), 1u);
    EXPECT_EQ(sa.GetLowerBound(), 10);
    EXPECT_EQ(sa.GetUpperBound(), 12);
    EXPECT_EQ(sa.GetCount(), 3u);
    for (LONG i = 10; i <= 12; ++i) EXPECT_EQ(sa.SetAt(i, i * 2), S_OK);
    EXPECT_EQ(sa[11], 22);
    sa.GetAt(12) = 99;  // by reference into the array
    // Reads through the raw function to prove that the write above reached the array itself and
    // not a copy.
    LONG idx = 12, got = 0;
    ASSERT_EQ(SafeArrayGetElement(sa, &idx, &got), S_OK);
    EXPECT_EQ(got, 99);
    EXPECT_THROW(sa.GetAt(9), CAtlException);
    EXPECT_THROW(sa.GetAt(13), CAtlException);

    // Add grows the array by one at the upper end: the bound moves from 12 to 13 and the lower
    // bound stays.
    ASSERT_EQ(sa.Add(7), S_OK);
    EXPECT_EQ(sa.GetUpperBound(), 13);
    EXPECT_EQ(sa[13], 7);
    EXPECT_EQ(sa[10], 20);  // earlier elements survive the resize

    ASSERT_EQ(sa.Resize(2, 10), S_OK);
    EXPECT_EQ(sa.GetCount(), 2u);
}

TEST(CComSafeArray, OwnedElementsAreCopiedAndFreed)
{
    CComSafeArray<BSTR> names;
    // The wrapper holds no array yet, so the first Add creates one. The temporary string dies with
    // this statement, so the array must keep its own copy.
    ASSERT_EQ(names.Add(CComBSTR(u"alpha")), S_OK);
    BSTR mine = SysAllocString(u"beta");
    ASSERT_EQ(names.Add(mine, FALSE), S_OK);  // the array takes it over
    EXPECT_EQ(names.GetType(), VT_BSTR);
    EXPECT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(Text(names[0]), u"alpha");
    // The same pointer shows that no copy was made; the test must therefore not free mine.
    EXPECT_EQ(names[1], mine);
    ASSERT_EQ(names.SetAt(0, CComBSTR(u"gamma")), S_OK);  // frees "alpha"
    EXPECT_EQ(Text(names[0]), u"gamma");

    CComSafeArray<VARIANT> values(2);
    ASSERT_EQ(values.SetAt(0, CComVariant(u"text")), S_OK);
    ASSERT_EQ(values.SetAt(1, CComVariant(5)), S_OK);
    EXPECT_EQ(values[0].vt, VT_BSTR);
    EXPECT_EQ(values[1].lVal, 5);
}

// Starts at 1 for the test's own reference. Release does not delete, so the object can live on the
// stack and its count can be read after the array is gone.
class Counted : public IUnknown {
public:
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(CComSafeArray, InterfaceElementsHoldReferences)
{
    Counted obj;
    {
        CComSafeArray<IUnknown*> arr(1);
        ASSERT_EQ(arr.SetAt(0, &obj), S_OK);
        EXPECT_EQ(obj.refs, 2u);
        ASSERT_EQ(arr.Add(&obj), S_OK);
        EXPECT_EQ(obj.refs, 3u);
        // Overwriting an element releases the pointer it held, 3 to 2. The array's destructor
        // releases the remaining one, 2 to 1.
        ASSERT_EQ(arr.SetAt(1, nullptr), S_OK);
        EXPECT_EQ(obj.refs, 2u);
    }
    EXPECT_EQ(obj.refs, 1u);
}

TEST(CComSafeArray, SeveralDimensions)
{
    // Each bound is a count and a lower bound, so the first index runs from 0 to 1 and the second
    // from 1 to 3.
    const SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 1}};
    CComSafeArray<double> grid(bounds, 2);
    EXPECT_EQ(grid.GetDimensions(), 2u);
    EXPECT_EQ(grid.GetCount(0), 2u);
    EXPECT_EQ(grid.GetLowerBound(1), 1);
    EXPECT_EQ(grid.GetUpperBound(1), 3);
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 1; j <= 3; ++j) {
            const LONG at[2] = {i, j};
            ASSERT_EQ(grid.MultiDimSetAt(at, i * 10.0 + j), S_OK);
        }
    const LONG at[2] = {1, 3};
    double v = 0;
    ASSERT_EQ(grid.MultiDimGetAt(at, v), S_OK);
    // The element at {1, 3} was stored as 1 * 10 + 3 = 13.
    EXPECT_EQ(v, 13.0);
    const LONG outside[2] = {2, 1};
    EXPECT_EQ(grid.MultiDimGetAt(outside, v), DISP_E_BADINDEX);
    EXPECT_THROW(grid.GetAt(0), CAtlException);  // one-dimensional access only

    CComSafeArray<BSTR> texts(bounds, 2);
    const LONG pos[2] = {0, 2};
    ASSERT_EQ(texts.MultiDimSetAt(pos, CComBSTR(u"cell")), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(texts.MultiDimGetAt(pos, out), S_OK);
    EXPECT_EQ(Text(out), u"cell");
    SysFreeString(out);  // a copy for the caller
}

TEST(CComSafeArray, AttachDetachAndCopies)
{
    SAFEARRAY* raw = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_NE(raw, nullptr);
    CComSafeArray<BSTR> wrongType;
    // A rejected Attach takes no ownership, so raw can still be attached to the right type below.
    EXPECT_EQ(wrongType.Attach(raw), E_INVALIDARG);
    EXPECT_EQ(wrongType.m_psa, nullptr);

    CComSafeArray<LONG> sa;
    ASSERT_EQ(sa.Attach(raw), S_OK);
    sa[1] = 5;
    EXPECT_EQ(SafeArrayDestroy(raw), DISP_E_ARRAYISLOCKED);  // locked while owned

    CComSafeArray<LONG> copy(sa);
    // Copying duplicates the whole array, so each wrapper owns and destroys a separate one.
    EXPECT_NE(copy.m_psa, sa.m_psa);
    EXPECT_EQ(copy[1], 5);
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(sa.CopyTo(&out), S_OK);
    // The array from CopyTo belongs to the caller and is not locked, so destroying it succeeds.
    EXPECT_EQ(SafeArrayDestroy(out), S_OK);

    // Detach undoes the lock and hands ownership back, which is why destroying the array works now
    // but failed before.
    SAFEARRAY* back = sa.Detach();
    EXPECT_EQ(back, raw);
    EXPECT_EQ(sa.m_psa, nullptr);
    EXPECT_EQ(SafeArrayDestroy(back), S_OK);

    CComSafeArray<LONG> moved(std::move(copy));
    EXPECT_EQ(copy.m_psa, nullptr);
    EXPECT_EQ(moved.GetCount(), 2u);
    EXPECT_EQ(moved.Create(), E_FAIL);  // already holds an array
}

}  // namespace
