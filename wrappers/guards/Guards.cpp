#include "Guards.h"

#include <QtCore/QAbstractProxyModel>
#include <QtGui/QTextFrame>
#include <QtGui/QWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QClipboard>
#include <QtCore/QMimeData>
#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaMethod>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QStringList>
#include <QtCore/QTimerEvent>
#include <QtCore/QVariant>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImageReader>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtGui/QMatrix>
#include <QtGui/QPaintEngine>
#include <QtGui/QtEvents>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPicture>
#include <QtGui/QPen>
#include <QtGui/QPolygon>
#include <QtGui/QPolygonF>
#include <QtGui/QRegion>
#include <QtGui/QStandardItem>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>
#include <QtGui/QTransform>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDial>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QErrorMessage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtGui/QMovie>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextBrowser>
#include <QtCore/QUrl>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>

#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtGui/private/qpainter_p.h>
#include <QtGui/private/qtextdocument_p.h>
#include <QtWidgets/private/qabstractbutton_p.h>
#include <QtWidgets/private/qabstractitemview_p.h>
#include <QtWidgets/private/qwidgetaction_p.h>
#include <QtWidgets/private/qwidget_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>
#include <typeinfo>

#include "HeapCopies.h"

namespace kvqt::members {

void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id)
{
    Require(call == QMetaObject::InvokeMetaMethod && id >= 0 && id < meta.methodCount());
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public && m.parameterCount() == 0 && m.returnType() == QMetaType::Void &&
            m.methodType() != QMetaMethod::Signal && m.methodSignature() != "deleteLater()");
    if (m.enclosingMetaObject() == &QCoreApplication::staticMetaObject && m.methodSignature() == "quit()") MainLoopRuns();
}

void SmoothScale(const QSize& from, qint64 w, qint64 h, int transform)
{
    if (transform != Qt::SmoothTransformation) return;
    // A size rounded up by one where Qt rounds it.
    for (const auto& [source, target] : {std::pair<qint64, qint64>{from.width(), w + 1}, {from.height(), h + 1}})
        if (target <= source) Require(target * 16384 + source - 1 <= INT_MAX);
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

void TransformedPixels(const QSize& from, const QTransform& t, int transform)
{
    if (from.isEmpty()) return;
    const QRectF r = t.mapRect(QRectF(0, 0, from.width(), from.height()));
    // NaN and infinities compare false: refused as well.
    Require(r.width() * r.height() <= double(kMemoryBudget / 4) && r.width() < INT_MAX && r.height() < INT_MAX);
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
    Require(format != QImage::Format_Indexed8 && format != QImage::Format_Invalid);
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
    Require(InCoordinates(left) && InCoordinates(top) && InCoordinates(right) && InCoordinates(bottom));
    const QRectF image = t.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    // NaN and infinities compare false: refused as well.
    const double limit = double(kCoordinateMax);
    Require(qAbs(image.left()) <= limit && qAbs(image.top()) <= limit && qAbs(image.right()) <= limit &&
            qAbs(image.bottom()) <= limit);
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
    return !(source.width() > 0 && onto.width() >= 65536 * source.width()) &&
           !(source.height() > 0 && onto.height() >= 65536 * source.height());
}

namespace {

// The window as its layouts will make it, earlier calls' growth included.
QSize WindowNow(const QWidget& window)
{
    return window.size().expandedTo(window.minimumSizeHint());
}

// Window `window` (null: none) grown by dw x dh: each side within kWindowSide.
void WindowGrowth(const QWidget* window, qint64 w, qint64 h, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    Require(w + qMax<qint64>(dw, 0) <= kWindowSide && h + qMax<qint64>(dh, 0) <= kWindowSide);
}

void WindowGrowth(const QWidget* window, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    const QSize now = WindowNow(*window);
    WindowGrowth(window, now.width(), now.height(), dw, dh);
}

}  // namespace

int TakenSize(const QWidget& s, qint64 w, qint64 h)
{
    const QSize least = s.isWindow() && s.layout() ? s.minimumSize().expandedTo(s.minimumSizeHint()) : s.minimumSize();
    return WidgetSize(qMax<qint64>(w, least.width()), qMax<qint64>(h, least.height()));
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

namespace {

// The item of layout l (or of a layout inside it) that places widget w.
QLayoutItem* ItemOf(const QLayout* l, const QWidget* w)
{
    if (!l) return nullptr;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (!item) continue;
        if (item->widget() == w) return item;
        if (QLayoutItem* inner = ItemOf(item->layout(), w)) return inner;
    }
    return nullptr;
}

}  // namespace

int WholeLayout(const QWidget& s, qint64 w, qint64 h)
{
    const QLayout* layout = s.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        const QSize least = layout->totalMinimumSize();
        Require(w >= least.width() && h >= least.height());
    }
    return int(qBound<qint64>(INT_MIN, w, INT_MAX));
}

int FixedKept(const QLayout& l, int constraint)
{
    Require(l.sizeConstraint() != QLayout::SetFixedSize || constraint == QLayout::SetFixedSize);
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
            Require(w >= least.width() && h >= least.height());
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

void TextGrowth(const QWidget& s, const QString& text)
{
    if (text.isEmpty()) return;
    const QSize now = WindowNow(*s.window());
    // A label shows what looks like rich text as a document.
    if (qobject_cast<const QLabel*>(&s) && static_cast<const QLabel&>(s).textFormat() != Qt::PlainText &&
        Qt::mightBeRichText(text)) {
        const QSizeF extent = DocumentExtent(text, s.font());
        // Not a number compares false: refused as well.
        Require(extent.width() <= kWindowSide && extent.height() <= kWindowSide);
        WindowGrowth(s.window(), now.width(), now.height(), qCeil(extent.width()), qCeil(extent.height()));
        return;
    }
    const QFontMetrics metrics(s.font());
    // A bound first (every character as wide as the widest): measured only past it.
    const qint64 lines = text.count(QLatin1Char('\n')) + 1;
    const qint64 wide = qint64(text.size()) * qMax(1, metrics.maxWidth()), high = lines * qMax(1, metrics.lineSpacing());
    if (now.width() + wide <= kWindowSide && now.height() + high <= kWindowSide) return;
    const QSize extent = metrics.size(0, text);
    WindowGrowth(s.window(), now.width(), now.height(), extent.width(), extent.height());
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
        const QPicture* shown = label ? label->picture() : nullptr;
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
    Require(qint64(frame.width()) * frame.height() <= kMemoryBudget / 4 / frames);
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

// A sample text's extent in a font: what the texts in it grow by.
QSizeF SampleExtent(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(QStringLiteral("Mx 0")), metrics.lineSpacing());
}

// A combo box's least contents of n characters, as Qt sizes them (in 64 bits).
qint64 ContentsWidth(const QComboBox& s, qint64 n)
{
    if (n <= 0) return 0;
    return n * qMax(1, s.fontMetrics().horizontalAdvance(QLatin1Char('X'))) + s.iconSize().width() + 4;
}

// What widget s grows by when its texts take `font` in place of its own.
QSize FontGrown(const QWidget& s, const QFont& font)
{
    const QFont now = s.font();
    const QSizeF from = SampleExtent(now), to = SampleExtent(font.resolve(now));
    const double rw = to.width() / qMax(1.0, from.width()), rh = to.height() / qMax(1.0, from.height());
    // Not a number compares false: refused as well.
    Require(rw < kWindowSide && rh < kWindowSide);
    QSize extent = s.size().expandedTo(s.sizeHint());
    // A combo box's size hint may not hold its least contents yet.
    if (const auto* combo = qobject_cast<const QComboBox*>(&s))
        extent.setWidth(int(qMax<qint64>(extent.width(), qMin<qint64>(ContentsWidth(*combo, combo->minimumContentsLength()), INT_MAX))));
    return QSize(int(qBound(0.0, extent.width() * (rw - 1), double(kWindowSide) + 1)),
                 int(qBound(0.0, extent.height() * (rh - 1), double(kWindowSide) + 1)));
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
    Require(extent.width() <= kCoordinateMax && extent.height() <= kCoordinateMax);
    Pixels(qCeil(extent.width()) + 2, qCeil(extent.height()) + 2);
}

// A text edit hands its font to its document as the default font whenever
// the font changes (a plain text edit's layout keeps no page bottom).
void EditFont(const QTextEdit& edit, const QFont& font)
{
    const QTextDocument* doc = edit.document();
    if (doc && font != doc->defaultFont()) DefaultFont(*doc, font);
}

// Font handed down to widget s in the attributes `set` as it reaches the
// widgets of kind T: s's own takes them over what it has; those inside s unless
// they, or a widget between, set them themselves (Qt stops at a window of its
// own). Calls reach(widget, font it ends with) for each it reaches.
template <typename T, typename Reach>
void FontsReaching(const QWidget& s, const QFont& font, uint set, Reach reach)
{
    if (set == 0) return;
    QFont given = font;
    given.resolve(set);
    if (const auto* own = qobject_cast<const T*>(&s)) reach(*own, given.resolve(s.font()));
    for (const T* target : s.findChildren<const T*>()) {
        uint inherited = set;
        const QWidget* w = target;
        for (; w && w != &s && inherited; w = w->parentWidget()) {
            if (w->isWindow() && !w->testAttribute(Qt::WA_WindowPropagation)) inherited = 0;
            else inherited &= ~QWidgetPrivate::get(w)->directFontResolveMask;
        }
        if (w != &s || inherited == 0) continue;
        QFont reached = font;
        reached.resolve(inherited);
        reach(*target, reached.resolve(target->font()));
    }
}

void EditFonts(const QWidget& s, const QFont& font, uint set)
{
    FontsReaching<QTextEdit>(s, font, set, [](const QTextEdit& edit, const QFont& f) { EditFont(edit, f); });
}

// The widgets of each layout item in l (those of nested layouts, its menu bar)
// not yet children of w: Qt makes them children of w as w takes the layout.
void LayoutMoved(const QWidget& w, const QLayout& l)
{
    if (QWidget* bar = l.menuBar(); bar && bar->parentWidget() != &w) MovedFonts(w, bar);
    for (int i = 0, n = l.count(); i < n; ++i) {
        QLayoutItem* item = l.itemAt(i);
        if (!item) continue;
        if (QWidget* child = item->widget(); child && child->parentWidget() != &w) MovedFonts(w, child);
        if (const QLayout* inner = item->layout()) LayoutMoved(w, *inner);
    }
}

}  // namespace

void MovedFonts(const QObject& parent, const QObject* child)
{
    const auto* p = qobject_cast<const QWidget*>(&parent);
    const auto* w = qobject_cast<const QWidget*>(child);
    if (!p || !w) return;
    if (!qobject_cast<const QTextEdit*>(w) && !w->findChild<const QTextEdit*>()) return;
    // The parent's font in every attribute w did not set itself.
    const uint set = QFont::AllPropertiesResolved & ~QWidgetPrivate::get(w)->directFontResolveMask;
    // A container puts what it takes in a part of its own at times (an
    // area's viewport, a tab widget's stack): each of those that differs.
    QList<QFont> fonts{p->font()};
    for (const QObject* o : p->children()) {
        const auto* part = qobject_cast<const QWidget*>(o);
        if (part && part != w && !part->isWindow() && part->objectName().startsWith(QLatin1String("qt_")) &&
            !fonts.contains(part->font()))
            fonts.append(part->font());
    }
    for (const QFont& font : fonts) EditFonts(*w, font, set);
}

