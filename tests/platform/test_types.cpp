// Layouts and GUID services of the stand-in.
#include <objbase.h>

#include <gtest/gtest.h>

static_assert(sizeof(VARIANT) == 24);
static_assert(sizeof(DECIMAL) == 16);
static_assert(sizeof(OLECHAR) == 2);
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4 && sizeof(HRESULT) == 4);
static_assert(sizeof(LONGLONG) == 8 && sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8);
static_assert(sizeof(SAFEARRAY) == 32);
static_assert(sizeof(DISPPARAMS) == 24);

TEST(Guid, UuidofMatchesTheDeclaredIid)
{
    EXPECT_EQ(__uuidof(IUnknown), IID_IUnknown);
    IDispatch* p = nullptr;
    EXPECT_EQ(__uuidof(p), IID_IDispatch);
    EXPECT_EQ(__uuidof(*p), IID_IDispatch);
    EXPECT_EQ(IID_IDispatch.Data1, 0x00020400u);
    EXPECT_EQ(IID_IDispatch.Data4[7], 0x46);
}

TEST(Guid, TextRoundTripAndVersion4)
{
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
    GUID back;
    ASSERT_EQ(IIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, g);

    OLECHAR unk[39];
    StringFromGUID2(IID_IUnknown, unk, 39);
    EXPECT_EQ(std::u16string(unk), u"{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(IIDFromString(u"{00000000-0000-0000-C000-00000000004}", &back), CO_E_CLASSSTRING);
    EXPECT_EQ(IIDFromString(u"00000000-0000-0000-C000-000000000046", &back), CO_E_CLASSSTRING);
}
