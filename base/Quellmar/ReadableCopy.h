// Memory copied only where it is there: for values read out of an object
// whose pointer came from outside and may be stale.
#pragma once

#include <cstddef>

namespace Quellmar {

// Copies size bytes at p into out where the probe finds them readable (in a
// process built with AddressSanitizer, not poisoned either); false, and
// nothing copied, where not. p may be anything, and so may the bytes.
bool CopyReadable(const void* p, void* out, size_t size);

}  // namespace Quellmar