void FontGrowth(const QWidget& s, const QFont& font)
{
    const QSize grown = FontGrown(s, font);
    WidgetGrowth(s, grown.width(), grown.height());
    EditFonts(s, font, font.resolve());
    // A header's sections grow across it with its font, and along it those
    // Qt sizes to their contents.
    FontsReaching<QHeaderView>(s, font, font.resolve(), [](const QHeaderView& h, const QFont& f) {
        const QSize by = FontGrown(h, f);
        const QSizeF from = SampleExtent(h.font()), to = SampleExtent(f);
        const bool across = h.orientation() == Qt::Horizontal;
        SectionsAcross(h, SectionBreadth(h) + (across ? by.height() : by.width()),
                       across ? to.width() / qMax(1.0, from.width()) : to.height() / qMax(1.0, from.height()), {});
    });
}

void FontGrowth(const QAction& s, const QFont& font)
{
    // Qt draws an action's font in the widgets showing it: none takes it as its own.
    for (const QWidget* w : s.associatedWidgets()) {
        const QSize grown = FontGrown(*w, font);
        WidgetGrowth(*w, grown.width(), grown.height());
    }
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

void SheetGrowth(const QWidget& s, const QString& sheet)
{
    const SheetLengths lengths = Lengths(s, sheet);
    // Not a number compares false: refused as well.
    Require(lengths.box <= kWindowSide && lengths.font <= kWindowSide);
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

QPainter* ActivePainter(QPainter* p)
{
    Require(p != nullptr, E_POINTER);
    Require(p->isActive());
    return p;
}

QPaintEngine& ActiveEngine(QPaintEngine& e)
{
    const QPainter* painter = e.isActive() ? e.painter() : nullptr;
    Require(painter && painter->isActive() && painter->paintEngine() == &e);
    return e;
}

qint64 TextSize(const QString* p) { return p ? p->size() : 0; }

const QWidget& Modal(const QWidget& w)
{
    const QWidget* active =
        w.windowType() == Qt::Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    // No splash screen's kind: Qt's show runs the pending events first while the
    // main loop has not started, and a close among them is lost to the loop.
    Require(w.isWindow() && w.windowType() != Qt::SplashScreen && (!w.isVisible() || active == &w));
    Require(!qobject_cast<const QMenu*>(&w) || w.windowType() == Qt::Popup);
    // An empty window is never shown on the screen, nor counted modal: no one
    // can close it. Kept to no width or height, or resized to none.
    Require(w.maximumWidth() > 0 && w.maximumHeight() > 0);
    // Sides reckoned in 64 bits: a geometry moved far off wraps Qt's int ones.
    const QRect g = w.geometry();
    Require(!w.testAttribute(Qt::WA_Resized) || (qint64(g.right()) >= g.left() && qint64(g.bottom()) >= g.top()));
    return w;
}

Qt::WindowModality ModalKept(const QWidget& w, Qt::WindowModality m)
{
    const QWindow* h = w.windowHandle();
    Require(m != Qt::NonModal || !h || !h->isVisible() || !h->isModal());
    return m;
}

namespace {

// The head of Qt's private part of a tool button, declared only in Qt's source
// (the same from Qt 4 to 6): it keeps the menu it was given as that menu's
// action, and reads its menu only through that action.
struct ToolButtonHead : QAbstractButtonPrivate {
    QStyle::SubControl hoverControl;
    QRect hoverRect;
    QPointer<QAction> menuAction;
};
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0));

// Qt exports no type information of the button's private class to check.
__attribute__((no_sanitize("vptr"))) const QAction* MenuActionOf(const QToolButton& b)
{
    return static_cast<const ToolButtonHead*>(QObjectPrivate::get(const_cast<QToolButton*>(&b)))->menuAction;
}

}  // namespace

const QWidget* ButtonMenu(const QAbstractButton& b)
{
    if (auto* push = qobject_cast<const QPushButton*>(&b)) {
        // Closing the menu ends only the innermost of its loops: the one
        // outside is left running with nothing shown to close.
        Require(!push->menu() || !push->autoRepeat());
        return push->menu();
    }
    if (auto* tool = qobject_cast<const QToolButton*>(&b)) {
        // Qt shows the menu of the action it keeps whenever it keeps one: that
        // action can lose its menu (given none, or the menu deleted while the
        // action lives) and stay the button's, and Qt opens a null menu.
        if (MenuActionOf(*tool)) {
            Require(tool->menu() != nullptr);
            return tool->menu();
        }
        if (QAction* action = tool->defaultAction()) return action->menu();
    }
    return nullptr;
}

QWidget* Lasting(QWidget* w)
{
    for (const QObject* o = w; o; o = o->parent()) Require(!QObjectPrivate::get(const_cast<QObject*>(o))->deleteLaterCalled);
    return w;
}

const QWidget* AncestorOf(const QWidget* w, const QWidget& s)
{
    Require(w != nullptr, E_POINTER);
    for (const QWidget* o = &s; o != w; o = o->parentWidget()) Require(o != nullptr);
    return w;
}

namespace {

// Whether w is widget or one of its ancestors (parents of windows included).
bool AtOrAbove(const QObject* w, const QObject* widget)
{
    for (const QObject* o = widget; o; o = o->parent())
        if (o == w) return true;
    return false;
}

// Whether layout `l`, or a layout it holds, holds item.
bool Holds(const QLayout* l, const QLayoutItem* item)
{
    for (int i = 0;; ++i) {
        const QLayoutItem* it = l->itemAt(i);
        if (!it) return false;
        if (it == item) return true;
        if (const QLayout* sub = const_cast<QLayoutItem*>(it)->layout(); sub && Holds(sub, item)) return true;
    }
}

// The widget of the application whose layout holds item (null: none).
const QWidget* HolderOf(const QLayoutItem* item)
{
    for (const QWidget* w : QApplication::allWidgets())
        if (const QLayout* l = w->layout(); l && Holds(l, item)) return w;
    return nullptr;
}

// Whether item, or a layout item it holds, is a widget at or above `widget`.
bool HoldsAtOrAbove(QLayoutItem* item, const QWidget* widget)
{
    if (!widget) return false;
    if (const QWidget* w = item->widget(); w && AtOrAbove(w, widget)) return true;
    if (QLayout* l = item->layout()) {
        for (int i = 0;; ++i) {
            QLayoutItem* it = l->itemAt(i);
            if (!it) break;
            if (HoldsAtOrAbove(it, widget)) return true;
        }
    }
    return false;
}

// Qt 5 keeps a dialog's extension only for older code.
QWidget* ExtensionOf(const QDialog& dialog)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return dialog.extension();
#pragma GCC diagnostic pop
}

// Whether a widget action holds w as its own widget. The widget keeps no
// trace of the action: it is sought among the application's widget actions,
// wherever they sit.
bool ActionsWidget(const QWidget* w)
{
    for (const QObject* o : ObjectsHere(QWidgetAction::staticMetaObject))
        if (static_cast<const QWidgetAction*>(o)->defaultWidget() == w) return true;
    // Those made before the object table, where the application's widgets show them or under
    // its windows or itself.
    const auto holds = [w](const QObject* o) {
        const auto* action = qobject_cast<const QWidgetAction*>(o);
        return action && action->defaultWidget() == w;
    };
    for (const QWidget* shown : QApplication::allWidgets())
        for (const QAction* a : shown->actions())
            if (holds(a)) return true;
    QObjectList tops;
    for (QWidget* top : QApplication::topLevelWidgets()) tops.append(top);
    if (QObject* app = QCoreApplication::instance()) tops.append(app);
    for (const QObject* top : tops)
        for (const QWidgetAction* a : top->findChildren<QWidgetAction*>())
            if (holds(a)) return true;
    return false;
}

// The application's widget actions by the widgets they keep as their own,
// sought as ActionsWidget does.
QHash<const QObject*, const QObject*> WidgetActions()
{
    QHash<const QObject*, const QObject*> owners;
    const auto add = [&owners](const QObject* o) {
        if (const auto* action = qobject_cast<const QWidgetAction*>(o); action && action->defaultWidget())
            owners.insert(action->defaultWidget(), action);
    };
    for (const QObject* o : ObjectsHere(QWidgetAction::staticMetaObject)) add(o);
    for (const QWidget* shown : QApplication::allWidgets())
        for (const QAction* a : shown->actions()) add(a);
    QObjectList tops;
    for (QWidget* top : QApplication::topLevelWidgets()) tops.append(top);
    if (QObject* app = QCoreApplication::instance()) tops.append(app);
    for (const QObject* top : tops)
        for (const QWidgetAction* a : top->findChildren<QWidgetAction*>()) add(a);
    return owners;
}

// The platform windows Qt deletes and forgets when it takes a window's own
// away: the window's, and those of its native children, each torn down with
// its own native children first.
void ForgottenWindows(const QWidget* w, QSet<const QWindow*>& windows)
{
    if (const QWindow* handle = w->windowHandle()) windows.insert(handle);
    for (const QObject* o : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(o);
            child && child->testAttribute(Qt::WA_NativeWindow) && child->windowHandle())
            ForgottenWindows(child, windows);
}

// The platform windows at and above widget, and those they lead to through
// their parents and transient parents (a loop already made ends the walk).
QSet<const QWindow*> WindowsAbove(const QWidget& widget)
{
    QSet<const QWindow*> reached;
    QVector<const QWindow*> next;
    for (const QWidget* p = &widget; p; p = p->parentWidget())
        if (const QWindow* handle = p->windowHandle()) next.append(handle);
    while (!next.isEmpty()) {
        const QWindow* h = next.takeLast();
        if (!h || reached.contains(h)) continue;
        reached.insert(h);
        next.append(h->parent(QWindow::ExcludeTransients));
        next.append(h->transientParent());
    }
    return reached;
}

}  // namespace

void Untangled(const QObject& parent, const QObject* w)
{
    const auto* p = qobject_cast<const QWidget*>(&parent);
    const auto* widget = qobject_cast<const QWidget*>(w);
    if (!p || !widget) return;
    const QSet<const QWindow*> above = WindowsAbove(*p);
    const auto reached = [&above](const QWidget* x) { return x->windowHandle() && above.contains(x->windowHandle()); };
    Require(!reached(widget));
    for (const QWidget* inside : widget->findChildren<QWidget*>()) Require(!reached(inside));
}

QWidget* Unstranded(QWidget* w)
{
    const QWindow* handle = w ? w->windowHandle() : nullptr;
    if (!handle || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) ||
        w->testAttribute(Qt::WA_NativeWindow))
        return w;
    QSet<const QWindow*> forgotten;
    ForgottenWindows(w, forgotten);
    QSet<const QWindow*> lost;
    for (const QWindow* inside : handle->findChildren<QWindow*>())
        if (!forgotten.contains(inside)) lost.insert(inside);
    if (lost.isEmpty()) return w;
    for (const QWidget* other : QApplication::allWidgets()) Require(!lost.contains(other->windowHandle()));
    return w;
}

