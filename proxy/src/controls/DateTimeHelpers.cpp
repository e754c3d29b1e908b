/*
 * Lets the host read and set the dates of calendar widgets and date-time edits as Automation DATE
 * values, and reach the widgets inside them that show the days. Methods hand On or ReadOn a step
 * that works on the widget as its Qt class, and the conversions come from HostValues. Setters turn
 * down a DATE that gives no valid Qt value before they touch the widget. The calendar's getters go
 * straight to the conversion, while the edit's share ReadDateTime, which tests the value first.
 */
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTableView>

#include "DateTimeHelpers.h"
#include "HostValues.h"
#include "GuiThread.h"

using namespace gui;

// ---------------------------------------------------------------- calendar widget
STDMETHODIMP CkvQtCalendarWidgetHelper::SetSelectedDate(QWidget* calendar, DATE date)
{
    return On<QCalendarWidget>(calendar, [&](QCalendarWidget* c) -> HRESULT {
        // Only the day counts: 45000.75, which is 15 March 2023 at 18:00, selects 15 March 2023.
        const QDate value = VariantDateToQDate(date);
        if (!value.isValid()) return E_INVALIDARG;
        c->setSelectedDate(value);
        return S_OK;
    });
}

STDMETHODIMP CkvQtCalendarWidgetHelper::GetSelectedDate(QWidget* calendar, DATE* out)
{
    return ReadOn<QCalendarWidget>(calendar, out, [](QCalendarWidget* c) { return QDateToVariantDate(c->selectedDate()); });
}

// A calendar's range may start in a year that no DATE can hold, such as one before 100; the value
// is then -1.0.
STDMETHODIMP CkvQtCalendarWidgetHelper::GetMinimumDate(QWidget* calendar, DATE* out)
{
    return ReadOn<QCalendarWidget>(calendar, out, [](QCalendarWidget* c) { return QDateToVariantDate(c->minimumDate()); });
}

STDMETHODIMP CkvQtCalendarWidgetHelper::GetMaximumDate(QWidget* calendar, DATE* out)
{
    return ReadOn<QCalendarWidget>(calendar, out, [](QCalendarWidget* c) { return QDateToVariantDate(c->maximumDate()); });
}

STDMETHODIMP CkvQtCalendarWidgetHelper::GetViewPort(QWidget* calendar, int, QObject** out)
{
    return On<QCalendarWidget>(calendar, [&](QCalendarWidget* c) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // Only direct children are searched, and the first table view is taken. A view gets its
        // mouse events through its viewport, so that is handed out and not the view.
        for (QObject* child : c->children()) {
            if (QTableView* view = qobject_cast<QTableView*>(child)) {
                *out = view->viewport();
                return *out ? S_OK : E_FAIL;
            }
        }
        return E_FAIL;
    }, [out] {
        if (Writable(out)) *out = nullptr;
    });
}

// ---------------------------------------------------------------- date-time edit
STDMETHODIMP CkvQtDateTimeEditHelper::SetDateTime(QWidget* edit, DATE value)
{
    return On<QDateTimeEdit>(edit, [&](QDateTimeEdit* e) -> HRESULT {
        const QDateTime dateTime = VariantDateToQDateTime(value);
        if (!dateTime.isValid()) return E_INVALIDARG;
        e->setDateTime(dateTime);
        return S_OK;
    });
}

namespace {

// E_FAIL, out untouched, when the edit's value is not valid.
template <class Get>
HRESULT ReadDateTime(QWidget* edit, DATE* out, Get get)
{
    return On<QDateTimeEdit>(edit, [&](QDateTimeEdit* e) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        const QDateTime value = get(e);
        // A valid value that no DATE can hold passes this test and is stored as -1.0 with S_OK.
        if (!value.isValid()) return E_FAIL;
        *out = QDateTimeToVariantDate(value);
        return S_OK;
    });
}

}  // namespace

STDMETHODIMP CkvQtDateTimeEditHelper::GetDateTime(QWidget* edit, DATE* out)
{
    return ReadDateTime(edit, out, [](QDateTimeEdit* e) { return e->dateTime(); });
}

STDMETHODIMP CkvQtDateTimeEditHelper::GetMaximumDateTime(QWidget* edit, DATE* out)
{
    return ReadDateTime(edit, out, [](QDateTimeEdit* e) { return e->maximumDateTime(); });
}

STDMETHODIMP CkvQtDateTimeEditHelper::GetMinimumDateTime(QWidget* edit, DATE* out)
{
    return ReadDateTime(edit, out, [](QDateTimeEdit* e) { return e->minimumDateTime(); });
}

STDMETHODIMP CkvQtDateTimeEditHelper::GetViewPort(QWidget* edit, int, QObject** out)
{
    return On<QDateTimeEdit>(edit, [&](QDateTimeEdit* e) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // The popup holding the calendar exists only once the edit has shown it.
        for (QObject* child : e->children()) {
            // The popup's class is private to Qt, with no public header to cast to, so its name is
            // compared.
            if (!child->metaObject() || qstrcmp(child->metaObject()->className(), "QCalendarPopup") != 0) continue;
            if (!child->isWidgetType()) return S_OK;
            for (QObject* grandChild : child->children()) {
                if (QCalendarWidget* calendar = qobject_cast<QCalendarWidget*>(grandChild)) {
                    *out = calendar;
                    return S_OK;
                }
            }
            // A popup without a calendar is an error, unlike a popup that is not there yet.
            return E_FAIL;
        }
        // No popup yet: S_OK with a null out, so the caller must test out as well as the result.
        return S_OK;
    }, [out] {
        if (Writable(out)) *out = nullptr;
    });
}
