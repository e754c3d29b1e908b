// The table widget helper: cell and header rectangles (hidden rows, -1
// indexes), texts through items and through the model, scrolling bounds,
// and changes made on the GUI thread from a host thread.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>

#include "item_controls_fixture.h"

using namespace item_controls;

namespace {

IkvQtTableWidgetHelper* Tables() { return Get<IkvQtTableWidgetHelper>(); }
// Requested from the table helper's object, so counts and selection are answered the table's way.
IkvQtBaseItemsWidgetHelper* TableItems() { return Also<IkvQtBaseItemsWidgetHelper, IkvQtTableWidgetHelper>(); }
IkvQtViewPortProviderHelper* TableViewPort() { return Also<IkvQtViewPortProviderHelper, IkvQtTableWidgetHelper>(); }

// 10 x 3, items everywhere except cell (4, 1); header item only for column 0.
struct TableWindow {
    // Cell (4, 1) is left without an item so that the tests can tell a missing item from an empty
    // text.
    TableWindow() : table(10, 3)
    {
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 3; ++c)
                if (r != 4 || c != 1) table.setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
        table.setHorizontalHeaderItem(0, new QTableWidgetItem("Name"));
        table.resize(300, 200);
        table.show();
        Pump(20);
    }
    QTableWidget table;
};

// Checks the result code and returns whatever the helper wrote, failures included. The starting 7s
// make an unwritten value show up.
QRect CellRect(QTableWidget* t, int row, int column, HRESULT expected = S_OK)
{
    int x = 7, y = 7, w = 7, h = 7;
    EXPECT_EQ(expected, Tables()->GetCellRect(t, row, column, &x, &y, &w, &h));
    return QRect(x, y, w, h);
}

}  // namespace

TEST(Table, CellAndHeaderRectangles)
{
    TableWindow w;
    QTableWidget* t = &w.table;
    QHeaderView* vertical = t->verticalHeader();
    QHeaderView* horizontal = t->horizontalHeader();
    QRect row3, column2, cell, none;
    OnHostThread([&] {
        // Column -1 asks for a row's header, row -1 for a column's header.
        row3 = CellRect(t, 3, -1);
        column2 = CellRect(t, -1, 2);
        cell = CellRect(t, 1, 1);
        none = CellRect(t, -1, -1);
    });
    // Native-window coordinates are relative to the window's frame.
    const QPoint frame = t->geometry().topLeft() - t->frameGeometry().topLeft();
    // Gives the origin of an inner widget as the helper counts it: its position in the table plus
    // the thickness of the window's frame.
    auto native = [&](QWidget* from) { return from->mapTo(t, QPoint()) + frame; };
    EXPECT_EQ(vertical->sectionViewportPosition(3), row3.y() - native(vertical->viewport()).y());
    EXPECT_EQ(vertical->sectionSize(3), row3.height());
    // Only the part of a section inside the header's viewport is seen, and clickable.
    const QRect section2(horizontal->sectionViewportPosition(2), 0, horizontal->sectionSize(2), 1);
    // section2 is one pixel high because only widths matter here. This line first makes sure that
    // column 2 really is cut off, since otherwise the next check would not test the clipping.
    EXPECT_LT((section2 & horizontal->viewport()->rect()).width(), horizontal->sectionSize(2)) << "partly out of view";
    EXPECT_EQ((section2 & horizontal->viewport()->rect()).width(), column2.width());
    EXPECT_EQ(t->visualRect(t->model()->index(1, 1)).size(), cell.size());
    // Taking away the cell's position inside the viewport must leave exactly the viewport's own
    // origin.
    EXPECT_EQ(native(t->viewport()), cell.topLeft() - t->visualRect(t->model()->index(1, 1)).topLeft());
    // Both indexes -1 name neither a cell nor a header: the call succeeds with an empty size.
    EXPECT_EQ(0, none.width());
    EXPECT_EQ(0, none.height());

    t->setRowHidden(5, true);
    // A hidden row and a column past the end both fail with -1 in all four values, unlike the (-1,
    // -1) case above.
    EXPECT_EQ(QRect(-1, -1, -1, -1), CellRect(t, 5, -1, E_FAIL));
    EXPECT_EQ(QRect(-1, -1, -1, -1), CellRect(t, -1, 7, E_FAIL));
}

