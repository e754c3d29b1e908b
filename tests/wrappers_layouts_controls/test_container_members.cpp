// Frame, scroll area, splitter, status bar and stacked widget members as a
// host calls them, with bad indexes and widgets refused.
#include <QtCore/QPointer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtGui/QWindow>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidgetAction>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

bool Ok(const Result& r) { return r.hr == S_OK; }

TEST(ContainerMembers, FrameShapesAndStyle)
{
    struct Row {
        int shape, shadow;
    };
    const Row rows[] = {{QFrame::NoFrame, QFrame::Plain}, {QFrame::Box, QFrame::Raised}, {QFrame::Panel, QFrame::Sunken},
                        {QFrame::HLine, QFrame::Plain}, {QFrame::StyledPanel, QFrame::Sunken}, {QFrame::WinPanel, QFrame::Raised}};
    QFrame frame;
    CComPtr<IDispatch> f = Make(u"QFrame", &frame);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        FromHost([&] {
            EXPECT_TRUE(Ok(Call(f, "QFrame_setFrameShape", {I4(row.shape)})));
            EXPECT_TRUE(Ok(Call(f, "QFrame_setFrameShadow", {I4(row.shadow)})));
            EXPECT_TRUE(Ok(Call(f, "QFrame_setLineWidth", {Int(3)})));
        });
        EXPECT_EQ(Num(Call(f, "QFrame_frameShape")), row.shape);
        EXPECT_EQ(Num(Call(f, "QFrame_frameShadow")), row.shadow);
        EXPECT_EQ(Num(Call(f, "QFrame_frameStyle")), row.shape | row.shadow);
        EXPECT_EQ(Num(Call(f, "QFrame_lineWidth")), 3);
        EXPECT_EQ(Num(Call(f, "QFrame_frameWidth")), frame.frameWidth());
    }
    // The combined style as one number; values beyond the masks stay Qt's business.
    EXPECT_TRUE(Ok(Call(f, "QFrame_setFrameStyle", {Int(QFrame::Box | QFrame::Sunken)})));
    EXPECT_EQ(frame.frameShape(), QFrame::Box);
    EXPECT_EQ(frame.frameShadow(), QFrame::Sunken);
}

TEST(ContainerMembers, SplitterSizesAndHandles)
{
    QSplitter splitter(Qt::Horizontal);
    QLabel* a = new QLabel("a");
    QLabel* b = new QLabel("b");
    QLabel* c = new QLabel("c");
    splitter.resize(310, 100);
    CComPtr<IDispatch> sp = Make(u"QSplitter", &splitter);
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(sp, "QSplitter_addWidget", {Obj(Make(u"QLabel", a))})));
        EXPECT_TRUE(Ok(Call(sp, "QSplitter_addWidget", {Obj(Make(u"QLabel", c))})));
        EXPECT_TRUE(Ok(Call(sp, "QSplitter_insertWidget", {Int(1), Obj(Make(u"QLabel", b))})));
        EXPECT_TRUE(Ok(Call(sp, "QSplitter_setCollapsible", {Int(2), I4(0)})));
        EXPECT_TRUE(Ok(Call(sp, "QSplitter_setHandleWidth", {Int(5)})));
    });
    splitter.show();
    EXPECT_EQ(Num(Call(sp, "QSplitter_count")), 3);
    EXPECT_EQ(Num(Call(sp, "QSplitter_indexOf", {Obj(Make(u"QLabel", b))})), 1);
    EXPECT_EQ(Num(Call(sp, "QSplitter_isCollapsible", {Int(2)})), 0);
    EXPECT_EQ(Num(Call(sp, "QSplitter_isCollapsible", {Int(0)})), 1);
    Result w = Call(sp, "QSplitter_widget", {Int(2)});
    EXPECT_EQ(InstanceOf(w.Dispatch()), c);
    Result h = Call(sp, "QSplitter_handle", {Int(1)});
    ASSERT_TRUE(Ok(h));
    EXPECT_EQ(InstanceOf(h.Dispatch()), splitter.handle(1));
    Result owner = Call(h.Dispatch(), "QSplitterHandle_splitter");
    EXPECT_EQ(InstanceOf(owner.Dispatch()), &splitter);
    EXPECT_EQ(Num(Call(h.Dispatch(), "QSplitterHandle_orientation")), Qt::Horizontal);

    QList<int> sizes{100, 150, 50};
    EXPECT_TRUE(Ok(Call(sp, "QSplitter_setSizes", {Obj(Make(u"QList<int>", &sizes))})));
    QList<int>* back = Out<QList<int>>(Call(sp, "QSplitter_sizes"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, splitter.sizes());
    EXPECT_EQ(back->size(), 3);

    int low = -9, high = -9;
    EXPECT_TRUE(Ok(Call(sp, "QSplitter_getRange", {Int(1), RefInt(&low), RefInt(&high)})));
    int qtLow = 0, qtHigh = 0;
    splitter.getRange(1, &qtLow, &qtHigh);
    EXPECT_EQ(low, qtLow);
    EXPECT_EQ(high, qtHigh);

    // The state round trip, and a state whose list count exceeds its bytes.
    QByteArray* state = Out<QByteArray>(Call(sp, "QSplitter_saveState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Num(Call(sp, "QSplitter_restoreState", {Obj(Make(u"QByteArray", state))})), 1);
    QByteArray forged = state->left(8) + QByteArray::fromHex("7fffffff") + QByteArray(8, '\0');
    EXPECT_EQ(Call(sp, "QSplitter_restoreState", {Obj(Make(u"QByteArray", &forged))}).hr, E_INVALIDARG);
    QByteArray junk("not a state");
    EXPECT_EQ(Num(Call(sp, "QSplitter_restoreState", {Obj(Make(u"QByteArray", &junk))})), 0);
}

TEST(ContainerMembers, StackedWidgetAndStatusBar)
{
    QStackedWidget stack;
    QLabel* pages[2] = {new QLabel("p0"), new QLabel("p1")};
    CComPtr<IDispatch> st = Make(u"QStackedWidget", &stack);
    QStatusBar bar;
    QLabel* permanent = new QLabel("perm");
    CComPtr<IDispatch> sb = Make(u"QStatusBar", &bar);
    QString message("Ready");
    FromHost([&] {
        EXPECT_EQ(Num(Call(st, "QStackedWidget_addWidget", {Obj(Make(u"QLabel", pages[1]))})), 0);
        EXPECT_EQ(Num(Call(st, "QStackedWidget_insertWidget", {Int(0), Obj(Make(u"QLabel", pages[0]))})), 0);
        EXPECT_TRUE(Ok(Call(st, "QStackedWidget_setCurrentIndex", {Int(1)})));
        EXPECT_TRUE(Ok(Call(sb, "QStatusBar_addPermanentWidget", {Obj(Make(u"QLabel", permanent)), Int(0)})));
        EXPECT_TRUE(Ok(Call(sb, "QStatusBar_showMessage", {Obj(Make(u"QString", &message)), Int(0)})));
    });
    EXPECT_EQ(stack.currentWidget(), pages[1]);
    EXPECT_EQ(Num(Call(st, "QStackedWidget_indexOf", {Obj(Make(u"QLabel", pages[0]))})), 0);
    Result current = Call(st, "QStackedWidget_currentWidget");
    EXPECT_EQ(InstanceOf(current.Dispatch()), pages[1]);
    EXPECT_EQ(permanent->parentWidget(), &bar);
    QString* shown = Out<QString>(Call(sb, "QStatusBar_currentMessage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, "Ready");
    EXPECT_TRUE(Ok(Call(sb, "QStatusBar_clearMessage")));
    EXPECT_TRUE(bar.currentMessage().isEmpty());
}

TEST(ContainerMembers, ScrollAreaAndRubberBand)
{
    QScrollArea area;
    area.resize(100, 100);
    QLabel* inside = new QLabel("inside");
    inside->resize(400, 400);
    CComPtr<IDispatch> a = Make(u"QScrollArea", &area);
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(a, "QScrollArea_setWidget", {Obj(Make(u"QLabel", inside))})));
        // Given again, Qt keeps it.
        EXPECT_TRUE(Ok(Call(a, "QScrollArea_setWidget", {Obj(Make(u"QLabel", inside))})));
        EXPECT_TRUE(Ok(Call(a, "QAbstractScrollArea_setVerticalScrollBarPolicy", {I4(Qt::ScrollBarAlwaysOn)})));
    });
    area.show();
    Result w = Call(a, "QScrollArea_widget");
    EXPECT_EQ(InstanceOf(w.Dispatch()), inside);
    Result bar = Call(a, "QAbstractScrollArea_verticalScrollBar");
    EXPECT_EQ(InstanceOf(bar.Dispatch()), area.verticalScrollBar());
    EXPECT_EQ(Num(Call(a, "QAbstractScrollArea_verticalScrollBarPolicy")), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(Ok(Call(a, "QScrollArea_ensureVisible", {Int(390), Int(390), Int(0), Int(0)})));
    EXPECT_GT(area.verticalScrollBar()->value(), 0);

    QRubberBand band(QRubberBand::Rectangle);
    CComPtr<IDispatch> rb = Make(u"QRubberBand", &band);
    EXPECT_TRUE(Ok(Call(rb, "QRubberBand_setGeometry_2", {Int(10), Int(20), Int(30), Int(40)})));
    EXPECT_EQ(band.geometry().bottomRight(), QPoint(39, 59));
    QPoint to(5, 7);
    EXPECT_TRUE(Ok(Call(rb, "QRubberBand_move", {Obj(Make(u"QPoint", &to))})));
    EXPECT_EQ(band.pos(), to);
    EXPECT_EQ(Num(Call(rb, "QRubberBand_shape")), QRubberBand::Rectangle);
}

// Qt 5 keeps a dialog's extension for older code only.
void SetExtension(QDialog& dialog, QWidget* extension)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    dialog.setExtension(extension);
#pragma GCC diagnostic pop
}

QWidget* ExtensionOf(const QDialog& dialog)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return dialog.extension();
#pragma GCC diagnostic pop
}

