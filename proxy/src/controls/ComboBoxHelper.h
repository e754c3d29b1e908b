// The helper of combo boxes.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "BaseControlHelper.h"
#include "kvQtControlHelpers.h"

// Declares the COM object that serves combo boxes through three interfaces: one for combo boxes,
// one for viewports and one for item widgets in general. The object has no fields; every method
// takes the widget it is to work on, so one instance can serve any number of combo boxes.
class QComboBox;

class CkvQtComboBoxHelper : public CkvQtBaseControlHelper,
                            public IkvQtComboBoxHelper,
                            public IkvQtViewPortProviderHelper,
                            public IkvQtBaseItemsWidgetHelper
{
public:
    // A query finds only the interfaces listed here, so a new base interface needs its entry too.
    // The first entry also supplies the object's IUnknown, which keeps its identity the same
    // whichever interface is asked.
    BEGIN_COM_MAP(CkvQtComboBoxHelper)
        COM_INTERFACE_ENTRY(IkvQtComboBoxHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
        COM_INTERFACE_ENTRY(IkvQtBaseItemsWidgetHelper)
    END_COM_MAP()

    STDMETHOD(GetCurrentIndex)(QWidget* combo, int* index) override;
    STDMETHOD(GetItemText)(QWidget* combo, int index, BSTR* text) override;
    STDMETHOD(GetItemRect)(QWidget* combo, int index, int* x, int* y, int* width, int* height) override;
    STDMETHOD(ScrollToItem)(QWidget* combo, int index) override;
    STDMETHOD(SetDropDownVisible)(QWidget* combo, VARIANT_BOOL visible) override;
    STDMETHOD(IsDropDownVisible)(QWidget* combo, VARIANT_BOOL* visible) override;
    STDMETHOD(GetViewPort)(QWidget* combo, int part, QObject** out) override;
    STDMETHOD(GetItemCount)(QWidget* combo, int* count) override;
    STDMETHOD(GetSelectionMode)(QWidget* combo, int* mode) override;
    STDMETHOD(SelectAll)(QWidget* combo, VARIANT_BOOL select) override;
};

// Whether the combo box's drop-down list is shown, asked on its GUI thread;
// false also when that thread could not be reached.
bool IsComboPopupVisible(QComboBox* combo);
