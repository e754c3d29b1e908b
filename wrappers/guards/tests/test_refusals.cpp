// What the members refuse before Qt runs: counts, sizes, positions and
// precisions that would make Qt read or write outside its data, allocate
// without bound or assert; and destructor members on objects whose owner
// destroys them. Each case below was answered S_OK (or crashed) before.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QUndoGroup>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QWidget>

#include <atlbase.h>

#include <climits>
#include <cstring>
#include <memory>

#include "member_fixture.h"

using namespace members_test;

namespace {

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
        IDispatch* d;
        const char* method;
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
        EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(bytes, "abc");
    // The bounds still let through what Qt does well.
    EXPECT_EQ(Call(b, "QByteArray_reserve", {Int(64)}).hr, S_OK);
    EXPECT_EQ(TextOf(Call(s, "QString_number_2", {R8(1.5), UI1('f'), Int(2)}).Dispatch()), "1.50");
}

// Pointers are read no further than the kernel knows memory to lie behind
// them: a BSTR's length (and its terminator), the dispatch layer's one-value
// slot, the caller's by-reference variable, an exposer's one value or the
// rest of a string the plug-in copied.
TEST(Refusals, PointersAreNeverReadPastWhatLiesBehindThem)
{
    QString text("abc");
    QByteArray bytes("abc");
    QImage image;
    QPixmap pixmap;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QChar c('c');
    int flagsValue = 0;
    CComBSTR ab(u"ab");
    unsigned char one = 'a';
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> img = Make(u"QImage", &image);
    CComPtr<IDispatch> pix = Make(u"QPixmap", &pixmap);
    CComPtr<IDispatch> h = Make(u"QCryptographicHash", &hash);
    CComPtr<IDispatch> ch = Make(u"QChar", &c);
    CComPtr<IDispatch> flags = Make(u"Qt::ImageConversionFlags", &flagsValue);
    ASSERT_TRUE(s && b && img && pix && h && ch && flags);
    // A pointer "QChar" into a string the plug-in copied reaches to its end.
    QString lower("xyz");
    Result copy = Call(Make(u"QString", &lower), "QString_toUpper");
    ASSERT_EQ(copy.hr, S_OK);
    Result data = Call(copy.Dispatch(), "QString_constData");
    ASSERT_EQ(data.hr, S_OK);
    IDispatch* xyz = data.Dispatch();

    struct Case {
        IDispatch* d;
        const char* method;
        std::initializer_list<VARIANT> args;
        HRESULT expected;
        const char* result;  // the text handed out, where one is
    } cases[] = {
        {s, "QString_fromUtf16", {Bstr(ab), Int(100000)}, E_INVALIDARG, nullptr},
        {s, "QString_fromUtf16", {Bstr(ab), Int(2)}, S_OK, "ab"},
        {s, "QString_fromUtf16", {Bstr(ab), Int(-1)}, S_OK, "ab"},
        {s, "QString_fromUtf16", {UI2('A'), Int(3)}, E_INVALIDARG, nullptr},
        {s, "QString_fromUtf16", {UI2('A'), Int(1)}, S_OK, "A"},
        {s, "QString_fromLatin1", {Bstr(ab), Int(100000)}, E_INVALIDARG, nullptr},
        {s, "QString_fromLatin1", {Bstr(ab), Int(2)}, S_OK, "ab"},
        {s, "QString_fromLatin1", {ByteRef(&one), Int(2)}, E_INVALIDARG, nullptr},
        {s, "QString_fromLatin1", {ByteRef(&one), Int(-1)}, E_INVALIDARG, nullptr},
        {s, "QString_fromLatin1", {ByteRef(&one), Int(1)}, S_OK, "a"},
        {s, "QString_fromUtf8", {Bstr(ab), Int(100)}, E_INVALIDARG, nullptr},
        {s, "QString_fromLocal8Bit", {Bstr(ab), Int(4)}, E_INVALIDARG, nullptr},
        {s, "QString_fromUcs4", {UInt('A'), Int(2)}, E_INVALIDARG, nullptr},
        {s, "QString_fromUcs4", {UInt('A'), Int(-1)}, E_INVALIDARG, nullptr},
        {s, "QString_fromUcs4", {UInt('A'), Int(1)}, S_OK, "A"},
        {s, "QString_insert_2", {Int(0), Obj(ch), Int(1000)}, E_INVALIDARG, nullptr},
        {s, "QString_replace_5", {Int(0), Int(1), Obj(ch), Int(1000)}, E_INVALIDARG, nullptr},
        {s, "QString_setUnicode", {Obj(ch), Int(2)}, E_INVALIDARG, nullptr},
        {s, "QString_fromRawData", {Obj(xyz), Int(4)}, E_INVALIDARG, nullptr},
        {s, "QString_fromRawData", {Obj(xyz), Int(3)}, S_OK, "XYZ"},
        {s, "QString_append", {ByteRef(&one)}, E_INVALIDARG, nullptr},
        {b, "QByteArray_fromRawData", {Bstr(ab), Int(10)}, E_INVALIDARG, nullptr},
        {h, "QCryptographicHash_addData", {ByteRef(&one), Int(2)}, E_INVALIDARG, nullptr},
        {img, "QImage_loadFromData", {Bstr(ab), Int(100000), Text("PNG")}, E_INVALIDARG, nullptr},
        {pix, "QPixmap_loadFromData_2", {Bstr(ab), UInt(100000), Text("PNG"), Obj(flags)}, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " expecting " + (c.result ? c.result : "a refusal"));
        Result r = Call(c.d, c.method, c.args);
        EXPECT_EQ(r.hr, c.expected);
        if (c.result) EXPECT_EQ(TextOf(r.Dispatch()), c.result);
        if (FAILED(c.expected)) EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(bytes, "abc");
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(hash.result(), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha1));

    // Texts over another's characters (Qt's own names of days and months are)
    // are filled in copies of their own: never written where they lie.
    static const QChar kDay[] = {QChar('M'), QChar('o'), QChar('n'), QChar('d'), QChar('a'), QChar('y')};
    static const char kMonth[] = "January";
    QString day = QString::fromRawData(kDay, 6);
    QByteArray month = QByteArray::fromRawData(kMonth, 7);
    Result filled = Call(Make(u"QString", &day), "QString_fill", {Obj(ch), Int(3)});
    ASSERT_EQ(filled.hr, S_OK);
    EXPECT_EQ(day, QString(3, c));
    EXPECT_EQ(Call(Make(u"QByteArray", &month), "QByteArray_fill", {UI1('m'), Int(3)}).hr, S_OK);
    EXPECT_EQ(month, "mmm");
    EXPECT_EQ(QString(kDay, 6), "Monday");
    EXPECT_STREQ(kMonth, "January");

    // Within what lies there the same members run.
    EXPECT_EQ(Call(s, "QString_insert_2", {Int(1), Obj(xyz), Int(3)}).hr, S_OK);
    EXPECT_EQ(text, "aXYZbc");
    EXPECT_EQ(Call(s, "QString_insert_2", {Int(0), Obj(xyz), Int(4)}).hr, E_INVALIDARG);
    unsigned char none = 0;
    EXPECT_EQ(Call(s, "QString_append", {ByteRef(&none)}).hr, S_OK);
    EXPECT_EQ(Call(s, "QString_append", {Bstr(ab)}).hr, S_OK);
    EXPECT_EQ(text, "aXYZbcab");
}

