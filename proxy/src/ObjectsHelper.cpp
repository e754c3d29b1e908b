// The objects helper face of the object manager: names, type tests and the
// meta-object chain of raw QObject pointers, and the liveness controllers.
// Objects are read on the GUI thread, once found alive there.
#include <QMetaObject>
#include <QObject>

#include "GuiThread.h"
#include "ObjectQueries.h"
#include "ObjectControllers.h"
#include "ObjectManager.h"

using namespace gui;

namespace {

// Reads only the meta-object, so no live object is needed.
BSTR ClassNameOf(const QMetaObject* mo) { return BstrFromLatin1(mo->className()); }

// out = get(object); E_INVALIDARG for anything that is no live object.
template <class Out, class Get>
HRESULT ReadObject(QObject* obj, Out* out, Get get)
{
    if (!Writable(out)) return E_POINTER;
    *out = nullptr;
    // Tells a failure of the read itself from a call that never got to the object.
    bool reached = false;
    const HRESULT hr = On<QObject>(obj, [&](QObject* o) {
        reached = true;
        *out = get(o);
        return S_OK;
    });
    // Once the object was reached, hr stands. Otherwise only E_FAIL is kept: an RPC_E_WRONG_THREAD
    // with reached still false comes out as E_INVALIDARG.
    return reached || hr == E_FAIL ? hr : E_INVALIDARG;
}

}  // namespace

// Reads obj directly, with no liveness check or change of thread, so the caller must already be on
// the object's thread with a live object. The two functions below ask the same.
VARIANT_BOOL IsWidgetObject(QObject* obj) { return obj->isWidgetType() ? VARIANT_TRUE : VARIANT_FALSE; }

void ObjectNameToBstr(QObject* obj, BSTR* out) { *out = BstrFromQString(obj->objectName()); }

void ClassNameToBstr(QObject* obj, BSTR* out) { *out = ClassNameOf(obj->metaObject()); }

STDMETHODIMP CkvQtBaseObjectManager::GetObjectName(QObject* obj, BSTR* out)
{
    return ReadObject(obj, out, [](QObject* o) { return BstrFromQString(o->objectName()); });
}

STDMETHODIMP CkvQtBaseObjectManager::GetClassName(QObject* obj, BSTR* out)
{
    return ReadObject(obj, out, [](QObject* o) { return ClassNameOf(o->metaObject()); });
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsQObject(void* p) { return IsQObjectPointer(p); }

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsWidget(QObject* obj)
{
    // Stays VARIANT_FALSE when the step does not run, so a pointer to no live object is simply no
    // widget.
    VARIANT_BOOL widget = VARIANT_FALSE;
    On<QObject>(obj, [&](QObject* o) {
        widget = IsWidgetObject(o);
        return S_OK;
    });
    return widget;
}

// Both pointers are used as given and must be valid.
STDMETHODIMP CkvQtBaseObjectManager::QStringToBSTR(const QString* s, BSTR* out)
{
    *out = BstrFromQString(*s);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::CreateController(QObject* obj, IkvQtObjectController** out)
{
    return CreateObjectController(obj, out);
}

// Works on a class description, not an object, so it makes no trip to the GUI thread.
STDMETHODIMP CkvQtBaseObjectManager::GetMetaObjectClassName(const QMetaObject* mo, BSTR* out)
{
    *out = ClassNameOf(mo);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMetaObject(QObject* obj, const QMetaObject** out)
{
    return ReadObject(obj, out, [](QObject* o) { return o->metaObject(); });
}

// Gives null with S_OK at QObject, which has no superclass; a caller walking up the chain stops
// there.
STDMETHODIMP CkvQtBaseObjectManager::GetSuperClass(const QMetaObject* mo, const QMetaObject** out)
{
    *out = nullptr;
    *out = mo->superClass();
    return S_OK;
}
