// Helper object for QTableWidget.
#pragma once

#include "BaseControlHelper.h"
#include "kvQtItemViewHelpers.h"

// IkvQtTableViewHelper has a map entry but is not named as a base: it is reached through one of
// the listed interfaces. Without its entry a client asking for it would be refused, even though
// the object implements its methods.
class CkvQtTableWidgetHelper : public CkvQtBaseControlHelper,
                               public IkvQtTableWidgetHelper,
                               public IkvQtBaseItemsWidgetHelper,
                               public IkvQtViewPortProviderHelper
{
public:
    BEGIN_COM_MAP(CkvQtTableWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtTableWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtTableViewHelper)
        COM_INTERFACE_ENTRY(IkvQtBaseItemsWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(GetRowCount)(QWidget* widget, int* count) override;
    // The text may come back as a null BSTR for an empty header.
    STDMETHOD(GetColumnHeaderText)(QWidget* widget, int column, BSTR* text) override;
    STDMETHOD(GetRowHeaderText)(QWidget* widget, int row, BSTR* text) override;
    STDMETHOD(GetCellText)(QWidget* widget, int row, int column, BSTR* text) override;
    STDMETHOD(SetCellText)(QWidget* widget, int row, int column, BSTR text) override;
    // A row or column of -1 selects the header instead of a cell; ScrollToCell reads it in the
    // same way.
    STDMETHOD(GetCellRect)(QWidget* widget, int row, int column, int* x, int* y, int* width, int* height) override;
    STDMETHOD(ScrollToCell)(QWidget* widget, int row, int column) override;
    // Counts columns; the rows have their own call, GetRowCount.
    STDMETHOD(GetItemCount)(QWidget* widget, int* count) override;
    STDMETHOD(GetSelectionMode)(QWidget* widget, int* mode) override;
    STDMETHOD(SelectAll)(QWidget* widget, VARIANT_BOOL select) override;
    STDMETHOD(GetViewPort)(QWidget* widget, int part, QObject** out) override;
};
