// Style option and hint return members: assignment with its copy, setting up
// from a widget, destruction in place and the arguments refused.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QStyleOption>

#include <functional>
#include <memory>

#include "style_test_support.h"

// The V2 option classes are Qt 4 names that Qt 5 keeps as deprecated typedefs.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace members_test;
using namespace widgets_test;
using namespace styles_test;

namespace {

// One class of the family: its exposer names, the member, and one field of
// its own that the test sets and reads back.
struct Row {
    const char16_t* type;        // the called exposer's name and the copy's
    const char16_t* sourceType;  // the argument's
    const char* member;
    // QStyleOption has no virtual destructor. The shared_ptr is made from make_shared of the real
    // class and remembers how to destroy that, so it can be held as a pointer to the base without
    // being cut short at the end.
    std::function<std::shared_ptr<QStyleOption>()> make;
    // Takes the base class so that all rows have one signature; the cast back to the row's class
    // happens inside the lambda made by Of.
    std::function<void(QStyleOption&)> set;
    // Gives the field as text, so that numbers, colours, enums and strings are all compared in the
    // same way.
    std::function<QString(const QStyleOption&)> field;
};

// Builds a row for class T. The caller names T explicitly, which lets the captureless lambdas
// convert to plain function pointers. The static_casts are valid only for options that come from
// the same row's make, so setters and readers must not be mixed between rows.
template <class T>
Row Of(const char16_t* type, const char16_t* sourceType, const char* member, void (*set)(T&), QString (*read)(const T&))
{
    return {type, sourceType, member, [] { return std::shared_ptr<QStyleOption>(std::make_shared<T>()); },
            [set](QStyleOption& o) { set(static_cast<T&>(o)); },
            [read](const QStyleOption& o) { return read(static_cast<const T&>(o)); }};
}

// Also takes enums and flags, which convert to an integer on the way in.
QString N(qint64 v) { return QString::number(v); }

std::vector<Row> Family()
{
    using F = QStyleOptionFrame;
    using V = QStyleOptionViewItem;
    using T = QStyleOptionTab;
    using P = QStyleOptionProgressBar;
    // A V2 name has two rows over the same C++ class. The plain member takes the older exposer
    // name as its source, and the one ending in _2 takes the V2 name. The values set differ from
    // the defaults, for instance a line width of 7 or a rubber band of shape Rectangle, so an
    // assignment that did nothing would leave the target different from the source.
    return {
        Of<QStyleOption>(u"QStyleOption", u"QStyleOption", "QStyleOption_operator_ASSIGMENT", [](QStyleOption& o) { o.state = QStyle::State_Sunken; }, [](const QStyleOption& o) { return N(o.state); }),
        Of<QStyleOptionFocusRect>(u"QStyleOptionFocusRect", u"QStyleOptionFocusRect", "QStyleOptionFocusRect_operator_ASSIGMENT", [](QStyleOptionFocusRect& o) { o.backgroundColor = Qt::red; }, [](const QStyleOptionFocusRect& o) { return o.backgroundColor.name(); }),
        Of<F>(u"QStyleOptionFrame", u"QStyleOptionFrame", "QStyleOptionFrame_operator_ASSIGMENT", [](F& o) { o.lineWidth = 7; }, [](const F& o) { return N(o.lineWidth); }),
        Of<F>(u"QStyleOptionFrameV2", u"QStyleOptionFrame", "QStyleOptionFrameV2_operator_ASSIGMENT", [](F& o) { o.features = F::Flat; }, [](const F& o) { return N(o.features); }),
        Of<F>(u"QStyleOptionFrameV2", u"QStyleOptionFrameV2", "QStyleOptionFrameV2_operator_ASSIGMENT_2", [](F& o) { o.midLineWidth = 3; }, [](const F& o) { return N(o.midLineWidth); }),
        Of<V>(u"QStyleOptionViewItem", u"QStyleOptionViewItem", "QStyleOptionViewItem_operator_ASSIGMENT", [](V& o) { o.text = "item"; }, [](const V& o) { return o.text; }),
        Of<V>(u"QStyleOptionViewItemV2", u"QStyleOptionViewItem", "QStyleOptionViewItemV2_operator_ASSIGMENT", [](V& o) { o.features = V::WrapText; }, [](const V& o) { return N(o.features); }),
        Of<V>(u"QStyleOptionViewItemV2", u"QStyleOptionViewItemV2", "QStyleOptionViewItemV2_operator_ASSIGMENT_2", [](V& o) { o.font.setPointSize(31); }, [](const V& o) { return N(o.font.pointSize()); }),
        Of<QStyleOptionComplex>(u"QStyleOptionComplex", u"QStyleOptionComplex", "QStyleOptionComplex_operator_ASSIGMENT", [](QStyleOptionComplex& o) { o.subControls = QStyle::SC_ComboBoxArrow; }, [](const QStyleOptionComplex& o) { return N(o.subControls); }),
        Of<QStyleOptionGroupBox>(u"QStyleOptionGroupBox", u"QStyleOptionGroupBox", "QStyleOptionGroupBox_operator_ASSIGMENT", [](QStyleOptionGroupBox& o) { o.text = "group"; }, [](const QStyleOptionGroupBox& o) { return o.text; }),
        Of<QStyleOptionHeader>(u"QStyleOptionHeader", u"QStyleOptionHeader", "QStyleOptionHeader_operator_ASSIGMENT", [](QStyleOptionHeader& o) { o.section = 3; }, [](const QStyleOptionHeader& o) { return N(o.section); }),
        Of<QStyleOptionButton>(u"QStyleOptionButton", u"QStyleOptionButton", "QStyleOptionButton_operator_ASSIGMENT", [](QStyleOptionButton& o) { o.text = "button"; }, [](const QStyleOptionButton& o) { return o.text; }),
        Of<QStyleOptionToolBar>(u"QStyleOptionToolBar", u"QStyleOptionToolBar", "QStyleOptionToolBar_operator_ASSIGMENT", [](QStyleOptionToolBar& o) { o.lineWidth = 5; }, [](const QStyleOptionToolBar& o) { return N(o.lineWidth); }),
        Of<T>(u"QStyleOptionTab", u"QStyleOptionTab", "QStyleOptionTab_operator_ASSIGMENT", [](T& o) { o.text = "tab"; }, [](const T& o) { return o.text; }),
        Of<T>(u"QStyleOptionTabV2", u"QStyleOptionTab", "QStyleOptionTabV2_operator_ASSIGMENT", [](T& o) { o.iconSize = QSize(7, 7); }, [](const T& o) { return N(o.iconSize.width()); }),
        Of<T>(u"QStyleOptionTabV2", u"QStyleOptionTabV2", "QStyleOptionTabV2_operator_ASSIGMENT_2", [](T& o) { o.row = 2; }, [](const T& o) { return N(o.row); }),
        Of<P>(u"QStyleOptionProgressBar", u"QStyleOptionProgressBar", "QStyleOptionProgressBar_operator_ASSIGMENT", [](P& o) { o.progress = 42; }, [](const P& o) { return N(o.progress); }),
        Of<P>(u"QStyleOptionProgressBarV2", u"QStyleOptionProgressBar", "QStyleOptionProgressBarV2_operator_ASSIGMENT", [](P& o) { o.maximum = 77; }, [](const P& o) { return N(o.maximum); }),
        Of<P>(u"QStyleOptionProgressBarV2", u"QStyleOptionProgressBarV2", "QStyleOptionProgressBarV2_operator_ASSIGMENT_2", [](P& o) { o.orientation = Qt::Vertical; }, [](const P& o) { return N(o.orientation); }),
        Of<QStyleOptionMenuItem>(u"QStyleOptionMenuItem", u"QStyleOptionMenuItem", "QStyleOptionMenuItem_operator_ASSIGMENT", [](QStyleOptionMenuItem& o) { o.text = "menu"; }, [](const QStyleOptionMenuItem& o) { return o.text; }),
        Of<QStyleOptionSlider>(u"QStyleOptionSlider", u"QStyleOptionSlider", "QStyleOptionSlider_operator_ASSIGMENT", [](QStyleOptionSlider& o) { o.maximum = 99; }, [](const QStyleOptionSlider& o) { return N(o.maximum); }),
        Of<QStyleOptionSpinBox>(u"QStyleOptionSpinBox", u"QStyleOptionSpinBox", "QStyleOptionSpinBox_operator_ASSIGMENT", [](QStyleOptionSpinBox& o) { o.stepEnabled = QAbstractSpinBox::StepUpEnabled; }, [](const QStyleOptionSpinBox& o) { return N(o.stepEnabled); }),
        Of<QStyleOptionDockWidget>(u"QStyleOptionDockWidget", u"QStyleOptionDockWidget", "QStyleOptionDockWidget_operator_ASSIGMENT", [](QStyleOptionDockWidget& o) { o.title = "dock"; }, [](const QStyleOptionDockWidget& o) { return o.title; }),
        Of<QStyleOptionToolButton>(u"QStyleOptionToolButton", u"QStyleOptionToolButton", "QStyleOptionToolButton_operator_ASSIGMENT", [](QStyleOptionToolButton& o) { o.text = "tool"; }, [](const QStyleOptionToolButton& o) { return o.text; }),
        Of<QStyleOptionComboBox>(u"QStyleOptionComboBox", u"QStyleOptionComboBox", "QStyleOptionComboBox_operator_ASSIGMENT", [](QStyleOptionComboBox& o) { o.currentText = "combo"; }, [](const QStyleOptionComboBox& o) { return o.currentText; }),
        Of<QStyleOptionToolBox>(u"QStyleOptionToolBox", u"QStyleOptionToolBox", "QStyleOptionToolBox_operator_ASSIGMENT", [](QStyleOptionToolBox& o) { o.text = "box"; }, [](const QStyleOptionToolBox& o) { return o.text; }),
        Of<QStyleOptionRubberBand>(u"QStyleOptionRubberBand", u"QStyleOptionRubberBand", "QStyleOptionRubberBand_operator_ASSIGMENT", [](QStyleOptionRubberBand& o) { o.shape = QRubberBand::Rectangle; }, [](const QStyleOptionRubberBand& o) { return N(o.shape); }),
        Of<QStyleOptionTitleBar>(u"QStyleOptionTitleBar", u"QStyleOptionTitleBar", "QStyleOptionTitleBar_operator_ASSIGMENT", [](QStyleOptionTitleBar& o) { o.text = "title"; }, [](const QStyleOptionTitleBar& o) { return o.text; }),
        Of<QStyleOptionTabWidgetFrame>(u"QStyleOptionTabWidgetFrame", u"QStyleOptionTabWidgetFrame", "QStyleOptionTabWidgetFrame_operator_ASSIGMENT", [](QStyleOptionTabWidgetFrame& o) { o.lineWidth = 4; }, [](const QStyleOptionTabWidgetFrame& o) { return N(o.lineWidth); }),
        Of<QStyleOptionTabBarBase>(u"QStyleOptionTabBarBase", u"QStyleOptionTabBarBase", "QStyleOptionTabBarBase_operator_ASSIGMENT", [](QStyleOptionTabBarBase& o) { o.selectedTabRect = QRect(1, 2, 3, 4); }, [](const QStyleOptionTabBarBase& o) { return N(o.selectedTabRect.height()); }),
        Of<QStyleOptionSizeGrip>(u"QStyleOptionSizeGrip", u"QStyleOptionSizeGrip", "QStyleOptionSizeGrip_operator_ASSIGMENT", [](QStyleOptionSizeGrip& o) { o.corner = Qt::TopLeftCorner; }, [](const QStyleOptionSizeGrip& o) { return N(o.corner); }),
    };
}

// Turns a row's exposer name into the narrow form that member names use.
std::string Narrow(const char16_t* s) { return QString::fromUtf16(s).toStdString(); }

TEST(StyleOptionMembers, AssignmentRoundTrip)
{
    QCheckBox widget("options");
    // This size differs from the 30 by 40 given to each source below, so a rectangle shows whether
    // it came from the widget or from the assignment.
    widget.resize(70, 25);
    Keep keep;
    VARIANT w = keep(u"QCheckBox", &widget);
    // Two arguments shared by all rows: a base option, which is too general for the derived
    // classes, and a string, which is no option at all.
    QStyleOption plain;
    QString text = "not an option";
    VARIANT base = keep(u"QStyleOption", &plain), str = keep(u"QString", &text);
    for (const Row& row : Family()) {
        SCOPED_TRACE(row.member);
        // Both start equal. Only the source is changed, so whatever the target shows later has
        // come through the call.
        auto source = row.make(), target = row.make();
        row.set(*source);
        // Two fields of the base class are set besides the row's own one, to see that the
        // assignment covers the inherited part too.
        source->rect = QRect(1, 2, 30, 40);
        source->direction = Qt::RightToLeft;
        // Read before the call: the type tells Qt which class an option is, and the assignment
        // must not alter it.
        const int type = target->type;
        // The exposers refer to objects that the shared_ptrs own, and being declared later they
        // are released first.
        CComPtr<IDispatch> s = Make(row.sourceType, source.get()), t = Make(row.type, target.get());
        ASSERT_NE(s, nullptr);
        ASSERT_NE(t, nullptr);
        // The call does two things: it assigns to the target in place, and it returns an exposer
        // over a separate copy.
        Result r = Call(t, row.member, {Obj(s)});
        ASSERT_EQ(r.hr, S_OK);
        QStyleOption* copy = As<QStyleOption>(r.Dispatch());
        ASSERT_NE(copy, nullptr);
        // Were this the target itself, the later checks that the copy stays unchanged would have
        // no meaning, and destroying the result would hit the test's own object.
        ASSERT_NE(copy, target.get());
        // The called exposer holds the assigned value, the copy the same; both keep their class.
        EXPECT_EQ(row.field(*target), row.field(*source));
        EXPECT_EQ(row.field(*copy), row.field(*source));
        EXPECT_EQ(target->rect, source->rect);
        EXPECT_EQ(copy->rect, source->rect);
        EXPECT_EQ(copy->direction, Qt::RightToLeft);
        EXPECT_EQ(target->type, type);
        EXPECT_EQ(copy->type, type);
        // Set up afterwards from a widget: the called exposer's option changes, the copy does not.
        // (the view item V2 exposer has no level of the option base class: its chain is a short one)
        CComPtr<IDispatch> asOption = Make(u"QStyleOption", target.get());
        // A second exposer over the same target, under the base class's name, so a change made
        // through it shows in the target directly.
        EXPECT_EQ(Call(asOption, "QStyleOption_init", {w}).hr, S_OK);
        // The target now has the widget's rectangle, (0, 0, 70, 25), while the copy still has (1,
        // 2, 30, 40). So the two share no state.
        EXPECT_EQ(target->rect, widget.rect());
        EXPECT_EQ(copy->rect, source->rect);
        // Neither a plain option (unless the class is that), nor an object that is no option, nor none.
        EXPECT_EQ(Call(t, row.member, {base}).hr, std::u16string(row.type) == u"QStyleOption" ? S_OK : E_INVALIDARG);
        // A wrong class gives E_INVALIDARG and a null gives E_POINTER, so a caller can tell the
        // two mistakes apart.
        EXPECT_EQ(Call(t, row.member, {str}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(t, row.member, {Obj(nullptr)}).hr, E_POINTER);
        // The copy is the plug-in's: destroyed in place, after which its exposer refuses calls;
        // the application's option is not.
        const std::string name = Narrow(row.type);
        // The class name stands on both sides, for example
        // QStyleOptionFrameV2_DTOR_QStyleOptionFrameV2. It is the exposer's name that counts, not
        // the C++ class behind it.
        const std::string dtor = name + "_DTOR_" + name;
        Result destroyed = Call(r.Dispatch(), dtor.c_str());
        EXPECT_EQ(destroyed.hr, S_OK);
        // A destructor has no result, so the VARIANT must stay empty.
        EXPECT_EQ(destroyed.value.vt, VT_EMPTY);
        // The argument is still a valid source, so the error can come only from the called
        // exposer, whose option is gone.
        EXPECT_EQ(Call(r.Dispatch(), row.member, {Obj(s)}).hr, E_UNEXPECTED);
        // The target is owned by its shared_ptr, which destroys it at the end of the round; a
        // destructor run here would make that the second time.
        EXPECT_EQ(Call(t, dtor.c_str()).hr, E_ACCESSDENIED);
    }
}

TEST(StyleOptionMembers, CopiesGoOutUnderTheCallsName)
{
    // Records the type names that go out with new exposers while it is set.
    CarryingNotificator carry;
    SetNotificator(&carry);
    for (const Row& row : Family()) {
        SCOPED_TRACE(row.member);
        auto source = row.make(), target = row.make();
        CComPtr<IDispatch> s = Make(row.sourceType, source.get()), t = Make(row.type, target.get());
        // Names recorded up to this point are dropped, so the count of one below covers the
        // assignment alone.
        carry.types.clear();
        EXPECT_EQ(Call(t, row.member, {Obj(s)}).hr, S_OK);
        // Has to stop the test on a mismatch, because front() on an empty list would be undefined.
        ASSERT_EQ(carry.types.size(), 1u);
        // For the V2 rows the name is the only difference: the copy is of the same C++ class as
        // the plain one, yet it must go out as QStyleOptionFrameV2 and not as QStyleOptionFrame.
        EXPECT_EQ(carry.types.front(), std::u16string(row.type));
    }
    // The notificator is a local object, so it is taken out before it goes out of scope.
    SetNotificator(nullptr);
}

TEST(StyleOptionMembers, InitAndInitFromReadTheWidget)
{
    QCheckBox widget("state");
    widget.resize(90, 30);
    // Disabled, right to left and with a changed palette: each of these differs from a plain check
    // box, so an option left at its defaults would be found out.
    widget.setEnabled(false);
    widget.setLayoutDirection(Qt::RightToLeft);
    QPalette palette = widget.palette();
    // Without a colour group, setColor writes the role into every group, so the disabled widget's
    // current group has the green as well.
    palette.setColor(QPalette::WindowText, Qt::darkGreen);
    widget.setPalette(palette);
    QStyleOption expected;
    // Qt's own call on the same widget gives the reference for the state and the font height,
    // which depend on the platform and are not written as constants.
    expected.initFrom(&widget);
    // One option for each way in: init, initFrom, and initFrom called from a host thread.
    QStyleOptionButton a, b, c;
    Keep keep;
    VARIANT w = keep(u"QCheckBox", &widget);
    // The third is a button option too but is exposed under the base class's name, so the member
    // is reached both through a derived exposer and directly.
    CComPtr<IDispatch> da = Make(u"QStyleOptionButton", &a), db = Make(u"QStyleOptionButton", &b), dc = Make(u"QStyleOption", &c);
    EXPECT_EQ(Call(da, "QStyleOption_init", {w}).hr, S_OK);
    EXPECT_EQ(Call(db, "QStyleOption_initFrom", {w}).hr, S_OK);
    HRESULT fromHost = E_FAIL;
    // Only the result code is carried out of the lambda; the option itself is compared with the
    // others afterwards.
    FromHost([&] { fromHost = Call(dc, "QStyleOption_initFrom", {w}).hr; });
    EXPECT_EQ(fromHost, S_OK);
    // The cast to the base class lets three button options share one loop, since only inherited
    // fields are filled in.
    for (const QStyleOption* o : {static_cast<QStyleOption*>(&a), static_cast<QStyleOption*>(&b), static_cast<QStyleOption*>(&c)}) {
        EXPECT_EQ(o->state, expected.state);
        EXPECT_EQ(o->direction, Qt::RightToLeft);
        EXPECT_EQ(o->rect, widget.rect());
        EXPECT_EQ(o->palette.color(QPalette::WindowText), QColor(Qt::darkGreen));
        EXPECT_EQ(o->fontMetrics.height(), expected.fontMetrics.height());
        // The option must point to the real widget, not to the exposer that was passed in.
        EXPECT_EQ(o->styleObject, &widget);
    }
    EXPECT_FALSE(a.state & QStyle::State_Enabled);

    // No widget, an object that is no widget, a widget gone since.
    QString text;
    auto gone = std::make_unique<QCheckBox>();
    // The exposer is made while the check box is alive and stays in the Keep after the reset
    // below, so it refers to a widget that no longer exists.
    VARIANT deleted = keep(u"QCheckBox", gone.get());
    gone.reset();
    EXPECT_EQ(Call(da, "QStyleOption_init", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(da, "QStyleOption_initFrom", {keep(u"QString", &text)}).hr, E_INVALIDARG);
    // The call must find out that the widget is gone before it reads from it; the answer is the
    // same as for an object that is no widget.
    EXPECT_EQ(Call(da, "QStyleOption_initFrom", {deleted}).hr, E_INVALIDARG);
    CComPtr<IDispatch> none = Make(u"QStyleOption", nullptr);
    // Here the argument is good and the called exposer is the one without an instance; that gives
    // E_POINTER as well.
    EXPECT_EQ(Call(none, "QStyleOption_init", {w}).hr, E_POINTER);
}

TEST(StyleHintReturnMembers, MaskAssignmentAndDestruction)
{
    QStyleHintReturnMask source, target;
    // A region that is not empty, since the target starts with an empty one and would otherwise
    // equal the source before the call.
    source.region = QRegion(0, 0, 10, 5);
    QStyleHintReturn plain;
    Keep keep;
    CComPtr<IDispatch> t = Make(u"QStyleHintReturnMask", &target);
    Result r = Call(t, "QStyleHintReturnMask_operator_ASSIGMENT", {keep(u"QStyleHintReturnMask", &source)});
    ASSERT_EQ(r.hr, S_OK);
    // As with the style options, the result is a copy of its own, while the target is assigned in
    // place.
    QStyleHintReturnMask* copy = As<QStyleHintReturnMask>(r.Dispatch());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(target.region, source.region);
    EXPECT_EQ(copy->region, source.region);
    // The type marks the hint return as a mask, which is what Qt's casts look at, so the copy must
    // carry it.
    EXPECT_EQ(copy->type, QStyleHintReturn::SH_Mask);
    // A base hint return has no region to assign from and is refused, although its class is the
    // parent of the mask's.
    EXPECT_EQ(Call(t, "QStyleHintReturnMask_operator_ASSIGMENT", {keep(u"QStyleHintReturn", &plain)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(r.Dispatch(), "QStyleHintReturnMask_DTOR_QStyleHintReturnMask").hr, S_OK);
    // After the copy's destruction its exposer stays callable but answers with an error, even for
    // an argument that was accepted before.
    EXPECT_EQ(Call(r.Dispatch(), "QStyleHintReturnMask_operator_ASSIGMENT", {keep(u"QStyleHintReturnMask", &source)}).hr, E_UNEXPECTED);
    // The target and the plain hint return below are on the test's stack, so their destruction
    // through an exposer is denied at both levels of the class.
    EXPECT_EQ(Call(t, "QStyleHintReturnMask_DTOR_QStyleHintReturnMask").hr, E_ACCESSDENIED);
    CComPtr<IDispatch> p = Make(u"QStyleHintReturn", &plain);
    EXPECT_EQ(Call(p, "QStyleHintReturn_DTOR_QStyleHintReturn").hr, E_ACCESSDENIED);
}

}  // namespace
