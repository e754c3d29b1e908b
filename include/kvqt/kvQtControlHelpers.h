// Per-control helper interfaces of the proxy. The host asks the objects
// manager for one of them; the interface it gets belongs to a separate helper
// object for that kind of control. Every method takes the Qt object first and
// serves the classes its interface names below (and their subclasses): an
// object of another class gives E_INVALIDARG, as a destroyed one does, and a
// pointer that is no object E_POINTER.
#pragma once

#include <windows.h>

class QObject;
class QWidget;
class QMenu;
class QScrollBar;

// ---------------------------------------------------------------- shared helper interfaces
// Any QWidget (GetPopupMenu: any QObject).
DECLARE_INTERFACE_IID(IkvQtControlHelper, "0A115764-1219-4ED2-876A-8A9CA14BC2D5")
struct IkvQtControlHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPopupMenu(QObject* object, QMenu** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParentWidget(QWidget* widget, QWidget** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEnabled(QWidget* widget, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPointVisible(QWidget* widget, QWidget* reference, int x, int y,
                                                     VARIANT_BOOL* out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtRectProviderHelper, "0F46060B-EDF6-4059-9CD1-D6B8BDAAB2ED")
// Of the check box and radio button helpers: any QAbstractButton.
struct IkvQtRectProviderHelper : public IUnknown {
    // window: the low 32 bits of the native window's handle.
    virtual HRESULT STDMETHODCALLTYPE GetIndicatorRect(QWidget* button, int unused, int* window, int* x, int* y,
                                                       int* width, int* height) = 0;
};

DECLARE_INTERFACE_IID(IkvQtViewPortProviderHelper, "00D599CF-402C-4907-89DB-B7846AE03EF9")
// Of the helper it is asked of, for that helper's classes.
struct IkvQtViewPortProviderHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetViewPort(QWidget* widget, int part, QObject** out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtBaseSpinBoxHelper, "C0A1C7E0-18F3-4FAA-A3A1-2D1D33B59EBA")
// Any QAbstractSpinBox.
struct IkvQtBaseSpinBoxHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE StepBy(QWidget* spinBox, int steps) = 0;
};

DECLARE_INTERFACE_IID(IkvQtBaseItemsWidgetHelper, "527FE165-7EF5-46BE-A560-39BB7D6FCA3C")
// Of the list, table, tree and combo box helpers, for their classes.
struct IkvQtBaseItemsWidgetHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItemCount(QWidget* widget, int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectionMode(QWidget* widget, int* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectAll(QWidget* widget, VARIANT_BOOL select) = 0;
};

// ---------------------------------------------------------------- simple controls
// QCheckBox.
DECLARE_INTERFACE_IID(IkvQtCheckBoxHelper, "E8E055EB-6647-40A0-BCD5-78AB30825BCE")
struct IkvQtCheckBoxHelper : public IUnknown {
    // Host states: 0 unchecked, 1 checked, 2 partially checked.
    virtual HRESULT STDMETHODCALLTYPE SetCheckState(QWidget* checkBox, int state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCheckState(QWidget* checkBox, int* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsTristate(QWidget* checkBox, VARIANT_BOOL* out) = 0;
};

// Any QAbstractButton (QRadioButton, a checkable push button).
DECLARE_INTERFACE_IID(IkvQtRadioButtonHelper, "C0873BB9-F78E-4F42-9C89-9DB24B4BCC47")
struct IkvQtRadioButtonHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsChecked(QWidget* radioButton, VARIANT_BOOL* out) = 0;
};

// QLineEdit.
DECLARE_INTERFACE_IID(IkvQtLineEditHelper, "88B0015F-4BF9-4C2D-A516-80668AAE553A")
struct IkvQtLineEditHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetText(QWidget* edit, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(QWidget* edit, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxLength(QWidget* edit, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPasswordChar(QWidget* edit, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectedText(QWidget* edit, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectionStart(QWidget* edit, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectionEnd(QWidget* edit, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsReadOnly(QWidget* edit, VARIANT_BOOL* out) = 0;
};

// QTextEdit (QTextBrowser), not QPlainTextEdit: for that, its properties
// (plainText, readOnly) and slots through the proxy's type information.
DECLARE_INTERFACE_IID(IkvQtTextEditHelper, "2766BEAA-F1E4-4C12-8A8C-7B281309F11B")
struct IkvQtTextEditHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetText(QWidget* edit, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(QWidget* edit, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectedText(QWidget* edit, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectionStart(QWidget* edit, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectionEnd(QWidget* edit, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsReadOnly(QWidget* edit, VARIANT_BOOL* out) = 0;
};

// QSpinBox.
DECLARE_INTERFACE_IID(IkvQtSpinBoxHelper, "4F7DCD2F-7F04-47B0-AE38-4076CFC3C60E")
struct IkvQtSpinBoxHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(QWidget* spinBox, int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValue(QWidget* spinBox, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximum(QWidget* spinBox, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMinimum(QWidget* spinBox, int* out) = 0;
};

// QDoubleSpinBox.
DECLARE_INTERFACE_IID(IkvQtDoubleSpinBoxHelper, "54963D3E-5B02-4C69-9DC9-2CF7168FF55F")
struct IkvQtDoubleSpinBoxHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(QWidget* spinBox, double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValue(QWidget* spinBox, double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximum(QWidget* spinBox, double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMinimum(QWidget* spinBox, double* out) = 0;
};

// Any QAbstractScrollArea (scroll areas, item views, text edits).
DECLARE_INTERFACE_IID(IkvQtScrollAreaHelper, "865DF038-FF51-43E6-BA79-8512EC945F68")
struct IkvQtScrollAreaHelper : public IUnknown {
    // vertical selects the vertical scroll bar, else the horizontal one.
    virtual HRESULT STDMETHODCALLTYPE GetScrollPos(QWidget* area, VARIANT_BOOL vertical, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetScrollPos(QWidget* area, VARIANT_BOOL vertical, int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScrollMax(QWidget* area, VARIANT_BOOL vertical, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScrollMin(QWidget* area, VARIANT_BOOL vertical, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsScrollBarVisible(QWidget* area, VARIANT_BOOL vertical, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScrollBar(QWidget* area, VARIANT_BOOL vertical, QScrollBar** out) = 0;
};

// ---------------------------------------------------------------- dates (automation DATE values)
// QCalendarWidget.
DECLARE_INTERFACE_IID(IkvQtCalendarWidgetHelper, "AD98C9D1-F925-49B3-87FB-6470C1DE7DED")
struct IkvQtCalendarWidgetHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSelectedDate(QWidget* calendar, DATE date) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectedDate(QWidget* calendar, DATE* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMinimumDate(QWidget* calendar, DATE* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximumDate(QWidget* calendar, DATE* out) = 0;
};

// QDateTimeEdit (QDateEdit, QTimeEdit).
DECLARE_INTERFACE_IID(IkvQtDateTimeEditHelper, "C4288605-58CA-4D3C-81FF-5FF5B9886269")
struct IkvQtDateTimeEditHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetDateTime(QWidget* edit, DATE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDateTime(QWidget* edit, DATE* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximumDateTime(QWidget* edit, DATE* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMinimumDateTime(QWidget* edit, DATE* out) = 0;
};

// ---------------------------------------------------------------- tabs and tool buttons
// QTabWidget.
DECLARE_INTERFACE_IID(IkvQtTabWidgetHelper, "55E771EA-C06B-458C-81DB-8F883907C5FA")
struct IkvQtTabWidgetHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTabCount(QWidget* tabs, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentIndex(QWidget* tabs, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTabText(QWidget* tabs, int index, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTabRect(QWidget* tabs, int index, int* x, int* y, int* width,
                                                 int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentIndex(QWidget* tabs, int index, VARIANT_BOOL* changed) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsTabEnabled(QWidget* tabs, int index, VARIANT_BOOL* out) = 0;
};

// QToolButton.
DECLARE_INTERFACE_IID(IkvQtToolButtonHelper, "2FD00C0B-EA56-480D-A943-98F888362D55")
struct IkvQtToolButtonHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetText(QWidget* button, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEnabled(QWidget* button, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsChecked(QWidget* button, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsCheckable(QWidget* button, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsVisible(QWidget* button, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasMenu(QWidget* button, VARIANT_BOOL* out) = 0;
};

// ---------------------------------------------------------------- combo boxes
// QComboBox (QFontComboBox). GetItemRect: the item in the drop-down list as
// laid out; E_FAIL (0, 0, 0, 0) while the list has never been shown: open it
// first (SetDropDownVisible).
DECLARE_INTERFACE_IID(IkvQtComboBoxHelper, "6F538D3F-6F9A-4383-93CB-2B26DE094D4B")
struct IkvQtComboBoxHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCurrentIndex(QWidget* combo, int* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemText(QWidget* combo, int index, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemRect(QWidget* combo, int index, int* x, int* y, int* width,
                                                  int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollToItem(QWidget* combo, int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDropDownVisible(QWidget* combo, VARIANT_BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsDropDownVisible(QWidget* combo, VARIANT_BOOL* visible) = 0;
};

// ---------------------------------------------------------------- item views and menus
// Their helper objects are added with the item-view and menu helpers.
DECLARE_INTERFACE_IID(IkvQtListWidgetHelper, "4E7F9B1F-3876-433E-A376-3B0FFC61CAC3")
DECLARE_INTERFACE_IID(IkvQtTableWidgetHelper, "808F14AC-9877-4C77-95FB-DAC0C01243A4")
DECLARE_INTERFACE_IID(IkvQtTreeWidgetHelper, "EA26DBF1-AFF3-4613-897D-FBCFCFDAB0A4")
DECLARE_INTERFACE_IID(IkvQtMenuHelper, "21F1BD53-4A39-4D5E-A6D4-A0AE7234610F")
DECLARE_INTERFACE_IID(IkvQtMenuBarHelper, "6414D2A2-6929-45D2-BB2C-B645C16AF46F")