struct Scene {
    QWidget window;
    QSplitter* splitter = new QSplitter(&window);
    QStackedWidget* stack = new QStackedWidget(&window);
    QStatusBar* bar = new QStatusBar(&window);
    QScrollArea* area = new QScrollArea(&window);
    QFocusFrame* focus = new QFocusFrame(&window);
    QLabel* inSplitter = new QLabel("s", splitter);
    QLabel* inStack = new QLabel("p");
    QLabel* inFocusFrame = new QLabel(focus);
    QLabel stranger;
    QWidget* followedBox = new QWidget(&window);
    QWidgetAction* action = new QWidgetAction(&window);
    QToolBar* tools = new QToolBar(&window);
    QAction* tool = tools->addAction("tool");
    QWidgetAction* toolWidgetAction = new QWidgetAction(&window);
    QWidget* toolWidget = new QWidget;
    QLabel* insideTool = new QLabel("inside", toolWidget);
    QMenu* actionMenu = new QMenu(&window);
    QWidgetAction* menuWidgetAction = new QWidgetAction(&window);
    QLabel* menuWidget = new QLabel("in a menu");
    QPushButton* menuButton = new QPushButton("menu", &window);
    QMenu* buttonMenu = new QMenu(&window);
    QDialog dialog;
    QWidget* extension = new QWidget;
    QScrollArea* holding = new QScrollArea(&window);
    QLabel* scrolled = new QLabel("scrolled");
    QToolBox* box = new QToolBox(&window);
    QToolBox* otherBox = new QToolBox(&window);
    QLabel* inBox = new QLabel("page");
    QPushButton* followed = new QPushButton("followed", followedBox);
    QDockWidget* dock = new QDockWidget(&window);
    QMainWindow* main = new QMainWindow(&window);
    QMenuBar* mainBar = main->menuBar();
    QLabel* doomed = new QLabel("doomed", &window);
    QDialogButtonBox* buttons = new QDialogButtonBox(&window);
    QMessageBox message;
    QSpinBox* spin = new QSpinBox(&window);
    QFileDialog* files = new QFileDialog(&window);
    // Layouts that do not see a widget they hold leave: one of no widget,
    // one turned off.
    QPushButton loose{"loose"};
    QGridLayout looseLayout;
    QWidget* offBox = new QWidget(&window);
    QVBoxLayout* offLayout = new QVBoxLayout(offBox);
    QLabel* inOff = new QLabel("off");
    QFontDialog* fonts = new QFontDialog(&window);
    QDesktopWidget* desktop = QApplication::desktop();
    QComboBox* combo = new QComboBox(&window);
    QComboBox* otherCombo = new QComboBox(&window);
    QTextEdit* edit = new QTextEdit(&window);
    QTextEdit* otherEdit = new QTextEdit(&window);
    // Held by plain pointers or deleted wherever they went: a button box's
    // button, a tab widget's corner widget, a widget action's own widget.
    QDialogButtonBox* filledBox = new QDialogButtonBox(&window);
    QPushButton* boxButton = filledBox->addButton("held", QDialogButtonBox::ActionRole);
    QProgressDialog* progress = new QProgressDialog(&window);
    QTabWidget* tabs = new QTabWidget(&window);
    QLabel* corner = new QLabel("corner");
    // A tab bar's scroll buttons and a tab's button.
    QTabBar* tabBar = new QTabBar(&window);
    QLabel* tabButton = new QLabel("close");
    QWidgetAction* owning = new QWidgetAction(&window);
    QLabel* owned = new QLabel("owned");
    QObject document;  // under no window, and not the application's
    QWidgetAction* hidden = new QWidgetAction(&document);
    QLabel* hiddenOwned = new QLabel("hidden owned");
    // Widgets the status bar lists already (made here, on the GUI thread).
    QLabel* listed = new QLabel("listed");
    QLabel* listedPermanent = new QLabel("listed permanent");
    CComPtr<IDispatch> sp = Make(u"QSplitter", splitter);
    CComPtr<IDispatch> st = Make(u"QStackedWidget", stack);
    CComPtr<IDispatch> sb = Make(u"QStatusBar", bar);
    CComPtr<IDispatch> sa = Make(u"QScrollArea", area);
    CComPtr<IDispatch> ff = Make(u"QFocusFrame", focus);
    CComPtr<IDispatch> win = Make(u"QWidget", &window);
    Scene()
    {
        tabBar->addTab("one");
        tabBar->setTabButton(0, QTabBar::RightSide, tabButton);
        stack->addWidget(inStack);
        focus->setWidget(followed);
        SetExtension(dialog, extension);
        holding->setWidget(scrolled);
        box->addItem(inBox, "page");
        frameParent = focus->parentWidget();
        combo->setEditable(true);
        otherCombo->setEditable(true);
        otherLine = otherCombo->lineEdit();
        otherDocument = otherEdit->document();
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        popup = combo->completer()->popup();
        comboPopup = combo->view()->parentWidget();
        for (QWidget* inside : comboPopup->findChildren<QWidget*>())
            if (inside->inherits("QComboBoxPrivateScroller")) comboArrow = inside;
        tabs->setCornerWidget(corner);
        owning->setDefaultWidget(owned);
        bar->addWidget(listed);
        bar->addPermanentWidget(listedPermanent);
        hidden->setDefaultWidget(hiddenOwned);
        toolWidgetAction->setDefaultWidget(toolWidget);
        menuButton->setMenu(buttonMenu);
        tools->addAction(toolWidgetAction);
        menuWidgetAction->setDefaultWidget(menuWidget);
        actionMenu->addAction(menuWidgetAction);
        looseLayout.addWidget(&loose);
        offLayout->addWidget(inOff);
        offLayout->setEnabled(false);
    }
    QWidget* frameParent = nullptr;  // where the focus frame placed itself
    QAbstractItemView* popup = nullptr;  // the editable combo box's completer's
    QWidget* comboPopup = nullptr;       // the popup the combo box made for its view
    QWidget* comboArrow = nullptr;       // one of that popup's scroll arrows
    QLineEdit* otherLine = nullptr;
    QTextDocument* otherDocument = nullptr;
};

// A window of the scene's (a plain one unless `make` makes another) shown on
// screen with a dialog shown over it. Made a window of no parent and taken in
// again before it was shown anew, the dialog keeps its old platform window,
// now under the window's.
QWidget* ShownWindowWithDialog(Scene& s, bool takenInAgain, const std::function<QWidget*(QWidget&)>& make = nullptr)
{
    QWidget* top = nullptr;
    gui_test::OnThreadOf(&s.window, [&] {
        top = make ? make(s.window) : new QWidget(&s.window, Qt::Window);
        auto* dialog = new QDialog(top);
        top->show();
        dialog->show();
        if (takenInAgain) {
            dialog->setParent(nullptr);
            dialog->setParent(top);
        }
    });
    return top;
}

// That window given a parent (the scene's main window, or none) and window
// flags at once; left without one, it is deleted after.
Result ShownWindowReparented(Scene& s, bool parent, Qt::WindowFlags flags)
{
    QWidget* top = ShownWindowWithDialog(s, true);
    Result r = Call(Make(u"QWidget", top), "QWidget_setParent_2",
                    {Obj(parent ? Make(u"QMainWindow", s.main) : nullptr), Obj(Make(u"Qt::WindowFlags", &flags))});
    if (!parent) gui_test::OnThreadOf(&s.window, [top] { delete top; });
    return r;
}

// A main window's dock widget or tool bar made that window: the main window's
// state saved with both docked, the one made a window floating, a dialog
// shown over it as above. Then the main window restores the state saved with
// both docked, or the one saved now (with it floating).
Result FloatingRestored(Scene& s, bool bar, bool keptFloating)
{
    QMainWindow* main = nullptr;
    QByteArray docked, floating;
    ShownWindowWithDialog(s, true, [&](QWidget& window) -> QWidget* {
        main = new QMainWindow(&window);
        auto* dock = new QDockWidget("dock", main);
        dock->setObjectName("dock");
        main->addDockWidget(Qt::LeftDockWidgetArea, dock);
        QToolBar* tools = main->addToolBar("tools");
        tools->setObjectName("tools");
        docked = main->saveState();
        if (bar) {
            tools->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            return tools;
        }
        dock->setFloating(true);
        return dock;
    });
    gui_test::OnThreadOf(main, [&] { floating = main->saveState(); });
    return Call(Make(u"QMainWindow", main), "QMainWindow_restoreState",
                {Obj(Make(u"QByteArray", keptFloating ? &floating : &docked)), Int(0)});
}

// Dock widget taken placed by member (tabifyDockWidget or splitDockWidget) of
// the scene's main window beside dock widget beside.
Result DockPlaced(Scene& s, const char* member, QDockWidget* beside, QDockWidget* taken)
{
    CComPtr<IDispatch> b = Make(u"QDockWidget", beside), t = Make(u"QDockWidget", taken);
    std::vector<VARIANT> args{Obj(b), Obj(t)};
    if (std::string(member) == "QMainWindow_splitDockWidget") args.push_back(I4(Qt::Vertical));
    return Call(Make(u"QMainWindow", s.main), member, args);
}

// A floating dock widget made that window, of the scene's main window (own)
// or of another, given to member (tabifyDockWidget or splitDockWidget) of the
// scene's main window beside a dock widget it has.
Result FloatingDockTaken(Scene& s, const char* member, bool own)
{
    QDockWidget* dock = nullptr;
    QDockWidget* first = nullptr;
    ShownWindowWithDialog(s, true, [&](QWidget& window) -> QWidget* {
        first = new QDockWidget("first", s.main);
        s.main->addDockWidget(Qt::LeftDockWidgetArea, first);
        dock = new QDockWidget("floating", own ? s.main : new QMainWindow(&window));
        dock->setFloating(true);
        return dock;
    });
    return DockPlaced(s, member, first, dock);
}

// A dock widget of another main window, followed by a focus frame or not,
// given to member of the scene's main window: tabified with itself (beside
// none of the main window's) or placed beside a dock widget the main window has.
Result OtherDockTaken(Scene& s, const char* member, bool followed, bool besideItself = false)
{
    QDockWidget* dock = nullptr;
    QDockWidget* first = nullptr;
    QMainWindow* other = nullptr;
    gui_test::OnThreadOf(&s.window, [&] {
        first = new QDockWidget("first", s.main);
        s.main->addDockWidget(Qt::LeftDockWidgetArea, first);
        other = new QMainWindow(&s.window);
        dock = new QDockWidget("other", other);
        other->addDockWidget(Qt::LeftDockWidgetArea, dock);
        if (followed) (new QFocusFrame(&s.window))->setWidget(dock);
    });
    Result r = DockPlaced(s, member, besideItself ? dock : first, dock);
    EXPECT_EQ(dock->parentWidget(), r.hr == S_OK ? static_cast<QWidget*>(s.main) : other);
    return r;
}

