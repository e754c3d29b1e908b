#include "StaticWrappersManager.h"

#include "WrapperFactory.h"

HRESULT CStaticWrappersManager::CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out)
{
    return CreateWrapperFromFactory(typeName, instance, this, out);
}

CkvQtStaticWrappersManager::~CkvQtStaticWrappersManager()
{
    if (IUnknown* notificator = m_pNotificator.exchange(nullptr)) notificator->Release();
}

STDMETHODIMP CkvQtStaticWrappersManager::SetDispatchNotificator(IUnknown* notificator)
{
    // Taken before the old one goes: setting the object already held keeps it alive.
    if (notificator) notificator->AddRef();
    IUnknown* previous = nullptr;
    {
        CComObjectLockT<CComMultiThreadModel> lock(this);
        previous = m_pNotificator.exchange(notificator, std::memory_order_acq_rel);
    }
    if (previous) previous->Release();
    return S_OK;
}

STDMETHODIMP CkvQtStaticWrappersManager::CreateWrapperByTypeName(const WCHAR* typeName, void* instance,
                                                                  IDispatch** out)
{
    return CStaticWrappersManager::CreateWrapper(typeName, instance, out);
}

HRESULT CkvQtStaticWrappersManager::CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out)
{
    CComPtr<IUnknown> notificator;
    if (m_pNotificator.load(std::memory_order_acquire)) {
        CComObjectLockT<CComMultiThreadModel> lock(this);
        notificator = m_pNotificator.load(std::memory_order_relaxed);
    }
    if (notificator) {
        // Through the pointer as given; the host's object is never queried.
        return static_cast<IWrapperNotificator*>(notificator.p)
            ->CreateWrapper(instance, 0, typeName, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, out);
    }
    // What CreateWrapperByTypeName does, without its call through the interface.
    return CStaticWrappersManager::CreateWrapper(typeName, instance, out);
}
