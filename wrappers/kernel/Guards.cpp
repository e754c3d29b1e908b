#include "Guards.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimerEvent>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QFontMetrics>
#include <QtGui/QMatrix>
#include <QtGui/QPaintEngine>
#include <QtGui/QtEvents>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QPolygon>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDial>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <QtCore/private/qobject_p.h>

#include <cstring>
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
}

void ScaledPixels(const QSize& from, qint64 w, qint64 h, int mode)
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
}

qint64 TextSize(const unsigned char* p)
{
    return p ? qint64(std::strlen(Chars(p))) : 0;
}

void TransformedPixels(const QSize& from, const QTransform& t)
{
    if (from.isEmpty()) return;
    const QRectF r = t.mapRect(QRectF(0, 0, from.width(), from.height()));
    // NaN and infinities compare false: refused as well.
    Require(r.width() * r.height() <= double(kMemoryBudget / 4) && r.width() < INT_MAX && r.height() < INT_MAX);
}

void TransformedPixels(const QSize& from, const QMatrix& m)
{
    TransformedPixels(from, QTransform(m));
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

void TextGrowth(const QWidget& s, const QString& text)
{
    if (text.isEmpty()) return;
    const QFontMetrics metrics(s.font());
    const QSize now = WindowNow(*s.window());
    // A bound first (every character as wide as the widest): measured only past it.
    const qint64 lines = text.count(QLatin1Char('\n')) + 1;
    const qint64 wide = qint64(text.size()) * qMax(1, metrics.maxWidth()), high = lines * qMax(1, metrics.lineSpacing());
    if (now.width() + wide <= kWindowSide && now.height() + high <= kWindowSide) return;
    const QSize extent = metrics.size(0, text);
    WindowGrowth(s.window(), now.width(), now.height(), extent.width(), extent.height());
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
    Require(w.isWindow() && (!w.isVisible() || active == &w));
    Require(!qobject_cast<const QMenu*>(&w) || w.windowType() == Qt::Popup);
    return w;
}

const QWidget* ButtonMenu(const QAbstractButton& b)
{
    if (auto* push = qobject_cast<const QPushButton*>(&b)) return push->menu();
    if (auto* tool = qobject_cast<const QToolButton*>(&b)) {
        if (QMenu* menu = tool->menu()) return menu;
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

}  // namespace

QWidget* Unheld(QWidget* w)
{
    if (!w) return w;
    // A focus frame places itself beside the widget it follows and maps that
    // widget's place into its own parent, walking up from the widget: moved
    // elsewhere, either walk runs past the top.
    Require(!qobject_cast<const QFocusFrame*>(w));
    for (const QFocusFrame* frame : w->window()->findChildren<QFocusFrame*>())
        Require(frame->widget() != w && !w->isAncestorOf(frame->widget()));
    // A splitter keeps its handles, a dialog its extension, by plain pointers.
    Require(!qobject_cast<const QSplitterHandle*>(w));
    if (const auto* dialog = qobject_cast<const QDialog*>(w->parentWidget())) Require(ExtensionOf(*dialog) != w);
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
    }
    return w;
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
    return a;
}

const QList<QAction*>& Unlooped(const QWidget& w, const QList<QAction*>& actions)
{
    for (QAction* a : actions) Unlooped(w, a);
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
        // The widget's least size joins the window's (one sized while it was elsewhere).
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        WindowGrowth(parent->window(), least.width(), least.height());
    } else {
        Require(!w->parent());
    }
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

const QRect& Bounded(const QRect& r)
{
    // The ends as Qt keeps them: right() and bottom() are x + width - 1.
    Require(InCoordinates(r.left()) && InCoordinates(r.top()) && InCoordinates(r.right()) && InCoordinates(r.bottom()));
    return r;
}

const QPainterPath& Bounded(const QPainterPath& p)
{
    const double limit = double(kCoordinateMax);
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        // NaN compares false: refused as well.
        Require(qAbs(e.x) <= limit && qAbs(e.y) <= limit);
    }
    return p;
}

namespace {

// A shape's outline as the segments a pen follows, in the painter's
// coordinates: a rectangle's sides and diagonal (what its ellipse, arcs, pies,
// chords and rounded corners take at most), a polygon's sides, a path's
// control polygon (longer than its curves).
struct Outline {
    std::vector<QLineF> segments;
    void Add(const QPointF& a, const QPointF& b) { segments.emplace_back(a, b); }
    void Add(const QLineF& l) { segments.push_back(l); }
    void Add(const QLine& l) { segments.emplace_back(l); }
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

void Check(const QPainter& p, const Outline& o, const QPen& pen)
{
    const double limit = double(kCoordinateMax);
    // NaN compares false: refused as well.
    auto inside = [limit](const QPointF& q) { return qAbs(q.x()) <= limit && qAbs(q.y()) <= limit; };
    const QTransform t = p.isActive() ? p.combinedTransform() : QTransform();
    double logical = 0, device = 0;
    for (const QLineF& l : o.segments) {
        const QLineF d = t.map(l);
        Require(inside(l.p1()) && inside(l.p2()) && inside(d.p1()) && inside(d.p2()));
        logical += l.length();
        device += d.length();
    }
    if (pen.style() <= Qt::SolidLine || pen.style() > Qt::CustomDashLine) return;
    // Qt's dash lengths: the pattern's first 32 entries in pen widths (0: one pixel).
    const QVector<qreal> pattern = pen.dashPattern();
    double length = 0;
    for (int i = 0; i < qMin(pattern.size(), 32); ++i) length += qMax(pattern[i], qreal(0));
    length *= pen.widthF() ? pen.widthF() : 1;
    Require(qIsFinite(length));
    if (qFuzzyIsNull(length)) return;  // Qt strokes nothing
    const bool cosmetic = pen.isCosmetic() || (pen.widthF() == 0 && p.testRenderHint(QPainter::Qt4CompatiblePainting));
    Require((cosmetic ? device : logical) / length <= double(kMaxDashes));
}

const QPainter* PainterOf(const QPaintEngine& e)
{
    const QPainter* p = e.isActive() ? e.painter() : nullptr;
    return p && p->isActive() && p->paintEngine() == &e ? p : nullptr;
}

}  // namespace

template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape, const QPen& pen)
{
    Outline o;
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
    Outline o;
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
}

void SliderTicks(const QAbstractSlider& s, qint64 position, qint64 interval)
{
    CheckSlider(s, s.minimum(), s.maximum(), s.singleStep(), s.pageStep(), position != QSlider::NoTicks, interval);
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

}  // namespace kvqt::members
