// Members of the text layout classes written by hand (each is named "hand"
// in text_layout.exceptions).
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QTextObject>
#include <QtGui/QTextOption>
#include <QtGui/private/qtextengine_p.h>

#include <cstring>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QTextInlineObject.h"
#include "wrp_QTextLayout.h"
#include "wrp_QTextLine.h"
#include "wrp_QTextOption.h"

using namespace kvqt::members;

namespace {

using FormatRanges = QVector<QTextLayout::FormatRange>;

// A line and an inline object are an index into their layout's engine and
// the engine, in that order.
struct EngineIndex {
    int index;
    QTextEngine* engine;
};

template <class T>
EngineIndex FieldsOf(const T& v)
{
    static_assert(sizeof(T) == sizeof(EngineIndex));
    EngineIndex f;
    std::memcpy(&f, &v, sizeof(f));
    return f;
}

// Qt lays a line of a document's block out through the document's layout,
// which places a floating object of the block (an image beside the text is a
// frame) in the frame that layout is laying out: outside the document's own
// pass there is none, and Qt reads it anyway. Such a block's lines are laid
// out only by the document.
const QTextEngine* Relaid(const QTextEngine* e)
{
    const QTextBlock& block = e->block;
    if (!block.docHandle()) return e;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        Require(!f.text().contains(QChar::ObjectReplacementCharacter) ||
                    !qobject_cast<QTextFrame*>(block.document()->objectForFormat(f.charFormat())),
                "the block holds a floating frame: only its document lays its lines out");
    }
    return e;
}

// A layout begun and not yet ended: Qt keeps its lines in the layout data
// then (and may lay the last line out when it adds or ends one).
QTextLayout& InLayout(QTextLayout& layout)
{
    const QTextEngine* e = Relaid(layout.engine());
    Require(e->layoutData && e->layoutData->layoutState != QTextEngine::LayoutEmpty, "the layout is not laid out");
    return layout;
}

// A line of its layout's current line table.
template <class L>
L& LiveLine(L& line)
{
    const EngineIndex f = FieldsOf(line);
    Require(f.engine && InRange(f.index, f.engine->lines.size()), "the line is no line of its layout now");
    return line;
}

// A line Qt lays out again: that needs the layout data as well.
QTextLine& LaidOutLine(QTextLine& line)
{
    Require(Relaid(FieldsOf(LiveLine(line)).engine)->layoutData, "the line's layout is not laid out");
    return line;
}

// A line's new width: Qt takes one past its own largest as that largest.
double LineWidth(double width) { return width > kLayoutLength ? width : LayoutLength(width); }

// An item of its layout's current layout data.
template <class O>
O& LiveObject(O& object)
{
    const EngineIndex f = FieldsOf(object);
    Require(f.engine && f.engine->layoutData && InRange(f.index, f.engine->layoutData->items.size()), "the run is no run of its layout now");
    return object;
}

// No preedit (-1, without a text: with one Qt's line breaking loops over a
// block's text), or a position within the text: Qt pads the text up to it.
// The preedit text is laid out with the text, as text inserted there is:
// within kDocumentText with it (a block's: with its document's), Breakable.
int PreeditPosition(const QTextLayout& layout, int position, const QString& text)
{
    const QTextEngine* e = layout.engine();
    const int length = e->block.isValid() ? e->block.length() - 1 : e->text.size();
    if (position == -1)
        Require(text.isEmpty(), "a preedit text without a position");
    else
        Between(position, 0, length, "the preedit's position");
    const qint64 laidOut = e->block.isValid() && e->block.document() ? e->block.document()->characterCount() : length;
    AtMost(double(laidOut) + text.size(), kDocumentText, "the characters laid out with the preedit");
    Breakable(text);
    return position;
}