bool OwnsOrIs(const QObject* o, const QObject& parent)
{
    if (!o) return false;
    for (const QObject* up = &parent; up; up = up->parent())
        if (up == o) return true;
    // Reached past a widget action's widget, o is the last such action or
    // above it: without one inside o the walk ends here.
    if (!qobject_cast<const QWidgetAction*>(o) && o->findChildren<QWidgetAction*>().isEmpty()) return false;
    const auto owners = WidgetActions();
    // Up through parents and the actions keeping widgets on the way: a
    // widget's parent and its action may differ, and a cycle already made
    // ends the walk.
    QSet<const QObject*> seen;
    QVector<const QObject*> next{&parent};
    while (!next.isEmpty()) {
        for (const QObject* up = next.takeLast(); up && !seen.contains(up); up = up->parent()) {
            if (up == o) return true;
            seen.insert(up);
            if (const QObject* action = owners.value(up)) next.append(action);
        }
    }
    return false;
}

QWidget* Unheld(QWidget* w, bool child)
{
    if (!w) return w;
    // The desktop is the application's: taken into a window it is shown as a
    // child without the window it reads, and deleted twice (with the window,
    // then by the application).
    Require(w->windowType() != Qt::Desktop);
    if (child) Unstranded(w);
    // Qt names the widgets it makes as parts of its own qt_... (a tool box's
    // buttons, a tab widget's bar and stack, a spin box's line edit, a message
    // box's labels, a dock widget's title buttons): it keeps them by plain
    // pointers and takes their parent for the class that made them.
    const QString name = w->objectName();
    Require(!name.startsWith(QLatin1String("qt_")) && !name.startsWith(QLatin1String("__qt__")));
    // A focus frame places itself beside the widget it follows and maps that
    // widget's place into its own parent, walking up from the widget: moved
    // elsewhere, either walk runs past the top.
    Require(!qobject_cast<const QFocusFrame*>(w));
    Unfollowed(w);
    // A menu runs its loop as a popup window whenever its button, action or
    // bar opens it, after a delay too: taken into another widget it is no
    // window, and closing the application's popup no longer ends that loop.
    Require(!qobject_cast<const QMenu*>(w) || !w->isWindow());
    // A splitter keeps its handles, a dialog its extension, by plain pointers;
    // a status bar or a dialog its size grip too.
    Require(!qobject_cast<const QSplitterHandle*>(w));
    Require(!qobject_cast<const QSizeGrip*>(w) ||
            !(qobject_cast<const QStatusBar*>(w->parentWidget()) || qobject_cast<const QDialog*>(w->parentWidget())));
    if (const auto* dialog = qobject_cast<const QDialog*>(w->parentWidget())) Require(ExtensionOf(*dialog) != w);
    // A combo box keeps its line edit by a plain pointer too, and goes on
    // setting its text after the new owner deleted it.
    if (const auto* combo = qobject_cast<const QComboBox*>(w->parentWidget())) Require(combo->lineEdit() != w);
    // And the popup it made for its view, with the popup's scroll arrows: the
    // combo box reads its popup at each change of its view or model, the popup
    // its arrows, wherever they went (deleted with their new owner).
    Require(!w->inherits("QComboBoxPrivateContainer") && !w->inherits("QComboBoxPrivateScroller"));
    // So does a tab widget its corner widgets, and a button box its buttons (a
    // message box's are its box's): the box deletes them when cleared or given
    // other standard buttons, wherever they went.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()))
        Require(tabs->cornerWidget(Qt::TopLeftCorner) != w && tabs->cornerWidget(Qt::TopRightCorner) != w);
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(w->parentWidget()))
        Require(!box->buttons().contains(qobject_cast<QAbstractButton*>(w)));
    // A widget action deletes its own widget with itself or when given
    // another, wherever the widget went.
    Require(!ActionsWidget(w));
    // A progress dialog keeps its label, bar and cancel button by plain
    // pointers and deletes each when given another, wherever it went: no child
    // of it of those kinds (its own cannot be told from others).
    if (qobject_cast<const QProgressDialog*>(w->parentWidget()))
        Require(!qobject_cast<const QLabel*>(w) && !qobject_cast<const QProgressBar*>(w) &&
                !qobject_cast<const QPushButton*>(w));
    // Qt's file, font, colour and input dialogs and its error message keep
    // every part they made by plain pointers and use them at each resize or
    // change (a file dialog raises its buttons): nothing inside one is taken.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        Require(!qobject_cast<const QFileDialog*>(p) && !qobject_cast<const QFontDialog*>(p) &&
                !qobject_cast<const QColorDialog*>(p) && !qobject_cast<const QInputDialog*>(p) &&
                !qobject_cast<const QErrorMessage*>(p));
    // A layout sees a widget it holds leave only as its widget's own layout,
    // turned on: one of no widget (or turned off) keeps its item for w, and
    // reads it after w is deleted elsewhere.
    if (const QLayoutItem* item = QWidgetPrivate::get(w)->widgetItem) {
        const QWidget* p = w->parentWidget();
        const QLayout* top = p ? p->layout() : nullptr;
        Require(top && top->isEnabled() && Holds(top, item));
    }
    // A layout keeps its menu bar by a plain pointer too, and a main window
    // deletes (later) the one it is given another for, wherever it went.
    if (const QWidget* parent = w->parentWidget())
        if (const QLayout* layout = parent->layout()) Require(layout->menuBar() != w);
    // One whose deletion its owner asked for goes with the next events,
    // wherever it went (a main window's menu bar it was given another for).
    Require(!QObjectPrivate::get(w)->deleteLaterCalled);
    // A completer keeps its popup by a plain pointer as well, and watches its
    // events: none of the completers watching w has it as its popup.
    if (const QObjectPrivate::ExtraData* extra = QObjectPrivate::get(w)->extraData)
        for (const QPointer<QObject>& filter : extra->eventFilters)
            if (const auto* completer = qobject_cast<const QCompleter*>(filter.data()))
                Require(completer->popup() != w);
    // A tool bar deletes (later) the button it made for an action once that
    // leaves its layout, as it does when the button is taken elsewhere.
    if (const auto* bar = qobject_cast<const QToolBar*>(w->parentWidget()))
        for (QAction* action : bar->actions()) Require(bar->widgetForAction(action) != w);
    // The viewport and the corner widget are children of the area, a scroll
    // bar a child of one of the area's bar containers.
    QWidget* p = w->parentWidget();
    for (int up = 0; p && up < 2; ++up, p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            Require(area->viewport() != w && area->cornerWidget() != w && area->horizontalScrollBar() != w &&
                    area->verticalScrollBar() != w);
        }
        // A scroll area's widget (a tool box's page too) stays watched by it
        // wherever it goes: sized by two areas, each resize calls the other's
        // again, and the area deletes it when given another.
        if (const auto* scroll = qobject_cast<const QScrollArea*>(p)) Require(scroll->widget() != w);
        // An item view's header, a child of the view: the view keeps it unwatched too.
        if (const auto* tree = qobject_cast<const QTreeView*>(p)) Require(tree->header() != w);
        if (const auto* table = qobject_cast<const QTableView*>(p))
            Require(table->horizontalHeader() != w && table->verticalHeader() != w);
        // An item view's editors and index widgets, children of its viewport:
        // the view lists them by plain pointers, shows and places them at each
        // layout and deletes them when it closes them.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(p)) Require(view->viewport() != w->parentWidget());
        // A combo box's view, in the popup it made under itself: the combo
        // box sizes, shows and deletes it by a plain pointer wherever it went.
        // (Asked only of a view: view() makes the popup where there is none.)
        if (const auto* combo = qobject_cast<QComboBox*>(p); combo && qobject_cast<const QAbstractItemView*>(w))
            Require(combo->view() != w);
    }
    return w;
}

QWidget* BoxButton(const QList<QAbstractButton*>& held, QAbstractButton* b)
{
    // Qt makes the button a window of no parent before it takes it: one
    // made on screen keeps what lies inside it.
    return held.contains(b) ? Unfollowed(b) : Unheld(b, false);
}

namespace {

// A focus frame watches the widget it follows through an event filter, and
// stays where that widget was when it began (the widget may since have become
// a window): the filters tell, the frames of w's window do not.
void RequireUnfollowedAlone(QWidget* w)
{
    if (const QObjectPrivate::ExtraData* extra = QObjectPrivate::get(w)->extraData)
        for (const QPointer<QObject>& filter : extra->eventFilters)
            if (const auto* frame = qobject_cast<const QFocusFrame*>(filter.data())) Require(frame->widget() != w);
}

}  // namespace

QWidget* Unfollowed(QWidget* w)
{
    if (!w) return w;
    RequireUnfollowedAlone(w);
    for (QWidget* inside : w->findChildren<QWidget*>()) RequireUnfollowedAlone(inside);
    return w;
}

namespace {

bool HoldsWidget(QLayout* l)
{
    for (int i = 0;; ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (!item) return false;
        if (item->widget()) return true;
        if (QLayout* sub = item->layout(); sub && HoldsWidget(sub)) return true;
    }
}

}  // namespace

QLayoutItem* GivenUp(QLayoutItem* item)
{
    if (QLayout* l = item ? item->layout() : nullptr) Require(!HoldsWidget(l));
    return item;
}

int GivenUp(const QLayout& l, int index)
{
    GivenUp(l.itemAt(index));
    return index;
}

const QWidgetAction& OwnWidget(const QWidgetAction& a)
{
    const auto* d = static_cast<const QWidgetActionPrivate*>(QObjectPrivate::get(const_cast<QWidgetAction*>(&a)));
    const QWidget* w = a.defaultWidget();
    Require(d->defaultWidgetInUse || !w || !w->parent());
    return a;
}

int ReleasedPage(QToolBox& box, int index)
{
    QWidget* page = box.widget(index);
    for (QWidget* p = page ? page->parentWidget() : nullptr; p && p != &box; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() == page) {
            area->takeWidget();
            break;
        }
    }
    return index;
}

namespace {

// w, if it is a menu, and every menu it shows in through the menus' own
// actions, at any depth (each once: a loop made elsewhere still ends).
QVector<const QMenu*> MenusAbove(const QWidget* w)
{
    QVector<const QMenu*> menus;
    QVector<const QWidget*> next{w};
    while (!next.isEmpty()) {
        const auto* menu = qobject_cast<const QMenu*>(next.takeLast());
        if (!menu || menus.contains(menu)) continue;
        menus.append(menu);
        for (const QWidget* shown : menu->menuAction()->associatedWidgets()) next.append(shown);
    }
    return menus;
}

}  // namespace

