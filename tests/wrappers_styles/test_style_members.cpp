// Style members: the common style's own answers, the style painter, the
// style factory, the statics and the calls refused before Qt runs.
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStylePainter>

#include <climits>

#include "style_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace styles_test;

namespace {

// A failed call and a result that holds no string list both come out as an empty list, so the
// comparison that uses it fails instead of reading through a null pointer.
QStringList StringsOf(const Result& r) { return r.hr == S_OK && As<QStringList>(r.Dispatch()) ? *As<QStringList>(r.Dispatch()) : QStringList(); }

TEST(StyleFactoryMembers, KeysAndCreation)
{
    // Holds the argument exposers until the test returns, so a VARIANT made by keep can be used in
    // any later call here.
    Keep keep;
    CComPtr<IDispatch> factory = Make(u"QStyleFactory", nullptr);
    // QStringList equality also compares order, so the member has to hand on Qt's list unsorted
    // and complete.
    EXPECT_EQ(StringsOf(Call(factory, "QStyleFactory_keys")), QStyleFactory::keys());
    EXPECT_TRUE(QStyleFactory::keys().contains("Fusion"));

    // An unknown key: Qt's null, wrapped.
    QString unknown = "NoSuchStyle";
    // Three outcomes are told apart here: the call succeeds, an exposer does come back, and the
    // instance inside it is null. A null key argument, tried last, is refused with E_POINTER
    // instead.
    Result none = Call(factory, "QStyleFactory_create", {keep(u"QString", &unknown)});
    EXPECT_EQ(none.hr, S_OK);
    ASSERT_NE(none.Dispatch(), nullptr);
    EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);
    EXPECT_EQ(Call(factory, "QStyleFactory_create", {Obj(nullptr)}).hr, E_POINTER);

    // Each call makes a new style, on the GUI thread also when a host thread asks.
    MadeStyle a("Fusion"), b("fusion");
    // The two keys differ only in case, which Qt's factory ignores, so both must give a style. The
    // object pointer is also null when the made style does not derive from QCommonStyle, and
    // everything below needs it.
    ASSERT_NE(a.object, nullptr);
    ASSERT_NE(b.object, nullptr);
    EXPECT_NE(a.object, b.object);
    // The factory hands the style out as "QStyle", and that exposer does not know the names of the
    // derived level. This is why MadeStyle makes a second exposer named "QCommonStyle" over the
    // same object.
    EXPECT_EQ(NameLookup(a.style, "QCommonStyle_pixelMetric"), DISP_E_UNKNOWNNAME);
    QCommonStyle* fromHost = nullptr;
    // The style is taken out of the fixture before the lambda ends: with c.object set to null the
    // fixture's destructor deletes nothing, and the style is still alive for the thread check
    // below.
    FromHost([&] {
        MadeStyle c("Windows");
        fromHost = c.object;
        c.object = nullptr;
    });
    ASSERT_NE(fromHost, nullptr);
    // A QObject belongs to the thread it was created in, so this equality shows that the creation
    // itself ran on the GUI thread and not on the calling one.
    EXPECT_EQ(fromHost->thread(), qApp->thread());
    // No fixture owns this style any more, so the test deletes it, back on its own thread.
    delete fromHost;
}

