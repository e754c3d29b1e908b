// Painter, path, image, pixmap, polygon, region and paint-engine members
// written by hand (each is named "hand" in painter_images.exceptions).
#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPaintEngine>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>
#include <QtGui/QRegion>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwidget_p.h>

#include <exception>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QBitmap.h"
#include "wrp_QImage.h"
#include "wrp_QPaintEngine.h"
#include "wrp_QPainter.h"
#include "wrp_QPainterPath.h"
#include "wrp_QPainterPathStroker.h"
#include "wrp_QPixmap.h"
#include "wrp_QPolygon.h"
#include "wrp_QRegion.h"

// The interface offers Qt 4 members that Qt 5 keeps as deprecated ones.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

namespace {

// Runs f() on w's thread while w lives (a widget is read only there); the
// call is refused with the reason when it cannot run.
template <class F>
void OnWidgetThread(const QWidget* w, F&& f)
{
    Require(w != nullptr, E_POINTER, "the widget is null");
    struct Ctx {
        F* f;
        std::exception_ptr error;
    } ctx{&f, nullptr};
    const HRESULT hr = OnObjectThread(
        const_cast<QWidget*>(w),
        [](void* c) noexcept -> HRESULT {
            auto& x = *static_cast<Ctx*>(c);
            try {
                (*x.f)();
                return S_OK;
            } catch (...) {
                x.error = std::current_exception();
                return E_FAIL;
            }
        },
        &ctx);
    if (ctx.error) std::rethrow_exception(ctx.error);
    Require(SUCCEEDED(hr), hr,
            hr == E_INVALIDARG ? "the widget is destroyed" : "the widget's thread cannot be reached");
}

// What Qt 4's QPixmap::fill(widget, offset) painted and Qt 5 ignores: the
// widget's background brush, aligned as on the widget seen from the offset.
void FillAsWidget(QPixmap& pixmap, const QWidget* w, QPoint offset)
{
    OnWidgetThread(w, [&] {
        if (pixmap.isNull()) return;
        QPainter p(&pixmap);
        p.translate(-offset);
        p.fillRect(QRect(offset, pixmap.size()), w->palette().brush(w->backgroundRole()));
    });
}

// Qt 4's grabWidget: a null widget gives a null pixmap; a negative width or
// height reaches the widget's right or bottom edge (as QWidget::grab does).
// Qt makes a pixmap of the rectangle's size before it clips it to the
// widget: that size within the budget, and not negative (from a corner
// beyond the widget's edge Qt would paint into a null pixmap).
QPixmap Grab(QWidget* w, const QRect& rect)
{
    QPixmap result;
    Bounded(rect);
    if (w) OnWidgetThread(w, [&] {
        QRect made = rect;
        if (rect.width() < 0 || rect.height() < 0) {
            // Qt first lays a widget not yet shown out (it may grow) and
            // grabs from the point given to the end of what it renders then.
            made = QWidgetPrivate::get(w)
                       ->prepareToRender(QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask)
                       .boundingRect();
            made.setTopLeft(rect.topLeft());
        }
        Require(made.width() >= 0 && made.height() >= 0, "the widget's area is negative");
        Pixels(made.width(), made.height());
        // Without pixels the pixmap is null: Qt would still paint the widget
        // into it through a painter that never began, and styles draw
        // through that painter's missing engine.
        if (made.isEmpty()) return;
        result = w->grab(rect);
    });
    return result;
}

// A point of a polygon from index on, count of them: the polygon grows to
// index + count, which must stay an int; Qt writes from the index on.
void RequirePlace(qint64 index, qint64 count)
{
    AtLeast(double(index), 0, "the index");
    Below(double(index) + count, INT_MAX, "the polygon's points");
    // Qt grows the polygon to index + count points at once, making each.
    Budget(index + count, sizeof(QPoint));
    Made(index + count);
}

}  // namespace

