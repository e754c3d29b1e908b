// Text layouts and their lines: breaking a known text over a fixed width,
// cursor and x positions, options that change the breaks, and the calls Qt
// cannot take.
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextOption>
#include <QtGui/QTextTable>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <climits>
#include <cmath>

#include "text_layout_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace layout_test;

namespace {

const QString kText = QStringLiteral("aaaa bbbb cccc dd");  // 17 characters

struct Span {
    int start, length;
};

std::vector<Span> Spans(const std::vector<Result>& lines)
{
    std::vector<Span> spans;
    for (const Result& l : lines)
        spans.push_back({int(Num(Call(l.Dispatch(), "QTextLine_textStart"))), int(Num(Call(l.Dispatch(), "QTextLine_textLength")))});
    return spans;
}

void ExpectSpans(const std::vector<Result>& lines, const std::vector<Span>& expected)
{
    const std::vector<Span> spans = Spans(lines);
    ASSERT_EQ(spans.size(), expected.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].start, expected[i].start) << "line " << i;
        EXPECT_EQ(spans[i].length, expected[i].length) << "line " << i;
    }
}

TEST(TextLayoutMembers, BreaksAKnownTextOverAFixedWidth)
{
    Laid t(kText);
    const double width = 10.5 * t.advance;
    std::vector<Result> lines = t.LayOut(width);
    EXPECT_EQ(Num(Call(t.d, "QTextLayout_lineCount")), 2);
    // "aaaa bbbb " and "cccc dd": the space at the break belongs to the first line.
    ExpectSpans(lines, {{0, 10}, {10, 7}});
    for (size_t i = 0; i < lines.size(); ++i) {
        IDispatch* l = lines[i].Dispatch();
        EXPECT_EQ(Num(Call(l, "QTextLine_lineNumber")), double(i));
        EXPECT_EQ(Num(Call(l, "QTextLine_width")), width);
        EXPECT_LE(Num(Call(l, "QTextLine_naturalTextWidth")), width);
        EXPECT_GT(Num(Call(l, "QTextLine_ascent")), 0);
        EXPECT_GT(Num(Call(l, "QTextLine_descent")), 0);
        QRectF* rect = Out<QRectF>(Call(l, "QTextLine_rect"));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->y(), Num(Call(l, "QTextLine_y")));
        EXPECT_EQ(rect->height(), Num(Call(l, "QTextLine_height")));
    }
    EXPECT_DOUBLE_EQ(Num(Call(lines[0].Dispatch(), "QTextLine_naturalTextWidth")), 9 * t.advance);
    EXPECT_EQ(Num(Call(lines[1].Dispatch(), "QTextLine_y")), Num(Call(lines[0].Dispatch(), "QTextLine_height")));
    QRectF* bounds = Out<QRectF>(Call(t.d, "QTextLayout_boundingRect"));
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(*bounds, t.layout.boundingRect());
    EXPECT_EQ(bounds->width(), width);

    // The line of each text position; the end is on the last line, beyond it none.
    const struct {
        int position;
        int line;  // -1: an invalid line
    } positions[] = {{0, 0}, {9, 0}, {10, 1}, {16, 1}, {17, 1}, {-1, 0}, {18, -1}, {INT_MAX, -1}, {INT_MIN, 0}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p.position);
        Result line = Call(t.d, "QTextLayout_lineForTextPosition", {Int(p.position)});
        ASSERT_EQ(line.hr, S_OK);
        EXPECT_EQ(Num(Call(line.Dispatch(), "QTextLine_isValid")), p.line >= 0);
        if (p.line >= 0) EXPECT_EQ(Num(Call(line.Dispatch(), "QTextLine_lineNumber")), p.line);
    }

    // Cursor to x and back, over every visible position of each line.
    for (size_t i = 0; i < lines.size(); ++i) {
        IDispatch* l = lines[i].Dispatch();
        const int start = int(Num(Call(l, "QTextLine_textStart")));
        const int end = i == 0 ? 9 : 17;
        for (int pos = start; pos <= end; ++pos) {
            SCOPED_TRACE(pos);
            const double x = Num(Call(l, "QTextLine_cursorToX_2", {Int(pos), I4(QTextLine::Leading)}));
            EXPECT_NEAR(x, (pos - start) * t.advance, 1.0 / 32);
            EXPECT_EQ(Num(Call(l, "QTextLine_xToCursor", {R8(x), I4(QTextLine::CursorBetweenCharacters)})), pos);
            int moved = pos;
            EXPECT_EQ(Num(Call(l, "QTextLine_cursorToX", {RefInt(&moved), I4(QTextLine::Leading)})), x);
            EXPECT_EQ(moved, pos);
        }
    }
    // A position beyond the line is moved to its end; x before the line is its start.
    int beyond = 99;
    EXPECT_NEAR(Num(Call(lines[1].Dispatch(), "QTextLine_cursorToX", {RefInt(&beyond), I4(QTextLine::Leading)})), 7 * t.advance, 1.0 / 32);
    EXPECT_EQ(beyond, 17);
    EXPECT_EQ(Num(Call(lines[1].Dispatch(), "QTextLine_xToCursor", {R8(-50), I4(QTextLine::CursorOnCharacter)})), 10);
}

