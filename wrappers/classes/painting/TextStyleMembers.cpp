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

#include "LastingTables.h"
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
    Require(f.table && ObjectLivesHere(f.table));
    const auto* table = qobject_cast<const QTextTable*>(f.table);
    Require(table && HoldsCell(table, f.fragment));
    return cell;
}

// The documents whose blocks, fragments or cursors were handed out, by their
// private data (what a handle holds). Lasting: handles outlive the plug-in's statics.
struct Documents {
    std::mutex lock;
    std::unordered_map<const QTextDocumentPrivate*, QPointer<QTextDocument>> known;
    size_t pruneAt = 64;
};

Documents& TheDocuments() { return LastingTable<Documents>(); }

void NoteDocument(const QTextDocument* doc) noexcept
{
    if (!doc) return;
    Documents& d = TheDocuments();
    try {
        std::lock_guard<std::mutex> hold(d.lock);
        d.known[doc->docHandle()] = const_cast<QTextDocument*>(doc);
        if (d.known.size() < d.pruneAt) return;
        for (auto it = d.known.begin(); it != d.known.end();) it = it->second ? std::next(it) : d.known.erase(it);
        d.pruneAt = 2 * d.known.size() + 64;
    } catch (...) {
        // Unrecorded, its handles are refused.
    }
}

// The live document whose private data p is, on this thread.
void LiveDocument(const QTextDocumentPrivate* p)
{
    QTextDocument* doc = nullptr;
    {
        Documents& d = TheDocuments();
        std::lock_guard<std::mutex> hold(d.lock);
        auto it = d.known.find(p);
        if (it != d.known.end()) doc = it->second.data();
    }
    Require(doc && ObjectLivesHere(doc) && doc->docHandle() == p);
}

// Whether node n is in the tree of map: a node deleted since (in the free
// list, or beyond a map cleared since) has no unbroken chain to the root.
template <class F>
bool InTree(const QFragmentMap<F>& map, quint32 n)
{
    // The map is one pointer, to the header that its node array begins with.
    const typename QFragmentMapData<F>::Header* head = nullptr;
    static_assert(sizeof(map) == sizeof(head));
    std::memcpy(&head, &map, sizeof(head));
    if (n == 0 || n >= head->allocated) return false;
    // A red-black tree of 32-bit node numbers is less than 64 deep.
    for (int depth = 0; depth < 64; ++depth) {
        const quint32 parent = map.fragment(n)->parent;
        if (parent == 0) return head->root == n;
        if (parent >= head->allocated) return false;
        const F* up = map.fragment(parent);
        if (up->left != n && up->right != n) return false;
        n = parent;
    }
    return false;
}

// A fragment's fields: its document's private data, its node and the node after it.
struct FragmentFields {
    const QTextDocumentPrivate* p;
    int n;
    int ne;
};
static_assert(sizeof(FragmentFields) == sizeof(QTextFragment));

FragmentFields FieldsOf(const QTextFragment& fragment)
{
    FragmentFields f;
    std::memcpy(&f, &fragment, sizeof(f));
    return f;
}

// Text tables make a block per cell and lay them out at once, a few thousand
// cells a second: beyond this many one call takes seconds to minutes.
constexpr qint64 kMaxTableCells = qint64(1) << 12;

// A table of rows by columns cells: never more than kMaxTableCells.
void RequireCells(qint64 rows, qint64 columns)
{
    Require(qMax<qint64>(rows, 0) * qMax<qint64>(columns, 0) <= kMaxTableCells);
}

// A format of another type (one toFrameFormat or toTableFormat made of a
// character or image format, say) makes Qt create no object, which it then
// reads. A table format makes the new frame a table without cells, which
// Qt's layout reads (a negative column count throws at once): tables come
// from insertTable.
void RequirePlainFrame(const QTextFrameFormat& format)
{
    Require(format.isFrameFormat() && !format.isTableFormat());
    LayoutLengths(format);
}

// A floating frame (an image, frame or table not in the flow, of any other
// position) is outside the document's frame tree, and Qt's layout places it
// from its parent frame's layout data: inside an edit block it has none yet.
void PlacedFloat(const QTextCursor& s, int position)
{
    Require(position == QTextFrameFormat::InFlow || s.isNull() || !s.document()->docHandle()->isInEditBlock());
}

