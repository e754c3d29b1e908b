// Layout and layout-item members as a host calls them: box, grid and stacked
// layouts changed from a host thread, bad indexes and arguments refused with
// the layout unchanged, the statically bound members of the item levels, and
// layout items served only while live.
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

bool Ok(const Result& r) { return r.hr == S_OK; }

// An alignment argument: any flags exposer of this plug-in carries the 32-bit value.
CComPtr<IDispatch> Align(Qt::Alignment* a) { return Make(u"Qt::Alignment", a); }

struct Boxes {
    QWidget window;
    QHBoxLayout* box = new QHBoxLayout(&window);
    QLabel* first = new QLabel("first");
    QLabel* second = new QLabel("second");
    QWidget loose;
    QVBoxLayout free;  // a layout without a widget
    Qt::Alignment none;
    CComPtr<IDispatch> b = Make(u"QHBoxLayout", box);
    Boxes()
    {
        box->addWidget(first);
        box->addWidget(second);
    }
};

// What a layout holds, item by item: the widget's text, "spacer" or "layout".
QStringList Contents(QLayout* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (auto* label = qobject_cast<QLabel*>(item->widget())) out << label->text();
        else if (item->widget()) out << "widget";
        else if (item->layout()) out << "layout";
        else out << "spacer";
    }
    return out;
}

TEST(LayoutMembers, BoxLayoutFromAHostThread)
{
    Boxes s;
    QLabel* third = new QLabel("third", &s.loose);
    FromHost([&] {
        CComPtr<IDispatch> t = Make(u"QLabel", third);
        CComPtr<IDispatch> al = Align(&s.none);
        EXPECT_EQ(Num(Call(s.b, "QBoxLayout_count")), 2);
        EXPECT_TRUE(Ok(Call(s.b, "QBoxLayout_insertWidget", {Int(1), Obj(t), Int(0), Obj(al)})));
        EXPECT_TRUE(Ok(Call(s.b, "QBoxLayout_addStretch", {Int(2)})));
        EXPECT_TRUE(Ok(Call(s.b, "QBoxLayout_insertSpacing", {Int(-1), Int(7)})));  // negative: at the end
        EXPECT_EQ(Num(Call(s.b, "QLayout_indexOf", {Obj(t)})), 1);
        Result item = Call(s.b, "QBoxLayout_itemAt", {Int(1)});
        ASSERT_TRUE(Ok(item));
        Result w = Call(item.Dispatch(), "QLayoutItem_widget");  // QLayoutItem's own: none
        EXPECT_EQ(InstanceOf(w.Dispatch()), nullptr);
        EXPECT_TRUE(Ok(Call(s.b, "QLayout_removeWidget", {Obj(t)})));
        EXPECT_EQ(Num(Call(s.b, "QLayout_indexOf", {Obj(t)})), -1);
    });
    EXPECT_EQ(Contents(s.box), QStringList({"first", "second", "spacer", "spacer"}));
    EXPECT_EQ(third->parentWidget(), &s.window);  // removed from the layout, still the window's child
    EXPECT_EQ(s.box->itemAt(3)->spacerItem()->sizeHint().width(), 7);
}

