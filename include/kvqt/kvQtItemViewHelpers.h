// Helper interfaces for item views. Rows are 0-based. They serve the item
// widgets only (QListWidget, QTableWidget, QTreeWidget), whatever the "View"
// in their names: a QListView, QTableView or QTreeView gives E_INVALIDARG.
// For those a host uses the wrapper members of the view and its indexes
// (QAbstractItemView_currentIndex, QTableView_indexAt, QModelIndex_sibling,
// QModelIndex_data, QTableView_visualRect, QAbstractItemView_selectionModel,
// QTreeView_isExpanded, ...) and, for the model, the proxy's type
// information: the selection model's "model" property (and a proxy model's
// "sourceModel") gives it as a "QObject*" result, which the host factory's
// result hook makes an object the host calls (kvQtHostObjects.h:
// ExposeObject), and the model's rowCount, columnCount, headerData and data
// are invokable there (headerData and data answer with a "QVariant" result).
// A row or column the application hides gives 0 x 0 rectangles (its header
// section E_FAIL).
#pragma once

#include "kvQtControlHelpers.h"

// QListWidget.
DECLARE_INTERFACE_IID(IkvQtListViewHelper, "912D3C2E-A4AB-4710-A9E0-DF1FAE89F97B")
struct IkvQtListViewHelper : public IUnknown {
    // rows: VT_ARRAY | VT_I4, one element per selected item.
    virtual HRESULT STDMETHODCALLTYPE GetSelectedItems(QWidget* widget, VARIANT* rows) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemSelected(QWidget* widget, int row, VARIANT_BOOL* selected) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemText(QWidget* widget, int row, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemRect(QWidget* widget, int row, int* x, int* y, int* width,
                                                  int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetItemSelected(QWidget* widget, int row, VARIANT_BOOL select) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentRow(QWidget* widget, int* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollToItem(QWidget* widget, int row) = 0;
};

struct IkvQtListWidgetHelper : public IkvQtListViewHelper {
};

// QTableWidget. Cells by row and column; -1 for one of them names the
// other's header section.
DECLARE_INTERFACE_IID(IkvQtTableViewHelper, "D6309FD5-8D1B-41F4-9701-1A7C1E74C851")
struct IkvQtTableViewHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowCount(QWidget* widget, int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderText(QWidget* widget, int column, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderText(QWidget* widget, int row, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCellText(QWidget* widget, int row, int column, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCellText(QWidget* widget, int row, int column, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCellRect(QWidget* widget, int row, int column, int* x, int* y, int* width,
                                                  int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollToCell(QWidget* widget, int row, int column) = 0;
};

struct IkvQtTableWidgetHelper : public IkvQtTableViewHelper {
};

// QTreeWidget. Items by path: a VT_ARRAY|VT_VARIANT of child indexes (VT_I4) or column-0
// texts (VT_BSTR) from the top. failedAt: -1, or the position of the first
// element that matched nothing.
DECLARE_INTERFACE_IID(IkvQtTreeViewHelper, "8B40CC55-DADF-49CF-8E6E-B0813EBDD01F")
struct IkvQtTreeViewHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChildCount(QWidget* widget, VARIANT path, int* count, int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemText(QWidget* widget, VARIANT path, int column, BSTR* text,
                                                  int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemExpanded(QWidget* widget, VARIANT path, VARIANT_BOOL* expanded,
                                                     int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemSelected(QWidget* widget, VARIANT path, VARIANT_BOOL* selected,
                                                     int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemVisible(QWidget* widget, VARIANT path, VARIANT_BOOL* visible,
                                                    int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetItemExpanded(QWidget* widget, VARIANT path, VARIANT_BOOL expand,
                                                      int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemRect(QWidget* widget, VARIANT path, int column, int* x, int* y,
                                                  int* width, int* height, int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollToItem(QWidget* widget, VARIANT path, int column, int* failedAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToItem(QWidget* widget, VARIANT path, int column, int* failedAt) = 0;
};

struct IkvQtTreeWidgetHelper : public IkvQtTreeViewHelper {
};