// A frame's new format: a frame format, and for a table one that keeps its
// cells (another column count makes Qt lay out cells that are not there).
void RequireFormatOf(QTextFrame& frame, const QTextFrameFormat& format)
{
    Require(format.isFrameFormat());
    LayoutLengths(format);
    FrameHeights(frame, format);
    if (const auto* table = qobject_cast<QTextTable*>(&frame)) Require(format.toTableFormat().columns() == table->columns());
}

// Qt reads the parameters of the method it invokes from args: only a public
// method of Q's own whose parameters are blocks this plug-in handed out.
template <class Q>
int InvokeOwn(Q& s, LONG call, int id, void** args)
{
    const QMetaObject& meta = Q::staticMetaObject;
    Require(call == QMetaObject::InvokeMetaMethod && id >= meta.methodOffset() && id < meta.methodCount());
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public);
    for (int i = 0; i < m.parameterCount(); ++i) {
        Require(m.parameterTypes().at(i) == "QTextBlock" && args && IsOwnCopy(args[i + 1], typeid(QTextBlock), false));
        LiveHandle(*static_cast<QTextBlock*>(args[i + 1]));
    }
    return s.Q::qt_metacall(QMetaObject::Call(call), id, args);
}

}  // namespace

namespace kvqt::members {

std::vector<QTextDocument*> KnownDocumentsHere()
{
    std::vector<QTextDocument*> out;
    Documents& d = TheDocuments();
    std::lock_guard<std::mutex> hold(d.lock);
    for (const auto& [p, doc] : d.known)
        if (doc && doc->thread() == QThread::currentThread()) out.push_back(doc.data());
    return out;
}

bool BlockInDocument(const QTextDocumentPrivate* p, int n) noexcept
{
    return p && n > 0 && InTree(p->blockMap(), quint32(n));
}

void NoteHandle(const QTextCursor& cursor) noexcept
{
    // Qt reads the shared data of a cursor that has none.
    if (!cursor.isNull()) NoteDocument(cursor.document());
}
void NoteHandle(const QTextBlock& block) noexcept { NoteDocument(block.document()); }
void NoteHandle(const QTextFragment& fragment) noexcept
{
    const FragmentFields f = FieldsOf(fragment);
    if (f.p) NoteDocument(f.p->document());
}

int KnownObject(const QTextDocument& doc, int index)
{
    Require(index == -1 || (index >= 0 && index < doc.docHandle()->formatCollection()->objFormats.size()));
    return index;
}

void LayoutLengths(const QTextFormat& format)
{
    for (int property : {QTextFormat::BlockTopMargin, QTextFormat::BlockBottomMargin, QTextFormat::BlockLeftMargin,
                         QTextFormat::BlockRightMargin, QTextFormat::TextIndent, QTextFormat::LineHeight,
                         QTextFormat::FontWordSpacing, QTextFormat::FontLetterSpacing, QTextFormat::FrameBorder,
                         QTextFormat::FrameMargin, QTextFormat::FramePadding, QTextFormat::FrameTopMargin,
                         QTextFormat::FrameBottomMargin, QTextFormat::FrameLeftMargin, QTextFormat::FrameRightMargin,
                         QTextFormat::TableCellSpacing, QTextFormat::TableCellPadding, QTextFormat::TableCellTopPadding,
                         QTextFormat::TableCellBottomPadding, QTextFormat::TableCellLeftPadding,
                         QTextFormat::TableCellRightPadding, QTextFormat::ImageWidth, QTextFormat::ImageHeight})
        if (format.hasProperty(property)) LayoutLength(format.doubleProperty(property));
    for (int property : {QTextFormat::FrameWidth, QTextFormat::FrameHeight})
        if (format.hasProperty(property)) LayoutLength(format.lengthProperty(property).rawValue());
    for (const QTextLength& l : format.lengthVectorProperty(QTextFormat::TableColumnWidthConstraints))
        LayoutLength(l.rawValue());
    for (int property : {QTextFormat::BlockIndent, QTextFormat::ListIndent})
        LayoutLength(double(format.intProperty(property)) * kIndentWidth);
    Require(TextSize(format.stringProperty(QTextFormat::ImageName)) <= kImageName);
    if (format.hasProperty(QTextFormat::TextOutline)) Require(qIsFinite(DashLength(format.penProperty(QTextFormat::TextOutline))));
}

void LayoutLengths(const QTextOption& option)
{
    LayoutLength(option.tabStopDistance());
    for (const QTextOption::Tab& tab : option.tabs()) LayoutLength(tab.position);
}

namespace {

// Qt's mark of a frame whose height is not bounded.
constexpr double kUnbounded = -1;

// The height Qt lays a frame of format f out at where its parent leaves it
// `room`: its fixed height, a percentage of a bounded room, else the room.
double FrameHeight(const QTextFrameFormat& f, double room)
{
    const QTextLength height = f.height();
    return room == kUnbounded && height.type() == QTextLength::PercentageLength ? kUnbounded : height.value(room);
}

// What a frame of format f and that height leaves the frames inside it.
double RoomIn(const QTextFrameFormat& f, double height)
{
    if (height == kUnbounded) return kUnbounded;
    return height - 2 * (f.border() + f.padding()) - f.topMargin() - f.bottomMargin();
}

// The room parent leaves a frame placed in it at position: none bounds the
// root, nor a table the frames in the flow of its cells.
double RoomFrom(const QTextFrame* parent, int position)
{
    if (!parent) return kUnbounded;
    if (qobject_cast<const QTextTable*>(parent) && position == QTextFrameFormat::InFlow) return kUnbounded;
    const QTextFrameFormat f = parent->frameFormat();
    return RoomIn(f, FrameHeight(f, RoomFrom(parent->parentFrame(), f.position())));
}

// A frame of format f laid out at that height, and each of the frames inside
// it from children (those from first to last position when given): none at a
// negative height.
void Heights(const QTextFrameFormat& f, bool table, double height, const QList<QTextFrame*>& children, int first = -1,
             int last = -1)
{
    Require(height == kUnbounded || height >= 0);
    const double room = RoomIn(f, height);
    for (const QTextFrame* child : children) {
        if (first >= 0 && (child->firstPosition() <= first || child->lastPosition() >= last)) continue;
        const QTextFrameFormat cf = child->frameFormat();
        const bool unbounded = table && cf.position() == QTextFrameFormat::InFlow;
        Heights(cf, qobject_cast<const QTextTable*>(child), unbounded ? kUnbounded : FrameHeight(cf, room),
                child->childFrames());
    }
}

}  // namespace

void FrameHeights(const QTextFrame& frame, const QTextFrameFormat& format)
{
    Heights(format, qobject_cast<const QTextTable*>(&frame),
            FrameHeight(format, RoomFrom(frame.parentFrame(), format.position())), frame.childFrames());
}

void FrameHeights(const QTextCursor& cursor, const QTextFrameFormat& format)
{
    if (cursor.isNull()) return;
    // The new frame takes in the frames of the selection.
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    for (const QTextFrame* parent : {cursor.currentFrame(), cursor.document()->frameAt(start)})
        if (parent)
            Heights(format, format.isTableFormat(), FrameHeight(format, RoomFrom(parent, format.position())),
                    parent->childFrames(), start, end);
}

namespace {

// Characters that may end a line even where Qt does not wrap (a few more
// than Qt breaks at: a line too many only refuses sooner).
bool BreaksLine(QChar c)
{
    return c == QChar::LineSeparator || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f') || c == QChar(0x85);
}

// How a document's lines are laid out: its page width (below 0: none), the
// characters a line holds at most (a text edit's fixed columns; 0: any) and
// its wrap mode.
struct Wrapping {
    double page;
    qint64 columns;
    QTextOption::WrapMode mode;
};

Wrapping WrappingOf(const QTextDocument& doc)
{
    return {doc.pageSize().width(), 0, doc.defaultTextOption().wrapMode()};
}

// Whether Qt may wrap a block of format f: the document has a page width,
// the block's lines may break, and the wrap mode breaks them (a table's cells
// change only a mode of words or anywhere).
bool Wraps(const Wrapping& w, const QTextBlockFormat& f)
{
    return w.page >= 0 && !f.nonBreakableLines() && w.mode != QTextOption::NoWrap && w.mode != QTextOption::ManualWrap;
}

// Whether block's text is laid out in the document's default font alone, of
// glyphs only (a tab reaches to a stop, an object is as wide as it is).
bool InDefaultFont(const QTextBlock& block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        for (const int property : fragment.charFormat().properties().keys())
            if (property >= QTextFormat::FirstFontProperty && property <= QTextFormat::LastFontProperty) return false;
        const QString text = fragment.text();
        if (text.contains(QLatin1Char('\t')) || text.contains(QChar::ObjectReplacementCharacter)) return false;
    }
    return true;
}

// The least width Qt gives the lines of a block of format f directly in
// doc's root frame (none known: 0).
double RootRoom(const QTextDocument& doc, double page, const QTextBlockFormat& f, const QFontMetricsF& metrics)
{
    const QTextFrameFormat root = doc.rootFrame()->frameFormat();
    double room = root.width().value(qMax(0.0, page));
    for (const double length : {root.leftMargin(), root.rightMargin(), 2 * root.border(), 2 * root.padding(),
                                f.leftMargin(), f.rightMargin(), f.textIndent()})
        room -= qMax(0.0, length);
    int levels = f.indent();
    if (const QTextObject* group = doc.objectForFormat(f)) levels += group->format().intProperty(QTextFormat::ListIndent);
    room -= qMax(0, levels) * doc.indentWidth();
    if (doc.defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) room -= metrics.maxWidth();
    return room;
}

// The advance of text in metrics' font: Qt sums it in fixed point, which
// wraps past 2^25 pixels, so in pieces of some 2^24 pixels at most, each
// with a glyph more for what joins it to the next (a piece that wraps all
// the same: none known, infinite).
double Advance(const QFontMetricsF& metrics, const QString& text)
{
    const int piece = int(qBound(1.0, double(1 << 24) / qMax(1.0, metrics.maxWidth()), double(1 << 16)));
    double advance = 0;
    for (int at = 0; at < text.size(); at += piece) {
        const double a = metrics.horizontalAdvance(text.mid(at, piece));
        if (!(a >= 0)) return qInf();
        advance += a + metrics.maxWidth();
    }
    return advance;
}

// The lines doc's text, and a text added to it, may take laid out in font
// as w has it, each at its block's line height, and `more` lines of the
// font's height: within three quarters of kLayoutReach (DefaultFont).
void DocumentLines(const QTextDocument& doc, const QFont& font, const Wrapping& w, const QString* added = nullptr,
                   double more = 0)
{
    QPaintDevice* device = doc.documentLayout() ? doc.documentLayout()->paintDevice() : nullptr;
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const double scaling = device ? qMax(1.0, device->logicalDpiY() / 96.0) : 1.0;
    const double line = std::ceil(metrics.ascent() + metrics.descent() + qMax(0.0, metrics.leading()));
    const double bound = kLayoutReach * 3 / 4;
    // Widths are known only in a root frame laid out at the resolution Qt
    // takes lengths in (it scales them to another), beside no float.
    bool roomKnown = !device || device->logicalDpiY() == qt_defaultDpiY();
    for (const QTextFrame* child : doc.rootFrame()->childFrames())
        roomKnown = roomKnown && child->frameFormat().position() == QTextFrameFormat::InFlow;
    // The height of a block of format f and length characters; where its
    // room is known, by the advance of its text (textOf()) in that room.
    const auto height = [&](const QTextBlockFormat& f, const auto& textOf, double length, bool known) {
        const double advance = qMax(line, f.lineHeight(line, scaling));
        const bool wraps = Wraps(w, f);
        const double room = wraps && known ? RootRoom(doc, w.page, f, metrics) : 0;
        double lines = length;
        // Fixed columns break a line at most that many characters on.
        if (wraps && w.columns > 0) lines = qMin(lines, std::ceil(lines / double(w.columns)) * 2 + 1);
        if (!wraps || room > 0) {
            const QString text = textOf();
            const double breaks = double(std::count_if(text.begin(), text.end(), BreaksLine));
            // Of two lines one after the other, the second's first
            // character did not fit after the first's.
            lines = wraps ? qMin(lines, std::ceil(2 * Advance(metrics, text) / room) + 1 + breaks) : 1 + breaks;
        }
        return lines * advance;
    };
    // An added text is a block in the default font: its paragraphs end lines
    // as line separators do.
    QString text = added ? *added : QString();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const bool addedPlain = !text.contains(QLatin1Char('\t')) && !text.contains(QChar::ObjectReplacementCharacter);
    for (const bool refined : {false, true}) {
        double sum = more * line;
        for (QTextBlock block = doc.begin(); block.isValid() && sum <= bound; block = block.next())
            sum += height(block.blockFormat(), [&] { return block.text(); }, double(block.length()),
                          refined && roomKnown && doc.frameAt(block.position()) == doc.rootFrame() &&
                              InDefaultFont(block));
        if (added && sum <= bound)
            sum += height(QTextBlockFormat(), [&] { return text; }, double(text.size() + 1),
                          refined && roomKnown && addedPlain);
        if (sum <= bound) return;
    }
    Require(false);
}

}  // namespace