// A main window shown inside a plain widget of a shown window `top` (a plain
// window of the scene's unless `make` makes another and the widget in it):
// Qt names top's platform window the main window's transient parent. That
// widget then moved under the scene's window takes the main window along, and
// Qt leaves the link as it was. The main window has a status bar and a
// central widget with a layout.
// Whether a platform window is its own ancestor through parents and
// transient parents, as Qt walks them to tell what a modal window blocks.
bool WindowOwnAncestor()
{
    const QWindowList all = QGuiApplication::allWindows();
    for (const QWindow* w : all) {
        int steps = 0;
        for (const QWindow* up = w->parent(QWindow::IncludeTransients); up; up = up->parent(QWindow::IncludeTransients))
            if (up == w || ++steps > all.size()) return true;
    }
    return false;
}

struct LeftBehind {
    QWidget* top = nullptr;
    QMainWindow* inner = nullptr;
    QVBoxLayout* layout = nullptr;
};
LeftBehind TransientLeftBehind(Scene& s, const std::function<QWidget*(QWidget& window, QWidget** holder)>& make = nullptr)
{
    LeftBehind l;
    gui_test::OnThreadOf(&s.window, [&] {
        QWidget* holder = nullptr;
        l.top = make ? make(s.window, &holder) : new QWidget(&s.window, Qt::Window);
        if (!holder) holder = new QWidget(l.top);
        l.inner = new QMainWindow(holder);
        l.inner->statusBar();
        l.layout = new QVBoxLayout(new QWidget);
        l.inner->setCentralWidget(l.layout->parentWidget());
        l.top->show();
        l.inner->show();
        holder->setParent(&s.window);
    });
    EXPECT_EQ(l.inner->windowHandle()->transientParent(), l.top->windowHandle());
    return l;
}