TEST(CommonStyleMembers, PixelMetricsAreTheCommonStyles)
{
    // The button and the option are declared before the Keep, so the exposers over them are
    // released first when the test ends.
    QPushButton button("metrics");
    QStyleOptionButton option;
    option.initFrom(&button);
    Keep keep;
    VARIANT opt = keep(u"QStyleOptionButton", &option), widget = keep(u"QPushButton", &button);
    // Two concrete styles are tried, since what is expected is the answer of the common base class
    // whichever style object stands behind the exposer.
    for (const char* key : {"Fusion", "Windows"}) {
        SCOPED_TRACE(key);
        MadeStyle s(key);
        ASSERT_NE(s.object, nullptr);
        // The last three values are no ordinary metrics: one below the enum, the start of the
        // range for custom metrics, and the largest int. They must reach Qt as they are and give
        // what Qt gives, not an error.
        const int metrics[] = {QStyle::PM_ButtonMargin, QStyle::PM_DefaultFrameWidth, QStyle::PM_ScrollBarExtent,
                               QStyle::PM_SliderThickness, QStyle::PM_IndicatorWidth, QStyle::PM_SmallIconSize,
                               QStyle::PM_ToolBarIconSize, QStyle::PM_TitleBarHeight, QStyle::PM_MenuPanelWidth,
                               QStyle::PM_TabBarTabHSpace, QStyle::PM_SplitterWidth, QStyle::PM_TitleBarButtonSize,
                               -1, int(QStyle::PM_CustomBase), INT_MAX};
        int differs = 0;
        for (int m : metrics) {
            SCOPED_TRACE(m);
            // Qt takes a metric query without option and widget, so null for both is a valid call
            // here and not E_POINTER.
            Result bare = Call(s.common, "QCommonStyle_pixelMetric", {I4(m), Obj(nullptr), Obj(nullptr)});
            EXPECT_EQ(bare.hr, S_OK);
            // The qualified name switches virtual dispatch off. Without it a Fusion object would
            // answer with its own override and the expected number would be the wrong one.
            EXPECT_EQ(Num(bare), s.object->QCommonStyle::pixelMetric(QStyle::PixelMetric(m)));
            Result withOption = Call(s.common, "QCommonStyle_pixelMetric", {I4(m), opt, widget});
            EXPECT_EQ(Num(withOption), s.object->QCommonStyle::pixelMetric(QStyle::PixelMetric(m), &option, &button));
            // Adds one for each metric where the virtual call and the common style's own answer
            // disagree. For Fusion the sum must be above zero, otherwise the equalities above
            // would also hold for a member that dispatched virtually and would prove nothing.
            differs += s.object->pixelMetric(QStyle::PixelMetric(m)) != s.object->QCommonStyle::pixelMetric(QStyle::PixelMetric(m));
        }
        // The style's own class answers some of them otherwise: those are not its answers.
        if (QByteArray(key) == "Fusion") EXPECT_GT(differs, 0);
        // The value -5 names no style hint and is compared with Qt's own answer like the others.
        // The null in the last place is the optional hint return.
        for (int hint : {int(QStyle::SH_EtchDisabledText), int(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition), -5}) {
            EXPECT_EQ(Num(Call(s.common, "QCommonStyle_styleHint", {I4(hint), opt, widget, Obj(nullptr)})),
                      s.object->QCommonStyle::styleHint(QStyle::StyleHint(hint), &option, &button));
        }
        // The hint return is given to Qt as it is.
        QStyleHintReturnMask mask;
        // Only the success of the call is checked, not what the mask holds afterwards.
        EXPECT_EQ(Call(s.common, "QCommonStyle_styleHint", {I4(QStyle::SH_RubberBand_Mask), opt, widget, keep(u"QStyleHintReturnMask", &mask)}).hr, S_OK);
        for (int sp : {int(QStyle::SP_TitleBarCloseButton), int(QStyle::SP_DialogOkButton), -1, 5000}) {
            // For -1 and 5000, which name no standard pixmap, an exposer over a QPixmap object is
            // still expected, even if that pixmap is empty.
            QPixmap* pm = Out<QPixmap>(Call(s.common, "QCommonStyle_standardPixmap", {I4(sp), Obj(nullptr), Obj(nullptr)}));
            ASSERT_NE(pm, nullptr);
            // QPixmap has no equality operator, so the size stands in for the comparison.
            EXPECT_EQ(pm->size(), s.object->QCommonStyle::standardPixmap(QStyle::StandardPixmap(sp)).size());
        }
    }
}