void DefaultFont(const QTextDocument& doc, const QFont& font)
{
    DocumentLines(doc, font, WrappingOf(doc));
}

void TableLines(const QTextCursor& cursor, qint64 cells)
{
    if (cursor.isNull() || !cursor.document()->docHandle()->isInEditBlock()) return;
    const QTextDocument& doc = *cursor.document();
    DocumentLines(doc, doc.defaultFont(), WrappingOf(doc), nullptr, double(qMax<qint64>(cells, 0)));
}

void TableLines(const QTextTable& table, qint64 cells)
{
    // Only the root frame has no parent once in the tree.
    if (table.parentFrame()) return;
    const QTextDocument& doc = *table.document();
    DocumentLines(doc, doc.defaultFont(), WrappingOf(doc), nullptr, double(qMax<qint64>(cells, 0)));
}

void TableLines(const QTextDocument* doc, const QTextDocument& brought)
{
    if (!doc || !doc->docHandle()->isInEditBlock()) return;
    qint64 cells = 0;
    std::vector<const QTextFrame*> frames{brought.rootFrame()};
    while (!frames.empty()) {
        const QTextFrame* frame = frames.back();
        frames.pop_back();
        if (const auto* table = qobject_cast<const QTextTable*>(frame))
            cells += qint64(table->rows()) * table->columns();
        for (const QTextFrame* child : frame->childFrames()) frames.push_back(child);
    }
    if (cells > 0) DocumentLines(*doc, doc->defaultFont(), WrappingOf(*doc), nullptr, double(cells));
}

