// QPainter, the paint engine and the engine's state through the loaded
// plug-in: painting goes into images and is compared with Qt's own painting
// of the same calls.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBitmap>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QPen>
#include <QtGui/QPicture>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtGui/QTextDocument>
#include <QtGui/QTextOption>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using widgets_test::Num;
using widgets_test::Out;

namespace {

QImage Blank(int w = 80, int h = 80)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

LONG Flag(const Result& r) { return r.value.lVal; }

// The engine's state pointer is protected; a member pointer reached through a
// subclass reads it from any engine.
struct EngineState : QPaintEngine {
    static QPaintEngineState* Of(QPaintEngine* e) { return e->*(&EngineState::state); }
};

}  // namespace

// Each row paints through the plug-in into one image and with Qt into another:
// the images must be equal, and something must have been painted.
TEST(PainterMembers, PaintsWhatQtPaints)
{
    struct Row {
        const char* what;
        std::function<void(IDispatch* p)> plugin;
        std::function<void(QPainter& p)> qt;
    };
    QColor red(Qt::red);
    QBrush blue(Qt::blue);
    QRect rect(10, 20, 30, 15);
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    QImage stamp(8, 8, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::darkGreen);
    QPainterPath path;
    path.addEllipse(10, 10, 30, 20);
    QVector<QPoint> pairs{{0, 0}, {50, 50}, {0, 60}, {60, 0}, {70, 70}};
    QString hig(QStringLiteral("Hig"));
    QPoint corner(3, 4);
    CComPtr<IDispatch> redX = Make(u"QColor", &red), blueX = Make(u"QBrush", &blue), rectX = Make(u"QRect", &rect);
    CComPtr<IDispatch> fontX = Make(u"QFont", &font), stampX = Make(u"QImage", &stamp), pathX = Make(u"QPainterPath", &path);
    CComPtr<IDispatch> pairsX = Make(u"QVector<QPoint>", &pairs);
    const std::vector<Row> rows = {
        {"a line in a colour pen",
         [&](IDispatch* p) {
             Call(p, "QPainter_setPen_3", {Obj(redX)});
             Call(p, "QPainter_drawLine_5", {Int(0), Int(5), Int(59), Int(30)});
         },
         [&](QPainter& p) {
             p.setPen(red);
             p.drawLine(0, 5, 59, 30);
         }},
        {"a rectangle by coordinates without a pen",
         [&](IDispatch* p) {
             Call(p, "QPainter_setBrush_2", {Obj(blueX)});
             Call(p, "QPainter_setPen", {I4(Qt::NoPen)});
             Call(p, "QPainter_drawRect_2", {Int(10), Int(20), Int(30), Int(15)});
         },
         [&](QPainter& p) {
             p.setBrush(blue);
             p.setPen(Qt::NoPen);
             p.drawRect(10, 20, 30, 15);
         }},
        {"a rectangle given as a QRect is the one given by coordinates",
         [&](IDispatch* p) { Call(p, "QPainter_drawRect_3", {Obj(rectX)}); },
         [&](QPainter& p) { p.drawRect(10, 20, 30, 15); }},
        {"an ellipse",
         [&](IDispatch* p) { Call(p, "QPainter_drawEllipse", {Int(5), Int(5), Int(40), Int(25)}); },
         [&](QPainter& p) { p.drawEllipse(5, 5, 40, 25); }},
        {"translated, rotated and scaled",
         [&](IDispatch* p) {
             Call(p, "QPainter_translate_3", {R8(30), R8(20)});
             Call(p, "QPainter_rotate", {R8(30)});
             Call(p, "QPainter_scale", {R8(2), R8(1)});
             Call(p, "QPainter_drawRect_2", {Int(-5), Int(-5), Int(10), Int(10)});
         },
         [&](QPainter& p) {
             p.translate(30, 20);
             p.rotate(30);
             p.scale(2, 1);
             p.drawRect(-5, -5, 10, 10);
         }},
        {"text in DejaVu Sans",
         [&](IDispatch* p) {
             Call(p, "QPainter_setFont", {Obj(fontX)});
             Call(p, "QPainter_drawText_13", {Int(5), Int(30), Obj(Make(u"QString", &hig))});
         },
         [&](QPainter& p) {
             p.setFont(font);
             p.drawText(5, 30, QStringLiteral("Hig"));
         }},
        {"a clipped fill at half opacity",
         [&](IDispatch* p) {
             Call(p, "QPainter_setClipRect_3", {Int(0), Int(0), Int(20), Int(25), I4(Qt::ReplaceClip)});
             Call(p, "QPainter_setOpacity", {R8(0.5)});
             Call(p, "QPainter_fillRect_3", {Int(0), Int(0), Int(60), Int(40), Obj(blueX)});
         },
         [&](QPainter& p) {
             p.setClipRect(0, 0, 20, 25, Qt::ReplaceClip);
             p.setOpacity(0.5);
             p.fillRect(0, 0, 60, 40, blue);
         }},
        {"five points make two lines, the fifth unused",
         [&](IDispatch* p) { Call(p, "QPainter_drawLines_8", {Obj(pairsX)}); },
         [&](QPainter& p) {
             p.drawLine(0, 0, 50, 50);
             p.drawLine(0, 60, 60, 0);
         }},
        {"an image at a point",
         [&](IDispatch* p) { Call(p, "QPainter_drawImage_9", {Obj(Make(u"QPoint", &corner)), Obj(stampX)}); },
         [&](QPainter& p) { p.drawImage(QPoint(3, 4), stamp); }},
        {"a path",
         [&](IDispatch* p) { Call(p, "QPainter_drawPath", {Obj(pathX)}); },
         [&](QPainter& p) { p.drawPath(path); }},
    };
    for (const Row& row : rows) {
        QImage mine = Blank(), qts = Blank();
        {
            QPainter painter(&mine);
            CComPtr<IDispatch> p = Make(u"QPainter", &painter);
            ASSERT_TRUE(p);
            row.plugin(p);
        }
        {
            QPainter painter(&qts);
            row.qt(painter);
        }
        EXPECT_NE(mine, Blank()) << row.what << ": nothing painted";
        EXPECT_EQ(mine, qts) << row.what;
    }
}

TEST(PainterMembers, ShapesLandOnTheirPixels)
{
    QImage image = Blank();
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    QBrush blue(Qt::blue);
    ASSERT_EQ(Call(p, "QPainter_setPen", {I4(Qt::NoPen)}).hr, S_OK);
    ASSERT_EQ(Call(p, "QPainter_setBrush_2", {Obj(Make(u"QBrush", &blue))}).hr, S_OK);
    // A QRect of left 10, top 20, width 30 and height 40: right edge 39, bottom edge 59.
    ASSERT_EQ(Call(p, "QPainter_drawRect_2", {Int(10), Int(20), Int(30), Int(40)}).hr, S_OK);
    QColor red(Qt::red);
    ASSERT_EQ(Call(p, "QPainter_setPen_3", {Obj(Make(u"QColor", &red))}).hr, S_OK);
    ASSERT_EQ(Call(p, "QPainter_drawPoint_3", {Int(5), Int(7)}).hr, S_OK);
    painter.end();
    for (auto [x, y, colour] : std::vector<std::tuple<int, int, QRgb>>{
             {10, 20, qRgb(0, 0, 255)}, {39, 59, qRgb(0, 0, 255)}, {40, 59, qRgb(255, 255, 255)},
             {39, 60, qRgb(255, 255, 255)}, {9, 20, qRgb(255, 255, 255)}, {5, 7, qRgb(255, 0, 0)},
             {6, 7, qRgb(255, 255, 255)}})
        EXPECT_EQ(image.pixel(x, y), colour) << x << "," << y;
}

// drawPoint(x, y), drawPoint(QPoint) and drawPoints(const QPoint *, 1) paint the same point.
TEST(PainterMembers, OnePointThreeWays)
{
    QPoint at(5, 7);
    std::vector<QImage> images;
    for (int way = 0; way < 3; ++way) {
        QImage image = Blank(20, 20);
        QPainter painter(&image);
        CComPtr<IDispatch> p = Make(u"QPainter", &painter), atX = Make(u"QPoint", &at);
        const HRESULT hr = way == 0   ? Call(p, "QPainter_drawPoint_3", {Int(5), Int(7)}).hr
                           : way == 1 ? Call(p, "QPainter_drawPoint_2", {Obj(atX)}).hr
                                      : Call(p, "QPainter_drawPoints_5", {Obj(atX), Int(1)}).hr;
        EXPECT_EQ(hr, S_OK) << way;
        painter.end();
        images.push_back(image);
    }
    EXPECT_NE(images[0], Blank(20, 20));
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[0], images[2]);
}