TEST(CommonStyleMembers, StandardPaletteAndPolish)
{
    MadeStyle s("Fusion");
    ASSERT_NE(s.object, nullptr);
    QPalette* palette = Out<QPalette>(Call(s.common, "QStyle_standardPalette"));
    ASSERT_NE(palette, nullptr);
    // Qualified with QStyle so that the expected palette is the base class's; a plain virtual call
    // would give the one of the concrete style.
    const QPalette expected = s.object->QStyle::standardPalette();
    for (int role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::Highlight, QPalette::Base})
        for (int group : {QPalette::Active, QPalette::Disabled})
            EXPECT_EQ(palette->color(QPalette::ColorGroup(group), QPalette::ColorRole(role)),
                      expected.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    // The abstract style's own polish leaves the palette as it was.
    Keep keep;
    // A palette built from one button colour has that colour in its Button role, so the role must
    // still read red after the call.
    QPalette polished(Qt::red);
    EXPECT_EQ(Call(s.common, "QStyle_polish_3", {keep(u"QPalette", &polished)}).hr, S_OK);
    EXPECT_EQ(polished.color(QPalette::Button), QColor(Qt::red));
    QPushButton button;
    // The number at the end of a member name picks the overload: the plain name takes the widget
    // here, while the one ending in _3 took the palette above.
    EXPECT_EQ(Call(s.common, "QStyle_polish", {keep(u"QPushButton", &button)}).hr, S_OK);
    // Null is accepted here, unlike in the drawing members, because the base class's unpolish does
    // nothing with its argument.
    EXPECT_EQ(Call(s.common, "QStyle_unpolish", {Obj(nullptr)}).hr, S_OK);
}

TEST(CommonStyleMembers, RectanglesAndSizesFromOptions)
{
    MadeStyle s("Fusion");
    ASSERT_NE(s.object, nullptr);
    QPushButton button("A button");
    // A size set by hand gives the option a known rectangle of 120 by 40 without showing the
    // widget.
    button.resize(120, 40);
    QStyleOptionButton option;
    Keep keep;
    // The order matters: the option has to be the first object kept, because the initFrom call
    // below finds its exposer as the front of keep.held.
    VARIANT opt = keep(u"QStyleOptionButton", &option), widget = keep(u"QPushButton", &button);
    // The option is set up through the plug-in from the widget.
    ASSERT_EQ(Call(keep.held.front(), "QStyleOption_initFrom", {widget}).hr, S_OK);
    EXPECT_EQ(option.rect, button.rect());
    // QStyleOption::initFrom fills only the fields of the base class, so the button's text has to
    // be copied separately.
    option.text = button.text();
    for (int se : {QStyle::SE_PushButtonContents, QStyle::SE_PushButtonFocusRect, QStyle::SE_CheckBoxIndicator,
                   QStyle::SE_FrameContents, QStyle::SE_ProgressBarGroove}) {
        SCOPED_TRACE(se);
        QRect* r = Out<QRect>(Call(s.common, "QCommonStyle_subElementRect", {I4(se), opt, widget}));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*r, s.object->QCommonStyle::subElementRect(QStyle::SubElement(se), &option, &button));
    }
    // The content size goes in as an exposer of its own and is also passed to Qt directly, so both
    // sides measure the same 50 by 20. The type -3 in the loop is outside the enum and must still
    // give a QSize.
    QSize contents(50, 20);
    VARIANT size = keep(u"QSize", &contents);
    for (int ct : {int(QStyle::CT_PushButton), int(QStyle::CT_CheckBox), int(QStyle::CT_LineEdit), -3}) {
        SCOPED_TRACE(ct);
        QSize* r = Out<QSize>(Call(s.common, "QCommonStyle_sizeFromContents", {I4(ct), opt, size, widget}));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*r, s.object->QCommonStyle::sizeFromContents(QStyle::ContentsType(ct), &option, contents, &button));
    }
    QStyleOptionSlider slider;
    // No widget stands behind the slider, so its geometry is written by hand: 200 pixels long,
    // values from the default minimum 0 to 100, the handle at half way.
    slider.rect = QRect(0, 0, 200, 20);
    slider.maximum = 100;
    slider.sliderPosition = 50;
    VARIANT sliderOpt = keep(u"QStyleOptionSlider", &slider);
    QRect* handle = Out<QRect>(Call(s.common, "QCommonStyle_subControlRect", {I4(QStyle::CC_Slider), sliderOpt, I4(QStyle::SC_SliderHandle), Obj(nullptr)}));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(*handle, s.object->QCommonStyle::subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle));
    // The centre of the handle just computed is fed back into the hit test, which ties the two
    // members together: a wrong rectangle or a wrong point would change the sub-control found.
    QPoint inHandle = handle->center();
    EXPECT_EQ(Num(Call(s.common, "QCommonStyle_hitTestComplexControl", {I4(QStyle::CC_Slider), sliderOpt, keep(u"QPoint", &inHandle), Obj(nullptr)})),
              s.object->QCommonStyle::hitTestComplexControl(QStyle::CC_Slider, &slider, inHandle));
    // The statics need no style.
    CComPtr<IDispatch> none = Make(u"QStyle", nullptr);
    // Value 50 of 0 to 100 is half the range, and half of a span of 200 is position 100.
    EXPECT_EQ(Num(Call(none, "QStyle_sliderPositionFromValue", {Int(0), Int(100), Int(50), Int(200), I4(0)})), 100);
    // Position 50 in a span of 200 is a quarter, or value 25; the last argument turns the slider
    // upside down, so the result is 100 - 25 = 75.
    EXPECT_EQ(Num(Call(none, "QStyle_sliderValueFromPosition", {Int(0), Int(100), Int(50), Int(200), I4(1)})), 75);
    // From INT_MIN to INT_MAX the range itself does not fit an int. With a span of 0 Qt answers 0
    // before it scales anything.
    EXPECT_EQ(Num(Call(none, "QStyle_sliderPositionFromValue", {Int(INT_MIN), Int(INT_MAX), Int(0), Int(0), I4(0)})), 0);
    QRect bounds(0, 0, 100, 10), logical(0, 0, 10, 10);
    QRect* visual = Out<QRect>(Call(none, "QStyle_visualRect", {I4(Qt::RightToLeft), keep(u"QRect", &bounds), keep(u"QRect", &logical)}));
    ASSERT_NE(visual, nullptr);
    // Right to left mirrors the rectangle inside its bounds: it touched the left edge with width
    // 10, so its new left is 100 - 10 = 90, with the size unchanged.
    EXPECT_EQ(*visual, QRect(90, 0, 10, 10));
    // With no translation installed for it, tr gives the source text back; the null is the
    // optional disambiguation.
    EXPECT_EQ(TextOf(Call(none, "QStyle_tr", {Text("source"), Text(nullptr)}).Dispatch()), "source");
    Qt::Alignment left = Qt::AlignLeft;
    // The flags result comes as an exposer over a copy of its bits.
    Result aligned = Call(none, "QStyle_visualAlignment", {I4(Qt::RightToLeft), keep(u"Qt::Alignment", &left)});
    ASSERT_EQ(aligned.hr, S_OK);
    // Only the bits are compared, against Qt's own call: for right to left, left becomes right.
    EXPECT_EQ(FlagBits(aligned), int(QStyle::visualAlignment(Qt::RightToLeft, Qt::AlignLeft)));
}

