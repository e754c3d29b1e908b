// The rich-text guards: what a format, a table, a frame or a text brought into a
// document may hold so that Qt's text layout ends and stays within its fixed
// point (RichTextGuards.h).
#include "RichTextGuards.h"

#include "BudgetGuards.h"
#include "GeometryGuards.h"
#include "GrowthParts.h"
#include "Items.h"
#include "LastingTables.h"
#include "ObjectThreads.h"
#include "PrivateMembers.h"
#include "TextDocuments.h"

#include <optional>

#include <QtGui/QTextFrame>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtCore/QMimeData>
#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImageReader>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPicture>
#include <QtGui/QTextLayout>
#include <QtGui/QTransform>
#include <QtWidgets/QTextBrowser>
#include <QtCore/QUrl>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QSet>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>
#include <functional>
#include <QtCore/QMetaMethod>
#include <QtGui/QAbstractTextDocumentLayout>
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
#include <vector>

namespace kvqt::members {

using parts::BreaksLine;

int KnownObject(const QTextDocument& doc, int index)
{
    Require(index == -1 || (index >= 0 && index < doc.docHandle()->formatCollection()->objFormats.size()), "the object index is none the document's formats hold");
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
    AtMost(TextSize(format.stringProperty(QTextFormat::ImageName)), kImageName, "the image name", "characters");
    if (format.hasProperty(QTextFormat::TextOutline)) Require(qIsFinite(DashLength(format.penProperty(QTextFormat::TextOutline))), "the text outline's dash pattern is not finite");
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
    Require(height == kUnbounded || height >= 0, "a frame would be laid out at a negative height");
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

void LinkedFloat(const QTextFrame& frame, const QTextFrameFormat& format)
{
    Require(format.position() == QTextFrameFormat::InFlow || frame.parentFrame() || &frame == frame.document()->rootFrame(),
            "a frame not yet in the document's tree of frames made floating inside an edit block");
}

namespace {

// How a document's lines are laid out: its page width (below 0: none), the
// characters a line holds at most (a text edit's fixed columns; 0: any) and
// its wrap mode.
// The word wrap mode as given (a script's may be none of Qt's): an integer,
// compared with Qt's modes, never held as one.
struct Wrapping {
    double page;
    qint64 columns;
    qint64 mode;
};

// Qt lays out nothing of a document whose page is null: a text edit's until
// the edit is first resized (as it is shown), when Qt lays it out at the
// viewport's width. For such an edit, that width: its viewport's now (the
// resize Qt sends on showing it carries it), within the widest the edit and
// the widgets holding it may be, and the width of each of them given one.
double PageWidthOf(const QTextDocument& doc)
{
    const QSizeF page = doc.pageSize();
    if (!page.isNull()) return page.width();
    // The layout Qt made, if any: asking the document for one lays the whole of it out.
    const QAbstractTextDocumentLayout* layout = doc.docHandle()->layout();
    const auto* viewport = layout ? dynamic_cast<const QWidget*>(layout->paintDevice()) : nullptr;
    const auto* edit = viewport ? qobject_cast<const QTextEdit*>(viewport->parentWidget()) : nullptr;
    if (!edit || edit->viewport() != viewport || edit->document() != &doc) return page.width();
    int width = viewport->width();
    for (const QWidget* w = viewport; w; w = w->parentWidget()) {
        width = qMin(width, w->maximumWidth());
        // A widget given its size (shown, resized, or laid out) holds the
        // widgets its layout places within it.
        if (w->isVisible() || w->testAttribute(Qt::WA_Resized)) width = qMin(width, w->width());
        if (w->isWindow()) break;
    }
    return qMax(0, width);
}

Wrapping WrappingOf(const QTextDocument& doc)
{
    return {PageWidthOf(doc), 0, doc.defaultTextOption().wrapMode()};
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

// Qt breaks a run of characters without a line-break opportunity, where it
// wraps at word boundaries or anywhere, by measuring the rest of the run for
// each line it makes of it: the run's square over the characters a line
// holds (perLine; at least one).
double RunWork(const QString& text, double perLine)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    double work = 0;
    for (qint64 from = 0, at = breaks.toNextBoundary(); at >= 0; from = at, at = breaks.toNextBoundary())
        work += double(at - from) * double(at - from) / perLine;
    return work;
}

// Bounds above Advance and RunWork read from the characters alone: each as
// wide as the font's widest glyph (and a glyph more for each piece Advance
// sums), and the runs no longer than the stretches between line ends.
double GlyphAdvance(const QFontMetricsF& metrics, const QString& text)
{
    const double piece = qBound(1.0, double(1 << 24) / qMax(1.0, metrics.maxWidth()), double(1 << 16));
    return (double(text.size()) + std::ceil(double(text.size()) / piece)) * metrics.maxWidth();
}

double LineWork(const QString& text, double perLine)
{
    double work = 0, run = 0;
    for (const QChar c : text) {
        ++run;
        if (BreaksLine(c)) work += run * run / perLine, run = 0;
    }
    return work + run * run / perLine;
}

// A height and a line breaking's work summed over blocks; with the position
// of the block after them when a tally keeps them (else -1).
struct Sums {
    double sum = 0, work = 0;
    int end = -1;
};

// What a block's sums depend on beside the block itself.
struct Reckoning {
    QFont font;
    const QPaintDevice* device;
    int dpi;
    Wrapping w;
    bool roomKnown;
    QTextFrameFormat root;
    QTextOption::Flags flags;
    qreal indent;
    bool operator==(const Reckoning& o) const
    {
        return font == o.font && device == o.device && dpi == o.dpi && w.page == o.w.page &&
               w.columns == o.w.columns && w.mode == o.w.mode && roomKnown == o.roomKnown && root == o.root &&
               flags == o.flags && indent == o.indent;
    }
};

// A document's blocks summed in each pass up to the last one met (which may
// yet grow), under one reckoning; a change before them drops the pass.
struct LinesTally {
    QPointer<const QTextDocument> doc;  // a new document at a dead one's address is not its
    Reckoning how;
    Sums passes[2];
    int told = 0;  // the document's revision when Qt last finished telling a change
    std::vector<QMetaObject::Connection> watches;
};

// The tallies by document, on the application's thread; their watches end
// with the plug-in.
struct Tallies {
    QHash<const QTextDocument*, LinesTally> docs;
    ~Tallies()
    {
        for (const LinesTally& t : docs)
            for (const QMetaObject::Connection& c : t.watches) QObject::disconnect(c);
    }
};
Tallies& TheTallies() { return LastingTable<Tallies>(); }

// doc's tally under how (anew if it was another's), when Qt has told all its
// changes: on the application's thread, with a layout (Qt tells none before),
// outside an edit block and a change being told.
//
// Qt tells no one of an edit made while it tells a change (in an
// application's own handler of contentsChange) or with the document's
// signals blocked, but every edit moves the document's revision on (a
// highlighter's formats do not; they live in the block layouts, which the
// walk does not read). An edit Qt tells is one revision, ended by
// contentsChanged: more revisions there drop the tally, and a revision not
// yet told leaves it unused.
LinesTally* TallyOf(const QTextDocument& doc, const Reckoning& how)
{
    const QTextDocumentPrivate* p = doc.docHandle();
    if (!p->layout() || p->isInEditBlock() || p->inContentsChange || !OnApplicationThreadNow() ||
        doc.thread() != QThread::currentThread())
        return nullptr;
    LinesTally& t = TheTallies().docs[&doc];
    if (t.doc != &doc) {
        for (const QMetaObject::Connection& c : t.watches) QObject::disconnect(c);
        t = LinesTally{&doc, how, {}, doc.revision(), {}};
        auto* d = const_cast<QTextDocument*>(&doc);
        const auto tallyOf = [d]() -> LinesTally* {
            if (!OnApplicationThreadNow()) return nullptr;
            auto it = TheTallies().docs.find(d);
            return it != TheTallies().docs.end() ? &*it : nullptr;
        };
        t.watches = {
            QObject::connect(d, &QTextDocument::contentsChange,
                             [tallyOf](int from, int, int) {
                                 if (LinesTally* t = tallyOf())
                                     for (Sums& p : t->passes)
                                         if (from < p.end) p = Sums{};
                             }),
            QObject::connect(d, &QTextDocument::contentsChanged,
                             [d, tallyOf] {
                                 LinesTally* t = tallyOf();
                                 if (!t) return;
                                 if (unsigned(d->revision()) - unsigned(t->told) > 1u)
                                     t->passes[0] = t->passes[1] = Sums{};
                                 t->told = d->revision();
                             }),
            QObject::connect(d, &QObject::destroyed, [d] {
                if (OnApplicationThreadNow()) TheTallies().docs.remove(d);
            })};
    }
    if (doc.revision() != t.told) return nullptr;
    if (!(t.how == how)) t.how = how, t.passes[0] = t.passes[1] = Sums{};
    return &t;
}

// The lines doc's text, and a text added to it, may take laid out in font
// as w has it, each at its block's line height, and `more` lines of the
// font's height: within three quarters of kLayoutReach (DefaultFont).
void DocumentLinesAt(const QTextDocument& doc, const QFont& font, const Wrapping& w, const QString* added,
                     double more, bool replaced)
{
    QPaintDevice* device = doc.docHandle()->layout() ? doc.docHandle()->layout()->paintDevice() : nullptr;
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const double scaling = device ? qMax(1.0, device->logicalDpiY() / 96.0) : 1.0;
    const double line = std::ceil(metrics.ascent() + metrics.descent() + qMax(0.0, metrics.leading()));
    const double bound = kLayoutReach * 3 / 4;
    // Widths are known only in a root frame laid out at the resolution Qt
    // takes lengths in (it scales them to another), beside no float.
    bool roomKnown = !device || device->logicalDpiY() == qt_defaultDpiY();
    for (const QTextFrame* child : doc.rootFrame()->childFrames())
        roomKnown = roomKnown && (replaced || child->frameFormat().position() == QTextFrameFormat::InFlow);
    // The height of a block of format f and length characters; where its
    // room is known, by the advance of its text (textOf()) in that room.
    // cheap: the advance bounded from the characters (GlyphAdvance), not measured.
    const auto height = [&](const QTextBlockFormat& f, const auto& textOf, double length, bool known, bool cheap) {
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
            const double advance = cheap ? GlyphAdvance(metrics, text) : Advance(metrics, text);
            lines = wraps ? qMin(lines, std::ceil(2 * advance / room) + 1 + breaks) : 1 + breaks;
        }
        return lines * advance;
    };
    // An added text is a block in the default font: its paragraphs end lines
    // as line separators do.
    QString text = added ? *added : QString();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const bool addedPlain = !text.contains(QLatin1Char('\t')) && !text.contains(QChar::ObjectReplacementCharacter);
    // The work of a block's runs without a break where Qt wraps them at word
    // boundaries or anywhere (RunWork): first each block as one run broken a
    // character a line, then its runs at the characters its room holds.
    const auto runs = [&](const QTextBlockFormat& f, const auto& textOf, double length, bool refined, bool known,
                          bool cheap) {
        if (!Wraps(w, f) || w.mode != QTextOption::WrapAtWordBoundaryOrAnywhere) return 0.0;
        if (!refined) return length * length;
        const double room = known && w.columns <= 0 ? RootRoom(doc, w.page, f, metrics) : 0;
        // A line holds at least half the room over the font's widest glyph
        // (a fallback font's glyphs may be wider).
        const double perLine = qMax(1.0, std::floor(room / qMax(1.0, metrics.maxWidth()) / 2));
        return cheap ? LineWork(textOf(), perLine) : RunWork(textOf(), perLine);
    };
    // A block's height and work, then the added text's, in the pass refined or
    // not (cheap: refined by bounds from the characters, measuring nothing).
    const auto ofBlock = [&](const QTextBlock& block, bool refined, Sums& s, bool cheap = false) {
        const bool known = refined && roomKnown && doc.frameAt(block.position()) == doc.rootFrame() &&
                           InDefaultFont(block);
        s.sum += height(block.blockFormat(), [&] { return block.text(); }, double(block.length()), known, cheap);
        s.work += runs(block.blockFormat(), [&] { return block.text(); }, double(block.length()), refined, known, cheap);
    };
    const auto ofAdded = [&](bool refined, Sums& s, bool cheap = false) {
        const bool known = refined && roomKnown && addedPlain;
        s.sum += height(QTextBlockFormat(), [&] { return text; }, double(text.size() + 1), known, cheap);
        s.work += runs(QTextBlockFormat(), [&] { return text; }, double(text.size()), refined, known, cheap);
    };
    const auto fits = [&](const Sums& s) { return s.sum <= bound && s.work <= double(kLayoutWork); };
    // A document the tally follows costs the blocks met since its last call;
    // the sums are the walk's own, in its order, so a pass fits alike.
    LinesTally* tally = replaced || more != 0
                            ? nullptr
                            : TallyOf(doc, {font, device, device ? device->logicalDpiY() : 0, w, roomKnown,
                                            doc.rootFrame()->frameFormat(), doc.defaultTextOption().flags(),
                                            doc.indentWidth()});
    for (const bool refined : {false, true}) {
        if (!tally) break;
        Sums& settled = tally->passes[refined];
        QTextBlock block = settled.end < 0 ? QTextBlock() : doc.findBlock(settled.end);
        if (!block.isValid() || block.position() != settled.end) settled = Sums{}, block = doc.begin();
        Sums s = settled;
        for (; block.isValid(); block = block.next()) {
            ofBlock(block, refined, s);
            // The last block may yet grow: its sums stay out of the tally.
            if (block.next().isValid()) settled = s, settled.end = block.next().position();
        }
        if (added) ofAdded(refined, s);
        if (fits(s)) return;
    }
    // Rough, then refined by bounds from the characters, then measured: each
    // pass's sums at least the next's, so the first that fits decides.
    Sums s;
    for (const int pass : {0, 1, 2}) {
        const bool refined = pass > 0, cheap = pass == 1;
        s = Sums{more * line};
        for (QTextBlock block = replaced ? QTextBlock() : doc.begin(); block.isValid() && fits(s); block = block.next())
            ofBlock(block, refined, s, cheap);
        if (added && fits(s)) ofAdded(refined, s, cheap);
        if (fits(s)) return;
    }
    const double sum = s.sum, work = s.work;
    if (sum > bound) RefuseFigure(sum, bound, "the document's height laid out", "pixels");
    RefuseFigure(work, double(kLayoutWork), "the line breaking's work", "steps");
}

// The wrapping an edit lays its document out at whenever it lays it out anew
// (resized, its scroll bars shown or hidden), whatever page the document was
// given: its line wrap mode and width (a mode Qt does not know: the
// viewport's width, as Qt takes it); none where it does not wrap.
std::optional<Wrapping> EditWrapping(const QTextEdit& edit, qint64 lineWrap, qint64 width, qint64 wordWrap)
{
    if (lineWrap == QTextEdit::NoWrap || wordWrap == QTextOption::NoWrap) return std::nullopt;
    Wrapping w{double(edit.viewport()->width()), 0, wordWrap};
    if (lineWrap == QTextEdit::FixedPixelWidth) w.page = double(width);
    else if (lineWrap == QTextEdit::FixedColumnWidth) w.columns = qMax<qint64>(1, width);
    return w;
}

// The edits showing doc: an edit's own document lays out on its viewport;
// one given to it (setDocument) on no device, found among the widgets. Only
// on the application's thread, where edits live and the widgets may be read.
QVarLengthArray<const QTextEdit*, 2> EditsShowing(const QTextDocument& doc)
{
    if (!OnApplicationThreadNow() || doc.thread() != QThread::currentThread()) return {};
    const QAbstractTextDocumentLayout* layout = doc.docHandle()->layout();
    const auto* viewport = layout ? dynamic_cast<const QWidget*>(layout->paintDevice()) : nullptr;
    const auto* edit = viewport ? qobject_cast<const QTextEdit*>(viewport->parentWidget()) : nullptr;
    if (edit && edit->viewport() == viewport && edit->document() == &doc) return {edit};
    QVarLengthArray<const QTextEdit*, 2> edits;
    if (layout && layout->paintDevice()) return edits;
    for (const QWidget* w : QApplication::allWidgets())
        if (const auto* e = qobject_cast<const QTextEdit*>(w); e && e->document() == &doc) edits.append(e);
    return edits;
}

// DocumentLinesAt, and again at the wrapping of each edit showing doc where
// it differs from w: the edit lays the document out at its own as soon as
// its scroll bars come or go.
void DocumentLines(const QTextDocument& doc, const QFont& font, const Wrapping& w, const QString* added = nullptr,
                   double more = 0, bool replaced = false)
{
    DocumentLinesAt(doc, font, w, added, more, replaced);
    for (const QTextEdit* edit : EditsShowing(doc)) {
        // The document's wrap mode (the one reckoned) is the edit's word wrap.
        const std::optional<Wrapping> own = EditWrapping(*edit, edit->lineWrapMode(), edit->lineWrapColumnOrWidth(), w.mode);
        if (own && (own->page != w.page || own->columns != w.columns || own->mode != w.mode))
            DocumentLinesAt(doc, font, *own, added, more, replaced);
    }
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
    if (!doc) return;
    if (const std::optional<Wrapping> w = EditWrapping(edit, lineWrap, width, wordWrap)) DocumentLines(*doc, doc->defaultFont(), *w);
}

void TextLines(const QTextDocument* doc, const QString& text)
{
    if (doc) DocumentLines(*doc, doc->defaultFont(), WrappingOf(*doc), &text);
}

void TextAnew(const QTextDocument* doc, const QString& text)
{
    if (doc) DocumentLines(*doc, doc->defaultFont(), WrappingOf(*doc), &text, 0, true);
}

void OptionLines(const QTextDocument& doc, const QTextOption& option)
{
    Wrapping w = WrappingOf(doc);
    w.mode = option.wrapMode();
    DocumentLines(doc, doc.defaultFont(), w);
}

void PageWidth(const QTextDocument& doc, double width)
{
    Wrapping w = WrappingOf(doc);
    w.page = width;
    DocumentLines(doc, doc.defaultFont(), w);
}

void AdjustedWidths(const QTextDocument& doc)
{
    PageWidth(doc, QFontMetricsF(doc.defaultFont()).horizontalAdvance(QLatin1Char('x')) * 80);
}

void NarrowedEdits(const QWidget& s, qint64 w)
{
    const qint64 by = qint64(s.width()) - w;
    if (by <= 0) return;
    std::vector<const QTextEdit*> edits;
    if (const auto* edit = qobject_cast<const QTextEdit*>(&s)) edits.push_back(edit);
    for (const QTextEdit* edit : s.findChildren<const QTextEdit*>()) edits.push_back(edit);
    for (const QTextEdit* edit : edits) {
        const QTextDocument* doc = edit->document();
        if (!doc || edit->lineWrapMode() != QTextEdit::WidgetWidth) continue;
        Wrapping narrowed = WrappingOf(*doc);
        narrowed.page = double(qMax<qint64>(0, edit->viewport()->width() - by));
        DocumentLines(*doc, doc->defaultFont(), narrowed);
    }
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
        QAbstractTextDocumentLayout* layout = doc ? doc->docHandle()->layout() : nullptr;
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
                        (!columns || format.tableCellColumnSpan() == cell.columnSpan()), "the format would change a cell's span, which only merges and splits may");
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
        Require(table->cellAt(start) == table->cellAt(end), "the selection spans cells of a table");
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
        Require(object == -1 || (cells && object == cells->objectIndex()), "the range reaches into a frame or table of its own");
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
        if (cell.rowSpan() > 1) Require(Crossed(cell.row(), cell.rowSpan(), pos, num) <= 1, "the rows removed cross a spanning cell more than once");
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
        Require(lost < span && qMin<qint64>(lost * cell.rowSpan(), span - 1) == lost, "the columns removed cross a spanning cell where Qt lowers its span too far");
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
                Require(!qobject_cast<QTextFrame*>(p->objectForFormat(it.value()->format)), "a cell merged away holds a frame");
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

namespace {

// The largest stretch of a transform's linear part: its largest singular value.
double Stretch(const QTransform& t)
{
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt((sum + std::sqrt(qMax(0.0, sum * sum - 4 * det * det))) / 2);
}

// The largest glyph area Qt draws from its cache: its cached glyph size
// (64 pixels unless the environment sets another), squared.
double CachedGlyphArea()
{
    static const double side = [] {
        const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return double(set ? set : 64);
    }();
    return side * side;
}

// Whether Qt's glyph cache makes glyphs of a font's pixel size under t, the
// transform Qt draws by (NaN compares false: refused as well).
bool GlyphFits(int pixelSize, const QTransform& t)
{
    const double size = qMax(1, pixelSize);
    if (!(size * Stretch(t) <= double(kGlyphSide))) return false;
    // A glyph Qt draws as a path is no image: no row to overflow.
    if (size * size * qAbs(t.determinant()) > CachedGlyphArea()) return true;
    // The em's width across a device row: its width and height as t lays them along x.
    return size * (qAbs(t.m11()) + qAbs(t.m21())) <= double(kGlyphRow);
}

// An engine that draws nothing and checks what is given to it as the
// painter's own members would: each text in the item's own font (a picture's
// text keeps the font it was recorded in) under its painter's transform, and
// each shape stroked with the pen and transform its painter has then.
class ReplayEngine : public QPaintEngine
{
public:
    ReplayEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawRects(const QRect* r, int n) override { Strokes(r, n); }
    void drawRects(const QRectF* r, int n) override { Strokes(r, n); }
    void drawLines(const QLine* l, int n) override { Strokes(l, n); }
    void drawLines(const QLineF* l, int n) override { Strokes(l, n); }
    void drawEllipse(const QRectF& r) override { Strokes(&r, 1); }
    void drawEllipse(const QRect& r) override { Strokes(&r, 1); }
    void drawPath(const QPainterPath& path) override { Measure([&] { Stroked(*painter(), path); }); }
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode) override { Strokes(points, n); }
    void drawPolygon(const QPoint* points, int n, PolygonDrawMode) override { Strokes(points, n); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        if (!refused) refused = !GlyphFits(QFontInfo(item.font()).pixelSize(), painter()->deviceTransform());
    }
    Type type() const override { return QPaintEngine::User; }

    bool refused = false;

private:
    // Qt calls the engine from inside its own painting: the refusal is kept
    // and thrown once the replay has ended.
    template <class F>
    void Measure(F&& measure)
    {
        if (refused) return;
        try {
            measure();
        } catch (const Refusal&) {
            refused = true;
        }
    }
    template <class T>
    void Strokes(const T* items, int n)
    {
        Measure([&] { Stroked(*painter(), items, n); });
    }
};

// A device of another's metrics (its size and resolution, which fonts are
// resolved at) painted by a ReplayEngine.
class ReplayDevice : public QPaintDevice
{
public:
    explicit ReplayDevice(const QPaintDevice& like) : m_like(like) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable ReplayEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override { return qt_paint_device_metric(&m_like, m); }

private:
    const QPaintDevice& m_like;
};

}  // namespace

const QPainter& Lettering(const QPainter& p)
{
    if (!p.isActive()) return p;
    Require(GlyphFits(p.fontInfo().pixelSize(), p.deviceTransform()), "the font's glyphs, as the transform draws them, pass the size Qt's cache holds");
    return p;
}

const QPainter& Lettering(const QPainter& p, const QPicture& picture)
{
    if (picture.isNull()) return p;
    return LetteredBy(p, [&](QPainter& replay) { replay.drawPicture(QPointF(0, 0), picture); });
}

const QPainter& LetteredBy(const QPainter& p, const std::function<void(QPainter&)>& draw)
{
    if (!p.isActive() || !p.device()) return p;
    ReplayDevice device(*p.device());
    QPainter replay(&device);
    Require(replay.isActive(), "the device cannot be painted on");
    replay.setFont(p.font());
    replay.setPen(p.pen());
    replay.setWindow(p.window());
    replay.setViewport(p.viewport());
    replay.setViewTransformEnabled(p.viewTransformEnabled());
    replay.setWorldTransform(p.worldTransform());
    replay.setWorldMatrixEnabled(p.worldMatrixEnabled());
    draw(replay);
    replay.end();
    Require(!device.engine.refused, "the drawing reaches what Qt cannot draw");
    return p;
}

const QString& LaidOutText(const QString& text)
{
    AtMost(text.size(), kPaintedText, "the text laid out at once", "characters");
    constexpr qint64 kStackedMarks = 4096, kMarksPerElement = 256;
    // In 256ths of an element, so that the sum stays exact.
    qint64 work = 0, marks = 0;
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Category k = QChar::category(c);
        const bool mark = k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
        marks = mark ? marks + 1 : 0;
        work += kMarksPerElement + (mark ? qMin(marks - 1, kStackedMarks) : 0);
    }
    AtMost(double(work) / kMarksPerElement, double(kPaintedText),
           "the text laid out at once, a combining mark weighed by the marks before it on its character,", "elements");
    return text;
}

