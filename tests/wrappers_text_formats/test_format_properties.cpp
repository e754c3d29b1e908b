// The generic property container, conversions between the format classes,
// Qt's defaults for unset properties, and lengths.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFormat>

#include "format_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;
using namespace formats_test;

namespace {

// Every property id in the tests below that store values of their own is counted up from here. Ids
// from UserProperty upwards are left by Qt to applications, so these never collide with ids Qt
// gives meaning to, such as FontWeight or TableColumns.
constexpr int kUser = QTextFormat::UserProperty + 7;

// Runs one value of each kind through the generic container: absent, stored, read back as a
// variant and through the typed getter, then listed and cleared. The wrapper is made over a local
// format, so results can also be checked against the C++ object itself.
TEST(TextFormatProperties, SetReadClearAndList)
{
    Keep keep;
    QTextCharFormat format;
    CComPtr<IDispatch> f = Make(u"QTextFormat", &format);
    // One variant for each typed getter in the table. The values differ from what the getters give
    // for an unset property, so a getter that missed the stored value could not pass by returning
    // its default.
    QVariant number(42), real(2.5), flag(true), text(QString("words")), colour(QColor(Qt::cyan)),
        brush(QBrush(Qt::magenta)), pen(QPen(Qt::yellow)), length(QTextLength(QTextLength::FixedLength, 12));
    struct Case {
        int id;
        QVariant* value;
        const char* getter;
    };
    // The ids must stay distinct, because the loop expects each one to be absent before it is set
    // and the property count to grow by one on each pass.
    const Case cases[] = {
        {kUser, &number, "QTextFormat_intProperty"},
        {kUser + 1, &real, "QTextFormat_doubleProperty"},
        {kUser + 2, &flag, "QTextFormat_boolProperty"},
        {kUser + 3, &text, "QTextFormat_stringProperty"},
        {kUser + 4, &colour, "QTextFormat_colorProperty"},
        {kUser + 5, &brush, "QTextFormat_brushProperty"},
        {kUser + 6, &pen, "QTextFormat_penProperty"},
        {kUser + 7, &length, "QTextFormat_lengthProperty"},
    };
    // Starts at 0 because a fresh character format holds no properties. It is raised in step with
    // the stores, ends at 8, and serves the later checks of the map's size and of clearing.
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getter);
        EXPECT_EQ(Num(Call(f, "QTextFormat_hasProperty", {Int(c.id)})), 0);
        EXPECT_EQ(Call(f, "QTextFormat_setProperty_2", {Int(c.id), keep(u"QVariant", c.value)}).hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QTextFormat_hasProperty", {Int(c.id)})), 1);
        EXPECT_EQ(Num(Call(f, "QTextFormat_propertyCount")), ++count);
        // The stored value comes back in a new variant, and typed through its getter.
        ExpectHeld(Call(f, "QTextFormat_property", {Int(c.id)}), *c.value);
        Result typed = Call(f, c.getter, {Int(c.id)});
        ASSERT_EQ(typed.hr, S_OK);
        // The stored type decides how the result is compared. Class values are compared as held
        // instances and the string as text. The numbers go to the default branch, where int 42,
        // double 2.5 and bool true (as 1) are all compared as doubles.
        switch (c.value->userType()) {
        case QMetaType::QColor: ExpectHeld(typed, c.value->value<QColor>()); break;
        case QMetaType::QBrush: ExpectHeld(typed, c.value->value<QBrush>()); break;
        case QMetaType::QPen: ExpectHeld(typed, c.value->value<QPen>()); break;
        case QMetaType::QTextLength: ExpectHeld(typed, c.value->value<QTextLength>()); break;
        case QMetaType::QString: EXPECT_EQ(TextOf(typed.Dispatch()), "words"); break;
        default: EXPECT_EQ(Num(typed), c.value->toDouble());
        }
    }
    // The whole container comes back as one map. It is compared with the count, with a single
    // known entry and with the format's own properties, so neither missing nor extra entries would
    // pass.
    QMap<int, QVariant>* all = Out<QMap<int, QVariant>>(Call(f, "QTextFormat_wrp_properties"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->size(), count);
    EXPECT_EQ(all->value(kUser), number);
    EXPECT_EQ(*all, format.properties());

    // A getter of another type, or of an unset property, gives Qt's empty value.
    EXPECT_EQ(Num(Call(f, "QTextFormat_intProperty", {Int(kUser + 3)})), 0);
    ExpectHeld(Call(f, "QTextFormat_brushProperty", {Int(kUser)}), QBrush());
    // Ids need not be valid Qt properties: a negative one, even INT_MIN in the next call, simply
    // counts as unset. A typed getter then gives its zero value and the untyped one an invalid
    // variant.
    EXPECT_EQ(Num(Call(f, "QTextFormat_doubleProperty", {Int(-5)})), 0);
    ExpectHeld(Call(f, "QTextFormat_property", {Int(INT_MIN)}), QVariant());

    EXPECT_EQ(Call(f, "QTextFormat_clearProperty", {Int(kUser)}).hr, S_OK);
    // Clearing an id that was never set succeeds and changes nothing. That is why the count below
    // drops by one, from 8 to 7, although there were two clear calls.
    EXPECT_EQ(Call(f, "QTextFormat_clearProperty", {Int(INT_MAX)}).hr, S_OK);
    EXPECT_EQ(Num(Call(f, "QTextFormat_hasProperty", {Int(kUser)})), 0);
    EXPECT_EQ(Num(Call(f, "QTextFormat_propertyCount")), count - 1);
    // A null object in place of the variant is an error and not a way to clear the property.
    EXPECT_EQ(Call(f, "QTextFormat_setProperty_2", {Int(kUser), Obj(nullptr)}).hr, E_POINTER);
}

// A vector of lengths travels out of one format and into another through the wrappers, which
// exercises the setProperty overload that takes such a vector; setProperty_2, used above, takes a
// variant.
TEST(TextFormatProperties, LengthVectorsGoBackAsOwnCopies)
{
    Keep keep;
    const QVector<QTextLength> lengths = {QTextLength(QTextLength::PercentageLength, 25), QTextLength(QTextLength::FixedLength, 8)};
    QTextFormat source(QTextFormat::FrameFormat), target(QTextFormat::FrameFormat);
    source.setProperty(kUser, lengths);
    CComPtr<IDispatch> s = Make(u"QTextFormat", &source), t = Make(u"QTextFormat", &target);
    // An ordinary call has no interface to return for this result type and fails, although the
    // property is set. The same call through CallCarried succeeds, because its notificator takes
    // the result over.
    EXPECT_EQ(Call(s, "QTextFormat_lengthVectorProperty", {Int(kUser)}).hr, E_NOINTERFACE);
    Result vector = CallCarried(s, "QTextFormat_lengthVectorProperty", {Int(kUser)});
    ExpectHeld(vector, lengths);
    // The object received from the first format is passed on unchanged as the argument for the
    // second. It is stored under another id, kUser + 1, and read back below directly from the C++
    // object.
    EXPECT_EQ(Call(t, "QTextFormat_setProperty", {Int(kUser + 1), Obj(vector.Dispatch())}).hr, S_OK);
    EXPECT_EQ(target.lengthVectorProperty(kUser + 1), lengths);
    QString text = "25%";
    // An object of the wrong class and a null object are told apart by their error codes. Neither
    // may leave a property behind, which the hasProperty check at the end confirms for the id both
    // calls used.
    EXPECT_EQ(Call(t, "QTextFormat_setProperty", {Int(kUser + 2), keep(u"QString", &text)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QTextFormat_setProperty", {Int(kUser + 2), Obj(nullptr)}).hr, E_POINTER);
    EXPECT_FALSE(target.hasProperty(kUser + 2));
}

// The steps build on each other: target is assigned from bold and then from italic, and bold
// itself is changed only by the merge near the end. Moving the merge up would alter what the
// assignment checks see.
TEST(TextFormatProperties, MergeCompareAssign)
{
    Keep keep;
    // bold and boldToo are separate objects with the same content, so the comparison has to look
    // at properties and not at identity.
    QTextCharFormat bold, italic, boldToo;
    bold.setFontWeight(QFont::Bold);
    boldToo.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    CComPtr<IDispatch> b = Make(u"QTextCharFormat", &bold), i = Make(u"QTextCharFormat", &italic);
    struct Case {
        QTextCharFormat* other;
        int equal;
    };
    // Covers an equal but separate format, a different one, and the format compared with itself.
    // NOTEQUAL must give the opposite answer each time, hence 1 - c.equal.
    for (const Case& c : {Case{&boldToo, 1}, Case{&italic, 0}, Case{&bold, 1}}) {
        // The argument is wrapped under the base class name although the object is a character
        // format, since the comparison belongs to QTextFormat.
        VARIANT other = keep(u"QTextFormat", c.other);
        EXPECT_EQ(Num(Call(b, "QTextFormat_operator_EQUAL", {other})), c.equal);
        EXPECT_EQ(Num(Call(b, "QTextFormat_operator_NOTEQUAL", {other})), 1 - c.equal);
    }

    // Assignment changes the held format and hands out an independent copy.
    QTextCharFormat target;
    CComPtr<IDispatch> t = Make(u"QTextCharFormat", &target);
    QTextCharFormat* copy = Out<QTextCharFormat>(Call(t, "QTextCharFormat_operator_ASSIGMENT", {Obj(b)}));
    ASSERT_NE(copy, nullptr);
    // The result must not be the assigned object itself. The steps below prove the independence by
    // setting the copy's weight to Light and finding both target and bold still Bold.
    EXPECT_NE(copy, &target);
    EXPECT_EQ(target.fontWeight(), QFont::Bold);
    CComPtr<IDispatch> cw = Make(u"QTextCharFormat", copy);
    EXPECT_EQ(Call(cw, "QTextCharFormat_setFontWeight", {Int(QFont::Light)}).hr, S_OK);
    EXPECT_EQ(target.fontWeight(), QFont::Bold);
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_EQ(copy->fontWeight(), QFont::Light);
    // The base class's assignment hands out a plain format.
    QTextFormat* base = Out<QTextFormat>(Call(t, "QTextFormat_operator_ASSIGMENT", {Obj(i)}));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(target.fontItalic());
    // Assignment replaces the whole content and does not merge: the weight that target took from
    // bold is gone once italic has been assigned.
    EXPECT_FALSE(target.hasProperty(QTextFormat::FontWeight));
    EXPECT_EQ(*base, italic);
    // A subclass's assignment takes only formats of its class.
    QTextBlockFormat block;
    EXPECT_EQ(Call(t, "QTextCharFormat_operator_ASSIGMENT", {keep(u"QTextBlockFormat", &block)}).hr, E_INVALIDARG);
    // The refused assignment leaves target as it was. Had the block format been taken over, target
    // would now report block as its type.
    EXPECT_TRUE(target.isCharFormat());

    // Merging adds the other's properties and keeps its own.
    EXPECT_EQ(Call(b, "QTextFormat_merge", {Obj(i)}).hr, S_OK);
    EXPECT_TRUE(bold.fontItalic());
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    // Merging works in one direction only: bold gains the italic property, while the format passed
    // as the argument gains nothing.
    EXPECT_FALSE(italic.hasProperty(QTextFormat::FontWeight));
    QString text = "bold";
    EXPECT_EQ(Call(b, "QTextFormat_merge", {keep(u"QString", &text)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(b, "QTextFormat_merge", {Obj(nullptr)}).hr, E_POINTER);

    // The variant holds the format.
    QVariant* v = Out<QVariant>(Call(b, "QTextFormat_operator_QVariant"));
    ASSERT_NE(v, nullptr);
    // The comparison comes after the merge, so the variant has to carry both the weight and the
    // italic property.
    EXPECT_EQ(v->value<QTextFormat>(), bold);
}

// Wraps each kind of format as a plain QTextFormat, so the answers must come from the format's
// content and not from the class name the wrapper was made with.
TEST(TextFormatProperties, KindsAndConversions)
{
    QTextFormat none;
    QTextCharFormat chars;
    QTextBlockFormat block;
    QTextListFormat list;
    QTextFrameFormat frame;
    QTextTableFormat table;
    QTextImageFormat image;
    QTextCharFormat objectless;
    // A character format whose object type is set explicitly to NoObject must behave like one
    // where it was never set: a character format, and not an image.
    objectless.setObjectType(QTextFormat::NoObject);
    struct Case {
        const char* what;
        QTextFormat* format;
        int type;
        const char* is;  // the one is... member that gives 1 ("" for none)
        const char* to;  // the to... member that gives a valid format
    };
    // Tables share their type with frames, and images with character formats. Only the object type
    // tells them apart, so the type column alone cannot say which is... member answers 1.
    const Case cases[] = {
        {"invalid", &none, QTextFormat::InvalidFormat, "", ""},
        {"char", &chars, QTextFormat::CharFormat, "QTextFormat_isCharFormat", "QTextFormat_toCharFormat"},
        {"char, no object", &objectless, QTextFormat::CharFormat, "QTextFormat_isCharFormat", "QTextFormat_toCharFormat"},
        {"block", &block, QTextFormat::BlockFormat, "QTextFormat_isBlockFormat", "QTextFormat_toBlockFormat"},
        {"list", &list, QTextFormat::ListFormat, "QTextFormat_isListFormat", "QTextFormat_toListFormat"},
        {"frame", &frame, QTextFormat::FrameFormat, "QTextFormat_isFrameFormat", "QTextFormat_toFrameFormat"},
        {"table", &table, QTextFormat::FrameFormat, "QTextFormat_isTableFormat", "QTextFormat_toTableFormat"},
        {"image", &image, QTextFormat::CharFormat, "QTextFormat_isImageFormat", "QTextFormat_toImageFormat"},
    };
    // Each case runs through the full list, so wrong positive answers are found as well. The
    // invalid format names no member and must get 0 from all six.
    const char* const isMembers[] = {"QTextFormat_isCharFormat", "QTextFormat_isBlockFormat", "QTextFormat_isListFormat",
                                     "QTextFormat_isFrameFormat", "QTextFormat_isTableFormat", "QTextFormat_isImageFormat"};
    const char* const toMembers[] = {"QTextFormat_toCharFormat", "QTextFormat_toBlockFormat", "QTextFormat_toListFormat",
                                     "QTextFormat_toFrameFormat", "QTextFormat_toTableFormat", "QTextFormat_toImageFormat"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IDispatch> f = Make(u"QTextFormat", c.format);
        EXPECT_EQ(Num(Call(f, "QTextFormat_type")), c.type);
        EXPECT_EQ(Num(Call(f, "QTextFormat_isValid")), c.type != QTextFormat::InvalidFormat);
        for (const char* is : isMembers) {
            // A table is a frame, an image a character format.
            const bool base = (std::string(c.is) == "QTextFormat_isTableFormat" && std::string(is) == "QTextFormat_isFrameFormat") ||
                              (std::string(c.is) == "QTextFormat_isImageFormat" && std::string(is) == "QTextFormat_isCharFormat");
            // For the table case, isTableFormat matches by name and isFrameFormat through base, so
            // both must give 1 and the other four 0. The comparison with == binds tighter than ||,
            // so the name match is evaluated first and then joined with base.
            EXPECT_EQ(Num(Call(f, is)), std::string(is) == c.is || base) << is;
        }
        // A conversion to the wrong kind still returns an object, never null. For example,
        // toBlockFormat on a character format gives an instance whose type is still CharFormat.
        // Only the conversion that fits the case is compared in full.
        for (const char* to : toMembers) {
            QTextFormat* converted = Out<QTextFormat>(Call(f, to));
            ASSERT_NE(converted, nullptr) << to;
            if (std::string(to) == c.to) EXPECT_EQ(*converted, *c.format) << to;
            // Conversions copy: the type stays the source's.
            EXPECT_EQ(converted->type(), c.type) << to;
        }
    }

    // Object type and index are plain properties of the format.
    CComPtr<IDispatch> f = Make(u"QTextFormat", &chars);
    // An index that was never set reads as -1 and not as 0, which would be a usable index.
    EXPECT_EQ(Num(Call(f, "QTextFormat_objectIndex")), -1);
    EXPECT_EQ(Call(f, "QTextFormat_setObjectIndex", {Int(12345)}).hr, S_OK);
    EXPECT_EQ(Call(f, "QTextFormat_setObjectType", {Int(QTextFormat::ImageObject)}).hr, S_OK);
    EXPECT_EQ(Num(Call(f, "QTextFormat_objectIndex")), 12345);
    EXPECT_EQ(Num(Call(f, "QTextFormat_objectType")), QTextFormat::ImageObject);
    // Setting the object type was enough to turn the plain character format into an image format;
    // no conversion took place.
    EXPECT_EQ(Num(Call(f, "QTextFormat_isImageFormat")), 1);
}

// Calls the members of QTextFormat on a wrapper made for a subclass, which shows that inherited
// members can be reached under the base class's prefix.
TEST(TextFormatProperties, BrushesOfTheBaseClass)
{
    Keep keep;
    QTextBlockFormat format;
    CComPtr<IDispatch> f = Make(u"QTextBlockFormat", &format);
    QBrush back(Qt::red), fore(Qt::Dense4Pattern);
    EXPECT_EQ(Call(f, "QTextFormat_setBackground", {keep(u"QBrush", &back)}).hr, S_OK);
    EXPECT_EQ(Call(f, "QTextFormat_setForeground", {keep(u"QBrush", &fore)}).hr, S_OK);
    ExpectHeld(Call(f, "QTextFormat_background"), back);
    ExpectHeld(Call(f, "QTextFormat_foreground"), fore);
    EXPECT_EQ(Call(f, "QTextFormat_clearBackground").hr, S_OK);
    ExpectHeld(Call(f, "QTextFormat_background"), QBrush());
    // Clearing one brush must not touch the other, so the foreground is checked between the two
    // clear calls.
    EXPECT_EQ(format.foreground(), fore);
    EXPECT_EQ(Call(f, "QTextFormat_clearForeground").hr, S_OK);
    // Clearing removes the property altogether. An empty brush stored in its place would read the
    // same through the getter but would still count as a property.
    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
}

// What the getters give for properties never set: Qt's defaults.
TEST(TextFormatProperties, DefaultsOfUnsetProperties)
{
    QTextFormat plain;
    QTextCharFormat chars;
    QTextBlockFormat block;
    QTextListFormat list;
    QTextFrameFormat frame;
    QTextTableFormat table;
    QTextImageFormat image;
    CComPtr<IDispatch> p = Make(u"QTextFormat", &plain), c = Make(u"QTextCharFormat", &chars), b = Make(u"QTextBlockFormat", &block),
                       l = Make(u"QTextListFormat", &list), f = Make(u"QTextFrameFormat", &frame),
                       t = Make(u"QTextTableFormat", &table), i = Make(u"QTextImageFormat", &image);
    // The expected value is a double so that flags, enumerators, counts and measures can share one
    // table.
    struct Case {
        IDispatch* d;
        const char* getter;
        double value;
    };
    // Some defaults depend on the class, because Qt's constructors store values: a list starts
    // with indent 1, and a table with border 1 and cell spacing 2, while a plain frame has border
    // 0. The table therefore repeats some getters for different wrappers.
    const Case cases[] = {
        {p, "QTextFormat_isValid", 0},
        {p, "QTextFormat_propertyCount", 0},
        {p, "QTextFormat_objectIndex", -1},
        {p, "QTextFormat_layoutDirection", Qt::LayoutDirectionAuto},
        {c, "QTextCharFormat_fontWeight", QFont::Normal},
        {c, "QTextCharFormat_tableCellRowSpan", 1},
        {c, "QTextCharFormat_tableCellColumnSpan", 1},
        {c, "QTextCharFormat_isValid", 1},
        {c, "QTextCharFormat_fontPointSize", 0},
        {c, "QTextCharFormat_fontItalic", 0},
        {c, "QTextCharFormat_underlineStyle", QTextCharFormat::NoUnderline},
        {c, "QTextCharFormat_verticalAlignment", QTextCharFormat::AlignNormal},
        {c, "QTextCharFormat_isAnchor", 0},
        {c, "QTextFormat_isImageFormat", 0},
        {b, "QTextBlockFormat_isValid", 1},
        {b, "QTextBlockFormat_indent", 0},
        {b, "QTextBlockFormat_topMargin", 0},
        {l, "QTextListFormat_isValid", 1},
        {l, "QTextListFormat_indent", 1},
        {l, "QTextListFormat_style", 0},
        {f, "QTextFrameFormat_isValid", 1},
        {f, "QTextFrameFormat_border", 0},
        {f, "QTextFrameFormat_position", QTextFrameFormat::InFlow},
        {f, "QTextFrameFormat_borderStyle", QTextFrameFormat::BorderStyle_Outset},
        {t, "QTextTableFormat_columns", 1},
        {t, "QTextTableFormat_headerRowCount", 0},
        {t, "QTextTableFormat_cellSpacing", 2},
        {t, "QTextFrameFormat_border", 1},
        {t, "QTextTableFormat_isValid", 1},
        {i, "QTextImageFormat_isValid", 1},
        {i, "QTextImageFormat_width", 0},
        {i, "QTextImageFormat_height", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.getter);
        Result r = Call(k.d, k.getter);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(Num(r), k.value);
    }
    // These two getters return objects and not numbers, so they cannot be rows of the table above.
    ExpectHeld(Call(f, "QTextFrameFormat_width"), QTextLength());
    EXPECT_EQ(TextOf(Call(i, "QTextImageFormat_name").Dispatch()), "");

    // Spans and column counts of one are stored as none.
    EXPECT_EQ(Call(c, "QTextCharFormat_setTableCellRowSpan", {Int(3)}).hr, S_OK);
    // A span below one is accepted without error but reads as 1. The row span of 3 set just before
    // is unaffected.
    EXPECT_EQ(Call(c, "QTextCharFormat_setTableCellColumnSpan", {Int(-4)}).hr, S_OK);
    EXPECT_EQ(Num(Call(c, "QTextCharFormat_tableCellRowSpan")), 3);
    EXPECT_EQ(Num(Call(c, "QTextCharFormat_tableCellColumnSpan")), 1);
    EXPECT_EQ(Call(c, "QTextCharFormat_setTableCellRowSpan", {Int(1)}).hr, S_OK);
    // Setting the row span back to 1 removes the property, so the format again looks as if no span
    // had ever been set.
    EXPECT_FALSE(chars.hasProperty(QTextFormat::TableCellRowSpan));
    EXPECT_EQ(Call(t, "QTextTableFormat_setColumns", {Int(4)}).hr, S_OK);
    EXPECT_EQ(Num(Call(t, "QTextTableFormat_columns")), 4);
    EXPECT_EQ(Call(t, "QTextTableFormat_setColumns", {Int(1)}).hr, S_OK);
    EXPECT_EQ(Num(Call(t, "QTextTableFormat_columns")), 1);
    // The raw property reads 0 while the getter says 1: QTextTableFormat::columns turns a stored
    // or missing 0 into 1. Code that reads the property directly has to allow for this.
    EXPECT_EQ(table.intProperty(QTextFormat::TableColumns), 0);
}

// Weights from 0 to 99 are accepted. Values outside that range are refused before they reach the
// format.
TEST(TextFormatProperties, FontWeightWithinQtsRange)
{
    QTextCharFormat format;
    CComPtr<IDispatch> f = Make(u"QTextCharFormat", &format);
    struct Case {
        int weight;
        HRESULT hr;
        int stored;
    };
    // The order matters, since each refused weight must leave the last accepted one in place.
    // After 99 and then 0 are stored, 100, -1 and INT_MAX all fail and the weight still reads 0,
    // until Bold is stored last.
    const Case cases[] = {{99, S_OK, 99}, {0, S_OK, 0}, {100, E_INVALIDARG, 0}, {-1, E_INVALIDARG, 0}, {INT_MAX, E_INVALIDARG, 0},
                          {QFont::Bold, S_OK, QFont::Bold}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        EXPECT_EQ(Call(f, "QTextCharFormat_setFontWeight", {Int(c.weight)}).hr, c.hr);
        EXPECT_EQ(Num(Call(f, "QTextCharFormat_fontWeight")), c.stored);
    }
    // The weight must also arrive in the font that the format builds, not just in the property.
    EXPECT_EQ(format.font().weight(), QFont::Bold);
}

// A frame's border style is one of Qt's: the document's HTML looks each one up
// without a bound.
TEST(TextFormatProperties, BorderStyleOneOfQts)
{
    QTextFrameFormat format;
    CComPtr<IDispatch> f = Make(u"QTextFrameFormat", &format);
    struct Case {
        int style;
        HRESULT hr;
        int kept;
    };
    // Outset is the last of Qt's styles, so Outset + 1 is the first value past the end and tests
    // the upper bound exactly. Dotted has to come last, because the HTML check below looks for it.
    const Case cases[] = {{QTextFrameFormat::BorderStyle_Outset, S_OK, QTextFrameFormat::BorderStyle_Outset},
                          {QTextFrameFormat::BorderStyle_Outset + 1, E_INVALIDARG, QTextFrameFormat::BorderStyle_Outset},
                          {33, E_INVALIDARG, QTextFrameFormat::BorderStyle_Outset},
                          {-1, E_INVALIDARG, QTextFrameFormat::BorderStyle_Outset},
                          {QTextFrameFormat::BorderStyle_Dotted, S_OK, QTextFrameFormat::BorderStyle_Dotted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(Call(f, "QTextFrameFormat_setBorderStyle", {I4(c.style)}).hr, c.hr);
        // Reads the C++ object directly, so a refused style cannot be hidden by the wrapper's
        // getter.
        EXPECT_EQ(format.borderStyle(), c.kept);
    }
    QTextDocument document;
    // Inserts a frame with the accepted style so that the export has to look that style up by its
    // value.
    QTextCursor(&document).insertFrame(format);
    EXPECT_TRUE(document.toHtml().contains("dotted"));
}

// A table's counts: Qt sizes the cell grid by the columns, and lays a
// paginated document's table out by its header rows, neither checked.
TEST(TextFormatProperties, TableCountsNeverNegative)
{
    QTextTableFormat format;
    CComPtr<IDispatch> t = Make(u"QTextTableFormat", &format);
    struct Case {
        const char* set;
        const char* get;
        int count;
        HRESULT hr;
        int read;
    };
    const char *columns = "QTextTableFormat_setColumns", *columnsRead = "QTextTableFormat_columns";
    const char *headerRows = "QTextTableFormat_setHeaderRowCount", *headerRowsRead = "QTextTableFormat_headerRowCount";
    // Rows depend on those before them: 5 columns are stored first, and the refused counts must
    // leave 5 readable. Zero columns are accepted but read as 1, while zero header rows stay 0.
    // Header rows have no upper limit here, as INT_MAX shows.
    const Case cases[] = {
        {columns, columnsRead, 5, S_OK, 5},
        {columns, columnsRead, -1, E_INVALIDARG, 5},
        {columns, columnsRead, INT_MIN, E_INVALIDARG, 5},
        {columns, columnsRead, 0, S_OK, 1},
        {columns, columnsRead, 1, S_OK, 1},
        {headerRows, headerRowsRead, 2, S_OK, 2},
        {headerRows, headerRowsRead, -1, E_INVALIDARG, 2},
        {headerRows, headerRowsRead, INT_MIN, E_INVALIDARG, 2},
        {headerRows, headerRowsRead, INT_MAX, S_OK, INT_MAX},
        {headerRows, headerRowsRead, 0, S_OK, 0},
    };
    for (const Case& c : cases) {
        // The setter's name is part of the trace because both setters are tried with some of the
        // same counts, such as -1 and INT_MIN.
        SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.count));
        EXPECT_EQ(Call(t, c.set, {Int(c.count)}).hr, c.hr);
        EXPECT_EQ(Num(Call(t, c.get)), c.read);
    }
}

// A wrapper over an object it does not own must refuse to destroy it, whereas an instance handed
// out as a result may be destroyed through its wrapper.
TEST(TextFormatProperties, DestructorOnlyForOwnCopies)
{
    QTextCharFormat format;
    format.setFontItalic(true);
    CComPtr<IDispatch> f = Make(u"QTextCharFormat", &format);
    EXPECT_EQ(Call(f, "QTextCharFormat_DTOR_QTextCharFormat").hr, E_ACCESSDENIED);
    // The base class's destructor is refused too, so it offers no way around the check. The local
    // format must still be usable afterwards, which the next line reads.
    EXPECT_EQ(Call(f, "QTextFormat_DTOR_QTextFormat").hr, E_ACCESSDENIED);
    EXPECT_TRUE(format.fontItalic());
    Result copy = Call(f, "QTextFormat_toCharFormat");
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QTextCharFormat_DTOR_QTextCharFormat").hr, S_OK);
    // The wrapper outlives its instance, so a later call must fail instead of reading the
    // destroyed format. The exact error code is left open.
    EXPECT_NE(Call(copy.Dispatch(), "QTextCharFormat_fontItalic").hr, S_OK);
}

// Checks each kind of length, including one with a type outside Qt's enumerators, for its raw
// value, its value against a maximum, and equality.
TEST(TextLengthMembers, KindsValuesAndComparison)
{
    Keep keep;
    QTextLength variable, fixed(QTextLength::FixedLength, 40), percent(QTextLength::PercentageLength, 25),
        other(QTextLength::Type(3), 3), fixedToo(QTextLength::FixedLength, 40);
    struct Case {
        const char* what;
        QTextLength* length;
        int type;
        double raw, valueOf200;
    };
    // The last column is the result for a maximum of 200: a variable length takes all 200, a fixed
    // one stays 40, 25 percent gives 50, and an unknown type gives -1.
    const Case cases[] = {
        {"variable", &variable, QTextLength::VariableLength, 0, 200},
        {"fixed", &fixed, QTextLength::FixedLength, 40, 40},
        {"percentage", &percent, QTextLength::PercentageLength, 25, 50},
        {"no known type", &other, 3, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IDispatch> l = Make(u"QTextLength", c.length);
        EXPECT_EQ(Num(Call(l, "QTextLength_type")), c.type);
        EXPECT_EQ(Num(Call(l, "QTextLength_rawValue")), c.raw);
        EXPECT_EQ(Num(Call(l, "QTextLength_value", {R8(200)})), c.valueOf200);
        // Each length is compared with all five, itself included. Only fixed has an equal twin,
        // fixedToo, which shows that type and value are compared and not addresses.
        for (QTextLength* against : {&variable, &fixed, &percent, &other, &fixedToo}) {
            // Qt's own operator supplies the expected answer, so the wrapper is held to the
            // library and not to a second table.
            const int equal = *c.length == *against;
            EXPECT_EQ(Num(Call(l, "QTextLength_operator_EQUAL", {keep(u"QTextLength", against)})), equal);
            EXPECT_EQ(Num(Call(l, "QTextLength_operator_NOTEQUAL", {keep(u"QTextLength", against)})), 1 - equal);
        }
        QVariant* v = Out<QVariant>(Call(l, "QTextLength_operator_QVariant"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->value<QTextLength>(), *c.length);
    }
    CComPtr<IDispatch> l = Make(u"QTextLength", &fixed);
    QString text = "40";
    // A string that reads like the length's value is not converted; the operand has to be a
    // QTextLength.
    EXPECT_EQ(Call(l, "QTextLength_operator_EQUAL", {keep(u"QString", &text)}).hr, E_INVALIDARG);
}

}  // namespace
