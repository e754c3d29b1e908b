// Input, window, drag-and-drop and notification events made as Qt makes
// them, read back through their members; and the drag object.
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QDrag>
#include <QtGui/QtEvents>
#include <QtGui/QKeySequence>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

#include "widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Events as an application receives them.
struct Events {
    // Local and global positions differ in both coordinates, so a member that returned the wrong
    // pair or the wrong axis would not give the expected 3 or 40.
    QMouseEvent mouse{QEvent::MouseButtonPress, QPointF(3, 4), QPointF(30, 40), Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier};
    QKeyEvent key{QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a", true, 2};
    // Only the vertical angle is set, so the older delta and orientation members give -120 and
    // Qt::Vertical; the event after it sets only the horizontal angle and gives 240 and
    // Qt::Horizontal.
    QWheelEvent wheel{QPointF(5, 6), QPointF(50, 60), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false};
    QWheelEvent sideways{QPointF(1, 1), QPointF(2, 2), QPoint(), QPoint(240, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false};
    // The unique id is 2^40 + 5, which does not fit 32 bits: a result cut to a LONG would read 5.
    // Tilts of 10 and -10 tell the two axes apart.
    QTabletEvent tablet{QEvent::TabletPress, QPointF(7, 8), QPointF(70, 80), QTabletEvent::Stylus, QTabletEvent::Eraser,
                        0.5, 10, -10, 0.25, 45.0, 3, Qt::NoModifier, (qint64(1) << 40) + 5, Qt::LeftButton, Qt::LeftButton};
    QFocusEvent focusIn{QEvent::FocusIn, Qt::TabFocusReason};
    QFocusEvent focusOut{QEvent::FocusOut, Qt::PopupFocusReason};
    QContextMenuEvent menu{QContextMenuEvent::Keyboard, QPoint(9, 10), QPoint(90, 100)};
    QHoverEvent hover{QEvent::HoverMove, QPointF(11, 12), QPointF(1, 2)};
    QShortcutEvent shortcut{QKeySequence(Qt::CTRL + Qt::Key_Q), 17, true};
    QHelpEvent help{QEvent::ToolTip, QPoint(13, 14), QPoint(130, 140)};
    // The new size comes first and the old one second, as with the positions of the move event
    // below; the copies test reads the old values.
    QResizeEvent resize{QSize(15, 16), QSize(1, 2)};
    QMoveEvent move{QPoint(17, 18), QPoint(3, 4)};
    QPaintEvent paint{QRect(1, 2, 3, 4)};
    QWindowStateChangeEvent state{Qt::WindowMaximized, true};
    QStatusTipEvent tip{"a tip"};
    QFileOpenEvent file{"/tmp/file.txt"};
    QInputMethodEvent input{"pre", QList<QInputMethodEvent::Attribute>()};
};

// One row of the read-back table: which exposer to make, over which event, which member to call
// and the number it must return.
struct ReadCase {
    const char* type;
    // A plain function pointer, since the table is static while each test builds its own Events:
    // the row can only say how to find the event once one exists.
    void* (*instance)(Events&);
    const char* member;
    // A double holds every kind of expected value exactly: flags of 0 or 1, enum values, the
    // pressure of 0.5 and the 41-bit tablet id.
    double expected;
};

// Makes a lambda without captures, which converts to the function pointer in ReadCase. The address
// loses its type on the way to void*, so the compiler cannot check it against the row's type name;
// the two must be kept in step by hand.
#define EV(field) [](Events& e) -> void* { return &e.field; }

// Members with a numbered twin, such as QShortcutEvent_shortcutId and QShortcutEvent_shortcutId_2,
// are read over the same event and must agree. Two focus events are used so that gotFocus and
// lostFocus are each seen as 1 and as 0.
const ReadCase kReads[] = {
    {"QMouseEvent", EV(mouse), "QMouseEvent_x", 3},
    {"QMouseEvent", EV(mouse), "QMouseEvent_globalY", 40},
    {"QMouseEvent", EV(mouse), "QMouseEvent_button", Qt::RightButton},
    {"QKeyEvent", EV(key), "QKeyEvent_key", Qt::Key_A},
    {"QKeyEvent", EV(key), "QKeyEvent_count", 2},
    {"QKeyEvent", EV(key), "QKeyEvent_isAutoRepeat", 1},
    {"QWheelEvent", EV(wheel), "QWheelEvent_delta", -120},
    {"QWheelEvent", EV(wheel), "QWheelEvent_orientation", Qt::Vertical},
    {"QWheelEvent", EV(wheel), "QWheelEvent_globalX", 50},
    {"QWheelEvent", EV(sideways), "QWheelEvent_delta", 240},
    {"QWheelEvent", EV(sideways), "QWheelEvent_orientation", Qt::Horizontal},
    {"QTabletEvent", EV(tablet), "QTabletEvent_uniqueId", double((qint64(1) << 40) + 5)},
    {"QTabletEvent", EV(tablet), "QTabletEvent_pressure", 0.5},
    {"QTabletEvent", EV(tablet), "QTabletEvent_yTilt", -10},
    {"QTabletEvent", EV(tablet), "QTabletEvent_z", 3},
    {"QTabletEvent", EV(tablet), "QTabletEvent_pointerType", QTabletEvent::Eraser},
    {"QTabletEvent", EV(tablet), "QTabletEvent_hiResGlobalX", 70},
    {"QFocusEvent", EV(focusIn), "QFocusEvent_gotFocus", 1},
    {"QFocusEvent", EV(focusIn), "QFocusEvent_lostFocus", 0},
    {"QFocusEvent", EV(focusIn), "QFocusEvent_reason", Qt::TabFocusReason},
    {"QFocusEvent", EV(focusOut), "QFocusEvent_gotFocus", 0},
    {"QFocusEvent", EV(focusOut), "QFocusEvent_lostFocus", 1},
    {"QFocusEvent", EV(focusOut), "QFocusEvent_reason_2", Qt::PopupFocusReason},
    {"QContextMenuEvent", EV(menu), "QContextMenuEvent_reason", QContextMenuEvent::Keyboard},
    {"QContextMenuEvent", EV(menu), "QContextMenuEvent_globalX", 90},
    {"QShortcutEvent", EV(shortcut), "QShortcutEvent_shortcutId", 17},
    {"QShortcutEvent", EV(shortcut), "QShortcutEvent_shortcutId_2", 17},
    {"QShortcutEvent", EV(shortcut), "QShortcutEvent_isAmbiguous", 1},
    {"QHelpEvent", EV(help), "QHelpEvent_globalY", 140},
    {"QHelpEvent", EV(help), "QHelpEvent_x", 13},
    {"QWindowStateChangeEvent", EV(state), "QWindowStateChangeEvent_isOverride", 1},
    {"QInputMethodEvent", EV(input), "QInputMethodEvent_replacementStart", 0},
};

// The rows only read, so one set of events serves them all and their order does not matter.
TEST(EventMembers, SynthesizedEventsReadBack)
{
    Events e;
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.member);
        // The type name is widened character by character, which is right for its plain ASCII
        // text. The temporary string lives until the whole statement ends, so the pointer from
        // c_str is valid during Make.
        CComPtr<IDispatch> d = Make(std::u16string(c.type, c.type + strlen(c.type)).c_str(), c.instance(e));
        ASSERT_TRUE(d);
        Result r = Call(d, c.member);
        EXPECT_EQ(r.hr, S_OK);
        // Exact comparison of doubles is sound here: the integers are well below 2^53 and 0.5 has
        // an exact binary form.
        EXPECT_EQ(Num(r), c.expected);
    }
}