// A pointer and a count: Qt reads count elements, never more than lie behind
// the pointer (one for an exposer's own value, the rest of the vector for an
// element of one of the plug-in's own vector copies).
TEST(PainterMembers, ArraysWithACountStayWithinTheirElements)
{
    QImage image = Blank();
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    QPoint point(1, 2);
    QPointF pointF(1, 2);
    QRect rect(1, 2, 3, 4);
    QLine line(0, 0, 5, 5);
    CComPtr<IDispatch> pointX = Make(u"QPoint", &point), pointFX = Make(u"QPointF", &pointF);
    CComPtr<IDispatch> rectX = Make(u"QRect", &rect), lineX = Make(u"QLine", &line);

    // A copy of four points made by the plug-in, and an element address into it.
    QVector<QPoint> two{{0, 0}, {30, 30}}, other{{30, 0}, {0, 30}};
    CComPtr<IDispatch> twoX = Make(u"QVector<QPoint>", &two), otherX = Make(u"QVector<QPoint>", &other);
    Result four = Call(twoX, "QVector_QPoint__operator_PLUS", {Obj(otherX)});
    ASSERT_EQ(four.hr, S_OK);
    Result first = Call(four.Dispatch(), "QVector_QPoint__data");
    ASSERT_EQ(first.hr, S_OK);
    ASSERT_EQ(As<QPoint>(first.Dispatch()), As<QVector<QPoint>>(four.Dispatch())->data());
    const QPoint* third = As<QVector<QPoint>>(four.Dispatch())->constData() + 2;
    CComPtr<IDispatch> thirdX = Make(u"QPoint", const_cast<QPoint*>(third));

    struct Row {
        const char* member;
        IDispatch* array;
        int count;
        HRESULT expected;
    };
    for (const Row& r : std::vector<Row>{
             {"QPainter_drawPolyline_2", pointX, 1, S_OK},
             {"QPainter_drawPolyline_2", pointX, 0, S_OK},
             {"QPainter_drawPolyline_2", pointX, 2, E_INVALIDARG},
             {"QPainter_drawPolyline_2", pointX, -1, E_INVALIDARG},
             {"QPainter_drawPolyline_2", nullptr, 0, S_OK},
             {"QPainter_drawPolyline_2", nullptr, 1, E_INVALIDARG},
             {"QPainter_drawPolyline_2", first.Dispatch(), 4, S_OK},
             {"QPainter_drawPolyline_2", first.Dispatch(), 5, E_INVALIDARG},
             {"QPainter_drawPolyline_2", thirdX, 2, S_OK},
             {"QPainter_drawPolyline_2", thirdX, 3, E_INVALIDARG},
             {"QPainter_drawPolyline_3", pointFX, 1, S_OK},
             {"QPainter_drawPolyline_3", pointFX, 2, E_INVALIDARG},
             {"QPainter_drawConvexPolygon_4", first.Dispatch(), 4, S_OK},
             {"QPainter_drawConvexPolygon_4", pointX, 3, E_INVALIDARG},
             {"QPainter_drawPoints_5", pointX, 1, S_OK},
             {"QPainter_drawPoints_5", pointX, 100000, E_INVALIDARG},
             // Point pairs: two points a line.
             {"QPainter_drawLines_4", first.Dispatch(), 2, S_OK},
             {"QPainter_drawLines_4", first.Dispatch(), 3, E_INVALIDARG},
             {"QPainter_drawLines_4", pointX, 1, E_INVALIDARG},
             {"QPainter_drawLines_5", lineX, 1, S_OK},
             {"QPainter_drawLines_5", lineX, 2, E_INVALIDARG},
             {"QPainter_drawRects_4", rectX, 1, S_OK},
             {"QPainter_drawRects_4", rectX, 2, E_INVALIDARG},
         })
        EXPECT_EQ(Call(p, r.member, {Obj(r.array), Int(r.count)}).hr, r.expected) << r.member << " " << r.count;
    for (const char* member : {"QPainter_drawPolygon_4"}) {
        EXPECT_EQ(Call(p, member, {Obj(first.Dispatch()), Int(4), I4(Qt::WindingFill)}).hr, S_OK);
        EXPECT_EQ(Call(p, member, {Obj(pointX), Int(2), I4(Qt::WindingFill)}).hr, E_INVALIDARG);
    }
    painter.end();
    // The polyline through the vector's four points was painted.
    EXPECT_NE(image.pixel(15, 15), qRgb(255, 255, 255));
}

TEST(PainterMembers, GettersHandOutSnapshots)
{
    QImage image = Blank(200, 60);
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);

    Result pen = Call(p, "QPainter_pen");
    ASSERT_NE(Out<QPen>(pen), nullptr);
    ASSERT_EQ(Call(pen.Dispatch(), "QPen_setWidth", {Int(7)}).hr, S_OK);
    EXPECT_NE(Out<QPen>(Call(p, "QPainter_pen"))->width(), 7);
    EXPECT_NE(painter.pen().width(), 7);

    // A bool argument of 2 is true; a bool result is 1 or 0.
    ASSERT_EQ(Call(p, "QPainter_setRenderHint", {I4(QPainter::Antialiasing), I4(2)}).hr, S_OK);
    Result hint = Call(p, "QPainter_testRenderHint", {I4(QPainter::Antialiasing)});
    EXPECT_EQ(hint.value.vt, VT_I4);
    EXPECT_EQ(Flag(hint), 1);

    ASSERT_EQ(Call(p, "QPainter_setWindow", {Int(0), Int(0), Int(100), Int(50)}).hr, S_OK);
    Result window = Call(p, "QPainter_window");
    ASSERT_NE(Out<QRect>(window), nullptr);
    EXPECT_EQ(*Out<QRect>(window), QRect(0, 0, 100, 50));
    Out<QRect>(window)->setWidth(3);
    EXPECT_EQ(painter.window(), QRect(0, 0, 100, 50));
    painter.setWindow(image.rect());

    // The rectangle Qt writes into the QRect exposer is the bounding rectangle.
    QRect drawn;
    QString text(QStringLiteral("Hello"));
    const int flags = Qt::AlignCenter;
    ASSERT_EQ(Call(p, "QPainter_drawText_11", {Int(0), Int(0), Int(200), Int(50), Int(flags),
                                                Obj(Make(u"QString", &text)), Obj(Make(u"QRect", &drawn))}).hr, S_OK);
    Result bound = Call(p, "QPainter_boundingRect_3", {Int(0), Int(0), Int(200), Int(50), Int(flags), Obj(Make(u"QString", &text))});
    ASSERT_NE(Out<QRect>(bound), nullptr);
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn, *Out<QRect>(bound));

    // No factory name for a transform: E_NOINTERFACE without a notificator.
    for (const char* member : {"QPainter_transform", "QPainter_worldTransform", "QPainter_deviceTransform",
                               "QPainter_combinedTransform"})
        EXPECT_EQ(Call(p, member).hr, E_NOINTERFACE) << member;
    EXPECT_EQ(FlagBits(Call(p, "QPainter_renderHints")), int(painter.renderHints()));
    EXPECT_EQ(Call(p, "QPainter_matrix").hr, S_OK);
}

