// Guards, objects: the bodies of the words of ObjectGuards.h.
#include "ObjectGuards.h"

#include "BudgetGuards.h"
#include "GrowthParts.h"
#include "HeapCopies.h"
#include "Items.h"
#include "ObjectThreads.h"
#include "ReadableMemory.h"
#include "RichTextGuards.h"

#include <array>
#include <optional>

#include <QtWidgets/QLineEdit>
#include <QtGui/QWindow>
#include <QtCore/QMetaMethod>
#include <QtCore/QTimerEvent>
#include <QtCore/QSize>
#include <QtGui/QPaintEngine>
#include <QtGui/QtEvents>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDial>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QErrorMessage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFocusFrame>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtWidgets/private/qabstractbutton_p.h>
#include <QtWidgets/private/qdialog_p.h>
#include <QtWidgets/private/qwidgetaction_p.h>
#include <QtWidgets/private/qwidget_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include <winplat/qobject_adds.h>

namespace kvqt::members {

using namespace parts;

void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id)
{
    Require(call == QMetaObject::InvokeMetaMethod && id >= 0 && id < meta.methodCount(), "the meta call invokes no method of the class");
    const QMetaMethod m = meta.method(id);
    Require(m.access() == QMetaMethod::Public && m.parameterCount() == 0 && m.returnType() == QMetaType::Void &&
            m.methodType() != QMetaMethod::Signal && m.methodSignature() != "deleteLater()", "the method is not a public slot of no arguments returning nothing (deleteLater too)");
    if (m.enclosingMetaObject() == &QCoreApplication::staticMetaObject && m.methodSignature() == "quit()") MainLoopRuns();
}

namespace {

// The widgets of each layout item in l (those of nested layouts, its menu bar)
// not yet children of w: Qt makes them children of w as w takes the layout.
void LayoutMoved(const QWidget& w, const QLayout& l)
{
    if (QWidget* bar = l.menuBar(); bar && bar->parentWidget() != &w) MovedFonts(w, bar);
    for (int i = 0, n = l.count(); i < n; ++i) {
        QLayoutItem* item = l.itemAt(i);
        if (!item) continue;
        if (QWidget* child = item->widget(); child && child->parentWidget() != &w) MovedFonts(w, child);
        if (const QLayout* inner = item->layout()) LayoutMoved(w, *inner);
    }
}

}  // namespace

void MovedFonts(const QObject& parent, const QObject* child)
{
    const auto* p = qobject_cast<const QWidget*>(&parent);
    const auto* w = qobject_cast<const QWidget*>(child);
    if (!p || !w) return;
    if (!qobject_cast<const QTextEdit*>(w) && !w->findChild<const QTextEdit*>()) return;
    // The parent's font in every attribute w did not set itself.
    const uint set = QFont::AllPropertiesResolved & ~QWidgetPrivate::get(w)->directFontResolveMask;
    // A container puts what it takes in a part of its own at times (an
    // area's viewport, a tab widget's stack): each of those that differs.
    QList<QFont> fonts{p->font()};
    for (const QObject* o : p->children()) {
        const auto* part = qobject_cast<const QWidget*>(o);
        if (part && part != w && !part->isWindow() && part->objectName().startsWith(QLatin1String("qt_")) &&
            !fonts.contains(part->font()))
            fonts.append(part->font());
    }
    for (const QFont& font : fonts) EditFonts(*w, font, set);
}

QPainter* ActivePainter(QPainter* p)
{
    Require(p != nullptr, E_POINTER, "the painter is null");
    Require(p->isActive(), "the painter is not active");
    return p;
}

QPaintEngine& ActiveEngine(QPaintEngine& e)
{
    const QPainter* painter = e.isActive() ? e.painter() : nullptr;
    Require(painter && painter->isActive() && painter->paintEngine() == &e, "the engine has no active painter of its own");
    return e;
}

namespace {

// The size Qt fits window w to as it shows it (none: it keeps its own): a
// window never sized, nor shown already, takes its size hint or else its
// children's rectangle, within its least and largest sizes; `always`, as
// adjustSize fits it.
std::optional<QSize> FittedSize(const QWidget& w, bool always)
{
    if (!w.isWindow()) return std::nullopt;
    const bool shown = w.testAttribute(Qt::WA_WState_ExplicitShowHide) && !w.testAttribute(Qt::WA_WState_Hidden);
    if (!always && (w.testAttribute(Qt::WA_Resized) || shown)) return std::nullopt;
    const QSize fitted = QWidgetPrivate::get(&w)->adjustedSize();
    if (!fitted.isValid()) return std::nullopt;
    return fitted.expandedTo(w.minimumSize()).boundedTo(w.maximumSize());
}

}  // namespace

const QWidget& Modal(const QWidget& w)
{
    const QWidget* active =
        w.windowType() == Qt::Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    // No splash screen's kind: Qt's show runs the pending events first while the
    // main loop has not started, and a close among them is lost to the loop.
    Require(w.isWindow() && w.windowType() != Qt::SplashScreen && (!w.isVisible() || active == &w), "the widget is no window, a splash screen, or shown but not the active modal one");
    Require(!qobject_cast<const QMenu*>(&w) || w.windowType() == Qt::Popup, "the menu is no popup");
    // An empty window is never shown on the screen, nor counted modal: no one
    // can close it. Kept to no width or height, or resized to none.
    Require(w.maximumWidth() > 0 && w.maximumHeight() > 0, "the window has no width or height to show");
    // Sides reckoned in 64 bits: a geometry moved far off wraps Qt's int ones.
    const QRect g = w.geometry();
    Require(!w.testAttribute(Qt::WA_Resized) || (qint64(g.right()) >= g.left() && qint64(g.bottom()) >= g.top()), "the window's geometry is empty");
    // Never sized, it is fitted as it shows: a child moved above or left of it
    // fits it to nothing.
    if (const std::optional<QSize> fitted = FittedSize(w, false))
        Require(fitted->width() > 0 && fitted->height() > 0, "the window is fitted to no width or height as it shows");
    return w;
}

Qt::WindowModality ModalKept(const QWidget& w, qint64 m)
{
    const QWindow* h = w.windowHandle();
    Require(m != Qt::NonModal || !h || !h->isVisible() || !h->isModal(), "the window is shown modal: it stays modal until hidden");
    return Qt::WindowModality(m);
}

