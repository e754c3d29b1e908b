/*
 * Reads, writes, measures and scrolls the cells and headers of a QTableWidget, each call running
 * on the widget through On, ReadOn or ChangeOn. A cell of a QTableWidget may have no item, so the
 * methods ask for the item first and fall back on a model index from CellIndex. For rectangles and
 * scrolling, a row or column of -1 stands for the header, whose sections are measured by
 * HeaderSectionRect. Output pointers are tested before anything is written to them.
 */
#include "TableWidgetHelper.h"

#include <QHeaderView>
#include <QTableWidget>

#include "ControlItems.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

namespace {

// Gives an invalid index for a missing model and for a row or column out of range, so callers test
// isValid instead of checking bounds themselves.
QModelIndex CellIndex(QTableWidget* table, int row, int column)
{
    QAbstractItemModel* model = table->model();
    return model ? model->index(row, column, table->rootIndex()) : QModelIndex();
}

// A header's text: its item when Qt has one (it may leave it null), else the model's.
QString HeaderText(QTableWidgetItem* item, QHeaderView* header, Qt::Orientation orientation, int number)
{
    if (item) return item->text();
    if (!header || !header->model()) return QString();
    // Qt's default header data is the section number plus one: column 2 with no header item and no
    // moved sections reads "3".
    return header->model()->headerData(header->logicalIndex(number), orientation, Qt::DisplayRole).toString();
}

// Takes number as a position on screen and turns it into the model's section, which differs once
// sections have been moved. Returns false, with *rect untouched, when there is no such section or
// it is hidden.
bool HeaderSectionRect(QHeaderView* header, bool rowSection, int number, QRect* rect)
{
    if (!header) return false;
    const int logical = header->logicalIndex(number);
    if (logical < 0 || header->isSectionHidden(logical) || header->sectionPosition(logical) == -1) return false;
    const QRect port = header->viewport()->geometry();
    // A row section spans the header's width and takes its y and height from the section. With
    // rows 30 high and the header scrolled by 45, row 2 starts at 60 - 45 = 15. Column sections
    // swap the two axes.
    if (rowSection)
        *rect = QRect(port.x(), header->sectionViewportPosition(logical), port.width(), header->sectionSize(logical));
    else
        *rect = QRect(header->sectionViewportPosition(logical), port.y(), header->sectionSize(logical), port.height());
    return true;
}

}  // namespace

STDMETHODIMP CkvQtTableWidgetHelper::GetRowCount(QWidget* widget, int* count)
{
    return ReadOn<QTableWidget>(widget, count, [](QTableWidget* t) { return t->rowCount(); });
}

STDMETHODIMP CkvQtTableWidgetHelper::GetItemCount(QWidget* widget, int* count)
{
    // The item count of a table is its number of columns, not of cells.
    return ReadOn<QTableWidget>(widget, count, [](QTableWidget* t) { return t->columnCount(); });
}

STDMETHODIMP CkvQtTableWidgetHelper::GetSelectionMode(QWidget* widget, int* mode)
{
    return ReadOn<QTableWidget>(widget, mode, [](QTableWidget* t) { return ToHostSelectionMode(t->selectionMode()); });
}

STDMETHODIMP CkvQtTableWidgetHelper::SelectAll(QWidget* widget, VARIANT_BOOL select)
{
    return ChangeOn<QTableWidget>(widget, [select](QTableWidget* view) { SelectAllItems(view, select == VARIANT_TRUE); });
}

STDMETHODIMP CkvQtTableWidgetHelper::GetColumnHeaderText(QWidget* widget, int column, BSTR* text)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        if (!Writable(text)) return E_POINTER;
        // An empty header text goes out as a null BSTR, which COM treats as equal to the empty
        // string.
        const QString s = HeaderText(t->horizontalHeaderItem(column), t->horizontalHeader(), Qt::Horizontal, column);
        *text = s.isEmpty() ? nullptr : BstrFromQString(s);
        return S_OK;
    });
}

STDMETHODIMP CkvQtTableWidgetHelper::GetRowHeaderText(QWidget* widget, int row, BSTR* text)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        if (!Writable(text)) return E_POINTER;
        const QString s = HeaderText(t->verticalHeaderItem(row), t->verticalHeader(), Qt::Vertical, row);
        *text = s.isEmpty() ? nullptr : BstrFromQString(s);
        return S_OK;
    });
}

