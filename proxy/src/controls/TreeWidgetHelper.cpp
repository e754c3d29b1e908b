#include "TreeWidgetHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QThread>
#include <QTreeWidget>

#include "ControlUtilities.h"
#include "HelperSupport.h"

using namespace controls;

namespace {

// Sleeps on a host thread; on the GUI thread itself the events keep flowing,
// or the signal waited for could never come.
void Pause(QObject* gui, int ms)
{
    if (gui && gui->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    else
        ::Sleep(static_cast<DWORD>(ms));
}

QTreeWidgetItem* FindChildItem(QTreeWidgetItem* parent, const VARIANT& element)
{
    if (element.vt == VT_I4) {
        const int n = element.lVal;
        return n >= 0 && n < parent->childCount() ? parent->child(n) : nullptr;
    }
    if (element.vt == VT_BSTR) {
        const QString text = QStringFromBstr(element.bstrVal);
        const int count = parent->childCount();
        for (int i = 0; i < count; ++i)
            if (parent->child(i) && parent->child(i)->text(0) == text) return parent->child(i);
    }
    return nullptr;
}

// Walks path from the invisible root. E_INVALIDARG for a path that is no
// array of VARIANTs; E_FAIL with *failedAt set for an element matching nothing.
HRESULT ResolveItemPath(QTreeWidget* tree, const VARIANT& path, QTreeWidgetItem** item, int* failedAt)
{
    *item = nullptr;
    *failedAt = -1;
    if (path.vt != (VT_ARRAY | VT_VARIANT) || !path.parray || path.parray->cDims != 1) return E_INVALIDARG;
    SAFEARRAY* array = path.parray;
    VARIANT* elements = nullptr;
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return E_INVALIDARG;
    QTreeWidgetItem* current = tree->invisibleRootItem();
    const int count = static_cast<int>(array->rgsabound[0].cElements);
    for (int k = 0; k < count && current; ++k) {
        current = FindChildItem(current, elements[k]);
        if (!current) *failedAt = k;
    }
    ::SafeArrayUnaccessData(array);
    if (!current) return E_FAIL;
    *item = current;
    return S_OK;
}

// Common frame of every path operation: checks, the walk, then body(tree, item).
template <class Body>
HRESULT OnItem(const void* widget, const VARIANT& path, int* failedAt, Body body)
{
    try {
        QTreeWidget* tree = nullptr;
        HRESULT hr = TargetOf(widget, &tree);
        if (FAILED(hr)) return hr;
        if (!Writable(failedAt)) return E_POINTER;
        *failedAt = -1;
        QTreeWidgetItem* item = nullptr;
        hr = ResolveItemPath(tree, path, &item, failedAt);
        if (FAILED(hr)) return hr;
        return body(tree, item);
    } catch (...) {
        // No C++ exception may leave a COM method.
        return E_FAIL;
    }
}

template <class Body>
HRESULT OnTree(const void* widget, Body body)
{
    try {
        QTreeWidget* tree = nullptr;
        const HRESULT hr = TargetOf(widget, &tree);
        if (FAILED(hr)) return hr;
        return body(tree);
    } catch (...) {
        return E_FAIL;
    }
}

// The cell of (item, column) in viewport coordinates, asked on the GUI thread.
bool CellRect(QTreeWidget* tree, QTreeWidgetItem* item, int column, QRect* cell)
{
    auto step = [&] {
        const QRect r = tree->visualItemRect(item);
        *cell = QRect(tree->header()->sectionViewportPosition(column), r.top(), tree->columnWidth(column), r.height());
    };
    return RunGuarded(tree, step);
}

// Brings the column into view from whichever side it sticks out, its left edge first.
void AdjustColumn(QTreeWidget* tree, int column)
{
    auto step = [&] {
        QScrollBar* bar = tree->horizontalScrollBar();
        if (!bar) return;
        int p = tree->header()->sectionViewportPosition(column);
        if (p > 0) {
            const int vw = tree->viewport()->width();
            p = p + qMin(tree->columnWidth(column), vw) - vw;
            if (p > 0) bar->setValue(bar->value() + p);
        } else if (p < 0) {
            bar->setValue(bar->value() + p);
        }
    };
    RunGuarded(tree, step);
}

// Scrolls until the cell's bottom-right point lies in the viewport, for about a second at most.
void ScrollUntilShown(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    QElapsedTimer timer;
    timer.start();
    do {
        auto scroll = [&] { tree->scrollToItem(item, QAbstractItemView::EnsureVisible); };
        if (!RunGuarded(tree, scroll)) return;
        QRect cell;
        if (!CellRect(tree, item, column, &cell)) return;
        // Viewport coordinates on both sides of the test.
        if (tree->viewport()->rect().contains(cell.bottomRight())) return;
        Pause(tree, 100);
    } while (timer.elapsed() < 1000);
}

void SetAnimated(QTreeWidget* tree, bool animated)
{
    auto step = [&] { tree->setAnimated(animated); };
    RunGuarded(tree, step);
}

}  // namespace

// ---------------------------------------------------------------- waiter
TreeWidgetListener::~TreeWidgetListener() { Unwatch(); }

bool TreeWidgetListener::Watch(QTreeWidget* tree, QTreeWidgetItem* item, bool expand)
{
    Unwatch();
    m_tree = tree;
    m_item = item;
    m_expand = expand;
    auto handle = [this](QTreeWidgetItem* signalled) {
        if (signalled == m_item) m_done = true;
    };
    m_connection = expand ? QObject::connect(tree, &QTreeWidget::itemExpanded, handle)
                          : QObject::connect(tree, &QTreeWidget::itemCollapsed, handle);
    return static_cast<bool>(m_connection);
}

bool TreeWidgetListener::Wait(int timeoutMs)
{
    if (!m_connection) return false;
    QTreeWidget* own = m_item ? m_item->treeWidget() : nullptr;
    const bool state = own && m_item->isExpanded();
    if (state == m_expand) return true;
    m_done = false;
    for (int waited = 0; waited < timeoutMs && !m_done; waited += 50) Pause(m_tree, 50);
    return m_done;
}

void TreeWidgetListener::Unwatch()
{
    if (m_connection) QObject::disconnect(m_connection);
    m_connection = QMetaObject::Connection();
    m_tree = nullptr;
    m_item = nullptr;
}

// ---------------------------------------------------------------- tree helper
STDMETHODIMP CkvQtTreeWidgetHelper::GetChildCount(QWidget* widget, VARIANT path, int* count, int* failedAt)
{
    if (!Writable(count)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem* item) {
        *count = item->childCount();
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetItemText(QWidget* widget, VARIANT path, int column, BSTR* text, int* failedAt)
{
    if (!Writable(text)) return E_POINTER;
    if (path.vt == VT_I4 && path.lVal == -1) {
        return OnTree(widget, [&](QTreeWidget* tree) -> HRESULT {
            if (!Writable(failedAt)) return E_POINTER;
            *failedAt = -1;
            QTreeWidgetItem* header = tree->headerItem();
            *text = header ? BstrFromQString(header->text(column)) : nullptr;
            return S_OK;
        });
    }
    return OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem* item) {
        *text = BstrFromQString(item->text(column));
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::IsItemExpanded(QWidget* widget, VARIANT path, VARIANT_BOOL* expanded,
                                                   int* failedAt)
{
    if (!Writable(expanded)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem* item) {
        Store(expanded, item->treeWidget() && item->isExpanded());
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::IsItemSelected(QWidget* widget, VARIANT path, VARIANT_BOOL* selected,
                                                   int* failedAt)
{
    if (!Writable(selected)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem* item) {
        Store(selected, item->treeWidget() && item->isSelected());
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::IsItemVisible(QWidget* widget, VARIANT path, VARIANT_BOOL* visible,
                                                  int* failedAt)
{
    if (!Writable(visible)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem* item) {
        Store(visible, !(item->treeWidget() && item->isHidden()));
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::SetItemExpanded(QWidget* widget, VARIANT path, VARIANT_BOOL expand,
                                                    int* failedAt)
{
    return OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) -> HRESULT {
        const bool expanding = expand == VARIANT_TRUE;
        const bool wasAnimated = tree->isAnimated();
        if (wasAnimated) SetAnimated(tree, false);
        TreeWidgetListener listener;
        listener.Watch(tree, item, expanding);
        auto step = [&] {
            if (expanding)
                tree->expandItem(item);
            else
                tree->collapseItem(item);
        };
        RunGuarded(tree, step);
        if (wasAnimated) SetAnimated(tree, true);
        return listener.Wait(3000) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetItemRect(QWidget* widget, VARIANT path, int column, int* x, int* y,
                                                int* width, int* height, int* failedAt)
{
    if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) -> HRESULT {
        QRect cell;
        // A rectangle the GUI thread never computed is not reported.
        if (!CellRect(tree, item, column, &cell)) return E_FAIL;
        int left = cell.left(), top = cell.top();
        MapToNativeWindow(tree->viewport(), left, top);
        *x = left;
        *y = top;
        *width = cell.width();
        *height = cell.height();
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::ScrollToItem(QWidget* widget, VARIANT path, int column, int* failedAt)
{
    return OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) {
        ScrollUntilShown(tree, item, column);
        AdjustColumn(tree, column);
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::ExpandToItem(QWidget* widget, VARIANT path, int column, int* failedAt)
{
    return OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) {
        const bool wasAnimated = tree->isAnimated();
        if (wasAnimated) SetAnimated(tree, false);
        ScrollUntilShown(tree, item, column);
        AdjustColumn(tree, column);
        for (int i = 0; i < 5; ++i) {
            QRect cell;
            if (!CellRect(tree, item, column, &cell)) break;
            bool shown = false;
            auto check = [&] { shown = tree->viewport()->visibleRegion().contains(cell.center()); };
            if (RunGuarded(tree, check) && shown) break;
            Pause(tree, 200);
        }
        if (wasAnimated) SetAnimated(tree, true);
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetItemCount(QWidget* widget, int* count)
{
    return OnTree(widget, [&](QTreeWidget* tree) -> HRESULT {
        if (!Writable(count)) return E_POINTER;
        *count = tree->columnCount();
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetSelectionMode(QWidget* widget, int* mode)
{
    return OnTree(widget, [&](QTreeWidget* tree) -> HRESULT {
        if (!Writable(mode)) return E_POINTER;
        *mode = ToHostSelectionMode(tree->selectionMode());
        return S_OK;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::SelectAll(QWidget* widget, VARIANT_BOOL select)
{
    return OnTree(widget, [&](QTreeWidget* tree) -> HRESULT {
        auto step = [&] {
            if (select)
                tree->selectAll();
            else
                tree->clearSelection();
        };
        return RunGuarded(tree, step) ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetViewPort(QWidget* widget, int part, QObject** out)
{
    return OnTree(widget, [&](QTreeWidget* tree) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        if (part != 0) return E_INVALIDARG;
        if (QWidget* port = tree->viewport()) *out = port;
        return S_OK;
    });
}