// What made Qt crash, overflow or loop before: each row is refused before Qt
// runs and leaves the image untouched.
TEST(PainterMembers, ArgumentsQtWouldFaultOnAreRefused)
{
    QImage image = Blank(20, 20);
    const QImage before = image;
    QPixmap tile(4, 4), none;
    tile.fill(Qt::red);
    QImage stamp = Blank(4, 4), nothing;
    QWidget widget;
    widget.resize(30, 20);
    // Rectangles whose width or height, the difference of their ends, passes an int.
    QRect wide, tall, normal(1, 1, 5, 5);
    wide.setCoords(INT_MIN + 1, 0, INT_MAX - 1, 4);
    tall.setCoords(2, -2147483000, 5, 2147483000);
    QPoint far(INT_MAX, 0), origin(0, 0), low(INT_MIN, 0);
    QRectF target(0, 0, 10, 10), flat(2, 2, 4, 0);
    QPointF at(0, 0), beforeTile(3.5, -4);
    QSize huge(1114111, 3);
    QPainterPath distant;
    distant.moveTo(0, 0);
    distant.cubicTo(1e100, 0, 0, 1e100, 1e100, 1e100);  // Qt keeps points below 1e128
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter), e = Make(u"QPaintEngine", painter.paintEngine());
    CComPtr<IDispatch> wideX = Make(u"QRect", &wide), tallX = Make(u"QRect", &tall), normalX = Make(u"QRect", &normal);
    CComPtr<IDispatch> farX = Make(u"QPoint", &far), originX = Make(u"QPoint", &origin), lowX = Make(u"QPoint", &low);
    CComPtr<IDispatch> tileX = Make(u"QPixmap", &tile), noneX = Make(u"QPixmap", &none);
    CComPtr<IDispatch> stampX = Make(u"QImage", &stamp), nothingX = Make(u"QImage", &nothing), imageX = Make(u"QImage", &image);
    CComPtr<IDispatch> targetX = Make(u"QRectF", &target), flatX = Make(u"QRectF", &flat), atX = Make(u"QPointF", &at), hugeX = Make(u"QSize", &huge);
    CComPtr<IDispatch> beforeTileX = Make(u"QPointF", &beforeTile);
    QRectF acres(0, 0, 1e6, 1e6);
    CComPtr<IDispatch> acresX = Make(u"QRectF", &acres);
    CComPtr<IDispatch> widgetX = Make(u"QWidget", &widget), distantX = Make(u"QPainterPath", &distant);
    // Not yet shown: laid out as Qt grabs it, it grows to its child's least size.
    QWidget growing;
    auto* big = new QWidget;
    big->setMinimumSize(4000, 4000);
    (new QVBoxLayout(&growing))->addWidget(big);
    CComPtr<IDispatch> growingX = Make(u"QWidget", &growing);
    QBitmap nullBitmap, sharing;
    sharing = nullBitmap;
    CComPtr<IDispatch> sharedX = Make(u"QBitmap", &nullBitmap);
    QPen dashed(Qt::DashLine);
    QPainterPathStroker stroker;
    CComPtr<IDispatch> dashedX = Make(u"QPen", &dashed), strokerX = Make(u"QPainterPathStroker", &stroker);
    int autoColor = Qt::AutoColor;
    CComPtr<IDispatch> flags = Make(u"Qt::ImageConversionFlags", &autoColor);
    // Source rectangles a painter stretches 65536 times or more, and one of no width.
    QBitmap mask = tile.createHeuristicMask();
    QRectF sliver(0, 0, 4, 1e-5), thread(0, 0, 1e-5, 4), denormal, unmeasured(0, 0, NAN, 4), unplaced(NAN, 0, 4, 4);
    denormal.setCoords(1, 0, -INFINITY, 4.9406564584124654e-324);
    CComPtr<IDispatch> maskX = Make(u"QBitmap", &mask), sliverX = Make(u"QRectF", &sliver);
    CComPtr<IDispatch> threadX = Make(u"QRectF", &thread), denormalX = Make(u"QRectF", &denormal);
    CComPtr<IDispatch> unmeasuredX = Make(u"QRectF", &unmeasured), unplacedX = Make(u"QRectF", &unplaced);
    QRectF endless(0, 0, INFINITY, 4);
    CComPtr<IDispatch> endlessX = Make(u"QRectF", &endless);
    // Made without conversion, a pixmap keeps an 8-bit indexed image's
    // format, which Qt cannot paint into; as it may that of an image whose
    // reader tells no format.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorCount(2);
    indexed.setColor(0, qRgb(0, 0, 0));
    indexed.setColor(1, qRgb(255, 255, 255));
    indexed.fill(1);
    QByteArray indexedPng, noImage("no image at all");
    QBuffer pngOut(&indexedPng);
    ASSERT_TRUE(pngOut.open(QIODevice::WriteOnly) && indexed.save(&pngOut, "PNG"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString indexedFile = dir.filePath(QStringLiteral("indexed.png"));
    ASSERT_TRUE(indexed.save(indexedFile));
    int kept = Qt::NoFormatConversion;
    CComPtr<IDispatch> keptX = Make(u"Qt::ImageConversionFlags", &kept), indexedX = Make(u"QImage", &indexed);
    CComPtr<IDispatch> indexedPngX = Make(u"QByteArray", &indexedPng), noImageX = Make(u"QByteArray", &noImage);
    CComPtr<IDispatch> indexedFileX = Make(u"QString", &indexedFile);
    struct Row {
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
    };
    for (const Row& r : std::vector<Row>{
             {noneX, "QPixmap_fromImage", {Obj(indexedX), Obj(keptX)}},
             {noneX, "QPixmap_loadFromData", {Obj(indexedPngX), Text("PNG"), Obj(keptX)}},
             {noneX, "QPixmap_loadFromData", {Obj(noImageX), Text(nullptr), Obj(keptX)}},
             {noneX, "QPixmap_loadFromData_2", {Text(indexedPng.constData()), UInt(indexedPng.size()), Text(nullptr), Obj(keptX)}},
             {noneX, "QPixmap_load", {Obj(indexedFileX), Text(nullptr), Obj(keptX)}},
             {p, "QPainter_eraseRect_3", {Obj(wideX)}},
             {p, "QPainter_drawChord", {Obj(tallX), Int(0), Int(90)}},
             {p, "QPainter_drawPie", {Obj(wideX), Int(0), Int(90)}},
             {p, "QPainter_drawArc_2", {Obj(tallX), Int(0), Int(90)}},
             {p, "QPainter_drawImage_8", {Obj(normalX), Obj(stampX), Obj(wideX), Obj(flags)}},
             // Drawn at a point as the rectangle of size -1 from it, in int.
             {p, "QPainter_drawImage_7", {Obj(lowX), Obj(stampX), Obj(normalX), Obj(flags)}},
             {p, "QPainter_drawPixmap_9", {Obj(tallX), Obj(tileX)}},
             {p, "QPainter_drawPixmap_10", {Obj(originX), Obj(tileX), Obj(wideX)}},
             {p, "QPainter_drawTiledPixmap_3", {Obj(tallX), Obj(tileX), Obj(originX)}},
             // Qt steps through the source in fixed point, by nothing past 65536 times.
             {p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(maskX), Obj(sliverX)}},
             {p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(maskX), Obj(threadX)}},
             {p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(tileX), Obj(denormalX)}},
             {p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(tileX), Obj(unmeasuredX)}},
             {p, "QPainter_drawImage_6", {Obj(targetX), Obj(stampX), Obj(sliverX), Obj(flags)}},
             {p, "QPainter_drawImage_6", {Obj(targetX), Obj(stampX), Obj(unmeasuredX), Obj(flags)}},
             // A corner of no number: Qt's clipping passes it and the engine reads from it.
             {p, "QPainter_drawImage_6", {Obj(targetX), Obj(stampX), Obj(unplacedX), Obj(flags)}},
             {p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(tileX), Obj(unplacedX)}},
             // At a point the target takes the source's size: of no number as well.
             {p, "QPainter_drawPixmap_2", {Obj(atX), Obj(maskX), Obj(unmeasuredX)}},
             {p, "QPainter_drawImage_2", {Obj(atX), Obj(stampX), Obj(unmeasuredX), Obj(flags)}},
             {imageX, "QImage_copy_4", {Obj(wideX)}},
             {tileX, "QPixmap_copy_2", {Obj(tallX)}},
             {tileX, "QPixmap_fill_3", {Obj(widgetX), Obj(farX)}},
             {tileX, "QPixmap_grabWidget_2", {Obj(widgetX), Obj(wideX)}},
             // A pixmap of the rectangle's size, made before Qt clips it to the widget.
             {tileX, "QPixmap_grabWidget", {Obj(widgetX), Int(-1), Int(3), Int(32768), Int(65536)}},
             // From a corner beyond the widget's edge to its edge: a negative size.
             {tileX, "QPixmap_grabWidget", {Obj(widgetX), Int(55296), Int(7), Int(-1000000), Int(-1)}},
             // To the end of what Qt renders: the widget laid out first, grown.
             {tileX, "QPixmap_grabWidget", {Obj(growingX), Int(0), Int(-20000), Int(-1), Int(-1)}},
             // Any mode but the first two keeps the aspect ratio by expanding.
             {tileX, "QPixmap_scaled", {Int(1114111), Int(3), I4(64), I4(0)}},
             {tileX, "QPixmap_scaled_2", {Obj(hugeX), I4(255), I4(0)}},
             {imageX, "QImage_scaled", {Int(64), Int(55296), I4(255), I4(1)}},
             // A null image or pixmap has no platform pixmap for the engine to draw.
             {e, "QPaintEngine_drawImage", {Obj(targetX), Obj(nothingX), Obj(targetX), Obj(flags)}},
             // Copied to a source rectangle without pixels, the image is null as well.
             {e, "QPaintEngine_drawImage", {Obj(targetX), Obj(stampX), Obj(flatX), Obj(flags)}},
             // The raster engine stretches the source as a painter does.
             {e, "QPaintEngine_drawImage", {Obj(targetX), Obj(stampX), Obj(sliverX), Obj(flags)}},
             // A target of no number or without end: the engine steps through it all the same.
             {e, "QPaintEngine_drawImage", {Obj(unmeasuredX), Obj(stampX), Obj(targetX), Obj(flags)}},
             {e, "QPaintEngine_drawImage", {Obj(endlessX), Obj(stampX), Obj(targetX), Obj(flags)}},
             {p, "QPainter_drawImage_6", {Obj(unmeasuredX), Obj(stampX), Obj(targetX), Obj(flags)}},
             {e, "QPaintEngine_drawTiledPixmap", {Obj(targetX), Obj(noneX), Obj(atX)}},
             // The painter hands its engine an offset within the tile; Qt copies from it.
             {e, "QPaintEngine_drawTiledPixmap", {Obj(targetX), Obj(tileX), Obj(beforeTileX)}},
             // The engine's own tiling draws each tile on its own: within 65,536 tiles.
             {e, "QPaintEngine_drawTiledPixmap", {Obj(acresX), Obj(tileX), Obj(atX)}},
             // Detached while shared, a null bitmap becomes a pixmap without data.
             {sharedX, "QPixmap_detach", {}},
             // Measuring a far curve halves it without end.
             {distantX, "QPainterPath_percentAtLength", {R8(1e40)}},
             {distantX, "QPainterPath_length", {}},
             // A far dash offset stays far in floating point: Qt walks the pattern to it.
             {dashedX, "QPen_setDashOffset", {R8(1e40)}},
             {dashedX, "QPen_setDashOffset", {R8(-INFINITY)}},
             {strokerX, "QPainterPathStroker_setDashOffset", {R8(1e300)}},
         }) {
        EXPECT_EQ(Call(r.d, r.member, r.args).hr, E_INVALIDARG) << r.member;
    }
    painter.end();
    EXPECT_EQ(image, before);
    EXPECT_EQ(dashed.dashOffset(), 0);
    EXPECT_TRUE(none.isNull());
    // The same members with ordinary arguments still run.
    painter.begin(&image);
    EXPECT_EQ(Call(p, "QPainter_eraseRect_3", {Obj(normalX)}).hr, S_OK);
    QRectF part(0, 0, 2, 0.5);  // stretched 20 times
    CComPtr<IDispatch> partX = Make(u"QRectF", &part);
    EXPECT_EQ(Call(p, "QPainter_drawPixmap_4", {Obj(targetX), Obj(maskX), Obj(partX)}).hr, S_OK);
    EXPECT_EQ(Call(p, "QPainter_drawImage_6", {Obj(targetX), Obj(stampX), Obj(partX), Obj(flags)}).hr, S_OK);
    EXPECT_EQ(Call(p, "QPainter_drawPixmap_2", {Obj(atX), Obj(maskX), Obj(partX)}).hr, S_OK);
    EXPECT_EQ(Call(p, "QPainter_drawImage_2", {Obj(atX), Obj(stampX), Obj(partX), Obj(flags)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QPaintEngine_drawImage", {Obj(targetX), Obj(stampX), Obj(targetX), Obj(flags)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QPaintEngine_drawTiledPixmap", {Obj(targetX), Obj(tileX), Obj(atX)}).hr, S_OK);
    EXPECT_EQ(Call(tileX, "QPixmap_grabWidget", {Obj(widgetX), Int(0), Int(0), Int(-1), Int(-1)}).hr, S_OK);
    EXPECT_EQ(Call(tileX, "QPixmap_scaled", {Int(40), Int(3), I4(64), I4(0)}).hr, S_OK);
    EXPECT_EQ(Call(dashedX, "QPen_setDashOffset", {R8(2.5)}).hr, S_OK);
    EXPECT_EQ(dashed.dashOffset(), 2.5);
    // Converted, or kept in a format Qt paints into, images make pixmaps a widget's background fills.
    QPixmap loaded;
    CComPtr<IDispatch> loadedX = Make(u"QPixmap", &loaded);
    EXPECT_EQ(Call(loadedX, "QPixmap_loadFromData", {Obj(indexedPngX), Text("PNG"), Obj(flags)}).value.lVal, 1);
    EXPECT_EQ(loaded.size(), QSize(4, 4));
    EXPECT_EQ(Call(loadedX, "QPixmap_fill_3", {Obj(widgetX), Obj(originX)}).hr, S_OK);
    for (IDispatch* source : {indexedX.p, stampX.p}) {
        Result made = Call(tileX, "QPixmap_fromImage", {Obj(source), Obj(source == stampX ? keptX : flags)});
        ASSERT_NE(Out<QPixmap>(made), nullptr);
        EXPECT_EQ(Out<QPixmap>(made)->size(), QSize(4, 4));
        EXPECT_EQ(Call(made.Dispatch(), "QPixmap_fill_3", {Obj(widgetX), Obj(originX)}).hr, S_OK);
    }
    QPainterPath near;
    near.cubicTo(100, 0, 0, 100, 100, 100);
    EXPECT_EQ(Call(Make(u"QPainterPath", &near), "QPainterPath_percentAtLength", {R8(10)}).hr, S_OK);
}

