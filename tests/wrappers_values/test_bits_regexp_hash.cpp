// Bit arrays and bit references, regular expressions, cryptographic hashes
// and codec states through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtCore/QBitArray>
#include <QtCore/QByteArrayMatcher>
#include <QtCore/QCryptographicHash>
#include <QtCore/QRegExp>
#include <QtCore/QStringList>
#include <QtCore/QStringMatcher>
#include <QtCore/QTextCodec>

#include <climits>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

// Turns a string into a bit array of the same length: character i becomes bit i, set for '1' and
// clear for anything else. "101" gives three bits with 0 and 2 set, so the leftmost character is
// bit 0, not the highest bit. The expected values below are written this way and compare size as
// well as contents.
QBitArray Bits(const char* ones)
{
    QBitArray bits(int(strlen(ones)));
    for (int i = 0; ones[i]; ++i) bits.setBit(i, ones[i] == '1');
    return bits;
}

}  // namespace

// One array is changed step by step, and each expectation starts from the state the previous call
// left, so the calls cannot be reordered. The exposer works on the local array itself, which is
// why the results are read from `bits` directly.
TEST(BitArrayMembers, SizeCountTruncateAndComplement)
{
    QBitArray bits = Bits("1011000011");
    CComPtr<IDispatch> b = Make(u"QBitArray", &bits);
    EXPECT_EQ(Call(b, "QBitArray_size").value.intVal, 10);
    EXPECT_EQ(Call(b, "QBitArray_count_2").value.intVal, 10);
    // Bits 0, 2, 3, 8 and 9 are set, so there are five ones and five zeros among the ten. The next
    // two calls ask for the zeros and then pass -1, which has to count as true and give the ones
    // again.
    EXPECT_EQ(Call(b, "QBitArray_count", {I4(1)}).value.intVal, 5);
    EXPECT_EQ(Call(b, "QBitArray_count", {I4(0)}).value.intVal, 5);
    EXPECT_EQ(Call(b, "QBitArray_count", {I4(-1)}).value.intVal, 5);

    // Despite its name this member returns the complement as a new array. The source is compared
    // afterwards to show that it was not inverted in place.
    Result inverted = Call(b, "QBitArray_operatorDTOR_");
    ASSERT_EQ(inverted.hr, S_OK);
    EXPECT_EQ(*As<QBitArray>(inverted.Dispatch()), Bits("0100111100"));
    EXPECT_EQ(bits, Bits("1011000011"));

    // Truncating to the current size or more leaves the array alone. 10 is the exact size, 11 the
    // first length past it and INT_MAX the extreme; none may lengthen the array or fail.
    for (int length : {10, 11, INT_MAX}) {
        EXPECT_EQ(Call(b, "QBitArray_truncate", {Int(length)}).hr, S_OK);
        EXPECT_EQ(bits, Bits("1011000011")) << length;
    }
    EXPECT_EQ(Call(b, "QBitArray_truncate", {Int(3)}).hr, S_OK);
    EXPECT_EQ(bits, Bits("101"));
    // Growing from three to five bits adds clear bits at the end: "101" becomes "10100".
    EXPECT_EQ(Call(b, "QBitArray_resize", {Int(5)}).hr, S_OK);
    EXPECT_EQ(bits, Bits("10100"));
    // The range is half open: first 1 and last 4 set bits 1, 2 and 3, so "10100" becomes "11110"
    // and bit 4 stays clear.
    EXPECT_EQ(Call(b, "QBitArray_fill", {I4(1), Int(1), Int(4)}).hr, S_OK);
    EXPECT_EQ(bits, Bits("11110"));
    EXPECT_EQ(Call(b, "QBitArray_fill", {I4(0), Int(4), Int(2)}).hr, S_OK);  // nothing to fill
    EXPECT_EQ(bits, Bits("11110"));
    // A size of -1 means keep the present size, so all five bits are set. The call below passes 3
    // instead, which also resizes the array to three clear bits.
    EXPECT_EQ(Call(b, "QBitArray_fill_2", {I4(1), Int(-1)}).value.lVal, 1);
    EXPECT_EQ(bits, Bits("11111"));
    EXPECT_EQ(Call(b, "QBitArray_fill_2", {I4(0), Int(3)}).hr, S_OK);
    EXPECT_EQ(bits, Bits("000"));
    // The toggle returns the value from before the change: bit 1 was clear, so the answer is 0
    // although the bit now reads 1.
    EXPECT_EQ(Call(b, "QBitArray_toggleBit", {Int(1)}).value.lVal, 0);
    EXPECT_EQ(Call(b, "QBitArray_testBit", {Int(1)}).value.lVal, 1);
    EXPECT_EQ(Call(b, "QBitArray_clear").hr, S_OK);
    EXPECT_EQ(Call(b, "QBitArray_isEmpty").value.lVal, 1);
    EXPECT_EQ(Call(b, "QBitArray_isNull").value.lVal, 1);
}

