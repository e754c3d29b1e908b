// What the stand-in's ITypeInfo::Invoke knows of the memory behind each
// pointer it passes to the method it calls: a converted text, a BSTR, its
// own value slot, the caller's by-reference variable, or a raw address. Set
// on the calling thread for the length of that one call, so that the method
// can refuse to read more than lies there.
#pragma once

#include "../windef.h"

#include <stddef.h>

enum WINPLAT_EXTENT_FLAGS {
    // A zero element follows the known bytes (a text's terminator).
    WINPLAT_EXTENT_TERMINATED = 1,
    // An address the caller gave as a number: nothing is known of its extent
    // beyond what the memory probes show.
    WINPLAT_EXTENT_RAW = 2,
};

typedef struct winplat_ArgExtent {
    const void* p;  // the pointer as passed
    size_t bytes;   // bytes known from p on (0 for a raw address)
    unsigned flags;
} winplat_ArgExtent;

typedef struct winplat_InvokeFrame {
    const void* instance;  // the interface pointer the method is called on
    const winplat_ArgExtent* extents;
    unsigned count;
    const struct winplat_InvokeFrame* outer;  // an Invoke further out on this thread
} winplat_InvokeFrame;

// The innermost method call that ITypeInfo::Invoke is making on this
// thread, or null. The frame lives until that call returns.
WINPLAT_API const winplat_InvokeFrame* winplat_CurrentInvoke(void);