// A shape drawn with the painter's pen (or the pen given): within the
// coordinates where it lies and where the painter's transform puts it, and
// with a dashed pen at most 2^20 patterns along its outline (Qt walks the
// pattern dash by dash, and far out never ends). Each row sets the painter's
// state, then draws; a refused drawing leaves the image untouched.
TEST(PainterMembers, StrokesStayWithinTheirBudget)
{
    QImage image = Blank(40, 40);
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter), e = Make(u"QPaintEngine", painter.paintEngine());
    QPainterPath far, near;
    far.moveTo(0, 0);
    far.quadTo(1e40, 0, -1, 1e40);
    near.moveTo(2, 2);
    near.cubicTo(30, 2, 2, 30, 30, 30);
    QRectF farRect(0, 0, 1e12, 10), rect(5, 5, 30, 20);
    QLineF diagonal(0, 0, 40, 40);
    QPolygonF zigzag;
    for (int i = 0; i < 600; ++i) zigzag << QPointF(i % 2 ? 39 : 1, i % 40);
    QPen dashed(Qt::DashLine), thinDashes(Qt::DotLine), solid(Qt::red);
    thinDashes.setWidthF(1e-7);
    CComPtr<IDispatch> farX = Make(u"QPainterPath", &far), nearX = Make(u"QPainterPath", &near);
    CComPtr<IDispatch> farRectX = Make(u"QRectF", &farRect), rectX = Make(u"QRectF", &rect);
    CComPtr<IDispatch> diagonalX = Make(u"QLineF", &diagonal), zigzagX = Make(u"QPolygonF", &zigzag);
    CComPtr<IDispatch> dashedX = Make(u"QPen", &dashed), solidX = Make(u"QPen", &solid);
    QRectF corner(0, 0, 30, 20);
    CComPtr<IDispatch> cornerX = Make(u"QRectF", &corner);
    struct Row {
        const char* what;
        QPen pen;
        QTransform transform;
        IDispatch* on;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
    };
    const QTransform none, zoom = QTransform::fromScale(1e9, 1e9), grow = QTransform::fromScale(1e5, 1e5);
    const QTransform sheared = QTransform().shear(0, 1e30);
    QPen cosmetic(Qt::DashLine);
    cosmetic.setCosmetic(true);
    for (const Row& r : std::vector<Row>{
             {"a far path", dashed, none, p, "QPainter_strokePath", {Obj(farX), Obj(dashedX)}, E_INVALIDARG},
             {"a far path with a solid pen", solid, none, p, "QPainter_drawPath", {Obj(farX)}, E_INVALIDARG},
             {"a far ellipse", dashed, none, p, "QPainter_drawEllipse_2", {Obj(farRectX)}, E_INVALIDARG},
             {"a far ellipse through the engine", dashed, none, e, "QPaintEngine_drawEllipse", {Obj(farRectX)}, E_INVALIDARG},
             {"a near shape the transform puts far", solid, zoom, p, "QPainter_drawRect", {Obj(rectX)}, E_INVALIDARG},
             {"dashes too thin for the line", thinDashes, none, p, "QPainter_drawLine_4", {Obj(diagonalX)}, E_INVALIDARG},
             {"dashes too thin for the lines", thinDashes, none, p, "QPainter_drawLines_6", {Obj(diagonalX), Int(1)}, E_INVALIDARG},
             {"dashes too thin through the engine", thinDashes, none, e, "QPaintEngine_drawPath", {Obj(nearX)}, E_INVALIDARG},
             {"a dashed polygon", dashed, none, p, "QPainter_drawPolygon_5", {Obj(zigzagX), I4(Qt::OddEvenFill)}, S_OK},
             // A cosmetic pen's dashes are laid out on the device, a wide pen's where the shape lies.
             {"a cosmetic dashed rectangle grown far", cosmetic, grow, p, "QPainter_drawRect", {Obj(cornerX)}, E_INVALIDARG},
             {"a dashed rectangle grown as far", dashed, grow, p, "QPainter_drawRect", {Obj(cornerX)}, S_OK},
             {"a cosmetic dashed rectangle", cosmetic, none, p, "QPainter_drawRect", {Obj(rectX)}, S_OK},
             {"a dashed curve", dashed, none, p, "QPainter_strokePath", {Obj(nearX), Obj(dashedX)}, S_OK},
             {"a dashed ellipse", dashed, none, e, "QPaintEngine_drawEllipse", {Obj(rectX)}, S_OK},
             // Points are stroked as lines a 63rd of a pixel long.
             {"points a shear puts far", solid, sheared, p, "QPainter_drawPoints", {Obj(zigzagX)}, E_INVALIDARG},
             {"a point the transform puts far", solid, zoom, p, "QPainter_drawPoint_3", {Int(5), Int(5)}, E_INVALIDARG},
             {"dashes too thin for the points", thinDashes, none, p, "QPainter_drawPoints", {Obj(zigzagX)}, E_INVALIDARG},
             {"dashed points", dashed, none, p, "QPainter_drawPoints", {Obj(zigzagX)}, S_OK},
         }) {
        SCOPED_TRACE(r.what);
        painter.resetTransform();
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(r.pen);
        painter.setTransform(r.transform);
        const QImage before = image;
        EXPECT_EQ(Call(r.on, r.member, r.args).hr, r.expected);
        if (r.expected == S_OK) EXPECT_NE(image, before);
        else EXPECT_EQ(image, before);
    }
}

