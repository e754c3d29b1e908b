// Shared by the wrapper dispatch tests: the program stands in for the
// plug-in (module object, module handle, type library resource) and records
// which default member body a call reached.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>
#include <atlcom.h>

#include <string>
#include <vector>

#include "StaticWrappersManager.h"

namespace dispatch_test {

// The member body that the last call on this thread reached.
struct MemberCall {
    unsigned wrapperIndex = ~0u;
    unsigned k = ~0u;
};
MemberCall LastMemberCall();
void ForgetMemberCall();

std::u16string Wide(const char* s);

LONG ModuleLockCount();
size_t RegisteredCount();
bool IsRegistered(IUnknown* object);

// A module that carries the type library as its resource TYPELIB 1.
HINSTANCE TypeLibModule();
// A loaded module that carries no type library.
HINSTANCE ModuleWithoutTypeLib();
// Makes the next dispatch call load the type library from `module`.
void UseTypeLibOf(HINSTANCE module);

// Resolves one name; S_OK and *id, or the failure.
HRESULT IdOfName(IDispatch* d, const char* name, DISPID* id);
// Invokes id as a method with `args` empty arguments; a failure fills excep's scode (its texts freed).
HRESULT CallMethod(IDispatch* d, DISPID id, unsigned args, EXCEPINFO* excep = nullptr);

// The name of the interface that type information describes.
std::string InterfaceName(ITypeInfo* info);

// A new exposer of typeName, or null.
CComPtr<IDispatch> MakeExposer(const char16_t* typeName, void* instance = nullptr);
CStaticWrappersManager* TestManager();

struct ChainRow {
    int index;
    const char* typeName;
    const char* cls;
    std::vector<std::string> levels;
};
const std::vector<ChainRow>& Chains();

struct MethodRow {
    unsigned wrapperIndex;
    unsigned k;
    const char* name;
    DISPID dispid;
    unsigned args;
};
const std::vector<MethodRow>& Methods();
const MethodRow* FindMethod(const char* name);

}  // namespace dispatch_test
