// The widgets helper face of the object manager: window handles, geometry,
// relatives, focus and the identification properties "QtIndex" and "QtText";
// with the utilities that run work on a widget's GUI thread.
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QThread>
#include <QWidget>

#include <vector>

#include "HelperUtilities.h"
#include "ObjectManager.h"

namespace {

bool OnThreadOf(const QObject* object) { return object->thread() == QThread::currentThread(); }

struct WindowIdRequest {
    QWidget* widget;
    WId id;
};

void WindowIdCallback(void* data)
{
    auto* request = static_cast<WindowIdRequest*>(data);
    request->id = request->widget->winId();
}

// w's native window, created when it does not exist yet. Qt creates windows
// only on the GUI thread: from another thread the work goes there, through
// the widget's own window or else the main window's.
HWND CreatedWindowOf(QWidget* w)
{
    if (OnThreadOf(w)) return HwndFromWinId(w->winId());
    if (const WId id = w->internalWinId()) return HwndFromWinId(id);
    WindowIdRequest request{w, 0};
    if (!ExecuteInWidgetThread(w, &WindowIdCallback, &request)) ExecuteInWidgetThread(nullptr, &WindowIdCallback, &request);
    return HwndFromWinId(request.id);
}

struct FindRequest {
    WId id;
    QWidget* widget;
};

void FindCallback(void* data)
{
    auto* request = static_cast<FindRequest*>(data);
    request->widget = QWidget::find(request->id);
}

void SetFocusCallback(void* data) { (*static_cast<QWidget**>(data))->setFocus(Qt::OtherFocusReason); }

struct ChildWidgetsRequest {
    QWidget* parent;
    VARIANT* out;
    VARIANT_BOOL result;
};

void CollectChildWidgets(void* data)
{
    auto* request = static_cast<ChildWidgetsRequest*>(data);
    request->result = VARIANT_FALSE;
    std::vector<QWidget*> children;
    for (QObject* child : request->parent->children())
        if (child && child->isWidgetType() && IsPlainChildWidget(static_cast<QWidget*>(child)))
            children.push_back(static_cast<QWidget*>(child));
    if (children.empty()) return;
    request->out->vt = VT_ARRAY | VT_UI8;
    SAFEARRAYBOUND bound{ULONG(children.size()), 0};
    request->out->parray = ::SafeArrayCreate(VT_UI8, 1, &bound);
    if (!request->out->parray) return;
    for (LONG i = 0; i < LONG(children.size()); ++i) {
        ULONGLONG value = reinterpret_cast<quintptr>(children[size_t(i)]);
        if (FAILED(::SafeArrayPutElement(request->out->parray, &i, &value))) return;
    }
    request->result = VARIANT_TRUE;
}

struct SendEventRequest {
    QWidget* widget;
    QEvent* event;
};

void SendEventCallback(void* data)
{
    auto* request = static_cast<SendEventRequest*>(data);
    QCoreApplication::sendEvent(request->widget, request->event);
}

// Qt is asked only about what is a live widget; anything else fails.
bool IsLiveWidget(QWidget* w)
{
    return IsQObjectPointer(w) == VARIANT_TRUE && reinterpret_cast<QObject*>(w)->isWidgetType();
}

// A relative given to the host: only plain child widgets count.
VARIANT_BOOL PlainChildResult(QWidget* candidate, QWidget** out)
{
    if (!candidate || !IsPlainChildWidget(candidate)) return VARIANT_FALSE;
    *out = candidate;
    return VARIANT_TRUE;
}

}  // namespace

// ---------------------------------------------------------------- shared utilities
QWidget* GetMainWindowWidget()
{
    const QWidgetList list = QApplication::topLevelWidgets();
    QWidget* candidate = nullptr;
    for (QWidget* w : list) {
        if (QMainWindow::staticMetaObject.cast(w)) return w;
        if (!candidate && !qobject_cast<QMenu*>(w) && QWidget::find(w->effectiveWinId()) == w) candidate = w;
    }
    if (candidate) return candidate;
    return list.isEmpty() ? nullptr : list.first();
}

