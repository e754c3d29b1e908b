// The widgets helper face of the object manager: window handles, geometry,
// relatives, focus and the identification properties "QtIndex" and "QtText",
// each read on the GUI thread once the widget is found alive there.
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

#include "GuiThread.h"
#include "ObjectQueries.h"
#include "ObjectManager.h"

using namespace gui;

namespace {

// body(w) for the host's pointer as a live widget; refused is the answer for
// anything else but an object that is gone (E_INVALIDARG, as everywhere);
// E_FAIL when the GUI thread was not reached.
template <class Body>
HRESULT OnWidget(const void* p, HRESULT refused, Body body)
{
    // Set only inside the callback, so it tells an answer given by the body from one that On gave
    // without running it. Without it, a body's own error code could be mistaken for a failed
    // lookup.
    bool alive = false;
    const HRESULT hr = On<QObject>(p, [&](QObject* o) -> HRESULT {
        alive = true;
        return o->isWidgetType() ? body(static_cast<QWidget*>(o)) : refused;
    });
    // Once the callback ran, its result passes through unchanged. If it did not, E_FAIL and
    // E_INVALIDARG keep their meaning and any other code becomes the caller's refused value.
    if (alive || hr == E_FAIL || hr == E_INVALIDARG) return hr;
    return refused;
}

// out = get(w), E_INVALIDARG for what is no live widget.
template <class Out, class Get>
HRESULT ReadWidget(QWidget* w, Out* out, Get get)
{
    // The out pointer is checked before the GUI thread is involved, so a bad one costs no thread
    // switch and is answered even for a dead widget.
    if (!Writable(out)) return E_POINTER;
    return OnWidget(w, E_INVALIDARG, [&](QWidget* widget) {
        Store(out, get(widget));
        return S_OK;
    });
}

// The widget's top-left corner on the screen; a window's is its frame's.
bool ScreenPosition(QWidget* w, QPoint* at)
{
    // For a window pos() is already in screen coordinates, while mapToGlobal would give the client
    // area's corner instead of the frame's.
    if (w->isWindow()) {
        *at = w->pos();
        return true;
    }
    // pos() of a child is relative to its parent, so the parent does the mapping: a child at (10,
    // 20) in a parent whose client area starts at (100, 200) on the screen gives (110, 220).
    QWidget* parent = w->parentWidget();
    if (!parent) return false;
    *at = parent->mapToGlobal(w->pos());
    return true;
}

// Shared by GetScreenX and GetScreenY: the point is worked out whole and coordinate picks one
// half. *out is written only on success; a child without a parent widget gives E_FAIL.
template <class Coordinate>
HRESULT ReadScreenPosition(QWidget* w, int* out, Coordinate coordinate)
{
    if (!Writable(out)) return E_POINTER;
    return OnWidget(w, E_INVALIDARG, [&](QWidget* widget) -> HRESULT {
        QPoint at;
        if (!ScreenPosition(widget, &at)) return E_FAIL;
        *out = coordinate(at);
        return S_OK;
    });
}

// A relative given to the host: only plain child widgets count.
VARIANT_BOOL PlainChildResult(QWidget* candidate, QWidget** out)
{
    // Refusal leaves *out alone, which is why FindRelative sets it to null beforehand.
    if (!candidate || !IsPlainChildWidget(candidate)) return VARIANT_FALSE;
    *out = candidate;
    return VARIANT_TRUE;
}

// A relative of w found by find, on the GUI thread.
template <class Find>
VARIANT_BOOL FindRelative(QWidget* w, QWidget** out, Find find)
{
    if (!Writable(out)) return VARIANT_FALSE;
    *out = nullptr;
    VARIANT_BOOL found = VARIANT_FALSE;
    // The HRESULT is dropped on purpose: a dead widget, an unreached GUI thread and a relative
    // that is not plain all leave found at VARIANT_FALSE and *out null.
    OnWidget(w, E_INVALIDARG, [&](QWidget* widget) {
        found = PlainChildResult(find(widget), out);
        return S_OK;
    });
    return found;
}

// Gathers direct children only, in the order Qt keeps them, as a zero-based array of pointers
// widened to 64 bits. Three plain children give indices 0 to 2. With none, out is not touched and
// the answer is VARIANT_FALSE, so the host never gets an empty array.
VARIANT_BOOL CollectChildWidgets(QWidget* parent, VARIANT* out)
{
    std::vector<QWidget*> children;
    for (QObject* child : parent->children())
        if (child && child->isWidgetType() && IsPlainChildWidget(static_cast<QWidget*>(child)))
            children.push_back(static_cast<QWidget*>(child));
    if (children.empty()) return VARIANT_FALSE;
    out->vt = VT_ARRAY | VT_UI8;
    SAFEARRAYBOUND bound{ULONG(children.size()), 0};
    out->parray = ::SafeArrayCreate(VT_UI8, 1, &bound);
    if (!out->parray) return VARIANT_FALSE;
    for (LONG i = 0; i < LONG(children.size()); ++i) {
        ULONGLONG value = reinterpret_cast<quintptr>(children[size_t(i)]);
        // SafeArrayPutElement copies from the address it is given, so the pointer is first put in
        // a local of the element's exact type.
        if (FAILED(::SafeArrayPutElement(out->parray, &i, &value))) return VARIANT_FALSE;
    }
    return VARIANT_TRUE;
}

}  // namespace