void LoopEnding(const QWidget& w, bool visible)
{
    if (visible) return;
    const auto* dialog = qobject_cast<const QDialog*>(&w);
    if (!dialog) return;
    // Qt's exec keeps the loop it runs in the dialog's private part while it runs.
    const auto* d = static_cast<const QDialogPrivate*>(QWidgetPrivate::get(dialog));
    Require(!d->eventLoop, "the dialog's modal loop runs, and only the dialog's own setVisible ends it: hide it "
                           "through QDialog_setVisible (an exposer of the dialog's class) or QWidget_hide");
}

namespace {

// The head of Qt's private part of a tool button, declared only in Qt's source
// (the same from Qt 4 to 6): it keeps the menu it was given as that menu's
// action, and reads its menu only through that action.
struct ToolButtonHead : QAbstractButtonPrivate {
    QStyle::SubControl hoverControl;
    QRect hoverRect;
    QPointer<QAction> menuAction;
};

static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0));

// Qt exports no type information of the button's private class to check.
__attribute__((no_sanitize("vptr"))) const QAction* MenuActionOf(const QToolButton& b)
{
    return static_cast<const ToolButtonHead*>(QObjectPrivate::get(const_cast<QToolButton*>(&b)))->menuAction;
}

}  // namespace

const QWidget* ButtonMenu(const QAbstractButton& b)
{
    if (auto* push = qobject_cast<const QPushButton*>(&b)) {
        // Closing the menu ends only the innermost of its loops: the one
        // outside is left running with nothing shown to close.
        Require(!push->menu() || !push->autoRepeat(), "the button repeats and has a menu: its loop would outlive the menu");
        return push->menu();
    }
    if (auto* tool = qobject_cast<const QToolButton*>(&b)) {
        // Qt shows the menu of the action it keeps whenever it keeps one: that
        // action can lose its menu (given none, or the menu deleted while the
        // action lives) and stay the button's, and Qt opens a null menu.
        if (MenuActionOf(*tool)) {
            Require(tool->menu() != nullptr, "the button keeps a menu action whose menu is gone");
            return tool->menu();
        }
        if (QAction* action = tool->defaultAction(); action && action->menu()) return action->menu();
        // Else Qt makes a popup of the button's actions under the button: a
        // widget action's own widget goes into it, never the button or one
        // the button lies in (every walk up would go round for ever).
        for (QAction* a : tool->actions())
            if (auto* wa = qobject_cast<QWidgetAction*>(a); wa && wa->defaultWidget())
                Require(!OwnsOrIs(wa->defaultWidget(), *tool), "a widget action of the button keeps as its own widget the button or one above it, which the button's menu of its actions would take in");
    }
    return nullptr;
}

QWidget* Lasting(QWidget* w)
{
    for (const QObject* o = w; o; o = o->parent()) Require(!QObjectPrivate::get(const_cast<QObject*>(o))->deleteLaterCalled, "the widget or one above it is to be deleted with the next events");
    return w;
}

const QWidget* AncestorOf(const QWidget* w, const QWidget& s)
{
    Require(w != nullptr, E_POINTER, "the widget is null");
    for (const QWidget* o = &s; o != w; o = o->parentWidget()) Require(o != nullptr, "the widget is not above this one");
    return w;
}

namespace {

// Whether w is widget or one of its ancestors (parents of windows included).
bool AtOrAbove(const QObject* w, const QObject* widget)
{
    for (const QObject* o = widget; o; o = o->parent())
        if (o == w) return true;
    return false;
}

// Whether item, or a layout item it holds, is a widget at or above `widget`.
bool HoldsAtOrAbove(QLayoutItem* item, const QWidget* widget)
{
    if (!widget) return false;
    if (const QWidget* w = item->widget(); w && AtOrAbove(w, widget)) return true;
    if (QLayout* l = item->layout()) {
        for (int i = 0;; ++i) {
            QLayoutItem* it = l->itemAt(i);
            if (!it) break;
            if (HoldsAtOrAbove(it, widget)) return true;
        }
    }
    return false;
}

constexpr const char* kGrowingBar = "a menu bar with a corner widget that a layout holds grows its window at every layout, right to left";

// The menu bars a direction given to w reaches: w itself, and those inside
// it that Qt hands the direction down to (neither windows nor given one of
// their own, nor inside such).
void BarsReached(const QWidget& w, QList<const QMenuBar*>& bars)
{
    if (const auto* bar = qobject_cast<const QMenuBar*>(&w)) bars << bar;
    for (const QObject* o : w.children())
        if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow() && !c->testAttribute(Qt::WA_SetLayoutDirection))
            BarsReached(*c, bars);
}

bool HasCorner(const QMenuBar& bar)
{
    return bar.cornerWidget(Qt::TopLeftCorner) || bar.cornerWidget(Qt::TopRightCorner);
}

// Whether a plain layout of the bar's parent holds the bar (not as the layout's own menu bar).
bool PlainlyHeld(const QMenuBar& bar)
{
    const QWidget* parent = bar.parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    // The parent's layout items are its children: only the bar itself is at or above it.
    return layout && layout->menuBar() != &bar && HoldsAtOrAbove(layout, &bar);
}

// Widget w laid out right to left from now on, held by a plain layout
// (`placed`) or as it is held: none of the bars it reaches grows its window.
void NoGrowingBars(const QWidget& w, bool placed)
{
    QList<const QMenuBar*> bars;
    BarsReached(w, bars);
    for (const QMenuBar* bar : bars)
        Require(!HasCorner(*bar) || !((placed && bar == &w) || PlainlyHeld(*bar)), kGrowingBar);
}

// Qt 5 keeps a dialog's extension only for older code.
QWidget* ExtensionOf(const QDialog& dialog)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return dialog.extension();
#pragma GCC diagnostic pop
}

// Whether a weak pointer (a QPointer) points at o now: Qt counts them beside
// the object, the object's own reference among them.
bool WeaklyPointedAt(const QObject* o)
{
    const auto* count = QObjectPrivate::get(const_cast<QObject*>(o))->sharedRefcount.loadAcquire();
    return count && count->weakref.loadRelaxed() > 1;
}

// The widget actions a walk finds where the application's widgets show them,
// or under its windows or itself: those made before the object table too.
std::vector<QPointer<QWidgetAction>> WidgetActionsWalked()
{
    std::vector<QPointer<QWidgetAction>> found;
    const auto add = [&found](QAction* a) {
        if (auto* action = qobject_cast<QWidgetAction*>(a)) found.emplace_back(action);
    };
    for (const QWidget* shown : QApplication::allWidgets())
        for (QAction* a : shown->actions()) add(a);
    QObjectList tops;
    for (QWidget* top : QApplication::topLevelWidgets()) tops.append(top);
    if (QObject* app = QCoreApplication::instance()) tops.append(app);
    for (const QObject* top : tops)
        for (QWidgetAction* a : top->findChildren<QWidgetAction*>()) add(a);
    return found;
}

