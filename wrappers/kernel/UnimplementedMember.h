// The body of every wrapper member that no family supplies yet.
#pragma once

#include <windows.h>

namespace kvqt::wrappers {

// E_NOTIMPL. Member k of the wrapper class with wrapperIndex; kept out of
// line, in a library of its own, so that a test program can link its own.
HRESULT UnimplementedMember(unsigned wrapperIndex, unsigned k) noexcept;

}  // namespace kvqt::wrappers

#define KV_UNIMPLEMENTED(w, k) ::kvqt::wrappers::UnimplementedMember(w, k)