// Runs each compound operator from a table and checks three things: the left array changed in
// place, the returned object has the same contents, and the right array is untouched. Equality and
// inequality are then tested on an equal and a differing pair, so that each gives both answers.
TEST(BitArrayMembers, BitwiseOperatorsHandOutTheChangedArray)
{
    // The fourth row has operands of unequal length: "1" is extended with clear bits to "1000"
    // before "0001" is merged in, giving "1001". In the last row plain assignment takes over the
    // length too, so four bits become three.
    struct Case {
        const char* op;
        const char* left;
        const char* right;
        const char* result;
    } cases[] = {
        {"QBitArray_operator_AND_ASSIGMENT", "1100", "1010", "1000"},
        {"QBitArray_operator_OR_ASSIGMENT", "1100", "1010", "1110"},
        {"QBitArray_operator_CAP_ASSIGMENT", "1100", "1010", "0110"},
        {"QBitArray_operator_OR_ASSIGMENT", "1", "0001", "1001"},
        {"QBitArray_operator_ASSIGMENT", "1100", "101", "101"},
    };
    for (const Case& c : cases) {
        QBitArray left = Bits(c.left), right = Bits(c.right);
        // The exposers made inside the expression are temporaries that live until the full
        // expression ends, which is long enough for the call. `left` and `right` are locals of the
        // loop body and outlive them.
        Result r = Call(Make(u"QBitArray", &left), c.op, {Obj(Make(u"QBitArray", &right))});
        ASSERT_EQ(r.hr, S_OK) << c.op;
        EXPECT_EQ(left, Bits(c.result)) << c.op;
        EXPECT_EQ(*As<QBitArray>(r.Dispatch()), Bits(c.result)) << c.op;
        EXPECT_EQ(right, Bits(c.right)) << c.op;
    }
    QBitArray a = Bits("101"), same = Bits("101"), other = Bits("100");
    CComPtr<IDispatch> e = Make(u"QBitArray", &a);
    EXPECT_EQ(Call(e, "QBitArray_operator_EQUAL", {Obj(Make(u"QBitArray", &same))}).value.lVal, 1);
    EXPECT_EQ(Call(e, "QBitArray_operator_NOTEQUAL", {Obj(Make(u"QBitArray", &same))}).value.lVal, 0);
    EXPECT_EQ(Call(e, "QBitArray_operator_EQUAL", {Obj(Make(u"QBitArray", &other))}).value.lVal, 0);
    EXPECT_EQ(Call(e, "QBitArray_operator_NOTEQUAL", {Obj(Make(u"QBitArray", &other))}).value.lVal, 1);
}

