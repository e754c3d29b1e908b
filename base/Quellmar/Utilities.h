// Free-standing utilities of the base library: strings and names, VARIANT
// numbers and batch property reads, windows and dialogs, window texts
// published through named shared memory, and two small helper objects.
#pragma once

#include <atlbase.h>
#include <windows.h>

#include <string>
#include <vector>

namespace Quellmar {

using WideString = std::basic_string<WCHAR>;

// ---------------------------------------------------------------- strings and names
// A null string counts as empty wherever a string is compared or measured.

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

// ---------------------------------------------------------------- VARIANT numbers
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

// ---------------------------------------------------------------- windows and dialogs
// A window of the system dialog classes with the modal-frame styles.
bool IsModalDialog(HWND window);
// The first visible modal dialog of the window's process (the calling
// process for NULL) that is neither the window nor one of its ancestors.
HWND FindModalDialog(HWND window);
// The data and size of a resource of the module holding this code.
HRESULT LoadModuleResource(LPCWSTR type, WORD id, const void** data, DWORD* size);
// Masks the invalid-operation floating-point exception; the C runtime's result.
int MaskFloatingPointInvalid();

// ---------------------------------------------------------------- window-text mappings
// "<prefix>W<window>KV9"; empty when that would exceed 255 characters.
std::string MakeWindowTextMappingName(HWND window, LPCSTR prefix);
// Publishes the text (with its NUL) in a named page-file-backed mapping kept
// open until it is replaced for the same window and prefix, or the module
// unloads.
void PublishWindowText(HWND window, LPCSTR prefix, BSTR text);
// The published text, false when there is none.
bool ReadWindowTextMapping(HWND window, LPCSTR prefix, BSTR* out);
HRESULT SetWindowMappedText(HWND window, LPCSTR prefix, BSTR text);
// S_OK with the text, S_FALSE (and NULL) when none is published.
HRESULT GetWindowMappedText(HWND window, LPCSTR prefix, BSTR* out);

// ---------------------------------------------------------------- small objects
// What a ChangeWatcher watches: a value read through the first method.
struct IChangeSource : public IUnknown {
    virtual LONG STDMETHODCALLTYPE CurrentValue() = 0;
};

// Tells, once and for good, that the source's value left the one it had when
// the watcher was made.
class ChangeWatcher {
public:
    explicit ChangeWatcher(IChangeSource* source);
    bool HasChanged();
    // The source with one more reference (NULL without one).
    IChangeSource* GetObject() const;

private:
    bool m_changed;
    LONG m_baseline;
    CComPtr<IChangeSource> m_source;
};

// A function bound to a context pointer.
class BoundCallback {
public:
    typedef void (*Function)(void* context, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);
    BoundCallback(Function function, void* context) : m_function(function), m_context(context) {}
    // Calls function(context, a, b, c); S_OK.
    HRESULT Invoke(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);

private:
    Function m_function;
    void* m_context;
};

}  // namespace Quellmar
