// Members of the painting family written by hand (each is named "hand" in members.exceptions).
#include <QtGui/QBrush>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QBrush.h"
#include "wrp_QGradient.h"
#include "wrp_QPen.h"

using namespace kvqt::members;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QBrush, QBrush_setTransform, IDispatch* p0)
{
    return Call<kvT_QBrush>(
        this, None(), [](kvT_QBrush& s, QTransform& a0) { return s.kvT_QBrush::setTransform(a0); },
        OwnCopy<QTransform>(p0));
}
KV_MEMBER(wrp_QPen, QPen_setDashPattern, IDispatch* p0)
{
    return Call<kvT_QPen>(
        this, None(), [](kvT_QPen& s, QVector<qreal>& a0) { return s.kvT_QPen::setDashPattern(a0); },
        OwnCopy<QVector<qreal>>(p0));
}
KV_MEMBER(wrp_QGradient, QGradient_setStops, IDispatch* p0)
{
    return Call<kvT_QGradient>(
        this, None(), [](kvT_QGradient& s, QGradientStops& a0) { return s.kvT_QGradient::setStops(a0); },
        OwnCopy<QGradientStops>(p0));
}
