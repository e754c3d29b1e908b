// Guards, geometry: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "Refusal.h"

class QPainter;
class QPen;
class QPolygon;
class QPolygonF;
class QPainterPath;
class QMatrix;
class QTransform;
class QPaintEngine;
class QRect;

class QRectF;
class QImage;
namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

// Qt keeps a rectangle as its two ends in int (x + w - 1) and adds margins
// and offsets to them inline: coordinates and extents within Qt's largest
// widget size (QWIDGETSIZE_MAX) leave room for every such sum.
inline constexpr qint64 kCoordinateMax = (qint64(1) << 24) - 1;
//:   InCoordinates(v)           a coordinate within +-kCoordinateMax (a test, for Require)
inline bool InCoordinates(qint64 v) { return v >= -kCoordinateMax && v <= kCoordinateMax; }
//:   Rect(x, y, w, h)           a rectangle in ints: both ends within +-kCoordinateMax
inline int Rect(qint64 x, qint64 y, qint64 w, qint64 h)
{
    for (const qint64 end : {x, y, x + w, y + h}) Between(end, -kCoordinateMax, kCoordinateMax, "the rectangle's end");
    return int(x);
}
//:   Width(r), Height(r)        a QRect's extent from its ends, in 64 bits (Qt's own wraps)
// A rectangle's width and height from its two ends: Qt's own subtract in int,
// which wraps for ends far apart.
template <class R>
qint64 Width(const R& r) { return qint64(r.right()) - r.left() + 1; }
template <class R>
qint64 Height(const R& r) { return qint64(r.bottom()) - r.top() + 1; }
//:   Length(n)                  a margin, spacing or width in pixels: within +-kCoordinateMax
// A length in pixels that Qt adds to sizes (twice for margins).
inline int Length(qint64 n) { Between(n, -kCoordinateMax, kCoordinateMax, "the length in pixels"); return int(n); }

//:   FinitePoints(p)            a polygon's or path's points, for Qt's clipper: all finite
// A polygon or path given to Qt's path clipper (intersected, united,
// subtracted, and a path's intersects and contains): a point at infinity or
// not a number makes it walk past its tables.
void FinitePoints(const QPolygonF& p);
void FinitePoints(const QPainterPath& p);
// Two shapes Qt's path clipper combines (a polygon's or path's intersected,
// united, subtracted, a path's intersects and contains): besides points at
// infinity, far points lose their places in its tolerances, and its time
// grows faster than the square of the sides it cuts both shapes into and of
// the crossings among them (seconds for 64,000 sides, or for 10,000
// crossings; a few million points exhaust its tables). Points finite and
// within +-kCoordinateMax, at most kClipSides sides together (a path's curves
// cut as Qt cuts them, up to 63 sides each, and every subpath closed), and at
// most kClipCrossings points where two sides meet other than their shared ends.
inline constexpr qint64 kClipSides = qint64(1) << 12;
inline constexpr qint64 kClipCrossings = qint64(1) << 10;
//:   Clipped(a, b)              two shapes for Qt's path clipper: points finite and within +-kCoordinateMax, at most
//:                              kClipSides sides together and kClipCrossings crossings among them
void Clipped(const QPolygon& a, const QPolygon& b);
void Clipped(const QPolygonF& a, const QPolygonF& b);
void Clipped(const QPainterPath& a, const QPainterPath& b);
//:   Bounded(r)                 a rectangle or path Qt measures in int or by halving: within +-kCoordinateMax
// A rectangle value Qt measures (its width and height are differences of its
// ends in int) or a path Qt measures along its curves (halving each until it
// is flat: a far point makes that endless): every end or point finite and
// within +-kCoordinateMax.
const QRect& Bounded(const QRect& r);
const QPainterPath& Bounded(const QPainterPath& p);
//:   Flattened(p, t)            a path Qt cuts into polygons under transform t: Bounded, and so where t puts it
// A path Qt cuts into polygons under a transform (toFillPolygon,
// toFillPolygons, toSubpathPolygons), each curve halved until flat in the
// transform's coordinates: its points, and their places under the
// transform, finite and within +-kCoordinateMax. A path of a text's curves
// with points far out held the GUI thread past ten seconds there.
const QPainterPath& Flattened(const QPainterPath& p, const QTransform& t);
const QPainterPath& Flattened(const QPainterPath& p, const QMatrix& m);
// A shape a painter draws (its outline, or its points in the painter's
// coordinates, given with their count): every point finite and within
// +-kCoordinateMax, as given and as the painter's transform maps it. A dashed
// pen's pattern is walked dash by dash along all of the outline, in the
// painter's coordinates (the device's for a cosmetic pen), lines outside the
// clip included; far out the walk loses its place in floating point and never
// ends: at most kMaxDashes patterns along it. The engine's overloads use the
// painter active on it (none: nothing to check, the engine's own guard
// refuses). The shape (or the count) is given back for Qt's call.
inline constexpr qint64 kMaxDashes = qint64(1) << 20;
//:   DashLength(pen)            a dashed pen's pattern as Qt walks it, in pen widths: 0 for a pen not dashed
// The length of a dashed pen's pattern as Qt walks it: its first 32 entries
// (none below 0) in pen widths (a width of 0 counts one pixel); 0 for a pen
// not dashed. Not finite, the walk never ends.
double DashLength(const QPen& pen);
//:   Stroked(p, shape[, pen])   a shape painter (or engine) p draws: within +-kCoordinateMax where it lies and
//:                              where p's transform puts it; a dashed pen's patterns along it within kMaxDashes
template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape);
template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape, const QPen& pen);
template <class Shape>
const Shape& Stroked(const QPaintEngine& e, const Shape& shape);
template <class Point>
int Stroked(const QPainter& p, const Point* points, int count);
template <class Point>
int Stroked(const QPaintEngine& e, const Point* points, int count);
//:   Dotted(p, points[, n])     points painter (or engine) p draws: each stroked as Qt does, as Stroked
// Points a painter (or engine) draws: Qt strokes each as a line a 63rd of a
// pixel long, checked as Stroked checks a shape. Gives the points (or their
// count) back.
template <class Point>
int Dotted(const QPainter& p, const Point* points, int count);
template <class Point>
int Dotted(const QPaintEngine& e, const Point* points, int count);
template <class Polygon>
const Polygon& Dotted(const QPainter& p, const Polygon& points);
//:   ClipRegion(p), ClipPath(p) painter p's clips as Qt reads them back under its transform now: each one's shape
//:                              so mapped within +-kCoordinateMax, one Qt fills again within kMemoryBudget pixels
// A painter's clips as Qt reads them back (clipRegion; clipPath as well,
// unless its one clip is a path or a rectangle of ints, which it maps as it
// is): each clip keeps the transform it was set under, and Qt maps its shape
// by that and back by the inverse of the painter's transform now, rounds it
// to int and makes it a region, filling a path, or a shape turned or
// sheared, again as a polygon line by line at its mapped size. Each clip's
// shape, so mapped, finite and within +-kCoordinateMax, and a filled one's
// area within the memory budget's pixels (as TransformedPixels). An inactive
// painter keeps none.
const QPainter& ClipRegion(const QPainter& p);
const QPainter& ClipPath(const QPainter& p);

//:   EngineSource(s, sr, pm, r) source sr of image pm a paint engine draws onto r: pm's own rectangle, or one
//:                              within +-kCoordinateMax of at least a pixel within the budget (Pixels); SourceSteps
void EngineSource(const QPaintEngine& s, const QRectF& sr, const QImage& pm, const QRectF& r);
// clang-format on

}  // namespace kvqt::members
