// Painter paths, path strokers, regions, matrices and polygons through the
// loaded plug-in, compared with Qt's own answers.
#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtGui/QMatrix>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>
#include <QtGui/QRegion>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using widgets_test::Num;
using widgets_test::Out;

// Make puts a dispatch object over the address of a local Qt object, so a call through the plug-in
// acts on that very object. The test can therefore drive a path through d, ax or bx and check the
// result either through another member or straight on the C++ variable.
TEST(PathMembers, BuildingAndSetOperations)
{
    QPainterPath path;
    CComPtr<IDispatch> d = Make(u"QPainterPath", &path);
    // moveTo on an empty path adds one element, which the two checks below read back as the
    // current position and as a count of 1. ASSERT stops the test here because both depend on it.
    ASSERT_EQ(Call(d, "QPainterPath_moveTo_2", {R8(10), R8(20)}).hr, S_OK);
    EXPECT_EQ(*Out<QPointF>(Call(d, "QPainterPath_currentPosition")), QPointF(10, 20));
    EXPECT_EQ(Num(Call(d, "QPainterPath_elementCount")), 1);

    // addRect by coordinates and by a QRectF make equal paths.
    QPainterPath a, b;
    QRectF square(0, 0, 10, 10);
    CComPtr<IDispatch> ax = Make(u"QPainterPath", &a), bx = Make(u"QPainterPath", &b);
    ASSERT_EQ(Call(ax, "QPainterPath_addRect", {R8(0), R8(0), R8(10), R8(10)}).hr, S_OK);
    ASSERT_EQ(Call(bx, "QPainterPath_addRect_2", {Obj(Make(u"QRectF", &square))}).hr, S_OK);
    EXPECT_EQ(Num(Call(ax, "QPainterPath_operator_EQUAL", {Obj(bx)})), 1);
    EXPECT_EQ(Num(Call(ax, "QPainterPath_operator_NOTEQUAL", {Obj(bx)})), 0);

    // The set operations leave the path as it was and hand out Qt's answer.
    QPainterPath circle;
    // The circle lies in the box from 5 to 15, so its centre (10, 10) is the square's corner and a
    // quarter of it overlaps the square. Union, intersection and difference thus all differ from
    // both operands, and intersects_2 must answer 1.
    circle.addEllipse(5, 5, 10, 10);
    CComPtr<IDispatch> cx = Make(u"QPainterPath", &circle);
    // The expected answers are worked out from this copy and not from a. If a member wrongly
    // changed a, the comparison in the loop would fail instead of the expectation drifting along
    // with the mistake.
    const QPainterPath before = a;
    struct Row {
        const char* member;
        QPainterPath expected;
    };
    for (const Row& r : std::vector<Row>{{"QPainterPath_united", before.united(circle)},
                                         {"QPainterPath_intersected", before.intersected(circle)},
                                         {"QPainterPath_subtracted", before.subtracted(circle)}}) {
        Result got = Call(ax, r.member, {Obj(cx)});
        ASSERT_NE(Out<QPainterPath>(got), nullptr) << r.member;
        EXPECT_EQ(*Out<QPainterPath>(got), r.expected) << r.member;
        EXPECT_EQ(a, before) << r.member;
    }
    EXPECT_EQ(Num(Call(ax, "QPainterPath_intersects_2", {Obj(cx)})), 1);
    QPointF inside(2, 2);
    EXPECT_EQ(Num(Call(ax, "QPainterPath_contains_2", {Obj(Make(u"QPointF", &inside))})), 1);

    // Assignment changes the path and hands out a separate copy.
    Result assigned = Call(ax, "QPainterPath_operator_ASSIGMENT", {Obj(cx)});
    ASSERT_NE(Out<QPainterPath>(assigned), nullptr);
    EXPECT_EQ(a, circle);
    EXPECT_NE(Out<QPainterPath>(assigned), &a);
}

