// Shared helpers of the OLE Automation data services.
#pragma once

#include <oleauto.h>

#include <string>

namespace winplat::oleaut {

// A BSTR built from a UTF-16 string of any content (embedded NULs kept).
BSTR BstrFromU16(const std::u16string& s);
inline std::u16string U16FromBstr(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// True for the VARTYPEs that may stand on their own in a VARIANT (no flags).
bool IsPlainVariantType(VARTYPE vt);
// True when vt (flags included) may be held by a VARIANT.
bool IsValidVariantType(VARTYPE vt);

// Element size of an array of this VARTYPE; 0 when arrays of it are not supported.
ULONG ElementSizeOf(VARTYPE vt);

// Date <-> text in the en-US form.
HRESULT DateToText(DATE d, std::u16string& out);
HRESULT TextToDate(const std::u16string& text, DATE& out);

// DATE range that OLE accepts, both ends exclusive: the days 100-01-01 to 9999-12-31.
constexpr double kMinDate = -657435.0;
constexpr double kMaxDate = 2958466.0;

}  // namespace winplat::oleaut
