// Helper interfaces for item views. Rows are 0-based.
#pragma once

#include "kvQtControlHelpers.h"

// Callers reach these methods by vtable slot, so reordering them or inserting one breaks clients
// already built against this IID.
DECLARE_INTERFACE_IID(IkvQtListViewHelper, "912D3C2E-A4AB-4710-A9E0-DF1FAE89F97B")
struct IkvQtListViewHelper : public IUnknown {
    // rows: VT_ARRAY | VT_I4, one element per selected item.
    virtual HRESULT STDMETHODCALLTYPE GetSelectedItems(QWidget* widget, VARIANT* rows) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemSelected(QWidget* widget, int row, VARIANT_BOOL* selected) = 0;
    // Under COM's rule for out parameters, the caller frees the returned string with
    // SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetItemText(QWidget* widget, int row, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemRect(QWidget* widget, int row, int* x, int* y, int* width,
                                                  int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetItemSelected(QWidget* widget, int row, VARIANT_BOOL select) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentRow(QWidget* widget, int* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollToItem(QWidget* widget, int row) = 0;
};

// Adds no methods, so its vtable layout matches the base's. No IID is declared for it here.
struct IkvQtListWidgetHelper : public IkvQtListViewHelper {
};