// The widget actions at or under each object that joined another since
// the count *since (given a parent, or an action added to a widget), those
// older than the object table too, added to `found`: false when the watcher
// no longer knows them all.
bool WidgetActionsJoined(ULONGLONG* since, std::vector<QPointer<QWidgetAction>>& found)
{
    std::vector<QObject*> joined;
    if (!ObjectsVisited(joined, [since](auto visit, void* context) {
            return winplat_QObjectsJoinedSince(since, visit, context);
        }))
        return false;
    for (QObject* o : joined) {
        // Kept by address as it joined: gone since, or another object there now.
        if (!ObjectLivesHere(o)) continue;
        if (auto* action = qobject_cast<QWidgetAction*>(o)) found.emplace_back(action);
        for (QWidgetAction* a : o->findChildren<QWidgetAction*>()) found.emplace_back(a);
    }
    return true;
}

// The application's widget actions, wherever they sit: the object table's,
// and the walk's. The walk's are kept on the application's thread and
// followed as objects join others (an action older than the table comes
// into reach only so); what a kept action holds is read at each call.
std::vector<const QWidgetAction*> WidgetActionsHere()
{
    std::vector<const QWidgetAction*> actions;
    for (const QObject* o : ObjectsHere(QWidgetAction::staticMetaObject))
        actions.push_back(static_cast<const QWidgetAction*>(o));
    struct Walked {
        bool kept = false;
        ULONGLONG joined = 0;
        std::vector<QPointer<QWidgetAction>> actions;
    };
    static Walked walked;  // the application's thread's
    ULONGLONG joined = 0;
    const bool watched = winplat_QObjectsJoined(&joined);
    std::vector<QPointer<QWidgetAction>> fresh;
    if (!watched) fresh = WidgetActionsWalked();
    else if (!walked.kept || walked.joined != joined) {
        const bool follow = walked.kept;
        walked.kept = false;  // until the walk is whole
        ULONGLONG since = walked.joined;
        if (follow && WidgetActionsJoined(&since, walked.actions)) {
            walked.joined = since;
        } else {
            walked.actions = WidgetActionsWalked();
            walked.joined = joined;
        }
        // Each once, and none gone.
        QSet<const QWidgetAction*> seen;
        walked.actions.erase(std::remove_if(walked.actions.begin(), walked.actions.end(),
                                            [&seen](const QPointer<QWidgetAction>& a) {
                                                if (!a || seen.contains(a)) return true;
                                                seen.insert(a);
                                                return false;
                                            }),
                             walked.actions.end());
        walked.kept = true;
    }
    for (const QPointer<QWidgetAction>& a : watched ? walked.actions : fresh)
        if (a) actions.push_back(a);
    return actions;
}

// Whether a widget action holds w as its own widget. The widget keeps no
// trace of the action but the count of the QPointer the action keeps to it:
// a widget no weak pointer points at is no action's.
bool ActionsWidget(const QWidget* w)
{
    if (!WeaklyPointedAt(w)) return false;
    for (const QWidgetAction* a : WidgetActionsHere())
        if (a->defaultWidget() == w) return true;
    return false;
}

// The application's widget actions by the widgets they keep as their own.
QHash<const QObject*, const QObject*> WidgetActions()
{
    QHash<const QObject*, const QObject*> owners;
    for (const QWidgetAction* a : WidgetActionsHere())
        if (const QWidget* w = a->defaultWidget()) owners.insert(w, a);
    return owners;
}

// The platform windows Qt deletes and forgets when it takes a window's own
// away: the window's, and those of its native children, each torn down with
// its own native children first.
void ForgottenWindows(const QWidget* w, QSet<const QWindow*>& windows)
{
    if (const QWindow* handle = w->windowHandle()) windows.insert(handle);
    for (const QObject* o : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(o);
            child && child->testAttribute(Qt::WA_NativeWindow) && child->windowHandle())
            ForgottenWindows(child, windows);
}

// The platform windows at and above widget, and those they lead to through
// their parents and transient parents (a loop already made ends the walk).
QSet<const QWindow*> WindowsAbove(const QWidget& widget)
{
    QSet<const QWindow*> reached;
    QVector<const QWindow*> next;
    for (const QWidget* p = &widget; p; p = p->parentWidget())
        if (const QWindow* handle = p->windowHandle()) next.append(handle);
    while (!next.isEmpty()) {
        const QWindow* h = next.takeLast();
        if (!h || reached.contains(h)) continue;
        reached.insert(h);
        next.append(h->parent(QWindow::ExcludeTransients));
        next.append(h->transientParent());
    }
    return reached;
}

}  // namespace

namespace {

// Whether w's window is one Qt paints straight on the screen (a desktop
// screen's), its children through paint engines of their own.
bool PaintsOnScreen(const QWidget& w) { return w.window()->testAttribute(Qt::WA_PaintOnScreen); }

}  // namespace

void Untangled(const QObject& parent, const QObject* w)
{
    const auto* p = qobject_cast<const QWidget*>(&parent);
    const auto* widget = qobject_cast<const QWidget*>(w);
    if (!p || !widget) return;
    // A window Qt paints straight on the screen (a desktop screen's) paints
    // its children through a paint engine of its own, which none of Qt 5's
    // widgets has: a line edit there painted with an inactive painter.
    Require(!PaintsOnScreen(*p), "the new parent's window paints straight on the screen (a desktop's)");
    const QSet<const QWindow*> above = WindowsAbove(*p);
    const auto reached = [&above](const QWidget* x) { return x->windowHandle() && above.contains(x->windowHandle()); };
    Require(!reached(widget), "the widget's window is one the new parent's windows stand on");
    for (const QWidget* inside : widget->findChildren<QWidget*>()) Require(!reached(inside), "a window inside the widget is one the new parent's windows stand on");
}

QWidget* UnkeptWindow(QWidget* w, bool unparented)
{
    if (!w || !w->isWindow() || !w->windowHandle() || w->testAttribute(Qt::WA_NativeWindow)) return w;
    // Taken from its parent a window stays one, no longer counted as made on
    // screen; a window of no parent stays as it is.
    const bool made = w->testAttribute(Qt::WA_WState_Created) && !(unparented && w->parentWidget());
    Require(made, "the widget's platform window, made when it was a window, would stay under the new parent's and be "
                  "deleted with that one while the widget reads it");
    return w;
}

