// File versions of modules and the texts of the last error.
#include "Quellmar/ModuleStartup.h"

#include <atlbase.h>

#include <vector>

namespace Quellmar {

// The outputs are written only after the last step that can fail, so on an error the caller's
// values are unchanged.
HRESULT GetModuleVersion(HMODULE module, WORD* major, WORD* minor, WORD* build, WORD* revision)
{
    WCHAR fileName[MAX_PATH] = {};
    if (!GetModuleFileNameW(module, fileName, MAX_PATH))
        return LastErrorResult();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
    if (!size)
        return LastErrorResult();
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(fileName, handle, size, block.data()))
        return LastErrorResult();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // info points into block and is valid only while block lives, which is why the numbers are
    // copied out below.
    if (!VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return E_FAIL;
    // Each DWORD packs two parts: dwFileVersionMS 0x00020005 gives major 2 and minor 5.
    if (major)
        *major = HIWORD(info->dwFileVersionMS);
    if (minor)
        *minor = LOWORD(info->dwFileVersionMS);
    if (build)
        *build = HIWORD(info->dwFileVersionLS);
    if (revision)
        *revision = LOWORD(info->dwFileVersionLS);
    return S_OK;
}

WideString GetLastErrorText()
{
    LPWSTR buffer = nullptr;
    // The system allocates the text, so it has to be released with LocalFree. Inserts are ignored
    // because no arguments are passed for placeholders in the message.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    WideString text = n && buffer ? WideString(buffer, n) : WideString();
    if (buffer)
        LocalFree(buffer);
    return text;
}

std::string GetLastErrorTextA()
{
    LPSTR buffer = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : std::string();
    if (buffer)
        LocalFree(buffer);
    return text;
}

HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    // Mapping zero would give S_OK and turn a failure into a success.
    if (error == 0) return E_FAIL;
    // Error 5 becomes 0x80070005. A value with the top bit set is negative as a LONG, is already
    // in HRESULT form and passes unchanged.
    return static_cast<LONG>(error) > 0 ? HRESULT_FROM_WIN32(error) : static_cast<HRESULT>(error);
}

void ThrowLastWin32Error() { ATL::AtlThrow(LastErrorResult()); }

}  // namespace Quellmar
