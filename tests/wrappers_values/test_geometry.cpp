// Points, lines, sizes and rectangles through the loaded plug-in: every
// member against Qt's own function over random values (NaN and infinities
// among the floating-point ones), then the rows Qt's inline code gets wrong
// or refuses (wrapping 32-bit arithmetic, roundings out of the int range).
#include <gtest/gtest.h>

#include <QtCore/QLine>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "member_fixture.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace members_test;

namespace {

// Runs geometry members by name on exposed Qt objects and compares results and changed instances
// with direct Qt calls. Check does this for one call: it copies the start value twice, changes one
// copy through the exposer and the other through a lambda, then compares both outcomes. Random
// supplies repeatable inputs, kept in ranges where Qt's integer code is well defined, and Same and
// Text compare and print the values. The last three tests use fixed numbers instead, for worked
// results, 32-bit wrapping and refused calls, where a direct Qt call could not serve as the
// reference or a literal is clearer.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal, or both NaN (the same computation gives the same NaN-ness).
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0 || a == b; }
// Goes coordinate by coordinate because Qt's == on floating-point points is fuzzy and would hide
// small differences, and because NaN must match NaN. A zero matches a zero of the other sign.
bool Same(const QPointF& a, const QPointF& b) { return Same(a.x(), b.x()) && Same(a.y(), b.y()); }
bool Same(const QSizeF& a, const QSizeF& b) { return Same(a.width(), b.width()) && Same(a.height(), b.height()); }
bool Same(const QLineF& a, const QLineF& b) { return Same(a.p1(), b.p1()) && Same(a.p2(), b.p2()); }
// Compares position and size, the values a QRectF stores, so no rounding from computing the right
// or bottom edge gets in.
bool Same(const QRectF& a, const QRectF& b)
{
    return Same(a.x(), b.x()) && Same(a.y(), b.y()) && Same(a.width(), b.width()) && Same(a.height(), b.height());
}
// Catches the remaining types, such as QPoint or QRect, whose == is exact. For the floating-point
// classes the plain overloads above win over this template.
template <class T>
bool Same(const T& a, const T& b) { return a == b; }

// Used for failure messages. The branches are chosen at compile time, so each type needs only the
// accessors of its own branch, and numbers fall through to std::to_string. Rectangles print as
// position and size, not as corners: corners (5, 5) and (9, 9) print as "(5, 5) 5x5".
template <class T>
std::string Text(const T& v)
{
    if constexpr (std::is_same_v<T, QPoint>) return QString("(%1, %2)").arg(v.x()).arg(v.y()).toStdString();
    else if constexpr (std::is_same_v<T, QPointF>) return QString("(%1, %2)").arg(v.x()).arg(v.y()).toStdString();
    else if constexpr (std::is_same_v<T, QSize> || std::is_same_v<T, QSizeF>) return QString("%1x%2").arg(v.width()).arg(v.height()).toStdString();
    else if constexpr (std::is_same_v<T, QRect> || std::is_same_v<T, QRectF>)
        return QString("(%1, %2) %3x%4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height()).toStdString();
    else if constexpr (std::is_same_v<T, QLine> || std::is_same_v<T, QLineF>)
        return QString("(%1, %2)-(%3, %4)").arg(v.x1()).arg(v.y1()).arg(v.x2()).arg(v.y2()).toStdString();
    else return std::to_string(v);
}

// Declared without a body, so using Check with a class that has no specialisation below fails at
// link time instead of passing a wrong name.
template <class Q> const char16_t* TypeName();
template <> const char16_t* TypeName<QPoint>() { return u"QPoint"; }
template <> const char16_t* TypeName<QPointF>() { return u"QPointF"; }
template <> const char16_t* TypeName<QLine>() { return u"QLine"; }
template <> const char16_t* TypeName<QLineF>() { return u"QLineF"; }
template <> const char16_t* TypeName<QSize>() { return u"QSize"; }
template <> const char16_t* TypeName<QSizeF>() { return u"QSizeF"; }
template <> const char16_t* TypeName<QRect>() { return u"QRect"; }
template <> const char16_t* TypeName<QRectF>() { return u"QRectF"; }

// Calls member on an exposer of a copy of start and qt on another copy:
// the results and the changed instances must agree.
template <class Q, class F>
void Check(const Q& start, const char* member, std::initializer_list<VARIANT> args, F&& qt)
{
    // The exposer works on mine in place, so mine is declared first and outlives it. The caller's
    // start value stays as it was.
    Q mine = start, theirs = start;
    CComPtr<IDispatch> e = Make(TypeName<Q>(), &mine);
    Result r = Call(e, member, args);
    // A failed ASSERT leaves only this call of Check; the calling test goes on with its next
    // member.
    ASSERT_EQ(r.hr, S_OK) << member << " on " << Text(start);
    using R = std::decay_t<decltype(qt(theirs))>;
    if constexpr (std::is_void_v<R>) {
        // A setter has no result to compare, so its effect is judged by the instance comparison at
        // the end.
        qt(theirs);
    } else {
        // The lambda is run once per check, since a second run would apply a change such as +=
        // twice. The result is held by value, apart from theirs.
        const R expected = qt(theirs);
        if constexpr (std::is_same_v<R, bool>) {
            // Booleans must come back as exactly 1 or 0, not as the -1 of VARIANT_TRUE.
            EXPECT_EQ(r.value.lVal, expected ? 1 : 0) << member << " on " << Text(start);
        } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
            // Enumerations, such as the kind of intersection of two lines, are compared by number
            // here as well.
            EXPECT_EQ(r.value.lVal, LONG(expected)) << member << " on " << Text(start);
        } else if constexpr (std::is_floating_point_v<R>) {
            EXPECT_TRUE(Same(r.value.dblVal, expected)) << member << " on " << Text(start) << ": " << r.value.dblVal
                                                         << " vs " << expected;
        } else {
            // Class results come back as objects. The pointer is asserted before use, so a missing
            // or differently typed object stops this check instead of crashing the run.
            const R* got = As<R>(r.Dispatch());
            ASSERT_TRUE(got) << member;
            EXPECT_TRUE(Same(*got, expected)) << member << " on " << Text(start) << ": " << Text(*got) << " vs "
                                              << Text(expected);
        }
    }
    // Done for getters too, which shows that they leave the instance alone.
    EXPECT_TRUE(Same(mine, theirs)) << member << " on " << Text(start) << ": " << Text(mine) << " vs " << Text(theirs);
}

// Each test creates its own generator with the same fixed seed, so a failing round can be
// repeated. Adding or removing a draw shifts the values that follow it in that test.
struct Random {
    std::mt19937 rng{20261213};
    // Limited to 2^20 = 1048576 either way, so that sums, differences and scaling by up to 8
    // (8388608) stay far inside int and Qt's own code does not overflow.
    int Int() { return std::uniform_int_distribution<int>(-(1 << 20), 1 << 20)(rng); }
    // Includes zero and negative values, which the size and rectangle tests need for empty and
    // invalid shapes.
    int Small() { return std::uniform_int_distribution<int>(-40, 40)(rng); }
    double Factor() { return std::uniform_real_distribution<double>(-8, 8)(rng); }
    // Mostly plain values, now and then NaN, an infinity, a signed zero or a huge value.
    double Real()
    {
        // The index drawn below runs from 0 to 6, so a change in the number of entries needs a
        // change of that bound too.
        static const double special[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e300, -1e-300};
        // One draw in ten takes a special value.
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
            return special[std::uniform_int_distribution<int>(0, 6)(rng)];
        return std::uniform_real_distribution<double>(-1000, 1000)(rng);
    }
    // A plain value (for members whose Qt code rounds to int).
    double Plain() { return std::uniform_real_distribution<double>(-1000, 1000)(rng); }
    QPoint Point() { return {Int(), Int()}; }
    QPointF PointF() { return {Real(), Real()}; }
    // Sides run from -40040 to 40040, so negative sizes occur. Even the product of two sides,
    // 40040 * 40040 = 1603201600, fits in an int.
    QSize Size() { return {Small() * 1000 + Small(), Small() * 1000 + Small()}; }
    QSizeF SizeF() { return {Real(), Real()}; }
    // The right edge is at most 1048576 + 40040 - 1 = 1088615, which leaves ample room for the
    // moves and adjustments made in the tests.
    QRect Rect() { return {Int(), Int(), Small() * 1000 + Small(), Small() * 1000 + Small()}; }
    QRectF RectF() { return {Real(), Real(), Real(), Real()}; }
};

