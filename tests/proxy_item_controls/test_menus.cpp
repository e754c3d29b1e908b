// Menus and menu bars as lists of items: names, paths, owners, rectangles and
// windows, for wide and narrow bars, from the GUI thread and host threads.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <memory>

#include "item_controls_fixture.h"

using namespace item_controls;

namespace {

IkvQtMenuHelper* Menus() { return Get<IkvQtMenuHelper>(); }
IkvQtMenuBarHelper* Bars() { return Get<IkvQtMenuBarHelper>(); }
// The menu bar helper's own replacements of the menu methods.
IkvQtMenuHelper* BarMenus() { return Also<IkvQtMenuHelper, IkvQtMenuBarHelper>(); }
IkvQtViewPortProviderHelper* BarViewPort() { return Also<IkvQtViewPortProviderHelper, IkvQtMenuBarHelper>(); }

// Also checks that the call succeeded. b starts as null, so a call that fails without writing
// gives a null string and Take has nothing to free.
QString Path(IkvQtMenuHelper* helper, QWidget* w, int index)
{
    BSTR b = nullptr;
    EXPECT_EQ(S_OK, helper->GetItemPath(w, index, &b));
    return Take(b);
}

// Main window with '&File' (New, separator, Open, separator, Recent >, Close,
// Close) and '&Edit' in its menu bar.
struct MenuWindow {
    // Separators take up indexes, which gives File seven items: New 0, Open 2, Recent 4 and the
    // two Close items 5 and 6. The tests below rely on these numbers.
    MenuWindow()
    {
        file = window.menuBar()->addMenu("&File");
        file->addAction("New");
        file->addSeparator();
        file->addAction("&Open");
        file->addSeparator();
        recent = file->addMenu("Recent");
        recent->addAction("a.txt");
        recent->addAction("b.txt");
        file->addAction("Close");
        file->addAction("Close");
        edit = window.menuBar()->addMenu("&Edit");
        window.resize(400, 300);
        window.show();
        Pump(20);
    }
    QMainWindow window;
    // The menus belong to the window's menu bar and go away with it, so these pointers are not to
    // be deleted.
    QMenu* file;
    QMenu* recent;
    QMenu* edit;
};

}  // namespace

TEST(Menus, HelpersAreSeparateObjectsAndTheBarChainsTheMenuInterface)
{
    ASSERT_NE(nullptr, Menus());
    ASSERT_NE(nullptr, Bars());
    ASSERT_NE(nullptr, BarMenus());
    ASSERT_NE(nullptr, BarViewPort());
    IkvQtMenuBarHelper* none = nullptr;
    // The link goes one way: the bar's helper offers the menu interface, but the plain menu helper
    // does not offer the bar's.
    EXPECT_EQ(E_NOINTERFACE, Menus()->QueryInterface(IID_IkvQtMenuBarHelper, reinterpret_cast<void**>(&none)));
    // Different pointers show that BarMenus is not just the plain menu helper again, so tests
    // through it reach the bar's own methods.
    EXPECT_NE(static_cast<void*>(Menus()), static_cast<void*>(BarMenus()));
}

