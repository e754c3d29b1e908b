// String lists, string and byte matchers and the string comparison functor
// through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtCore/QByteArrayMatcher>
#include <QtCore/QRegExp>
#include <QtCore/QStringList>
#include <QtCore/QStringMatcher>

#include <climits>
#include <new>

#include "member_fixture.h"

using namespace members_test;

// Checks string lists, matchers and the comparison functor as a COM client sees them: Make wraps
// the address of a local Qt object as an IDispatch, Call invokes a member by name, and the test
// compares the HRESULT and value with what Qt holds or should answer. Because the wrapped object
// is the test's own variable, changes made through the exposer show up in it directly. Lists and
// matchers that members return are separate copies, so later changes to the instance must not
// reach them.
TEST(StringListMembers, AppendHandsOutACopyTakenAfterTheAppend)
{
    QStringList list;
    QString a("a"), b("b");
    CComPtr<IDispatch> l = Make(u"QStringList", &list);
    Result first = Call(l, "QStringList_operator_LESS_LESS", {Obj(Make(u"QString", &a))});
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_EQ(list, QStringList{"a"});
    EXPECT_EQ(*As<QStringList>(first.Dispatch()), QStringList{"a"});
    ASSERT_EQ(Call(l, "QStringList_operator_LESS_LESS", {Obj(Make(u"QString", &b))}).hr, S_OK);
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    // The first result was filled when only "a" was in the list, so it still reads {"a"} after the
    // second append; a result that referred to the instance would now read {"a", "b"}.
    EXPECT_EQ(*As<QStringList>(first.Dispatch()), QStringList{"a"});
    // Appending through the copy leaves the instance alone.
    ASSERT_EQ(Call(first.Dispatch(), "QStringList_operator_LESS_LESS", {Obj(Make(u"QString", &b))}).hr, S_OK);
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    // The list level of the same exposer.
    EXPECT_EQ(Call(l, "QList_QString__size").value.intVal, 2);
}

TEST(StringListMembers, ContainsJoinFilterAndAssign)
{
    QStringList list{"Alpha", "beta", "gamma"};
    CComPtr<IDispatch> l = Make(u"QStringList", &list);
    // contains compares whole elements: "alpha" differs from "Alpha" when case counts and equals
    // it otherwise, and the empty text is not found because no element is empty.
    struct Case {
        const char* text;
        LONG cs;
        LONG found;
    } cases[] = {
        {"alpha", Qt::CaseSensitive, 0}, {"alpha", Qt::CaseInsensitive, 1}, {"Alpha", Qt::CaseSensitive, 1},
        {"BETA", Qt::CaseInsensitive, 1}, {"delta", Qt::CaseInsensitive, 0}, {"", Qt::CaseSensitive, 0},
    };
    for (const Case& c : cases) {
        QString text(c.text);
        Result r = Call(l, "QStringList_contains", {Obj(Make(u"QString", &text)), I4(c.cs)});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.lVal, c.found) << c.text << " " << c.cs;
    }

    QString sep("+");
    Result joined = Call(l, "QStringList_join", {Obj(Make(u"QString", &sep))});
    ASSERT_EQ(joined.hr, S_OK);
    EXPECT_EQ(TextOf(joined.Dispatch()), "Alpha+beta+gamma");

    // The pattern may match anywhere in an element, and all three end in "a", so the filter keeps
    // the whole list in order.
    QRegExp rx("a$");
    Result filtered = Call(l, "QStringList_filter", {Obj(Make(u"QRegExp", &rx))});
    ASSERT_EQ(filtered.hr, S_OK);
    EXPECT_EQ(*As<QStringList>(filtered.Dispatch()), (QStringList{"Alpha", "beta", "gamma"}));
    // Matching is case-sensitive by default: "Alpha" starts with a capital and "gamma" with g,
    // which leaves "beta".
    rx.setPattern("^[ab]");
    EXPECT_EQ(*As<QStringList>(Call(l, "QStringList_filter", {Obj(Make(u"QRegExp", &rx))}).Dispatch()),
              QStringList{"beta"});

    QStringList other{"x"};
    Result assigned = Call(l, "QStringList_operator_ASSIGMENT", {Obj(Make(u"QStringList", &other))});
    ASSERT_EQ(assigned.hr, S_OK);
    EXPECT_EQ(list, QStringList{"x"});
    EXPECT_EQ(*As<QStringList>(assigned.Dispatch()), QStringList{"x"});
}

