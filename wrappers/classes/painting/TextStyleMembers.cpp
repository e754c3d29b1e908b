// Members of the text and style classes written by hand (each is named "hand"
// in text_styles.exceptions).
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextDocument>
#include <QtGui/QTextObject>
#include <QtGui/QTextOption>
#include <QtGui/QTextTable>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtexttable_p.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Guards.h"
#include "MemberKernel.h"
#include "TextDocuments.h"
#include "wrapper_types.h"
#include "wrp_QAbstractTextDocumentLayout.h"
#include "wrp_QSyntaxHighlighter.h"
#include "wrp_QTextCursor.h"
#include "wrp_QTextDocument.h"
#include "wrp_QTextFrame.h"
#include "wrp_QTextTable.h"
#include "wrp_QTextTableCell.h"

using namespace kvqt::members;

namespace {

// A T* argument no exposer class holds: any exposer is refused (E_INVALIDARG),
// null passes where Qt takes it, else it is E_POINTER.
template <class T>
struct NoExposer {
    NoExposer(IDispatch* d, bool nullPasses) : d(d), nullPasses(nullPasses) {}
    IDispatch* d;
    bool nullPasses;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        const HRESULT hr = d ? args.Take(d, &instance, &cls) : S_OK;
        return FAILED(hr) ? hr : instance ? E_INVALIDARG : nullPasses ? S_OK : E_POINTER;
    }
    T* Get() noexcept { return nullptr; }
};

// Whether fragment is the first character of a cell of table (its list of
// cells, read in place: Qt exports no type information of its table data).
__attribute__((no_sanitize("vptr"))) bool HoldsCell(const QTextTable* table, int fragment)
{
    const auto* d = reinterpret_cast<const QTextTablePrivate*>(QObjectPrivate::get(const_cast<QTextTable*>(table)));
    return d->cells.contains(fragment);
}

// A cell reads through its table: an invalid cell has none, one kept after
// its table went away a deleted one, whose place another object may have
// taken since (its private data is no table's). It reads its first character
// through the fragment it holds: one kept after its row or column was removed
// holds a freed one (or one made anew for other text), which Qt walks from for
// ever or reads freed blocks through. The table and the fragment are the
// cell's fields; the table is held as a QObject until it is known to be one.
QTextTableCell& LiveCell(QTextTableCell& cell)
{
    struct Fields {
        const QObject* table;
        int fragment;
    } f;
    static_assert(sizeof(QTextTableCell) == sizeof(Fields));
    std::memcpy(&f, &cell, sizeof(f));
    Require(f.table && ObjectLivesHere(f.table), "the cell's table is not alive here");
    const auto* table = qobject_cast<const QTextTable*>(f.table);
    Require(table && HoldsCell(table, f.fragment), "the cell is not in its table");
    return cell;
}

// Text tables make a block per cell and lay them out at once, a few thousand
// cells a second: beyond this many one call takes seconds to minutes.
constexpr qint64 kMaxTableCells = qint64(1) << 12;

// A table of rows by columns cells: never more than kMaxTableCells.
void RequireCells(qint64 rows, qint64 columns)
{
    AtMost(double(qMax<qint64>(rows, 0)) * qMax<qint64>(columns, 0), kMaxTableCells, "the table's cells");
}

// A format of another type (one toFrameFormat or toTableFormat made of a
// character or image format, say) makes Qt create no object, which it then
// reads. A table format makes the new frame a table without cells, which
// Qt's layout reads (a negative column count throws at once): tables come
// from insertTable.
void RequirePlainFrame(const QTextFrameFormat& format)
{
    Require(format.isFrameFormat() && !format.isTableFormat(), "the format is no frame format, or a table's");
    LayoutLengths(format);
}

// A floating frame (an image, frame or table not in the flow, of any other
// position) is outside the document's frame tree, and Qt's layout places it
// from its parent frame's layout data: inside an edit block it has none yet.
void PlacedFloat(const QTextCursor& s, int position)
{
    Require(position == QTextFrameFormat::InFlow || s.isNull() || !s.document()->docHandle()->isInEditBlock(), "a frame placed by position inside an edit block");
}

// A frame's new format: a frame format, floating only in the tree of frames,
// and for a table one that keeps its cells (another column count makes Qt lay
// out cells that are not there).
void RequireFormatOf(QTextFrame& frame, const QTextFrameFormat& format)
{
    Require(format.isFrameFormat(), "the format is no frame format");
    LayoutLengths(format);
    FrameHeights(frame, format);
    LinkedFloat(frame, format);
    if (const auto* table = qobject_cast<QTextTable*>(&frame)) Require(format.toTableFormat().columns() == table->columns(), "the table format's columns differ from the table's");
}

