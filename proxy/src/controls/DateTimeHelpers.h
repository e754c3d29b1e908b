// The helpers of calendars and date-time edits.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "BaseControlHelper.h"
#include "HelperParts.h"
#include "kvQtControlHelpers.h"

// Serves calendars and keeps no data of its own: each call names its widget, so nothing carries
// over from one call to the next.
class CkvQtCalendarWidgetHelper : public CkvQtBaseControlHelper,
                                  public IkvQtCalendarWidgetHelper,
                                  public IkvQtViewPortProviderHelper
{
public:
    // QueryInterface finds only what the map lists, so a new base interface needs an entry here
    // too.
    BEGIN_COM_MAP(CkvQtCalendarWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtCalendarWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(SetSelectedDate)(QWidget* calendar, DATE date) override;
    STDMETHOD(GetSelectedDate)(QWidget* calendar, DATE* out) override;
    STDMETHOD(GetMinimumDate)(QWidget* calendar, DATE* out) override;
    STDMETHOD(GetMaximumDate)(QWidget* calendar, DATE* out) override;
    // part is ignored; out is the viewport of the calendar's inner table view.
    STDMETHOD(GetViewPort)(QWidget* calendar, int part, QObject** out) override;
};

// Serves date-time edits, also without data of its own. StepBy comes from BaseSpinBoxImpl, as a
// QDateTimeEdit is a spin box too.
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
    // Gives the popup's QCalendarWidget itself, not a viewport; null with S_OK while there is no
    // popup.
    STDMETHOD(GetViewPort)(QWidget* edit, int part, QObject** out) override;
};
