// The controls helper (an aggregated inner object of the objects manager),
// which hands out one helper object per kind of control; each kind's helpers
// have a header of their own (SimpleControlHelpers.h, DateTimeHelpers.h,
// TabToolButtonHelpers.h, ComboBoxHelper.h, and those of item views and menus).
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "kvQtControlHelpers.h"

// Answers each helper interface with the interface of that helper's object;
// nothing it hands out leads back to the objects manager.
class CkvQtControlsHelper : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IUnknown
{
public:
    enum Helper {
        Control, CheckBox, CalendarWidget, LineEdit, ListWidget, TableWidget, TreeWidget, ScrollArea, Menu,
        MenuBar, ComboBox, ToolButton, TabWidget, SpinBox, DoubleSpinBox, DateTimeEdit, TextEdit, RadioButton,
        HelperCount
    };

    BEGIN_COM_MAP(CkvQtControlsHelper)
        COM_INTERFACE_ENTRY(IUnknown)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtCheckBoxHelper, m_helpers[CheckBox])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtCalendarWidgetHelper, m_helpers[CalendarWidget])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtLineEditHelper, m_helpers[LineEdit])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtListWidgetHelper, m_helpers[ListWidget])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtTableWidgetHelper, m_helpers[TableWidget])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtTreeWidgetHelper, m_helpers[TreeWidget])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtScrollAreaHelper, m_helpers[ScrollArea])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtMenuHelper, m_helpers[Menu])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtControlHelper, m_helpers[Control])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtMenuBarHelper, m_helpers[MenuBar])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtComboBoxHelper, m_helpers[ComboBox])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtToolButtonHelper, m_helpers[ToolButton])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtTabWidgetHelper, m_helpers[TabWidget])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtSpinBoxHelper, m_helpers[SpinBox])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtDoubleSpinBoxHelper, m_helpers[DoubleSpinBox])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtDateTimeEditHelper, m_helpers[DateTimeEdit])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtTextEditHelper, m_helpers[TextEdit])
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtRadioButtonHelper, m_helpers[RadioButton])
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    IUnknown* m_helpers[HelperCount] = {};
};

// Makes the controls helper aggregated into outer; *inner gets its inner unknown with one reference.
HRESULT CreateControlsHelper(IUnknown* outer, IUnknown** inner);