// Selections to draw: none (null), or a vector the plug-in handed out.
struct Selections {
    explicit Selections(IDispatch* d) : copy(d) {}
    OwnCopy<FormatRanges> copy;
    FormatRanges none;
    HRESULT Unwrap(Args& args) noexcept { return copy.d ? copy.Unwrap(args) : S_OK; }
    const FormatRanges& Get() noexcept { return copy.p ? copy.Get() : none; }
};

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QTextLayout, QTextLayout_createLine, IDispatch** r) { return Call<kvT_QTextLayout>(this, Copy(r, u"QTextLine"), [](kvT_QTextLayout& s) { return InLayout(s).createLine(); }); }
KV_MEMBER(wrp_QTextLayout, QTextLayout_endLayout) { return Call<kvT_QTextLayout>(this, None(), [](kvT_QTextLayout& s) { InLayout(s).endLayout(); }); }
KV_MEMBER(wrp_QTextLayout, QTextLayout_setPreeditArea, int p0, IDispatch* p1)
{
    return Call<kvT_QTextLayout>(
        this, None(), [](kvT_QTextLayout& s, int a0, QString& a1) { s.setPreeditArea(PreeditPosition(s, a0, a1), a1); }, p0,
        Ref<QString>(p1));
}
// Qt draws through the painter's state, which only an active painter has.
KV_MEMBER(wrp_QTextLayout, QTextLayout_draw, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch* p3)
{
    return Call<kvT_QTextLayout>(
        this, None(),
        [](kvT_QTextLayout& s, QPainter* a0, QPointF& a1, const FormatRanges& a2, QRectF& a3) {
            Require(a0 != nullptr, E_POINTER, "the painter is null");
            Require(a0->isActive(), "the painter is not active");
            LetteredBy(*a0, [&](QPainter& r) { s.draw(&r, a1, a2, a3); });
            s.draw(a0, a1, a2, a3);
        },
        Ptr<QPainter>(p0), Ref<QPointF>(p1), Selections(p2), Ref<QRectF>(p3));
}
// Qt 5's setFormats is what its setAdditionalFormats calls.
KV_MEMBER(wrp_QTextLayout, QTextLayout_setAdditionalFormats, IDispatch* p0)
{
    return Call<kvT_QTextLayout>(
        this, None(), [](kvT_QTextLayout& s, QList<QTextLayout::FormatRange>& a0) { s.setFormats(a0.toVector()); },
        OwnCopy<QList<QTextLayout::FormatRange>>(p0));
}
KV_MEMBER(wrp_QTextOption, QTextOption_setTabArray, IDispatch* p0)
{
    return Call<kvT_QTextOption>(
        this, None(), [](kvT_QTextOption& s, QList<qreal>& a0) { s.setTabArray(a0); }, OwnCopy<QList<qreal>>(p0));
}

