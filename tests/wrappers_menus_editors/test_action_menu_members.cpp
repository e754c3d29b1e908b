// Action, action group, menu and menu bar members as a host calls them,
// with the signals the application sees and menus run to their end.
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Compares with S_OK itself, not with SUCCEEDED: a call answering S_FALSE counts as failed here.
bool Ok(const Result& r) { return r.hr == S_OK; }

// The exposer is made over the caller's own QString by its address, so the string has to be a
// variable that outlives the call. The non-const reference keeps a temporary from being passed.
CComPtr<IDispatch> Str(QString& s) { return Make(u"QString", &s); }

// The instance of an object result.
template <class T>
T* Obj_(const Result& r) { return r.hr == S_OK ? As<T>(r.Dispatch()) : nullptr; }

// Covers both directions: what the host sets is read back through the members and from the QAction
// itself, and the signals are counted by handlers on the application's side.
TEST(ActionMembers, TextShortcutCheckableAndTriggerFromAHostThread)
{
    QAction action(nullptr);
    int triggered = 0, toggled = 0, hovered = 0;
    bool onGuiThread = true;
    // A lambda connected without a context object runs in the thread that emits the signal. The
    // flag therefore stays true only if the host's calls are carried to the application's thread
    // before Qt acts on them.
    QObject::connect(&action, &QAction::triggered, [&] {
        ++triggered;
        // And-ed with its earlier value, so one trigger on a wrong thread is remembered even when
        // later ones are right.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    });
    QObject::connect(&action, &QAction::toggled, [&] { ++toggled; });
    QObject::connect(&action, &QAction::hovered, [&] { ++hovered; });
    CComPtr<IDispatch> a = Make(u"QAction", &action);
    QString text("&Open"), tip("Opens a file");
    QKeySequence keys("Ctrl+O");
    CComPtr<IDispatch> keysExposer = Make(u"QKeySequence", &keys);

    gui_test::OnHostThread([&] {
        // The exposer made by Str is a temporary that lives to the end of the full expression,
        // long enough for the call that uses it.
        EXPECT_TRUE(Ok(Call(a, "QAction_setText", {Obj(Str(text))})));
        EXPECT_TRUE(Ok(Call(a, "QAction_setToolTip", {Obj(Str(tip))})));
        EXPECT_TRUE(Ok(Call(a, "QAction_setShortcut", {Obj(keysExposer)})));
        EXPECT_EQ(TextOf(Call(a, "QAction_text").Dispatch()), "&Open");
        EXPECT_EQ(TextOf(Call(a, "QAction_toolTip").Dispatch()), "Opens a file");
        QKeySequence* shortcut = Out<QKeySequence>(Call(a, "QAction_shortcut"));
        ASSERT_NE(shortcut, nullptr);
        // Compared with a sequence built from key codes, not from the same text, so a wrongly
        // parsed "Ctrl+O" would show.
        EXPECT_EQ(*shortcut, QKeySequence(Qt::CTRL + Qt::Key_O));

        EXPECT_EQ(Num(Call(a, "QAction_isCheckable")), 0);
        EXPECT_TRUE(Ok(Call(a, "QAction_trigger")));  // not checkable: stays unchecked
        EXPECT_EQ(Num(Call(a, "QAction_isChecked")), 0);
        // 2 stands for any non-zero value; the getter on the next line still has to answer exactly
        // 1.
        EXPECT_TRUE(Ok(Call(a, "QAction_setCheckable", {I4(2)})));
        EXPECT_EQ(Num(Call(a, "QAction_isCheckable")), 1);
        EXPECT_TRUE(Ok(Call(a, "QAction_trigger")));  // checkable: the trigger toggles
        EXPECT_EQ(Num(Call(a, "QAction_isChecked")), 1);
        // Unchecking this way emits toggled but not triggered, which is why the two totals below
        // come from different calls.
        EXPECT_TRUE(Ok(Call(a, "QAction_setChecked", {I4(0)})));
        EXPECT_EQ(Num(Call(a, "QAction_isChecked")), 0);
        EXPECT_TRUE(Ok(Call(a, "QAction_hover")));
        // Does what trigger() does: the action, unchecked just above, is checked again, giving the
        // third toggle.
        EXPECT_TRUE(Ok(Call(a, "QAction_activate", {I4(QAction::Trigger)})));
        EXPECT_TRUE(Ok(Call(a, "QAction_activate", {I4(99)})));  // no such event: nothing happens
    });
    EXPECT_EQ(action.text(), "&Open");
    // Two trigger() calls and one activate(Trigger). The first trigger counts although the action
    // was not checkable then; setChecked and activate(99) add nothing.
    EXPECT_EQ(triggered, 3);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(toggled, 3);  // on, off, on
    EXPECT_EQ(hovered, 1);
}

TEST(ActionMembers, EnabledAndVisibleTakeAnyNonZeroAsTrue)
{
    // One call and the state it has to leave; for setDisabled the expected state is the opposite
    // of the argument's truth.
    struct Row {
        const char* member;
        LONG arg;
        bool enabled;
    };
    // The values -1 and 2 would expose a conversion that compares the argument with 1 instead of
    // with 0.
    const std::vector<Row> rows = {
        {"QAction_setEnabled", 0, false}, {"QAction_setEnabled", -1, true}, {"QAction_setEnabled", 2, true},
        {"QAction_setDisabled", 0, true}, {"QAction_setDisabled", 1, false}, {"QAction_setDisabled", -1, false},
    };
    QAction action(nullptr);
    CComPtr<IDispatch> a = Make(u"QAction", &action);
    for (const Row& row : rows) {
        // Starts from the opposite of what the row expects, so a call that did nothing would fail.
        // For setEnabled(0) the action is enabled first and has to end disabled.
        action.setEnabled(!row.enabled);
        EXPECT_TRUE(Ok(Call(a, row.member, {I4(row.arg)}))) << row.member << " " << row.arg;
        EXPECT_EQ(action.isEnabled(), row.enabled) << row.member << " " << row.arg;
        EXPECT_EQ(Num(Call(a, "QAction_isEnabled")), row.enabled ? 1 : 0);
    }

    QActionGroup group(nullptr);
    // The group makes this action as its own child and deletes it, so the test only borrows the
    // pointer.
    QAction* member = group.addAction("in the group");
    CComPtr<IDispatch> g = Make(u"QActionGroup", &group);
    EXPECT_TRUE(Ok(Call(g, "QActionGroup_setDisabled", {I4(-1)})));
    // The group passes its state on to its actions, so the effect is read from the member and not
    // only from the group.
    EXPECT_FALSE(member->isEnabled());
    EXPECT_EQ(Num(Call(g, "QActionGroup_isEnabled")), 0);
    EXPECT_TRUE(Ok(Call(g, "QActionGroup_setDisabled", {I4(0)})));
    EXPECT_TRUE(member->isEnabled());
    EXPECT_TRUE(Ok(Call(g, "QActionGroup_setVisible", {I4(0)})));
    EXPECT_FALSE(member->isVisible());
}

// Follows one group from empty through adding, checking and removing; each step relies on the
// members the step before left in it.
TEST(ActionMembers, GroupsAddRemoveAndCheckExclusively)
{
    QActionGroup group(nullptr);
    CComPtr<IDispatch> g = Make(u"QActionGroup", &group);
    QString first("First"), second("Second");
    // The _2 member is the overload taking a text and creating the action; the plain name, used
    // further down, takes an action that exists already.
    Result r1 = Call(g, "QActionGroup_addAction_2", {Obj(Str(first))});
    Result r2 = Call(g, "QActionGroup_addAction_2", {Obj(Str(second))});
    QAction* a1 = Obj_<QAction>(r1);
    QAction* a2 = Obj_<QAction>(r2);
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(a1->text(), "First");
    // The list is compared in order: the group keeps its actions as they were added.
    EXPECT_EQ(group.actions(), (QList<QAction*>{a1, a2}));

    // Nothing checked: an exposer over null.
    Result none = Call(g, "QActionGroup_checkedAction");
    ASSERT_EQ(none.hr, S_OK);
    EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);

    EXPECT_TRUE(Ok(Call(g, "QActionGroup_setExclusive", {I4(1)})));
    // An action reports itself checked only when it is checkable, so both are made so before the
    // host checks them.
    a1->setCheckable(true);
    a2->setCheckable(true);
    // The exposers that addAction handed out are used as they are, showing that a returned object
    // takes calls of its own.
    CComPtr<IDispatch> e1 = r1.Dispatch(), e2 = r2.Dispatch();
    EXPECT_TRUE(Ok(Call(e1, "QAction_setChecked", {I4(1)})));
    EXPECT_TRUE(Ok(Call(e2, "QAction_setChecked", {I4(1)})));
    // Checking the second action unchecked the first, since the group is exclusive; no call
    // unchecked it directly.
    EXPECT_FALSE(a1->isChecked());
    EXPECT_EQ(InstanceOf(Call(g, "QActionGroup_checkedAction").Dispatch()), a2);
    EXPECT_EQ(InstanceOf(Call(e2, "QAction_actionGroup").Dispatch()), &group);

    EXPECT_TRUE(Ok(Call(g, "QActionGroup_removeAction", {Obj(e1)})));
    EXPECT_EQ(group.actions(), (QList<QAction*>{a2}));
    // Declared after the group, so it is destroyed first and takes itself out of the group while
    // that still exists.
    QAction outside(nullptr);
    EXPECT_TRUE(Ok(Call(g, "QActionGroup_addAction", {Obj(Make(u"QAction", &outside))})));
    EXPECT_EQ(outside.actionGroup(), &group);

    // Qt dereferences the action it adds; the list of actions has no exposer.
    EXPECT_EQ(Call(g, "QActionGroup_addAction", {Obj(nullptr)}).hr, E_POINTER);
    // The second action and the outside one: the refused null added nothing.
    EXPECT_EQ(group.actions().size(), 2);
    EXPECT_EQ(Call(g, "QActionGroup_actions").hr, E_NOINTERFACE);
}

TEST(ActionMembers, WidgetActionsHandOutTheirDefaultWidget)
{
    QWidgetAction action(nullptr);
    // Never deleted here: once it is the default widget, the action owns it and deletes it in its
    // destructor.
    QWidget* widget = new QWidget;
    CComPtr<IDispatch> a = Make(u"QWidgetAction", &action);
    EXPECT_EQ(InstanceOf(Call(a, "QWidgetAction_defaultWidget").Dispatch()), nullptr);
    EXPECT_TRUE(Ok(Call(a, "QWidgetAction_setDefaultWidget", {Obj(Make(u"QWidget", widget))})));
    EXPECT_EQ(InstanceOf(Call(a, "QWidgetAction_defaultWidget").Dispatch()), widget);
    QWidget parent;
    // The action makes no widgets of its own, so a request is met with the default widget, moved
    // under the parent that asked.
    Result requested = Call(a, "QWidgetAction_requestWidget", {Obj(Make(u"QWidget", &parent))});
    EXPECT_EQ(InstanceOf(requested.Dispatch()), widget);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_TRUE(Ok(Call(a, "QWidgetAction_releaseWidget", {Obj(requested.Dispatch())})));
    // Release takes the widget out of the parent again. Left there, it would be deleted with the
    // parent, which goes out of scope before the action does.
    EXPECT_EQ(widget->parentWidget(), nullptr);
}

// The checks build on one another: the indexes expected further down hold only for the actions
// added, in this order, above them.
TEST(MenuMembers, AddInsertRemoveAndClear)
{
    QMenu menu;
    CComPtr<IDispatch> m = Make(u"QMenu", &menu);
    QString title("File"), open("Open"), save("Save"), recent("Recent");
    EXPECT_TRUE(Ok(Call(m, "QMenu_setTitle", {Obj(Str(title))})));
    EXPECT_EQ(TextOf(Call(m, "QMenu_title").Dispatch()), "File");
    EXPECT_EQ(Num(Call(m, "QMenu_isEmpty")), 1);

    QAction* aOpen = Obj_<QAction>(Call(m, "QMenu_addAction", {Obj(Str(open))}));
    QAction* aSep = Obj_<QAction>(Call(m, "QMenu_addSeparator"));
    QAction* aSave = Obj_<QAction>(Call(m, "QMenu_addAction", {Obj(Str(save))}));
    ASSERT_TRUE(aOpen && aSep && aSave);
    EXPECT_TRUE(aSep->isSeparator());
    // The separator is an action in the list like the others, and so counts in the positions
    // checked below.
    EXPECT_EQ(menu.actions(), (QList<QAction*>{aOpen, aSep, aSave}));
    EXPECT_EQ(Num(Call(m, "QMenu_isEmpty")), 0);

    // A sub-menu by its title, and an existing menu before an action.
    QMenu* sub = Obj_<QMenu>(Call(m, "QMenu_addMenu_2", {Obj(Str(recent))}));
    // The sub-menu was created by the menu, which owns it; the test keeps only a plain pointer.
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), "Recent");
    EXPECT_EQ(menu.actions().last(), sub->menuAction());
    // Owned by the test and destroyed before the menu. The menu shows its menuAction() and does
    // not own it.
    QMenu other("Other");
    Result inserted = Call(m, "QMenu_insertMenu", {Obj(Make(u"QAction", aSave)), Obj(Make(u"QMenu", &other))});
    EXPECT_EQ(InstanceOf(inserted.Dispatch()), other.menuAction());
    // The list was Open, separator, Save, Recent; inserting before Save puts the new entry at
    // index 2 and moves Save to 3.
    EXPECT_EQ(menu.actions().indexOf(other.menuAction()), 2);
    QAction* sep2 = Obj_<QAction>(Call(m, "QMenu_insertSeparator", {Obj(Make(u"QAction", aOpen))}));
    ASSERT_NE(sep2, nullptr);
    EXPECT_EQ(menu.actions().first(), sep2);
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_menuAction").Dispatch()), menu.menuAction());

    // Removing and adding an existing action go through the widget level.
    EXPECT_TRUE(Ok(Call(m, "QWidget_removeAction", {Obj(Make(u"QAction", aOpen))})));
    // Removal only takes the action off the menu without deleting it, so the same pointer can be
    // added again on the next line.
    EXPECT_FALSE(menu.actions().contains(aOpen));
    EXPECT_TRUE(Ok(Call(m, "QWidget_addAction", {Obj(Make(u"QAction", aOpen))})));
    // It comes back at the end, not at its old place behind the first separator.
    EXPECT_EQ(menu.actions().last(), aOpen);

    EXPECT_TRUE(Ok(Call(m, "QMenu_setDefaultAction", {Obj(Make(u"QAction", aSave))})));
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_defaultAction").Dispatch()), aSave);

    // Qt takes the menu action of the menu it adds: a null menu is refused, nothing added.
    const int before = menu.actions().size();
    EXPECT_EQ(Call(m, "QMenu_addMenu", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(m, "QMenu_insertMenu", {Obj(Make(u"QAction", aSave)), Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(menu.actions().size(), before);

    // Clearing deletes the actions the menu owns, so aOpen, aSave and the separators must not be
    // used after this line.
    EXPECT_TRUE(Ok(Call(m, "QMenu_clear")));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(Num(Call(m, "QMenu_isEmpty")), 1);
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_activeAction").Dispatch()), nullptr);
}

// The action at a point is one the menu has now, wherever its actions were
// last laid out (a menu not shown is not laid out again when they change).
TEST(MenuMembers, ActionAtNamesOnlyActionsTheMenuHasNow)
{
    QMenu menu;
    for (const char* text : {"first", "second", "third"}) menu.addAction(text);
    // The point is computed while the third action exists, and kept as plain coordinates because
    // the action is deleted below.
    QPoint atThird = menu.actionGeometry(menu.actions().at(2)).center();
    CComPtr<IDispatch> m = Make(u"QMenu", &menu);
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_actionAt", {Obj(Make(u"QPoint", &atThird))}).Dispatch()), menu.actions().at(2));
    menu.clear();  // deletes the three
    QAction* fresh = menu.addAction("fresh");
    // The menu now has one entry, and the old third place lies below it: the answer has to be null
    // and not the action that once stood there.
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_actionAt", {Obj(Make(u"QPoint", &atThird))}).Dispatch()), nullptr);
    // Asked for only after the check above, so that check runs before the test itself has had Qt
    // measure the new action.
    QPoint atFresh = menu.actionGeometry(fresh).center();
    EXPECT_EQ(InstanceOf(Call(m, "QMenu_actionAt", {Obj(Make(u"QPoint", &atFresh))}).Dispatch()), fresh);
}

// A menu's active action is one of its own: it keeps it by address until it
// loses it, so one of another menu would outlive that menu's deleting it and
// open as a sub-menu the next time the menu shows.
TEST(MenuMembers, TheActiveActionIsOneOfTheMenus)
{
    QMenu menu;
    QAction* own = menu.addAction("own");
    // On the heap so that it can be deleted while the first menu lives on; deleting it takes the
    // foreign action with it.
    auto* other = new QMenu("other");
    QAction* foreign = other->addMenu("sub")->menuAction();
    CComPtr<IDispatch> m = Make(u"QMenu", &menu);
    // The active action is checked along with the result code, since a refusal also has to leave
    // the menu unchanged.
    struct Case { const char* what; QAction* action; HRESULT hr; QAction* active; };
    // The order counts: the second case clears what the first made active, so after the refused
    // third one a null active action means the foreign one was not taken.
    for (const Case& c : std::vector<Case>{{"its own action", own, S_OK, own},
                                           {"none", nullptr, S_OK, nullptr},
                                           {"another menu's action", foreign, E_INVALIDARG, nullptr}}) {
        SCOPED_TRACE(c.what);
        // For "none" the argument is a null object pointer, not an exposer over a null action.
        EXPECT_EQ(Call(m, "QMenu_setActiveAction", {Obj(c.action ? Make(u"QAction", c.action) : nullptr)}).hr, c.hr);
        EXPECT_EQ(menu.activeAction(), c.active);
    }
    delete other;
    // Shows the menu after the foreign action is gone: an address kept from it would be used here.
    menu.popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(menu.activeAction(), nullptr);
    menu.hide();
}

// Keys sent to the open menu: the first Down selects the first action.
void Press(QWidget* popup, const std::vector<int>& keys)
{
    for (int key : keys) {
        // Sent, not posted: the menu handles each key before the next one is made, and the event
        // can live on the stack because Qt does not take it over.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &press);
    }
}

// A tool button with no menu opens a popup Qt makes under it of its actions,
// and a widget action's own widget goes into that popup: one the button lies
// in would be put under itself, and Qt's walk up from it never ended. One
// elsewhere is shown in the popup.
TEST(MenuMembers, AToolButtonsPopupOfItsActionsTakesNoWidgetAboveIt)
{
    for (const bool above : {true, false}) {
        SCOPED_TRACE(above ? "the action's widget holds the button" : "the action's widget is elsewhere");
        QWidget window;
        auto* own = new QLabel("own");
        auto* action = new QWidgetAction(&window);
        action->setDefaultWidget(own);
        // In the first pass the button lies inside the very label its popup would have to take in;
        // in the second both widgets are apart and the popup can open.
        auto* button = new QToolButton(above ? static_cast<QWidget*>(own) : &window);
        button->addAction(action);
        button->addAction(new QAction("plain", &window));
        // Set before the call, because the failure looked for here is a call that does not return.
        gui_test::Watchdog watchdog(std::chrono::seconds(20), "a tool button's popup of its actions");
        // Only the second pass opens a popup. The refused one gets no closer, as it would have
        // nothing to close.
        std::optional<gui_test::ModalCloser> closer;
        if (!above) closer.emplace([](QWidget* popup) { Press(popup, {Qt::Key_Escape}); });
        EXPECT_EQ(Call(Make(u"QToolButton", button), "QToolButton_showMenu").hr, above ? E_INVALIDARG : S_OK);
        if (closer) EXPECT_TRUE(closer->acted());
    }
}

struct ExecCase {
    const char* what;
    const char* member;
    std::vector<int> keys;
    int chosen;  // index of the action returned, -1 for none
    // Runs the same call from a host thread instead of the test's own.
    bool fromHost;
};

TEST(MenuMembers, ExecReturnsTheActionChosenWhenQtReturns)
{
    // The keys decide the index: the first Down selects 0 and the second 1, and Return takes the
    // selected one. So Down, Down, Return expects 1, Down, Return expects 0, and Escape expects
    // -1.
    const std::vector<ExecCase> cases = {
        {"exec(), second action", "QMenu_exec_3", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1, false},
        {"exec(), first action", "QMenu_exec_3", {Qt::Key_Down, Qt::Key_Return}, 0, false},
        {"exec(), closed", "QMenu_exec_3", {Qt::Key_Escape}, -1, false},
        {"exec(point, action), second action", "QMenu_exec_2", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1, false},
        {"exec() from a host thread", "QMenu_exec_3", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1, true},
        {"exec(point, action) from a host thread, closed", "QMenu_exec_2", {Qt::Key_Escape}, -1, true},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.what);
        QMenu menu;
        QList<QAction*> actions = {menu.addAction("One"), menu.addAction("Two"), menu.addAction("Three")};
        // Starts at the value that also means "none chosen", so a menu closed by Escape passes
        // only if the signal was not emitted.
        int triggered = -1;
        QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { triggered = actions.indexOf(a); });
        CComPtr<IDispatch> m = Make(u"QMenu", &menu);
        QPoint at(20, 30);
        CComPtr<IDispatch> point = Make(u"QPoint", &at);
        gui_test::Watchdog watchdog(std::chrono::seconds(20), c.what);
        // Has to exist before the call: exec() blocks in its own event loop until something closes
        // the menu.
        gui_test::ModalCloser closer([&](QWidget* popup) { Press(popup, c.keys); });
        // Filled inside the lambda, which may run on another thread; still empty afterwards, it
        // shows that the call was not made.
        std::optional<Result> r;
        auto run = [&] {
            if (std::string(c.member) == "QMenu_exec_2")
                r.emplace(Call(m, c.member, {Obj(point), Obj(nullptr)}));
            else
                r.emplace(Call(m, c.member));
        };
        if (c.fromHost)
            gui_test::OnHostThread(run);
        else
            run();
        EXPECT_TRUE(closer.acted());
        ASSERT_TRUE(r && r->hr == S_OK);
        EXPECT_EQ(InstanceOf(r->Dispatch()), c.chosen < 0 ? nullptr : actions[c.chosen]);
        // The signal and the returned object have to name the same action.
        EXPECT_EQ(triggered, c.chosen);
        EXPECT_FALSE(menu.isVisible());
    }
}

// The static exec() over an action list the plug-in handed out: a menu of
// those actions runs on the GUI thread until Qt returns.
TEST(MenuMembers, ExecOfAnActionListRunsAMenuOfThoseActions)
{
    // Two holders, because one list has to stay valid throughout while the other is to contain an
    // action that gets deleted.
    QWidget holder, doomedHolder;
    QList<QAction*> actions = {new QAction("One", &holder), new QAction("Two", &holder), new QAction("Three", &holder)};
    holder.addActions(actions);
    doomedHolder.addAction(new QAction("Doomed", &doomedHolder));
    // exec() is static here, so this menu only provides the exposer to call it through; its own
    // actions play no part.
    QMenu instance;
    CComPtr<IDispatch> m = Make(u"QMenu", &instance);
    // The notificator is set just for the two calls that hand out lists and taken off again, so
    // the calls that follow run without it.
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result list = Call(Make(u"QWidget", &holder), "QWidget_actions");
    Result withDoomed = Call(Make(u"QWidget", &doomedHolder), "QWidget_actions");
    SetNotificator(nullptr);
    ASSERT_EQ(list.hr, S_OK);
    // Deleted after the list was handed out: the copy still holds the address of an action that no
    // longer exists.
    delete doomedHolder.actions().first();
    QPoint at(20, 30);
    CComPtr<IDispatch> point = Make(u"QPoint", &at);

    for (bool fromHost : {false, true}) {
        SCOPED_TRACE(fromHost ? "from a host thread" : "on the GUI thread");
        gui_test::Watchdog watchdog(std::chrono::seconds(20), "static exec");
        gui_test::ModalCloser closer([&](QWidget* popup) { Press(popup, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); });
        std::optional<Result> r;
        auto run = [&] { r.emplace(Call(m, "QMenu_exec", {Obj(list.Dispatch()), Obj(point), Obj(nullptr)})); };
        if (fromHost)
            gui_test::OnHostThread(run);
        else
            run();
        EXPECT_TRUE(closer.acted());
        ASSERT_TRUE(r && r->hr == S_OK);
        EXPECT_EQ(InstanceOf(r->Dispatch()), actions[1]);
    }
    EXPECT_EQ(holder.actions(), actions) << "the menu adds the actions without taking them";

    // Refused before any menu opens: nothing for the closer to close.
    QList<QAction*> mine = actions;
    // The list holds the same three live actions as the accepted one, so the refusal is owed to
    // the list object and not to what is in it.
    CComPtr<IDispatch> foreign = Make(u"QString", &mine);
    const MemberCase cases[] = {
        {"a list the host made", m, "QMenu_exec", {Obj(foreign), Obj(point), Obj(nullptr)}, E_INVALIDARG},
        {"no list", m, "QMenu_exec", {Obj(nullptr), Obj(point), Obj(nullptr)}, E_POINTER},
        {"a list with an action deleted since", m, "QMenu_exec", {Obj(withDoomed.Dispatch()), Obj(point), Obj(nullptr)}, E_INVALIDARG},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.what);
        // If a case were wrongly accepted, its menu would open with no closer to end it; the
        // watchdog bounds that wait.
        gui_test::Watchdog watchdog(std::chrono::seconds(20), c.what);
        EXPECT_EQ(CallArgs(c.d, c.member, c.args).hr, c.expected);
    }
}

