// Tab widgets, tool buttons and combo boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <string>

#include "controls_fixture.h"

using namespace controlstest;

namespace {

// Builds a tab widget whose tabs keep their full text, since eliding could shrink them until they
// fit and no scroll buttons would be needed. The window becomes its parent and so deletes it, and
// Add runs the event loop, so the layout is done on return.
QTabWidget* MakeTabs(Window& window, int count, int width, bool scrollButtons)
{
    auto* tabs = new QTabWidget;
    tabs->setUsesScrollButtons(scrollButtons);
    tabs->setElideMode(Qt::ElideNone);
    for (int i = 0; i < count; ++i) tabs->addTab(new QWidget, QString("Tab number %1").arg(i));
    tabs->resize(width, 120);
    return window.Add(tabs);
}

// Finds the first tool button inside the tab bar, which is where Qt keeps its scroll arrows. The
// result may be null or a hidden button, so callers check both.
QToolButton* ScrollButton(QTabWidget* tabs)
{
    return tabs->findChild<QTabBar*>()->findChild<QToolButton*>();
}

// Reads three tabs that differ in text and state, then asks for the tab bar through the viewport
// interface.
TEST(TabWidgetHelper, TextsCountsAndState)
{
    IkvQtTabWidgetHelper* helper = Get<IkvQtTabWidgetHelper>();
    QTabWidget tabs;
    tabs.addTab(new QWidget, "&General");
    tabs.addTab(new QWidget, "R&&D");
    tabs.addTab(new QWidget, "");
    tabs.setTabEnabled(1, false);
    tabs.setCurrentIndex(2);
    // Mnemonic markers are removed as on screen: a single "&" disappears and "&&" becomes one "&".
    const struct {
        int index;
        const char16_t* text;
        VARIANT_BOOL enabled;
    } cases[] = {{0, u"General", VARIANT_TRUE}, {1, u"R&D", VARIANT_FALSE}, {2, u"", VARIANT_TRUE}};
    for (const auto& c : cases) {
        OutBstr text;
        VARIANT_BOOL enabled = 0;
        EXPECT_EQ(helper->GetTabText(&tabs, c.index, &text), S_OK);
        EXPECT_EQ(helper->IsTabEnabled(&tabs, c.index, &enabled), S_OK);
        EXPECT_EQ(Text(text.b), std::u16string(c.text));
        EXPECT_EQ(enabled, c.enabled) << c.index;
    }
    int count = 0, current = 0;
    EXPECT_EQ(helper->GetTabCount(&tabs, &count), S_OK);
    EXPECT_EQ(helper->GetCurrentIndex(&tabs, &current), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 2);

    IkvQtViewPortProviderHelper* view = nullptr;
    helper->QueryInterface(IID_IkvQtViewPortProviderHelper, reinterpret_cast<void**>(&view));
    ASSERT_NE(view, nullptr);
    QObject* bar = nullptr;
    EXPECT_EQ(view->GetViewPort(&tabs, 0, &bar), S_OK);
    EXPECT_EQ(bar, tabs.findChild<QTabBar*>());
    // Part 0 is the tab bar and a tab widget has no other part. bar still holds the earlier
    // result, so the failing call must clear it.
    EXPECT_EQ(view->GetViewPort(&tabs, 1, &bar), E_FAIL);
    EXPECT_EQ(bar, nullptr);
    view->Release();
}

// Maps each tab's rectangle to the window, adds the frame offset and compares it with the helper,
// on the GUI thread and then from a host thread.
TEST(TabWidgetHelper, TabRectsRelativeToTheWindow)
{
    IkvQtTabWidgetHelper* helper = Get<IkvQtTabWidgetHelper>();
    Window window;
    // No scroll buttons, so the bar stays unscrolled and the first tab starts at its edge.
    QTabWidget* tabs = MakeTabs(window, 3, 380, false);
    tabs->move(10, 15);
    QTabBar* bar = tabs->findChild<QTabBar*>();
    const QPoint frame(window.top.geometry().topLeft() - window.top.frameGeometry().topLeft());
    for (int i = 0; i < 3; ++i) {
        int x = 0, y = 0, width = 0, height = 0;
        EXPECT_EQ(helper->GetTabRect(tabs, i, &x, &y, &width, &height), S_OK);
        const QRect expected = bar->tabRect(i);
        EXPECT_EQ(QPoint(x, y), bar->mapTo(&window.top, expected.topLeft()) + frame) << i;
        EXPECT_EQ(QSize(width, height), expected.size()) << i;
        EXPECT_GT(width, 0);
    }
    // Non-zero beforehand, so that the empty size below proves the outputs were written even
    // though no such tab exists.
    int x = 5, y = 5, width = 5, height = 5;
    EXPECT_EQ(helper->GetTabRect(tabs, 3, &x, &y, &width, &height), S_OK);  // beyond the last tab
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // The same from a host thread.
    int hostWidth = 0;
    // The lambda writes to locals that are read on the next line, so the call must be finished
    // when OnHostThread returns.
    OnHostThread([&] { helper->GetTabRect(tabs, 1, &x, &y, &hostWidth, &height); });
    EXPECT_EQ(hostWidth, bar->tabRect(1).width());
}

// The helper selects a tab itself only when the host could not click it.
TEST(TabWidgetHelper, SetCurrentIndexOnlyWhenScrollButtonsShow)
{
    IkvQtTabWidgetHelper* helper = Get<IkvQtTabWidgetHelper>();
    Window window;
    // Scroll buttons are allowed here, but three tabs fit into 390 pixels, so none are needed.
    QTabWidget* wide = MakeTabs(window, 3, 390, true);
    QTabWidget* noButtons = MakeTabs(window, 30, 160, false);
    QTabWidget* scrolling = MakeTabs(window, 30, 160, true);
    // The table below rests on these two facts. Should a style lay the tabs out differently, the
    // test stops here and not with a puzzling result later.
    ASSERT_TRUE(ScrollButton(scrolling) && ScrollButton(scrolling)->isVisible());
    ASSERT_FALSE(ScrollButton(noButtons) && ScrollButton(noButtons)->isVisible());

    // The rows run in order and share widgets: the last expects 20 because the row before it moved
    // that widget there, and an index of 99 must leave it alone.
    const struct {
        const char* name;
        QTabWidget* tabs;
        int index;
        VARIANT_BOOL changed;
        int current;
    } cases[] = {
        {"current tab shown whole", wide, 0, VARIANT_FALSE, 0},
        {"other tab without scroll buttons", noButtons, 20, VARIANT_FALSE, 0},
        {"other tab behind scroll buttons", scrolling, 20, VARIANT_TRUE, 20},
        {"index beyond the tabs", scrolling, 99, VARIANT_FALSE, 20},
    };
    for (const auto& c : cases) {
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so an output left unwritten is noticed.
        VARIANT_BOOL changed = 7;
        EXPECT_EQ(helper->SetCurrentIndex(c.tabs, c.index, &changed), S_OK) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(c.tabs->currentIndex(), c.current) << c.name;
    }
}

// Reads all the flags of one button, changes every one of them and reads them again.
TEST(ToolButtonHelper, StateAsShown)
{
    IkvQtToolButtonHelper* helper = Get<IkvQtToolButtonHelper>();
    Window window;
    auto* button = window.Add(new QToolButton);
    button->setText("&Run");
    OutBstr text;
    EXPECT_EQ(helper->GetText(button, &text), S_OK);
    EXPECT_EQ(Text(text.b), u"&Run");  // markers kept

    // Returns the flags in a fixed order, which the expectations and the index 1 for "checked"
    // below rely on. Only EXPECT fits in here, since ASSERT needs a function that returns nothing.
    auto flags = [&] {
        VARIANT_BOOL enabled = 0, checked = 0, checkable = 0, visible = 0, menu = 0;
        EXPECT_EQ(helper->IsEnabled(button, &enabled), S_OK);
        EXPECT_EQ(helper->IsChecked(button, &checked), S_OK);
        EXPECT_EQ(helper->IsCheckable(button, &checkable), S_OK);
        EXPECT_EQ(helper->IsVisible(button, &visible), S_OK);
        EXPECT_EQ(helper->HasMenu(button, &menu), S_OK);
        return std::vector<VARIANT_BOOL>{enabled, checked, checkable, visible, menu};
    };
    const VARIANT_BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;
    EXPECT_EQ(flags(), (std::vector<VARIANT_BOOL>{T, F, F, T, F}));
    button->setCheckable(true);
    button->setChecked(true);
    // The button does not take ownership of its menu. Declared after the window, the menu is
    // destroyed first, while the button still exists.
    QMenu menu;
    button->setMenu(&menu);
    button->setEnabled(false);
    button->hide();
    // Disabling and hiding the button must not hide its other states: it still reports checked,
    // checkable and a menu.
    EXPECT_EQ(flags(), (std::vector<VARIANT_BOOL>{F, T, T, F, T}));
    button->setChecked(true);
    button->setCheckable(false);  // a button that cannot be checked is never reported checked
    EXPECT_EQ(flags()[1], F);
}

// Makes a combo box that the window owns. Filling an empty box makes its first item current, so
// index 0 is selected on return unless the list is empty.
QComboBox* MakeCombo(Window& window, const QStringList& items)
{
    auto* combo = new QComboBox;
    combo->addItems(items);
    return window.Add(combo);
}

// Separates the typed text from the items, and checks the counts on both threads.
TEST(ComboBoxHelper, ItemTextsAndCounts)
{
    IkvQtComboBoxHelper* helper = Get<IkvQtComboBoxHelper>();
    Window window;
    QComboBox* combo = MakeCombo(window, {"alpha", "beta", "gamma"});
    combo->setEditable(true);
    combo->setCurrentIndex(1);
    // Typing does not select anything: "beta" stays current at index 1 while the edit field shows
    // "typed".
    combo->lineEdit()->setText("typed");
    // Index -1 asks for the text shown, here the typed one. Other indexes without an item, such as
    // 3 and -7, succeed with no text.
    const struct {
        int index;
        const char16_t* text;
    } cases[] = {{0, u"alpha"}, {2, u"gamma"}, {-1, u"typed"}, {3, u""}, {-7, u""}};
    for (const auto& c : cases) {
        OutBstr text;
        EXPECT_EQ(helper->GetItemText(combo, c.index, &text), S_OK);
        EXPECT_EQ(Text(text.b), std::u16string(c.text)) << c.index;
        // Text turns a null and an empty BSTR into the same empty string, so null needs a check of
        // its own.
        if (!*c.text) {
            EXPECT_EQ(text.b, nullptr);
        }
    }
    int index = 0;
    EXPECT_EQ(helper->GetCurrentIndex(combo, &index), S_OK);
    EXPECT_EQ(index, 1);

    IkvQtBaseItemsWidgetHelper* items = nullptr;
    helper->QueryInterface(IID_IkvQtBaseItemsWidgetHelper, reinterpret_cast<void**>(&items));
    ASSERT_NE(items, nullptr);
    int count = 0, mode = 0;
    EXPECT_EQ(items->GetItemCount(combo, &count), S_OK);
    EXPECT_EQ(count, 3);
    count = 0;
    // Starts as a failure, and count was reset to 0, so both passing values must come from the
    // host thread's call.
    HRESULT hr = E_UNEXPECTED;
    OnHostThread([&] { hr = items->GetItemCount(combo, &count); });  // counted on the GUI thread
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items->GetSelectionMode(combo, &mode), S_OK);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(items->SelectAll(combo, VARIANT_TRUE), S_OK);
    // A combo box holds one current item, so selecting all succeeds but leaves the index at 1.
    EXPECT_EQ(combo->currentIndex(), 1);
    items->Release();
}