// A widget action's own widget stays out of a layout however the action
// came after the guards last looked: made since, among more objects than the
// object table keeps in order, or at a freed object's address; and an object
// at a freed action's address is not read as that action.
TEST(LayoutMembers, WidgetActionsMadeSinceTheLastCallKeepTheirWidgets)
{
    Boxes s;
    const auto add = [&s](QWidget* w) {
        HRESULT hr = E_FAIL;
        FromHost([&] { hr = Call(s.b, "QBoxLayout_addWidget", {Obj(Make(u"QWidget", w)), Int(0), Obj(Align(&s.none))}).hr; });
        return hr;
    };
    // Weakly pointed at, as an action's own is: the guards look for actions.
    const auto looked = [&add](const char* text) {
        const QPointer<QWidget> plain = new QLabel(text);
        EXPECT_EQ(add(plain), S_OK);
    };
    alignas(QWidgetAction) alignas(QObject) unsigned char place[std::max(sizeof(QWidgetAction), sizeof(QObject))];
    std::vector<std::unique_ptr<QObject>> kept;
    struct Row {
        const char* what;
        std::function<QWidgetAction*()> make;  // after the guards looked
    };
    const std::vector<Row> rows = {
        {"made since", [&] {
             kept.push_back(std::make_unique<QWidgetAction>(nullptr));
             return static_cast<QWidgetAction*>(kept.back().get()); }},
        {"followed by more objects than the table keeps", [&] {
             kept.push_back(std::make_unique<QWidgetAction>(nullptr));
             auto* action = static_cast<QWidgetAction*>(kept.back().get());
             kept.push_back(std::make_unique<QObject>());
             for (int i = 0; i < 10000; ++i) new QObject(kept.back().get());
             return action; }},
        {"at a freed object's address", [&] {
             (new (place) QObject)->~QObject();
             return new (place) QWidgetAction(nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        looked("plain");
        QWidgetAction* action = row.make();
        QLabel* own = new QLabel("own");
        action->setDefaultWidget(own);
        EXPECT_EQ(add(own), E_INVALIDARG);
        EXPECT_EQ(s.box->indexOf(own), -1);
    }
    reinterpret_cast<QWidgetAction*>(place)->~QWidgetAction();  // and its own widget
    new (place) QObject;
    looked("after the action");
    reinterpret_cast<QObject*>(place)->~QObject();
}

// A widget action whose constructor serves a host's calls before it returns
// (an event loop inside a constructor): `during` runs there, after `own` is
// given as its widget when `ownFirst`, else before.
struct ServingAction : QWidgetAction {
    ServingAction(bool ownFirst, QWidget* own, const std::function<void()>& during) : QWidgetAction(nullptr)
    {
        if (ownFirst) setDefaultWidget(own);
        FromHost(during);
        if (!ownFirst) setDefaultWidget(own);
    }
};

// An object the guards meet while its constructor still runs is judged by
// the class it is built as: a widget action's own widget stays out of a
// layout whether a call looked at the objects before the action had its
// widget or after, inside its constructor, and once it is built.
TEST(LayoutMembers, ObjectsMetWhileBeingBuiltAreJudgedAsWhatTheyAreBuiltAs)
{
    Boxes s;
    const auto add = [&s](QWidget* w) {
        return Call(s.b, "QBoxLayout_addWidget", {Obj(Make(u"QWidget", w)), Int(0), Obj(Align(&s.none))}).hr;
    };
    for (bool ownFirst : {true, false}) {
        SCOPED_TRACE(ownFirst ? "its widget given before the call" : "its widget given after the call");
        auto* own = new QLabel("own");
        QLabel plain("plain");
        const QPointer<QWidget> pointed(&plain);  // weakly pointed at: the guards look for actions
        HRESULT inside = E_FAIL;
        ServingAction action(ownFirst, own, [&] { inside = add(ownFirst ? own : &plain); });
        EXPECT_EQ(inside, ownFirst ? E_INVALIDARG : S_OK);
        EXPECT_EQ(add(own), E_INVALIDARG);
        EXPECT_EQ(s.box->indexOf(own), -1);
    }
}

// A box or grid layout leaves a widget hidden on purpose out of its size, as
// Qt does, and that widget joins its window's size when a member shows it:
// taken, and refused once shown past the budget.
// A layout that sizes hidden widgets too (a stacked one, or a widget keeping
// its room) has its least size join at once.
TEST(LayoutMembers, AWidgetTakenHiddenJoinsItsWindowWhenShown)
{
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    QWidget stackedWindow;
    auto* stacked = new QStackedLayout(&stackedWindow);
    stacked->addWidget(new QLabel("current"));
    Qt::Alignment none;
    CComPtr<IDispatch> b = Make(u"QVBoxLayout", box), g = Make(u"QGridLayout", grid), st = Make(u"QStackedLayout", stacked);
    CComPtr<IDispatch> al = Align(&none);
    // A widget beyond the window's budget, hidden on purpose (retaining its room or not).
    const auto wide = [](bool retained) {
        auto* w = new QLabel("wide");
        w->setMinimumWidth(20000);
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(retained);
        w->setSizePolicy(policy);
        w->hide();
        return w;
    };
    struct Shown {
        const char* member;
        std::vector<VARIANT> args;
        HRESULT hr;
    };
    const std::vector<Shown> shows = {
        {"QWidget_setVisible", {I4(0)}, S_OK},  // hidden it stays: nothing joins
        {"QWidget_setHidden", {I4(1)}, S_OK},
        {"QWidget_show", {}, E_INVALIDARG},
        {"QWidget_showNormal", {}, E_INVALIDARG},
        {"QWidget_setVisible", {I4(1)}, E_INVALIDARG},
        {"QWidget_setHidden", {I4(0)}, E_INVALIDARG},
    };
    QLabel* taken = wide(false);
    EXPECT_EQ(Call(b, "QBoxLayout_addWidget", {Obj(Make(u"QLabel", taken)), Int(0), Obj(al)}).hr, S_OK);
    QLabel* inGrid = wide(false);
    EXPECT_EQ(Call(g, "QGridLayout_addWidget_3", {Obj(Make(u"QLabel", inGrid)), Int(0), Int(0), Obj(al)}).hr, S_OK);
    for (QLabel* w : {taken, inGrid}) {
        CComPtr<IDispatch> d = Make(u"QLabel", w);
        for (const Shown& show : shows) {
            SCOPED_TRACE(show.member);
            EXPECT_EQ(Call(d, show.member, show.args).hr, show.hr);
            EXPECT_TRUE(w->isHidden());
        }
    }
    // Sized while hidden by the layouts that size hidden widgets.
    QLabel* retained = wide(true);
    QLabel* page = wide(false);
    EXPECT_EQ(Call(b, "QBoxLayout_addWidget", {Obj(Make(u"QLabel", retained)), Int(0), Obj(al)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(st, "QStackedLayout_addWidget", {Obj(Make(u"QLabel", page))}).hr, E_INVALIDARG);
    EXPECT_EQ(retained->parentWidget(), nullptr);
    EXPECT_EQ(page->parentWidget(), nullptr);
    // A narrow one taken hidden shows.
    auto* narrow = new QLabel("narrow");
    narrow->hide();
    EXPECT_EQ(Call(b, "QBoxLayout_addWidget", {Obj(Make(u"QLabel", narrow)), Int(0), Obj(al)}).hr, S_OK);
    EXPECT_EQ(Call(Make(u"QLabel", narrow), "QWidget_show").hr, S_OK);
    EXPECT_FALSE(narrow->isHidden());
    delete retained;
    delete page;
}

TEST(LayoutMembers, TakenItemsAreTheLayoutsItems)
{
    Boxes s;
    QLayoutItem* expected = s.box->itemAt(0);
    Result a = Call(s.b, "QBoxLayout_itemAt", {Int(0)});
    Result b = Call(s.b, "QBoxLayout_itemAt", {Int(0)});
    ASSERT_TRUE(Ok(a) && Ok(b));
    EXPECT_NE(a.Dispatch(), b.Dispatch());  // two exposers, one item
    EXPECT_EQ(InstanceOf(a.Dispatch()), expected);
    EXPECT_EQ(InstanceOf(b.Dispatch()), expected);
    Result taken = Call(s.b, "QBoxLayout_takeAt", {Int(0)});
    ASSERT_TRUE(Ok(taken));
    EXPECT_EQ(InstanceOf(taken.Dispatch()), expected);
    EXPECT_EQ(s.box->count(), 1);
    delete expected;  // the layout gave it up
}

TEST(LayoutMembers, GridLayout)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    QLabel* a = new QLabel("a");
    QLabel* b = new QLabel("b");
    QLabel* c = new QLabel("c");
    Qt::Alignment right = Qt::AlignRight;
    CComPtr<IDispatch> g = Make(u"QGridLayout", grid);
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(g, "QGridLayout_addWidget_3", {Obj(Make(u"QLabel", a)), Int(0), Int(0), Obj(Align(&right))})));
        EXPECT_TRUE(Ok(Call(g, "QGridLayout_addWidget_2", {Obj(Make(u"QLabel", b)), Int(1), Int(0), Int(2), Int(3), Obj(Align(&right))})));
        EXPECT_TRUE(Ok(Call(g, "QGridLayout_addWidget", {Obj(Make(u"QLabel", c))})));
        EXPECT_TRUE(Ok(Call(g, "QGridLayout_setColumnStretch", {Int(2), Int(5)})));
        EXPECT_TRUE(Ok(Call(g, "QGridLayout_setRowMinimumHeight", {Int(1), Int(9)})));
    });
    EXPECT_EQ(Num(Call(g, "QGridLayout_rowCount")), grid->rowCount());
    EXPECT_GE(grid->rowCount(), 3);
    EXPECT_EQ(Num(Call(g, "QGridLayout_columnCount")), 3);
    EXPECT_EQ(Num(Call(g, "QGridLayout_count")), 3);
    EXPECT_EQ(Num(Call(g, "QGridLayout_columnStretch", {Int(2)})), 5);
    EXPECT_EQ(Num(Call(g, "QGridLayout_rowMinimumHeight", {Int(1)})), 9);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->alignment(), Qt::AlignRight);
    int row = -9, column = -9, rowSpan = -9, columnSpan = -9;
    EXPECT_TRUE(Ok(Call(g, "QGridLayout_getItemPosition", {Int(1), RefInt(&row), RefInt(&column), RefInt(&rowSpan), RefInt(&columnSpan)})));
    EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 2, 3}));
    window.resize(300, 200);
    window.show();
    grid->activate();
    QRect* cell = Out<QRect>(Call(g, "QGridLayout_cellRect", {Int(0), Int(0)}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, grid->cellRect(0, 0));
    QRect* outside = Out<QRect>(Call(g, "QGridLayout_cellRect", {Int(9), Int(-1)}));
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(outside->isValid());
}

