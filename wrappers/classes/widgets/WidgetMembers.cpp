// Members of the widget family written by hand (each is named "hand" in members.exceptions).
#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QActionEvent.h"
#include "wrp_QCloseEvent.h"
#include "wrp_QContextMenuEvent.h"
#include "wrp_QCursor.h"
#include "wrp_QDesktopWidget.h"
#include "wrp_QDrag.h"
#include "wrp_QDragEnterEvent.h"
#include "wrp_QDragLeaveEvent.h"
#include "wrp_QDragMoveEvent.h"
#include "wrp_QDropEvent.h"
#include "wrp_QFileOpenEvent.h"
#include "wrp_QFocusEvent.h"
#include "wrp_QHelpEvent.h"
#include "wrp_QHideEvent.h"
#include "wrp_QHoverEvent.h"
#include "wrp_QIconDragEvent.h"
#include "wrp_QInputEvent.h"
#include "wrp_QInputMethodEvent.h"
#include "wrp_QKeyEvent.h"
#include "wrp_QKeySequence.h"
#include "wrp_QMouseEvent.h"
#include "wrp_QMoveEvent.h"
#include "wrp_QPaintEvent.h"
#include "wrp_QResizeEvent.h"
#include "wrp_QShortcutEvent.h"
#include "wrp_QShowEvent.h"
#include "wrp_QStatusTipEvent.h"
#include "wrp_QTabletEvent.h"
#include "wrp_QWhatsThisClickedEvent.h"
#include "wrp_QWheelEvent.h"
#include "wrp_QWidget.h"
#include "wrp_QWindowStateChangeEvent.h"

using namespace kvqt::members;

namespace {

// A static member that reads or changes application-wide GUI state, run on
// the application object's thread like the members of widgets.
template <class W, class Res, class F, class... S>
HRESULT GuiStatic(W* wrapper, Res res, F body, S... specs) noexcept
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return E_UNEXPECTED;
    auto run = [&]() noexcept { return Static(wrapper, res, body, specs...); };
    return OnObjectThread(app, [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

}  // namespace

// isEnabled(), setEnabled(bool), layout() and sizeHint(): the data lacks their signatures
KV_MEMBER(wrp_QWidget, QWidget_isEnabled, LONG* r) { return Call<QWidget>(this, Value(r), [](QWidget& s) { return s.QWidget::isEnabled(); }); }
KV_MEMBER(wrp_QWidget, QWidget_setEnabled, LONG p0) { return Call<QWidget>(this, None(), [](QWidget& s, LONG a0) { s.QWidget::setEnabled(a0 != 0); }, p0); }
KV_MEMBER(wrp_QWidget, QWidget_layout, IDispatch** r) { return Call<QWidget>(this, Object(r, u"QLayout"), [](QWidget& s) { return s.QWidget::layout(); }); }
KV_MEMBER(wrp_QWidget, QWidget_sizeHint, IDispatch** r) { return Call<QWidget>(this, Copy(r, u"QSize"), [](QWidget& s) { return s.QWidget::sizeHint(); }); }

// static keyboardGrabber(), mouseGrabber(), setTabOrder(QWidget*, QWidget*)
KV_MEMBER(wrp_QWidget, QWidget_keyboardGrabber, IDispatch** r) { return GuiStatic(this, Object(r, u"QWidget"), []() { return QWidget::keyboardGrabber(); }); }
KV_MEMBER(wrp_QWidget, QWidget_mouseGrabber, IDispatch** r) { return GuiStatic(this, Object(r, u"QWidget"), []() { return QWidget::mouseGrabber(); }); }
KV_MEMBER(wrp_QWidget, QWidget_setTabOrder, IDispatch* p0, IDispatch* p1) { return GuiStatic(this, None(), [](QWidget* a0, QWidget* a1) { QWidget::setTabOrder(a0, a1); }, Ptr<QWidget>(p0), Ptr<QWidget>(p1)); }

// static pos(), setPos(const QPoint&), setPos(int, int)
KV_MEMBER(wrp_QCursor, QCursor_pos, IDispatch** r) { return GuiStatic(this, Copy(r, u"QPoint"), []() { return QCursor::pos(); }); }
KV_MEMBER(wrp_QCursor, QCursor_setPos, IDispatch* p0) { return GuiStatic(this, None(), [](QPoint& a0) { QCursor::setPos(a0); }, Ref<QPoint>(p0)); }
KV_MEMBER(wrp_QCursor, QCursor_setPos_2, int p0, int p1) { return GuiStatic(this, None(), [](int a0, int a1) { QCursor::setPos(a0, a1); }, p0, p1); }

// Destructors: the instance belongs to whoever made it, who destroys it again.
#define KV_REFUSED_DESTRUCTOR(cls) \
    KV_MEMBER(wrp_##cls, cls##_DTOR_##cls, ) { return E_ACCESSDENIED; }
KV_REFUSED_DESTRUCTOR(QWidget)
KV_REFUSED_DESTRUCTOR(QDesktopWidget)
KV_REFUSED_DESTRUCTOR(QDrag)
KV_REFUSED_DESTRUCTOR(QKeySequence)
KV_REFUSED_DESTRUCTOR(QCursor)
KV_REFUSED_DESTRUCTOR(QInputEvent)
KV_REFUSED_DESTRUCTOR(QMouseEvent)
KV_REFUSED_DESTRUCTOR(QHoverEvent)
KV_REFUSED_DESTRUCTOR(QWheelEvent)
KV_REFUSED_DESTRUCTOR(QTabletEvent)
KV_REFUSED_DESTRUCTOR(QKeyEvent)
KV_REFUSED_DESTRUCTOR(QFocusEvent)
KV_REFUSED_DESTRUCTOR(QContextMenuEvent)
KV_REFUSED_DESTRUCTOR(QShortcutEvent)
KV_REFUSED_DESTRUCTOR(QInputMethodEvent)
KV_REFUSED_DESTRUCTOR(QPaintEvent)
KV_REFUSED_DESTRUCTOR(QMoveEvent)
KV_REFUSED_DESTRUCTOR(QResizeEvent)
KV_REFUSED_DESTRUCTOR(QCloseEvent)
KV_REFUSED_DESTRUCTOR(QIconDragEvent)
KV_REFUSED_DESTRUCTOR(QShowEvent)
KV_REFUSED_DESTRUCTOR(QHideEvent)
KV_REFUSED_DESTRUCTOR(QDropEvent)
KV_REFUSED_DESTRUCTOR(QDragMoveEvent)
KV_REFUSED_DESTRUCTOR(QDragEnterEvent)
KV_REFUSED_DESTRUCTOR(QDragLeaveEvent)
KV_REFUSED_DESTRUCTOR(QHelpEvent)
KV_REFUSED_DESTRUCTOR(QStatusTipEvent)
KV_REFUSED_DESTRUCTOR(QWhatsThisClickedEvent)
KV_REFUSED_DESTRUCTOR(QActionEvent)
KV_REFUSED_DESTRUCTOR(QFileOpenEvent)
KV_REFUSED_DESTRUCTOR(QWindowStateChangeEvent)
