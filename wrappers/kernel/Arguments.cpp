#include "Arguments.h"

#include "BaseWrapperExposer.h"
#include "HeapCopies.h"

namespace kvqt::members {

namespace {

// A copy of ours whose destructor member ran is refused as an argument, as
// it is as an instance: its storage holds a destroyed object.
HRESULT Usable(const void* instance) noexcept
{
    return instance && IsDestroyedCopy(instance) ? E_INVALIDARG : S_OK;
}

}  // namespace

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
        return Usable(*instance);
    }
    IkvInstanceProxy* proxy = nullptr;
    // Only this plug-in's exposers answer this interface, and they are known
    // to hold what they claim.
    if (FAILED(d->QueryInterface(IID_IkvWrapperExposer, reinterpret_cast<void**>(&proxy))) || !proxy)
        return E_INVALIDARG;
    m_held[m_count++] = proxy;
    *cls = static_cast<CBaseWrapperExposer*>(proxy)->ClassIndex();
    const HRESULT hr = proxy->GetInstance(instance);
    return FAILED(hr) ? hr : Usable(*instance);
}


}  // namespace kvqt::members