// ---------------------------------------------------------------- shared utilities
QWidget* GetMainWindowWidget()
{
    // Picks in three steps: the first QMainWindow or subclass wins outright; otherwise the first
    // top-level widget that is no menu and already owns a native window; otherwise whatever comes
    // first. The result is null only when there are no top-level widgets.
    const QWidgetList list = QApplication::topLevelWidgets();
    QWidget* candidate = nullptr;
    for (QWidget* w : list) {
        if (QMainWindow::staticMetaObject.cast(w)) return w;
        // effectiveWinId() does not create a window, and looking the id up again proves that it
        // belongs to w itself. The search goes on after a candidate is found because a QMainWindow
        // may still follow.
        if (!candidate && !qobject_cast<QMenu*>(w) && QWidget::find(w->effectiveWinId()) == w) candidate = w;
    }
    if (candidate) return candidate;
    return list.isEmpty() ? nullptr : list.first();
}

HWND GetNativeWindowHandle(QWidget* w)
{
    // Gives the widget's own window or that of the nearest native ancestor, without creating one.
    // A child not yet created can answer 0 although an ancestor has a window, hence the second
    // step. A top-level widget with no window yet gives null.
    if (const WId id = w->effectiveWinId()) return HwndFromWinId(id);
    if (QWidget* native = w->nativeParentWidget()) return HwndFromWinId(native->winId());
    return nullptr;
}

// True for exactly the widgets for which GetOwnWindow answers null: they are drawn inside an
// ancestor's window, so the host can reach them only by widget pointer.
bool IsPlainChildWidget(QWidget* w) { return !w->isWindow() && !w->testAttribute(Qt::WA_NativeWindow); }