void JustifiedLines(const QPainter& p, qreal w, int flags, const QString& text)
{
    const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    // Unwrapped and not forced, each line ends its paragraph: none is justified.
    if (!(flags & Qt::AlignJustify) || !(wraps || (flags & Qt::TextJustificationForced))) return;
    if (text.size() <= kJustifiedLine) return;
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, p.font(), p.device());
    QTextOption option;
    option.setWrapMode(!wraps ? QTextOption::ManualWrap : (flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(qreal(0), w));
        if (line.textLength() > kJustifiedLine) {
            layout.endLayout();
            RefuseFigure(line.textLength(), kJustifiedLine, "the justified line's characters", nullptr);
        }
    }
    layout.endLayout();
}

void JustifiedLines(const QPainter& p, qreal w, const QTextOption& option, const QString& text)
{
    // Qt draws with the option's alignment, wrapping unless it wraps nowhere.
    JustifiedLines(p, w, int(option.alignment()) | (option.wrapMode() != QTextOption::NoWrap ? int(Qt::TextWordWrap) : 0), text);
}

const QString& Breakable(const QString& text)
{
    AtMost(RunWork(text, 1), double(kLayoutWork), "the line breaking's work", "steps");
    return text;
}

const QTextCursor& WholeFrames(const QTextCursor& s)
{
    if (s.isNull() || !s.hasSelection()) return s;
    QTextCursor made(s);
    made.setPosition(s.anchor());
    made.setPosition(s.position(), QTextCursor::KeepAnchor);
    Require(made.selectionStart() == s.selectionStart() && made.selectionEnd() == s.selectionEnd(), "the selection cuts through a frame or table");
    // Inside an edit block a frame or table inserted in it is not yet in the
    // document's tree of frames, so the selection Qt makes may cut it: a mark
    // of a frame or cell waits for the block's end. A selection of cells is of
    // a table Qt knows, and clears their contents only.
    const QTextDocument* doc = s.document();
    if (doc->docHandle()->isInEditBlock() && !s.hasComplexSelection()) {
        for (int at = s.selectionStart(); at < s.selectionEnd(); ++at) {
            const ushort c = doc->characterAt(at).unicode();
            Require(c != 0xFDD0 && c != 0xFDD1, "inside an edit block the selection holds a frame's or cell's mark");
        }
    }
    return s;
}

