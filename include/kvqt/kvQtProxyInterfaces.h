// Interfaces of the proxy plug-in kvQtProxy.
// Qt pointers cross these interfaces as raw pointers into the application.
#pragma once

#include <windows.h>

#include "kvQtHostInterfaces.h"
#include "kvQtModule.h"

class QObject;
class QWidget;
class QMetaObject;
class QString;

// Answered by the module object that GetModuleIntf hands out.
DECLARE_INTERFACE_IID(IkvQtProxyModule, "87D77832-B35F-4763-8E9E-538F3E9BCCB2")
struct IkvQtProxyModule : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetObjectsManager(IUnknown** out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtObjectsManager, "07B7FBEE-6464-4604-AE53-FFC6FC2E5F79")
// The objects manager, one per process. It also answers IkvQtObjectsHelper,
// IkvQtWidgetsHelper, IkvQtEventsNotifier and the control helpers of
// kvQtControlHelpers.h, kvQtItemViewHelpers.h and kvQtMenuHelpers.h.
struct IkvQtObjectsManager : public IUnknown {
    // Call it first, with an object that answers IHostWrapperFactory; type
    // information asked for before it fails with a bare E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE Initialize(IUnknown* host) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(QObject* object, ITypeInfo** out) = 0;
};

// Tells whether one Qt object still exists.
DECLARE_INTERFACE_IID(IkvQtObjectController, "46FD1EB5-2410-4DD8-8158-CEA15DA283FF")
struct IkvQtObjectController : public IUnknown {
    virtual VARIANT_BOOL STDMETHODCALLTYPE IsAlive() = 0;
};

DECLARE_INTERFACE_IID(IkvQtObjectsHelper, "779276B1-EA96-4E24-BEA8-5D0BB40DBFEB")
struct IkvQtObjectsHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetObjectName(QObject* obj, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClassName(QObject* obj, BSTR* out) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE IsQObject(void* p) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE IsWidget(QObject* obj) = 0;
    virtual HRESULT STDMETHODCALLTYPE QStringToBSTR(const QString* s, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateController(QObject* obj, IkvQtObjectController** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMetaObjectClassName(const QMetaObject* mo, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMetaObject(QObject* obj, const QMetaObject** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSuperClass(const QMetaObject* mo, const QMetaObject** out) = 0;
};

DECLARE_INTERFACE_IID(IkvQtWidgetsHelper, "8F81D52D-3475-4E42-B217-41942B53058A")
struct IkvQtWidgetsHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsVisible(QWidget* w, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetX(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetY(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWidth(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHeight(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScreenX(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScreenY(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEnabled(QWidget* w, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasFocus(QWidget* w, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFocus(QWidget* w, VARIANT_BOOL focus) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOwnWindow(QObject* obj, HWND* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWindowHandle(QObject* obj, HWND* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindWidget(HWND hwnd, QWidget** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQtIndex(QWidget* w, int* out) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE GetChildWidgets(QWidget* w, VARIANT* out) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE ChildAt(QWidget* w, int x, int y, QWidget** out) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE GetFocusWidget(QWidget* w, QWidget** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQtText(QObject* obj, BSTR* out) = 0;
    virtual VARIANT_BOOL STDMETHODCALLTYPE HasSameNameSibling(QObject* obj) = 0;
};

// Answered by the events notifier, a separate object.
DECLARE_INTERFACE_IID(IkvQtEventsNotifier, "75719F05-8F5E-48E2-B193-BE4FC68FDA12")
struct IkvQtEventsNotifier : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSink(IUnknown* sink) = 0;
    // kind: one of the event kinds of kvQtEvents.h.
    virtual HRESULT STDMETHODCALLTYPE Subscribe(QObject* object, const GUID* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnsubscribeAll() = 0;
};

// The custom-data marker of the proxy's type informations: its value is "Qt".
inline constexpr GUID QtCustomDataGuid = ::winplat::GuidFromString("94E37ED7-36B9-4AE8-B449-ACD0013AB56A");