QAction* Unlooped(const QWidget& w, QAction* a)
{
    if (!a) return a;
    for (const QMenu* menu : MenusAbove(&w)) Require(menu->menuAction() != a && menu != a->menu());
    // A widget action's own widget goes into the menu or tool bar that takes
    // the action, as its child: w itself, or a widget w lies in (across
    // windows: a menu's parent too), would become its own ancestor, and Qt's
    // walks up the parents never end.
    if (const auto* wa = qobject_cast<const QWidgetAction*>(a))
        if (const QWidget* own = wa->defaultWidget())
            for (const QWidget* p = &w; p; p = p->parentWidget()) Require(p != own);
    return a;
}

const QList<QAction*>& Unlooped(const QWidget& w, const QList<QAction*>& actions)
{
    for (QAction* a : actions) Unlooped(w, a);
    return actions;
}

QAction* ShownAction(const QWidget& w, QAction* a)
{
    if (!a || !(qobject_cast<const QToolButton*>(&w) || qobject_cast<const QToolBar*>(&w) ||
                qobject_cast<const QMenu*>(&w) || qobject_cast<const QMenuBar*>(&w)))
        return a;
    TextGrowth(w, a->text());
    TextGrowth(w, a->iconText());
    return a;
}

const QList<QAction*>& ShownAction(const QWidget& w, const QList<QAction*>& actions)
{
    for (QAction* a : actions) ShownAction(w, a);
    return actions;
}

QMenu* MenuFor(const QAction& a, QMenu* m)
{
    if (!m) return m;
    for (const QWidget* w : a.associatedWidgets())
        for (const QMenu* menu : MenusAbove(w)) Require(menu != m);
    return m;
}

bool Inside(const QObject* o, const QObject* held)
{
    if (!o || !held) return false;
    for (const QObject* p = o->parent(); p; p = p->parent())
        if (p == held) return true;
    return false;
}

QWidget* Placed(const QLayout& layout, QWidget* w)
{
    Require(w != nullptr, E_POINTER);
    Unheld(w);
    if (const QWidget* parent = layout.parentWidget()) {
        Require(!AtOrAbove(w, parent));
        Untangled(*parent, w);
        MovedFonts(*parent, w);
        // The widget's least size joins the window's (one sized while it was elsewhere).
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        WindowGrowth(parent->window(), least.width(), least.height());
    } else {
        Require(!w->parent());
    }
    return w;
}

QWidget* Unlisted(const QStatusBar& bar, QWidget* w)
{
    // The bar lays out every widget it lists, a hidden one too.
    Require(!w || !ItemOf(bar.layout(), w));
    return w;
}

QLayoutItem* FreeItem(const QLayout& layout, QLayoutItem* item)
{
    Require(item != nullptr, E_POINTER);
    if (const QLayout* taken = item->layout()) {
        Require(!taken->parent());
        Require(!AtOrAbove(taken, &layout));
    }
    if (QWidget* w = item->widget()) {
        Unheld(w);
        // A layout learns of a widget's end from its own widget's children
        // only: an item over another's child would outlive its widget.
        Require(w->parentWidget() == layout.parentWidget());
    }
    Require(!HoldsAtOrAbove(item, layout.parentWidget()));
    Require(!HolderOf(item));
    if (const QLayout* taken = item->layout(); taken && layout.parentWidget()) LayoutMoved(*layout.parentWidget(), *taken);
    // The item's least size joins the window's (a spacer sized while it was free).
    const QSize least = item->minimumSize();
    WindowGrowth(layout.parentWidget() ? layout.parentWidget()->window() : nullptr, least.width(), least.height());
    // From now on the layout's: a copy of ours is no longer ours to destroy,
    // and once the layout deleted it, it is refused.
    TakeCopy(item, typeid(*item));
    HandOver(ItemKind::LayoutItem, const_cast<QLayout*>(&layout), item);
    return item;
}

QLayout* FreeLayout(const QWidget& w, QLayout* l)
{
    Require(l != nullptr, E_POINTER);
    Require(!l->parent() || l->parent() == &w);
    Require(!HoldsAtOrAbove(l, &w));
    LayoutMoved(w, *l);
    return l;
}

void FinitePoints(const QPolygonF& p)
{
    for (const QPointF& point : p) Require(qIsFinite(point.x()) && qIsFinite(point.y()));
}

void FinitePoints(const QPainterPath& p)
{
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        Require(qIsFinite(e.x) && qIsFinite(e.y));
    }
}

namespace {

// A point finite and within +-kCoordinateMax (NaN compares false: refused as well).
bool NearPoint(double x, double y)
{
    const double limit = double(kCoordinateMax);
    return qAbs(x) <= limit && qAbs(y) <= limit;
}
bool NearPoint(const QPointF& p) { return NearPoint(p.x(), p.y()); }

// The sides Qt's path clipper cuts shapes into: each polygon or subpath
// closed, a curve cut into straight pieces by the size of its control
// points' bounds (3 to 64 points, as the clipper does).
struct ClipSides {
    std::vector<QLineF> sides;
    QPointF start, last;
    bool open = false;
    static void Near(const QPointF& p) { Require(NearPoint(p)); }
    void Add(const QPointF& a, const QPointF& b)
    {
        Near(b);
        Require(qint64(sides.size()) < kClipSides);
        sides.emplace_back(a, b);
    }
    void MoveTo(const QPointF& p)
    {
        Close();
        Near(p);
        start = last = p;
        open = true;
    }
    void LineTo(const QPointF& p)
    {
        if (!open) MoveTo(QPointF());
        Add(last, p);
        last = p;
    }
    void Close()
    {
        if (open && last != start) Add(last, start);
        open = false;
    }
    void CurveTo(const QPointF& c1, const QPointF& c2, const QPointF& end)
    {
        if (!open) MoveTo(QPointF());
        const QPointF from = last;
        for (const QPointF& q : {c1, c2, end}) Near(q);
        const double w = qMax(qMax(from.x(), c1.x()), qMax(c2.x(), end.x())) - qMin(qMin(from.x(), c1.x()), qMin(c2.x(), end.x()));
        const double h = qMax(qMax(from.y(), c1.y()), qMax(c2.y(), end.y())) - qMin(qMin(from.y(), c1.y()), qMin(c2.y(), end.y()));
        const int points = qBound(3, int(qMin(64.0, qMax(w, h) * (2 * 3.14 / 6))), 64);
        for (int i = 1; i < points; ++i) {
            const double t = double(i) / (points - 1), u = 1 - t;
            LineTo(u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end);
        }
    }
    template <class Point>
    void Polygon(const QVector<Point>& p)
    {
        for (int i = 0; i < p.size(); ++i) i ? LineTo(QPointF(p[i])) : MoveTo(QPointF(p[i]));
        Close();
    }
    void Path(const QPainterPath& path)
    {
        for (int i = 0, n = path.elementCount(); i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) MoveTo(e);
            else if (e.isLineTo()) LineTo(e);
            else if (e.isCurveTo() && i + 2 < n) {
                CurveTo(path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
        }
        Close();
    }
};

// Whether two sides meet at a point other than an end they share.
bool Meet(const QLineF& s, const QLineF& t)
{
    const QPointF a = s.p1(), b = s.p2(), c = t.p1(), d = t.p2();
    if (a == c || a == d || b == c || b == d) return false;
    auto side = [](const QPointF& p, const QPointF& q, const QPointF& r) {
        const double v = (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
        return (v > 0) - (v < 0);
    };
    auto on = [](const QPointF& p, const QPointF& q, const QPointF& r) {
        return qMin(p.x(), q.x()) <= r.x() && r.x() <= qMax(p.x(), q.x()) && qMin(p.y(), q.y()) <= r.y() &&
               r.y() <= qMax(p.y(), q.y());
    };
    const int o1 = side(a, b, c), o2 = side(a, b, d), o3 = side(c, d, a), o4 = side(c, d, b);
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) || (o3 == 0 && on(c, d, a)) || (o4 == 0 && on(c, d, b));
}

// The sides' crossings, counted by a sweep across x: at most kClipCrossings.
void CheckCrossings(const std::vector<QLineF>& sides)
{
    std::vector<int> order(sides.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    auto left = [&](int i) { return qMin(sides[size_t(i)].x1(), sides[size_t(i)].x2()); };
    auto right = [&](int i) { return qMax(sides[size_t(i)].x1(), sides[size_t(i)].x2()); };
    std::sort(order.begin(), order.end(), [&](int i, int j) { return left(i) < left(j); });
    std::vector<int> open;
    qint64 crossings = 0;
    for (int i : order) {
        const double x = left(i);
        open.erase(std::remove_if(open.begin(), open.end(), [&](int j) { return right(j) < x; }), open.end());
        const QLineF& s = sides[size_t(i)];
        for (int j : open) {
            const QLineF& t = sides[size_t(j)];
            if (qMax(s.y1(), s.y2()) < qMin(t.y1(), t.y2()) || qMax(t.y1(), t.y2()) < qMin(s.y1(), s.y2())) continue;
            if (Meet(s, t)) Require(++crossings <= kClipCrossings);
        }
        open.push_back(i);
    }
}

template <class Shape>
void ClipShapes(const Shape& a, const Shape& b)
{
    ClipSides c;
    for (const Shape* shape : {&a, &b}) {
        if constexpr (std::is_same_v<Shape, QPainterPath>) c.Path(*shape);
        else c.Polygon(*shape);
    }
    CheckCrossings(c.sides);
}

}  // namespace

void Clipped(const QPolygon& a, const QPolygon& b) { ClipShapes(a, b); }
void Clipped(const QPolygonF& a, const QPolygonF& b) { ClipShapes(a, b); }
void Clipped(const QPainterPath& a, const QPainterPath& b) { ClipShapes(a, b); }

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
    Require(GlyphFits(p.fontInfo().pixelSize(), p.deviceTransform()));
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
    Require(replay.isActive());
    replay.setFont(p.font());
    replay.setPen(p.pen());
    replay.setWindow(p.window());
    replay.setViewport(p.viewport());
    replay.setViewTransformEnabled(p.viewTransformEnabled());
    replay.setWorldTransform(p.worldTransform());
    replay.setWorldMatrixEnabled(p.worldMatrixEnabled());
    draw(replay);
    replay.end();
    Require(!device.engine.refused);
    return p;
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
            Require(false);
        }
    }
    layout.endLayout();
}

void JustifiedLines(const QPainter& p, qreal w, const QTextOption& option, const QString& text)
{
    // Qt draws with the option's alignment, wrapping unless it wraps nowhere.
    JustifiedLines(p, w, int(option.alignment()) | (option.wrapMode() != QTextOption::NoWrap ? int(Qt::TextWordWrap) : 0), text);
}

const QRect& Bounded(const QRect& r)
{
    // The ends as Qt keeps them: right() and bottom() are x + width - 1.
    Require(InCoordinates(r.left()) && InCoordinates(r.top()) && InCoordinates(r.right()) && InCoordinates(r.bottom()));
    return r;
}

const QPainterPath& Bounded(const QPainterPath& p)
{
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        Require(NearPoint(e.x, e.y));
    }
    return p;
}