// Large enough for the special cases picked by the remainder of i to recur: with i % 7 the equal
// pair comes up 43 times in 300 rounds.
constexpr int kRounds = 300;

}  // namespace

TEST(GeometryMembers, PointsAgreeWithQt)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const QPoint p = rnd.Point();
        // Not const, since the exposer needs its address. The lambdas read the same object, so
        // both sides work with one argument.
        QPoint q = rnd.Point();
        CComPtr<IDispatch> qe = Make(u"QPoint", &q);
        const int v = rnd.Int();
        double f = rnd.Factor();
        // Keeps the division in range: 1048576 / 0.01 is about 1.05e8, well below 2^31, while a
        // factor closer to zero could leave the int range and be refused.
        if (qAbs(f) < 0.01) f = 0.5;
        Check(p, "QPoint_manhattanLength", {}, [](QPoint& t) { return t.manhattanLength(); });
        Check(p, "QPoint_isNull", {}, [](QPoint& t) { return t.isNull(); });
        // A random point is hardly ever (0, 0), so the two fixed points (0, 0) and (0, 1) take
        // turns to exercise both answers.
        Check(QPoint(0, i % 2), "QPoint_isNull", {}, [](QPoint& t) { return t.isNull(); });
        // The lambda returns a copy of the changed point, so the result of the operator and the
        // instance itself are both checked.
        Check(p, "QPoint_operator_ASTERIX_ASSIGMENT", {R8(f)}, [&](QPoint& t) { return t *= f; });
        Check(p, "QPoint_operator_SLASH_ASSIGMENT", {R8(f)}, [&](QPoint& t) { return t /= f; });
        Check(p, "QPoint_operator_PLUS_ASSIGMENT", {Obj(qe)}, [&](QPoint& t) { return t += q; });
        Check(p, "QPoint_operator_MINUS_ASSIGMENT", {Obj(qe)}, [&](QPoint& t) { return t -= q; });
        Check(p, "QPoint_operator_ASSIGMENT", {Obj(qe)}, [&](QPoint& t) { return t = q; });
        // Qt returns a reference here, but only the value is compared, as the lambda's return type
        // drops the reference.
        Check(p, "QPoint_rx", {}, [](QPoint& t) { return t.rx(); });
        Check(p, "QPoint_ry", {}, [](QPoint& t) { return t.ry(); });
        Check(p, "QPoint_x", {}, [](QPoint& t) { return t.x(); });
        Check(p, "QPoint_y", {}, [](QPoint& t) { return t.y(); });
        Check(p, "QPoint_setX", {Int(v)}, [&](QPoint& t) { t.setX(v); });
        Check(p, "QPoint_setY", {Int(v)}, [&](QPoint& t) { t.setY(v); });

        const QPointF pf = rnd.PointF();
        QPointF qf = rnd.PointF();
        CComPtr<IDispatch> qfe = Make(u"QPointF", &qf);
        // May be zero, NaN or infinite. The floating-point operators below take such values, so no
        // guard like the one on f is needed.
        const double c = rnd.Real();
        Check(pf, "QPointF_isNull", {}, [](QPointF& t) { return t.isNull(); });
        Check(pf, "QPointF_operator_ASTERIX_ASSIGMENT", {R8(c)}, [&](QPointF& t) { return t *= c; });
        Check(pf, "QPointF_operator_SLASH_ASSIGMENT", {R8(c)}, [&](QPointF& t) { return t /= c; });
        Check(pf, "QPointF_operator_PLUS_ASSIGMENT", {Obj(qfe)}, [&](QPointF& t) { return t += qf; });
        Check(pf, "QPointF_operator_MINUS_ASSIGMENT", {Obj(qfe)}, [&](QPointF& t) { return t -= qf; });
        Check(pf, "QPointF_operator_ASSIGMENT", {Obj(qfe)}, [&](QPointF& t) { return t = qf; });
        Check(pf, "QPointF_rx", {}, [](QPointF& t) { return t.rx(); });
        Check(pf, "QPointF_ry", {}, [](QPointF& t) { return t.ry(); });
        Check(pf, "QPointF_x", {}, [](QPointF& t) { return t.x(); });
        Check(pf, "QPointF_y", {}, [](QPointF& t) { return t.y(); });
        Check(pf, "QPointF_setX", {R8(c)}, [&](QPointF& t) { t.setX(c); });
        Check(pf, "QPointF_setY", {R8(c)}, [&](QPointF& t) { t.setY(c); });
        // Uses plain coordinates because the result is rounded to int.
        Check(QPointF(rnd.Plain(), rnd.Plain()), "QPointF_toPoint", {}, [](QPointF& t) { return t.toPoint(); });
    }
}

TEST(GeometryMembers, LinesAgreeWithQt)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const QLine l(rnd.Point(), rnd.Point());
        // Every seventh round compares a line with an equal one; two random lines would
        // practically never be equal, and the true answer of == would go untested.
        QLine m = i % 7 ? QLine(rnd.Point(), rnd.Point()) : l;
        QPoint d = rnd.Point();
        CComPtr<IDispatch> me = Make(u"QLine", &m), de = Make(u"QPoint", &d);
        Check(l, "QLine_dx", {}, [](QLine& t) { return t.dx(); });
        Check(l, "QLine_dy", {}, [](QLine& t) { return t.dy(); });
        Check(l, "QLine_isNull", {}, [](QLine& t) { return t.isNull(); });
        // A line from a point to itself is the null case that random end points would miss.
        Check(QLine(d, d), "QLine_isNull", {}, [](QLine& t) { return t.isNull(); });
        Check(l, "QLine_operator_EQUAL", {Obj(me)}, [&](QLine& t) { return t == m; });
        Check(l, "QLine_operator_NOTEQUAL", {Obj(me)}, [&](QLine& t) { return t != m; });
        Check(l, "QLine_p1", {}, [](QLine& t) { return t.p1(); });
        Check(l, "QLine_p2", {}, [](QLine& t) { return t.p2(); });
        Check(l, "QLine_translate", {Obj(de)}, [&](QLine& t) { t.translate(d); });
        Check(l, "QLine_translate_2", {Int(d.x()), Int(d.y())}, [&](QLine& t) { t.translate(d.x(), d.y()); });
        for (const char* m1 : {"QLine_x1", "QLine_x2", "QLine_y1", "QLine_y2"}) {
            // Reads the accessor off the name: in "QLine_x1" index 6 is the axis and index 7 the
            // end of the line.
            Check(l, m1, {}, [&](QLine& t) { return m1[6] == 'x' ? (m1[7] == '1' ? t.x1() : t.x2()) : (m1[7] == '1' ? t.y1() : t.y2()); });
        }

        const QLineF lf(rnd.PointF(), rnd.PointF());
        // Every fifth round the second line starts where the first one ends, which gives the pair
        // a common point.
        QLineF mf = i % 5 ? QLineF(rnd.PointF(), rnd.PointF()) : QLineF(lf.p2(), QPointF(rnd.Real(), rnd.Real()));
        QPointF df = rnd.PointF();
        // Both start at the same value, so they still agree when an intersection leaves its out
        // point unwritten, as can happen with lines that do not meet.
        QPointF where(-1, -1), whereToo(-1, -1);
        CComPtr<IDispatch> mfe = Make(u"QLineF", &mf), dfe = Make(u"QPointF", &df), we = Make(u"QPointF", &where);
        const double t0 = rnd.Real();
        Check(lf, "QLineF_angle", {Obj(mfe)}, [&](QLineF& t) { return t.angle(mf); });
        Check(lf, "QLineF_dx", {}, [](QLineF& t) { return t.dx(); });
        Check(lf, "QLineF_dy", {}, [](QLineF& t) { return t.dy(); });
        Check(lf, "QLineF_intersect", {Obj(mfe), Obj(we)}, [&](QLineF& t) { return t.intersect(mf, &whereToo); });
        // Check sees only the result and the line itself, so the point written through the
        // argument is compared here.
        EXPECT_TRUE(Same(where, whereToo)) << Text(where) << " vs " << Text(whereToo);
        Check(lf, "QLineF_isNull", {}, [](QLineF& t) { return t.isNull(); });
        Check(lf, "QLineF_length", {}, [](QLineF& t) { return t.length(); });
        Check(lf, "QLineF_normalVector", {}, [](QLineF& t) { return t.normalVector(); });
        Check(lf, "QLineF_operator_EQUAL", {Obj(mfe)}, [&](QLineF& t) { return t == mf; });
        Check(lf, "QLineF_operator_NOTEQUAL", {Obj(mfe)}, [&](QLineF& t) { return t != mf; });
        Check(lf, "QLineF_p1", {}, [](QLineF& t) { return t.p1(); });
        Check(lf, "QLineF_p2", {}, [](QLineF& t) { return t.p2(); });
        // The parameter is not limited to 0..1, so points beyond either end of the line are
        // covered as well.
        Check(lf, "QLineF_pointAt", {R8(t0)}, [&](QLineF& t) { return t.pointAt(t0); });
        Check(lf, "QLineF_setLength", {R8(t0)}, [&](QLineF& t) { t.setLength(t0); });
        Check(QLineF(rnd.Plain(), rnd.Plain(), rnd.Plain(), rnd.Plain()), "QLineF_toLine", {}, [](QLineF& t) { return t.toLine(); });
        Check(lf, "QLineF_translate", {Obj(dfe)}, [&](QLineF& t) { t.translate(df); });
        Check(lf, "QLineF_translate_2", {R8(df.x()), R8(df.y())}, [&](QLineF& t) { t.translate(df.x(), df.y()); });
        Check(lf, "QLineF_unitVector", {}, [](QLineF& t) { return t.unitVector(); });
        Check(lf, "QLineF_x1", {}, [](QLineF& t) { return t.x1(); });
        Check(lf, "QLineF_x2", {}, [](QLineF& t) { return t.x2(); });
        Check(lf, "QLineF_y1", {}, [](QLineF& t) { return t.y1(); });
        Check(lf, "QLineF_y2", {}, [](QLineF& t) { return t.y2(); });
    }
}

