// UTF-8 / UTF-16 helpers shared by the kernel services (not exported).
#pragma once

#include <windef.h>

#include <string>
#include <string_view>

namespace winplat::text {

// Lenient conversions: invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Length of a NUL-terminated UTF-16 string.
inline size_t Length(const WCHAR* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

// Simple Unicode case mapping of one UTF-16 string, in place; a surrogate
// pair maps as one code point.
void ToUpper(WCHAR* s, size_t n);
void ToLower(WCHAR* s, size_t n);
// Ordinal comparison of the case-folded code points: <0, 0, >0.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace winplat::text
