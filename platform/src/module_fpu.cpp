// _controlfp_s over the floating-point environment.
#include <crtfloat.h>

#include <cerrno>
#include <fenv.h>

namespace {

// Translates between the Windows floating-point control word and the fenv state of the calling
// thread, through two tables that pair control bits with fenv constants. Nothing is cached: the
// current word is rebuilt from the environment whenever it is needed. Exceptions can be masked and
// the rounding changed, but a request to unmask an exception is refused.
struct ExceptionBit {
    unsigned int mask;
    int except;
} const kExceptions[] = {
    {_EM_INVALID, FE_INVALID},     {_EM_ZERODIVIDE, FE_DIVBYZERO}, {_EM_OVERFLOW, FE_OVERFLOW},
    {_EM_UNDERFLOW, FE_UNDERFLOW}, {_EM_INEXACT, FE_INEXACT},
};

struct RoundingMode {
    unsigned int control;
    int mode;
} const kRounding[] = {
    {_RC_NEAR, FE_TONEAREST}, {_RC_DOWN, FE_DOWNWARD}, {_RC_UP, FE_UPWARD}, {_RC_CHOP, FE_TOWARDZERO},
};

unsigned int CurrentControl()
{
    const int enabled = fegetexcept();
    unsigned int control = _EM_DENORMAL;  // the denormal exception is never trapped here
    for (const auto& e : kExceptions)
        if (!(enabled & e.except)) control |= e.mask;
    const int mode = fegetround();
    for (const auto& r : kRounding)
        if (r.mode == mode) control |= r.control;
    return control;
}

}  // namespace

errno_t __cdecl _controlfp_s(unsigned int* currentControl, unsigned int newControl, unsigned int mask)
{
    const unsigned int current = CurrentControl();
    const unsigned int wanted = (current & ~mask) | (newControl & mask);
    // True when a selected exception is masked now and the caller wants it trapped. The call then
    // fails before changing anything, though it still reports the current word.
    const bool unmasks = (current & mask & _MCW_EM & ~newControl) != 0;
    if ((mask & ~(_MCW_EM | _MCW_RC)) || unmasks) {
        if (currentControl) *currentControl = current;
        return EINVAL;
    }
    int toMask = 0;
    for (const auto& e : kExceptions)
        if (newControl & mask & e.mask) toMask |= e.except;
    if (toMask) fedisableexcept(toMask);
    if (mask & _MCW_RC)
        for (const auto& r : kRounding)
            if ((wanted & _MCW_RC) == r.control) fesetround(r.mode);
    if (currentControl) *currentControl = CurrentControl();
    return 0;
}