TEST(TextLayoutMembers, OptionsChangeTheBreaks)
{
    Laid t(kText);
    const double a = t.advance;
    struct Case {
        const char* what;
        QTextOption::WrapMode wrap;
        double width;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"words", QTextOption::WordWrap, 10.5 * a, {{0, 10}, {10, 7}}},
        {"no wrap", QTextOption::NoWrap, 10.5 * a, {{0, 17}}},
        {"words wider than the line", QTextOption::WordWrap, 3.5 * a, {{0, 5}, {5, 5}, {10, 5}, {15, 2}}},
        {"anywhere", QTextOption::WrapAnywhere, 6.5 * a, {{0, 6}, {6, 6}, {12, 5}}},
    };
    QTextOption option;
    CComPtr<IDispatch> o = Make(u"QTextOption", &option);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Call(o, "QTextOption_setWrapMode", {I4(c.wrap)}).hr, S_OK);
        ASSERT_EQ(Call(t.d, "QTextLayout_setTextOption", {Obj(o)}).hr, S_OK);
        EXPECT_EQ(t.layout.textOption().wrapMode(), c.wrap);
        ExpectSpans(t.LayOut(c.width), c.spans);
    }

    // Right alignment moves the text, not the breaks.
    int right = Qt::AlignRight;
    ASSERT_EQ(Call(o, "QTextOption_setWrapMode", {I4(QTextOption::WordWrap)}).hr, S_OK);
    ASSERT_EQ(Call(o, "QTextOption_setAlignment", {Obj(Make(u"QFlags<enum Qt::AlignmentFlag>", &right))}).hr, S_OK);
    ASSERT_EQ(option.alignment(), Qt::AlignRight);
    ASSERT_EQ(Call(t.d, "QTextLayout_setTextOption", {Obj(o)}).hr, S_OK);
    std::vector<Result> lines = t.LayOut(10.5 * a);
    ExpectSpans(lines, {{0, 10}, {10, 7}});
    QRectF* natural = Out<QRectF>(Call(lines[1].Dispatch(), "QTextLine_naturalTextRect"));
    ASSERT_NE(natural, nullptr);
    EXPECT_NEAR(natural->x(), 3.5 * a, 1.0 / 32);
    QTextOption* held = Out<QTextOption>(Call(t.d, "QTextLayout_textOption"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->alignment(), Qt::AlignRight);
}

