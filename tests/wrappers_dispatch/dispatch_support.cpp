/*
 * Gives the test program what the wrapper code needs from its host module, and gives the tests
 * their view of what that code did. A dispatch call that ends in a default member body leaves its
 * two indices in a per-thread record, so a test clears the record, makes the call and reads it
 * back on the same thread. The module handle is set during static initialization and can be
 * switched later, which also drops the loaded type library. The two tables are built from include
 * files on first use and then stay unchanged.
 */
#include "dispatch_support.h"

#include <winplat/dllmain.h>

#include <cstring>
#include <sstream>

#include "UnimplementedMember.h"
#include "WrappersModuleState.h"

namespace {

class CTestWrappersModule : public ATL::CAtlModuleT<CTestWrappersModule> {};
CTestWrappersModule _AtlModule WINPLAT_FILE_SCOPE(1007);

// One record per thread, so calls running at once do not overwrite each other; ~0u in both fields
// means that nothing has landed since the last reset.
thread_local dispatch_test::MemberCall t_lastCall;

// The module that stands for the plug-in's own file: a small one that
// carries the type library, so that each load reads little.
const int g_moduleSet = SetWrappersInstance(dispatch_test::TypeLibModule());

}  // namespace

// The default member body of this program: records where the call landed.
namespace kvqt::wrappers {
HRESULT UnimplementedMember(unsigned wrapperIndex, unsigned k) noexcept
{
    t_lastCall.wrapperIndex = wrapperIndex;
    t_lastCall.k = k;
    // Invoke reports this as DISP_E_EXCEPTION with E_NOTIMPL as the scode, and the method tests
    // check both.
    return E_NOTIMPL;
}
}  // namespace kvqt::wrappers

namespace dispatch_test {

MemberCall LastMemberCall() { return t_lastCall; }
void ForgetMemberCall() { t_lastCall = MemberCall{}; }

// Widens byte by byte without decoding, so the text must be ASCII.
std::u16string Wide(const char* s) { return std::u16string(s, s + std::strlen(s)); }

LONG ModuleLockCount() { return _pAtlModule ? _pAtlModule->GetLockCount() : -1; }

size_t RegisteredCount()
{
    CComPtr<Quellmar::CStubManager> registry = AcquireStubManager();
    return registry ? registry->Count() : 0;
}

bool IsRegistered(IUnknown* object)
{
    CComPtr<Quellmar::CStubManager> registry = AcquireStubManager();
    return registry && registry->Contains(object);
}

HINSTANCE TypeLibModule()
{
    // A local static, because the initializer of g_moduleSet already calls this function; the
    // handle is kept and never freed here.
    static const HMODULE carrier = LoadLibraryW(Wide(KVQT_TYPELIB_CARRIER).c_str());
    return carrier;
}

HINSTANCE ModuleWithoutTypeLib()
{
    HMODULE h = nullptr;
    // The address of a system function picks its module, and the unchanged count means the caller
    // has nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&SysAllocString), &h);
    return h;
}

void UseTypeLibOf(HINSTANCE module)
{
    // The handle changes before the library is dropped; the other way round, a call in between
    // could load from the old module again.
    SetWrappersInstance(module);
    ReleaseWrappersTypeLib();
}

HRESULT IdOfName(IDispatch* d, const char* name, DISPID* id)
{
    std::u16string w = Wide(name);
    LPOLESTR names[] = {w.data()};
    return d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

HRESULT CallMethod(IDispatch* d, DISPID id, unsigned args, EXCEPINFO* excep)
{
    std::vector<VARIANT> argv(args);
    for (VARIANT& v : argv) VariantInit(&v);
    DISPPARAMS dp{args ? argv.data() : nullptr, nullptr, args, 0};
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 0;
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &result, excep, &argErr);
    VariantClear(&result);
    // The tests read the scode; the texts that say why are the caller's to free.
    if (hr == DISP_E_EXCEPTION && excep) {
        SysFreeString(excep->bstrSource);
        SysFreeString(excep->bstrDescription);
        SysFreeString(excep->bstrHelpFile);
        // Cleared so that a caller who frees the texts as well does not free them twice.
        excep->bstrSource = excep->bstrDescription = excep->bstrHelpFile = nullptr;
    }
    return hr;
}

std::string InterfaceName(ITypeInfo* info)
{
    BSTR name = nullptr;
    if (!info || FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return {};
    std::string out(name, name + SysStringLen(name));
    SysFreeString(name);
    return out;
}

CStaticWrappersManager* TestManager()
{
    static CStaticWrappersManager manager;
    return &manager;
}

CComPtr<IDispatch> MakeExposer(const char16_t* typeName, void* instance)
{
    CComPtr<IDispatch> exposer;
    TestManager()->CreateWrapper(typeName, instance, &exposer);
    return exposer;
}

const std::vector<ChainRow>& Chains()
{
    static const std::vector<ChainRow> rows = [] {
        std::vector<ChainRow> out;
        // Splits at white space: "A B" gives the two levels A and B, in that order.
        auto split = [](const char* s) {
            std::vector<std::string> v;
            std::istringstream in(s);
            for (std::string w; in >> w;) v.push_back(w);
            return v;
        };
#define KV_CHAIN(index, name, cls, levels) out.push_back(ChainRow{index, name, cls, split(levels)});
#include "exposer_chains.inc"
#undef KV_CHAIN
        return out;
    }();
    return rows;
}

const std::vector<MethodRow>& Methods()
{
    static const std::vector<MethodRow> rows = {
#define KV_METHOD(w, k, name, dispid, args) {w, k, name, DISPID(dispid), args},
#include "wrapper_methods.inc"
#undef KV_METHOD
    };
    return rows;
}

const MethodRow* FindMethod(const char* name)
{
    // The first row with the name wins, and the pointer stays valid because the table is static.
    for (const MethodRow& m : Methods())
        if (std::strcmp(m.name, name) == 0) return &m;
    return nullptr;
}

}  // namespace dispatch_test