// The set operations go through Qt's path clipper: shapes with a point not
// finite or far out, more than 4,096 sides together (curves cut as Qt cuts
// them) or more than 1,024 crossings among them are refused; the others get
// Qt's answer. Either way the shapes stay as they were.
TEST(PathMembers, SetOperationsStayWithinTheClippersBudget)
{
    // The points stand at equal angles and the first is not repeated at the end, so the number of
    // points is also the number of sides once the shape is closed. circle(8, 10, 0) starts at (10,
    // 0) and has its third point at about (0, 10).
    auto circle = [](int points, double radius, double dx) {
        QPolygonF p;
        for (int i = 0; i < points; ++i)
            p << QPointF(dx + radius * std::cos(2 * M_PI * i / points), radius * std::sin(2 * M_PI * i / points));
        return p;
    };
    // Zigzags across each other: each side of one crosses nearly every side of the other.
    auto zigzag = [](int points, bool across) {
        QPolygon p;
        // With across false, x advances by 10 while y swings between 0 and 1000; with across true
        // the roles swap. Twenty points each give 19 steep sides against 19 flat ones, about 19 x
        // 19 = 361 crossings; forty points each give about 39 x 39 = 1,521, past the 1,024
        // allowed.
        for (int i = 0; i < points; ++i) p << (across ? QPoint((i % 2) * 1000, i * 10) : QPoint(i * 10, (i % 2) * 1000));
        return p;
    };
    auto ellipses = [](int count, double size) {
        QPainterPath p;
        // addEllipse adds one move and four cubic curves, and each ellipse starts 3 to the right
        // of the one before. Twenty large ones hold 80 curves; at 63 sides a curve that is 5,040
        // sides, past 4,096, from only 260 path elements.
        for (int i = 0; i < count; ++i) p.addEllipse(i * 3, 0, size, size);
        return p;
    };
    // Both start as the same harmless octagon and get one bad coordinate each, so a refusal can
    // come only from the point that is not a number or from the one far out, not from the count of
    // sides or crossings.
    QPolygonF notANumber = circle(8, 10, 0), far = circle(8, 10, 0);
    notANumber[3].setY(std::nan(""));
    far[2].setX(1e9);
    QPainterPath curve, farCurve;
    curve.moveTo(0, 0);
    curve.cubicTo(100, 0, 0, 100, 100, 100);
    farCurve = curve;
    // Only the control points of this second curve are far out; it ends at (0, 0). A check that
    // looked at the end points of curves alone would let it through, so the row "a far curve"
    // covers the control points too.
    farCurve.cubicTo(1e12, 0, 0, 1e12, 0, 0);
    struct Row {
        const char* what;
        std::function<Result()> call;
        HRESULT expected;
    };
    // A shape's bytes: equal for equal shapes, a point not a number included.
    auto bytes = [](const auto& shape) {
        // Comparing with == would fail for the polygon whose point is not a number, since such a
        // value is unequal even to itself. The serialized form gives the same bytes for the same
        // stored values and so can show that a refused shape was left alone.
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << shape;
        return b;
    };
    // Each row runs its member on its own copies of the shapes: both stay as
    // they were, and a shape handed out is Qt's answer.
    auto operate = [bytes](const char16_t* cls, const char* member, auto a, auto b) {
        // The closure owns a and b by value, and mutable is needed so that their addresses can be
        // handed to Make as objects the plug-in may write to. was and other are copied inside the
        // call, just before the member runs, and serve both as the unchanged state and as operands
        // for the expected answer.
        return [=]() mutable {
            const auto was = a, other = b;
            Result r = Call(Make(cls, &a), member, {Obj(Make(cls, &b))});
            EXPECT_EQ(bytes(a), bytes(was)) << member;
            EXPECT_EQ(bytes(b), bytes(other)) << member;
            using Shape = decltype(a);
            const std::string m = member;
            // The operation is what follows the first underscore: "QPolygonF_united" gives
            // "united". Names such as "intersects_2" or "subtractedInverted" match none of the
            // three below, so those rows are judged by their HRESULT and by the unchanged shapes
            // alone.
            const size_t op = m.find('_') + 1;
            if (r.hr == S_OK && (m.substr(op) == "united" || m.substr(op) == "intersected" || m.substr(op) == "subtracted")) {
                const Shape expected = m.substr(op) == "united" ? was.united(other) : m.substr(op) == "intersected" ? was.intersected(other) : was.subtracted(other);
                EXPECT_EQ(*Out<Shape>(r), expected) << member;
            }
            return r;
        };
    };
    // These three tie the exposed class name to the C++ type of the shapes. Calling operate
    // directly in the table would let a row pair one class name with another type, and the plug-in
    // would then read the object as something it is not.
    auto polygonsF = [&](const char* member, QPolygonF a, QPolygonF b) { return operate(u"QPolygonF", member, a, b); };
    auto polygons = [&](const char* member, QPolygon a, QPolygon b) { return operate(u"QPolygon", member, a, b); };
    auto paths = [&](const char* member, QPainterPath a, QPainterPath b) { return operate(u"QPainterPath", member, a, b); };
    // Building the table only makes the closures; the members run later through r.call(). The
    // refused rows pass one limit at a time: 3000 + 1500 = 4,500 sides are too many together
    // though either circle alone is below 4,096, while 1000 + 1000 pass. In the row of one zigzag
    // crossing itself, the joined polygon brings about 79 x 79 crossings of its own, so crossings
    // inside one shape count as well.
    for (const Row& r : std::vector<Row>{
             {"two circles united", polygonsF("QPolygonF_united", circle(1000, 100, 0), circle(1000, 100, 50)), S_OK},
             {"two circles subtracted", polygonsF("QPolygonF_subtracted", circle(1000, 100, 0), circle(1000, 100, 50)), S_OK},
             {"a point not a number", polygonsF("QPolygonF_intersected", circle(8, 10, 5), notANumber), E_INVALIDARG},
             {"a far point", polygonsF("QPolygonF_united", far, circle(8, 10, 5)), E_INVALIDARG},
             {"too many sides together", polygonsF("QPolygonF_subtracted", circle(3000, 100, 0), circle(1500, 100, 50)), E_INVALIDARG},
             {"zigzags crossing a few hundred times", polygons("QPolygon_united", zigzag(20, false), zigzag(20, true)), S_OK},
             {"zigzags crossing thousands of times", polygons("QPolygon_intersected", zigzag(40, false), zigzag(40, true)), E_INVALIDARG},
             {"one zigzag crossing itself", polygons("QPolygon_subtracted", zigzag(3, false), zigzag(80, true) + zigzag(80, false)), E_INVALIDARG},
             {"small ellipses", paths("QPainterPath_united", ellipses(40, 10), ellipses(1, 20)), S_OK},
             // Each large curve is cut into 63 sides: few elements, many sides.
             {"large ellipses", paths("QPainterPath_intersects_2", ellipses(20, 1000), curve), E_INVALIDARG},
             {"a far curve", paths("QPainterPath_contains_3", curve, farCurve), E_INVALIDARG},
             {"a curve", paths("QPainterPath_subtractedInverted", ellipses(2, 50), curve), S_OK},
         }) {
        // The checks inside operate name only the member, and some members could serve several
        // rows, so the trace adds which row was running.
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.call().hr, r.expected);
    }
}

