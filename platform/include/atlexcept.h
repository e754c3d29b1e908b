// The class library's exception: an HRESULT thrown by value.
#pragma once

#include "atldef.h"

namespace ATL {

class CAtlException {
public:
    CAtlException() noexcept : m_hr(E_FAIL) {}
    CAtlException(HRESULT hr) noexcept : m_hr(hr) {}
    operator HRESULT() const noexcept { return m_hr; }

    HRESULT m_hr;
};

[[noreturn]] inline void AtlThrow(HRESULT hr)
{
    throw CAtlException(hr);
}

// The thread's last error as an HRESULT (HRESULT_FROM_WIN32). A last error
// of 0 would make the exception carry S_OK, a failure that reads as success:
// E_FAIL is thrown then.
[[noreturn]] inline void AtlThrowLastWin32()
{
    const DWORD dwError = ::GetLastError();
    AtlThrow(dwError ? HRESULT_FROM_WIN32(dwError) : E_FAIL);
}

}  // namespace ATL
