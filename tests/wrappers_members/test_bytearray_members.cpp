// QByteArray members through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include "member_fixture.h"

using namespace members_test;

TEST(ByteArrayMembers, AppendHandsOutACopyThatKeepsItsBytes)
{
    QByteArray bytes("x");
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    Result appended = Call(b, "QByteArray_append_3", {Text("abc")});
    ASSERT_EQ(appended.hr, S_OK);
    EXPECT_EQ(bytes, "xabc");
    EXPECT_EQ(Call(appended.Dispatch(), "QByteArray_size").value.intVal, 4);
    // The copy shares the bytes until one side changes.
    EXPECT_EQ(Call(b, "QByteArray_isDetached").value.lVal, 0);
    EXPECT_EQ(Call(b, "QByteArray_constData").hr, S_OK);
    EXPECT_EQ(Call(b, "QByteArray_isDetached").value.lVal, 0);
    EXPECT_EQ(Call(b, "QByteArray_data_2").hr, S_OK);
    EXPECT_EQ(Call(b, "QByteArray_isDetached").value.lVal, 1);
    EXPECT_EQ(Call(b, "QByteArray_clear").hr, S_OK);
    EXPECT_EQ(bytes.size(), 0);
    EXPECT_EQ(Call(appended.Dispatch(), "QByteArray_size").value.intVal, 4);
}

TEST(ByteArrayMembers, SizesPointersAndNull)
{
    QByteArray null;
    QByteArray empty("");
    QByteArray five("hello");
    struct Case {
        QByteArray* bytes;
        int size;
        bool isNull;
    } cases[] = {{&null, 0, true}, {&empty, 0, false}, {&five, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CComPtr<IDispatch> b = Make(u"QByteArray", c.bytes);
        for (const char* m : {"QByteArray_size", "QByteArray_count", "QByteArray_length"})
            EXPECT_EQ(Call(b, m).value.intVal, c.size) << m;
        EXPECT_GE(Call(b, "QByteArray_capacity").value.intVal, c.size);
        EXPECT_EQ(Call(b, "QByteArray_isNull").value.lVal, c.isNull ? 1 : 0);
        EXPECT_EQ(Call(b, "QByteArray_isEmpty").value.lVal, 1 - (c.size > 0));
        Result begin = Call(b, "QByteArray_constBegin");
        Result end = Call(b, "QByteArray_constEnd");
        EXPECT_EQ(end.Bytes() - begin.Bytes(), c.size);
    }
}

TEST(ByteArrayMembers, NumbersConversionsAndSplitting)
{
    QByteArray anything("zzz");
    CComPtr<IDispatch> b = Make(u"QByteArray", &anything);
    Result hex = Call(b, "QByteArray_number_4", {Int(255), Int(16)});
    ASSERT_EQ(hex.hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(hex.Dispatch()), "ff");

    QByteArray number("3000000000");
    LONG flag = LONG(0x7F7F7F00);
    Result asLong = Call(Make(u"QByteArray", &number), "QByteArray_toLong", {RefI4(&flag), Int(10)});
    EXPECT_EQ(asLong.hr, S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Call(Make(u"QByteArray", &number), "QByteArray_toLongLong", {RefI4(&flag), Int(10)}).value.llVal,
              3000000000LL);
    EXPECT_EQ(flag, 1);

    QByteArray list("a,,b");
    Result parts = Call(Make(u"QByteArray", &list), "QByteArray_split", {UI1(',')});
    ASSERT_EQ(parts.hr, S_OK);
    EXPECT_EQ(*As<QList<QByteArray>>(parts.Dispatch()), (QList<QByteArray>{"a", "", "b"}));
}

TEST(ByteArrayMembers, StringArgumentsAndComparisons)
{
    QByteArray bytes("abc");
    QString same("abc"), later("abd");
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> s = Make(u"QString", &same), l = Make(u"QString", &later);
    struct Case {
        const char* method;
        IDispatch* with;
        LONG expected;
    } cases[] = {
        {"QByteArray_operator_EQUAL", s, 1},          {"QByteArray_operator_NOTEQUAL", s, 0},
        {"QByteArray_operator_LESS", l, 1},           {"QByteArray_operator_GREATER", l, 0},
        {"QByteArray_operator_LESS_ASSIGMENT", s, 1}, {"QByteArray_operator_GREATER_ASSIGMENT", l, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(b, c.method, {Obj(c.with)}).value.lVal, c.expected) << c.method;
    EXPECT_EQ(Call(b, "QByteArray_indexOf", {Obj(l), Int(0)}).value.intVal, -1);
    // A text longer than the array is found nowhere, from any place.
    QByteArray longer("abcdefgh");
    QString longerText("abcdefgh");
    CComPtr<IDispatch> lb = Make(u"QByteArray", &longer), lt = Make(u"QString", &longerText);
    for (int from : {0, 2, -1}) {
        EXPECT_EQ(Call(b, "QByteArray_lastIndexOf_2", {Text("abcdefgh"), Int(from)}).value.intVal, -1) << from;
        EXPECT_EQ(Call(b, "QByteArray_lastIndexOf_3", {Obj(lb), Int(from)}).value.intVal, -1) << from;
        EXPECT_EQ(Call(b, "QByteArray_lastIndexOf", {Obj(lt), Int(from)}).value.intVal, -1) << from;
    }
    EXPECT_EQ(Call(b, "QByteArray_lastIndexOf_2", {Text("bc"), Int(-1)}).value.intVal, 1);
    EXPECT_EQ(Call(b, "QByteArray_replace_12", {UI1('b'), UI1('x')}).hr, S_OK);
    EXPECT_EQ(bytes, "axc");
}