QTextCursor& Inserting(QTextCursor& cursor)
{
    WholeFrames(cursor);
    if (cursor.hasSelection() || (!cursor.isNull() && cursor.document()->maximumBlockCount() > 0))
        MeetLayouts(cursor.document());
    return cursor;
}

const QTextDocument* OutsideEditBlock(const QTextDocument* doc)
{
    Require(!doc || !doc->docHandle()->isInEditBlock(), "the document is inside an edit block");
    return doc;
}

namespace {

// The names of the files Qt's text browser may read for url: the file of
// each URL it may resolve url to, and under each of its search paths.
QStringList SourceNames(const QTextBrowser& s, const QUrl& url)
{
    QList<QUrl> urls{url};
    if (url.isRelative()) {
        const QUrl current = s.source();
        urls << current.resolved(url)
             << QUrl::fromLocalFile(QFileInfo(current.toLocalFile()).absolutePath() + QLatin1Char('/')).resolved(url);
    }
    QStringList names;
    for (const QUrl& u : urls) {
        const QString name = u.scheme() == QLatin1String("qrc") ? QLatin1String(":/") + u.path()
                             : u.scheme().isEmpty()             ? u.path()
                                                                : u.toLocalFile();
        if (name.isEmpty()) continue;
        names << name;
        if (QFileInfo(name).isAbsolute()) continue;
        for (QString path : s.searchPaths()) {
            if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
            names << path + name;
        }
    }
    return names;
}

}  // namespace