TEST(ContainerMembers, BadIndexesAndWidgetsRefused)
{
    struct Row {
        const char* what;
        std::function<Result(Scene&)> call;
        HRESULT hr = E_INVALIDARG;  // null where Qt needs an object: E_POINTER
    };
    const std::vector<Row> rows = {
        {"splitter widget 1", [](Scene& s) { return Call(s.sp, "QSplitter_widget", {Int(1)}); }},
        {"splitter handle -1", [](Scene& s) { return Call(s.sp, "QSplitter_handle", {Int(-1)}); }},
        {"splitter isCollapsible 5", [](Scene& s) { return Call(s.sp, "QSplitter_isCollapsible", {Int(5)}); }},
        {"splitter setCollapsible INT_MIN", [](Scene& s) { return Call(s.sp, "QSplitter_setCollapsible", {Int(INT_MIN), I4(0)}); }},
        {"splitter setStretchFactor 1", [](Scene& s) { return Call(s.sp, "QSplitter_setStretchFactor", {Int(1), Int(3)}); }},
        {"splitter getRange 1", [](Scene& s) {
             static int v[2];
             return Call(s.sp, "QSplitter_getRange", {Int(1), RefInt(&v[0]), RefInt(&v[1])}); }},
        {"splitter insertWidget past the end", [](Scene& s) { return Call(s.sp, "QSplitter_insertWidget", {Int(2), Obj(Make(u"QLabel", &s.stranger))}); }},
        {"splitter handle width growing the window past the budget", [](Scene& s) { return Call(s.sp, "QSplitter_setHandleWidth", {Int(65536)}); }},
        {"splitter taking a widget whose least size grows the window past the budget", [](Scene& s) {
             auto* wide = new QWidget(&s.stranger);
             (new QHBoxLayout(wide))->addSpacerItem(new QSpacerItem(10000, 1, QSizePolicy::Fixed));
             return Call(s.sp, "QSplitter_addWidget", {Obj(Make(u"QWidget", wide))}); }},
        {"splitter addWidget null", [](Scene& s) { return Call(s.sp, "QSplitter_addWidget", {Obj(nullptr)}); }, E_POINTER},
        {"splitter addWidget of its window", [](Scene& s) { return Call(s.sp, "QSplitter_addWidget", {Obj(s.win)}); }},
        {"stack widget 1", [](Scene& s) { return Call(s.st, "QStackedWidget_widget", {Int(1)}); }},
        {"stack setCurrentIndex -1", [](Scene& s) { return Call(s.st, "QStackedWidget_setCurrentIndex", {Int(-1)}); }},
        {"stack insertWidget past the end", [](Scene& s) { return Call(s.st, "QStackedWidget_insertWidget", {Int(2), Obj(Make(u"QLabel", &s.stranger))}); }},
        {"stack addWidget null", [](Scene& s) { return Call(s.st, "QStackedWidget_addWidget", {Obj(nullptr)}); }, E_POINTER},
        {"stack addWidget of itself", [](Scene& s) { return Call(s.st, "QStackedWidget_addWidget", {Obj(s.st)}); }},
        {"status bar addWidget of its window", [](Scene& s) { return Call(s.sb, "QStatusBar_addWidget", {Obj(s.win), Int(0)}); }},
        // A status bar lists a widget given twice twice and drops one entry
        // when it leaves: the other takes it back at the bar's next layout.
        {"status bar addWidget of a widget it lists", [](Scene& s) {
             return Call(s.sb, "QStatusBar_addWidget", {Obj(Make(u"QLabel", s.listed)), Int(0)}); }},
        {"status bar insertPermanentWidget of a widget it lists", [](Scene& s) {
             return Call(s.sb, "QStatusBar_insertPermanentWidget", {Int(0), Obj(Make(u"QLabel", s.listedPermanent)), Int(0)}); }},
        {"scroll area setWidget of its window", [](Scene& s) { return Call(s.sa, "QScrollArea_setWidget", {Obj(s.win)}); }},
        {"scroll area ensureWidgetVisible without a widget", [](Scene& s) {
             return Call(s.sa, "QScrollArea_ensureWidgetVisible", {Obj(Make(u"QLabel", &s.stranger)), Int(0), Int(0)}); }},
        {"corner widget of its window", [](Scene& s) { return Call(s.sa, "QAbstractScrollArea_setCornerWidget", {Obj(s.win)}); }},
        {"focus frame over its own child", [](Scene& s) { return Call(s.ff, "QFocusFrame_setWidget", {Obj(Make(u"QLabel", s.inFocusFrame))}); }},
        // A focus frame moves itself beside each widget it is given: one following
        // it would map its place into a parent it is no longer under.
        {"focus frame over another focus frame", [](Scene& s) {
             QFocusFrame* other = nullptr;  // made on the GUI thread, as widgets must be
             gui_test::OnThreadOf(&s.window, [&] { other = new QFocusFrame(&s.window); });
             return Call(s.ff, "QFocusFrame_setWidget", {Obj(Make(u"QFocusFrame", other))}); }},
        // A tool bar gives a widget action's widget back as a window when it
        // lets the action go, also when the application deletes the tool bar.
        {"focus frame over a widget inside a tool bar's widget for a widget action", [](Scene& s) {
             return Call(s.ff, "QFocusFrame_setWidget", {Obj(Make(u"QLabel", s.insideTool))}); }},
        // So does a menu with the action's own widget, also as the application deletes the menu.
        {"focus frame over a menu's widget for a widget action", [](Scene& s) {
             return Call(s.ff, "QFocusFrame_setWidget", {Obj(Make(u"QLabel", s.menuWidget))}); }},
        // Held by plain pointers elsewhere: a splitter's handle, a dialog's
        // extension, a widget holding one a focus frame follows.
        {"splitter handle given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QSplitterHandle", s.splitter->handle(0)))}); }},
        // A status bar reformats with its size grip after another took it.
        {"status bar's size grip given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.bar->findChild<QSizeGrip*>()))}); }},
        {"splitter handle made an action's default widget", [](Scene& s) {
             return Call(Make(u"QWidgetAction", s.action), "QWidgetAction_setDefaultWidget", {Obj(Make(u"QSplitterHandle", s.splitter->handle(0)))}); }},
        {"widget holding a focus frame's widget given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.followedBox))}); }},
        {"widget holding a focus frame's widget made an action's default widget", [](Scene& s) {
             return Call(Make(u"QWidgetAction", s.action), "QWidgetAction_setDefaultWidget", {Obj(Make(u"QWidget", s.followedBox))}); }},
        {"tool bar's button for an action given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.tools->widgetForAction(s.tool)))}); }},
        // A main window deletes its menu bar when given another, wherever it went.
        {"main window's menu bar given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QMenuBar", s.mainBar))}); }},
        // A button runs its menu's loop when clicked, a delay after an animated
        // click too: the menu stays a popup window, which closing ends.
        {"button's menu given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QMenu", s.buttonMenu))}); }},
        {"button's menu made a plain widget", [](Scene& s) {
             static Qt::WindowFlags plain = Qt::Widget;
             return Call(Make(u"QWidget", s.buttonMenu), "QWidget_setWindowFlags", {Obj(Make(u"Qt::WindowFlags", &plain))}); }},
        {"widget whose deletion was asked given to the stack", [](Scene& s) {
             s.doomed->deleteLater();
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QLabel", s.doomed))}); }},
        {"dialog's extension given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.extension))}); }},
        // A combo box's line edit: the combo box sets its text after the new
        // owner deleted it (another combo box given a line edit of its own).
        {"combo box's line edit given to another combo box", [](Scene& s) {
             return Call(Make(u"QComboBox", s.otherCombo), "QComboBox_setLineEdit", {Obj(Make(u"QLineEdit", s.combo->lineEdit()))}); }},
        {"combo box's line edit given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QLineEdit", s.combo->lineEdit()))}); }},
        {"combo box's line edit moved under its window", [](Scene& s) {
             return Call(Make(u"QLineEdit", s.combo->lineEdit()), "QWidget_setParent", {Obj(s.win)}); }},
        // So does it its view, inside the popup it made: a tab page, the view
        // was sized by both, and layouts of the window never settled.
        {"combo box's view given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QAbstractItemView", s.combo->view()))}); }},
        {"combo box's view moved under its window", [](Scene& s) {
             return Call(Make(u"QAbstractItemView", s.combo->view()), "QWidget_setParent", {Obj(s.win)}); }},
        // And the popup holding it (the view's window), with the popup's
        // scroll arrows: a scroll area taking the popup as its corner widget
        // deleted it with itself, and the combo box read it freed.
        {"combo box's popup made a scroll area's corner widget", [](Scene& s) {
             return Call(s.sa, "QAbstractScrollArea_setCornerWidget", {Obj(Make(u"QWidget", s.comboPopup))}); }},
        {"combo box's popup given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.comboPopup))}); }},
        {"combo box's popup moved under its window", [](Scene& s) {
             return Call(Make(u"QWidget", s.comboPopup), "QWidget_setParent", {Obj(s.win)}); }},
        {"combo box's popup's scroll arrow given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QWidget", s.comboArrow))}); }},
        // A completer keeps its popup by a plain pointer too, and hides it
        // when given another widget.
        {"completer's popup given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QListView", qobject_cast<QListView*>(s.popup)))}); }},
        // A text edit's own document: the edit deletes it when given another,
        // and another edit showing it would paint a freed document.
        {"text edit's own document shown by another text edit", [](Scene& s) {
             return Call(Make(u"QTextEdit", s.otherEdit), "QTextEdit_setDocument", {Obj(Make(u"QTextDocument", s.edit->document()))}); }},
        // A scroll area keeps watching its widget (a tool box's page is one)
        // and sizes it wherever it goes: with another area's, each resize
        // calls the other's again.
        {"scroll area's widget given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QLabel", s.scrolled))}); }},
        {"scroll area's widget given to another scroll area", [](Scene& s) {
             return Call(s.sa, "QScrollArea_setWidget", {Obj(Make(u"QLabel", s.scrolled))}); }},
        {"scroll area's widget moved under its window", [](Scene& s) {
             return Call(Make(u"QLabel", s.scrolled), "QWidget_setParent", {Obj(s.win)}); }},
        {"tool box's page given to another tool box", [](Scene& s) {
             static QString title("again");
             return Call(Make(u"QToolBox", s.otherBox), "QToolBox_addItem", {Obj(Make(u"QLabel", s.inBox)), Obj(Make(u"QString", &title))}); }},
        {"dialog's extension set again", [](Scene& s) {
             return Call(Make(u"QDialog", &s.dialog), "QDialog_setExtension", {Obj(Make(u"QWidget", s.extension))}); }},
        // A button box makes the button it takes (or removes) a window first:
        // the focus frame following it would walk up past the top.
        {"focus frame's button added to a message box", [](Scene& s) {
             return Call(Make(u"QMessageBox", &s.message), "QMessageBox_addButton", {Obj(Make(u"QPushButton", s.followed)), I4(QMessageBox::ActionRole)}); }},
        {"focus frame's button removed from a message box", [](Scene& s) {
             return Call(Make(u"QMessageBox", &s.message), "QMessageBox_removeButton", {Obj(Make(u"QPushButton", s.followed))}); }},
        {"focus frame's button added to a button box", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.buttons), "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", s.followed)), I4(QDialogButtonBox::ActionRole)}); }},
        {"focus frame's button removed from a button box", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.buttons), "QDialogButtonBox_removeButton", {Obj(Make(u"QPushButton", s.followed))}); }},
        // Made a window, the followed button leaves the frame in its old window.
        {"focus frame's button made a window, then given to the stack", [](Scene& s) {
             gui_test::OnThreadOf(s.followed, [&] { s.followed->setWindowFlags(Qt::Window); });
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QPushButton", s.followed))}); }},
        // A progress dialog keeps its label, bar and cancel button by plain
        // pointers and deletes each when given another.
        {"progress dialog's bar given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QProgressBar", s.progress->findChild<QProgressBar*>()))}); }},
        {"progress dialog's label given to a dock widget", [](Scene& s) {
             return Call(Make(u"QDockWidget", s.dock), "QDockWidget_setWidget", {Obj(Make(u"QLabel", s.progress->findChild<QLabel*>()))}); }},
        {"progress dialog given its own label again", [](Scene& s) {
             return Call(Make(u"QProgressDialog", s.progress), "QProgressDialog_setLabel", {Obj(Make(u"QLabel", s.progress->findChild<QLabel*>()))}); }, S_OK},
        // A button box deletes its buttons when cleared, wherever they went;
        // removing one it does not hold makes it a window all the same.
        {"button box's button made a progress dialog's cancel button", [](Scene& s) {
             return Call(Make(u"QProgressDialog", s.progress), "QProgressDialog_setCancelButton", {Obj(Make(u"QPushButton", s.boxButton))}); }},
        {"button box's button given to another button box", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.buttons), "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", s.boxButton)), I4(QDialogButtonBox::ActionRole)}); }},
        {"button box's button removed through another button box", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.buttons), "QDialogButtonBox_removeButton", {Obj(Make(u"QPushButton", s.boxButton))}); }},
        {"button box's button removed through a message box", [](Scene& s) {
             return Call(Make(u"QMessageBox", &s.message), "QMessageBox_removeButton", {Obj(Make(u"QPushButton", s.boxButton))}); }},
        {"button box's button moved under its window", [](Scene& s) {
             return Call(Make(u"QPushButton", s.boxButton), "QWidget_setParent", {Obj(s.win)}); }},
        // A tab widget paints with its corner widget after another owner
        // deleted it (a dialog replacing its extension).
        {"tab widget's corner widget made a dialog's extension", [](Scene& s) {
             return Call(Make(u"QDialog", &s.dialog), "QDialog_setExtension", {Obj(Make(u"QLabel", s.corner))}); }},
        {"tab widget's corner widget given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QLabel", s.corner))}); }},
        // A desktop screen's window paints straight on the screen, its children
        // through a paint engine none of Qt 5's widgets has.
        {"widget moved under a desktop screen's widget", [](Scene& s) {
             QLabel* label = nullptr;
             QWidget* screen = nullptr;
             gui_test::OnThreadOf(&s.window, [&] {
                 label = new QLabel("moved", &s.window);
                 screen = QApplication::desktop()->screen(0);
             });
             return Call(Make(u"QLabel", label), "QWidget_setParent", {Obj(Make(u"QWidget", screen))}); }},
        // A tab bar shows or hides its scroll buttons at each layout, and
        // deletes a tab's buttons with the tab, wherever they went.
        {"tab bar's scroll button made a scroll area's viewport", [](Scene& s) {
             return Call(s.sa, "QAbstractScrollArea_setViewport", {Obj(Make(u"QToolButton", s.tabBar->findChild<QToolButton*>()))}); }},
        {"tab bar's scroll button given to the stack", [](Scene& s) {
             return Call(s.st, "QStackedWidget_addWidget", {Obj(Make(u"QToolButton", s.tabBar->findChild<QToolButton*>()))}); }},
        {"tab's button moved under its window", [](Scene& s) {
             return Call(Make(u"QLabel", s.tabButton), "QWidget_setParent", {Obj(s.win)}); }},
        // A widget action deletes its own widget with itself or when given another.
        {"widget action's own widget made a tab widget's corner widget", [](Scene& s) {
             return Call(Make(u"QTabWidget", s.tabs), "QTabWidget_setCornerWidget", {Obj(Make(u"QLabel", s.owned)), I4(Qt::TopLeftCorner)}); }},
        {"widget action's own widget made another action's", [](Scene& s) {
             return Call(Make(u"QWidgetAction", s.action), "QWidgetAction_setDefaultWidget", {Obj(Make(u"QLabel", s.owned))}); }},
        {"own widget of an action that no window leads to made a tab widget's corner widget", [](Scene& s) {
             return Call(Make(u"QTabWidget", s.tabs), "QTabWidget_setCornerWidget", {Obj(Make(u"QLabel", s.hiddenOwned)), I4(Qt::TopLeftCorner)}); }},
        // ... and deleting either deletes the other again: a window above the
        // action never goes inside the action's widget (one a tool bar let go
        // of too). The window is deleted after, with everything it holds.
        {"window moved under its widget action's own widget", [](Scene& s) {
             QWidget* top = nullptr;
             QLabel* own = nullptr;
             gui_test::OnThreadOf(&s.window, [&] {
                 top = new QWidget;
                 own = new QLabel("own");
                 (new QWidgetAction(top))->setDefaultWidget(own);
             });
             Result r = Call(Make(u"QWidget", top), "QWidget_setParent", {Obj(Make(u"QLabel", own))});
             gui_test::OnThreadOf(&s.window, [top] { delete top; });
             return r; }},
        {"window given to a status bar its tool bar gave back to a widget action", [](Scene& s) {
             QWidget* top = nullptr;
             QStatusBar* released = nullptr;
             gui_test::OnThreadOf(&s.window, [&] {
                 top = new QWidget;
                 auto* tools = new QToolBar(top);
                 released = new QStatusBar;
                 tools->removeAction(tools->addWidget(released));
             });
             Result r = Call(Make(u"QStatusBar", released), "QStatusBar_addPermanentWidget", {Obj(Make(u"QWidget", top)), Int(1)});
             gui_test::OnThreadOf(&s.window, [top] { delete top; });
             return r; }},
        // Parts Qt made for a widget of its own: it reads their parent as that
        // widget's class, or keeps them by plain pointers.
        {"tool box's button made a dock widget's widget", [](Scene& s) {
             return Call(Make(u"QDockWidget", s.dock), "QDockWidget_setWidget", {Obj(Make(u"QWidget", s.box->findChild<QAbstractButton*>()))}); }},
        {"spin box's line edit moved under its window", [](Scene& s) {
             return Call(Make(u"QLineEdit", s.spin->findChild<QLineEdit*>()), "QWidget_setParent", {Obj(s.win)}); }},
        // Qt's dialogs keep the parts they made by plain pointers: a file
        // dialog raises its buttons at each resize, wherever they went.
        {"file dialog's part made a tree's item widget", [](Scene& s) {
             QTreeWidget* tree = nullptr;
             QTreeWidgetItem* item = nullptr;
             gui_test::OnThreadOf(&s.window, [&] {
                 tree = new QTreeWidget(&s.window);
                 item = new QTreeWidgetItem(tree);
             });
             return Call(Make(u"QTreeWidget", tree), "QTreeWidget_setItemWidget",
                         {Obj(Make(u"QTreeWidgetItem", item)), Int(0), Obj(Make(u"QWidget", s.files->nextInFocusChain()))}); }},
        {"font dialog's list moved under its window", [](Scene& s) {
             return Call(Make(u"QListView", s.fonts->findChild<QListView*>()), "QWidget_setParent", {Obj(s.win)}); }},
        {"button a layout of no widget holds given to a button box", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.buttons), "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", &s.loose)), I4(QDialogButtonBox::ActionRole)}); }},
        {"label a layout turned off holds moved under its window", [](Scene& s) {
             return Call(Make(u"QLabel", s.inOff), "QWidget_setParent", {Obj(s.win)}); }},
        // The application's desktop, deleted by the application at its end.
        {"desktop made a main window's central widget", [](Scene& s) {
             return Call(Make(u"QMainWindow", s.main), "QMainWindow_setCentralWidget", {Obj(Make(u"QDesktopWidget", s.desktop))}); }},
        // A window made a child loses its platform window with every one
        // inside it, and the widget that kept one there reads it freed (a
        // dialog placed over it). Left a window, or holding none, it is taken.
        {"shown window holding another widget's platform window made a scroll bar widget", [](Scene& s) {
             static Qt::Alignment right = Qt::AlignRight;
             return Call(s.sa, "QAbstractScrollArea_addScrollBarWidget",
                         {Obj(Make(u"QWidget", ShownWindowWithDialog(s, true))), Obj(Make(u"Qt::Alignment", &right))}); }},
        {"shown window holding another widget's platform window moved under its window", [](Scene& s) {
             return Call(Make(u"QWidget", ShownWindowWithDialog(s, true)), "QWidget_setParent", {Obj(s.win)}); }},
        {"shown window holding another widget's platform window given no parent", [](Scene& s) {
             QWidget* top = ShownWindowWithDialog(s, true);
             Result r = Call(Make(u"QWidget", top), "QWidget_setParent", {Obj(nullptr)});
             gui_test::OnThreadOf(&s.window, [top] { delete top; });
             return r; }, S_OK},
        {"shown window holding another widget's platform window made a plain widget", [](Scene& s) {
             static Qt::WindowFlags plain = Qt::Widget;
             return Call(Make(u"QWidget", ShownWindowWithDialog(s, true)), "QWidget_setWindowFlags", {Obj(Make(u"Qt::WindowFlags", &plain))}); }},
        {"shown window holding another widget's platform window made a tool window", [](Scene& s) {
             static Qt::WindowFlags tool = Qt::Tool;
             return Call(Make(u"QWidget", ShownWindowWithDialog(s, true)), "QWidget_setWindowFlags", {Obj(Make(u"Qt::WindowFlags", &tool))}); }, S_OK},
        {"floating dock widget holding another widget's platform window docked", [](Scene& s) {
             QWidget* dock = ShownWindowWithDialog(s, true, [](QWidget& window) -> QWidget* {
                 auto* d = new QDockWidget(&window);
                 d->setFloating(true);
                 return d;
             });
             return Call(Make(u"QDockWidget", dock), "QDockWidget_setFloating", {I4(0)}); }},
        // A main window docks the dock widgets and tool bars its state names
        // docked, each made a child as setFloating(false) does.
        {"floating dock widget holding another widget's platform window docked by its main window's state", [](Scene& s) {
             return FloatingRestored(s, false, false); }},
        {"floating tool bar holding another widget's platform window docked by its main window's state", [](Scene& s) {
             return FloatingRestored(s, true, false); }},
        {"floating dock widget holding another widget's platform window kept floating by its main window's state", [](Scene& s) {
             return FloatingRestored(s, false, true); }, S_OK},
        {"floating tool bar holding another widget's platform window kept floating by its main window's state", [](Scene& s) {
             return FloatingRestored(s, true, true); }, S_OK},
        // A floating dock widget tabified with or split beside one of the
        // scene's main window: another main window's is moved under it as a
        // child, the main window's own stays a window.
        {"another main window's floating dock widget holding another widget's platform window tabified", [](Scene& s) {
             return FloatingDockTaken(s, "QMainWindow_tabifyDockWidget", false); }},
        {"another main window's floating dock widget holding another widget's platform window split beside", [](Scene& s) {
             return FloatingDockTaken(s, "QMainWindow_splitDockWidget", false); }},
        {"main window's own floating dock widget holding another widget's platform window tabified", [](Scene& s) {
             return FloatingDockTaken(s, "QMainWindow_tabifyDockWidget", true); }, S_OK},
        {"main window's own floating dock widget holding another widget's platform window split beside", [](Scene& s) {
             return FloatingDockTaken(s, "QMainWindow_splitDockWidget", true); }, S_OK},
        // Another main window's dock widget is moved under the main window (also
        // beside itself, placed nowhere): a focus frame following it would map
        // its place into the parent it left, walking up past the top.
        {"another main window's dock widget a focus frame follows tabified with itself", [](Scene& s) {
             return OtherDockTaken(s, "QMainWindow_tabifyDockWidget", true, true); }},
        {"another main window's dock widget a focus frame follows tabified", [](Scene& s) {
             return OtherDockTaken(s, "QMainWindow_tabifyDockWidget", true); }},
        {"another main window's dock widget a focus frame follows split beside", [](Scene& s) {
             return OtherDockTaken(s, "QMainWindow_splitDockWidget", true); }},
        {"another main window's dock widget tabified", [](Scene& s) {
             return OtherDockTaken(s, "QMainWindow_tabifyDockWidget", false); }, S_OK},
        {"another main window's dock widget split beside", [](Scene& s) {
             return OtherDockTaken(s, "QMainWindow_splitDockWidget", false); }, S_OK},
        // Given flags of a window's kind (a dialog moved under a main window)
        // it stays a window: nothing is made a child.
        {"shown window holding another widget's platform window moved under a main window with a plain widget's flags", [](Scene& s) {
             return ShownWindowReparented(s, true, Qt::Widget); }},
        {"shown window holding another widget's platform window moved under a main window as a sub-window", [](Scene& s) {
             return ShownWindowReparented(s, true, Qt::SubWindow); }},
        {"shown window holding another widget's platform window moved under a main window as a window", [](Scene& s) {
             return ShownWindowReparented(s, true, Qt::Window); }, S_OK},
        {"shown window holding another widget's platform window moved under a main window as a dialog", [](Scene& s) {
             return ShownWindowReparented(s, true, Qt::Dialog); }, S_OK},
        {"shown window holding another widget's platform window moved under a main window as a frameless tool window", [](Scene& s) {
             return ShownWindowReparented(s, true, Qt::Tool | Qt::FramelessWindowHint); }, S_OK},
        {"shown window holding another widget's platform window given no parent with a plain widget's flags", [](Scene& s) {
             return ShownWindowReparented(s, false, Qt::Widget); }, S_OK},
        // A button box makes the widget a window of no parent first: taken in
        // then, it keeps its platform window.
        {"shown window holding another widget's platform window added to a button box", [](Scene& s) {
             QWidget* button = ShownWindowWithDialog(s, true, [](QWidget& window) -> QWidget* {
                 auto* b = new QPushButton("window", &window);
                 b->setWindowFlags(Qt::Window);
                 return b;
             });
             QDialogButtonBox* box = nullptr;
             gui_test::OnThreadOf(&s.window, [&] { box = new QDialogButtonBox(&s.window); });
             return Call(Make(u"QDialogButtonBox", box), "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", button)), I4(QDialogButtonBox::ActionRole)}); }, S_OK},
        // A tool bar's widget action takes a window made on screen under a
        // parent from it first: Qt no longer counts its platform window as
        // made and hangs it under the bar's window, which deletes it with
        // itself while the widget still reads it (UnkeptWindow).
        {"shown window holding another widget's platform window added to a tool bar", [](Scene& s) {
             return Call(Make(u"QToolBar", s.tools), "QToolBar_addWidget", {Obj(Make(u"QWidget", ShownWindowWithDialog(s, true)))}); }},
        // A window moved under a main window its platform window is still the
        // transient parent of would be its own ancestor: Qt's check of what a
        // modal window blocks walks round for ever. Another window is taken.
        {"window given to the status bar of a main window it is still the transient parent of", [](Scene& s) {
             LeftBehind l = TransientLeftBehind(s);
             return Call(Make(u"QStatusBar", l.inner->statusBar()), "QStatusBar_insertWidget", {Int(-2), Obj(Make(u"QWidget", l.top)), Int(63)}); }},
        {"window made a window under the status bar of a main window it is still the transient parent of", [](Scene& s) {
             static Qt::WindowFlags window = Qt::Window;
             LeftBehind l = TransientLeftBehind(s);
             return Call(Make(u"QWidget", l.top), "QWidget_setParent_2",
                         {Obj(Make(u"QStatusBar", l.inner->statusBar())), Obj(Make(u"Qt::WindowFlags", &window))}); }},
        {"window added to a layout in a main window it is still the transient parent of", [](Scene& s) {
             LeftBehind l = TransientLeftBehind(s);
             return Call(Make(u"QVBoxLayout", l.layout), "QLayout_addWidget", {Obj(Make(u"QWidget", l.top))}); }},
        {"floating dock widget tabified in a main window it is still the transient parent of", [](Scene& s) {
             QDockWidget* first = nullptr;
             LeftBehind l = TransientLeftBehind(s, [](QWidget& window, QWidget** holder) -> QWidget* {
                 auto* other = new QMainWindow(&window);
                 auto* d = new QDockWidget("floating", other);
                 other->addDockWidget(Qt::LeftDockWidgetArea, d);
                 d->setFloating(true);
                 other->show();
                 *holder = new QWidget;
                 d->setWidget(*holder);
                 return d;
             });
             gui_test::OnThreadOf(&s.window, [&] {
                 first = new QDockWidget("first", l.inner);
                 l.inner->addDockWidget(Qt::LeftDockWidgetArea, first);
             });
             return Call(Make(u"QMainWindow", l.inner), "QMainWindow_tabifyDockWidget",
                         {Obj(Make(u"QDockWidget", first)), Obj(Make(u"QDockWidget", l.top))}); }},
        {"another window given to the status bar of a main window a window is still the transient parent of", [](Scene& s) {
             LeftBehind l = TransientLeftBehind(s);
             QWidget* other = nullptr;
             gui_test::OnThreadOf(&s.window, [&] {
                 other = new QWidget(&s.window, Qt::Window);
                 other->show();
             });
             return Call(Make(u"QStatusBar", l.inner->statusBar()), "QStatusBar_insertWidget", {Int(-2), Obj(Make(u"QWidget", other)), Int(63)}); }, S_OK},
        {"shown window with a dialog of its own made a scroll bar widget", [](Scene& s) {
             static Qt::Alignment right = Qt::AlignRight;
             return Call(s.sa, "QAbstractScrollArea_addScrollBarWidget",
                         {Obj(Make(u"QWidget", ShownWindowWithDialog(s, false))), Obj(Make(u"Qt::Alignment", &right))}); }, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene s;
        HRESULT hr = S_OK;
        FromHost([&] { hr = row.call(s).hr; });
        EXPECT_EQ(hr, row.hr);
        EXPECT_FALSE(WindowOwnAncestor());
        EXPECT_EQ(s.splitter->count(), 1);
        EXPECT_EQ(s.stack->count(), 1);
        EXPECT_EQ(s.stack->currentIndex(), 0);
        EXPECT_EQ(s.window.parentWidget(), nullptr);
        EXPECT_EQ(s.stranger.parentWidget(), nullptr);
        EXPECT_EQ(s.area->widget(), nullptr);
        EXPECT_EQ(s.focus->parentWidget(), s.frameParent);
        EXPECT_EQ(s.splitter->handle(0)->parentWidget(), s.splitter);
        EXPECT_EQ(s.followedBox->parentWidget(), &s.window);
        EXPECT_EQ(s.extension->parentWidget(), &s.dialog);
        EXPECT_EQ(s.action->defaultWidget(), nullptr);
        EXPECT_EQ(s.tools->widgetForAction(s.tool)->parentWidget(), s.tools);
        EXPECT_EQ(s.holding->widget(), s.scrolled);
        EXPECT_EQ(s.scrolled->parentWidget(), s.holding->viewport());
        EXPECT_EQ(s.box->widget(0), s.inBox);
        EXPECT_EQ(s.otherBox->count(), 0);
        EXPECT_EQ(s.followed->parentWidget(), s.followedBox);
        EXPECT_EQ(s.buttonMenu->windowType(), Qt::Popup);
        EXPECT_TRUE(s.buttons->buttons().isEmpty());
        EXPECT_TRUE(s.message.buttons().isEmpty());
        EXPECT_EQ(s.box->findChild<QAbstractButton*>()->parentWidget(), s.box);
        EXPECT_EQ(s.dock->widget(), nullptr);
        EXPECT_EQ(s.spin->findChild<QLineEdit*>()->parentWidget(), s.spin);
        EXPECT_TRUE(s.files->isAncestorOf(s.files->nextInFocusChain()));
        EXPECT_EQ(s.looseLayout.indexOf(&s.loose), 0);
        EXPECT_EQ(s.loose.parentWidget(), nullptr);
        EXPECT_EQ(s.inOff->parentWidget(), s.offBox);
        EXPECT_TRUE(s.fonts->isAncestorOf(s.fonts->findChild<QListView*>()));
        EXPECT_EQ(s.main->centralWidget(), nullptr);
        EXPECT_EQ(s.desktop->windowType(), Qt::Desktop);
        EXPECT_EQ(s.desktop->parentWidget(), nullptr);
        EXPECT_EQ(s.combo->lineEdit()->parentWidget(), s.combo);
        EXPECT_EQ(s.comboPopup->parentWidget(), s.combo);
        ASSERT_NE(s.comboArrow, nullptr);
        EXPECT_EQ(s.comboArrow->parentWidget(), s.comboPopup);
        EXPECT_EQ(s.area->cornerWidget(), nullptr);
        EXPECT_EQ(s.otherCombo->lineEdit(), s.otherLine);
        EXPECT_EQ(s.otherEdit->document(), s.otherDocument);
        EXPECT_EQ(s.filledBox->buttons(), QList<QAbstractButton*>{s.boxButton});
        EXPECT_EQ(s.boxButton->parentWidget(), s.filledBox);
        EXPECT_EQ(s.tabs->cornerWidget(Qt::TopRightCorner), s.corner);
        EXPECT_EQ(s.tabs->cornerWidget(Qt::TopLeftCorner), nullptr);
        EXPECT_EQ(s.corner->parentWidget(), s.tabs);
        EXPECT_EQ(s.owning->defaultWidget(), s.owned);
        EXPECT_EQ(s.owned->parentWidget(), nullptr);
        EXPECT_EQ(s.hidden->defaultWidget(), s.hiddenOwned);
        EXPECT_EQ(s.hiddenOwned->parentWidget(), nullptr);
    }
}