TEST(Refusals, RawDataFromAScriptIsCopied)
{
    // The dispatch layer's bytes live only for the call: the result keeps its own.
    char buffer[] = "temp";
    QByteArray bytes;
    Result r = Call(Make(u"QByteArray", &bytes), "QByteArray_fromRawData", {Text(buffer), Int(4)});
    ASSERT_EQ(r.hr, S_OK);
    std::memcpy(buffer, "gone", 4);
    QByteArray* copy = As<QByteArray>(r.Dispatch());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, "temp");
    // A character exposer's value may go while the string lives: the string
    // keeps its own characters too.
    auto character = std::make_unique<QChar>('t');
    QString text;
    Result chars = Call(Make(u"QString", &text), "QString_fromRawData", {Obj(Make(u"QChar", character.get())), Int(1)});
    ASSERT_EQ(chars.hr, S_OK);
    character.reset();
    QString* own = As<QString>(chars.Dispatch());
    ASSERT_TRUE(own);
    own->prepend('a');
    EXPECT_EQ(*own, "at");
}

TEST(Destructors, AHeapCopyIsDestroyedInPlaceAndAContainerStaysUsable)
{
    QString text("abc");
    Result upper = Call(Make(u"QString", &text), "QString_toUpper");
    ASSERT_EQ(upper.hr, S_OK);
    EXPECT_EQ(Call(upper.Dispatch(), "QString_DTOR_QString").hr, S_OK);
    Result size = Call(upper.Dispatch(), "QString_size");
    EXPECT_EQ(size.hr, S_OK);
    EXPECT_EQ(size.value.intVal, 0);
    EXPECT_EQ(Call(upper.Dispatch(), "QString_append_5", {Obj(Make(u"QString", &text))}).hr, S_OK);
    EXPECT_EQ(TextOf(upper.Dispatch()), "abc");
}

