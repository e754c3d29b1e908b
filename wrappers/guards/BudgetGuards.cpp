// Guards, memory budget: the bodies of the words of BudgetGuards.h.
#include "BudgetGuards.h"

#include "GrowthParts.h"
#include "ModelGuards.h"
#include "PointerGuards.h"
#include "RichTextGuards.h"
#include "TextGuards.h"

#include <QtWidgets/private/qcombobox_p.h>
#include <QtWidgets/private/qlayoutengine_p.h>

#include <QtWidgets/QSplitter>
#include <QtCore/QBuffer>
#include <QtCore/QtAlgorithms>
#include <QtCore/QtMath>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QFontMetrics>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QTextDocument>
#include <QtGui/QMatrix>
#include <QtGui/QPicture>
#include <QtGui/QPolygon>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QTransform>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtGui/QMovie>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace kvqt::members {

using namespace parts;

namespace {

// Window `window` (null: none) grown by dw x dh: each side within kWindowSide.
void WindowGrowth(const QWidget* window, qint64 w, qint64 h, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    AtMost(w + qMax<qint64>(dw, 0), kWindowSide, "the window's width grown", "pixels");
    AtMost(h + qMax<qint64>(dh, 0), kWindowSide, "the window's height grown", "pixels");
}

void WindowGrowth(const QWidget* window, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    const QSize now = WindowNow(*window);
    WindowGrowth(window, now.width(), now.height(), dw, dh);
}

// Window `window` (null: none) whose least size grows by dw x dh: where that
// passes its size it grows to it, each side within kWindowSide. The same
// state gives the same answer whatever grew the window before.
void LeastGrowth(const QWidget* window, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    const QSize least = LeastSize(*window), now = WindowNow(*window);
    WindowGrowth(window, now.width(), now.height(), least.width() + qMax<qint64>(dw, 0) - now.width(),
                 least.height() + qMax<qint64>(dh, 0) - now.height());
}

// Whether LeastGrowth passes: a bound above the growth that passes here lets
// the exact one pass too.
bool LeastGrowthPasses(const QWidget* window, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return true;
    const QSize least = LeastSize(*window), now = WindowNow(*window);
    const qint64 w = least.width() + qMax<qint64>(dw, 0), h = least.height() + qMax<qint64>(dh, 0);
    return (w <= now.width() && h <= now.height()) ||
           (qMax<qint64>(now.width(), w) <= kWindowSide && qMax<qint64>(now.height(), h) <= kWindowSide);
}

}  // namespace

void SmoothScale(const QSize& from, qint64 w, qint64 h, int transform)
{
    if (transform != Qt::SmoothTransformation) return;
    // A size rounded up by one where Qt rounds it.
    for (const auto& [source, target] : {std::pair<qint64, qint64>{from.width(), w + 1}, {from.height(), h + 1}})
        if (target <= source) AtMost(target * 16384 + source - 1, INT_MAX, "the smooth scaling's fixed-point reach");
}

void ScaledPixels(const QSize& from, qint64 w, qint64 h, int mode, int transform)
{
    if (from.isEmpty()) return;
    // As QSize::scaled, in 64 bits: Qt takes any mode but ignoring or keeping
    // the aspect ratio for keeping it by expanding.
    qint64 tw = qBound<qint64>(0, w, INT_MAX), th = qBound<qint64>(0, h, INT_MAX);
    if (mode != Qt::IgnoreAspectRatio && tw != 0 && th != 0) {
        const qint64 rw = th * from.width() / from.height();
        const bool useHeight = mode == Qt::KeepAspectRatio ? rw <= tw : rw >= tw;
        if (useHeight) tw = rw;
        else th = tw * from.height() / from.width();
    }
    Pixels(qMax<qint64>(tw, 1), qMax<qint64>(th, 1));
    SmoothScale(from, tw, th, transform);
}

qint64 TextSize(const unsigned char* p)
{
    return p ? qint64(std::strlen(Chars(p))) : 0;
}

int UnlistedPixels(const QImage& image)
{
    if (image.isNull() || image.depth() == 32 || !TimeHoldsApplication()) return 0;
    const int colors = image.colorCount(), w = image.width(), h = image.height();
    qint64 unlisted = 0;
    if (image.format() == QImage::Format_Indexed8 && colors < 256) {
        for (int y = 0; y < h && unlisted <= kWarnedPixels; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < w; ++x) unlisted += line[x] >= colors;
        }
    } else if ((image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) && colors < 2) {
        if (colors == 0) {
            unlisted = qint64(w) * h;
        } else {
            // Index 1 is past a table of one colour: the set bits of each line's w.
            const bool lsb = image.format() == QImage::Format_MonoLSB;
            const int whole = w / 8, rest = w % 8;
            const uchar last = rest == 0 ? 0 : lsb ? uchar((1u << rest) - 1) : uchar(0xffu << (8 - rest));
            for (int y = 0; y < h && unlisted <= kWarnedPixels; ++y) {
                const uchar* line = image.constScanLine(y);
                for (int i = 0; i < whole; ++i) unlisted += qPopulationCount(quint8(line[i]));
                if (rest) unlisted += qPopulationCount(quint8(line[whole] & last));
            }
        }
    }
    AtMost(unlisted, kWarnedPixels, "the pixels past the image's colour table (Qt warns for each; counted until past the limit)", "pixels");
    return 0;
}

void TransformedPixels(const QSize& from, const QTransform& t, int transform)
{
    if (from.isEmpty()) return;
    const QRectF r = t.mapRect(QRectF(0, 0, from.width(), from.height()));
    // NaN and infinities compare false: refused as well.
    AtMost(r.width() * r.height() * 4, kMemoryBudget, "the transformed image's pixels", "bytes");
    Below(r.width(), INT_MAX, "the transformed image's width", "pixels");
    Below(r.height(), INT_MAX, "the transformed image's height", "pixels");
    SmoothScale(from, qint64(std::ceil(r.width())), qint64(std::ceil(r.height())), transform);
}