namespace {

// A shape's outline as the segments a pen follows, in the painter's
// coordinates: a rectangle's sides and diagonal (what its ellipse, arcs, pies,
// chords and rounded corners take at most), a polygon's sides, a path's
// control polygon (longer than its curves). Each segment is checked as it
// comes, its lengths summed: a shape of millions of points keeps no copy.
struct Outline {
    explicit Outline(const QTransform& t) : map(t) {}
    QTransform map;
    double logical = 0, device = 0;
    void Add(const QPointF& a, const QPointF& b) { Add(QLineF(a, b)); }
    void Add(const QLineF& l)
    {
        const QLineF d = map.map(l);
        Require(NearPoint(l.p1()) && NearPoint(l.p2()) && NearPoint(d.p1()) && NearPoint(d.p2()));
        logical += l.length();
        device += d.length();
    }
    void Add(const QLine& l) { Add(QLineF(l)); }
    void Add(const QRectF& r)
    {
        const QPointF a = r.topLeft(), b = r.topRight(), c = r.bottomRight(), d = r.bottomLeft();
        for (const QLineF& l : {QLineF(a, b), QLineF(b, c), QLineF(c, d), QLineF(d, a), QLineF(a, c)}) Add(l);
    }
    // QRect's right and bottom are one short of its far side (its own width
    // and height wrap for ends far apart).
    void Add(const QRect& r) { Add(QRectF(QPointF(r.left(), r.top()), QPointF(qreal(r.right()) + 1, qreal(r.bottom()) + 1))); }
    template <class Point>
    void Polygon(const Point* p, int n)
    {
        for (int i = 1; i < n; ++i) Add(QPointF(p[i - 1]), QPointF(p[i]));
        if (n > 1) Add(QPointF(p[n - 1]), QPointF(p[0]));
        if (n == 1) Add(QPointF(p[0]), QPointF(p[0]));
    }
    template <class Point>
    void Pairs(const QVector<Point>& v)
    {
        for (int i = 0; i + 1 < v.size(); i += 2) Add(QPointF(v[i]), QPointF(v[i + 1]));
    }
    void Add(const QPainterPath& path)
    {
        QPointF last;
        for (int i = 0, n = path.elementCount(); i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF at(e.x, e.y);
            Add(e.type == QPainterPath::MoveToElement ? at : last, at);
            last = at;
        }
    }
};

void Of(Outline& o, const QRectF& r) { o.Add(r); }
void Of(Outline& o, const QRect& r) { o.Add(r); }
void Of(Outline& o, const QLineF& l) { o.Add(l); }
void Of(Outline& o, const QLine& l) { o.Add(l); }
void Of(Outline& o, const QPolygonF& p) { o.Polygon(p.constData(), p.size()); }
void Of(Outline& o, const QPolygon& p) { o.Polygon(p.constData(), p.size()); }
void Of(Outline& o, const QPainterPath& p) { o.Add(p); }
void Of(Outline& o, const QVector<QPointF>& v) { o.Pairs(v); }
void Of(Outline& o, const QVector<QPoint>& v) { o.Pairs(v); }
template <class T>
void Of(Outline& o, const QVector<T>& v)
{
    for (const T& t : v) Of(o, t);
}

Outline OutlineFor(const QPainter& p) { return Outline(p.isActive() ? p.combinedTransform() : QTransform()); }

void Check(const QPainter& p, const Outline& o, const QPen& pen)
{
    const double length = DashLength(pen);
    Require(qIsFinite(length));
    if (qFuzzyIsNull(length)) return;  // not dashed, or Qt strokes nothing
    const bool cosmetic = pen.isCosmetic() || (pen.widthF() == 0 && p.testRenderHint(QPainter::Qt4CompatiblePainting));
    Require((cosmetic ? o.device : o.logical) / length <= double(kMaxDashes));
}

const QPainter* PainterOf(const QPaintEngine& e)
{
    const QPainter* p = e.isActive() ? e.painter() : nullptr;
    return p && p->isActive() && p->paintEngine() == &e ? p : nullptr;
}

}  // namespace

double DashLength(const QPen& pen)
{
    if (pen.style() <= Qt::SolidLine || pen.style() > Qt::CustomDashLine) return 0;
    const QVector<qreal> pattern = pen.dashPattern();
    double length = 0;
    for (int i = 0; i < qMin(pattern.size(), 32); ++i) length += qMax(pattern[i], qreal(0));
    return length * (pen.widthF() ? pen.widthF() : 1);
}

template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape, const QPen& pen)
{
    Outline o = OutlineFor(p);
    Of(o, shape);
    Check(p, o, pen);
    return shape;
}

template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape)
{
    return Stroked(p, shape, p.isActive() ? p.pen() : QPen(Qt::NoPen));
}

template <class Shape>
const Shape& Stroked(const QPaintEngine& e, const Shape& shape)
{
    if (const QPainter* p = PainterOf(e)) Stroked(*p, shape);
    return shape;
}

template <class Point>
int Stroked(const QPainter& p, const Point* points, int count)
{
    Outline o = OutlineFor(p);
    // Points in a row (a polyline's, a polygon's, or pairs of them): the sides between them.
    if constexpr (std::is_same_v<Point, QPointF> || std::is_same_v<Point, QPoint>)
        o.Polygon(points, count);
    else
        for (int i = 0; i < count; ++i) Of(o, points[i]);
    Check(p, o, p.isActive() ? p.pen() : QPen(Qt::NoPen));
    return count;
}

template <class Point>
int Stroked(const QPaintEngine& e, const Point* points, int count)
{
    if (const QPainter* p = PainterOf(e)) Stroked(*p, points, count);
    return count;
}

#define KVQT_STROKED(Shape)                                                             \
    template const Shape& Stroked(const QPainter&, const Shape&);                       \
    template const Shape& Stroked(const QPainter&, const Shape&, const QPen&);          \
    template const Shape& Stroked(const QPaintEngine&, const Shape&);
KVQT_STROKED(QRectF)
KVQT_STROKED(QRect)
KVQT_STROKED(QLineF)
KVQT_STROKED(QLine)
KVQT_STROKED(QPolygonF)
KVQT_STROKED(QPolygon)
KVQT_STROKED(QPainterPath)
KVQT_STROKED(QVector<QLineF>)
KVQT_STROKED(QVector<QLine>)
KVQT_STROKED(QVector<QPointF>)
KVQT_STROKED(QVector<QPoint>)
KVQT_STROKED(QVector<QRectF>)
KVQT_STROKED(QVector<QRect>)
#undef KVQT_STROKED
#define KVQT_STROKED(Point)                                               \
    template int Stroked(const QPainter&, const Point*, int);             \
    template int Stroked(const QPaintEngine&, const Point*, int);
KVQT_STROKED(QPointF)
KVQT_STROKED(QPoint)
KVQT_STROKED(QLineF)
KVQT_STROKED(QLine)
KVQT_STROKED(QRectF)
KVQT_STROKED(QRect)
#undef KVQT_STROKED

template <class Point>
int Dotted(const QPainter& p, const Point* points, int count)
{
    Outline o = OutlineFor(p);
    // Qt strokes each point as a line a 63rd of a pixel long.
    for (int i = 0; i < count; ++i) o.Add(QPointF(points[i]), QPointF(points[i]) + QPointF(1 / 63.0, 0));
    Check(p, o, p.isActive() ? p.pen() : QPen(Qt::NoPen));
    return count;
}

template <class Point>
int Dotted(const QPaintEngine& e, const Point* points, int count)
{
    if (const QPainter* p = PainterOf(e)) Dotted(*p, points, count);
    return count;
}

template <class Polygon>
const Polygon& Dotted(const QPainter& p, const Polygon& points)
{
    Dotted(p, points.constData(), points.size());
    return points;
}

template int Dotted(const QPainter&, const QPointF*, int);
template int Dotted(const QPainter&, const QPoint*, int);
template int Dotted(const QPaintEngine&, const QPointF*, int);
template int Dotted(const QPaintEngine&, const QPoint*, int);
template const QPolygonF& Dotted(const QPainter&, const QPolygonF&);
template const QPolygon& Dotted(const QPainter&, const QPolygon&);

namespace {

// One clip as Qt makes it a region under m (its transform then times the
// inverse of the painter's now).
void ClipRead(const QPainterClipInfo& clip, const QTransform& m)
{
    // Past a scale Qt fills the mapped shape again as a polygon.
    const bool filled = m.type() > QTransform::TxScale;
    switch (clip.clipType) {
    case QPainterClipInfo::PathClip: {
        // Always filled: the path's points, mapped, and their bounds.
        const QPainterPath& path = clip.path;
        double left = 0, top = 0, right = 0, bottom = 0;
        for (int i = 0, n = path.elementCount(); i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF at = m.map(QPointF(e.x, e.y));
            Require(NearPoint(at));
            left = i ? qMin(left, at.x()) : at.x();
            right = i ? qMax(right, at.x()) : at.x();
            top = i ? qMin(top, at.y()) : at.y();
            bottom = i ? qMax(bottom, at.y()) : at.y();
        }
        Require((right - left) * (bottom - top) <= double(kMemoryBudget / 4));
        return;
    }
    case QPainterClipInfo::RegionClip:
        Mapped(m, clip.region);
        if (filled && !clip.region.isEmpty()) TransformedPixels(clip.region.boundingRect().size(), m);
        return;
    case QPainterClipInfo::RectFClip:
        // Qt reads it as the rectangle of ints it rounds to.
        Require(NearPoint(clip.rectf.topLeft()) && NearPoint(clip.rectf.bottomRight()));
        Mapped(m, clip.rectf.toRect());
        if (filled) TransformedPixels(clip.rectf.toRect().size(), m);
        return;
    case QPainterClipInfo::RectClip:
        Mapped(m, clip.rect);
        if (filled) TransformedPixels(clip.rect.size(), m);
        return;
    }
}

const QVector<QPainterClipInfo>& ClipsOf(const QPainter& p)
{
    return QPainterPrivate::get(const_cast<QPainter*>(&p))->state->clipInfo;
}

}  // namespace

const QPainter& ClipRegion(const QPainter& p)
{
    if (!p.isActive()) return p;
    // Qt's inverse: the identity for a transform that has none.
    const QTransform back = p.deviceTransform().inverted();
    for (const QPainterClipInfo& clip : ClipsOf(p)) ClipRead(clip, clip.matrix * back);
    return p;
}

const QPainter& ClipPath(const QPainter& p)
{
    if (!p.isActive()) return p;
    const QVector<QPainterClipInfo>& clips = ClipsOf(p);
    // One path or rectangle of ints: Qt maps it as a path, no region made.
    if (clips.size() == 1 && (clips[0].clipType == QPainterClipInfo::PathClip || clips[0].clipType == QPainterClipInfo::RectClip))
        return p;
    return ClipRegion(p);
}

const QString& Breakable(const QString& text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qint64 work = 0;
    for (qint64 from = 0, at = breaks.toNextBoundary(); at >= 0; from = at, at = breaks.toNextBoundary()) {
        work += (at - from) * (at - from);
        Require(work <= kLayoutWork);
    }
    return text;
}

