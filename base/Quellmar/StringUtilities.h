// Strings and names; a null string counts as empty wherever a string is
// compared or measured.
#pragma once

#include <atlbase.h>
#include <windows.h>

#include <string>
#include <vector>

namespace Quellmar {

using WideString = std::basic_string<WCHAR>;

// Case-insensitive as _wcsicmp compares.
int CompareStringsNoCase(LPCWSTR a, LPCWSTR b);
// Ordinal by code unit: -1, 0 or 1.
int CompareStrings(LPCWSTR a, LPCWSTR b);
UINT BstrLength(BSTR text);
size_t WideLength(LPCWSTR text);
// A null BSTR sorts before any other; the rest compare as CompareStringsNoCase.
bool BstrLessNoCase(BSTR a, BSTR b);

// Case-sensitive; "?" is any one character, "*" any run, "**" a literal star.
bool WildcardMatch(LPCWSTR pattern, LPCWSTR text);

// Replaces every "$", "+" and "." by "_" in place.
HRESULT ReplaceSpecialChars(BSTR* text);
HRESULT ReplaceSpecialChars(WideString& text);

// A camel-case identifier of at most maxLength characters from the ASCII
// letters and digits of name, followed by the words of secondName when that
// differs from name ignoring case ("QLineEdit" gives "lineedit", "button"
// and "OK" give "buttonOk").
HRESULT MakeIdentifier(LPCWSTR name, LPCWSTR secondName, int maxLength, BSTR* out);

bool EndsWith(LPCWSTR text, LPCWSTR suffix);
bool StartsWith(LPCWSTR text, LPCWSTR prefix);
// Index of the last occurrence, -1 when there is none.
int FindLastChar(LPCWSTR text, WCHAR c);
// Drops a leading letter c in front of an upper-case then a lower-case
// character: with u'Q', "QLabel" gives "Label" and "QT" stays.
WideString StripPrefixLetter(const WideString& text, WCHAR c);
// The characters from start on (count of them at most); empty past the end.
WideString Substring(const WideString& text, size_t start, size_t count = WideString::npos);

// The non-empty lines between line feeds, last line first.
void SplitLines(BSTR text, std::vector<CComBSTR>& lines);
// The address with the values of the named query parameters replaced by "*";
// the name "*" cuts the address at its first "?", "#" or ";" instead.
void MaskUrlParameters(BSTR address, const std::vector<CComBSTR>& names, BSTR* out);

}  // namespace Quellmar
