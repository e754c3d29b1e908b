// Module start-up: the module handle, the product path published at load, and
// the path helpers that go with it.
//
// Paths are POSIX paths here: "/" separates folders, case is significant and
// PATH entries are joined with ":".
#pragma once

#include <windows.h>
#include <comutil.h>

#include <string>

namespace Quellmar {

using WideString = std::basic_string<WCHAR>;

// Stores the module handle; a non-zero reason (the attach) publishes the
// product path. Always 0.
int InitModule(HINSTANCE module, DWORD reason);
HINSTANCE GetModuleInstance();

// Sets the product-path variable to this module's folder (its parent when the
// folder is named "extensions") unless it already has a non-empty value, and
// puts the folder in front of a non-empty PATH that does not yet hold it as an
// entry. Always 0.
int PublishProductPath();

// "Dunmarsh9_X64_Product_Path", with "Alternative" appended when the command
// line holds "/UseAlternativeProductPath" or "-UseAlternativeProductPath".
std::string GetProductPathVariableNameA();
WideString GetProductPathVariableName();
// The same rule for a given command line.
std::string ProductPathVariableNameFor(const char* commandLine);

// The text before the last "/"; empty when there is none.
std::string ExtractFolderA(const std::string& path);
WideString ExtractFolder(const WideString& path);
WideString ExtractFolder(const WCHAR* path);
_bstr_t ExtractFolder(const _bstr_t& path);

// Name and extension of the last path component.
std::string ExtractFileNameA(const std::string& path);
std::string ExtractFileNameA(const char* path);
WideString ExtractFileName(const WideString& path);
WideString ExtractFileName(const WCHAR* path);
_bstr_t ExtractFileName(const _bstr_t& path);

std::string GetProcessFileNameA();
WideString GetProcessFileName();
std::string GetProcessFolderA();
WideString GetProcessFolder();
std::string GetModuleFolderA();
WideString GetModuleFolder();
// The process folder when this module is the executable, else the value of
// the product-path variable (empty when unset).
std::string GetProductFolderA();
WideString GetProductFolder();
std::string GetProductExtensionsFolderA();
WideString GetProductExtensionsFolder();

// Loads a library from the product folder, else from its "extensions"
// folder; NULL with a COM error description when neither holds it.
HMODULE LoadProductLibraryA(const char* fileName);
HMODULE LoadProductLibrary(LPCWSTR fileName);

void ClearProductPath();

}  // namespace Quellmar

namespace Quellmar {

// Records a COM error object (description and help context) for the thread;
// hr when every step succeeded, else the failing step's result.
HRESULT SetComErrorInfo(HRESULT hr, LPCWSTR description, DWORD helpContext);

// The four parts of the module's file version; NULL pointers are skipped.
HRESULT GetModuleVersion(HMODULE module, WORD* major, WORD* minor, WORD* build, WORD* revision);

// The system's text for the calling thread's last error.
std::string GetLastErrorTextA();
WideString GetLastErrorText();
// The calling thread's last error as an HRESULT: a positive code mapped as
// HRESULT_FROM_WIN32 does, any other kept; E_FAIL when there is none, since
// the step that asks has failed.
HRESULT LastErrorResult();
// Throws the class library's exception with LastErrorResult().
[[noreturn]] void ThrowLastWin32Error();

}  // namespace Quellmar