const QTextCursor& WholeFrames(const QTextCursor& s)
{
    if (s.isNull() || !s.hasSelection()) return s;
    QTextCursor made(s);
    made.setPosition(s.anchor());
    made.setPosition(s.position(), QTextCursor::KeepAnchor);
    Require(made.selectionStart() == s.selectionStart() && made.selectionEnd() == s.selectionEnd());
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
    Require(!doc || !doc->docHandle()->isInEditBlock());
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
        Require(info.isFile() && info.size() <= kDocumentText);
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;  // Qt reads nothing either
        // Sizes of files the system makes up as they are read say nothing.
        const QByteArray bytes = file.read(kDocumentText + 1);
        Require(bytes.size() <= kDocumentText);
        Breakable(QString::fromUtf8(bytes));
        RichImagesAnew(*s.document(), QString::fromUtf8(bytes));
    }
    return url;
}

namespace {

// A document's resources, given and read, are private to Qt; reached by the
// members' names (an explicit instantiation may name private members).
template <auto Member, class Tag>
struct Reach {
    friend constexpr auto Get(Tag) { return Member; }
};
struct GivenResources {
    friend constexpr auto Get(GivenResources);
};
template struct Reach<&QTextDocumentPrivate::resources, GivenResources>;
struct ReadResources {
    friend constexpr auto Get(ReadResources);
};
template struct Reach<&QTextDocumentPrivate::cachedResources, ReadResources>;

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
        Require(info.isFile() && info.size() <= kMemoryBudget);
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
        Require(pixels <= kMemoryBudget / 4);
    }
    heights += ImageHeightsIn(parsed, doc, sources);
    // Not a number compares false: refused as well.
    Require(heights <= kImageHeights);
}

}  // namespace

