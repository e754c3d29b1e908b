/*
 * Carries 64-bit integers in and out of VARIANTs by way of DECIMAL, whose 96-bit magnitude and
 * separate sign hold both the signed and the unsigned range exactly, and reads several properties
 * of an automation object in one call. Reading a number back first reduces it to a whole magnitude
 * and a sign, then checks these against the range of the target type. A batch read first turns the
 * request into a list of member ids, then invokes them one by one, so that a failing property
 * costs only its own entry.
 */
#include "FatalError.h"
#include "VariantNumbers.h"

#include <atlbase.h>

#include <climits>
#include <memory>
#include <vector>

namespace Quellmar {
namespace {

typedef unsigned __int128 Uint128;

// The sign is stored apart from the magnitude: -5 becomes Lo64 = 5 with DECIMAL_NEG. The target is
// overwritten without being cleared, so it must not own a string, array or object.
HRESULT DecimalToVariant(ULONGLONG magnitude, bool negative, VARIANT* out)
{
    if (!out) return E_POINTER;
    DECIMAL d;
    d.wReserved = 0;
    d.u.s.scale = 0;
    d.u.s.sign = negative ? DECIMAL_NEG : 0;
    d.Hi32 = 0;
    d.u2.Lo64 = magnitude;
    out->decVal = d;
    out->vt = VT_DECIMAL;  // after the DECIMAL, whose first word it shares
    return S_OK;
}

// The whole part of the value as a decimal: its 96-bit magnitude divided by
// ten once per scale digit, and its sign.
HRESULT WholeDecimal(const VARIANT& value, Uint128& magnitude, bool& negative)
{
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_DECIMAL);
    if (FAILED(hr)) return hr;
    const DECIMAL& d = converted.decVal;
    magnitude = (Uint128(d.Hi32) << 64) | d.u2.Lo64;
    // Integer division cuts towards zero: 12.75, held as 1275 with scale 2, goes to 127 and then
    // 12. The sign is kept apart, so -12.75 gives 12 and negative.
    for (BYTE i = 0; i < d.u.s.scale; ++i) magnitude /= 10;
    negative = (d.u.s.sign & DECIMAL_NEG) != 0;
    VariantClear(&converted);
    return S_OK;
}

struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
typedef std::unique_ptr<SAFEARRAY, ArrayDestroyer> ArrayHolder;

// A SAFEARRAY of the given type and element count starting at lowerBound.
SAFEARRAY* CreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    SAFEARRAY* array = SafeArrayCreateVector(vt, lowerBound, count);
    if (!array) AtlThrow(E_OUTOFMEMORY);
    return array;
}

// The member ids in the order of the request. An id of -1 stands for an entry that could not be
// read or resolved; it keeps its place so that results line up with the request.
struct PropertyRequest {
    std::vector<DISPID> ids;
    LONG lowerBound = 0;
};

// False only when a request that is neither a VT_I4 array nor a string does not convert to VT_I4.
// An unknown name still gives true, with the id -1, and an array without dimensions gives true
// with no ids.
bool ParseRequest(IDispatch* object, const VARIANT& request, PropertyRequest& parsed)
{
    if (request.vt == (VT_ARRAY | VT_I4)) {
        SAFEARRAY* array = request.parray;
        const UINT dims = SafeArrayGetDim(array);
        if (dims == 0) return true;
        // With these defaults the loop below runs zero times if the bounds cannot be read.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        parsed.lowerBound = lower;
        // The other dimensions stay at their lower bounds.
        std::vector<LONG> indices(dims);
        for (UINT k = 1; k < dims; ++k) SafeArrayGetLBound(array, k + 1, &indices[k]);
        // The counter is wider than LONG because an upper bound of LONG_MAX would otherwise
        // overflow on the last increment.
        for (LONGLONG i = lower; i <= upper; ++i) {
            indices[0] = LONG(i);
            LONG id = -1;
            if (FAILED(SafeArrayGetElement(array, indices.data(), &id))) id = -1;
            parsed.ids.push_back(id);
        }
        return true;
    }
    if (request.vt == VT_BSTR) {
        LPOLESTR name = request.bstrVal;
        DISPID id = -1;
        if (FAILED(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) id = -1;
        parsed.ids.push_back(id);
        return true;
    }
    // Converted in a copy, since the request belongs to the caller and must stay as it is.
    CComVariant copy;
    const HRESULT hr = VariantCopy(&copy, &request);
    if (FAILED(hr)) AtlThrow(hr);
    if (FAILED(VariantChangeType(&copy, &copy, 0, VT_I4))) return false;
    parsed.ids.push_back(copy.lVal);
    return true;
}

}  // namespace

HRESULT Int64ToVariant(LONGLONG value, VARIANT* out)
{
    // The magnitude of the most negative value is 2^63, which fits unsigned.
    return DecimalToVariant(value < 0 ? 0 - ULONGLONG(value) : ULONGLONG(value), value < 0, out);
}

