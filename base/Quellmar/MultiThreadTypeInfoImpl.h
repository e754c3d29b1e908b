// ITypeInfo that forwards every call to a target while holding its own lock,
// so that calls through it reach the target one at a time. Instanced only
// aggregated; the outer object is also the target.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

namespace Quellmar {

class CMultiThreadTypeInfoImpl : public CComObjectRootEx<CComMultiThreadModel>, public ITypeInfo
{
public:
    CMultiThreadTypeInfoImpl();

    DECLARE_ONLY_AGGREGATABLE(CMultiThreadTypeInfoImpl)

    BEGIN_COM_MAP(CMultiThreadTypeInfoImpl)
        COM_INTERFACE_ENTRY(ITypeInfo)
    END_COM_MAP()

    // outer must be an ITypeInfo interface of the outer object: it is both the
    // controlling IUnknown and the target. The target is held without a reference.
    static HRESULT CreateAggregated(IUnknown* outer, IUnknown** inner);

    STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) override;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) override;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) override;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) override;
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) override;
    STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) override;
    STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    STDMETHOD(Invoke)(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                BSTR* pBstrHelpFile) override;
    STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                           WORD* pwOrdinal) override;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) override;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override;
    STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) override;
    STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) override;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) override;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) override;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) override;

private:
    template <class Call>
    auto Forward(Call call);

    ITypeInfo* m_pTarget;
};

}  // namespace Quellmar
