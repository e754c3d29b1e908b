/*
 * Finds tree items by a path of child numbers or texts and reads, expands, measures or scrolls to
 * them. Path calls go through OnItem, which enters the GUI thread, walks the path with
 * ResolveItemPath and hands the item to a small function. Waits are loops of such trips with Pause
 * between them, so no item pointer is used from one trip to the next and the GUI thread is free in
 * between. Expanding also uses TreeWidgetListener, which has to be watching before the change and
 * is released on the tree's thread afterwards. failedAt tells which path element matched nothing.
 */
#include "TreeWidgetHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QThread>
#include <QTreeWidget>

#include "ControlItems.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

namespace {

// Lets the GUI thread go on between two steps of a wait: its events keep
// flowing when it is the caller, or the signal waited for could never come.
void Pause(int ms)
{
    // On the GUI thread ms is an upper limit, as processEvents returns once the queue is empty;
    // elsewhere the thread really sleeps that long.
    if (OnGuiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    else
        ::Sleep(static_cast<DWORD>(ms));
}

// A VT_I4 element is a zero-based child number; a VT_BSTR is compared with the text of column 0,
// exactly and with case, and the first of several equal children wins. Other variant types, VT_I2
// included, match nothing.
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
    // The type has to be exactly an array of VARIANTs with one dimension; an array passed by
    // reference is refused.
    if (path.vt != (VT_ARRAY | VT_VARIANT) || !path.parray || path.parray->cDims != 1) return E_INVALIDARG;
    SAFEARRAY* array = path.parray;
    VARIANT* elements = nullptr;
    // Access locks the array until SafeArrayUnaccessData, so the walk must not return from inside
    // the loop.
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return E_INVALIDARG;
    QTreeWidgetItem* current = tree->invisibleRootItem();
    const int count = static_cast<int>(array->rgsabound[0].cElements);
    // Stops at the first element without a match: for the path 0, "Logs", 2 with no child "Logs",
    // *failedAt becomes 1. An empty path skips the loop and yields the invisible root, whose
    // children are the top-level items.
    for (int k = 0; k < count && current; ++k) {
        current = FindChildItem(current, elements[k]);
        if (!current) *failedAt = k;
    }
    ::SafeArrayUnaccessData(array);
    if (!current) return E_FAIL;
    *item = current;
    return S_OK;
}

// Common frame of every path operation, one trip to the GUI thread: checks,
// the walk, then body(tree, item). A wait of several steps makes one trip
// per step, so the tree and the item are found alive again each time.
template <class Body>
HRESULT OnItem(const void* widget, const VARIANT& path, int* failedAt, Body body)
{
    return On<QTreeWidget>(widget, [&](QTreeWidget* tree) -> HRESULT {
        // Resetting *failedAt to -1 lets a caller tell an unmatched element from other failures,
        // which leave it at -1.
        if (!Writable(failedAt)) return E_POINTER;
        *failedAt = -1;
        QTreeWidgetItem* item = nullptr;
        const HRESULT hr = ResolveItemPath(tree, path, &item, failedAt);
        if (FAILED(hr)) return hr;
        return body(tree, item);
    });
}

// The cell of (item, column) in viewport coordinates.
QRect CellRect(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    // The item supplies the vertical extent and the header the horizontal one, so the rectangle
    // covers one column whatever the item's indent.
    const QRect r = tree->visualItemRect(item);
    return QRect(tree->header()->sectionViewportPosition(column), r.top(), tree->columnWidth(column), r.height());
}

// Brings the column into view from whichever side it sticks out, its left edge first.
void AdjustColumn(QTreeWidget* tree, int column)
{
    QScrollBar* bar = tree->horizontalScrollBar();
    if (!bar) return;
    int p = tree->header()->sectionViewportPosition(column);
    // A column 100 wide at 250 in a viewport of 300 gives 250 + 100 - 300 = 50, which is added to
    // the bar. For a column of 400 at 20, qMin caps the width at 300 and the result is 20, so its
    // left edge is what comes into view. Zero or less means that it already fits.
    if (p > 0) {
        const int vw = tree->viewport()->width();
        p = p + qMin(tree->columnWidth(column), vw) - vw;
        if (p > 0) bar->setValue(bar->value() + p);
    } else if (p < 0) {
        bar->setValue(bar->value() + p);
    }
}

// Scrolls until the cell's bottom-right point lies in the viewport, for about
// a second at most, then brings the column into view.
HRESULT ScrollUntilShown(const void* widget, const VARIANT& path, int column, int* failedAt)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool shown = false;
        bool last = false;
        // Each round repeats the path walk, because the item may have gone during the pause.
        const HRESULT hr = OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) {
            // Qt also expands collapsed ancestors here, and ExpandToItem relies on that.
            tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
            // Viewport coordinates on both sides of the test.
            shown = tree->viewport()->rect().contains(CellRect(tree, item, column).bottomRight());
            // Running out of time ends the loop like success does, with S_OK, so the result does
            // not prove that the cell is in view. Testing the clock inside the trip lets
            // AdjustColumn run in the same one.
            last = shown || timer.elapsed() >= 1000;
            if (last) AdjustColumn(tree, column);
            return S_OK;
        });
        if (FAILED(hr) || last) return hr;
        // Waits outside the trip, so that the tree can lay itself out and repaint before the next
        // look.
        Pause(100);
    }
}

}  // namespace