// A widget whose layout fixes its size (Qt's colour dialog's does) lays the
// widgets inside out for that size only: the colour dialog's pickers crash in
// less room. Wherever the dialog is (a window, a status bar's, a layout's menu
// bar), a least or fixed size below its layout's least is refused, as is
// releasing the layout's constraint; a largest size, a parent's layout and
// narrowing its window leave it whole. The pickers themselves (a host finds
// them with childAt) take no size, fixed or largest size below what the
// layout gave them. A dialog whose layout does not fix its size takes any
// size, and a status bar takes a widget another one lists.
TEST(ContainerMembers, FixedSizeLayoutsKeptWhole)
{
    enum Place { Window, StatusBar, PermanentInStatusBar, MenuBar };
    struct Others {
        QStatusBar* bar;     // another status bar
        QWidget* picker;     // the colour dialog's hue and saturation picker
        QWidget* luminance;  // and its luminance picker
    };
    struct Row {
        const char* what;
        Place place;
        std::function<Result(QDialog*, const Others&)> call;
        HRESULT hr;
        bool colour = true;  // else a font dialog
    };
    const std::vector<Row> rows = {
        {"fixed size in a status bar", StatusBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setFixedSize_2", {Int(5), Int(255)}); }, E_INVALIDARG},
        {"fixed size as a size in a status bar", PermanentInStatusBar, [](QDialog* d, const Others&) {
             static QSize narrow(5, 255);
             return Call(Make(u"QColorDialog", d), "QWidget_setFixedSize", {Obj(Make(u"QSize", &narrow))}); }, E_INVALIDARG},
        {"least width in a status bar", PermanentInStatusBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setMinimumWidth", {Int(63)}); }, E_INVALIDARG},
        {"fixed width as a layout's menu bar", MenuBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setFixedWidth", {Int(0)}); }, E_INVALIDARG},
        {"least size as a layout's menu bar", MenuBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setMinimumSize", {Int(0), Int(0)}); }, E_INVALIDARG},
        {"fixed height as a window", Window, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setFixedHeight", {Int(9)}); }, E_INVALIDARG},
        {"layout's constraint released", Window, [](QDialog* d, const Others&) {
             return Call(Make(u"QVBoxLayout", qobject_cast<QVBoxLayout*>(d->layout())), "QLayout_setSizeConstraint",
                         {I4(QLayout::SetNoConstraint)}); }, E_INVALIDARG},
        {"layout's constraint kept", StatusBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QVBoxLayout", qobject_cast<QVBoxLayout*>(d->layout())), "QLayout_setSizeConstraint",
                         {I4(QLayout::SetFixedSize)}); }, S_OK},
        {"least size of the layout's", MenuBar, [](QDialog* d, const Others&) {
             const QSize least = d->layout()->totalMinimumSize();
             return Call(Make(u"QColorDialog", d), "QWidget_setMinimumSize", {Int(least.width()), Int(least.height())}); }, S_OK},
        {"largest width 0 in a status bar", StatusBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_setMaximumWidth", {Int(0)}); }, S_OK},
        {"resized narrow as a layout's menu bar", MenuBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QColorDialog", d), "QWidget_resize_2", {Int(5), Int(255)}); }, S_OK},
        {"font dialog given a fixed size in a status bar", StatusBar, [](QDialog* d, const Others&) {
             return Call(Make(u"QFontDialog", d), "QWidget_setFixedSize_2", {Int(5), Int(255)}); }, S_OK, false},
        {"picker resized narrow", Window, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.picker), "QWidget_resize_2", {Int(3), Int(300)}); }, E_INVALIDARG},
        {"picker given a narrow geometry in a status bar", StatusBar, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.picker), "QWidget_setGeometry_2", {Int(0), Int(0), Int(3), Int(300)}); }, E_INVALIDARG},
        {"picker given a largest width as a layout's menu bar", MenuBar, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.picker), "QWidget_setMaximumWidth", {Int(3)}); }, E_INVALIDARG},
        {"luminance picker given a fixed height", Window, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.luminance), "QWidget_setFixedHeight", {Int(9)}); }, E_INVALIDARG},
        {"luminance picker resized low", Window, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.luminance), "QWidget_resize_2", {Int(20), Int(9)}); }, E_INVALIDARG},
        {"luminance picker resized higher", Window, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.luminance), "QWidget_resize_2", {Int(20), Int(400)}); }, S_OK},
        {"picker given a least size of 1", Window, [](QDialog*, const Others& o) {
             return Call(Make(u"QWidget", o.picker), "QWidget_setMinimumSize", {Int(1), Int(1)}); }, S_OK},
        // Moved from one status bar to another.
        {"taken by another status bar", StatusBar, [](QDialog* d, const Others& o) {
             return Call(Make(u"QStatusBar", o.bar), "QStatusBar_addWidget", {Obj(Make(u"QDialog", d)), Int(0)}); }, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QMainWindow window;
        QWidget* holder = new QWidget(&window);
        window.setCentralWidget(holder);
        auto* layout = new QVBoxLayout(holder);
        layout->addWidget(new QLabel("below"));
        QDialog* dialog = row.colour ? static_cast<QDialog*>(new QColorDialog(&window)) : new QFontDialog(&window);
        const QPointer<QDialog> alive = dialog;
        QStatusBar* bar = window.statusBar();
        auto* other = new QStatusBar(holder);
        layout->addWidget(other);
        window.show();
        QApplication::processEvents();
        HRESULT hr = E_FAIL;
        FromHost([&] {
            CComPtr<IDispatch> d = Make(u"QDialog", dialog);
            switch (row.place) {
            case Window:
                EXPECT_TRUE(Ok(Call(d, "QWidget_show")));
                break;
            case StatusBar:
                EXPECT_TRUE(Ok(Call(Make(u"QStatusBar", bar), "QStatusBar_addWidget", {Obj(d), Int(1)})));
                break;
            case PermanentInStatusBar:
                EXPECT_TRUE(Ok(Call(Make(u"QStatusBar", bar), "QStatusBar_insertPermanentWidget", {Int(0), Obj(d), Int(0)})));
                break;
            case MenuBar:
                EXPECT_TRUE(Ok(Call(Make(u"QVBoxLayout", layout), "QLayout_setMenuBar", {Obj(d)})));
                break;
            }
        });
        QApplication::processEvents();
        QWidget* picker = nullptr;
        QWidget* luminance = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (qstrcmp(w->metaObject()->className(), "QColorPicker") == 0) picker = w;
            if (qstrcmp(w->metaObject()->className(), "QColorLuminancePicker") == 0) luminance = w;
        }
        ASSERT_EQ(picker != nullptr, row.colour);
        ASSERT_EQ(luminance != nullptr, row.colour);
        FromHost([&] { hr = row.call(dialog, Others{other, picker, luminance}).hr; });
        EXPECT_EQ(hr, row.hr);
        QApplication::processEvents();
        // The window narrowed from the host, then laid out and painted.
        FromHost([&] {
            EXPECT_TRUE(Ok(Call(Make(u"QMainWindow", &window), "QWidget_resize_2", {Int(3), Int(3)})));
            EXPECT_TRUE(Ok(Call(Make(u"QWidget", holder), "QWidget_resize_2", {Int(3), Int(3)})));
        });
        QApplication::processEvents();
        window.repaint();
        dialog->repaint();
        ASSERT_TRUE(alive);
        if (row.colour && FAILED(row.hr)) {
            const QSize least = dialog->layout()->totalMinimumSize();
            EXPECT_GE(dialog->width(), least.width());
            EXPECT_GE(dialog->height(), least.height());
            EXPECT_EQ(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
        }
    }
}

