// Argument and result helpers of the painting tests (on top of member_fixture.h).
#pragma once

#include "member_fixture.h"

namespace painting_test {

using namespace members_test;

inline int IntOf(const Result& r) { return r.value.intVal; }
inline LONG LongOf(const Result& r) { return r.value.lVal; }
inline double DoubleOf(const Result& r) { return r.value.dblVal; }

// The instance of an object result; fails the test when there is none.
template <class T>
T& Value(const Result& r)
{
    static T none;
    T* p = r.Dispatch() ? As<T>(r.Dispatch()) : nullptr;
    if (!p) {
        ADD_FAILURE() << "no object result (hr " << std::hex << r.hr << ")";
        return none;
    }
    return *p;
}

}  // namespace painting_test
