// The object manager: the host's way to everything after start-up, and the
// cache of object exposers, one per Qt class met so far.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ExposerCatalog.h"
#include "Exposers.h"
#include "Quellmar/StubManager.h"
#include "kvQtProxyInterfaces.h"

class QObject;
class QMetaObject;

// Folds each UTF-16 unit of a class name into h * 31 + c: u"ab" gives 97 * 31 + 98 = 3105, and an
// empty key gives 0. Overflow wraps, as the arithmetic is unsigned.
struct ClassNameHash {
    size_t operator()(const std::u16string& key) const
    {
        uint64_t h = 0;
        for (char16_t c : key) h = h * 31 + c;
        return size_t(h);
    }
};

// A class name leads through m_classIndex to a position, and the position through m_exposers to
// the exposer. FindExposer joins the two, adding the missing classes on the way. Each new exposer
// is handed m_pFactory as it stands at that moment, so Initialize has to succeed before the first
// type information is asked for.
class CkvQtBaseObjectManager : public CComObjectRootEx<CComSingleThreadModel>,
                               public IkvQtObjectsManager,
                               public IkvQtObjectsHelper,
                               public IkvQtWidgetsHelper,
                               public IExposerCatalog
{
public:
    // Entries are tried in order. The blind one passes on whatever id nothing above it matched, so
    // it stays last; placed earlier, the controls helper could answer for the manager's own
    // interfaces.
    BEGIN_COM_MAP(CkvQtBaseObjectManager)
        COM_INTERFACE_ENTRY(IkvQtObjectsManager)
        COM_INTERFACE_ENTRY(IkvQtObjectsHelper)
        COM_INTERFACE_ENTRY(IkvQtWidgetsHelper)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IkvQtEventsNotifier, m_pEventsNotifier)
        COM_INTERFACE_ENTRY_AGGREGATE_BLIND(m_pControlsHelper)
    END_COM_MAP()

    ~CkvQtBaseObjectManager();
    HRESULT FinalConstruct();
    // Runs twice at unload: ReleaseObjectsManager calls it, then ATL calls it again when the last
    // reference goes. Each member is therefore emptied or set to null once released, which leaves
    // the second run nothing to do.
    void FinalRelease();

    // IkvQtObjectsManager
    STDMETHOD(Initialize)(IUnknown* host) override;
    STDMETHOD(GetTypeInfo)(QObject* object, ITypeInfo** out) override;

    // IkvQtObjectsHelper
    STDMETHOD(GetObjectName)(QObject* obj, BSTR* out) override;
    STDMETHOD(GetClassName)(QObject* obj, BSTR* out) override;
    STDMETHOD_(VARIANT_BOOL, IsQObject)(void* p) override;
    STDMETHOD_(VARIANT_BOOL, IsWidget)(QObject* obj) override;
    STDMETHOD(QStringToBSTR)(const QString* s, BSTR* out) override;
    STDMETHOD(CreateController)(QObject* obj, IkvQtObjectController** out) override;
    STDMETHOD(GetMetaObjectClassName)(const QMetaObject* mo, BSTR* out) override;
    STDMETHOD(GetMetaObject)(QObject* obj, const QMetaObject** out) override;
    STDMETHOD(GetSuperClass)(const QMetaObject* mo, const QMetaObject** out) override;

    // IkvQtWidgetsHelper
    STDMETHOD(IsVisible)(QWidget* w, VARIANT_BOOL* out) override;
    STDMETHOD(GetX)(QWidget* w, int* out) override;
    STDMETHOD(GetY)(QWidget* w, int* out) override;
    STDMETHOD(GetWidth)(QWidget* w, int* out) override;
    STDMETHOD(GetHeight)(QWidget* w, int* out) override;
    STDMETHOD(GetScreenX)(QWidget* w, int* out) override;
    STDMETHOD(GetScreenY)(QWidget* w, int* out) override;
    STDMETHOD(IsEnabled)(QWidget* w, VARIANT_BOOL* out) override;
    STDMETHOD(HasFocus)(QWidget* w, VARIANT_BOOL* out) override;
    STDMETHOD(SetFocus)(QWidget* w, VARIANT_BOOL focus) override;
    STDMETHOD(Reserved)() override;
    STDMETHOD(GetOwnWindow)(QObject* obj, HWND* out) override;
    STDMETHOD(GetWindowHandle)(QObject* obj, HWND* out) override;
    STDMETHOD(FindWidget)(HWND hwnd, QWidget** out) override;
    STDMETHOD(GetMainWindow)(HWND* out) override;
    STDMETHOD(GetQtIndex)(QWidget* w, int* out) override;
    STDMETHOD_(VARIANT_BOOL, GetChildWidgets)(QWidget* w, VARIANT* out) override;
    STDMETHOD_(VARIANT_BOOL, ChildAt)(QWidget* w, int x, int y, QWidget** out) override;
    STDMETHOD_(VARIANT_BOOL, GetFocusWidget)(QWidget* w, QWidget** out) override;
    STDMETHOD(GetQtText)(QObject* obj, BSTR* out) override;
    STDMETHOD_(VARIANT_BOOL, HasSameNameSibling)(QObject* obj) override;

    // IExposerCatalog (with GetClassName, GetQtIndex, GetQtText above)
    int FindExposerIndex(const char* className) override;
    // Gives -1 for a class not met yet. A null name is looked up as the empty key. The const char*
    // overload makes a temporary BSTR and ends up here.
    int FindExposerIndex(BSTR className);
    // No range check: position must come from FindExposerIndex and not be -1.
    CkvQtObjectExposer* ExposerAt(int position) override { return m_exposers[size_t(position)]; }
    size_t ExposerCount() const override { return m_exposers.size(); }
    Quellmar::CStubManager* GetStubManager() override { return m_pRegistry; }
    IHostWrapperFactory* GetHostWrapperFactory() override { return m_pFactory; }
    // Recurses to the superclass first and stops at one already known. With an empty list, a
    // QWidget puts QObject at 0 and QWidget at 1, so a superclass comes before its subclasses.
    void CreateExposerChain(const QMetaObject* metaObject);
    // FindExposer with its HRESULT dropped: null stands for every failure.
    CkvQtObjectExposer* GetExposer(QObject* object);
    // The exposer of object's class, made with its superclasses' when new:
    // E_INVALIDARG when object is no live object, E_FAIL when none can be had.
    HRESULT FindExposer(QObject* object, CkvQtObjectExposer** out);
    // Takes ownership. When the class name is already indexed the exposer is deleted at once, so
    // the caller must not use the pointer afterwards.
    void AddExposer(CkvQtObjectExposer* exposer);

private:
    // One reference. It is kept when Initialize fails later on, and the next attempt reuses it.
    Quellmar::CStubManager* m_pRegistry = nullptr;
    // Owned. Entries are only appended until FinalRelease, because m_classIndex stores positions
    // in this list.
    std::vector<CkvQtObjectExposer*> m_exposers;
    std::unordered_map<std::u16string, int, ClassNameHash> m_classIndex;
    bool m_initialized = false;
    IHostWrapperFactory* m_pFactory = nullptr;
    IUnknown* m_pControlsHelper = nullptr;  // inner unknown of the aggregated controls helper
    IUnknown* m_pEventsNotifier = nullptr;
};

// The process's one manager; created on first call, no reference for the caller.
CkvQtBaseObjectManager* GetObjectsManagerInstance();
// Runs the manager's clean-up and drops the singleton's reference.
void ReleaseObjectsManager();
