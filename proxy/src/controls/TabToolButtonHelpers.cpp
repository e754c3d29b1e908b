/*
 * Answers questions about tab widgets and tool buttons by running a small function on the widget,
 * cast to its Qt class, through On or ReadOn. Plain reads return a value and leave storing it to
 * ReadOn; calls with several results or failure codes use On and write their outputs themselves.
 * Tab geometry and scroll buttons belong to the inner QTabBar, so those methods look it up with
 * FindTabBar first. No state is kept between calls.
 */
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "TabToolButtonHelpers.h"
#include "ControlItems.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "GuiThread.h"

using namespace gui;

// ---------------------------------------------------------------- tab widget
STDMETHODIMP CkvQtTabWidgetHelper::GetTabCount(QWidget* tabs, int* out)
{
    return ReadOn<QTabWidget>(tabs, out, [](QTabWidget* t) { return t->count(); });
}

STDMETHODIMP CkvQtTabWidgetHelper::GetCurrentIndex(QWidget* tabs, int* out)
{
    // Qt reports -1 when the widget has no tabs.
    return ReadOn<QTabWidget>(tabs, out, [](QTabWidget* t) { return t->currentIndex(); });
}

STDMETHODIMP CkvQtTabWidgetHelper::GetTabText(QWidget* tabs, int index, BSTR* out)
{
    // Qt gives an empty string for an index out of range, so a bad index is not told apart from an
    // untitled tab.
    return ReadOn<QTabWidget>(tabs, out, [index](QTabWidget* t) { return StripMnemonic(t->tabText(index)); });
}

STDMETHODIMP CkvQtTabWidgetHelper::IsTabEnabled(QWidget* tabs, int index, VARIANT_BOOL* out)
{
    return ReadOn<QTabWidget>(tabs, out, [index](QTabWidget* t) { return t->isTabEnabled(index); });
}

// Position 0,0 with size -1,-1 stands for "no rectangle". These values are written before the tab
// bar is looked up, so an E_FAIL leaves them in place.
STDMETHODIMP CkvQtTabWidgetHelper::GetTabRect(QWidget* tabs, int index, int* x, int* y, int* width, int* height)
{
    return On<QTabWidget>(tabs, [&](QTabWidget* t) -> HRESULT {
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        *x = 0;
        *y = 0;
        *width = -1;
        *height = -1;
        QTabBar* bar = qobject_cast<QTabBar*>(FindTabBar(t));
        if (!bar) return E_FAIL;
        // tabRect is in the bar's coordinates, so the bar and not the tab widget has to go along
        // as the reference.
        return StoreNativeRect(bar, bar->tabRect(index), x, y, width, height);
    }, [&] {
        // Writes the same defaults as the main function and tests the pointers again, so it relies
        // on nothing done there.
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return;
        *x = *y = 0;
        *width = *height = -1;
    });
}

// S_OK with *changed false means the tab was not switched here. With tab 0 current and index 3, a
// successful switch gives true; index 9 of 5 tabs is ignored by Qt, the current index stays 0, and
// the result is false.
STDMETHODIMP CkvQtTabWidgetHelper::SetCurrentIndex(QWidget* tabs, int index, VARIANT_BOOL* changed)
{
    return On<QTabWidget>(tabs, [&](QTabWidget* t) -> HRESULT {
        if (!Writable(changed)) return E_POINTER;
        *changed = VARIANT_FALSE;
        QTabBar* bar = qobject_cast<QTabBar*>(FindTabBar(t));
        if (!bar) return E_FAIL;
        // The current tab shown whole: nothing to do.
        if (index == t->currentIndex() && bar->width() >= bar->tabRect(index).width()) return S_OK;
        // Without visible scroll buttons the host reaches the tab by a click.
        QToolButton* scrollButton = nullptr;
        for (QObject* child : bar->children())
            if ((scrollButton = qobject_cast<QToolButton*>(child))) break;
        // The loop leaves null when the bar has no QToolButton child. One button is enough to ask,
        // since Qt shows and hides its two scroll buttons together.
        if (!scrollButton || !scrollButton->isVisible()) return S_OK;
        const int before = t->currentIndex();
        t->setCurrentIndex(index);
        // The index is read again because slots run by the change may have moved the widget to yet
        // another tab.
        Store(changed, before != index && t->currentIndex() == index);
        return S_OK;
    });
}

// Part 0 is the tab bar and any other part fails. If no bar is found the call still returns S_OK
// with a null object, so callers have to test the pointer.
STDMETHODIMP CkvQtTabWidgetHelper::GetViewPort(QWidget* tabs, int part, QObject** out)
{
    return On<QTabWidget>(tabs, [&](QTabWidget* t) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        if (part != 0) return E_FAIL;
        *out = qobject_cast<QTabBar*>(FindTabBar(t));
        return S_OK;
    }, [out] {
        if (Writable(out)) *out = nullptr;
    });
}

// ---------------------------------------------------------------- tool button
STDMETHODIMP CkvQtToolButtonHelper::GetText(QWidget* button, BSTR* out)
{
    // The text goes out as Qt holds it, without the StripMnemonic step used for tabs.
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->text(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsEnabled(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isEnabled(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsChecked(QWidget* button, VARIANT_BOOL* out)
{
    // Both tests have to hold, so a button that cannot be checked reads as unchecked.
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isCheckable() && b->isChecked(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsCheckable(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isCheckable(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsVisible(QWidget* button, VARIANT_BOOL* out)
{
    // Qt's isVisible also takes the ancestors into account: a button on a hidden page reads as not
    // visible.
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isVisible(); });
}

STDMETHODIMP CkvQtToolButtonHelper::HasMenu(QWidget* button, VARIANT_BOOL* out)
{
    // Looks at the menu pointer alone, so an attached menu without entries counts too.
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->menu() != nullptr; });
}