QWidget* Unstranded(QWidget* w)
{
    UnkeptWindow(w, false);
    const QWindow* handle = w ? w->windowHandle() : nullptr;
    if (!handle || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) ||
        w->testAttribute(Qt::WA_NativeWindow))
        return w;
    QSet<const QWindow*> forgotten;
    ForgottenWindows(w, forgotten);
    QSet<const QWindow*> lost;
    for (const QWindow* inside : handle->findChildren<QWindow*>())
        if (!forgotten.contains(inside)) lost.insert(inside);
    if (lost.isEmpty()) return w;
    for (const QWidget* other : QApplication::allWidgets()) Require(!lost.contains(other->windowHandle()), "a widget's window inside this one would be lost with it");
    return w;
}

bool OwnsOrIs(const QObject* o, const QObject& parent)
{
    if (!o) return false;
    for (const QObject* up = &parent; up; up = up->parent())
        if (up == o) return true;
    // Reached past a widget action's widget, o is the last such action or
    // above it: without one inside o the walk ends here.
    if (!qobject_cast<const QWidgetAction*>(o) && o->findChildren<QWidgetAction*>().isEmpty()) return false;
    const auto owners = WidgetActions();
    // Up through parents and the actions keeping widgets on the way: a
    // widget's parent and its action may differ, and a cycle already made
    // ends the walk.
    QSet<const QObject*> seen;
    QVector<const QObject*> next{&parent};
    while (!next.isEmpty()) {
        for (const QObject* up = next.takeLast(); up && !seen.contains(up); up = up->parent()) {
            if (up == o) return true;
            seen.insert(up);
            if (const QObject* action = owners.value(up)) next.append(action);
        }
    }
    return false;
}

const QWidget& PaintedWindow(const QWidget& w)
{
    Require(!PaintsOnScreen(w) || w.window()->findChildren<QWidget*>().isEmpty(),
            "the window paints straight on the screen (a desktop's) and holds widgets, which have no paint engine to paint there");
    return w;
}

QWidget* Unheld(QWidget* w, bool child)
{
    if (!w) return w;
    // The desktop is the application's: taken into a window it is shown as a
    // child without the window it reads, and deleted twice (with the window,
    // then by the application).
    Require(w->windowType() != Qt::Desktop, "the widget is the desktop");
    if (child) Unstranded(w);
    // Qt names the widgets it makes as parts of its own qt_... (a tool box's
    // buttons, a tab widget's bar and stack, a spin box's line edit, a message
    // box's labels, a dock widget's title buttons): it keeps them by plain
    // pointers and takes their parent for the class that made them.
    const QString name = w->objectName();
    Require(!name.startsWith(QLatin1String("qt_")) && !name.startsWith(QLatin1String("__qt__")), "the widget is a part Qt made (its name begins qt_)");
    // A focus frame places itself beside the widget it follows and maps that
    // widget's place into its own parent, walking up from the widget: moved
    // elsewhere, either walk runs past the top.
    Require(!qobject_cast<const QFocusFrame*>(w), "the widget is a focus frame");
    Unfollowed(w);
    // A menu runs its loop as a popup window whenever its button, action or
    // bar opens it, after a delay too: taken into another widget it is no
    // window, and closing the application's popup no longer ends that loop.
    Require(!qobject_cast<const QMenu*>(w) || !w->isWindow(), "the widget is a menu window");
    // A splitter keeps its handles, a dialog its extension, by plain pointers;
    // a status bar or a dialog its size grip too.
    Require(!qobject_cast<const QSplitterHandle*>(w), "the widget is a splitter's handle");
    Require(!qobject_cast<const QSizeGrip*>(w) ||
            !(qobject_cast<const QStatusBar*>(w->parentWidget()) || qobject_cast<const QDialog*>(w->parentWidget())), "the widget is a status bar's or dialog's size grip");
    if (const auto* dialog = qobject_cast<const QDialog*>(w->parentWidget())) Require(ExtensionOf(*dialog) != w, "the widget is its dialog's extension");
    // A combo box keeps its line edit by a plain pointer too, and goes on
    // setting its text after the new owner deleted it.
    if (const auto* combo = qobject_cast<const QComboBox*>(w->parentWidget())) Require(combo->lineEdit() != w, "the widget is its combo box's line edit");
    // And the popup it made for its view, with the popup's scroll arrows: the
    // combo box reads its popup at each change of its view or model, the popup
    // its arrows, wherever they went (deleted with their new owner).
    Require(!w->inherits("QComboBoxPrivateContainer") && !w->inherits("QComboBoxPrivateScroller"), "the widget is a combo box's popup or its scroll arrow");
    // A tab bar keeps its scroll buttons (the tool buttons it made) and its
    // tabs' buttons by plain pointers too: it shows or hides the scroll
    // buttons at each layout and deletes a tab's buttons with the tab,
    // wherever they went.
    if (const auto* bar = qobject_cast<const QTabBar*>(w->parentWidget())) {
        Require(!qobject_cast<const QToolButton*>(w), "the widget is a tool button of its tab bar (a scroll button)");
        for (int i = 0; i < bar->count(); ++i)
            Require(bar->tabButton(i, QTabBar::LeftSide) != w && bar->tabButton(i, QTabBar::RightSide) != w, "the widget is a button of a tab of its tab bar");
    }
    // So does a tab widget its corner widgets, and a button box its buttons (a
    // message box's are its box's): the box deletes them when cleared or given
    // other standard buttons, wherever they went.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()))
        Require(tabs->cornerWidget(Qt::TopLeftCorner) != w && tabs->cornerWidget(Qt::TopRightCorner) != w, "the widget is its tab widget's corner widget");
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(w->parentWidget()))
        Require(!box->buttons().contains(qobject_cast<QAbstractButton*>(w)), "the widget is its button box's button");
    // A widget action deletes its own widget with itself or when given
    // another, wherever the widget went.
    Require(!ActionsWidget(w), "the widget is a widget action's own");
    // A progress dialog keeps its label, bar and cancel button by plain
    // pointers and deletes each when given another, wherever it went: no child
    // of it of those kinds (its own cannot be told from others).
    if (qobject_cast<const QProgressDialog*>(w->parentWidget()))
        Require(!qobject_cast<const QLabel*>(w) && !qobject_cast<const QProgressBar*>(w) &&
                !qobject_cast<const QPushButton*>(w), "the widget is a progress dialog's label, bar or button");
    // Qt's file, font, colour and input dialogs and its error message keep
    // every part they made by plain pointers and use them at each resize or
    // change (a file dialog raises its buttons): nothing inside one is taken.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        Require(!qobject_cast<const QFileDialog*>(p) && !qobject_cast<const QFontDialog*>(p) &&
                !qobject_cast<const QColorDialog*>(p) && !qobject_cast<const QInputDialog*>(p) &&
                !qobject_cast<const QErrorMessage*>(p), "the widget lies inside one of Qt's standard dialogs");
    // A layout sees a widget it holds leave only as its widget's own layout,
    // turned on: one of no widget (or turned off) keeps its item for w, and
    // reads it after w is deleted elsewhere.
    if (const QLayoutItem* item = QWidgetPrivate::get(w)->widgetItem) {
        const QWidget* p = w->parentWidget();
        const QLayout* top = p ? p->layout() : nullptr;
        Require(top && top->isEnabled() && Holds(top, item), "a layout other than its parent's enabled one holds the widget");
    }
    // A layout keeps its menu bar by a plain pointer too, and a main window
    // deletes (later) the one it is given another for, wherever it went.
    if (const QWidget* parent = w->parentWidget())
        if (const QLayout* layout = parent->layout()) Require(layout->menuBar() != w, "the widget is its layout's menu bar");
    // One whose deletion its owner asked for goes with the next events,
    // wherever it went (a main window's menu bar it was given another for).
    Require(!QObjectPrivate::get(w)->deleteLaterCalled, "the widget is to be deleted with the next events");
    // A completer keeps its popup by a plain pointer as well, and watches its
    // events: none of the completers watching w has it as its popup.
    if (const QObjectPrivate::ExtraData* extra = QObjectPrivate::get(w)->extraData)
        for (const QPointer<QObject>& filter : extra->eventFilters)
            if (const auto* completer = qobject_cast<const QCompleter*>(filter.data()))
                Require(completer->popup() != w, "the widget is a completer's popup");
    // A tool bar deletes (later) the button it made for an action once that
    // leaves its layout, as it does when the button is taken elsewhere.
    if (const auto* bar = qobject_cast<const QToolBar*>(w->parentWidget()))
        for (QAction* action : bar->actions()) Require(bar->widgetForAction(action) != w, "the widget is a tool bar's button for an action");
    // The viewport and the corner widget are children of the area, a scroll
    // bar a child of one of the area's bar containers.
    QWidget* p = w->parentWidget();
    for (int up = 0; p && up < 2; ++up, p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            Require(area->viewport() != w && area->cornerWidget() != w && area->horizontalScrollBar() != w &&
                    area->verticalScrollBar() != w, "the widget is its scroll area's viewport, corner widget or scroll bar");
        }
        // A scroll area's widget (a tool box's page too) stays watched by it
        // wherever it goes: sized by two areas, each resize calls the other's
        // again, and the area deletes it when given another.
        if (const auto* scroll = qobject_cast<const QScrollArea*>(p)) Require(scroll->widget() != w, "the widget is its scroll area's widget");
        // An item view's header, a child of the view: the view keeps it unwatched too.
        if (const auto* tree = qobject_cast<const QTreeView*>(p)) Require(tree->header() != w, "the widget is its tree view's header");
        if (const auto* table = qobject_cast<const QTableView*>(p))
            Require(table->horizontalHeader() != w && table->verticalHeader() != w, "the widget is its table view's header");
        // An item view's editors and index widgets, children of its viewport:
        // the view lists them by plain pointers, shows and places them at each
        // layout and deletes them when it closes them.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(p)) Require(view->viewport() != w->parentWidget(), "the widget is an item view's editor or index widget");
        // A combo box's view, in the popup it made under itself: the combo
        // box sizes, shows and deletes it by a plain pointer wherever it went.
        // (Asked only of a view: view() makes the popup where there is none.)
        if (const auto* combo = qobject_cast<QComboBox*>(p); combo && qobject_cast<const QAbstractItemView*>(w))
            Require(combo->view() != w, "the widget is its combo box's view");
    }
    return w;
}

