// The helpers of tab widgets and tool buttons.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "BaseControlHelper.h"
#include "kvQtControlHelpers.h"

// Offers the tab calls and the view port call as two interfaces of one object; a client moves
// between them with QueryInterface, which needs both map entries.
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
    // The changed flag carries the real outcome: S_OK alone does not mean that the tab was
    // switched.
    STDMETHOD(SetCurrentIndex)(QWidget* tabs, int index, VARIANT_BOOL* changed) override;
    STDMETHOD(IsTabEnabled)(QWidget* tabs, int index, VARIANT_BOOL* out) override;
    // The object returned remains the property of the tab widget, so the caller must not delete
    // it.
    STDMETHOD(GetViewPort)(QWidget* tabs, int part, QObject** out) override;
};

// Read-only: every call is a query, and none of them clicks the button or opens its menu.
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
