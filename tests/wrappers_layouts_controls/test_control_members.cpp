// Button, slider, spin box, progress bar and number display members as a host
// calls them: the application's slots run on the GUI thread and have run when
// the member returns; a button's menu is a popup loop closed by the test.
#include <QtCore/QThread>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDial>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLCDNumber>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Drives Qt widgets through exposed members looked up by string name, then compares the answers
// with expected values or with the live widget's own state. Make wraps an existing C++ object for
// dispatch, Call invokes a member with packed arguments, and Num, Out or InstanceOf unpack what
// came back; Ok accepts S_OK alone. Bodies passed to FromHost make the calls as a host thread
// would, while signal handlers record into a Seen that the test reads afterwards. Tables of rows
// cover the refusals: each row names its expected HRESULT, and a refused call must leave the
// widget as it was.
bool Ok(const Result& r) { return r.hr == S_OK; }

// Counts a signal and the thread it arrived on.
struct Seen {
    // Atomic because the slot increments it on the GUI thread while the test body reads it inside
    // FromHost.
    std::atomic<int> count{0};
    // Sticky: one signal arriving off the GUI thread sets it, and later signals on the right
    // thread do not clear it.
    std::atomic<bool> elsewhere{false};
    // Meant to be called straight from a slot, so that the current thread is the one the slot runs
    // on; the application object's thread stands for the GUI thread.
    void Note()
    {
        ++count;
        if (QThread::currentThread() != qApp->thread()) elsewhere = true;
    }
};

TEST(ControlMembers, ButtonsCheckAndClickFromAHostThread)
{
    QCheckBox box("box");
    QPushButton push("push");
    Seen toggled, clicked;
    // Connected without a context object, so the lambda runs directly on whichever thread emits.
    // That is what lets Note detect a member that touched the widget from the host thread.
    QObject::connect(&box, &QAbstractButton::toggled, [&] { toggled.Note(); });
    QObject::connect(&push, &QAbstractButton::clicked, [&] { clicked.Note(); });
    CComPtr<IDispatch> b = Make(u"QCheckBox", &box);
    CComPtr<IDispatch> p = Make(u"QPushButton", &push);
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(b, "QAbstractButton_setChecked", {I4(2)})));  // any nonzero is true
        EXPECT_EQ(toggled.count.load(), 1);  // the slot ran before the member returned
        EXPECT_EQ(Num(Call(b, "QAbstractButton_isChecked")), 1);
        EXPECT_TRUE(Ok(Call(b, "QAbstractButton_toggle")));
        EXPECT_EQ(Num(Call(b, "QCheckBox_checkState")), Qt::Unchecked);
        // Setting the partial state also turns tristate on in Qt, which the isTristate check below
        // relies on; no member sets tristate explicitly.
        EXPECT_TRUE(Ok(Call(b, "QCheckBox_setCheckState", {I4(Qt::PartiallyChecked)})));
        EXPECT_EQ(Num(Call(b, "QCheckBox_checkState")), Qt::PartiallyChecked);
        EXPECT_EQ(Num(Call(b, "QCheckBox_isTristate")), 1);
        EXPECT_TRUE(Ok(Call(p, "QAbstractButton_click")));
        EXPECT_TRUE(Ok(Call(p, "QAbstractButton_click")));
        EXPECT_EQ(clicked.count.load(), 2);
        EXPECT_EQ(Num(Call(p, "QAbstractButton_isCheckable")), 0);
        EXPECT_TRUE(Ok(Call(p, "QAbstractButton_setChecked", {I4(1)})));  // not checkable: Qt ignores it
        EXPECT_EQ(Num(Call(p, "QAbstractButton_isChecked")), 0);
    });
    // Three changes: setChecked(2) checks the box, toggle unchecks it, and the partial state
    // counts as checked again. A partial box is "checked" for QAbstractButton, hence the third
    // signal.
    EXPECT_EQ(toggled.count.load(), 3);
    EXPECT_FALSE(toggled.elsewhere.load());
    EXPECT_FALSE(clicked.elsewhere.load());
    QString text("Press &me");
    // The ampersand marks a mnemonic: Qt derives the button's shortcut from it, yet text() returns
    // the string with the ampersand still in place.
    EXPECT_TRUE(Ok(Call(p, "QAbstractButton_setText", {Obj(Make(u"QString", &text))})));
    QString* back = Out<QString>(Call(p, "QAbstractButton_text"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, text);
    QKeySequence* shortcut = Out<QKeySequence>(Call(p, "QAbstractButton_shortcut"));
    ASSERT_NE(shortcut, nullptr);
    // Compared with the button's own shortcut instead of a fixed key, since whether a mnemonic
    // yields one depends on the platform.
    EXPECT_EQ(*shortcut, push.shortcut());
}

