/*
 * Loads the wrappers plug-in on first use and calls wrapped objects by member name through
 * IDispatch, as a host does. Make turns an instance into a wrapper, the small VARIANT makers build
 * its arguments, and Call sends them and gathers the outcome in a Result, which FlagBits and
 * SaysSortBound then interpret. The makers take no ownership of what they point at, so the test
 * keeps strings, objects and variables alive through the call. If loading fails, the manager stays
 * null, Make returns an empty pointer and Call reports a test failure.
 */
#include "member_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <QtCore/QString>

#include <vector>

namespace members_test {
namespace {

using PFN_GetModuleIntf = HRESULT (*)(IUnknown**);

// The constructor goes from library to module to manager and returns at the first step that fails,
// leaving manager null.
struct Plugin {
    void* handle = nullptr;
    CComPtr<IWrappersManager> manager;
    Plugin()
    {
        // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
        handle = dlopen(KVQT_WRAPPERS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }
        auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf"));
        if (!getModuleIntf) return;
        CComPtr<IUnknown> module;
        if (FAILED(getModuleIntf(&module)) || !module) return;
        CComPtr<IWrappersModule> wrappers;
        module->QueryInterface(__uuidof(IWrappersModule), reinterpret_cast<void**>(&wrappers));
        if (!wrappers) return;
        CComPtr<IUnknown> unknown;
        wrappers->CreateWrappersManager(&unknown);
        if (unknown) unknown->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&manager));
    }
};

// The static is built once, so a failed load is not tried again later in the run.
Plugin& ThePlugin()
{
    // Kept loaded for the whole run: exposers handed out refer to it.
    static Plugin* plugin = new Plugin;
    return *plugin;
}

VARIANT Make(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

}  // namespace

// A borrowed pointer, null when loading failed; the plug-in object keeps the reference.
IWrappersManager* Manager() { return ThePlugin().manager; }

void SetNotificator(IUnknown* notificator)
{
    CComPtr<IkvQtDispatchNotificator> n;
    // Needs a loaded manager. The ASSERT macros below leave just this function, so the calling
    // test goes on after a failure.
    Manager()->QueryInterface(__uuidof(IkvQtDispatchNotificator), reinterpret_cast<void**>(&n));
    ASSERT_TRUE(n);
    ASSERT_EQ(n->SetDispatchNotificator(notificator), S_OK);
}

CComPtr<IDispatch> Make(const char16_t* typeName, void* instance)
{
    CComPtr<IDispatch> d;
    // The HRESULT is dropped: a failure shows as an empty pointer.
    if (Manager()) Manager()->CreateWrapperByTypeName(typeName, instance, &d);
    return d;
}

// Int and I4 carry the same 32 bits under different type tags, as do UInt and UI4.
VARIANT Int(int x) { VARIANT v = Make(VT_INT); v.intVal = x; return v; }
VARIANT I4(LONG x) { VARIANT v = Make(VT_I4); v.lVal = x; return v; }
VARIANT UInt(unsigned x) { VARIANT v = Make(VT_UINT); v.uintVal = x; return v; }
VARIANT UI4(ULONG x) { VARIANT v = Make(VT_UI4); v.ulVal = x; return v; }
VARIANT I2(short x) { VARIANT v = Make(VT_I2); v.iVal = x; return v; }
VARIANT UI2(unsigned short x) { VARIANT v = Make(VT_UI2); v.uiVal = x; return v; }
VARIANT UI1(unsigned char x) { VARIANT v = Make(VT_UI1); v.bVal = x; return v; }
VARIANT I8(LONGLONG x) { VARIANT v = Make(VT_I8); v.llVal = x; return v; }
VARIANT R8(double x) { VARIANT v = Make(VT_R8); v.dblVal = x; return v; }
HRESULT STDMETHODCALLTYPE CarryingNotificator::CreateWrapper(void* instance, int, const WCHAR* type, VARIANT_BOOL,
                                                              VARIANT_BOOL, VARIANT_BOOL, IDispatch** out)
{
    // The type name is recorded but does not choose the wrapper: the instance is wrapped as a
    // QString whatever the name says. Detach passes the reference on to the caller.
    types.emplace_back(type);
    *out = Make(u"QString", instance).Detach();
    return *out ? S_OK : E_FAIL;
}