TEST(GeometryMembers, SizesAgreeWithQt)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const QSize s = rnd.Size();
        QSize o = rnd.Size();
        CComPtr<IDispatch> oe = Make(u"QSize", &o);
        // Runs through the three modes in turn: ignore, keep, and keep by expanding.
        const auto mode = Qt::AspectRatioMode(i % 3);
        const int v = rnd.Int();
        double f = rnd.Factor();
        // Bounds the quotient for the division below: a side of 40040 divided by 0.01 gives about
        // 4 million.
        if (qAbs(f) < 0.01) f = 0.5;
        Check(s, "QSize_scale", {Obj(oe), I4(mode)}, [&](QSize& t) { t.scale(o, mode); });
        Check(s, "QSize_scale_2", {Int(o.width()), Int(o.height()), I4(mode)}, [&](QSize& t) { t.scale(o.width(), o.height(), mode); });
        Check(s, "QSize_transpose", {}, [](QSize& t) { t.transpose(); });
        Check(s, "QSize_boundedTo", {Obj(oe)}, [&](QSize& t) { return t.boundedTo(o); });
        Check(s, "QSize_expandedTo", {Obj(oe)}, [&](QSize& t) { return t.expandedTo(o); });
        Check(s, "QSize_height", {}, [](QSize& t) { return t.height(); });
        Check(s, "QSize_width", {}, [](QSize& t) { return t.width(); });
        Check(s, "QSize_rheight", {}, [](QSize& t) { return t.rheight(); });
        Check(s, "QSize_rwidth", {}, [](QSize& t) { return t.rwidth(); });
        // Adds sizes around zero, as i % 3 - 1 gives -1, 0 and 1. With a width of 0, height -1 is
        // empty and invalid, height 0 is null, empty and valid, and height 1 is empty and valid
        // but not null.
        for (const QSize& z : {s, QSize(0, i % 3 - 1), QSize(i % 3 - 1, 0)}) {
            Check(z, "QSize_isEmpty", {}, [](QSize& t) { return t.isEmpty(); });
            Check(z, "QSize_isNull", {}, [](QSize& t) { return t.isNull(); });
            Check(z, "QSize_isValid", {}, [](QSize& t) { return t.isValid(); });
        }
        Check(s, "QSize_operator_ASTERIX_ASSIGMENT", {R8(f)}, [&](QSize& t) { return t *= f; });
        Check(s, "QSize_operator_SLASH_ASSIGMENT", {R8(f)}, [&](QSize& t) { return t /= f; });
        Check(s, "QSize_operator_PLUS_ASSIGMENT", {Obj(oe)}, [&](QSize& t) { return t += o; });
        Check(s, "QSize_operator_MINUS_ASSIGMENT", {Obj(oe)}, [&](QSize& t) { return t -= o; });
        Check(s, "QSize_operator_ASSIGMENT", {Obj(oe)}, [&](QSize& t) { return t = o; });
        Check(s, "QSize_setHeight", {Int(v)}, [&](QSize& t) { t.setHeight(v); });
        Check(s, "QSize_setWidth", {Int(v)}, [&](QSize& t) { t.setWidth(v); });

        const QSizeF sf = rnd.SizeF();
        QSizeF of = rnd.SizeF();
        CComPtr<IDispatch> ofe = Make(u"QSizeF", &of);
        const double c = rnd.Real();
        Check(sf, "QSizeF_scale", {Obj(ofe), I4(mode)}, [&](QSizeF& t) { t.scale(of, mode); });
        Check(sf, "QSizeF_scale_2", {R8(of.width()), R8(of.height()), I4(mode)}, [&](QSizeF& t) { t.scale(of.width(), of.height(), mode); });
        Check(sf, "QSizeF_transpose", {}, [](QSizeF& t) { t.transpose(); });
        Check(sf, "QSizeF_boundedTo", {Obj(ofe)}, [&](QSizeF& t) { return t.boundedTo(of); });
        Check(sf, "QSizeF_expandedTo", {Obj(ofe)}, [&](QSizeF& t) { return t.expandedTo(of); });
        Check(sf, "QSizeF_height", {}, [](QSizeF& t) { return t.height(); });
        Check(sf, "QSizeF_width", {}, [](QSizeF& t) { return t.width(); });
        Check(sf, "QSizeF_rheight", {}, [](QSizeF& t) { return t.rheight(); });
        Check(sf, "QSizeF_rwidth", {}, [](QSizeF& t) { return t.rwidth(); });
        Check(sf, "QSizeF_isEmpty", {}, [](QSizeF& t) { return t.isEmpty(); });
        Check(sf, "QSizeF_isNull", {}, [](QSizeF& t) { return t.isNull(); });
        Check(sf, "QSizeF_isValid", {}, [](QSizeF& t) { return t.isValid(); });
        Check(sf, "QSizeF_operator_ASTERIX_ASSIGMENT", {R8(c)}, [&](QSizeF& t) { return t *= c; });
        // Qt asserts on a divisor this close to zero and the member refuses it, so there is
        // nothing to compare.
        if (!qFuzzyIsNull(c)) Check(sf, "QSizeF_operator_SLASH_ASSIGMENT", {R8(c)}, [&](QSizeF& t) { return t /= c; });
        Check(sf, "QSizeF_operator_PLUS_ASSIGMENT", {Obj(ofe)}, [&](QSizeF& t) { return t += of; });
        Check(sf, "QSizeF_operator_MINUS_ASSIGMENT", {Obj(ofe)}, [&](QSizeF& t) { return t -= of; });
        Check(sf, "QSizeF_operator_ASSIGMENT", {Obj(ofe)}, [&](QSizeF& t) { return t = of; });
        Check(sf, "QSizeF_setHeight", {R8(c)}, [&](QSizeF& t) { t.setHeight(c); });
        Check(sf, "QSizeF_setWidth", {R8(c)}, [&](QSizeF& t) { t.setWidth(c); });
        Check(QSizeF(rnd.Plain(), rnd.Plain()), "QSizeF_toSize", {}, [](QSizeF& t) { return t.toSize(); });
    }
}