// Matching depends on key and modifier together: the event holds Key_A with the control modifier,
// so it is SelectAll and not Copy.
TEST(EventMembers, KeyMatchesAStandardKey)
{
    Events e;
    CComPtr<IDispatch> key = Make(u"QKeyEvent", &e.key);  // Ctrl+A
    EXPECT_EQ(Num(Call(key, "QKeyEvent_matches", {I4(QKeySequence::SelectAll)})), 1);
    EXPECT_EQ(Num(Call(key, "QKeyEvent_matches", {I4(QKeySequence::Copy)})), 0);
}

// Objects read from an event are the caller's to change: writing to a returned point leaves the
// event as it was, and asking again gives another object.
TEST(EventMembers, CopiedValuesAreCopies)
{
    Events e;
    CComPtr<IDispatch> mouse = Make(u"QMouseEvent", &e.mouse);
    // The Result is a temporary that ends with this statement, yet the point is written and
    // compared further down, so the test needs the object behind it to stay alive.
    QPoint* pos = Out<QPoint>(Call(mouse, "QMouseEvent_pos"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(*pos, QPoint(3, 4));
    *pos = QPoint(99, 99);
    EXPECT_EQ(e.mouse.pos(), QPoint(3, 4));
    // The first point is still held at this moment, so a different address shows that a new object
    // was made, not the earlier one handed out again.
    EXPECT_NE(Out<QPoint>(Call(mouse, "QMouseEvent_pos")), pos);

    QString* text = Out<QString>(Call(Make(u"QKeyEvent", &e.key), "QKeyEvent_text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "a");
    QKeySequence* keys = Out<QKeySequence>(Call(Make(u"QShortcutEvent", &e.shortcut), "QShortcutEvent_key_2"));
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, QKeySequence(Qt::CTRL + Qt::Key_Q));
    // The old size (1, 2) is checked because it differs from the new one (15, 16); reading the
    // wrong field would show.
    QSize* size = Out<QSize>(Call(Make(u"QResizeEvent", &e.resize), "QResizeEvent_oldSize"));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, QSize(1, 2));
    QPoint* old = Out<QPoint>(Call(Make(u"QMoveEvent", &e.move), "QMoveEvent_oldPos"));
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, QPoint(3, 4));
    QRect* rect = Out<QRect>(Call(Make(u"QPaintEvent", &e.paint), "QPaintEvent_rect"));
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, QRect(1, 2, 3, 4));
    QPoint* hoverOld = Out<QPoint>(Call(Make(u"QHoverEvent", &e.hover), "QHoverEvent_oldPos"));
    ASSERT_TRUE(hoverOld);
    EXPECT_EQ(*hoverOld, QPoint(1, 2));
    QString* tip = Out<QString>(Call(Make(u"QStatusTipEvent", &e.tip), "QStatusTipEvent_tip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(*tip, "a tip");
    QString* file = Out<QString>(Call(Make(u"QFileOpenEvent", &e.file), "QFileOpenEvent_file"));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, "/tmp/file.txt");
}

TEST(EventMembers, InputMethodCommitString)
{
    Events e;
    CComPtr<IDispatch> d = Make(u"QInputMethodEvent", &e.input);
    QString commit("done");
    // The second and third arguments are the start and length of the text to replace, the start
    // relative to the cursor side of the preedit, so it may be negative; both are read back below
    // in the same order.
    EXPECT_EQ(Call(d, "QInputMethodEvent_setCommitString", {Obj(Make(u"QString", &commit)), Int(-2), Int(3)}).hr, S_OK);
    EXPECT_EQ(e.input.commitString(), "done");
    EXPECT_EQ(Num(Call(d, "QInputMethodEvent_replacementStart")), -2);
    EXPECT_EQ(Num(Call(d, "QInputMethodEvent_replacementLength")), 3);
    QByteArray wrong("x");
    // The wrong class is refused before the event is touched, so the commit string from the
    // earlier call remains.
    EXPECT_EQ(Call(d, "QInputMethodEvent_setCommitString", {Obj(Make(u"QByteArray", &wrong)), Int(0), Int(0)}).hr, E_INVALIDARG);
    EXPECT_EQ(e.input.commitString(), "done");
}

// The host's notificator: records what it is asked to make and makes nothing.
class RecordingNotificator : public IWrapperNotificator
{
public:
    // Offers no other interface; the out pointer is cleared first, as COM asks on failure.
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed numbers and Release deletes nothing: the object lives on the test's
    // stack, and its scope alone ends it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Called with the address of a value and its type name. It notes both and fails without
    // writing the last out parameter, so the caller gets no wrapper from it.
    STDMETHOD(CreateWrapper)(void* instance, int, const WCHAR* type, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch**) override
    {
        types.emplace_back(type);
        // The value is read during the call and the address is not kept. Reading it as int fits
        // because the test only triggers flags results, and a QFlags holds a single int; -1 marks
        // a null instance.
        values.push_back(instance ? *static_cast<int*>(instance) : -1);
        return E_FAIL;
    }
    // Runs parallel to values: the same index in both belongs to one CreateWrapper call.
    std::vector<std::u16string> types;
    std::vector<int> values;
};

// Flags results come as flags exposers, or to the notificator under their type name.
TEST(EventMembers, FlagsResultsComeAsExposersOrToTheNotificator)
{
    Events e;
    CComPtr<IDispatch> key = Make(u"QKeyEvent", &e.key);
    CComPtr<IDispatch> mouse = Make(u"QMouseEvent", &e.mouse);
    CComPtr<IDispatch> state = Make(u"QWindowStateChangeEvent", &e.state);
    // With no notificator set, the result is an exposer whose bits can be read directly.
    EXPECT_EQ(FlagBits(Call(key, "QKeyEvent_modifiers")), int(Qt::ControlModifier));
    EXPECT_EQ(FlagBits(Call(mouse, "QMouseEvent_buttons")), int(Qt::LeftButton | Qt::RightButton));
    RecordingNotificator notificator;
    // From here flags results go to the notificator. Its calls end in E_FAIL, so the results of
    // the four calls below are not looked at, only what was recorded.
    SetNotificator(&notificator);
    Call(key, "QInputEvent_modifiers");  // the first level of a key event's exposer
    Call(key, "QKeyEvent_modifiers");
    Call(mouse, "QMouseEvent_buttons");
    Call(state, "QWindowStateChangeEvent_oldState");
    // Must come before the end of the test, since the notificator is a local and the plug-in would
    // otherwise keep a pointer to a dead object.
    SetNotificator(nullptr);
    const std::vector<std::u16string> types = {u"QFlags<enum Qt::KeyboardModifier>", u"QFlags<enum Qt::KeyboardModifier>",
                                               u"QFlags<enum Qt::MouseButton>", u"QFlags<enum Qt::WindowState>"};
    // Call order is part of the check: two keyboard entries, one through the base level and one
    // through the class's own member, then the buttons and the window state.
    EXPECT_EQ(notificator.types, types);
    const std::vector<int> values = {Qt::ControlModifier, Qt::ControlModifier, Qt::LeftButton | Qt::RightButton,
                                     Qt::WindowMaximized};
    EXPECT_EQ(notificator.values, values);
}

TEST(EventMembers, AssignmentChangesTheEventAndHandsOnACopy)
{
    Events e;
    CComPtr<IDispatch> wheel = Make(u"QWheelEvent", &e.wheel);
    // The wheel event takes over the content of the sideways one: delta goes from -120 to 240 and
    // x from 5 to 1. The result is a third event, neither of the two.
    Result r = Call(wheel, "QWheelEvent_operator_ASSIGMENT", {Obj(Make(u"QWheelEvent", &e.sideways))});
    QWheelEvent* copy = Out<QWheelEvent>(r);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &e.wheel);
    EXPECT_EQ(Num(Call(wheel, "QWheelEvent_delta")), 240);
    EXPECT_EQ(Num(Call(r.Dispatch(), "QWheelEvent_delta")), 240);
    EXPECT_EQ(e.sideways.angleDelta(), QPoint(240, 0));
    // An argument of another event class changes nothing.
    EXPECT_EQ(Call(wheel, "QWheelEvent_operator_ASSIGMENT", {Obj(Make(u"QMouseEvent", &e.mouse))}).hr, E_INVALIDARG);
    // Still 1, the x taken over from the sideways event, and not the mouse event's 3.
    EXPECT_EQ(Num(Call(wheel, "QWheelEvent_x")), 1);
    // Events the application made are its own: the destructors refuse.
    struct Case {
        const char16_t* type;
        void* instance;
        const char* member;
    } cases[] = {{u"QWheelEvent", &e.wheel, "QWheelEvent_DTOR_QWheelEvent"},
                 {u"QMouseEvent", &e.mouse, "QInputEvent_DTOR_QInputEvent"},
                 {u"QFocusEvent", &e.focusIn, "QFocusEvent_DTOR_QFocusEvent"}};
    // The events are members of a local struct, which destroys them itself at the end; a
    // destructor that ran here would make that a second destruction. The mouse row shows that the
    // base level's destructor refuses too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Call(Make(c.type, c.instance), c.member).hr, E_ACCESSDENIED);
    }
    // The plug-in's own copy is destroyed; its exposer then refuses.
    EXPECT_EQ(Call(r.Dispatch(), "QInputEvent_DTOR_QInputEvent").hr, E_ACCESSDENIED);
    // The base level's destructor was refused even for this copy; the one of its own class
    // succeeds, and the exposer then answers E_UNEXPECTED instead of reading the destroyed event.
    EXPECT_EQ(Call(r.Dispatch(), "QWheelEvent_DTOR_QWheelEvent").hr, S_OK);
    EXPECT_EQ(Call(r.Dispatch(), "QWheelEvent_delta").hr, E_UNEXPECTED);
}

