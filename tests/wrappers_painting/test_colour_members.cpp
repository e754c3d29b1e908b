// QColor, QBrush, QPen and the gradients through the loaded plug-in.
#include <gtest/gtest.h>

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include <atomic>
#include <string>
#include <vector>

#include "painting_support.h"

using namespace painting_test;

// Writes the components through the exposer and reads them back by reference, packed and one by
// one. Make gets the address of c, so the plug-in works on the test's own colour and c can be
// checked directly.
TEST(ColourMembers, RgbComponentsRoundTrip)
{
    QColor c;
    CComPtr<IDispatch> d = Make(u"QColor", &c);
    ASSERT_EQ(Call(d, "QColor_setRgb", {Int(10), Int(20), Int(30), Int(40)}).hr, S_OK);
    // The outputs start at zero, unlike the expected values, so an argument that is not written
    // back fails the comparison.
    int r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(Call(d, "QColor_getRgb", {RefInt(&r), RefInt(&g), RefInt(&b), RefInt(&a)}).hr, S_OK);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({10, 20, 30, 40}));
    // Packed colours are laid out as AARRGGBB: 40, 10, 20, 30 become 28, 0A, 14, 1E. The rgb form
    // drops the alpha of 40 and reports FF in its place.
    EXPECT_EQ(Call(d, "QColor_rgba").value.uintVal, 0x280A141Eu);
    EXPECT_EQ(Call(d, "QColor_rgb_2").value.uintVal, 0xFF0A141Eu);
    EXPECT_EQ(Call(d, "QColor_spec").value.lVal, LONG(QColor::Rgb));
    for (auto [name, value] : std::vector<std::pair<const char*, int>>{
             {"QColor_red", 10}, {"QColor_green", 20}, {"QColor_blue", 30}, {"QColor_alpha", 40}})
        EXPECT_EQ(IntOf(Call(d, name)), value) << name;
    // The floating-point range 0.0 to 1.0 maps onto 0 to 255, so 1.0 has to show up as 255 in c
    // itself.
    ASSERT_EQ(Call(d, "QColor_setRedF", {R8(1.0)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(d, "QColor_redF")), 1.0);
    EXPECT_EQ(c.red(), 255);
}

