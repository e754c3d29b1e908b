#include <gtest/gtest.h>

#include "painting_support.h"

namespace painting_test {

VARIANT RefInt(int* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_INT;
    v.pintVal = p;
    return v;
}

VARIANT RefR8(double* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_R8;
    v.pdblVal = p;
    return v;
}

}  // namespace painting_test