HRESULT UInt64ToVariant(ULONGLONG value, VARIANT* out) { return DecimalToVariant(value, false, out); }

HRESULT VariantToInt64(const VARIANT& value, LONGLONG* out)
{
    if (!out) return E_POINTER;
    Uint128 magnitude = 0;
    bool negative = false;
    const HRESULT hr = WholeDecimal(value, magnitude, negative);
    if (FAILED(hr)) return hr;
    // The negative side reaches one further: -9223372036854775808 is accepted, while
    // +9223372036854775808 overflows.
    const Uint128 limit = Uint128(LLONG_MAX) + (negative ? 1 : 0);
    if (magnitude > limit) return DISP_E_OVERFLOW;
    *out = negative ? LONGLONG(0 - ULONGLONG(magnitude)) : LONGLONG(magnitude);
    return S_OK;
}

HRESULT VariantToUInt64(const VARIANT& value, ULONGLONG* out)
{
    if (!out) return E_POINTER;
    Uint128 magnitude = 0;
    bool negative = false;
    const HRESULT hr = WholeDecimal(value, magnitude, negative);
    if (FAILED(hr)) return hr;
    // The sign is tested apart from the magnitude because the fraction is already gone: -0.5
    // arrives as magnitude 0 with the sign set, and is refused too.
    if (negative || magnitude > ULLONG_MAX) return DISP_E_OVERFLOW;
    *out = ULONGLONG(magnitude);
    return S_OK;
}

// A conversion that fails leaves the value as it was. Turning a DECIMAL into a double can lose
// digits: 2^53 + 1 has no exact VT_R8 form. Types combined with VT_BYREF match no case and stay
// unchanged.
void NormalizeNumericVariant(VARIANT* value)
{
    if (!value) return;
    switch (value->vt) {
    case VT_DECIMAL:
        VariantChangeType(value, value, 0, VT_R8);
        break;
    case VT_INT:
        VariantChangeType(value, value, 0, VT_I4);
        break;
    case VT_UINT:
        VariantChangeType(value, value, 0, VT_UI4);
        break;
    default:
        break;
    }
}

bool GetProperties(IDispatch* object, const VARIANT& request, VARIANT* values, VARIANT* results)
{
    if (!object || !values || !results) return false;
    PropertyRequest parsed;
    if (!ParseRequest(object, request, parsed)) return false;

    const ULONG count = ULONG(parsed.ids.size());
    // The holders own both arrays until the end, so an exception on the way frees whatever was
    // already made.
    ArrayHolder valueArray(CreateVector(VT_VARIANT, parsed.lowerBound, count));
    ArrayHolder resultArray(CreateVector(VT_I4, parsed.lowerBound, count));
    for (ULONG i = 0; i < count; ++i) {
        // Results use the request's own indices: with lower bound 1, three ids fill the elements 1
        // to 3.
        LONG index = parsed.lowerBound + LONG(i);
        const DISPID id = parsed.ids[i];
        CComVariant value;
        HRESULT result;
        if (id == -1) {
            result = DISP_E_MEMBERNOTFOUND;
            // The type is set before the text is fetched, so that the CComVariant destructor frees
            // the string.
            value.vt = VT_BSTR;
            value.bstrVal = nullptr;
            GetErrorText(&value.bstrVal, result, nullptr);
        } else {
            DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
            EXCEPINFO excepInfo{};
            result = object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &noArguments, &value, &excepInfo,
                                    nullptr);
            if (FAILED(result)) {
                value.Clear();
                value.vt = VT_BSTR;
                value.bstrVal = nullptr;
                GetErrorText(&value.bstrVal, result, &excepInfo);
            } else {
                NormalizeNumericVariant(&value);
            }
            // The caller of Invoke owns these strings. They are freed only now because
            // GetErrorText is given the structure above; SysFreeString ignores null.
            SysFreeString(excepInfo.bstrSource);
            SysFreeString(excepInfo.bstrDescription);
            SysFreeString(excepInfo.bstrHelpFile);
        }
        SafeArrayPutElement(resultArray.get(), &index, &result);
        VARIANT* slot = nullptr;
        // VariantCopyInd follows VT_BYREF, so the array holds the value itself and not a pointer
        // to storage elsewhere.
        if (SUCCEEDED(SafeArrayPtrOfIndex(valueArray.get(), &index, reinterpret_cast<void**>(&slot))))
            VariantCopyInd(slot, &value);
    }

    // The outputs change only once both arrays are complete, so an exception leaves them
    // untouched. They are cleared first and must therefore be initialised VARIANTs.
    VariantClear(values);
    values->vt = VT_ARRAY | VT_VARIANT;
    values->parray = valueArray.release();
    VariantClear(results);
    results->vt = VT_ARRAY | VT_I4;
    results->parray = resultArray.release();
    return true;
}

}  // namespace Quellmar