// Each colour space: set through the plug-in, read back through it, compared with Qt's own conversions.
TEST(ColourMembers, ColourSpacesAndConversions)
{
    // An opaque colour with three different components, so swapped channels show. In HSV it is hue
    // 30, saturation 204 and value 200.
    const QColor source = QColor::fromRgb(200, 120, 40, 255);
    struct Space {
        const char* to;
        QColor::Spec space;
        QColor expected;
    };
    // Each row names a conversion without arguments and the spec that makes convertTo do the same,
    // so both routes are held to one expected colour.
    for (const Space& s : {Space{"QColor_toHsv", QColor::Hsv, source.toHsv()},
                           Space{"QColor_toCmyk", QColor::Cmyk, source.toCmyk()},
                           Space{"QColor_toRgb", QColor::Rgb, source.toRgb()}}) {
        // A fresh copy for each row, which lets the last check of the loop prove that the
        // conversions return new colours instead of changing c.
        QColor c = source;
        CComPtr<IDispatch> d = Make(u"QColor", &c);
        Result r = Call(d, s.to);
        ASSERT_EQ(r.hr, S_OK) << s.to;
        EXPECT_EQ(Value<QColor>(r).spec(), s.space) << s.to;
        // QColor equality compares the spec as well as the components, so a colour that looks the
        // same but is stored in another space fails here.
        EXPECT_EQ(Value<QColor>(r), s.expected) << s.to;
        Result converted = Call(d, "QColor_convertTo", {I4(s.space)});
        EXPECT_EQ(Value<QColor>(converted), s.expected) << s.to;
        EXPECT_EQ(c, source) << "the instance is left as it was";
    }
    QColor c = source;
    CComPtr<IDispatch> d = Make(u"QColor", &c);
    int h = 0, sat = 0, v = 0, a = 0;
    // c is still stored as RGB, so these getters convert on the way out. The integers are compared
    // with what Qt's own accessors give for the same source.
    ASSERT_EQ(Call(d, "QColor_getHsv", {RefInt(&h), RefInt(&sat), RefInt(&v), RefInt(&a)}).hr, S_OK);
    EXPECT_EQ(h, source.hue());
    EXPECT_EQ(sat, source.saturation());
    EXPECT_EQ(v, source.value());
    int cy = 0, m = 0, y = 0, k = 0, ca = 0;
    ASSERT_EQ(Call(d, "QColor_getCmyk", {RefInt(&cy), RefInt(&m), RefInt(&y), RefInt(&k), RefInt(&ca)}).hr, S_OK);
    EXPECT_EQ(std::vector<int>({cy, m, y, k, ca}),
              std::vector<int>({source.cyan(), source.magenta(), source.yellow(), source.black(), 255}));
    // The F getters fill doubles, hence RefR8 here: a VARIANT's type tag has to match the variable
    // it points to.
    double rf = 0, gf = 0, bf = 0, af = 0;
    ASSERT_EQ(Call(d, "QColor_getRgbF", {RefR8(&rf), RefR8(&gf), RefR8(&bf), RefR8(&af)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(rf, source.redF());
    EXPECT_DOUBLE_EQ(af, 1.0);

    // The statics make new colours and leave the exposer's colour alone.
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_fromRgb", {Int(1), Int(2), Int(3), Int(4)})), QColor(1, 2, 3, 4));
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_fromHsv", {Int(120), Int(255), Int(255), Int(255)})),
              QColor::fromHsv(120, 255, 255));
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_fromCmyk", {Int(0), Int(255), Int(255), Int(0), Int(255)})),
              QColor::fromCmyk(0, 255, 255, 0));
    // The top byte is the alpha: 0x80FF0000 is red 255 with alpha 128, not an opaque red.
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_fromRgba", {UInt(0x80FF0000u)})), QColor(255, 0, 0, 128));
    EXPECT_EQ(c, source);
    // darker is dark, lighter is light.
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_darker", {Int(300)})), Value<QColor>(Call(d, "QColor_dark", {Int(300)})));
    // A factor of 150 raises the HSV value from 200 to 300, past the limit of 255. Qt then takes
    // the excess of 45 off the saturation, so this covers more than plain scaling.
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_lighter", {Int(150)})), source.lighter(150));
}

// Starts from a default-constructed QColor, which is invalid, and takes the same object through
// valid names, an unknown name and the global colours.
TEST(ColourMembers, NamedAndInvalidColours)
{
    QColor c;
    CComPtr<IDispatch> d = Make(u"QColor", &c);
    EXPECT_EQ(Call(d, "QColor_isValid").value.lVal, 0);
    EXPECT_EQ(Call(d, "QColor_spec").value.lVal, LONG(QColor::Invalid));
    struct Named {
        const char* name;
        bool valid;
        QColor expected;
    };
    // The unknown name comes last, so validity has to fall from 1 back to 0 on a colour that was
    // valid a moment before.
    for (const Named& n : {Named{"red", true, QColor(255, 0, 0)}, Named{"#102030", true, QColor(0x10, 0x20, 0x30)},
                           Named{"no such colour", false, QColor()}}) {
        // Make receives the address of this string, so it has to stay alive until the call is
        // done.
        QString name = QString::fromLatin1(n.name);
        ASSERT_EQ(Call(d, "QColor_setNamedColor", {Obj(Make(u"QString", &name))}).hr, S_OK);
        EXPECT_EQ(Call(d, "QColor_isValid").value.lVal, n.valid ? 1 : 0) << n.name;
        // For an unknown name the validity flag above is the whole check, and the expected colour
        // in that row is not used.
        if (n.valid) EXPECT_EQ(c, n.expected) << n.name;
    }
    // The loop left c invalid. Assigning to it directly gives the exposer a known colour to name,
    // since both refer to the same object.
    c = QColor(0x10, 0x20, 0x30);
    EXPECT_EQ(Value<QString>(Call(d, "QColor_name")), QString("#102030"));
    Result names = Call(d, "QColor_colorNames");
    EXPECT_TRUE(Value<QStringList>(names).contains("red"));

    // Global colours: Qt picks them from a table, so one outside it is refused.
    EXPECT_EQ(Value<QColor>(Call(d, "QColor_operator_ASSIGMENT_2", {I4(Qt::blue)})), QColor(Qt::blue));
    EXPECT_EQ(c, QColor(Qt::blue));
    // Tries the values just outside both ends of the table, -1 and one past Qt::transparent, and
    // one far beyond it.
    for (LONG bad : {-1, int(Qt::transparent) + 1, 100000})
        EXPECT_EQ(Call(d, "QColor_operator_ASSIGMENT_2", {I4(bad)}).hr, E_INVALIDARG) << bad;
    // Still blue after the refusals, so the range check has to come before the assignment.
    EXPECT_EQ(c, QColor(Qt::blue));
}

TEST(ColourMembers, AssignmentAndComparisonsAgree)
{
    QColor a(1, 2, 3), b(4, 5, 6);
    CComPtr<IDispatch> da = Make(u"QColor", &a), db = Make(u"QColor", &b);
    // Calls both operators on the same pair and requires their results to add up to 1, so they
    // cannot both claim or both deny equality. Returns the result of the equality operator for the
    // caller to judge.
    auto agree = [&](const char* eq, const char* ne, IDispatch* x, IDispatch* y) {
        LONG e = Call(x, eq, {Obj(y)}).value.lVal, n = Call(x, ne, {Obj(y)}).value.lVal;
        EXPECT_EQ(e + n, 1) << eq;
        return e;
    };
    EXPECT_EQ(agree("QColor_operator_EQUAL", "QColor_operator_NOTEQUAL", da, db), 0);
    // Copies b into a, which is why the same comparison gives 0 before this line and 1 after it.
    // The result is kept to find out which object it stands for.
    Result copy = Call(da, "QColor_operator_ASSIGMENT", {Obj(db)});
    EXPECT_EQ(agree("QColor_operator_EQUAL", "QColor_operator_NOTEQUAL", da, db), 1);
    // Changes the returned colour and then looks at both: a must keep 4, 5, 6 while the result has
    // red 99.
    ASSERT_EQ(Call(copy.Dispatch(), "QColor_setRed", {Int(99)}).hr, S_OK);
    EXPECT_EQ(a, QColor(4, 5, 6)) << "the returned exposer is a copy";
    EXPECT_EQ(Value<QColor>(copy).red(), 99);
}

TEST(BrushMembers, StylesColoursAndCopies)
{
    QBrush brush;
    CComPtr<IDispatch> d = Make(u"QBrush", &brush);
    // NoBrush is last on purpose: the check after the refused styles relies on the brush still
    // having it.
    for (Qt::BrushStyle style : {Qt::SolidPattern, Qt::Dense3Pattern, Qt::DiagCrossPattern, Qt::NoBrush}) {
        ASSERT_EQ(Call(d, "QBrush_setStyle", {I4(style)}).hr, S_OK);
        EXPECT_EQ(Call(d, "QBrush_style").value.lVal, LONG(style));
    }
    // Painting takes a pattern's bits from a table indexed by the style.
    for (LONG bad : {-1, int(Qt::ConicalGradientPattern) + 1, 23, 1000})
        EXPECT_EQ(Call(d, "QBrush_setStyle", {I4(bad)}).hr, E_INVALIDARG) << bad;
    // None of the refused values may have reached the brush. Of these, 18 and 23 are the two ends
    // of the gap between ConicalGradientPattern (17) and TexturePattern (24), so a plain check
    // against the highest style would let them through.
    EXPECT_EQ(brush.style(), Qt::NoBrush);

    // Assigning to the brush keeps its address, so the exposer made earlier now reads the red one.
    brush = QBrush(Qt::red);
    Result colour = Call(d, "QBrush_color");
    ASSERT_EQ(Call(colour.Dispatch(), "QColor_setRed", {Int(7)}).hr, S_OK);
    EXPECT_EQ(Value<QColor>(Call(d, "QBrush_color")), QColor(Qt::red)) << "the colour is a copy";
    EXPECT_EQ(Call(d, "QBrush_isOpaque").value.lVal, 1);
    QColor green(Qt::green);
    // The _2 form takes a colour object, while the plain form below takes a global colour number
    // and refuses one outside the table, such as -5.
    ASSERT_EQ(Call(d, "QBrush_setColor_2", {Obj(Make(u"QColor", &green))}).hr, S_OK);
    EXPECT_EQ(brush.color(), green);
    ASSERT_EQ(Call(d, "QBrush_setColor", {I4(Qt::yellow)}).hr, S_OK);
    EXPECT_EQ(brush.color(), QColor(Qt::yellow));
    EXPECT_EQ(Call(d, "QBrush_setColor", {I4(-5)}).hr, E_INVALIDARG);

    QBrush other(Qt::blue);
    CComPtr<IDispatch> o = Make(u"QBrush", &other);
    // Compares the brush with itself and then with a blue one. In both cases exactly one of the
    // two operators has to hold.
    for (IDispatch* x : {d.p, o.p}) {
        LONG eq = Call(d, "QBrush_operator_EQUAL", {Obj(x)}).value.lVal;
        LONG ne = Call(d, "QBrush_operator_NOTEQUAL", {Obj(x)}).value.lVal;
        EXPECT_EQ(eq + ne, 1);
    }
    // Without a gradient the brush hands over a null gradient.
    Result none = Call(d, "QBrush_gradient");
    // Accepts either no object at all or an exposer whose instance is null, as both tell the
    // client that there is no gradient.
    EXPECT_EQ(none.Dispatch() ? InstanceOf(none.Dispatch()) : nullptr, nullptr);
    // A result type the factory does not know needs a notificator.
    EXPECT_EQ(Call(d, "QBrush_transform").hr, E_NOINTERFACE);
}

// Covers the three gradient kinds and the QGradient members they share, then the gradient held by
// a brush.
TEST(BrushMembers, GradientsWithStops)
{
    QLinearGradient linear(0, 0, 10, 10);
    CComPtr<IDispatch> l = Make(u"QLinearGradient", &linear);
    ASSERT_EQ(Call(l, "QLinearGradient_setStart", {R8(1.5), R8(2.5)}).hr, S_OK);
    EXPECT_EQ(Value<QPointF>(Call(l, "QLinearGradient_start")), QPointF(1.5, 2.5));
    ASSERT_EQ(Call(l, "QLinearGradient_setFinalStop", {R8(8), R8(9)}).hr, S_OK);
    EXPECT_EQ(linear.finalStop(), QPointF(8, 9));

    // A second exposer on the same gradient, this time as its base class. The cast makes the
    // address that of the QGradient part, matching the class name given to Make, and changes made
    // through g show up in linear.
    CComPtr<IDispatch> g = Make(u"QGradient", static_cast<QGradient*>(&linear));
    struct Stop {
        double at;
        QColor colour;
    };
    for (const Stop& s : {Stop{0.0, Qt::red}, Stop{0.5, Qt::green}, Stop{1.0, Qt::blue}}) {
        QColor colour = s.colour;
        ASSERT_EQ(Call(g, "QGradient_setColorAt", {R8(s.at), Obj(Make(u"QColor", &colour))}).hr, S_OK);
    }
    // The size is asserted first because the next line indexes the list. Stops are kept in order
    // of position, so index 1 is the one at 0.5.
    ASSERT_EQ(linear.stops().size(), 3);
    EXPECT_EQ(linear.stops()[1], QGradientStop(0.5, QColor(Qt::green)));
    // No notificator is set in this test, so the list of stops has no way out to the client.
    EXPECT_EQ(Call(g, "QGradient_stops").hr, E_NOINTERFACE);
    EXPECT_EQ(Call(g, "QGradient_type").value.lVal, LONG(QGradient::LinearGradient));
    ASSERT_EQ(Call(g, "QGradient_setSpread", {I4(QGradient::ReflectSpread)}).hr, S_OK);
    EXPECT_EQ(Call(g, "QGradient_spread").value.lVal, LONG(QGradient::ReflectSpread));
    ASSERT_EQ(Call(g, "QGradient_setCoordinateMode", {I4(QGradient::ObjectBoundingMode)}).hr, S_OK);
    EXPECT_EQ(Call(g, "QGradient_coordinateMode").value.lVal, LONG(QGradient::ObjectBoundingMode));

    // The copy is taken after all the changes above, so it shares the stops, spread and coordinate
    // mode as well as the points. The other gradient differs in all of these.
    QLinearGradient same = linear, different(0, 0, 1, 1);
    for (QGradient* other : {static_cast<QGradient*>(&same), static_cast<QGradient*>(&different)}) {
        CComPtr<IDispatch> o = Make(u"QGradient", other);
        LONG eq = Call(g, "QGradient_operator_EQUAL", {Obj(o)}).value.lVal;
        EXPECT_EQ(Call(g, "QGradient_operator_EQUAL_2", {Obj(o)}).value.lVal, eq);
        EXPECT_EQ(Call(g, "QGradient_operator_NOTEQUAL", {Obj(o)}).value.lVal, 1 - eq);
        // Ties the plug-in's answer to Qt's own comparison. Without it, two operators that agree
        // on a wrong result would pass.
        EXPECT_EQ(eq, *other == linear ? 1 : 0);
    }

    // A brush made of the gradient hands over the gradient it holds, not a copy.
    QBrush brush(linear);
    CComPtr<IDispatch> b = Make(u"QBrush", &brush);
    Result held = Call(b, "QBrush_gradient");
    ASSERT_EQ(held.hr, S_OK);
    // Compares addresses, not values, since an equal copy would also pass a value check. The
    // gradient belongs to the brush, so the result is usable just as long as the brush keeps it.
    EXPECT_EQ(InstanceOf(held.Dispatch()), static_cast<const void*>(brush.gradient()));
    EXPECT_EQ(Call(b, "QBrush_style").value.lVal, LONG(Qt::LinearGradientPattern));

    QRadialGradient radial(0, 0, 5);
    CComPtr<IDispatch> r = Make(u"QRadialGradient", &radial);
    ASSERT_EQ(Call(r, "QRadialGradient_setCenter", {R8(3), R8(4)}).hr, S_OK);
    // The constructor puts the focal point on the centre. Moving it half a unit away, well inside
    // the radius, shows that the two points are read and written separately.
    ASSERT_EQ(Call(r, "QRadialGradient_setFocalPoint", {R8(3.5), R8(4)}).hr, S_OK);
    ASSERT_EQ(Call(r, "QRadialGradient_setRadius", {R8(7.25)}).hr, S_OK);
    EXPECT_EQ(Value<QPointF>(Call(r, "QRadialGradient_center")), QPointF(3, 4));
    EXPECT_EQ(Value<QPointF>(Call(r, "QRadialGradient_focalPoint")), QPointF(3.5, 4));
    EXPECT_DOUBLE_EQ(DoubleOf(Call(r, "QRadialGradient_radius")), 7.25);

    QConicalGradient conical(0, 0, 0);
    CComPtr<IDispatch> c = Make(u"QConicalGradient", &conical);
    // The _2 form takes the centre as one point object instead of two doubles.
    QPointF centre(6, 7);
    ASSERT_EQ(Call(c, "QConicalGradient_setCenter_2", {Obj(Make(u"QPointF", &centre))}).hr, S_OK);
    ASSERT_EQ(Call(c, "QConicalGradient_setAngle", {R8(45)}).hr, S_OK);
    EXPECT_EQ(Value<QPointF>(Call(c, "QConicalGradient_center")), centre);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(c, "QConicalGradient_angle")), 45);
}