QWidget* BoxButton(const QList<QAbstractButton*>& held, QAbstractButton* b)
{
    // Qt makes the button a window of no parent before it takes it: one
    // made on screen keeps what lies inside it.
    return held.contains(b) ? Unfollowed(b) : Unheld(b, false);
}

namespace {

// A focus frame watches the widget it follows through an event filter, and
// stays where that widget was when it began (the widget may since have become
// a window): the filters tell, the frames of w's window do not.
void RequireUnfollowedAlone(QWidget* w)
{
    if (const QObjectPrivate::ExtraData* extra = QObjectPrivate::get(w)->extraData)
        for (const QPointer<QObject>& filter : extra->eventFilters)
            if (const auto* frame = qobject_cast<const QFocusFrame*>(filter.data())) Require(frame->widget() != w, "a focus frame follows the widget");
}

}  // namespace

QWidget* Unfollowed(QWidget* w)
{
    if (!w) return w;
    RequireUnfollowedAlone(w);
    for (QWidget* inside : w->findChildren<QWidget*>()) RequireUnfollowedAlone(inside);
    return w;
}

namespace {

bool HoldsWidget(QLayout* l)
{
    for (int i = 0;; ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (!item) return false;
        if (item->widget()) return true;
        if (QLayout* sub = item->layout(); sub && HoldsWidget(sub)) return true;
    }
}

}  // namespace

QLayoutItem* GivenUp(QLayoutItem* item)
{
    if (QLayout* l = item ? item->layout() : nullptr) Require(!HoldsWidget(l), "the layout given up still holds widgets");
    return item;
}

int GivenUp(const QLayout& l, int index)
{
    GivenUp(l.itemAt(index));
    return index;
}

const QWidgetAction& OwnWidget(const QWidgetAction& a)
{
    const auto* d = static_cast<const QWidgetActionPrivate*>(QObjectPrivate::get(const_cast<QWidgetAction*>(&a)));
    const QWidget* w = a.defaultWidget();
    Require(d->defaultWidgetInUse || !w || !w->parent(), "the action's widget has gone to another parent");
    return a;
}

int ReleasedPage(QToolBox& box, int index)
{
    QWidget* page = box.widget(index);
    for (QWidget* p = page ? page->parentWidget() : nullptr; p && p != &box; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() == page) {
            area->takeWidget();
            break;
        }
    }
    return index;
}

