// Members of the widget family written by hand (each is named "hand" in members.exceptions).
#include <QtCore/QLocale>
#include <QtGui/QCursor>
#include <QtWidgets/QAction>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QCursor.h"
#include "wrp_QWidget.h"

using namespace kvqt::members;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// isEnabled(), setEnabled(bool), layout() and sizeHint(): the data lacks their signatures
KV_MEMBER(wrp_QWidget, QWidget_isEnabled, LONG* r) { return Call<QWidget>(this, Value(r), [](QWidget& s) { return s.QWidget::isEnabled(); }); }
KV_MEMBER(wrp_QWidget, QWidget_setEnabled, LONG p0) { return Call<QWidget>(this, None(), [](QWidget& s, LONG a0) { s.QWidget::setEnabled(a0 != 0); }, p0); }
KV_MEMBER(wrp_QWidget, QWidget_layout, IDispatch** r) { return Call<QWidget>(this, Object(r, u"QLayout"), [](QWidget& s) { return s.QWidget::layout(); }); }
KV_MEMBER(wrp_QWidget, QWidget_sizeHint, IDispatch** r) { return Call<QWidget>(this, Copy(r, u"QSize"), [](QWidget& s) { return s.QWidget::sizeHint(); }); }

// static keyboardGrabber(), mouseGrabber(), setTabOrder(QWidget*, QWidget*)
KV_MEMBER(wrp_QWidget, QWidget_keyboardGrabber, IDispatch** r) { return GuiStatic(this, Object(r, u"QWidget"), []() { return QWidget::keyboardGrabber(); }); }
KV_MEMBER(wrp_QWidget, QWidget_mouseGrabber, IDispatch** r) { return GuiStatic(this, Object(r, u"QWidget"), []() { return QWidget::mouseGrabber(); }); }
KV_MEMBER(wrp_QWidget, QWidget_setTabOrder, IDispatch* p0, IDispatch* p1)
{
    return GuiStatic(
        this, None(), [](QWidget* a0, QWidget* a1) { QWidget::setTabOrder(a0, a1); }, Ptr<QWidget>(p0),
        Ptr<QWidget>(p1));
}

// static pos(), setPos(const QPoint&), setPos(int, int)
KV_MEMBER(wrp_QCursor, QCursor_pos, IDispatch** r) { return GuiStatic(this, Copy(r, u"QPoint"), []() { return QCursor::pos(); }); }
KV_MEMBER(wrp_QCursor, QCursor_setPos, IDispatch* p0) { return GuiStatic(this, None(), [](QPoint& a0) { QCursor::setPos(a0); }, Ref<QPoint>(p0)); }
KV_MEMBER(wrp_QCursor, QCursor_setPos_2, int p0, int p1) { return GuiStatic(this, None(), [](int a0, int a1) { QCursor::setPos(a0, a1); }, p0, p1); }

// addActions(QList<QAction*>), insertActions(QAction*, QList<QAction*>), setLocale(const QLocale&): values no exposer class holds
KV_MEMBER(wrp_QWidget, QWidget_addActions, IDispatch* p0) { return Call<QWidget>(this, None(), [](QWidget& s, QList<QAction*>& a0) { s.QWidget::addActions(ShownAction(s, Unlooped(s, LiveObjects(a0)))); }, OwnCopy<QList<QAction*>>(p0)); }
KV_MEMBER(wrp_QWidget, QWidget_insertActions, IDispatch* p0, IDispatch* p1)
{
    return Call<QWidget>(
        this, None(), [](QWidget& s, QAction* a0, QList<QAction*>& a1) { s.QWidget::insertActions(a0, ShownAction(s, Unlooped(s, LiveObjects(a1)))); },
        Ptr<QAction>(p0), OwnCopy<QList<QAction*>>(p1));
}
KV_MEMBER(wrp_QWidget, QWidget_setLocale, IDispatch* p0) { return Call<QWidget>(this, None(), [](QWidget& s, QLocale& a0) { s.QWidget::setLocale(a0); }, OwnCopy<QLocale>(p0)); }