TEST(GeometryMembers, RectsAgreeWithQt)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const QRect r = rnd.Rect();
        // Random rectangles are small against the area they are spread over and seldom meet. Every
        // fourth round therefore moves each edge of r by at most 40, which makes overlap and
        // containment likely.
        QRect o = i % 4 ? rnd.Rect() : r.adjusted(rnd.Small(), rnd.Small(), rnd.Small(), rnd.Small());
        // The centre gives the contains members a point that lies inside whenever r is valid; a
        // random point is mostly outside.
        QPoint p = i % 3 ? rnd.Point() : r.center();
        QSize z = rnd.Size();
        CComPtr<IDispatch> oe = Make(u"QRect", &o), pe = Make(u"QPoint", &p), ze = Make(u"QSize", &z);
        // The first two serve as positions or edges and the last two mostly as sizes, which may be
        // zero or negative.
        const int a = rnd.Int(), b = rnd.Int(), c = rnd.Small(), d = rnd.Small();
        // One value serves as the member's integer argument and as Qt's bool, alternating between
        // edges included and edges excluded.
        const LONG proper = i % 2;
        Check(r, "QRect_adjust", {Int(a), Int(b), Int(c), Int(d)}, [&](QRect& t) { t.adjust(a, b, c, d); });
        Check(r, "QRect_adjusted", {Int(a), Int(b), Int(c), Int(d)}, [&](QRect& t) { return t.adjusted(a, b, c, d); });
        Check(r, "QRect_bottom", {}, [](QRect& t) { return t.bottom(); });
        Check(r, "QRect_bottomLeft", {}, [](QRect& t) { return t.bottomLeft(); });
        Check(r, "QRect_bottomRight", {}, [](QRect& t) { return t.bottomRight(); });
        Check(r, "QRect_center", {}, [](QRect& t) { return t.center(); });
        Check(r, "QRect_contains", {Int(p.x()), Int(p.y())}, [&](QRect& t) { return t.contains(p.x(), p.y()); });
        Check(r, "QRect_contains_2", {Obj(pe), I4(proper)}, [&](QRect& t) { return t.contains(p, proper); });
        Check(r, "QRect_contains_3", {Obj(oe), I4(proper)}, [&](QRect& t) { return t.contains(o, proper); });
        Check(r, "QRect_contains_4", {Int(p.x()), Int(p.y()), I4(proper)}, [&](QRect& t) { return t.contains(p.x(), p.y(), proper); });
        Check(r, "QRect_height", {}, [](QRect& t) { return t.height(); });
        Check(r, "QRect_width", {}, [](QRect& t) { return t.width(); });
        Check(r, "QRect_intersected", {Obj(oe)}, [&](QRect& t) { return t.intersected(o); });
        Check(r, "QRect_intersects", {Obj(oe)}, [&](QRect& t) { return t.intersects(o); });
        // Zero sizes are added because null, empty and valid differ there: 0 by 0 is null, while 0
        // by c is null only when c is 0 too.
        for (const QRect& e : {r, QRect(a, b, 0, 0), QRect(a, b, 0, c), QRect(a, b, c, 0)}) {
            Check(e, "QRect_isEmpty", {}, [](QRect& t) { return t.isEmpty(); });
            Check(e, "QRect_isNull", {}, [](QRect& t) { return t.isNull(); });
            Check(e, "QRect_isValid", {}, [](QRect& t) { return t.isValid(); });
            Check(e, "QRect_size", {}, [](QRect& t) { return t.size(); });
        }
        Check(r, "QRect_left", {}, [](QRect& t) { return t.left(); });
        Check(r, "QRect_right", {}, [](QRect& t) { return t.right(); });
        Check(r, "QRect_top", {}, [](QRect& t) { return t.top(); });
        Check(r, "QRect_x", {}, [](QRect& t) { return t.x(); });
        Check(r, "QRect_y", {}, [](QRect& t) { return t.y(); });
        Check(r, "QRect_topLeft", {}, [](QRect& t) { return t.topLeft(); });
        Check(r, "QRect_topRight", {}, [](QRect& t) { return t.topRight(); });
        Check(r, "QRect_moveBottom", {Int(a)}, [&](QRect& t) { t.moveBottom(a); });
        Check(r, "QRect_moveLeft", {Int(a)}, [&](QRect& t) { t.moveLeft(a); });
        Check(r, "QRect_moveRight", {Int(a)}, [&](QRect& t) { t.moveRight(a); });
        Check(r, "QRect_moveTop", {Int(a)}, [&](QRect& t) { t.moveTop(a); });
        // The suffix marks the overload with two coordinates here, while moveTo without it takes a
        // point.
        Check(r, "QRect_moveTo_2", {Int(a), Int(b)}, [&](QRect& t) { t.moveTo(a, b); });
        Check(r, "QRect_moveBottomLeft", {Obj(pe)}, [&](QRect& t) { t.moveBottomLeft(p); });
        Check(r, "QRect_moveBottomRight", {Obj(pe)}, [&](QRect& t) { t.moveBottomRight(p); });
        Check(r, "QRect_moveCenter", {Obj(pe)}, [&](QRect& t) { t.moveCenter(p); });
        Check(r, "QRect_moveTo", {Obj(pe)}, [&](QRect& t) { t.moveTo(p); });
        Check(r, "QRect_moveTopLeft", {Obj(pe)}, [&](QRect& t) { t.moveTopLeft(p); });
        Check(r, "QRect_moveTopRight", {Obj(pe)}, [&](QRect& t) { t.moveTopRight(p); });
        Check(r, "QRect_normalized", {}, [](QRect& t) { return t.normalized(); });
        Check(r, "QRect_operator_AND", {Obj(oe)}, [&](QRect& t) { return t & o; });
        Check(r, "QRect_operator_AND_ASSIGMENT", {Obj(oe)}, [&](QRect& t) { return t &= o; });
        Check(r, "QRect_operator_OR", {Obj(oe)}, [&](QRect& t) { return t | o; });
        Check(r, "QRect_operator_OR_ASSIGMENT", {Obj(oe)}, [&](QRect& t) { return t |= o; });
        Check(r, "QRect_operator_ASSIGMENT", {Obj(oe)}, [&](QRect& t) { return t = o; });
        Check(r, "QRect_united", {Obj(oe)}, [&](QRect& t) { return t.united(o); });
        Check(r, "QRect_setBottom", {Int(a)}, [&](QRect& t) { t.setBottom(a); });
        Check(r, "QRect_setLeft", {Int(a)}, [&](QRect& t) { t.setLeft(a); });
        Check(r, "QRect_setRight", {Int(a)}, [&](QRect& t) { t.setRight(a); });
        Check(r, "QRect_setTop", {Int(a)}, [&](QRect& t) { t.setTop(a); });
        // Moves the left edge only, so the width changes with it; moveLeft above keeps the size.
        Check(r, "QRect_setX", {Int(a)}, [&](QRect& t) { t.setX(a); });
        Check(r, "QRect_setY", {Int(a)}, [&](QRect& t) { t.setY(a); });
        Check(r, "QRect_setHeight", {Int(c)}, [&](QRect& t) { t.setHeight(c); });
        Check(r, "QRect_setWidth", {Int(c)}, [&](QRect& t) { t.setWidth(c); });
        Check(r, "QRect_setCoords", {Int(a), Int(b), Int(c), Int(d)}, [&](QRect& t) { t.setCoords(a, b, c, d); });
        Check(r, "QRect_setRect", {Int(a), Int(b), Int(c), Int(d)}, [&](QRect& t) { t.setRect(a, b, c, d); });
        Check(r, "QRect_setSize", {Obj(ze)}, [&](QRect& t) { t.setSize(z); });
        Check(r, "QRect_setBottomLeft", {Obj(pe)}, [&](QRect& t) { t.setBottomLeft(p); });
        Check(r, "QRect_setBottomRight", {Obj(pe)}, [&](QRect& t) { t.setBottomRight(p); });
        Check(r, "QRect_setTopLeft", {Obj(pe)}, [&](QRect& t) { t.setTopLeft(p); });
        Check(r, "QRect_setTopRight", {Obj(pe)}, [&](QRect& t) { t.setTopRight(p); });
        // Here the form without suffix takes two integers and _2 takes the point, the reverse of
        // moveTo. Check the argument types before adding rows by analogy.
        Check(r, "QRect_translate", {Int(a), Int(b)}, [&](QRect& t) { t.translate(a, b); });
        Check(r, "QRect_translate_2", {Obj(pe)}, [&](QRect& t) { t.translate(p); });
        Check(r, "QRect_translated", {Int(a), Int(b)}, [&](QRect& t) { return t.translated(a, b); });
        Check(r, "QRect_translated_2", {Obj(pe)}, [&](QRect& t) { return t.translated(p); });
        for (const char* member : {"QRect_getCoords", "QRect_getRect"}) {
            QRect copy = r;
            // The fill value makes a cell that the member leaves unwritten stand out in the
            // comparison below.
            int cells[4] = {-7, -7, -7, -7}, expected[4];
            // Selects the matching Qt function: the Coords form gives the two corners, the other
            // gives position and size.
            const bool coords = strstr(member, "Coords") != nullptr;
            (r.*(coords ? &QRect::getCoords : &QRect::getRect))(&expected[0], &expected[1], &expected[2], &expected[3]);
            EXPECT_EQ(Call(Make(u"QRect", &copy), member, {RefInt(&cells[0]), RefInt(&cells[1]), RefInt(&cells[2]), RefInt(&cells[3])}).hr,
                      S_OK);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(cells[k], expected[k]) << member << " " << k;
        }
    }
}

