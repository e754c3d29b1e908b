// QWidget and desktop members as a host calls them: from a host thread on
// widgets of the GUI thread, with the member pattern's edge cases.
#include <QtCore/QDataStream>
#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtCore/QTimer>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

struct Scene {
    QWidget window;
    QWidget* child = new QWidget(&window);
    QSpinBox* spin = new QSpinBox(child);  // its exposer's chain is a shortened one
    QWidget other;
    CComPtr<IDispatch> w = Make(u"QWidget", &window);
};

struct RoundTrip {
    const char* what;
    // Sets through members and reads back through members; true when the
    // value read is the one set.
    std::function<bool(Scene&)> run;
};

bool Ok(const Result& r) { return r.hr == S_OK; }

std::vector<RoundTrip> RoundTrips()
{
    return {
        {"geometry from four numbers", [](Scene& s) {
             if (!Ok(Call(s.w, "QWidget_setGeometry_2", {Int(10), Int(20), Int(30), Int(40)}))) return false;
             QRect* g = Out<QRect>(Call(s.w, "QWidget_geometry"));
             return g && *g == QRect(10, 20, 30, 40) && Num(Call(s.w, "QWidget_width")) == 30 &&
                    Num(Call(s.w, "QWidget_height")) == 40 && Num(Call(s.w, "QWidget_x")) == 10; }},
        {"geometry from a rectangle", [](Scene& s) {
             QRect r(1, 2, 3, 4);
             if (!Ok(Call(s.w, "QWidget_setGeometry", {Obj(Make(u"QRect", &r))}))) return false;
             QSize* size = Out<QSize>(Call(s.w, "QWidget_size"));
             return size && *size == QSize(3, 4) && s.window.geometry() == r; }},
        {"an empty rectangle ends one before it starts", [](Scene& s) {
             if (!Ok(Call(s.w, "QWidget_setGeometry_2", {Int(5), Int(6), Int(0), Int(0)}))) return false;
             QRect* g = Out<QRect>(Call(s.w, "QWidget_geometry"));
             return g && g->right() == 4 && g->bottom() == 5; }},
        {"move and resize", [](Scene& s) {
             return Ok(Call(s.w, "QWidget_move_2", {Int(7), Int(8)})) && Ok(Call(s.w, "QWidget_resize_2", {Int(50), Int(60)})) &&
                    s.window.pos() == QPoint(7, 8) && s.window.size() == QSize(50, 60); }},
        {"visibility", [](Scene& s) {
             if (!Ok(Call(s.w, "QWidget_show")) || Num(Call(s.w, "QWidget_isVisible")) != 1) return false;
             if (!Ok(Call(s.w, "QWidget_setHidden", {I4(5)}))) return false;
             return Num(Call(s.w, "QWidget_isHidden")) == 1 && Num(Call(s.w, "QWidget_isVisible")) == 0; }},
        {"enabled", [](Scene& s) {
             if (!Ok(Call(s.w, "QWidget_setEnabled", {I4(0)})) || Num(Call(s.w, "QWidget_isEnabled")) != 0) return false;
             CComPtr<IDispatch> c = Make(u"QWidget", s.child);
             if (Num(Call(c, "QWidget_isEnabled")) != 0) return false;
             return Ok(Call(s.w, "QWidget_setEnabled", {I4(-1)})) && Num(Call(s.w, "QWidget_isEnabled")) == 1 && s.window.isEnabled(); }},
        {"focus policy and focus", [](Scene& s) {
             CComPtr<IDispatch> c = Make(u"QWidget", s.child);
             if (!Ok(Call(c, "QWidget_setFocusPolicy", {I4(Qt::StrongFocus)}))) return false;
             if (Num(Call(c, "QWidget_focusPolicy")) != Qt::StrongFocus) return false;
             Call(s.w, "QWidget_show");
             Call(s.w, "QWidget_activateWindow");
             // The activation reaches the window as an event of the GUI thread.
             for (int i = 0; i < 500 && Num(Call(s.w, "QWidget_isActiveWindow")) != 1; ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             if (!Ok(Call(c, "QWidget_setFocus_2"))) return false;
             Result f = Call(s.w, "QWidget_focusWidget");
             return Num(Call(c, "QWidget_hasFocus")) == 1 && InstanceOf(f.Dispatch()) == s.child; }},
        {"window title", [](Scene& s) {
             QString title("Title of a window");
             if (!Ok(Call(s.w, "QWidget_setWindowTitle", {Obj(Make(u"QString", &title))}))) return false;
             QString* back = Out<QString>(Call(s.w, "QWidget_windowTitle"));
             return back && *back == title; }},
        {"style sheet", [](Scene& s) {
             QString sheet("QWidget { color: red }");
             if (!Ok(Call(s.w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &sheet))}))) return false;
             QString* back = Out<QString>(Call(s.w, "QWidget_styleSheet"));
             return back && *back == sheet; }},
        {"size policy from two policies", [](Scene& s) {
             if (!Ok(Call(s.w, "QWidget_setSizePolicy_2", {I4(QSizePolicy::Expanding), I4(QSizePolicy::Fixed)}))) return false;
             Result p = Call(s.w, "QWidget_sizePolicy");
             return p.hr == S_OK && Num(Call(p.Dispatch(), "QSizePolicy_horizontalPolicy")) == QSizePolicy::Expanding &&
                    Num(Call(p.Dispatch(), "QSizePolicy_verticalPolicy")) == QSizePolicy::Fixed; }},
        {"size policy by value", [](Scene& s) {
             QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Ignored);
             policy.setHorizontalStretch(3);
             if (!Ok(Call(s.w, "QWidget_setSizePolicy_3", {Obj(Make(u"QSizePolicy", &policy))}))) return false;
             QSizePolicy* back = Out<QSizePolicy>(Call(s.w, "QWidget_sizePolicy"));
             return back && *back == policy && s.window.sizePolicy() == policy; }},
        {"cursor shape", [](Scene& s) {
             QCursor cursor(Qt::WaitCursor);
             if (!Ok(Call(s.w, "QWidget_setCursor", {Obj(Make(u"QCursor", &cursor))}))) return false;
             Result c = Call(s.w, "QWidget_cursor");
             return c.hr == S_OK && Num(Call(c.Dispatch(), "QCursor_shape")) == Qt::WaitCursor &&
                    Ok(Call(s.w, "QWidget_unsetCursor")) && s.window.cursor().shape() == Qt::ArrowCursor; }},
        {"mouse tracking is attribute 2", [](Scene& s) {
             return Ok(Call(s.w, "QWidget_setMouseTracking", {I4(2)})) &&
                    Num(Call(s.w, "QWidget_testAttribute", {I4(Qt::WA_MouseTracking)})) == 1 &&
                    Num(Call(s.w, "QWidget_hasMouseTracking")) == 1; }},
        {"an attribute in the high words", [](Scene& s) {
             return Ok(Call(s.w, "QWidget_setAttribute", {I4(Qt::WA_AttributeCount - 1), I4(1)})) &&
                    Num(Call(s.w, "QWidget_testAttribute", {I4(Qt::WA_AttributeCount - 1)})) == 1; }},
        {"palette roles", [](Scene& s) {
             return Ok(Call(s.w, "QWidget_setBackgroundRole", {I4(QPalette::Base)})) &&
                    Num(Call(s.w, "QWidget_backgroundRole")) == QPalette::Base &&
                    Ok(Call(s.w, "QWidget_setForegroundRole", {I4(QPalette::NoRole)})); }},
        {"window flags", [](Scene& s) {
             Qt::WindowFlags tool = Qt::Tool;
             return Ok(Call(s.w, "QWidget_setWindowFlags", {Obj(Make(u"Qt::WindowFlags", &tool))})) &&
                    Num(Call(s.w, "QWidget_windowType")) == Qt::Tool; }},
        {"reparenting", [](Scene& s) {
             CComPtr<IDispatch> c = Make(u"QWidget", s.child);
             if (!Ok(Call(c, "QWidget_setParent", {Obj(Make(u"QWidget", &s.other))}))) return false;
             Result p = Call(c, "QWidget_parentWidget_2");
             const bool moved = InstanceOf(p.Dispatch()) == &s.other;
             return Ok(Call(c, "QWidget_setParent", {Obj(s.w)})) && moved && s.child->parentWidget() == &s.window; }},
    };
}