TEST(DragEventMembers, AcceptIgnoreAndTheAnswerRectangle)
{
    QWidget source;
    // The events below keep only a pointer to this data, so it is declared before them and
    // outlives them.
    QMimeData data;
    QDragMoveEvent move(QPoint(4, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::AltModifier);
    CComPtr<IDispatch> d = Make(u"QDragMoveEvent", &move);
    QRect area(1, 2, 30, 40);
    // Ignoring with a rectangle does two things: it clears the accepted state and stores the
    // rectangle as the answer. The forms without an argument change only the state, which is why
    // area is still the answer later on.
    EXPECT_EQ(Call(d, "QDragMoveEvent_ignore", {Obj(Make(u"QRect", &area))}).hr, S_OK);
    EXPECT_FALSE(move.isAccepted());
    QRect* answer = Out<QRect>(Call(d, "QDragMoveEvent_answerRect"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, area);
    EXPECT_EQ(Call(d, "QDragMoveEvent_accept_3").hr, S_OK);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.answerRect(), area);
    EXPECT_EQ(Call(d, "QDragMoveEvent_ignore_2").hr, S_OK);
    EXPECT_FALSE(move.isAccepted());
    // The first level's accept has the same effect.
    EXPECT_EQ(Call(d, "QDropEvent_accept_2").hr, S_OK);
    EXPECT_TRUE(move.isAccepted());
    // A failed argument leaves both as they were.
    EXPECT_EQ(Call(d, "QDragMoveEvent_ignore", {Obj(nullptr)}).hr, E_POINTER);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.answerRect(), area);

    QDragEnterEvent enter(QPoint(6, 7), Qt::CopyAction | Qt::LinkAction, &data, Qt::NoButton, Qt::NoModifier);
    CComPtr<IDispatch> en = Make(u"QDragEnterEvent", &enter);
    EXPECT_EQ(Num(Call(en, "QDropEvent_proposedAction")), Qt::CopyAction);
    // Moves the drop action away from the proposed one first; otherwise acceptProposedAction could
    // do nothing to it and the comparison below would still hold.
    EXPECT_EQ(Call(en, "QDropEvent_setDropAction", {I4(Qt::LinkAction)}).hr, S_OK);
    EXPECT_EQ(Num(Call(en, "QDropEvent_dropAction")), Qt::LinkAction);
    EXPECT_EQ(Call(en, "QDropEvent_acceptProposedAction").hr, S_OK);
    EXPECT_EQ(Num(Call(en, "QDropEvent_dropAction")), Num(Call(en, "QDropEvent_proposedAction")));
    EXPECT_TRUE(enter.isAccepted());
    Qt::DropActions* possible = Out<Qt::DropActions>(Call(en, "QDropEvent_possibleActions"));
    ASSERT_TRUE(possible);
    EXPECT_EQ(*possible, Qt::CopyAction | Qt::LinkAction);
    QPoint* at = Out<QPoint>(Call(en, "QDropEvent_pos"));
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, QPoint(6, 7));
    // No drag of this application: Qt's source is null.
    Result src = Call(en, "QDropEvent_source");
    EXPECT_EQ(src.hr, S_OK);
    EXPECT_EQ(InstanceOf(src.Dispatch()), nullptr);
    EXPECT_EQ(Call(en, "QDragEnterEvent_DTOR_QDragEnterEvent").hr, E_ACCESSDENIED);
}