// A widget that paints itself through a style painter exposer.
class PaintedButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Each result starts as a failure, so the checks in the test also fail if paintEvent is never
    // run.
    HRESULT primitive = E_FAIL, control = E_FAIL, complex = E_FAIL, wrongOption = E_FAIL;

protected:
    // A painter on a widget can be active only inside its paint event, so the calls are made here
    // and only their results are stored; the test checks them after the event.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        // Each exposer here is declared after the object it wraps and so is released before that
        // object leaves the stack.
        CComPtr<IDispatch> p = Make(u"QStylePainter", &painter);
        QStyleOptionButton button;
        button.initFrom(this);
        button.text = text();
        CComPtr<IDispatch> opt = Make(u"QStyleOptionButton", &button);
        QStyleOptionComboBox combo;
        combo.initFrom(this);
        CComPtr<IDispatch> comboOpt = Make(u"QStyleOptionComboBox", &combo);
        control = Call(p, "QStylePainter_drawControl", {I4(QStyle::CE_PushButton), Obj(opt)}).hr;
        primitive = Call(p, "QStylePainter_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), Obj(opt)}).hr;
        complex = Call(p, "QStylePainter_drawComplexControl", {I4(QStyle::CC_ComboBox), Obj(comboOpt)}).hr;
        // The same member with a button option, which does not derive from QStyleOptionComplex; it
        // must be refused before Qt casts it to one.
        wrongOption = Call(p, "QStylePainter_drawComplexControl", {I4(QStyle::CC_ComboBox), Obj(opt)}).hr;
    }
};