TEST(GeometryMembers, RectFsAgreeWithQt)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const QRectF r = rnd.RectF();
        // As with the integer rectangles, but the shifts come from Real, so they may be large or
        // not finite and overlap is less certain.
        QRectF o = i % 4 ? rnd.RectF() : r.adjusted(rnd.Real(), rnd.Real(), rnd.Real(), rnd.Real());
        QPointF p = i % 3 ? rnd.PointF() : r.center();
        QSizeF z = rnd.SizeF();
        CComPtr<IDispatch> oe = Make(u"QRectF", &o), pe = Make(u"QPointF", &p), ze = Make(u"QSizeF", &z);
        // All four may be NaN, infinite or huge. That suits these members because nothing is
        // rounded to int before the last two checks.
        const double a = rnd.Real(), b = rnd.Real(), c = rnd.Real(), d = rnd.Real();
        Check(r, "QRectF_adjust", {R8(a), R8(b), R8(c), R8(d)}, [&](QRectF& t) { t.adjust(a, b, c, d); });
        Check(r, "QRectF_adjusted", {R8(a), R8(b), R8(c), R8(d)}, [&](QRectF& t) { return t.adjusted(a, b, c, d); });
        Check(r, "QRectF_bottom", {}, [](QRectF& t) { return t.bottom(); });
        Check(r, "QRectF_bottomLeft", {}, [](QRectF& t) { return t.bottomLeft(); });
        Check(r, "QRectF_bottomRight", {}, [](QRectF& t) { return t.bottomRight(); });
        Check(r, "QRectF_center", {}, [](QRectF& t) { return t.center(); });
        Check(r, "QRectF_contains", {Obj(pe)}, [&](QRectF& t) { return t.contains(p); });
        Check(r, "QRectF_contains_2", {Obj(oe)}, [&](QRectF& t) { return t.contains(o); });
        Check(r, "QRectF_contains_3", {R8(p.x()), R8(p.y())}, [&](QRectF& t) { return t.contains(p.x(), p.y()); });
        Check(r, "QRectF_height", {}, [](QRectF& t) { return t.height(); });
        Check(r, "QRectF_width", {}, [](QRectF& t) { return t.width(); });
        Check(r, "QRectF_intersected", {Obj(oe)}, [&](QRectF& t) { return t.intersected(o); });
        Check(r, "QRectF_intersects", {Obj(oe)}, [&](QRectF& t) { return t.intersects(o); });
        // Covers a zero of either sign and a NaN width. With NaN by 1, Qt's isEmpty and isValid
        // are both false, since every comparison with NaN fails, so neither can be computed by
        // negating the other.
        for (const QRectF& e : {r, QRectF(a, b, 0, 0), QRectF(a, b, -0.0, 0), QRectF(a, b, kNaN, 1), QRectF(a, b, 1, c)}) {
            Check(e, "QRectF_isEmpty", {}, [](QRectF& t) { return t.isEmpty(); });
            Check(e, "QRectF_isNull", {}, [](QRectF& t) { return t.isNull(); });
            Check(e, "QRectF_isValid", {}, [](QRectF& t) { return t.isValid(); });
            Check(e, "QRectF_size", {}, [](QRectF& t) { return t.size(); });
        }
        Check(r, "QRectF_left", {}, [](QRectF& t) { return t.left(); });
        Check(r, "QRectF_right", {}, [](QRectF& t) { return t.right(); });
        Check(r, "QRectF_top", {}, [](QRectF& t) { return t.top(); });
        Check(r, "QRectF_x", {}, [](QRectF& t) { return t.x(); });
        Check(r, "QRectF_y", {}, [](QRectF& t) { return t.y(); });
        Check(r, "QRectF_topLeft", {}, [](QRectF& t) { return t.topLeft(); });
        Check(r, "QRectF_topRight", {}, [](QRectF& t) { return t.topRight(); });
        Check(r, "QRectF_moveBottom", {R8(a)}, [&](QRectF& t) { t.moveBottom(a); });
        Check(r, "QRectF_moveLeft", {R8(a)}, [&](QRectF& t) { t.moveLeft(a); });
        Check(r, "QRectF_moveRight", {R8(a)}, [&](QRectF& t) { t.moveRight(a); });
        Check(r, "QRectF_moveTop", {R8(a)}, [&](QRectF& t) { t.moveTop(a); });
        Check(r, "QRectF_moveTo_2", {R8(a), R8(b)}, [&](QRectF& t) { t.moveTo(a, b); });
        Check(r, "QRectF_moveBottomLeft", {Obj(pe)}, [&](QRectF& t) { t.moveBottomLeft(p); });
        Check(r, "QRectF_moveBottomRight", {Obj(pe)}, [&](QRectF& t) { t.moveBottomRight(p); });
        Check(r, "QRectF_moveCenter", {Obj(pe)}, [&](QRectF& t) { t.moveCenter(p); });
        Check(r, "QRectF_moveTo", {Obj(pe)}, [&](QRectF& t) { t.moveTo(p); });
        Check(r, "QRectF_moveTopLeft", {Obj(pe)}, [&](QRectF& t) { t.moveTopLeft(p); });
        Check(r, "QRectF_moveTopRight", {Obj(pe)}, [&](QRectF& t) { t.moveTopRight(p); });
        Check(r, "QRectF_normalized", {}, [](QRectF& t) { return t.normalized(); });
        Check(r, "QRectF_operator_AND", {Obj(oe)}, [&](QRectF& t) { return t & o; });
        Check(r, "QRectF_operator_AND_ASSIGMENT", {Obj(oe)}, [&](QRectF& t) { return t &= o; });
        Check(r, "QRectF_operator_OR", {Obj(oe)}, [&](QRectF& t) { return t | o; });
        Check(r, "QRectF_operator_OR_ASSIGMENT", {Obj(oe)}, [&](QRectF& t) { return t |= o; });
        Check(r, "QRectF_operator_ASSIGMENT", {Obj(oe)}, [&](QRectF& t) { return t = o; });
        Check(r, "QRectF_united", {Obj(oe)}, [&](QRectF& t) { return t.united(o); });
        Check(r, "QRectF_setBottom", {R8(a)}, [&](QRectF& t) { t.setBottom(a); });
        Check(r, "QRectF_setLeft", {R8(a)}, [&](QRectF& t) { t.setLeft(a); });
        Check(r, "QRectF_setRight", {R8(a)}, [&](QRectF& t) { t.setRight(a); });
        Check(r, "QRectF_setTop", {R8(a)}, [&](QRectF& t) { t.setTop(a); });
        Check(r, "QRectF_setX", {R8(a)}, [&](QRectF& t) { t.setX(a); });
        Check(r, "QRectF_setY", {R8(a)}, [&](QRectF& t) { t.setY(a); });
        Check(r, "QRectF_setHeight", {R8(c)}, [&](QRectF& t) { t.setHeight(c); });
        Check(r, "QRectF_setWidth", {R8(c)}, [&](QRectF& t) { t.setWidth(c); });
        Check(r, "QRectF_setCoords", {R8(a), R8(b), R8(c), R8(d)}, [&](QRectF& t) { t.setCoords(a, b, c, d); });
        Check(r, "QRectF_setRect", {R8(a), R8(b), R8(c), R8(d)}, [&](QRectF& t) { t.setRect(a, b, c, d); });
        Check(r, "QRectF_setSize", {Obj(ze)}, [&](QRectF& t) { t.setSize(z); });
        Check(r, "QRectF_setBottomLeft", {Obj(pe)}, [&](QRectF& t) { t.setBottomLeft(p); });
        Check(r, "QRectF_setBottomRight", {Obj(pe)}, [&](QRectF& t) { t.setBottomRight(p); });
        Check(r, "QRectF_setTopLeft", {Obj(pe)}, [&](QRectF& t) { t.setTopLeft(p); });
        Check(r, "QRectF_setTopRight", {Obj(pe)}, [&](QRectF& t) { t.setTopRight(p); });
        // The overloads are numbered the other way round from QRect: here the plain name takes the
        // point and _2 the two numbers.
        Check(r, "QRectF_translate", {Obj(pe)}, [&](QRectF& t) { t.translate(p); });
        Check(r, "QRectF_translate_2", {R8(a), R8(b)}, [&](QRectF& t) { t.translate(a, b); });
        Check(r, "QRectF_translated", {Obj(pe)}, [&](QRectF& t) { return t.translated(p); });
        Check(r, "QRectF_translated_2", {R8(a), R8(b)}, [&](QRectF& t) { return t.translated(a, b); });
        for (const char* member : {"QRectF_getCoords", "QRectF_getRect"}) {
            QRectF copy = r;
            double cells[4] = {-7, -7, -7, -7}, expected[4];
            const bool coords = strstr(member, "Coords") != nullptr;
            (r.*(coords ? &QRectF::getCoords : &QRectF::getRect))(&expected[0], &expected[1], &expected[2], &expected[3]);
            EXPECT_EQ(Call(Make(u"QRectF", &copy), member, {RefR8(&cells[0]), RefR8(&cells[1]), RefR8(&cells[2]), RefR8(&cells[3])}).hr,
                      S_OK);
            // Uses Same because the coordinates may be NaN, which == would report as different.
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(Same(cells[k], expected[k])) << member << " " << k;
        }
        // Finite values within 1000 keep the edges, and so both roundings to int, well inside
        // range.
        const QRectF plain(rnd.Plain(), rnd.Plain(), rnd.Plain(), rnd.Plain());
        Check(plain, "QRectF_toRect", {}, [](QRectF& t) { return t.toRect(); });
        Check(plain, "QRectF_toAlignedRect", {}, [](QRectF& t) { return t.toAlignedRect(); });
    }
}