const QUrl& SourceFile(const QTextBrowser& s, const QUrl& url)
{
    for (const QString& name : SourceNames(s, url)) {
        const QFileInfo info(name);
        if (!info.exists() || info.isDir()) continue;
        Require(info.isFile(), "the source is no plain file");
        AtMost(info.size(), kDocumentText, "the source file", "bytes");
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;  // Qt reads nothing either
        // Sizes of files the system makes up as they are read say nothing.
        const QByteArray bytes = file.read(kDocumentText + 1);
        AtMost(bytes.size(), kDocumentText, "the source read", "bytes");
        Breakable(QString::fromUtf8(bytes));
        RichImagesAnew(*s.document(), QString::fromUtf8(bytes));
    }
    return url;
}

namespace {

// A document's resources, given and read, are private to Qt.
KV_PRIVATE_MEMBER(GivenResources, QTextDocumentPrivate::resources);
KV_PRIVATE_MEMBER(ReadResources, QTextDocumentPrivate::cachedResources);

// A document that records the resources a parse asks for and reads none: Qt
// reads a background image while it parses the text that names it.
class ResourceRecorder : public QTextDocument {
public:
    QList<QUrl> asked;

protected:
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name;
        return QVariant();
    }
};

// The size an image's encoded bytes declare (invalid: none a reader tells).
QSize DeclaredSize(const QByteArray& bytes)
{
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// A data URL's payload, as Qt decodes it.
QByteArray DataPayload(const QUrl& url)
{
    const QByteArray data = url.toString(QUrl::FullyEncoded).toLatin1().mid(5);
    const int comma = data.indexOf(',');
    if (comma < 0) return QByteArray();
    const QByteArray payload = QByteArray::fromPercentEncoding(data.mid(comma + 1));
    return data.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// An image a document names: its size, and whether Qt reads it anew (not
// one the document holds decoded already).
struct NamedSource {
    QSize size;
    bool fresh = false;
};

// The image Qt may read for name in doc (null: a document of none): one the
// document holds, a data URL's, or a file's it reads whole (resolved against
// the document's base, as the name is, under a text browser's search paths).
// A file that is no plain one, or larger than the budget, is refused.
NamedSource SourceOf(const QTextDocument* doc, const QString& name)
{
    NamedSource out;
    QString spelled = name;
    if (spelled.startsWith(QLatin1String(":/"))) spelled.prepend(QLatin1String("qrc"));
    const QUrl url(spelled);
    const QUrl resolved = doc ? doc->baseUrl().resolved(url) : url;
    if (doc) {
        const QTextDocumentPrivate* d = doc->docHandle();
        for (const QMap<QUrl, QVariant>* held : {&(d->*Get(GivenResources{})), &(d->*Get(ReadResources{}))}) {
            const QVariant v = held->value(resolved);
            if (v.userType() == QMetaType::QImage) return {v.value<QImage>().size(), false};
            if (v.userType() == QMetaType::QPixmap) return {v.value<QPixmap>().size(), false};
            // Bytes are decoded again at each layout and paint.
            if (v.userType() == QMetaType::QByteArray) return {DeclaredSize(v.toByteArray()), true};
        }
    }
    out.fresh = true;
    if (resolved.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        out.size = DeclaredSize(DataPayload(resolved));
        return out;
    }
    QStringList files{name};
    if (resolved.isLocalFile()) files << resolved.toLocalFile();
    else if (resolved.scheme() == QLatin1String("qrc")) files << QLatin1String(":") + resolved.path();
    else if (resolved.scheme().isEmpty()) files << resolved.path();
    const QObject* control = doc ? doc->parent() : nullptr;
    if (const auto* browser = qobject_cast<const QTextBrowser*>(control ? control->parent() : nullptr))
        files << SourceNames(*browser, url);
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (file.isEmpty() || !info.exists() || info.isDir()) continue;
        Require(info.isFile(), "the image source is no plain file");
        AtMost(info.size(), kMemoryBudget, "the image file", "bytes");
        out.size = out.size.expandedTo(QImageReader(file).size());
    }
    return out;
}

// The height Qt lays an image of format f out at, its source's size `image`
// (a broken image's icon where it has none): a side not given follows the
// image's proportions from the one given. Qt lays one below 0 out at none.
double LaidHeight(const QTextImageFormat& f, QSize image)
{
    if (!image.isValid() || image.isEmpty()) image = QSize(16, 16);
    const bool hasWidth = f.hasProperty(QTextFormat::ImageWidth), hasHeight = f.hasProperty(QTextFormat::ImageHeight);
    const double h = hasHeight ? f.height() : hasWidth ? f.width() * image.height() / image.width() : image.height();
    // Not a number stays, to be refused.
    return h < 0 ? 0 : h;
}

// The heights of the images laid out in laid, each as often as it stands
// there, their names read as doc reads them (null: a document of none).
double ImageHeightsIn(const QTextDocument& laid, const QTextDocument* doc, QHash<QString, NamedSource>& sources)
{
    double sum = 0;
    for (QTextBlock b = laid.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QTextImageFormat image = f.toImageFormat();
            auto known = sources.find(image.name());
            if (known == sources.end()) known = sources.insert(image.name(), SourceOf(doc, image.name()));
            sum += LaidHeight(image, known->size) * it.fragment().length();
        }
    }
    return sum;
}

