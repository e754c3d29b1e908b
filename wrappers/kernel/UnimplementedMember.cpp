#include "UnimplementedMember.h"

namespace kvqt::wrappers {

HRESULT UnimplementedMember(unsigned, unsigned) noexcept
{
    return E_NOTIMPL;
}

}  // namespace kvqt::wrappers
