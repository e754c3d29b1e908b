// QString members through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atlbase.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

// An argument block of 8-byte slots, by its address.
VARIANT Block(const quint64* slots) { return Text(reinterpret_cast<const char*>(slots)); }

}  // namespace

TEST(StringMembers, ResultsAreNewValuesTheInstanceKeepsItsText)
{
    QString text("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    ASSERT_TRUE(s);
    Result upper = Call(s, "QString_toUpper");
    ASSERT_EQ(upper.hr, S_OK);
    Result latin1 = Call(upper.Dispatch(), "QString_toLatin1");
    ASSERT_EQ(latin1.hr, S_OK);
    Result data = Call(latin1.Dispatch(), "QByteArray_constData");
    ASSERT_EQ(data.hr, S_OK);
    ASSERT_NE(data.Bytes(), nullptr);
    EXPECT_STREQ(data.Bytes(), "ABC");
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(TextOf(s), "abc");
}

TEST(StringMembers, ModifyingMembersChangeTheInstanceAndHandOutACopy)
{
    QString text("ab");
    QString tail("cd");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> t = Make(u"QString", &tail);
    Result joined = Call(s, "QString_append_5", {Obj(t)});
    ASSERT_EQ(joined.hr, S_OK);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(TextOf(joined.Dispatch()), "abcd");
    EXPECT_NE(InstanceOf(joined.Dispatch()), &text);
    EXPECT_EQ(Call(joined.Dispatch(), "QString_append_5", {Obj(t)}).hr, S_OK);
    EXPECT_EQ(TextOf(joined.Dispatch()), "abcdcd");
    EXPECT_EQ(text, "abcd");

    QChar bang('!');
    Result none = Call(s, "QString_push_back", {Obj(Make(u"QChar", &bang))});
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_EQ(none.value.vt, VT_EMPTY);
    EXPECT_EQ(text, "abcd!");
}

TEST(StringMembers, SizesAgreeAndNullDiffersFromEmpty)
{
    QString null;
    QString empty("");
    QString three("abc");
    struct Case {
        QString* text;
        int size;
        bool isNull;
        bool isEmpty;
    } cases[] = {{&null, 0, true, true}, {&empty, 0, false, true}, {&three, 3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CComPtr<IDispatch> s = Make(u"QString", c.text);
        for (const char* m : {"QString_size", "QString_count", "QString_length"}) {
            Result r = Call(s, m);
            EXPECT_EQ(r.hr, S_OK);
            EXPECT_EQ(r.value.intVal, c.size) << m;
        }
        EXPECT_GE(Call(s, "QString_capacity").value.intVal, c.size);
        EXPECT_EQ(Call(s, "QString_isNull").value.lVal, c.isNull ? 1 : 0);
        EXPECT_EQ(Call(s, "QString_isEmpty").value.lVal, c.isEmpty ? 1 : 0);
    }
}

TEST(StringMembers, IndexingAtAndPastTheEnd)
{
    QString text("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    struct Case {
        const char* method;
        VARIANT index;
        ushort expected;
    } cases[] = {
        {"QString_operator_INDEXING_2", UInt(1), 'b'},
        {"QString_operator_INDEXING_2", UInt(3), 0},
        {"QString_operator_INDEXING_3", Int(2), 'c'},
        {"QString_operator_INDEXING_3", Int(3), 0},
        {"QString_operator_INDEXING_3", Int(1000), 0},
        {"QString_at", Int(0), 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Result r = Call(s, c.method, {c.index});
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_NE(As<QChar>(r.Dispatch()), nullptr);
        EXPECT_EQ(As<QChar>(r.Dispatch())->unicode(), c.expected);
    }
    // A reference to the place after the end reads 0 and writes by growing.
    Result ref = Call(s, "QString_operator_INDEXING_4", {Int(3)});
    ASSERT_EQ(ref.hr, S_OK);
    Result read = Call(ref.Dispatch(), "QCharRef_operator_QChar");
    EXPECT_TRUE(As<QChar>(read.Dispatch())->isNull());
    EXPECT_EQ(Call(ref.Dispatch(), "QCharRef_operator_ASSIGMENT_7", {UI2('d')}).hr, S_OK);
    EXPECT_EQ(text, "abcd");
    // A place past the texts' budget is refused, read or not: a reference to
    // it grows the text to it when assigned to.
    const std::pair<const char*, VARIANT> far[] = {
        {"QString_operator_INDEXING", UInt(1708440569)},
        {"QString_operator_INDEXING_2", UInt(1u << 24)},
        {"QString_operator_INDEXING_3", Int(1 << 24)},
        {"QString_operator_INDEXING_4", Int(INT_MAX - 1)},
    };
    for (const auto& [method, index] : far) EXPECT_EQ(Call(s, method, {index}).hr, E_INVALIDARG) << method;
    EXPECT_EQ(text, "abcd");

    // constEnd - constBegin is the size.
    Result begin = Call(s, "QString_constBegin");
    Result end = Call(s, "QString_constEnd");
    EXPECT_EQ(As<QChar>(end.Dispatch()) - As<QChar>(begin.Dispatch()), text.size());
}

TEST(StringMembers, ComparisonSigns)
{
    QString abb("abb"), abc("abc"), ABC("ABC");
    QLatin1String latinAbb("abb");
    CComPtr<IDispatch> a = Make(u"QString", &abb), b = Make(u"QString", &abc), c = Make(u"QString", &ABC);
    CComPtr<IDispatch> l = Make(u"QLatin1String", &latinAbb);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    struct Case {
        const char* method;
        std::initializer_list<VARIANT> args;
        int sign;
    } cases[] = {
        {"QString_compare", {Obj(a), Obj(b)}, -1},
        {"QString_compare", {Obj(b), Obj(a)}, 1},
        {"QString_compare_2", {Obj(b), Obj(c), I4(0)}, 0},
        {"QString_compare_2", {Obj(b), Obj(c), I4(1)}, 1},
        {"QString_compare_3", {Obj(b), Obj(l), I4(1)}, 1},
        {"QString_compare_4", {Obj(l), Obj(b), I4(1)}, -1},
        {"QString_compare_6", {Obj(b)}, 0},
        {"QString_compare_7", {Obj(c), I4(0)}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        Result r = Call(b, k.method, k.args);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(sign(r.value.intVal), k.sign);
    }
}

TEST(StringMembers, NumbersAndArguments)
{
    QString marker("%1");
    QString pair("%1-%2");
    QString word("ab");
    QChar zero('0'), star('*');
    CComPtr<IDispatch> m = Make(u"QString", &marker), p = Make(u"QString", &pair), w = Make(u"QString", &word);
    CComPtr<IDispatch> z = Make(u"QChar", &zero), st = Make(u"QChar", &star);
    struct Case {
        IDispatch* d;
        const char* method;
        std::initializer_list<VARIANT> args;
        const char* expected;
    } cases[] = {
        {m, "QString_arg_20", {Int(7), Int(3), Int(10), Obj(z)}, "007"},
        {m, "QString_arg_20", {Int(7), Int(-3), Int(10), Obj(st)}, "7**"},
        {m, "QString_arg_18", {Obj(w), Int(4), Obj(st)}, "**ab"},
        {m, "QString_arg_4", {I4(-5), Int(0), Int(10), Obj(z)}, "-5"},
        {m, "QString_arg_15", {R8(2.5), Int(0), UI1('f'), Int(1), Obj(z)}, "2.5"},
        {p, "QString_arg_3", {Obj(w), Obj(m)}, "ab-%1"},
        {m, "QString_number_6", {Int(255), Int(16)}, "ff"},
        {m, "QString_number", {I4(-1), Int(10)}, "-1"},
        {m, "QString_number_5", {I8(-3000000000LL), Int(10)}, "-3000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Result r = Call(c.d, c.method, c.args);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(TextOf(r.Dispatch()), c.expected);
    }
    EXPECT_EQ(marker, "%1");

    struct SetNum {
        const char* method;
        VARIANT value;
        const char* expected;
    } setNums[] = {
        {"QString_setNum_3", I2(-1), "-1"},
        {"QString_setNum_2", UI2(65535), "65535"},
        {"QString_setNum_9", I4(-2147483647 - 1), "-2147483648"},
    };
    for (const SetNum& c : setNums) {
        QString text("old");
        Result r = Call(Make(u"QString", &text), c.method, {c.value, Int(10)});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(text, c.expected) << c.method;
    }
}

TEST(StringMembers, FormattingReadsNoValues)
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {{"50%%", "50%"}, {"%d items", "0 items"}, {"[%5s|%-3d|%.1f|%lld]", "[     |0  |0.0|0]"}, {"%n", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QString text("old");
        EXPECT_EQ(Call(Make(u"QString", &text), "QString_sprintf", {Text(c.format)}).hr, S_OK);
        EXPECT_EQ(text, c.expected);
        QString again("old");
        quint64 zeros[4] = {};
        EXPECT_EQ(Call(Make(u"QString", &again), "QString_vsprintf", {Text(c.format), Block(zeros)}).hr, S_OK);
        EXPECT_EQ(again, c.expected);
    }
}

TEST(StringMembers, VsprintfTakesOneEightByteSlotPerValue)
{
    static const char abc[] = "abc";
    static const char16_t de[] = u"de";
    double pi = 3.14159;
    quint64 piBits;
    std::memcpy(&piBits, &pi, sizeof pi);
    int untouched = 77;
    struct Case {
        const char* format;
        std::vector<quint64> values;
        const char* expected;
    } cases[] = {
        {"%d items", {42}, "42 items"},
        // int and long are 32 bits wide on 64-bit Windows, long long 64.
        {"%d|%ld|%lld", {0xFFFFFFFFu, 0x100000005ull, 0x100000005ull}, "-1|5|4294967301"},
        {"%hd|%hhu", {0x12345, 0x1FF}, "9029|255"},
        {"%u %x %05X", {0xFFFFFFFFu, 255, 0xabc}, "4294967295 ff 00ABC"},
        {"%.2f", {piBits}, "3.14"},
        {"%s and %ls", {quint64(uintptr_t(abc)), quint64(uintptr_t(de))}, "abc and de"},
        {"[%s]", {0}, "[]"},
        {"%*d|%-*d|", {4, 7, quint64(-3), 1}, "   7|1  |"},
        {"%.*f", {1, piBits}, "3.1"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%n%d", {quint64(uintptr_t(&untouched)), 9}, "9"},
        {"no values", {}, "no values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QString text("old");
        std::vector<quint64> block = c.values;
        block.push_back(0);  // a zero byte ends the block for the dispatch layer's text probe
        Result r = Call(Make(u"QString", &text), "QString_vsprintf", {Text(c.format), Block(block.data())});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(TextOf(r.Dispatch()), c.expected);
    }
    EXPECT_EQ(untouched, 77) << "%n stores nothing through an address from the script";

    // A block that ends before the values do, a text that does not read,
    // and fields Qt would allocate without bound are refused.
    unsigned char one = 0;
    CComBSTR shortText(u"ab");
    quint64 unreadable[] = {0x10, 0};
    quint64 seven[] = {7, 0};
    struct Refused {
        const char* format;
        VARIANT block;
    } refused[] = {
        {"%d", ByteRef(&one)},
        {"%d", Bstr(shortText)},
        {"%d", Text(nullptr)},
        {"%s", Block(unreadable)},
        {"%2000d", Block(seven)},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.format);
        QString text("old");
        Result r = Call(Make(u"QString", &text), "QString_vsprintf", {Text(c.format), c.block});
        EXPECT_EQ(r.hr, E_INVALIDARG);
        EXPECT_EQ(text, "old");
    }
    QString plain("old");
    EXPECT_EQ(Call(Make(u"QString", &plain), "QString_vsprintf", {Text("plain"), Text(nullptr)}).hr, S_OK);
    EXPECT_EQ(plain, "plain");
}

TEST(StringMembers, SplittingKeepsOrSkipsEmptyParts)
{
    QString text("a,,b");
    QString comma(",");
    QChar commaChar(',');
    QRegExp commaRx(",");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> sep = Make(u"QString", &comma), sepChar = Make(u"QChar", &commaChar);
    CComPtr<IDispatch> sepRx = Make(u"QRegExp", &commaRx);
    struct Case {
        const char* method;
        std::initializer_list<VARIANT> args;
        QStringList expected;
    } cases[] = {
        {"QString_split_2", {Obj(sep), I4(0), I4(1)}, {"a", "", "b"}},
        {"QString_split_2", {Obj(sep), I4(1), I4(1)}, {"a", "b"}},
        {"QString_split_3", {Obj(sepChar), I4(0), I4(1)}, {"a", "", "b"}},
        {"QString_split", {Obj(sepRx), I4(1)}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Result r = Call(s, c.method, c.args);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_NE(As<QStringList>(r.Dispatch()), nullptr);
        EXPECT_EQ(*As<QStringList>(r.Dispatch()), c.expected);
    }
}

TEST(StringMembers, ReplacingRemovingAndSearching)
{
    QString text("banana");
    QString x("x");
    QRegExp group("(n)a");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    EXPECT_EQ(Call(s, "QString_replace", {UI1('a'), Obj(Make(u"QString", &x)), I4(1)}).hr, S_OK);
    EXPECT_EQ(text, "bxnxnx");
    text = "banana";
    Result found = Call(s, "QString_indexOf", {Obj(Make(u"QRegExp", &group)), Int(3)});
    EXPECT_EQ(found.value.intVal, 4);
    EXPECT_EQ(group.cap(1), "n");
    EXPECT_EQ(Call(s, "QString_remove_5", {Int(1), Int(100)}).hr, S_OK);
    EXPECT_EQ(text, "b");
    // The string is the application's: its owner destroys it, not the member.
    EXPECT_EQ(Call(s, "QString_DTOR_QString").hr, E_ACCESSDENIED);
    EXPECT_EQ(text, "b");
}

TEST(StringMembers, ConstOverloadsDetachTheData)
{
    QString text("abc");
    QString sharer = text;
    CComPtr<IDispatch> s = Make(u"QString", &text);
    EXPECT_EQ(Call(s, "QString_isDetached").value.lVal, 0);
    EXPECT_EQ(Call(s, "QString_constData").hr, S_OK);
    EXPECT_EQ(Call(s, "QString_isDetached").value.lVal, 0);
    EXPECT_EQ(Call(s, "QString_begin_2").hr, S_OK);
    EXPECT_EQ(Call(s, "QString_isDetached").value.lVal, 1);
    EXPECT_EQ(sharer, "abc");
}
