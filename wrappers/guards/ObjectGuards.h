// Guards, objects: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>
#include <QtWidgets/QDialog>

#include "Refusal.h"

class QPainter;
class QWidget;
class QLayout;
class QStatusBar;
class QLayoutItem;
class QAction;
class QWidgetAction;
class QMenu;
class QMenuBar;
class QToolBox;
class QAbstractScrollArea;
class QAbstractSlider;
class QScrollBar;
class QAbstractButton;
class QEvent;
class QPaintEngine;

class QCompleter;
namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

//:   NotNull(p)                 an object Qt dereferences: not null (else E_POINTER)
// An object argument that Qt dereferences without a check.
template <class T>
T* NotNull(T* p) { Require(p != nullptr, E_POINTER, "the object argument is null"); return p; }
//:   ActivePainter(p)           a painter Qt draws through: not null (E_POINTER) and active
// A painter Qt draws through: Qt's drawing reads the painter's state, which
// only a painter that is painting has.
QPainter* ActivePainter(QPainter* p);
//:   ActiveEngine(e)            a paint engine drawn through: active, its painter active on it
// A paint engine drawn through directly: Qt's engines draw with the state of
// the painter that began them, which only an active engine of an active
// painter has (setActive alone gives it none).
QPaintEngine& ActiveEngine(QPaintEngine& e);
//:   AncestorOf(w, s)           a widget Qt maps s's points to: s or one of its ancestors
// A widget Qt maps s's points to or from, walking up from s until it meets
// it: s itself or one of its ancestors.
const QWidget* AncestorOf(const QWidget* w, const QWidget& s);
// A widget moved under widget parent takes the parent's font in each
// attribute it did not set itself (or that of a part of the parent's own Qt
// named qt_..., where a container may put it), and hands it down as a font
// set on it does: DefaultFont for each text edit it reaches. An object that
// is no widget, or a widget holding no text edit, passes at once.
void MovedFonts(const QObject& parent, const QObject* child);
//:   OwnsOrIs(o, parent)        whether o is parent or one of its owners (for Adopted)
// Whether o is parent or one of its owners: its ancestors, and past a widget a
// widget action keeps as its own, that action and its ancestors (the action
// deletes the widget with itself).
bool OwnsOrIs(const QObject* o, const QObject& parent);
//:   Untangled(parent, w)       a widget placed under widget parent: no platform window at or inside it that
//:                              the platform windows at and above parent reach through their parents and
//:                              transient parents; parent's window not painted straight on the screen
// A widget moved under widget parent: Qt links its platform window (or one
// inside it, made a child or a window there later) to those at and above the
// parent, whose own links stay as Qt made them when a widget above them moved
// (a window's transient parent is its window's of then). Reached from there,
// the window would be its own ancestor, and Qt's check of what a modal window
// blocks walks that loop for ever: none at or inside w may be. Nor may the
// parent's window be one Qt paints straight on the screen (a desktop
// screen's), which paints its children through a paint engine none of Qt 5's
// widgets has. Null and objects that are no widgets pass.
void Untangled(const QObject& parent, const QObject* w);
//:   Adopted(parent, child)     an object placed under parent: neither parent nor an ancestor, nor above a
//:                              widget action whose own widget holds parent (OwnsOrIs); a widget's
//:                              inherited font within DefaultFont for each text edit in it (MovedFonts);
//:                              Untangled
// An object to be placed under parent: never parent itself or one of its
// ancestors (the cycle would make every walk up the tree endless), nor an owner
// of a widget action whose own widget holds parent (deleting either deletes the
// other again); a widget with the fonts it then inherits (MovedFonts), and
// Untangled.
template <class T>
T* Adopted(const QObject& parent, T* child)
{
    Require(!OwnsOrIs(child, parent), "the object is the new parent or owns it (a cycle of owners)");
    Untangled(parent, child);
    MovedFonts(parent, child);
    return child;
}
//:   PaintedWindow(w)           widget w shown: its window, where Qt paints it straight on the screen, holds no widget
// Widget w shown: where its window is one Qt paints straight on the screen (a
// desktop screen's), nothing inside it paints there (none of Qt 5's widgets
// has the paint engine of its own it would paint through; a line edit
// painted with an inactive painter and crashed). Gives w back.
const QWidget& PaintedWindow(const QWidget& w);
//:   Unheld(w)                  a widget taken over: no scroll area's part or widget, no view's header or editor, no
//:                              focus frame's, splitter's, dialog's, combo box's or completer's part (its line edit,
//:                              its view, its popup), no tab widget's corner widget, no tab bar's scroll or tab
//:                              button, no button box's button, no progress
//:                              dialog's label, bar or cancel button, no widget action's own widget, no layout's
//:                              menu bar, none whose deletion was asked, no part Qt made for a widget (nothing inside
//:                              a file, font, colour or input dialog or an error message), none a layout holds that
//:                              is not its parent's own layout turned on, not the desktop; made a child, Unstranded
// A widget a container takes over: none that a scroll area keeps as its
// viewport, corner widget, scroll bar or widget, or an item view as its header
// or as an editor or index widget in its viewport (it holds them without
// watching them, and would use one its new owner deleted), no focus frame and
// none a focus frame follows, itself or inside
// (it maps the widget's place into its own parent), no splitter's handle and
// no dialog's extension, no combo box's line edit or popup (nor the popup's
// scroll arrows), no completer's popup and
// no tab widget's corner widget, no tab bar's scroll button (a tool button
// of it) or tab's button and no layout's menu bar (kept by plain pointers as
// well), no button a button box lists, no progress dialog's
// label, bar or cancel button, no widget action's own
// widget and none whose deletion its owner asked for (the box, the action, a
// main window or the owner deletes it wherever it went), no part Qt made for
// a widget of its own
// (named qt_..., or inside a file, font, colour or input dialog or an error
// message), none a layout holds but its parent's own, turned on (another
// does not see it leave), not the desktop, and, made a child, Unstranded; null
// passes. A member of the holder itself that takes its own widget again passes
// it without this word. child: whether w becomes a child (setParent without a
// parent leaves it a window).
QWidget* Unheld(QWidget* w, bool child = true);
//:   Unstranded(w)              a window made a child: no platform window inside its own that another widget keeps
//:                              (Qt deletes them with it); UnkeptWindow
// A window made a child: Qt deletes the platform window it made for it on
// screen, with every platform window inside that one, forgetting only its own
// and its native children's. A widget made a window, taken in again before it
// was shown anew, keeps its old one there (under its native parent's) and
// reads it later (a dialog placed over it): none such inside. Null, a window
// never made on screen, a native one or a child pass. And UnkeptWindow.
QWidget* Unstranded(QWidget* w);
//:   UnkeptWindow(w, unparented) a window made a child (unparented: through a window of no parent first, as a
//:                              widget action takes its widget): no platform window Qt no longer counts as made
// A window made a child: Qt deletes the platform window it made for it, but
// keeps one it no longer counts as made on screen (the window was taken from
// its parent since it was made, which a widget action does first to the
// widget it is given, or made on screen under a parent) and hangs it under
// the new parent's platform window. That one deletes it with itself (a main
// window made a central widget deletes its own), and the widget reads it
// after (taken out of a tool bar again, moved, resized). Null, a child, a
// native window and one without a platform window pass. Gives w back.
QWidget* UnkeptWindow(QWidget* w, bool unparented);
//:   TabOrder(first, second)    second set after first in their window's tab chain: neither, nor its focus proxy,
//:                              is the other's, the other or inside it
// Qt moves second's part of the tab chain (it and the focus children after
// it) to after first's (first or its focus proxy, and the focus children
// after them). Parts that meet (a widget inside the other, or its focus
// proxy: a scroll area's viewport) link a widget to itself, and the window's
// chain keeps a tail that a widget reparented later walks for ever. Where Qt
// does nothing (either null or taking no focus, two windows) it passes.
void TabOrder(const QWidget* first, const QWidget* second);
//:   Unfollowed(w)              a widget a member makes a window: no focus frame follows it or a widget inside it
// A widget a member gives up and makes a window (a scroll area's widget
// taken, a tool box's page removed, an action's widget released): a focus
// frame following it or a widget inside it maps that widget's place into its
// own parent, walking up past the new top. Null passes.
QWidget* Unfollowed(QWidget* w);
//:   GivenUp(item), GivenUp(l, i) an item a layout gives up: no layout holding a widget
// An item a layout gives up (takeAt, removeItem): a layout taken out no
// longer sees the widgets it holds leave or go (only their widget's own
// layout does) and would read them after they are deleted: none holding a
// widget. Gives the item (the index) back.
QLayoutItem* GivenUp(QLayoutItem* item);
int GivenUp(const QLayout& l, int index);
//:   BoxButton(held, b)         a button a button box takes or gives up: one of its own (in held) Unfollowed, else Unheld
// A button a button box (a message box's too) takes or gives up, making it a
// window for a moment: one of its own buttons (held) it takes again or gives
// up as Qt does, no focus frame following it (Unfollowed); any other Unheld
// (as a window of no parent first, so not Unstranded).
QWidget* BoxButton(const QList<QAbstractButton*>& held, QAbstractButton* b);
//:   OwnWidget(a)               a widget action's widget it deletes when given another: of no parent still
// A widget action given another widget deletes the one it has, unless a
// widget shows that one (Qt then keeps it): that one still its own, of no
// parent (taken elsewhere since, its new holder would use it freed).
const QWidgetAction& OwnWidget(const QWidgetAction& a);
//:   Inside(o, held)            whether o is held or inside it (for Spared)
// A widget a member takes in place of the one it holds, which Qt deletes
// before it takes the new one, with every object inside it (windows too): none
// inside that one (null, or held itself, passes).
bool Inside(const QObject* o, const QObject* held);
//:   Spared(w, held)            a widget taken in place of `held`, which Qt deletes first: not inside held
template <class T>
T* Spared(T* w, const QObject* held)
{
    Require(!Inside(w, held), "the widget lies inside the one Qt deletes first");
    return w;
}
//:   ReleasedPage(box, i)       a tool box's page i given up: out of the scroll area Qt showed it in (Qt deletes
//:                              that area later, and until then the area sizes the page wherever it goes)
// A tool box's page given up (removeItem): Qt moves it out of the scroll area
// that showed it and deletes that area only later, which meanwhile keeps
// sizing the page as its widget wherever it goes: taken with another area,
// each resize calls the other's again. The page leaves the area first; an
// index of no page does nothing. Gives the index back.
int ReleasedPage(QToolBox& box, int index);
//:   Unlooped(w, a)             an action (or list) put into widget w: no menu's own action that w shows in
// An action put into widget w: when w is a menu, neither w's own action nor
// that of a menu w shows in, at any depth, nor one whose menu that is (Qt
// walks from an action up through the menus showing it and their own actions,
// matching shortcuts: round a loop it never ends); null passes.
QAction* Unlooped(const QWidget& w, QAction* a);
const QList<QAction*>& Unlooped(const QWidget& w, const QList<QAction*>& actions);
//:   UnloopedWidget(a, w)       widget w given to widget action a as its own: no widget showing a is w or lies in w
// The same walk from the other side: a widget given to a widget action that
// a menu, menu bar or tool bar shows already goes into that widget (or into
// the menu a menu bar shows its overflow in), as its child: w itself, or a
// widget holding the one that shows the action, would become its own
// ancestor. Gives w back.
QWidget* UnloopedWidget(const QWidgetAction& a, QWidget* w);
//:   ShownAction(w, a)          an action (or list) a widget that shows actions takes: its texts' growth (TextGrowth)
// An action taken by widget w: where w shows its actions (a tool button, tool
// bar, menu or menu bar) it sizes itself to the action's text and icon text
// as it takes it, growing its window (TextGrowth); null passes.
QAction* ShownAction(const QWidget& w, QAction* a);
const QList<QAction*>& ShownAction(const QWidget& w, const QList<QAction*>& actions);
//:   MenuFor(a, m)              a menu given to action a: none a's menus show in
// A menu given to action a (the menu's own action from then on): none that a
// menu showing a is, or shows in (the same walk); null passes.
QMenu* MenuFor(const QAction& a, QMenu* m);
//:   LayoutGrowth(l, n)         a layout growing its window by n pixels each way: within kWindowSide
// A layout's spacing, margin or minimum size that grows its window by n
// pixels each way: the grown window within kWindowSide (the window's backing
// store holds its pixels). n is the added length times the times it adds up.
int LayoutGrowth(const QLayout& l, qint64 n);
//:   SpacerLength(l, n)         a spacer of n pixels put into layout l: LayoutGrowth by it, or (below 0) by what
//:                              l's spacers below 0 give its other items beyond its room
// A spacer of n pixels along layout l (a box layout's spacing): its window
// grows by n (LayoutGrowth). Qt hands the layout's other items its room less
// its spacers, so a spacer below 0 gives them as much more than that room,
// each widget laid out (and painted) that much larger: l's spacers below 0,
// this one with them, as growth of its window (LayoutGrowth). Gives n back.
int SpacerLength(const QLayout& l, qint64 n);
//:   Placed(layout, w)          a widget a layout takes: not null, Unheld, not above its widget, Untangled
//:                              there, no bar growing its window right to left there (RightToLeftBars) (a layout
//:                              without one: a widget of no parent)
// A widget a layout puts into its parent widget: not null (E_POINTER),
// Unheld, and neither that widget nor one of its ancestors, Untangled there,
// with the fonts it inherits there (MovedFonts), its least size joining its
// window's (one a box or grid layout takes hidden: once shown, ShownGrowth),
// and none of its menu bars growing the window there (RightToLeftBars).
// A layout without a widget learns of no widget's end (a widget's parent tells its own
// layout): it takes only a widget of no parent, none another widget deletes.
QWidget* Placed(const QLayout& layout, QWidget* w);
//:   ShownGrowth(w)             a widget a layout holds shown from hidden: its least size joins its window's
// A widget shown from hidden (not a window) that a layout holds: its least
// size joins its window's within kWindowSide, as the layout lays it out then
// (a box or grid layout leaves out a widget it took hidden, see Placed).
void ShownGrowth(const QWidget& w);
//:   FittedWindow(w[, always])  a window Qt fits to its contents (shown never sized, or adjustSize): that size within
//:                              the budget, its sides within kWindowSide
// A window shown while it was never sized (nor shown already), or asked to
// adjust its size (always), takes the size Qt fits it to: its size hint
// (within two thirds of the screen), or with none its children's rectangle
// plus twice its offset, however far a child was moved. The window's backing
// store holds every pixel of it: within the budget, and each side within
// kWindowSide, as its layouts grow it (TakenSize).
void FittedWindow(const QWidget& w, bool always = false);
//:   RightToLeftBars(w, dir)    widget w laid out in direction dir: no menu bar it hands the direction to (or w) with
//:                              a corner widget that a plain layout holds, right to left
//:   RightToLeftBars(w)         widget w's direction unset: the same in the direction it takes (its parent's)
// Widget w given layout direction dir: right to left, Qt places a menu bar's
// actions from its parent's right end and its size hint then follows the
// parent's width; where the bar has a corner widget and a plain layout holds
// it (not as a layout's or main window's own menu bar), each layout pass
// grows the window by the hint, without end. None such among the bars the
// direction reaches (those inside w that were given no direction of their own).
void RightToLeftBars(const QWidget& w, qint64 dir);
void RightToLeftBars(const QWidget& w);
//:   CornerBar(bar, w)          corner widget w given to menu bar bar: not where the bar is laid out right to left
//:                              and a plain layout holds it (RightToLeftBars); null passes
// The same growth from the other side: a corner widget given to a bar that is
// right to left already and held by a plain layout.
QWidget* CornerBar(const QMenuBar& bar, QWidget* w);
//:   Unlisted(bar, w)           a widget a status bar takes: none it lists already
// A widget a status bar takes: none it lists already. Qt makes a second
// entry of it, and a status bar the widget leaves drops one entry only: the
// other, left over, takes the widget back (or uses it freed) at its next
// layout. Null passes (NotNull).
QWidget* Unlisted(const QStatusBar& bar, QWidget* w);
//:   FreeItem(layout, item)     a layout item taken over: held by no layout, no cycle; then the layout's
// A layout item that `layout` takes over and will delete (E_POINTER for
// null): held by no layout of the application (two would delete it), a
// layout among them with no parent yet and not `layout` or one holding it,
// no widget in it that is the layout's widget or one of its ancestors, and a
// widget item's widget a child of the layout's widget, if it has one, else a
// widget of no parent (the layout learns of no other widget's end). A layout
// taken into a widget's moves its widgets there (MovedFonts).
// From then on it counts as the layout's (HandOver in Items.h): run it last,
// just before Qt's call.
QLayoutItem* FreeItem(const QLayout& layout, QLayoutItem* item);
//:   FreeLayout(w, l)           a layout set on widget w: no other owner, w and above not in it
// A layout set on widget w (E_POINTER for null): one with no owner but w
// (Qt would take it from another widget), none of whose widgets is w or one
// of w's ancestors (Qt makes each one a child of w, with the fonts it
// inherits there: MovedFonts).
QLayout* FreeLayout(const QWidget& w, QLayout* l);
// A slider's range (Qt takes the larger end for both when max < min) and its
// steps (Qt takes their size): Qt subtracts the ends and adds a step to each
// in int, a wrapping dial takes values modulo the range, and a slider with
// ticks draws one per tick interval (or step) over the range, up to one past
// its end: sums within int, a wrapping dial's range not empty, at most
// kMaxTicks ticks.
inline constexpr qint64 kMaxTicks = qint64(1) << 16;
//:   SliderSteps(s, min, max, single, page) a slider's range and steps: Qt's sums in int, ticks bounded
void SliderSteps(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page);
//:   SliderTicks(s, position, interval)     a slider's ticks: one drawn per interval over the range, bounded
void SliderTicks(const QAbstractSlider& s, qint64 position, qint64 interval);
//:   TakenBar(area, bar, o)     a scroll bar an area takes for orientation o: an item view's at a value within its own
//:                              bar's range
// A scroll bar an area takes in place of its own of orientation o: Qt gives
// it the old bar's range only after making it a child of the area, which
// may paint the area first (a bar with a window of its own makes Qt make
// windows above it, which paint at once); an item view then reads its rows
// at the bar's value (a list view scrolling by items, unchecked): an item
// view's bar comes at a value within the range of the one it replaces.
QScrollBar* TakenBar(const QAbstractScrollArea& area, QScrollBar* bar, Qt::Orientation o);
//:   TypedEvent(e)              an event Qt reads as the class its type names: of that class
// An event given to an object (E_POINTER for null): Qt reads it as the class
// its type names (a mouse event for a mouse press, ...), so it must be of that
// class; an event of another (a copy of its QEvent part, or one whose type was
// assigned from an event of another class) is refused, as are Qt's private
// kinds (a queued call, a deferred deletion, a thread change).
const QEvent* TypedEvent(const QEvent* e);
//:   Windowed(w)                a widget Qt waits to see shown: a window or one with its own
// A widget Qt waits to see shown on screen through its platform window: a
// window (Qt makes its platform window), or one that has its own; null passes.
QWidget* Windowed(QWidget* w);
//:   Signature(p)               a method signature Qt scans to its '(': a text holding one
// A method signature Qt scans up to its '(' without looking for the end:
// a readable text that holds one.
const char* Signature(const unsigned char* p);
//:   MainLoop()                 the application's main loop: never run inside a call (E_ACCESSDENIED)
// The application's main loop runs in the application's own code, never
// inside a script's call (it would not return while the application lives).
[[noreturn]] void MainLoop();
//:   MainLoopRuns()             the application's main loop asked to end (exit, quit): only while it runs (E_UNEXPECTED)
// The application's main loop asked to end (exit, quit): only while it runs.
// Qt documents the call as doing nothing otherwise, yet Qt 5 marks the thread
// as quitting for good: every event loop started later returns at once, and a
// dialog's exec then leaves its dialog shown, made non-modal again while Qt
// still lists it among the modal windows.
void MainLoopRuns();
//:   Modal(w)                   a dialog or menu a modal loop runs for: one its closing ends, with a size to be shown
//:                              at (null passes)
// A dialog or menu whose modal loop (exec) runs until it closes: a window,
// hidden or already the active modal (popup) one, and a menu a popup. Qt's
// exec shows it: a visible one stays as it was, not modal, one that is no
// window (taken into another widget) shows as a plain child, and a menu whose
// popup type was taken away (a new parent, new window flags) as a plain
// window; none is the application's modal window or popup, which is what is
// closed to end such a loop. Nor is a window of no width or height, as it is
// or as Qt fits it when it shows (one never sized whose children lie above or
// left of it): Qt never puts it on the screen.
const QWidget& Modal(const QWidget& w);
inline const QWidget* Modal(const QWidget* w) { return w ? &Modal(*w) : w; }
//:   ButtonMenu(b)              the menu a button's press or showMenu runs a modal loop for (null: none); a tool
//:                              button's menu action still with a menu, a push button's with no repeated clicks,
//:                              no widget action of a tool button keeping the button or one above it
// The menu whose modal loop a button runs when pressed or asked to show it:
// a push button's, a tool button's own or its default action's (one Qt makes
// for a tool button's actions is a popup of its own); null: none. A tool
// button still keeping the action of a menu it was given opens that action's
// menu, which must still be there. A push button that repeats its clicks
// presses itself again at each repeat while its menu's loop runs, and runs
// that loop again inside: refused. A tool button with no menu opens a popup
// Qt makes under it of its actions: no widget action among them whose own
// widget is the button or lies above it.
const QWidget* ButtonMenu(const QAbstractButton& b);
//:   Lasting(w)                 a parent a modal loop keeps its dialog under: no deletion of it or above asked
// The parent of a dialog a static member makes on its own stack and runs a
// modal loop for (null passes): the loop runs the deletions asked before
// (deleteLater, a close that deletes), and deleting the parent or one of its
// ancestors would delete that dialog from the stack.
QWidget* Lasting(QWidget* w);
//:   ModalKept(w, m)            a widget's new modality m: a shown window Qt counts modal stays modal
// A widget's new modality: a window shown modal stays modal until hidden. Qt
// keeps a shown modal window in its list of modal windows until it hides as
// a modal one: made non-modal first, it stays listed hidden (blocking every
// other window), and shown modal again it is listed twice, once more than its
// deletion takes out (the list then names a deleted window).
// The modality is reckoned as the integer the script gave (Qt takes any).
Qt::WindowModality ModalKept(const QWidget& w, qint64 m);
//:   LoopEnding(w, visible)     a widget hidden by its member's class's setVisible: below QDialog's, no dialog whose
//:                              modal loop runs
// A widget shown or hidden by the setVisible of its member's class (w's
// static type): below QDialog's, a dialog's modal loop (exec) is not ended,
// as QDialog's own setVisible ends it; the loop runs on with nothing shown,
// and Qt's done then returns early from the hidden dialog. Refused while
// that loop runs, naming the members that hide it as its class does
// (QDialog_setVisible, QWidget_hide). At a dialog's level it passes.
void LoopEnding(const QWidget& w, bool visible);
inline void LoopEnding(const QDialog&, bool) {}
//:   RequireMethodWithoutArguments(meta, call, id) MetaCall's check of the method it invokes
// qt_metacall of Q's own: Qt hands the argument array to the method it runs,
// and a script's array is nothing Qt may read or write. Only the invocation of
// a public method without parameters or result that is no signal (a faked one
// misleads the application's listeners) and not deleteLater (the application
// deletes its objects itself).
void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id);
//:   MetaCall(s, call, id, a)   qt_metacall only for a public method without arguments
template <class Q>
int MetaCall(Q& s, LONG call, int id, void** args)
{
    RequireMethodWithoutArguments(Q::staticMetaObject, call, id);
    return s.Q::qt_metacall(QMetaObject::Call(call), id, args);
}

//:   NewViewport(s, w)          widget w a scroll area s takes as its viewport: Adopted, Unheld; an item view's
//:                              old one holding no widget; documents laid out on the old one released (ReleaseDevice)
void NewViewport(const QAbstractScrollArea& s, QWidget* w);
//:   CompleterWidget(s, w)      completer s's new widget w: its own, or s serves no line edit or combo box now
void CompleterWidget(const QCompleter& s, const QWidget* w);
// clang-format on

}  // namespace kvqt::members
