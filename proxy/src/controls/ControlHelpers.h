// The controls helper (an aggregated inner object of the objects manager)
// and the helper objects it hands out, one per kind of control; those of
// item views and menus have headers of their own.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <QStyle>

#include "BaseControlHelper.h"
#include "kvQtControlHelpers.h"

class QComboBox;
class QSpinBox;
class QDoubleSpinBox;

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

// ---------------------------------------------------------------- shared interface parts
template <QStyle::SubElement Element>
class RectProviderImpl : public IkvQtRectProviderHelper
{
public:
    STDMETHOD(GetIndicatorRect)(QWidget* button, int unused, int* window, int* x, int* y, int* width,
                                int* height) override;
};

class BaseSpinBoxImpl : public IkvQtBaseSpinBoxHelper
{
public:
    STDMETHOD(StepBy)(QWidget* spinBox, int steps) override;
};

// ---------------------------------------------------------------- simple controls
class CkvQtControlHelper : public CkvQtBaseControlHelper, public IkvQtControlHelper
{
public:
    BEGIN_COM_MAP(CkvQtControlHelper)
        COM_INTERFACE_ENTRY(IkvQtControlHelper)
    END_COM_MAP()

    STDMETHOD(GetPopupMenu)(QObject* object, QMenu** out) override;
    STDMETHOD(GetParentWidget)(QWidget* widget, QWidget** out) override;
    STDMETHOD(IsEnabled)(QWidget* widget, VARIANT_BOOL* out) override;
    STDMETHOD(IsPointVisible)(QWidget* widget, QWidget* reference, int x, int y, VARIANT_BOOL* out) override;
};

class CkvQtCheckBoxHelper : public CkvQtBaseControlHelper,
                            public IkvQtCheckBoxHelper,
                            public RectProviderImpl<QStyle::SE_CheckBoxClickRect>
{
public:
    BEGIN_COM_MAP(CkvQtCheckBoxHelper)
        COM_INTERFACE_ENTRY(IkvQtCheckBoxHelper)
        COM_INTERFACE_ENTRY(IkvQtRectProviderHelper)
    END_COM_MAP()

    STDMETHOD(SetCheckState)(QWidget* checkBox, int state) override;
    STDMETHOD(GetCheckState)(QWidget* checkBox, int* state) override;
    STDMETHOD(IsTristate)(QWidget* checkBox, VARIANT_BOOL* out) override;
};

class CkvQtRadioButtonHelper : public CkvQtBaseControlHelper,
                               public IkvQtRadioButtonHelper,
                               public RectProviderImpl<QStyle::SE_RadioButtonClickRect>
{
public:
    BEGIN_COM_MAP(CkvQtRadioButtonHelper)
        COM_INTERFACE_ENTRY(IkvQtRadioButtonHelper)
        COM_INTERFACE_ENTRY(IkvQtRectProviderHelper)
    END_COM_MAP()

    STDMETHOD(IsChecked)(QWidget* radioButton, VARIANT_BOOL* out) override;
};

class CkvQtLineEditHelper : public CkvQtBaseControlHelper, public IkvQtLineEditHelper
{
public:
    BEGIN_COM_MAP(CkvQtLineEditHelper)
        COM_INTERFACE_ENTRY(IkvQtLineEditHelper)
    END_COM_MAP()

    STDMETHOD(GetText)(QWidget* edit, BSTR* out) override;
    STDMETHOD(SetText)(QWidget* edit, BSTR text) override;
    STDMETHOD(GetMaxLength)(QWidget* edit, int* out) override;
    STDMETHOD(GetPasswordChar)(QWidget* edit, BSTR* out) override;
    STDMETHOD(GetSelectedText)(QWidget* edit, BSTR* out) override;
    STDMETHOD(GetSelectionStart)(QWidget* edit, int* out) override;
    STDMETHOD(GetSelectionEnd)(QWidget* edit, int* out) override;
    STDMETHOD(IsReadOnly)(QWidget* edit, VARIANT_BOOL* out) override;
};

class CkvQtTextEditHelper : public CkvQtBaseControlHelper, public IkvQtTextEditHelper
{
public:
    BEGIN_COM_MAP(CkvQtTextEditHelper)
        COM_INTERFACE_ENTRY(IkvQtTextEditHelper)
    END_COM_MAP()

    STDMETHOD(GetText)(QWidget* edit, BSTR* out) override;
    STDMETHOD(SetText)(QWidget* edit, BSTR text) override;
    STDMETHOD(GetSelectedText)(QWidget* edit, BSTR* out) override;
    STDMETHOD(GetSelectionStart)(QWidget* edit, int* out) override;
    STDMETHOD(GetSelectionEnd)(QWidget* edit, int* out) override;
    STDMETHOD(IsReadOnly)(QWidget* edit, VARIANT_BOOL* out) override;
};

// The integer and the floating-point spin box differ only in types.
template <class Intf, class SpinBox, class Value>
class SpinBoxHelperT : public CkvQtBaseControlHelper, public Intf, public BaseSpinBoxImpl
{
public:
    BEGIN_COM_MAP(SpinBoxHelperT)
        COM_INTERFACE_ENTRY(Intf)
        COM_INTERFACE_ENTRY(IkvQtBaseSpinBoxHelper)
    END_COM_MAP()

