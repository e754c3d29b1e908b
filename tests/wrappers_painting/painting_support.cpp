/*
 * Wraps a caller's int or double in a by-reference VARIANT, so that variable must outlive the
 * call.
 */
#include <gtest/gtest.h>

#include "painting_support.h"

namespace painting_test {
namespace {

VARIANT ByRef(VARTYPE vt, void* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | vt;
    v.byref = p;
    return v;
}

}  // namespace

VARIANT RefInt(int* p) { return ByRef(VT_INT, p); }
VARIANT RefR8(double* p) { return ByRef(VT_R8, p); }

}  // namespace painting_test