void TransformedPixels(const QSize& from, const QMatrix& m, int transform)
{
    TransformedPixels(from, QTransform(m), transform);
}

namespace {

// The format Qt's raster engine has no drawing functions for.
void PaintableFormat(QImage::Format format)
{
    Require(format != QImage::Format_Indexed8 && format != QImage::Format_Invalid,
            "the image's format is one Qt cannot paint on (indexed or invalid)");
}

}  // namespace

void PixmapFormat(Qt::ImageConversionFlags flags, const QImage& image)
{
    // A null image makes a null pixmap, which no painter draws into.
    if ((flags & Qt::NoFormatConversion) && !image.isNull()) PaintableFormat(image.format());
}

void PixmapFormat(Qt::ImageConversionFlags flags, const QString& fileName, const char* format)
{
    if (flags & Qt::NoFormatConversion) PaintableFormat(QImageReader(fileName, format).imageFormat());
}

void PixmapFormat(Qt::ImageConversionFlags flags, const QByteArray& data, const char* format)
{
    if (!(flags & Qt::NoFormatConversion)) return;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PaintableFormat(QImageReader(&buffer, format).imageFormat());
}

namespace {

// The ends of a shape of ints, given in 64 bits (a rectangle's far ends one
// past its last pixel, as Qt maps it), and their image under t.
void MappedEnds(const QTransform& t, qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    Require(InCoordinates(left) && InCoordinates(top) && InCoordinates(right) && InCoordinates(bottom),
            "a corner lies outside Qt's coordinates");
    const QRectF image = t.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    // NaN and infinities compare false: refused as well.
    const double limit = double(kCoordinateMax);
    for (const double end : {image.left(), image.top(), image.right(), image.bottom()})
        AtMost(qAbs(end), limit, "the transformed shape's coordinate (either sign)");
}

void MappedBounds(const QTransform& t, const QRect& r)
{
    MappedEnds(t, r.left(), r.top(), r.left() + Width(r), r.top() + Height(r));
}

}  // namespace

void Mapped(const QTransform& t, const QPoint& p) { MappedEnds(t, p.x(), p.y(), p.x(), p.y()); }

void Mapped(const QTransform& t, const QLine& l)
{
    MappedEnds(t, qMin(l.x1(), l.x2()), qMin(l.y1(), l.y2()), qMax(l.x1(), l.x2()), qMax(l.y1(), l.y2()));
}

void Mapped(const QTransform& t, const QRect& r) { MappedBounds(t, r); }

void Mapped(const QTransform& t, const QPolygon& p)
{
    if (!p.isEmpty()) MappedBounds(t, p.boundingRect());
}

void Mapped(const QTransform& t, const QRegion& r)
{
    if (!r.isEmpty()) MappedBounds(t, r.boundingRect());
}

void Mapped(const QMatrix& m, const QPoint& p) { Mapped(QTransform(m), p); }

void Mapped(const QMatrix& m, const QLine& l) { Mapped(QTransform(m), l); }

void Mapped(const QMatrix& m, const QRect& r) { Mapped(QTransform(m), r); }

void Mapped(const QMatrix& m, const QPolygon& p) { Mapped(QTransform(m), p); }

void Mapped(const QMatrix& m, const QRegion& r) { Mapped(QTransform(m), r); }

bool SourceSteps(const QRectF& source, const QRectF& target, const QTransform& t)
{
    if (qIsNaN(source.x()) || qIsNaN(source.y()) || qIsNaN(source.width()) || qIsNaN(source.height())) return false;
    const QRectF onto = t.mapRect(target);
    // A target of no number or without end compares false below and would
    // pass: the engine steps through it all the same.
    if (!qIsFinite(onto.x()) || !qIsFinite(onto.y()) || !qIsFinite(onto.width()) || !qIsFinite(onto.height()))
        return false;
    return !(source.width() > 0 && onto.width() >= 65536 * source.width()) &&
           !(source.height() > 0 && onto.height() >= 65536 * source.height());
}

int TakenSize(const QWidget& s, qint64 w, qint64 h)
{
    const QSize least = s.isWindow() && s.layout() ? s.minimumSize().expandedTo(s.minimumSizeHint()) : s.minimumSize();
    const qint64 width = qMax<qint64>(w, least.width()), height = qMax<qint64>(h, least.height());
    // Layouts grow a window within kWindowSide each way (WindowGrowth): one
    // longer than that on a side would pass the budget as the other grows.
    if (s.isWindow()) {
        AtMost(width, kWindowSide, "the window's width", "pixels");
        AtMost(height, kWindowSide, "the window's height", "pixels");
    }
    return WidgetSize(width, height);
}

int MinimumSize(const QWidget& s, qint64 w, qint64 h)
{
    const int width = WidgetSize(w, h);
    const QSize least = s.minimumSize();
    const qint64 growW = qMax<qint64>(0, w - least.width()), growH = qMax<qint64>(0, h - least.height());
    if (growW == 0 && growH == 0) return width;
    const QWidget* window = s.window();
    // A window's own least size is its size at least, a child's adds to it.
    if (window == &s) {
        const QSize now = WindowNow(s);
        WindowGrowth(window, 0, 0, qMax<qint64>(now.width(), w), qMax<qint64>(now.height(), h));
    } else {
        WindowGrowth(window, growW, growH);
    }
    return width;
}