TEST(ControlMembers, ButtonGroupExclusivity)
{
    QWidget window;
    // The window owns the radio buttons; a button group does not own its members, so removing one
    // from the group later leaves it alive.
    QRadioButton* radios[3] = {new QRadioButton("a", &window), new QRadioButton("b", &window), new QRadioButton("c", &window)};
    QButtonGroup group;
    CComPtr<IDispatch> g = Make(u"QButtonGroup", &group);
    Seen changed;
    QObject::connect(&group, &QButtonGroup::idClicked, [&] { changed.Note(); });
    FromHost([&] {
        // The overload with the suffix _2 takes an id as well. Ids 10, 11 and 12 differ from the
        // positions 0, 1 and 2, so a mix-up of id and index would show.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Ok(Call(g, "QButtonGroup_addButton_2", {Obj(Make(u"QRadioButton", radios[i])), Int(10 + i)})));
        EXPECT_EQ(Num(Call(g, "QButtonGroup_exclusive")), 1);
        // Clicks out of order, ending on position 1: the checked id goes 10, 12, 11. The last
        // click leaves radios[1] checked, which the non-exclusive step further down depends on.
        for (int i : {0, 2, 1}) {
            CComPtr<IDispatch> r = Make(u"QRadioButton", radios[i]);
            EXPECT_TRUE(Ok(Call(r, "QAbstractButton_click")));
            EXPECT_EQ(Num(Call(g, "QButtonGroup_checkedId")), 10 + i);
            Result checked = Call(g, "QButtonGroup_checkedButton");
            EXPECT_EQ(InstanceOf(checked.Dispatch()), radios[i]);
        }
        EXPECT_EQ(Num(Call(g, "QButtonGroup_id", {Obj(Make(u"QRadioButton", radios[2]))})), 12);
        Result byId = Call(g, "QButtonGroup_button", {Int(11)});
        EXPECT_EQ(InstanceOf(byId.Dispatch()), radios[1]);
        Result unknown = Call(g, "QButtonGroup_button", {Int(99)});  // an id, not an index: Qt's none
        EXPECT_TRUE(Ok(unknown));
        EXPECT_EQ(InstanceOf(unknown.Dispatch()), nullptr);
        EXPECT_EQ(Call(g, "QButtonGroup_buttons").hr, E_NOINTERFACE);  // no exposer for the list's name
        EXPECT_EQ(Call(g, "QButtonGroup_addButton", {Obj(nullptr)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(g, "QButtonGroup_removeButton", {Obj(nullptr)}).hr, E_INVALIDARG);
        // Not exclusive: two checked at once.
        EXPECT_TRUE(Ok(Call(g, "QButtonGroup_setExclusive", {I4(0)})));
        // radios[1] is still checked from the loop, so this makes two. Membership in the group
        // overrides the radio buttons' own auto-exclusivity among siblings, otherwise Qt would
        // uncheck radios[1] here.
        EXPECT_TRUE(Ok(Call(Make(u"QRadioButton", radios[0]), "QAbstractButton_setChecked", {I4(1)})));
        EXPECT_TRUE(Ok(Call(g, "QButtonGroup_removeButton", {Obj(Make(u"QRadioButton", radios[2]))})));
    });
    // One per click in the loop. Checking radios[0] through setChecked adds none, because
    // idClicked reports clicks and not changes of state.
    EXPECT_EQ(changed.count.load(), 3);
    EXPECT_FALSE(changed.elsewhere.load());
    EXPECT_TRUE(radios[0]->isChecked() && radios[1]->isChecked());
    EXPECT_EQ(group.buttons().size(), 2);
    EXPECT_EQ(radios[2]->group(), nullptr);
}

// showMenu runs the menu's popup loop and returns once the popup closes; the
// closer acts inside that loop, the watchdog ends a hung run as a failure.
TEST(ControlMembers, ShowMenuReturnsWhenThePopupCloses)
{
    // Crosses two kinds of button with two calling threads; the four rows share one body, so each
    // must build its own window and menu.
    struct Row {
        const char* what;
        bool fromHost;
        bool tool;
    };
    for (const Row& row : {Row{"push button, GUI thread", false, false}, Row{"push button, host thread", true, false},
                           Row{"tool button, GUI thread", false, true}, Row{"tool button, host thread", true, true}}) {
        SCOPED_TRACE(row.what);
        QWidget window;
        QMenu menu;
        menu.addAction("one");
        QPushButton* push = new QPushButton("menu", &window);
        QToolButton* tool = new QToolButton(&window);
        // setMenu does not take ownership, so one stack menu can serve both buttons; it is
        // destroyed before the window that owns them.
        push->setMenu(&menu);
        tool->setMenu(&menu);
        window.show();
        CComPtr<IDispatch> b = row.tool ? Make(u"QToolButton", tool) : Make(u"QPushButton", push);
        const char* member = row.tool ? "QToolButton_showMenu" : "QPushButton_showMenu";
        gui_test::Watchdog watchdog(std::chrono::seconds(20), "showMenu");
        // Must exist before the call below: showMenu blocks in the popup loop, and nothing after
        // it in this body runs until the popup is closed.
        gui_test::ModalCloser closer([&](QWidget* popup) {
            EXPECT_EQ(popup, &menu);
            popup->close();
        });
        // Starts as a failure so that a call which never stored its result cannot pass for S_OK.
        HRESULT hr = E_FAIL;
        if (row.fromHost)
            FromHost([&] { hr = Call(b, member).hr; });
        else
            hr = Call(b, member).hr;
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(closer.acted());
        EXPECT_FALSE(menu.isVisible());
    }
    // Without a menu there is nothing to show.
    QPushButton plain("plain");
    Result none = Call(Make(u"QPushButton", &plain), "QPushButton_showMenu");
    EXPECT_EQ(none.hr, S_OK);
    Result menuOf = Call(Make(u"QPushButton", &plain), "QPushButton_menu");
    EXPECT_EQ(InstanceOf(menuOf.Dispatch()), nullptr);
}

TEST(ControlMembers, SliderRangesStepsAndClamping)
{
    struct Row {
        const char* type;
        QAbstractSlider* slider;
    };
    // Declared outside the loop because the checks after it continue with the state the loop
    // leaves: each ends with the range 60..60, single step 3 and page step 20.
    QSlider slider;
    QScrollBar bar;
    QDial dial;
    for (const Row& row : {Row{"QSlider", &slider}, Row{"QScrollBar", &bar}, Row{"QDial", &dial}}) {
        SCOPED_TRACE(row.type);
        // The temporary QString lives until the end of this full expression, so the UTF-16 pointer
        // is valid for the Make call and no longer.
        CComPtr<IDispatch> s = Make(reinterpret_cast<const char16_t*>(QString(row.type).utf16()), row.slider);
        Seen moved;
        // Declared after the counter its lambda captures, so it is destroyed first. The sliders
        // outlive the iteration, and a connection still in place would write to a dead counter.
        QObject context;  // ends the connection with the iteration
        QObject::connect(row.slider, &QAbstractSlider::valueChanged, &context, [&] { moved.Note(); });
        FromHost([&] {
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setRange", {Int(-10), Int(50)})));
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setSingleStep", {Int(3)})));
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setPageStep", {Int(20)})));
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setValue", {Int(1000)})));  // clamped to the maximum
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_value")), 50);
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setValue", {Int(INT_MIN)})));
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_value")), -10);
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_triggerAction", {I4(QAbstractSlider::SliderSingleStepAdd)})));
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_value")), -7);
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_triggerAction", {I4(QAbstractSlider::SliderPageStepAdd)})));
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_value")), 13);
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_triggerAction", {I4(12345)})));  // no such action: nothing
            // Raising the minimum above the maximum of 50 moves both ends to 60, and the value of
            // 13 is pulled up with them.
            EXPECT_TRUE(Ok(Call(s, "QAbstractSlider_setMinimum", {Int(60)})));  // the maximum follows
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_maximum")), 60);
            EXPECT_EQ(Num(Call(s, "QAbstractSlider_value")), 60);
        });
        // The value goes 0, 50, -10, -7, 13, 60, which makes five changes. Setting the range emits
        // none since 0 lies within -10..50, and the unknown action leaves the value at 13.
        EXPECT_EQ(moved.count.load(), 5);
        EXPECT_FALSE(moved.elsewhere.load());
        EXPECT_EQ(Num(Call(s, "QAbstractSlider_singleStep")), 3);
        EXPECT_EQ(Num(Call(s, "QAbstractSlider_pageStep")), 20);
    }
    CComPtr<IDispatch> sl = Make(u"QSlider", &slider);
    EXPECT_TRUE(Ok(Call(sl, "QSlider_setTickPosition", {I4(QSlider::TicksBelow)})));
    EXPECT_TRUE(Ok(Call(sl, "QSlider_setTickInterval", {Int(5)})));
    EXPECT_EQ(Num(Call(sl, "QSlider_tickPosition")), QSlider::TicksBelow);
    EXPECT_EQ(Num(Call(sl, "QSlider_tickInterval")), 5);
    // A null event is reported as E_POINTER, unlike the null buttons of the group test, which give
    // E_INVALIDARG; callers can tell the two apart.
    EXPECT_EQ(Call(sl, "QSlider_event", {Obj(nullptr)}).hr, E_POINTER);
    CComPtr<IDispatch> d = Make(u"QDial", &dial);
    EXPECT_EQ(Call(d, "QDial_setWrapping", {I4(1)}).hr, E_INVALIDARG);  // its range is empty: Qt takes values modulo it
    // The loop left the dial at 60..60. Raising the maximum gives 60..100, and with a range that
    // is no longer empty the same wrapping call is accepted.
    EXPECT_TRUE(Ok(Call(d, "QAbstractSlider_setMaximum", {Int(100)})));
    EXPECT_TRUE(Ok(Call(d, "QDial_setWrapping", {I4(1)})));
    EXPECT_TRUE(Ok(Call(d, "QDial_setNotchTarget", {R8(7.5)})));
    EXPECT_EQ(Num(Call(d, "QDial_wrapping")), 1);
    EXPECT_EQ(Num(Call(d, "QDial_notchTarget")), 7.5);
}

// A slider's range and steps that Qt would sum past an int (a dial divides
// by the wrapped result), an empty range on a wrapping dial (Qt takes values
// modulo it), and ranges, steps or tick settings that would draw more than
// kMaxTicks ticks: refused, the slider unchanged; their neighbours pass.
TEST(ControlMembers, SliderRangesBounded)
{
    struct Row {
        const char* what;
        const char16_t* type;
        // Prepares the state the refused or accepted call meets. It receives both widgets,
        // although a row acts on the one its type names.
        std::function<void(QSlider&, QDial&)> setup;
        const char* member;
        std::vector<int> args;
        // Defaults to refusal, so the rows that must pass spell out S_OK.
        HRESULT hr = E_INVALIDARG;
    };
    const auto none = [](QSlider&, QDial&) {};
    const auto ticks = [](QSlider& s, QDial&) { s.setTickPosition(QSlider::TicksBelow); };
    const auto wrapping = [](QSlider&, QDial& d) { d.setWrapping(true); };
    // Rows mostly come in pairs on either side of a limit. With Qt's default page step of 10, a
    // dial minimum of INT_MAX - 10 still sums to INT_MAX and passes, while INT_MAX itself
    // overflows. A maximum of INT_MAX - 5 takes a single step of 5 but not 6; the page step is
    // lowered to 1 there so that it does not decide the result. For ticks, 2^30 values at an
    // interval of 2^20 make about 1024 and pass, while 2^17 values at an interval of 1 make about
    // 131072 and are refused.
    const std::vector<Row> rows = {
        {"dial range at INT_MAX: its least end plus a page passes", u"QDial", none, "QAbstractSlider_setRange", {INT_MAX, 4}},
        {"dial least value at INT_MAX", u"QDial", none, "QAbstractSlider_setMinimum", {INT_MAX}},
        {"dial least value a page below INT_MAX", u"QDial", none, "QAbstractSlider_setMinimum", {INT_MAX - 10}, S_OK},
        {"range wider than an int", u"QSlider", none, "QAbstractSlider_setRange", {INT_MIN, 1}},
        {"page step INT_MIN", u"QSlider", none, "QAbstractSlider_setPageStep", {INT_MIN}},
        {"single step past the greatest end", u"QSlider", [](QSlider& s, QDial&) { s.setPageStep(1); s.setMaximum(INT_MAX - 5); }, "QAbstractSlider_setSingleStep", {6}},
        {"single step up to the greatest end", u"QSlider", [](QSlider& s, QDial&) { s.setPageStep(1); s.setMaximum(INT_MAX - 5); }, "QAbstractSlider_setSingleStep", {5}, S_OK},
        {"empty range on a wrapping dial", u"QDial", wrapping, "QAbstractSlider_setRange", {5, 5}},
        {"empty range on a dial that does not wrap", u"QDial", none, "QAbstractSlider_setRange", {5, 5}, S_OK},
        {"wrapping a dial of an empty range", u"QDial", [](QSlider&, QDial& d) { d.setRange(5, 5); }, "QDial_setWrapping", {1}},
        {"a billion ticks", u"QSlider", ticks, "QAbstractSlider_setRange", {3, 1073741823}},
        {"a billion values without ticks", u"QSlider", none, "QAbstractSlider_setRange", {3, 1073741823}, S_OK},
        {"ticks over a billion values", u"QSlider", [](QSlider& s, QDial&) { s.setRange(0, 1 << 30); }, "QSlider_setTickPosition", {QSlider::TicksAbove}},
        {"ticks over a billion values, an interval of 2^20", u"QSlider", [](QSlider& s, QDial&) { s.setRange(0, 1 << 30); s.setTickInterval(1 << 20); },
         "QSlider_setTickPosition", {QSlider::TicksAbove}, S_OK},
        {"tick interval of 1 over 2^17 values", u"QSlider", [](QSlider& s, QDial&) { s.setRange(0, 1 << 17); s.setTickPosition(QSlider::TicksBelow); s.setTickInterval(1 << 10); },
         "QSlider_setTickInterval", {1}},
        {"steps of 1 over 2^17 values with ticks", u"QSlider", [](QSlider& s, QDial&) { s.setRange(0, 1 << 17); s.setSingleStep(1 << 10); s.setPageStep(1 << 12); s.setTickPosition(QSlider::TicksBelow); },
         "QAbstractSlider_setSingleStep", {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QSlider slider;
        QDial dial;
        row.setup(slider, dial);
        // Comparing against a std::u16string compares the characters; two char16_t pointers would
        // compare addresses.
        QAbstractSlider* target = row.type == std::u16string(u"QDial") ? static_cast<QAbstractSlider*>(&dial) : &slider;
        // Taken after setup, so it records the state a refused call has to preserve, not the
        // widget's defaults.
        const QList<int> before = {target->minimum(), target->maximum(), target->singleStep(), target->pageStep()};
        const bool wrapped = dial.wrapping();
        std::vector<VARIANT> args;
        for (int a : row.args) args.push_back(Int(a));
        // These two members take an enumeration and a boolean, which the tests pass as I4, while
        // the plain int parameters go as Int. Each has a single argument, so the whole list is
        // replaced.
        if (std::string(row.member) == "QSlider_setTickPosition" || std::string(row.member) == "QDial_setWrapping") args = {I4(row.args[0])};
        HRESULT hr = S_OK;
        FromHost([&] { hr = Call(Make(row.type, target), row.member, args).hr; });
        EXPECT_EQ(hr, row.hr);
        if (row.hr != S_OK) {
            EXPECT_EQ(QList<int>({target->minimum(), target->maximum(), target->singleStep(), target->pageStep()}), before);
            EXPECT_EQ(dial.wrapping(), wrapped);
        }
        // The slider paints whatever passed.
        target->resize(120, 40);
        // Rendering into a pixmap paints at once without showing a window, so an accepted range
        // that overflowed or drew too many ticks would surface under this row's trace.
        target->grab();
    }
}

// A widget's event member reads the event as the class its type names: an
// event of another class (a QEvent of a mouse type, an event whose type was
// assigned from another class) and Qt's private kinds are refused.
TEST(ControlMembers, EventsOfTheirOwnClassOnly)
{
    QObject child;
    QChildEvent retyped(QEvent::ChildAdded, &child);
    // Assigning through the base reference copies QEvent's fields, the type among them. The object
    // remains a QChildEvent but now reports a dynamic property change, so a reader trusting the
    // type would cast it to the wrong class.
    static_cast<QEvent&>(retyped) = QDynamicPropertyChangeEvent("p");
    // A bare QEvent carrying a mouse type: handlers that cast on the type would read a position
    // and buttons the object does not have.
    QEvent mouseType(QEvent::MouseButtonPress);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QEvent metaCall(QEvent::MetaCall);
    // Were it delivered, QObject's handling of this type would delete the receiving widget; the
    // count of sliders at the end of the test looks for that.
    QEvent deferredDelete(QEvent::DeferredDelete);
    QEvent user(QEvent::User);
    QTimerEvent timer(12345);
    struct Row {
        const char* what;
        QEvent* event;
        HRESULT hr;
    };
    const std::vector<Row> rows = {
        {"a QEvent of a mouse type", &mouseType, E_INVALIDARG},
        {"a child event retyped as a property change", &retyped, E_INVALIDARG},
        {"a queued call of Qt's", &metaCall, E_INVALIDARG},
        {"a deferred deletion", &deferredDelete, E_INVALIDARG},
        {"a mouse press", &press, S_OK},
        {"a timer event", &timer, S_OK},
        {"an application's own kind", &user, S_OK},
    };
    QWidget window;
    QSlider* slider = new QSlider(&window);
    QLineEdit* edit = new QLineEdit(&window);
    QDateTimeEdit* date = new QDateTimeEdit(&window);
    // Three widget classes with event members of their own, so that each of the seven events is
    // tried against each member.
    const std::vector<std::pair<CComPtr<IDispatch>, const char*>> members = {
        {Make(u"QSlider", slider), "QSlider_event"}, {Make(u"QLineEdit", edit), "QLineEdit_event"},
        {Make(u"QDateTimeEdit", date), "QDateTimeEdit_event"}};
    for (const Row& row : rows)
        for (const auto& [target, member] : members) {
            SCOPED_TRACE(std::string(row.what) + " to " + member);
            // Every event is wrapped as a plain QEvent, whatever its real class, so the name given
            // to the exposer says nothing about the mismatch; the refusal has to come from the
            // event object itself.
            CComPtr<IDispatch> e = Make(u"QEvent", row.event);
            EXPECT_EQ(Call(target, member, {Obj(e)}).hr, row.hr);
        }
    EXPECT_EQ(window.findChildren<QSlider*>().size(), 1);  // none deleted
}

TEST(ControlMembers, SpinBoxes)
{
    QSpinBox spin;
    CComPtr<IDispatch> s = Make(u"QSpinBox", &spin);
    QString prefix("$ "), suffix(" kg");
    Seen changed;
    // QOverload selects the signal carrying an int, as valueChanged may be overloaded.
    QObject::connect(&spin, QOverload<int>::of(&QSpinBox::valueChanged), [&] { changed.Note(); });
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(s, "QSpinBox_setRange", {Int(5), Int(20)})));
        EXPECT_TRUE(Ok(Call(s, "QSpinBox_setSingleStep", {Int(4)})));
        EXPECT_TRUE(Ok(Call(s, "QSpinBox_setPrefix", {Obj(Make(u"QString", &prefix))})));
        EXPECT_TRUE(Ok(Call(s, "QSpinBox_setSuffix", {Obj(Make(u"QString", &suffix))})));
        EXPECT_TRUE(Ok(Call(s, "QSpinBox_setValue", {Int(-100)})));
        EXPECT_EQ(Num(Call(s, "QSpinBox_value")), 5);
        EXPECT_TRUE(Ok(Call(s, "QAbstractSpinBox_stepUp")));
        // The single step is 4: stepUp went from 5 to 9, and 100 steps would reach 409, so the
        // value stops at 20.
        EXPECT_TRUE(Ok(Call(s, "QAbstractSpinBox_stepBy", {Int(100)})));  // clamped, no wrapping
        EXPECT_EQ(Num(Call(s, "QSpinBox_value")), 20);
        EXPECT_TRUE(Ok(Call(s, "QAbstractSpinBox_setWrapping", {I4(1)})));
        // With wrapping on, a step up from the maximum of 20 lands on the minimum of 5 instead of
        // staying put.
        EXPECT_TRUE(Ok(Call(s, "QAbstractSpinBox_stepUp")));
        EXPECT_EQ(Num(Call(s, "QSpinBox_value")), 5);
    });
    // The values are 5, 9, 20 and 5. The first change comes from setRange, which lifts the initial
    // 0 to 5; setValue(-100) is then clamped to the same 5 and emits nothing.
    EXPECT_EQ(changed.count.load(), 4);
    EXPECT_FALSE(changed.elsewhere.load());
    QString* text = Out<QString>(Call(s, "QAbstractSpinBox_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "$ 5 kg");
    QString* clean = Out<QString>(Call(s, "QSpinBox_cleanText"));
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(*clean, "5");

    // validate: Qt's answer with the caller's position, null position refused.
    QString input("abc");
    int pos = 1;
    // "abc" is acceptable because the member is bound to QAbstractSpinBox's own validate, which
    // accepts any input; QSpinBox's override would reject it.
    EXPECT_EQ(Num(Call(s, "QAbstractSpinBox_validate", {Obj(Make(u"QString", &input)), RefInt(&pos)})), QValidator::Acceptable);
    EXPECT_EQ(Call(s, "QAbstractSpinBox_validate", {Obj(Make(u"QString", &input)), RefInt(nullptr)}).hr, E_POINTER);
    EXPECT_EQ(Call(s, "QAbstractSpinBox_event", {Obj(nullptr)}).hr, E_POINTER);

    QDoubleSpinBox dbl;
    CComPtr<IDispatch> d = Make(u"QDoubleSpinBox", &dbl);
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_setDecimals", {Int(2)})));
        EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_setRange", {R8(-1.5), R8(2.5)})));
        EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_setValue", {R8(1.23456)})));
        // Qt rounds to the set number of decimals as the value is stored, so 1.23456 becomes 1.23
        // and the exact comparison holds.
        EXPECT_EQ(Num(Call(d, "QDoubleSpinBox_value")), 1.23);
        EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_setValue", {R8(99)})));
        EXPECT_EQ(Num(Call(d, "QDoubleSpinBox_value")), 2.5);
        EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_setDecimals", {Int(INT_MAX)})));  // Qt bounds the decimals
    });
    EXPECT_EQ(Num(Call(d, "QDoubleSpinBox_decimals")), dbl.decimals());
    QString* shown = Out<QString>(Call(d, "QDoubleSpinBox_textFromValue", {R8(0.5)}));
    ASSERT_NE(shown, nullptr);
    // Compared with Qt's own text, not a literal: the decimals were just raised to Qt's upper
    // bound, so 0.5 is written with a long run of digits.
    EXPECT_EQ(*shown, dbl.textFromValue(0.5));
    QString edited("1,234.5");
    // Qt strips the group separator of the box's locale, so the expected result supposes one that
    // groups with a comma. The argument is changed in place, which is why the test inspects its
    // own string.
    EXPECT_TRUE(Ok(Call(d, "QDoubleSpinBox_fixup", {Obj(Make(u"QString", &edited))})));
    EXPECT_EQ(edited, "1234.5");  // Qt wrote into the script's string
}