TEST(LayoutMembers, StackedLayout)
{
    QWidget window;
    auto* stack = new QStackedLayout(&window);
    QLabel* pages[3] = {new QLabel("p0"), new QLabel("p1"), new QLabel("p2")};
    CComPtr<IDispatch> st = Make(u"QStackedLayout", stack);
    FromHost([&] {
        EXPECT_EQ(Num(Call(st, "QStackedLayout_addWidget", {Obj(Make(u"QLabel", pages[0]))})), 0);
        EXPECT_EQ(Num(Call(st, "QStackedLayout_addWidget", {Obj(Make(u"QLabel", pages[2]))})), 1);
        EXPECT_EQ(Num(Call(st, "QStackedLayout_insertWidget", {Int(1), Obj(Make(u"QLabel", pages[1]))})), 1);
        EXPECT_TRUE(Ok(Call(st, "QStackedLayout_setCurrentIndex", {Int(2)})));
        Result current = Call(st, "QStackedLayout_currentWidget");
        EXPECT_EQ(InstanceOf(current.Dispatch()), pages[2]);
        Result w = Call(st, "QStackedLayout_widget", {Int(1)});
        EXPECT_EQ(InstanceOf(w.Dispatch()), pages[1]);
    });
    EXPECT_EQ(stack->currentIndex(), 2);
    EXPECT_EQ(Num(Call(st, "QStackedLayout_count")), 3);
}