TEST(WidgetMembers, RoundTripsFromAHostThread)
{
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.what);
        Scene scene;
        bool ok = false;
        FromHost([&] { ok = c.run(scene); });
        EXPECT_TRUE(ok);
    }
}

TEST(WidgetMembers, RefusalsChangeNothing)
{
    Scene s;
    QString text("x");
    CComPtr<IDispatch> child = Make(u"QWidget", s.child);
    CComPtr<IDispatch> spin = Make(u"QSpinBox", s.spin);
    Qt::WindowFlags flags = Qt::Widget;
    CComPtr<IDispatch> noFlags = Make(u"QFlags<enum Qt::WindowType>", &flags);
    CComPtr<IDispatch> string = Make(u"QString", &text);
    // A window the main window owns: Qt's ancestor test stops at a window's edge.
    QWidget owned(&s.window, Qt::Window);
    CComPtr<IDispatch> ownedWindow = Make(u"QWidget", &owned);
    // A list view whose viewport is a push button: the button's focus proxy
    // is the view, and it sits inside the view.
    auto* view = new QListView(&s.window);
    auto* button = new QPushButton;
    view->setViewport(button);
    CComPtr<IDispatch> viewx = Make(u"QListView", view), buttonx = Make(u"QPushButton", button);
    struct Case {
        const char* what;
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
    } cases[] = {
        {"attribute past the last", s.w, "QWidget_setAttribute", {I4(Qt::WA_AttributeCount), I4(1)}, E_INVALIDARG},
        {"painted on the screen", s.w, "QWidget_setAttribute", {I4(Qt::WA_PaintOnScreen), I4(1)}, E_INVALIDARG},
        {"painted on the screen, a child", child, "QWidget_setAttribute", {I4(Qt::WA_PaintOnScreen), I4(-1)}, E_INVALIDARG},
        {"no longer painted on the screen", s.w, "QWidget_setAttribute", {I4(Qt::WA_PaintOnScreen), I4(0)}, S_OK},
        {"negative attribute", s.w, "QWidget_testAttribute", {I4(-1)}, E_INVALIDARG},
        {"huge attribute", s.w, "QWidget_testAttribute", {I4(1 << 20)}, E_INVALIDARG},
        {"background role past the last", s.w, "QWidget_setBackgroundRole", {I4(QPalette::NColorRoles)}, E_INVALIDARG},
        {"negative foreground role", s.w, "QWidget_setForegroundRole", {I4(-3)}, E_INVALIDARG},
        {"a widget as its own parent", s.w, "QWidget_setParent", {Obj(s.w)}, E_INVALIDARG},
        {"a widget under its descendant", s.w, "QWidget_setParent", {Obj(spin)}, E_INVALIDARG},
        {"a widget under its descendant, with flags", s.w, "QWidget_setParent_2", {Obj(child), Obj(noFlags)}, E_INVALIDARG},
        {"a window under a window it owns", s.w, "QWidget_setParent", {Obj(ownedWindow)}, E_INVALIDARG},
        {"a window under a window it owns, with flags", s.w, "QWidget_setParent_2", {Obj(ownedWindow), Obj(noFlags)},
         E_INVALIDARG},
        {"a string for a widget", child, "QWidget_setParent", {Obj(string)}, E_INVALIDARG},
        {"the destructor", child, "QWidget_DTOR_QWidget", {}, E_ACCESSDENIED},
        {"a scroll that moves a child past the coordinates", s.w, "QWidget_scroll", {Int(5), Int(INT_MAX - 1)}, E_INVALIDARG},
        {"a scroll by more than the coordinates", child, "QWidget_scroll", {Int(-(1 << 24)), Int(0)}, E_INVALIDARG},
        {"a scroll within them", s.w, "QWidget_scroll", {Int(5), Int(1 << 20)}, S_OK},
        {"a tab order putting a view's viewport after the view", s.w, "QWidget_setTabOrder", {Obj(viewx), Obj(buttonx)},
         E_INVALIDARG},
        {"a tab order putting a view after its viewport", s.w, "QWidget_setTabOrder", {Obj(buttonx), Obj(viewx)},
         E_INVALIDARG},
        {"a tab order between a spin box and a view", s.w, "QWidget_setTabOrder", {Obj(spin), Obj(viewx)}, S_OK},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        HRESULT hr = S_OK;
        FromHost([&] {
            switch (c.args.size()) {
            case 0: hr = Call(c.d, c.member).hr; break;
            case 1: hr = Call(c.d, c.member, {c.args[0]}).hr; break;
            default: hr = Call(c.d, c.member, {c.args[0], c.args[1]}).hr; break;
            }
        });
        EXPECT_EQ(hr, c.expected);
    }
    // The window's tab chain is one ring, both ways.
    for (QWidget* w : s.window.findChildren<QWidget*>()) EXPECT_EQ(w->nextInFocusChain()->previousInFocusChain(), w);
    EXPECT_EQ(s.window.parentWidget(), nullptr);
    EXPECT_EQ(s.child->parentWidget(), &s.window);
    EXPECT_EQ(s.window.backgroundRole(), QPalette::Window);
    EXPECT_FALSE(s.window.testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_FALSE(s.child->testAttribute(Qt::WA_PaintOnScreen));
}

// A window never sized takes, as Qt shows it, the size Qt fits it to: with
// no layout and no size hint, its children's rectangle plus twice its offset.
// A child moved a million pixels in would make a backing store of gigabytes.
// Right to left, Qt places a menu bar's actions from its parent's right end:
// with a corner widget, the hint of a bar a plain layout holds follows the
// window's width and every layout pass grows the window (Qt alone: 248 pixels
// a pass without end). Without one the window keeps its width.
// Right to left, a menu bar with a corner widget that a plain layout holds
// grows its window at every layout, whichever of the three came last: the
// direction, the corner widget or the layout.
TEST(WidgetMembers, AMenuBarLaidOutRightToLeftGrowsNoWindow)
{
    struct BarWindow {
        BarWindow(bool corner, bool placed) : bar(new QMenuBar)
        {
            for (int i = 0; i < 4; ++i) bar->addAction(QStringLiteral("Action %1").arg(i));
            if (corner) bar->setCornerWidget(new QScrollArea, Qt::TopRightCorner);
            grid->addWidget(new QLabel("x"), 0, 0);
            if (placed) grid->addWidget(bar, 0, 1);
            window.show();
            QApplication::processEvents();
        }
        ~BarWindow()
        {
            if (bar && !bar->parent()) delete bar;
        }
        QWidget window;
        QGridLayout* grid = new QGridLayout(&window);
        QPointer<QMenuBar> bar;
    };
    const auto rightToLeft = [](BarWindow& b) { b.window.setLayoutDirection(Qt::RightToLeft); };
    const auto barLeftToRight = [](BarWindow& b) { b.bar->setLayoutDirection(Qt::LeftToRight); };
    const auto setDirection = [](BarWindow& b) {
        return CallArgs(Make(u"QWidget", &b.window), "QWidget_setLayoutDirection", {I4(Qt::RightToLeft)}).hr;
    };
    const auto unsetDirection = [](BarWindow& b) {
        return CallArgs(Make(u"QMenuBar", b.bar.data()), "QWidget_unsetLayoutDirection", {}).hr;
    };
    const auto giveCorner = [](BarWindow& b) {
        return CallArgs(Make(u"QMenuBar", b.bar.data()), "QMenuBar_setCornerWidget",
                        {Obj(Make(u"QWidget", new QScrollArea)), I4(Qt::TopRightCorner)}).hr;
    };
    const auto place = [](BarWindow& b) {
        return CallArgs(Make(u"QGridLayout", b.grid), "QGridLayout_addWidget", {Obj(Make(u"QMenuBar", b.bar.data()))}).hr;
    };
    const struct {
        const char* what;
        bool corner, placed;
        std::function<void(BarWindow&)> before;
        std::function<HRESULT(BarWindow&)> call;
        HRESULT hr;
    } doors[] = {
        {"the window made right to left", true, true, nullptr, setDirection, E_INVALIDARG},
        {"the window made right to left, the bar without a corner", false, true, nullptr, setDirection, S_OK},
        {"the window made right to left, the bar kept left to right", true, true, barLeftToRight, setDirection, S_OK},
        {"the bar's own direction unset under a window right to left", true, true,
         [&](BarWindow& b) { (barLeftToRight(b), rightToLeft(b)); }, unsetDirection, E_INVALIDARG},
        {"the same without a corner", false, true, [&](BarWindow& b) { (barLeftToRight(b), rightToLeft(b)); }, unsetDirection, S_OK},
        {"a corner widget given to a bar right to left", false, true, rightToLeft, giveCorner, E_INVALIDARG},
        {"a corner widget given to a bar left to right", false, true, nullptr, giveCorner, S_OK},
        {"the bar put into a layout right to left", true, false, rightToLeft, place, E_INVALIDARG},
        {"the same without a corner", false, false, rightToLeft, place, S_OK},
        {"the bar made right to left put into a layout left to right", true, false,
         [](BarWindow& b) { b.bar->setLayoutDirection(Qt::RightToLeft); }, place, E_INVALIDARG},
    };
    for (const auto& door : doors) {
        SCOPED_TRACE(door.what);
        BarWindow b(door.corner, door.placed);
        if (door.before) door.before(b);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_EQ(door.call(b), door.hr);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        const int width = b.window.width();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(b.window.width(), width);
        EXPECT_LT(width, 2000);
    }
}

// Layouts grow a window within 8192 pixels each way: a window given more on
// one side (a million pixels tall and two wide passes the budget) would pass
// it as its layout widens it. A child takes any size within the budget.
TEST(WidgetMembers, AWindowIsSizedWithinItsLayoutsReach)
{
    QWidget window;
    new QVBoxLayout(&window);
    window.resize(400, 300);
    QScrollArea area;
    auto* canvas = new QWidget;
    area.setWidget(canvas);
    CComPtr<IDispatch> w = Make(u"QWidget", &window), c = Make(u"QWidget", canvas);
    EXPECT_EQ(CallArgs(w, "QWidget_resize_2", {Int(2), Int(1114111)}).hr, E_INVALIDARG);
    EXPECT_EQ(CallArgs(w, "QWidget_setGeometry_2", {Int(0), Int(0), Int(9000), Int(20)}).hr, E_INVALIDARG);
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_EQ(CallArgs(w, "QWidget_resize_2", {Int(1600), Int(8000)}).hr, S_OK);
    EXPECT_EQ(window.size(), QSize(1600, 8000));
    EXPECT_EQ(CallArgs(c, "QWidget_resize_2", {Int(2), Int(1114111)}).hr, S_OK);
    EXPECT_EQ(canvas->height(), 1114111);
}

// A saved geometry as a widget's saveGeometry writes it (version 3).
QByteArray SavedGeometry(QRect normal, QRect geometry, bool maximized = false)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << geometry << normal << qint32(0) << quint8(maximized)
        << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width()) << geometry;
    return bytes;
}