TEST(TextLayoutMembers, TabStopsChangeTheBreaks)
{
    Laid t(QStringLiteral("aa\tbb"));
    const double a = t.advance;
    QTextOption option;
    CComPtr<IDispatch> o = Make(u"QTextOption", &option);
    // A tab array only the plug-in's own copy of one can carry.
    QTextOption tabbed;
    tabbed.setTabArray({4 * a});
    std::vector<Result> carried = Carried({{Make(u"QTextOption", &tabbed), "QTextOption_tabArray"}});
    const Result& tabs = carried[0];
    ASSERT_EQ(tabs.hr, S_OK);

    struct Case {
        const char* what;
        const char* member;
        VARIANT arg;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        // The default tab stop (80 pixels) pushes "bb" past the line.
        {"default tab stop", nullptr, {}, {{0, 3}, {3, 2}}},
        {"tab stop of three characters", "QTextOption_setTabStop", R8(3 * a), {{0, 5}}},
        {"tab stop of twelve characters", "QTextOption_setTabStop", R8(12 * a), {{0, 3}, {3, 2}}},
        {"tab array at four characters", "QTextOption_setTabArray", Obj(tabs.Dispatch()), {{0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.member) ASSERT_EQ(Call(o, c.member, {c.arg}).hr, S_OK);
        ASSERT_EQ(Call(t.d, "QTextLayout_setTextOption", {Obj(o)}).hr, S_OK);
        ExpectSpans(t.LayOut(6.5 * a), c.spans);
    }
    EXPECT_EQ(option.tabArray(), QList<qreal>{4 * a});
    std::vector<Result> lines = t.LayOut(6.5 * a);
    EXPECT_NEAR(Num(Call(lines[0].Dispatch(), "QTextLine_cursorToX_2", {Int(3), I4(QTextLine::Leading)})), 4 * a, 1.0 / 32);
}

// Every line member that reads the layout's line table, with arguments.
std::vector<std::pair<const char*, std::vector<VARIANT>>> LineReaders(int* cursor, IDispatch* point)
{
    return {{"QTextLine_ascent", {}},
            {"QTextLine_descent", {}},
            {"QTextLine_height", {}},
            {"QTextLine_naturalTextRect", {}},
            {"QTextLine_naturalTextWidth", {}},
            {"QTextLine_position", {}},
            {"QTextLine_rect", {}},
            {"QTextLine_textLength", {}},
            {"QTextLine_textStart", {}},
            {"QTextLine_width", {}},
            {"QTextLine_x", {}},
            {"QTextLine_y", {}},
            {"QTextLine_setLineWidth", {R8(50)}},
            {"QTextLine_setNumColumns", {Int(3)}},
            {"QTextLine_setNumColumns_2", {Int(3), R8(50)}},
            {"QTextLine_setPosition", {Obj(point)}},
            {"QTextLine_cursorToX", {RefInt(cursor), I4(0)}},
            {"QTextLine_cursorToX_2", {Int(1), I4(0)}},
            {"QTextLine_xToCursor", {R8(5), I4(0)}}};
}

TEST(TextLineMembers, InvalidAndOutdatedLinesAreRefused)
{
    Laid t(kText);
    std::vector<Result> lines = t.LayOut(10.5 * t.advance);
    ASSERT_EQ(lines.size(), 2u);
    int cursor = 3;
    QPointF at(1, 2);
    CComPtr<IDispatch> point = Make(u"QPointF", &at);

    Result none = Call(t.d, "QTextLayout_lineAt", {Int(2)});
    Result before = Call(t.d, "QTextLayout_lineAt", {Int(-1)});
    Result far = Call(t.d, "QTextLayout_lineAt", {Int(INT_MIN)});
    for (const Result* r : {&none, &before, &far}) {
        ASSERT_EQ(r->hr, S_OK);
        EXPECT_EQ(Num(Call(r->Dispatch(), "QTextLine_isValid")), 0);
        for (const auto& m : LineReaders(&cursor, point)) EXPECT_EQ(CallArgs(r->Dispatch(), m.first, m.second).hr, E_INVALIDARG) << m.first;
    }
    // A line of the layout as it is now answers; the same line number from
    // an earlier layout of the text does too.
    Result second = Call(t.d, "QTextLayout_lineAt", {Int(1)});
    EXPECT_EQ(Num(Call(second.Dispatch(), "QTextLine_textStart")), 10);
    // Qt writes the cursor back: null is refused.
    EXPECT_EQ(Call(second.Dispatch(), "QTextLine_cursorToX", {RefInt(nullptr), I4(0)}).hr, E_POINTER);

    // A new text empties the line table: lines kept from before are outdated.
    QString shorter = QStringLiteral("x");
    ASSERT_EQ(Call(t.d, "QTextLayout_setText", {Obj(Make(u"QString", &shorter))}).hr, S_OK);
    EXPECT_EQ(Num(Call(t.d, "QTextLayout_lineCount")), 0);
    for (IDispatch* l : {lines[0].Dispatch(), lines[1].Dispatch(), second.Dispatch()}) {
        EXPECT_EQ(Num(Call(l, "QTextLine_isValid")), 1);
        for (const auto& m : LineReaders(&cursor, point)) EXPECT_EQ(CallArgs(l, m.first, m.second).hr, E_INVALIDARG) << m.first;
    }
    EXPECT_EQ(Num(Call(lines[1].Dispatch(), "QTextLine_lineNumber")), 1);
    EXPECT_EQ(cursor, 3);
    // Laid out again into one line: the first kept line reads it, the second stays outdated.
    ASSERT_EQ(t.LayOut(100).size(), 1u);
    EXPECT_EQ(Num(Call(lines[0].Dispatch(), "QTextLine_textLength")), 1);
    EXPECT_EQ(Call(lines[1].Dispatch(), "QTextLine_textLength").hr, E_INVALIDARG);
}

TEST(TextLayoutMembers, LayingOutOnlyBetweenBeginAndEnd)
{
    Laid t(kText);
    CComPtr<IDispatch> d = t.d;
    EXPECT_EQ(Call(d, "QTextLayout_createLine").hr, E_INVALIDARG);
    EXPECT_EQ(Call(d, "QTextLayout_endLayout").hr, E_INVALIDARG);
    EXPECT_EQ(Call(d, "QTextLayout_beginLayout").hr, S_OK);
    // Beginning again starts over.
    EXPECT_EQ(Call(d, "QTextLayout_beginLayout").hr, S_OK);
    Result line = Call(d, "QTextLayout_createLine");
    ASSERT_EQ(line.hr, S_OK);
    IDispatch* l = line.Dispatch();
    // A line made but not yet filled.
    EXPECT_EQ(Num(Call(l, "QTextLine_isValid")), 1);
    EXPECT_EQ(Num(Call(l, "QTextLine_textStart")), 0);
    EXPECT_EQ(Call(l, "QTextLine_cursorToX_2", {Int(3), I4(0)}).hr, S_OK);
    EXPECT_EQ(Call(l, "QTextLine_xToCursor", {R8(20), I4(0)}).hr, S_OK);
    EXPECT_EQ(Call(l, "QTextLine_setNumColumns", {Int(4)}).hr, S_OK);
    EXPECT_EQ(Num(Call(l, "QTextLine_textLength")), 5);
    EXPECT_EQ(Call(d, "QTextLayout_endLayout").hr, S_OK);
    EXPECT_EQ(Call(d, "QTextLayout_endLayout").hr, E_INVALIDARG);
    EXPECT_EQ(Call(d, "QTextLayout_createLine").hr, E_INVALIDARG);
    EXPECT_EQ(Num(Call(d, "QTextLayout_lineCount")), 1);
    // Without the cache Qt dropped its layout data at the end: a line is laid
    // out by width (Qt checks that itself) but not by columns.
    EXPECT_EQ(Call(l, "QTextLine_setLineWidth", {R8(30)}).hr, S_OK);
    EXPECT_EQ(Call(l, "QTextLine_setNumColumns", {Int(2)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(l, "QTextLine_setNumColumns_2", {Int(2), R8(30)}).hr, E_INVALIDARG);
    EXPECT_EQ(Num(Call(l, "QTextLine_textLength")), 5);
    // With the cache it is kept.
    ASSERT_EQ(Call(d, "QTextLayout_setCacheEnabled", {I4(7)}).hr, S_OK);
    EXPECT_EQ(Num(Call(d, "QTextLayout_cacheEnabled")), 1);
    std::vector<Result> lines = t.LayOut(10.5 * t.advance);
    ASSERT_EQ(lines.size(), 2u);
    // Columns break at a word's end: two columns still hold "aaaa ", twelve "aaaa bbbb ".
    EXPECT_EQ(Call(lines[0].Dispatch(), "QTextLine_setNumColumns", {Int(2)}).hr, S_OK);
    EXPECT_EQ(Num(Call(lines[0].Dispatch(), "QTextLine_textLength")), 5);
    EXPECT_EQ(Call(lines[0].Dispatch(), "QTextLine_setNumColumns_2", {Int(12), R8(1000)}).hr, S_OK);
    EXPECT_EQ(Num(Call(lines[0].Dispatch(), "QTextLine_textLength")), 10);
}

TEST(TextLayoutMembers, CursorPositionsPreeditAndPosition)
{
    Laid t(kText);
    t.LayOut(10.5 * t.advance);
    const struct {
        const char* member;
        int position, mode;
        double result;
    } moves[] = {
        {"QTextLayout_nextCursorPosition", 0, QTextLayout::SkipWords, 5},
        {"QTextLayout_nextCursorPosition", 0, QTextLayout::SkipCharacters, 1},
        {"QTextLayout_nextCursorPosition", 17, QTextLayout::SkipCharacters, 17},
        {"QTextLayout_nextCursorPosition", -4, QTextLayout::SkipWords, -4},
        {"QTextLayout_nextCursorPosition", INT_MAX, 99, INT_MAX},
        {"QTextLayout_previousCursorPosition", 17, QTextLayout::SkipWords, 15},
        {"QTextLayout_previousCursorPosition", 17, QTextLayout::SkipCharacters, 16},
        {"QTextLayout_previousCursorPosition", 0, QTextLayout::SkipCharacters, 0},
        {"QTextLayout_previousCursorPosition", INT_MIN, -7, INT_MIN},
    };
    for (const auto& m : moves) EXPECT_EQ(Num(Call(t.d, m.member, {Int(m.position), I4(m.mode)})), m.result) << m.member << " " << m.position;
    for (int pos : {-1, 18, INT_MAX, INT_MIN}) EXPECT_EQ(Num(Call(t.d, "QTextLayout_isValidCursorPosition", {Int(pos)})), 0) << pos;
    for (int pos : {0, 9, 16}) EXPECT_EQ(Num(Call(t.d, "QTextLayout_isValidCursorPosition", {Int(pos)})), 1) << pos;

    // The preedit area lies within the text (or nowhere, -1, without a text);
    // its text is laid out as inserted text is: no run of 40,000 characters
    // without a break, no more than 2^21 characters with the text.
    QString preedit = QStringLiteral("ZZ"), none, run(40000, QChar('x')), many = QStringLiteral("a ").repeated(1 << 20);
    const struct {
        int position;
        QString* text;
        HRESULT hr;
    } areas[] = {{-2, &preedit, E_INVALIDARG}, {18, &preedit, E_INVALIDARG}, {INT_MAX, &preedit, E_INVALIDARG},
                 {INT_MIN, &preedit, E_INVALIDARG}, {-1, &preedit, E_INVALIDARG}, {17, &preedit, S_OK},
                 {-1, &none, S_OK}, {4, &run, E_INVALIDARG}, {4, &many, E_INVALIDARG}, {4, &preedit, S_OK}};
    for (const auto& a : areas) {
        EXPECT_EQ(Call(t.d, "QTextLayout_setPreeditArea", {Int(a.position), Obj(Make(u"QString", a.text))}).hr, a.hr) << a.position;
        if (a.hr == S_OK) EXPECT_EQ(Num(Call(t.d, "QTextLayout_preeditAreaPosition")), a.position);
    }
    EXPECT_EQ(TextOf(Call(t.d, "QTextLayout_preeditAreaText").Dispatch()), "ZZ");
    std::vector<Result> lines = t.LayOut(100 * t.advance);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Num(Call(lines[0].Dispatch(), "QTextLine_textLength")), 19);

    QPointF at(3, 4);
    EXPECT_EQ(Call(t.d, "QTextLayout_setPosition", {Obj(Make(u"QPointF", &at))}).hr, S_OK);
    QPointF* where = Out<QPointF>(Call(t.d, "QTextLayout_position"));
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(*where, at);
    QFont* font = Out<QFont>(Call(t.d, "QTextLayout_font"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pixelSize(), 12);
    EXPECT_EQ(TextOf(Call(t.d, "QTextLayout_text").Dispatch()), kText.toStdString());
    EXPECT_GT(Num(Call(t.d, "QTextLayout_maximumWidth")), Num(Call(t.d, "QTextLayout_minimumWidth")));
}

TEST(TextLayoutMembers, PreeditOfABlocksLayoutLiesWithinTheBlock)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("hello\nworld!"));
    CComPtr<IDispatch> d = Make(u"QTextLayout", doc.firstBlock().layout());
    QString preedit = QStringLiteral("ZZ");
    EXPECT_EQ(Call(d, "QTextLayout_setPreeditArea", {Int(6), Obj(Make(u"QString", &preedit))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(d, "QTextLayout_setPreeditArea", {Int(-1), Obj(Make(u"QString", &preedit))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(d, "QTextLayout_setPreeditArea", {Int(5), Obj(Make(u"QString", &preedit))}).hr, S_OK);
    EXPECT_EQ(doc.firstBlock().layout()->preeditAreaPosition(), 5);
    (void)doc.size();  // the document lays its blocks out again
    Result line = Call(d, "QTextLayout_lineForTextPosition", {Int(6)});
    ASSERT_EQ(line.hr, S_OK);
    EXPECT_EQ(Num(Call(line.Dispatch(), "QTextLine_textLength")), 7);
}

TEST(TextLayoutMembers, DrawingNeedsAPainter)
{
    Laid t(kText);
    std::vector<Result> lines = t.LayOut(10.5 * t.advance);
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    QPointF origin(0, 0);
    QRectF clip;
    CComPtr<IDispatch> o = Make(u"QPointF", &origin), c = Make(u"QRectF", &clip);
    QVector<QTextLayout::FormatRange> notOwn;
    EXPECT_EQ(Call(t.d, "QTextLayout_draw", {Obj(nullptr), Obj(o), Obj(nullptr), Obj(c)}).hr, E_POINTER);
    EXPECT_EQ(Call(t.d, "QTextLayout_draw", {Obj(p), Obj(o), Obj(Make(u"QString", &notOwn)), Obj(c)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor", {Obj(nullptr), Obj(o), Int(2), Int(3)}).hr, E_POINTER);
    EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor_2", {Obj(nullptr), Obj(o), Int(2)}).hr, E_POINTER);
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(Call(t.d, "QTextLayout_draw", {Obj(p), Obj(o), Obj(nullptr), Obj(c)}).hr, S_OK);
    for (int pos : {2, -5, INT_MAX}) {
        EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor", {Obj(p), Obj(o), Int(pos), Int(3)}).hr, S_OK);
        EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor_2", {Obj(p), Obj(o), Int(pos)}).hr, S_OK);
    }
    painter.end();
    EXPECT_NE(image, [] { QImage blank(200, 60, QImage::Format_ARGB32); blank.fill(Qt::white); return blank; }());
    // An inactive painter has no state to draw through.
    EXPECT_EQ(Call(t.d, "QTextLayout_draw", {Obj(p), Obj(o), Obj(nullptr), Obj(c)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor", {Obj(p), Obj(o), Int(2), Int(3)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t.d, "QTextLayout_drawCursor_2", {Obj(p), Obj(o), Int(2)}).hr, E_INVALIDARG);
}

TEST(TextLayoutMembers, FormatsEngineAndTheLayoutsLife)
{
    Laid t(kText);
    QTextLayout::FormatRange bold;
    bold.start = 5;
    bold.length = 4;
    bold.format.setFontWeight(QFont::Bold);
    t.layout.setFormats({bold});
    // No factory name for these results: E_NOINTERFACE without a notificator.
    EXPECT_EQ(Call(t.d, "QTextLayout_additionalFormats").hr, E_NOINTERFACE);
    EXPECT_EQ(Call(t.d, "QTextLayout_engine").hr, E_NOINTERFACE);
    std::vector<std::u16string> types;
    std::vector<Result> carried = Carried({{t.d, "QTextLayout_additionalFormats"}, {t.d, "QTextLayout_engine"}}, &types);
    const Result &formats = carried[0], &engine = carried[1];
    ASSERT_EQ(formats.hr, S_OK);
    ASSERT_EQ(engine.hr, S_OK);
    EXPECT_EQ(types, (std::vector<std::u16string>{u"QList<QTextLayout::FormatRange>", u"QTextEngine"}));
    EXPECT_EQ(InstanceOf(engine.Dispatch()), static_cast<void*>(t.layout.engine()));

    // The list handed out goes back into another layout; nothing else is known to be one.
    Laid other(kText);
    QList<QTextLayout::FormatRange> mine{bold};
    EXPECT_EQ(Call(other.d, "QTextLayout_setAdditionalFormats", {Obj(Make(u"QString", &mine))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(other.d, "QTextLayout_setAdditionalFormats", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_TRUE(other.layout.formats().isEmpty());
    ASSERT_EQ(Call(other.d, "QTextLayout_setAdditionalFormats", {Obj(formats.Dispatch())}).hr, S_OK);
    ASSERT_EQ(other.layout.formats().size(), 1);
    EXPECT_EQ(other.layout.formats()[0], bold);
    ASSERT_EQ(Call(other.d, "QTextLayout_clearAdditionalFormats").hr, S_OK);
    EXPECT_TRUE(other.layout.formats().isEmpty());

    // The plug-in never holds a layout of its own (Qt cannot copy one): its
    // destructor member leaves the application's layout, and its lines, alone.
    std::vector<Result> lines = t.LayOut(10.5 * t.advance);
    EXPECT_EQ(Call(t.d, "QTextLayout_DTOR_QTextLayout").hr, E_ACCESSDENIED);
    EXPECT_EQ(Num(Call(lines[1].Dispatch(), "QTextLine_textStart")), 10);
    EXPECT_EQ(Num(Call(t.d, "QTextLayout_lineCount")), 2);
}

// Qt keeps a layout's widths, positions and tab stops in fixed point and adds
// them up: lengths past what those sums hold are refused (a line's width
// past Qt's own largest is taken as that largest), and so is laying out a
// document block's line with a floating image from outside the document's
// own layout, which places the image in a frame only it lays out.
TEST(TextLayoutMembers, LengthsPastFixedPointAndFloatingObjectsAreRefused)
{
    Laid t(kText);
    ASSERT_EQ(Call(t.d, "QTextLayout_setCacheEnabled", {I4(1)}).hr, S_OK);
    std::vector<Result> lines = t.LayOut(10.5 * t.advance);
    ASSERT_EQ(lines.size(), 2u);
    IDispatch* line = lines[0].Dispatch();
    QPointF far(2e9, 0), near(4, 8);
    QTextOption wideTab, tab;
    wideTab.setTabStopDistance(123015795);
    tab.setTabStopDistance(40);
    QTextOption::Tab farTab(-1e40, QTextOption::LeftTab);
    QTextOption farTabs;
    farTabs.setTabs({farTab});

    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("beside an image"));
    QTextImageFormat image;
    image.setName(QStringLiteral("missing.png"));
    image.setWidth(8);
    image.setHeight(8);
    cursor.insertImage(image, QTextFrameFormat::FloatLeft);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("plain"));
    doc.documentLayout()->documentSize();  // lays the document out
    QTextLine floating = doc.firstBlock().layout()->lineAt(0), plain = doc.lastBlock().layout()->lineAt(0);
    ASSERT_TRUE(floating.isValid());
    ASSERT_TRUE(plain.isValid());
    CComPtr<IDispatch> fl = Make(u"QTextLine", &floating), pl = Make(u"QTextLine", &plain);
    // Qt keeps the layout data of a line it is asked to place a cursor in.
    for (IDispatch* l : {fl.p, pl.p}) ASSERT_EQ(Call(l, "QTextLine_cursorToX_2", {Int(1), I4(0)}).hr, S_OK);
    CComPtr<IDispatch> dd = Make(u"QTextDocument", &doc);
    // A text edit lays its document out on its viewport: given another, Qt
    // deletes the old one, which the document's layout must no longer read.
    QTextEdit edit;
    QPlainTextEdit plainEdit;
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit), pe = Make(u"QWidget", &plainEdit);
    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(&edit), static_cast<QAbstractScrollArea*>(&plainEdit)}) {
        const QPaintDevice* old = area->viewport();
        CComPtr<IDispatch> a = Make(u"QAbstractScrollArea", area);
        ASSERT_EQ(Call(a, "QAbstractScrollArea_setViewport", {Obj(Make(u"QWidget", new QWidget))}).hr, S_OK);
        EXPECT_NE(area->viewport(), old);
    }
    EXPECT_EQ(edit.document()->documentLayout()->paintDevice(), nullptr);
    EXPECT_EQ(plainEdit.document()->documentLayout()->paintDevice(), nullptr);
    QSizeF tall(100, 1e12);
    CComPtr<IDispatch> farAt = Make(u"QPointF", &far), nearAt = Make(u"QPointF", &near), tallPage = Make(u"QSizeF", &tall);
    CComPtr<IDispatch> wide = Make(u"QTextOption", &wideTab), stop = Make(u"QTextOption", &tab);
    CComPtr<IDispatch> before = Make(u"QTextOption", &farTabs);
    // Two thousand lines of a 32,767-pixel font: past the fixed point's range.
    QTextDocument manyLines(QStringLiteral("line\n").repeated(2000));
    QFont huge, large, larger, vast, forty;
    huge.setPixelSize(32767);
    large.setPixelSize(2000);
    larger.setPixelSize(4000);
    vast.setPixelSize(65535);
    forty.setPixelSize(40);
    CComPtr<IDispatch> ld = Make(u"QTextDocument", &manyLines);
    CComPtr<IDispatch> hugeFont = Make(u"QFont", &huge), largeFont = Make(u"QFont", &large);
    CComPtr<IDispatch> largerFont = Make(u"QFont", &larger), vastFont = Make(u"QFont", &vast);
    CComPtr<IDispatch> fortyFont = Make(u"QFont", &forty);
    // Qt's layout never ends once a line lies below the page bottom it keeps
    // at INT_MAX / 256 pixels (in a table's cells paginated or not): a run of
    // 300 characters in a cell of a table, which Qt wraps to a character a
    // line in a new font wider than the cell; a text of 200,000 characters
    // that wraps in the root frame of a page 600 pixels wide, and in a cell;
    // one of two million, whose advance in a font of 100 pixels wraps in
    // Qt's fixed point to below zero (two words a line, far past that page
    // bottom).
    QTextDocument cellDoc, prose, cellProse, longProse;
    QTextCursor(&cellDoc).insertTable(2, 3)->cellAt(1, 1).firstCursorPosition().insertText(
        QString(300, QChar('x')) + QStringLiteral("%1 %2 \u00e9"));
    cellDoc.adjustSize();
    const QString words = QStringLiteral("word ").repeated(40000);
    prose.setTextWidth(600);
    QTextCursor(&prose).insertText(words);
    cellProse.setTextWidth(600);
    QTextCursor(&cellProse).insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText(words);
    CComPtr<IDispatch> cd = Make(u"QTextDocument", &cellDoc), pd = Make(u"QTextDocument", &prose);
    longProse.setTextWidth(600);
    QTextCursor(&longProse).insertText(words.repeated(10));
    QFont wordWide;
    wordWide.setPixelSize(100);
    CComPtr<IDispatch> cpd = Make(u"QTextDocument", &cellProse), lpd = Make(u"QTextDocument", &longProse);
    CComPtr<IDispatch> wordWideFont = Make(u"QFont", &wordWide);
    // 400,000 characters laid out anew at a width of none take a line each,
    // past that page bottom; at 600 pixels, two words a line.
    const QString longWords = words.repeated(2);
    QTextEdit wrapEdit;
    wrapEdit.setLineWrapMode(QTextEdit::NoWrap);
    wrapEdit.setPlainText(longWords);
    // Laid out at the screen's resolution, where widths are known (the
    // offscreen screen has 100 dots an inch).
    wrapEdit.document()->documentLayout()->setPaintDevice(nullptr);
    QTextDocument wordsDoc(longWords);
    CComPtr<IDispatch> we = Make(u"QTextEdit", &wrapEdit), wd = Make(u"QTextDocument", &wordsDoc);
    // That text added to a page of almost no width takes a line a character,
    // past that page bottom; at 600 pixels, two words a line.
    QTextDocument narrow, roomy;
    narrow.setTextWidth(3);
    roomy.setTextWidth(600);
    QTextCursor narrowAt(&narrow);
    QTextEdit narrowEdit;
    narrowEdit.setLineWrapMode(QTextEdit::FixedPixelWidth);
    narrowEdit.setLineWrapColumnOrWidth(3);
    QString addedWords = longWords;
    // An edit never shown lays nothing out until it is: then at its
    // viewport's width, within the widest its window lets it be.
    QWidget heldNarrow;
    heldNarrow.setMaximumWidth(3);
    auto* unshownNarrow = new QTextEdit(&heldNarrow);
    QTextEdit unshownRoomy;
    unshownRoomy.resize(600, 400);
    CComPtr<IDispatch> un = Make(u"QTextEdit", unshownNarrow), ur = Make(u"QTextEdit", &unshownRoomy);
    // Such an edit holding that text already: a short text replacing it is
    // laid out alone (Qt clears the document first), its old text unmeasured.
    auto* filledNarrow = new QTextEdit(&heldNarrow);
    filledNarrow->setPlainText(longWords);
    QString shortText = QStringLiteral("ready");
    CComPtr<IDispatch> fn = Make(u"QTextEdit", filledNarrow), st = Make(u"QString", &shortText);
    // An edit made narrower lays its document out anew at once: a run of
    // 40,000 characters, which Qt breaks by measuring the rest of it for
    // each line, at a few characters a line takes seconds; at 500 pixels,
    // some fifty lines. (Never shown: Qt lays nothing out before the call.)
    QTextEdit runEdit;
    runEdit.resize(600, 400);
    runEdit.setPlainText(QString(40000, QChar('a')));
    CComPtr<IDispatch> re = Make(u"QTextEdit", &runEdit);
    // An edit lays its document out again at its own width as soon as its
    // scroll bars come or go, whatever page the document itself was given:
    // that run after a hundred lines (which bring the scroll bar) set in an
    // edit 100 pixels wide, its document a million wide (Qt alone: 1.3 s,
    // and four times as long for twice the run).
    QTextEdit pagedEdit;
    pagedEdit.resize(100, 400);
    pagedEdit.show();
    pagedEdit.document()->setTextWidth(1e6);
    QString run = QStringLiteral("line\n").repeated(100) + QString(40000, QChar('a')), shortProse = QStringLiteral("the connection was reset ").repeated(40);
    CComPtr<IDispatch> pg = Make(u"QTextEdit", &pagedEdit), ru = Make(u"QString", &run), sp = Make(u"QString", &shortProse);
    CComPtr<IDispatch> pgd = Make(u"QTextDocument", pagedEdit.document());
    // A run laid out unwrapped, then given an option that breaks it anywhere
    // at 100 pixels: laid out anew at once, a few characters a line.
    QTextDocument unwrapped;
    QTextOption noWrap, wordsOnly, breakAnywhere;
    noWrap.setWrapMode(QTextOption::NoWrap);
    breakAnywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wordsOnly.setWrapMode(QTextOption::WordWrap);
    unwrapped.setDefaultTextOption(noWrap);
    unwrapped.setTextWidth(100);
    unwrapped.setPlainText(QString(40000, QChar('a')));
    unwrapped.documentLayout()->documentSize();
    CComPtr<IDispatch> uw = Make(u"QTextDocument", &unwrapped), anyOpt = Make(u"QTextOption", &breakAnywhere);
    CComPtr<IDispatch> wordsOpt = Make(u"QTextOption", &wordsOnly);
    // The same with a document the application gave the edit (laid out on no device).
    QTextEdit givenEdit;
    givenEdit.resize(100, 400);
    givenEdit.show();
    auto* given = new QTextDocument(&givenEdit);
    givenEdit.setDocument(given);
    given->setTextWidth(1e6);
    CComPtr<IDispatch> gd = Make(u"QTextDocument", given);
    QTextCursor givenAt(given);
    CComPtr<IDispatch> gc = Make(u"QTextCursor", &givenAt);
    // Documents of no page width sized to their text: a run breaks at 80 'x'.
    QTextDocument runDoc, proseDoc;
    QTextOption anywhere;
    anywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    runDoc.setDefaultTextOption(anywhere);
    runDoc.setPlainText(QString(200000, QChar('a')));
    proseDoc.setPlainText(QStringLiteral("abcdefg ").repeated(1000));
    CComPtr<IDispatch> rn = Make(u"QTextDocument", &runDoc), pr = Make(u"QTextDocument", &proseDoc);
    CComPtr<IDispatch> nd = Make(u"QTextDocument", &narrow), rd = Make(u"QTextDocument", &roomy);
    CComPtr<IDispatch> nc = Make(u"QTextCursor", &narrowAt), ne = Make(u"QTextEdit", &narrowEdit);
    CComPtr<IDispatch> aw = Make(u"QString", &addedWords);
    // A family name the font database reads whole at each look-up.
    QString longFamily(40000, QChar('f')), family = QStringLiteral("Sans");
    QTextCharFormat familyFormat;
    CComPtr<IDispatch> lf = Make(u"QString", &longFamily), sf = Make(u"QString", &family);
    CComPtr<IDispatch> ff = Make(u"QTextCharFormat", &familyFormat);

    const MemberCase cases[] = {
        {"a line width not a number", line, "QTextLine_setLineWidth", {R8(std::nan(""))}, E_INVALIDARG},
        {"a line width far below zero", line, "QTextLine_setLineWidth", {R8(-1e300)}, E_INVALIDARG},
        {"a line width past Qt's largest", line, "QTextLine_setLineWidth", {R8(1e40)}, S_OK},
        {"a line width of a million pixels", line, "QTextLine_setLineWidth", {R8(1 << 20)}, S_OK},
        {"columns aligned in a width past fixed point", line, "QTextLine_setNumColumns_2", {Int(3), R8(1e300)}, E_INVALIDARG},
        {"a line placed two billion pixels out", line, "QTextLine_setPosition", {Obj(farAt)}, E_INVALIDARG},
        {"a line placed near", line, "QTextLine_setPosition", {Obj(nearAt)}, S_OK},
        {"a layout's tab stop past fixed point", t.d, "QTextLayout_setTextOption", {Obj(wide)}, E_INVALIDARG},
        {"a layout's tab far before the line", t.d, "QTextLayout_setTextOption", {Obj(before)}, E_INVALIDARG},
        {"a layout's tab stop of forty pixels", t.d, "QTextLayout_setTextOption", {Obj(stop)}, S_OK},
        {"a document's tab stop past fixed point", dd, "QTextDocument_setDefaultTextOption", {Obj(wide)}, E_INVALIDARG},
        {"a document's width past fixed point", dd, "QTextDocument_setTextWidth", {R8(3.4e38)}, E_INVALIDARG},
        {"a document's page past fixed point", dd, "QTextDocument_setPageSize", {Obj(tallPage)}, E_INVALIDARG},
        {"a document's width of three hundred pixels", dd, "QTextDocument_setTextWidth", {R8(300)}, S_OK},
        {"a document's font whose lines sum past fixed point", ld, "QTextDocument_setDefaultFont", {Obj(hugeFont)}, E_INVALIDARG},
        {"a document's font of two thousand pixels", ld, "QTextDocument_setDefaultFont", {Obj(largeFont)}, S_OK},
        {"a document's font whose lines pass Qt's page bottom", ld, "QTextDocument_setDefaultFont", {Obj(largerFont)}, E_INVALIDARG},
        {"a font that wraps a cell's run a character a line past it", cd, "QTextDocument_setDefaultFont", {Obj(vastFont)}, E_INVALIDARG},
        {"a font of two thousand pixels for that cell", cd, "QTextDocument_setDefaultFont", {Obj(largeFont)}, S_OK},
        {"a font of forty pixels for a long text wrapping in the root frame", pd, "QTextDocument_setDefaultFont", {Obj(fortyFont)}, S_OK},
        {"a font of forty pixels for that text in a cell of unknown width", cpd, "QTextDocument_setDefaultFont", {Obj(fortyFont)}, E_INVALIDARG},
        {"a font of two words a line for two million characters", lpd, "QTextDocument_setDefaultFont", {Obj(wordWideFont)}, E_INVALIDARG},
        {"a font family of forty thousand characters", hugeFont, "QFont_setFamily", {Obj(lf)}, E_INVALIDARG},
        {"a font of forty thousand characters", hugeFont, "QFont_fromString", {Obj(lf)}, E_INVALIDARG},
        {"a format's family of forty thousand characters", ff, "QTextCharFormat_setFontFamily", {Obj(lf)}, E_INVALIDARG},
        {"a format's family by its name", ff, "QTextCharFormat_setFontFamily", {Obj(sf)}, S_OK},
        {"an edit's tab stop past fixed point", e, "QTextEdit_setTabStopWidth", {Int(123015795)}, E_INVALIDARG},
        {"an edit's wrap width past fixed point", e, "QTextEdit_setLineWrapColumnOrWidth", {Int(INT_MAX)}, E_INVALIDARG},
        {"an edit's tab stop of forty pixels", e, "QTextEdit_setTabStopWidth", {Int(40)}, S_OK},
        {"a long text wrapped at no width", we, "QTextEdit_setLineWrapMode", {I4(QTextEdit::FixedPixelWidth)}, E_INVALIDARG},
        {"a wrap width while the edit does not wrap", we, "QTextEdit_setLineWrapColumnOrWidth", {Int(600)}, S_OK},
        {"that text wrapped at 600 pixels", we, "QTextEdit_setLineWrapMode", {I4(QTextEdit::FixedPixelWidth)}, S_OK},
        {"that text wrapped at no width", we, "QTextEdit_setLineWrapColumnOrWidth", {Int(0)}, E_INVALIDARG},
        {"that text wrapped at a column", we, "QTextEdit_setLineWrapMode", {I4(QTextEdit::FixedColumnWidth)}, S_OK},
        {"a document of that text on a page of no width", wd, "QTextDocument_setTextWidth", {R8(0)}, E_INVALIDARG},
        {"that text set on a page three pixels wide", nd, "QTextDocument_setPlainText", {Obj(aw)}, E_INVALIDARG},
        {"that text inserted there", nc, "QTextCursor_insertText_2", {Obj(aw)}, E_INVALIDARG},
        {"that text set in an edit wrapping at three pixels", ne, "QTextEdit_setPlainText", {Obj(aw)}, E_INVALIDARG},
        {"a document of that text taken by that edit", ne, "QTextEdit_setDocument", {Obj(wd)}, E_INVALIDARG},
        {"that text set on a page of 600 pixels", rd, "QTextDocument_setPlainText", {Obj(aw)}, S_OK},
        {"that text set in an edit never shown, in a window held three pixels wide", un, "QTextEdit_setPlainText", {Obj(aw)}, E_INVALIDARG},
        {"that text set in an edit never shown, 600 pixels wide", ur, "QTextEdit_setPlainText", {Obj(aw)}, S_OK},
        {"a short text appended to that text in the narrow edit", fn, "QTextEdit_append", {Obj(st)}, E_INVALIDARG},
        {"a short text replacing it", fn, "QTextEdit_setPlainText", {Obj(st)}, S_OK},
        {"a long run's edit resized to its least", re, "QWidget_resize_2", {Int(10), Int(400)}, E_INVALIDARG},
        {"a long run's edit given a fixed width of ten pixels", re, "QWidget_setFixedWidth", {Int(10)}, E_INVALIDARG},
        {"a long run's edit given a geometry of ten pixels", re, "QWidget_setGeometry_2", {Int(0), Int(0), Int(10), Int(400)}, E_INVALIDARG},
        {"a long run's edit resized to 500 pixels", re, "QWidget_resize_2", {Int(500), Int(400)}, S_OK},
        {"a long run set in a narrow edit whose document has a wide page", pg, "QTextEdit_setPlainText", {Obj(ru)}, E_INVALIDARG},
        {"appended there", pg, "QTextEdit_append", {Obj(ru)}, E_INVALIDARG},
        {"set in its document", pgd, "QTextDocument_setPlainText", {Obj(ru)}, E_INVALIDARG},
        {"a run's document made to break it anywhere at 100 pixels", uw, "QTextDocument_setDefaultTextOption", {Obj(anyOpt)}, E_INVALIDARG},
        {"made to break at word boundaries only", uw, "QTextDocument_setDefaultTextOption", {Obj(wordsOpt)}, S_OK},
        {"set in a document given to such an edit", gd, "QTextDocument_setPlainText", {Obj(ru)}, E_INVALIDARG},
        {"inserted there", gc, "QTextCursor_insertText_2", {Obj(ru)}, E_INVALIDARG},
        {"prose set there", gd, "QTextDocument_setPlainText", {Obj(sp)}, S_OK},
        {"prose set there", pg, "QTextEdit_setPlainText", {Obj(sp)}, S_OK},
        {"a document of one long run sized to its text", rn, "QTextDocument_adjustSize", {}, E_INVALIDARG},
        {"a document of prose sized to its text", pr, "QTextDocument_adjustSize", {}, S_OK},
        {"an edit laid out again on its new viewport", e, "QWidget_adjustSize", {}, S_OK},
        {"a plain edit laid out again on its new viewport", pe, "QWidget_adjustSize", {}, S_OK},
        {"a block's line beside a floating image, by width", fl, "QTextLine_setLineWidth", {R8(50)}, E_INVALIDARG},
        {"a block's line beside a floating image, by columns", fl, "QTextLine_setNumColumns", {Int(3)}, E_INVALIDARG},
        {"a block's line without one", pl, "QTextLine_setLineWidth", {R8(50)}, S_OK},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallArgs(c.d, c.member, c.args).hr, c.expected);
    }
    EXPECT_EQ(filledNarrow->toPlainText(), shortText);
    EXPECT_EQ(t.layout.textOption().tabStopDistance(), 40);
    EXPECT_EQ(doc.defaultTextOption().tabStopDistance(), 80);  // Qt's default
    EXPECT_EQ(doc.textWidth(), 300);
    EXPECT_EQ(edit.tabStopDistance(), 40);
    EXPECT_EQ(wrapEdit.lineWrapColumnOrWidth(), 600);
    EXPECT_EQ(wordsDoc.textWidth(), -1);
    EXPECT_EQ(runEdit.width(), 500);
    EXPECT_EQ(pagedEdit.toPlainText(), shortProse);
    EXPECT_EQ(given->toPlainText(), shortProse);
    doc.documentLayout()->documentSize();  // lays the document out again
    for (QTextDocument* d : {&manyLines, &cellDoc, &prose, &cellProse, &longProse}) d->documentLayout()->documentSize();
    EXPECT_EQ(manyLines.defaultFont().pixelSize(), 2000);
    EXPECT_EQ(cellDoc.defaultFont().pixelSize(), 2000);
    EXPECT_EQ(prose.defaultFont().pixelSize(), 40);
    EXPECT_NE(cellProse.defaultFont().pixelSize(), 40);
    edit.document()->documentLayout()->documentSize();
    plainEdit.document()->documentLayout()->documentSize();
}

}  // namespace