TEST(Menus, TextsNamesAndPathsOfNestedMenusSeparatorsAndDuplicates)
{
    MenuWindow m;
    // A path joins the menu titles and the item's text with '|', leaving out the '&' markers. An
    // item with no text, or with a text repeated in the same menu, is named by its index instead:
    // the two Close items become [5] and [6], the first separator [1].
    struct Case {
        QWidget* widget;
        int index;
        const char* text;
        const char* path;
    } cases[] = {
        {m.file, 0, "New", "File|New"},
        {m.file, 1, "", "File|[1]"},
        {m.file, 2, "Open", "File|Open"},
        {m.file, 3, "", "File|[3]"},
        {m.file, 4, "Recent", "File|Recent"},
        {m.file, 5, "Close", "File|[5]"},
        {m.file, 6, "Close", "File|[6]"},
        {m.recent, 1, "b.txt", "File|Recent|b.txt"},
        {m.window.menuBar(), 0, "File", "File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        BSTR text = nullptr;
        // The plain menu helper is used for all the rows, including the last one, whose widget is
        // a menu bar.
        ASSERT_EQ(S_OK, Menus()->GetItemText(c.widget, c.index, &text));
        EXPECT_EQ(QString(c.text), Take(text));
        EXPECT_EQ(QString(c.path), Path(Menus(), c.widget, c.index));
    }
    // Texts that differ only in their markers are no repeats.
    QMenu menu;
    // Repeats are judged on the raw texts, markers included. "Close" and "&Close" therefore count
    // as different, and both get the path "Close" rather than an index.
    menu.addAction("Close");
    menu.addAction("&Close");
    EXPECT_EQ("Close", Path(Menus(), &menu, 0));
    EXPECT_EQ("Close", Path(Menus(), &menu, 1));
    // Outside the list, from a host thread too.
    OnHostThread([&] {
        BSTR b = nullptr;
        // File's last index is 6, so 7 is the first one past the end.
        EXPECT_EQ(E_INVALIDARG, Menus()->GetItemPath(m.file, 7, &b));
        EXPECT_EQ(E_INVALIDARG, Menus()->GetItemText(m.file, -1, &b));
        EXPECT_EQ("File|Recent|a.txt", Path(Menus(), m.recent, 0));
    });
}

TEST(Menus, ItemStates)
{
    QMenu menu;
    QAction* check = menu.addAction("Check");
    check->setCheckable(true);
    check->setChecked(true);
    QAction* off = menu.addAction("Off");
    off->setEnabled(false);
    off->setChecked(true);  // not checkable: never reported checked
    menu.addSeparator();
    QMenu* sub = menu.addMenu("Sub");
    // Takes the query as a member pointer so that one lambda serves all the yes-or-no methods. b
    // starts as 42, so a value left unwritten does not pass for true.
    auto state = [&](HRESULT (STDMETHODCALLTYPE IkvQtMenuHelper::*get)(QWidget*, int, VARIANT_BOOL*), int i) {
        VARIANT_BOOL b = 42;
        EXPECT_EQ(S_OK, (Menus()->*get)(&menu, i, &b));
        return b == VARIANT_TRUE;
    };
    EXPECT_TRUE(state(&IkvQtMenuHelper::IsItemChecked, 0));
    EXPECT_FALSE(state(&IkvQtMenuHelper::IsItemChecked, 1));
    EXPECT_TRUE(state(&IkvQtMenuHelper::IsItemCheckable, 0));
    EXPECT_FALSE(state(&IkvQtMenuHelper::IsItemEnabled, 1));
    EXPECT_TRUE(state(&IkvQtMenuHelper::IsItemSeparator, 2));
    EXPECT_FALSE(state(&IkvQtMenuHelper::IsSubMenuVisible, 3));
    EXPECT_FALSE(state(&IkvQtMenuHelper::HasItemIcon, 0));
    QMenu* got = nullptr;
    EXPECT_EQ(S_OK, Menus()->GetSubMenu(&menu, 3, &got));
    EXPECT_EQ(sub, got);
    // An item without a submenu is not an error: the call succeeds, and got, which still held sub,
    // is set to null.
    EXPECT_EQ(S_OK, Menus()->GetSubMenu(&menu, 0, &got));
    EXPECT_EQ(nullptr, got);
    QAction* action = nullptr;
    EXPECT_EQ(S_OK, Menus()->GetAction(&menu, 1, &action));
    EXPECT_EQ(off, action);
    int count = 0;
    EXPECT_EQ(S_OK, Menus()->GetItemCount(&menu, &count));
    // The separator is counted along with the three other items.
    EXPECT_EQ(4, count);
}

TEST(Menus, ContextMenuPathAndOwners)
{
    MenuWindow m;
    QWidget plain;
    // The context menu has no title and adds nothing to a path, so its item is plain "Copy" and
    // the nested one "More|Paste".
    QMenu* context = new QMenu(&plain);
    context->addAction("Copy");
    QMenu* more = context->addMenu("More");
    more->addAction("Paste");
    EXPECT_EQ("Copy", Path(Menus(), context, 0));
    EXPECT_EQ("More|Paste", Path(Menus(), more, 0));

    QMenu parentless;
    // The owner is what lies beyond the whole chain of menus: recent leads through File to the
    // menu bar, more through context to plain. A menu without a parent is its own owner. Only the
    // context menu's chain, which ends at an ordinary widget, sets the flag.
    struct Case {
        QWidget* menu;
        QObject* owner;
        bool flag;
    } cases[] = {
        {m.recent, m.window.menuBar(), false},
        {more, &plain, true},
        {&parentless, &parentless, false},
    };
    for (const Case& c : cases) {
        QObject* owner = nullptr;
        VARIANT_BOOL flag = 42;
        EXPECT_EQ(S_OK, Menus()->GetMenuOwner(c.menu, &owner, &flag));
        EXPECT_EQ(c.owner, owner);
        EXPECT_EQ(c.flag ? VARIANT_TRUE : VARIANT_FALSE, flag);
    }
}

TEST(Menus, FindMenuComparesTitlesExactly)
{
    MenuWindow m;
    // Starts as a non-null value, so the null expected after the first search must come from the
    // helper.
    QMenu* found = reinterpret_cast<QMenu*>(1);
    BSTR plain = ::SysAllocString(u"File");
    BSTR marked = ::SysAllocString(u"&File");
    EXPECT_EQ(S_OK, Bars()->FindMenu(m.window.menuBar(), plain, &found));
    // The title is compared with its marker, so "File" does not match "&File". Finding nothing is
    // still S_OK; callers have to look at the pointer.
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(S_OK, Bars()->FindMenu(m.window.menuBar(), marked, &found));
    EXPECT_EQ(m.file, found);
    ::SysFreeString(plain);
    ::SysFreeString(marked);
}

TEST(Menus, ItemRectOfHiddenAndShownMenu)
{
    MenuWindow m;
    int x = 7, y = 7, w = 7, h = 7;
    // A hidden menu has no usable rectangle: the call fails, and it still fills in 0, 0 for the
    // position and -1, -1 for the size.
    EXPECT_EQ(E_FAIL, Menus()->GetItemRect(m.file, VARIANT_FALSE, 0, &x, &y, &w, &h));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(-1, w);
    EXPECT_EQ(-1, h);
    int window = 7;
    // Unlike the rectangle, the window handle of a hidden menu is a success with the value 0.
    EXPECT_EQ(S_OK, Menus()->GetWindowHandle(m.file, 0, &window));
    EXPECT_EQ(0, window);

    m.file->popup(QPoint(50, 60));
    // actionGeometry and mapToGlobal are read only once the menu is visible, as its layout and
    // position are settled by then.
    ASSERT_TRUE(PumpUntil([&] { return m.file->isVisible(); }));
    const QRect expected = m.file->actionGeometry(m.file->actions().at(2));
    const QPoint global = m.file->mapToGlobal(expected.topLeft());
    OnHostThread([&] {
        // The flag selects the coordinates: VARIANT_FALSE gives the menu's own, VARIANT_TRUE the
        // screen's.
        EXPECT_EQ(S_OK, Menus()->GetItemRect(m.file, VARIANT_FALSE, 2, &x, &y, &w, &h));
        EXPECT_EQ(expected, QRect(x, y, w, h));
        EXPECT_EQ(S_OK, Menus()->GetItemRect(m.file, VARIANT_TRUE, 2, &x, &y, &w, &h));
        EXPECT_EQ(global, QPoint(x, y));
        EXPECT_EQ(S_OK, Menus()->GetWindowHandle(m.file, 0, &window));
    });
    EXPECT_EQ(static_cast<int>(m.file->effectiveWinId()), window);
    int at = 42;
    // The point is given in the menu's own coordinates, matching the rectangle from
    // actionGeometry.
    EXPECT_EQ(S_OK, Menus()->GetItemAt(m.file, expected.center().x(), expected.center().y(), &at));
    EXPECT_EQ(2, at);
    m.file->hide();
}

TEST(Menus, ItemAtOnAMenuBarUsesTheBarsOwnLayout)
{
    MenuWindow m;
    QMenuBar* bar = m.window.menuBar();
    const QRect edit = bar->actionGeometry(m.edit->menuAction());
    int at = 42;
    EXPECT_EQ(S_OK, BarMenus()->GetItemAt(bar, edit.center().x(), edit.center().y(), &at));
    EXPECT_EQ(1, at);
    // The window is 400 wide and its two short titles sit at the left, so x = 399 falls on no
    // item. That gives -1 with S_OK, not an error.
    EXPECT_EQ(S_OK, BarMenus()->GetItemAt(bar, 399, 2, &at));
    EXPECT_EQ(-1, at);
}

TEST(Menus, WideMenuBarShowsEveryItemInTheBar)
{
    MenuWindow m;
    QMenuBar* bar = m.window.menuBar();
    OnHostThread([&] {
        for (int i = 0; i < 2; ++i) {
            VARIANT_BOOL visible = VARIANT_FALSE;
            EXPECT_EQ(S_OK, Bars()->IsItemVisible(bar, i, &visible));
            EXPECT_EQ(VARIANT_TRUE, visible);
            int x = 0, y = 0, w = 0, h = 0;
            EXPECT_EQ(S_OK, BarMenus()->GetItemRect(bar, VARIANT_FALSE, i, &x, &y, &w, &h));
            // Even through the bar's helper the rectangle is in the bar's own coordinates, as
            // VARIANT_FALSE was passed.
            EXPECT_EQ(bar->actionGeometry(bar->actions().at(i)), QRect(x, y, w, h));
            int window = 0;
            EXPECT_EQ(S_OK, BarMenus()->GetWindowHandle(bar, i, &window));
            // effectiveWinId gives the nearest native window, so the check holds whether or not
            // the bar has a window of its own.
            EXPECT_EQ(static_cast<int>(bar->effectiveWinId()), window);
        }
    });
}

TEST(Menus, NarrowMenuBarReportsTrailingItemsThroughTheExtensionPopup)
{
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    // Eight long titles cannot fit in a window 200 wide, which makes the bar move the last ones to
    // its extension popup.
    for (int i = 0; i < 8; ++i) bar->addMenu(QString("Menu number %1").arg(i))->addAction("x");
    window.resize(200, 150);
    window.show();
    Pump(50);
    QObject* extension = nullptr;
    // For a menu bar, view port 0 is the extension button itself, from which the popup menu is
    // reached below.
    ASSERT_EQ(S_OK, BarViewPort()->GetViewPort(bar, 0, &extension));
    auto* button = qobject_cast<QToolButton*>(extension);
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->isVisible());
    ASSERT_NE(nullptr, button->menu());

    std::vector<bool> visible(8);
    OnHostThread([&] {
        for (int i = 0; i < 8; ++i) {
            VARIANT_BOOL v = 42;
            EXPECT_EQ(S_OK, Bars()->IsItemVisible(bar, i, &v));
            visible[i] = v == VARIANT_TRUE;
        }
    });
    EXPECT_TRUE(visible.front());
    EXPECT_FALSE(visible.back());
    // The visible ones come first, then only trailing ones are in the popup.
    for (int i = 1; i < 8; ++i) {
        // A visible item needs a visible one before it. Yes, yes, no passes; yes, no, yes would
        // fail at i = 2.
        if (visible[i]) {
            EXPECT_TRUE(visible[i - 1]) << i;
        }
    }

    // A trailing item's rectangle is the popup's, once the popup shows it.
    QMenu* popup = button->menu();
    popup->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(PumpUntil([&] { return popup->isVisible(); }));
    // The bar and the popup share the same QAction, so the popup can be asked for the geometry of
    // the bar's last action.
    QAction* last = bar->actions().last();
    const QRect expected = popup->actionGeometry(last);
    int x = 0, y = 0, w = 0, h = 0, handle = 0;
    OnHostThread([&] {
        // 7 is the item's index in the bar, although the answer comes from the popup, where fewer
        // items stand before it.
        EXPECT_EQ(S_OK, BarMenus()->GetItemRect(bar, VARIANT_FALSE, 7, &x, &y, &w, &h));
        EXPECT_EQ(S_OK, BarMenus()->GetWindowHandle(bar, 7, &handle));
    });
    EXPECT_TRUE(expected.isValid());
    EXPECT_EQ(expected, QRect(x, y, w, h));
    // The handle has to change along with the rectangle, since the coordinates are relative to the
    // popup and not to the bar.
    EXPECT_EQ(static_cast<int>(popup->effectiveWinId()), handle);
    popup->hide();
}

TEST(Menus, MenuBarWithoutExtensionButtonHasNoViewPort)
{
    // A bar whose extension button is gone.
    QMenuBar bar;
    for (QObject* child : bar.children())
        if (qobject_cast<QToolButton*>(child)) delete child;
    QObject* out = reinterpret_cast<QObject*>(1);
    // Index 0 is valid for a bar, so the missing button gives E_FAIL, and the out pointer is still
    // reset to null.
    EXPECT_EQ(E_FAIL, BarViewPort()->GetViewPort(&bar, 0, &out));
    EXPECT_EQ(nullptr, out);
}