// True as soon as one pixel differs from the background, compared with its alpha. An image without
// pixels counts as not painted.
bool Painted(const QImage& image, QRgb background)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

TEST(StylePainterMembers, DrawsWithTheWidgetsStyle)
{
    PaintedButton button("Painted");
    button.resize(100, 30);
    // QWidget::grab renders the widget at once and without showing it, so paintEvent has run and
    // the four results are filled in when it returns.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(button.control, S_OK);
    EXPECT_EQ(button.primitive, S_OK);
    EXPECT_EQ(button.complex, S_OK);
    EXPECT_EQ(button.wrongOption, E_INVALIDARG);
    EXPECT_FALSE(image.isNull());

    // On a pixmap for a widget: the widget's style draws on it.
    QPixmap pixmap(60, 30);
    // A new pixmap has undefined contents. Painted compares with white further down, so the ground
    // must be white before anything is drawn.
    pixmap.fill(Qt::white);
    QStyleOptionButton option;
    option.initFrom(&button);
    // initFrom took the button's 100 by 30, which is wider than the pixmap, so the rectangle is
    // cut to the pixmap's own size.
    option.rect = QRect(0, 0, 60, 30);
    Keep keep;
    VARIANT opt = keep(u"QStyleOptionButton", &option);
    {
        // A paint device takes one active painter at a time. This one is ended within the block,
        // so the pixmap can be read after it and given to another painter later.
        QStylePainter painter(&pixmap, &button);
        CComPtr<IDispatch> p = Make(u"QStylePainter", &painter);
        EXPECT_EQ(Call(p, "QStylePainter_drawPrimitive", {I4(QStyle::PE_PanelButtonCommand), opt}).hr, S_OK);
        // A primitive outside the enum is no error: the style has nothing to draw for it and the
        // call succeeds. A missing option and an object that is no option are the cases refused
        // below.
        EXPECT_EQ(Call(p, "QStylePainter_drawPrimitive", {I4(-7), opt}).hr, S_OK);
        EXPECT_EQ(Call(p, "QStylePainter_drawPrimitive", {I4(QStyle::PE_PanelButtonCommand), Obj(nullptr)}).hr, E_POINTER);
        QString notAnOption;
        EXPECT_EQ(Call(p, "QStylePainter_drawPrimitive", {I4(QStyle::PE_PanelButtonCommand), keep(u"QString", &notAnOption)}).hr, E_INVALIDARG);
        // The painter's own level is there too.
        EXPECT_EQ(Num(Call(p, "QPainter_isActive")), 1);
        // The painter lives on the test's stack. A destructor run through the exposer would be
        // followed by a second one at the end of the block.
        EXPECT_EQ(Call(p, "QStylePainter_DTOR_QStylePainter").hr, E_ACCESSDENIED);
        // Ending the painter leaves the object alive but inactive, so the refusal that follows
        // comes from its state and not from a missing instance.
        painter.end();
        // An ended painter draws nothing.
        EXPECT_EQ(Call(p, "QStylePainter_drawPrimitive", {I4(QStyle::PE_PanelButtonCommand), opt}).hr, E_INVALIDARG);
    }
    EXPECT_TRUE(Painted(pixmap.toImage(), QColor(Qt::white).rgb()));
    // Begun on a device without a widget: it has no style to draw with.
    QPixmap other(10, 10);
    QStylePainter bare;
    // The begin overloads of QStylePainter hide the one of QPainter that takes only a device; the
    // cast reaches it. The painter is then active, but no widget has given it a style.
    static_cast<QPainter&>(bare).begin(&other);
    CComPtr<IDispatch> b = Make(u"QStylePainter", &bare);
    EXPECT_EQ(Call(b, "QStylePainter_drawPrimitive", {I4(QStyle::PE_PanelButtonCommand), opt}).hr, E_INVALIDARG);
    // A busy progress bar of no length: the style's own drawing (unlike the
    // common style's, refused below) takes it.
    QStyleOptionProgressBar busy;
    // Left at its defaults, this option has minimum and maximum both 0, which makes the bar a busy
    // one, and an empty rectangle, which gives it no length.
    VARIANT busyOpt = keep(u"QStyleOptionProgressBar", &busy);
    QStylePainter onPixmap(&pixmap, &button);
    CComPtr<IDispatch> p = Make(u"QStylePainter", &onPixmap);
    EXPECT_EQ(Call(p, "QStylePainter_drawControl", {I4(QStyle::CE_ProgressBarContents), busyOpt}).hr, S_OK);
    // The exposer refers to the option itself, so the new rectangle is seen by the next call
    // through the same VARIANT.
    busy.rect = QRect(0, 0, 40, 10);
    EXPECT_EQ(Call(p, "QStylePainter_drawControl", {I4(QStyle::CE_ProgressBarContents), busyOpt}).hr, S_OK);
}

