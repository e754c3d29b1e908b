// Main window, tool bar, tool box, dock, tab and group box members as a
// host calls them: the frame a script builds and reads back, and the
// arguments refused before Qt runs.
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolBox>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Drives Qt's window containers through their dispatch wrappers. The tests build real Qt widgets,
// wrap them with Make, invoke members by string name with Call, and compare the answers with what
// the Qt object itself reports. Two kinds of bad input are told apart: arguments the wrapper must
// refuse with E_POINTER or E_INVALIDARG, and values Qt tolerates, which come back as S_OK with
// nothing changed. The tests share no state, but within a test the order of calls matters, because
// later indexes and areas follow from earlier calls. Ok accepts S_OK alone, so another success
// code fails too.
bool Ok(const Result& r) { return r.hr == S_OK; }
// Takes a non-const reference because the address of the caller's string is handed on; a temporary
// does not bind, which is why the tests keep named QString locals.
CComPtr<IDispatch> Str(QString& s) { return Make(u"QString", &s); }
CComPtr<IDispatch> W(QWidget* w) { return Make(u"QWidget", w); }

// The widgets are created here and the member calls run inside the lambda given to OnHostThread.
// The checks after it read the window directly, so a wrapper that merely echoed its own arguments
// would be caught.
TEST(MainWindowMembers, CentralWidgetToolBarsAndDocksFromAHostThread)
{
    QMainWindow window;
    // A QPointer turns null when its widget is destroyed, so the end of the test can detect the
    // deletion without touching a dangling pointer.
    QPointer<QWidget> central = new QWidget;
    QToolBar* top = new QToolBar("top");
    QToolBar* left = new QToolBar("left");
    QToolBar* first = new QToolBar("first");
    QDockWidget* dockA = new QDockWidget("a");
    QDockWidget* dockB = new QDockWidget("b");
    // Lives on the stack because the window is expected never to adopt it; the bars and docks
    // above are heap objects that the window takes over as children.
    QToolBar stray("stray");
    CComPtr<IDispatch> w = Make(u"QMainWindow", &window);
    QString named("named");

    gui_test::OnHostThread([&] {
        // A fresh main window has no central widget, and the getter must report that as no
        // instance.
        EXPECT_EQ(InstanceOf(Call(w, "QMainWindow_centralWidget").Dispatch()), nullptr);
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_setCentralWidget", {Obj(W(central))})));
        EXPECT_EQ(InstanceOf(Call(w, "QMainWindow_centralWidget").Dispatch()), central.data());

        EXPECT_TRUE(Ok(Call(w, "QMainWindow_addToolBar", {Obj(Make(u"QToolBar", top))})));
        // The suffix selects the overload: the plain name takes a bar, _2 takes a title and
        // creates the bar, _3 takes an area and a bar.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_addToolBar_3", {I4(Qt::LeftToolBarArea), Obj(Make(u"QToolBar", left))})));
        // Inserts first before top. No area is passed, so first must land in the area of top,
        // which is checked below as TopToolBarArea.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_insertToolBar", {Obj(Make(u"QToolBar", top)), Obj(Make(u"QToolBar", first))})));
        Result made = Call(w, "QMainWindow_addToolBar_2", {Obj(Str(named))});
        QToolBar* namedBar = Out<QToolBar>(made);
        // ASSERT leaves only the enclosing function, here the lambda. On failure the rest of the
        // lambda is skipped, but the checks after OnHostThread still run.
        ASSERT_NE(namedBar, nullptr);
        EXPECT_EQ(namedBar->windowTitle(), "named");
        EXPECT_EQ(Num(Call(w, "QMainWindow_toolBarArea", {Obj(Make(u"QToolBar", top))})), Qt::TopToolBarArea);
        EXPECT_EQ(Num(Call(w, "QMainWindow_toolBarArea", {Obj(Make(u"QToolBar", left))})), Qt::LeftToolBarArea);
        EXPECT_EQ(Num(Call(w, "QMainWindow_toolBarArea", {Obj(Make(u"QToolBar", first))})), Qt::TopToolBarArea);
        // An area Qt does not know is left to Qt's own check: nothing is added.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_addToolBar_3", {I4(0x40), Obj(Make(u"QToolBar", &stray))})));
        // Still having no parent shows that the call with the unknown area did not adopt the bar,
        // even though it returned S_OK.
        EXPECT_EQ(stray.parentWidget(), nullptr);

        EXPECT_TRUE(Ok(Call(w, "QMainWindow_addDockWidget_2", {I4(Qt::RightDockWidgetArea), Obj(Make(u"QDockWidget", dockA))})));
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_addDockWidget", {I4(Qt::BottomDockWidgetArea), Obj(Make(u"QDockWidget", dockB)), I4(Qt::Horizontal)})));
        EXPECT_EQ(Num(Call(w, "QMainWindow_dockWidgetArea", {Obj(Make(u"QDockWidget", dockA))})), Qt::RightDockWidgetArea);
        EXPECT_EQ(Num(Call(w, "QMainWindow_dockWidgetArea", {Obj(Make(u"QDockWidget", dockB))})), Qt::BottomDockWidgetArea);
        // Tabifying moves the second dock onto the first, so dockB leaves the bottom area and
        // reports the right area of dockA.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_tabifyDockWidget", {Obj(Make(u"QDockWidget", dockA)), Obj(Make(u"QDockWidget", dockB))})));
        EXPECT_EQ(Num(Call(w, "QMainWindow_dockWidgetArea", {Obj(Make(u"QDockWidget", dockB))})), Qt::RightDockWidgetArea);
        // Removing takes the dock out of the layout without deleting it, so dockB can still be
        // passed to the next call, which must answer NoDockWidgetArea.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_removeDockWidget", {Obj(Make(u"QDockWidget", dockB))})));
        EXPECT_EQ(Num(Call(w, "QMainWindow_dockWidgetArea", {Obj(Make(u"QDockWidget", dockB))})), Qt::NoDockWidgetArea);

        // Corners: the four Qt keeps, and a value outside its table refused.
        EXPECT_TRUE(Ok(Call(w, "QMainWindow_setCorner", {I4(Qt::BottomLeftCorner), I4(Qt::LeftDockWidgetArea)})));
        EXPECT_EQ(Num(Call(w, "QMainWindow_corner", {I4(Qt::BottomLeftCorner)})), Qt::LeftDockWidgetArea);
        // Qt::Corner runs from 0 to 3, so -1 and 4 are the nearest values outside it on either
        // side, and 1000000 is one far beyond.
        for (LONG bad : {-1, 4, 1000000})
            EXPECT_EQ(Call(w, "QMainWindow_corner", {I4(bad)}).hr, E_INVALIDARG) << bad;

        // The main window's own bars are made on demand and handed out as objects.
        QMenuBar* bar = Out<QMenuBar>(Call(w, "QMainWindow_menuBar"));
        QStatusBar* status = Out<QStatusBar>(Call(w, "QMainWindow_statusBar"));
        // The parent check shows that the returned bar belongs to this window and is not a
        // detached object made for the answer.
        EXPECT_TRUE(bar && bar->parentWidget() == &window);
        EXPECT_TRUE(status && status->parentWidget() == &window);
    });
    EXPECT_EQ(window.centralWidget(), central.data());
    EXPECT_EQ(window.toolBarArea(left), Qt::LeftToolBarArea);
    EXPECT_EQ(window.dockWidgetArea(dockA), Qt::RightDockWidgetArea);

    // Replacing the central widget lets Qt delete the old one later.
    QWidget* next = new QWidget;
    EXPECT_TRUE(Ok(Call(w, "QMainWindow_setCentralWidget", {Obj(W(next))})));
    // Qt drops the old central widget with deleteLater, which just posts an event. No event loop
    // runs here, so the deferred deletions are delivered by hand; without this line central would
    // still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(central.isNull());
}

