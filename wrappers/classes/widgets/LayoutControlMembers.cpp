// Members of the layouts and controls written by hand (each is named "hand"
// in layouts_controls.exceptions).
#include <QtCore/QByteArray>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QAbstractScrollArea.h"
#include "wrp_QBoxLayout.h"
#include "wrp_QCheckBox.h"
#include "wrp_QFocusFrame.h"
#include "wrp_QGridLayout.h"
#include "wrp_QLayout.h"
#include "wrp_QProgressBar.h"
#include "wrp_QSplitter.h"
#include "wrp_QStackedWidget.h"
#include "wrp_QStatusBar.h"

using namespace kvqt::members;

namespace {

// Qt grows a grid to any row or column it is given, one table entry per line
// (and overflows computing the end of a span near INT_MAX): lines are bounded.
constexpr qint64 kGridLines = 1 << 16;

// Qt lays a grid out through a table of all its cells, made anew on every
// layout and indexed in int: the grid grown to rows x columns keeps that
// table within the budget.
void GridCells(const QGridLayout& s, qint64 rows, qint64 columns)
{
    Budget(qMax(rows, qint64(s.rowCount())) * qMax(columns, qint64(s.columnCount())), sizeof(void*));
}

// A cell of a grid, or the cells from (row, column) over the spans (a span
// below 1 reaches the grid's last row or column, as Qt reads it).
void GridCell(const QGridLayout& s, qint64 row, qint64 column, qint64 rowSpan = 1, qint64 columnSpan = 1)
{
    Require(InRange(row, kGridLines) && InRange(column, kGridLines), "the cell is outside the grid");
    if (rowSpan >= 1) AtMost(double(row + rowSpan), kGridLines, "the grid's rows spanned");
    if (columnSpan >= 1) AtMost(double(column + columnSpan), kGridLines, "the grid's columns spanned");
    GridCells(s, row + qMax(rowSpan, qint64(1)), column + qMax(columnSpan, qint64(1)));
    // Qt keeps its spacing between the lines an item spans: the window grows
    // by that much.
    const qint64 rows = rowSpan < 1 ? qMax(s.rowCount() - row, qint64(1)) : rowSpan;
    const qint64 columns = columnSpan < 1 ? qMax(s.columnCount() - column, qint64(1)) : columnSpan;
    LayoutGrowth(s, qMax(rows * qMax(0, s.verticalSpacing()), columns * qMax(0, s.horizontalSpacing())));
}

// A static member of a widget class on the GUI thread.
template <class W, class Res, class F, class... S>
HRESULT OnGui(W* wrapper, Res res, F body, S... specs) noexcept
{
    auto run = [&]() noexcept { return Static(wrapper, res, body, specs...); };
    return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// cellRect(int, int); Qt answers an empty rectangle outside the grid
KV_MEMBER(wrp_QGridLayout, QGridLayout_cellRect, int p0, int p1, IDispatch** r)
{
    return Call<QGridLayout>(
        this, Copy(r, u"QRect"), [](QGridLayout& s, int a0, int a1) { return s.QGridLayout::cellRect(a0, a1); }, p0,
        p1);
}

// Row and column arguments Qt grows the grid to.
KV_MEMBER(wrp_QGridLayout, QGridLayout_addWidget_2, IDispatch* p0, int p1, int p2, int p3, int p4, IDispatch* p5)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, QWidget* a0, int a1, int a2, int a3, int a4, Qt::Alignment& a5) {
            Placed(s, a0);
            GridCell(s, a1, a2, a3, a4);
            s.QGridLayout::addWidget(a0, a1, a2, a3, a4, a5);
        },
        Ptr<QWidget>(p0), p1, p2, p3, p4, Ref<Qt::Alignment>(p5));
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_addWidget_3, IDispatch* p0, int p1, int p2, IDispatch* p3)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, QWidget* a0, int a1, int a2, Qt::Alignment& a3) {
            Placed(s, a0);
            GridCell(s, a1, a2);
            s.QGridLayout::addWidget(a0, a1, a2, a3);
        },
        Ptr<QWidget>(p0), p1, p2, Ref<Qt::Alignment>(p3));
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_addItem, IDispatch* p0, int p1, int p2, int p3, int p4, IDispatch* p5)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, QLayoutItem* a0, int a1, int a2, int a3, int a4, Qt::Alignment& a5) {
            GridCell(s, a1, a2, a3, a4);
            FreeItem(s, a0);
            s.QGridLayout::addItem(a0, a1, a2, a3, a4, a5);
        },
        Ptr<QLayoutItem>(p0), p1, p2, p3, p4, Ref<Qt::Alignment>(p5));
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_addLayout, IDispatch* p0, int p1, int p2, int p3, int p4, IDispatch* p5)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, QLayout* a0, int a1, int a2, int a3, int a4, Qt::Alignment& a5) {
            GridCell(s, a1, a2, a3, a4);
            FreeItem(s, a0);
            s.QGridLayout::addLayout(a0, a1, a2, a3, a4, a5);
        },
        Ptr<QLayout>(p0), p1, p2, p3, p4, Ref<Qt::Alignment>(p5));
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_addLayout_2, IDispatch* p0, int p1, int p2, IDispatch* p3)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, QLayout* a0, int a1, int a2, Qt::Alignment& a3) {
            GridCell(s, a1, a2);
            FreeItem(s, a0);
            s.QGridLayout::addLayout(a0, a1, a2, a3);
        },
        Ptr<QLayout>(p0), p1, p2, Ref<Qt::Alignment>(p3));
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_setColumnMinimumWidth, int p0, int p1)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, int a0, int a1) {
            GridCell(s, 0, a0);
            Length(a1);
            LayoutGrowth(s, a1);
            s.QGridLayout::setColumnMinimumWidth(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_setColumnStretch, int p0, int p1)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, int a0, int a1) {
            GridCell(s, 0, a0);
            Stretches(s, Qt::Horizontal, a0, a1);
            s.QGridLayout::setColumnStretch(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_setRowMinimumHeight, int p0, int p1)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, int a0, int a1) {
            GridCell(s, a0, 0);
            Length(a1);
            LayoutGrowth(s, a1);
            s.QGridLayout::setRowMinimumHeight(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QGridLayout, QGridLayout_setRowStretch, int p0, int p1)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, int a0, int a1) {
            GridCell(s, a0, 0);
            Stretches(s, Qt::Vertical, a0, a1);
            s.QGridLayout::setRowStretch(a0, a1);
        },
        p0, p1);
}
// setDefaultPositioning(int n, Qt::Orientation): Qt grows the grid to n lines
KV_MEMBER(wrp_QGridLayout, QGridLayout_setDefaultPositioning, int p0, LONG p1)
{
    return Call<QGridLayout>(
        this, None(),
        [](QGridLayout& s, int a0, LONG a1) {
            AtMost(a0, kGridLines, "the grid's lines");
            if (Qt::Orientation(a1) == Qt::Horizontal) GridCells(s, 1, a0);
            else GridCells(s, a0, 1);
            s.QGridLayout::setDefaultPositioning(a0, Qt::Orientation(a1));
        },
        p0, p1);
}