namespace {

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
            Require(!f.isImageFormat() || !qobject_cast<QTextFrame*>(brought.objectForFormat(f)));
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

void TextGrowth(const QAction& s, const QString& text)
{
    for (const QWidget* w : s.associatedWidgets()) TextGrowth(*w, text);
}

int LayoutGrowth(const QLayout& l, qint64 n)
{
    const QWidget* parent = l.parentWidget();
    WindowGrowth(parent ? parent->window() : nullptr, n, n);
    return int(n);
}

int SpacerLength(const QLayout& l, qint64 n)
{
    if (n >= 0) return LayoutGrowth(l, n);
    qint64 beyond = -n;
    for (int i = 0, count = l.count(); i < count; ++i) {
        QLayoutItem* item = l.itemAt(i);
        if (const QSpacerItem* spacer = item ? item->spacerItem() : nullptr) {
            const QSize size = spacer->sizeHint();
            beyond += qMax(0, -size.width()) + qMax(0, -size.height());
        }
    }
    LayoutGrowth(l, beyond);
    return int(n);
}

int ItemGrowth(const QLayoutItem& item, qint64 w, qint64 h)
{
    const int width = int(Length(w));
    Length(h);
    if (const QWidget* holder = HolderOf(&item)) WindowGrowth(holder->window(), w, h);
    return width;
}

namespace {

void CheckSlider(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page, bool ticks,
                 qint64 interval)
{
    max = qMax(min, max);
    Require(single > INT_MIN && page > INT_MIN);
    single = qAbs(single);
    page = qAbs(page);
    const qint64 step = qMax(single, page);
    Require(max - min <= INT_MAX && max + step <= INT_MAX && min - step >= INT_MIN);
    if (const auto* dial = qobject_cast<const QDial*>(&s); dial && dial->wrapping()) Require(max > min);
    if (!ticks) return;
    // Without an interval the style steps by a single or a page step.
    const qint64 by = interval > 0 ? interval : qMax<qint64>(1, qMin(single > 0 ? single : page, page > 0 ? page : single));
    Require((max - min) / by <= kMaxTicks && max + 1 + by <= INT_MAX);
}

// A horizontal or vertical scroll bar of an item view (inside the scroll
// area's container for it).
bool ViewBar(const QAbstractSlider& s)
{
    for (const QObject* o = s.parent(); o; o = o->parent())
        if (const auto* v = qobject_cast<const QAbstractItemView*>(o))
            return v->horizontalScrollBar() == &s || v->verticalScrollBar() == &s;
    return false;
}

bool HasTicks(const QAbstractSlider& s, qint64* interval)
{
    const auto* slider = qobject_cast<const QSlider*>(&s);
    *interval = slider ? slider->tickInterval() : 0;
    return slider && slider->tickPosition() != QSlider::NoTicks;
}

}  // namespace

void SliderSteps(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page)
{
    qint64 interval = 0;
    const bool ticks = HasTicks(s, &interval);
    CheckSlider(s, min, max, single, page, ticks, interval);
    // An item view reads its rows at its scroll bars' values (a list view
    // scrolling by items takes the value for a row of its layout, unchecked):
    // a range the view did not set puts the value on rows that are not there.
    // Its own bars keep within the range it gave them.
    if (ViewBar(s)) Require(min >= s.minimum() && qMax(min, max) <= s.maximum());
}

void SliderTicks(const QAbstractSlider& s, qint64 position, qint64 interval)
{
    CheckSlider(s, s.minimum(), s.maximum(), s.singleStep(), s.pageStep(), position != QSlider::NoTicks, interval);
}

QScrollBar* TakenBar(const QAbstractScrollArea& area, QScrollBar* bar, Qt::Orientation o)
{
    if (!bar || !qobject_cast<const QAbstractItemView*>(&area)) return bar;
    const QScrollBar* own = o == Qt::Horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
    Require(bar->value() >= own->minimum() && bar->value() <= own->maximum());
    return bar;
}

namespace {

template <class E>
bool IsA(const QEvent* e)
{
    return dynamic_cast<const E*>(e) != nullptr;
}

// The class Qt reads an event of each type as.
struct EventClass {
    QEvent::Type type;
    bool (*is)(const QEvent*);
};
const EventClass kEventClasses[] = {
    {QEvent::MouseButtonPress, IsA<QMouseEvent>},
    {QEvent::MouseButtonRelease, IsA<QMouseEvent>},
    {QEvent::MouseButtonDblClick, IsA<QMouseEvent>},
    {QEvent::MouseMove, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseMove, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonPress, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonRelease, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonDblClick, IsA<QMouseEvent>},
    {QEvent::Wheel, IsA<QWheelEvent>},
    {QEvent::TabletMove, IsA<QTabletEvent>},
    {QEvent::TabletPress, IsA<QTabletEvent>},
    {QEvent::TabletRelease, IsA<QTabletEvent>},
    {QEvent::TabletEnterProximity, IsA<QTabletEvent>},
    {QEvent::TabletLeaveProximity, IsA<QTabletEvent>},
    {QEvent::TabletTrackingChange, IsA<QTabletEvent>},
    {QEvent::KeyPress, IsA<QKeyEvent>},
    {QEvent::KeyRelease, IsA<QKeyEvent>},
    {QEvent::ShortcutOverride, IsA<QKeyEvent>},
    {QEvent::FocusIn, IsA<QFocusEvent>},
    {QEvent::FocusOut, IsA<QFocusEvent>},
    {QEvent::FocusAboutToChange, IsA<QFocusEvent>},
    {QEvent::Enter, IsA<QEnterEvent>},
    {QEvent::HoverEnter, IsA<QHoverEvent>},
    {QEvent::HoverLeave, IsA<QHoverEvent>},
    {QEvent::HoverMove, IsA<QHoverEvent>},
    {QEvent::Paint, IsA<QPaintEvent>},
    {QEvent::Move, IsA<QMoveEvent>},
    {QEvent::Resize, IsA<QResizeEvent>},
    {QEvent::Close, IsA<QCloseEvent>},
    {QEvent::ContextMenu, IsA<QContextMenuEvent>},
    {QEvent::DragEnter, IsA<QDragEnterEvent>},
    {QEvent::DragMove, IsA<QDragMoveEvent>},
    {QEvent::DragLeave, IsA<QDragLeaveEvent>},
    {QEvent::Drop, IsA<QDropEvent>},
    {QEvent::Show, IsA<QShowEvent>},
    {QEvent::Hide, IsA<QHideEvent>},
    {QEvent::WindowStateChange, IsA<QWindowStateChangeEvent>},
    {QEvent::ToolTip, IsA<QHelpEvent>},
    {QEvent::WhatsThis, IsA<QHelpEvent>},
    {QEvent::QueryWhatsThis, IsA<QHelpEvent>},
    {QEvent::StatusTip, IsA<QStatusTipEvent>},
    {QEvent::WhatsThisClicked, IsA<QWhatsThisClickedEvent>},
    {QEvent::ActionAdded, IsA<QActionEvent>},
    {QEvent::ActionChanged, IsA<QActionEvent>},
    {QEvent::ActionRemoved, IsA<QActionEvent>},
    {QEvent::DynamicPropertyChange, IsA<QDynamicPropertyChangeEvent>},
    {QEvent::TouchBegin, IsA<QTouchEvent>},
    {QEvent::TouchUpdate, IsA<QTouchEvent>},
    {QEvent::TouchEnd, IsA<QTouchEvent>},
    {QEvent::TouchCancel, IsA<QTouchEvent>},
    {QEvent::Gesture, IsA<QGestureEvent>},
    {QEvent::GestureOverride, IsA<QGestureEvent>},
    {QEvent::NativeGesture, IsA<QNativeGestureEvent>},
    {QEvent::InputMethod, IsA<QInputMethodEvent>},
    {QEvent::InputMethodQuery, IsA<QInputMethodQueryEvent>},
    {QEvent::Timer, IsA<QTimerEvent>},
    {QEvent::ChildAdded, IsA<QChildEvent>},
    {QEvent::ChildPolished, IsA<QChildEvent>},
    {QEvent::ChildRemoved, IsA<QChildEvent>},
    {QEvent::Shortcut, IsA<QShortcutEvent>},
    {QEvent::FileOpen, IsA<QFileOpenEvent>},
    {QEvent::ScrollPrepare, IsA<QScrollPrepareEvent>},
    {QEvent::Scroll, IsA<QScrollEvent>},
    {QEvent::Expose, IsA<QExposeEvent>},
    {QEvent::PlatformSurface, IsA<QPlatformSurfaceEvent>},
    {QEvent::ApplicationStateChange, IsA<QApplicationStateChangeEvent>},
};

}  // namespace

const QEvent* TypedEvent(const QEvent* e)
{
    Require(e != nullptr, E_POINTER);
    // Qt's own private kinds, and the deletion of the receiver.
    const QEvent::Type type = e->type();
    Require(type != QEvent::MetaCall && type != QEvent::DeferredDelete && type != QEvent::ThreadChange);
    for (const EventClass& c : kEventClasses)
        if (c.type == type) Require(c.is(e));
    return e;
}

QWidget* Windowed(QWidget* w)
{
    Require(!w || w->isWindow() || w->windowHandle() != nullptr);
    return w;
}

const char* Signature(const unsigned char* p)
{
    Require(p != nullptr, E_POINTER);
    Require(Readable(p, -1));
    Require(std::strchr(reinterpret_cast<const char*>(p), '(') != nullptr);
    return reinterpret_cast<const char*>(p);
}

void MainLoop()
{
    throw Refusal{E_ACCESSDENIED};
}

void MainLoopRuns()
{
    QCoreApplication* app = QCoreApplication::instance();
    Require(app && static_cast<QCoreApplicationPrivate*>(QObjectPrivate::get(app))->in_exec, E_UNEXPECTED);
}

void SourceRows(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added)
{
    OfModel(parent, &proxy);
    const QAbstractItemModel* source = proxy.sourceModel();
    if (!source || added <= 0) return;
    const QModelIndex at = proxy.mapToSource(parent);
    Budget(qint64(source->rowCount(at)) + added, 256);
    Extent(added, source->columnCount(at));
    // The proxy's row may be any of the source's: counted from the first.
    if (source->inherits("QStringListModel")) ListRows(source->rowCount(at), 0, added);
    ShiftedRows(source->rowCount(at), 0, added);
}

void SourceColumns(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added)
{
    OfModel(parent, &proxy);
    const QAbstractItemModel* source = proxy.sourceModel();
    if (!source) return;
    const QModelIndex at = proxy.mapToSource(parent);
    const qint64 rows = source->rowCount(at), columns = source->columnCount(at) + qMax<qint64>(0, added);
    if (added > 0) {
        Budget(columns, 4096);
        Extent(added, rows);
    }
    ColumnMoves(rows, columns);
}

int ListRows(qint64 size, qint64 row, qint64 n)
{
    if (n < 1 || row < 0 || row > size) return int(n);
    Budget(size + n, 256);
    Require(n <= kMaxCells && n * (size - row) + n * (n - 1) / 2 <= kMaxCells);
    return int(n);
}

int ShiftedRows(qint64 size, qint64 row, qint64 n)
{
    if (n >= 1 && row >= 0 && row <= size) Require(n <= 16 * kMaxCells / qMax<qint64>(1, size - row));
    return int(n);
}

const QSize& ItemSize(const QSize& size)
{
    Require(size.width() <= kWindowSide && size.height() <= kWindowSide);
    return size;
}

const QString& ItemText(const QString& text)
{
    Require(text.size() <= kItemText);
    return text;
}

const QStringList& ItemTexts(const QStringList& texts)
{
    for (const QString& text : texts) ItemText(text);
    return texts;
}

const QVariant& ItemData(qint64 role, const QVariant& value)
{
    switch (role) {
    case Qt::SizeHintRole:
        ItemSize(value.toSize());
        break;
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A delegate draws what the value gives as a text (a byte array's
        // characters, a one-text list's text).
        ItemText(value.toString());
        break;
    case Qt::ToolTipRole: {
        const QString tip = value.toString();
        Require(tip.size() <= 32767);
        TipText(tip);
        break;
    }
    default:
        break;
    }
    return value;
}

int Stretches(const QBoxLayout& l, qint64 stretch, int replaced)
{
    qint64 sum = qAbs(stretch);
    for (int i = 0; i < l.count(); ++i)
        if (i != replaced) sum += qAbs(qint64(l.stretch(i)));
    Require(sum <= INT_MAX);
    return int(stretch);
}

int Stretches(const QGridLayout& l, Qt::Orientation o, int replaced, qint64 stretch)
{
    const bool rows = o == Qt::Vertical;
    qint64 sum = qAbs(stretch);
    for (int i = 0, n = rows ? l.rowCount() : l.columnCount(); i < n; ++i)
        if (i != replaced) sum += qAbs(qint64(rows ? l.rowStretch(i) : l.columnStretch(i)));
    Require(sum <= INT_MAX);
    return int(stretch);
}

int Stretches(const QStatusBar& bar, qint64 stretch)
{
    for (const QBoxLayout* box : bar.findChildren<QBoxLayout*>()) Stretches(*box, stretch);
    return int(stretch);
}

int SectionSizes(const QHeaderView& h, qint64 least, qint64 most)
{
    qint64 length = 0;
    for (int logical = 0; logical < h.count(); ++logical)
        if (!h.isSectionHidden(logical)) length += qBound(least, qint64(h.sectionSize(logical)), most);
    Require(length <= INT_MAX);
    return int(least);
}

qint64 SectionBreadth(const QHeaderView& h)
{
    const QSize hint = h.sizeHint();
    return h.orientation() == Qt::Horizontal ? qMax(h.height(), hint.height()) : qMax(h.width(), hint.width());
}

void SortArrow(const QHeaderView& h, qint64 logical)
{
    if (logical < 0 || logical >= h.count()) return;
    const qint64 half = (h.orientation() == Qt::Horizontal ? SectionBreadth(h) : h.sectionSize(int(logical))) / 2;
    Pixels(half, half);
}

void SortArrow(const QAbstractItemView& v, qint64 column, bool shown)
{
    const QHeaderView* h = nullptr;
    if (const auto* tree = qobject_cast<const QTreeView*>(&v)) h = tree->header();
    else if (const auto* table = qobject_cast<const QTableView*>(&v)) h = table->horizontalHeader();
    if (h && (shown || h->isSortIndicatorShown())) SortArrow(*h, column < 0 ? h->sortIndicatorSection() : column);
}

int SectionArea(const QHeaderView& h, qint64 size, int logical)
{
    Pixels(size, SectionBreadth(h));
    // A vertical header's sort indicator is as large as its section is long.
    if (h.orientation() == Qt::Vertical && h.isSortIndicatorShown() && (logical < 0 || logical == h.sortIndicatorSection()))
        Pixels(size / 2, size / 2);
    return int(size);
}

void SectionsAcross(const QHeaderView& h, qint64 breadth, double grown, const QHash<int, qint64>& lengths)
{
    const int n = h.count();
    const bool across = h.orientation() == Qt::Horizontal;
    const int sorted = h.isSortIndicatorShown() ? h.sortIndicatorSection() : -1;
    qint64 widest = 0, widestNow = 0, sortedLength = 0;
    for (int i = 0; i < n; ++i) {
        if (h.isSectionHidden(i)) continue;
        const qint64 size = h.sectionSize(i);
        double sized = double(size);
        if (h.sectionResizeMode(i) == QHeaderView::ResizeToContents)
            sized = qMax(sized, double(lengths.value(i, 0))) * qMax(1.0, grown);
        // Not a number compares false: refused as well.
        Require(sized <= double(kCoordinateMax));
        widestNow = qMax(widestNow, size);
        widest = qMax(widest, qint64(sized));
        if (i == sorted) sortedLength = qint64(sized);
    }
    // A section the header does not have yet comes in its header's mode: as
    // its last section's, as far as can be seen (any, without sections).
    if (n == 0 || h.sectionResizeMode(n - 1) == QHeaderView::ResizeToContents)
        for (auto it = lengths.begin(); it != lengths.end(); ++it)
            if (it.key() >= n) widest = qMax(widest, it.value());
    const qint64 now = SectionBreadth(h);
    const bool sortedGrows = !across && sorted >= 0 && sortedLength > h.sectionSize(sorted);
    if (breadth <= now && widest <= widestNow && !sortedGrows) return;
    breadth = qMax(breadth, now);
    Pixels(widest, breadth);
    // The sort indicator: half the section across each way.
    if (sorted >= 0) {
        const qint64 half = (across ? breadth : sortedLength) / 2;
        Pixels(half, half);
    }
}

int SectionSize(const QHeaderView& h, int logical, qint64 size)
{
    if (size < 0 || size > kSectionMax) return int(size);
    const qint64 had = logical >= 0 && logical < h.count() ? h.sectionSize(logical) : 0;
    Require(qint64(h.length()) - had + size <= INT_MAX);
    return SectionArea(h, size, logical);
}

namespace {

// A header's length with n more sections at its default size (its least
// where larger: a stretched section or one sized to its contents takes that).
qint64 LengthWith(const QHeaderView& h, qint64 n)
{
    return qint64(h.length()) + qMax<qint64>(0, n) * qMax(h.defaultSectionSize(), h.minimumSectionSize());
}

// Whether proxy p shows its source's rows as columns and columns as rows.
bool Transposes(const QAbstractProxyModel* p)
{
    return p->inherits("QTransposeProxyModel");
}

// parent of model m as model `shown` shows it: m's own, or through the proxies
// from `shown` down to m (swapped: an odd number of them transpose); false
// where a proxy shows nothing of it (filtered).
bool ShownAs(const QAbstractItemModel* shown, const QAbstractItemModel* m, const QModelIndex& parent, QModelIndex* at,
             bool* swapped, int depth = 0)
{
    if (shown == m) {
        *at = parent;
        return true;
    }
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(shown);
    // A chain of proxies no script makes deeper; a loop of them ends here too.
    if (!proxy || depth >= 32 || !ShownAs(proxy->sourceModel(), m, parent, at, swapped, depth + 1)) return false;
    *swapped ^= Transposes(proxy);
    if (!at->isValid()) return true;
    *at = proxy->mapFromSource(*at);
    return at->isValid();
}

}  // namespace

void NewSections(const QAbstractItemModel* m, const QModelIndex& parent, qint64 rows, qint64 columns)
{
    if (!m || (rows <= 0 && columns <= 0)) return;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        QModelIndex at;
        bool swapped = false;
        if (!ShownAs(h->model(), m, parent, &at, &swapped) || at != h->rootIndex()) continue;
        Require(LengthWith(*h, (h->orientation() == Qt::Horizontal) != swapped ? columns : rows) <= INT_MAX);
    }
}

void NewSections(const QStandardItem& item, qint64 rows, qint64 columns)
{
    if (item.model()) NewSections(item.model(), item.index(), rows, columns);
}

namespace {

// The size a section of header h asks for with data(role) its data, as Qt
// sizes a section from its contents: a size hint as it is, else the text in
// the section's font made bold, within the margins.
QSize SectionContents(const QHeaderView& h, const std::function<QVariant(int)>& data)
{
    const QVariant hint = data(Qt::SizeHintRole);
    if (hint.isValid()) return hint.toSize();
    const QVariant f = data(Qt::FontRole);
    QFont font = f.isValid() && f.canConvert<QFont>() ? qvariant_cast<QFont>(f) : h.font();
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QSizeF extent = metrics.size(0, data(Qt::DisplayRole).toString());
    // Not a number compares false: refused as well.
    Require(extent.width() <= kCoordinateMax && extent.height() <= kCoordinateMax && metrics.height() <= kCoordinateMax);
    const int margins = 2 * h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
    return QSize(margins + qCeil(extent.width()), margins + qCeil(qMax(extent.height(), metrics.height())));
}

// Whether Qt reads section `logical` of h to size the header across: it
// samples its first and last hundred shown sections (a new one, past its
// count, is among the last).
bool Sampled(const QHeaderView& h, int logical, int* before, int* after)
{
    const int n = h.count();
    if (logical >= n) return true;
    if (*before < 0) {
        // The logical index of the 100th shown section from each end.
        *before = n;
        for (int i = 0, shown = 0; i < n; ++i)
            if (!h.isSectionHidden(i) && ++shown == 100) { *before = i; break; }
        *after = -1;
        for (int i = n - 1, shown = 0; i >= 0; --i)
            if (!h.isSectionHidden(i) && ++shown == 100) { *after = i; break; }
    }
    return logical <= *before || logical >= *after;
}

// Each header showing the given sections of model m in orientation o (through
// proxies, which may transpose them) given contents data(header, logical,
// role): SectionsAcross by what they ask for, measured where Qt reads them
// (the sections it samples for its breadth, those it sizes to their
// contents). A proxy may show a section elsewhere: its other data is read
// where the header has the same number (none where it has no such section).
template <typename Data>
void SectionsGiven(const QAbstractItemModel* m, const QVector<int>& sections, qint64 o, Data data)
{
    if (!m || sections.isEmpty()) return;
    const auto flipped = o == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        QModelIndex at;
        bool swapped = false;
        if (!ShownAs(h->model(), m, QModelIndex(), &at, &swapped)) continue;
        if (h->orientation() != (swapped ? flipped : Qt::Orientation(o))) continue;
        const bool across = h->orientation() == Qt::Horizontal;
        const int n = h->count();
        const bool newSized = n == 0 || h->sectionResizeMode(n - 1) == QHeaderView::ResizeToContents;
        qint64 measured = 0;
        int before = -1, after = -1;
        qint64 breadth = 0;
        QHash<int, qint64> lengths;
        for (const int logical : sections) {
            if (logical < n && h->isSectionHidden(logical)) continue;
            const bool sampled = Sampled(*h, logical, &before, &after);
            const bool sized = logical < n ? h->sectionResizeMode(logical) == QHeaderView::ResizeToContents : newSized;
            if (!sampled && !sized) continue;
            // Qt measures each section it sizes on every layout of the header.
            Require(++measured <= kMeasuredSections);
            const QSize asked = SectionContents(*h, [&](int role) { return data(*h, logical, role); });
            if (sampled) breadth = qMax<qint64>(breadth, across ? asked.height() : asked.width());
            if (sized) lengths.insert(logical, across ? asked.width() : asked.height());
        }
        SectionsAcross(*h, breadth, 1, lengths);
    }
}

// Sections from..to-1.
QVector<int> SectionRange(int from, int to)
{
    QVector<int> sections;
    for (int i = from; i < to; ++i) sections.append(i);
    return sections;
}

// The data model m has for a section of header h (a model is asked only of
// sections its header has).
QVariant ModelHeaderData(const QHeaderView& h, int logical, int role)
{
    return logical >= 0 && logical < h.count() ? h.model()->headerData(logical, h.orientation(), role) : QVariant();
}

}  // namespace