void EditWrap(const QTextEdit& edit, qint64 lineWrap, qint64 width, qint64 wordWrap, const QTextDocument* given)
{
    const QTextDocument* doc = given ? given : edit.document();
    if (!doc || lineWrap == QTextEdit::NoWrap || wordWrap == QTextOption::NoWrap) return;
    Wrapping w{double(edit.viewport()->width()), 0, QTextOption::WrapMode(wordWrap)};
    if (lineWrap == QTextEdit::FixedPixelWidth) w.page = double(width);
    else if (lineWrap == QTextEdit::FixedColumnWidth) w.columns = qMax<qint64>(1, width);
    DocumentLines(*doc, doc->defaultFont(), w);
}

void TextLines(const QTextDocument* doc, const QString& text)
{
    if (doc) DocumentLines(*doc, doc->defaultFont(), WrappingOf(*doc), &text);
}

void PageWidth(const QTextDocument& doc, double width)
{
    Wrapping w = WrappingOf(doc);
    w.page = width;
    DocumentLines(doc, doc.defaultFont(), w);
}

void ReleaseDevice(const QWidget* w)
{
    if (!w) return;
    std::vector<QTextDocument*> docs = KnownDocumentsHere();
    for (QWidget* shown : QApplication::allWidgets()) {
        if (auto* edit = qobject_cast<QTextEdit*>(shown)) docs.push_back(edit->document());
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(shown)) docs.push_back(plain->document());
    }
    for (QTextDocument* doc : docs) {
        QAbstractTextDocumentLayout* layout = doc ? doc->documentLayout() : nullptr;
        if (layout && layout->paintDevice() == w) layout->setPaintDevice(nullptr);
    }
}