// A null object argument or an exposer over no instance gives E_POINTER, an exposer over another
// class gives E_INVALIDARG.
TEST(StringListMembers, ObjectArgumentsAreChecked)
{
    QStringList list{"a"};
    QByteArray bytes("a");
    CComPtr<IDispatch> l = Make(u"QStringList", &list);
    EXPECT_EQ(Call(l, "QStringList_contains", {Obj(nullptr), I4(1)}).hr, E_POINTER);
    EXPECT_EQ(Call(l, "QStringList_contains", {Obj(Make(u"QByteArray", &bytes)), I4(1)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(l, "QStringList_join", {Obj(Make(u"QString", nullptr))}).hr, E_POINTER);
    EXPECT_EQ(Call(Make(u"QStringList", nullptr), "QStringList_join", {Obj(Make(u"QString", &list[0]))}).hr,
              E_POINTER);
}

TEST(MatcherMembers, StringMatcherSettingsAndIndependentCopies)
{
    QStringMatcher matcher(QString("lo"));
    CComPtr<IDispatch> m = Make(u"QStringMatcher", &matcher);
    QString hay("Hello LO world lo");
    CComPtr<IDispatch> h = Make(u"QString", &hay);
    // "lo" lies at 3 and 15 and "LO" at 6 in the 17 characters. A start of -5 means 0, not a place
    // counted from the end: that would be 12 and give 15 instead of 3. Starts from 16 on leave no
    // room for two characters; near INT_MAX the answer is still -1, although start plus pattern
    // length would overflow an int.
    struct Case {
        LONG cs;
        int from;
        int index;
    } cases[] = {
        {Qt::CaseSensitive, 0, 3},      {Qt::CaseSensitive, 4, 15},         {Qt::CaseInsensitive, 4, 6},
        {Qt::CaseInsensitive, -5, 3},   {Qt::CaseSensitive, 16, -1},        {Qt::CaseSensitive, 17, -1},
        {Qt::CaseSensitive, 18, -1},    {Qt::CaseSensitive, INT_MAX, -1},   {Qt::CaseInsensitive, INT_MAX - 1, -1},
    };
    for (const Case& c : cases) {
        // The setting stays on the matcher, so each row sets its own before searching.
        ASSERT_EQ(Call(m, "QStringMatcher_setCaseSensitivity", {I4(c.cs)}).hr, S_OK);
        EXPECT_EQ(Call(m, "QStringMatcher_caseSensitivity").value.lVal, c.cs);
        Result r = Call(m, "QStringMatcher_indexIn", {Obj(h), Int(c.from)});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.intVal, c.index) << c.cs << " from " << c.from;
    }

    QStringMatcher other(QString("xyz"), Qt::CaseInsensitive);
    Result copy = Call(m, "QStringMatcher_operator_ASSIGMENT", {Obj(Make(u"QStringMatcher", &other))});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(TextOf(Call(m, "QStringMatcher_pattern").Dispatch()), "xyz");
    // After the assignment the matcher and the copy both hold "xyz"; a new pattern on the matcher
    // must leave the copy's text and case setting alone.
    QString changed("new");
    ASSERT_EQ(Call(m, "QStringMatcher_setPattern", {Obj(Make(u"QString", &changed))}).hr, S_OK);
    EXPECT_EQ(TextOf(Call(m, "QStringMatcher_pattern").Dispatch()), "new");
    EXPECT_EQ(TextOf(Call(copy.Dispatch(), "QStringMatcher_pattern").Dispatch()), "xyz");
    EXPECT_EQ(Call(copy.Dispatch(), "QStringMatcher_caseSensitivity").value.lVal, LONG(Qt::CaseInsensitive));
}

TEST(MatcherMembers, ByteMatcherSearchesCopiesAndEmptyPattern)
{
    QByteArrayMatcher matcher(QByteArray("ab"));
    CComPtr<IDispatch> m = Make(u"QByteArrayMatcher", &matcher);
    QByteArray hay("xxabyyab");
    CComPtr<IDispatch> h = Make(u"QByteArray", &hay);
    // "ab" lies at 2 and 6 of 8 bytes: from 3 the first is passed and 6 is found, a negative start
    // searches from 0, and from 7 only one byte is left, so nothing fits.
    struct Case {
        int from;
        int index;
    } cases[] = {{0, 2}, {3, 6}, {-3, 2}, {7, -1}, {8, -1}, {9, -1}, {INT_MAX, -1}};
    for (const Case& c : cases) {
        Result r = Call(m, "QByteArrayMatcher_indexIn", {Obj(h), Int(c.from)});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.intVal, c.index) << "from " << c.from;
    }
    // An empty pattern matches where the search starts, up to and including the end: 8 is the
    // length of the data and is found there, 9 lies past it.
    QByteArray empty;
    ASSERT_EQ(Call(m, "QByteArrayMatcher_setPattern", {Obj(Make(u"QByteArray", &empty))}).hr, S_OK);
    EXPECT_EQ(Call(m, "QByteArrayMatcher_indexIn", {Obj(h), Int(8)}).value.intVal, 8);
    EXPECT_EQ(Call(m, "QByteArrayMatcher_indexIn", {Obj(h), Int(9)}).value.intVal, -1);

    QByteArrayMatcher other(QByteArray("yy"));
    Result copy = Call(m, "QByteArrayMatcher_operator_ASSIGMENT", {Obj(Make(u"QByteArrayMatcher", &other))});
    ASSERT_EQ(copy.hr, S_OK);
    QByteArray later("zz");
    ASSERT_EQ(Call(m, "QByteArrayMatcher_setPattern", {Obj(Make(u"QByteArray", &later))}).hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(Call(m, "QByteArrayMatcher_pattern").Dispatch()), "zz");
    EXPECT_EQ(*As<QByteArray>(Call(copy.Dispatch(), "QByteArrayMatcher_pattern").Dispatch()), "yy");
    EXPECT_EQ(Call(copy.Dispatch(), "QByteArrayMatcher_indexIn", {Obj(h), Int(0)}).value.intVal, 4);
}

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