// ---------------------------------------------------------------- waiter
bool TreeWidgetListener::Watch(QTreeWidget* tree, QTreeWidgetItem* item, bool expand)
{
    Unwatch();
    m_done = std::make_shared<std::atomic<bool>>(false);
    // The connection ends with its context object, on the tree's thread; the
    // slot holds nothing of the caller's stack.
    m_context = new QObject(tree);
    // The slot shares ownership of the flag, which therefore outlives the listener if need be. The
    // item pointer is only compared, not followed, and the test is needed because the tree signals
    // for its other items too.
    auto handle = [done = m_done, item](QTreeWidgetItem* signalled) {
        if (signalled == item) done->store(true);
    };
    const QMetaObject::Connection connection =
        expand ? QObject::connect(tree, &QTreeWidget::itemExpanded, m_context.data(), handle)
               : QObject::connect(tree, &QTreeWidget::itemCollapsed, m_context.data(), handle);
    return static_cast<bool>(connection);
}

// False before the first Watch. The flag is atomic, so it may be read from a thread other than the
// one that sets it.
bool TreeWidgetListener::Done() const { return m_done && m_done->load(); }

// Deleting the context cuts the connection. The flag stays, so Done keeps its answer; a second
// call deletes null, which does nothing.
void TreeWidgetListener::Unwatch()
{
    delete m_context.data();
    m_context = nullptr;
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
    // The plain number -1 in place of an array asks for the header's text. It is caught here
    // because ResolveItemPath would refuse it as no array.
    if (path.vt == VT_I4 && path.lVal == -1) {
        return On<QTreeWidget>(widget, [&](QTreeWidget* tree) -> HRESULT {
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
        // An item that belongs to no tree counts as collapsed and is not asked.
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
        // Tests the item's own hidden flag: an item scrolled out of view or under a collapsed
        // parent still counts as visible.
        Store(visible, !(item->treeWidget() && item->isHidden()));
        return S_OK;
    });
}

// The first trip makes the change and usually sees it done; the loop afterwards covers a change
// that shows up later. A timeout returns E_FAIL with *failedAt at -1, while an unmatched path
// element returns E_FAIL with its number.
STDMETHODIMP CkvQtTreeWidgetHelper::SetItemExpanded(QWidget* widget, VARIANT path, VARIANT_BOOL expand,
                                                    int* failedAt)
{
    const bool expanding = expand == VARIANT_TRUE;
    TreeWidgetListener listener;
    bool done = false;
    HRESULT hr = OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) {
        const bool wasAnimated = tree->isAnimated();
        // Animation would spread the change over several frames. It is switched back on within the
        // same trip, so no later failure can leave it off.
        if (wasAnimated) tree->setAnimated(false);
        // Watching has to start first, because Qt may emit the signal inside expandItem or
        // collapseItem.
        listener.Watch(tree, item, expanding);
        if (expanding)
            tree->expandItem(item);
        else
            tree->collapseItem(item);
        if (wasAnimated) tree->setAnimated(true);
        // The state is tested besides the signal, since expanding an item that is already expanded
        // emits none and would otherwise wait in vain.
        done = (item->treeWidget() && item->isExpanded()) == expanding || listener.Done();
        return S_OK;
    });
    // At most 3000 / 50 = 60 rounds. Each walks the path again, so an item removed meanwhile ends
    // the wait with the error of the walk.
    for (int waited = 0; SUCCEEDED(hr) && !done && waited < 3000; waited += 50) {
        Pause(50);
        hr = OnItem(widget, path, failedAt, [&](QTreeWidget*, QTreeWidgetItem*) {
            done = listener.Done();
            return S_OK;
        });
    }
    // The context object goes on the tree's thread; a tree gone meanwhile took it along.
    auto unwatch = [&] { listener.Unwatch(); };
    // Runs before the result is looked at, so that failure and timeout drop the connection too.
    RunOnGuiThread(unwatch);
    if (FAILED(hr)) return hr;
    return done ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetItemRect(QWidget* widget, VARIANT path, int column, int* x, int* y,
                                                int* width, int* height, int* failedAt)
{
    // Tested ahead of the trip; if the path then fails, the four outputs are not written.
    if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
    return OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) -> HRESULT {
        return StoreVisibleRect(tree->viewport(), CellRect(tree, item, column), x, y, width, height);
    });
}

