// Formats set through their members, applied by a script's cursor and read
// back from the document through the members of the copies it hands out.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include "format_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;
using namespace formats_test;

namespace {

// Each test wraps a local Qt format object in an IDispatch exposer, fills it by calling setters by
// name, and hands that exposer to a cursor member that changes a QTextDocument. It then asks the
// document for the format through a second cursor or the inserted object, and compares each getter
// with what was set. Steps list the setter calls and readings list the getters with their expected
// numbers, so most of a test is two tables run by two helpers. Flags, strings, brushes and other
// class values don't fit a plain number and are passed and checked as exposers.
struct Step {
    const char* member;
    std::vector<VARIANT> args;
};
// One numeric expectation. Booleans, enums, integers and reals share the double, so true is
// written as 1 and an enum constant converts on its own.
struct Reading {
    const char* getter;
    double value;
};

// Runs the setters in list order, which matters where one setter overwrites what another wrote. A
// failing setter is recorded and the rest still run, so one run reports every refused member.
void Apply(IDispatch* format, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        // The check below is the same source line for each step, so the trace is what tells which
        // member failed.
        SCOPED_TRACE(s.member);
        EXPECT_EQ(CallArgs(format, s.member, s.args).hr, S_OK);
    }
}

// Calls each getter without arguments and compares its result as a number. It suits only getters
// whose result is numeric; strings and class values are checked separately by the tests.
void Expect(IDispatch* format, const std::vector<Reading>& readings)
{
    // A fatal assertion leaves only this helper. The calling test carries on with its next
    // statement even when the format is null.
    ASSERT_NE(format, nullptr);
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.getter);
        Result got = Call(format, r.getter);
        EXPECT_EQ(got.hr, S_OK);
        // The comparison is exact, with no tolerance. That holds because the fractions used here,
        // such as 14.5, 7.5 and 2.5, have an exact binary form; a value like 0.1 could fail if it
        // passed through a narrower type.
        EXPECT_EQ(Num(got), r.value);
    }
}

// A flags argument: an exposer of its flags type over the 32-bit word.
VARIANT Flags(Keep& keep, Qt::Alignment* flags) { return keep(u"Qt::Alignment", flags); }
// The overload is chosen by the pointer's type, which keeps the type name in step with the object
// behind it. A further flags type needs its own overload with its own name.
VARIANT Flags(Keep& keep, QTextFormat::PageBreakFlags* flags) { return keep(u"QTextFormat::PageBreakFlags", flags); }

// The result of a flags getter: an exposer over a copy of its bits.
int FlagsResult(IDispatch* d, const char* getter)
{
    Result r = Call(d, getter);
    EXPECT_EQ(r.hr, S_OK);
    // The getter yields an object, so a second call on it fetches the integer. If the getter
    // fails, -1 comes back, which equals none of the masks the tests expect, so the caller's
    // comparison fails too.
    return r.hr == S_OK ? int(Num(Call(r.Dispatch(), "QFlag_operator_int"))) : -1;
}