// Each row makes a call that must be refused (E_INVALIDARG unless given)
// and leave the layouts as they were.
struct Refusal {
    const char* what;
    std::function<Result(Boxes&, IDispatch* grid, IDispatch* stack)> call;
    HRESULT hr = E_INVALIDARG;
};

TEST(LayoutMembers, BadIndexesAndArgumentsRefused)
{
    QLabel stranger("stranger");
    QFocusFrame frame;
    QGridLayout tall;  // 65536 rows
    tall.setRowStretch(65535, 1);
    const int tallColumns = tall.columnCount();
    CComPtr<IDispatch> t = Make(u"QGridLayout", &tall);
    // Items the script holds over another's widgets: a layout would not learn of their end.
    QWidget strangerHost;
    std::unique_ptr<QWidgetItem> overStranger(TakenOut(new QWidgetItem(&stranger)));
    std::unique_ptr<QWidgetItem> overChild(TakenOut(new QWidgetItem(new QLabel("child", &strangerHost))));
    const std::vector<Refusal> rows = {
        {"box itemAt -1", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_itemAt", {Int(-1)}); }},
        {"box itemAt count", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_itemAt", {Int(2)}); }},
        {"box takeAt count", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_takeAt", {Int(2)}); }},
        {"box takeAt INT_MIN", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_takeAt", {Int(INT_MIN)}); }},
        {"box insertSpacing past the end", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_insertSpacing", {Int(3), Int(5)}); }},
        {"box insertSpacing far below any size", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_insertSpacing", {Int(0), Int(-INT_MAX)}); }},
        {"box addStrut growing the window past the budget", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addStrut", {Int(1 << 20)}); }},
        {"box addSpacing growing the window past the budget", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addSpacing", {Int(1 << 20)}); }},
        // Qt hands the other items the layout's room less the spacing: as much more, laid out and painted.
        {"box addSpacing growing the items past the budget", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addSpacing", {Int(-13173891)}); }},
        {"box insertSpacing growing the items past the budget", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_insertSpacing", {Int(1), Int(-(1 << 14))}); }},
        {"box insertStretch INT_MAX", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_insertStretch", {Int(INT_MAX), Int(1)}); }},
        {"box insertWidget past the end", [&](Boxes& s, IDispatch*, IDispatch*) {
             return Call(s.b, "QBoxLayout_insertWidget", {Int(3), Obj(Make(u"QLabel", &stranger)), Int(0), Obj(Align(&s.none))}); }},
        {"box addWidget null", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addWidget", {Obj(nullptr), Int(0), Obj(Align(&s.none))}); }, E_POINTER},
        {"box addWidget of its own widget", [](Boxes& s, IDispatch*, IDispatch*) {
             return Call(s.b, "QBoxLayout_addWidget", {Obj(Make(u"QWidget", &s.window)), Int(0), Obj(Align(&s.none))}); }},
        {"layout addWidget of its own widget", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QLayout_addWidget", {Obj(Make(u"QWidget", &s.window))}); }},
        {"layout setMenuBar of a focus frame", [&](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QLayout_setMenuBar", {Obj(Make(u"QFocusFrame", &frame))}); }},
        {"layout removeWidget null", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QLayout_removeWidget", {Obj(nullptr)}); }},
        {"box addLayout of itself", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addLayout", {Obj(s.b), Int(0)}); }},
        {"box addItem of itself", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_addItem", {Obj(s.b)}); }},
        {"box addItem of a widget item over another's widget", [&](Boxes& s, IDispatch*, IDispatch*) {
             return Call(s.b, "QBoxLayout_addItem", {Obj(Make(u"QWidgetItem", overStranger.get()))}); }},
        {"box insertLayout null", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QBoxLayout_insertLayout", {Int(0), Obj(nullptr), Int(0)}); }, E_POINTER},
        {"box addLayout of one another layout owns", [](Boxes& s, IDispatch* grid, IDispatch*) { return Call(s.b, "QBoxLayout_addLayout", {Obj(grid), Int(0)}); }},
        {"grid itemAt count", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_itemAt", {Int(2)}); }},
        {"grid takeAt -1", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_takeAt", {Int(-1)}); }},
        {"grid columnStretch of a missing column", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_columnStretch", {Int(1)}); }},
        {"grid rowMinimumHeight -1", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_rowMinimumHeight", {Int(-1)}); }},
        {"grid setColumnStretch -1", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_setColumnStretch", {Int(-1), Int(1)}); }},
        {"grid setRowStretch INT_MAX", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_setRowStretch", {Int(INT_MAX), Int(1)}); }},
        {"grid setDefaultPositioning INT_MAX", [](Boxes&, IDispatch* grid, IDispatch*) { return Call(grid, "QGridLayout_setDefaultPositioning", {Int(INT_MAX), I4(Qt::Horizontal)}); }},
        {"grid addWidget at row -1", [&](Boxes& s, IDispatch* grid, IDispatch*) {
             return Call(grid, "QGridLayout_addWidget_3", {Obj(Make(u"QLabel", &stranger)), Int(-1), Int(0), Obj(Align(&s.none))}); }},
        {"grid addWidget spanning past INT_MAX", [&](Boxes& s, IDispatch* grid, IDispatch*) {
             return Call(grid, "QGridLayout_addWidget_2", {Obj(Make(u"QLabel", &stranger)), Int(1), Int(1), Int(INT_MAX), Int(1), Obj(Align(&s.none))}); }},
        // Qt keeps its spacing between the rows a widget spans: the window grows by it.
        {"grid addWidget spanning rows past the window's budget", [&](Boxes& s, IDispatch* grid, IDispatch*) {
             return Call(grid, "QGridLayout_addWidget_2", {Obj(Make(u"QLabel", &stranger)), Int(1), Int(0), Int(32768), Int(1), Obj(Align(&s.none))}); }},
        // Qt lays a grid out through a table of all its cells (rows x columns).
        {"grid addWidget at a cell past the cells' budget", [&](Boxes& s, IDispatch* grid, IDispatch*) {
             return Call(grid, "QGridLayout_addWidget_3", {Obj(Make(u"QLabel", &stranger)), Int(8191), Int(8191), Obj(Align(&s.none))}); }},
        {"tall grid setColumnStretch past the cells' budget", [&](Boxes&, IDispatch*, IDispatch*) { return Call(t, "QGridLayout_setColumnStretch", {Int(1023), Int(5)}); }},
        {"tall grid setDefaultPositioning past the cells' budget", [&](Boxes&, IDispatch*, IDispatch*) {
             return Call(t, "QGridLayout_setDefaultPositioning", {Int(1024), I4(Qt::Horizontal)}); }},
        {"grid getItemPosition -1", [](Boxes&, IDispatch* grid, IDispatch*) {
             static int v[4];
             return Call(grid, "QGridLayout_getItemPosition", {Int(-1), RefInt(&v[0]), RefInt(&v[1]), RefInt(&v[2]), RefInt(&v[3])}); }},
        {"grid getItemPosition into null", [](Boxes&, IDispatch* grid, IDispatch*) {
             static int v[3];
             return Call(grid, "QGridLayout_getItemPosition", {Int(0), RefInt(&v[0]), RefInt(&v[1]), RefInt(&v[2]), RefInt(nullptr)}); },
         E_POINTER},
        {"stack widget count", [](Boxes&, IDispatch*, IDispatch* stack) { return Call(stack, "QStackedLayout_widget", {Int(1)}); }},
        {"stack setCurrentIndex -1", [](Boxes&, IDispatch*, IDispatch* stack) { return Call(stack, "QStackedLayout_setCurrentIndex", {Int(-1)}); }},
        {"stack insertWidget past the end", [&](Boxes&, IDispatch*, IDispatch* stack) {
             return Call(stack, "QStackedLayout_insertWidget", {Int(2), Obj(Make(u"QLabel", &stranger))}); }},
        {"stack addWidget null", [](Boxes&, IDispatch*, IDispatch* stack) { return Call(stack, "QStackedLayout_addWidget", {Obj(nullptr)}); }, E_POINTER},
        // A layout without a widget learns of no widget's end: a child of
        // another widget would leave its item behind when that one deletes it.
        {"layout without a widget given another's child", [](Boxes& s, IDispatch*, IDispatch*) {
             return Call(Make(u"QVBoxLayout", &s.free), "QLayout_addWidget", {Obj(Make(u"QLabel", s.first))}); }},
        {"layout without a widget given an item over another's child", [&](Boxes& s, IDispatch*, IDispatch*) {
             return Call(Make(u"QVBoxLayout", &s.free), "QBoxLayout_addItem", {Obj(Make(u"QWidgetItem", overChild.get()))}); }},
        // Qt adds a layout's stretch factors in int; wrapped, its share-out never ends.
        {"box addStretch wrapping the stretches", [](Boxes& s, IDispatch*, IDispatch*) {
             EXPECT_EQ(Call(s.b, "QBoxLayout_setStretchFactor", {Obj(Make(u"QLabel", s.first)), Int(INT_MAX)}).hr, S_OK);
             return Call(s.b, "QBoxLayout_addStretch", {Int(1)}); }},
        {"box addWidget stretched far below", [&](Boxes& s, IDispatch*, IDispatch*) {
             EXPECT_EQ(Call(s.b, "QBoxLayout_setStretchFactor", {Obj(Make(u"QLabel", s.first)), Int(-INT_MAX)}).hr, S_OK);
             return Call(s.b, "QBoxLayout_addWidget", {Obj(Make(u"QLabel", &stranger)), Int(-INT_MAX), Obj(Align(&s.none))}); }},
        {"grid setRowStretch wrapping the stretches", [](Boxes&, IDispatch* grid, IDispatch*) {
             EXPECT_EQ(Call(grid, "QGridLayout_setColumnStretch", {Int(0), Int(INT_MAX)}).hr, S_OK);
             return Call(grid, "QGridLayout_setColumnStretch", {Int(1), Int(1)}); }},
        // Taken out, a layout no longer sees its widgets leave or go.
        {"grid takeAt of a layout holding a widget", [](Boxes&, IDispatch* g, IDispatch*) { return Call(g, "QGridLayout_takeAt", {Int(1)}); }},
        {"layout removeItem of a layout holding a widget", [](Boxes&, IDispatch* g, IDispatch*) {
             CComPtr<IDispatch> inner = Call(g, "QGridLayout_itemAt", {Int(1)}).Dispatch();
             return Call(g, "QLayout_removeItem", {Obj(inner)}); }},
        // Disabled, a layout keeps the items of widgets deleted after.
        {"layout disabled", [](Boxes& s, IDispatch*, IDispatch*) { return Call(s.b, "QLayout_setEnabled", {I4(0)}); }},
        {"closestAcceptableSize of no widget", [](Boxes& s, IDispatch*, IDispatch*) {
             static QSize size(10, 10);
             return Call(s.b, "QLayout_closestAcceptableSize", {Obj(nullptr), Obj(Make(u"QSize", &size))}); }},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.what);
        Boxes s;
        QWidget gridHost;
        auto* grid = new QGridLayout(&gridHost);
        grid->addWidget(new QLabel("cell"), 0, 0);
        auto* inner = new QHBoxLayout;
        grid->addLayout(inner, 1, 0);
        inner->addWidget(new QLabel("inner"));
        QWidget stackHost;
        auto* stack = new QStackedLayout(&stackHost);
        stack->addWidget(new QLabel("page"));
        CComPtr<IDispatch> g = Make(u"QGridLayout", grid);
        CComPtr<IDispatch> st = Make(u"QStackedLayout", stack);
        HRESULT hr = S_OK;
        FromHost([&] { hr = row.call(s, g, st).hr; });
        EXPECT_EQ(hr, row.hr);
        EXPECT_EQ(Contents(s.box), QStringList({"first", "second"}));
        EXPECT_EQ(s.free.count(), 0);
        EXPECT_EQ(s.first->parentWidget(), &s.window);
        EXPECT_EQ(s.window.parentWidget(), nullptr);
        EXPECT_EQ(grid->count(), 2);
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(inner->count(), 1);
        EXPECT_EQ(grid->columnCount(), 1);
        EXPECT_EQ(stack->count(), 1);
        EXPECT_EQ(stack->currentIndex(), 0);
        EXPECT_EQ(stranger.parentWidget(), nullptr);
        EXPECT_EQ(tall.columnCount(), tallColumns);
        EXPECT_TRUE(s.box->isEnabled());
    }
    Boxes s;
    EXPECT_EQ(Call(s.b, "QLayout_setEnabled", {I4(-1)}).hr, S_OK);
    // One the application turned off stays off, the script's call changes nothing.
    s.box->setEnabled(false);
    EXPECT_EQ(Call(s.b, "QLayout_setEnabled", {I4(0)}).hr, S_OK);
    EXPECT_FALSE(s.box->isEnabled());
    s.box->setEnabled(true);
    // Within the budget the tall grid grows as Qt grows it.
    EXPECT_EQ(Call(t, "QGridLayout_setColumnStretch", {Int(255), Int(5)}).hr, S_OK);
    EXPECT_EQ(tall.columnCount(), 256);
}

// The item levels are bound to their own class: on a widget item exposer the
// widget item's widget(), through QLayoutItem's level QLayoutItem's own.
TEST(LayoutMembers, ItemLevelsAreStaticallyBound)
{
    Boxes s;
    CComPtr<IDispatch> item = Make(u"QWidgetItem", s.box->itemAt(0));
    Result own = Call(item, "QWidgetItem_widget");
    EXPECT_EQ(InstanceOf(own.Dispatch()), s.first);
    Result base = Call(item, "QLayoutItem_widget");
    ASSERT_TRUE(Ok(base));
    EXPECT_EQ(InstanceOf(base.Dispatch()), nullptr);

    // QLayout's own setGeometry only records the rectangle; the box layout's places the widgets.
    s.window.resize(200, 100);
    s.window.show();
    s.box->activate();
    const QRect before = s.first->geometry();
    QRect r(0, 0, 400, 100);
    EXPECT_TRUE(Ok(Call(s.b, "QLayout_setGeometry", {Obj(Make(u"QRect", &r))})));
    EXPECT_EQ(s.first->geometry(), before);
    EXPECT_EQ(s.box->geometry(), r);
    QRect wider(0, 0, 500, 100);  // the box layout skips a rectangle it already has
    EXPECT_TRUE(Ok(Call(s.b, "QBoxLayout_setGeometry", {Obj(Make(u"QRect", &wider))})));
    EXPECT_GT(s.first->width(), before.width());

    // A layout reaches QLayoutItem* parameters through its secondary base.
    QVBoxLayout inner;
    CComPtr<IDispatch> in = Make(u"QVBoxLayout", &inner);
    Boxes other;
    EXPECT_TRUE(Ok(Call(other.b, "QLayout_removeItem", {Obj(in)})));  // not in it: nothing happens
    EXPECT_EQ(other.box->count(), 2);
}

// Layout items are no QObjects but place widgets: their members run on the
// GUI thread also when a host thread calls.
TEST(LayoutMembers, ItemMembersRunOnTheGuiThread)
{
    struct Recorder : QObject {
        QThread* seen = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) seen = QThread::currentThread();
            return false;
        }
    } recorder;
    QWidget window;
    QLabel* label = new QLabel("x", &window);
    std::unique_ptr<QWidgetItem> item(TakenOut(new QWidgetItem(label)));
    window.show();
    label->installEventFilter(&recorder);
    CComPtr<IDispatch> it = Make(u"QWidgetItem", item.get());
    QRect r(3, 4, 77, 33);
    CComPtr<IDispatch> rect = Make(u"QRect", &r);
    FromHost([&] { EXPECT_TRUE(Ok(Call(it, "QWidgetItem_setGeometry", {Obj(rect)}))); });
    EXPECT_EQ(label->geometry().size(), QSize(77, 33));
    EXPECT_EQ(recorder.seen, QThread::currentThread());

    std::unique_ptr<QSpacerItem> spacer(TakenOut(new QSpacerItem(10, 20)));
    CComPtr<IDispatch> sp = Make(u"QSpacerItem", spacer.get());
    FromHost([&] { EXPECT_TRUE(Ok(Call(sp, "QSpacerItem_changeSize", {Int(30), Int(40), I4(QSizePolicy::Fixed), I4(QSizePolicy::Expanding)}))); });
    QSize* hint = Out<QSize>(Call(sp, "QSpacerItem_sizeHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(*hint, QSize(30, 40));
    EXPECT_EQ(FlagBits(Call(sp, "QSpacerItem_expandingDirections")), int(Qt::Vertical));
}

// A window whose box layout holds a label, a row layout (with a label of its
// own) and a stretch; another window with an empty layout; and the items the
// test owns (taken out or free) until the end.
struct Fates {
    QPointer<QWidget> window = new QWidget;
    QVBoxLayout* box = new QVBoxLayout(window);
    QPointer<QLabel> label = new QLabel("label");
    QHBoxLayout* row = new QHBoxLayout;
    QPointer<QWidget> otherWindow = new QWidget;
    QVBoxLayout* other = new QVBoxLayout(otherWindow);
    QPointer<QLabel> loose = new QLabel("loose");
    std::vector<std::unique_ptr<QLayoutItem>> mine;
    CComPtr<IDispatch> b = Make(u"QVBoxLayout", box);
    CComPtr<IDispatch> o = Make(u"QVBoxLayout", other);
    Fates()
    {
        box->addWidget(label);
        box->addLayout(row);
        row->addWidget(new QLabel("in the row"));
        box->addStretch(1);
    }
    ~Fates()
    {
        delete window;
        delete otherWindow;
        delete loose;
    }
    CComPtr<IDispatch> ItemAt(IDispatch* layout, int i) { return Call(layout, "QBoxLayout_itemAt", {Int(i)}).Dispatch(); }
    // An item taken out through a member: the script's, here the test's.
    CComPtr<IDispatch> Taken(int i)
    {
        CComPtr<IDispatch> item = Call(b, "QBoxLayout_takeAt", {Int(i)}).Dispatch();
        mine.emplace_back(As<QLayoutItem>(item));
        return item;
    }
    // The application's item in no layout, named by its address.
    CComPtr<IDispatch> Free(QLayoutItem* item, const char16_t* type)
    {
        mine.emplace_back(item);
        return Make(type, item);
    }
    // The stretch named by its address, never met through a member.
    CComPtr<IDispatch> Raw() { return Make(u"QSpacerItem", box->itemAt(2)->spacerItem()); }
    // A spacer copy of ours (the assignment's result): free until given to a layout.
    CComPtr<IDispatch> Copied()
    {
        CComPtr<IDispatch> spacer = Raw();
        return CComPtr<IDispatch>(Call(spacer, "QSpacerItem_operator_ASSIGMENT", {Obj(spacer)}).Dispatch());
    }
    // The test's item handed to a layout through a member.
    HRESULT Give(IDispatch* layout, IDispatch* item)
    {
        const HRESULT hr = Call(layout, "QBoxLayout_addItem", {Obj(item)}).hr;
        for (auto& held : mine)
            if (hr == S_OK && held.get() == InstanceOf(item)) held.release();
        return hr;
    }
};

// Each row gets an item exposer as a script would, lets the application (or
// a member) do what may delete the item, then uses the exposer: served while
// the item lives, refused (before Qt reads it) once its layout deleted it.
struct ItemFate {
    const char* what;
    std::function<CComPtr<IDispatch>(Fates&)> item;
    std::function<void(Fates&, IDispatch* item)> then;
    HRESULT hr;
    std::function<HRESULT(Fates&, IDispatch* item)> use = [](Fates&, IDispatch* item) {
        return Call(item, "QLayoutItem_hasHeightForWidth").hr;
    };
};

TEST(LayoutMembers, ItemsServedOnlyWhileLive)
{
    const auto widgetItem = [](Fates& f) { return f.ItemAt(f.b, 0); };
    const auto spacer = [](Fates& f) { return f.ItemAt(f.b, 2); };
    const auto nothing = [](Fates&, IDispatch*) {};
    const auto sizeHint = [](Fates&, IDispatch* item) { return Call(item, "QWidgetItem_sizeHint").hr; };
    const std::vector<ItemFate> rows = {
        {"in its layout", widgetItem, nothing, S_OK},
        {"widget deleted", widgetItem, [](Fates& f, IDispatch*) { delete f.label; }, E_INVALIDARG},
        {"window deleted", spacer, [](Fates& f, IDispatch*) { delete f.window; }, E_INVALIDARG},
        {"widget removed from the layout", widgetItem,
         [](Fates& f, IDispatch*) { EXPECT_EQ(Call(f.b, "QLayout_removeWidget", {Obj(Make(u"QLabel", f.label))}).hr, S_OK); },
         E_INVALIDARG},
        {"sub-layout's item, sub-layout deleted", [](Fates& f) { return f.ItemAt(Make(u"QHBoxLayout", f.row), 0); },
         [](Fates& f, IDispatch*) { delete f.row; }, E_INVALIDARG},
        {"sub-layout as an item, its layout deleted", [](Fates& f) { return f.ItemAt(f.b, 1); },
         [](Fates& f, IDispatch*) { delete f.window; }, E_INVALIDARG},
        {"taken out: the script's", [](Fates& f) { return f.Taken(2); }, [](Fates& f, IDispatch*) { delete f.window; }, S_OK},
        {"removed: the script's", spacer,
         [](Fates& f, IDispatch* item) {
             EXPECT_EQ(Call(f.b, "QLayout_removeItem", {Obj(item)}).hr, S_OK);
             f.mine.emplace_back(As<QLayoutItem>(item));
             delete f.window;
         },
         S_OK},
        {"taken, given to another layout, that one deleted", [](Fates& f) { return f.Taken(2); },
         [](Fates& f, IDispatch* item) {
             EXPECT_EQ(f.Give(f.o, item), S_OK);
             delete f.otherWindow;
         },
         E_INVALIDARG},
        // Nothing tells the application's free item from one a layout deleted
        // before any call met it: both refused, and nothing read through them.
        {"the application's spacer in no layout", [](Fates& f) { return f.Free(new QSpacerItem(4, 4), u"QSpacerItem"); }, nothing,
         E_INVALIDARG},
        {"the application's widget item in no layout", [](Fates& f) { return f.Free(new QWidgetItem(f.loose), u"QWidgetItem"); },
         nothing, E_INVALIDARG, sizeHint},
        {"named raw, window deleted before any call", [](Fates& f) { return f.Raw(); }, [](Fates& f, IDispatch*) { delete f.window; },
         E_INVALIDARG},
        {"named raw, window deleted, then removed from a layout", [](Fates& f) { return f.Raw(); },
         [](Fates& f, IDispatch*) { delete f.window; }, E_INVALIDARG,
         [](Fates& f, IDispatch* item) { return Call(f.o, "QLayout_removeItem", {Obj(item)}).hr; }},
        {"named raw, in its layout", [](Fates& f) { return f.Raw(); }, nothing, S_OK},
        {"taken widget item", [](Fates& f) { return Make(u"QWidgetItem", InstanceOf(f.Taken(0))); }, nothing, S_OK, sizeHint},
        {"taken widget item, widget deleted", [](Fates& f) { return Make(u"QWidgetItem", InstanceOf(f.Taken(0))); },
         [](Fates& f, IDispatch*) { delete f.label; }, E_INVALIDARG, sizeHint},
        {"copy of ours", [](Fates& f) { return f.Copied(); }, nothing, S_OK},
        {"copy of ours given to a layout, that one deleted", [](Fates& f) { return f.Copied(); },
         [](Fates& f, IDispatch* item) {
             EXPECT_EQ(f.Give(f.b, item), S_OK);
             delete f.window;
         },
         E_INVALIDARG},
        {"given to a layout without a widget", [](Fates& f) { return f.Copied(); },
         [](Fates& f, IDispatch* item) {
             auto* bare = new QVBoxLayout;
             f.mine.emplace_back(bare);
             EXPECT_EQ(f.Give(Make(u"QVBoxLayout", bare), item), S_OK);
         },
         S_OK},
        {"given to a layout without a widget, that one deleted", [](Fates& f) { return f.Copied(); },
         [](Fates& f, IDispatch* item) {
             QVBoxLayout bare;
             EXPECT_EQ(f.Give(Make(u"QVBoxLayout", &bare), item), S_OK);
         },
         E_INVALIDARG},
        {"deleted item given to a layout", widgetItem, [](Fates& f, IDispatch*) { delete f.label; }, E_INVALIDARG,
         [](Fates& f, IDispatch* item) { return f.Give(f.o, item); }},
        // A copy of ours given to a layout is the layout's: never destroyed through its exposer.
        {"copy of ours given to a layout", [](Fates& f) { return f.Copied(); },
         [](Fates& f, IDispatch* item) { EXPECT_EQ(f.Give(f.o, item), S_OK); }, E_ACCESSDENIED,
         [](Fates&, IDispatch* item) { return Call(item, "QSpacerItem_DTOR_QSpacerItem").hr; }},
    };
    for (const ItemFate& row : rows) {
        SCOPED_TRACE(row.what);
        Fates f;
        CComPtr<IDispatch> item = row.item(f);
        ASSERT_NE(item, nullptr);
        row.then(f, item);
        HRESULT hr = S_OK;
        FromHost([&] { hr = row.use(f, item); });
        EXPECT_EQ(hr, row.hr);
    }
}

}  // namespace
