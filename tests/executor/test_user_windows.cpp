// Window handles answered from Qt's native windows, on the GUI and host threads.
#include "gui_fixture.h"

#include <windows.h>
#include <winplat/qobject_adds.h>

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Compares what the window calls report with the state of the Qt widgets behind the handles:
// lifetime, owner thread, parent, style, class name, visibility and enumeration. Each test builds
// widgets, turns them into handles and queries those, in places from the host thread. The last two
// tests follow the count of objects that joined the widget tree, first as a number and then as a
// list read from a given count on. Handle calls winId(), which creates the native window if there
// is none yet.
HWND Handle(QWidget* w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w->winId())); }

DWORD Tid() { return static_cast<DWORD>(::gettid()); }

TEST(UserWindows, HandleLifetimeAndOwnerThreadSeenFromHostThread)
{
    // On the heap, so the widget can be destroyed midway while its old handle value is still
    // queried.
    auto* top = new QWidget;
    HWND h = Handle(top);
    ASSERT_NE(h, nullptr);
    const DWORD gui = Tid();

    DWORD pid = 0, tid = 0;
    BOOL alive = FALSE;
    exectest::OnHostThread([&] {
        alive = IsWindow(h);
        tid = GetWindowThreadProcessId(h, &pid);
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(tid, gui);
    EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));

    delete top;
    EXPECT_FALSE(IsWindow(h));
    // A value no failed call would leave by chance: the zero checked below must have been written
    // by the call.
    pid = 77;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST(UserWindows, ParentIsNativeAncestorForChildrenAndOwnerForPopups)
{
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* child = new QWidget(middle);
    HWND hChild = Handle(child);  // makes its ancestors native too
    // internalWinId() reports the id without creating a window. A nonzero value here shows that
    // asking for the child's handle alone made this ancestor native.
    HWND hMiddle = reinterpret_cast<HWND>(static_cast<uintptr_t>(middle->internalWinId()));
    HWND hTop = reinterpret_cast<HWND>(static_cast<uintptr_t>(top.internalWinId()));
    ASSERT_NE(hTop, nullptr);
    ASSERT_NE(hMiddle, nullptr);
    EXPECT_EQ(GetParent(hChild), hMiddle);
    EXPECT_EQ(GetParent(hMiddle), hTop);
    EXPECT_EQ(GetParent(hTop), nullptr);
    EXPECT_EQ(GetWindowLongW(hChild, GWL_STYLE) & WS_CHILD, WS_CHILD);

    // The popup's parent widget is the innermost child, yet the expected owner is hTop, the
    // top-level window that contains it.
    auto* popup = new QWidget(child, Qt::Popup);
    auto* dialog = new QDialog(&top);
    auto* window = new QWidget(&top, Qt::Window);  // owned but not a popup
    EXPECT_EQ(GetParent(Handle(popup)), hTop);
    EXPECT_EQ(GetParent(Handle(dialog)), hTop);
    EXPECT_EQ(GetParent(Handle(window)), nullptr);

    // Moving the widget under another window changes the answer.
    QWidget other;
    HWND hOther = Handle(&other);
    // hMiddle and hChild are not fetched again, so the handles have to survive the move. Only the
    // middle widget's parent changes; the child still answers with hMiddle.
    middle->setParent(&other);
    EXPECT_EQ(GetParent(hMiddle), hOther);
    EXPECT_EQ(GetParent(hChild), hMiddle);
}

TEST(UserWindows, StylesAndClassNamesFollowTheKindOfWindow)
{
    struct Case {
        Qt::WindowType type;
        bool popup;
        bool caption;
        LONG exStyle;
        const char* className;
    };
    const Case cases[] = {
        {Qt::Window, false, true, 0, "QWidget"},
        {Qt::Dialog, true, true, WS_EX_DLGMODALFRAME, "QWidget"},
        {Qt::Tool, true, true, WS_EX_TOOLWINDOW, "QTool"},
        {Qt::Popup, true, false, WS_EX_TOOLWINDOW, "QPopup"},
        {Qt::ToolTip, true, false, WS_EX_TOOLWINDOW, "QToolTip"},
        {Qt::SplashScreen, true, false, 0, "QWidget"},
    };
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Declared inside the loop, so each window is destroyed before the next kind is made and
        // before its owner goes.
        QWidget w(&owner, c.type);
        HWND h = Handle(&w);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
        EXPECT_EQ((style & WS_POPUP) != 0, c.popup);
        // WS_CAPTION is made of two bits, one of them shared with the plain border style, so the
        // whole mask is compared instead of testing for nonzero.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption);
        EXPECT_EQ((style & WS_CHILD), 0u);
        EXPECT_EQ(GetWindowLongW(h, GWL_EXSTYLE), c.exStyle);
        char name[32] = {};
        EXPECT_EQ(GetClassNameA(h, name, sizeof name), static_cast<int>(std::strlen(c.className)));
        EXPECT_STREQ(name, c.className);
        // Four bytes hold three characters and the terminator: "QToolTip" is cut to "QTo" and the
        // call returns 3, the count without the zero.
        char small[4] = {};
        EXPECT_EQ(GetClassNameA(h, small, sizeof small), 3);
        EXPECT_EQ(std::string(small), std::string(c.className).substr(0, 3));
    }
    QWidget w;
    EXPECT_EQ(GetWindowLongW(Handle(&w), 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST(UserWindows, VisibilityAndEnabledStateTrackTheWidget)
{
    QWidget top;
    auto* child = new QWidget(&top);
    HWND hTop = Handle(&top);
    HWND hChild = Handle(child);
    EXPECT_FALSE(IsWindowVisible(hTop));
    EXPECT_FALSE(IsWindowVisible(hChild));

    top.show();
    EXPECT_TRUE(IsWindowVisible(hTop));
    EXPECT_TRUE(IsWindowVisible(hChild));
    EXPECT_TRUE(GetWindowLongW(hTop, GWL_STYLE) & WS_VISIBLE);

    child->hide();
    EXPECT_FALSE(IsWindowVisible(hChild));
    // Shown again first, so that the hidden parent is the only reason left for the child to be
    // invisible.
    child->show();
    top.hide();
    EXPECT_FALSE(IsWindowVisible(hChild));  // a hidden ancestor hides it
    top.show();

    // Only the parent is disabled, and the style is read from the child, which must take the state
    // over.
    top.setEnabled(false);
    EXPECT_TRUE(GetWindowLongW(hChild, GWL_STYLE) & WS_DISABLED);
    top.setEnabled(true);
    EXPECT_FALSE(GetWindowLongW(hChild, GWL_STYLE) & WS_DISABLED);
}

// Returns FALSE once it has stored the 100th handle, which ends the enumeration and bounds the
// list.
BOOL CALLBACK Collect(HWND h, LPARAM lp)
{
    auto* out = reinterpret_cast<std::vector<HWND>*>(lp);
    out->push_back(h);
    return out->size() < 100;
}

BOOL CALLBACK StopAtFirst(HWND h, LPARAM lp)
{
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

TEST(UserWindows, EnumWindowsListsTopLevelWindowsInCreationOrder)
{
    QMainWindow first;
    QWidget second;
    auto* child = new QWidget(&second);
    HWND h1 = Handle(&first), h2 = Handle(&second), hc = Handle(child);
    auto* popup = new QWidget(&first, Qt::Popup);
    HWND h3 = Handle(popup);

    std::vector<HWND> seen;
    exectest::OnHostThread([&] { EXPECT_TRUE(EnumWindows(&Collect, reinterpret_cast<LPARAM>(&seen))); });
    // A handle that was not found gets the position seen.size(). That is why h1 must lie below it
    // and the child window, which is not top-level, must equal it.
    auto pos = [&](HWND h) { return std::find(seen.begin(), seen.end(), h) - seen.begin(); };
    ASSERT_LT(pos(h1), static_cast<long>(seen.size()));
    EXPECT_LT(pos(h1), pos(h2));
    EXPECT_LT(pos(h2), pos(h3));
    EXPECT_EQ(pos(hc), static_cast<long>(seen.size()));

    HWND firstSeen = nullptr;
    // A callback that stops the enumeration makes EnumWindows itself return FALSE, so this is the
    // expected result and not an error.
    EXPECT_FALSE(EnumWindows(&StopAtFirst, reinterpret_cast<LPARAM>(&firstSeen)));
    EXPECT_EQ(firstSeen, seen.front());
}

// The stand-in's application filter counts what may bring an object into
// reach of a walk down from the windows: one given a parent, an action added
// to a widget. A widget made in another is in reach already.
TEST(UserWindows, JoinsCountedOnTheApplicationsThread)
{
    ULONGLONG before = 0, now = 0;
    ASSERT_TRUE(winplat_QObjectsJoined(&before));
    QWidget top;
    // Declared after `top`, so it is destroyed first and detaches itself. In the reverse order,
    // `top` would delete a stack object as its child.
    QObject loose;
    QAction action(nullptr);
    ASSERT_TRUE(winplat_QObjectsJoined(&now));
    // The starting point is taken after the three objects exist, so whatever their construction
    // counted does not affect the comparisons.
    before = now;
    new QWidget(&top);
    ASSERT_TRUE(winplat_QObjectsJoined(&now));
    EXPECT_EQ(now, before) << "a widget in a widget";
    loose.setParent(&top);
    ASSERT_TRUE(winplat_QObjectsJoined(&now));
    EXPECT_GT(now, before) << "an object given a parent";
    before = now;
    top.addAction(&action);
    ASSERT_TRUE(winplat_QObjectsJoined(&now));
    EXPECT_GT(now, before) << "an action added to a widget";
    BOOL elsewhere = TRUE;
    exectest::OnHostThread([&] { elsewhere = winplat_QObjectsJoined(&now); });
    EXPECT_FALSE(elsewhere);
}

// What a walk that follows the joins reads: the object given a parent and
// the action added, in turn, from its count on; nothing once read; from
// before the filter watched, past what it keeps, or off the application's
// thread it says so and leaves the count as it was.
TEST(UserWindows, JoinsFollowedSinceACount)
{
    // Wraps the call so that each reported object's address lands in `seen`, passed through as the
    // context. `count` goes both ways: where to start reading, and on success where the next read
    // should start.
    const auto since = [](ULONGLONG* count, std::vector<const void*>* seen) {
        return winplat_QObjectsJoinedSince(
            count,
            [](void* o, void* context) -> BOOL {
                static_cast<std::vector<const void*>*>(context)->push_back(o);
                return TRUE;
            },
            seen);
    };
    QWidget top;
    QObject loose;
    QAction action(nullptr);
    ULONGLONG count = 0;
    ASSERT_TRUE(winplat_QObjectsJoined(&count));
    std::vector<const void*> seen;
    new QWidget(&top);
    loose.setParent(&top);
    top.addAction(&action);
    ASSERT_TRUE(since(&count, &seen));
    // The widget created inside `top` is absent, and the other two come in the order they joined.
    EXPECT_EQ(seen, (std::vector<const void*>{&loose, &action}));
    ULONGLONG now = 0;
    ASSERT_TRUE(winplat_QObjectsJoined(&now));
    EXPECT_EQ(count, now);
    // Emptied once here; the calls that follow must add nothing, which the last check confirms for
    // the failing ones as well.
    seen.clear();
    ASSERT_TRUE(since(&count, &seen));
    EXPECT_TRUE(seen.empty());

    ULONGLONG never = 0;
    EXPECT_FALSE(since(&never, &seen)) << "from before the filter watched";
    EXPECT_EQ(never, 0u);
    const ULONGLONG old = count;
    // `top` owns these objects and deletes them. Each gets its parent on construction, and 2000 of
    // them push the entries after `count` out of what is kept.
    for (int i = 0; i < 2000; ++i) new QObject(&top);
    EXPECT_FALSE(since(&count, &seen)) << "more than the watcher keeps";
    EXPECT_EQ(count, old);
    BOOL elsewhere = TRUE;
    exectest::OnHostThread([&] { elsewhere = since(&now, &seen); });
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
