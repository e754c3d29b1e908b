/*
 * Recognises modal dialogs by style and class name, and builds on that test to search a process's
 * top-level windows for one. The search passes a small record through the enumeration callback,
 * which fills in the match. Two independent helpers give access to resources embedded in this
 * module and adjust the floating-point control word.
 */
#include "WindowUtilities.h"
#include "ModuleStartup.h"

#include <crtfloat.h>

namespace Quellmar {
namespace {

constexpr DWORD kModalDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
static_assert(kModalDialogStyle == 0x80C80080, "modal dialog style mask");

struct ModalDialogSearch {
    HWND window;
    DWORD processId;
    HWND found;
};

// For a popup, GetParent gives the owner, so the walk climbs owner links as well as parent links;
// a null window matches nothing.
bool IsSelfOrAncestor(HWND candidate, HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        if (w == candidate) return true;
    }
    return false;
}

BOOL CALLBACK FindModalDialogProc(HWND candidate, LPARAM lParam)
{
    auto* search = reinterpret_cast<ModalDialogSearch*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(candidate, &processId);
    if (processId != search->processId || !IsWindowVisible(candidate) || !IsModalDialog(candidate) ||
        IsSelfOrAncestor(candidate, search->window))
        return TRUE;
    search->found = candidate;
    // FALSE ends the enumeration at the first match. EnumWindows then returns FALSE too, so the
    // caller goes by `found` instead.
    return FALSE;
}

}  // namespace

bool IsModalDialog(HWND window)
{
    if (!IsWindow(window)) return false;
    if (!(DWORD(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_DLGMODALFRAME)) return false;
    // Every bit must be present: WS_CAPTION is two bits (0x00C00000), so a window with only
    // WS_BORDER (0x00800000) fails.
    if ((DWORD(GetWindowLongW(window, GWL_STYLE)) & kModalDialogStyle) != kModalDialogStyle) return false;
    char className[MAX_PATH] = {};
    if (!GetClassNameA(window, className, MAX_PATH)) return false;
    return lstrcmpiA(className, "#32770") == 0 || lstrcmpiA(className, "Internet Explorer_TridentDlgFrame") == 0;
}

HWND FindModalDialog(HWND window)
{
    ModalDialogSearch search{window, 0, nullptr};
    if (window)
        GetWindowThreadProcessId(window, &search.processId);
    else
        search.processId = GetCurrentProcessId();
    EnumWindows(&FindModalDialogProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HRESULT LoadModuleResource(LPCWSTR type, WORD id, const void** data, DWORD* size)
{
    if (!data || !size) return E_POINTER;
    *data = nullptr;
    *size = 0;
    HMODULE module = nullptr;
    // Looking up by a code address finds the DLL holding this function rather than the executable;
    // the reference count is unchanged, so no FreeLibrary is owed.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LoadModuleResource), &module))
        return LastErrorResult();
    SetLastError(ERROR_SUCCESS);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource) return LastErrorResult();
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return LastErrorResult();
    // The bytes belong to the loaded module: callers must not free them or use them after it
    // unloads.
    const void* bytes = LockResource(loaded);
    if (!bytes) return LastErrorResult();
    const DWORD length = SizeofResource(module, resource);
    if (length == 0) return LastErrorResult();
    *data = bytes;
    *size = length;
    return S_OK;
}

int MaskFloatingPointInvalid()
{
    unsigned int control = 0;
    // The last argument limits the change to the invalid-operation bit, so the other exception
    // masks stay as they were.
    return _controlfp_s(&control, _MCW_EM, _EM_INVALID);
}

}  // namespace Quellmar
