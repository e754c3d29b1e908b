/*
 * Resolves an IDispatch argument to the instance behind it, and maps an exception that escaped a
 * member body to an HRESULT.
 */
#include "MemberKernel.h"

#include <new>

#include "BaseWrapperExposer.h"
#include "WrappersModuleState.h"

namespace kvqt::members {

HRESULT Args::Take(IDispatch* d, const IID* iid, void** instance) noexcept
{
    *instance = nullptr;
    if (!d) return E_POINTER;
    if (m_count == kMax) return E_INVALIDARG;
    IkvInstanceProxy* proxy = nullptr;
    if (FAILED(d->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy))) || !proxy)
        return E_INVALIDARG;
    // Stored before the checks below, so that ~Args releases the reference on a refusal too.
    m_held[m_count++] = proxy;
    // Only this plug-in's exposers are known to hold what they claim: every
    // one of them is in the registry under its IDispatch.
    CComPtr<Quellmar::CStubManager> registry = AcquireStubManager();
    if (!registry || !registry->Contains(d)) return E_INVALIDARG;
    if (iid) {
        // This unchecked downcast relies on the registry test above and must stay after it.
        auto* exposer = static_cast<CBaseWrapperExposer*>(d);
        bool found = false;
        for (const CComPtr<IDispatch>& level : exposer->m_dispatches) {
            IUnknown* itf = nullptr;
            if (level && SUCCEEDED(level->QueryInterface(*iid, reinterpret_cast<void**>(&itf))) && itf) {
                // Only the answer counts, so the probe's reference goes back at once.
                itf->Release();
                found = true;
                break;
            }
        }
        if (!found) return E_INVALIDARG;
    }
    return proxy->GetInstance(instance);
}

HRESULT ExceptionResult() noexcept
{
    try {
        // Rethrows the exception being handled, so call this only inside a catch block; with none
        // active, throw ends in std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace kvqt::members