STDMETHODIMP CkvQtTreeWidgetHelper::ScrollToItem(QWidget* widget, VARIANT path, int column, int* failedAt)
{
    return ScrollUntilShown(widget, path, column, failedAt);
}

// Contains no expand call of its own: the scrolling opens the ancestors. Animation is off
// meanwhile, so that positions are measured on a settled tree.
STDMETHODIMP CkvQtTreeWidgetHelper::ExpandToItem(QWidget* widget, VARIANT path, int column, int* failedAt)
{
    bool wasAnimated = false;
    HRESULT hr = OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem*) {
        if ((wasAnimated = tree->isAnimated())) tree->setAnimated(false);
        return S_OK;
    });
    // A failure here means that the function above did not run, so there is no animation setting
    // to restore.
    if (FAILED(hr)) return hr;
    hr = ScrollUntilShown(widget, path, column, failedAt);
    // Up to five looks, 200 ms apart. Errors end the loop but do not return, so that the restoring
    // step below is still reached.
    for (int i = 0; SUCCEEDED(hr) && i < 5; ++i) {
        bool shown = false;
        hr = OnItem(widget, path, failedAt, [&](QTreeWidget* tree, QTreeWidgetItem* item) {
            // Stricter than the scroll test in one way: visibleRegion leaves out parts clipped by
            // parent widgets or covered by siblings. The centre is enough, so a cell cut at its
            // edge passes.
            shown = tree->viewport()->visibleRegion().contains(CellRect(tree, item, column).center());
            return S_OK;
        });
        if (shown) break;
        Pause(200);
    }
    // Goes through the widget again, as the tree pointer belonged to an earlier trip. The outcome
    // is ignored, and hr keeps the result of scrolling and looking.
    if (wasAnimated) ChangeOn<QTreeWidget>(widget, [](QTreeWidget* tree) { tree->setAnimated(true); });
    return hr;
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetItemCount(QWidget* widget, int* count)
{
    // As with tables, the item count is the number of columns; items are counted by GetChildCount.
    return ReadOn<QTreeWidget>(widget, count, [](QTreeWidget* tree) { return tree->columnCount(); });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetSelectionMode(QWidget* widget, int* mode)
{
    return ReadOn<QTreeWidget>(widget, mode, [](QTreeWidget* tree) { return ToHostSelectionMode(tree->selectionMode()); });
}

STDMETHODIMP CkvQtTreeWidgetHelper::SelectAll(QWidget* widget, VARIANT_BOOL select)
{
    return ChangeOn<QTreeWidget>(widget, [select](QTreeWidget* view) { SelectAllItems(view, select != VARIANT_FALSE); });
}

STDMETHODIMP CkvQtTreeWidgetHelper::GetViewPort(QWidget* widget, int part, QObject** out)
{
    return On<QTreeWidget>(widget, [&](QTreeWidget* tree) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // A tree offers part 0 alone, its item area; other parts are refused with the output
        // already null.
        if (part != 0) return E_INVALIDARG;
        if (QWidget* port = tree->viewport()) *out = port;
        return S_OK;
    });
}