int WholeLayout(const QWidget& s, qint64 w, qint64 h)
{
    const QLayout* layout = s.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        const QSize least = layout->totalMinimumSize();
        Require(w >= least.width() && h >= least.height(), "the size is below what the widget's fixing layout needs");
    }
    return int(qBound<qint64>(INT_MIN, w, INT_MAX));
}

int FixedKept(const QLayout& l, int constraint)
{
    Require(l.sizeConstraint() != QLayout::SetFixedSize || constraint == QLayout::SetFixedSize,
            "the layout fixes its widget's size and would leave it unfixed");
    return constraint;
}

int FixedPart(const QWidget& s, qint64 w, qint64 h)
{
    const QWidget* parent = s.isWindow() ? nullptr : s.parentWidget();
    const QLayout* layout = parent ? parent->layout() : nullptr;
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        if (QLayoutItem* item = ItemOf(layout, &s)) {
            // It has what the layout gave it (hidden too: shown again, a
            // laid-out layout places nothing anew); a widget without a size
            // hint (the luminance picker) counts no least of its own.
            const QSize least = item->minimumSize().expandedTo(s.size());
            Require(w >= least.width() && h >= least.height(), "the size is below what the parent's fixing layout gives it");
        }
    }
    return int(qBound<qint64>(INT_MIN, w, INT_MAX));
}

namespace {

// A rich text's extent laid out as a document in `font` (an image's given size included).
QSizeF DocumentExtent(const QString& text, const QFont& font)
{
    RichImages(nullptr, text);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(text);
    return document.size();
}

}  // namespace

namespace {

// The least size label s takes with `text`, as a layout counts it (its size
// hint too where its window is sized by its hint): measured on a copy made as
// s is (a wrapped label's least is its longest word by the lines the text
// breaks itself into).
QSize LabelLeast(const QLabel& s, const QString& text)
{
    QLabel copy;
    copy.setFont(s.font());
    copy.setTextFormat(s.textFormat());
    copy.setWordWrap(s.wordWrap());
    copy.setAlignment(s.alignment());
    copy.setMargin(s.margin());
    copy.setIndent(s.indent());
    copy.setFrameStyle(s.frameStyle());
    copy.setLineWidth(s.lineWidth());
    copy.setMidLineWidth(s.midLineWidth());
    copy.setContentsMargins(s.contentsMargins());
    copy.setMinimumSize(s.minimumSize());
    copy.setMaximumSize(s.maximumSize());
    copy.setSizePolicy(s.sizePolicy());
    copy.setText(text);
    const QSize least = qSmartMinSize(&copy);
    return SizedByHint(s) ? least.expandedTo(copy.sizeHint()) : least;
}

}  // namespace