// Opens and closes the list through the helper and checks each step against Qt's own view.
TEST(ComboBoxHelper, DropDownVisibility)
{
    IkvQtComboBoxHelper* helper = Get<IkvQtComboBoxHelper>();
    Window window;
    QComboBox* combo = MakeCombo(window, {"a", "b"});
    // Starts true, so the false expected for a list that was never opened must have been written.
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(helper->IsDropDownVisible(combo, &visible), S_OK);  // never opened
    EXPECT_EQ(visible, VARIANT_FALSE);

    // Only exactly VARIANT_TRUE opens the list. The 1 comes while it is open and closes it, unlike
    // the scroll area's direction flag, where any non-zero value counts as true.
    const struct {
        VARIANT_BOOL set;
        VARIANT_BOOL shown;
    } cases[] = {{VARIANT_TRUE, VARIANT_TRUE}, {VARIANT_BOOL(1), VARIANT_FALSE}, {VARIANT_TRUE, VARIANT_TRUE},
                 {VARIANT_FALSE, VARIANT_FALSE}};
    for (const auto& c : cases) {
        EXPECT_EQ(helper->SetDropDownVisible(combo, c.set), S_OK);
        // Gives the popup's show and hide events time to run before its state is read.
        Pump(10);
        EXPECT_EQ(helper->IsDropDownVisible(combo, &visible), S_OK);
        EXPECT_EQ(visible, c.shown) << c.set;
        EXPECT_EQ(combo->view()->isVisible(), c.shown == VARIANT_TRUE);
    }

    // From a host thread, through the GUI thread.
    OnHostThread([&] { helper->SetDropDownVisible(combo, VARIANT_TRUE); });
    // Reset, so that the true below comes from the second host-thread call.
    visible = VARIANT_FALSE;
    OnHostThread([&] { helper->IsDropDownVisible(combo, &visible); });
    EXPECT_EQ(visible, VARIANT_TRUE);
    combo->hidePopup();
}