KV_MEMBER(wrp_QTextLine, QTextLine_ascent, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).ascent(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_descent, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).descent(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_height, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).height(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_naturalTextWidth, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).naturalTextWidth(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_width, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).width(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_x, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).x(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_y, double* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).y(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_textLength, int* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).textLength(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_textStart, int* r) { return Call<kvT_QTextLine>(this, Value(r), [](kvT_QTextLine& s) { return LiveLine(s).textStart(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_naturalTextRect, IDispatch** r) { return Call<kvT_QTextLine>(this, Copy(r, u"QRectF"), [](kvT_QTextLine& s) { return LiveLine(s).naturalTextRect(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_rect, IDispatch** r) { return Call<kvT_QTextLine>(this, Copy(r, u"QRectF"), [](kvT_QTextLine& s) { return LiveLine(s).rect(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_position, IDispatch** r) { return Call<kvT_QTextLine>(this, Copy(r, u"QPointF"), [](kvT_QTextLine& s) { return LiveLine(s).position(); }); }
KV_MEMBER(wrp_QTextLine, QTextLine_setPosition, IDispatch* p0) { return Call<kvT_QTextLine>(this, None(), [](kvT_QTextLine& s, QPointF& a0) { LiveLine(s).setPosition((LayoutLength(a0.x()), LayoutLength(a0.y()), a0)); }, Ref<QPointF>(p0)); }
// Without layout data Qt only warns: such a line passes as it is.
KV_MEMBER(wrp_QTextLine, QTextLine_setLineWidth, double p0) { return Call<kvT_QTextLine>(this, None(), [](kvT_QTextLine& s, double a0) { Relaid(FieldsOf(LiveLine(s)).engine); s.setLineWidth(LineWidth(a0)); }, p0); }
KV_MEMBER(wrp_QTextLine, QTextLine_setNumColumns, int p0) { return Call<kvT_QTextLine>(this, None(), [](kvT_QTextLine& s, int a0) { LaidOutLine(s).setNumColumns(a0); }, p0); }
KV_MEMBER(wrp_QTextLine, QTextLine_setNumColumns_2, int p0, double p1)
{
    return Call<kvT_QTextLine>(
        this, None(), [](kvT_QTextLine& s, int a0, double a1) { LaidOutLine(s).setNumColumns(a0, LayoutLength(a1)); }, p0, p1);
}
KV_MEMBER(wrp_QTextLine, QTextLine_cursorToX, int* p0, LONG p1, double* r)
{
    return Call<kvT_QTextLine>(
        this, Value(r),
        [](kvT_QTextLine& s, int* a0, LONG a1) {
            Require(a0 != nullptr, E_POINTER, "the painter is null");
            return LiveLine(s).cursorToX(a0, QTextLine::Edge(a1));
        },
        p0, p1);
}
KV_MEMBER(wrp_QTextLine, QTextLine_cursorToX_2, int p0, LONG p1, double* r)
{
    return Call<kvT_QTextLine>(
        this, Value(r),
        [](kvT_QTextLine& s, int a0, LONG a1) { return LiveLine(s).cursorToX(a0, QTextLine::Edge(a1)); }, p0, p1);
}
KV_MEMBER(wrp_QTextLine, QTextLine_xToCursor, double p0, LONG p1, int* r)
{
    return Call<kvT_QTextLine>(
        this, Value(r),
        [](kvT_QTextLine& s, double a0, LONG a1) { return LiveLine(s).xToCursor(a0, QTextLine::CursorPosition(a1)); },
        p0, p1);
}

KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_ascent, double* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).ascent(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_descent, double* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).descent(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_height, double* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).height(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_width, double* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).width(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_formatIndex, int* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).formatIndex(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_textPosition, int* r) { return Call<kvT_QTextInlineObject>(this, Value(r), [](kvT_QTextInlineObject& s) { return LiveObject(s).textPosition(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_textDirection, LONG* r)
{
    return Call<kvT_QTextInlineObject>(this, Value(r),
                                       [](kvT_QTextInlineObject& s) { return LiveObject(s).textDirection(); });
}
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_format, IDispatch** r)
{
    return Call<kvT_QTextInlineObject>(this, Copy(r, u"QTextFormat"),
                                       [](kvT_QTextInlineObject& s) { return LiveObject(s).format(); });
}
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_rect, IDispatch** r) { return Call<kvT_QTextInlineObject>(this, Copy(r, u"QRectF"), [](kvT_QTextInlineObject& s) { return LiveObject(s).rect(); }); }
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_setAscent, double p0)
{
    return Call<kvT_QTextInlineObject>(
        this, None(), [](kvT_QTextInlineObject& s, double a0) { LiveObject(s).setAscent(LayoutLength(a0)); }, p0);
}
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_setDescent, double p0)
{
    return Call<kvT_QTextInlineObject>(
        this, None(), [](kvT_QTextInlineObject& s, double a0) { LiveObject(s).setDescent(LayoutLength(a0)); }, p0);
}
KV_MEMBER(wrp_QTextInlineObject, QTextInlineObject_setWidth, double p0)
{
    return Call<kvT_QTextInlineObject>(
        this, None(), [](kvT_QTextInlineObject& s, double a0) { LiveObject(s).setWidth(LayoutLength(a0)); }, p0);
}
