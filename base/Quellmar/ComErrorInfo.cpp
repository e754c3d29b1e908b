// COM error objects, and loading libraries from the product folder.
#include "Quellmar/ModuleStartup.h"

#include <atlbase.h>

#include <vector>

namespace Quellmar {

// Attaches an error object to the calling thread. Returns hr itself when that works, so a caller
// can report and return in one step, otherwise the HRESULT of the step that failed.
HRESULT SetComErrorInfo(HRESULT hr, LPCWSTR description, DWORD helpContext)
{
    ICreateErrorInfo* create = nullptr;
    HRESULT result = CreateErrorInfo(&create);
    if (FAILED(result))
        return result;
    BSTR text = nullptr;
    if (description) {
        text = SysAllocString(description);
        if (!text) {
            create->Release();
            // Running out of memory for the text throws instead of returning, so create is
            // released first.
            ATL::AtlThrow(E_OUTOFMEMORY);
        }
    }
    result = create->SetDescription(text);
    SysFreeString(text);
    if (SUCCEEDED(result))
        result = create->SetHelpContext(helpContext);
    if (SUCCEEDED(result)) {
        IErrorInfo* info = nullptr;
        result = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        if (SUCCEEDED(result)) {
            // SetErrorInfo takes its own reference, so the local one is released whatever it
            // returns.
            result = SetErrorInfo(0, info);
            info->Release();
        }
    }
    create->Release();
    return SUCCEEDED(result) ? hr : result;
}

// Tries the product folder, then the extensions folder. When both fail, the caller gets null and
// the thread's error object names the file and the product folder.
HMODULE LoadProductLibrary(LPCWSTR fileName)
{
    const WideString name = fileName ? WideString(fileName) : WideString();
    if (HMODULE h = LoadLibraryW((GetProductFolder() + u"/" + name).c_str()))
        return h;
    if (HMODULE h = LoadLibraryW((GetProductExtensionsFolder() + u"/" + name).c_str()))
        return h;
    const WideString folder = GetProductFolder();
    WCHAR message[520] = {};
    swprintf_s(message, u"File %s not found.\nProduct located at : %s", name.c_str(), folder.c_str());
    // E_FAIL is merely the value to hand back and is dropped here; the error object does not store
    // it.
    SetComErrorInfo(E_FAIL, message, 0);
    return nullptr;
}

HMODULE LoadProductLibraryA(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    if (HMODULE h = LoadLibraryA((GetProductFolderA() + "/" + name).c_str()))
        return h;
    if (HMODULE h = LoadLibraryA((GetProductExtensionsFolderA() + "/" + name).c_str()))
        return h;
    char message[520] = {};
    sprintf_s(message, "File %s not found.\nProduct located at : %s", name.c_str(), GetProductFolderA().c_str());
    WCHAR wide[520] = {};
    // The length of -1 converts the terminator too.
    MultiByteToWideChar(CP_ACP, 0, message, -1, wide, 520);
    SetComErrorInfo(E_FAIL, wide, 0);
    return nullptr;
}

}  // namespace Quellmar
