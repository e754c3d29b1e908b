// Class-library basics: namespace, assertions and the "ensure" checks.
#pragma once

#include <cassert>

#include "windows.h"

#define ATL_NO_VTABLE
#define ATLAPI inline HRESULT
#define ATLAPI_(x) inline x
#define ATLINLINE inline
#define ATL_NOINLINE __attribute__((noinline))
#define _ATL_PACKING 8

#ifndef ATLASSERT
#define ATLASSERT(expr) assert(expr)
#endif
// Still evaluates expr when NDEBUG is set, whereas the default ATLASSERT drops its argument then,
// so calls with side effects belong here.
#define ATLVERIFY(expr) ((void)(expr))
#define ATLTRACE(...) ((void)0)
#define ATLTRACE2(...) ((void)0)
// Expands to a return statement, so it ends the function that uses it.
#define ATLTRACENOTIMPL(funcname) return E_NOTIMPL

// Failed checks throw the class library's exception (atlexcept.h).
#define ATLENSURE_THROW(expr, hr)                    \
    do {                                             \
        if (!(expr)) ::ATL::AtlThrow(hr);            \
    } while (0)
#define ATLENSURE(expr) ATLENSURE_THROW(expr, E_FAIL)
// The local holds the result so that hrExpr runs once, although it is both tested and thrown.
#define ATLENSURE_SUCCEEDED(hrExpr)                  \
    do {                                             \
        HRESULT _atl_hr = (hrExpr);                  \
        if (FAILED(_atl_hr)) ::ATL::AtlThrow(_atl_hr); \
    } while (0)
// Leaves the function by return instead of by exception; hr may be of another type, which is what
// ATLENSURE_RETURN_VAL relies on.
#define ATLENSURE_RETURN_HR(expr, hr)                \
    do {                                             \
        if (!(expr)) return hr;                      \
    } while (0)
#define ATLENSURE_RETURN(expr) ATLENSURE_RETURN_HR(expr, E_UNEXPECTED)
#define ATLENSURE_RETURN_VAL(expr, val) ATLENSURE_RETURN_HR(expr, val)

namespace ATL {
}
#ifndef _ATL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
#endif