// Qt reads element i unchecked: only 0 .. elementCount() - 1 reach it.
TEST(PathMembers, ElementIndexesAreChecked)
{
    // Two elements, the move to (1, 2) and the line to (3, 4), make 0 and 1 the valid indexes. The
    // loop therefore tries 2 as the first index past the end, -1 as the last before the start, and
    // both ends of int.
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(3, 4);
    CComPtr<IDispatch> d = Make(u"QPainterPath", &path);
    const QPainterPath before = path;
    for (int i : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(Call(d, "QPainterPath_elementAt", {Int(i)}).hr, E_INVALIDARG) << i;
        EXPECT_EQ(Call(d, "QPainterPath_setElementPositionAt", {Int(i), R8(0), R8(0)}).hr, E_INVALIDARG) << i;
    }
    // A refused setElementPositionAt would have moved an element to (0, 0), which this comparison
    // with the earlier copy would show.
    EXPECT_EQ(path, before);
    // No factory name for an element: E_NOINTERFACE without a notificator, the element with one.
    EXPECT_EQ(Call(d, "QPainterPath_elementAt", {Int(1)}).hr, E_NOINTERFACE);
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result element = Call(d, "QPainterPath_elementAt", {Int(1)});
    // The notificator is taken away before the ASSERT below. A failed ASSERT leaves the test at
    // once, and the plug-in would otherwise be left with the address of a local object that no
    // longer exists.
    SetNotificator(nullptr);
    ASSERT_EQ(element.hr, S_OK);
    // Element 1 is the end of the line, (3, 4). The position set afterwards is read from path
    // directly, which shows that the member wrote to the caller's own path.
    EXPECT_EQ(As<QPainterPath::Element>(element.Dispatch())->x, 3);
    EXPECT_EQ(As<QPainterPath::Element>(element.Dispatch())->y, 4);
    ASSERT_EQ(Call(d, "QPainterPath_setElementPositionAt", {Int(1), R8(7), R8(8)}).hr, S_OK);
    EXPECT_EQ(path.elementAt(1).x, 7);
}

TEST(PathMembers, StrokerDashPatternGoesBackAsOwnCopy)
{
    // The pattern travels from stroker through a returned dispatch object into other, so what one
    // member hands out must be accepted as an argument by another. Setting the notificator is
    // needed for the getter only; the setter runs after it has been cleared.
    QPainterPathStroker stroker, other;
    stroker.setDashPattern(QVector<qreal>{2, 3});
    CComPtr<IDispatch> s = Make(u"QPainterPathStroker", &stroker), o = Make(u"QPainterPathStroker", &other);
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result dashes = Call(s, "QPainterPathStroker_dashPattern");
    SetNotificator(nullptr);
    ASSERT_EQ(dashes.hr, S_OK);
    EXPECT_EQ(Call(o, "QPainterPathStroker_setDashPattern_2", {Obj(dashes.Dispatch())}).hr, S_OK);
    EXPECT_EQ(other.dashPattern(), stroker.dashPattern());
    QVector<qreal> mine{1, 1};
    // The object really is a vector of qreal but is exposed as a QString. The class under which an
    // argument is exposed decides whether it is accepted, so this one must be refused before its
    // memory is read as a vector.
    EXPECT_EQ(Call(o, "QPainterPathStroker_setDashPattern_2", {Obj(Make(u"QString", &mine))}).hr, E_INVALIDARG);
    // Qt flattens curves in float steps of the threshold: none of zero or less.
    for (double threshold : {0.0, -1.0, 1e-300})
        EXPECT_EQ(Call(o, "QPainterPathStroker_setCurveThreshold", {R8(threshold)}).hr, E_INVALIDARG) << threshold;
    // A fresh stroker supplies the default threshold, so the check holds whatever Qt's default is
    // and shows that none of the refused calls changed it.
    EXPECT_EQ(other.curveThreshold(), QPainterPathStroker().curveThreshold());
    EXPECT_EQ(Call(o, "QPainterPathStroker_setCurveThreshold", {R8(1e-9)}).hr, S_OK);
    QPainterPath round;
    round.addEllipse(0, 0, 100, 100);
    // other now has both the copied dash pattern and the very small threshold, so this stroke of a
    // curved shape runs the flattening at the finest step the test allows and must still equal
    // Qt's own result.
    EXPECT_EQ(*Out<QPainterPath>(Call(o, "QPainterPathStroker_createStroke", {Obj(Make(u"QPainterPath", &round))})), other.createStroke(round));

    QPainterPath line;
    // lineTo on an empty path starts at (0, 0). At the stroker's default width of 1 the pattern 2,
    // 3 puts dashes at 0 to 2 and 5 to 7 along the line, so a lost pattern would show as one
    // unbroken outline.
    line.lineTo(10, 0);
    Result stroke = Call(s, "QPainterPathStroker_createStroke", {Obj(Make(u"QPainterPath", &line))});
    ASSERT_NE(Out<QPainterPath>(stroke), nullptr);
    EXPECT_EQ(*Out<QPainterPath>(stroke), stroker.createStroke(line));
}

