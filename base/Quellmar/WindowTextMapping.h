// Window texts published through named shared memory.
#pragma once

#include <windows.h>

#include <string>

namespace Quellmar {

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

}  // namespace Quellmar