// Qt sets a widget to the rectangles its saved geometry names as they are: a
// window restored so is sized within its layouts' reach, as resized.
TEST(WidgetMembers, ASavedGeometryIsSetWithinItsLayoutsReach)
{
    QWidget saved;
    saved.setGeometry(30, 40, 300, 200);
    struct Case {
        const char* what;
        QByteArray state;
        HRESULT hr;
        QSize size;
    };
    const QRect tall(0, 0, 234, 8000000), small(10, 20, 300, 200);
    const std::vector<Case> cases = {
        {"one a window saved", saved.saveGeometry(), S_OK, QSize(300, 200)},
        {"one naming no rectangle (the size hint)", SavedGeometry(QRect(), QRect()), S_OK, QSize()},
        {"no saved geometry", QByteArray("geometry"), S_OK, QSize(100, 100)},
        {"a geometry eight million pixels tall", SavedGeometry(small, tall), E_INVALIDARG, QSize(100, 100)},
        {"a maximized window's normal geometry as tall", SavedGeometry(tall, small, true), E_INVALIDARG, QSize(100, 100)},
        {"ends an int cannot hold apart", SavedGeometry(small, QRect(QPoint(0, -2000000000), QPoint(99, 2000000000))),
         E_INVALIDARG, QSize(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(100, 100);
        QByteArray state = c.state;
        EXPECT_EQ(Call(Make(u"QWidget", &window), "QWidget_restoreGeometry", {Obj(Make(u"QByteArray", &state))}).hr, c.hr);
        if (c.size.isValid()) EXPECT_EQ(window.size(), c.size);
    }
}

// A window painted straight on the screen (a desktop screen's, given other
// window flags so that it takes children) paints its children through a paint
// engine of their own that none of Qt 5's widgets has: shown holding one, a
// line edit painted with an inactive painter and crashed.
TEST(WidgetMembers, ADesktopScreensWindowShowsNoWidgets)
{
    QWidget onScreen;
    onScreen.setAttribute(Qt::WA_PaintOnScreen);  // the plug-in never turns it on
    new QLineEdit(&onScreen);
    CComPtr<IDispatch> d = Make(u"QWidget", &onScreen);
    for (const char* member : {"QWidget_show", "QWidget_showMaximized"}) EXPECT_EQ(Call(d, member).hr, E_INVALIDARG) << member;
    EXPECT_EQ(CallArgs(d, "QWidget_setVisible", {I4(1)}).hr, E_INVALIDARG);
    EXPECT_EQ(CallArgs(d, "QWidget_setHidden", {I4(0)}).hr, E_INVALIDARG);
    EXPECT_FALSE(onScreen.isVisible());
}

TEST(WidgetMembers, AWindowShownUnsizedIsFittedWithinTheBudget)
{
    struct Window {
        explicit Window(int childX)
        {
            auto* child = new QWidget(&dialog);
            child->resize(40, 30);
            child->move(childX, 3);
        }
        QDialog dialog;
        CComPtr<IDispatch> d = Make(u"QDialog", &dialog);
    };
    constexpr int kFar = 1 << 20;
    struct Shown {
        const char* member;
        std::vector<VARIANT> args;
    };
    const std::vector<Shown> shows = {
        {"QWidget_show", {}},          {"QWidget_showNormal", {}},     {"QWidget_showMaximized", {}},
        {"QWidget_setVisible", {I4(1)}}, {"QWidget_setHidden", {I4(0)}}, {"QWidget_adjustSize", {}},
    };
    {
        Window far(kFar);
        for (const Shown& show : shows) {
            SCOPED_TRACE(show.member);
            const Result r = CallArgs(far.d, show.member, show.args);
            EXPECT_EQ(r.hr, E_INVALIDARG);
            EXPECT_TRUE(far.dialog.isHidden());
            EXPECT_LT(far.dialog.width(), kFar);
        }
        // Modal, it would be fitted the same way before its loop began.
        QTimer::singleShot(2000, &far.dialog, &QDialog::reject);
        EXPECT_EQ(Call(far.d, "QDialog_exec").hr, E_INVALIDARG);
    }
    {
        // Sized by the application, Qt keeps its size; shown, it fits it no more.
        Window sized(kFar);
        sized.dialog.resize(300, 200);
        EXPECT_EQ(Call(sized.d, "QWidget_show").hr, S_OK);
        EXPECT_EQ(sized.dialog.size(), QSize(300, 200));
        EXPECT_EQ(Call(sized.d, "QWidget_show").hr, S_OK);
        EXPECT_EQ(Call(sized.d, "QWidget_adjustSize").hr, E_INVALIDARG);
        EXPECT_EQ(sized.dialog.size(), QSize(300, 200));
    }
    // A child near by: shown at the size Qt gives a twin it shows itself.
    Window near(500), twin(500);
    twin.dialog.show();
    for (const Shown& show : shows) {
        SCOPED_TRACE(show.member);
        EXPECT_EQ(CallArgs(near.d, show.member, show.args).hr, S_OK);
        if (show.member == shows.front().member) {
            EXPECT_EQ(near.dialog.size(), twin.dialog.size());
        }
    }
}

// Action lists and locales have no exposer class: only a copy the plug-in
// handed out goes back in, and each action of a list must still be alive.
TEST(WidgetMembers, ActionListsAndLocalesGoBackAsOwnCopies)
{
    QWidget source, target, doomedHolder;
    QAction* a = new QAction("a", &source);
    QAction* b = new QAction("b", &source);
    source.addActions({a, b});
    source.setLocale(QLocale(QLocale::German, QLocale::Germany));
    QActionGroup group(nullptr);
    QAction* c = group.addAction("c");
    auto* doomed = new QAction("doomed", &doomedHolder);
    doomedHolder.addAction(doomed);
    CComPtr<IDispatch> s = Make(u"QWidget", &source), t = Make(u"QWidget", &target);
    // A menu shown in another: that one's actions hold the menu's own action.
    QMenu looped, outer;
    outer.addMenu(&looped);

    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result actions = Call(s, "QWidget_actions");
    Result grouped = Call(Make(u"QActionGroup", &group), "QActionGroup_actions");
    Result withDoomed = Call(Make(u"QWidget", &doomedHolder), "QWidget_actions");
    Result locale = Call(s, "QWidget_locale");
    Result outerActions = Call(Make(u"QWidget", &outer), "QWidget_actions");
    SetNotificator(nullptr);
    ASSERT_EQ(notificator.types, (std::vector<std::u16string>{u"QList<QAction *>", u"QList<QAction *>", u"QList<QAction *>",
                                                              u"QLocale", u"QList<QAction *>"}));
    delete doomed;

    // Round trips from a host thread, run on the widget's thread.
    FromHost([&] {
        EXPECT_EQ(Call(t, "QWidget_addActions", {Obj(actions.Dispatch())}).hr, S_OK);
        EXPECT_EQ(Call(t, "QWidget_insertActions", {Obj(Make(u"QAction", a)), Obj(grouped.Dispatch())}).hr, S_OK);
        EXPECT_EQ(Call(t, "QWidget_setLocale", {Obj(locale.Dispatch())}).hr, S_OK);
    });
    EXPECT_EQ(target.actions(), (QList<QAction*>{c, a, b}));
    EXPECT_EQ(target.locale(), source.locale());

    QList<QAction*> mine{a};
    QLocale myLocale(QLocale::Italian, QLocale::Italy);
    CComPtr<IDispatch> foreignList = Make(u"QString", &mine), foreignLocale = Make(u"QString", &myLocale);
    QWidget empty;
    CComPtr<IDispatch> e = Make(u"QWidget", &empty);
    CComPtr<IDispatch> lp = Make(u"QMenu", &looped);
    const MemberCase cases[] = {
        {"a list holding the menu's own action", lp, "QWidget_addActions", {Obj(outerActions.Dispatch())}, E_INVALIDARG},
        {"insertion of a list holding the menu's own action", lp, "QWidget_insertActions", {Obj(nullptr), Obj(outerActions.Dispatch())},
         E_INVALIDARG},
        {"a list the host made", e, "QWidget_addActions", {Obj(foreignList)}, E_INVALIDARG},
        {"no list", e, "QWidget_addActions", {Obj(nullptr)}, E_POINTER},
        {"a list with an action deleted since", e, "QWidget_addActions", {Obj(withDoomed.Dispatch())}, E_INVALIDARG},
        {"insertion of a list with an action deleted since", e, "QWidget_insertActions", {Obj(nullptr), Obj(withDoomed.Dispatch())},
         E_INVALIDARG},
        {"insertion of a list the host made", e, "QWidget_insertActions", {Obj(nullptr), Obj(foreignList)}, E_INVALIDARG},
        {"a locale the host made", e, "QWidget_setLocale", {Obj(foreignLocale)}, E_INVALIDARG},
        {"a list for a locale", e, "QWidget_setLocale", {Obj(actions.Dispatch())}, E_INVALIDARG},
        {"no locale", e, "QWidget_setLocale", {Obj(nullptr)}, E_POINTER},
    };
    for (const MemberCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(CallArgs(k.d, k.member, k.args).hr, k.expected);
    }
    EXPECT_TRUE(empty.actions().isEmpty());
    EXPECT_TRUE(looped.actions().isEmpty());
    EXPECT_FALSE(empty.testAttribute(Qt::WA_SetLocale));
}

// qt_metacall hands the script's argument array to the method Qt runs: only a
// public method without parameters or result runs, on the widget's thread.
TEST(WidgetMembers, MetaCallRunsOnlyMethodsWithoutArguments)
{
    Scene s;
    s.window.show();
    const QMetaObject& meta = QWidget::staticMetaObject;
    const int invoke = QMetaObject::InvokeMetaMethod;
    struct Case {
        const char* what;
        int call;
        int id;
        HRESULT expected;
    };
    std::vector<Case> cases = {
        {"a slot with a parameter", invoke, meta.indexOfMethod("setEnabled(bool)"), E_INVALIDARG},
        {"a slot with a result", invoke, meta.indexOfMethod("close()"), E_INVALIDARG},
        {"deleteLater", invoke, meta.indexOfMethod("deleteLater()"), E_INVALIDARG},
        {"a signal without parameters", invoke, meta.indexOfMethod("destroyed()"), E_INVALIDARG},
        {"a property read", QMetaObject::ReadProperty, 0, E_INVALIDARG},
        {"a negative index", invoke, -1, E_INVALIDARG},
        {"past the last method", invoke, meta.methodCount(), E_INVALIDARG},
    };
    for (int i = 0; i < meta.methodCount(); ++i)
        if (meta.method(i).access() == QMetaMethod::Private && meta.method(i).parameterCount() == 0)
            cases.push_back({"a private slot", invoke, i, E_INVALIDARG});
    cases.push_back({"hide", invoke, meta.indexOfMethod("hide()"), S_OK});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.call == invoke && std::string(c.what) != "a negative index") {
            ASSERT_GE(c.id, 0);
        }
        HRESULT hr = S_OK;
        FromHost([&] { hr = Call(s.w, "QWidget_qt_metacall", {I4(c.call), Int(c.id), RefAddress(nullptr)}).hr; });
        EXPECT_EQ(hr, c.expected);
        EXPECT_EQ(s.window.isHidden(), c.expected == S_OK);
    }
    EXPECT_TRUE(s.window.isEnabled());
}