// ---- widgets read on their own thread ----------------------------------------

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QPainter, QPainter_initFrom, IDispatch* p0)
{
    return Call<kvT_QPainter>(this, None(), [](kvT_QPainter& s, QWidget* w) { OnWidgetThread(w, [&] { s.initFrom(w); }); }, Ptr<QWidget>(p0));
}
KV_MEMBER(wrp_QPixmap, QPixmap_fill, IDispatch* p0, int p1, int p2)
{
    return Call<kvT_QPixmap>(this, None(), [](kvT_QPixmap& s, QWidget* w, int x, int y) { FillAsWidget(s, w, QPoint(Rect(x, y, 0, 0), y)); }, Ptr<QWidget>(p0), p1, p2);
}
KV_MEMBER(wrp_QPixmap, QPixmap_fill_3, IDispatch* p0, IDispatch* p1)
{
    return Call<kvT_QPixmap>(this, None(), [](kvT_QPixmap& s, QWidget* w, QPoint& at) { FillAsWidget(s, w, QPoint(Rect(at.x(), at.y(), 0, 0), at.y())); }, Ptr<QWidget>(p0), Ref<QPoint>(p1));
}
KV_MEMBER(wrp_QPixmap, QPixmap_grabWidget, IDispatch* p0, int p1, int p2, int p3, int p4, IDispatch** r)
{
    return Static(this, Copy(r, u"QPixmap"), [](QWidget* w, int x, int y, int width, int height) { return Grab(w, QRect(Rect(x, y, width, height), y, width, height)); },
                  Ptr<QWidget>(p0), p1, p2, p3, p4);
}
KV_MEMBER(wrp_QPixmap, QPixmap_grabWidget_2, IDispatch* p0, IDispatch* p1, IDispatch** r)
{
    return Static(this, Copy(r, u"QPixmap"), [](QWidget* w, QRect& rect) { return Grab(w, rect); }, Ptr<QWidget>(p0), Ref<QRect>(p1));
}

// ---- values no exposer class holds ---------------------------------------------