TEST(RegionMembers, OperatorsAndSetOperations)
{
    // The squares share a 5 x 5 corner, so the results tell the operations apart by area: 25 for
    // the intersection, 175 for the union, 75 for the difference and 150 for the exclusive or.
    const QRegion left(0, 0, 10, 10), right(5, 5, 10, 10);
    struct Row {
        const char* member;
        QRegion expected;
        bool changesInstance;
    };
    for (const Row& r : std::vector<Row>{
             {"QRegion_operator_AND", left & right, false}, {"QRegion_operator_PLUS", left + right, false},
             {"QRegion_operator_MINUS", left - right, false}, {"QRegion_operator_CAP", left ^ right, false},
             {"QRegion_operator_OR", left | right, false}, {"QRegion_united", left.united(right), false},
             {"QRegion_intersected", left.intersected(right), false}, {"QRegion_subtracted", left.subtracted(right), false},
             {"QRegion_xored", left.xored(right), false}, {"QRegion_operator_AND_ASSIGMENT", left & right, true},
             {"QRegion_operator_PLUS_ASSIGMENT", left + right, true}, {"QRegion_operator_MINUS_ASSIGMENT", left - right, true},
             {"QRegion_operator_CAP_ASSIGMENT", left ^ right, true}, {"QRegion_operator_OR_ASSIGMENT", left | right, true}}) {
        // Each row starts from new copies, because the assignment forms change their instance and
        // would otherwise pass their result on to the next row.
        QRegion region = left, argument = right;
        CComPtr<IDispatch> d = Make(u"QRegion", &region);
        Result got = Call(d, r.member, {Obj(Make(u"QRegion", &argument))});
        ASSERT_NE(Out<QRegion>(got), nullptr) << r.member;
        EXPECT_EQ(*Out<QRegion>(got), r.expected) << r.member;
        // Even the assignment forms, which in C++ return a reference to the instance, must hand
        // out a separate region here. The next check then tells the two kinds apart: the instance
        // equals the result only where changesInstance is set.
        EXPECT_NE(Out<QRegion>(got), &region) << r.member;
        EXPECT_EQ(region, r.changesInstance ? r.expected : left) << r.member;
    }
    // The form taking a QPoint and the form taking two ints start from equal regions and must
    // agree with each other and with translated, which works on the untouched left.
    QRegion moved = left, other = left;
    QPoint by(5, 7);
    ASSERT_EQ(Call(Make(u"QRegion", &moved), "QRegion_translate_2", {Obj(Make(u"QPoint", &by))}).hr, S_OK);
    ASSERT_EQ(Call(Make(u"QRegion", &other), "QRegion_translate", {Int(5), Int(7)}).hr, S_OK);
    EXPECT_EQ(moved, other);
    EXPECT_EQ(moved, left.translated(5, 7));
}

// setRects reads count rectangles from the argument's one.
TEST(RegionMembers, SetRectsStaysWithinItsRectangle)
{
    // Behind the dispatch object there is exactly one QRect, so 1 is the largest count it can
    // serve. A count of 2 would read the memory after this variable.
    QRect rect(2, 3, 4, 5);
    CComPtr<IDispatch> r = Make(u"QRect", &rect);
    struct Row {
        IDispatch* rects;
        int count;
        HRESULT expected;
        QRegion after;
    };
    // A count of 0 empties the region whether or not there is a rectangle, since nothing is read.
    // The refused rows expect the starting region back, and a null argument is refused only once
    // the count asks for a rectangle.
    for (const Row& row : std::vector<Row>{{r, 1, S_OK, QRegion(rect)},
                                           {r, 0, S_OK, QRegion()},
                                           {nullptr, 0, S_OK, QRegion()},
                                           {r, 2, E_INVALIDARG, QRegion(9, 9, 1, 1)},
                                           {r, -1, E_INVALIDARG, QRegion(9, 9, 1, 1)},
                                           {nullptr, 1, E_INVALIDARG, QRegion(9, 9, 1, 1)}}) {
        // The starting region is neither empty nor equal to rect, so an emptied region, a replaced
        // one and an untouched one can all be told apart afterwards.
        QRegion region(9, 9, 1, 1);
        CComPtr<IDispatch> d = Make(u"QRegion", &region);
        EXPECT_EQ(Call(d, "QRegion_setRects", {Obj(row.rects), Int(row.count)}).hr, row.expected) << row.count;
        EXPECT_EQ(region, row.after) << row.count;
        EXPECT_EQ(Num(Call(d, "QRegion_isEmpty")), row.after.isEmpty() ? 1 : 0);
    }
    // No factory name for the vector of rectangles: E_NOINTERFACE without a notificator.
    QRegion region(rect);
    EXPECT_EQ(Call(Make(u"QRegion", &region), "QRegion_rects").hr, E_NOINTERFACE);
}

