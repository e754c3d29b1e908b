// The helpers of simple controls: any widget, check boxes, radio buttons,
// line and text edits, spin boxes and scroll areas.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "BaseControlHelper.h"
#include "HelperParts.h"
#include "kvQtControlHelpers.h"

// QSpinBox and QDoubleSpinBox serve here only as template arguments of SpinBoxHelperT, so forward
// declarations are enough for this header.
class QSpinBox;
class QDoubleSpinBox;

// The class adds no data members of its own, and each call names the widget or object it is about.
// GetPopupMenu takes a plain QObject, so what it is asked about need not be a widget.
class CkvQtControlHelper : public CkvQtBaseControlHelper, public IkvQtControlHelper
{
public:
    // ATL answers QueryInterface from this map, not from the base class list. The first entry also
    // supplies the object's IUnknown, so it has to be a plain interface entry.
    BEGIN_COM_MAP(CkvQtControlHelper)
        COM_INTERFACE_ENTRY(IkvQtControlHelper)
    END_COM_MAP()

    STDMETHOD(GetPopupMenu)(QObject* object, QMenu** out) override;
    STDMETHOD(GetParentWidget)(QWidget* widget, QWidget** out) override;
    STDMETHOD(IsEnabled)(QWidget* widget, VARIANT_BOOL* out) override;
    STDMETHOD(IsPointVisible)(QWidget* widget, QWidget* reference, int x, int y, VARIANT_BOOL* out) override;
};

// Two interfaces on one object: the check box calls are declared here, while the rectangle
// interface comes from RectProviderImpl. Its template argument picks the QStyle sub-element, the
// part of the widget that reacts to a click. Inheriting the template is not enough: without the
// second map entry, QueryInterface would not find IkvQtRectProviderHelper.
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

// Built like the check box helper, but with the radio button's click area as the sub-element;
// passing the check box constant would measure the wrong part. The interface reads the state and
// offers no setter.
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
    // The incoming BSTR stays the caller's, as COM has it for input arguments; a BSTR handed out
    // by the getters becomes the caller's to free with SysFreeString.
    STDMETHOD(SetText)(QWidget* edit, BSTR text) override;
    STDMETHOD(GetMaxLength)(QWidget* edit, int* out) override;
    STDMETHOD(GetPasswordChar)(QWidget* edit, BSTR* out) override;
    STDMETHOD(GetSelectedText)(QWidget* edit, BSTR* out) override;
    STDMETHOD(GetSelectionStart)(QWidget* edit, int* out) override;
    STDMETHOD(GetSelectionEnd)(QWidget* edit, int* out) override;
    STDMETHOD(IsReadOnly)(QWidget* edit, VARIANT_BOOL* out) override;
};

// Follows the line edit helper without the maximum length and password character, for which
// QTextEdit has no counterpart. It is an interface of its own, so a client has to query for the
// one that fits the widget.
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
    // The map sits in the template, so both concrete helpers inherit it and Intf resolves to the
    // interface of each. IkvQtBaseSpinBoxHelper, the second entry, is the same for both.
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

// Each method takes a flag choosing between the two scroll bars, so one set of calls serves both
// directions. VARIANT_TRUE is -1, not 1, which matters to anyone comparing the flag instead of
// testing it for zero.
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
    // Hands out a bare QScrollBar pointer. Qt objects carry no reference count, so the pointer is
    // good only as long as the bar itself lives.
    STDMETHOD(GetScrollBar)(QWidget* area, VARIANT_BOOL vertical, QScrollBar** out) override;
};