namespace {

// A bound above the least size label s takes with plain `text` (as LabelLeast
// counts it), from the text's characters at its font's widest advance and
// without laying it out: Qt sizes a label's text by its size hint, laid out
// at the width it tries (a wrapped label's 80 average characters, down to a
// quarter of that), and its least, a line per line (wrapped: as wide as its
// longest run between wrap places). Two lines one after the other in a
// wrapped paragraph hold more than the width they are wrapped at. None where
// the label lays its text out as a document (rich or selectable text) or the
// font spaces its letters or words.
std::optional<QSize> LabelBound(const QLabel& s, const QString& text)
{
    const QFont font = s.font();
    const bool rich = s.textFormat() == Qt::RichText || (s.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich || (s.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
        font.letterSpacing() != 0 || font.wordSpacing() != 0)
        return std::nullopt;
    const QFontMetrics fm(font);
    const qint64 glyph = qMax(1, fm.maxWidth()), line = qMax(fm.lineSpacing(), fm.height()) + 1;
    const PlainGlyphs g = GlyphsOf(text);
    // Margin, indent and frame at their most, and the contents margins.
    const QMargins m = s.contentsMargins();
    const qint64 extra = 2 * qAbs<qint64>(s.margin()) + qMax(0, qMax(s.indent(), fm.horizontalAdvance(QLatin1Char('x')))) +
                         2 * qint64(qMax(0, s.frameWidth()));
    const qint64 ew = extra + qMax(0, m.left()) + qMax(0, m.right()), eh = extra + qMax(0, m.top()) + qMax(0, m.bottom());
    // The lines of the text wrapped at width w: a glyph a line at least.
    const auto lines = [&](qint64 w) {
        return w <= 0 ? g.glyphs + g.lines : qMin(g.glyphs + g.lines, 2 * g.glyphs * glyph / w + g.lines);
    };
    const qint64 least = qMax(0, s.minimumWidth());
    qint64 hintW = g.longestLine * glyph + ew, hintH = g.lines * line + eh, leastW = hintW, leastH = hintH;
    if (s.wordWrap()) {
        const qint64 tried = qMin<qint64>(qint64(qMax(1, fm.averageCharWidth())) * 80, s.maximumWidth()) - ew;
        const qint64 narrowest = least > 0 ? qMin(tried / 4, least - ew) : tried / 4;
        const qint64 run = LongestRun(text) * glyph;
        hintW = qMax(qMax(tried, run), least) + ew;
        hintH = lines(narrowest) * line + eh;
        leastW = qMax(run, least) + ew;
        leastH = qMin(hintH, lines(qint64(QWIDGETSIZE_MAX) - ew) * line + eh);
    }
    const auto size = [](qint64 w, qint64 h) { return QSize(int(qMin(w, kWindowSide + 1)), int(qMin(h, kWindowSide + 1))); };
    const QSize hint = size(hintW, hintH).expandedTo(s.minimumSize());
    const QSize to = qSmartMinSize(hint, size(leastW, leastH), s.minimumSize(), s.maximumSize(), s.sizePolicy());
    return SizedByHint(s) ? to.expandedTo(hint) : to;
}

// The widest line of text in fm (Qt starts one at a newline or a line
// separator), each measured in pieces of at most kMeasuredPiece characters:
// only a line whose glyphs at the font's widest advance pass `room`, and
// only until one passes it. -1 where that takes more than kMeasuredText
// characters (a text Qt would shape for longer than the call may hold the
// application).
constexpr int kMeasuredPiece = 1 << 12;
qint64 WidestLine(const QFontMetrics& fm, const QString& text, qint64 room)
{
    const qint64 glyph = qMax(1, fm.maxWidth());
    qint64 widest = 0, measured = 0;
    for (int from = 0; from <= text.size() && widest <= room;) {
        int end = from;
        qint64 glyphs = 0;
        for (; end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QChar::LineSeparator; ++end)
            glyphs += GlyphsOf(text.at(end));
        if (glyphs * glyph > room) {
            qint64 width = 0;
            for (int at = from; at < end && width <= room; at += kMeasuredPiece) {
                const int n = qMin(kMeasuredPiece, end - at);
                measured += n;
                if (measured > kMeasuredText) return -1;
                width += fm.size(0, text.mid(at, n)).width();
            }
            widest = qMax(widest, width);
        }
        from = end + 1;
    }
    return widest;
}

}  // namespace

void TextGrowth(const QWidget& s, const QString& text)
{
    if (text.isEmpty()) return;
    const QWidget* window = GrownWindow(s);
    // A label's least size with the text against its least with the text it
    // has: the window's least grows by the difference.
    if (const auto* label = qobject_cast<const QLabel*>(&s)) {
        // Qt keeps a text the label has already: nothing changes.
        if (label->text() == text) return;
        // A label shows what looks like rich text as a document.
        if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) RichImages(nullptr, text);
        // A bound first (laying nothing out): the exact sizes only past it.
        if (const std::optional<QSize> bound = LabelBound(*label, text)) {
            const QSize from = label->isWindow() ? QSize(0, 0) : LeastSize(*label);
            if (LeastGrowthPasses(window, qint64(bound->width()) - from.width(), qint64(bound->height()) - from.height()))
                return;
        }
        const QSize from = LabelLeast(*label, label->text()), to = LabelLeast(*label, text);
        LeastGrowth(window, qint64(to.width()) - from.width(), qint64(to.height()) - from.height());
        return;
    }
    const QFontMetrics metrics(s.font());
    // Qt spaces the lines it starts at a newline or a line separator by the font's line spacing.
    const qint64 high = qint64(text.count(QLatin1Char('\n')) + text.count(QChar::LineSeparator) + 1) * qMax(1, metrics.lineSpacing());
    // A bound first (every character as wide as the widest): measured only past it.
    const qint64 glyph = qMax(1, metrics.maxWidth());
    const qint64 longest = GlyphsOf(text).longestLine;
    if (LeastGrowthPasses(window, longest * glyph, high)) return;
    // Its lines' height refuses it without a measure.
    LeastGrowth(window, 0, high);
    const qint64 room = kWindowSide - LeastSize(*window).width();
    const qint64 widest = WidestLine(metrics, text, room);
    if (widest < 0)
        RefuseFigure(double(LeastSize(*window).width()) + double(longest) * glyph, kWindowSide,
                     "the window's width grown by a text too long to measure, at its font's widest advance", "pixels");
    LeastGrowth(window, widest, high);
}

void WidgetGrowth(const QWidget& s, qint64 dw, qint64 dh)
{
    WindowGrowth(s.window(), dw, dh);
}

void ScaledPixmap(const QLabel& s, qint64 margin, bool scaled, bool shown, qint64 dw, qint64 dh)
{
    if (!scaled || !shown) return;
    const QRect contents = s.contentsRect();
    Pixels(Width(contents) + dw - 2 * margin, Height(contents) + dh - 2 * margin);
}

void ScaledPixmap(const QWidget& s, qint64 dw, qint64 dh)
{
    if (const auto* label = qobject_cast<const QLabel*>(&s))
        ScaledPixmap(*label, label->margin(), label->hasScaledContents(), !label->pixmap(Qt::ReturnByValue).isNull(), dw, dh);
}

const QRect& ShownPicture(const QPicture& p, const QRect& r, bool own)
{
    const QPicturePrivate* data = const_cast<QPicture&>(p).data_ptr().data();
    for (const QWidget* w : QApplication::allWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(w);
        // The label's own picture by address: the by-value overload loses which one it shows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const QPicture* shown = label ? label->picture() : nullptr;
#pragma GCC diagnostic pop
        if (shown && (own ? shown == &p : const_cast<QPicture*>(shown)->data_ptr().data() == data))
            WidgetGrowth(*label, Width(r) - label->width(), Height(r) - label->height());
    }
    return r;
}

void MovieFrames(const QMovie& m, const QString& fileName, const QSize& scaled, int cache, const QLabel* shown)
{
    QSize frame = scaled;
    qint64 frames = 1;
    if (!frame.isValid() && !fileName.isEmpty()) {
        const QFileInfo info(fileName);
        if (!info.isFile()) return;
        QImageReader reader(fileName);
        frame = reader.size();
        if (cache == QMovie::CacheAll) frames = qMax(1, reader.imageCount());
    } else if (cache == QMovie::CacheAll && QFileInfo(fileName).isFile()) {
        frames = qMax(1, QImageReader(fileName).imageCount());
    }
    if (!frame.isValid()) return;
    Pixels(frame.width(), frame.height());
    if (!(qint64(frame.width()) * frame.height() <= kMemoryBudget / 4 / frames))
        RefuseFigure(double(frame.width()) * frame.height() * 4 * frames, kMemoryBudget, "the movie's cached frames", "bytes");
    QList<const QLabel*> labels;
    if (shown) labels << shown;
    for (const QWidget* w : QApplication::allWidgets())
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->movie() == &m && label != shown) labels << label;
    for (const QLabel* label : labels)
        WidgetGrowth(*label, qint64(frame.width()) - label->width(), qint64(frame.height()) - label->height());
}