const QTextCharFormat& CellSpans(const QTextCursor& cursor, const QTextCharFormat& format)
{
    const bool rows = format.hasProperty(QTextFormat::TableCellRowSpan);
    const bool columns = format.hasProperty(QTextFormat::TableCellColumnSpan);
    if ((!rows && !columns) || cursor.isNull()) return format;
    const QTextDocument* doc = cursor.document();
    // A cell's first character stands before its first block: from the one
    // before the first block written to the selection's end.
    const int from = doc->findBlock(cursor.selectionStart()).position() - 1, to = cursor.selectionEnd();
    std::vector<QTextFrame*> frames{doc->rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames()) frames.push_back(child);
        const auto* table = qobject_cast<const QTextTable*>(frame);
        if (!table || table->lastPosition() < from || table->firstPosition() - 1 > to) continue;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c || cell.firstPosition() - 1 < from ||
                    cell.firstPosition() - 1 > to)
                    continue;
                // Only the table's merges and splits change a span: they add or
                // take the covered cells' marks, which a span written here leaves.
                Require((!rows || format.tableCellRowSpan() == cell.rowSpan()) &&
                        (!columns || format.tableCellColumnSpan() == cell.columnSpan()));
            }
        }
    }
    return format;
}

const QTextCursor& FrameAround(const QTextCursor& cursor)
{
    if (cursor.isNull() || !cursor.hasSelection()) return cursor;
    const QTextDocument* doc = cursor.document();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    if (const auto* table = qobject_cast<const QTextTable*>(doc->frameAt(start)))
        Require(table->cellAt(start) == table->cellAt(end));
    return cursor;
}

