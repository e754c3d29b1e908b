// Members of the styles, the style painter and the style options written by
// hand (each is named "hand" in styles.exceptions).
#include <QtCore/QMetaMethod>
#include <QtWidgets/QCommonStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QWidget>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QCommonStyle.h"
#include "wrp_QStyle.h"
#include "wrp_QStyleOption.h"
#include "wrp_QStyleOptionButton.h"
#include "wrp_QStyleOptionComboBox.h"
#include "wrp_QStyleOptionComplex.h"
#include "wrp_QStyleOptionDockWidget.h"
#include "wrp_QStyleOptionFocusRect.h"
#include "wrp_QStyleOptionFrame.h"
#include "wrp_QStyleOptionFrameV2.h"
#include "wrp_QStyleOptionGroupBox.h"
#include "wrp_QStyleOptionHeader.h"
#include "wrp_QStyleOptionMenuItem.h"
#include "wrp_QStyleOptionProgressBar.h"
#include "wrp_QStyleOptionProgressBarV2.h"
#include "wrp_QStyleOptionRubberBand.h"
#include "wrp_QStyleOptionSizeGrip.h"
#include "wrp_QStyleOptionSlider.h"
#include "wrp_QStyleOptionSpinBox.h"
#include "wrp_QStyleOptionTab.h"
#include "wrp_QStyleOptionTabBarBase.h"
#include "wrp_QStyleOptionTabV2.h"
#include "wrp_QStyleOptionTabWidgetFrame.h"
#include "wrp_QStyleOptionTitleBar.h"
#include "wrp_QStyleOptionToolBar.h"
#include "wrp_QStyleOptionToolBox.h"
#include "wrp_QStyleOptionToolButton.h"
#include "wrp_QStyleOptionViewItem.h"
#include "wrp_QStyleOptionViewItemV2.h"
#include "wrp_QStylePainter.h"

// The V2 option classes are Qt 4 names that Qt 5 keeps as deprecated typedefs.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::members;

