// Every rectangle a host clicks, clicked as a user would: a mouse press and
// release synthesized through the platform's input path at the centre of the
// rectangle the helper gave, on the shown control; the click must choose what
// the rectangle names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "item_controls_fixture.h"
#include "kvQtControlHelpers.h"
#include "helper_rects.h"

using namespace item_controls;
using gui_test::AskRect;

namespace {

// The control under test in a shown window, the helper's answer for one of
// its parts, and whether a click has chosen that part.
struct Scene {
    // Owns the window and, through Qt's parent links, the control in it, so the raw widget
    // pointers captured by ask and chosen stay valid while the scene lives.
    std::unique_ptr<QWidget> top;
    std::function<gui_test::HelperRect()> ask;  // called on a host thread
    // Evaluated on the GUI thread after the click. Call it once: the menu bar scene's version also
    // closes the menu it finds open.
    std::function<bool()> chosen;
};

// One row of the parameter list. It holds a function pointer rather than a finished scene, because
// a widget needs a running QApplication and the list is built outside the test body.
struct ClickCase {
    const char* name;
    Scene (*make)();
};

// A window holding w, shown.
std::unique_ptr<QWidget> Shown(QWidget* w, QSize size = QSize(320, 240))
{
    auto top = std::make_unique<QWidget>();
    // Adding w to the layout reparents it to top, so the returned pointer is the only owner a
    // caller has to keep.
    auto* layout = new QVBoxLayout(top.get());
    layout->addWidget(w);
    top->resize(size);
    top->show();
    // Lets the show and layout events be handled first; a rectangle asked for before that could
    // describe the control's geometry before layout.
    Pump(30);
    return top;
}

// Numbers from 0, so a text's number equals its row: Texts("item", 6) runs from "item 0" to "item
// 5".
QStringList Texts(const QString& stem, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << QString("%1 %2").arg(stem).arg(i);
    return texts;
}

gui_test::HelperRect ComboItem(QComboBox* combo, int index)
{
    // The drop-down list is a top-level window of its own, so the window of the combo's view is
    // passed here, not the window that holds the combo box.
    return AskRect(combo->view()->window(), [&](int* x, int* y, int* w, int* h) {
        return Get<IkvQtComboBoxHelper>()->GetItemRect(combo, index, x, y, w, h);
    });
}

// The combo box's drop-down list shown by the helper, as a host shows it
// before it clicks an item; the popup ignores a release too soon after it opened.
Scene ComboScene(QComboBox* combo, int index, int scrolledTo = -1)
{
    // Expects an index other than 0: a filled combo box starts at item 0, so choosing 0 would
    // leave currentIndex unchanged and prove nothing.
    Scene s;
    s.top = Shown(combo);
    OnHostThread([&] {
        Get<IkvQtComboBoxHelper>()->SetDropDownVisible(combo, VARIANT_TRUE);
        // With the default of -1 the list stays where it opened.
        if (scrolledTo >= 0) Get<IkvQtComboBoxHelper>()->ScrollToItem(combo, scrolledTo);
    });
    Pump(QApplication::doubleClickInterval() + 50);
    s.ask = [combo, index] { return ComboItem(combo, index); };
    // Both halves matter. A press that only highlights a row leaves the list open, and a click
    // beside the list closes it without changing the index.
    s.chosen = [combo, index] { return combo->currentIndex() == index && !combo->view()->isVisible(); };
    return s;
}

Scene ShortComboItems()
{
    // Six items fit within a combo box's default limit of ten visible rows, so this is the plain
    // case with no scrolling.
    auto* combo = new QComboBox;
    combo->addItems(Texts("item", 6));
    return ComboScene(combo, 4);
}

// Items far wider than the drop-down list: their rectangles as the user
// sees them end at the list's edge.
Scene LongComboItemsInANarrowList()
{
    auto* combo = new QComboBox;
    combo->addItems(Texts("an item whose text is far wider than the list it is shown in", 6));
    // The fixed width, the size policy and the short minimum length together keep the combo box
    // from growing to fit its texts.
    combo->setFixedWidth(68);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    Scene s = ComboScene(combo, 3);
    QWidget* popup = combo->view()->window();
    // Narrowed only after ComboScene has opened the list, since opening it sets the popup's
    // geometry anew. If the helper reported an unclipped row 400 wide, its centre would be at 200,
    // well outside a list 68 wide, and the click would miss.
    popup->resize(68, popup->height());
    Pump(30);
    return s;
}

// An item far down a long list, shown by the helper's scrolling to one past it.
Scene ScrolledComboItem()
{
    auto* combo = new QComboBox;
    combo->addItems(Texts("item", 40));
    // Asks for five rows at a time out of 40, so that row 30 is far from where the list opens and
    // has to be scrolled to.
    combo->setMaxVisibleItems(5);
    return ComboScene(combo, 30, 35);
}

Scene ListItem()
{
    auto* list = new QListWidget;
    list->addItems(Texts("a list item with a text far wider than its narrow list", 8));
    // Narrower than the item texts, so an unclipped rectangle would put the centre of row 2 beyond
    // the list's edge.
    list->setFixedWidth(90);
    Scene s;
    s.top = Shown(list);
    s.ask = [list] {
        return AskRect(list->window(), [&](int* x, int* y, int* w, int* h) {
            return Get<IkvQtListWidgetHelper>()->GetItemRect(list, 2, x, y, w, h);
        });
    };
    s.chosen = [list] { return list->currentRow() == 2; };
    return s;
}

// The table has no parent yet; it gets an owner when the caller hands it to Shown. Each cell's
// text is its own position, such as "2,1".
QTableWidget* MakeTable()
{
    auto* table = new QTableWidget(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) table->setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
    return table;
}

// A cell, or with row or column -1 a section of the column's or the row's header.
gui_test::HelperRect TableCell(QTableWidget* table, int row, int column)
{
    // Coordinates are taken against the top-level window rather than the table, as the click is
    // sent there.
    return AskRect(table->window(), [&](int* x, int* y, int* w, int* h) {
        return Get<IkvQtTableWidgetHelper>()->GetCellRect(table, row, column, x, y, w, h);
    });
}

// Row and column differ, so a helper that swapped the two would lead the click to cell (1, 2) and
// fail.
Scene TableCellScene()
{
    QTableWidget* table = MakeTable();
    Scene s;
    s.top = Shown(table);
    s.ask = [table] { return TableCell(table, 2, 1); };
    s.chosen = [table] { return table->currentRow() == 2 && table->currentColumn() == 1; };
    return s;
}

Scene ColumnHeaderScene()
{
    QTableWidget* table = MakeTable();
    Scene s;
    s.top = Shown(table);
    s.ask = [table] { return TableCell(table, -1, 2); };
    // True only if every cell of the column is selected. A click that landed on a cell instead of
    // the header would select just that cell.
    s.chosen = [table] { return table->selectionModel()->isColumnSelected(2, QModelIndex()); };
    return s;
}

Scene RowHeaderScene()
{
    QTableWidget* table = MakeTable();
    Scene s;
    s.top = Shown(table);
    s.ask = [table] { return TableCell(table, 3, -1); };
    // As with the column, the whole row has to be selected, which a click on a single cell does
    // not do.
    s.chosen = [table] { return table->selectionModel()->isRowSelected(3, QModelIndex()); };
    return s;
}

Scene TreeCell()
{
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setHeaderLabels({"Name", "Value"});
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < 5; ++i) {
        auto* item = new QTreeWidgetItem(tree, {QString("top %1").arg(i), QString("value %1").arg(i)});
        // Must stay the item whose text is "top 3", the name that the path below looks up.
        if (i == 3) target = item;
    }
    Scene s;
    s.top = Shown(tree);
    s.ask = [tree] {
        VARIANT path;
        ::VariantInit(&path);
        path.vt = VT_ARRAY | VT_VARIANT;
        // The path is an array of VARIANTs with one text for each level of the tree; a top-level
        // item needs a single element.
        path.parray = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
        VARIANT name;
        ::VariantInit(&name);
        name.vt = VT_BSTR;
        name.bstrVal = ::SysAllocString(u"top 3");
        // SafeArrayPutElement stores a copy of the VARIANT and its string, so name is cleared at
        // once, while clearing path later frees the array with the copy in it.
        LONG at = 0;
        ::SafeArrayPutElement(path.parray, &at, &name);
        ::VariantClear(&name);
        int failedAt = 0;
        gui_test::HelperRect r = AskRect(tree->window(), [&](int* x, int* y, int* w, int* h) {
            return Get<IkvQtTreeWidgetHelper>()->GetItemRect(tree, path, 1, x, y, w, h, &failedAt);
        });
        ::VariantClear(&path);
        return r;
    };
    s.chosen = [tree, target] { return tree->currentItem() == target && tree->currentColumn() == 1; };
    return s;
}