void FrameGrowth(const QFrame& s, int shape, qint64 line, qint64 mid)
{
    const qint64 side = shape == QFrame::NoFrame ? 0 : 2 * line + mid;
    WidgetGrowth(s, 2 * (side - s.frameWidth()), 2 * (side - s.frameWidth()));
}

namespace {

// A sample text's advance and line spacing in `font`: its characters'
// advances unshaped, as QFontMetricsF gives each, read from the font's engine
// in one look-up (Latin and common characters share one engine); shaped
// where the font spaces its letters or words or changes their case.
QSizeF SampleExtent(const QFont& font, bool shaped)
{
    static const QChar sample[] = {QLatin1Char('M'), QLatin1Char('x'), QLatin1Char(' '), QLatin1Char('0')};
    constexpr int n = int(sizeof sample / sizeof *sample);
    QFontEngine* engine = shaped ? nullptr : QFontPrivate::get(font)->engineForScript(QChar::Script_Common);
    if (engine) {
        glyph_t glyphs[n] = {};
        QFixed advances[n] = {};
        QGlyphAttributes attributes[n] = {};
        QGlyphLayout layout;
        layout.numGlyphs = n;
        layout.glyphs = glyphs;
        layout.advances = advances;
        layout.attributes = attributes;
        int made = n;
        if (engine->stringToCMap(sample, n, &layout, &made, {})) {
            QFixed advance;
            for (int i = 0; i < made; ++i) advance += advances[i];
            return QSizeF(advance.toReal(), (engine->leading() + engine->ascent() + engine->descent()).toReal());
        }
    }
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(QString(sample, n)), metrics.lineSpacing());
}

// How many times as wide and as high a sample text is in font `to` as in
// `from`: what the texts in them grow by.
QSizeF SampleRatio(const QFont& from, const QFont& to)
{
    const uint shaping = QFont::LetterSpacingResolved | QFont::WordSpacingResolved | QFont::CapitalizationResolved;
    const bool shaped = ((from.resolve() | to.resolve()) & shaping) != 0;
    const QSizeF a = SampleExtent(from, shaped), b = SampleExtent(to, shaped);
    return QSizeF(b.width() / qMax(1.0, a.width()), b.height() / qMax(1.0, a.height()));
}

// A combo box's least contents of n characters, as Qt sizes them (in 64 bits).
qint64 ContentsWidth(const QComboBox& s, qint64 n)
{
    if (n <= 0) return 0;
    return n * qMax(1, s.fontMetrics().horizontalAdvance(QLatin1Char('X'))) + s.iconSize().width() + 4;
}

// How many times as wide and as high widget s's texts grow when they take
// `font` in place of its own.
QSizeF FontRatio(const QWidget& s, const QFont& font)
{
    const QFont& now = s.font();
    const QFont resolved = font.resolve(now);
    // Where the font given is the one it resolves to (at the same resolution),
    // its engine, found once and kept with it, serves: a font resolved anew
    // looks its engine up at each call.
    const bool same = font == resolved && QFontPrivate::get(font)->dpi == QFontPrivate::get(resolved)->dpi;
    const QSizeF ratio = SampleRatio(now, same ? font : resolved);
    const double rw = ratio.width(), rh = ratio.height();
    // Not a number compares false: refused as well.
    Below(rw, kWindowSide, "the font's growth in width, times,");
    Below(rh, kWindowSide, "the font's growth in height, times,");
    return QSizeF(rw, rh);
}

// An extent grown by a font's ratio: what it grows by.
QSize Scaled(const QSize& extent, const QSizeF& ratio)
{
    return QSize(int(qBound(0.0, extent.width() * (ratio.width() - 1), double(kWindowSide) + 1)),
                 int(qBound(0.0, extent.height() * (ratio.height() - 1), double(kWindowSide) + 1)));
}

// A combo box's size hint may not hold its least contents yet.
QSize WithContents(const QWidget& s, QSize extent)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(&s))
        extent.setWidth(int(qMax<qint64>(extent.width(), qMin<qint64>(ContentsWidth(*combo, combo->minimumContentsLength()), INT_MAX))));
    return extent;
}

// What widget s grows by when its texts take `font` in place of its own.
QSize FontGrown(const QWidget& s, const QFont& font)
{
    return Scaled(WithContents(s, s.size().expandedTo(s.sizeHint())), FontRatio(s, font));
}

// The window of widget s when s's texts take `font`: its least size grows as
// s's does, and the window with it where that passes its size (a window's
// size beyond its least is room, not text).
void FontLeast(const QWidget& s, const QFont& font)
{
    const QSizeF ratio = FontRatio(s, font);
    // A font no larger grows nothing: s's least (which Qt lays out anew
    // after a change of font) is not needed.
    if (ratio.width() <= 1 && ratio.height() <= 1) return;
    const QSize grown = Scaled(WithContents(s, LeastSize(s)), ratio);
    LeastGrowth(s.window(), grown.width(), grown.height());
}

// How many boxes lie side by side along one axis inside widget w, its own
// included: a layout's items at different places along it add up, those at
// one place (across a box, in one grid column) and widgets placed without a
// layout lie beside each other.
qint64 BoxesAlong(const QWidget& w, Qt::Orientation o);

