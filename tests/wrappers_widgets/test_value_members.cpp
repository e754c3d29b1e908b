// Size policy, key sequence and cursor members: values of the caller's thread.
#include <QtCore/QPoint>
#include <QtGui/QBitmap>
#include <QtGui/QCursor>
#include <QtGui/QKeySequence>
#include <QtWidgets/QSizePolicy>

#include "widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Checks members of three Qt value types by calling them through exposers over local objects and
// comparing the results with Qt's own. The size policy test changes one field at a time and
// compares the whole value. The key sequence test covers text, indexing, comparison and
// assignment, and the cursor test covers shape, bitmap, hot spot and position. Exposers over null
// appear in the last two: static members run through them, while members that need an instance
// answer E_POINTER. Members that write do so in the local object, so the order of calls matters
// within a test.
TEST(SizePolicyMembers, FieldsStayInTheirBits)
{
    struct Case {
        const char* what;
        const char* member;
        VARIANT arg;
        QSizePolicy expected;
    };
    // The control type is PushButton rather than the default, so a setter that overwrote the
    // neighbouring bits would be noticed.
    auto policy = [](QSizePolicy::Policy h, QSizePolicy::Policy v, int hs, int vs, bool hfw) {
        QSizePolicy p(h, v, QSizePolicy::PushButton);
        p.setHorizontalStretch(hs);
        p.setVerticalStretch(vs);
        p.setHeightForWidth(hfw);
        return p;
    };
    using P = QSizePolicy;
    const QSizePolicy start = policy(P::Preferred, P::Fixed, 2, 3, false);
    // A row's expected value differs from start in one field only. A policy has 4 bits: 17 is 0x11
    // and keeps 1, which is Minimum, and -1 keeps 15. A stretch has 8 bits, so 255 is its largest
    // value. Height for width is one bit, which the argument 2 must set as true.
    const Case cases[] = {
        {"horizontal policy", "QSizePolicy_setHorizontalPolicy", I4(P::Expanding), policy(P::Expanding, P::Fixed, 2, 3, false)},
        {"horizontal policy 17 keeps 1", "QSizePolicy_setHorizontalPolicy", I4(17), policy(P::Minimum, P::Fixed, 2, 3, false)},
        {"vertical policy -1 keeps its 4 bits", "QSizePolicy_setVerticalPolicy", I4(-1), policy(P::Preferred, QSizePolicy::Policy(15), 2, 3, false)},
        {"horizontal stretch", "QSizePolicy_setHorizontalStretch", UI1(255), policy(P::Preferred, P::Fixed, 255, 3, false)},
        {"vertical stretch", "QSizePolicy_setVerticalStretch", UI1(9), policy(P::Preferred, P::Fixed, 2, 9, false)},
        {"height for width with 2", "QSizePolicy_setHeightForWidth", I4(2), policy(P::Preferred, P::Fixed, 2, 3, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, because the setter writes through the exposer into this
        // object.
        QSizePolicy p = start;
        CComPtr<IDispatch> d = Make(u"QSizePolicy", &p);
        EXPECT_EQ(Call(d, c.member, {c.arg}).hr, S_OK);
        EXPECT_EQ(p, c.expected);
        EXPECT_EQ(p.controlType(), QSizePolicy::PushButton);
    }
    QSizePolicy p = start;
    CComPtr<IDispatch> d = Make(u"QSizePolicy", &p);
    Call(d, "QSizePolicy_setHeightForWidth", {I4(2)});
    // The flag was set with 2 but reads back as 1.
    EXPECT_EQ(Num(Call(d, "QSizePolicy_hasHeightForWidth")), 1);
    EXPECT_EQ(Num(Call(d, "QSizePolicy_horizontalStretch")), 2);
    // Equality takes the whole word: stretch and control type included.
    QSizePolicy other = start;
    // This brings the second policy level with the one changed through the member. The stretch of
    // 4 against 3 set further down then makes them differ.
    other.setHeightForWidth(true);
    EXPECT_EQ(Num(Call(d, "QSizePolicy_operator_EQUAL", {Obj(Make(u"QSizePolicy", &other))})), 1);
    other.setVerticalStretch(4);
    EXPECT_EQ(Num(Call(d, "QSizePolicy_operator_EQUAL", {Obj(Make(u"QSizePolicy", &other))})), 0);
    EXPECT_EQ(Num(Call(d, "QSizePolicy_operator_NOTEQUAL", {Obj(Make(u"QSizePolicy", &other))})), 1);
    EXPECT_EQ(FlagBits(Call(d, "QSizePolicy_expandingDirections")), int(p.expandingDirections()));
    EXPECT_EQ(Call(d, "QSizePolicy_transpose").hr, S_OK);
    // The transposition works in place: the vertical policy, Fixed, has become the horizontal one,
    // which was Preferred.
    EXPECT_EQ(p.horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(KeySequenceMembers, TextKeysAndComparisons)
{
    QKeySequence save(Qt::CTRL + Qt::Key_S, Qt::Key_X);
    CComPtr<IDispatch> k = Make(u"QKeySequence", &save);
    QString* text = Out<QString>(Call(k, "QKeySequence_toString", {I4(QKeySequence::PortableText)}));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Ctrl+S, X");
    EXPECT_EQ(Num(Call(k, "QKeySequence_count")), 2);
    EXPECT_EQ(Num(Call(k, "QKeySequence_operator_INDEXING", {UInt(0)})), Qt::CTRL + Qt::Key_S);
    // A sequence has room for four keys, so index 3 is valid though only two are set, and the
    // unused place reads 0. Index 4 is the first one refused.
    EXPECT_EQ(Num(Call(k, "QKeySequence_operator_INDEXING", {UInt(3)})), 0);
    EXPECT_EQ(Call(k, "QKeySequence_operator_INDEXING", {UInt(4)}).hr, E_INVALIDARG);
    // As a signed number this index would be -1, so a check for "below 4" must compare it
    // unsigned.
    EXPECT_EQ(Call(k, "QKeySequence_operator_INDEXING", {UInt(0xFFFFFFFFu)}).hr, E_INVALIDARG);

    // Statics through an exposer over nothing.
    CComPtr<IDispatch> none = Make(u"QKeySequence", nullptr);
    QString portable("Ctrl+S, X");
    Result parsed = Call(none, "QKeySequence_fromString", {Obj(Make(u"QString", &portable)), I4(QKeySequence::PortableText)});
    QKeySequence* same = Out<QKeySequence>(parsed);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, save);
    // The static call above worked through this same exposer, but counting keys needs an instance.
    EXPECT_EQ(Call(none, "QKeySequence_count").hr, E_POINTER);

    struct Case {
        const char* member;
        int equal, less;  // against an equal sequence, against a greater one
    } cases[] = {
        {"QKeySequence_operator_EQUAL", 1, 0},        {"QKeySequence_operator_NOTEQUAL", 0, 1},
        {"QKeySequence_operator_LESS", 0, 1},         {"QKeySequence_operator_LESS_ASSIGMENT", 1, 1},
        {"QKeySequence_operator_GREATER", 0, 0},      {"QKeySequence_operator_GREATER_ASSIGMENT", 1, 0},
    };
    // Ctrl+T sorts after "Ctrl+S, X" because the first key decides: T is one above S, and the
    // second key is not reached.
    QKeySequence greater(Qt::CTRL + Qt::Key_T);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // The parsed result goes in just as it came out, so this also shows that a returned
        // exposer is accepted as an argument.
        EXPECT_EQ(Num(Call(k, c.member, {parsed.value})), c.equal);
        EXPECT_EQ(Num(Call(k, c.member, {Obj(Make(u"QKeySequence", &greater))})), c.less);
    }
    // Assignment changes the instance and hands on a copy of it.
    QKeySequence* copy = Out<QKeySequence>(Call(k, "QKeySequence_operator_ASSIGMENT", {Obj(Make(u"QKeySequence", &greater))}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(save, greater);
    // A separate address shows that the caller got a copy, not a second exposer over the assigned
    // object.
    EXPECT_NE(static_cast<void*>(copy), static_cast<void*>(&save));
    EXPECT_EQ(*copy, greater);
    EXPECT_EQ(Call(k, "QKeySequence_data_ptr").hr, E_NOINTERFACE);
    EXPECT_EQ(Call(k, "QKeySequence_keyBindings", {I4(QKeySequence::Copy)}).hr, E_NOINTERFACE);
    EXPECT_EQ(Call(k, "QKeySequence_DTOR_QKeySequence").hr, E_ACCESSDENIED);
    // The refused calls above, the destructor among them, must leave the sequence usable and
    // unchanged.
    EXPECT_EQ(save, greater);
}

TEST(CursorMembers, ShapeBitmapAndPosition)
{
    QCursor cursor(Qt::IBeamCursor);
    CComPtr<IDispatch> c = Make(u"QCursor", &cursor);
    EXPECT_EQ(Num(Call(c, "QCursor_shape")), Qt::IBeamCursor);
    EXPECT_EQ(Call(c, "QCursor_setShape", {I4(Qt::PointingHandCursor)}).hr, S_OK);
    EXPECT_EQ(cursor.shape(), Qt::PointingHandCursor);
    // Qt answers a shape outside its table with the arrow.
    EXPECT_EQ(Call(c, "QCursor_setShape", {I4(30)}).hr, S_OK);
    EXPECT_EQ(Num(Call(c, "QCursor_shape")), Qt::ArrowCursor);
    // A cursor without bitmap hands null on.
    Result bitmap = Call(c, "QCursor_bitmap");
    EXPECT_EQ(bitmap.hr, S_OK);
    // The call succeeds, and the missing bitmap shows only as an exposer over null, so a caller
    // has to check the instance as well as the result code.
    EXPECT_EQ(InstanceOf(bitmap.Dispatch()), nullptr);
    QBitmap bits(16, 16);
    bits.clear();
    QCursor custom(bits, bits, 3, 4);
    CComPtr<IDispatch> b = Make(u"QCursor", &custom);
    QPoint* hot = Out<QPoint>(Call(b, "QCursor_hotSpot"));
    ASSERT_TRUE(hot);
    EXPECT_EQ(*hot, QPoint(3, 4));
    // The exposer holds the very pointer the cursor returns, so the bitmap is not copied here.
    EXPECT_EQ(InstanceOf(Call(b, "QCursor_bitmap").Dispatch()), custom.bitmap());
    // The position statics go to the GUI thread: from a host thread, through any cursor exposer.
    CComPtr<IDispatch> none = Make(u"QCursor", nullptr);
    FromHost([&] {
        EXPECT_EQ(Call(none, "QCursor_setPos_2", {Int(12), Int(34)}).hr, S_OK);
        QPoint* at = Out<QPoint>(Call(none, "QCursor_pos"));
        // Inside the lambda a failed assertion leaves only the lambda. The checks after FromHost
        // still run.
        ASSERT_TRUE(at);
        EXPECT_EQ(*at, QPoint(12, 34));
        QPoint to(5, 6);
        EXPECT_EQ(Call(none, "QCursor_setPos", {Obj(Make(u"QPoint", &to))}).hr, S_OK);
        EXPECT_EQ(Call(none, "QCursor_shape").hr, E_POINTER);
    });
    // Read outside the host call, this must show the second position set there, not (12, 34).
    EXPECT_EQ(QCursor::pos(), QPoint(5, 6));
    EXPECT_EQ(Call(c, "QCursor_DTOR_QCursor").hr, E_ACCESSDENIED);
}

}  // namespace