// static closestAcceptableSize(const QWidget*, const QSize&)
KV_MEMBER(wrp_QLayout, QLayout_closestAcceptableSize, IDispatch* p0, IDispatch* p1, IDispatch** r)
{
    return OnGui(
        this, Copy(r, u"QSize"),
        [](QWidget* a0, QSize& a1) {
            Require(a0 != nullptr, "the item is null");
            return QLayout::closestAcceptableSize(a0, a1);
        },
        Ptr<QWidget>(p0), Ref<QSize>(p1));
}

// addItem(QLayoutItem*), addLayout(QLayout*, int), insertLayout(int, QLayout*, int)
KV_MEMBER(wrp_QBoxLayout, QBoxLayout_addItem, IDispatch* p0)
{
    return Call<QBoxLayout>(
        this, None(),
        [](QBoxLayout& s, QLayoutItem* a0) {
            FreeItem(s, a0);
            s.QBoxLayout::addItem(a0);
        },
        Ptr<QLayoutItem>(p0));
}
KV_MEMBER(wrp_QBoxLayout, QBoxLayout_addLayout, IDispatch* p0, int p1)
{
    return Call<QBoxLayout>(
        this, None(),
        [](QBoxLayout& s, QLayout* a0, int a1) {
            FreeItem(s, a0);
            Stretches(s, a1);
            s.QBoxLayout::addLayout(a0, a1);
        },
        Ptr<QLayout>(p0), p1);
}
KV_MEMBER(wrp_QBoxLayout, QBoxLayout_insertLayout, int p0, IDispatch* p1, int p2)
{
    return Call<QBoxLayout>(
        this, None(),
        [](QBoxLayout& s, int a0, QLayout* a1, int a2) {
            AtMost(a0, s.QBoxLayout::count(), "the index");
            FreeItem(s, a1);
            Stretches(s, a2);
            s.QBoxLayout::insertLayout(a0, a1, a2);
        },
        p0, Ptr<QLayout>(p1), p2);
}

// qt_check_for_QOBJECT_macro<Class>(const Class&) compiles to nothing: the
// argument is taken and released.
template <class Q, class W>
static HRESULT CheckForObjectMacro(W* wrapper, IDispatch* p0) noexcept
{
    return OnGui(wrapper, None(), [](Q&) {}, Ref<Q>(p0));
}
KV_MEMBER(wrp_QAbstractScrollArea, QAbstractScrollArea_qt_check_for_QOBJECT_macro_QAbstractScrollArea_, IDispatch* p0) { return CheckForObjectMacro<QAbstractScrollArea>(this, p0); }
KV_MEMBER(wrp_QCheckBox, QCheckBox_qt_check_for_QOBJECT_macro_QCheckBox_, IDispatch* p0) { return CheckForObjectMacro<QCheckBox>(this, p0); }
KV_MEMBER(wrp_QProgressBar, QProgressBar_qt_check_for_QOBJECT_macro_QProgressBar_, IDispatch* p0) { return CheckForObjectMacro<QProgressBar>(this, p0); }
KV_MEMBER(wrp_QStackedWidget, QStackedWidget_qt_check_for_QOBJECT_macro_QStackedWidget_, IDispatch* p0) { return CheckForObjectMacro<QStackedWidget>(this, p0); }
KV_MEMBER(wrp_QStatusBar, QStatusBar_qt_check_for_QOBJECT_macro_QStatusBar_, IDispatch* p0) { return CheckForObjectMacro<QStatusBar>(this, p0); }
// QFocusFrame converts a widget implicitly (its constructor takes the
// parent): a focus frame is made over the argument and destroyed again.
KV_MEMBER(wrp_QFocusFrame, QFocusFrame_qt_check_for_QOBJECT_macro_QFocusFrame_, IDispatch* p0) { return OnGui(this, None(), [](QWidget& a0) { QFocusFrame frame(&a0); }, Ref<QWidget>(p0)); }