// The images brought into doc (null: a document of none): those a parse of the
// text names and asked for. Each new one's pixels summed within the budget;
// each image's given sides a LayoutLength, and the heights of all images in
// doc with them within kImageHeights.
void BroughtImages(const QTextDocument* doc, const QTextDocument& parsed, const QList<QUrl>& asked, bool anew = false)
{
    QHash<QString, NamedSource> sources;
    double heights = doc && !anew ? ImageHeightsIn(*doc, doc, sources) : 0;
    QSet<QString> names;
    for (const QUrl& u : asked) names << u.toString();
    for (const QTextFormat& f : parsed.allFormats()) {
        const QString background = f.stringProperty(QTextFormat::BackgroundImageUrl);
        if (!background.isEmpty()) names << background;
        if (f.isImageFormat()) {
            LayoutLengths(f);
            names << f.toImageFormat().name();
        }
    }
    qint64 pixels = 0;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        auto known = sources.find(name);
        if (known == sources.end()) known = sources.insert(name, SourceOf(doc, name));
        if (!known->fresh || !known->size.isValid()) continue;
        Pixels(known->size.width(), known->size.height());
        pixels += qint64(qMax(0, known->size.width())) * qMax(0, known->size.height());
        AtMost(pixels * 4, kMemoryBudget, "the document's images' pixels", "bytes");
    }
    heights += ImageHeightsIn(parsed, doc, sources);
    // Not a number compares false: refused as well.
    AtMost(heights, kImageHeights, "the document's images' heights", "pixels");
}

