// BSTR allocation, lengths, concatenation and comparison.
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks BSTR handling: allocation, reallocation, concatenation and comparison. A BSTR points at
// its first character, with the length in bytes stored in the four bytes before it and a
// terminator after the data. Prefix reads that stored length directly and Text copies by length,
// so the tests can see content beyond an embedded NUL. Each string a call returns belongs to the
// test, which frees it or hands it to a VARIANT that does.
DWORD Prefix(BSTR b)
{
    DWORD n;
    std::memcpy(&n, reinterpret_cast<char*>(b) - 4, 4);
    return n;
}

// Built from the stored length, since stopping at the first NUL would hide lost data.
std::u16string Text(BSTR b) { return std::u16string(b, SysStringLen(b)); }

TEST(Bstr, LengthPrefixAndTerminator)
{
    BSTR b = SysAllocString(u"abc");
    ASSERT_NE(b, nullptr);
    // Three characters of two bytes each; the terminator is not counted.
    EXPECT_EQ(Prefix(b), 6u);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);

    // An empty string is a real allocation with a terminator, unlike the null that a null source
    // gives below.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], 0);
    SysFreeString(empty);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, EmbeddedNulsAreKept)
{
    // The length is passed because the text itself contains NULs.
    BSTR b = SysAllocStringLen(u"a\0b\0", 4);
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(Text(b), std::u16string(u"a\0b\0", 4));
    EXPECT_EQ(b[4], 0);

    // Copies through VARIANTs keep them too.
    VARIANT v, w;
    VariantInit(&v);
    VariantInit(&w);
    v.vt = VT_BSTR;
    // The VARIANT now owns b, so VariantClear(&v) frees it and there is no SysFreeString here.
    v.bstrVal = b;
    ASSERT_EQ(VariantCopy(&w, &v), S_OK);
    // The copy has its own storage, so both VARIANTs can be cleared.
    EXPECT_NE(w.bstrVal, b);
    EXPECT_EQ(Text(w.bstrVal), Text(b));
    VariantClear(&w);
    VariantClear(&v);
}

TEST(Bstr, AllocationWithoutSourceOrOddByteLength)
{
    // With no source the call only reserves room, so just the length and the terminator are
    // checked.
    BSTR b = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // Three bytes hold one whole character, so the length in characters rounds down to 1.
    EXPECT_EQ(SysStringLen(odd), 1u);
    EXPECT_EQ(std::memcmp(odd, "abc", 4), 0);  // followed by a NUL byte
    // Index 2 covers bytes 4 and 5, past the NUL byte at offset 3.
    EXPECT_EQ(odd[2], 0);                      // and a whole NUL character
    SysFreeString(odd);

    BSTR raw = SysAllocStringByteLen(nullptr, 5);
    EXPECT_EQ(SysStringByteLen(raw), 5u);
    SysFreeString(raw);
}