TEST(GeometryMembers, DocumentedRows)
{
    QRect rect;
    CComPtr<IDispatch> r = Make(u"QRect", &rect);
    ASSERT_EQ(Call(r, "QRect_setRect", {Int(0), Int(0), Int(0), Int(0)}).hr, S_OK);
    // An integer rectangle stores its last column and row, not the one after: 0 + 0 - 1 = -1. This
    // is why a zero size gives right and bottom of -1.
    EXPECT_EQ(rect.right(), -1);
    EXPECT_EQ(rect.bottom(), -1);
    EXPECT_EQ(Call(r, "QRect_isNull").value.lVal, 1);
    EXPECT_EQ(Call(r, "QRect_isEmpty").value.lVal, 1);
    EXPECT_EQ(Call(r, "QRect_isValid").value.lVal, 0);
    EXPECT_EQ(*As<QSize>(Call(r, "QRect_size").Dispatch()), QSize(0, 0));
    ASSERT_EQ(Call(r, "QRect_setRect", {Int(10), Int(20), Int(5), Int(6)}).hr, S_OK);
    int cells[4] = {};
    ASSERT_EQ(Call(r, "QRect_getCoords", {RefInt(&cells[0]), RefInt(&cells[1]), RefInt(&cells[2]), RefInt(&cells[3])}).hr, S_OK);
    // The far corner is 10 + 5 - 1 = 14 and 20 + 6 - 1 = 25. The Rect form below turns that back
    // into a size: 14 - 10 + 1 = 5 and 25 - 20 + 1 = 6.
    EXPECT_EQ(std::vector<int>(cells, cells + 4), (std::vector<int>{10, 20, 14, 25}));
    ASSERT_EQ(Call(r, "QRect_getRect", {RefInt(&cells[0]), RefInt(&cells[1]), RefInt(&cells[2]), RefInt(&cells[3])}).hr, S_OK);
    EXPECT_EQ(std::vector<int>(cells, cells + 4), (std::vector<int>{10, 20, 5, 6}));

    rect.setCoords(0, 0, 3, 3);
    // (0 + 3) / 2 is 1.5 and is cut to 1.
    EXPECT_EQ(*As<QPoint>(Call(r, "QRect_center").Dispatch()), QPoint(1, 1));
    rect.setCoords(-3, -3, 0, 0);
    // (-3 + 0) / 2 is -1.5 and gives -1, so the centre is cut towards zero and not rounded down.
    EXPECT_EQ(*As<QPoint>(Call(r, "QRect_center").Dispatch()), QPoint(-1, -1));

    rect.setCoords(0, 0, 9, 9);
    QRect other(QPoint(5, 5), QPoint(14, 14));
    Result both = Call(r, "QRect_operator_AND_ASSIGMENT", {Obj(Make(u"QRect", &other))});
    ASSERT_EQ(both.hr, S_OK);
    // Columns 0 to 9 and 5 to 14 share 5 to 9, and likewise for the rows.
    EXPECT_EQ(rect, QRect(QPoint(5, 5), QPoint(9, 9)));
    // The operator's result is a separate copy: moving its left edge must leave rect unchanged.
    EXPECT_EQ(Call(both.Dispatch(), "QRect_setLeft", {Int(0)}).hr, S_OK);
    EXPECT_EQ(rect, QRect(QPoint(5, 5), QPoint(9, 9)));

    QPoint point(1, 2), step(10, 20);
    CComPtr<IDispatch> pe = Make(u"QPoint", &point);
    Result sum = Call(pe, "QPoint_operator_PLUS_ASSIGMENT", {Obj(Make(u"QPoint", &step))});
    EXPECT_EQ(point, QPoint(11, 22));
    EXPECT_EQ(*As<QPoint>(sum.Dispatch()), QPoint(11, 22));
    // Again a copy, so setting x on the sum does not reach point.
    ASSERT_EQ(Call(sum.Dispatch(), "QPoint_setX", {Int(0)}).hr, S_OK);
    EXPECT_EQ(point, QPoint(11, 22));

    QPointF pf(3, 0);
    // Division by zero is accepted for a floating-point point and follows the usual rules: 3 / 0
    // is infinite and 0 / 0 is NaN.
    Result divided = Call(Make(u"QPointF", &pf), "QPointF_operator_SLASH_ASSIGMENT", {R8(0)});
    ASSERT_EQ(divided.hr, S_OK);
    EXPECT_TRUE(std::isinf(pf.x()) && pf.x() > 0);
    EXPECT_TRUE(std::isnan(pf.y()));

    // The diagonals of a 2 by 2 square cross at (1, 1), inside both segments, hence the bounded
    // kind.
    QLineF line(0, 0, 2, 2), cross(0, 2, 2, 0);
    QPointF where;
    Result kind = Call(Make(u"QLineF", &line), "QLineF_intersect", {Obj(Make(u"QLineF", &cross)), Obj(Make(u"QPointF", &where))});
    EXPECT_EQ(kind.value.lVal, LONG(QLineF::BoundedIntersection));
    EXPECT_EQ(where, QPointF(1, 1));
    // The out point is optional: with none given, the kind of intersection is still returned.
    EXPECT_EQ(Call(Make(u"QLineF", &line), "QLineF_intersect", {Obj(Make(u"QLineF", &cross)), Obj(nullptr)}).value.lVal,
              LONG(QLineF::BoundedIntersection));
    QLineF along(0, 0, 2, 4);
    EXPECT_EQ(*As<QPointF>(Call(Make(u"QLineF", &along), "QLineF_pointAt", {R8(0.5)}).Dispatch()), QPointF(1, 2));
    // A parameter of 2 goes past the end of the line: twice (2, 4) is (4, 8).
    EXPECT_EQ(*As<QPointF>(Call(Make(u"QLineF", &along), "QLineF_pointAt", {R8(2)}).Dispatch()), QPointF(4, 8));

    QRectF rf(1, 1, 4, 4);
    CComPtr<IDispatch> rfe = Make(u"QRectF", &rf);
    ASSERT_EQ(Call(rfe, "QRectF_setLeft", {R8(3)}).hr, S_OK);
    EXPECT_EQ(rf.x(), 3);
    // Only the left edge moves. The right edge stays at 1 + 4 = 5, so the width shrinks to 5 - 3 =
    // 2.
    EXPECT_EQ(rf.width(), 2);
    EXPECT_EQ(Call(rfe, "QRectF_right").value.dblVal, 5);
    QSizeF zeroWide(0, 5);
    // A size with a zero side is valid, while a rectangle with zero width, as checked below, is
    // not.
    EXPECT_EQ(Call(Make(u"QSizeF", &zeroWide), "QSizeF_isValid").value.lVal, 1);
    rf.setRect(0, 0, 0, 5);
    EXPECT_EQ(Call(rfe, "QRectF_isValid").value.lVal, 0);
}