TEST(StringLessMembers, OrdersAsTheStringsDo)
{
    qLess<QString> less;
    // The functor holds nothing: an exposer over no instance compares as well.
    for (CComPtr<IDispatch> f : {Make(u"qLess<QString>", &less), Make(u"qLess<QString>", nullptr)}) {
        // The order is strict and goes by UTF-16 code unit: equal texts give 0, a prefix precedes
        // the longer text, and "B" (0x42) precedes "a" (0x61).
        struct Case {
            const char* left;
            const char* right;
            LONG less;
        } cases[] = {{"a", "b", 1}, {"b", "a", 0}, {"a", "a", 0}, {"", "a", 1}, {"a", "", 0}, {"", "", 0},
                     {"B", "a", 1}, {"ab", "abc", 1}};
        for (const Case& c : cases) {
            QString l(c.left), r(c.right);
            Result res = Call(f, "qLess_QString__operator__", {Obj(Make(u"QString", &l)), Obj(Make(u"QString", &r))});
            EXPECT_EQ(res.hr, S_OK);
            EXPECT_EQ(res.value.lVal, c.less) << c.left << " < " << c.right;
        }
    }
    QString a("a");
    EXPECT_EQ(Call(Make(u"qLess<QString>", &less), "qLess_QString__operator__", {Obj(Make(u"QString", &a)), Obj(nullptr)}).hr,
              E_POINTER);
}
