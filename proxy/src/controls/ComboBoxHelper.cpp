/*
 * Answers a host's questions about a combo box and its drop-down list, and scrolls, opens or
 * closes that list. Each interface method hands its widget and a lambda to On, ReadOn or ChangeOn,
 * and the lambda does the work on a QComboBox. Item positions first go through ComboIndex and
 * IsValidIndex, then to the popup's view, which measures or scrolls. No state is kept between
 * calls, so every answer is read afresh from the control.
 */
#include <QAbstractItemView>
#include <QComboBox>

#include "ComboBoxHelper.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

namespace {

// Row numbers count under the combo's root index and in its model column, which need not be the
// model's top level or column 0. A row the model does not have comes back as an invalid index, so
// callers test it with IsValidIndex.
QModelIndex ComboIndex(QComboBox* combo, int index)
{
    return combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
}

bool IsValidIndex(const QModelIndex& index) { return index.row() >= 0 && index.column() >= 0 && index.model(); }

}  // namespace

// The view's parent is the popup container that holds the list. Both must be visible, because a
// view can exist long before its popup is opened.
bool IsComboPopupVisible(QComboBox* combo)
{
    QAbstractItemView* view = combo->view();
    QWidget* container = view ? view->parentWidget() : nullptr;
    return view && container && container->isVisible() && view->isVisible();
}

STDMETHODIMP CkvQtComboBoxHelper::GetCurrentIndex(QWidget* combo, int* index)
{
    return ReadOn<QComboBox>(combo, index, [](QComboBox* c) { return c->currentIndex(); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemText(QWidget* combo, int index, BSTR* text)
{
    // Index -1 asks for the text shown in the box itself, which in an editable combo may be typed
    // text that matches no item.
    return ReadOn<QComboBox>(combo, text,
                             [index](QComboBox* c) { return index == -1 ? c->currentText() : c->itemText(index); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemRect(QWidget* combo, int index, int* x, int* y, int* width, int* height)
{
    return On<QComboBox>(combo, [&](QComboBox* c) -> HRESULT {
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        // Every output is written, whatever follows: an empty rectangle until one is known.
        *x = *y = *width = *height = 0;
        const QModelIndex m = ComboIndex(c, index);
        // A missing item is no error: the caller gets S_OK and the zero rectangle. E_FAIL is kept
        // for an item that exists but cannot be measured yet.
        if (!IsValidIndex(m)) return S_OK;
        // The combo box makes its popup view on first need; until the popup
        // has had a window, the view has no layout to tell.
        QAbstractItemView* view = c->view();
        if (!view || !view->effectiveWinId()) return E_FAIL;
        // As the user sees it: Qt lays every item out as wide as the widest,
        // often far wider than the drop-down list.
        return StoreVisibleRect(view->viewport(), view->visualRect(m), x, y, width, height);
    }, [&] {
        if (Writable(x) && Writable(y) && Writable(width) && Writable(height)) *x = *y = *width = *height = 0;
    });
}

STDMETHODIMP CkvQtComboBoxHelper::ScrollToItem(QWidget* combo, int index)
{
    return On<QComboBox>(combo, [&](QComboBox* c) -> HRESULT {
        const QModelIndex m = ComboIndex(c, index);
        if (!IsValidIndex(m)) return S_OK;
        QAbstractItemView* view = c->view();
        if (!view) return E_FAIL;
        // EnsureVisible moves the list only as far as needed; an item already in view stays where
        // it is.
        view->scrollTo(m, QAbstractItemView::EnsureVisible);
        return S_OK;
    });
}

STDMETHODIMP CkvQtComboBoxHelper::SetDropDownVisible(QWidget* combo, VARIANT_BOOL visible)
{
    return ChangeOn<QComboBox>(combo, [visible](QComboBox* c) {
        // Only VARIANT_TRUE, which is -1, opens the list; any other value, 1 included, closes it.
        if (visible == VARIANT_TRUE)
            c->showPopup();
        else
            c->hidePopup();
    });
}

STDMETHODIMP CkvQtComboBoxHelper::IsDropDownVisible(QWidget* combo, VARIANT_BOOL* visible)
{
    return ReadOn<QComboBox>(combo, visible, [](QComboBox* c) { return IsComboPopupVisible(c); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetViewPort(QWidget* combo, int part, QObject** out)
{
    return On<QComboBox>(combo, [&](QComboBox* c) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // The list's viewport is the one part there is, numbered 0. The pointer handed out stays
        // owned by the view, so the caller must not delete it.
        if (part != 0) return E_FAIL;
        QAbstractItemView* view = c->view();
        if (!view) return E_FAIL;
        *out = view->viewport();
        return S_OK;
    }, [out] {
        if (Writable(out)) *out = nullptr;
    });
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemCount(QWidget* combo, int* count)
{
    return ReadOn<QComboBox>(combo, count, [](QComboBox* c) { return c->count(); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetSelectionMode(QWidget* combo, int* mode)
{
    // The same number ToHostSelectionMode gives for NoSelection.
    return ReadOn<QComboBox>(combo, mode, [](QComboBox*) { return 4; });  // no selection
}

STDMETHODIMP CkvQtComboBoxHelper::SelectAll(QWidget* combo, VARIANT_BOOL)
{
    // Succeeds without touching the items, in keeping with the mode reported by GetSelectionMode.
    return On<QComboBox>(combo, [](QComboBox*) { return S_OK; });
}