qint64 BoxesAlong(const QLayout& l, Qt::Orientation o)
{
    const auto* box = qobject_cast<const QBoxLayout*>(&l);
    const auto* grid = qobject_cast<const QGridLayout*>(&l);
    const auto* form = qobject_cast<const QFormLayout*>(&l);
    const bool alongBox = box && ((box->direction() == QBoxLayout::LeftToRight ||
                                   box->direction() == QBoxLayout::RightToLeft) == (o == Qt::Horizontal));
    std::map<int, qint64> at;  // the most boxes at each place along the axis
    for (int i = 0; i < l.count(); ++i) {
        QLayoutItem* item = l.itemAt(i);
        if (!item) continue;
        qint64 n = 0;
        if (QWidget* widget = item->widget()) n = BoxesAlong(*widget, o);
        else if (QLayout* inner = item->layout()) n = BoxesAlong(*inner, o);
        int place = alongBox ? i : 0;
        if (grid) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            place = o == Qt::Horizontal ? column : row;
        } else if (form) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            place = o == Qt::Horizontal ? int(role == QFormLayout::FieldRole) : row;
        }
        qint64& most = at[place];
        most = qMax(most, n);
    }
    qint64 sum = 0;
    for (const auto& kv : at) sum += kv.second;
    return sum;
}

qint64 BoxesAlong(const QWidget& w, Qt::Orientation o)
{
    qint64 inner = 0;
    if (const QLayout* l = w.layout()) {
        inner = BoxesAlong(*l, o);
    } else {
        for (const QObject* c : w.children())
            if (c->isWidgetType() && !static_cast<const QWidget*>(c)->isWindow())
                inner = qMax(inner, BoxesAlong(*static_cast<const QWidget*>(c), o));
    }
    return 1 + inner;
}

