// A plug-in with its own class-library module object; built twice so that
// tests can see that two plug-ins keep separate module lock counts.
#include <atlbase.h>
#include <atlcom.h>

namespace {

class CFixtureModule : public CAtlDllModuleT<CFixtureModule> {
};
CFixtureModule _AtlModule;

class ATL_NO_VTABLE CFixtureObject : public CComObjectRootEx<CComMultiThreadModel>, public IUnknown {
public:
    BEGIN_COM_MAP(CFixtureObject)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()
};

}  // namespace

extern "C" WINPLAT_EXPORT HRESULT AtlFixtureCreateObject(IUnknown** pp)
{
    if (!pp) return E_POINTER;
    CComObject<CFixtureObject>* p = nullptr;
    const HRESULT hr = CComObject<CFixtureObject>::CreateInstance(&p);
    if (FAILED(hr)) return hr;
    return p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pp));
}

extern "C" WINPLAT_EXPORT LONG AtlFixtureLockCount()
{
    return _pAtlModule ? _pAtlModule->GetLockCount() : -1;
}

extern "C" WINPLAT_EXPORT void* AtlFixtureModule()
{
    return _pAtlModule;
}
