// Guards, geometry: the bodies of the words of GeometryGuards.h.
#include "GeometryGuards.h"

#include "BudgetGuards.h"

#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QMatrix>
#include <QtCore/QRectF>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QPolygon>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtGui/private/qpainter_p.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace kvqt::members {

void FinitePoints(const QPolygonF& p)
{
    for (const QPointF& point : p) Require(qIsFinite(point.x()) && qIsFinite(point.y()), "a point is not finite");
}

void FinitePoints(const QPainterPath& p)
{
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        Require(qIsFinite(e.x) && qIsFinite(e.y), "a point is not finite");
    }
}

namespace {

// A point finite and within +-kCoordinateMax (NaN compares false: refused as well).
bool NearPoint(double x, double y)
{
    const double limit = double(kCoordinateMax);
    return qAbs(x) <= limit && qAbs(y) <= limit;
}

// A point within +-kCoordinateMax, else refused naming its farther coordinate.
void Near(double x, double y, const char* what)
{
    if (!NearPoint(x, y)) RefuseFigure(!(qAbs(x) <= double(kCoordinateMax)) ? qAbs(x) : qAbs(y), kCoordinateMax, what, nullptr);
}
void Near(const QPointF& p, const char* what) { Near(p.x(), p.y(), what); }

// The sides Qt's path clipper cuts shapes into: each polygon or subpath
// closed, a curve cut into straight pieces by the size of its control
// points' bounds (3 to 64 points, as the clipper does).
struct ClipSides {
    std::vector<QLineF> sides;
    QPointF start, last;
    bool open = false;
    static void Near(const QPointF& p) { members::Near(p, "a point's coordinate (either sign)"); }
    void Add(const QPointF& a, const QPointF& b)
    {
        Near(b);
        Below(qint64(sides.size()), kClipSides, "the sides the clipper cuts the shapes into");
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
            if (Meet(s, t)) AtMost(++crossings, kClipCrossings, "the crossings among the shapes' sides");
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

const QRect& Bounded(const QRect& r)
{
    // The ends as Qt keeps them: right() and bottom() are x + width - 1.
    for (const qint64 end : {r.left(), r.top(), r.right(), r.bottom()})
        Between(end, -kCoordinateMax, kCoordinateMax, "the rectangle's end");
    return r;
}

const QPainterPath& Bounded(const QPainterPath& p)
{
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        Near(e.x, e.y, "a point's coordinate (either sign)");
    }
    return p;
}

const QPainterPath& Flattened(const QPainterPath& p, const QTransform& t)
{
    Bounded(p);
    for (int i = 0, n = p.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        const QPointF at = t.map(QPointF(e.x, e.y));
        Near(at.x(), at.y(), "a point's coordinate under the transform (either sign)");
    }
    return p;
}

const QPainterPath& Flattened(const QPainterPath& p, const QMatrix& m) { return Flattened(p, QTransform(m)); }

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
        for (const QPointF& p : {l.p1(), l.p2()}) Near(p, "a point's coordinate (either sign)");
        for (const QPointF& p : {d.p1(), d.p2()}) Near(p, "a point's coordinate (either sign) the transform gives");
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
    Require(qIsFinite(length), "the pen's dash pattern is not finite");
    if (qFuzzyIsNull(length)) return;  // not dashed, or Qt strokes nothing
    const bool cosmetic = pen.isCosmetic() || (pen.widthF() == 0 && p.testRenderHint(QPainter::Qt4CompatiblePainting));
    AtMost((cosmetic ? o.device : o.logical) / length, double(kMaxDashes), "the dash patterns along the outline");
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
            Near(at, "the clip's coordinate (either sign) the transform gives");
            left = i ? qMin(left, at.x()) : at.x();
            right = i ? qMax(right, at.x()) : at.x();
            top = i ? qMin(top, at.y()) : at.y();
            bottom = i ? qMax(bottom, at.y()) : at.y();
        }
        AtMost((right - left) * (bottom - top), double(kMemoryBudget / 4), "the clip's pixels");
        return;
    }
    case QPainterClipInfo::RegionClip:
        Mapped(m, clip.region);
        if (filled && !clip.region.isEmpty()) TransformedPixels(clip.region.boundingRect().size(), m);
        return;
    case QPainterClipInfo::RectFClip:
        // Qt reads it as the rectangle of ints it rounds to.
        for (const QPointF& p : {clip.rectf.topLeft(), clip.rectf.bottomRight()}) Near(p, "the clip's coordinate (either sign)");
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

void EngineSource(const QPaintEngine& s, const QRectF& sr, const QImage& pm, const QRectF& r)
{
    if (sr != QRectF(QPointF(0, 0), QSizeF(pm.size()))) {
        for (const double v : {sr.x(), sr.y(), sr.width(), sr.height()})
            AtMost(qAbs(v), kCoordinateMax, "the source rectangle's place or size (either sign)");
        Require(qCeil(sr.width()) >= 1 && qCeil(sr.height()) >= 1, "the source rectangle is empty");
        Pixels(qCeil(sr.width()), qCeil(sr.height()));
    }
    Require(SourceSteps(sr, r, s.painter() ? s.painter()->combinedTransform() : QTransform()),
            "the source's scaling takes more steps than Qt's drawing can");
}
}  // namespace kvqt::members
