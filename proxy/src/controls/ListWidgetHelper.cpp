/*
 * Gives the host access to a QListWidget by row number: its count, texts, rectangles, selection,
 * current row and scrolling. Methods check the out pointers, set a neutral result and then look
 * the row up. Several try the QListWidgetItem first and fall back on the model index from
 * RowIndex. A missing row is often no error: the text, rectangle and selection getters answer S_OK
 * with the neutral result, while SetItemSelected fails.
 */
#include "ListWidgetHelper.h"

#include <QItemSelectionModel>
#include <QListWidget>

#include "ControlItems.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

namespace {

QModelIndex RowIndex(QListWidget* list, int row)
{
    // An out-of-range row gives an invalid index, as does a list without a model, so callers need
    // only test isValid().
    QAbstractItemModel* model = list->model();
    return model ? model->index(row, list->modelColumn(), list->rootIndex()) : QModelIndex();
}

}  // namespace

STDMETHODIMP CkvQtListWidgetHelper::GetItemCount(QWidget* widget, int* count)
{
    return ReadOn<QListWidget>(widget, count, [](QListWidget* l) { return l->count(); });
}

STDMETHODIMP CkvQtListWidgetHelper::GetSelectionMode(QWidget* widget, int* mode)
{
    return ReadOn<QListWidget>(widget, mode, [](QListWidget* l) { return ToHostSelectionMode(l->selectionMode()); });
}

STDMETHODIMP CkvQtListWidgetHelper::SelectAll(QWidget* widget, VARIANT_BOOL select)
{
    // Only VARIANT_TRUE, which is -1, selects; any other value, 1 included, clears the selection.
    return ChangeOn<QListWidget>(widget, [select](QListWidget* view) { SelectAllItems(view, select == VARIANT_TRUE); });
}

// rows must come in initialised, VT_EMPTY at least, because it is cleared before use. On success
// the caller owns the array and frees it with VariantClear.
STDMETHODIMP CkvQtListWidgetHelper::GetSelectedItems(QWidget* widget, VARIANT* rows)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        if (!Writable(rows)) return E_POINTER;
        // Whatever the caller's VARIANT held is released, not leaked.
        ::VariantClear(rows);
        const QList<QListWidgetItem*> selected = list->selectedItems();
        // With nothing selected this is an array of zero elements, not an empty VARIANT.
        SAFEARRAY* array = ::SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(selected.size()));
        if (!array) return E_OUTOFMEMORY;
        LONG* data = nullptr;
        if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
            ::SafeArrayDestroy(array);
            return E_FAIL;
        }
        // The rows stand in the order of selectedItems(), which need not be ascending.
        for (int k = 0; k < selected.size(); ++k) data[k] = list->row(selected.at(k));
        ::SafeArrayUnaccessData(array);
        // Set only when the array is filled and unlocked: a locked array cannot be destroyed, and
        // after a failure above rows stays VT_EMPTY.
        rows->vt = VT_ARRAY | VT_I4;
        rows->parray = array;
        return S_OK;
    });
}

STDMETHODIMP CkvQtListWidgetHelper::IsItemSelected(QWidget* widget, int row, VARIANT_BOOL* selected)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        if (!Writable(selected)) return E_POINTER;
        *selected = VARIANT_FALSE;
        if (QListWidgetItem* item = list->item(row)) {
            Store(selected, list->selectedItems().contains(item));
        } else {
            // No item for this row: the model's index decides, and an invalid one leaves the
            // answer at VARIANT_FALSE.
            const QModelIndex index = RowIndex(list, row);
            QItemSelectionModel* selection = list->selectionModel();
            Store(selected, index.isValid() && selection && selection->selectedIndexes().contains(index));
        }
        return S_OK;
    });
}

STDMETHODIMP CkvQtListWidgetHelper::GetItemText(QWidget* widget, int row, BSTR* text)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        if (!Writable(text)) return E_POINTER;
        *text = nullptr;
        if (QListWidgetItem* item = list->item(row)) {
            *text = BstrFromQString(item->text());
        } else {
            const QModelIndex index = RowIndex(list, row);
            // A row that does not exist leaves text NULL with S_OK. Otherwise the caller owns the
            // BSTR.
            if (index.isValid()) *text = BstrFromQString(index.data(Qt::DisplayRole).toString());
        }
        return S_OK;
    });
}

STDMETHODIMP CkvQtListWidgetHelper::GetItemRect(QWidget* widget, int row, int* x, int* y, int* width, int* height)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        // All four are tested before the first is written, so a bad pointer leaves none of them
        // changed.
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        *x = *y = *width = *height = 0;
        QListWidgetItem* item = list->item(row);
        // Four zeros with S_OK mean that there is no such row; an item scrolled out of view has
        // width and height 0 but keeps its place.
        if (!item) return list->model() ? S_OK : E_FAIL;
        // visualItemRect() is in the viewport's coordinates, so the viewport is passed and not the
        // list.
        return StoreVisibleRect(list->viewport(), list->visualItemRect(item), x, y, width, height);
    });
}

STDMETHODIMP CkvQtListWidgetHelper::SetItemSelected(QWidget* widget, int row, VARIANT_BOOL select)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        if (!list->model()) return E_FAIL;
        const QModelIndex index = RowIndex(list, row);
        if (!index.isValid()) return E_FAIL;
        // Select and Deselect change this row alone. Going through the selection model leaves the
        // other rows as they are, whatever the view's selection mode.
        if (QItemSelectionModel* selection = list->selectionModel())
            selection->select(index, select == VARIANT_TRUE ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect);
        return S_OK;
    });
}

STDMETHODIMP CkvQtListWidgetHelper::GetCurrentRow(QWidget* widget, int* row)
{
    // -1 when there is no current row.
    return ReadOn<QListWidget>(widget, row, [](QListWidget* l) { return l->currentRow(); });
}

STDMETHODIMP CkvQtListWidgetHelper::ScrollToItem(QWidget* widget, int row)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        QListWidgetItem* item = list->item(row);
        if (!item && !list->model()) return E_FAIL;
        // A negative row stands for the first: -1 finds no item, so the index of row 0 is scrolled
        // to. A row past the end gives neither item nor index, and the call returns S_OK without
        // scrolling.
        const QModelIndex index = RowIndex(list, row < 0 ? 0 : row);
        if (item)
            list->scrollToItem(item, QAbstractItemView::EnsureVisible);
        else if (index.isValid())
            list->scrollTo(index, QAbstractItemView::EnsureVisible);
        return S_OK;
    });
}

STDMETHODIMP CkvQtListWidgetHelper::GetViewPort(QWidget* widget, int part, QObject** out)
{
    return On<QListWidget>(widget, [&](QListWidget* list) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // Tested after out is nulled, so a caller with a wrong part gets a null pointer along with
        // the error.
        if (part != 0) return E_INVALIDARG;
        *out = list->viewport();
        return S_OK;
    });
}