namespace {

// w, if it is a menu, and every menu it shows in through the menus' own
// actions, at any depth (each once: a loop made elsewhere still ends).
QVector<const QMenu*> MenusAbove(const QWidget* w)
{
    QVector<const QMenu*> menus;
    QVector<const QWidget*> next{w};
    while (!next.isEmpty()) {
        const auto* menu = qobject_cast<const QMenu*>(next.takeLast());
        if (!menu || menus.contains(menu)) continue;
        menus.append(menu);
        for (const QWidget* shown : menu->menuAction()->associatedWidgets()) next.append(shown);
    }
    return menus;
}

}  // namespace

QAction* Unlooped(const QWidget& w, QAction* a)
{
    if (!a) return a;
    for (const QMenu* menu : MenusAbove(&w)) Require(menu->menuAction() != a && menu != a->menu(), "the action is, or opens, a menu the widget shows in");
    // A widget action's own widget goes into the menu or tool bar that takes
    // the action, as its child: w itself, or a widget w lies in (across
    // windows: a menu's parent too), would become its own ancestor, and Qt's
    // walks up the parents never end.
    if (const auto* wa = qobject_cast<const QWidgetAction*>(a))
        if (const QWidget* own = wa->defaultWidget())
            for (const QWidget* p = &w; p; p = p->parentWidget()) Require(p != own, "the action's own widget is the widget or one it lies in");
    return a;
}

const QList<QAction*>& Unlooped(const QWidget& w, const QList<QAction*>& actions)
{
    for (QAction* a : actions) Unlooped(w, a);
    return actions;
}

QWidget* UnloopedWidget(const QWidgetAction& a, QWidget* w)
{
    if (!w) return w;
    for (const QWidget* shown : a.associatedWidgets())
        for (const QWidget* p = shown; p; p = p->parentWidget())
            Require(p != w, "the widget is, or holds, a widget that shows the action");
    return w;
}

QAction* ShownAction(const QWidget& w, QAction* a)
{
    if (!a || !ShowsActions(w)) return a;
    TextGrowth(w, a->text());
    TextGrowth(w, a->iconText());
    return a;
}

const QList<QAction*>& ShownAction(const QWidget& w, const QList<QAction*>& actions)
{
    for (QAction* a : actions) ShownAction(w, a);
    return actions;
}

QMenu* MenuFor(const QAction& a, QMenu* m)
{
    if (!m) return m;
    for (const QWidget* w : a.associatedWidgets())
        for (const QMenu* menu : MenusAbove(w)) Require(menu != m, "the menu is one the action shows in");
    return m;
}

bool Inside(const QObject* o, const QObject* held)
{
    if (!o || !held) return false;
    for (const QObject* p = o->parent(); p; p = p->parent())
        if (p == held) return true;
    return false;
}

namespace {

// The widget's least size joins its window's (one sized while it was elsewhere).
void LeastJoins(const QWidget& window, const QWidget& w)
{
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
    WidgetGrowth(window, least.width(), least.height());
}

// Whether layout l, taking w, leaves w out of its size until w is shown:
// Qt's box and grid layouts skip an empty item (a widget hidden on purpose
// that keeps no room), and Qt does not show such a widget as it is taken.
// Measured then (ShownGrowth), as Qt's layout measures it; measured now, a
// widget's first size hint lays out its text and polishes it.
bool LeftOutHidden(const QLayout& l, const QWidget& w)
{
    const QMetaObject* m = l.metaObject();
    return (m == &QBoxLayout::staticMetaObject || m == &QHBoxLayout::staticMetaObject ||
            m == &QVBoxLayout::staticMetaObject || m == &QGridLayout::staticMetaObject) &&
           w.isHidden() && w.testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           !w.sizePolicy().retainSizeWhenHidden();
}

}  // namespace

QWidget* Placed(const QLayout& layout, QWidget* w)
{
    Require(w != nullptr, E_POINTER, "the widget is null");
    Unheld(w);
    if (const QWidget* parent = layout.parentWidget()) {
        Require(!AtOrAbove(w, parent), "the widget is the layout's widget or above it");
        Untangled(*parent, w);
        MovedFonts(*parent, w);
        // The widget takes its new parent's direction unless it was given one.
        const Qt::LayoutDirection dir = w->testAttribute(Qt::WA_SetLayoutDirection) ? w->layoutDirection() : parent->layoutDirection();
        if (dir == Qt::RightToLeft) NoGrowingBars(*w, true);
        if (!LeftOutHidden(layout, *w)) LeastJoins(*parent->window(), *w);
    } else {
        Require(!w->parent(), "the widget has a parent and the layout none");
    }
    return w;
}

void ShownGrowth(const QWidget& w)
{
    // A shown widget is in its window's size already, a window sizes itself,
    // and a widget no layout holds grows no window.
    if (w.isWindow() || !w.isHidden() || !QWidgetPrivate::get(&w)->widgetItem) return;
    LeastJoins(*w.window(), w);
}

void RightToLeftBars(const QWidget& w, qint64 dir)
{
    if (dir == Qt::RightToLeft) NoGrowingBars(w, false);
}

void RightToLeftBars(const QWidget& w)
{
    // Unset, a widget takes its parent's direction, a window the application's.
    const QWidget* parent = w.isWindow() ? nullptr : w.parentWidget();
    RightToLeftBars(w, parent ? parent->layoutDirection() : QGuiApplication::layoutDirection());
}

QWidget* CornerBar(const QMenuBar& bar, QWidget* corner)
{
    Require(!corner || bar.layoutDirection() != Qt::RightToLeft || !PlainlyHeld(bar), kGrowingBar);
    return corner;
}

void FittedWindow(const QWidget& w, bool always)
{
    const std::optional<QSize> fitted = FittedSize(w, always);
    if (!fitted) return;
    const QSize taken = *fitted;
    AtMost(taken.width(), kWindowSide, "the window's width fitted to its contents", "pixels");
    AtMost(taken.height(), kWindowSide, "the window's height fitted to its contents", "pixels");
    AtMost(double(taken.width()) * double(taken.height()) * 4, kMemoryBudget, "the window fitted to its contents", "bytes");
}

QWidget* Unlisted(const QStatusBar& bar, QWidget* w)
{
    // The bar lays out every widget it lists, a hidden one too.
    Require(!w || !ItemOf(bar.layout(), w), "the bar lists the widget already");
    return w;
}

