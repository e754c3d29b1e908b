/*
 * Ignores both indexes: after BeginCall, every such member fails alike with E_NOTIMPL.
 */
#include "UnimplementedMember.h"

#include "Refusal.h"

namespace kvqt::wrappers {

HRESULT UnimplementedMember(unsigned, unsigned) noexcept
{
    members::BeginCall();
    return E_NOTIMPL;
}

}  // namespace kvqt::wrappers