TEST(CommonStyleMembers, DrawingRefusals)
{
    MadeStyle s("Fusion");
    ASSERT_NE(s.object, nullptr);
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::white);
    // One painter that is painting and one never begun: the table uses them to separate the
    // drawings that succeed from those refused for the painter's state alone.
    QPainter active(&pixmap);
    QPainter inactive;
    // Glyphs past what Qt's glyph cache makes: the text members' own refusal.
    QPixmap other(40, 40);
    QPainter stretched(&other);
    // A scale of 10000 in both directions. It gets a pixmap of its own, since the first already
    // has an active painter.
    stretched.setTransform(QTransform::fromScale(1e4, 1e4));
    QStyleOption plain;
    plain.rect = QRect(0, 0, 40, 40);
    QStyleOptionComplex complex;
    complex.rect = plain.rect;
    // No range and no rectangle are set, so this is the busy bar of no length that the common
    // style's drawing must refuse.
    QStyleOptionProgressBar busy;
    QStyleOptionGroupBox titled;  // a complex control with a text of its own
    titled.rect = plain.rect;
    titled.text = "title";
    // With only the label selected, the title is the part of the group box that is to be drawn, so
    // the stretched painter meets a text.
    titled.subControls = QStyle::SC_GroupBoxLabel;
    QStyleHintReturn hint;
    QString text = "text";
    QPixmap small(8, 8);
    small.fill(Qt::blue);
    QPalette palette;
    QRect rect(0, 0, 40, 40);
    QPoint point(1, 1);
    QSize size(5, 5);
    Keep keep;
    VARIANT opt = keep(u"QStyleOption", &plain), cplx = keep(u"QStyleOptionComplex", &complex),
            bar = keep(u"QStyleOptionProgressBar", &busy), painter = keep(u"QPainter", &active),
            idle = keep(u"QPainter", &inactive), huge = keep(u"QPainter", &stretched), str = keep(u"QString", &text), pm = keep(u"QPixmap", &small),
            pal = keep(u"QPalette", &palette), r = keep(u"QRect", &rect), hret = keep(u"QStyleHintReturn", &hint),
            group = keep(u"QStyleOptionGroupBox", &titled);
    // A plain pointer for the table; s.common keeps the reference and outlives every row.
    IDispatch* c = s.common;
    // (drawItemText takes seven arguments: called with the whole list)
    const MemberCase cases[] = {
        {"primitive", c, "QCommonStyle_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), opt, painter, Obj(nullptr)}, S_OK},
        {"primitive out of range", c, "QCommonStyle_drawPrimitive", {I4(INT_MAX), opt, painter, Obj(nullptr)}, S_OK},
        {"primitive without option", c, "QCommonStyle_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), Obj(nullptr), painter, Obj(nullptr)}, E_POINTER},
        {"primitive without painter", c, "QCommonStyle_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), opt, Obj(nullptr), Obj(nullptr)}, E_POINTER},
        {"primitive on a painter not painting", c, "QCommonStyle_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), opt, idle, Obj(nullptr)}, E_INVALIDARG},
        {"primitive with a string for the option", c, "QCommonStyle_drawPrimitive", {I4(QStyle::PE_FrameFocusRect), str, painter, Obj(nullptr)}, E_INVALIDARG},
        {"control", c, "QCommonStyle_drawControl", {I4(QStyle::CE_HeaderSection), opt, painter, Obj(nullptr)}, S_OK},
        {"control without option", c, "QCommonStyle_drawControl", {I4(QStyle::CE_HeaderSection), Obj(nullptr), painter, Obj(nullptr)}, E_POINTER},
        {"control on a painter not painting", c, "QCommonStyle_drawControl", {I4(QStyle::CE_HeaderSection), opt, idle, Obj(nullptr)}, E_INVALIDARG},
        {"busy bar of no length", c, "QCommonStyle_drawControl", {I4(QStyle::CE_ProgressBarContents), bar, painter, Obj(nullptr)}, E_INVALIDARG},
        {"complex", c, "QCommonStyle_drawComplexControl", {I4(QStyle::CC_MdiControls), cplx, painter, Obj(nullptr)}, S_OK},
        {"complex without option", c, "QCommonStyle_drawComplexControl", {I4(QStyle::CC_MdiControls), Obj(nullptr), painter, Obj(nullptr)}, E_POINTER},
        {"complex with a plain option", c, "QCommonStyle_drawComplexControl", {I4(QStyle::CC_MdiControls), opt, painter, Obj(nullptr)}, E_INVALIDARG},
        {"hit test without option", c, "QCommonStyle_hitTestComplexControl", {I4(QStyle::CC_MdiControls), Obj(nullptr), keep(u"QPoint", &point), Obj(nullptr)}, E_POINTER},
        {"sub-control without option", c, "QCommonStyle_subControlRect", {I4(QStyle::CC_MdiControls), Obj(nullptr), I4(QStyle::SC_MdiCloseButton), Obj(nullptr)}, E_POINTER},
        {"sub-control out of range", c, "QCommonStyle_subControlRect", {I4(999), cplx, I4(-1), Obj(nullptr)}, S_OK},
        {"sub-element without option", c, "QCommonStyle_subElementRect", {I4(QStyle::SE_CheckBoxIndicator), Obj(nullptr), Obj(nullptr)}, E_POINTER},
        {"tab bar scroller without widget", c, "QCommonStyle_subElementRect", {I4(QStyle::SE_TabBarScrollLeftButton), opt, Obj(nullptr)}, E_POINTER},
        {"sub-element out of range", c, "QCommonStyle_subElementRect", {I4(-2), opt, Obj(nullptr)}, S_OK},
        {"disabled icon without option", c, "QCommonStyle_generatedIconPixmap", {I4(QIcon::Disabled), pm, Obj(nullptr)}, E_POINTER},
        {"selected icon without option", c, "QCommonStyle_generatedIconPixmap", {I4(QIcon::Selected), pm, Obj(nullptr)}, E_POINTER},
        {"normal icon without option", c, "QCommonStyle_generatedIconPixmap", {I4(QIcon::Normal), pm, Obj(nullptr)}, S_OK},
        {"disabled icon", c, "QCommonStyle_generatedIconPixmap", {I4(QIcon::Disabled), pm, opt}, S_OK},
        {"size without option", c, "QCommonStyle_sizeFromContents", {I4(QStyle::CT_PushButton), Obj(nullptr), keep(u"QSize", &size), Obj(nullptr)}, S_OK},
        {"hint with a plain return", c, "QCommonStyle_styleHint", {I4(QStyle::SH_RubberBand_Mask), opt, Obj(nullptr), hret}, S_OK},
        {"hint with a string for the return", c, "QCommonStyle_styleHint", {I4(QStyle::SH_RubberBand_Mask), opt, Obj(nullptr), str}, E_INVALIDARG},
        {"item text", c, "QStyle_drawItemText", {painter, r, Int(Qt::AlignLeft), pal, I4(1), str, I4(QPalette::NoRole)}, S_OK},
        {"item text role out of range", c, "QStyle_drawItemText", {painter, r, Int(Qt::AlignLeft), pal, I4(1), str, I4(QPalette::NColorRoles)}, E_INVALIDARG},
        {"item text negative role", c, "QStyle_drawItemText", {painter, r, Int(Qt::AlignLeft), pal, I4(1), str, I4(-1)}, E_INVALIDARG},
        {"item text without painter", c, "QStyle_drawItemText", {Obj(nullptr), r, Int(Qt::AlignLeft), pal, I4(1), str, I4(QPalette::Text)}, E_POINTER},
        {"item text under a stretch past the glyph cache", c, "QStyle_drawItemText", {huge, r, Int(Qt::AlignLeft), pal, I4(1), str, I4(QPalette::Text)}, E_INVALIDARG},
        // Measured by the texts the control draws: a title, or none.
        {"titled complex under a stretch past the glyph cache", c, "QCommonStyle_drawComplexControl", {I4(QStyle::CC_GroupBox), group, huge, Obj(nullptr)}, E_INVALIDARG},
        {"untitled complex under the same stretch", c, "QCommonStyle_drawComplexControl", {I4(QStyle::CC_MdiControls), cplx, huge, Obj(nullptr)}, S_OK},
        {"item pixmap", c, "QStyle_drawItemPixmap", {painter, r, Int(Qt::AlignCenter), pm}, S_OK},
        {"item pixmap on a painter not painting", c, "QStyle_drawItemPixmap", {idle, r, Int(Qt::AlignCenter), pm}, E_INVALIDARG},
        {"deleteLater through the meta-call", c, "QStyle_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(QStyle::staticMetaObject.indexOfMethod("deleteLater()")), RefAddress(nullptr)}, E_INVALIDARG},
        {"destroyed faked through the meta-call", c, "QCommonStyle_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(QStyle::staticMetaObject.indexOfSignal("destroyed()")), RefAddress(nullptr)}, E_INVALIDARG},
        {"property read through the meta-call", c, "QCommonStyle_qt_metacall", {I4(QMetaObject::ReadProperty), Int(0), RefAddress(nullptr)}, E_INVALIDARG},
        {"the style's destructor", c, "QCommonStyle_DTOR_QCommonStyle", {}, E_ACCESSDENIED},
        {"the abstract destructor", c, "QStyle_DTOR_QStyle", {}, E_ACCESSDENIED},
    };
    // Failed rows do not stop the loop, and the trace names the row. In the table, null where an
    // object is needed gives E_POINTER, while a wrong class, an idle painter or a text role
    // outside the palette gives E_INVALIDARG. NColorRoles is one past the last role and so the
    // first value refused at the upper end. Drawing and geometry numbers outside their enums still
    // succeed.
    for (const MemberCase& m : cases) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(Call(m.d, m.member, m.args).hr, m.expected);
    }
    // The painter has to let go of the pixmap before its pixels are read.
    active.end();
    // The accepted rows must really have drawn: at least one pixel is no longer white.
    EXPECT_TRUE(Painted(pixmap.toImage(), QColor(Qt::white).rgb()));
    // After the refused destructors and the refused deleteLater the style is still there, and no
    // call has given it a parent, so the fixture remains its only owner.
    EXPECT_EQ(s.object->parent(), nullptr);
}

TEST(CommonStyleMembers, ApplicationStyleFromAHostThread)
{
    // This style belongs to QApplication, not to the test, so no MadeStyle is used and nothing
    // here deletes it.
    QStyle* app = QApplication::style();
    CComPtr<IDispatch> c = Make(u"QCommonStyle", app);
    // Starting values that the checks below do not accept, so a lambda that did not run would be
    // noticed.
    int metric = -1;
    HRESULT destroyed = E_FAIL;
    FromHost([&] {
        metric = int(Num(Call(c, "QCommonStyle_pixelMetric", {I4(QStyle::PM_DefaultFrameWidth), Obj(nullptr), Obj(nullptr)})));
        destroyed = Call(c, "QStyle_DTOR_QStyle").hr;
    });
    EXPECT_EQ(metric, static_cast<QCommonStyle*>(app)->QCommonStyle::pixelMetric(QStyle::PM_DefaultFrameWidth));
    EXPECT_EQ(destroyed, E_ACCESSDENIED);
    // The application still has the same style object, so the refused destructor did not replace
    // it.
    EXPECT_EQ(QApplication::style(), app);
}

}  // namespace