// A region turned or sheared is filled again line by line at its mapped
// size: refused past the memory budget, mapped as Qt does within it.
TEST(MatrixMembers, RegionsMappedWithinBudget)
{
    QRegion region(QRect(0, 0, 40, 30));
    CComPtr<IDispatch> regionX = Make(u"QRegion", &region);
    struct Row {
        QMatrix m;
        HRESULT hr;
    };
    // Scaling by 1e5 makes the 40 x 30 region millions of pixels wide and high, and a shear of 1e6
    // moves its lowest row by almost 3e7 to the right. The accepted row stays small: turned by 30
    // degrees and doubled, the region fits in roughly 100 x 92.
    for (const Row& r : std::vector<Row>{{QMatrix().rotate(30).scale(1e5, 1e5), E_INVALIDARG},
                                         {QMatrix().shear(1e6, 0), E_INVALIDARG},
                                         {QMatrix().rotate(30).scale(2, 2), S_OK}}) {
        QMatrix m = r.m;
        Result mapped = Call(Make(u"QMatrix", &m), "QMatrix_map_8", {Obj(regionX)});
        EXPECT_EQ(mapped.hr, r.hr) << m.m11() << ' ' << m.m21();
        if (r.hr == S_OK) {
            ASSERT_NE(Out<QRegion>(mapped), nullptr);
            EXPECT_EQ(*Out<QRegion>(mapped), m.map(region));
        }
    }
}

// Qt rounds mapped points to int and keeps rectangles and regions as their
// ends in int: a shape, or its image, past +-(2^24 - 1) is refused and the
// instance left as it was; within them each maps as Qt maps it. A region
// moved past them (Qt's ends would wrap) is refused alike.
TEST(MatrixMembers, IntShapesMappedWithinCoordinates)
{
    // 2^24 is 16,777,216, the first value past the limit of 16,777,215, so the shapes and moves
    // built from it test the boundary itself.
    const int far = 1 << 24;
    QPoint point(3, 4), farPoint(far, 0);
    QLine line(0, 0, 5, 5), farLine(0, 0, -far, 5);
    QRect rect(1, 2, 30, 40), farRect(0, 0, INT_MAX, 10);
    QPolygon polygon(QVector<QPoint>{{0, 0}, {5, 0}, {0, 5}}), farPolygon(QVector<QPoint>{{0, 0}, {far, 0}});
    // The ends of a region moved by Qt past INT_MAX wrap: its top below its bottom.
    QRegion region(rect), wrapped = QRegion(0, 0, 40, 30).translated(5, INT_MAX - 1);
    CComPtr<IDispatch> pointX = Make(u"QPoint", &point), farPointX = Make(u"QPoint", &farPoint);
    CComPtr<IDispatch> lineX = Make(u"QLine", &line), farLineX = Make(u"QLine", &farLine);
    CComPtr<IDispatch> rectX = Make(u"QRect", &rect), farRectX = Make(u"QRect", &farRect);
    CComPtr<IDispatch> polygonX = Make(u"QPolygon", &polygon), farPolygonX = Make(u"QPolygon", &farPolygon);
    CComPtr<IDispatch> regionX = Make(u"QRegion", &region), wrappedX = Make(u"QRegion", &wrapped);
    // none is the identity: refusing a far shape under it shows that the shape's own coordinates
    // are tested, not only its image. huge and farMoved do the reverse with shapes near the
    // origin; huge takes the point (3, 4) to (3e7, 4e7).
    const QMatrix none, doubled = QMatrix().scale(2, 2), turned = QMatrix().rotate(30), huge = QMatrix().scale(1e7, 1e7);
    const QMatrix moved = QMatrix().translate(10, -10), farMoved = QMatrix().translate(far, 0);
    struct Row {
        const char* member;
        IDispatch* shape;
        QMatrix m;
        HRESULT hr;
        // A refused row carries nullptr here, as there is no mapped shape to compare; its HRESULT
        // and the unchanged matrix are checked all the same.
        std::function<bool(const Result&, const QMatrix&)> asQt;
    };
    auto same = [](auto shape) {
        // The shape is captured by copy and its type selects both the class looked for in the
        // result and the overload of map that gives Qt's answer. mapRect and mapToPolygon have
        // other names, so they need the two lambdas of their own below.
        return [shape](const Result& got, const QMatrix& m) { return Out<decltype(shape)>(got) && *Out<decltype(shape)>(got) == m.map(shape); };
    };
    auto sameRect = [&](const Result& got, const QMatrix& m) { return Out<QRect>(got) && *Out<QRect>(got) == m.mapRect(rect); };
    auto samePolygon = [&](const Result& got, const QMatrix& m) { return Out<QPolygon>(got) && *Out<QPolygon>(got) == m.mapToPolygon(rect); };
    for (const Row& r : std::vector<Row>{
             {"QMatrix_map_2", pointX, doubled, S_OK, same(point)},
             {"QMatrix_map_2", pointX, huge, E_INVALIDARG, nullptr},
             {"QMatrix_map_2", farPointX, none, E_INVALIDARG, nullptr},
             {"QMatrix_map_5", lineX, moved, S_OK, same(line)},
             {"QMatrix_map_5", farLineX, none, E_INVALIDARG, nullptr},
             {"QMatrix_mapRect_2", rectX, turned, S_OK, sameRect},
             {"QMatrix_mapRect_2", rectX, farMoved, E_INVALIDARG, nullptr},
             {"QMatrix_mapRect_2", farRectX, none, E_INVALIDARG, nullptr},
             {"QMatrix_mapToPolygon", rectX, turned, S_OK, samePolygon},
             {"QMatrix_mapToPolygon", rectX, huge, E_INVALIDARG, nullptr},
             {"QMatrix_map_6", polygonX, turned, S_OK, same(polygon)},
             {"QMatrix_map_6", farPolygonX, doubled, E_INVALIDARG, nullptr},
             {"QMatrix_map_8", regionX, moved, S_OK, same(region)},
             {"QMatrix_map_8", regionX, farMoved, E_INVALIDARG, nullptr},
             {"QMatrix_map_8", wrappedX, turned, E_INVALIDARG, nullptr},
             {"QMatrix_map_8", wrappedX, none, E_INVALIDARG, nullptr}}) {
        // The member works on a copy, which leaves r.m as the reference both for the unchanged
        // matrix and for Qt's own answer.
        QMatrix m = r.m;
        Result got = Call(Make(u"QMatrix", &m), r.member, {Obj(r.shape)});
        EXPECT_EQ(got.hr, r.hr) << r.member << " by " << r.m.m11() << ' ' << r.m.dx();
        EXPECT_EQ(m, r.m) << r.member;
        if (r.asQt) EXPECT_TRUE(r.asQt(got, r.m)) << r.member;
    }
    // The form of two ints and two results: the results untouched on a refusal.
    QMatrix m = doubled;
    // Had the point been mapped, doubling (2^24, 0) would have given 33,554,432 and 0. Starting
    // from -1 in both makes a write to either variable visible.
    int tx = -1, ty = -1;
    EXPECT_EQ(Call(Make(u"QMatrix", &m), "QMatrix_map_11", {Int(far), Int(0), RefInt(&tx), RefInt(&ty)}).hr, E_INVALIDARG);
    EXPECT_EQ(std::make_pair(tx, ty), std::make_pair(-1, -1));

    // A region moved: within the coordinates as Qt moves it, past them refused.
    struct Move {
        QPoint by;
        HRESULT hr;
    };
    // The last move is the closest one that must fail: the rectangle's left edge is 1, and 1 -
    // 2^24 - 1 gives -2^24, one past the lower limit. The second would push the lower edge beyond
    // INT_MAX.
    for (const Move& mv : std::vector<Move>{{QPoint(5, 7), S_OK}, {QPoint(5, INT_MAX - 1), E_INVALIDARG}, {QPoint(-far - 1, 0), E_INVALIDARG}}) {
        for (const char* member : {"QRegion_translate", "QRegion_translated"}) {
            QRegion subject(rect);
            Result got = Call(Make(u"QRegion", &subject), member, {Int(mv.by.x()), Int(mv.by.y())});
            EXPECT_EQ(got.hr, mv.hr) << member << ' ' << mv.by.y();
            const bool inPlace = std::string(member) == "QRegion_translate";
            // translate changes the subject and translated leaves it alone, so the subject may
            // differ from rect only for an accepted translate. A refusal leaves it as it was in
            // both.
            EXPECT_EQ(subject, inPlace && mv.hr == S_OK ? QRegion(rect).translated(mv.by) : QRegion(rect)) << member;
        }
        QRegion subject(rect);
        QPoint by = mv.by;
        EXPECT_EQ(Call(Make(u"QRegion", &subject), "QRegion_translate_2", {Obj(Make(u"QPoint", &by))}).hr, mv.hr);
    }
}