TEST(WidgetMembers, MemberPatternEdgeCases)
{
    Scene s;
    CComPtr<IDispatch> overNull = Make(u"QWidget", nullptr);
    CComPtr<IDispatch> spin = Make(u"QSpinBox", s.spin);
    // A getter that Qt answers with null hands null on: an exposer over nothing.
    for (const char* member : {"QWidget_layout", "QWidget_focusProxy", "QWidget_parentWidget_2", "QWidget_keyboardGrabber",
                               "QWidget_mouseGrabber"}) {
        SCOPED_TRACE(member);
        Result r = Call(s.w, member);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(InstanceOf(r.Dispatch()), nullptr);
    }
    auto* layout = new QVBoxLayout(&s.window);
    EXPECT_EQ(InstanceOf(Call(s.w, "QWidget_layout").Dispatch()), static_cast<QObject*>(layout));
    // The exposer of a layout's getter over null: non-static members refuse, statics work.
    EXPECT_EQ(Call(overNull, "QWidget_isVisible").hr, E_POINTER);
    EXPECT_EQ(Call(overNull, "QWidget_setEnabled", {I4(1)}).hr, E_POINTER);
    Result tr = Call(overNull, "QWidget_tr_2", {Text("Hello"), Text(nullptr)});
    ASSERT_EQ(tr.hr, S_OK);
    EXPECT_EQ(TextOf(tr.Dispatch()), "Hello");
    EXPECT_EQ(Call(overNull, "QWidget_keyboardGrabber").hr, S_OK);
    // A subclass whose level chain is shortened stands for QWidget.
    Result ancestor = Call(s.w, "QWidget_isAncestorOf", {Obj(spin)});
    EXPECT_EQ(ancestor.hr, S_OK);
    EXPECT_EQ(Num(ancestor), 1);
    // The window of a child is handed on as a QWidget.
    CComPtr<IDispatch> spinAsWidget = Make(u"QWidget", s.spin);
    EXPECT_EQ(InstanceOf(Call(spinAsWidget, "QWidget_window").Dispatch()), &s.window);
    // Results under names the factory does not know, without a notificator.
    for (const char* member : {"QWidget_actions", "QWidget_locale"}) {
        SCOPED_TRACE(member);
        EXPECT_EQ(Call(s.w, member).hr, E_NOINTERFACE);
    }
    EXPECT_EQ(FlagBits(Call(s.w, "QWidget_windowFlags")), int(s.window.windowFlags()));
    EXPECT_EQ(FlagBits(Call(s.w, "QWidget_windowState")), int(s.window.windowState()));
    // Size hint, statically bound: QWidget's own, not the spin box's.
    QSize* hint = Out<QSize>(Call(spinAsWidget, "QWidget_sizeHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(*hint, s.spin->QWidget::sizeHint());
}

TEST(WidgetMembers, TabOrderFromAHostThreadAsQtSetsIt)
{
    // Two windows alike: one ordered by Qt directly, one through the member.
    struct Window {
        QWidget window;
        QWidget* a = new QWidget(&window);
        QWidget* b = new QWidget(&window);
        QWidget* c = new QWidget(&window);
        Window()
        {
            for (QWidget* x : {a, b, c}) x->setFocusPolicy(Qt::TabFocus);
        }
        std::vector<int> Chain() const
        {
            std::vector<int> order;
            for (QWidget* w = window.nextInFocusChain(); w != &window && order.size() < 8; w = w->nextInFocusChain())
                order.push_back(w == a ? 0 : w == b ? 1 : w == c ? 2 : 9);
            return order;
        }
    } direct, member;
    QWidget::setTabOrder(direct.a, direct.c);
    ASSERT_NE(direct.Chain(), member.Chain());
    CComPtr<IDispatch> any = Make(u"QWidget", nullptr);
    CComPtr<IDispatch> first = Make(u"QWidget", member.a);
    CComPtr<IDispatch> second = Make(u"QWidget", member.c);
    HRESULT hr = E_FAIL;
    FromHost([&] { hr = Call(any, "QWidget_setTabOrder", {Obj(first), Obj(second)}).hr; });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(member.Chain(), direct.Chain());
}

TEST(WidgetMembers, SettingTheTitleWhileTheGuiThreadDeletesTheWidget)
{
    for (int round = 0; round < 20; ++round) {
        QPointer<QWidget> widget = new QWidget;
        CComPtr<IDispatch> w = Make(u"QWidget", widget.data());
        QString title("racing");
        CComPtr<IDispatch> t = Make(u"QString", &title);
        std::atomic<bool> stop{false};
        std::atomic<int> ok{0}, refused{0}, other{0};
        std::thread host([&] {
            while (!stop) {
                const HRESULT hr = Call(w, "QWidget_setWindowTitle", {Obj(t)}).hr;
                (hr == S_OK ? ok : hr == E_INVALIDARG ? refused : other)++;
            }
        });
        QElapsedTimer timer;
        timer.start();
        // Let some calls land, then delete between two of them.
        while (ok == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        delete widget.data();
        while (refused == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        stop = true;
        std::atomic<bool> joined{false};
        std::thread joiner([&] {
            host.join();
            joined = true;
        });
        while (!joined) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        joiner.join();
        EXPECT_GT(ok.load(), 0);
        EXPECT_GT(refused.load(), 0);
        EXPECT_EQ(other.load(), 0);
        EXPECT_EQ(Call(w, "QWidget_setWindowTitle", {Obj(t)}).hr, E_INVALIDARG);
    }
}

TEST(DesktopMembers, ScreensAndTheirGeometry)
{
    QDesktopWidget* desktop = QApplication::desktop();
    CComPtr<IDispatch> d = Make(u"QDesktopWidget", desktop);
    FromHost([&] {
        Result n = Call(d, "QDesktopWidget_numScreens");
        ASSERT_EQ(n.hr, S_OK);
        EXPECT_GE(Num(n), 1);
        QRect* screen = Out<QRect>(Call(d, "QDesktopWidget_screenGeometry_2", {Int(0)}));
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->isEmpty());
        QPoint inside = screen->center();
        EXPECT_EQ(Num(Call(d, "QDesktopWidget_screenNumber_2", {Obj(Make(u"QPoint", &inside))})), 0);
        QRect* byPoint = Out<QRect>(Call(d, "QDesktopWidget_screenGeometry_3", {Obj(Make(u"QPoint", &inside))}));
        ASSERT_TRUE(byPoint);
        EXPECT_EQ(*byPoint, *screen);
        // Screens that do not exist are Qt's to answer.
        EXPECT_EQ(Call(d, "QDesktopWidget_screenGeometry_2", {Int(99)}).hr, S_OK);
        EXPECT_EQ(Call(d, "QDesktopWidget_availableGeometry_3", {Int(-7)}).hr, S_OK);
        EXPECT_EQ(Call(d, "QDesktopWidget_DTOR_QDesktopWidget").hr, E_ACCESSDENIED);
    });
}

// A member runs the class its name gives, not an override of the object's
// own class: through a base class's exposer the object answers as that base
// would; the exposer of the object's own class gives its own answer.
TEST(WidgetMembers, AMemberRunsTheClassItsNameGives)
{
    QPushButton button("Push");
    QDateEdit date(QDate(2020, 5, 17));
    date.setCurrentSection(QDateTimeEdit::DaySection);
    CComPtr<IDispatch> asWidget = Make(u"QWidget", &button), asButton = Make(u"QPushButton", &button);
    CComPtr<IDispatch> asSpinBox = Make(u"QAbstractSpinBox", &date), asDateEdit = Make(u"QDateTimeEdit", &date);
    QSize base, own;
    FromHost([&] {
        if (QSize* s = Out<QSize>(Call(asWidget, "QWidget_sizeHint"))) base = *s;
        if (QSize* s = Out<QSize>(Call(asButton, "QPushButton_sizeHint"))) own = *s;
        // QAbstractSpinBox's stepBy does nothing on a date edit (Qt warns of different types).
        EXPECT_EQ(Call(asSpinBox, "QAbstractSpinBox_stepBy", {Int(1)}).hr, S_OK);
    });
    EXPECT_EQ(base, QSize(-1, -1));
    EXPECT_EQ(own, button.sizeHint());
    EXPECT_TRUE(own.isValid());
    EXPECT_EQ(date.date(), QDate(2020, 5, 17));
    FromHost([&] { EXPECT_EQ(Call(asDateEdit, "QDateTimeEdit_stepBy", {Int(1)}).hr, S_OK); });
    EXPECT_EQ(date.date(), QDate(2020, 5, 18));
}

}  // namespace