// An action is handed out by identity, as the very object the event points to, unlike the copied
// values. No "before" action was given, and that reads as success with a null instance, not as an
// error.
TEST(ActionEventMembers, ActionAndBefore)
{
    QAction action;
    QActionEvent added(QEvent::ActionAdded, &action);
    CComPtr<IDispatch> d = Make(u"QActionEvent", &added);
    EXPECT_EQ(InstanceOf(Call(d, "QActionEvent_action").Dispatch()), &action);
    Result before = Call(d, "QActionEvent_before");
    EXPECT_EQ(before.hr, S_OK);
    EXPECT_EQ(InstanceOf(before.Dispatch()), nullptr);
}

TEST(DragMembers, ExecFromAHostThreadReturnsQtsActionAndReleasesItsArgument)
{
    QWidget source;
    // A QPointer turns null when the object is deleted, which lets the end of the test tell
    // whether Qt has already disposed of the drag.
    QPointer<QDrag> drag = new QDrag(&source);
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(new QMimeData);
    CComPtr<IDispatch> d = Make(u"QDrag", drag.data());
    QPoint hot(2, 3);
    EXPECT_EQ(Call(d, "QDrag_setHotSpot", {Obj(Make(u"QPoint", &hot))}).hr, S_OK);
    QPoint* back = Out<QPoint>(Call(d, "QDrag_hotSpot"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, hot);
    EXPECT_EQ(InstanceOf(Call(d, "QDrag_source").Dispatch()), &source);
    Result target = Call(d, "QDrag_target");
    EXPECT_EQ(target.hr, S_OK);
    EXPECT_EQ(InstanceOf(target.Dispatch()), nullptr);
    // A drag made over an object that is no widget has no source widget.
    QObject owner;
    // Declared after its parent and so destroyed first, which removes it from the parent's
    // children; the parent would otherwise delete an object on the stack.
    QDrag overObject(&owner);
    Result none = Call(Make(u"QDrag", &overObject), "QDrag_source");
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);
    EXPECT_EQ(Call(d, "QDrag_DTOR_QDrag").hr, E_ACCESSDENIED);
    // tr needs no instance, and the null second text stands for no disambiguation. Without a
    // translation the source text comes back.
    Result tr = Call(Make(u"QDrag", nullptr), "QDrag_tr", {Text("Drag"), Text(nullptr)});
    EXPECT_EQ(TextOf(tr.Dispatch()), "Drag");

    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    CComPtr<IDispatch> flags = Make(u"QFlags<enum Qt::DropAction>", &actions);
    // The count before the call is the baseline: an equal count afterwards shows that exec kept no
    // reference to its argument.
    const ULONG refs = Refs(flags);
    // Both start at values the checks below reject, so a lambda that never ran cannot pass.
    HRESULT hr = E_FAIL;
    double action = -1;
    // The lambda writes to locals by reference, so FromHost has to finish it before returning. The
    // Result stays inside, and only a status and a number come out.
    FromHost([&] {
        Result r = Call(d, "QDrag_exec_2", {Obj(flags), I4(Qt::MoveAction)});
        hr = r.hr;
        action = Num(r);
    });
    EXPECT_EQ(hr, S_OK);
    // How the drag ends depends on the platform and on whether anything takes the drop, so each of
    // the three actions is accepted.
    EXPECT_TRUE(action == Qt::IgnoreAction || action == Qt::CopyAction || action == Qt::MoveAction) << action;
    EXPECT_EQ(Refs(flags), refs);
    EXPECT_EQ(actions, Qt::CopyAction | Qt::MoveAction);
    // Qt may delete the drag once it is done; the exposer then refuses.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const HRESULT after = Call(d, "QDrag_source").hr;
    // If Qt deleted the drag, the pointer is null and the exposer must answer E_INVALIDARG; if it
    // is still alive, the call must work as before.
    EXPECT_EQ(after, drag ? S_OK : E_INVALIDARG);
    // Does nothing when Qt has already deleted the drag, since the pointer is then null.
    delete drag.data();
}

}  // namespace