TEST(MatrixMembers, MapAndInvert)
{
    QMatrix matrix;
    CComPtr<IDispatch> d = Make(u"QMatrix", &matrix);
    // translate changes matrix itself and also hands out a copy of the result. The offsets are
    // read through d, and operator_EQUAL then confirms that the copy holds the same values at
    // another address.
    Result copy = Call(d, "QMatrix_translate", {R8(10), R8(20)});
    ASSERT_NE(Out<QMatrix>(copy), nullptr);
    EXPECT_EQ(Num(Call(d, "QMatrix_dx")), 10);
    EXPECT_EQ(Num(Call(d, "QMatrix_dy")), 20);
    EXPECT_NE(Out<QMatrix>(copy), &matrix);
    EXPECT_EQ(Num(Call(d, "QMatrix_operator_EQUAL", {Obj(copy.Dispatch())})), 1);

    int tx = 0, ty = 0;
    ASSERT_EQ(Call(d, "QMatrix_map_11", {Int(1), Int(2), RefInt(&tx), RefInt(&ty)}).hr, S_OK);
    // The offset (10, 20) applies to the point: (1, 2) becomes (11, 22), and in the form with
    // doubles (0.5, 1.5) becomes (10.5, 21.5).
    EXPECT_EQ(std::make_pair(tx, ty), std::make_pair(11, 22));
    double fx = 0, fy = 0;
    ASSERT_EQ(Call(d, "QMatrix_map_9", {R8(0.5), R8(1.5), RefR8(&fx), RefR8(&fy)}).hr, S_OK);
    EXPECT_EQ(std::make_pair(fx, fy), std::make_pair(10.5, 21.5));
    // Qt writes through both pointers without a test.
    EXPECT_EQ(Call(d, "QMatrix_map_11", {Int(1), Int(2), RefInt(nullptr), RefInt(&ty)}).hr, E_POINTER);
    EXPECT_EQ(Call(d, "QMatrix_map_9", {R8(1), R8(2), RefR8(&fx), RefR8(nullptr)}).hr, E_POINTER);

    // The bool* flag is the caller's whole 32-bit variable: 1 or 0, never a stray byte.
    struct Row {
        QMatrix m;
        LONG flag;
    };
    // The determinants are 1, 0 and 2 x 4 = 8, hence the flags 1, 0 and 1. The singular matrix
    // still hands out a matrix, as Qt does, so a caller has to read the flag to know whether the
    // inverse means anything.
    for (const Row& r : std::vector<Row>{{QMatrix(), 1}, {QMatrix().scale(0, 0), 0}, {QMatrix(2, 0, 0, 4, 1, 1), 1}}) {
        QMatrix m = r.m;
        // Starting values with all bytes filled reveal a write of a single byte: 0x7F7F7F7F would
        // end as 0x7F7F7F01 and not as 1.
        for (LONG start : {LONG(0), LONG(0x7F7F7F7F), LONG(-1)}) {
            LONG flag = start;
            Result inverse = Call(Make(u"QMatrix", &m), "QMatrix_inverted", {RefI4(&flag)});
            ASSERT_NE(Out<QMatrix>(inverse), nullptr);
            EXPECT_EQ(flag, r.flag) << start;
            EXPECT_EQ(*Out<QMatrix>(inverse), r.m.inverted());
        }
    }

    QMatrix a(1, 2, 3, 4, 5, 6), b(2, 0, 0, 2, 1, 1);
    CComPtr<IDispatch> ax = Make(u"QMatrix", &a), bx = Make(u"QMatrix", &b);
    Result product = Call(ax, "QMatrix_operator_ASTERIX", {Obj(bx)});
    // The product is (2, 4, 6, 8, 11, 13), the offset being 5 x 2 + 1 and 6 x 2 + 1. The left
    // operand is written out again instead of using a, so a change to a cannot slip into the
    // expected value.
    EXPECT_EQ(*Out<QMatrix>(product), QMatrix(1, 2, 3, 4, 5, 6) * b);
    EXPECT_EQ(a, QMatrix(1, 2, 3, 4, 5, 6));
    ASSERT_EQ(Call(ax, "QMatrix_operator_ASTERIX_ASSIGMENT", {Obj(bx)}).hr, S_OK);
    EXPECT_EQ(a, QMatrix(1, 2, 3, 4, 5, 6) * b);
}