// Asks for item rectangles before the popup has a window, after it was shown once, and for an item
// that does not exist, then scrolls the list.
TEST(ComboBoxHelper, ItemRectsAfterThePopupWasShownOnce)
{
    IkvQtComboBoxHelper* helper = Get<IkvQtComboBoxHelper>();
    Window window;
    QStringList texts;
    for (int i = 0; i < 40; ++i) texts << QString("item %1").arg(i);
    QComboBox* combo = MakeCombo(window, texts);
    // With 5 of 40 rows showing, item 35 starts out of sight and the scrolling test has work to
    // do.
    combo->setMaxVisibleItems(5);

    // Before the popup has a window a host thread gets a failure, never unwritten outputs.
    int x = 9, y = 9, width = 9, height = 9;
    HRESULT hr = S_OK;
    OnHostThread([&] { hr = helper->GetItemRect(combo, 1, &x, &y, &width, &height); });
    EXPECT_EQ(hr, E_FAIL);
    // The outputs held 9, so zeros show that the helper cleared them although it failed.
    EXPECT_EQ(QRect(x, y, width, height), QRect(0, 0, 0, 0));

    // Showing the popup once creates its window and lays out the list. Both remain after hiding,
    // which is why the rectangles below can be had while it is closed.
    combo->showPopup();
    Pump(20);
    combo->hidePopup();
    Pump(20);
    QAbstractItemView* view = combo->view();
    // The popup is a top-level window of its own, so item positions are relative to its frame and
    // not to the test window's.
    QWidget* popup = view->window();
    const QPoint frame(popup->geometry().topLeft() - popup->frameGeometry().topLeft());
    for (int i : {0, 3}) {
        // As the user sees it: the item inside the list's viewport (Qt lays
        // items out wider than the list).
        const QRect expected = view->visualRect(view->model()->index(i, 0)) & view->viewport()->rect();
        EXPECT_EQ(helper->GetItemRect(combo, i, &x, &y, &width, &height), S_OK);
        EXPECT_EQ(QPoint(x, y), view->viewport()->mapTo(popup, expected.topLeft()) + frame) << i;
        EXPECT_EQ(QSize(width, height), expected.size());
        EXPECT_GT(height, 0);
        // A separate variable, so that the height from the first call cannot stand in for the host
        // thread's result.
        int hostHeight = 0;
        OnHostThread([&] { hr = helper->GetItemRect(combo, i, &x, &y, &width, &hostHeight); });
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(hostHeight, expected.height());
    }
    // No such item: every output written, as an empty rectangle.
    x = y = width = height = 9;
    // Items run from 0 to 39, so 40 is the first missing one. That is a success with an empty
    // rectangle, whereas a popup without a window was a failure.
    EXPECT_EQ(helper->GetItemRect(combo, 40, &x, &y, &width, &height), S_OK);
    EXPECT_EQ(QRect(x, y, width, height), QRect(0, 0, 0, 0));
    EXPECT_FALSE(combo->view()->isVisible());  // asking shows nothing

    // Scrolling an item of the list into view.
    combo->showPopup();
    Pump(20);
    EXPECT_EQ(helper->ScrollToItem(combo, 35), S_OK);
    // visualRect is in viewport coordinates, so a row that is scrolled out of sight does not meet
    // the viewport's rectangle.
    const QRect shown = view->visualRect(view->model()->index(35, 0));
    EXPECT_TRUE(view->viewport()->rect().intersects(shown));
    EXPECT_EQ(helper->ScrollToItem(combo, 99), S_OK);  // no such item: nothing to do
    combo->hidePopup();

    IkvQtViewPortProviderHelper* viewports = nullptr;
    helper->QueryInterface(IID_IkvQtViewPortProviderHelper, reinterpret_cast<void**>(&viewports));
    ASSERT_NE(viewports, nullptr);
    QObject* viewport = nullptr;
    EXPECT_EQ(viewports->GetViewPort(combo, 0, &viewport), S_OK);
    EXPECT_EQ(viewport, view->viewport());
    // A combo box has the list's viewport as part 0 and nothing more: part 1 fails and clears the
    // pointer left by the call before.
    EXPECT_EQ(viewports->GetViewPort(combo, 1, &viewport), E_FAIL);
    EXPECT_EQ(viewport, nullptr);
    viewports->Release();
}

}  // namespace
