// What the members refuse before Qt runs: counts, sizes, positions and
// precisions that would make Qt read or write outside its data, allocate
// without bound or assert; and destructor members on objects whose owner
// destroys them. Each case below was answered S_OK (or crashed) before.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <climits>
#include <cstring>

#include "member_fixture.h"

using namespace members_test;

namespace {

// Builds a by-reference argument around the caller's pointer. The VARIANT owns nothing, so it
// needs no VariantClear, and a null pointer goes through unchanged, which the setUtf16 case relies
// on.
VARIANT RefUI2(unsigned short* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_UI2;
    v.puiVal = p;
    return v;
}

TEST(Refusals, CountsSizesPositionsAndPrecisions)
{
    QString text("abc");
    QByteArray bytes("abc");
    QByteArray other("xy");
    QChar c('c');
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> o = Make(u"QByteArray", &other);
    CComPtr<IDispatch> ch = Make(u"QChar", &c);
    struct Case {
        // Borrowed from the CComPtr variables above, which outlive the table.
        IDispatch* d;
        const char* method;
        // The list's backing array lives as long as the cases array, because it initialises a
        // member of an aggregate there. A Case copied out of this function would point at dead
        // arguments.
        std::initializer_list<VARIANT> args;
    } cases[] = {
        {s, "QString_setUnicode", {Obj(nullptr), Int(5)}},
        {s, "QString_setUnicode", {Obj(ch), Int(-1)}},
        {s, "QString_setUtf16", {RefUI2(nullptr), Int(3)}},
        {s, "QString_number_2", {R8(1.5), UI1('f'), Int(INT_MAX)}},
        {s, "QString_setNum_10", {R8(1.5), UI1('g'), Int(INT_MAX - 1)}},
        {s, "QString_reserve", {Int(-1)}},
        {b, "QByteArray_replace_7", {Int(-1), Int(1), Text("x")}},
        {b, "QByteArray_replace_9", {Int(-5), Int(2), Obj(o)}},
        {b, "QByteArray_reserve", {Int(-1)}},
        {b, "QByteArray_rightJustified", {Int(INT_MIN), UI1('x'), I4(1)}},
        {b, "QByteArray_leftJustified", {Int(INT_MIN), UI1('x'), I4(0)}},
        {b, "QByteArray_number_5", {R8(2.5), UI1('e'), Int(INT_MAX)}},
        {b, "QByteArray_setNum_6", {R8(2.5), UI1('f'), Int(100000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Result r = Call(c.d, c.method, c.args);
        EXPECT_EQ(r.hr, E_INVALIDARG);
        // A refused call must hand back no value besides its code.
        EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    // Checked after all the cases, several of which call members that would change these objects:
    // the refusals have to come before any change.
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(bytes, "abc");
    // The bounds still let through what Qt does well.
    EXPECT_EQ(Call(b, "QByteArray_reserve", {Int(64)}).hr, S_OK);
    // 1.5 in 'f' format with 2 digits gives 1.50, so an ordinary precision still reaches Qt.
    EXPECT_EQ(TextOf(Call(s, "QString_number_2", {R8(1.5), UI1('f'), Int(2)}).Dispatch()), "1.50");
}

TEST(Refusals, RawDataFromAScriptIsCopied)
{
    // The dispatch layer's bytes live only for the call: the result keeps its own.
    char buffer[] = "temp";
    QByteArray bytes;
    Result r = Call(Make(u"QByteArray", &bytes), "QByteArray_fromRawData", {Text(buffer), Int(4)});
    ASSERT_EQ(r.hr, S_OK);
    // Overwrites the source after the call, so a result that still read this buffer would now say
    // "gone".
    std::memcpy(buffer, "gone", 4);
    QByteArray* copy = As<QByteArray>(r.Dispatch());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, "temp");
}

TEST(Destructors, AHeapCopyIsDestroyedInPlaceAndAContainerStaysUsable)
{
    QString text("abc");
    // The upper-case string is a new value held by the returned object, unlike text, which belongs
    // to this test; that is why its destructor member is allowed.
    Result upper = Call(Make(u"QString", &text), "QString_toUpper");
    ASSERT_EQ(upper.hr, S_OK);
    EXPECT_EQ(Call(upper.Dispatch(), "QString_DTOR_QString").hr, S_OK);
    Result size = Call(upper.Dispatch(), "QString_size");
    EXPECT_EQ(size.hr, S_OK);
    // After the destructor member the string counts as empty, so the append below yields "abc" and
    // not "ABCabc".
    EXPECT_EQ(size.value.intVal, 0);
    EXPECT_EQ(Call(upper.Dispatch(), "QString_append_5", {Obj(Make(u"QString", &text))}).hr, S_OK);
    EXPECT_EQ(TextOf(upper.Dispatch()), "abc");
}

TEST(Destructors, AnotherHeapCopyRefusesLaterCalls)
{
    QWidget widget;
    // QWidget::font is returned as a copy, so the object behind this result is not the widget's
    // own font.
    Result font = Call(Make(u"QWidget", &widget), "QWidget_font");
    ASSERT_EQ(font.hr, S_OK);
    EXPECT_EQ(Call(font.Dispatch(), "QFont_DTOR_QFont").hr, S_OK);
    EXPECT_EQ(Call(font.Dispatch(), "QFont_pointSize").hr, E_UNEXPECTED);
    // A second destructor call is refused like any other, so the font is not destroyed twice. A
    // QString behaves differently: it stays usable and empty, as the test above shows.
    EXPECT_EQ(Call(font.Dispatch(), "QFont_DTOR_QFont").hr, E_UNEXPECTED);
}

TEST(Destructors, ObjectsOfTheApplicationAreNeverDestroyed)
{
    QString text("abc");
    QFont font("Serif");
    QWidget widget;
    // These three are locals that C++ destroys at the end of the scope; a destructor run through
    // the member would make that a second destruction.
    EXPECT_EQ(Call(Make(u"QString", &text), "QString_DTOR_QString").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(Make(u"QFont", &font), "QFont_DTOR_QFont").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(Make(u"QWidget", &widget), "QWidget_DTOR_QWidget").hr, E_ACCESSDENIED);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(font.family(), "Serif");
}

}  // namespace