TEST(PolygonMembers, PointsAndTheOnePointForms)
{
    QPolygon polygon;
    CComPtr<IDispatch> d = Make(u"QPolygon", &polygon);
    // Qt's form takes a variable list of coordinates after the count; here the call carries one x
    // and one y, so 1 is the count that fits.
    ASSERT_EQ(Call(d, "QPolygon_setPoints_2", {Int(1), Int(5), Int(6)}).hr, S_OK);
    EXPECT_EQ(polygon, QPolygon(QVector<QPoint>{QPoint(5, 6)}));
    EXPECT_EQ(*Out<QPoint>(Call(d, "QPolygon_point", {Int(0)})), QPoint(5, 6));
    int x = 0, y = 0;
    ASSERT_EQ(Call(d, "QPolygon_point_2", {Int(0), RefInt(&x), RefInt(&y)}).hr, S_OK);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 6));
    ASSERT_EQ(Call(d, "QPolygon_setPoint_2", {Int(0), Int(3), Int(4)}).hr, S_OK);
    EXPECT_EQ(polygon, QPolygon(QVector<QPoint>{QPoint(3, 4)}));
    QPoint p(8, 9);
    ASSERT_EQ(Call(d, "QPolygon_setPoint", {Int(0), Obj(Make(u"QPoint", &p))}).hr, S_OK);
    EXPECT_EQ(polygon, QPolygon(QVector<QPoint>{QPoint(8, 9)}));

    QPolygon grown;
    CComPtr<IDispatch> g = Make(u"QPolygon", &grown);
    // Writing one point at index 2 of an empty polygon grows it to 2 + 1 = 3 points. The call with
    // index 4 and count 0 writes nothing but still grows it to 4.
    ASSERT_EQ(Call(g, "QPolygon_putPoints_2", {Int(2), Int(1), Int(7), Int(8)}).hr, S_OK);
    ASSERT_EQ(grown.size(), 3);
    EXPECT_EQ(grown.last(), QPoint(7, 8));
    ASSERT_EQ(Call(g, "QPolygon_putPoints_2", {Int(4), Int(0), Int(0), Int(0)}).hr, S_OK);
    EXPECT_EQ(grown.size(), 4);

    QPolygon from(QVector<QPoint>{QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)});
    // Two points are copied to index 0, reading the source from its index 1: (2, 2) and (3, 3).
    // The size stays 4, so only the first two are compared.
    ASSERT_EQ(Call(g, "QPolygon_putPoints_3", {Int(0), Int(2), Obj(Make(u"QPolygon", &from)), Int(1)}).hr, S_OK);
    EXPECT_EQ(grown.mid(0, 2), QPolygon(QVector<QPoint>{QPoint(2, 2), QPoint(3, 3)}));

    QPolygonF f(QVector<QPointF>{QPointF(0, 0), QPointF(1, 1)}), f2 = f;
    QPointF by(1.5, 2.5);
    ASSERT_EQ(Call(Make(u"QPolygonF", &f), "QPolygonF_translate", {R8(1.5), R8(2.5)}).hr, S_OK);
    ASSERT_EQ(Call(Make(u"QPolygonF", &f2), "QPolygonF_translate_2", {Obj(Make(u"QPointF", &by))}).hr, S_OK);
    EXPECT_EQ(f, f2);
    EXPECT_EQ(f.first(), QPointF(1.5, 2.5));
}