KV_MEMBER(wrp_QPainter, QPainter_setTransform, IDispatch* p0, LONG p1)
{
    return Call<kvT_QPainter>(this, None(), [](kvT_QPainter& s, QTransform& t, LONG combine) { s.setTransform(t, combine != 0); }, OwnCopy<QTransform>(p0), p1);
}
KV_MEMBER(wrp_QPainter, QPainter_setWorldTransform, IDispatch* p0, LONG p1)
{
    return Call<kvT_QPainter>(this, None(), [](kvT_QPainter& s, QTransform& t, LONG combine) { s.setWorldTransform(t, combine != 0); }, OwnCopy<QTransform>(p0), p1);
}
KV_MEMBER(wrp_QPainter, QPainter_drawRects, IDispatch* p0)
{
    return Call<kvT_QPainter>(this, None(), [](kvT_QPainter& s, QVector<QRect>& rects) { s.drawRects(Stroked(s, rects)); }, OwnCopy<QVector<QRect>>(p0));
}
KV_MEMBER(wrp_QPainterPath, QPainterPath_toFillPolygon, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QPainterPath>(this, Copy(r, u"QPolygonF"), [](kvT_QPainterPath& s, QTransform& t) { Flattened(s, t); return s.toFillPolygon(t); }, OwnCopy<QTransform>(p0));
}
KV_MEMBER(wrp_QPainterPath, QPainterPath_toFillPolygons, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QPainterPath>(this, Copy(r, u"QList<QPolygonF>"), [](kvT_QPainterPath& s, QTransform& t) { Flattened(s, t); return s.toFillPolygons(t); }, OwnCopy<QTransform>(p0));
}
KV_MEMBER(wrp_QPainterPath, QPainterPath_toSubpathPolygons_2, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QPainterPath>(this, Copy(r, u"QList<QPolygonF>"), [](kvT_QPainterPath& s, QTransform& t) { Flattened(s, t); return s.toSubpathPolygons(t); }, OwnCopy<QTransform>(p0));
}
KV_MEMBER(wrp_QImage, QImage_transformed_2, IDispatch* p0, LONG p1, IDispatch** r)
{
    return Call<kvT_QImage>(this, Copy(r, u"QImage"), [](kvT_QImage& s, QTransform& t, LONG mode) {
        TransformedPixels(s.size(), t, mode);
        return s.transformed(t, Qt::TransformationMode(mode));
    },
                            OwnCopy<QTransform>(p0), p1);
}
KV_MEMBER(wrp_QImage, QImage_trueMatrix_2, IDispatch* p0, int p1, int p2, IDispatch** r)
{
    return Static(this, Copy(r, u"QTransform"), [](QTransform& t, int w, int h) { return QImage::trueMatrix(t, w, h); }, OwnCopy<QTransform>(p0), p1, p2);
}
KV_MEMBER(wrp_QPixmap, QPixmap_transformed_2, IDispatch* p0, LONG p1, IDispatch** r)
{
    return Call<kvT_QPixmap>(this, Copy(r, u"QPixmap"), [](kvT_QPixmap& s, QTransform& t, LONG mode) {
        TransformedPixels(s.size(), t, mode);
        return s.transformed(t, Qt::TransformationMode(mode));
    },
                             OwnCopy<QTransform>(p0), p1);
}
KV_MEMBER(wrp_QPixmap, QPixmap_trueMatrix_2, IDispatch* p0, int p1, int p2, IDispatch** r)
{
    return Static(this, Copy(r, u"QTransform"), [](QTransform& t, int w, int h) { return QPixmap::trueMatrix(t, w, h); }, OwnCopy<QTransform>(p0), p1, p2);
}
KV_MEMBER(wrp_QBitmap, QBitmap_transformed, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QBitmap>(this, Copy(r, u"QBitmap"), [](kvT_QBitmap& s, QTransform& t) {
        TransformedPixels(s.size(), t);
        return s.transformed(t);
    }, OwnCopy<QTransform>(p0));
}
KV_MEMBER(wrp_QPainterPathStroker, QPainterPathStroker_setDashPattern_2, IDispatch* p0)
{
    return Call<kvT_QPainterPathStroker>(this, None(), [](kvT_QPainterPathStroker& s, QVector<qreal>& dashes) { s.setDashPattern(dashes); },
                                         OwnCopy<QVector<qreal>>(p0));
}

// ---- polygons ------------------------------------------------------------------

// The coordinates are the caller's: 2 * count ints must lie behind them.
KV_MEMBER(wrp_QPolygon, QPolygon_setPoints, int p0, int* p1)
{
    return Call<kvT_QPolygon>(this, None(), [](kvT_QPolygon& s, int count, int* xy) { s.setPoints(Within(xy, 2 * qint64(count)) / 2, xy); }, p0, p1);
}
KV_MEMBER(wrp_QPolygon, QPolygon_putPoints, int p0, int p1, int* p2)
{
    return Call<kvT_QPolygon>(this, None(), [](kvT_QPolygon& s, int index, int count, int* xy) {
        RequirePlace(index, count);
        s.putPoints(index, Within(xy, 2 * qint64(count)) / 2, xy);
    }, p0, p1, p2);
}
// The variable part of Qt's argument list is empty: one point, no more.
KV_MEMBER(wrp_QPolygon, QPolygon_setPoints_2, int p0, int p1, int p2)
{
    return Call<kvT_QPolygon>(this, None(), [](kvT_QPolygon& s, int count, int x, int y) {
        Require(count == 1, "more than one point");
        s.setPoints(1, x, y);
    }, p0, p1, p2);
}
KV_MEMBER(wrp_QPolygon, QPolygon_putPoints_2, int p0, int p1, int p2, int p3)
{
    return Call<kvT_QPolygon>(this, None(), [](kvT_QPolygon& s, int index, int count, int x, int y) {
        // At most the one point; a count below it only grows the polygon.
        AtMost(count, 1, "the points put");
        RequirePlace(index, count > 0 ? count : 0);
        s.putPoints(index, count, x, y);
    }, p0, p1, p2, p3);
}
KV_MEMBER(wrp_QPolygon, QPolygon_putPoints_3, int p0, int p1, IDispatch* p2, int p3)
{
    return Call<kvT_QPolygon>(this, None(), [](kvT_QPolygon& s, int index, int count, QPolygon& from, int fromIndex) {
        RequirePlace(index, Count(count));
        // Qt grows the polygon first, then reads from[fromIndex + n] for each
        // point unchecked (from this polygon itself, grown).
        const qint64 available = &from == &s ? qMax<qint64>(s.size(), qint64(index) + count) : from.size();
        if (count) AtLeast(fromIndex, 0, "the index read from");
        if (count) AtMost(double(fromIndex) + count, double(available), "the points read to");
        s.putPoints(index, count, from, fromIndex);
    }, p0, p1, Ref<QPolygon>(p2), p3);
}

