// QChar, QCharRef, QLatin1String and QLatin1Char members through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtCore/QChar>
#include <QtCore/QString>

#include "member_fixture.h"

using namespace members_test;

TEST(CharMembers, PropertiesAndRowAndCell)
{
    QChar a(0x41);
    CComPtr<IDispatch> c = Make(u"QChar", &a);
    // Qt 5 numbers the categories from Mark_NonSpacing = 0.
    EXPECT_EQ(Call(c, "QChar_category").value.lVal, LONG(QChar::Letter_Uppercase));
    EXPECT_EQ(Call(c, "QChar_isUpper").value.lVal, 1);
    EXPECT_EQ(Call(c, "QChar_isLower").value.lVal, 0);
    EXPECT_EQ(Call(c, "QChar_setRow", {UI1(0x12)}).hr, S_OK);
    EXPECT_EQ(a.unicode(), 0x1241);
    EXPECT_EQ(Call(c, "QChar_setCell", {UI1(0x34)}).hr, S_OK);
    EXPECT_EQ(a.unicode(), 0x1234);
    EXPECT_EQ(Call(c, "QChar_row").value.bVal, 0x12);
    EXPECT_EQ(Call(c, "QChar_cell").value.bVal, 0x34);
    EXPECT_EQ(Call(c, "QChar_toUpper_3", {UI2(0x61)}).value.uiVal, 0x41);
}

TEST(CharMembers, SurrogatePairs)
{
    QChar high(0xD83D), low(0xDE00);
    CComPtr<IDispatch> h = Make(u"QChar", &high), l = Make(u"QChar", &low);
    EXPECT_EQ(Call(h, "QChar_highSurrogate", {UInt(0x1F600)}).value.uiVal, 0xD83D);
    EXPECT_EQ(Call(h, "QChar_lowSurrogate", {UInt(0x1F600)}).value.uiVal, 0xDE00);
    EXPECT_EQ(Call(h, "QChar_surrogateToUcs4_2", {UI2(0xD83D), UI2(0xDE00)}).value.uintVal, 0x1F600u);
    EXPECT_EQ(Call(h, "QChar_surrogateToUcs4", {Obj(h), Obj(l)}).value.uintVal, 0x1F600u);
    EXPECT_EQ(Call(h, "QChar_isHighSurrogate").value.lVal, 1);
    EXPECT_EQ(Call(h, "QChar_isLowSurrogate").value.lVal, 0);
    EXPECT_EQ(Call(l, "QChar_isLowSurrogate").value.lVal, 1);
}

TEST(CharMembers, CharRefAssignmentWritesThroughToTheString)
{
    QString text("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    Result ref = Call(s, "QString_operator_INDEXING_4", {Int(0)});
    ASSERT_EQ(ref.hr, S_OK);
    Result assigned = Call(ref.Dispatch(), "QCharRef_operator_ASSIGMENT_7", {UI2(0x42)});
    ASSERT_EQ(assigned.hr, S_OK);
    EXPECT_EQ(text, "Bbc");
    EXPECT_EQ(As<QChar>(Call(assigned.Dispatch(), "QCharRef_operator_QChar").Dispatch())->unicode(), 0x42);
    // The copy of the reference still names the same place of the same string.
    EXPECT_EQ(Call(assigned.Dispatch(), "QCharRef_operator_ASSIGMENT_4", {UI1('Z')}).hr, S_OK);
    EXPECT_EQ(text, "Zbc");
    QChar y('y');
    EXPECT_EQ(Call(ref.Dispatch(), "QCharRef_operator_ASSIGMENT_8", {Obj(Make(u"QChar", &y))}).hr, S_OK);
    EXPECT_EQ(text, "ybc");
    EXPECT_EQ(Call(ref.Dispatch(), "QCharRef_isLower").value.lVal, 1);

    // A pointer into the string: its QChar members change the string.
    Result first = Call(s, "QString_data");
    EXPECT_EQ(Call(first.Dispatch(), "QChar_setCell", {UI1('Q')}).hr, S_OK);
    EXPECT_EQ(text, "Qbc");
}

TEST(CharMembers, Latin1StringsAndChars)
{
    QLatin1String abc("abc");
    QString later("abd"), same("abc");
    CComPtr<IDispatch> l = Make(u"QLatin1String", &abc);
    CComPtr<IDispatch> d = Make(u"QString", &later), s = Make(u"QString", &same);
    for (IDispatch* other : {d.p, s.p}) {
        LONG less = Call(l, "QLatin1String_operator_LESS", {Obj(other)}).value.lVal;
        LONG notLess = Call(l, "QLatin1String_operator_GREATER_ASSIGMENT", {Obj(other)}).value.lVal;
        EXPECT_EQ(less + notLess, 1);
    }
    EXPECT_EQ(Call(l, "QLatin1String_operator_EQUAL", {Obj(s)}).value.lVal, 1);
    EXPECT_EQ(Call(l, "QLatin1String_operator_EQUAL_2", {Text("abc")}).value.lVal, 1);
    EXPECT_EQ(Call(l, "QLatin1String_operator_LESS_2", {Text("abd")}).value.lVal, 1);
    Result bytes = Call(l, "QLatin1String_latin1");
    EXPECT_EQ(bytes.Bytes(), abc.latin1());

    QLatin1Char e9('\xE9');
    EXPECT_EQ(Call(Make(u"QLatin1Char", &e9), "QLatin1Char_unicode").value.uiVal, 0xE9);
}