TEST(Table, TextsThroughItemsAndTheModel)
{
    TableWindow w;
    QTableWidget* t = &w.table;
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, Tables()->GetCellText(t, 2, 1, &text));
    EXPECT_EQ("r2c1", Take(text));
    EXPECT_EQ(S_OK, Tables()->GetColumnHeaderText(t, 0, &text));
    EXPECT_EQ("Name", Take(text));
    // No header item (Qt leaves it null): the model's section number.
    EXPECT_EQ(S_OK, Tables()->GetColumnHeaderText(t, 2, &text));
    // Default header texts count from 1, so column 2 reads "3" and row 4 reads "5".
    EXPECT_EQ("3", Take(text));
    EXPECT_EQ(S_OK, Tables()->GetRowHeaderText(t, 4, &text));
    EXPECT_EQ("5", Take(text));

    std::atomic<bool> offThread{false};
    std::atomic<int> changes{0};
    // Connected without a context object, the lambda runs in whichever thread emits the signal, so
    // it sees where the change was made.
    QObject::connect(t->model(), &QAbstractItemModel::dataChanged, [&] {
        ++changes;
        if (QThread::currentThread() != t->thread()) offThread = true;
    });
    BSTR value = ::SysAllocString(u"filled");
    OnHostThread([&] {
        EXPECT_EQ(S_OK, Tables()->SetCellText(t, 4, 1, value));  // an empty cell
        EXPECT_EQ(S_OK, Tables()->SetCellText(t, 0, 0, value));
        // Rows run from 0 to 9, so 10 is the first one refused.
        EXPECT_EQ(E_FAIL, Tables()->SetCellText(t, 10, 0, value));
    });
    ::SysFreeString(value);
    // Read through the model, as this cell had no item before the call.
    EXPECT_EQ("filled", t->model()->index(4, 1).data().toString());
    EXPECT_EQ("filled", t->item(0, 0)->text());
    EXPECT_GE(changes.load(), 2);
    EXPECT_FALSE(offThread.load());
}

TEST(Table, ScrollingCountsAndViewPorts)
{
    TableWindow w;
    QTableWidget* t = &w.table;
    OnHostThread([&] {
        EXPECT_EQ(E_FAIL, Tables()->ScrollToCell(t, 10, 0));
        EXPECT_EQ(E_FAIL, Tables()->ScrollToCell(t, 0, 3));
        // The last cell, which cannot be in view at the top of the table, so the scroll bar has to
        // move.
        EXPECT_EQ(S_OK, Tables()->ScrollToCell(t, 9, 2));
    });
    EXPECT_GT(t->verticalScrollBar()->value(), 0);
    // Row -1 is accepted where row 10 is not, and it brings the table back to the top.
    OnHostThread([&] { EXPECT_EQ(S_OK, Tables()->ScrollToCell(t, -1, 2)); });
    EXPECT_EQ(0, t->verticalScrollBar()->value());

    int n = 0;
    EXPECT_EQ(S_OK, TableItems()->GetItemCount(t, &n));
    // The item count of a table is its number of columns, not of rows or cells.
    EXPECT_EQ(3, n);
    EXPECT_EQ(S_OK, Tables()->GetRowCount(t, &n));
    EXPECT_EQ(10, n);
    QObject* port = nullptr;
    // View port indexes: 0 for the cells, 1 for the row headers, 2 for the column headers.
    const std::pair<int, QObject*> parts[] = {
        {0, t->viewport()}, {1, t->verticalHeader()->viewport()}, {2, t->horizontalHeader()->viewport()}};
    for (const auto& p : parts) {
        EXPECT_EQ(S_OK, TableViewPort()->GetViewPort(t, p.first, &port));
        EXPECT_EQ(p.second, port);
    }
    EXPECT_EQ(E_INVALIDARG, TableViewPort()->GetViewPort(t, 3, &port));
    EXPECT_EQ(nullptr, port);
    OnHostThread([&] { EXPECT_EQ(S_OK, TableItems()->SelectAll(t, VARIANT_TRUE)); });
    // selectedItems lists only cells that have an item, so 29 of the 30 selected cells appear in
    // it.
    EXPECT_EQ(30, t->selectedItems().size() + 1);  // the empty cell has no item
}