QLayoutItem* FreeItem(const QLayout& layout, QLayoutItem* item)
{
    Require(item != nullptr, E_POINTER, "the item is null");
    if (const QLayout* taken = item->layout()) {
        Require(!taken->parent(), "the layout given has a parent");
        Require(!AtOrAbove(taken, &layout), "the layout given is this one or holds it");
    }
    if (QWidget* w = item->widget()) {
        Unheld(w);
        // A layout learns of a widget's end from its own widget's children
        // only: an item over another's child would outlive its widget.
        Require(w->parentWidget() == layout.parentWidget(), "the item's widget is a child of another widget than the layout's");
    }
    Require(!HoldsAtOrAbove(item, layout.parentWidget()), "the item holds the layout's widget or one above it");
    Require(!HolderOf(item), "another layout holds the item");
    if (const QLayout* taken = item->layout(); taken && layout.parentWidget()) LayoutMoved(*layout.parentWidget(), *taken);
    // The item's least size joins the window's (a spacer sized while it was free).
    const QSize least = item->minimumSize();
    if (const QWidget* parent = layout.parentWidget()) WidgetGrowth(*parent, least.width(), least.height());
    // From now on the layout's: a copy of ours is no longer ours to destroy,
    // and once the layout deleted it, it is refused.
    TakeCopy(item, typeid(*item));
    HandOver(ItemKind::LayoutItem, const_cast<QLayout*>(&layout), item);
    return item;
}

QLayout* FreeLayout(const QWidget& w, QLayout* l)
{
    Require(l != nullptr, E_POINTER, "the layout is null");
    Require(!l->parent() || l->parent() == &w, "the layout belongs to another parent");
    Require(!HoldsAtOrAbove(l, &w), "the layout holds the widget or one above it");
    LayoutMoved(w, *l);
    return l;
}

int LayoutGrowth(const QLayout& l, qint64 n)
{
    const QWidget* parent = l.parentWidget();
    if (parent) WidgetGrowth(*parent, n, n);
    return int(n);
}

int SpacerLength(const QLayout& l, qint64 n)
{
    if (n >= 0) return LayoutGrowth(l, n);
    qint64 beyond = -n;
    for (int i = 0, count = l.count(); i < count; ++i) {
        QLayoutItem* item = l.itemAt(i);
        if (const QSpacerItem* spacer = item ? item->spacerItem() : nullptr) {
            const QSize size = spacer->sizeHint();
            beyond += qMax(0, -size.width()) + qMax(0, -size.height());
        }
    }
    LayoutGrowth(l, beyond);
    return int(n);
}

namespace {

void CheckSlider(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page, bool ticks,
                 qint64 interval)
{
    max = qMax(min, max);
    Require(single > INT_MIN && page > INT_MIN, "a step is the least int, which has no magnitude");
    single = qAbs(single);
    page = qAbs(page);
    const qint64 step = qMax(single, page);
    AtMost(max - min, INT_MAX, "the slider's range");
    AtMost(max + step, INT_MAX, "the slider's maximum and a step");
    Require(min - step >= INT_MIN, "the slider's minimum less a step passes the least int");
    if (const auto* dial = qobject_cast<const QDial*>(&s); dial && dial->wrapping()) Require(max > min, "the wrapping dial's range is empty");
    if (!ticks) return;
    // Without an interval the style steps by a single or a page step.
    const qint64 by = interval > 0 ? interval : qMax<qint64>(1, qMin(single > 0 ? single : page, page > 0 ? page : single));
    AtMost((max - min) / by, kMaxTicks, "the slider's tick marks");
    AtMost(max + 1 + by, INT_MAX, "the slider's maximum and a tick interval");
}

// A horizontal or vertical scroll bar of an item view (inside the scroll
// area's container for it).
bool ViewBar(const QAbstractSlider& s)
{
    for (const QObject* o = s.parent(); o; o = o->parent())
        if (const auto* v = qobject_cast<const QAbstractItemView*>(o))
            return v->horizontalScrollBar() == &s || v->verticalScrollBar() == &s;
    return false;
}

bool HasTicks(const QAbstractSlider& s, qint64* interval)
{
    const auto* slider = qobject_cast<const QSlider*>(&s);
    *interval = slider ? slider->tickInterval() : 0;
    return slider && slider->tickPosition() != QSlider::NoTicks;
}

}  // namespace

void SliderSteps(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page)
{
    qint64 interval = 0;
    const bool ticks = HasTicks(s, &interval);
    CheckSlider(s, min, max, single, page, ticks, interval);
    // An item view reads its rows at its scroll bars' values (a list view
    // scrolling by items takes the value for a row of its layout, unchecked):
    // a range the view did not set puts the value on rows that are not there.
    // Its own bars keep within the range it gave them.
    if (ViewBar(s)) Require(min >= s.minimum() && qMax(min, max) <= s.maximum(), "an item view's scroll bar would leave the range its view set");
}

void SliderTicks(const QAbstractSlider& s, qint64 position, qint64 interval)
{
    CheckSlider(s, s.minimum(), s.maximum(), s.singleStep(), s.pageStep(), position != QSlider::NoTicks, interval);
}

QScrollBar* TakenBar(const QAbstractScrollArea& area, QScrollBar* bar, Qt::Orientation o)
{
    if (!bar || !qobject_cast<const QAbstractItemView*>(&area)) return bar;
    const QScrollBar* own = o == Qt::Horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
    Require(bar->value() >= own->minimum() && bar->value() <= own->maximum(), "the bar's value lies outside the range the view set");
    return bar;
}

