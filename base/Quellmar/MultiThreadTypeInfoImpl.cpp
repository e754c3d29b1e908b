/*
 * Builds the aggregated wrapper and generates its ITypeInfo methods from one macro list, each
 * passing through Forward, which takes the object's lock, calls the same method on the target and
 * releases the lock.
 */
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
    // CreateInstance leaves the count at zero; this reference is the one the caller receives.
    aggregate->AddRef();
    *inner = aggregate;
    return S_OK;
}

// The lock is re-entrant, so a call that comes back into this wrapper on the same thread passes.
template <class Call>
auto CMultiThreadTypeInfoImpl::Forward(Call call)
{
    // Unlocking in a destructor releases the lock after the result is formed, and also when the
    // call throws.
    struct Guard {
        CMultiThreadTypeInfoImpl* self;
        ~Guard() { self->Unlock(); }
    };
    Lock();
    Guard guard{this};
    return call(m_pTarget);
}

#define QUELLMAR_FORWARD(ret, method, params, args)                               \
    STDMETHODIMP_(ret) CMultiThreadTypeInfoImpl::method params                    \
    {                                                                             \
        return Forward([&](ITypeInfo* target) { return target->method args; });   \
    }
QUELLMAR_TYPEINFO_METHODS(QUELLMAR_FORWARD)
#undef QUELLMAR_FORWARD

}  // namespace Quellmar
