// OLE Automation services: BSTR, VARIANT, SAFEARRAY, dates, type libraries.
#pragma once

#include "oaidl.h"

// ---------------------------------------------------------------- BSTR
// A BSTR points just past a 4-byte byte-length prefix and is NUL-terminated.
WINPLAT_API BSTR WINAPI SysAllocString(const OLECHAR* psz);
// ui counts characters without the NUL. The text may hold embedded NULs, and a NULL strIn gives a
// buffer of that length for the caller to fill.
WINPLAT_API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// len counts bytes and may be odd, for binary data: 5 bytes give SysStringByteLen 5 but
// SysStringLen 2.
WINPLAT_API BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
// Replaces the string in *pbstr and frees the old one, so other copies of the old pointer become
// invalid.
WINPLAT_API INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
WINPLAT_API INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
WINPLAT_API void WINAPI SysFreeString(BSTR bstrString);
// Derived from the length prefix, not by scanning for a NUL: "abc" has prefix 6 and length 3. A
// NULL BSTR counts as length 0.
WINPLAT_API UINT WINAPI SysStringLen(BSTR pbstr);
WINPLAT_API UINT WINAPI SysStringByteLen(BSTR bstr);
WINPLAT_API HRESULT WINAPI VarBstrCat(BSTR bstrLeft, BSTR bstrRight, LPBSTR pbstrResult);
// Success is one of the VARCMP_ values below, all of which pass SUCCEEDED. VARCMP_LT equals S_OK,
// so testing for S_OK finds "less", not "equal".
WINPLAT_API HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3

#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define NORM_IGNOREWIDTH 0x00020000
#define NORM_IGNOREKANATYPE 0x00010000

// ---------------------------------------------------------------- VARIANT
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10
#define VARIANT_CALENDAR_THAI 0x20
#define VARIANT_CALENDAR_GREGORIAN 0x40
#define VARIANT_USE_NLS 0x80

// Sets VT_EMPTY without releasing anything. Use it on raw memory only; on a live variant it leaks
// the contents.
WINPLAT_API void WINAPI VariantInit(VARIANTARG* pvarg);
// Releases what the type tag names, so the variant must have been initialised.
WINPLAT_API HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
// Clears the destination first. Strings and arrays are duplicated, while an interface pointer
// gains a reference.
WINPLAT_API HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// As VariantCopy, but follows VT_BYREF so that the result owns its value.
WINPLAT_API HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
WINPLAT_API HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                             VARTYPE vt);
WINPLAT_API HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid,
                                               USHORT wFlags, VARTYPE vt);

// ---------------------------------------------------------------- SAFEARRAY
WINPLAT_API SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
WINPLAT_API SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
WINPLAT_API HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
WINPLAT_API UINT WINAPI SafeArrayGetDim(SAFEARRAY* psa);
WINPLAT_API UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
// Inclusive, and nDim counts from 1. Lower bound 0 with 3 elements gives 2; an empty dimension
// gives -1.
WINPLAT_API HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
WINPLAT_API HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
WINPLAT_API HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
// For BSTR and interface elements pv is the pointer itself, not its address.
WINPLAT_API HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
WINPLAT_API HRESULT WINAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
// Locks the array until SafeArrayUnaccessData; meanwhile it cannot be resized or destroyed.
WINPLAT_API HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
WINPLAT_API HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayLock(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayUnlock(SAFEARRAY* psa);
// Only the last dimension can change.
WINPLAT_API HRESULT WINAPI SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew);
WINPLAT_API HRESULT WINAPI SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** ppsaOut);
WINPLAT_API HRESULT WINAPI SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut);
WINPLAT_API HRESULT WINAPI SafeArrayAllocData(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayDestroyData(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayDestroyDescriptor(SAFEARRAY* psa);
WINPLAT_API HRESULT WINAPI SafeArrayCopyData(SAFEARRAY* psaSource, SAFEARRAY* psaTarget);

// ---------------------------------------------------------------- dates
WINPLAT_API INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
// Returns nonzero on success, not an HRESULT. Whole days count from 30 December 1899, so 2.25 is 1
// January 1900, 06:00.
WINPLAT_API INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

// ---------------------------------------------------------------- error information
WINPLAT_API HRESULT WINAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Takes the thread's error object and clears it, so a second call finds none and returns S_FALSE.
WINPLAT_API HRESULT WINAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
WINPLAT_API HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// ---------------------------------------------------------------- type libraries
#include "oletypelib.h"