// Saves a layout with the bar on top, moves the bar to the bottom, and expects restoring to bring
// it back, but only when the version number matches the one saved.
TEST(MainWindowMembers, SavedStateRestoresTheLayout)
{
    QMainWindow window;
    QToolBar* bar = new QToolBar("bar");
    // saveState and restoreState identify tool bars by object name; without one the saved entry
    // could not be matched to this bar.
    bar->setObjectName("bar");
    window.addToolBar(Qt::TopToolBarArea, bar);
    CComPtr<IDispatch> w = Make(u"QMainWindow", &window);
    Result saved = Call(w, "QMainWindow_saveState", {Int(3)});
    ASSERT_NE(Out<QByteArray>(saved), nullptr);
    // Adding a bar the window already has moves it. The ASSERT below confirms the move, since
    // otherwise the final check could pass without any restore.
    window.addToolBar(Qt::BottomToolBarArea, bar);
    ASSERT_EQ(window.toolBarArea(bar), Qt::BottomToolBarArea);
    // The state was saved as version 3, so asking for 4 makes Qt return false. This is an ordinary
    // result of 0, not a failed call, and the same saved object is then used again with 3.
    EXPECT_EQ(Num(Call(w, "QMainWindow_restoreState", {Obj(saved.Dispatch()), Int(4)})), 0);  // another version
    EXPECT_EQ(Num(Call(w, "QMainWindow_restoreState", {Obj(saved.Dispatch()), Int(3)})), 1);
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    // Qt builds this menu from the toggle actions of the window's bars and docks, and the caller
    // owns it, hence the delete below.
    QMenu* popup = Out<QMenu>(Call(w, "QMainWindow_createPopupMenu"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->actions().contains(bar->toggleViewAction()));
    delete popup;
}

// Members that place a widget under the instance: null where Qt would
// dereference it, the instance itself or one of its ancestors refused.
struct Placement {
    // Printed when a check fails, to tell which row of the table it was.
    const char* what;
    // Receives a window that is already a child of outer, so a row can pass the window itself or
    // its parent as the widget to place.
    std::function<HRESULT(QMainWindow& window, QWidget& outer)> call;
    HRESULT expected;
};

// The first table covers the main window, the second the other containers. A widget placed in a
// container becomes its child, so accepting the container or an ancestor would close a loop in the
// parent chain. Refused calls must also leave the existing parents untouched.
TEST(MainWindowMembers, PlacementsRefuseNullAndCycles)
{
    const std::vector<Placement> rows = {
        {"dock widget null", [](QMainWindow& w, QWidget&) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_addDockWidget_2", {I4(Qt::LeftDockWidgetArea), Obj(nullptr)}).hr; }, E_POINTER},
        {"dock widget with orientation null", [](QMainWindow& w, QWidget&) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_addDockWidget", {I4(Qt::LeftDockWidgetArea), Obj(nullptr), I4(Qt::Vertical)}).hr; }, E_POINTER},
        {"tool bar null", [](QMainWindow& w, QWidget&) { return Call(Make(u"QMainWindow", &w), "QMainWindow_addToolBar", {Obj(nullptr)}).hr; }, E_POINTER},
        {"tool bar in an area null", [](QMainWindow& w, QWidget&) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_addToolBar_3", {I4(Qt::TopToolBarArea), Obj(nullptr)}).hr; }, E_POINTER},
        {"tool bar inserted null", [](QMainWindow& w, QWidget&) {
             // The first argument has to be a bar already in the window, so that the null second
             // one is the sole reason for the refusal.
             QToolBar* t = w.addToolBar("t");
             return Call(Make(u"QMainWindow", &w), "QMainWindow_insertToolBar", {Obj(Make(u"QToolBar", t)), Obj(nullptr)}).hr; }, E_POINTER},
        {"split with a null dock", [](QMainWindow& w, QWidget&) {
             // The first dock is placed in the layout beforehand, which leaves the null second
             // dock as the only thing wrong with the call.
             QDockWidget* d = new QDockWidget(&w);
             w.addDockWidget(Qt::LeftDockWidgetArea, d);
             return Call(Make(u"QMainWindow", &w), "QMainWindow_splitDockWidget", {Obj(Make(u"QDockWidget", d)), Obj(nullptr), I4(Qt::Vertical)}).hr; }, E_POINTER},
        // The dock layout indexes its tables by the orientation.
        {"split in no orientation", [](QMainWindow& w, QWidget&) {
             // Both docks are valid and placed, so the orientation alone is at fault:
             // Qt::Horizontal is 1 and Qt::Vertical is 2, and 1000 is neither.
             QDockWidget *d = new QDockWidget(&w), *e = new QDockWidget(&w);
             w.addDockWidget(Qt::LeftDockWidgetArea, d);
             w.addDockWidget(Qt::LeftDockWidgetArea, e);
             return Call(Make(u"QMainWindow", &w), "QMainWindow_splitDockWidget", {Obj(Make(u"QDockWidget", d)), Obj(Make(u"QDockWidget", e)), I4(1000)}).hr; }, E_INVALIDARG},
        {"dock widget in no orientation", [](QMainWindow& w, QWidget&) {
             // Zero is refused as well: it lies just below Qt::Horizontal, which is 1.
             return Call(Make(u"QMainWindow", &w), "QMainWindow_addDockWidget", {I4(Qt::LeftDockWidgetArea), Obj(Make(u"QDockWidget", new QDockWidget(&w))), I4(0)}).hr; }, E_INVALIDARG},
        {"tabify with a null dock", [](QMainWindow& w, QWidget&) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_tabifyDockWidget", {Obj(nullptr), Obj(nullptr)}).hr; }, E_POINTER},
        {"central widget: the window itself", [](QMainWindow& w, QWidget&) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setCentralWidget", {Obj(W(&w))}).hr; }, E_INVALIDARG},
        {"central widget: the window's parent", [](QMainWindow& w, QWidget& outer) {
             // outer is the parent of the window, so making it the central widget would turn the
             // parent into a child of its own child.
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setCentralWidget", {Obj(W(&outer))}).hr; }, E_INVALIDARG},
        {"menu widget: the window's parent", [](QMainWindow& w, QWidget& outer) {
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setMenuWidget", {Obj(W(&outer))}).hr; }, E_INVALIDARG},
        {"central widget null: allowed", [](QMainWindow& w, QWidget&) {
             // Null is a legitimate value here, since it clears the central widget. With S_OK
             // expected, the loop below skips its check that the old one is still in place.
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setCentralWidget", {Obj(nullptr)}).hr; }, S_OK},
        // Qt reads the menu widget as a menu bar when it replaces it.
        {"menu bar while the menu widget is none", [](QMainWindow& w, QWidget&) {
             // A QLabel is a valid menu widget but not a QMenuBar, so handing it out as a menu bar
             // would be a wrong cast; the member must refuse instead.
             w.setMenuWidget(new QLabel("menu"));
             return Call(Make(u"QMainWindow", &w), "QMainWindow_menuBar").hr; }, E_INVALIDARG},
        {"menu bar set while the menu widget is none", [](QMainWindow& w, QWidget&) {
             // The refusal depends on the widget already installed, not on the argument: even a
             // null new menu bar is turned down while a QLabel is in place.
             w.setMenuWidget(new QLabel("menu"));
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setMenuBar", {Obj(nullptr)}).hr; }, E_INVALIDARG},
        {"menu bar replaced", [](QMainWindow& w, QWidget&) {
             // The counterpart of the two rows above: with a real QMenuBar installed, replacing it
             // is accepted.
             w.setMenuBar(new QMenuBar);
             return Call(Make(u"QMainWindow", &w), "QMainWindow_setMenuBar", {Obj(Make(u"QMenuBar", new QMenuBar))}).hr; }, S_OK},
    };
    // Each row gets a fresh tree of outer, window and central widget, so no row sees what an
    // earlier one added. The window is a heap child of outer and is deleted with it at the end of
    // the iteration.
    for (const Placement& row : rows) {
        QWidget outer;
        QMainWindow* window = new QMainWindow(&outer);
        QWidget* central = new QWidget;
        window->setCentralWidget(central);
        const int children = window->children().size();
        EXPECT_EQ(row.call(*window, outer), row.expected) << row.what;
        // Only refused calls must leave everything as it was; rows expecting S_OK may replace the
        // central widget or the menu bar.
        if (row.expected != S_OK) {
            EXPECT_EQ(window->centralWidget(), central) << row.what;
            EXPECT_EQ(window->parentWidget(), &outer) << row.what;
            // A lower bound and not an equality, because some rows add docks or bars of their own
            // before the refused call.
            EXPECT_GE(window->children().size(), children - 1) << row.what;
        }
    }

    // The same rule for the other containers of this family.
    struct Other {
        const char* what;
        std::function<HRESULT(QWidget& outer, QWidget& inner)> call;  // inner is a child of outer
    };
    // Each row asks inner to take in its own parent, outer. The row at index i works on the widget
    // built by the maker at the same index.
    const std::vector<Other> others = {
        {"tool box page", [](QWidget& o, QWidget& i) { QString t("x"); return Call(Make(u"QToolBox", &i), "QToolBox_addItem", {Obj(W(&o)), Obj(Str(t))}).hr; }},
        {"tool bar widget", [](QWidget& o, QWidget& i) { return Call(Make(u"QToolBar", &i), "QToolBar_addWidget", {Obj(W(&o))}).hr; }},
        {"dock content", [](QWidget& o, QWidget& i) { return Call(Make(u"QDockWidget", &i), "QDockWidget_setWidget", {Obj(W(&o))}).hr; }},
        {"dock title bar", [](QWidget& o, QWidget& i) { return Call(Make(u"QDockWidget", &i), "QDockWidget_setTitleBarWidget", {Obj(W(&o))}).hr; }},
        {"tab page", [](QWidget& o, QWidget& i) { QString t("x"); return Call(Make(u"QTabWidget", &i), "QTabWidget_addTab_2", {Obj(W(&o)), Obj(Str(t))}).hr; }},
        {"tab page inserted", [](QWidget& o, QWidget& i) { QString t("x"); return Call(Make(u"QTabWidget", &i), "QTabWidget_insertTab", {Int(0), Obj(W(&o)), Obj(Str(t))}).hr; }},
        {"tab corner", [](QWidget& o, QWidget& i) { return Call(Make(u"QTabWidget", &i), "QTabWidget_setCornerWidget", {Obj(W(&o)), I4(Qt::TopRightCorner)}).hr; }},
        {"combo box line edit", [](QWidget& o, QWidget& i) { return Call(Make(u"QComboBox", &i), "QComboBox_setLineEdit", {Obj(Make(u"QLineEdit", &o))}).hr; }},
    };
    // Must stay parallel to the table above: index 3, the dock title bar, needs the second
    // QDockWidget, and index 7 the QComboBox. The loop is bounded by the other table, so a row
    // added there without a maker here would read past the end, and a wrong order would pass an
    // instance under the wrong type name.
    const std::vector<std::function<QWidget*(QWidget*)>> makers = {
        [](QWidget* p) -> QWidget* { return new QToolBox(p); }, [](QWidget* p) -> QWidget* { return new QToolBar(p); },
        [](QWidget* p) -> QWidget* { return new QDockWidget(p); }, [](QWidget* p) -> QWidget* { return new QDockWidget(p); },
        [](QWidget* p) -> QWidget* { return new QTabWidget(p); }, [](QWidget* p) -> QWidget* { return new QTabWidget(p); },
        [](QWidget* p) -> QWidget* { return new QTabWidget(p); }, [](QWidget* p) -> QWidget* { return new QComboBox(p); },
    };
    for (size_t i = 0; i < others.size(); ++i) {
        QLineEdit outer;  // a line edit so that the combo box row has one to take
        QWidget* inner = makers[i](&outer);
        EXPECT_EQ(others[i].call(outer, *inner), E_INVALIDARG) << others[i].what;
        // Both ends of the relation are checked: outer is still a top-level widget and inner is
        // still its child.
        EXPECT_EQ(outer.parentWidget(), nullptr) << others[i].what;
        EXPECT_EQ(inner->parentWidget(), &outer) << others[i].what;
    }
}

// Builds a bar from an action, a separator and an embedded widget, then round-trips its
// properties, and last looks actions up by position, which needs a window that has been laid out.
TEST(ToolBarMembers, ActionsWidgetsAndAreas)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar("tools");
    CComPtr<IDispatch> t = Make(u"QToolBar", bar);
    QString open("Open");
    QAction* a = Out<QAction>(Call(t, "QToolBar_addAction", {Obj(Str(open))}));
    ASSERT_NE(a, nullptr);
    QAction* sep = Out<QAction>(Call(t, "QToolBar_addSeparator"));
    // Created without a parent, because addWidget hands it to the tool bar; what comes back is the
    // action that stands for it, not the widget.
    QWidget* box = new QComboBox;
    QAction* boxAction = Out<QAction>(Call(t, "QToolBar_addWidget", {Obj(W(box))}));
    ASSERT_TRUE(sep && boxAction);
    // The exact list shows both that the actions keep the order of the calls and that nothing else
    // was added.
    EXPECT_EQ(bar->actions(), (QList<QAction*>{a, sep, boxAction}));
    EXPECT_EQ(InstanceOf(Call(t, "QToolBar_widgetForAction", {Obj(Make(u"QAction", boxAction))}).Dispatch()), box);
    EXPECT_EQ(InstanceOf(Call(t, "QToolBar_toggleViewAction").Dispatch()), bar->toggleViewAction());

    EXPECT_TRUE(Ok(Call(t, "QToolBar_setMovable", {I4(0)})));
    EXPECT_EQ(Num(Call(t, "QToolBar_isMovable")), 0);
    EXPECT_TRUE(Ok(Call(t, "QToolBar_setOrientation", {I4(Qt::Vertical)})));
    EXPECT_EQ(Num(Call(t, "QToolBar_orientation")), Qt::Vertical);
    EXPECT_TRUE(Ok(Call(t, "QToolBar_setToolButtonStyle", {I4(Qt::ToolButtonTextOnly)})));
    EXPECT_EQ(Num(Call(t, "QToolBar_toolButtonStyle")), Qt::ToolButtonTextOnly);
    // A Qt flags value holds a single int, so the address of an int serves as the flags object.
    // Left is 1 and right is 2, giving 3; the top area is 4 and not among those bits, so
    // isAreaAllowed answers 0 for it.
    int areas = Qt::LeftToolBarArea | Qt::RightToolBarArea;
    EXPECT_TRUE(Ok(Call(t, "QToolBar_setAllowedAreas", {Obj(Make(u"Qt::ToolBarAreas", &areas))})));
    EXPECT_EQ(bar->allowedAreas(), Qt::LeftToolBarArea | Qt::RightToolBarArea);
    EXPECT_EQ(Num(Call(t, "QToolBar_isAreaAllowed", {I4(Qt::LeftToolBarArea)})), 1);
    EXPECT_EQ(Num(Call(t, "QToolBar_isAreaAllowed", {I4(Qt::TopToolBarArea)})), 0);
    // allowedAreas returns a flags object and not a plain number, so its bits are read with
    // FlagBits instead of Num.
    EXPECT_EQ(FlagBits(Call(t, "QToolBar_allowedAreas")), int(Qt::LeftToolBarArea | Qt::RightToolBarArea));

    // actionAt(x, y) is actionAt of the point (x, y).
    window.resize(400, 300);
    window.show();
    // Action geometry is empty until the shown window has been laid out, so events are pumped
    // first; otherwise the centre taken below would not lie on the button.
    EXPECT_TRUE(gui_test::PumpUntil([&] { return bar->actionGeometry(a).isValid() && !bar->actionGeometry(a).isEmpty(); }));
    const QPoint inside = bar->actionGeometry(a).center();
    QPoint at = inside;
    EXPECT_EQ(InstanceOf(Call(t, "QToolBar_actionAt_2", {Int(inside.x()), Int(inside.y())}).Dispatch()), a);
    EXPECT_EQ(InstanceOf(Call(t, "QToolBar_actionAt", {Obj(Make(u"QPoint", &at))}).Dispatch()), a);
    QRect* geometry = Out<QRect>(Call(t, "QToolBar_actionGeometry", {Obj(Make(u"QAction", a))}));
    EXPECT_TRUE(geometry && *geometry == bar->actionGeometry(a));

    // Clearing removes all three actions, including the separator and the one for the combo box.
    EXPECT_TRUE(Ok(Call(t, "QToolBar_clear")));
    EXPECT_TRUE(bar->actions().isEmpty());
}

// Pages are added, inserted, renamed and removed by index. The expected numbers depend on the
// running order of the pages, so a call added in the middle shifts the ones after it.
TEST(ToolBoxMembers, PagesAndIndexesAsQtTakesThem)
{
    QToolBox box;
    CComPtr<IDispatch> b = Make(u"QToolBox", &box);
    QString one("One"), two("Two"), zero("Zero"), renamed("Renamed");
    QWidget* p1 = new QWidget;
    QWidget* p2 = new QWidget;
    QWidget* p0 = new QWidget;
    EXPECT_EQ(Num(Call(b, "QToolBox_addItem", {Obj(W(p1)), Obj(Str(one))})), 0);
    EXPECT_EQ(Num(Call(b, "QToolBox_addItem", {Obj(W(p2)), Obj(Str(two))})), 1);
    // Inserting at 0 pushes the others up, so the order becomes p0, p1, p2. That is why "Two" is
    // read at index 2 and p1 is found at index 1 below.
    EXPECT_EQ(Num(Call(b, "QToolBox_insertItem_2", {Int(0), Obj(W(p0)), Obj(Str(zero))})), 0);
    // The refusal arrives as the returned index -1, not as a failed call, and the count of 3 on
    // the next line shows that no page was added.
    EXPECT_EQ(Num(Call(b, "QToolBox_addItem", {Obj(nullptr), Obj(Str(one))})), -1);  // Qt refuses a null page
    EXPECT_EQ(Num(Call(b, "QToolBox_count")), 3);
    EXPECT_EQ(TextOf(Call(b, "QToolBox_itemText", {Int(2)}).Dispatch()), "Two");
    EXPECT_EQ(Num(Call(b, "QToolBox_indexOf", {Obj(W(p1))})), 1);
    EXPECT_TRUE(Ok(Call(b, "QToolBox_setCurrentIndex", {Int(2)})));
    EXPECT_EQ(InstanceOf(Call(b, "QToolBox_currentWidget").Dispatch()), p2);
    EXPECT_TRUE(Ok(Call(b, "QToolBox_setItemText", {Int(1), Obj(Str(renamed))})));
    EXPECT_EQ(box.itemText(1), "Renamed");
    EXPECT_TRUE(Ok(Call(b, "QToolBox_setItemEnabled", {Int(0), I4(0)})));
    EXPECT_EQ(Num(Call(b, "QToolBox_isItemEnabled", {Int(0)})), 0);

    // Indexes outside the pages: Qt changes nothing and answers empty values.
    for (int bad : {-1, 3, 1000000, INT_MIN}) {
        EXPECT_TRUE(Ok(Call(b, "QToolBox_setItemText", {Int(bad), Obj(Str(zero))}))) << bad;
        EXPECT_EQ(TextOf(Call(b, "QToolBox_itemText", {Int(bad)}).Dispatch()), "") << bad;
        EXPECT_EQ(InstanceOf(Call(b, "QToolBox_widget", {Int(bad)}).Dispatch()), nullptr) << bad;
        EXPECT_TRUE(Ok(Call(b, "QToolBox_removeItem", {Int(bad)}))) << bad;
    }
    // The loop tried to rename and remove at each bad index, so an unchanged count and unchanged
    // texts prove that none of them was mapped onto a real page.
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "Zero");
    EXPECT_EQ(box.itemText(1), "Renamed");

    // addItem with an icon is insertItem at -1: appended.
    QIcon icon;
    QWidget* p3 = new QWidget;
    EXPECT_EQ(Num(Call(b, "QToolBox_addItem_2", {Obj(W(p3)), Obj(Make(u"QIcon", &icon)), Obj(Str(one))})), 3);
    EXPECT_EQ(box.widget(3), p3);
    // Takes the extra page out again directly through Qt, so the checks below start from three
    // pages.
    box.removeItem(3);

    // With p0 gone the rest move down, so p1 is now at index 0 and two pages remain.
    EXPECT_TRUE(Ok(Call(b, "QToolBox_removeItem", {Int(0)})));
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.widget(0), p1);
}

// The dock is placed in a main window first, so it has a layout to leave and return to when it
// floats and docks again.
TEST(DockWidgetMembers, ContentFloatingAndAreas)
{
    QMainWindow window;
    QDockWidget* dock = new QDockWidget("dock");
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    CComPtr<IDispatch> d = Make(u"QDockWidget", dock);
    QWidget* content = new QWidget;
    EXPECT_TRUE(Ok(Call(d, "QDockWidget_setWidget", {Obj(W(content))})));
    EXPECT_EQ(InstanceOf(Call(d, "QDockWidget_widget").Dispatch()), content);
    EXPECT_TRUE(Ok(Call(d, "QDockWidget_setFloating", {I4(1)})));
    EXPECT_EQ(Num(Call(d, "QDockWidget_isFloating")), 1);
    EXPECT_TRUE(Ok(Call(d, "QDockWidget_setFloating", {I4(0)})));
    // Left is 1 and bottom is 8, which makes 9. The right area is 2 and not in it, so it must be
    // reported as not allowed.
    int areas = Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea;
    EXPECT_TRUE(Ok(Call(d, "QDockWidget_setAllowedAreas", {Obj(Make(u"Qt::DockWidgetAreas", &areas))})));
    EXPECT_EQ(Num(Call(d, "QDockWidget_isAreaAllowed", {I4(Qt::BottomDockWidgetArea)})), 1);
    EXPECT_EQ(Num(Call(d, "QDockWidget_isAreaAllowed", {I4(Qt::RightDockWidgetArea)})), 0);
    int features = QDockWidget::DockWidgetClosable;
    EXPECT_TRUE(Ok(Call(d, "QDockWidget_setFeatures", {Obj(Make(u"QDockWidget::DockWidgetFeatures", &features))})));
    // Setting features replaces the whole set: a new dock is also movable and floatable, and
    // equality shows that those bits are gone.
    EXPECT_EQ(dock->features(), QDockWidget::DockWidgetClosable);
    EXPECT_EQ(FlagBits(Call(d, "QDockWidget_features")), int(QDockWidget::DockWidgetClosable));
    EXPECT_EQ(InstanceOf(Call(d, "QDockWidget_toggleViewAction").Dispatch()), dock->toggleViewAction());
}

// A text getter that takes a tab index. The same rows serve twice: for tab 1 with the text given
// here, and for bad indexes, where the answer must be empty.
struct TabRead {
    const char* member;
    const char* text;  // of tab 1 after the set-up
};

// Builds three tabs through the wrapper, then checks that bad indexes change neither the tabs nor
// the current one, and finally renames and removes for real.
TEST(TabWidgetMembers, AddRemoveCurrentAndText)
{
    QTabWidget tabs;
    // Counts currentChanged signals, so that a brief change and return of the current tab would
    // also be noticed, which reading currentIndex alone would miss.
    int changes = 0;
    QObject::connect(&tabs, &QTabWidget::currentChanged, [&] { ++changes; });
    CComPtr<IDispatch> t = Make(u"QTabWidget", &tabs);
    QString a("A"), b("B"), c("C"), tip("tip"), renamed("Renamed");
    QIcon icon;
    QWidget* pa = new QWidget;
    QWidget* pb = new QWidget;
    QWidget* pc = new QWidget;
    gui_test::OnHostThread([&] {
        EXPECT_EQ(Num(Call(t, "QTabWidget_addTab_2", {Obj(W(pa)), Obj(Str(a))})), 0);
        EXPECT_EQ(Num(Call(t, "QTabWidget_addTab", {Obj(W(pc)), Obj(Make(u"QIcon", &icon)), Obj(Str(c))})), 1);
        // c was at index 1 until now; inserting b there moves it to 2, so the pages end up as pa,
        // pb, pc.
        EXPECT_EQ(Num(Call(t, "QTabWidget_insertTab", {Int(1), Obj(W(pb)), Obj(Str(b))})), 1);
        EXPECT_EQ(Num(Call(t, "QTabWidget_addTab_2", {Obj(nullptr), Obj(Str(a))})), -1);  // Qt refuses a null page
        EXPECT_EQ(Num(Call(t, "QTabWidget_count")), 3);
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setTabToolTip", {Int(1), Obj(Str(tip))})));
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setCurrentIndex", {Int(2)})));
        EXPECT_EQ(Num(Call(t, "QTabWidget_currentIndex")), 2);
        EXPECT_EQ(InstanceOf(Call(t, "QTabWidget_currentWidget").Dispatch()), pc);
        // Makes the first tab current again; the check for current index 0 after the bad indexes
        // relies on this.
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setCurrentWidget", {Obj(W(pa))})));
        EXPECT_EQ(Num(Call(t, "QTabWidget_indexOf", {Obj(W(pb))})), 1);
    });
    EXPECT_EQ(tabs.currentWidget(), pa);
    // The tool tip was set above, while "What's This" was never set and so reads as empty even for
    // a valid tab.
    const std::vector<TabRead> reads = {{"QTabWidget_tabText", "B"}, {"QTabWidget_tabToolTip", "tip"}, {"QTabWidget_tabWhatsThis", ""}};
    for (const TabRead& r : reads) EXPECT_EQ(TextOf(Call(t, r.member, {Int(1)}).Dispatch()), r.text) << r.member;

    // Bad indexes: Qt changes nothing; getters answer empty values.
    const int changesBefore = changes;
    // With three tabs, 3 is the first index past the end. INT_MIN and INT_MAX would expose
    // arithmetic on an index before it is checked.
    for (int bad : {-1, 3, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setCurrentIndex", {Int(bad)})));
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setTabText", {Int(bad), Obj(Str(renamed))})));
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_setTabEnabled", {Int(bad), I4(0)})));
        EXPECT_TRUE(Ok(Call(t, "QTabWidget_removeTab", {Int(bad)})));
        for (const TabRead& r : reads) EXPECT_EQ(TextOf(Call(t, r.member, {Int(bad)}).Dispatch()), "") << r.member;
        EXPECT_EQ(Num(Call(t, "QTabWidget_isTabEnabled", {Int(bad)})), 0);
        EXPECT_EQ(InstanceOf(Call(t, "QTabWidget_widget", {Int(bad)}).Dispatch()), nullptr);
    }
    EXPECT_EQ(changes, changesBefore);
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), "A");
    EXPECT_EQ(tabs.tabText(1), "B");
    EXPECT_EQ(tabs.tabText(2), "C");
    EXPECT_TRUE(tabs.isTabEnabled(0) && tabs.isTabEnabled(2));
    EXPECT_EQ(tabs.currentIndex(), 0);

    EXPECT_TRUE(Ok(Call(t, "QTabWidget_setTabText", {Int(2), Obj(Str(renamed))})));
    EXPECT_EQ(tabs.tabText(2), "Renamed");
    // Removing pb moves pc from index 2 to 1, which is what the widget check below looks for.
    EXPECT_TRUE(Ok(Call(t, "QTabWidget_removeTab", {Int(1)})));
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.widget(1), pc);
    EXPECT_TRUE(Ok(Call(t, "QTabWidget_clear")));
    EXPECT_EQ(tabs.count(), 0);
}

// Works on a bare tab bar, which has texts and data but no pages, and checks that reading tab data
// gives a value independent of the bar.
TEST(TabBarMembers, TabsDataAndBadIndexes)
{
    QTabBar bar;
    CComPtr<IDispatch> t = Make(u"QTabBar", &bar);
    QString one("one"), two("two"), zero("zero");
    EXPECT_EQ(Num(Call(t, "QTabBar_addTab", {Obj(Str(one))})), 0);
    EXPECT_EQ(Num(Call(t, "QTabBar_addTab", {Obj(Str(two))})), 1);
    // An index out of range is not refused here: the bar holds "one" and "two", so the new tab
    // lands at 2 and becomes the last.
    EXPECT_EQ(Num(Call(t, "QTabBar_insertTab", {Int(-5), Obj(Str(zero))})), 2);  // Qt appends
    QVariant data(42);
    EXPECT_TRUE(Ok(Call(t, "QTabBar_setTabData", {Int(1), Obj(Make(u"QVariant", &data))})));
    QVariant* read = Out<QVariant>(Call(t, "QTabBar_tabData", {Int(1)}));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->toInt(), 42);
    // Overwrites the stored 42 with 7 behind the wrapper's back. The value read earlier must not
    // follow, which it would if it pointed into the bar.
    bar.setTabData(1, 7);
    EXPECT_EQ(read->toInt(), 42);  // a copy
    for (int bad : {-1, 3, INT_MAX}) {
        EXPECT_TRUE(Ok(Call(t, "QTabBar_setTabText", {Int(bad), Obj(Str(zero))}))) << bad;
        EXPECT_TRUE(Ok(Call(t, "QTabBar_removeTab", {Int(bad)}))) << bad;
        EXPECT_EQ(TextOf(Call(t, "QTabBar_tabText", {Int(bad)}).Dispatch()), "") << bad;
        // For a bad index the answer is still an object, holding a null rectangle, so both the
        // pointer and its content are checked.
        QRect* rect = Out<QRect>(Call(t, "QTabBar_tabRect", {Int(bad)}));
        EXPECT_TRUE(rect && rect->isNull()) << bad;
    }
    EXPECT_EQ(bar.count(), 3);
    EXPECT_EQ(bar.tabText(0), "one");
    EXPECT_TRUE(Ok(Call(t, "QTabBar_setCurrentIndex", {Int(2)})));
    EXPECT_EQ(Num(Call(t, "QTabBar_currentIndex")), 2);
}

// The order matters for the checked state: it is first set while the box is not checkable, and
// only later when it is.
TEST(GroupBoxMembers, TitleCheckableAndAlignment)
{
    QGroupBox box;
    CComPtr<IDispatch> g = Make(u"QGroupBox", &box);
    QString title("Options");
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setTitle", {Obj(Str(title))})));
    EXPECT_EQ(TextOf(Call(g, "QGroupBox_title").Dispatch()), "Options");
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setChecked", {I4(1)})));
    EXPECT_EQ(Num(Call(g, "QGroupBox_isChecked")), 0);  // not checkable: Qt ignores it
    // -1 is VARIANT_TRUE, the COM form of true, where the other calls pass 1; the getter must
    // still answer 1.
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setCheckable", {I4(-1)})));
    EXPECT_EQ(Num(Call(g, "QGroupBox_isCheckable")), 1);
    // Making a group box checkable also checks it, so this call really changes the state and the 0
    // below is not just a leftover.
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setChecked", {I4(0)})));
    EXPECT_EQ(Num(Call(g, "QGroupBox_isChecked")), 0);
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setFlat", {I4(1)})));
    EXPECT_EQ(Num(Call(g, "QGroupBox_isFlat")), 1);
    // Qt's setter takes a plain int while its getter returns flags, hence Int going in and
    // FlagBits coming out.
    EXPECT_TRUE(Ok(Call(g, "QGroupBox_setAlignment", {Int(Qt::AlignRight)})));
    EXPECT_EQ(box.alignment(), Qt::AlignRight);
    EXPECT_EQ(FlagBits(Call(g, "QGroupBox_alignment")), int(Qt::AlignRight));
}

// Calls the helper member that Qt's Q_OBJECT macro relies on, for seven classes. It must succeed
// for any object given, whatever its type, and fail only for null.
TEST(FrameMembers, CheckForQObjectMacroOnlyUnwrapsItsArgument)
{
    QMainWindow window;
    QToolBox toolBox;
    QToolBar toolBar;
    QDockWidget dock;
    QTextEdit edit;
    QTextBrowser browser;
    QComboBox combo;
    QWidget plain;
    struct Row {
        // Has to name the real class of the instance, since the pointer beside it is kept only as
        // a QWidget.
        const char16_t* type;
        QWidget* instance;
        const char* member;
    };
    const std::vector<Row> rows = {
        {u"QMainWindow", &window, "QMainWindow_qt_check_for_QOBJECT_macro_QMainWindow_"},
        {u"QToolBox", &toolBox, "QToolBox_qt_check_for_QOBJECT_macro_QToolBox_"},
        {u"QToolBar", &toolBar, "QToolBar_qt_check_for_QOBJECT_macro_QToolBar_"},
        {u"QDockWidget", &dock, "QDockWidget_qt_check_for_QOBJECT_macro_QDockWidget_"},
        {u"QTextEdit", &edit, "QTextEdit_qt_check_for_QOBJECT_macro_QTextEdit_"},
        {u"QTextBrowser", &browser, "QTextBrowser_qt_check_for_QOBJECT_macro_QTextBrowser_"},
        {u"QComboBox", &combo, "QComboBox_qt_check_for_QOBJECT_macro_QComboBox_"},
    };
    for (const Row& row : rows) {
        CComPtr<IDispatch> e = Make(row.type, row.instance);
        EXPECT_EQ(Call(e, row.member, {Obj(e)}).hr, S_OK) << row.member;
        EXPECT_EQ(Call(e, row.member, {Obj(W(&plain))}).hr, S_OK) << row.member;  // any exposer
        QString text("not a widget");
        // A QString is not even a QObject, so S_OK here shows that the argument's type is not
        // checked at all.
        EXPECT_EQ(Call(e, row.member, {Obj(Str(text))}).hr, S_OK) << row.member;
        EXPECT_EQ(Call(e, row.member, {Obj(nullptr)}).hr, E_POINTER) << row.member;
    }
}

}  // namespace