// A style sheet as Qt's parser reads it: without comments, each escape
// (a backslash and up to six hexadecimal digits and one space after them,
// or a backslash and any other character) replaced by its character.
QString Unescaped(const QString& sheet)
{
    QString out;
    out.reserve(sheet.size());
    for (int i = 0; i < sheet.size();) {
        const QChar c = sheet.at(i);
        if (c == QLatin1Char('/') && i + 1 < sheet.size() && sheet.at(i + 1) == QLatin1Char('*')) {
            const int end = sheet.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sheet.size() : end + 2;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\\') && i + 1 < sheet.size()) {
            const auto hex = [](QChar h) {
                const ushort u = h.toLower().unicode();
                return u >= '0' && u <= '9' ? int(u - '0') : u >= 'a' && u <= 'f' ? int(u - 'a' + 10) : -1;
            };
            int end = i + 1;
            uint code = 0;
            for (; end < sheet.size() && end - i <= 6 && hex(sheet.at(end)) >= 0; ++end) code = code * 16 + uint(hex(sheet.at(end)));
            if (end == i + 1) {
                out += sheet.at(end);
                i = end + 1;
            } else {
                out += code > 0 && code < 0x10000 ? QChar(code) : QChar(QChar::ReplacementCharacter);
                i = end < sheet.size() && sheet.at(end).isSpace() ? end + 1 : end;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A style sheet's largest box length and font size, in pixels (a bare
// number is one): those of the properties that size a box and its text.
struct SheetLengths {
    double box = 0, font = 0;
};

SheetLengths Lengths(const QWidget& s, const QString& written)
{
    SheetLengths out;
    const QFontMetricsF metrics(s.font());
    const double perPoint = qMax(1, s.logicalDpiY()) / 72.0;
    const QString sheet = Unescaped(written);
    for (const QStringRef& part : sheet.splitRef(QRegularExpression(QStringLiteral("[;{}]")))) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString name = part.left(colon).trimmed().toString().toLower();
        // The properties that size a box (a widget's, or a subcontrol's inside it), and its font.
        static const QRegularExpression sizing(QStringLiteral(
            "^((padding|margin|border)(-(top|right|bottom|left))?|border(-(top|right|bottom|left))?-width|min-width|"
            "min-height|width|height|spacing|"
            "icon-size|qproperty-.*|font|font-size)$"));
        if (!sizing.match(name).hasMatch()) continue;
        const bool font = name.startsWith(QLatin1String("font"));
        const QStringRef value = part.mid(colon + 1);
        int depth = 0;
        for (int i = 0; i < value.size();) {
            const QChar c = value.at(i);
            const auto wordPart = [&](int at) {
                return value.at(at).isLetterOrNumber() || value.at(at) == QLatin1Char('-') || value.at(at) == QLatin1Char('_');
            };
            if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
                depth = c == QLatin1Char('(') ? depth + 1 : qMax(0, depth - 1);
                ++i;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // A name in quotes.
                const int close = value.indexOf(c, i + 1);
                i = close < 0 ? value.size() : close + 1;
            } else if (c.isLetter() || c == QLatin1Char('#') || c == QLatin1Char('_')) {
                // A keyword, a name or a colour's digits.
                for (++i; i < value.size() && wordPart(i);) ++i;
            } else if (depth > 0 || !(c.isDigit() || c == QLatin1Char('.'))) {
                ++i;
            } else {
                int end = i;
                while (end < value.size() && (value.at(end).isDigit() || value.at(end) == QLatin1Char('.'))) ++end;
                // Qt reads a length's number with its exponent ("1e4px").
                bool exponent = false;
                if (end + 1 < value.size() && value.at(end).toLower() == QLatin1Char('e')) {
                    int digits = end + 1;
                    if (value.at(digits) == QLatin1Char('+') || value.at(digits) == QLatin1Char('-')) ++digits;
                    exponent = digits < value.size() && value.at(digits).isDigit();
                    if (exponent) {
                        for (end = digits; end < value.size() && value.at(end).isDigit();) ++end;
                    }
                }
                // An exponent past a double's: an infinity, refused below.
                bool read = false;
                double n = value.mid(i, end - i).toString().toDouble(&read);
                if (!read) n = exponent ? qInf() : 0;
                const QString unit = value.mid(end, 2).toString().toLower();
                if (unit == QLatin1String("pt")) n *= perPoint;
                else if (unit == QLatin1String("em")) n *= metrics.height();
                else if (unit == QLatin1String("ex")) n *= metrics.xHeight();
                if (font) out.font = qMax(out.font, n);
                else out.box = qMax(out.box, n);
                for (i = end; i < value.size() && wordPart(i);) ++i;
            }
        }
    }
    return out;
}

// The images a style sheet names (url(...) in any property): Qt loads each
// whole when it polishes a widget the sheet styles (a border or background
// image as one pixmap), so each within the budget, measured from its header.
// Those of `image` and of properties set on the widget (a label's pixmap) are
// the size of the box they show in: the largest of them. A name that is no
// plain file (a device, a pipe) is not read here.
QSize SheetImages(const QString& sheet)
{
    QSize largest(0, 0);
    static const QRegularExpression url(QStringLiteral("url\\(\\s*"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int at = m.capturedEnd();
        QString path;
        if (at < sheet.size() && (sheet.at(at) == QLatin1Char('"') || sheet.at(at) == QLatin1Char('\''))) {
            const int close = sheet.indexOf(sheet.at(at), at + 1);
            path = sheet.mid(at + 1, (close < 0 ? sheet.size() : close) - at - 1);
        } else {
            const int close = sheet.indexOf(QLatin1Char(')'), at);
            path = sheet.mid(at, (close < 0 ? sheet.size() : close) - at).trimmed();
        }
        if (path.isEmpty()) continue;
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) continue;
        const QSize size = QImageReader(path).size();
        if (!size.isValid()) continue;
        Pixels(size.width(), size.height());
        // The property naming it: from the last rule or declaration start before it to its colon.
        int start = m.capturedStart();
        while (start > 0 && sheet.at(start - 1) != QLatin1Char(';') && sheet.at(start - 1) != QLatin1Char('{') &&
               sheet.at(start - 1) != QLatin1Char('}'))
            --start;
        const int colon = sheet.indexOf(QLatin1Char(':'), start);
        const QString name = sheet.mid(start, (colon < 0 || colon > m.capturedStart() ? m.capturedStart() : colon) - start)
                                 .trimmed()
                                 .toLower();
        if (name == QLatin1String("image") || name.startsWith(QLatin1String("qproperty-"))) largest = largest.expandedTo(size);
    }
    return largest;
}

// A tool tip's window: a label of the text in `font`, rich text laid out as
// a document: its pixels within the budget.
void TipWindow(const QString& text, const QFont& font)
{
    if (text.isEmpty()) return;
    QSizeF extent;
    if (Qt::mightBeRichText(text)) {
        extent = DocumentExtent(text, font);
    } else {
        extent = QFontMetricsF(font).size(0, text);
    }
    // Not a number compares false: refused as well.
    AtMost(extent.width(), kCoordinateMax, "the text's width", "pixels");
    AtMost(extent.height(), kCoordinateMax, "the text's height", "pixels");
    Pixels(qCeil(extent.width()) + 2, qCeil(extent.height()) + 2);
}

}  // namespace

void FontGrowth(const QWidget& s, const QFont& font)
{
    FontLeast(s, font);
    EditFonts(s, font, font.resolve());
    // A header's sections grow across it with its font, and along it those
    // Qt sizes to their contents.
    FontsReaching<QHeaderView>(s, font, font.resolve(), [](const QHeaderView& h, const QFont& f) {
        const QSize by = FontGrown(h, f);
        const QSizeF ratio = SampleRatio(h.font(), f);
        const bool across = h.orientation() == Qt::Horizontal;
        SectionsAcross(h, SectionBreadth(h) + (across ? by.height() : by.width()), across ? ratio.width() : ratio.height(), {});
    });
}

void FontGrowth(const QAction& s, const QFont& font)
{
    // Qt draws an action's font in the widgets showing it: none takes it as its own.
    for (const QWidget* w : s.associatedWidgets()) FontLeast(*w, font);
}

void Zoomed(const QWidget& s, qint64 range)
{
    QFont font = s.font();
    const double size = font.pointSizeF() + double(range);
    if (range == 0 || !(size > 0)) return;
    font.setPointSizeF(size);
    FontGrowth(s, font);
}

void ComboContents(const QComboBox& s, qint64 n)
{
    WidgetGrowth(s, ContentsWidth(s, n) - s.width(), 0);
}

namespace {

// Whether combo box s measures its items for a size hint again: a size hint
// it has not made, or throws away (each item of AdjustToContents, the first
// show of AdjustToContentsOnFirstShow); a least size hint it has not made,
// which measures the items while no least contents are set. (Qt's private
// class has no type information for the sanitizer's check.)
__attribute__((no_sanitize("vptr"))) bool MeasuresItems(const QComboBox& s)
{
    const QComboBox::SizeAdjustPolicy policy = s.sizeAdjustPolicy();
    // The other policies size the combo box by its least contents alone.
    if (policy != QComboBox::AdjustToContents && policy != QComboBox::AdjustToContentsOnFirstShow) return false;
    const auto* d = static_cast<const QComboBoxPrivate*>(QWidgetPrivate::get(&s));
    const bool hint = policy == QComboBox::AdjustToContents || !d->sizeHint.isValid() || !d->shownOnce;
    const bool least = !d->minimumSizeHint.isValid() && s.minimumContentsLength() == 0;
    return hint || least;
}

}  // namespace

void ComboText(const QComboBox& s, const QString& text)
{
    if (MeasuresItems(s)) TextGrowth(s, text);
}

const QString& BoxText(const QMessageBox& s, const QString& text)
{
    AtMost(TextSize(text), kWidgetText, "the text's length");
    Breakable(LaidOutText(text));
    // Qt's widest box: its screen's width less 480, at most 1,000 pixels.
    const QScreen* screen = s.screen();
    const int widest = qMax(1, qMin((screen ? screen->availableGeometry().width() : 1000) - 480, 1000));
    const QFontMetrics metrics(s.font());
    // A bound first (every character as wide as the widest, each line's last
    // one wrapped short): measured only past it.
    const qint64 lines = qint64(text.count(QLatin1Char('\n'))) + 1;
    const qint64 spacing = qMax(1, metrics.lineSpacing());
    const qint64 bound = (lines + TextSize(text) * qMax(1, metrics.maxWidth()) / widest + 1) * spacing;
    // Its least size is no guide: Qt wraps the labels only as it shows the box.
    const QWidget* window = s.window();
    if (WindowNow(*window).height() + bound <= kWindowSide) return text;
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, widest, INT_MAX / 2),
                                               Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    WindowGrowth(window, 0, wrapped.height());
    return text;
}