// A painter keeps each clip with the transform it was set under and reads
// its clips back under its transform now, making each a region (a path, or a
// shape turned or sheared, filled again line by line at its mapped size):
// each clip so mapped within the coordinates, a filled one within 2^26
// pixels; one path or rectangle alone is read as a path, no region made.
// Each row sets the clips with Qt, then reads them through the plug-in; a
// read that runs gives what Qt gives.
TEST(PainterMembers, ClipsReadBackWithinTheirBudget)
{
    QImage image = Blank(40, 40);
    QPainterPath far, broken;
    far.addEllipse(QPointF(0, 0), 1e9, 1e9);
    broken.moveTo(0, 0);
    broken.lineTo(NAN, 10);
    broken.lineTo(10, 10);
    const QRect corner(0, 0, 20, 20);
    const QTransform turned = QTransform().rotate(30);
    const QTransform shrunk = QTransform::fromScale(1e-3, 1e-3), turnedShrunk = turned * shrunk;
    struct Row {
        const char* what;
        std::function<void(QPainter&)> clip;
        HRESULT region, path;
    };
    for (const Row& r : std::vector<Row>{
             {"a far path beside a rectangle", [&](QPainter& q) { q.setClipRect(corner); q.setClipPath(far, Qt::IntersectClip); }, E_INVALIDARG, E_INVALIDARG},
             // Qt leaves out a point that is not a number as it is added.
             {"a path Qt left a point out of", [&](QPainter& q) { q.setClipPath(broken); }, S_OK, S_OK},
             {"a far path alone", [&](QPainter& q) { q.setClipPath(far); }, E_INVALIDARG, S_OK},
             // Read back through the inverse of a shrinking turn: filled at 20,000 pixels a side.
             {"a rectangle read back grown and turned", [&](QPainter& q) { q.setClipRect(QRectF(corner)); q.setTransform(turnedShrunk); }, E_INVALIDARG, E_INVALIDARG},
             {"a region set under a far scale", [&](QPainter& q) { q.setTransform(QTransform::fromScale(1e6, 1e6)); q.setClipRegion(QRegion(corner)); q.resetTransform(); }, E_INVALIDARG, E_INVALIDARG},
             {"a rectangle read back grown", [&](QPainter& q) { q.setClipRect(QRectF(corner)); q.setTransform(shrunk); }, S_OK, S_OK},
             {"a turned rectangle read back", [&](QPainter& q) { q.setTransform(turned); q.setClipRect(corner); q.setClipRegion(QRegion(5, 5, 9, 9), Qt::IntersectClip); q.resetTransform(); }, S_OK, S_OK},
             {"no clip", [](QPainter&) {}, S_OK, S_OK},
         }) {
        SCOPED_TRACE(r.what);
        QPainter painter(&image);
        r.clip(painter);
        CComPtr<IDispatch> p = Make(u"QPainter", &painter);
        const Result region = Call(p, "QPainter_clipRegion"), path = Call(p, "QPainter_clipPath");
        EXPECT_EQ(region.hr, r.region);
        EXPECT_EQ(path.hr, r.path);
        if (r.region == S_OK) {
            EXPECT_EQ(*Out<QRegion>(region), painter.clipRegion());
        }
        if (r.path == S_OK) {
            EXPECT_EQ(Out<QPainterPath>(path)->elementCount(), painter.clipPath().elementCount());
        }
    }
}

