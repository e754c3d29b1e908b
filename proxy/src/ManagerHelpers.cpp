// The objects and widgets helper faces of the object manager: the members
// the type information's identification properties need, and the plain
// readers. Members that need the liveness controllers, native windows or the
// window-thread executor report E_NOTIMPL until those parts exist.
#include <QApplication>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>

#include "ObjectManager.h"

namespace {

// Answers questions about one Qt object or widget by reading it directly on the calling thread and
// writing the answer through an out pointer or returning it as a VARIANT_BOOL. No lock is taken
// and the readers keep no state between calls, so they can be called in any order. Most
// dereference their arguments at once, so the caller must pass live objects and valid out
// pointers, on the thread that owns the object. Text leaves as a BSTR, with class names going
// through one shared conversion from Latin-1.
BSTR ClassNameOf(const QMetaObject* mo) { return BstrFromLatin1(mo->className()); }

}  // namespace

// ---------------------------------------------------------------- objects helper
STDMETHODIMP CkvQtBaseObjectManager::GetObjectName(QObject* obj, BSTR* out)
{
    *out = BstrFromQString(obj->objectName());
    return S_OK;
}

// metaObject() is virtual, so this names the most derived class that declares Q_OBJECT; a subclass
// without that macro reports its nearest base that has it.
STDMETHODIMP CkvQtBaseObjectManager::GetClassName(QObject* obj, BSTR* out)
{
    *out = ClassNameOf(obj->metaObject());
    return S_OK;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsQObject(void*) { return VARIANT_FALSE; }

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsWidget(QObject* obj)
{
    return obj->isWidgetType() ? VARIANT_TRUE : VARIANT_FALSE;
}

STDMETHODIMP CkvQtBaseObjectManager::QStringToBSTR(const QString* s, BSTR* out)
{
    *out = BstrFromQString(*s);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::CreateController(QObject*, IkvQtObjectController** out)
{
    // Cleared when given, so a caller that ignores the failure code finds no stale pointer to
    // release.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMetaObjectClassName(const QMetaObject* mo, BSTR* out)
{
    *out = ClassNameOf(mo);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMetaObject(QObject* obj, const QMetaObject** out)
{
    *out = nullptr;
    *out = obj->metaObject();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetSuperClass(const QMetaObject* mo, const QMetaObject** out)
{
    *out = nullptr;
    *out = mo->superClass();
    // The root class has no superclass, so a walk up the hierarchy ends with S_OK and a null out,
    // not with an error.
    return S_OK;
}

// ---------------------------------------------------------------- widgets helper
STDMETHODIMP CkvQtBaseObjectManager::IsVisible(QWidget* w, VARIANT_BOOL* out)
{
    *out = w->isVisible() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// pos() is relative to the parent widget; for a window it is the frame's corner on the desktop.
STDMETHODIMP CkvQtBaseObjectManager::GetX(QWidget* w, int* out)
{
    *out = w->pos().x();
    return S_OK;
}
STDMETHODIMP CkvQtBaseObjectManager::GetY(QWidget* w, int* out)
{
    *out = w->pos().y();
    return S_OK;
}
// The width leaves out a window's frame, although pos() counts it.
STDMETHODIMP CkvQtBaseObjectManager::GetWidth(QWidget* w, int* out)
{
    *out = w->width();
    return S_OK;
}
STDMETHODIMP CkvQtBaseObjectManager::GetHeight(QWidget* w, int* out)
{
    *out = w->height();
    return S_OK;
}
STDMETHODIMP CkvQtBaseObjectManager::GetScreenX(QWidget*, int*) { return E_NOTIMPL; }
STDMETHODIMP CkvQtBaseObjectManager::GetScreenY(QWidget*, int*) { return E_NOTIMPL; }
// A widget also reads as disabled while an ancestor is disabled.
STDMETHODIMP CkvQtBaseObjectManager::IsEnabled(QWidget* w, VARIANT_BOOL* out)
{
    *out = w->isEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP CkvQtBaseObjectManager::HasFocus(QWidget* w, VARIANT_BOOL* out)
{
    *out = w->hasFocus() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP CkvQtBaseObjectManager::SetFocus(QWidget*, VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP CkvQtBaseObjectManager::Reserved() { return S_OK; }
STDMETHODIMP CkvQtBaseObjectManager::GetOwnWindow(QObject*, HWND* out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CkvQtBaseObjectManager::GetWindowHandle(QObject*, HWND* out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CkvQtBaseObjectManager::FindWidget(HWND, QWidget** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CkvQtBaseObjectManager::GetMainWindow(HWND* out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Gives the 1-based place of w among the widgets beside it that have exactly its class name. With
// children QPushButton A, QLabel, QPushButton B, asking for B counts A, skips the label and
// returns 2. The place shifts when such a sibling is added, removed or restacked.
STDMETHODIMP CkvQtBaseObjectManager::GetQtIndex(QWidget* w, int* out)
{
    const char* name = w->metaObject()->className();
    *out = 1;
    QList<QWidget*> candidates;
    if (QWidget* parent = w->parentWidget()) {
        for (QObject* child : parent->children())
            if (child && child->isWidgetType()) candidates.append(static_cast<QWidget*>(child));
    } else {
        // Without a parent, the application's top-level widgets serve as the siblings, in whatever
        // order Qt lists them.
        candidates = QApplication::topLevelWidgets();
    }
    for (QWidget* c : candidates) {
        // Compares names exactly, so a subclass with its own name is not counted with its base.
        if (qstrcmp(c->metaObject()->className(), name) != 0) continue;
        if (c == w) return S_OK;
        ++*out;
    }
    // Reached only when w was not among the candidates; the number left in out is then no index.
    return E_FAIL;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetChildWidgets(QWidget*, VARIANT*) { return VARIANT_FALSE; }
STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::ChildAt(QWidget*, int, int, QWidget** out)
{
    if (out) *out = nullptr;
    return VARIANT_FALSE;
}
STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::GetFocusWidget(QWidget*, QWidget** out)
{
    if (out) *out = nullptr;
    return VARIANT_FALSE;
}

// Prefers a readable string property called "text" and falls back to the window title: a
// QPushButton labelled OK gives OK, a QLineEdit gives its title.
STDMETHODIMP CkvQtBaseObjectManager::GetQtText(QObject* obj, BSTR* out)
{
    *out = nullptr;
    if (!obj || !obj->isWidgetType()) return E_FAIL;
    auto* w = static_cast<QWidget*>(obj);
    // inherits() matches subclasses too, so a QSpinBox is covered by QAbstractSpinBox. For these
    // editors the property is never read.
    const bool excluded = obj->inherits("QLineEdit") || obj->inherits("QTextEdit") || obj->inherits("QAbstractSpinBox");
    QString text;
    bool haveText = false;
    if (!excluded) {
        if (const QMetaObject* mo = obj->metaObject()) {
            // With no such property the index is -1, which yields an invalid QMetaProperty that
            // isReadable() rejects.
            const QMetaProperty property = mo->property(mo->indexOfProperty("text"));
            if (property.isReadable() && property.type() == QVariant::String) {
                const QVariant value = property.read(obj);
                if (value.isValid()) {
                    text = value.toString();
                    // Tracked apart from the string, because an empty text is still an answer and
                    // must not be replaced by the title.
                    haveText = true;
                }
            }
        }
    }
    if (!haveText) text = w->windowTitle();
    *out = BstrFromQString(text);
    return S_OK;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::HasSameNameSibling(QObject*) { return VARIANT_FALSE; }