// A bit reference stands for a position in the array, not for a value read once. The test follows
// bit 2 through two references, assigns one reference to another, and then shrinks the array below
// bit 7 to see the stale reference refused.
TEST(BitArrayMembers, BitReferencesWriteThroughToTheArray)
{
    QBitArray bits(8);
    CComPtr<IDispatch> b = Make(u"QBitArray", &bits);
    // All eight bits start clear, so the 1 read from bit 2 after the assignment can only have come
    // through this reference.
    Result ref = Call(b, "QBitArray_operator_INDEXING_4", {Int(2)});
    ASSERT_EQ(ref.hr, S_OK);
    Result again = Call(ref.Dispatch(), "QBitRef_operator_ASSIGMENT_2", {I4(1)});
    ASSERT_EQ(again.hr, S_OK);
    EXPECT_EQ(Call(b, "QBitArray_testBit", {Int(2)}).value.lVal, 1);
    EXPECT_EQ(Call(ref.Dispatch(), "QBitRef_operator_bool").value.lVal, 1);
    EXPECT_EQ(Call(ref.Dispatch(), "QBitRef_operator_NOT").value.lVal, 0);
    // The returned reference denotes the same bit.
    ASSERT_EQ(Call(again.Dispatch(), "QBitRef_operator_ASSIGMENT_2", {I4(0)}).hr, S_OK);
    EXPECT_FALSE(bits.testBit(2));

    // The reference is taken while bit 7 is still clear and the bit is set afterwards on the array
    // itself. The assignment that follows must therefore read the current value through the
    // reference.
    Result seven = Call(b, "QBitArray_operator_INDEXING_2", {UInt(7)});
    ASSERT_EQ(seven.hr, S_OK);
    bits.setBit(7);
    // Assigning one reference to another copies the bit's value and does not rebind the target:
    // bit 2 becomes 1, and `ref` still denotes bit 2.
    ASSERT_EQ(Call(ref.Dispatch(), "QBitRef_operator_ASSIGMENT", {Obj(seven.Dispatch())}).hr, S_OK);
    EXPECT_TRUE(bits.testBit(2));

    for (const char* index : {"QBitArray_operator_INDEXING", "QBitArray_at", "QBitArray_testBit"})
        EXPECT_EQ(Call(b, index, {Int(7)}).value.lVal, 1) << index;
    EXPECT_EQ(Call(b, "QBitArray_operator_INDEXING_3", {UInt(6)}).value.lVal, 0);

    // A reference to a bit the array no longer has is refused.
    bits.resize(4);
    // With four bits left, index 7 is out of range. It is refused for reading, as the target of an
    // assignment, and as its source, even where the other side is still valid.
    EXPECT_EQ(Call(seven.Dispatch(), "QBitRef_operator_bool").hr, E_INVALIDARG);
    EXPECT_EQ(Call(seven.Dispatch(), "QBitRef_operator_NOT").hr, E_INVALIDARG);
    EXPECT_EQ(Call(seven.Dispatch(), "QBitRef_operator_ASSIGMENT_2", {I4(1)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(seven.Dispatch(), "QBitRef_operator_ASSIGMENT", {Obj(ref.Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(ref.Dispatch(), "QBitRef_operator_ASSIGMENT", {Obj(seven.Dispatch())}).hr, E_INVALIDARG);
    // Bit 2 lies inside the shortened array and keeps its 1, which shows that the refused
    // assignments wrote nothing.
    EXPECT_EQ(bits, Bits("0010"));
}

// For four bits the valid indexes are 0 to 3, while range ends and sizes may also equal 4. Refused
// calls return E_INVALIDARG and must leave the array unchanged; the final comparison relies on
// that.
TEST(BitArrayMembers, IndexesAndSizesAreChecked)
{
    QBitArray bits = Bits("0101");
    CComPtr<IDispatch> b = Make(u"QBitArray", &bits);
    const char* indexed[] = {"QBitArray_at", "QBitArray_clearBit", "QBitArray_setBit_2", "QBitArray_testBit",
                             "QBitArray_toggleBit", "QBitArray_operator_INDEXING", "QBitArray_operator_INDEXING_4"};
    // The list mixes readers with members that change the bit, so bit 3 may differ after the
    // accepted calls. The contents are not compared here for that reason; a later fill brings them
    // back to a known state.
    for (const char* m : indexed) {
        for (int i : {-1, 4, INT_MAX, INT_MIN}) EXPECT_EQ(Call(b, m, {Int(i)}).hr, E_INVALIDARG) << m << " " << i;
        EXPECT_EQ(Call(b, m, {Int(3)}).hr, S_OK) << m;
    }
    for (const char* m : {"QBitArray_operator_INDEXING_2", "QBitArray_operator_INDEXING_3"}) {
        // 4 is the first index past the end. The other two values have the top bit set and would
        // turn negative if taken as a signed int, so the upper bound has to be checked without
        // such a conversion.
        for (unsigned i : {4u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(Call(b, m, {UInt(i)}).hr, E_INVALIDARG) << m << " " << i;
        EXPECT_EQ(Call(b, m, {UInt(0)}).hr, S_OK) << m;
    }
    for (int i : {-1, 4}) EXPECT_EQ(Call(b, "QBitArray_setBit", {Int(i), I4(1)}).hr, E_INVALIDARG) << i;
    // The end is exclusive, so {0, 4} covers the whole array while {0, 5} runs past it. {4, 4} and
    // {9, 3} are empty ranges and succeed even though 9 is no valid index. INT_MIN to INT_MAX is a
    // range whose length does not fit in an int.
    struct Fill {
        int first, last;
        HRESULT hr;
    } fills[] = {{-1, 2, E_INVALIDARG}, {0, 5, E_INVALIDARG}, {INT_MIN, INT_MAX, E_INVALIDARG}, {0, 4, S_OK},
                 {4, 4, S_OK}, {9, 3, S_OK}};
    for (const Fill& f : fills)
        EXPECT_EQ(Call(b, "QBitArray_fill", {I4(0), Int(f.first), Int(f.last)}).hr, f.hr) << f.first << ".." << f.last;
    for (int size : {-1, INT_MIN, INT_MAX, INT_MAX - 7}) EXPECT_EQ(Call(b, "QBitArray_resize", {Int(size)}).hr, E_INVALIDARG) << size;
    // Negative sizes are left out here because this member reads -1 as keeping the current size,
    // unlike the resize above, which refuses it. Likewise the truncate check below omits large
    // lengths, since those succeed without effect.
    for (int size : {INT_MAX, INT_MAX - 7}) EXPECT_EQ(Call(b, "QBitArray_fill_2", {I4(1), Int(size)}).hr, E_INVALIDARG) << size;
    for (int length : {-1, INT_MIN}) EXPECT_EQ(Call(b, "QBitArray_truncate", {Int(length)}).hr, E_INVALIDARG) << length;
    // The accepted {0, 4} fill cleared all four bits. Still finding four clear bits shows that the
    // refused resizes, fills and truncations after it did nothing.
    EXPECT_EQ(bits, Bits("0000"));
    EXPECT_EQ(Call(b, "QBitArray_resize", {Int(0)}).hr, S_OK);
    EXPECT_EQ(Call(b, "QBitArray_at", {Int(0)}).hr, E_INVALIDARG);
}

// The match state lives in the expression, so a search started from the string's exposer must be
// visible through the expression's exposer. After the captures are checked, searches in both
// directions are compared with Qt's own answers over a grid of offsets and caret modes.
TEST(RegExpMembers, CapturesAreSeenThroughTheArgumentsExposer)
{
    QRegExp rx("(\\d+)-(\\w+)");
    CComPtr<IDispatch> r = Make(u"QRegExp", &rx);
    // The text has 17 characters. "42-abc" starts at 3 and is 6 long, its second capture "abc"
    // starts at 6, and the second match "7-x" starts at 14.
    QString text("id 42-abc and 7-x");
    CComPtr<IDispatch> t = Make(u"QString", &text);
    // QString::indexOf(QRegExp &) records the match in the regular expression it is given.
    EXPECT_EQ(Call(t, "QString_indexOf", {Obj(r), Int(0)}).value.intVal, 3);
    EXPECT_EQ(TextOf(Call(r, "QRegExp_cap", {Int(1)}).Dispatch()), "42");
    EXPECT_EQ(TextOf(Call(r, "QRegExp_cap", {Int(2)}).Dispatch()), "abc");
    EXPECT_EQ(Call(r, "QRegExp_pos", {Int(2)}).value.intVal, 6);
    EXPECT_EQ(Call(r, "QRegExp_matchedLength").value.intVal, 6);
    EXPECT_EQ(*As<QStringList>(Call(r, "QRegExp_capturedTexts").Dispatch()), (QStringList{"42-abc", "42", "abc"}));
    // Captures that do not exist.
    for (int nth : {3, -1, INT_MAX, INT_MIN}) {
        // Captures 0 to 2 exist, counting the whole match as 0, so 3 is the first one past the
        // end. A missing capture is an ordinary answer, an empty text and position -1, and not a
        // failed call.
        EXPECT_EQ(TextOf(Call(r, "QRegExp_cap", {Int(nth)}).Dispatch()), "") << nth;
        EXPECT_EQ(Call(r, "QRegExp_pos", {Int(nth)}).value.intVal, -1) << nth;
    }
    // Offsets before, inside and past the text, as Qt itself answers them.
    for (int offset : {0, 4, 9, -3, 16, 17, 18, 100, INT_MAX, INT_MIN, -17, -18}) {
        // 77 is no caret mode Qt defines. It is cast the same way for the direct call, so the two
        // sides are compared on the same input.
        for (LONG caret : {LONG(QRegExp::CaretAtZero), LONG(QRegExp::CaretAtOffset), LONG(QRegExp::CaretWontMatch), LONG(77)}) {
            // Qt's side searches with a copy, so its searches do not record matches in the
            // expression behind the exposer.
            QRegExp same(rx);
            const auto mode = QRegExp::CaretMode(caret);
            Result first = Call(r, "QRegExp_indexIn", {Obj(t), Int(offset), I4(caret)});
            EXPECT_EQ(first.hr, S_OK);
            EXPECT_EQ(first.value.intVal, same.indexIn(text, offset, mode)) << offset;
            Result last = Call(r, "QRegExp_lastIndexIn", {Obj(t), Int(offset), I4(caret)});
            EXPECT_EQ(last.hr, S_OK);
            EXPECT_EQ(last.value.intVal, same.lastIndexIn(text, offset, mode)) << offset;
        }
    }
    // A search from 4 starts inside "42" and still matches "2-abc" there, so the answer is 4, not
    // 3. From 9 the next digit is at 14. Going backwards from 13, the first position that matches
    // is 4, and the search stops before it reaches 3.
    EXPECT_EQ(Call(r, "QRegExp_indexIn", {Obj(t), Int(4), I4(0)}).value.intVal, 4);
    EXPECT_EQ(Call(r, "QRegExp_indexIn", {Obj(t), Int(9), I4(0)}).value.intVal, 14);
    EXPECT_EQ(Call(r, "QRegExp_lastIndexIn", {Obj(t), Int(13), I4(0)}).value.intVal, 4);
}

// Qt drops the match state when the pattern, its syntax or its case
// sensitivity change; until the next match the captures read as none.
TEST(RegExpMembers, CapturesAfterTheSettingsChanged)
{
    // The first pattern, a(b), finds "ab" at 1. The text also has a match for each changed
    // setting: "cd" at 4 for the new pattern, the literal "a(b)" at 7 once parentheses are plain
    // wildcard characters, and "ab" again when case is ignored.
    QString pattern("c(d)"), text("xab cd a(b)");
    CComPtr<IDispatch> p = Make(u"QString", &pattern);
    struct Case {
        const char* member;
        VARIANT arg;
    };
    const Case changes[] = {
        {"QRegExp_setPattern", Obj(p)},
        {"QRegExp_setPatternSyntax", I4(QRegExp::Wildcard)},
        {"QRegExp_setCaseSensitivity", I4(Qt::CaseInsensitive)},
    };
    for (const Case& k : changes) {
        SCOPED_TRACE(k.member);
        // Each change gets a new expression, so that only the one setting differs and the state
        // dropped is that of a match made just before.
        QRegExp rx("a(b)");
        CComPtr<IDispatch> r = Make(u"QRegExp", &rx);
        CComPtr<IDispatch> t = Make(u"QString", &text);
        ASSERT_EQ(Call(r, "QRegExp_indexIn", {Obj(t), Int(0), I4(0)}).value.intVal, 1);
        EXPECT_EQ(Call(r, "QRegExp_matchedLength").value.intVal, 2);
        ASSERT_EQ(Call(r, k.member, {k.arg}).hr, S_OK);
        EXPECT_EQ(Call(r, "QRegExp_matchedLength").value.intVal, -1);
        for (int nth : {0, 1}) EXPECT_EQ(Call(r, "QRegExp_pos", {Int(nth)}).value.intVal, -1) << nth;
        // The next match records its captures again.
        EXPECT_GE(Call(r, "QRegExp_indexIn", {Obj(t), Int(0), I4(0)}).value.intVal, 0);
        EXPECT_GT(Call(r, "QRegExp_matchedLength").value.intVal, 0);
    }
}

// Settings build on one another on the same expression: "a.c" rejects "ABC" until case is ignored,
// then the wildcard "a*c" accepts it too. Later parts cover an invalid pattern, the independence
// of a copy, and the static escape.
TEST(RegExpMembers, SettingsCopiesAndStatics)
{
    QRegExp rx("a.c");
    CComPtr<IDispatch> r = Make(u"QRegExp", &rx);
    QString abc("ABC"), pattern("a*c"), special("a.b*c");
    EXPECT_EQ(Call(r, "QRegExp_exactMatch", {Obj(Make(u"QString", &abc))}).value.lVal, 0);
    ASSERT_EQ(Call(r, "QRegExp_setCaseSensitivity", {I4(Qt::CaseInsensitive)}).hr, S_OK);
    EXPECT_EQ(Call(r, "QRegExp_caseSensitivity").value.lVal, LONG(Qt::CaseInsensitive));
    EXPECT_EQ(Call(r, "QRegExp_exactMatch", {Obj(Make(u"QString", &abc))}).value.lVal, 1);
    ASSERT_EQ(Call(r, "QRegExp_setPatternSyntax", {I4(QRegExp::Wildcard)}).hr, S_OK);
    ASSERT_EQ(Call(r, "QRegExp_setPattern", {Obj(Make(u"QString", &pattern))}).hr, S_OK);
    EXPECT_EQ(Call(r, "QRegExp_patternSyntax").value.lVal, LONG(QRegExp::Wildcard));
    EXPECT_EQ(TextOf(Call(r, "QRegExp_pattern").Dispatch()), "a*c");
    EXPECT_EQ(Call(r, "QRegExp_exactMatch", {Obj(Make(u"QString", &abc))}).value.lVal, 1);
    // Any nonzero number counts as true, so passing 2 must read back as 1.
    ASSERT_EQ(Call(r, "QRegExp_setMinimal", {I4(2)}).hr, S_OK);
    EXPECT_EQ(Call(r, "QRegExp_isMinimal").value.lVal, 1);
    EXPECT_EQ(Call(r, "QRegExp_isValid").value.lVal, 1);
    EXPECT_EQ(Call(r, "QRegExp_isEmpty").value.lVal, 0);
    // A syntax Qt does not know is taken as a plain expression.
    ASSERT_EQ(Call(r, "QRegExp_setPatternSyntax", {I4(77)}).hr, S_OK);
    EXPECT_EQ(Call(r, "QRegExp_isValid").value.lVal, 1);

    QRegExp broken("(");
    CComPtr<IDispatch> bad = Make(u"QRegExp", &broken);
    // An unclosed group makes the expression invalid without making the calls fail: validity and
    // the error text are still readable. The text compared against is what Qt reports for an
    // expression without an error.
    EXPECT_EQ(Call(bad, "QRegExp_isValid").value.lVal, 0);
    EXPECT_NE(TextOf(Call(bad, "QRegExp_errorString").Dispatch()), "no error occurred");

    QRegExp other("x+");
    // Assignment changes `rx` to "x+" and returns a separate object equal to it. Setting the
    // pattern of `rx` afterwards must not reach that object, which keeps "x+" and so stops being
    // equal.
    Result copy = Call(r, "QRegExp_operator_ASSIGMENT", {Obj(Make(u"QRegExp", &other))});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(Call(r, "QRegExp_operator_EQUAL", {Obj(copy.Dispatch())}).value.lVal, 1);
    ASSERT_EQ(Call(r, "QRegExp_setPattern", {Obj(Make(u"QString", &pattern))}).hr, S_OK);
    EXPECT_EQ(TextOf(Call(copy.Dispatch(), "QRegExp_pattern").Dispatch()), "x+");
    EXPECT_EQ(Call(r, "QRegExp_operator_EQUAL", {Obj(copy.Dispatch())}).value.lVal, 0);

    // A static member reads no instance.
    for (CComPtr<IDispatch> e : {Make(u"QRegExp", &rx), Make(u"QRegExp", &broken), Make(u"QRegExp", nullptr)}) {
        // The dot and the star each get a backslash, so "a.b*c" becomes a\.b\*c. The result must
        // be the same for a valid expression, an invalid one and an exposer with no instance at
        // all.
        Result escaped = Call(e, "QRegExp_escape", {Obj(Make(u"QString", &special))});
        ASSERT_EQ(escaped.hr, S_OK);
        EXPECT_EQ(TextOf(escaped.Dispatch()), "a\\.b\\*c");
    }
}

// Compares three ways to a digest with Qt's own static result: data given as an object, the static
// member, and raw bytes in parts. The calls with bad arguments come last, on a separate hash
// object.
TEST(HashMembers, StaticHashEqualsResetAndData)
{
    QByteArray data("The quick brown fox");
    CComPtr<IDispatch> d = Make(u"QByteArray", &data);
    for (QCryptographicHash::Algorithm algorithm :
         {QCryptographicHash::Md4, QCryptographicHash::Md5, QCryptographicHash::Sha1}) {
        SCOPED_TRACE(int(algorithm));
        const QByteArray expected = QCryptographicHash::hash(data, algorithm);
        QCryptographicHash hash(algorithm);
        // These bytes make the reset matter: if it failed to discard them, the digest would cover
        // both texts and differ from the expected one.
        hash.addData("something else first");
        CComPtr<IDispatch> h = Make(u"QCryptographicHash", &hash);
        ASSERT_EQ(Call(h, "QCryptographicHash_reset").hr, S_OK);
        ASSERT_EQ(Call(h, "QCryptographicHash_addData_2", {Obj(d)}).hr, S_OK);
        EXPECT_EQ(*As<QByteArray>(Call(h, "QCryptographicHash_result").Dispatch()), expected);
        // Any instance, or none, gives the same static hash.
        QCryptographicHash unrelated(QCryptographicHash::Sha256);
        for (CComPtr<IDispatch> e : {h, Make(u"QCryptographicHash", &unrelated), Make(u"QCryptographicHash", nullptr)}) {
            // The algorithm comes from the argument and not from the instance, which is why an
            // object set up for Sha256 must still give the digest of the algorithm under test.
            Result r = Call(e, "QCryptographicHash_hash", {Obj(d), I4(algorithm)});
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_EQ(*As<QByteArray>(r.Dispatch()), expected);
        }
        // The bytes given by address and count, in two parts.
        ASSERT_EQ(Call(h, "QCryptographicHash_reset").hr, S_OK);
        // The 19 bytes are split into 4 and 15, and the digest must not depend on the split. The
        // reset before it is needed because the object already holds the same data once. A null
        // address is accepted with a count of 0 and adds nothing.
        ASSERT_EQ(Call(h, "QCryptographicHash_addData", {Text(data.constData()), Int(4)}).hr, S_OK);
        ASSERT_EQ(Call(h, "QCryptographicHash_addData", {Text(data.constData() + 4), Int(data.size() - 4)}).hr, S_OK);
        ASSERT_EQ(Call(h, "QCryptographicHash_addData", {Text(nullptr), Int(0)}).hr, S_OK);
        EXPECT_EQ(*As<QByteArray>(Call(h, "QCryptographicHash_result").Dispatch()), expected);
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    CComPtr<IDispatch> h = Make(u"QCryptographicHash", &hash);
    // A null address with a nonzero count and a negative count are invalid arguments, whereas a
    // null object gives E_POINTER. The result is read after all three so that a byte added by a
    // refused call would show.
    EXPECT_EQ(Call(h, "QCryptographicHash_addData", {Text(nullptr), Int(5)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(h, "QCryptographicHash_addData", {Text(data.constData()), Int(-1)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(h, "QCryptographicHash_addData_2", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(*As<QByteArray>(Call(h, "QCryptographicHash_result").Dispatch()), QCryptographicHash::hash("", QCryptographicHash::Md5));
}

// The constructor member resets an existing state inside the application's own object: new flags
// are stored and pending input is dropped. Refused calls, with a wrong type, a null argument or a
// null instance, must leave the flags as they were.
TEST(ConverterStateMembers, BuiltAgainInPlace)
{
    QTextCodec::ConverterState state(QTextCodec::DefaultConversion);
    CComPtr<IDispatch> s = Make(u"QTextCodec::ConverterState", &state);
    QTextCodec::ConversionFlags flags(QTextCodec::IgnoreHeader | QTextCodec::ConvertInvalidToNull);
    CComPtr<IDispatch> f = Make(u"QFlags<enum QTextCodec::ConversionFlag>", &flags);
    ASSERT_EQ(Call(s, "QTextCodec_ConverterState_ConverterState", {Obj(f)}).hr, S_OK);
    EXPECT_EQ(state.flags, flags);
    // A state a codec left with bytes pending starts over.
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    ASSERT_TRUE(codec);
    // E2 82 are the first two bytes of a three-byte UTF-8 sequence, so the codec outputs nothing
    // yet and records both as pending in the state.
    EXPECT_EQ(codec->toUnicode("\xE2\x82", 2, &state), QString());
    EXPECT_EQ(state.remainingChars, 2);
    ASSERT_EQ(Call(s, "QTextCodec_ConverterState_ConverterState", {Obj(f)}).hr, S_OK);
    EXPECT_EQ(state.remainingChars, 0);
    // The complete sequence E2 82 AC now decodes to the single character U+20AC. Had the two
    // earlier bytes stayed pending, they would have been joined to this input and spoiled the
    // result.
    EXPECT_EQ(codec->toUnicode("\xE2\x82\xAC", 3, &state), QString(QChar(0x20AC)));
    // The application's state is its own to end.
    EXPECT_EQ(Call(s, "QTextCodec_ConverterState_DTOR_ConverterState").hr, E_ACCESSDENIED);
    QString other("not flags");
    EXPECT_EQ(Call(s, "QTextCodec_ConverterState_ConverterState", {Obj(Make(u"QString", &other))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(s, "QTextCodec_ConverterState_ConverterState", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(Make(u"QTextCodec::ConverterState", nullptr), "QTextCodec_ConverterState_ConverterState", {Obj(f)}).hr,
              E_POINTER);
    EXPECT_EQ(state.flags, flags);
}

// Destructor members end only the copies the plug-in handed out: a list is
// left empty and usable, any other copy refuses later calls; what the
// application holds is never destroyed.
TEST(ValueDestructors, OnlyThePluginsOwnCopies)
{
    QStringList list{"a"};
    QString b("b");
    QStringMatcher sm(QString("p"));
    QByteArrayMatcher bm(QByteArray("p"));
    QBitArray bits(3, true);
    QRegExp rx("(a)");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    CComPtr<IDispatch> be = Make(u"QString", &b);
    // Each row names an exposer of an application object, a member that returns a copy, the
    // destructor member, and a call to try on the destroyed copy with its expected status. A null
    // `makeCopy` marks a type with no copy to destroy.
    struct Case {
        CComPtr<IDispatch> owned;
        const char* makeCopy;
        std::vector<VARIANT> args;
        const char* destroy;
        const char* later;
        HRESULT laterHr;
    } cases[] = {
        {Make(u"QStringList", &list), "QStringList_operator_LESS_LESS", {}, "QStringList_DTOR_QStringList", "QList_QString__size", S_OK},
        {Make(u"QStringMatcher", &sm), "QStringMatcher_operator_ASSIGMENT", {}, "QStringMatcher_DTOR_QStringMatcher", "QStringMatcher_caseSensitivity", E_UNEXPECTED},
        {Make(u"QByteArrayMatcher", &bm), "QByteArrayMatcher_operator_ASSIGMENT", {}, "QByteArrayMatcher_DTOR_QByteArrayMatcher", "QByteArrayMatcher_pattern", E_UNEXPECTED},
        {Make(u"QBitArray", &bits), "QBitArray_operatorDTOR_", {}, "QBitArray_DTOR_QBitArray", "QBitArray_size", E_UNEXPECTED},
        {Make(u"QRegExp", &rx), "QRegExp_operator_ASSIGMENT", {}, "QRegExp_DTOR_QRegExp", "QRegExp_isValid", E_UNEXPECTED},
        {Make(u"QCryptographicHash", &hash), nullptr, {}, "QCryptographicHash_DTOR_QCryptographicHash", nullptr, S_OK},
    };
    // The arguments are filled in after the table because three of them refer to exposers stored
    // in the table itself. Those three assign an object to itself, which yields a copy and keeps
    // the original's value. The bit array's member takes no argument, so its list stays empty.
    cases[0].args = {Obj(be)};
    cases[1].args = {Obj(cases[1].owned)};
    cases[2].args = {Obj(cases[2].owned)};
    cases[4].args = {Obj(cases[4].owned)};
    for (Case& c : cases) {
        SCOPED_TRACE(c.destroy);
        EXPECT_EQ(Call(c.owned, c.destroy).hr, E_ACCESSDENIED);
        // QCryptographicHash cannot be copied, so for it only the refusal on the application's
        // object is tested.
        if (!c.makeCopy) continue;
        Result copy = c.args.empty() ? Call(c.owned, c.makeCopy) : Call(c.owned, c.makeCopy, {c.args[0]});
        ASSERT_EQ(copy.hr, S_OK);
        EXPECT_EQ(Call(copy.Dispatch(), c.destroy).hr, S_OK);
        Result later = Call(copy.Dispatch(), c.later);
        EXPECT_EQ(later.hr, c.laterHr);
        if (c.laterHr == S_OK) EXPECT_EQ(later.value.intVal, 0);
        // Destroying the copy a second time follows the same split: the emptied list accepts it
        // again, while the other copies report E_UNEXPECTED as they do for other calls.
        EXPECT_EQ(Call(copy.Dispatch(), c.destroy).hr, c.laterHr == S_OK ? S_OK : E_UNEXPECTED);
    }
    // The "b" comes from the append operator, which changed the application's list before handing
    // out its copy. Both entries are still present, so destroying that copy did not empty the
    // original.
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    EXPECT_EQ(sm.pattern(), "p");
    EXPECT_EQ(bits, QBitArray(3, true));
    EXPECT_EQ(rx.pattern(), "(a)");
}