// Text a painter draws: Qt renders each glyph at the font's size stretched by
// the painter's transform (a shear keeps the glyph's area and passes Qt's own
// test), within 2^15 pixels, and a glyph it draws from its cache (small in
// area) at most 128 pixels an em across a row (squeezed onto a few rows and
// stretched across, it overflows the font engine's pool); a text justified on one line by a padding holds
// at most 2,048 characters (Qt copies the line's justification points once
// for each glyph), and so does each line Qt justifies in a rectangle; a text
// drawn or measured holds at most 2^18 characters (a combining mark weighed
// by the marks under it), and wrapped at words or
// else anywhere no run without a break past 32,768; a path takes the outlines
// of at most 32,767 characters.
// Each row sets the painter's transform, then draws; a refused drawing leaves
// the image untouched.
TEST(PainterMembers, TextStaysWithinItsBudget)
{
    QImage image = Blank(120, 60);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    QString word = QStringLiteral("Hig"), words = QStringLiteral("a b c"), line = QString(3000, QLatin1Char('i'));
    QString paragraph = QStringLiteral("ab ").repeated(3000);
    QPointF at(2, 30);
    QRectF box(0, 0, 120, 60), wide(0, 0, 50000, 60), boundary;
    QRect wideInts(0, 0, 50000, 60), bounds;
    QTextOption option, justified(Qt::AlignJustify);  // wrapping at words
    CComPtr<IDispatch> wordX = Make(u"QString", &word), wordsX = Make(u"QString", &words), lineX = Make(u"QString", &line);
    CComPtr<IDispatch> paragraphX = Make(u"QString", &paragraph), wideX = Make(u"QRectF", &wide), wideIntsX = Make(u"QRect", &wideInts);
    CComPtr<IDispatch> boundaryX = Make(u"QRectF", &boundary), boundsX = Make(u"QRect", &bounds), justifiedX = Make(u"QTextOption", &justified);
    CComPtr<IDispatch> atX = Make(u"QPointF", &at), boxX = Make(u"QRectF", &box), optionX = Make(u"QTextOption", &option);
    const int wrapped = Qt::AlignJustify | Qt::TextWordWrap, forced = Qt::AlignJustify | Qt::TextJustificationForced;
    // Qt lays a painter's whole text out each time; wrapped at words or else
    // anywhere, a run without a break once more for each of its lines.
    QString tooLong((1 << 18) + 1, QLatin1Char('x')), run(40000, QLatin1Char('x'));
    // 20,000 marks on one letter: Qt's shaper stacks each on all before it.
    QString stacked = QLatin1Char('e') + QString(20000, QChar(0x301));
    CComPtr<IDispatch> stackedX = Make(u"QString", &stacked);
    QTextOption either, anywhere;
    either.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    CComPtr<IDispatch> tooLongX = Make(u"QString", &tooLong), runX = Make(u"QString", &run);
    CComPtr<IDispatch> eitherX = Make(u"QTextOption", &either), anywhereX = Make(u"QTextOption", &anywhere);
    const QTransform none, sheared(1, 1e6, 0, 1, 0, 0), leaning(1, 0, 0.5, 1, 0, 0), zoom = QTransform::fromScale(1e4, 1e4);
    // Small in area, so drawn from Qt's glyph cache, but an em 3,600 pixels
    // across a row (along x, or turned on its side); an em 96 pixels across;
    // large in area and drawn as paths.
    const QTransform squeezed = QTransform::fromScale(300, 0.04), turned(0, 0.04, 300, 0, 0, 0);
    const QTransform narrowed = QTransform::fromScale(8, 0.5), enlarged(40, 0, 0, 40, -40, -1000);
    // A picture replays its text through the transforms it recorded, its own
    // times the painter's world transform, even one the painter switched off.
    const auto recorded = [&](const QTransform& t) {
        QPicture picture;
        QPainter recorder(&picture);
        recorder.setFont(font);
        recorder.setTransform(t);
        recorder.drawText(QPointF(2, 30), word);
        recorder.end();
        return picture;
    };
    QPicture plain = recorded(none), shearedPicture = recorded(sheared);
    // A picture's shapes are stroked with the pen the painter has where the
    // picture sets none: a long line dashed walks millions of dashes.
    QPicture longLine;
    {
        QPainter recorder(&longLine);
        recorder.drawLine(QLineF(0, 30, 16e6, 30));
    }
    CComPtr<IDispatch> longLineX = Make(u"QPicture", &longLine);
    QPointF origin(0, 0);
    QPoint originInts(0, 0);
    CComPtr<IDispatch> plainX = Make(u"QPicture", &plain), shearedPictureX = Make(u"QPicture", &shearedPicture);
    CComPtr<IDispatch> originX = Make(u"QPointF", &origin), originIntsX = Make(u"QPoint", &originInts);
    // A document and a style draw their text in fonts of their own: the
    // document's twice the painter's size, an em that the painter's own text
    // keeps within the row under `widened` and the document's does not.
    QTextDocument document;
    QFont large;
    large.setPixelSize(24);
    document.setDefaultFont(large);
    document.setPlainText(word);
    const QTransform widened = QTransform::fromScale(10, 0.04);
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 120, 60);
    button.text = word;
    button.palette = QPalette(Qt::black, Qt::white);
    CComPtr<IDispatch> documentX = Make(u"QTextDocument", &document), styleX = Make(u"QCommonStyle", QApplication::style());
    CComPtr<IDispatch> buttonX = Make(u"QStyleOptionButton", &button);
    struct Row {
        const char* what;
        QTransform transform;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
        IDispatch* on = nullptr;  // the painter unless given
        bool worldOff = false;    // the painter's world transform switched off
        Qt::PenStyle pen = Qt::SolidLine;
    };
    for (const Row& r : std::vector<Row>{
             {"a sheared text", sheared, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, E_INVALIDARG},
             {"a sheared text in a rectangle", sheared, "QPainter_drawText_7", {Obj(boxX), Obj(wordX), Obj(optionX)}, E_INVALIDARG},
             {"a sheared text at a point of ints", sheared, "QPainter_drawText_13", {Int(2), Int(30), Obj(wordX)}, E_INVALIDARG},
             {"a text grown past the glyphs' size", zoom, "QPainter_drawText_4", {Obj(atX), Obj(wordX), Int(0), Int(0)}, E_INVALIDARG},
             {"a leaning text", leaning, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, S_OK},
             {"a text squeezed onto a row", squeezed, "QPainter_drawText_13", {Int(2), Int(30), Obj(wordX)}, E_INVALIDARG},
             {"a text turned and squeezed onto a row", turned, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, E_INVALIDARG},
             {"a text narrowed within the row", narrowed, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, S_OK},
             {"a text enlarged, drawn as paths", enlarged, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, S_OK},
             {"a text in a rectangle", none, "QPainter_drawText_7", {Obj(boxX), Obj(wordX), Obj(optionX)}, S_OK},
             {"a long line justified", none, "QPainter_drawText_4", {Obj(atX), Obj(lineX), Int(0), Int(50)}, E_INVALIDARG},
             {"a long line not justified", none, "QPainter_drawText_4", {Obj(atX), Obj(lineX), Int(0), Int(0)}, S_OK},
             {"a few words justified", none, "QPainter_drawText_4", {Obj(atX), Obj(wordsX), Int(0), Int(50)}, S_OK},
             // Wrapped in a wide rectangle, each justified line holds thousands of characters.
             {"a paragraph justified in a wide rectangle", none, "QPainter_drawText_10", {Obj(wideX), Int(wrapped), Obj(paragraphX), Obj(boundaryX)}, E_INVALIDARG},
             {"a paragraph justified in a wide rectangle of ints", none, "QPainter_drawText_8", {Obj(wideIntsX), Int(wrapped), Obj(paragraphX), Obj(boundsX)}, E_INVALIDARG},
             {"a paragraph justified at four ints", none, "QPainter_drawText_11", {Int(0), Int(0), Int(50000), Int(60), Int(wrapped), Obj(paragraphX), Obj(boundsX)}, E_INVALIDARG},
             {"a paragraph justified by its option", none, "QPainter_drawText_7", {Obj(wideX), Obj(paragraphX), Obj(justifiedX)}, E_INVALIDARG},
             {"a paragraph justified on one forced line", none, "QPainter_drawText_10", {Obj(boxX), Int(forced), Obj(paragraphX), Obj(boundaryX)}, E_INVALIDARG},
             {"a paragraph justified in a narrow rectangle", none, "QPainter_drawText_10", {Obj(boxX), Int(wrapped), Obj(paragraphX), Obj(boundaryX)}, S_OK},
             {"a paragraph justified by its option in a narrow rectangle", none, "QPainter_drawText_7", {Obj(boxX), Obj(paragraphX), Obj(justifiedX)}, S_OK},
             {"a paragraph not justified in a wide rectangle", none, "QPainter_drawText_10", {Obj(wideX), Int(Qt::TextWordWrap), Obj(paragraphX), Obj(boundaryX)}, S_OK},
             {"a text past the painter's budget", none, "QPainter_drawText_10", {Obj(boxX), Int(0), Obj(tooLongX), Obj(boundaryX)}, E_INVALIDARG},
             {"a text past the budget at a point", none, "QPainter_drawText_9", {Obj(atX), Obj(tooLongX)}, E_INVALIDARG},
             {"a text past the budget measured", none, "QPainter_boundingRect_5", {Obj(boxX), Int(0), Obj(tooLongX)}, E_INVALIDARG},
             {"marks stacked past the budget", none, "QPainter_drawText_9", {Obj(atX), Obj(stackedX)}, E_INVALIDARG},
             {"marks stacked past the budget measured", none, "QPainter_boundingRect_5", {Obj(boxX), Int(0), Obj(stackedX)}, E_INVALIDARG},
             {"a long run wrapped at words or anywhere", none, "QPainter_drawText_7", {Obj(boxX), Obj(runX), Obj(eitherX)}, E_INVALIDARG},
             {"a long run wrapped at words or anywhere measured", none, "QPainter_boundingRect_4", {Obj(boxX), Obj(runX), Obj(eitherX)}, E_INVALIDARG},
             {"a long run wrapped anywhere", none, "QPainter_drawText_7", {Obj(boxX), Obj(runX), Obj(anywhereX)}, S_OK},
             {"a picture's text", none, "QPainter_drawPicture_3", {Obj(originX), Obj(plainX)}, S_OK},
             {"a picture's text sheared by the painter", sheared, "QPainter_drawPicture_3", {Obj(originX), Obj(plainX)}, E_INVALIDARG},
             {"a picture's text grown by the painter", zoom, "QPainter_drawPicture", {Int(0), Int(0), Obj(plainX)}, E_INVALIDARG},
             {"a picture's text squeezed by the painter", squeezed, "QPainter_drawPicture_3", {Obj(originX), Obj(plainX)}, E_INVALIDARG},
             {"a picture's text sheared when recorded", none, "QPainter_drawPicture_2", {Obj(originIntsX), Obj(shearedPictureX)}, E_INVALIDARG},
             {"a picture played into a sheared painter", sheared, "QPicture_play", {Obj(p)}, E_INVALIDARG, plainX},
             {"a picture played", none, "QPicture_play", {Obj(p)}, S_OK, plainX},
             {"a picture's text under a switched-off shear", sheared, "QPainter_drawPicture_3", {Obj(originX), Obj(plainX)}, E_INVALIDARG, nullptr, true},
             {"a picture's long line", none, "QPainter_drawPicture_3", {Obj(originX), Obj(longLineX)}, S_OK},
             {"a picture's long line dashed by the painter", none, "QPainter_drawPicture_3", {Obj(originX), Obj(longLineX)}, E_INVALIDARG, nullptr, false, Qt::DashLine},
             {"a document's text", none, "QTextDocument_drawContents", {Obj(p), Obj(boxX)}, S_OK, documentX},
             {"a document's text sheared by the painter", sheared, "QTextDocument_drawContents", {Obj(p), Obj(boxX)}, E_INVALIDARG, documentX},
             {"the painter's own text widened", widened, "QPainter_drawText_9", {Obj(atX), Obj(wordX)}, S_OK},
             {"a document's larger text widened", widened, "QTextDocument_drawContents", {Obj(p), Obj(boxX)}, E_INVALIDARG, documentX},
             {"a style's button label", none, "QCommonStyle_drawControl", {I4(QStyle::CE_PushButtonLabel), Obj(buttonX), Obj(p), Obj(nullptr)}, S_OK, styleX},
             {"a style's button label sheared", sheared, "QCommonStyle_drawControl", {I4(QStyle::CE_PushButtonLabel), Obj(buttonX), Obj(p), Obj(nullptr)}, E_INVALIDARG, styleX},
         }) {
        SCOPED_TRACE(r.what);
        painter.resetTransform();
        painter.fillRect(image.rect(), Qt::white);
        painter.setTransform(r.transform);
        painter.setWorldMatrixEnabled(!r.worldOff);
        painter.setPen(r.pen);
        const QImage before = image;
        EXPECT_EQ(Call(r.on ? r.on : p.p, r.member, r.args).hr, r.expected);
        if (r.expected == S_OK) EXPECT_NE(image, before);
        else EXPECT_EQ(image, before);
    }
    // A justified line is drawn as Qt draws it.
    painter.setWorldMatrixEnabled(true);
    painter.resetTransform();
    painter.fillRect(image.rect(), Qt::white);
    ASSERT_EQ(Call(p, "QPainter_drawText_4", {Obj(atX), Obj(wordsX), Int(0), Int(50)}).hr, S_OK);
    QImage mine = image;
    painter.fillRect(image.rect(), Qt::white);
    painter.drawText(at, words, 0, 50);
    EXPECT_EQ(mine, image);

    QPainterPath path;
    const QString many(40000, QLatin1Char('x'));
    CComPtr<IDispatch> pathX = Make(u"QPainterPath", &path), fontX = Make(u"QFont", &font), manyX = Make(u"QString", const_cast<QString*>(&many));
    EXPECT_EQ(Call(pathX, "QPainterPath_addText", {R8(0), R8(20), Obj(fontX), Obj(manyX)}).hr, E_INVALIDARG);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(Call(pathX, "QPainterPath_addText_2", {Obj(atX), Obj(fontX), Obj(wordX)}).hr, S_OK);
    QPainterPath expected;
    expected.addText(at, font, word);
    EXPECT_EQ(path, expected);
}

