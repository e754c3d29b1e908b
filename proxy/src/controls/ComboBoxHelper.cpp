#include <QAbstractItemView>
#include <QComboBox>

#include "ControlHelpers.h"
#include "ControlUtilities.h"
#include "HelperSupport.h"

using namespace controls;

namespace {

QModelIndex ComboIndex(QComboBox* combo, int index)
{
    return combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
}

bool IsValidIndex(const QModelIndex& index) { return index.row() >= 0 && index.column() >= 0 && index.model(); }

// The combo box makes its popup view on first need; that must happen on its
// own thread. NULL when that thread could not be reached.
QAbstractItemView* PopupView(QComboBox* combo)
{
    QAbstractItemView* view = nullptr;
    auto step = [combo, &view] { view = combo->view(); };
    RunInWindowThreadOf(combo, step);
    return view;
}

bool TryPopupVisible(QComboBox* combo, bool* visible)
{
    *visible = false;
    auto step = [combo, visible] {
        QAbstractItemView* view = combo->view();
        QWidget* container = view ? view->parentWidget() : nullptr;
        *visible = view && container && container->isVisible() && view->isVisible();
    };
    return RunInWindowThreadOf(combo, step);
}

}  // namespace

bool IsComboPopupVisible(QComboBox* combo)
{
    bool visible = false;
    return TryPopupVisible(combo, &visible) && visible;
}

STDMETHODIMP CkvQtComboBoxHelper::GetCurrentIndex(QWidget* combo, int* index)
{
    return ReadOn<QComboBox>(combo, index, [](QComboBox* c) { return c->currentIndex(); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemText(QWidget* combo, int index, BSTR* text)
{
    return ReadOn<QComboBox>(combo, text,
                             [index](QComboBox* c) { return index == -1 ? c->currentText() : c->itemText(index); });
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemRect(QWidget* combo, int index, int* x, int* y, int* width, int* height)
{
    QComboBox* c = nullptr;
    const HRESULT hr = TargetOf(combo, &c);
    if (FAILED(hr)) return hr;
    if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
    // Every output is written, whatever follows: an empty rectangle until one is known.
    *x = *y = *width = *height = 0;
    const QModelIndex m = ComboIndex(c, index);
    if (!IsValidIndex(m)) return S_OK;
    QAbstractItemView* view = PopupView(c);
    if (!view) return E_FAIL;
    QRect rect;
    auto step = [view, &m, &rect] { rect = view->visualRect(m); };
    if (!RunInWindowThreadOf(view, step)) return E_FAIL;
    int left = rect.left(), top = rect.top();
    MapToNativeWindow(view->viewport(), left, top);
    *x = left;
    *y = top;
    *width = rect.right() - rect.left() + 1;
    *height = rect.bottom() - rect.top() + 1;
    return S_OK;
}

STDMETHODIMP CkvQtComboBoxHelper::ScrollToItem(QWidget* combo, int index)
{
    QComboBox* c = nullptr;
    const HRESULT hr = TargetOf(combo, &c);
    if (FAILED(hr)) return hr;
    const QModelIndex m = ComboIndex(c, index);
    if (!IsValidIndex(m)) return S_OK;
    QAbstractItemView* view = PopupView(c);
    if (!view) return E_FAIL;
    auto step = [view, &m] { view->scrollTo(m, QAbstractItemView::EnsureVisible); };
    return RunInWindowThreadOf(view, step) ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtComboBoxHelper::SetDropDownVisible(QWidget* combo, VARIANT_BOOL visible)
{
    return ChangeOn<QComboBox>(combo, [visible](QComboBox* c) {
        if (visible == VARIANT_TRUE)
            c->showPopup();
        else
            c->hidePopup();
    });
}

STDMETHODIMP CkvQtComboBoxHelper::IsDropDownVisible(QWidget* combo, VARIANT_BOOL* visible)
{
    QComboBox* c = nullptr;
    const HRESULT hr = TargetOf(combo, &c);
    if (FAILED(hr)) return hr;
    if (!Writable(visible)) return E_POINTER;
    bool shown = false;
    const bool ran = TryPopupVisible(c, &shown);
    Store(visible, shown);
    return ran ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtComboBoxHelper::GetViewPort(QWidget* combo, int part, QObject** out)
{
    QComboBox* c = nullptr;
    const HRESULT hr = TargetOf(combo, &c);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    if (part != 0) return E_FAIL;
    QAbstractItemView* view = PopupView(c);
    if (!view) return E_FAIL;
    *out = view->viewport();
    return S_OK;
}

STDMETHODIMP CkvQtComboBoxHelper::GetItemCount(QWidget* combo, int* count)
{
    QComboBox* c = nullptr;
    const HRESULT hr = TargetOf(combo, &c);
    if (FAILED(hr)) return hr;
    if (!Writable(count)) return E_POINTER;
    int items = 0;
    auto step = [c, &items] { items = c->count(); };
    const bool ran = RunInWindowThreadOf(c, step);
    *count = items;
    return ran ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtComboBoxHelper::GetSelectionMode(QWidget* combo, int* mode)
{
    return ReadOn<QComboBox>(combo, mode, [](QComboBox*) { return 4; });  // no selection
}

STDMETHODIMP CkvQtComboBoxHelper::SelectAll(QWidget* combo, VARIANT_BOOL)
{
    QComboBox* c = nullptr;
    return TargetOf(combo, &c);
}