bool ExecuteInWidgetThread(QWidget* w, Quellmar::WindowThreadCallback callback, void* data)
{
    if (!w) w = GetMainWindowWidget();
    return Quellmar::ExecuteInWindowThread(w ? HwndFromWinId(w->effectiveWinId()) : nullptr, callback, data) != 0;
}

bool SafeExecuteInWidgetThread(QWidget* w, Quellmar::WindowThreadCallback callback, void* data)
{
    try {
        ExecuteInWidgetThread(w, callback, data);
        return true;
    } catch (...) {
        return false;
    }
}

void SendEventInWidgetThread(QWidget* w, QEvent* event)
{
    if (!w) w = GetMainWindowWidget();
    if (!w) return;
    SendEventRequest request{w, event};
    Quellmar::ExecuteInWindowThread(HwndFromWinId(w->effectiveWinId()), &SendEventCallback, &request);
}

HWND GetNativeWindowHandle(QWidget* w)
{
    if (const WId id = w->effectiveWinId()) return HwndFromWinId(id);
    if (QWidget* native = w->nativeParentWidget())
        return OnThreadOf(native) ? HwndFromWinId(native->winId()) : HwndFromWinId(native->internalWinId());
    return nullptr;
}

bool IsPlainChildWidget(QWidget* w) { return !w->isWindow() && !w->testAttribute(Qt::WA_NativeWindow); }