Scene Tab()
{
    auto* tabs = new QTabWidget;
    // The first tab added becomes the current one, so tab 2 can be current only through the click.
    for (int i = 0; i < 3; ++i) tabs->addTab(new QWidget, QString("tab %1").arg(i));
    Scene s;
    s.top = Shown(tabs);
    s.ask = [tabs] {
        return AskRect(tabs->window(), [&](int* x, int* y, int* w, int* h) {
            return Get<IkvQtTabWidgetHelper>()->GetTabRect(tabs, 2, x, y, w, h);
        });
    };
    s.chosen = [tabs] { return tabs->currentIndex() == 2; };
    return s;
}

Scene CheckBoxIndicator()
{
    auto* box = new QCheckBox("check me");
    Scene s;
    s.top = Shown(box);
    s.ask = [box] {
        int handle = 0;
        return AskRect(box->window(), [&](int* x, int* y, int* w, int* h) {
            return Also<IkvQtRectProviderHelper, IkvQtCheckBoxHelper>()->GetIndicatorRect(box, 0, &handle, x, y, w, h);
        });
    };
    // The box starts unchecked, so a single click that reaches it leaves it checked.
    s.chosen = [box] { return box->isChecked(); };
    return s;
}

// A menu of a menu bar, opened; its item asked for on the screen.
Scene MenuItem()
{
    auto* window = new QMainWindow;
    QMenu* file = window->menuBar()->addMenu("&File");
    file->addAction("New");
    file->addSeparator();
    QAction* open = file->addAction("Open");
    // Shared by the slot and by chosen, both of which outlive this function's locals.
    auto triggered = std::make_shared<bool>(false);
    QObject::connect(open, &QAction::triggered, [triggered] { *triggered = true; });
    window->resize(320, 240);
    window->show();
    Pump(30);
    // popup returns at once, unlike exec, so the test goes on while the menu is open.
    file->popup(window->mapToGlobal(QPoint(20, 40)));
    PumpUntil([file] { return file->isVisible(); });
    Pump(QApplication::doubleClickInterval() + 50);
    Scene s;
    s.top.reset(window);
    s.ask = [file] {
        // No window is passed because VARIANT_TRUE asks for screen coordinates. Item 2 is "Open",
        // as the separator counts as item 1.
        return AskRect(nullptr, [&](int* x, int* y, int* w, int* h) {
            return Get<IkvQtMenuHelper>()->GetItemRect(file, VARIANT_TRUE, 2, x, y, w, h);
        });
    };
    s.chosen = [triggered] { return *triggered; };
    return s;
}