// Each refused call leaves the polygon as it was.
TEST(PolygonMembers, IndexesAndCountsAreChecked)
{
    // The limits in the table follow from these variables: start has valid indexes 0 and 1, source
    // can give one point, and coordinate is a single int where a point needs two.
    const QPolygon start(QVector<QPoint>{QPoint(1, 1), QPoint(2, 2)});
    QPolygon source(QVector<QPoint>{QPoint(9, 9)});
    int coordinate = 5;
    struct Row {
        const char* what;
        std::function<HRESULT(IDispatch*)> call;
        HRESULT expected;
    };
    // Each row makes one call on the polygon it is given. INT_MAX + 1 would overflow when index
    // and count are added, so that sum must be tested without wrapping. Growth counts as index +
    // count even when no point is written: (1 << 22) + 1 with a count of 0 is refused. The last
    // row passes because a count of 0 reads nothing, wherever in the source it would start.
    const std::vector<Row> rows = {
        {"point at -1", [](IDispatch* d) { return Call(d, "QPolygon_point", {Int(-1)}).hr; }, E_INVALIDARG},
        {"point at size", [](IDispatch* d) { return Call(d, "QPolygon_point", {Int(2)}).hr; }, E_INVALIDARG},
        {"point_2 at size", [](IDispatch* d) { int x, y; return Call(d, "QPolygon_point_2", {Int(2), RefInt(&x), RefInt(&y)}).hr; }, E_INVALIDARG},
        {"setPoint past the end", [](IDispatch* d) { return Call(d, "QPolygon_setPoint_2", {Int(2), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"setPoints_2 of two points", [](IDispatch* d) { return Call(d, "QPolygon_setPoints_2", {Int(2), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"setPoints_2 of none", [](IDispatch* d) { return Call(d, "QPolygon_setPoints_2", {Int(0), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints_2 of two points", [](IDispatch* d) { return Call(d, "QPolygon_putPoints_2", {Int(0), Int(2), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints_2 before the start", [](IDispatch* d) { return Call(d, "QPolygon_putPoints_2", {Int(-1), Int(1), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints_2 beyond an int", [](IDispatch* d) { return Call(d, "QPolygon_putPoints_2", {Int(INT_MAX), Int(1), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"setPoints reading past the variable", [&](IDispatch* d) { return Call(d, "QPolygon_setPoints", {Int(1), RefInt(&coordinate)}).hr; }, E_INVALIDARG},
        {"setPoints of a negative count", [&](IDispatch* d) { return Call(d, "QPolygon_setPoints", {Int(-1), RefInt(&coordinate)}).hr; }, E_INVALIDARG},
        {"putPoints reading past the variable", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints", {Int(0), Int(1), RefInt(&coordinate)}).hr; }, E_INVALIDARG},
        {"putPoints of a negative count", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints", {Int(0), Int(-3), RefInt(&coordinate)}).hr; }, E_INVALIDARG},
        {"putPoints_3 reading past the source", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints_3", {Int(0), Int(2), Obj(Make(u"QPolygon", &source)), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints_3 from before the source", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints_3", {Int(0), Int(1), Obj(Make(u"QPolygon", &source)), Int(-1)}).hr; }, E_INVALIDARG},
        {"putPoints_3 of a negative count", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints_3", {Int(0), Int(-1), Obj(Make(u"QPolygon", &source)), Int(0)}).hr; }, E_INVALIDARG},
        // Qt grows the polygon to index + count at once, making each point (drawing
        // millions of them stalls the GUI thread).
        {"putPoints_3 growing past the points made at once", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints_3", {Int(1 << 24), Int(0), Obj(Make(u"QPolygon", &source)), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints_2 growing past the points made at once", [](IDispatch* d) { return Call(d, "QPolygon_putPoints_2", {Int(1 << 22), Int(1), Int(0), Int(0)}).hr; }, E_INVALIDARG},
        {"putPoints growing past the points made at once", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints", {Int((1 << 22) + 1), Int(0), RefInt(&coordinate)}).hr; }, E_INVALIDARG},
        {"putPoints_3 within the source", [&](IDispatch* d) { return Call(d, "QPolygon_putPoints_3", {Int(0), Int(0), Obj(Make(u"QPolygon", &source)), Int(5)}).hr; }, S_OK},
    };
    for (const Row& r : rows) {
        // A new copy per row keeps the rows independent and gives the comparison after the call a
        // known starting state. It also holds for the last row, which is accepted but changes
        // nothing.
        QPolygon polygon = start;
        CComPtr<IDispatch> d = Make(u"QPolygon", &polygon);
        EXPECT_EQ(r.call(d), r.expected) << r.what;
        EXPECT_EQ(polygon, start) << r.what;
    }
    // A count of none reads nothing: the polygon becomes empty.
    QPolygon polygon = start;
    // One int is enough behind the pointer here, since no point is read; the same variable was
    // refused above for a count of 1.
    EXPECT_EQ(Call(Make(u"QPolygon", &polygon), "QPolygon_setPoints", {Int(0), RefInt(&coordinate)}).hr, S_OK);
    EXPECT_TRUE(polygon.isEmpty());
}