// What a holder refuses from another it takes from itself again, as Qt does:
// a button box's own button, a tab widget's own corner widget (in the other
// corner too), a widget action's own widget.
TEST(ContainerMembers, HoldersTakeTheirOwnAgain)
{
    struct Row {
        const char* what;
        std::function<Result(Scene&)> call;
        std::function<void(Scene&)> check;
    };
    const std::vector<Row> rows = {
        {"button box's own button added again", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.filledBox), "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", s.boxButton)), I4(QDialogButtonBox::HelpRole)}); },
         [](Scene& s) {
             EXPECT_EQ(s.filledBox->buttons(), QList<QAbstractButton*>{s.boxButton});
             EXPECT_EQ(s.filledBox->buttonRole(s.boxButton), QDialogButtonBox::HelpRole);
             EXPECT_EQ(s.boxButton->parentWidget(), s.filledBox); }},
        {"button box's own button removed", [](Scene& s) {
             return Call(Make(u"QDialogButtonBox", s.filledBox), "QDialogButtonBox_removeButton", {Obj(Make(u"QPushButton", s.boxButton))}); },
         [](Scene& s) {
             EXPECT_TRUE(s.filledBox->buttons().isEmpty());
             EXPECT_EQ(s.boxButton->parentWidget(), nullptr);
             delete s.boxButton; }},
        {"tab widget's own corner widget set again", [](Scene& s) {
             return Call(Make(u"QTabWidget", s.tabs), "QTabWidget_setCornerWidget", {Obj(Make(u"QLabel", s.corner)), I4(Qt::TopRightCorner)}); },
         [](Scene& s) {
             EXPECT_EQ(s.tabs->cornerWidget(Qt::TopRightCorner), s.corner);
             EXPECT_EQ(s.corner->parentWidget(), s.tabs); }},
        {"tab widget's own corner widget set in the other corner", [](Scene& s) {
             return Call(Make(u"QTabWidget", s.tabs), "QTabWidget_setCornerWidget", {Obj(Make(u"QLabel", s.corner)), I4(Qt::TopLeftCorner)}); },
         [](Scene& s) {
             EXPECT_EQ(s.tabs->cornerWidget(Qt::TopLeftCorner), s.corner); }},
        {"widget action's own widget set again", [](Scene& s) {
             return Call(Make(u"QWidgetAction", s.owning), "QWidgetAction_setDefaultWidget", {Obj(Make(u"QLabel", s.owned))}); },
         [](Scene& s) {
             EXPECT_EQ(s.owning->defaultWidget(), s.owned); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene s;
        HRESULT hr = E_FAIL;
        FromHost([&] { hr = row.call(s).hr; });
        EXPECT_EQ(hr, S_OK);
        row.check(s);
    }
}