// Null with S_OK means that there is no such cell. The model is asked when a cell has no item,
// which is the normal state of a cell nobody has filled.
STDMETHODIMP CkvQtTableWidgetHelper::GetCellText(QWidget* widget, int row, int column, BSTR* text)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        if (!Writable(text)) return E_POINTER;
        *text = nullptr;
        if (QTableWidgetItem* item = t->item(row, column)) {
            *text = BstrFromQString(item->text());
        } else {
            const QModelIndex index = CellIndex(t, row, column);
            if (index.isValid()) *text = BstrFromQString(index.data(Qt::DisplayRole).toString());
        }
        return S_OK;
    });
}

STDMETHODIMP CkvQtTableWidgetHelper::SetCellText(QWidget* widget, int row, int column, BSTR text)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        // Checked before the text is converted, so a bad string fails without the table being
        // touched.
        if (!ReadableBstr(text)) return E_INVALIDARG;
        const QString value = QStringFromBstr(text);
        QTableWidgetItem* item = t->item(row, column);
        const QModelIndex index = CellIndex(t, row, column);
        // A cell without an item is still writable as long as its index is valid; only a position
        // outside the table fails here.
        if (!item && !index.isValid()) return E_FAIL;
        // For a cell without an item, setData on the table's own model creates one.
        if (item)
            item->setText(value);
        else
            t->model()->setData(index, QVariant(value), Qt::DisplayRole);
        return S_OK;
    });
}

// Row 3 with column -1 asks for the row header of row 3, row -1 with column 2 for the header of
// column 2. The outputs are set to -1 first, so a failed header lookup leaves them so.
STDMETHODIMP CkvQtTableWidgetHelper::GetCellRect(QWidget* widget, int row, int column, int* x, int* y, int* width,
                                                 int* height)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        *x = *y = *width = *height = -1;
        QRect rect;
        if (column == -1 && row >= 0) {
            if (!HeaderSectionRect(t->verticalHeader(), true, row, &rect)) return E_FAIL;
            // The rectangle and the widget passed with it have to belong together: header sections
            // go with the header's viewport, cells with the table's.
            return StoreVisibleRect(t->verticalHeader()->viewport(), rect, x, y, width, height);
        }
        if (row == -1 && column >= 0) {
            if (!HeaderSectionRect(t->horizontalHeader(), false, column, &rect)) return E_FAIL;
            return StoreVisibleRect(t->horizontalHeader()->viewport(), rect, x, y, width, height);
        }
        if (!t->model()) return E_FAIL;
        const QModelIndex index = CellIndex(t, row, column);
        // Reached for cells outside the table and for -1,-1, which neither header branch takes.
        // The rectangle is still the empty one made above, with zero width and height.
        if (!index.isValid()) return StoreNativeRect(t->viewport(), rect, x, y, width, height);
        return StoreVisibleRect(t->viewport(), t->visualRect(index), x, y, width, height);
    });
}

STDMETHODIMP CkvQtTableWidgetHelper::ScrollToCell(QWidget* widget, int row, int column)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        // Only the upper bounds are tested, since -1 is a legal value that means a header.
        if (row >= t->rowCount() || column >= t->columnCount()) return E_FAIL;
        QTableWidgetItem* item = nullptr;
        // A header is brought into view through the first cell of its row or column: row 4 with
        // column -1 scrolls to cell 4,0.
        if (column == -1 && row >= 0)
            item = t->item(row, 0);
        else if (row == -1 && column >= 0)
            item = t->item(0, column);
        else
            item = t->item(row, column);
        if (!item && !t->model()) return E_FAIL;
        // Negative numbers become 0, giving the index the same first cell as the item above. For
        // -1,-1 this is cell 0,0, and in an empty table the index is invalid and nothing scrolls.
        const QModelIndex index = CellIndex(t, row < 0 ? 0 : row, column < 0 ? 0 : column);
        if (item)
            t->scrollToItem(item, QAbstractItemView::EnsureVisible);
        else if (index.isValid())
            t->scrollTo(index, QAbstractItemView::EnsureVisible);
        return S_OK;
    });
}

STDMETHODIMP CkvQtTableWidgetHelper::GetViewPort(QWidget* widget, int part, QObject** out)
{
    return On<QTableWidget>(widget, [&](QTableWidget* t) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // Cells and headers scroll in separate viewports, so each has its own part number. An
        // unknown part leaves the null written above.
        switch (part) {
        case 0: *out = t->viewport(); return S_OK;
        case 1: *out = t->verticalHeader()->viewport(); return S_OK;
        case 2: *out = t->horizontalHeader()->viewport(); return S_OK;
        default: return E_INVALIDARG;
        }
    });
}