// ---- the rest ------------------------------------------------------------------

KV_MEMBER(wrp_QRegion, QRegion_operator_OR, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QRegion>(this, Copy(r, u"QRegion"), [](kvT_QRegion& s, QRegion& other) { return s | other; }, Ref<QRegion>(p0));
}
KV_MEMBER(wrp_QRegion, QRegion_operator_OR_ASSIGMENT, IDispatch* p0, IDispatch** r)
{
    return Call<kvT_QRegion>(this, Copy(r, u"QRegion"), [](kvT_QRegion& s, QRegion& other) { return s |= other; }, Ref<QRegion>(p0));
}

// Qt copies (width + 7) / 8 bytes a row from the bits into a monochrome
// image of the size, which must exist. An empty size makes a null bitmap,
// yet Qt still walks its height row by row (2^31 rows take minutes): made
// at no size at once.
KV_MEMBER(wrp_QBitmap, QBitmap_fromData, IDispatch* p0, unsigned char* p1, LONG p2, IDispatch** r)
{
    return Static(this, Copy(r, u"QBitmap"), [](QSize& size, unsigned char* bits, LONG format) {
        Require(format == QImage::Format_Mono || format == QImage::Format_MonoLSB, "the format is no monochrome one");
        Require(size.width() >= 0 && size.height() >= 0, "the size is negative");
        Span(bits, (qint64(size.width()) + 7) / 8 * size.height());
        if (size.isEmpty()) return QBitmap::fromData(QSize(), bits, QImage::Format(format));
        Require(!QImage(size, QImage::Format(format)).isNull(), E_OUTOFMEMORY, "the image cannot be made");
        return QBitmap::fromData(size, bits, QImage::Format(format));
    }, Ref<QSize>(p0), p1, p2);
}

// Qt's inline fix_neg_rect, which reads no engine: a negative width or height
// is made positive and the origin moved to the other edge.
KV_MEMBER(wrp_QPaintEngine, QPaintEngine_fix_neg_rect, int* p0, int* p1, int* p2, int* p3)
{
    return Static(this, None(), [](int* x, int* y, int* w, int* h) {
        Require(x && y && w && h, E_POINTER, "a pointer argument is null");
        const auto fix = [](int& at, int& extent) {
            if (extent >= 0) return;
            const qint64 size = -qint64(extent), from = qint64(at) - (size - 1);
            AtMost(double(size), INT_MAX, "the extent made positive");
            AtLeast(double(from), INT_MIN, "the origin moved");
            at = int(from);
            extent = int(size);
        };
        int fx = *x, fy = *y, fw = *w, fh = *h;
        fix(fx, fw);
        fix(fy, fh);
        *x = fx, *y = fy, *w = fw, *h = fh;
    }, p0, p1, p2, p3);
}

// The virtual member behind Iwrp_QImage's methods, which no DISPID reaches: setPixel(const QPoint&, uint), as setPixel_2.
KV_MEMBER(wrp_QImage, QImage_setPixel, IDispatch* p0, ULONG p1) { return Call<kvT_QImage>(this, None(), [](kvT_QImage& s, QPoint& a0, ULONG a1) { Require(s.valid(a0), "the point is outside the image"); s.setPixel(a0, uint(a1)); }, Ref<QPoint>(p0), p1); }