// Qt makes an image placed by position (every image of a rich text) a frame
// object of its own, linked into the document's tree of frames only when the
// outermost edit block ends; a layout inside the block positions one that
// floats, or whose width comes out as none (a height of 0 will do), from the
// parent frame it lacks. While doc is in an edit block, brought (the text or
// fragment as Qt makes it) holds no such image.
void UnplacedInBlock(const QTextDocument* doc, const QTextDocument& brought)
{
    if (!doc || !doc->docHandle()->isInEditBlock()) return;
    for (QTextBlock b = brought.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            Require(!f.isImageFormat() || !qobject_cast<QTextFrame*>(brought.objectForFormat(f)), "an image the text brings is placed as a frame inside an edit block");
        }
    }
}

// placed: the text is Qt's own, of a fragment whose objects are checked instead.
const QString& MeasuredImages(const QTextDocument* doc, const QString& text, bool maybe, bool anew, bool placed = true)
{
    if (maybe && !Qt::mightBeRichText(text)) return text;
    // Only an image or a background names one (a style sheet's rules too).
    const QString sheet = doc ? doc->defaultStyleSheet() : QString();
    const bool images = text.contains(QLatin1String("img"), Qt::CaseInsensitive) ||
                        text.contains(QLatin1String("background"), Qt::CaseInsensitive) ||
                        sheet.contains(QLatin1String("background"), Qt::CaseInsensitive);
    // Inside an edit block its tables wait outside the tree of frames as well.
    const bool tables = placed && doc && doc->docHandle()->isInEditBlock() &&
                        text.contains(QLatin1String("table"), Qt::CaseInsensitive);
    if (!images && !tables) return text;
    ResourceRecorder parsed;
    if (doc) {
        parsed.setBaseUrl(doc->baseUrl());
        parsed.setDefaultStyleSheet(sheet);
    }
    parsed.setHtml(text);
    if (images) BroughtImages(doc, parsed, parsed.asked, anew);
    if (placed) UnplacedInBlock(doc, parsed);
    if (tables) TableLines(doc, parsed);
    return text;
}

}  // namespace