    STDMETHOD(SetValue)(QWidget* spinBox, Value value) override;
    STDMETHOD(GetValue)(QWidget* spinBox, Value* out) override;
    STDMETHOD(GetMaximum)(QWidget* spinBox, Value* out) override;
    STDMETHOD(GetMinimum)(QWidget* spinBox, Value* out) override;
};

class CkvQtSpinBoxHelper : public SpinBoxHelperT<IkvQtSpinBoxHelper, QSpinBox, int>
{
};
class CkvQtDoubleSpinBoxHelper : public SpinBoxHelperT<IkvQtDoubleSpinBoxHelper, QDoubleSpinBox, double>
{
};

class CkvQtScrollAreaHelper : public CkvQtBaseControlHelper, public IkvQtScrollAreaHelper
{
public:
    BEGIN_COM_MAP(CkvQtScrollAreaHelper)
        COM_INTERFACE_ENTRY(IkvQtScrollAreaHelper)
    END_COM_MAP()

    STDMETHOD(GetScrollPos)(QWidget* area, VARIANT_BOOL vertical, int* out) override;
    STDMETHOD(SetScrollPos)(QWidget* area, VARIANT_BOOL vertical, int value) override;
    STDMETHOD(GetScrollMax)(QWidget* area, VARIANT_BOOL vertical, int* out) override;
    STDMETHOD(GetScrollMin)(QWidget* area, VARIANT_BOOL vertical, int* out) override;
    STDMETHOD(IsScrollBarVisible)(QWidget* area, VARIANT_BOOL vertical, VARIANT_BOOL* out) override;
    STDMETHOD(GetScrollBar)(QWidget* area, VARIANT_BOOL vertical, QScrollBar** out) override;
};

// ---------------------------------------------------------------- dates
class CkvQtCalendarWidgetHelper : public CkvQtBaseControlHelper,
                                  public IkvQtCalendarWidgetHelper,
                                  public IkvQtViewPortProviderHelper
{
public:
    BEGIN_COM_MAP(CkvQtCalendarWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtCalendarWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(SetSelectedDate)(QWidget* calendar, DATE date) override;
    STDMETHOD(GetSelectedDate)(QWidget* calendar, DATE* out) override;
    STDMETHOD(GetMinimumDate)(QWidget* calendar, DATE* out) override;
    STDMETHOD(GetMaximumDate)(QWidget* calendar, DATE* out) override;
    STDMETHOD(GetViewPort)(QWidget* calendar, int part, QObject** out) override;
};

class CkvQtDateTimeEditHelper : public CkvQtBaseControlHelper,
                                public IkvQtDateTimeEditHelper,
                                public BaseSpinBoxImpl,
                                public IkvQtViewPortProviderHelper
{
public:
    BEGIN_COM_MAP(CkvQtDateTimeEditHelper)
        COM_INTERFACE_ENTRY(IkvQtDateTimeEditHelper)
        COM_INTERFACE_ENTRY(IkvQtBaseSpinBoxHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(SetDateTime)(QWidget* edit, DATE value) override;
    STDMETHOD(GetDateTime)(QWidget* edit, DATE* out) override;
    STDMETHOD(GetMaximumDateTime)(QWidget* edit, DATE* out) override;
    STDMETHOD(GetMinimumDateTime)(QWidget* edit, DATE* out) override;
    STDMETHOD(GetViewPort)(QWidget* edit, int part, QObject** out) override;
};

// ---------------------------------------------------------------- tabs and tool buttons
class CkvQtTabWidgetHelper : public CkvQtBaseControlHelper,
                             public IkvQtTabWidgetHelper,
                             public IkvQtViewPortProviderHelper
{
public:
    BEGIN_COM_MAP(CkvQtTabWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtTabWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(GetTabCount)(QWidget* tabs, int* out) override;
    STDMETHOD(GetCurrentIndex)(QWidget* tabs, int* out) override;
    STDMETHOD(GetTabText)(QWidget* tabs, int index, BSTR* out) override;
    STDMETHOD(GetTabRect)(QWidget* tabs, int index, int* x, int* y, int* width, int* height) override;
    STDMETHOD(SetCurrentIndex)(QWidget* tabs, int index, VARIANT_BOOL* changed) override;
    STDMETHOD(IsTabEnabled)(QWidget* tabs, int index, VARIANT_BOOL* out) override;
    STDMETHOD(GetViewPort)(QWidget* tabs, int part, QObject** out) override;
};

class CkvQtToolButtonHelper : public CkvQtBaseControlHelper, public IkvQtToolButtonHelper
{
public:
    BEGIN_COM_MAP(CkvQtToolButtonHelper)
        COM_INTERFACE_ENTRY(IkvQtToolButtonHelper)
    END_COM_MAP()

    STDMETHOD(GetText)(QWidget* button, BSTR* out) override;
    STDMETHOD(IsEnabled)(QWidget* button, VARIANT_BOOL* out) override;
    STDMETHOD(IsChecked)(QWidget* button, VARIANT_BOOL* out) override;
    STDMETHOD(IsCheckable)(QWidget* button, VARIANT_BOOL* out) override;
    STDMETHOD(IsVisible)(QWidget* button, VARIANT_BOOL* out) override;
    STDMETHOD(HasMenu)(QWidget* button, VARIANT_BOOL* out) override;
};

// ---------------------------------------------------------------- combo boxes
class CkvQtComboBoxHelper : public CkvQtBaseControlHelper,
                            public IkvQtComboBoxHelper,
                            public IkvQtViewPortProviderHelper,
                            public IkvQtBaseItemsWidgetHelper
{
public:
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