// A widget action given another widget deletes the one it has unless a
// widget shows it: one taken elsewhere since (natively, or through an action
// the guards cannot reach) is refused and stays with its new holder.
TEST(ContainerMembers, ActionGivenAnotherWidgetSparesOneTakenElsewhere)
{
    struct Row {
        const char* what;
        std::function<void(QWidget& window, QWidgetAction& action)> setup;
        HRESULT hr;
        bool replaced;  // the action holds the new widget after
    };
    const std::vector<Row> rows = {
        {"its own, of no parent", [](QWidget&, QWidgetAction&) {}, S_OK, true},
        {"shown in a tool bar (Qt keeps it)", [](QWidget& window, QWidgetAction& action) {
             (new QToolBar(&window))->addAction(&action); }, S_OK, false},
        {"taken as a tab widget's corner widget", [](QWidget& window, QWidgetAction& action) {
             (new QTabWidget(&window))->setCornerWidget(action.defaultWidget()); }, E_INVALIDARG, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidgetAction action(nullptr);  // outlives the window, which deletes what it took
        QWidget window;
        const QPointer<QWidget> held = new QLabel("held");
        action.setDefaultWidget(held);
        row.setup(window, action);
        QWidget* const parent = held->parentWidget();
        QLabel* fresh = new QLabel("fresh");
        HRESULT hr = S_OK;
        FromHost([&] { hr = Call(Make(u"QWidgetAction", &action), "QWidgetAction_setDefaultWidget", {Obj(Make(u"QLabel", fresh))}).hr; });
        EXPECT_EQ(hr, row.hr);
        EXPECT_EQ(action.defaultWidget(), row.replaced ? fresh : held.data());
        if (row.replaced) {
            EXPECT_TRUE(held.isNull());
            continue;
        }
        ASSERT_FALSE(held.isNull());
        EXPECT_EQ(held->parentWidget(), parent);
        window.show();
        window.repaint();
        delete fresh;
    }
}

// Members that give a widget up make it a window: with a focus frame
// following it (or a widget inside it) they are refused and the widget stays;
// without one they give it up as Qt does.
// A menu in `window` showing a widget action's own widget.
struct MenuShowing {
    explicit MenuShowing(QWidget& window) : menu(new QMenu(&window)), action(new QWidgetAction(&window))
    {
        action->setDefaultWidget(widget);
        menu->addAction(action);
    }
    QMenu* menu;
    QWidgetAction* action;
    QLabel* widget = new QLabel("default");
};

TEST(ContainerMembers, FollowedWidgetsNotGivenUp)
{
    struct Case {
        CComPtr<IDispatch> target;
        const char* member;
        std::vector<VARIANT> args;
        QWidget* given;                // the widget the member gives up
        CComPtr<IDispatch> held = {};  // the exposer an argument names
        QWidget* followed = nullptr;   // the widget the frame follows (else one inside given, or given)
    };
    struct Row {
        const char* what;
        std::function<Case(QWidget& window)> setup;
    };
    const std::vector<Row> rows = {
        {"a scroll area's widget taken", [](QWidget& window) {
             auto* area = new QScrollArea(&window);
             auto* label = new QLabel("scrolled");
             area->setWidget(label);
             return Case{Make(u"QScrollArea", area), "QScrollArea_takeWidget", {}, label}; }},
        {"a tool box's page removed", [](QWidget& window) {
             auto* box = new QToolBox(&window);
             auto* page = new QWidget;
             new QLabel("inside", page);
             box->addItem(page, "page");
             return Case{Make(u"QToolBox", box), "QToolBox_removeItem", {Int(0)}, page}; }},
        {"an action's default widget released", [](QWidget& window) {
             auto* action = new QWidgetAction(&window);
             action->setDefaultWidget(new QLabel("default"));
             QWidget* shown = action->requestWidget(&window);
             CComPtr<IDispatch> given = Make(u"QWidget", shown);
             return Case{Make(u"QWidgetAction", action), "QWidgetAction_releaseWidget", {Obj(given)}, shown, given}; }},
        // A tool bar letting a widget action go gives its widget back to the action.
        {"a tool bar cleared of a widget action", [](QWidget& window) {
             auto* bar = new QToolBar(&window);
             auto* action = new QWidgetAction(&window);
             action->setDefaultWidget(new QLabel("default"));
             bar->addAction(action);
             return Case{Make(u"QToolBar", bar), "QToolBar_clear", {}, bar->widgetForAction(action)}; }},
        {"a widget action removed from a tool bar", [](QWidget& window) {
             auto* bar = new QToolBar(&window);
             auto* action = new QWidgetAction(&window);
             action->setDefaultWidget(new QLabel("default"));
             bar->addAction(action);
             CComPtr<IDispatch> removed = Make(u"QAction", action);
             return Case{Make(u"QWidget", bar), "QWidget_removeAction", {Obj(removed)}, bar->widgetForAction(action), removed}; }},
        // So does a menu, the action's own widget.
        {"a menu cleared of a widget action", [](QWidget& window) {
             const MenuShowing shown(window);
             return Case{Make(u"QMenu", shown.menu), "QMenu_clear", {}, shown.widget}; }},
        {"a widget action removed from a menu", [](QWidget& window) {
             const MenuShowing shown(window);
             CComPtr<IDispatch> removed = Make(u"QAction", shown.action);
             return Case{Make(u"QWidget", shown.menu), "QWidget_removeAction", {Obj(removed)}, shown.widget, removed}; }},
        // A main window makes its old menu bar a window before it deletes it
        // (later), and moves its corner widgets to the new one.
        {"a main window's menu bar given up for none", [](QWidget& window) {
             auto* main = new QMainWindow(&window);
             QMenuBar* bar = main->menuBar();
             return Case{Make(u"QMainWindow", main), "QMainWindow_setMenuBar", {Obj(nullptr)}, bar, {}, bar}; }},
        {"a main window's menu bar given up for another, its corner widget followed", [](QWidget& window) {
             auto* main = new QMainWindow(&window);
             QMenuBar* bar = main->menuBar();
             auto* corner = new QLabel("corner");
             bar->setCornerWidget(corner, Qt::TopRightCorner);
             CComPtr<IDispatch> fresh = Make(u"QMenuBar", new QMenuBar(&window));
             return Case{Make(u"QMainWindow", main), "QMainWindow_setMenuBar", {Obj(fresh)}, bar, fresh, corner}; }},
    };
    for (const Row& row : rows) {
        for (const bool followed : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (followed ? ", followed" : ", not followed"));
            QWidget window;
            Case c = row.setup(window);
            QWidget* parent = c.given->parentWidget();
            QWidget* inside = c.given->findChild<QWidget*>();
            auto* frame = new QFocusFrame(&window);
            if (followed) frame->setWidget(c.followed ? c.followed : inside ? inside : c.given);
            const QPointer<QWidget> given = c.given;
            window.show();
            QApplication::processEvents();
            HRESULT hr = S_OK;
            FromHost([&] { hr = Call(c.target, c.member, c.args).hr; });
            QApplication::processEvents();
            if (followed) {
                EXPECT_EQ(hr, E_INVALIDARG);
                EXPECT_EQ(c.given->parentWidget(), parent);
                frame->update();
                QApplication::processEvents();
                // Qt's own end of a tool bar gives its widget actions' widgets back as well.
                frame->setWidget(nullptr);
            } else {
                EXPECT_EQ(hr, S_OK);
            }
            // A window now (an action's keeps a guarded pointer; a main window deletes its old menu bar later).
            if (given && !given->parentWidget()) delete given;
        }
    }
}