// Adds no reference, so d must outlive the call and the VARIANT must not be cleared, which would
// release a reference it never took.
VARIANT Obj(IDispatch* d) { VARIANT v = Make(VT_DISPATCH); v.pdispVal = d; return v; }
VARIANT Text(const char* s)
{
    // A host hands over a buffer it holds by its address: the dispatch layer
    // and the members then probe how far it reads.
    VARIANT v = Make(VT_I8);
    v.llVal = LONGLONG(reinterpret_cast<intptr_t>(s));
    return v;
}
VARIANT ByteRef(unsigned char* p) { VARIANT v = Make(VT_BYREF | VT_UI1); v.pbVal = p; return v; }
// The string stays the caller's to free; Call does not clear its arguments.
VARIANT Bstr(BSTR s) { VARIANT v = Make(VT_BSTR); v.bstrVal = s; return v; }
// By-reference arguments carry the address of the caller's variable, so what a member writes
// through it is there after Call returns.
VARIANT RefI4(LONG* p) { VARIANT v = Make(VT_BYREF | VT_I4); v.plVal = p; return v; }
VARIANT RefInt(int* p) { VARIANT v = Make(VT_BYREF | VT_INT); v.pintVal = p; return v; }
VARIANT RefR8(double* p) { VARIANT v = Make(VT_BYREF | VT_R8); v.pdblVal = p; return v; }
VARIANT R4(float x) { VARIANT v = Make(VT_R4); v.fltVal = x; return v; }
VARIANT RefAddress(void* p) { VARIANT v = Make(VT_BYREF | VT_I8); v.pllVal = static_cast<LONGLONG*>(p); return v; }

Result Call(IDispatch* d, const char* name, std::initializer_list<VARIANT> args)
{
    return Call(d, name, std::vector<VARIANT>(args.begin(), args.end()));
}

Result Call(IDispatch* d, const char* name, const std::vector<VARIANT>& args)
{
    Result out;
    if (!d) {
        ADD_FAILURE() << name << ": no object";
        return out;
    }
    // Widens char by char, which is right for ASCII names.
    std::u16string wide(name, name + strlen(name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = 0;
    out.hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(out.hr)) {
        ADD_FAILURE() << name << ": unknown name";
        return out;
    }
    std::vector<VARIANT> reversed(args.begin(), args.end());
    // DISPPARAMS lists arguments last first: for {Int(1), Int(2)}, rgvarg[0] holds 2. The copies
    // are shallow and own nothing.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params = {reversed.data(), nullptr, UINT(reversed.size()), 0};
    EXCEPINFO excep = {};
    UINT argErr = 0;
    out.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &out.value, &excep, &argErr);
    // A failing member reaches the caller as an exception carrying its HRESULT.
    if (out.hr == DISP_E_EXCEPTION) {
        out.hr = excep.scode;
        // The texts are copied before the strings are freed. The caller of Invoke owns all three
        // EXCEPINFO strings, and SysFreeString accepts null.
        if (excep.bstrDescription) out.description = excep.bstrDescription;
        if (excep.bstrSource) out.source = excep.bstrSource;
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    // Heap copies live as long as their exposers' users decide; here, the run.
#if defined(__SANITIZE_ADDRESS__)
    if (IDispatch* result = out.Dispatch()) {
        // Keeps the leak checker from reporting the instance behind a returned object.
        if (void* instance = InstanceOf(result)) __lsan_ignore_object(instance);
    }
#endif
    return out;
}

// Null when d is null or does not offer IkvInstanceProxy. The result is a bare address with no
// reference attached.
void* InstanceOf(IDispatch* d)
{
    CComPtr<IkvInstanceProxy> proxy;
    if (!d || FAILED(d->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy)))) return nullptr;
    void* instance = nullptr;
    proxy->GetInstance(&instance);
    return instance;
}

std::string TextOf(IDispatch* d)
{
    QString* s = As<QString>(d);
    return s ? s->toStdString() : "<none>";
}

int FlagBits(const Result& r)
{
    // Here -1 stands for any failure, so flags whose integer value is -1 can't be told apart from
    // one.
    if (r.hr != S_OK) return -1;
    Result bits = Call(r.Dispatch(), "QFlag_operator_int");
    return bits.hr == S_OK && bits.value.vt == VT_INT ? bits.value.intVal : -1;
}

bool SaysSortBound(const Result& r, const char* member)
{
    const auto says = [&](const char* words) {
        return r.description.find(std::u16string(words, words + std::char_traits<char>::length(words))) != std::u16string::npos;
    };
    // All three phrases must occur, in any order. The description is filled when the member raised
    // an exception with a text; otherwise it is empty and the answer is false.
    return says(member) && says("the sort's steps on the GUI thread") && says("passes the 2^25 limit");
}

}  // namespace members_test
