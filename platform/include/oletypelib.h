// Type-library services (LoadTypeLib and friends).
//
// LoadTypeLib reads the MSFT format: a type-library file, or a module (a
// shared object) whose resource "TYPELIB" 1 carries one; "module\N" names
// resource N. "stdole2.tlb" is built in (IUnknown and IDispatch), so
// references that a library imports from it resolve without a file.
//
// ITypeInfo::Invoke calls the vtable slot that a method's stored offset
// names, counted in the library's pointer size: a library described for
// SYS_WIN32 stores 4-byte slots, and its offset ÷ 4 is the slot of the
// 64-bit object. Arguments are converted with VariantChangeType; raw
// pointers come back as VT_I8. Failing HRESULTs of the member come back as
// DISP_E_EXCEPTION with the code in EXCEPINFO::scode.
#pragma once

#include "oaidl.h"

WINPLAT_API HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