// Qt indexes its composition functions and brush patterns by these values.
TEST(PainterMembers, OutOfRangeModesAndStylesAreRefused)
{
    QImage image = Blank(10, 10);
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setBrush(Qt::Dense3Pattern);
    struct Row {
        const char* member;
        LONG value;
        HRESULT expected;
    };
    for (const Row& r : std::vector<Row>{{"QPainter_setCompositionMode", -1, E_INVALIDARG},
                                         {"QPainter_setCompositionMode", QPainter::RasterOp_NotDestination + 1, E_INVALIDARG},
                                         {"QPainter_setCompositionMode", 100000, E_INVALIDARG},
                                         {"QPainter_setBrush", -1, E_INVALIDARG},
                                         {"QPainter_setBrush", Qt::ConicalGradientPattern + 1, E_INVALIDARG},
                                         {"QPainter_setBrush", 99, E_INVALIDARG}}) {
        EXPECT_EQ(Call(p, r.member, {I4(r.value)}).hr, r.expected) << r.member << " " << r.value;
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
        EXPECT_EQ(painter.brush().style(), Qt::Dense3Pattern);
    }
    EXPECT_EQ(Call(p, "QPainter_setCompositionMode", {I4(QPainter::RasterOp_NotDestination)}).hr, S_OK);
    EXPECT_EQ(painter.compositionMode(), QPainter::RasterOp_NotDestination);
    EXPECT_EQ(Call(p, "QPainter_setBrush", {I4(Qt::DiagCrossPattern)}).hr, S_OK);
    EXPECT_EQ(painter.brush().style(), Qt::DiagCrossPattern);
}

