#include "Arguments.h"

#include "BaseWrapperExposer.h"

namespace kvqt::members {

HRESULT Args::Take(IDispatch* d, void** instance, unsigned* cls) noexcept
{
    *instance = nullptr;
    *cls = ~0u;
    if (!d) return E_POINTER;
    if (m_count == kMax) return E_INVALIDARG;
    // One of this plug-in's exposers, known at sight: the caller holds it for the call.
    if (CBaseWrapperExposer* exposer = CBaseWrapperExposer::KnownExposer(d)) {
        m_held[m_count++] = nullptr;
        *cls = exposer->ClassIndex();
        *instance = exposer->Instance();
        return S_OK;
    }
    IkvInstanceProxy* proxy = nullptr;
    // Only this plug-in's exposers answer this interface, and they are known
    // to hold what they claim.
    if (FAILED(d->QueryInterface(IID_IkvWrapperExposer, reinterpret_cast<void**>(&proxy))) || !proxy)
        return E_INVALIDARG;
    m_held[m_count++] = proxy;
    *cls = static_cast<CBaseWrapperExposer*>(proxy)->ClassIndex();
    return proxy->GetInstance(instance);
}

}  // namespace kvqt::members
