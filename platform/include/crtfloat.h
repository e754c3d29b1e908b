// The C runtime's floating-point control word (the <float.h> additions).
#pragma once

#include "windef.h"

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif

#define _EM_INEXACT 0x00000001u
#define _EM_UNDERFLOW 0x00000002u
#define _EM_OVERFLOW 0x00000004u
#define _EM_ZERODIVIDE 0x00000008u
#define _EM_INVALID 0x00000010u
#define _EM_DENORMAL 0x00080000u
#define _MCW_EM 0x0008001Fu

#define _RC_NEAR 0x00000000u
#define _RC_DOWN 0x00000100u
#define _RC_UP 0x00000200u
#define _RC_CHOP 0x00000300u
#define _MCW_RC 0x00000300u

// A set _EM_ bit masks that exception. Exceptions are masked here by default,
// as on Windows, and masking is supported; unmasking (enabling traps) is not:
// such a request changes nothing and returns EINVAL. Bits outside _MCW_EM
// and _MCW_RC also give EINVAL. *currentControl (when given) receives the
// control word in force afterwards.
WINPLAT_API errno_t __cdecl _controlfp_s(unsigned int* currentControl, unsigned int newControl, unsigned int mask);
