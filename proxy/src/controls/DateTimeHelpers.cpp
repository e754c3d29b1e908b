#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTableView>

#include "ControlHelpers.h"
#include "ControlUtilities.h"
#include "HelperSupport.h"

using namespace controls;

// ---------------------------------------------------------------- calendar widget
STDMETHODIMP CkvQtCalendarWidgetHelper::SetSelectedDate(QWidget* calendar, DATE date)
{
    QCalendarWidget* c = nullptr;
    const HRESULT hr = TargetOf(calendar, &c);
    if (FAILED(hr)) return hr;
    const QDate value = VariantDateToQDate(date);
    if (!value.isValid()) return E_INVALIDARG;
    return ChangeOn<QCalendarWidget>(c, [&value](QCalendarWidget* w) { w->setSelectedDate(value); });
}

STDMETHODIMP CkvQtCalendarWidgetHelper::GetSelectedDate(QWidget* calendar, DATE* out)
{
    return ReadOn<QCalendarWidget>(calendar, out, [](QCalendarWidget* c) { return QDateToVariantDate(c->selectedDate()); });
}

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
    QCalendarWidget* c = nullptr;
    const HRESULT hr = TargetOf(calendar, &c);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    QWidget* viewport = nullptr;
    auto step = [c, &viewport] {
        for (QObject* child : c->children()) {
            if (QTableView* view = qobject_cast<QTableView*>(child)) {
                viewport = view->viewport();
                return;
            }
        }
    };
    if (!RunInWindowThreadOf(c, step) || !viewport) return E_FAIL;
    *out = viewport;
    return S_OK;
}

// ---------------------------------------------------------------- date-time edit
STDMETHODIMP CkvQtDateTimeEditHelper::SetDateTime(QWidget* edit, DATE value)
{
    QDateTimeEdit* e = nullptr;
    const HRESULT hr = TargetOf(edit, &e);
    if (FAILED(hr)) return hr;
    const QDateTime dateTime = VariantDateToQDateTime(value);
    if (!dateTime.isValid()) return E_INVALIDARG;
    return ChangeOn<QDateTimeEdit>(e, [&dateTime](QDateTimeEdit* w) { w->setDateTime(dateTime); });
}

namespace {

// E_FAIL, out untouched, when the edit's value is not valid.
template <class Get>
HRESULT ReadDateTime(QWidget* edit, DATE* out, Get get)
{
    QDateTimeEdit* e = nullptr;
    const HRESULT hr = TargetOf(edit, &e);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    const QDateTime value = get(e);
    if (!value.isValid()) return E_FAIL;
    *out = QDateTimeToVariantDate(value);
    return S_OK;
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
    QDateTimeEdit* e = nullptr;
    const HRESULT hr = TargetOf(edit, &e);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    // The popup holding the calendar exists only once the edit has shown it.
    QObject* found = nullptr;
    HRESULT result = S_OK;
    auto step = [e, &found, &result] {
        for (QObject* child : e->children()) {
            if (!child->metaObject() || qstrcmp(child->metaObject()->className(), "QCalendarPopup") != 0) continue;
            if (!child->isWidgetType()) return;
            result = E_FAIL;
            for (QObject* grandChild : child->children()) {
                if ((found = qobject_cast<QCalendarWidget*>(grandChild))) {
                    result = S_OK;
                    return;
                }
            }
            return;
        }
    };
    if (!RunInWindowThreadOf(e, step)) return E_FAIL;
    *out = found;
    return result;
}