// ---------------------------------------------------------------- geometry and state
STDMETHODIMP CkvQtBaseObjectManager::IsVisible(QWidget* w, VARIANT_BOOL* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetX(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->pos().x();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetY(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->pos().y();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetWidth(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->width();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetHeight(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->height();
    return S_OK;
}

namespace {

// The widget's top-left corner on the screen; a window's is its frame's.
bool ScreenPosition(QWidget* w, QPoint* at)
{
    if (w->isWindow()) {
        *at = w->pos();
        return true;
    }
    QWidget* parent = w->parentWidget();
    if (!parent) return false;
    *at = parent->mapToGlobal(w->pos());
    return true;
}

}  // namespace

STDMETHODIMP CkvQtBaseObjectManager::GetScreenX(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    QPoint at;
    if (!ScreenPosition(w, &at)) return E_FAIL;
    *out = at.x();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetScreenY(QWidget* w, int* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    QPoint at;
    if (!ScreenPosition(w, &at)) return E_FAIL;
    *out = at.y();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::IsEnabled(QWidget* w, VARIANT_BOOL* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->isEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::HasFocus(QWidget* w, VARIANT_BOOL* out)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    *out = w->hasFocus() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::SetFocus(QWidget* w, VARIANT_BOOL focus)
{
    if (!IsLiveWidget(w)) return E_INVALIDARG;
    // The focus is given, never taken away.
    if (focus == VARIANT_FALSE || w->hasFocus()) return S_OK;
    QWidget* target = w;
    return ExecuteInWidgetThread(w, &SetFocusCallback, &target) ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtBaseObjectManager::Reserved() { return S_OK; }

// ---------------------------------------------------------------- windows
STDMETHODIMP CkvQtBaseObjectManager::GetOwnWindow(QObject* obj, HWND* out)
{
    *out = nullptr;
    if (!IsLiveWidget(reinterpret_cast<QWidget*>(obj))) return E_FAIL;
    auto* w = static_cast<QWidget*>(obj);
    if (w->isWindow() || w->testAttribute(Qt::WA_NativeWindow)) *out = CreatedWindowOf(w);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetWindowHandle(QObject* obj, HWND* out)
{
    *out = nullptr;
    if (!IsLiveWidget(reinterpret_cast<QWidget*>(obj))) return E_FAIL;
    *out = GetNativeWindowHandle(static_cast<QWidget*>(obj));
    return *out ? S_OK : E_FAIL;
}

STDMETHODIMP CkvQtBaseObjectManager::FindWidget(HWND hwnd, QWidget** out)
{
    *out = nullptr;
    // Handles that are no window of this process never reach Qt.
    DWORD processId = 0;
    if (!::IsWindow(hwnd)) return S_OK;
    const DWORD threadId = ::GetWindowThreadProcessId(hwnd, &processId);
    if (processId != ::GetCurrentProcessId()) return S_OK;
    FindRequest request{WinIdFromHwnd(hwnd), nullptr};
    // Qt's window map is the GUI thread's: other threads ask there.
    if (threadId == ::GetCurrentThreadId())
        FindCallback(&request);
    else
        Quellmar::ExecuteInWindowThread(hwnd, &FindCallback, &request);
    *out = request.widget;
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMainWindow(HWND* out)
{
    *out = nullptr;
    QWidget* main = GetMainWindowWidget();
    if (!main) return E_FAIL;
    *out = CreatedWindowOf(main);
    return *out ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- relatives
STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetChildWidgets(QWidget* w, VARIANT* out)
{
    if (!IsLiveWidget(w)) return VARIANT_FALSE;
    ChildWidgetsRequest request{w, out, VARIANT_FALSE};
    if (!SafeExecuteInWidgetThread(w, &CollectChildWidgets, &request)) return VARIANT_FALSE;
    return request.result;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::ChildAt(QWidget* w, int x, int y, QWidget** out)
{
    *out = nullptr;
    if (!IsLiveWidget(w)) return VARIANT_FALSE;
    return PlainChildResult(w->childAt(w->mapFromGlobal(QPoint(x, y))), out);
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetFocusWidget(QWidget* w, QWidget** out)
{
    *out = nullptr;
    if (!IsLiveWidget(w)) return VARIANT_FALSE;
    return PlainChildResult(w->focusWidget(), out);
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::HasSameNameSibling(QObject* obj)
{
    if (IsQObjectPointer(obj) == VARIANT_FALSE) return VARIANT_FALSE;
    QObject* parent = obj->parent();
    if (!parent || !parent->isWidgetType()) return VARIANT_FALSE;
    const QString name = obj->objectName().toUpper();
    for (QObject* c : parent->children())
        if (c && c != obj && c->isWidgetType() && c->objectName().toUpper() == name) return VARIANT_TRUE;
    return VARIANT_FALSE;
}

// ---------------------------------------------------------------- identification
STDMETHODIMP CkvQtBaseObjectManager::GetQtIndex(QWidget* w, int* out)
{
    *out = 1;
    if (!IsLiveWidget(w)) return E_FAIL;
    const char* name = w->metaObject()->className();
    QWidgetList candidates;
    if (QWidget* parent = w->parentWidget()) {
        for (QObject* child : parent->children())
            if (child && child->isWidgetType()) candidates.append(static_cast<QWidget*>(child));
    } else {
        candidates = QApplication::topLevelWidgets();
    }
    // Only the exact class counts, compared case-sensitively.
    for (QWidget* c : candidates) {
        if (qstrcmp(c->metaObject()->className(), name) != 0) continue;
        if (c == w) return S_OK;
        ++*out;
    }
    return E_FAIL;
}

STDMETHODIMP CkvQtBaseObjectManager::GetQtText(QObject* obj, BSTR* out)
{
    *out = nullptr;
    if (IsQObjectPointer(obj) == VARIANT_FALSE || !obj->isWidgetType()) return E_FAIL;
    auto* w = static_cast<QWidget*>(obj);
    // Editable fields: their text is content, not a name.
    const bool excluded = obj->inherits("QLineEdit") || obj->inherits("QTextEdit") || obj->inherits("QAbstractSpinBox");
    QString text;
    bool haveText = false;
    if (!excluded) {
        if (const QMetaObject* mo = obj->metaObject()) {
            const QMetaProperty property = mo->property(mo->indexOfProperty("text"));
            if (property.isReadable() && property.type() == QVariant::String) {
                const QVariant value = property.read(obj);
                if (value.isValid()) {
                    text = value.toString();
                    haveText = true;
                }
            }
        }
    }
    if (!haveText) text = w->windowTitle();
    *out = BstrFromQString(text);
    return S_OK;
}