// Qt reads the parameters of the method it invokes from args: only a public
// method of Q's own whose parameters are blocks this plug-in handed out.
template <class Q>
int InvokeOwn(Q& s, LONG call, int id, void** args)
{
    const QMetaObject& meta = Q::staticMetaObject;
    Require(call == QMetaObject::InvokeMetaMethod && id >= meta.methodOffset() && id < meta.methodCount(), "the call invokes no method of the object");
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public, "the method is not public");
    for (int i = 0; i < m.parameterCount(); ++i) {
        Require(m.parameterTypes().at(i) == "QTextBlock" && args && IsOwnCopy(args[i + 1], typeid(QTextBlock), false));
        LiveHandle(*static_cast<QTextBlock*>(args[i + 1]));
    }
    return s.Q::qt_metacall(QMetaObject::Call(call), id, args);
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QTextDocument, QTextDocument_appendUndoItem, IDispatch* p0)
{
    return Call<kvT_QTextDocument>(
        this, None(), [](kvT_QTextDocument&, QAbstractUndoItem*) {}, NoExposer<QAbstractUndoItem>(p0, false));
}
KV_MEMBER(wrp_QTextDocument, QTextDocument_object, int p0, IDispatch** r)
{
    return Call<kvT_QTextDocument>(
        this, Object(r, u"QTextObject"),
        [](kvT_QTextDocument& s, int a0) { return s.kvT_QTextDocument::object(KnownObject(s, a0)); }, p0);
}
KV_MEMBER(wrp_QTextDocument, QTextDocument_objectForFormat, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QTextDocument>(
        this, Object(r, u"QTextObject"),
        [](kvT_QTextDocument& s, QTextFormat& a0) {
            return s.kvT_QTextDocument::objectForFormat((KnownObject(s, a0.objectIndex()), a0));
        },
        Ref<QTextFormat>(p0));
}
// Null drops the frame's layout data; the layout makes it again.
KV_MEMBER(wrp_QTextFrame, QTextFrame_setLayoutData, IDispatch* p0)
{
    return Call<kvT_QTextFrame>(
        this, None(), [](kvT_QTextFrame& s, QTextFrameLayoutData* a0) { return s.kvT_QTextFrame::setLayoutData(a0); },
        NoExposer<QTextFrameLayoutData>(p0, true));
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_begin, IDispatch** r)
{
    return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextFrame::iterator"),
                                    [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::begin(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_end, IDispatch** r)
{
    return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextFrame::iterator"),
                                    [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::end(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_column, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::column(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_columnSpan, int* r)
{
    return Call<kvT_QTextTableCell>(this, Value(r),
                                    [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::columnSpan(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_row, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::row(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_rowSpan, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::rowSpan(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_firstCursorPosition, IDispatch** r)
{
    return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCursor"), [](kvT_QTextTableCell& s) {
        return LiveCell(s).kvT_QTextTableCell::firstCursorPosition();
    });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_lastCursorPosition, IDispatch** r)
{
    return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCursor"), [](kvT_QTextTableCell& s) {
        return LiveCell(s).kvT_QTextTableCell::lastCursorPosition();
    });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_firstPosition, int* r)
{
    return Call<kvT_QTextTableCell>(
        this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::firstPosition(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_lastPosition, int* r)
{
    return Call<kvT_QTextTableCell>(
        this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::lastPosition(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_format, IDispatch** r)
{
    return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCharFormat"),
                                    [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::format(); });
}
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_setFormat, IDispatch* p0)
{
    return Call<kvT_QTextTableCell>(
        this, None(),
        [](kvT_QTextTableCell& s, QTextCharFormat& a0) {
            LayoutLengths(a0);
            return LiveCell(s).kvT_QTextTableCell::setFormat(a0);
        },
        Ref<QTextCharFormat>(p0));
}
KV_MEMBER(wrp_QTextTable, QTextTable_resize, int p0, int p1)
{
    return Call<kvT_QTextTable>(
        this, None(),
        [](kvT_QTextTable& s, int a0, int a1) {
            // A table keeps one row and column at least: Qt inserts rows
            // into a table without columns by reading its cells before the first.
            AtLeast(a0, 1, "the rows");
            AtLeast(a1, 1, "the columns");
            // Qt changes the columns first, with the rows the table has.
            RequireCells(qMax<qint64>(Count(a0), s.rows()), Count(a1));
            TableLines(s, qMax<qint64>(qint64(a0) - s.rows(), 0) * a1);
            // It removes the columns and rows past the new counts as their
            // removals do.
            RemovedColumns(s, a1, qint64(s.columns()) - a1);
            RemovedRows(s, a0, qint64(s.rows()) - a0);
            MeetLayouts(a0 < s.rows() || a1 != s.columns() ? OutsideEditBlock(s.document()) : s.document());
            return s.kvT_QTextTable::resize(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QTextTable, QTextTable_insertRows, int p0, int p1)
{
    return Call<kvT_QTextTable>(
        this, None(),
        [](kvT_QTextTable& s, int a0, int a1) {
            RequireCells(qint64(s.rows()) + qMax(a1, 0), s.columns());
            TableLines(s, qint64(qMax(a1, 0)) * s.columns());
            return s.kvT_QTextTable::insertRows(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QTextTable, QTextTable_insertColumns, int p0, int p1)
{
    return Call<kvT_QTextTable>(
        this, None(),
        [](kvT_QTextTable& s, int a0, int a1) {
            OutsideEditBlock(s.document());
            return s.kvT_QTextTable::insertColumns(a0, (RequireCells(s.rows(), qint64(s.columns()) + qMax(a1, 0)), a1));
        },
        p0, p1);
}
KV_MEMBER(wrp_QTextTable, QTextTable_setFormat, IDispatch* p0)
{
    return Call<kvT_QTextTable>(
        this, None(),
        [](kvT_QTextTable& s, QTextTableFormat& a0) {
            Require(a0.isTableFormat(), "the format is no table format");
            LayoutLengths(a0);
            FrameHeights(s, a0);
            LinkedFloat(s, a0);
            return s.kvT_QTextTable::setFormat(a0);
        },
        Ref<QTextTableFormat>(p0));
}
KV_MEMBER(wrp_QTextCursor, QTextCursor_insertTable, int p0, int p1, IDispatch* p2, IDispatch** r)
{
    return Call<kvT_QTextCursor>(
        this, Object(r, u"QTextTable"),
        [](kvT_QTextCursor& s, int a0, int a1, QTextTableFormat& a2) {
            Require(a2.isTableFormat(), "the format is no table format");
            PlacedFloat(s, a2.position());
            LayoutLengths(a2);
            FrameHeights(s, a2);
            RequireCells(Count(a0), Count(a1));
            TableLines(s, qint64(a0) * a1);
            return Inserting(s).kvT_QTextCursor::insertTable(a0, a1, a2);
        },
        p0, p1, Ref<QTextTableFormat>(p2));
}
KV_MEMBER(wrp_QTextCursor, QTextCursor_insertTable_2, int p0, int p1, IDispatch** r)
{
    return Call<kvT_QTextCursor>(
        this, Object(r, u"QTextTable"),
        [](kvT_QTextCursor& s, int a0, int a1) {
            FrameHeights(s, QTextTableFormat());
            RequireCells(Count(a0), Count(a1));
            TableLines(s, qint64(a0) * a1);
            return Inserting(s).kvT_QTextCursor::insertTable(a0, a1);
        },
        p0, p1);
}
// Placed by position, the image stands for a frame object of its own, which
// Qt positions as a floating frame wherever the image's width comes out as
// none, in the flow as well (a tiny height scales it to none): inside an edit
// block it has no parent frame yet (PlacedFloat), whatever the position.
KV_MEMBER(wrp_QTextCursor, QTextCursor_insertImage, IDispatch* p0, LONG p1)
{
    return Call<kvT_QTextCursor>(
        this, None(),
        [](kvT_QTextCursor& s, QTextImageFormat& a0, LONG a1) {
            OutsideEditBlock(s.isNull() ? nullptr : s.document());  // Qt's document() reads a null cursor's data
            NamedImage(s, a0);
            return Inserting(s).kvT_QTextCursor::insertImage(a0, QTextFrameFormat::Position(a1));
        },
        Ref<QTextImageFormat>(p0), p1);
}
KV_MEMBER(wrp_QTextCursor, QTextCursor_insertFrame, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QTextCursor>(
        this, Object(r, u"QTextFrame"),
        [](kvT_QTextCursor& s, QTextFrameFormat& a0) {
            FrameAround(s);
            return Inserting(s).kvT_QTextCursor::insertFrame(
                (RequirePlainFrame(a0), PlacedFloat(s, a0.position()), FrameHeights(s, a0), a0));
        },
        Ref<QTextFrameFormat>(p0));
}
KV_MEMBER(wrp_QTextFrame, QTextFrame_setFrameFormat, IDispatch* p0)
{
    return Call<kvT_QTextFrame>(
        this, None(),
        [](kvT_QTextFrame& s, QTextFrameFormat& a0) {
            return s.kvT_QTextFrame::setFrameFormat((RequireFormatOf(s, a0), a0));
        },
        Ref<QTextFrameFormat>(p0));
}
// An edit block ended that none began would leave the document in one for good.
KV_MEMBER(wrp_QTextCursor, QTextCursor_endEditBlock)
{
    return Call<kvT_QTextCursor>(this, None(), [](kvT_QTextCursor& s) {
        Require(s.isNull() || s.document()->docHandle()->isInEditBlock(), "outside an edit block");
        return s.kvT_QTextCursor::endEditBlock();
    });
}
KV_MEMBER(wrp_QSyntaxHighlighter, QSyntaxHighlighter_qt_metacall, LONG p0, int p1, void** p2, int* r)
{
    return Call<kvT_QSyntaxHighlighter>(
        this, Value(r), [](kvT_QSyntaxHighlighter& s, LONG a0, int a1, void** a2) { return InvokeOwn(s, a0, a1, a2); },
        p0, p1, p2);
}
KV_MEMBER(wrp_QAbstractTextDocumentLayout, QAbstractTextDocumentLayout_qt_metacall, LONG p0, int p1, void** p2, int* r)
{
    return Call<kvT_QAbstractTextDocumentLayout>(
        this, Value(r),
        [](kvT_QAbstractTextDocumentLayout& s, LONG a0, int a1, void** a2) { return InvokeOwn(s, a0, a1, a2); }, p0, p1,
        p2);
}