TEST(Destructors, AnotherHeapCopyRefusesLaterCalls)
{
    QWidget widget;
    Result font = Call(Make(u"QWidget", &widget), "QWidget_font");
    ASSERT_EQ(font.hr, S_OK);
    EXPECT_EQ(Call(font.Dispatch(), "QFont_DTOR_QFont").hr, S_OK);
    EXPECT_EQ(Call(font.Dispatch(), "QFont_pointSize").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(font.Dispatch(), "QFont_DTOR_QFont").hr, E_UNEXPECTED);
}

// The host gives a copy's storage back once its destructor member ran and
// its exposers are released (FreeCopies): an object the application makes
// there since is its own, served, not the destroyed copy. Made in place, it
// lands at the copy's address whatever the allocator does.
TEST(Destructors, AnObjectMadeWhereAFreedCopyWasIsItsOwn)
{
    QWidget widget;
    void* storage = nullptr;
    {
        Result font = Call(Make(u"QWidget", &widget), "QWidget_font");
        ASSERT_EQ(font.hr, S_OK);
        storage = As<QFont>(font.Dispatch());
        ASSERT_TRUE(storage);
        EXPECT_EQ(Call(font.Dispatch(), "QFont_DTOR_QFont").hr, S_OK);
    }
    static_assert(sizeof(QUndoStack) <= sizeof(QFont), "made in the copy's storage");
    auto* stack = new (storage) QUndoStack;
    CComPtr<IDispatch> s = Make(u"QUndoStack", stack);
    Result count = Call(s, "QUndoStack_count");
    EXPECT_EQ(count.hr, S_OK);
    EXPECT_EQ(count.value.intVal, 0);
    QUndoGroup group;
    EXPECT_EQ(Call(Make(u"QUndoGroup", &group), "QUndoGroup_addStack", {Obj(s)}).hr, S_OK);
    EXPECT_EQ(group.stacks().value(0), stack);
    group.removeStack(stack);
    stack->~QUndoStack();
    ::operator delete(storage);
}

TEST(Destructors, ObjectsOfTheApplicationAreNeverDestroyed)
{
    QString text("abc");
    QFont font("Serif");
    QWidget widget;
    EXPECT_EQ(Call(Make(u"QString", &text), "QString_DTOR_QString").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(Make(u"QFont", &font), "QFont_DTOR_QFont").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(Make(u"QWidget", &widget), "QWidget_DTOR_QWidget").hr, E_ACCESSDENIED);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(font.family(), "Serif");
}

}  // namespace
