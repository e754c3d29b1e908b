// The ITypeInfo of one Qt class: the class's own methods and properties, the
// superclass's type information as its one implemented type, and on QObject
// and QWidget the identification properties.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Exposers.h"
#include "Quellmar/CustomTypeInfo.h"

class IExposerCatalog;

class CkvQtCustomTypeInfo : public Quellmar::CCustomTypeInfo, public ITypeInfo2
{
public:
    BEGIN_COM_MAP(CkvQtCustomTypeInfo)
        COM_INTERFACE_ENTRY(ITypeInfo2)
        COM_INTERFACE_ENTRY_CHAIN(Quellmar::CCustomTypeInfo)
    END_COM_MAP()

    static HRESULT Setup(CkvQtCustomTypeInfo* typeInfo, IExposerCatalog* manager, CkvQtObjectExposer* exposer,
                         Quellmar::CStubManager* registry, IUnknown* threadSafeWrapper);
    void FinalRelease();

    // References the host holds keep the plug-in mapped; those the proxy
    // keeps itself (the exposer's cache, a subclass's implemented type) are
    // marked as its own and do not.
    ULONG InternalAddRef();
    ULONG InternalRelease();
    void MarkOwnReference(int delta);

    HRESULT AddPropertyGet(LPCWSTR name, VARTYPE vt, MEMBERID* id, int* index);

    // Operations of the base
    HRESULT Build() override;
    HRESULT InvokeMethod(void* instance, int funcIndex, DISPPARAMS* params, VARIANT* result) override;
    HRESULT GetProperty(void* instance, int funcIndex, DISPPARAMS* params, VARIANT* result) override;
    HRESULT PutProperty(void* instance, int funcIndex, DISPPARAMS* params) override;
    HRESULT GetVariable(void*, int, VARIANT*) override { return E_NOTIMPL; }
    HRESULT PutVariable(void*, int, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetDefaultValue(void*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT TranslateError(HRESULT hr, EXCEPINFO*) final { return hr; }

    // ITypeInfo, for both faces
#define KVQT_FORWARD(ret, name, params, args) \
    STDMETHOD_(ret, name) params override { return CCustomTypeInfo::name args; }
    QUELLMAR_TYPEINFO_METHODS_BUT_DOCUMENTATION(KVQT_FORWARD)
#undef KVQT_FORWARD
    STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                BSTR* pBstrHelpFile) override;

    // ITypeInfo2
    STDMETHOD(GetTypeKind)(TYPEKIND*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeFlags)(ULONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetFuncIndexOfMemId)(MEMBERID, INVOKEKIND, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetVarIndexOfMemId)(MEMBERID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetCustData)(REFGUID guid, VARIANT* pVarVal) override;
    STDMETHOD(GetFuncCustData)(UINT index, REFGUID guid, VARIANT* pVarVal) override;
    STDMETHOD(GetParamCustData)(UINT, UINT, REFGUID, VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(GetVarCustData)(UINT, REFGUID, VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(GetImplTypeCustData)(UINT, REFGUID, VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(GetDocumentation2)(MEMBERID, LCID, BSTR*, DWORD*, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(GetAllCustData)(CUSTDATA* pCustData) override;
    STDMETHOD(GetAllFuncCustData)(UINT index, CUSTDATA* pCustData) override;
    STDMETHOD(GetAllParamCustData)(UINT, UINT, CUSTDATA*) override { return E_NOTIMPL; }
    STDMETHOD(GetAllVarCustData)(UINT, CUSTDATA*) override { return E_NOTIMPL; }
    STDMETHOD(GetAllImplTypeCustData)(UINT, CUSTDATA*) override { return E_NOTIMPL; }

private:
    HRESULT BuildTables();
    __attribute__((noinline)) HRESULT GetIdentificationProperty(void* instance, int funcIndex, VARIANT* result);

    struct IdentificationProperty {
        MEMBERID id = -10;  // -10: not present
        int index = -10;
    };

    std::vector<int> m_funcToMember;  // by function index; -1: no member exposer (identification)
    std::unique_ptr<ExposerDescription> m_description;
    IExposerCatalog* m_manager = nullptr;  // one reference
    CkvQtObjectExposer* m_exposer = nullptr;      // no reference; outlives this object's use
    IdentificationProperty m_className;
    IdentificationProperty m_index;
    IdentificationProperty m_text;

    void UpdateModuleHold();
    std::mutex m_holdLock;
    long m_ownReferences = 0;
    bool m_holdsModule = false;
    std::vector<CkvQtCustomTypeInfo*> m_ownSuperclasses;  // marked in their counts
};