// Covers character properties set one by one on a selection, then a whole font set on a separate
// format that never enters the document.
TEST(TextFormatRoundTrip, CharFormatThroughTheCursor)
{
    Keep keep;
    QTextDocument doc;
    doc.setPlainText("hello world");
    QTextCursor cursor(&doc);
    cursor.setPosition(6);
    // Moving with KeepAnchor leaves the anchor at 6 and selects positions 6 to 11, which is
    // "world". The format set later therefore reaches that word and leaves "hello " alone.
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextCharFormat format;
    // The exposer is built over the address of the local format, so setters called through it
    // change that local. The local is declared first and is thus destroyed after the exposer.
    CComPtr<IDispatch> f = Make(u"QTextCharFormat", &format);
    QString family = "Serif", tip = "a tip", href = "http://example.invalid/";
    QStringList names = {"first", "second"};
    QColor underline(Qt::red);
    QPen outline(Qt::blue, 2);
    QBrush foreground(Qt::darkGreen);
    // Setters inherited from QTextFormat are called on the same exposer under the base class's
    // name, as with the foreground and the layout direction at the end of the list.
    Apply(f, {
                 {"QTextCharFormat_setFontItalic", {I4(1)}},
                 {"QTextCharFormat_setFontWeight", {Int(75)}},
                 {"QTextCharFormat_setFontPointSize", {R8(14.5)}},
                 {"QTextCharFormat_setFontFamily", {keep(u"QString", &family)}},
                 {"QTextCharFormat_setFontStrikeOut", {I4(1)}},
                 {"QTextCharFormat_setFontOverline", {I4(1)}},
                 {"QTextCharFormat_setFontFixedPitch", {I4(1)}},
                 {"QTextCharFormat_setUnderlineStyle", {I4(QTextCharFormat::DashUnderline)}},
                 {"QTextCharFormat_setUnderlineColor", {keep(u"QColor", &underline)}},
                 {"QTextCharFormat_setVerticalAlignment", {I4(QTextCharFormat::AlignSuperScript)}},
                 {"QTextCharFormat_setToolTip", {keep(u"QString", &tip)}},
                 {"QTextCharFormat_setAnchor", {I4(1)}},
                 {"QTextCharFormat_setAnchorHref", {keep(u"QString", &href)}},
                 {"QTextCharFormat_setAnchorNames", {keep(u"QStringList", &names)}},
                 {"QTextCharFormat_setTextOutline", {keep(u"QPen", &outline)}},
                 {"QTextFormat_setForeground", {keep(u"QBrush", &foreground)}},
                 {"QTextFormat_setLayoutDirection", {I4(Qt::RightToLeft)}},
             });
    // Only the script's copy changed so far.
    EXPECT_FALSE(doc.begin().begin().fragment().charFormat().fontItalic());
    // The cursor writes the format into the selected text. Until this call the document has none
    // of the values, which the check before it confirms.
    EXPECT_EQ(Call(c, "QTextCursor_setCharFormat", {Obj(f)}).hr, S_OK);

    QTextCursor reader(&doc);
    // A cursor reports the format of the character before it. Position 9 follows the "r" of
    // "world", so the reading comes from inside the formatted range; at position 6 it would
    // describe the space before the word.
    reader.setPosition(9);
    CComPtr<IDispatch> r = Make(u"QTextCursor", &reader);
    Result read = Call(r, "QTextCursor_charFormat");
    // This raw pointer is taken from the named result and is not released here, so the result must
    // stay in scope as long as the pointer is used.
    IDispatch* g = read.Dispatch();
    // The underline getter is expected to be 0 although an underline style was set: Qt reports
    // true there only for a single underline, and this one is dashed.
    Expect(g, {
                  {"QTextCharFormat_fontItalic", 1},
                  {"QTextCharFormat_fontWeight", 75},
                  {"QTextCharFormat_fontPointSize", 14.5},
                  {"QTextCharFormat_fontStrikeOut", 1},
                  {"QTextCharFormat_fontOverline", 1},
                  {"QTextCharFormat_fontFixedPitch", 1},
                  {"QTextCharFormat_underlineStyle", QTextCharFormat::DashUnderline},
                  {"QTextCharFormat_fontUnderline", 0},
                  {"QTextCharFormat_verticalAlignment", QTextCharFormat::AlignSuperScript},
                  {"QTextCharFormat_isAnchor", 1},
                  {"QTextCharFormat_isValid", 1},
                  {"QTextFormat_isCharFormat", 1},
                  {"QTextFormat_layoutDirection", Qt::RightToLeft},
              });
    EXPECT_EQ(TextOf(Call(g, "QTextCharFormat_fontFamily").Dispatch()), "Serif");
    EXPECT_EQ(TextOf(Call(g, "QTextCharFormat_toolTip").Dispatch()), "a tip");
    EXPECT_EQ(TextOf(Call(g, "QTextCharFormat_anchorHref").Dispatch()), "http://example.invalid/");
    // Two names were set, "first" and "second"; the singular getter gives the first of them, while
    // the plural one below must return the whole list.
    EXPECT_EQ(TextOf(Call(g, "QTextCharFormat_anchorName").Dispatch()), "first");
    ExpectHeld(Call(g, "QTextCharFormat_anchorNames"), names);
    ExpectHeld(Call(g, "QTextCharFormat_underlineColor"), underline);
    ExpectHeld(Call(g, "QTextCharFormat_textOutline"), outline);
    ExpectHeld(Call(g, "QTextFormat_foreground"), foreground);
    // Qt assembles this font from the separate font properties, so it checks that italic, weight
    // and family set individually also arrive together in a QFont.
    QFont* font = Out<QFont>(Call(g, "QTextCharFormat_font"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->italic());
    EXPECT_EQ(font->weight(), 75);
    EXPECT_EQ(font->family(), "Serif");

    // A font set whole comes back whole.
    QFont bold("Sans", 9, QFont::Bold);
    QTextCharFormat other;
    CComPtr<IDispatch> o = Make(u"QTextCharFormat", &other);
    // The target format is empty, so each value read next can only come from this one font,
    // including the italic state of 0.
    EXPECT_EQ(Call(o, "QTextCharFormat_setFont", {keep(u"QFont", &bold)}).hr, S_OK);
    Expect(o, {{"QTextCharFormat_fontWeight", QFont::Bold}, {"QTextCharFormat_fontPointSize", 9}, {"QTextCharFormat_fontItalic", 0}});
    EXPECT_EQ(TextOf(Call(o, "QTextCharFormat_fontFamily").Dispatch()), "Sans");
}

TEST(TextFormatRoundTrip, BlockFormatThroughTheCursor)
{
    Keep keep;
    QTextDocument doc;
    // The newline splits the text into two blocks, number 0 with "one" and number 1 with "two".
    // The cursor is placed in the second so that the first can show that it was left untouched.
    doc.setPlainText("one\ntwo");
    QTextCursor cursor(doc.findBlockByNumber(1));
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextBlockFormat format;
    CComPtr<IDispatch> b = Make(u"QTextBlockFormat", &format);
    // Two bits from different groups, horizontal 0x2 and vertical 0x80, give 0x82. Losing either
    // one on the way would show in the later comparison.
    Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
    QTextFormat::PageBreakFlags breaks = QTextFormat::PageBreak_AlwaysBefore | QTextFormat::PageBreak_AlwaysAfter;
    Apply(b, {
                 {"QTextBlockFormat_setAlignment", {Flags(keep, &align)}},
                 {"QTextBlockFormat_setTopMargin", {R8(3)}},
                 {"QTextBlockFormat_setBottomMargin", {R8(4)}},
                 {"QTextBlockFormat_setLeftMargin", {R8(5)}},
                 {"QTextBlockFormat_setRightMargin", {R8(6)}},
                 {"QTextBlockFormat_setTextIndent", {R8(7.5)}},
                 {"QTextBlockFormat_setIndent", {Int(2)}},
                 {"QTextBlockFormat_setNonBreakableLines", {I4(1)}},
                 {"QTextBlockFormat_setPageBreakPolicy", {Flags(keep, &breaks)}},
             });
    EXPECT_EQ(Call(c, "QTextCursor_setBlockFormat", {Obj(b)}).hr, S_OK);
    // The cursor has no selection, so the format goes to its own block only, and the left margin
    // of 5 must not appear in the first block.
    EXPECT_EQ(doc.begin().blockFormat().leftMargin(), 0);

    QTextCursor reader(doc.findBlockByNumber(1));
    CComPtr<IDispatch> r = Make(u"QTextCursor", &reader);
    Result read = Call(r, "QTextCursor_blockFormat");
    IDispatch* g = read.Dispatch();
    Expect(g, {
                  {"QTextBlockFormat_topMargin", 3},
                  {"QTextBlockFormat_bottomMargin", 4},
                  {"QTextBlockFormat_leftMargin", 5},
                  {"QTextBlockFormat_rightMargin", 6},
                  {"QTextBlockFormat_textIndent", 7.5},
                  {"QTextBlockFormat_indent", 2},
                  {"QTextBlockFormat_nonBreakableLines", 1},
                  {"QTextBlockFormat_isValid", 1},
                  {"QTextFormat_isBlockFormat", 1},
              });
    EXPECT_EQ(FlagsResult(g, "QTextBlockFormat_alignment"), int(align));
    EXPECT_EQ(FlagsResult(g, "QTextBlockFormat_pageBreakPolicy"), int(breaks));
    // A flags argument must be a flags exposer.
    QString text = "right";
    EXPECT_EQ(Call(b, "QTextBlockFormat_setAlignment", {keep(u"QString", &text)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(b, "QTextBlockFormat_setAlignment", {Obj(nullptr)}).hr, E_POINTER);
    // Both refused calls must leave the earlier alignment in place. The exposer works on this
    // local format, so the local shows directly whether a failed call wrote anything.
    EXPECT_EQ(format.alignment(), align);
}

TEST(TextFormatRoundTrip, ListFormatThroughInsertList)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextListFormat format;
    CComPtr<IDispatch> l = Make(u"QTextListFormat", &format);
    Apply(l, {{"QTextListFormat_setStyle", {I4(QTextListFormat::ListUpperRoman)}}, {"QTextListFormat_setIndent", {Int(3)}}});
    // The insertion creates a block as the list's first item and returns the list object, which
    // belongs to the document and must not be deleted here.
    QTextList* list = Out<QTextList>(Call(c, "QTextCursor_insertList", {Obj(l)}));
    ASSERT_NE(list, nullptr);
    CComPtr<IDispatch> lw = Make(u"QTextList", list);
    Result read = Call(lw, "QTextList_format");
    Expect(read.Dispatch(), {
                                {"QTextListFormat_style", QTextListFormat::ListUpperRoman},
                                {"QTextListFormat_indent", 3},
                                {"QTextListFormat_isValid", 1},
                                {"QTextFormat_isListFormat", 1},
                            });
    // The style is also checked by its effect: item number 1 in upper Roman numerals, followed by
    // Qt's default full stop, reads "I.".
    EXPECT_EQ(list->itemText(list->item(0)), "I.");
}

TEST(TextFormatRoundTrip, TableFormatThroughInsertTable)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    // The column constraints go back as the plug-in's own copy of a vector.
    const QVector<QTextLength> widths = {QTextLength(QTextLength::FixedLength, 40), QTextLength(QTextLength::PercentageLength, 30),
                                         QTextLength()};
    QTextTableFormat source;
    source.setColumnWidthConstraints(widths);
    CComPtr<IDispatch> s = Make(u"QTextTableFormat", &source);
    std::vector<std::u16string> types;
    // This getter's result comes through the carrying call, which also reports its C++ type name.
    // The result stays in a named variable because it is passed as an argument to the setter
    // further down.
    Result vector = CallCarried(s, "QTextTableFormat_columnWidthConstraints", {}, &types);
    ASSERT_EQ(vector.hr, S_OK);
    ASSERT_EQ(types, std::vector<std::u16string>{u"QVector<QTextLength>"});

    QTextTableFormat format;
    CComPtr<IDispatch> t = Make(u"QTextTableFormat", &format);
    Qt::Alignment align = Qt::AlignHCenter;
    Apply(t, {
                 {"QTextTableFormat_setCellPadding", {R8(2.5)}},
                 {"QTextTableFormat_setCellSpacing", {R8(1.5)}},
                 {"QTextTableFormat_setHeaderRowCount", {Int(1)}},
                 {"QTextTableFormat_setAlignment", {Flags(keep, &align)}},
                 {"QTextTableFormat_setColumnWidthConstraints", {Obj(vector.Dispatch())}},
                 {"QTextFrameFormat_setBorder", {R8(3)}},
             });
    // Two rows and three columns, matching the three width constraints. The column count is given
    // here and not in the format.
    QTextTable* table = Out<QTextTable>(Call(c, "QTextCursor_insertTable", {Int(2), Int(3), Obj(t)}));
    ASSERT_NE(table, nullptr);
    CComPtr<IDispatch> tw = Make(u"QTextTable", table);
    Result read = Call(tw, "QTextTable_format");
    IDispatch* g = read.Dispatch();
    // The column count of 3 was never set on the format; Qt fills it in when it creates the table.
    // A table format is also a kind of frame format, so both type queries answer 1.
    Expect(g, {
                  {"QTextTableFormat_cellPadding", 2.5},
                  {"QTextTableFormat_cellSpacing", 1.5},
                  {"QTextTableFormat_headerRowCount", 1},
                  {"QTextTableFormat_columns", 3},
                  {"QTextTableFormat_isValid", 1},
                  {"QTextFrameFormat_border", 3},
                  {"QTextFormat_isTableFormat", 1},
                  {"QTextFormat_isFrameFormat", 1},
              });
    EXPECT_EQ(FlagsResult(g, "QTextTableFormat_alignment"), int(align));
    // Without the carrying call the same getter has no interface to return and fails, so the
    // vector has to be read through the other helper.
    EXPECT_EQ(Call(g, "QTextTableFormat_columnWidthConstraints").hr, E_NOINTERFACE);
    ExpectHeld(CallCarried(g, "QTextTableFormat_columnWidthConstraints"), widths);

    // A vector that is not the plug-in's own copy is refused; clearing empties it.
    QString text = "40";
    EXPECT_EQ(Call(t, "QTextTableFormat_setColumnWidthConstraints", {keep(u"QString", &text)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QTextTableFormat_setColumnWidthConstraints", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(format.columnWidthConstraints(), widths);
    EXPECT_EQ(Call(t, "QTextTableFormat_clearColumnWidthConstraints").hr, S_OK);
    EXPECT_TRUE(format.columnWidthConstraints().isEmpty());
}

TEST(TextFormatRoundTrip, FrameFormatThroughInsertFrame)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextFrameFormat format;
    CComPtr<IDispatch> f = Make(u"QTextFrameFormat", &format);
    QTextLength width(QTextLength::PercentageLength, 50);
    QBrush border(Qt::blue);
    QTextFormat::PageBreakFlags breaks = QTextFormat::PageBreak_AlwaysAfter;
    // Order matters for the margins. The general margin writes 4 to all four sides and the top
    // margin then replaces one of them with 9; in the opposite order the top would read 4 as well.
    Apply(f, {
                 {"QTextFrameFormat_setBorder", {R8(2)}},
                 {"QTextFrameFormat_setMargin", {R8(4)}},
                 {"QTextFrameFormat_setTopMargin", {R8(9)}},
                 {"QTextFrameFormat_setPadding", {R8(1.5)}},
                 {"QTextFrameFormat_setWidth", {keep(u"QTextLength", &width)}},
                 {"QTextFrameFormat_setHeight", {R8(120)}},
                 {"QTextFrameFormat_setPosition", {I4(QTextFrameFormat::FloatRight)}},
                 {"QTextFrameFormat_setBorderStyle", {I4(QTextFrameFormat::BorderStyle_Dashed)}},
                 {"QTextFrameFormat_setBorderBrush", {keep(u"QBrush", &border)}},
                 {"QTextFrameFormat_setPageBreakPolicy", {Flags(keep, &breaks)}},
             });
    QTextFrame* frame = Out<QTextFrame>(Call(c, "QTextCursor_insertFrame", {Obj(f)}));
    ASSERT_NE(frame, nullptr);
    CComPtr<IDispatch> fw = Make(u"QTextFrame", frame);
    Result read = Call(fw, "QTextFrame_frameFormat");
    IDispatch* g = read.Dispatch();
    Expect(g, {
                  {"QTextFrameFormat_border", 2},
                  {"QTextFrameFormat_margin", 4},
                  {"QTextFrameFormat_topMargin", 9},
                  {"QTextFrameFormat_bottomMargin", 4},
                  {"QTextFrameFormat_leftMargin", 4},
                  {"QTextFrameFormat_rightMargin", 4},
                  {"QTextFrameFormat_padding", 1.5},
                  {"QTextFrameFormat_position", QTextFrameFormat::FloatRight},
                  {"QTextFrameFormat_borderStyle", QTextFrameFormat::BorderStyle_Dashed},
                  {"QTextFrameFormat_isValid", 1},
                  {"QTextFormat_isTableFormat", 0},
              });
    ExpectHeld(Call(g, "QTextFrameFormat_width"), width);
    // The height was passed as the plain number 120, which Qt stores as a fixed length, so it is
    // read back as a length object and not as a number.
    ExpectHeld(Call(g, "QTextFrameFormat_height"), QTextLength(QTextLength::FixedLength, 120));
    ExpectHeld(Call(g, "QTextFrameFormat_borderBrush"), border);
    EXPECT_EQ(FlagsResult(g, "QTextFrameFormat_pageBreakPolicy"), int(breaks));

    // The other overloads of width and height.
    QTextLength height(QTextLength::VariableLength, 0);
    // The numeric overload carries the suffix for the width, while for the height it is the one
    // without, so the suffix doesn't tell which argument type is meant. These calls change the
    // local format, not the frame already inserted.
    EXPECT_EQ(Call(f, "QTextFrameFormat_setWidth_2", {R8(80)}).hr, S_OK);
    EXPECT_EQ(Call(f, "QTextFrameFormat_setHeight_2", {keep(u"QTextLength", &height)}).hr, S_OK);
    EXPECT_EQ(format.width(), QTextLength(QTextLength::FixedLength, 80));
    EXPECT_EQ(format.height(), height);
}

TEST(TextFormatRoundTrip, ImageFormatThroughInsertImage)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextImageFormat format;
    CComPtr<IDispatch> i = Make(u"QTextImageFormat", &format);
    QString name = "picture.png";
    Apply(i, {{"QTextImageFormat_setName", {keep(u"QString", &name)}}, {"QTextImageFormat_setWidth", {R8(32)}},
              {"QTextImageFormat_setHeight", {R8(16)}}});
    // This overload takes a complete image format, so the name and both sizes travel in one
    // argument.
    EXPECT_EQ(Call(c, "QTextCursor_insertImage_3", {Obj(i)}).hr, S_OK);

    // The character before the cursor is the image.
    QTextCursor reader(&doc);
    // The image occupies a single character at position 0, so position 1 is directly behind it.
    reader.setPosition(1);
    CComPtr<IDispatch> r = Make(u"QTextCursor", &reader);
    Result read = Call(r, "QTextCursor_charFormat");
    Expect(read.Dispatch(), {{"QTextFormat_isImageFormat", 1}, {"QTextFormat_objectType", QTextFormat::ImageObject}});
    // The cursor returns a general character format, so it is converted before the image getters
    // are called. The type check above comes first because the conversion only gives a valid image
    // format if the character really is an image.
    Result image = Call(read.Dispatch(), "QTextFormat_toImageFormat");
    IDispatch* g = image.Dispatch();
    Expect(g, {{"QTextImageFormat_width", 32}, {"QTextImageFormat_height", 16}, {"QTextImageFormat_isValid", 1}});
    EXPECT_EQ(TextOf(Call(g, "QTextImageFormat_name").Dispatch()), "picture.png");
}

}  // namespace