TEST(ControlMembers, ProgressAndNumberDisplays)
{
    QProgressBar progress;
    CComPtr<IDispatch> p = Make(u"QProgressBar", &progress);
    QString format("%v of %m");
    FromHost([&] {
        EXPECT_TRUE(Ok(Call(p, "QProgressBar_setRange", {Int(0), Int(200)})));
        EXPECT_TRUE(Ok(Call(p, "QProgressBar_setValue", {Int(50)})));
        EXPECT_TRUE(Ok(Call(p, "QProgressBar_setFormat", {Obj(Make(u"QString", &format))})));
        EXPECT_TRUE(Ok(Call(p, "QProgressBar_setValue", {Int(500)})));  // outside: Qt keeps the value
    });
    EXPECT_EQ(Num(Call(p, "QProgressBar_value")), 50);
    QString* text = Out<QString>(Call(p, "QProgressBar_text"));
    ASSERT_NE(text, nullptr);
    // In the format, %v is the current value and %m the number of steps, here 200 - 0.
    EXPECT_EQ(*text, "50 of 200");
    EXPECT_TRUE(Ok(Call(p, "QProgressBar_reset")));
    // A reset bar stands one below its minimum, so -1 here, which Qt uses to mean that no progress
    // has been made.
    EXPECT_EQ(progress.value(), progress.minimum() - 1);

    QLCDNumber lcd(5);
    CComPtr<IDispatch> l = Make(u"QLCDNumber", &lcd);
    struct Row {
        const char* what;
        const char* member;
        VARIANT arg;
        double value;
        int intValue;
    };
    QString digits("12.5");
    CComPtr<IDispatch> text12 = Make(u"QString", &digits);
    // One row for each display overload: the bare name takes a double, _2 an int and _3 a string
    // that Qt parses as a number. The integer value is rounded, so 3.75 reads 4 and 12.5 reads 13.
    const Row rows[] = {
        {"an int", "QLCDNumber_display_2", Int(42), 42, 42},
        {"a double", "QLCDNumber_display", R8(3.75), 3.75, 4},
        {"text", "QLCDNumber_display_3", Obj(text12), 12.5, 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FromHost([&] { EXPECT_TRUE(Ok(Call(l, row.member, {row.arg}))); });
        EXPECT_EQ(Num(Call(l, "QLCDNumber_value")), row.value);
        EXPECT_EQ(Num(Call(l, "QLCDNumber_intValue")), row.intValue);
    }
    // The display was built with 5 digits, so the six of 123456 overflow, while 1.5 fits.
    EXPECT_EQ(Num(Call(l, "QLCDNumber_checkOverflow", {Int(123456)})), 1);
    EXPECT_EQ(Num(Call(l, "QLCDNumber_checkOverflow_2", {R8(1.5)})), 0);
    EXPECT_TRUE(Ok(Call(l, "QLCDNumber_setHexMode")));
    EXPECT_EQ(Num(Call(l, "QLCDNumber_mode")), QLCDNumber::Hex);
    EXPECT_TRUE(Ok(Call(l, "QLCDNumber_setMode", {I4(QLCDNumber::Bin)})));
    EXPECT_EQ(lcd.mode(), QLCDNumber::Bin);
}

}  // namespace