const QTextCharFormat& ObjectMarks(const QTextCursor& cursor, const QTextCharFormat& format, bool blocks)
{
    if (cursor.isNull() || format.objectType() != QTextFormat::ImageObject) return format;
    // Without a selection a character format is only kept for the next text.
    if (!blocks && !cursor.hasSelection()) return format;
    const QTextDocument* doc = cursor.document();
    int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    if (blocks) from = qMax(doc->findBlock(from).position() - 1, 0);
    // Across cells Qt writes each cell's text, not the marks between them.
    const QTextTable* cells = !blocks && cursor.hasComplexSelection() ? cursor.currentTable() : nullptr;
    const QTextDocumentPrivate* p = doc->docHandle();
    const QTextFormatCollection* formats = p->formatCollection();
    // Each fragment the range reaches, from the one holding its first character.
    for (auto it = p->find(from); !it.atEnd() && it.position() < to; ++it) {
        const int object = formats->charFormat(it.value()->format).objectIndex();
        Require(object == -1 || (cells && object == cells->objectIndex()));
    }
    return format;
}

namespace {

// The cells of table with a span of more than one, each once.
template <class F>
void SpanningCells(const QTextTable& table, F&& f)
{
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() == r && cell.column() == c && (cell.rowSpan() > 1 || cell.columnSpan() > 1)) f(cell);
        }
    }
}

// How many of first .. first + span - 1 lie in pos .. pos + num - 1.
qint64 Crossed(qint64 first, qint64 span, qint64 pos, qint64 num)
{
    return qMax<qint64>(0, qMin(first + span, pos + num) - qMax(first, pos));
}

}  // namespace

int RemovedRows(const QTextTable& table, qint64 pos, qint64 num)
{
    const int rows = table.rows();
    // Qt removes nothing, or the whole table.
    if (num <= 0 || pos < 0 || pos >= rows) return int(qBound<qint64>(INT_MIN, num, INT_MAX));
    num = qMin<qint64>(num, rows - pos);
    if (pos == 0 && num == rows) return int(num);
    SpanningCells(table, [&](const QTextTableCell& cell) {
        if (cell.rowSpan() > 1) Require(Crossed(cell.row(), cell.rowSpan(), pos, num) <= 1);
    });
    return int(num);
}

