// CSingleExposer<I>: one class level of a wrapped Qt object, answering
// IDispatch for its dual interface I through the ITypeInfo of I taken from
// the plug-in's own type library. Every wrapper class wrp_<Class> derives
// from CSingleExposer<Iwrp_<Class>> and supplies the interface's methods.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>
#include <atlcom.h>

class CStaticWrappersManager;

namespace kvqt::wrappers {

// The plug-in's type library (g_pWrappersTypeLib), loaded from the plug-in's
// own file on first need; null when it cannot be had. Concurrent first calls
// load it once. The handle keeps its one reference until unload.
ITypeLib* WrappersTypeLib() noexcept;

// The type information of interface iid, filling cache on first need; the
// result carries one reference for the caller, or is null.
CComPtr<ITypeInfo> WrapperTypeInfo(CComPtr<ITypeInfo>& cache, REFIID iid) noexcept;

HRESULT WrapperGetTypeInfo(CComPtr<ITypeInfo>& cache, REFIID iid, ITypeInfo** ppTInfo) noexcept;
HRESULT WrapperGetIDsOfNames(CComPtr<ITypeInfo>& cache, REFIID iid, LPOLESTR* rgszNames, UINT cNames,
                             DISPID* rgDispId) noexcept;
HRESULT WrapperInvoke(CComPtr<ITypeInfo>& cache, REFIID iid, IDispatch* instance, DISPID dispIdMember,
                      WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                      UINT* puArgErr) noexcept;

}  // namespace kvqt::wrappers

// Nothing takes a wrapper object's own lock (its state is set once, before it
// is handed out): without one, each level of an exposer is 40 bytes smaller.
template <class I>
class ATL_NO_VTABLE CSingleExposer : public CComObjectRootEx<CComMultiThreadModelNoCS>, public I {
public:
    BEGIN_COM_MAP(CSingleExposer)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(__uuidof(I), I)
    END_COM_MAP()

    // Made only as a level of an exposer, whose registry counts the module lock.
    static constexpr bool _AtlCountsOwnModuleLock = true;

    // The index and the locale are not looked at: one interface, one library.
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        return kvqt::wrappers::WrapperGetTypeInfo(m_pTypeInfo, __uuidof(I), ppTInfo);
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return kvqt::wrappers::WrapperGetIDsOfNames(m_pTypeInfo, __uuidof(I), rgszNames, cNames, rgDispId);
    }
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return kvqt::wrappers::WrapperInvoke(m_pTypeInfo, __uuidof(I), static_cast<I*>(this), dispIdMember, wFlags,
                                             pDispParams, pVarResult, pExcepInfo, puArgErr);
    }

    CComPtr<ITypeInfo> GetWrapperTypeInfo() noexcept { return kvqt::wrappers::WrapperTypeInfo(m_pTypeInfo, __uuidof(I)); }

    void* m_pInstance = nullptr;
    CComPtr<ITypeInfo> m_pTypeInfo;
    CStaticWrappersManager* m_pManager = nullptr;
};