// Key-sequence lists have no exposer class: only a copy the plug-in handed
// out (an action's shortcuts, a standard key's bindings) goes back in.
TEST(ActionMembers, ShortcutListsGoBackAsOwnCopies)
{
    QAction source(nullptr), target(nullptr);
    source.setShortcuts({QKeySequence("Ctrl+K"), QKeySequence("F7")});
    CComPtr<IDispatch> t = Make(u"QAction", &target);
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result shortcuts = Call(Make(u"QAction", &source), "QAction_shortcuts");
    // keyBindings() is static, so an exposer over a null instance is enough to call it.
    Result bindings = Call(Make(u"QKeySequence", nullptr), "QKeySequence_keyBindings", {I4(QKeySequence::Copy)});
    SetNotificator(nullptr);
    // One entry for each list handed out: the notificator saw both of them under the type name Qt
    // uses.
    ASSERT_EQ(notificator.types, (std::vector<std::u16string>{u"QList<QKeySequence>", u"QList<QKeySequence>"}));

    FromHost([&] { EXPECT_EQ(Call(t, "QAction_setShortcuts_2", {Obj(shortcuts.Dispatch())}).hr, S_OK); });
    EXPECT_EQ(target.shortcuts(), source.shortcuts());
    EXPECT_EQ(Call(t, "QAction_setShortcuts_2", {Obj(bindings.Dispatch())}).hr, S_OK);
    // The second call replaces the shortcuts of the first and does not add to them.
    EXPECT_EQ(target.shortcuts(), QKeySequence::keyBindings(QKeySequence::Copy));

    QList<QKeySequence> mine{QKeySequence("Ctrl+M")};
    EXPECT_EQ(Call(t, "QAction_setShortcuts_2", {Obj(Make(u"QString", &mine))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QAction_setShortcuts_2", {Obj(nullptr)}).hr, E_POINTER);
    // Both refused calls left the list from the last accepted one in place.
    EXPECT_EQ(target.shortcuts(), QKeySequence::keyBindings(QKeySequence::Copy));
}

TEST(MenuBarMembers, MenusSeparatorsAndCorners)
{
    QMenuBar bar;
    CComPtr<IDispatch> b = Make(u"QMenuBar", &bar);
    QString file("File"), help("Help");
    QMenu* fileMenu = Obj_<QMenu>(Call(b, "QMenuBar_addMenu", {Obj(Str(file))}));
    ASSERT_NE(fileMenu, nullptr);
    QAction* helpAction = Obj_<QAction>(Call(b, "QMenuBar_addAction", {Obj(Str(help))}));
    ASSERT_NE(helpAction, nullptr);
    QMenu edit("Edit");
    Result editAction = Call(b, "QMenuBar_insertMenu", {Obj(Make(u"QAction", helpAction)), Obj(Make(u"QMenu", &edit))});
    EXPECT_EQ(InstanceOf(editAction.Dispatch()), edit.menuAction());
    QMenu view("View");
    EXPECT_EQ(InstanceOf(Call(b, "QMenuBar_addMenu_3", {Obj(Make(u"QMenu", &view))}).Dispatch()), view.menuAction());
    // Added as File, Help, then Edit before Help, then View at the end; the list has to show them
    // in that order, whichever member brought each in.
    EXPECT_EQ(bar.actions(), (QList<QAction*>{fileMenu->menuAction(), edit.menuAction(), helpAction, view.menuAction()}));
    EXPECT_EQ(Call(b, "QMenuBar_addMenu_3", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(b, "QMenuBar_insertMenu", {Obj(Make(u"QAction", helpAction)), Obj(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(bar.actions().size(), 4);

    // Corners: an empty one hands out null; the bar's own window cannot be its corner widget.
    EXPECT_EQ(InstanceOf(Call(b, "QMenuBar_cornerWidget", {I4(Qt::TopRightCorner)}).Dispatch()), nullptr);
    // Becomes a child of the bar once it is set as a corner widget, and is deleted with it.
    QWidget* corner = new QWidget;
    EXPECT_TRUE(Ok(Call(b, "QMenuBar_setCornerWidget", {Obj(Make(u"QWidget", corner)), I4(Qt::TopRightCorner)})));
    EXPECT_EQ(InstanceOf(Call(b, "QMenuBar_cornerWidget", {I4(Qt::TopRightCorner)}).Dispatch()), corner);
    EXPECT_TRUE(Ok(Call(b, "QMenuBar_cornerWidget", {I4(77)})));  // Qt warns and answers null
    QWidget window;
    bar.setParent(&window);
    // The window is the bar's parent, and the next call offers the bar itself: either would have
    // to lie inside its own child or itself.
    EXPECT_EQ(Call(b, "QMenuBar_setCornerWidget", {Obj(Make(u"QWidget", &window)), I4(Qt::TopLeftCorner)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(b, "QMenuBar_setCornerWidget", {Obj(b), I4(Qt::TopLeftCorner)}).hr, E_INVALIDARG);
    EXPECT_EQ(bar.cornerWidget(Qt::TopLeftCorner), nullptr);
    // The window is destroyed before the bar, and would delete it as a child although the bar is a
    // local variable; taking it out prevents that.
    bar.setParent(nullptr);

    EXPECT_TRUE(Ok(Call(b, "QMenuBar_setDefaultUp", {I4(3)})));
    EXPECT_EQ(Num(Call(b, "QMenuBar_isDefaultUp")), 1);
    EXPECT_TRUE(Ok(Call(b, "QMenuBar_clear")));
    EXPECT_TRUE(bar.actions().isEmpty());
}

// A menu put into a bar or a menu shows its title there. A bar that a plain
// layout holds is at least as wide as its hint: a title wider than a window
// may be is refused wherever the menu goes, and the window keeps its width.
TEST(MenuBarMembers, AMenuTitledWiderThanAWindowIsNotPutIntoABarOrMenu)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* bar = new QMenuBar;
    grid->addWidget(bar, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("status")), 1, 0);
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    window.show();
    QCoreApplication::processEvents();
    // Read after the window is shown and its events are handled, so this is the width the layout
    // settled on.
    const int width = window.width();
    QMenu wide(QString(32767, QLatin1Char('W'))), edit(QStringLiteral("Edit")), view(QStringLiteral("View"));
    CComPtr<IDispatch> b = Make(u"QMenuBar", bar), f = Make(u"QMenu", file), w = Make(u"QMenu", &wide);
    // The four members a menu can enter by, two on the bar and two on the menu already in it.
    const struct {
        IDispatch* self;
        const char* member;
        bool before;  // the member's first argument is the action to insert before (null: at the end)
    } doors[] = {
        {b, "QMenuBar_addMenu_3", false},
        {b, "QMenuBar_insertMenu", true},
        {f, "QMenu_addMenu", false},
        {f, "QMenu_insertMenu", true},
    };
    for (const auto& door : doors) {
        SCOPED_TRACE(door.member);
        // Builds the arguments in the order the member takes them, with a null action in front
        // where one is expected.
        const auto args = [&](IDispatch* menu) {
            return door.before ? std::vector<VARIANT>{Obj(nullptr), Obj(menu)} : std::vector<VARIANT>{Obj(menu)};
        };
        EXPECT_EQ(Call(door.self, door.member, args(w)).hr, E_INVALIDARG);
        // Lets any layout pass still waiting run, so that a late widening of the window would be
        // seen.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.width(), width);
        // The same member has to take a menu with an ordinary title, so the refusal above is due
        // to the title alone.
        EXPECT_TRUE(Ok(Call(door.self, door.member, args(Make(u"QMenu", door.self == b ? &edit : &view)))));
    }
    // Each ordinary menu went in through two members, yet is listed once: adding an action again
    // moves it instead of doubling it.
    EXPECT_EQ(bar->actions(), (QList<QAction*>{file->menuAction(), edit.menuAction()}));
    EXPECT_EQ(file->actions(), QList<QAction*>{view.menuAction()});
}

}  // namespace