TEST(Bstr, ReAllocFromInsideTheOldString)
{
    BSTR b = SysAllocString(u"hello world");
    // The new text starts inside the string being replaced, so it must be copied before the old
    // storage goes: b + 6 is "world".
    ASSERT_TRUE(SysReAllocString(&b, b + 6));
    EXPECT_EQ(Text(b), u"world");
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 3));
    EXPECT_EQ(Text(b), u"orl");
    // Without a source the string is only resized, to two characters.
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 2));
    EXPECT_EQ(SysStringLen(b), 2u);
    // A null source leaves b null, so nothing remains to be freed.
    ASSERT_TRUE(SysReAllocString(&b, nullptr));
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(Bstr, Concatenation)
{
    // The second operand starts with a NUL, so joining by terminator instead of length would lose
    // its x.
    BSTR a = SysAllocString(u"ab"), nul = SysAllocStringLen(u"\0x", 2), out = nullptr;
    ASSERT_EQ(VarBstrCat(a, nul, &out), S_OK);
    EXPECT_EQ(Text(out), std::u16string(u"ab\0x", 4));
    SysFreeString(out);

    // NULL operands are empty strings; the result is an empty string, not NULL.
    ASSERT_EQ(VarBstrCat(nullptr, a, &out), S_OK);
    EXPECT_EQ(Text(out), u"ab");
    // Each call stores a new string in out, so the previous one is freed first.
    SysFreeString(out);
    ASSERT_EQ(VarBstrCat(nullptr, nullptr, &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(SysStringLen(out), 0u);
    SysFreeString(out);

    // Byte lengths add up, odd ones included.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    ASSERT_EQ(VarBstrCat(odd, odd, &out), S_OK);
    EXPECT_EQ(SysStringByteLen(out), 6u);
    // The second operand begins at byte 3, in the middle of a character, so the join has to work
    // on bytes.
    EXPECT_EQ(std::memcmp(out, "abcabc", 6), 0);
    SysFreeString(out);

    EXPECT_EQ(VarBstrCat(a, a, nullptr), E_INVALIDARG);
    SysFreeString(odd);
    SysFreeString(a);
    SysFreeString(nul);
}

// One pair with two expected results, since a locale sorts by language rules and LCID 0 by code
// unit values.
struct CmpCase {
    const char16_t* left;
    const char16_t* right;
    ULONG flags;
    HRESULT en;         // LCID 0x409
    HRESULT ordinal;    // LCID 0
};

TEST(Bstr, Comparison)
{
    // By code unit "a" (0x61) follows "B" (0x42), while English puts it first. NORM_IGNORECASE has
    // no effect on the ordinal result. The hyphen is 0x2D, so ordinally "a-b" comes before "ab",
    // but in English it comes after.
    const CmpCase cases[] = {
        {u"a", u"B", 0, VARCMP_LT, VARCMP_GT},
        {u"a", u"A", 0, VARCMP_LT, VARCMP_GT},
        {u"a", u"A", NORM_IGNORECASE, VARCMP_EQ, VARCMP_GT},
        {u"A", u"a", 0, VARCMP_GT, VARCMP_LT},
        {u"QObject", u"QObject", 0, VARCMP_EQ, VARCMP_EQ},
        {u"QObject", u"qobject", 0, VARCMP_GT, VARCMP_LT},
        {u"QObject", u"qobject", NORM_IGNORECASE, VARCMP_EQ, VARCMP_LT},
        {u"ab", u"a", 0, VARCMP_GT, VARCMP_GT},
        {u"", u"", 0, VARCMP_EQ, VARCMP_EQ},
        {u"a-b", u"ab", 0, VARCMP_GT, VARCMP_LT},
        {u"coop", u"co-op", 0, VARCMP_LT, VARCMP_GT},
        {u"Z", u"a", 0, VARCMP_GT, VARCMP_LT},
        {u"_", u"a", 0, VARCMP_LT, VARCMP_LT},
        {u"1", u"a", 0, VARCMP_LT, VARCMP_LT},
        {u"abc", u"ABD", 0, VARCMP_LT, VARCMP_GT},
        {u"\u00e9", u"f", 0, VARCMP_LT, VARCMP_GT},
        {u"e", u"\u00e9", 0, VARCMP_LT, VARCMP_LT},
    };
    for (const CmpCase& c : cases) {
        BSTR l = SysAllocString(c.left), r = SysAllocString(c.right);
        EXPECT_EQ(VarBstrCmp(l, r, 0x409, c.flags), c.en) << "'" << l << "' '" << r << "' flags " << c.flags;
        // The user default locale has to sort like 0x409.
        EXPECT_EQ(VarBstrCmp(l, r, LOCALE_USER_DEFAULT, c.flags), c.en);
        EXPECT_EQ(VarBstrCmp(l, r, 0, c.flags), c.ordinal) << "ordinal";
        SysFreeString(l);
        SysFreeString(r);
    }
}

TEST(Bstr, ComparisonOfNullAndEmbeddedNuls)
{
    BSTR empty = SysAllocString(u""), a = SysAllocString(u"a");
    // Null and empty compare as equal in either position.
    EXPECT_EQ(VarBstrCmp(nullptr, nullptr, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
    EXPECT_EQ(VarBstrCmp(nullptr, empty, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
    EXPECT_EQ(VarBstrCmp(empty, nullptr, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
    EXPECT_EQ(VarBstrCmp(nullptr, a, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
    EXPECT_EQ(VarBstrCmp(a, nullptr, LOCALE_USER_DEFAULT, 0), VARCMP_GT);

    // The whole length counts, not just the part before a NUL.
    BSTR x = SysAllocStringLen(u"a\0b", 3), y = SysAllocStringLen(u"a\0c", 3);
    EXPECT_EQ(VarBstrCmp(x, y, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
    // Both match up to the NUL, and the longer one sorts later.
    EXPECT_EQ(VarBstrCmp(x, a, LOCALE_USER_DEFAULT, 0), VARCMP_GT);
    for (BSTR b : {empty, a, x, y}) SysFreeString(b);
}

}  // namespace
