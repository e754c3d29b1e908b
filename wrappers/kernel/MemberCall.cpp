/*
 * Rethrows the exception being handled to sort it by type.
 */
#include "MemberCall.h"

#include <new>

namespace kvqt::members {

HRESULT ExceptionResult() noexcept
{
    try {
        // With no exception in flight, this terminates.
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace kvqt::members