// Members that delete the widget they hold before they take the new one (Qt
// deletes it with everything inside): a widget inside that one is refused and
// stays where it is, as is a combo box's own view given again (Qt deletes it
// too); a widget from elsewhere is taken.
TEST(ContainerMembers, WidgetsInsideWhatAMemberDeletesRefused)
{
    struct Holder {
        CComPtr<IDispatch> holder;                  // the exposer called
        QWidget* held;                              // what the member deletes first
        std::function<QWidget*(QWidget*)> make;     // a new widget of the member's kind
        std::function<QWidget*()> current;          // what the holder holds now
    };
    struct Row {
        const char* what;
        const char* member;
        const char16_t* type;                       // the argument's exposer type
        std::function<Holder(QWidget&)> setup;
        bool again = false;                         // the held widget itself given again
    };
    const auto label = [](QWidget* parent) -> QWidget* { return new QLabel("new", parent); };
    const auto header = [](QWidget* parent) -> QWidget* { return new QHeaderView(Qt::Horizontal, parent); };
    const auto combo = [](QWidget& window) {
        auto* c = new QComboBox(&window);
        c->setEditable(true);
        return c;
    };
    const std::vector<Row> rows = {
        {"a label inside the scroll area's widget", "QScrollArea_setWidget", u"QWidget", [&](QWidget& window) {
             auto* a = new QScrollArea(&window);
             a->setWidget(new QWidget);
             return Holder{Make(u"QScrollArea", a), a->widget(), label, [a] { return a->widget(); }}; }},
        {"a label inside the action's default widget", "QWidgetAction_setDefaultWidget", u"QWidget", [&](QWidget& window) {
             auto* a = new QWidgetAction(&window);
             a->setDefaultWidget(new QWidget);
             return Holder{Make(u"QWidgetAction", a), a->defaultWidget(), label, [a] { return a->defaultWidget(); }}; }},
        {"a line edit inside the combo box's", "QComboBox_setLineEdit", u"QLineEdit", [&](QWidget& window) {
             QComboBox* c = combo(window);
             return Holder{Make(u"QComboBox", c), c->lineEdit(), [](QWidget* p) -> QWidget* { return new QLineEdit(p); },
                           [c] { return c->lineEdit(); }}; }},
        {"a view inside the combo box's view", "QComboBox_setView", u"QAbstractItemView", [&](QWidget& window) {
             QComboBox* c = combo(window);
             return Holder{Make(u"QComboBox", c), c->view(), [](QWidget* p) -> QWidget* { return new QListView(p); },
                           [c] { return c->view(); }}; }},
        {"the combo box's own view again", "QComboBox_setView", u"QAbstractItemView", [&](QWidget& window) {
             QComboBox* c = combo(window);
             return Holder{Make(u"QComboBox", c), c->view(), [](QWidget* p) -> QWidget* { return new QListView(p); },
                           [c] { return c->view(); }}; }, true},
        {"a header inside the tree's header", "QTreeView_setHeader", u"QHeaderView", [&](QWidget& window) {
             auto* t = new QTreeView(&window);
             return Holder{Make(u"QTreeView", t), t->header(), header, [t] { return t->header(); }}; }},
        {"a header inside the table's vertical header", "QTableView_setVerticalHeader", u"QHeaderView", [&](QWidget& window) {
             auto* t = new QTableView(&window);
             return Holder{Make(u"QTableView", t), t->verticalHeader(), header, [t] { return t->verticalHeader(); }}; }},
        {"a header inside the table's horizontal header", "QTableView_setHorizontalHeader", u"QHeaderView", [&](QWidget& window) {
             auto* t = new QTableView(&window);
             return Holder{Make(u"QTableView", t), t->horizontalHeader(), header, [t] { return t->horizontalHeader(); }}; }},
        {"a bar inside the progress dialog's bar", "QProgressDialog_setBar", u"QProgressBar", [&](QWidget& window) {
             auto* d = new QProgressDialog(&window);
             const auto bar = [d] { return d->findChild<QProgressBar*>(QString(), Qt::FindDirectChildrenOnly); };
             return Holder{Make(u"QProgressDialog", d), bar(), [](QWidget* p) -> QWidget* { return new QProgressBar(p); }, bar}; }},
        {"a label inside the dialog's extension", "QDialog_setExtension", u"QWidget", [&](QWidget& window) {
             auto* d = new QDialog(&window);
             SetExtension(*d, new QWidget);
             return Holder{Make(u"QDialog", d), ExtensionOf(*d), label, [d] { return ExtensionOf(*d); }}; }},
        // The popup goes with the windows inside it too.
        {"a view in a window inside the completer's popup", "QCompleter_setPopup", u"QAbstractItemView", [&](QWidget& window) {
             auto* c = new QCompleter(&window);
             const auto view = [](QWidget* p) -> QWidget* { return new QTableView(p ? new QMainWindow(p, Qt::Window) : nullptr); };
             return Holder{Make(u"QCompleter", c), c->popup(), view, [c] { return c->popup(); }}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget window;
        const Holder h = row.setup(window);
        const QPointer<QWidget> inner = row.again ? h.held : h.make(h.held);
        QObject* const parent = inner->parent();
        EXPECT_EQ(Call(h.holder, row.member, {Obj(Make(row.type, inner.data()))}).hr, E_INVALIDARG);
        ASSERT_FALSE(inner.isNull());
        EXPECT_EQ(inner->parent(), parent);
        EXPECT_EQ(h.current(), h.held);
        QWidget* fresh = h.make(nullptr);
        EXPECT_EQ(Call(h.holder, row.member, {Obj(Make(row.type, fresh))}).hr, S_OK);
        EXPECT_EQ(h.current(), fresh);
    }
}

// Members that give up or replace a part Qt goes on using: a tool box's page
// stays watched by the scroll area that showed it until Qt deletes that area,
// later (taken into another area and sized, each area's resize calls the
// other's again), and a text edit's document stays laid out for the viewport
// Qt deletes for another (each shaping reads the device's resolution). After
// the member nothing refers to the part given up, and it is used again.
TEST(ContainerMembers, PartsGivenUpAreLeftByAll)
{
    struct Case {
        CComPtr<IDispatch> target;
        const char* member;
        std::vector<VARIANT> args;
        CComPtr<IDispatch> held;      // the exposer an argument names
        std::function<void()> check;  // after the member: what is left, then used again
    };
    struct Row {
        const char* what;
        std::function<Case(QWidget&)> setup;
    };
    const auto page = [](QWidget& window) {
        auto* box = new QToolBox(&window);
        box->addItem(new QLabel("first"), "first");
        auto* page = new QLabel("page");
        box->insertItem(0, page, "page");
        box->setCurrentWidget(page);
        return Case{Make(u"QToolBox", box), "QToolBox_removeItem", {Int(0)}, nullptr, [&window, box, page] {
                        for (const QScrollArea* area : window.findChildren<QScrollArea*>()) EXPECT_NE(area->widget(), page);
                        EXPECT_EQ(page->parentWidget(), box);
                        box->addItem(page, "again");
                        box->setCurrentWidget(page);
                        box->resize(box->width() + 40, box->height() + 120);
                        QApplication::processEvents();
                        EXPECT_EQ(box->currentWidget(), page);
                    }};
    };
    const auto viewport = [](QAbstractScrollArea* edit, QTextDocument* doc, QWidget* replacement) {
        const QPointer<QWidget> old = edit->viewport();
        const QPaintDevice* oldDevice = old.data();
        EXPECT_EQ(doc->documentLayout()->paintDevice(), oldDevice);
        CComPtr<IDispatch> given = replacement ? Make(u"QWidget", replacement) : nullptr;
        return Case{Make(u"QAbstractScrollArea", edit), "QAbstractScrollArea_setViewport", {Obj(given)}, given, [=] {
                        EXPECT_TRUE(old.isNull());
                        EXPECT_NE(doc->documentLayout()->paintDevice(), oldDevice);
                        if (replacement) {
                            EXPECT_EQ(edit->viewport(), replacement);
                        }
                        doc->setHtml("<h2>again</h2><p>some <i>more</i> text</p>");
                        EXPECT_FALSE(edit->grab().isNull());
                    }};
    };
    const std::vector<Row> rows = {
        {"a tool box's page given up, taken again and sized", page},
        {"a text edit's viewport replaced by another", [&](QWidget& window) {
             auto* edit = new QTextEdit(&window);
             edit->setHtml("<h1>Title</h1><p>text <b>bold</b></p>");
             return viewport(edit, edit->document(), new QWidget); }},
        {"a text edit's viewport replaced by one Qt makes (null)", [&](QWidget& window) {
             auto* edit = new QTextEdit(&window);
             edit->setHtml("<h1>Title</h1>");
             return viewport(edit, edit->document(), nullptr); }},
        {"a plain text edit's viewport replaced", [&](QWidget& window) {
             auto* edit = new QPlainTextEdit("plain text", &window);
             return viewport(edit, edit->document(), new QWidget); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget window;
        new QVBoxLayout(&window);
        Case c = row.setup(window);
        for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) window.layout()->addWidget(w);
        window.resize(300, 400);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(Call(c.target, c.member, c.args).hr, S_OK);
        c.check();
    }
}

// The meta-object check members take their argument and release it; the
// focus frame's makes a frame over the widget and destroys it again.
TEST(ContainerMembers, ObjectMacroChecks)
{
    QStatusBar bar;
    QWidget host;
    QFocusFrame frame;
    CComPtr<IDispatch> sb = Make(u"QStatusBar", &bar);
    CComPtr<IDispatch> ff = Make(u"QFocusFrame", &frame);
    CComPtr<IDispatch> h = Make(u"QWidget", &host);
    const ULONG before = Refs(sb);
    FromHost([&] {
        EXPECT_EQ(Call(sb, "QStatusBar_qt_check_for_QOBJECT_macro_QStatusBar_", {Obj(sb)}).hr, S_OK);
        EXPECT_EQ(Call(ff, "QFocusFrame_qt_check_for_QOBJECT_macro_QFocusFrame_", {Obj(h)}).hr, S_OK);
        EXPECT_EQ(Call(sb, "QStatusBar_qt_check_for_QOBJECT_macro_QStatusBar_", {Obj(h)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(sb, "QStatusBar_qt_check_for_QOBJECT_macro_QStatusBar_", {Obj(nullptr)}).hr, E_POINTER);
    });
    EXPECT_EQ(Refs(sb), before);
    EXPECT_TRUE(host.children().isEmpty());
}

}  // namespace