Scene MenuBarItem()
{
    auto* window = new QMainWindow;
    window->menuBar()->addMenu("&File")->addAction("New");
    QMenu* edit = window->menuBar()->addMenu("&Edit");
    edit->addAction("Copy");
    window->resize(320, 240);
    window->show();
    Pump(30);
    Scene s;
    s.top.reset(window);
    s.ask = [bar = window->menuBar()] {
        return AskRect(nullptr, [&](int* x, int* y, int* w, int* h) {
            return Also<IkvQtMenuHelper, IkvQtMenuBarHelper>()->GetItemRect(bar, VARIANT_TRUE, 1, x, y, w, h);
        });
    };
    s.chosen = [edit] {
        const bool shown = edit->isVisible();
        // Closes the menu the click opened, so that it is not left as the active popup. A second
        // call would therefore return false.
        edit->hide();
        return shown;
    };
    return s;
}

class ClickThrough : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(ClickThrough, ACentreClickedAsAUserWouldChoosesWhatTheRectangleNames)
{
    Scene scene = GetParam().make();
    gui_test::HelperRect answer;
    // The scene is built on the GUI thread, but the helper is asked from a host thread, as a host
    // would do it.
    OnHostThread([&] { answer = scene.ask(); });
    ASSERT_EQ(answer.hr, S_OK);
    // An empty rectangle has no centre worth clicking, so the test stops here.
    ASSERT_GT(answer.rect.width(), 0);
    ASSERT_GT(answer.rect.height(), 0);
    // On the screen: through the popup open there, else the window.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(gui_test::ClickAtCentre(answer, popup ? popup : scene.top.get()));
    Pump(30);
    // Used only in the failure message. Without a window the rectangle is already in screen
    // coordinates.
    const QPoint global = answer.window ? gui_test::OnScreen(answer.window, answer.rect.center()) : answer.rect.center();
    EXPECT_TRUE(scene.chosen()) << "clicked at " << global.x() << "," << global.y() << " in "
                                << answer.rect.x() << "," << answer.rect.y() << " " << answer.rect.width() << "x"
                                << answer.rect.height();
}

INSTANTIATE_TEST_SUITE_P(
    HelperRectangles, ClickThrough,
    ::testing::Values(ClickCase{"ComboItem", &ShortComboItems},
                      ClickCase{"ComboItemWiderThanItsList", &LongComboItemsInANarrowList},
                      ClickCase{"ComboItemScrolledIntoView", &ScrolledComboItem},
                      ClickCase{"ListItemWiderThanItsList", &ListItem}, ClickCase{"TableCell", &TableCellScene},
                      ClickCase{"ColumnHeader", &ColumnHeaderScene}, ClickCase{"RowHeader", &RowHeaderScene},
                      ClickCase{"TreeCell", &TreeCell}, ClickCase{"Tab", &Tab},
                      ClickCase{"CheckBoxIndicator", &CheckBoxIndicator}, ClickCase{"MenuItem", &MenuItem},
                      ClickCase{"MenuBarItem", &MenuBarItem}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace
