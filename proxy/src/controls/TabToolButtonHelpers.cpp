#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "ControlHelpers.h"
#include "ControlUtilities.h"
#include "HelperSupport.h"

using namespace controls;

namespace {

// The tab bar, looked for on the tab widget's GUI thread; false when that did not run.
bool TabBarOf(QTabWidget* tabs, QTabBar** bar)
{
    *bar = nullptr;
    auto step = [tabs, bar] { *bar = qobject_cast<QTabBar*>(FindTabBar(tabs)); };
    return RunInWindowThreadOf(tabs, step);
}

}  // namespace

// ---------------------------------------------------------------- tab widget
STDMETHODIMP CkvQtTabWidgetHelper::GetTabCount(QWidget* tabs, int* out)
{
    return ReadOn<QTabWidget>(tabs, out, [](QTabWidget* t) { return t->count(); });
}

STDMETHODIMP CkvQtTabWidgetHelper::GetCurrentIndex(QWidget* tabs, int* out)
{
    return ReadOn<QTabWidget>(tabs, out, [](QTabWidget* t) { return t->currentIndex(); });
}

STDMETHODIMP CkvQtTabWidgetHelper::GetTabText(QWidget* tabs, int index, BSTR* out)
{
    return ReadOn<QTabWidget>(tabs, out, [index](QTabWidget* t) { return StripMnemonic(t->tabText(index)); });
}

STDMETHODIMP CkvQtTabWidgetHelper::IsTabEnabled(QWidget* tabs, int index, VARIANT_BOOL* out)
{
    return ReadOn<QTabWidget>(tabs, out, [index](QTabWidget* t) { return t->isTabEnabled(index); });
}

STDMETHODIMP CkvQtTabWidgetHelper::GetTabRect(QWidget* tabs, int index, int* x, int* y, int* width, int* height)
{
    QTabWidget* t = nullptr;
    const HRESULT hr = TargetOf(tabs, &t);
    if (FAILED(hr)) return hr;
    if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
    *x = 0;
    *y = 0;
    *width = -1;
    *height = -1;
    QTabBar* bar = nullptr;
    if (!TabBarOf(t, &bar) || !bar) return E_FAIL;
    QRect rect;
    auto step = [bar, index, &rect] { rect = bar->tabRect(index); };
    if (!RunInWindowThreadOf(bar, step)) return E_FAIL;
    int left = rect.left(), top = rect.top();
    MapToNativeWindow(bar, left, top);
    *x = left;
    *y = top;
    *width = rect.right() - rect.left() + 1;
    *height = rect.bottom() - rect.top() + 1;
    return S_OK;
}

STDMETHODIMP CkvQtTabWidgetHelper::SetCurrentIndex(QWidget* tabs, int index, VARIANT_BOOL* changed)
{
    QTabWidget* t = nullptr;
    const HRESULT hr = TargetOf(tabs, &t);
    if (FAILED(hr)) return hr;
    if (!Writable(changed)) return E_POINTER;
    *changed = VARIANT_FALSE;
    // One step on the GUI thread looks at the tab bar and, when the host
    // cannot simply click the tab, selects it.
    bool hasBar = false, selected = false;
    auto step = [t, index, &hasBar, &selected] {
        QTabBar* bar = qobject_cast<QTabBar*>(FindTabBar(t));
        if (!(hasBar = bar != nullptr)) return;
        // The current tab shown whole: nothing to do.
        if (index == t->currentIndex() && bar->width() >= bar->tabRect(index).width()) return;
        // Without visible scroll buttons the host reaches the tab by a click.
        QToolButton* scrollButton = nullptr;
        for (QObject* child : bar->children())
            if ((scrollButton = qobject_cast<QToolButton*>(child))) break;
        if (!scrollButton || !scrollButton->isVisible()) return;
        const int before = t->currentIndex();
        t->setCurrentIndex(index);
        selected = before != index && t->currentIndex() == index;
    };
    if (!RunInWindowThreadOf(t, step) || !hasBar) return E_FAIL;
    *changed = selected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CkvQtTabWidgetHelper::GetViewPort(QWidget* tabs, int part, QObject** out)
{
    QTabWidget* t = nullptr;
    const HRESULT hr = TargetOf(tabs, &t);
    if (FAILED(hr)) return hr;
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    if (part != 0) return E_FAIL;
    QTabBar* bar = nullptr;
    if (!TabBarOf(t, &bar)) return E_FAIL;
    *out = bar;
    return S_OK;
}

// ---------------------------------------------------------------- tool button
STDMETHODIMP CkvQtToolButtonHelper::GetText(QWidget* button, BSTR* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->text(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsEnabled(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isEnabled(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsChecked(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isCheckable() && b->isChecked(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsCheckable(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isCheckable(); });
}

STDMETHODIMP CkvQtToolButtonHelper::IsVisible(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->isVisible(); });
}

STDMETHODIMP CkvQtToolButtonHelper::HasMenu(QWidget* button, VARIANT_BOOL* out)
{
    return ReadOn<QToolButton>(button, out, [](QToolButton* b) { return b->menu() != nullptr; });
}