int RemovedColumns(const QTextTable& table, qint64 pos, qint64 num)
{
    const int columns = table.columns();
    if (num <= 0 || pos < 0 || pos >= columns) return int(qBound<qint64>(INT_MIN, num, INT_MAX));
    num = qMin<qint64>(num, columns - pos);
    if (pos == 0 && num == columns) return int(num);
    SpanningCells(table, [&](const QTextTableCell& cell) {
        const qint64 span = cell.columnSpan(), lost = Crossed(cell.column(), span, pos, num);
        if (span < 2 || lost == 0) return;
        // Qt lowers the span once for each row and column crossed, down to one.
        Require(lost < span && qMin<qint64>(lost * cell.rowSpan(), span - 1) == lost);
    });
    return int(num);
}

void MergedCells(const QTextTable& table, qint64 row, qint64 column, qint64 numRows, qint64 numCols)
{
    const QTextDocumentPrivate* p = table.document()->docHandle();
    if (!p->isInEditBlock() || row < 0 || column < 0 || row >= table.rows() || column >= table.columns()) return;
    const QTextTableCell cell = table.cellAt(int(row), int(column));
    if (!cell.isValid() || cell.row() != row || cell.column() != column) return;
    numRows = qMin<qint64>(numRows, table.rows() - row);
    numCols = qMin<qint64>(numCols, table.columns() - column);
    if (numRows < cell.rowSpan() || numCols < cell.columnSpan()) return;
    // Qt merges nothing where a cell spans the edge of the merged cells.
    const auto at = [&](qint64 r, qint64 c) { return table.cellAt(int(r), int(c)); };
    for (qint64 r = row; r < row + numRows; ++r)
        if (at(r, column) == at(r, column - 1) || at(r, column + numCols) == at(r, column + numCols - 1)) return;
    for (qint64 c = column; c < column + numCols; ++c)
        if (at(row, c) == at(row - 1, c) || at(row + numRows, c) == at(row + numRows - 1, c)) return;
    for (qint64 r = row; r < row + numRows; ++r) {
        for (qint64 c = column; c < column + numCols; ++c) {
            const QTextTableCell moved = at(r, c);
            if (moved == cell || moved.row() != r || moved.column() != c) continue;
            for (auto it = p->find(moved.firstPosition()); !it.atEnd() && it.position() < moved.lastPosition(); ++it)
                Require(!qobject_cast<QTextFrame*>(p->objectForFormat(it.value()->format)));
        }
    }
}

void MergedCells(const QTextTable& table, const QTextCursor& cursor)
{
    if (cursor.isNull() || !cursor.hasComplexSelection()) return;
    int row = 0, rows = 0, column = 0, columns = 0;
    cursor.selectedTableCells(&row, &rows, &column, &columns);
    MergedCells(table, row, column, rows, columns);
}

QTextBlock& LiveHandle(QTextBlock& block)
{
    const QTextDocumentPrivate* p = block.docHandle();
    if (!p) return block;
    LiveDocument(p);
    Require(block.fragmentIndex() == 0 || InTree(p->blockMap(), quint32(block.fragmentIndex())));
    return block;
}

QTextFragment& LiveHandle(QTextFragment& fragment)
{
    const FragmentFields f = FieldsOf(fragment);
    if (!f.p) return fragment;
    LiveDocument(f.p);
    const QTextDocumentPrivate::FragmentMap& map = f.p->fragmentMap();
    // Qt walks from the fragment's node to the one after it.
    Require(f.n == 0 || (InTree(map, quint32(f.n)) &&
                         (f.ne == 0 || (InTree(map, quint32(f.ne)) && map.position(f.ne) > map.position(f.n)))));
    return fragment;
}

}  // namespace kvqt::members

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
            Require(a0 >= 1 && a1 >= 1);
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
            Require(a0.isTableFormat());
            LayoutLengths(a0);
            FrameHeights(s, a0);
            return s.kvT_QTextTable::setFormat(a0);
        },
        Ref<QTextTableFormat>(p0));
}
KV_MEMBER(wrp_QTextCursor, QTextCursor_insertTable, int p0, int p1, IDispatch* p2, IDispatch** r)
{
    return Call<kvT_QTextCursor>(
        this, Object(r, u"QTextTable"),
        [](kvT_QTextCursor& s, int a0, int a1, QTextTableFormat& a2) {
            Require(a2.isTableFormat());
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
        Require(s.isNull() || s.document()->docHandle()->isInEditBlock());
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
