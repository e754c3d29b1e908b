// Loads the wrappers plug-in as the host does, makes exposers by type name
// and calls their members by name through GetIDsOfNames and Invoke.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <atlbase.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include "kvQtWrappersInterfaces.h"

namespace members_test {

// A manager of the loaded plug-in (one per process); null when it cannot be had.
IWrappersManager* Manager();
// Routes the manager's CreateWrapper to a notificator, or back to the factory (null).
void SetNotificator(IUnknown* notificator);

CComPtr<IDispatch> Make(const char16_t* typeName, void* instance);

// A dispatch notificator that hands every result over in an exposer the
// factory makes (a string's, whatever the value is) and remembers the type
// names it was asked for: results whose type the factory does not know
// reach the test, which reads them with As<T>.
class CarryingNotificator : public IWrapperNotificator
{
public:
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }
    STDMETHOD(CreateWrapper)(void* instance, int, const WCHAR* type, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                             IDispatch** out) override;
    std::vector<std::u16string> types;

private:
    std::atomic<ULONG> m_refs{1};
};

// Arguments in script order.
VARIANT Int(int v);
VARIANT I4(LONG v);
VARIANT UInt(unsigned v);
VARIANT UI4(ULONG v);
VARIANT I2(short v);
VARIANT UI2(unsigned short v);
VARIANT UI1(unsigned char v);
VARIANT I8(LONGLONG v);
VARIANT R8(double v);
VARIANT Obj(IDispatch* d);
VARIANT Text(const char* s);   // PTR(VT_UI1): the address of the caller's bytes, as a number
VARIANT ByteRef(unsigned char* p);  // the caller's one-byte variable, by reference
VARIANT Bstr(BSTR s);          // the caller's BSTR, not handed over
VARIANT RefI4(LONG* p);         // PTR(VT_I4)
VARIANT RefInt(int* p);         // PTR(VT_INT)
VARIANT RefR8(double* p);       // PTR(VT_R8)
VARIANT R4(float v);
VARIANT RefAddress(void* p);    // a pointer parameter (PTR(PTR(...))): the address p

struct Result {
    HRESULT hr = E_FAIL;
    VARIANT value;
    std::u16string description;  // a refusal's EXCEPINFO.bstrDescription (empty: none)
    std::u16string source;       // and its bstrSource
    Result() { VariantInit(&value); }
    Result(const Result&) = delete;
    Result(Result&& other) noexcept
        : hr(other.hr), value(other.value), description(std::move(other.description)), source(std::move(other.source))
    {
        VariantInit(&other.value);
    }
    ~Result() { VariantClear(&value); }
    IDispatch* Dispatch() const { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }
    // A raw pointer result, as the dispatch layer hands it back.
    const char* Bytes() const
    {
        if (value.vt == VT_I8 || value.vt == VT_UI8) return reinterpret_cast<const char*>(value.llVal);
        if (value.vt & VT_BYREF) return static_cast<const char*>(value.byref);
        return nullptr;
    }
};

// Invokes method `name` of d with args; hands the result's heap copy, if
// any, over to the test process for the rest of its life.
Result Call(IDispatch* d, const char* name, std::initializer_list<VARIANT> args = {});
Result Call(IDispatch* d, const char* name, const std::vector<VARIANT>& args);

// The instance an exposer holds.
void* InstanceOf(IDispatch* d);
template <class T>
T* As(IDispatch* d) { return static_cast<T*>(InstanceOf(d)); }

// The text of a string exposer, or "<none>".
std::string TextOf(IDispatch* d);

// The bits of a flags result whose type has no flags class of its own, read
// as a host does through its QFlag level; -1 when the call failed.
int FlagBits(const Result& r);

// Whether a refused sort says why: the member, the sort's steps on the GUI
// thread and the bound they pass.
bool SaysSortBound(const Result& r, const char* member);

}  // namespace members_test
