// Windows and dialogs, module resources and the floating-point mask.
#pragma once

#include <windows.h>

namespace Quellmar {

// A window of the system dialog classes with the modal-frame styles.
bool IsModalDialog(HWND window);
// The first visible modal dialog of the window's process (the calling
// process for NULL) that is neither the window nor one of its ancestors.
HWND FindModalDialog(HWND window);
// The data and size of a resource of the module holding this code.
HRESULT LoadModuleResource(LPCWSTR type, WORD id, const void** data, DWORD* size);
// Masks the invalid-operation floating-point exception; the C runtime's result.
int MaskFloatingPointInvalid();

}  // namespace Quellmar