const QString& RichImages(const QTextDocument* doc, const QString& text, bool maybe)
{
    return MeasuredImages(doc, text, maybe, false);
}

const QString& RichImagesAnew(const QTextDocument& doc, const QString& text, bool maybe)
{
    return MeasuredImages(&doc, text, maybe, true);
}

const QTextDocumentFragment& RichImages(const QTextCursor& cursor, const QTextDocumentFragment& fragment)
{
    if (cursor.isNull()) return fragment;
    // Each image stands as an object's mark in the text.
    const bool images = fragment.toPlainText().contains(QChar::ObjectReplacementCharacter);
    // Its html would make every image one placed by position: the fragment's own objects.
    if (images) MeasuredImages(cursor.document(), fragment.toHtml(), false, false, false);
    if (cursor.document()->docHandle()->isInEditBlock()) {
        QTextDocument copied;
        QTextCursor(&copied).insertFragment(fragment);
        if (images) UnplacedInBlock(cursor.document(), copied);
        TableLines(cursor.document(), copied);
    }
    return fragment;
}

const QTextEdit& PastedImages(const QTextEdit& edit)
{
    const QTextDocument* doc = edit.document();
    if (!doc->docHandle()->isInEditBlock() || !edit.acceptRichText() ||
        !(edit.textInteractionFlags() & Qt::TextEditable))
        return edit;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return edit;
    // Qt's own rich text first, then html.
    const QString ours = QStringLiteral("application/x-qrichtext");
    QString html;
    if (data->hasFormat(ours)) html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") + QString::fromUtf8(data->data(ours));
    else if (data->hasHtml()) html = data->html();
    else return edit;
    ResourceRecorder parsed;
    parsed.setBaseUrl(doc->baseUrl());
    parsed.setDefaultStyleSheet(doc->defaultStyleSheet());
    parsed.setHtml(html);
    UnplacedInBlock(doc, parsed);
    TableLines(doc, parsed);
    return edit;
}