// Sets each property through the exposer and reads it back, then checks equality on a copy of the
// finished pen.
TEST(PenMembers, WidthStyleCapAndJoinRoundTrip)
{
    QPen pen;
    CComPtr<IDispatch> d = Make(u"QPen", &pen);
    struct Setting {
        const char* set;
        const char* get;
        LONG value;
    };
    // Each row pairs a setter with its getter. The cosmetic flag fits the same table because it
    // travels as the number 1.
    for (const Setting& s : {Setting{"QPen_setStyle", "QPen_style", Qt::DashDotLine},
                             Setting{"QPen_setCapStyle", "QPen_capStyle", Qt::RoundCap},
                             Setting{"QPen_setJoinStyle", "QPen_joinStyle", Qt::BevelJoin},
                             Setting{"QPen_setCosmetic", "QPen_isCosmetic", 1}}) {
        ASSERT_EQ(Call(d, s.set, {I4(s.value)}).hr, S_OK) << s.set;
        EXPECT_EQ(Call(d, s.get).value.lVal, s.value) << s.get;
    }
    // Reads the pen directly as well, since a setter and getter that both reached the wrong
    // property would still agree with each other. This must come before the dash offset is set,
    // because Qt then turns the style into CustomDashLine.
    EXPECT_EQ(pen.style(), Qt::DashDotLine);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    ASSERT_EQ(Call(d, "QPen_setWidth", {Int(3)}).hr, S_OK);
    EXPECT_EQ(IntOf(Call(d, "QPen_width")), 3);
    // Both width setters write the same property, so 2.5 replaces the 3 set just before. The
    // fraction shows that the value is not cut to an integer on the way.
    ASSERT_EQ(Call(d, "QPen_setWidthF", {R8(2.5)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(d, "QPen_widthF")), 2.5);
    ASSERT_EQ(Call(d, "QPen_setMiterLimit", {R8(4)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(d, "QPen_miterLimit")), 4);
    ASSERT_EQ(Call(d, "QPen_setDashOffset", {R8(1.25)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(d, "QPen_dashOffset")), 1.25);
    QColor colour(9, 8, 7);
    ASSERT_EQ(Call(d, "QPen_setColor", {Obj(Make(u"QColor", &colour))}).hr, S_OK);
    EXPECT_EQ(Value<QColor>(Call(d, "QPen_color")), colour);
    // A pen takes its colour from its brush, so the new colour has to be visible there too.
    EXPECT_EQ(Value<QBrush>(Call(d, "QPen_brush")).color(), colour);

    QPen other = pen;
    CComPtr<IDispatch> o = Make(u"QPen", &other);
    EXPECT_EQ(Call(d, "QPen_operator_EQUAL", {Obj(o)}).value.lVal, 1);
    EXPECT_EQ(Call(d, "QPen_operator_NOTEQUAL", {Obj(o)}).value.lVal, 0);
    // Changing the copy detaches it from pen, which keeps its width of 2.5. The exposer o refers
    // to other itself, so the next comparison sees the change without a new Make.
    other.setWidth(9);
    EXPECT_EQ(Call(d, "QPen_operator_EQUAL", {Obj(o)}).value.lVal, 0);
    EXPECT_EQ(Call(d, "QPen_operator_NOTEQUAL", {Obj(o)}).value.lVal, 1);
    // Result types the factory does not know need a notificator.
    EXPECT_EQ(Call(d, "QPen_dashPattern").hr, E_NOINTERFACE);
    EXPECT_EQ(Call(d, "QPen_data_ptr").hr, E_NOINTERFACE);
}

// No exposer class holds a dash pattern, a list of stops or a transform: the
// setters take back only the copies the plug-in handed out itself.
TEST(PenMembers, ValuesWithoutExposerClassGoBackAsOwnCopies)
{
    // Each class gets a source with a distinctive value and a target left at its defaults, so the
    // later comparisons cannot pass unless the value was really carried over.
    QPen pen, other;
    pen.setDashPattern({1, 2, 3, 4});
    QLinearGradient gradient, otherGradient;
    gradient.setColorAt(0.25, Qt::red);
    QBrush brush, otherBrush;
    brush.setTransform(QTransform::fromTranslate(3, 4));
    CComPtr<IDispatch> p = Make(u"QPen", &pen), o = Make(u"QPen", &other);
    CComPtr<IDispatch> g = Make(u"QGradient", static_cast<QGradient*>(&gradient));
    CComPtr<IDispatch> og = Make(u"QGradient", static_cast<QGradient*>(&otherGradient));
    CComPtr<IDispatch> b = Make(u"QBrush", &brush), ob = Make(u"QBrush", &otherBrush);

    CarryingNotificator notificator;
    // The notificator is a local object, so it is set just for the three getters that need it and
    // cleared before the test can end. The results are still used afterwards as arguments.
    SetNotificator(&notificator);
    Result dashes = Call(p, "QPen_dashPattern");
    Result stops = Call(g, "QGradient_stops");
    Result transform = Call(b, "QBrush_transform");
    SetNotificator(nullptr);
    // The names are expected in the order of the calls, and as exact text, including the space
    // between the closing brackets.
    ASSERT_EQ(notificator.types, (std::vector<std::u16string>{u"QVector<double>", u"QVector<QPair<double,QColor> >", u"QTransform"}));

    // The copy goes into a different object of the same class, so a setter that did nothing would
    // leave the solid line's empty pattern and fail.
    EXPECT_EQ(Call(o, "QPen_setDashPattern", {Obj(dashes.Dispatch())}).hr, S_OK);
    EXPECT_EQ(other.dashPattern(), pen.dashPattern());
    EXPECT_EQ(Call(og, "QGradient_setStops", {Obj(stops.Dispatch())}).hr, S_OK);
    EXPECT_EQ(otherGradient.stops(), gradient.stops());
    EXPECT_EQ(Call(ob, "QBrush_setTransform", {Obj(transform.Dispatch())}).hr, S_OK);
    EXPECT_EQ(otherBrush.transform(), brush.transform());

    // Anything else is refused before Qt runs: another type, another copy's type, nothing.
    QString text("1 2");
    CComPtr<IDispatch> t = Make(u"QString", &text);
    EXPECT_EQ(Call(o, "QPen_setDashPattern", {Obj(t)}).hr, E_INVALIDARG);
    // Stops and dashes are both copies from the plug-in, so refusing them here shows that the
    // setter checks the type held and not just where the object came from.
    EXPECT_EQ(Call(o, "QPen_setDashPattern", {Obj(stops.Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(og, "QGradient_setStops", {Obj(dashes.Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(ob, "QBrush_setTransform", {Obj(t)}).hr, E_INVALIDARG);
    // A missing object is reported as E_POINTER, apart from the E_INVALIDARG given for an object
    // of the wrong type.
    EXPECT_EQ(Call(ob, "QBrush_setTransform", {Obj(nullptr)}).hr, E_POINTER);
    // The pattern 1, 2, 3, 4 set earlier has to survive the two refused calls.
    EXPECT_EQ(other.dashPattern(), pen.dashPattern());
}