// Qt's inline integer code overflows here (undefined); the members wrap in 32 bits.
TEST(GeometryMembers, IntegerArithmeticWraps)
{
    const int kMax = INT_MAX, kMin = INT_MIN;
    // One coordinate sits at each end of the range, so adding 1 wraps x, and taking 1 away again
    // must wrap it back.
    QPoint p(kMax, kMin), one(1, 1);
    CComPtr<IDispatch> pe = Make(u"QPoint", &p), onee = Make(u"QPoint", &one);
    ASSERT_EQ(Call(pe, "QPoint_operator_PLUS_ASSIGMENT", {Obj(onee)}).hr, S_OK);
    EXPECT_EQ(p, QPoint(kMin, kMin + 1));
    ASSERT_EQ(Call(pe, "QPoint_operator_MINUS_ASSIGMENT", {Obj(onee)}).hr, S_OK);
    EXPECT_EQ(p, QPoint(kMax, kMin));
    EXPECT_EQ(Call(pe, "QPoint_manhattanLength").value.intVal, -1);  // 2^31 - 1 + 2^31, wrapped

    QSize s(kMax, kMin), unit(1, 1);
    CComPtr<IDispatch> se = Make(u"QSize", &s);
    ASSERT_EQ(Call(se, "QSize_operator_PLUS_ASSIGMENT", {Obj(Make(u"QSize", &unit))}).hr, S_OK);
    EXPECT_EQ(s, QSize(kMin, kMin + 1));
    ASSERT_EQ(Call(se, "QSize_operator_MINUS_ASSIGMENT", {Obj(Make(u"QSize", &unit))}).hr, S_OK);
    EXPECT_EQ(s, QSize(kMax, kMin));

    QLine l(kMin, kMin, kMax, kMax);
    CComPtr<IDispatch> le = Make(u"QLine", &l);
    // 2^31 - 1 + 2^31 = 2^32 - 1, which is -1 in 32 bits.
    EXPECT_EQ(Call(le, "QLine_dx").value.intVal, -1);
    EXPECT_EQ(Call(le, "QLine_dy").value.intVal, -1);
    ASSERT_EQ(Call(le, "QLine_translate_2", {Int(1), Int(-1)}).hr, S_OK);
    // The y of the first end wraps downwards from the minimum and the x of the second end wraps
    // upwards from the maximum, so one call shows both directions.
    EXPECT_EQ(l, QLine(kMin + 1, kMax, kMin, kMax - 1));
    ASSERT_EQ(Call(le, "QLine_translate", {Obj(onee)}).hr, S_OK);
    EXPECT_EQ(l, QLine(kMin + 2, kMin, kMin + 1, kMax));

    QRect r;
    CComPtr<IDispatch> re = Make(u"QRect", &r);
    r.setCoords(kMin, kMin, kMax, kMax);
    // The width is right - left + 1 = 2^32, which wraps to 0.
    EXPECT_EQ(Call(re, "QRect_width").value.intVal, 0);
    EXPECT_EQ(Call(re, "QRect_height").value.intVal, 0);
    EXPECT_EQ(*As<QSize>(Call(re, "QRect_size").Dispatch()), QSize(0, 0));
    // The sum of the two edges is -1, and half of it cut towards zero is 0.
    EXPECT_EQ(*As<QPoint>(Call(re, "QRect_center").Dispatch()), QPoint(0, 0));
    r.setCoords(kMin, kMin, kMax, kMax);
    EXPECT_EQ(Call(re, "QRect_isNull").value.lVal, 1);  // x2 == x1 - 1 with wrapping
    int cells[4];
    ASSERT_EQ(Call(re, "QRect_getRect", {RefInt(&cells[0]), RefInt(&cells[1]), RefInt(&cells[2]), RefInt(&cells[3])}).hr, S_OK);
    EXPECT_EQ(std::vector<int>(cells, cells + 4), (std::vector<int>{kMin, kMin, 0, 0}));
    // Holds the arguments in a vector so that rows of different length fit in one table; the loop
    // below spreads them out again.
    struct Case {
        const char* member;
        std::vector<VARIANT> args;
        QRect start, result;
    };
    // A 2 by 2 rectangle in the last corner of the int range, where moving or growing it by one
    // already wraps the far edge.
    const QRect edge(QPoint(kMax - 1, kMax - 1), QPoint(kMax, kMax));
    QPoint corner(kMin, kMin);
    QSize big(kMax, 3);
    // Named so that the exposers live as long as the rows that refer to them.
    CComPtr<IDispatch> ce = Make(u"QPoint", &corner), be = Make(u"QSize", &big);
    // Expected corners follow from 32-bit wrapping. Translating by 2 turns kMax - 1 into kMin and
    // kMax into kMin + 1. Moving the right edge to kMin is a shift of kMin - kMax = 1, so the left
    // edge becomes kMax. Setting width 3 puts the right edge at kMax - 1 + 3 - 1, which is kMin,
    // and width kMax gives 2 * kMax - 2 = 2^32 - 4, which is -4.
    const Case cases[] = {
        {"QRect_translate", {Int(2), Int(0)}, edge, QRect(QPoint(kMin, kMax - 1), QPoint(kMin + 1, kMax))},
        {"QRect_translate_2", {Obj(onee)}, edge, QRect(QPoint(kMax, kMax), QPoint(kMin, kMin))},
        {"QRect_adjust", {Int(0), Int(0), Int(1), Int(1)}, edge, QRect(QPoint(kMax - 1, kMax - 1), QPoint(kMin, kMin))},
        {"QRect_moveLeft", {Int(kMax)}, edge, QRect(QPoint(kMax, kMax - 1), QPoint(kMin, kMax))},
        {"QRect_moveTop", {Int(kMax)}, edge, QRect(QPoint(kMax - 1, kMax), QPoint(kMax, kMin))},
        {"QRect_moveRight", {Int(kMin)}, edge, QRect(QPoint(kMax, kMax - 1), QPoint(kMin, kMax))},
        {"QRect_moveBottom", {Int(kMin)}, edge, QRect(QPoint(kMax - 1, kMax), QPoint(kMax, kMin))},
        {"QRect_moveTo_2", {Int(kMax), Int(kMax)}, edge, QRect(QPoint(kMax, kMax), QPoint(kMin, kMin))},
        {"QRect_moveTo", {Obj(ce)}, edge, QRect(QPoint(kMin, kMin), QPoint(kMin + 1, kMin + 1))},
        {"QRect_moveTopLeft", {Obj(ce)}, edge, QRect(QPoint(kMin, kMin), QPoint(kMin + 1, kMin + 1))},
        {"QRect_moveBottomRight", {Obj(ce)}, edge, QRect(QPoint(kMax, kMax), QPoint(kMin, kMin))},
        {"QRect_moveTopRight", {Obj(ce)}, edge, QRect(QPoint(kMax, kMin), QPoint(kMin, kMin + 1))},
        {"QRect_moveBottomLeft", {Obj(ce)}, edge, QRect(QPoint(kMin, kMax), QPoint(kMin + 1, kMin))},
        {"QRect_moveCenter", {Obj(ce)}, edge, QRect(QPoint(kMin, kMin), QPoint(kMin + 1, kMin + 1))},
        {"QRect_setWidth", {Int(3)}, edge, QRect(QPoint(kMax - 1, kMax - 1), QPoint(kMin, kMax))},
        {"QRect_setHeight", {Int(3)}, edge, QRect(QPoint(kMax - 1, kMax - 1), QPoint(kMax, kMin))},
        {"QRect_setRect", {Int(kMax), Int(0), Int(2), Int(1)}, edge, QRect(QPoint(kMax, 0), QPoint(kMin, 0))},
        {"QRect_setSize", {Obj(be)}, edge, QRect(QPoint(kMax - 1, kMax - 1), QPoint(-4, kMin))},
    };
    for (const Case& c : cases) {
        QRect mine = c.start;
        // Handles rows with one, two or four arguments. The last branch reads four, so a row of
        // any other length needs a branch of its own.
        Result res = c.args.size() == 1 ? Call(Make(u"QRect", &mine), c.member, {c.args[0]})
                     : c.args.size() == 2 ? Call(Make(u"QRect", &mine), c.member, {c.args[0], c.args[1]})
                                          : Call(Make(u"QRect", &mine), c.member, {c.args[0], c.args[1], c.args[2], c.args[3]});
        EXPECT_EQ(res.hr, S_OK) << c.member;
        EXPECT_EQ(mine, c.result) << c.member << ": " << Text(mine);
    }
    // The members below return a new rectangle. The same object serves all three calls and must
    // still equal edge at the end.
    QRect shifted = edge;
    CComPtr<IDispatch> she = Make(u"QRect", &shifted);
    EXPECT_EQ(*As<QRect>(Call(she, "QRect_translated", {Int(2), Int(2)}).Dispatch()), QRect(QPoint(kMin, kMin), QPoint(kMin + 1, kMin + 1)));
    EXPECT_EQ(*As<QRect>(Call(she, "QRect_translated_2", {Obj(onee)}).Dispatch()), QRect(QPoint(kMax, kMax), QPoint(kMin, kMin)));
    EXPECT_EQ(*As<QRect>(Call(she, "QRect_adjusted", {Int(1), Int(1), Int(1), Int(1)}).Dispatch()),
              QRect(QPoint(kMax, kMax), QPoint(kMin, kMin)));
    EXPECT_EQ(shifted, edge);
}