namespace {

template <class E>
bool IsA(const QEvent* e)
{
    return dynamic_cast<const E*>(e) != nullptr;
}

// The class Qt reads an event of each type as.
struct EventClass {
    QEvent::Type type;
    bool (*is)(const QEvent*);
};

const EventClass kEventClasses[] = {
    {QEvent::MouseButtonPress, IsA<QMouseEvent>},
    {QEvent::MouseButtonRelease, IsA<QMouseEvent>},
    {QEvent::MouseButtonDblClick, IsA<QMouseEvent>},
    {QEvent::MouseMove, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseMove, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonPress, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonRelease, IsA<QMouseEvent>},
    {QEvent::NonClientAreaMouseButtonDblClick, IsA<QMouseEvent>},
    {QEvent::Wheel, IsA<QWheelEvent>},
    {QEvent::TabletMove, IsA<QTabletEvent>},
    {QEvent::TabletPress, IsA<QTabletEvent>},
    {QEvent::TabletRelease, IsA<QTabletEvent>},
    {QEvent::TabletEnterProximity, IsA<QTabletEvent>},
    {QEvent::TabletLeaveProximity, IsA<QTabletEvent>},
    {QEvent::TabletTrackingChange, IsA<QTabletEvent>},
    {QEvent::KeyPress, IsA<QKeyEvent>},
    {QEvent::KeyRelease, IsA<QKeyEvent>},
    {QEvent::ShortcutOverride, IsA<QKeyEvent>},
    {QEvent::FocusIn, IsA<QFocusEvent>},
    {QEvent::FocusOut, IsA<QFocusEvent>},
    {QEvent::FocusAboutToChange, IsA<QFocusEvent>},
    {QEvent::Enter, IsA<QEnterEvent>},
    {QEvent::HoverEnter, IsA<QHoverEvent>},
    {QEvent::HoverLeave, IsA<QHoverEvent>},
    {QEvent::HoverMove, IsA<QHoverEvent>},
    {QEvent::Paint, IsA<QPaintEvent>},
    {QEvent::Move, IsA<QMoveEvent>},
    {QEvent::Resize, IsA<QResizeEvent>},
    {QEvent::Close, IsA<QCloseEvent>},
    {QEvent::ContextMenu, IsA<QContextMenuEvent>},
    {QEvent::DragEnter, IsA<QDragEnterEvent>},
    {QEvent::DragMove, IsA<QDragMoveEvent>},
    {QEvent::DragLeave, IsA<QDragLeaveEvent>},
    {QEvent::Drop, IsA<QDropEvent>},
    {QEvent::Show, IsA<QShowEvent>},
    {QEvent::Hide, IsA<QHideEvent>},
    {QEvent::WindowStateChange, IsA<QWindowStateChangeEvent>},
    {QEvent::ToolTip, IsA<QHelpEvent>},
    {QEvent::WhatsThis, IsA<QHelpEvent>},
    {QEvent::QueryWhatsThis, IsA<QHelpEvent>},
    {QEvent::StatusTip, IsA<QStatusTipEvent>},
    {QEvent::WhatsThisClicked, IsA<QWhatsThisClickedEvent>},
    {QEvent::ActionAdded, IsA<QActionEvent>},
    {QEvent::ActionChanged, IsA<QActionEvent>},
    {QEvent::ActionRemoved, IsA<QActionEvent>},
    {QEvent::DynamicPropertyChange, IsA<QDynamicPropertyChangeEvent>},
    {QEvent::TouchBegin, IsA<QTouchEvent>},
    {QEvent::TouchUpdate, IsA<QTouchEvent>},
    {QEvent::TouchEnd, IsA<QTouchEvent>},
    {QEvent::TouchCancel, IsA<QTouchEvent>},
    {QEvent::Gesture, IsA<QGestureEvent>},
    {QEvent::GestureOverride, IsA<QGestureEvent>},
    {QEvent::NativeGesture, IsA<QNativeGestureEvent>},
    {QEvent::InputMethod, IsA<QInputMethodEvent>},
    {QEvent::InputMethodQuery, IsA<QInputMethodQueryEvent>},
    {QEvent::Timer, IsA<QTimerEvent>},
    {QEvent::ChildAdded, IsA<QChildEvent>},
    {QEvent::ChildPolished, IsA<QChildEvent>},
    {QEvent::ChildRemoved, IsA<QChildEvent>},
    {QEvent::Shortcut, IsA<QShortcutEvent>},
    {QEvent::FileOpen, IsA<QFileOpenEvent>},
    {QEvent::ScrollPrepare, IsA<QScrollPrepareEvent>},
    {QEvent::Scroll, IsA<QScrollEvent>},
    {QEvent::Expose, IsA<QExposeEvent>},
    {QEvent::PlatformSurface, IsA<QPlatformSurfaceEvent>},
    {QEvent::ApplicationStateChange, IsA<QApplicationStateChangeEvent>},
};

}  // namespace

const QEvent* TypedEvent(const QEvent* e)
{
    Require(e != nullptr, E_POINTER, "the event is null");
    // Qt's own private kinds, and the deletion of the receiver.
    const QEvent::Type type = e->type();
    Require(type != QEvent::MetaCall && type != QEvent::DeferredDelete && type != QEvent::ThreadChange, "the event is of a kind only Qt itself sends");
    for (const EventClass& c : kEventClasses)
        if (c.type == type) Require(c.is(e), "the event is not of the class its type says");
    return e;
}

QWidget* Windowed(QWidget* w)
{
    Require(!w || w->isWindow() || w->windowHandle() != nullptr, "the widget is no window and has no window of its own");
    return w;
}

const char* Signature(const unsigned char* p)
{
    Require(p != nullptr, E_POINTER, "the signature is null");
    Require(Readable(p, -1), "the signature runs past the memory known to lie behind it");
    Require(std::strchr(reinterpret_cast<const char*>(p), '(') != nullptr, "the signature has no argument list");
    return reinterpret_cast<const char*>(p);
}

void MainLoop()
{
    Refuse(E_ACCESSDENIED, QStringLiteral("the application's main loop never runs inside a call"));
}

void MainLoopRuns()
{
    QCoreApplication* app = QCoreApplication::instance();
    Require(app && static_cast<QCoreApplicationPrivate*>(QObjectPrivate::get(app))->in_exec, E_UNEXPECTED, "the application's main loop is not running");
}

void NewViewport(const QAbstractScrollArea& s, QWidget* w)
{
    (Adopted(s, Unheld(w)), Require(w == s.viewport() || !s.inherits("QAbstractItemView") || s.viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty(), "the item view's viewport still holds widgets"), ReleaseDevice(w == s.viewport() ? nullptr : s.viewport()));
}

void CompleterWidget(const QCompleter& s, const QWidget* w)
{
    Require(w == s.widget() || [&]{ QWidget *w = s.widget(); if (auto *l = qobject_cast<QLineEdit *>(w)) return l->completer() != &s; if (auto *c = qobject_cast<QComboBox *>(w)) return c->completer() != &s; return true; }(), "the completer's widget still completes with it");
}
void TabOrder(const QWidget* first, const QWidget* second)
{
    if (!first || !second || first->focusPolicy() == Qt::NoFocus || second->focusPolicy() == Qt::NoFocus ||
        first->window() != second->window())
        return;
    // A widget and the deepest of its focus proxies (Qt refuses a proxy loop;
    // a long chain is refused here).
    auto withProxy = [](const QWidget* w) {
        const QWidget* proxy = w;
        for (int depth = 0; proxy->focusProxy(); ++depth) {
            Below(depth, 64, "the chain of focus proxies");
            proxy = proxy->focusProxy();
        }
        return std::array<const QWidget*, 2>{w, proxy};
    };
    for (const QWidget* a : withProxy(first))
        for (const QWidget* b : withProxy(second)) Require(a != b && !a->isAncestorOf(b) && !b->isAncestorOf(a),
                                                            "one widget, or its focus proxy, is the other or inside it");
}

}  // namespace kvqt::members