namespace {

// A busy progress bar (no range) of no length: Qt steps its indicator
// modulo the length.
bool BusyBarWithoutLength(LONG element, const QStyleOption* opt) noexcept
{
    if (element != QStyle::CE_ProgressBarContents) return false;
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(opt);
    return bar && bar->minimum == 0 && bar->maximum == 0 && (bar->rect.width() == 0 || bar->rect.height() == 0);
}

// The style a style painter draws with: it was begun on a widget (else it
// has none), its style still lives, and it is painting.
QStyle& PainterStyle(QStylePainter& p)
{
    QStyle* style = p.style();
    Require(style && winplat_QObjectState(style) != WINPLAT_QOBJECT_GONE && p.isActive(), "the style is gone or the painter is not active");
    return *style;
}

// An option reads the widget's state, window and palette: on the GUI thread,
// where widgets live, and only while the widget does.
HRESULT InitOption(wrp_QStyleOption* w, IDispatch* widget) noexcept
{
    auto run = [&]() noexcept {
        return Call<kvT_QStyleOption>(w, None(), [](kvT_QStyleOption& s, QWidget* a0) {
            Require(ObjectAliveHere(NotNull(a0)), "the object is not alive here");
            s.kvT_QStyleOption::initFrom(a0);
        }, Ptr<QWidget>(widget));
    };
    return OnGuiThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

// operator= of a style option: the argument, an option of class Q (the
// exposer's class identity decides), is assigned to the instance, and a copy
// of the instance after it goes out under the class's name.
template <class Q, class W>
HRESULT AssignOption(W* w, IDispatch* arg, IDispatch** r, const WCHAR* name) noexcept
{
    return Call<Q>(w, Copy(r, name), [](Q& s, Q& a0) -> Q& { return s.Q::operator=(a0); }, Ref<Q>(arg));
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QCommonStyle, QCommonStyle_drawControl, LONG p0, IDispatch* p1, IDispatch* p2, IDispatch* p3)
{
    return Call<kvT_QCommonStyle>(this, None(), [](kvT_QCommonStyle& s, LONG a0, QStyleOption* a1, QPainter* a2, QWidget* a3) {
        Require(!BusyBarWithoutLength(a0, NotNull(a1)) && NotNull(a2)->isActive(), "a busy bar without length, or the painter is not active");
        LetteredBy(*a2, [&](QPainter& r) { s.kvT_QCommonStyle::drawControl(QStyle::ControlElement(a0), a1, &r, a3); });
        s.kvT_QCommonStyle::drawControl(QStyle::ControlElement(a0), a1, a2, a3);
    }, p0, Ptr<QStyleOption>(p1), Ptr<QPainter>(p2), Ptr<QWidget>(p3));
}

// Qt's inline members: the style the painter was begun with draws, its own overrides included.
KV_MEMBER(wrp_QStylePainter, QStylePainter_drawControl, LONG p0, IDispatch* p1)
{
    return Call<kvT_QStylePainter>(
        this, None(),
        [](kvT_QStylePainter& s, LONG a0, QStyleOption& a1) {
            QStyle& style = PainterStyle(s);
            LetteredBy(s, [&](QPainter& r) { style.drawControl(QStyle::ControlElement(a0), &a1, &r); });
            s.kvT_QStylePainter::drawControl(QStyle::ControlElement(a0), a1);
        },
        p0, Ref<QStyleOption>(p1));
}
KV_MEMBER(wrp_QStylePainter, QStylePainter_drawComplexControl, LONG p0, IDispatch* p1)
{
    return Call<kvT_QStylePainter>(
        this, None(),
        [](kvT_QStylePainter& s, LONG a0, QStyleOptionComplex& a1) {
            QStyle& style = PainterStyle(s);
            LetteredBy(s, [&](QPainter& r) { style.drawComplexControl(QStyle::ComplexControl(a0), &a1, &r); });
            s.kvT_QStylePainter::drawComplexControl(QStyle::ComplexControl(a0), a1);
        },
        p0, Ref<QStyleOptionComplex>(p1));
}
KV_MEMBER(wrp_QStylePainter, QStylePainter_drawPrimitive, LONG p0, IDispatch* p1)
{
    return Call<kvT_QStylePainter>(
        this, None(),
        [](kvT_QStylePainter& s, LONG a0, QStyleOption& a1) {
            PainterStyle(s);
            s.kvT_QStylePainter::drawPrimitive(QStyle::PrimitiveElement(a0), a1);
        },
        p0, Ref<QStyleOption>(p1));
}

// initFrom is Qt's inline init: the same call.
KV_MEMBER(wrp_QStyleOption, QStyleOption_init, IDispatch* p0) { return InitOption(this, p0); }
KV_MEMBER(wrp_QStyleOption, QStyleOption_initFrom, IDispatch* p0) { return InitOption(this, p0); }

// The family's operator= members; a V2 class is its base class in Qt 5, so
// both of its members assign that class, and its copy goes out under the V2 name.
#define KV_OPTION_ASSIGN(cls)                                                                     \
    KV_MEMBER(wrp_##cls, cls##_operator_ASSIGMENT, IDispatch* p0, IDispatch** r)                  \
    {                                                                                             \
        return AssignOption<kvT_##cls>(this, p0, r, u"" #cls);                                    \
    }
#define KV_OPTION_ASSIGN_V2(cls)                                                                  \
    KV_OPTION_ASSIGN(cls)                                                                         \
    KV_MEMBER(wrp_##cls, cls##_operator_ASSIGMENT_2, IDispatch* p0, IDispatch** r)                \
    {                                                                                             \
        return AssignOption<kvT_##cls>(this, p0, r, u"" #cls);                                    \
    }

KV_OPTION_ASSIGN(QStyleOptionFocusRect)  // makes: QStyleOptionFocusRect_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionFrame)  // makes: QStyleOptionFrame_operator_ASSIGMENT
KV_OPTION_ASSIGN_V2(QStyleOptionFrameV2)  // makes: QStyleOptionFrameV2_operator_ASSIGMENT QStyleOptionFrameV2_operator_ASSIGMENT_2
KV_OPTION_ASSIGN(QStyleOptionViewItem)  // makes: QStyleOptionViewItem_operator_ASSIGMENT
KV_OPTION_ASSIGN_V2(QStyleOptionViewItemV2)  // makes: QStyleOptionViewItemV2_operator_ASSIGMENT QStyleOptionViewItemV2_operator_ASSIGMENT_2
KV_OPTION_ASSIGN(QStyleOptionComplex)  // makes: QStyleOptionComplex_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionGroupBox)  // makes: QStyleOptionGroupBox_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionHeader)  // makes: QStyleOptionHeader_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionButton)  // makes: QStyleOptionButton_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionToolBar)  // makes: QStyleOptionToolBar_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionTab)  // makes: QStyleOptionTab_operator_ASSIGMENT
KV_OPTION_ASSIGN_V2(QStyleOptionTabV2)  // makes: QStyleOptionTabV2_operator_ASSIGMENT QStyleOptionTabV2_operator_ASSIGMENT_2
KV_OPTION_ASSIGN(QStyleOptionProgressBar)  // makes: QStyleOptionProgressBar_operator_ASSIGMENT
KV_OPTION_ASSIGN_V2(QStyleOptionProgressBarV2)  // makes: QStyleOptionProgressBarV2_operator_ASSIGMENT QStyleOptionProgressBarV2_operator_ASSIGMENT_2
KV_OPTION_ASSIGN(QStyleOptionMenuItem)  // makes: QStyleOptionMenuItem_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionSlider)  // makes: QStyleOptionSlider_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionSpinBox)  // makes: QStyleOptionSpinBox_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionDockWidget)  // makes: QStyleOptionDockWidget_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionToolButton)  // makes: QStyleOptionToolButton_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionComboBox)  // makes: QStyleOptionComboBox_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionToolBox)  // makes: QStyleOptionToolBox_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionRubberBand)  // makes: QStyleOptionRubberBand_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionTitleBar)  // makes: QStyleOptionTitleBar_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionTabWidgetFrame)  // makes: QStyleOptionTabWidgetFrame_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionTabBarBase)  // makes: QStyleOptionTabBarBase_operator_ASSIGMENT
KV_OPTION_ASSIGN(QStyleOptionSizeGrip)  // makes: QStyleOptionSizeGrip_operator_ASSIGMENT
