// A call refused before Qt runs: what the call machinery catches (MemberCall.h)
// and what every guard throws (wrappers/guards), without the guards' words.
#pragma once

#include <windows.h>

namespace kvqt::members {

// Thrown by a body before it calls Qt; the member returns hr.
struct Refusal {
    HRESULT hr;
};

inline void Require(bool ok, HRESULT hr = E_INVALIDARG)
{
    if (!ok) throw Refusal{hr};
}

}  // namespace kvqt::members