// ---------------------------------------------------------------- geometry and state
STDMETHODIMP CkvQtBaseObjectManager::IsVisible(QWidget* w, VARIANT_BOOL* out)
{
    return ReadWidget(w, out, [](QWidget* widget) { return widget->isVisible(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetX(QWidget* w, int* out)
{
    // Relative to the parent for a child, on the screen and including the frame for a window;
    // GetScreenX gives screen coordinates for both.
    return ReadWidget(w, out, [](QWidget* widget) { return widget->pos().x(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetY(QWidget* w, int* out)
{
    return ReadWidget(w, out, [](QWidget* widget) { return widget->pos().y(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetWidth(QWidget* w, int* out)
{
    // The size without any window frame, unlike the position, which for a window counts the frame.
    return ReadWidget(w, out, [](QWidget* widget) { return widget->width(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetHeight(QWidget* w, int* out)
{
    return ReadWidget(w, out, [](QWidget* widget) { return widget->height(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetScreenX(QWidget* w, int* out)
{
    return ReadScreenPosition(w, out, [](const QPoint& at) { return at.x(); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetScreenY(QWidget* w, int* out)
{
    return ReadScreenPosition(w, out, [](const QPoint& at) { return at.y(); });
}

STDMETHODIMP CkvQtBaseObjectManager::IsEnabled(QWidget* w, VARIANT_BOOL* out)
{
    return ReadWidget(w, out, [](QWidget* widget) { return widget->isEnabled(); });
}

STDMETHODIMP CkvQtBaseObjectManager::HasFocus(QWidget* w, VARIANT_BOOL* out)
{
    // Also true when the widget's focus proxy holds the focus.
    return ReadWidget(w, out, [](QWidget* widget) { return widget->hasFocus(); });
}

STDMETHODIMP CkvQtBaseObjectManager::SetFocus(QWidget* w, VARIANT_BOOL focus)
{
    return OnWidget(w, E_INVALIDARG, [&](QWidget* widget) -> HRESULT {
        // The focus is given, never taken away.
        if (focus == VARIANT_FALSE || widget->hasFocus()) return S_OK;
        // Focus goes to what has a native window to receive it.
        if (!widget->effectiveWinId()) return E_FAIL;
        // S_OK means that the request was made: Qt ignores it for a disabled widget, and in an
        // inactive window the focus arrives only on activation.
        widget->setFocus(Qt::OtherFocusReason);
        return S_OK;
    });
}

STDMETHODIMP CkvQtBaseObjectManager::Reserved() { return S_OK; }

// ---------------------------------------------------------------- windows
STDMETHODIMP CkvQtBaseObjectManager::GetOwnWindow(QObject* obj, HWND* out)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    return OnWidget(obj, E_FAIL, [&](QWidget* w) {
        // Made when it does not exist yet, here on the GUI thread.
        if (w->isWindow() || w->testAttribute(Qt::WA_NativeWindow)) *out = HwndFromWinId(w->winId());
        // A plain child is a success with a null handle, so callers must test *out as well;
        // GetWindowHandle answers the enclosing window instead.
        return S_OK;
    });
}

STDMETHODIMP CkvQtBaseObjectManager::GetWindowHandle(QObject* obj, HWND* out)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    return OnWidget(obj, E_FAIL, [&](QWidget* w) {
        *out = GetNativeWindowHandle(w);
        return *out ? S_OK : E_FAIL;
    });
}

STDMETHODIMP CkvQtBaseObjectManager::FindWidget(HWND hwnd, QWidget** out)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    // Handles that are no window of this process never reach Qt.
    DWORD processId = 0;
    // A foreign or stale handle is not an error: the answer is S_OK with a null widget.
    if (!::IsWindow(hwnd)) return S_OK;
    ::GetWindowThreadProcessId(hwnd, &processId);
    if (processId != ::GetCurrentProcessId()) return S_OK;
    // Qt's window map is the GUI thread's: other threads ask there.
    auto find = [&] { *out = QWidget::find(WinIdFromHwnd(hwnd)); };
    // If the GUI thread cannot be reached, *out simply keeps its null.
    RunOnGuiThread(find);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMainWindow(HWND* out)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    auto find = [&] {
        // winId() creates the native window if the chosen widget has none yet, so this must run on
        // the GUI thread.
        if (QWidget* main = GetMainWindowWidget()) *out = HwndFromWinId(main->winId());
    };
    RunOnGuiThread(find);
    return *out ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- relatives
STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetChildWidgets(QWidget* w, VARIANT* out)
{
    if (!Writable(out)) return VARIANT_FALSE;
    VARIANT_BOOL found = VARIANT_FALSE;
    OnWidget(w, E_INVALIDARG, [&](QWidget* widget) {
        // VARIANT_FALSE covers both a widget without plain children and one that could not be
        // reached.
        found = CollectChildWidgets(widget, out);
        return S_OK;
    });
    return found;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::ChildAt(QWidget* w, int x, int y, QWidget** out)
{
    // x and y are screen coordinates. With the widget's corner at (100, 200), the point (110, 225)
    // is looked up at (10, 25). childAt goes down to the deepest descendant, so the result need
    // not be a direct child.
    return FindRelative(w, out, [x, y](QWidget* widget) { return widget->childAt(widget->mapFromGlobal(QPoint(x, y))); });
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetFocusWidget(QWidget* w, QWidget** out)
{
    // The widget inside w that last asked for the focus, which need not hold it now; HasFocus
    // tells that.
    return FindRelative(w, out, [](QWidget* widget) { return widget->focusWidget(); });
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::HasSameNameSibling(QObject* obj)
{
    VARIANT_BOOL same = VARIANT_FALSE;
    On<QObject>(obj, [&](QObject* o) {
        QObject* parent = o->parent();
        // Only children of a widget are compared, so a top-level object always gives
        // VARIANT_FALSE. obj itself need not be a widget, though the siblings counted must be.
        if (!parent || !parent->isWidgetType()) return S_OK;
        // Upper-casing both sides makes "okButton" and "OKBUTTON" the same name. Two unnamed
        // siblings also match, since empty equals empty.
        const QString name = o->objectName().toUpper();
        for (QObject* c : parent->children())
            if (c && c != o && c->isWidgetType() && c->objectName().toUpper() == name) same = VARIANT_TRUE;
        return S_OK;
    });
    return same;
}

// ---------------------------------------------------------------- identification
STDMETHODIMP CkvQtBaseObjectManager::GetQtIndex(QWidget* w, int* out)
{
    if (!Writable(out)) return E_POINTER;
    *out = 1;
    return OnWidget(w, E_FAIL, [&](QWidget*) -> HRESULT {
        const char* name = w->metaObject()->className();
        QWidgetList candidates;
        // Every widget child is a candidate here, native ones and windows included, unlike in
        // GetChildWidgets.
        if (QWidget* parent = w->parentWidget()) {
            for (QObject* child : parent->children())
                if (child && child->isWidgetType()) candidates.append(static_cast<QWidget*>(child));
        } else {
            candidates = QApplication::topLevelWidgets();
        }
        // Only the exact class counts, compared case-sensitively.
        for (QWidget* c : candidates) {
            if (qstrcmp(c->metaObject()->className(), name) != 0) continue;
            // *out began at 1 and grew by one for each earlier widget of the class: among a
            // QPushButton, a QLabel and a second QPushButton, the last gets 2. Raising or lowering
            // siblings reorders the children and so changes the index.
            if (c == w) return S_OK;
            ++*out;
        }
        // Reached only when w is not among the candidates; *out is then no valid index.
        return E_FAIL;
    });
}

STDMETHODIMP CkvQtBaseObjectManager::GetQtText(QObject* obj, BSTR* out)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    return OnWidget(obj, E_FAIL, [&](QWidget* w) -> HRESULT {
        // Editable fields: their text is content, not a name.
        const bool excluded = obj->inherits("QLineEdit") || obj->inherits("QTextEdit") || obj->inherits("QAbstractSpinBox");
        QString text;
        bool haveText = false;
        if (!excluded) {
            if (const QMetaObject* mo = obj->metaObject()) {
                // A class without the property gives index -1 and an invalid QMetaProperty, which
                // isReadable() then rejects.
                const QMetaProperty property = mo->property(mo->indexOfProperty("text"));
                if (property.isReadable() && property.type() == QVariant::String) {
                    const QVariant value = property.read(obj);
                    if (value.isValid()) {
                        text = value.toString();
                        // Kept apart from the text itself so that an empty "text" property still
                        // counts and does not fall back to the window title.
                        haveText = true;
                    }
                }
            }
        }
        // Editable fields and widgets with no readable string "text" are named by their window
        // title. If that is empty too, the host gets NULL with S_OK.
        if (!haveText) text = w->windowTitle();
        *out = BstrFromQString(text);
        return S_OK;
    });
}
