// 64-bit numbers in VARIANTs, and batch property reads.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace Quellmar {

// VT_DECIMAL with scale 0 holding the value.
HRESULT Int64ToVariant(LONGLONG value, VARIANT* out);
HRESULT UInt64ToVariant(ULONGLONG value, VARIANT* out);
// Through VT_DECIMAL, dropping any fraction; DISP_E_OVERFLOW out of range
// (for the unsigned form also for any negative value).
HRESULT VariantToInt64(const VARIANT& value, LONGLONG* out);
HRESULT VariantToUInt64(const VARIANT& value, ULONGLONG* out);
// VT_DECIMAL becomes VT_R8, VT_INT VT_I4 and VT_UINT VT_UI4, in place.
void NormalizeNumericVariant(VARIANT* value);

// Reads the properties that request names (an array of member ids, one name
// or one id) from the object: values gets a VARIANT array of the values (or
// of error texts), results one of VT_I4 HRESULTs, both with the request's
// lower bound. False for a missing object or out pointer, or a request that
// names nothing. Throws the class library's exception when memory runs out.
bool GetProperties(IDispatch* object, const VARIANT& request, VARIANT* values, VARIANT* results);

}  // namespace Quellmar