void NamedImage(const QTextCursor& cursor, const QTextImageFormat& format)
{
    LayoutLengths(format);
    if (cursor.isNull()) return;
    QTextDocument parsed;
    QTextCursor(&parsed).insertImage(format);
    BroughtImages(cursor.document(), parsed, {});
}

void NamedImage(const QTextCursor& cursor, const QString& name)
{
    QTextImageFormat format;
    format.setName(name);
    NamedImage(cursor, format);
}

const QVariant& ResourceImage(qint64 type, const QVariant& resource)
{
    if (type == QTextDocument::ImageResource && resource.userType() == QMetaType::QByteArray) {
        const QSize size = DeclaredSize(resource.toByteArray());
        if (size.isValid()) Pixels(size.width(), size.height());
    }
    return resource;
}

void InsertedFragment(const QTextCursor& s, const QTextDocumentFragment& fragment)
{
    ((void)(s.isNull() || AtMost(s.document()->characterCount() + fragment.toPlainText().size(), kDocumentText, "the document's text with the fragment", "characters")), TextLines(s.isNull() ? nullptr : s.document(), fragment.toPlainText()), RichImages(s, fragment));
}

void EditDocument(const QTextEdit& s, QTextDocument* d)
{
    (Require(!d || d == s.document() || !d->parent() || !d->parent()->inherits("QWidgetTextControl"), "the document belongs to another text widget"), (void)(!d || d == s.document() || (EditWrap(s, s.lineWrapMode(), s.lineWrapColumnOrWidth(), s.wordWrapMode(), d), true)));
}
}  // namespace kvqt::members