const QStringList& ComboTexts(const QComboBox& s, const QStringList& texts)
{
    if (MeasuresItems(s))
        for (const QString& text : texts) TextGrowth(s, text);
    return texts;
}

void SheetGrowth(const QWidget& s, const QString& sheet)
{
    const SheetLengths lengths = Lengths(s, sheet);
    // Not a number compares false: refused as well.
    AtMost(lengths.box, kWindowSide, "the style sheet's box length", "pixels");
    AtMost(lengths.font, kWindowSide, "the style sheet's font size", "pixels");
    qint64 dw = 0, dh = 0;
    if (lengths.font > 0) {
        const int pixels = qMax(1, qCeil(lengths.font));
        QFont font = s.font();
        font.setPixelSize(pixels);
        const QSize grown = FontGrown(s, font);
        dw = grown.width();
        dh = grown.height();
        // A rule may pick any text edit the sheet reaches, whatever font it set.
        std::vector<const QTextEdit*> edits;
        if (const auto* edit = qobject_cast<const QTextEdit*>(&s)) edits.push_back(edit);
        for (const QTextEdit* edit : s.findChildren<const QTextEdit*>()) edits.push_back(edit);
        for (const QTextEdit* edit : edits) {
            QFont reached = edit->font();
            reached.setPixelSize(pixels);
            EditFont(*edit, reached);
        }
    }
    // Margin, border and padding on both sides of each box (or a least size
    // of that length), and an image as large as each box's contents.
    const qint64 each = qint64(std::ceil(lengths.box)) * 6;
    const QSize image = SheetImages(Unescaped(sheet));
    if (each > 0 || !image.isEmpty()) {
        dw += (each + image.width()) * BoxesAlong(s, Qt::Horizontal);
        dh += (each + image.height()) * BoxesAlong(s, Qt::Vertical);
    }
    WidgetGrowth(s, dw, dh);
}

void TipText(const QString& text)
{
    TipWindow(text, QToolTip::font());
}

void TipFont(const QFont& font)
{
    const QFont tips = font.resolve(QToolTip::font());
    for (const QWidget* w : QApplication::allWidgets()) TipWindow(w->toolTip(), tips);
}

qint64 TextSize(const QString* p) { return p ? p->size() : 0; }

void TextGrowth(const QAction& s, const QString& text)
{
    for (const QWidget* w : s.associatedWidgets())
        if (ShowsActions(*w)) TextGrowth(*w, text);
}

int ItemGrowth(const QLayoutItem& item, qint64 w, qint64 h)
{
    const int width = int(Length(w));
    Length(h);
    if (const QWidget* holder = HolderOf(&item)) WindowGrowth(holder->window(), w, h);
    return width;
}

void ContentsMargins(const QWidget& s, qint64 v, int left, int top, int right, int bottom)
{
    (Length(v), WidgetGrowth(s, qint64(left) + right - s.contentsMargins().left() - s.contentsMargins().right(), qint64(top) + bottom - s.contentsMargins().top() - s.contentsMargins().bottom()), WidgetGrowth(s, -(qint64(left) + right), -(qint64(top) + bottom)), ScaledPixmap(s, s.contentsMargins().left() + qint64(s.contentsMargins().right()) - left - right, s.contentsMargins().top() + qint64(s.contentsMargins().bottom()) - top - bottom));
}

void SplitterGrowth(const QSplitter& s, const QWidget* widget)
{
    (void)(!widget || (WidgetGrowth(s, s.orientation() == Qt::Horizontal ? qint64(s.handleWidth()) + widget->minimumSizeHint().width() : qMax(0, widget->minimumSizeHint().width() - s.width()), s.orientation() == Qt::Vertical ? qint64(s.handleWidth()) + widget->minimumSizeHint().height() : qMax(0, widget->minimumSizeHint().height() - s.height())), true));
}

void FrameRect(const QFrame& s, const QRect& r)
{
    (void)(!r.isValid() || (WidgetGrowth(s, qint64(s.width()) - Width(r) + 2 * s.frameWidth() - s.contentsMargins().left() - s.contentsMargins().right(), qint64(s.height()) - Height(r) + 2 * s.frameWidth() - s.contentsMargins().top() - s.contentsMargins().bottom()), true));
}

void IconSize(const QWidget& s, const QSize& size, const QSize& now)
{
    (Pixels(size.width(), size.height()), WidgetGrowth(s, qint64(size.width()) - now.width(), qint64(size.height()) - now.height()), MinimumSize(s, size.width(), size.height()));
}
}  // namespace kvqt::members
