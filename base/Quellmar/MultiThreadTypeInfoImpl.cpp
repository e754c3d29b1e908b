#include "Quellmar/MultiThreadTypeInfoImpl.h"

namespace Quellmar {

CMultiThreadTypeInfoImpl::CMultiThreadTypeInfoImpl() : m_pTarget(nullptr) {}

HRESULT CMultiThreadTypeInfoImpl::CreateAggregated(IUnknown* outer, IUnknown** inner)
{
    if (!inner) return E_POINTER;
    CComAggObject<CMultiThreadTypeInfoImpl>* aggregate = nullptr;
    HRESULT hr = CComAggObject<CMultiThreadTypeInfoImpl>::CreateInstance(outer, &aggregate);
    if (FAILED(hr)) return hr;
    aggregate->m_contained.m_pTarget = static_cast<ITypeInfo*>(outer);
    aggregate->AddRef();
    *inner = aggregate;
    return S_OK;
}

// The lock is re-entrant, so a call that comes back into this wrapper on the same thread passes.
template <class Call>
auto CMultiThreadTypeInfoImpl::Forward(Call call)
{
    struct Guard {
        CMultiThreadTypeInfoImpl* self;
        ~Guard() { self->Unlock(); }
    };
    Lock();
    Guard guard{this};
    return call(m_pTarget);
}

#define QUELLMAR_FORWARD(method, params, args)                                   \
    STDMETHODIMP CMultiThreadTypeInfoImpl::method params                          \
    {                                                                             \
        return Forward([&](ITypeInfo* target) { return target->method args; });   \
    }
#define QUELLMAR_FORWARD_VOID(method, params, args)                              \
    STDMETHODIMP_(void) CMultiThreadTypeInfoImpl::method params                   \
    {                                                                             \
        Forward([&](ITypeInfo* target) { target->method args; });                 \
    }

QUELLMAR_FORWARD(GetTypeAttr, (TYPEATTR** a), (a))
QUELLMAR_FORWARD(GetTypeComp, (ITypeComp** a), (a))
QUELLMAR_FORWARD(GetFuncDesc, (UINT a, FUNCDESC** b), (a, b))
QUELLMAR_FORWARD(GetVarDesc, (UINT a, VARDESC** b), (a, b))
QUELLMAR_FORWARD(GetNames, (MEMBERID a, BSTR* b, UINT c, UINT* d), (a, b, c, d))
QUELLMAR_FORWARD(GetRefTypeOfImplType, (UINT a, HREFTYPE* b), (a, b))
QUELLMAR_FORWARD(GetImplTypeFlags, (UINT a, INT* b), (a, b))
QUELLMAR_FORWARD(GetIDsOfNames, (LPOLESTR* a, UINT b, MEMBERID* c), (a, b, c))
QUELLMAR_FORWARD(Invoke, (PVOID a, MEMBERID b, WORD c, DISPPARAMS* d, VARIANT* e, EXCEPINFO* f, UINT* g),
                 (a, b, c, d, e, f, g))
QUELLMAR_FORWARD(GetDocumentation, (MEMBERID a, BSTR* b, BSTR* c, DWORD* d, BSTR* e), (a, b, c, d, e))
QUELLMAR_FORWARD(GetDllEntry, (MEMBERID a, INVOKEKIND b, BSTR* c, BSTR* d, WORD* e), (a, b, c, d, e))
QUELLMAR_FORWARD(GetRefTypeInfo, (HREFTYPE a, ITypeInfo** b), (a, b))
QUELLMAR_FORWARD(AddressOfMember, (MEMBERID a, INVOKEKIND b, PVOID* c), (a, b, c))
QUELLMAR_FORWARD(CreateInstance, (IUnknown* a, REFIID b, PVOID* c), (a, b, c))
QUELLMAR_FORWARD(GetMops, (MEMBERID a, BSTR* b), (a, b))
QUELLMAR_FORWARD(GetContainingTypeLib, (ITypeLib** a, UINT* b), (a, b))
QUELLMAR_FORWARD_VOID(ReleaseTypeAttr, (TYPEATTR* a), (a))
QUELLMAR_FORWARD_VOID(ReleaseFuncDesc, (FUNCDESC* a), (a))
QUELLMAR_FORWARD_VOID(ReleaseVarDesc, (VARDESC* a), (a))

#undef QUELLMAR_FORWARD
#undef QUELLMAR_FORWARD_VOID

}  // namespace Quellmar