// A transform has no exposer class: the plug-in's own copy goes back in, nothing else.
TEST(PainterMembers, TransformsGoBackAsOwnCopies)
{
    QImage image = Blank(10, 10), other = Blank(10, 10);
    QPainter painter(&image), second(&other);
    painter.translate(3, 4);
    painter.rotate(10);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter), q = Make(u"QPainter", &second);
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result transform = Call(p, "QPainter_transform");
    SetNotificator(nullptr);
    ASSERT_EQ(transform.hr, S_OK);
    ASSERT_EQ(notificator.types, std::vector<std::u16string>{u"QTransform"});
    EXPECT_EQ(Call(q, "QPainter_setTransform", {Obj(transform.Dispatch()), I4(0)}).hr, S_OK);
    EXPECT_EQ(second.transform(), painter.transform());
    EXPECT_EQ(Call(q, "QPainter_setWorldTransform", {Obj(transform.Dispatch()), I4(1)}).hr, S_OK);
    EXPECT_EQ(second.transform(), painter.transform() * painter.transform());

    QTransform mine = QTransform::fromScale(2, 2);
    EXPECT_EQ(Call(q, "QPainter_setTransform", {Obj(Make(u"QString", &mine)), I4(0)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(q, "QPainter_setTransform", {Obj(nullptr), I4(0)}).hr, E_POINTER);
    EXPECT_EQ(second.transform(), painter.transform() * painter.transform());
}

// Members that read a widget do so on its thread; a null widget is refused.
TEST(PainterMembers, WidgetArguments)
{
    QWidget widget;
    widget.resize(30, 20);
    QFont font(QStringLiteral("DejaVu Sans"), 17);
    widget.setFont(font);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    widget.setPalette(palette);
    CComPtr<IDispatch> w = Make(u"QWidget", &widget);

    QImage image = Blank(10, 10);
    QPainter painter(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    ASSERT_EQ(Call(p, "QPainter_initFrom", {Obj(w)}).hr, S_OK);
    EXPECT_EQ(painter.font(), widget.font());
    EXPECT_EQ(Call(p, "QPainter_initFrom", {Obj(nullptr)}).hr, E_POINTER);

    // Qt 5 ignores fill(widget, offset): the widget's background is painted.
    for (int way = 0; way < 2; ++way) {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::black);
        CComPtr<IDispatch> x = Make(u"QPixmap", &pixmap);
        QPoint offset(2, 3);
        const HRESULT hr = way == 0 ? Call(x, "QPixmap_fill", {Obj(w), Int(2), Int(3)}).hr
                                    : Call(x, "QPixmap_fill_3", {Obj(w), Obj(Make(u"QPoint", &offset))}).hr;
        EXPECT_EQ(hr, S_OK) << way;
        EXPECT_EQ(pixmap.toImage().pixel(4, 4), qRgb(10, 200, 30)) << way;
        EXPECT_EQ(Call(x, "QPixmap_fill", {Obj(nullptr), Int(0), Int(0)}).hr, E_POINTER);
    }

    QPixmap any;
    CComPtr<IDispatch> x = Make(u"QPixmap", &any);
    Result grabbed = Call(x, "QPixmap_grabWidget", {Obj(w), Int(0), Int(0), Int(-1), Int(-1)});
    ASSERT_NE(Out<QPixmap>(grabbed), nullptr);
    EXPECT_EQ(Out<QPixmap>(grabbed)->size(), QSize(30, 20));
    QRect part(5, 5, 10, 6);
    Result partly = Call(x, "QPixmap_grabWidget_2", {Obj(w), Obj(Make(u"QRect", &part))});
    ASSERT_NE(Out<QPixmap>(partly), nullptr);
    EXPECT_EQ(Out<QPixmap>(partly)->size(), QSize(10, 6));
    Result none = Call(x, "QPixmap_grabWidget", {Obj(nullptr), Int(0), Int(0), Int(-1), Int(-1)});
    ASSERT_NE(Out<QPixmap>(none), nullptr);
    EXPECT_TRUE(Out<QPixmap>(none)->isNull());

    // A rectangle without pixels gives a null pixmap, and nothing is painted:
    // a style draws a group box's frame through the painter's engine, which a
    // painter on a null pixmap lacks.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QGroupBox group(QStringLiteral("group"), &widget);
    group.setStyle(fusion.get());
    group.setGeometry(0, 0, 30, 20);
    for (const QRect& flat : {QRect(5, 5, 10, 0), QRect(5, 5, 0, 6), QRect(1, 2, 0, 0)}) {
        QRect given = flat;
        Result empty = Call(x, "QPixmap_grabWidget_2", {Obj(w), Obj(Make(u"QRect", &given))});
        ASSERT_EQ(empty.hr, S_OK) << flat.width() << "x" << flat.height();
        EXPECT_TRUE(Out<QPixmap>(empty)->isNull()) << flat.width() << "x" << flat.height();
    }
}

TEST(PaintEngineMembers, EngineOfAnActivePainter)
{
    QImage image = Blank(40, 40);
    auto painter = std::make_unique<QPainter>(&image);
    CComPtr<IDispatch> p = Make(u"QPainter", painter.get());
    Result engine = Call(p, "QPainter_paintEngine");
    ASSERT_EQ(engine.hr, S_OK);
    ASSERT_EQ(InstanceOf(engine.Dispatch()), painter->paintEngine());
    IDispatch* e = engine.Dispatch();
    Result back = Call(e, "QPaintEngine_painter");
    ASSERT_EQ(back.hr, S_OK);
    EXPECT_EQ(InstanceOf(back.Dispatch()), painter.get());
    EXPECT_EQ(Flag(Call(e, "QPaintEngine_isActive")), 1);

    int pen = QPaintEngine::DirtyPen;
    CComPtr<IDispatch> penX = Make(u"QPaintEngine::DirtyFlags", &pen);
    ASSERT_TRUE(penX);
    EXPECT_EQ(Call(e, "QPaintEngine_setDirty", {Obj(penX)}).hr, S_OK);
    EXPECT_EQ(Flag(Call(e, "QPaintEngine_testDirty", {Obj(penX)})), 1);
    EXPECT_EQ(Call(e, "QPaintEngine_clearDirty", {Obj(penX)}).hr, S_OK);
    EXPECT_EQ(Flag(Call(e, "QPaintEngine_testDirty", {Obj(penX)})), 0);

    QRect box(5, 5, 20, 10);
    CComPtr<IDispatch> boxX = Make(u"QRect", &box);
    painter->setBrush(Qt::black);
    EXPECT_EQ(Call(e, "QPaintEngine_drawRects", {Obj(boxX), Int(1)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QPaintEngine_drawRects", {Obj(boxX), Int(2)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QPaintEngine_systemRect").hr, S_OK);
    // Marked inactive under its painter, the engine would keep the painter's
    // state past the painter's end, which skips an inactive engine.
    EXPECT_EQ(Call(e, "QPaintEngine_setActive", {I4(0)}).hr, E_INVALIDARG);
    EXPECT_EQ(Flag(Call(e, "QPaintEngine_isActive")), 1);

    // Without an active painter the engine has no state to draw with.
    painter.reset();
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(Flag(Call(e, "QPaintEngine_isActive")), 0);
    for (const char* member : {"QPaintEngine_setDirty", "QPaintEngine_testDirty", "QPaintEngine_clearDirty"})
        EXPECT_EQ(Call(e, member, {Obj(penX)}).hr, E_INVALIDARG) << member;
    EXPECT_EQ(Call(e, "QPaintEngine_drawEllipse_2", {Obj(boxX)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QPaintEngine_drawRects", {Obj(boxX), Int(1)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QPaintEngine_syncState").hr, E_INVALIDARG);
    // Marked active again, the engine still has no painter's state to draw with.
    ASSERT_EQ(Call(e, "QPaintEngine_setActive", {I4(1)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QPaintEngine_drawRects", {Obj(boxX), Int(1)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QPaintEngine_drawEllipse_2", {Obj(boxX)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QPaintEngine_setActive", {I4(0)}).hr, S_OK);
}

// Qt's inline fix_neg_rect; it reads no engine, so an exposer over null serves.
TEST(PaintEngineMembers, FixNegRect)
{
    CComPtr<IDispatch> e = Make(u"QPaintEngine", nullptr);
    ASSERT_TRUE(e);
    struct Row {
        int in[4];
        int out[4];
        HRESULT expected;
    };
    for (const Row& r : std::vector<Row>{{{10, 20, -5, 7}, {6, 20, 5, 7}, S_OK},
                                         {{0, 0, 3, -1}, {0, 0, 3, 1}, S_OK},
                                         {{4, 5, 6, 7}, {4, 5, 6, 7}, S_OK},
                                         {{0, 0, INT_MIN, 1}, {0, 0, INT_MIN, 1}, E_INVALIDARG},
                                         {{INT_MIN, 0, -2, 1}, {INT_MIN, 0, -2, 1}, E_INVALIDARG}}) {
        int v[4] = {r.in[0], r.in[1], r.in[2], r.in[3]};
        EXPECT_EQ(Call(e, "QPaintEngine_fix_neg_rect", {RefInt(&v[0]), RefInt(&v[1]), RefInt(&v[2]), RefInt(&v[3])}).hr, r.expected);
        EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(r.out, r.out + 4)) << r.in[0] << "," << r.in[2];
    }
    // The engine's active flag as Qt's inline members keep it.
    QImage image = Blank(4, 4);
    CComPtr<IDispatch> own = Make(u"QPaintEngine", image.paintEngine());
    EXPECT_EQ(Call(own, "QPaintEngine_setActive", {I4(2)}).hr, S_OK);
    EXPECT_EQ(Flag(Call(own, "QPaintEngine_isActive")), 1);
    EXPECT_EQ(Call(own, "QPaintEngine_setActive", {I4(0)}).hr, S_OK);
    EXPECT_EQ(Flag(Call(own, "QPaintEngine_isActive")), 0);
}

TEST(PaintEngineMembers, StateOfAnActivePainter)
{
    QImage image = Blank(10, 10);
    QPainter painter(&image);
    painter.setBrush(QBrush(Qt::green, Qt::Dense2Pattern));
    painter.setPen(QPen(Qt::red, 3));
    painter.setOpacity(0.25);
    painter.translate(2, 3);
    QPaintEngineState* state = EngineState::Of(painter.paintEngine());
    ASSERT_NE(state, nullptr);
    CComPtr<IDispatch> s = Make(u"QPaintEngineState", state);
    ASSERT_TRUE(s);
    Result owner = Call(s, "QPaintEngineState_painter");
    ASSERT_EQ(owner.hr, S_OK);
    EXPECT_EQ(InstanceOf(owner.Dispatch()), &painter);
    ASSERT_NE(Out<QBrush>(Call(s, "QPaintEngineState_brush")), nullptr);
    EXPECT_EQ(*Out<QBrush>(Call(s, "QPaintEngineState_brush")), painter.brush());
    EXPECT_EQ(*Out<QPen>(Call(s, "QPaintEngineState_pen")), painter.pen());
    EXPECT_DOUBLE_EQ(Num(Call(s, "QPaintEngineState_opacity")), 0.25);
    EXPECT_EQ(*Out<QMatrix>(Call(s, "QPaintEngineState_matrix")), painter.worldTransform().toAffine());
    EXPECT_EQ(Call(s, "QPaintEngineState_transform").hr, E_NOINTERFACE);
    EXPECT_EQ(FlagBits(Call(s, "QPaintEngineState_renderHints")), int(state->renderHints()));
    EXPECT_EQ(FlagBits(Call(s, "QPaintEngineState_state")), int(state->state()));
}
