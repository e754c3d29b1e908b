// Helper object for QListWidget.
#pragma once

#include "BaseControlHelper.h"
#include "kvQtItemViewHelpers.h"

// Exposes a list widget to COM callers through several interfaces at once. The methods take the
// widget as an argument, and the class declares no fields of its own.
class CkvQtListWidgetHelper : public CkvQtBaseControlHelper,
                              public IkvQtListWidgetHelper,
                              public IkvQtBaseItemsWidgetHelper,
                              public IkvQtViewPortProviderHelper
{
public:
    // ATL answers a query for IUnknown with the first entry, so a plain interface entry has to
    // stay at the top. IkvQtListViewHelper is not named among the direct bases: its entry compiles
    // because one of them derives from it, and without the entry a query for it would fail.
    BEGIN_COM_MAP(CkvQtListWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtListWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtListViewHelper)
        COM_INTERFACE_ENTRY(IkvQtBaseItemsWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(GetSelectedItems)(QWidget* widget, VARIANT* rows) override;
    STDMETHOD(IsItemSelected)(QWidget* widget, int row, VARIANT_BOOL* selected) override;
    STDMETHOD(GetItemText)(QWidget* widget, int row, BSTR* text) override;
    STDMETHOD(GetItemRect)(QWidget* widget, int row, int* x, int* y, int* width, int* height) override;
    STDMETHOD(SetItemSelected)(QWidget* widget, int row, VARIANT_BOOL select) override;
    STDMETHOD(GetCurrentRow)(QWidget* widget, int* row) override;
    STDMETHOD(ScrollToItem)(QWidget* widget, int row) override;
    STDMETHOD(GetItemCount)(QWidget* widget, int* count) override;
    STDMETHOD(GetSelectionMode)(QWidget* widget, int* mode) override;
    STDMETHOD(SelectAll)(QWidget* widget, VARIANT_BOOL select) override;
    STDMETHOD(GetViewPort)(QWidget* widget, int part, QObject** out) override;
};