// Where Qt asserts, or rounds with overflowing arithmetic, the member refuses.
TEST(GeometryMembers, Refusals)
{
    // x is 2^30, so a factor of 4 gives 2^32 and is out of range, while y would give only 20. One
    // coordinate that does not fit is enough to refuse the call.
    QPoint p(1 << 30, 5);
    CComPtr<IDispatch> pe = Make(u"QPoint", &p);
    for (double f : {4.0, -4.0, kNaN, kInf}) EXPECT_EQ(Call(pe, "QPoint_operator_ASTERIX_ASSIGMENT", {R8(f)}).hr, E_INVALIDARG) << f;
    // Dividing by 0.25 is the same as multiplying by 4 and overflows in the same way.
    for (double f : {0.0, -0.0, 0.25, kNaN}) EXPECT_EQ(Call(pe, "QPoint_operator_SLASH_ASSIGMENT", {R8(f)}).hr, E_INVALIDARG) << f;
    // A refused call leaves both coordinates alone, including the one whose result would have
    // fitted.
    EXPECT_EQ(p, QPoint(1 << 30, 5));
    EXPECT_EQ(Call(pe, "QPoint_operator_ASTERIX_ASSIGMENT", {R8(1.5)}).hr, S_OK);
    // 2^30 * 1.5 is 3 * 2^29, still an int, and 5 * 1.5 = 7.5 rounds to 8.
    EXPECT_EQ(p, QPoint(3 << 29, 8));

    QSize s(1 << 30, 5);
    CComPtr<IDispatch> se = Make(u"QSize", &s);
    for (double f : {4.0, kNaN, -kInf}) EXPECT_EQ(Call(se, "QSize_operator_ASTERIX_ASSIGMENT", {R8(f)}).hr, E_INVALIDARG) << f;
    // The divisor 1e-13 is not zero, but Qt's fuzzy test for doubles treats values up to 1e-12 as
    // null.
    for (double f : {0.0, 1e-13, 0.25, kNaN}) EXPECT_EQ(Call(se, "QSize_operator_SLASH_ASSIGMENT", {R8(f)}).hr, E_INVALIDARG) << f;
    EXPECT_EQ(s, QSize(1 << 30, 5));
    QSizeF sf(3, 4);
    // Refused even though a double could hold the quotient, unlike the division of a QPointF by
    // zero, which goes through.
    for (double f : {0.0, -0.0, 1e-13}) EXPECT_EQ(Call(Make(u"QSizeF", &sf), "QSizeF_operator_SLASH_ASSIGMENT", {R8(f)}).hr, E_INVALIDARG) << f;
    EXPECT_EQ(sf, QSizeF(3, 4));

    // 3e9 is finite but above 2^31 - 1 = 2147483647, so the range is tested as well as NaN and
    // infinity.
    const double out[] = {kNaN, kInf, -kInf, 3e9, -3e9};
    for (double v : out) {
        // The bad value sits in a different place each time, as x, height, second y or width, with
        // the other values harmless, so each conversion has to look at more than its first number.
        QPointF pf(v, 0);
        QSizeF zf(0, v);
        QLineF lf(0, 0, 0, v);
        QRectF rf(0, 0, v, 1);
        EXPECT_EQ(Call(Make(u"QPointF", &pf), "QPointF_toPoint").hr, E_INVALIDARG) << v;
        EXPECT_EQ(Call(Make(u"QSizeF", &zf), "QSizeF_toSize").hr, E_INVALIDARG) << v;
        EXPECT_EQ(Call(Make(u"QLineF", &lf), "QLineF_toLine").hr, E_INVALIDARG) << v;
        EXPECT_EQ(Call(Make(u"QRectF", &rf), "QRectF_toRect").hr, E_INVALIDARG) << v;
    }
    // Position and width each fit in an int, but the right edge, 2147483000 + 1000 = 2147484000,
    // does not. Testing the stored values alone would miss it.
    QRectF nearEdge(2147483000.0, 0, 1000.0, 1);
    EXPECT_EQ(Call(Make(u"QRectF", &nearEdge), "QRectF_toRect").hr, E_INVALIDARG);

    // Out-cells must be there.
    QRect r(1, 2, 3, 4);
    QRectF rf(1, 2, 3, 4);
    int i4[4];
    double d4[4];
    // The missing cell is the second one, with usable cells on both sides.
    for (const char* m : {"QRect_getCoords", "QRect_getRect"})
        EXPECT_EQ(Call(Make(u"QRect", &r), m, {RefInt(&i4[0]), RefInt(nullptr), RefInt(&i4[2]), RefInt(&i4[3])}).hr, E_POINTER) << m;
    // Here the last cell is missing, so a test of the first few would not be enough.
    for (const char* m : {"QRectF_getCoords", "QRectF_getRect"})
        EXPECT_EQ(Call(Make(u"QRectF", &rf), m, {RefR8(&d4[0]), RefR8(&d4[1]), RefR8(&d4[2]), RefR8(nullptr)}).hr, E_POINTER) << m;

    // Object arguments: none, another class, an exposer over nothing.
    QSize notAPoint(1, 1);
    // The codes tell the causes apart: E_POINTER when there is no object or nothing behind the
    // exposer, E_INVALIDARG when the object is of another class.
    EXPECT_EQ(Call(Make(u"QRect", &r), "QRect_moveTo", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(Make(u"QRect", &r), "QRect_moveTo", {Obj(Make(u"QSize", &notAPoint))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(Make(u"QRect", &r), "QRect_moveTo", {Obj(Make(u"QPoint", nullptr))}).hr, E_POINTER);
    // The same rule holds for the instance the member is called on, not just for its arguments.
    EXPECT_EQ(Call(Make(u"QRect", nullptr), "QRect_width").hr, E_POINTER);
    // None of the refused moves above may have touched the rectangle.
    EXPECT_EQ(r, QRect(1, 2, 3, 4));
}
