// The objects helper face of the object manager: names, type tests and the
// meta-object chain of raw QObject pointers, and the liveness controllers.
// Pointers that are no live object are refused before Qt sees them.
#include <QMetaObject>
#include <QObject>

#include "HelperUtilities.h"
#include "ObjectControllers.h"
#include "ObjectManager.h"

namespace {

BSTR ClassNameOf(const QMetaObject* mo) { return BstrFromLatin1(mo->className()); }

}  // namespace

VARIANT_BOOL IsWidgetObject(QObject* obj) { return obj->isWidgetType() ? VARIANT_TRUE : VARIANT_FALSE; }

void ObjectNameToBstr(QObject* obj, BSTR* out) { *out = BstrFromQString(obj->objectName()); }

void ClassNameToBstr(QObject* obj, BSTR* out) { *out = ClassNameOf(obj->metaObject()); }

STDMETHODIMP CkvQtBaseObjectManager::GetObjectName(QObject* obj, BSTR* out)
{
    if (IsQObjectPointer(obj) == VARIANT_FALSE) return *out = nullptr, E_INVALIDARG;
    ObjectNameToBstr(obj, out);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetClassName(QObject* obj, BSTR* out)
{
    if (IsQObjectPointer(obj) == VARIANT_FALSE) return *out = nullptr, E_INVALIDARG;
    ClassNameToBstr(obj, out);
    return S_OK;
}

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsQObject(void* p) { return IsQObjectPointer(p); }

STDMETHODIMP_(VARIANT_BOOL) CkvQtBaseObjectManager::IsWidget(QObject* obj)
{
    return IsQObjectPointer(obj) == VARIANT_TRUE ? IsWidgetObject(obj) : VARIANT_FALSE;
}

STDMETHODIMP CkvQtBaseObjectManager::QStringToBSTR(const QString* s, BSTR* out)
{
    *out = BstrFromQString(*s);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::CreateController(QObject* obj, IkvQtObjectController** out)
{
    return CreateObjectController(obj, out);
}

STDMETHODIMP CkvQtBaseObjectManager::GetMetaObjectClassName(const QMetaObject* mo, BSTR* out)
{
    *out = ClassNameOf(mo);
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetMetaObject(QObject* obj, const QMetaObject** out)
{
    *out = nullptr;
    if (IsQObjectPointer(obj) == VARIANT_FALSE) return E_INVALIDARG;
    *out = obj->metaObject();
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetSuperClass(const QMetaObject* mo, const QMetaObject** out)
{
    *out = nullptr;
    *out = mo->superClass();
    return S_OK;
}