void HeaderData(const QAbstractItemModel* m, qint64 section, qint64 o, qint64 role, const QVariant& value)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::FontRole && role != Qt::SizeHintRole) return;
    if (section < 0 || section >= INT_MAX) return;
    SectionsGiven(m, {int(section)}, o, [&](const QHeaderView& h, int logical, int r) {
        const bool given = r == role || (r == Qt::DisplayRole && role == Qt::EditRole);
        return given ? value : ModelHeaderData(h, logical, r);
    });
}

void HeaderLabels(const QAbstractItemModel* m, qint64 o, const QStringList& labels)
{
    SectionsGiven(m, SectionRange(0, labels.size()), o, [&](const QHeaderView& h, int logical, int r) {
        return r == Qt::DisplayRole ? QVariant(labels.at(logical)) : ModelHeaderData(h, logical, r);
    });
}

void HeaderItemData(const QTreeWidgetItem& item, qint64 column, qint64 role, const QVariant& value)
{
    const QTreeWidget* t = item.treeWidget();
    if (t && t->headerItem() == &item) HeaderData(t->model(), column, Qt::Horizontal, role, value);
}

namespace {

// HeaderData for each section of model m whose header item in `owner` (a
// table widget, a standard item model) is `item`.
template <typename Owner, typename Item>
void HeaderItemSections(const Owner& owner, const QAbstractItemModel* m, const Item& item, qint64 role, const QVariant& value)
{
    for (int c = 0, n = owner.columnCount(); c < n; ++c)
        if (owner.horizontalHeaderItem(c) == &item) HeaderData(m, c, Qt::Horizontal, role, value);
    for (int r = 0, n = owner.rowCount(); r < n; ++r)
        if (owner.verticalHeaderItem(r) == &item) HeaderData(m, r, Qt::Vertical, role, value);
}

}  // namespace

void HeaderItemData(const QTableWidgetItem& item, qint64 role, const QVariant& value)
{
    const QTableWidget* t = item.tableWidget();
    if (t && item.row() < 0) HeaderItemSections(*t, t->model(), item, role, value);
}

void HeaderItemData(const QStandardItem& item, qint64 role, const QVariant& value)
{
    const QStandardItemModel* m = item.model();
    if (m && !item.parent() && !item.index().isValid()) HeaderItemSections(*m, m, item, role, value);
}

void HeaderItem(const QAbstractItemModel* m, qint64 section, qint64 o, const QTableWidgetItem* item)
{
    if (item && section >= 0 && section < INT_MAX)
        SectionsGiven(m, {int(section)}, o, [item](const QHeaderView&, int, int role) { return item->data(role); });
}

void HeaderItem(const QTreeWidget& t, const QTreeWidgetItem* item)
{
    if (item)
        SectionsGiven(t.model(), SectionRange(0, item->columnCount()), Qt::Horizontal,
                      [item](const QHeaderView&, int c, int role) { return item->data(c, role); });
}

void SortedCells(const QTableWidget& t, qint64 row, qint64 column)
{
    const QHeaderView* h = t.horizontalHeader();
    if (!t.isSortingEnabled() || !h) return;
    const int sorted = h->sortIndicatorSection();
    if (column >= 0 && column != sorted) return;
    // An inserted row moves the cells at row down; an emptied cell keeps those below it.
    for (qint64 r = qMax(row + (column >= 0 ? 1 : 0), qint64(0)); r < t.rowCount(); ++r)
        Require(!t.item(int(r), sorted));
}

void SortCells(const QAbstractItemModel* m)
{
    const auto* t = m ? qobject_cast<const QTableWidget*>(m->QObject::parent()) : nullptr;
    if (t && t->model() == m) Budget(qint64(t->rowCount()) * t->columnCount(), kSortCellBytes);
}

void SortCells(const QHeaderView& h)
{
    const QObject* view = h.parent();
    const auto* table = qobject_cast<const QTableView*>(view);
    const auto* tree = qobject_cast<const QTreeView*>(view);
    if ((table && table->isSortingEnabled()) || (tree && tree->isSortingEnabled())) SortCells(h.model());
}

const QModelIndex& RootSections(const QHeaderView* h, const QModelIndex& root)
{
    const QAbstractItemModel* m = h ? h->model() : nullptr;
    if (!m || root == h->rootIndex() || (root.isValid() && root.model() != m)) return root;
    const qint64 count = h->orientation() == Qt::Horizontal ? m->columnCount(root) : m->rowCount(root);
    Require(LengthWith(*h, count - h->count()) <= INT_MAX);
    return root;
}

void RefilteredSections(const QAbstractProxyModel& p)
{
    const QAbstractItemModel* source = p.sourceModel();
    if (!source) return;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        // Only a header over p, or over proxies of it: another's root is not
        // mapped (its proxies' state is none of this call's).
        const QAbstractItemModel* over = h->model();
        for (int depth = 0; over && over != &p && depth < 32; ++depth) {
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(over);
            over = proxy ? proxy->sourceModel() : nullptr;
        }
        if (over != &p) continue;
        // The header's root as an index of p, through the proxies down to p.
        QModelIndex at = h->rootIndex();
        const QAbstractItemModel* m = h->model();
        bool swapped = false;
        for (int depth = 0; m != &p && at.isValid() == h->rootIndex().isValid() && depth < 32; ++depth) {
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m);
            if (!proxy) break;
            swapped ^= Transposes(proxy);
            at = proxy->mapToSource(at);
            m = proxy->sourceModel();
        }
        // p's rows are the header's sections: a vertical header's, or a
        // horizontal one's through proxies that transpose them.
        if (m != &p || at.isValid() != h->rootIndex().isValid() || (h->orientation() == Qt::Vertical) == swapped) continue;
        Require(LengthWith(*h, qint64(source->rowCount(p.mapToSource(at))) - p.rowCount(at)) <= INT_MAX);
    }
}

QTreeWidgetItem* HeaderColumns(const QTreeWidget& t, QTreeWidgetItem* item)
{
    if (!item) return item;
    try {
        NewSections(t.model(), QModelIndex(), 0, qint64(item->columnCount()) - t.columnCount());
    } catch (...) {
        Orphan(item);
        throw;
    }
    return item;
}

namespace {

// The view of a combo box's popup (inside the popup's container).
bool ComboPopupView(const QWidget* v)
{
    const QWidget* container = v->parentWidget();
    return container && container->inherits("QComboBoxPrivateContainer") && qobject_cast<const QComboBox*>(container->parentWidget());
}

// Whether view v gives delegate d some of its rows or columns. Qt keeps
// those delegates in maps of its own, which no public member lists (Qt
// exports no type information of the view's private class to check).
__attribute__((no_sanitize("vptr"))) bool CellsUse(const QAbstractItemView& v, const QAbstractItemDelegate* d)
{
    const auto& p = *static_cast<const QAbstractItemViewPrivate*>(QObjectPrivate::get(&v));
    for (const auto& maps : {&p.rowDelegates, &p.columnDelegates})
        for (const QPointer<QAbstractItemDelegate>& used : *maps)
            if (used == d) return true;
    return false;
}

}  // namespace

// Qt exports no type information of the view's private class to check.
__attribute__((no_sanitize("vptr"))) void OwnItemsLayout(const QAbstractItemView& v, const QMetaObject& level)
{
    if (!v.metaObject()->inherits(&QTreeView::staticMetaObject) || level.inherits(&QTreeView::staticMetaObject)) return;
    Require(!static_cast<const QAbstractItemViewPrivate*>(QObjectPrivate::get(&v))->delayedPendingLayout);
}

QAbstractItemDelegate* ViewDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d)
{
    if (!d) return d;
    // A view reads its delegates unwatched (its rows' and columns' to paint,
    // its own to measure): one deleted with a widget the view is not inside
    // would leave it reading nothing. (The one it has is no new risk.)
    for (const QObject* o = d->parent(); o && d != v.itemDelegate(); o = o->parent()) {
        if (!o->isWidgetType()) continue;
        Require(o == &v || Inside(&v, o));
        break;
    }
    // A combo box deletes its popup's delegate: none a row or column of the
    // popup or any role in another view uses.
    const bool popup = ComboPopupView(&v);
    Require(!popup || !CellsUse(v, d));
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* other = qobject_cast<const QAbstractItemView*>(w);
        if (!other || other == &v) continue;
        if (other->itemDelegate() == d) Require(!popup && !ComboPopupView(other));
        else if (popup) Require(!CellsUse(*other, d));
    }
    return d;
}

QAbstractItemDelegate* CellDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d)
{
    Require(!ViewDelegate(v, d) || d != v.itemDelegate() || !ComboPopupView(&v));
    return d;
}

}  // namespace kvqt::members
