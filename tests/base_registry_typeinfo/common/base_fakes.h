// Fakes shared by the base library's tests: registry members with scripted
// disconnection, a scripted custom type information and a debug-output capture.
#pragma once

#include "com_test_support.h"

#include "Quellmar/CustomTypeInfo.h"
#include "Quellmar/MultiThreadTypeInfoImpl.h"
#include "Quellmar/StubManager.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace basetest {

// ---------------------------------------------------------------- registry members

enum class OnDisconnect {
    kSucceed,          // stays connected and registered
    kFail,             // CoDisconnectObject reports a failure
    kThrow,            // the disconnection faults
    kUnregisterSelf,   // its references go: it leaves the registry
    kUnregisterOther,  // another member's last reference goes
};

// A COM object whose CoDisconnectObject reaches DisconnectObject of its IMarshal.
class FakeMember : public IMarshal
{
public:
    // The registry may stay null for the first three behaviours. The two that unregister call it
    // from DisconnectObject, so they need a real one.
    explicit FakeMember(OnDisconnect behaviour, Quellmar::CStubManager* registry = nullptr)
        : behaviour(behaviour), registry(registry)
    {
    }

    // The pointer under which the registry knows this member. Removal has to use the same one.
    IUnknown* Identity() { return this; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMarshal) {
            *ppv = static_cast<IMarshal*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the test that declares the object, so balanced calls bring it back
    // to 1.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // stack object: never deleted

    STDMETHODIMP GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnmarshalInterface(IStream*, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    // The call is counted before the behaviour is chosen, so a disconnection that throws or fails
    // still shows in disconnects.
    STDMETHODIMP DisconnectObject(DWORD) override
    {
        ++disconnects;
        switch (behaviour) {
        case OnDisconnect::kSucceed:
            return S_OK;
        case OnDisconnect::kFail:
            return E_FAIL;
        case OnDisconnect::kThrow:
            throw std::runtime_error("fault inside the disconnection");
        case OnDisconnect::kUnregisterSelf:
            // This changes the registry from inside a disconnection, so a caller that is walking
            // its members has to cope with an entry leaving under it.
            registry->Remove(Identity());
            return S_OK;
        case OnDisconnect::kUnregisterOther:
            // The member to drop has to be set in other beforehand, since the pointer is used
            // without a check.
            registry->Remove(other->Identity());
            return S_OK;
        }
        return S_OK;
    }

    OnDisconnect behaviour;
    Quellmar::CStubManager* registry;
    FakeMember* other = nullptr;
    std::atomic<ULONG> refs{1};
    std::atomic<int> disconnects{0};
};

// ---------------------------------------------------------------- owning pointer

using com_test::Ref;

// CreateInstance hands back an object with a count of zero. The AddRef makes the one reference
// that the returned Ref takes over and later releases; a failure gives an empty Ref, which callers
// must test for.
inline Ref<CComObject<Quellmar::CStubManager>> MakeRegistry()
{
    CComObject<Quellmar::CStubManager>* registry = nullptr;
    if (FAILED(CComObject<Quellmar::CStubManager>::CreateInstance(&registry))) return {};
    registry->AddRef();
    return Ref<CComObject<Quellmar::CStubManager>>(registry);
}

// ---------------------------------------------------------------- scripted type information

struct OpCall {
    // One recorded operation: its name and the table index it was given. The equality lets a test
    // compare a whole call list at once, which checks order and number as well.
    std::string op;
    int index;
    bool operator==(const OpCall& o) const { return op == o.op && index == o.index; }
};

// The descriptor starts zeroed and borrows the caller's parameter array, so params has to live
// until the descriptor has been added.
inline FUNCDESC Desc(INVOKEKIND kind, SHORT cParams = 0, ELEMDESC* params = nullptr)
{
    FUNCDESC d{};
    d.funckind = FUNC_DISPATCH;
    d.invkind = kind;
    d.callconv = CC_STDCALL;
    d.cParams = cParams;
    d.lprgelemdescParam = params;
    d.elemdescFunc.tdesc.vt = VT_I4;
    return d;
}

// A type information whose build is a recipe given by the test and whose operations only record
// themselves. The builders are called from the recipe and leave their outcome in lastResult. Each
// call overwrites it, so a recipe that returns lastResult at its end reports just the last
// builder.
class TestTypeInfo : public Quellmar::CCustomTypeInfo
{
public:
    using Recipe = std::function<HRESULT(TestTypeInfo&)>;
    using CCustomTypeInfo::UseBaseNamingSteps;
    using CCustomTypeInfo::KeepOutcomes;

    // Builders as Build uses them.
    MEMBERID Method(const char16_t* name, int* index = nullptr)
    {
        // The descriptor is a local, so the base has to copy what it keeps. The id starts at -1
        // and shows when no id was given out.
        FUNCDESC d = Desc(INVOKE_FUNC);
        MEMBERID id = -1;
        lastResult = AddFunction(name, &d, &id, index);
        return id;
    }
    MEMBERID Getter(const char16_t* name, int* index = nullptr)
    {
        FUNCDESC d = Desc(INVOKE_PROPERTYGET);
        MEMBERID id = -1;
        lastResult = AddFunction(name, &d, &id, index);
        return id;
    }
    MEMBERID Setter(const char16_t* name, int* index = nullptr)
    {
        FUNCDESC d = Desc(INVOKE_PROPERTYPUT, 1);
        MEMBERID id = -1;
        lastResult = AddFunction(name, &d, &id, index);
        return id;
    }
    int AddSetterTo(MEMBERID id)
    {
        // The setter joins an existing member, so no new id arises and the function index is
        // returned instead. A property with both accessors thus has one id and two entries in the
        // function table.
        FUNCDESC d = Desc(INVOKE_PROPERTYPUT, 1);
        int index = -1;
        lastResult = AddFunctionToMember(id, &d, &index);
        return index;
    }
    MEMBERID Variable(const char16_t* name, int* index = nullptr)
    {
        VARDESC d{};
        d.varkind = VAR_DISPATCH;
        d.elemdescVar.tdesc.vt = VT_I4;
        MEMBERID id = -1;
        lastResult = AddVariable(name, &d, &id, index);
        return id;
    }
    std::u16string NameOf(MEMBERID id)
    {
        BSTR name = nullptr;
        // A sanitised name cannot hold angle brackets, so this text is never mistaken for a stored
        // name.
        if (FAILED(GetDocumentation(id, &name, nullptr, nullptr, nullptr))) return u"<none>";
        std::u16string text(name, SysStringLen(name));
        SysFreeString(name);
        return text;
    }

    HRESULT Build() override
    {
        // Counted before the recipe runs, so a build that fails counts too. With no recipe the
        // type is empty and the build succeeds.
        ++builds;
        return recipe ? recipe(*this) : S_OK;
    }
    HRESULT InvokeMethod(void*, int index, DISPPARAMS*, VARIANT* result) override
    {
        return Record("InvokeMethod", index, result);
    }
    HRESULT GetProperty(void*, int index, DISPPARAMS*, VARIANT* result) override
    {
        return Record("GetProperty", index, result);
    }
    HRESULT PutProperty(void*, int index, DISPPARAMS*) override { return Record("PutProperty", index, nullptr); }
    HRESULT GetVariable(void*, int index, VARIANT* result) override { return Record("GetVariable", index, result); }
    HRESULT PutVariable(void*, int index, VARIANT* value) override
    {
        // A missing value is recorded as -1, which differs from the 0 that putValue starts with.
        putValue = value ? V_I4(value) : -1;
        return Record("PutVariable", index, nullptr);
    }
    // The index -1 marks the default member, which has no table entry, and so the result becomes
    // 1000 - 1 = 999.
    HRESULT GetDefaultValue(void*, VARIANT* result) override { return Record("GetDefaultValue", -1, result); }
    // Failures become DISP_E_EXCEPTION with the code in the exception information,
    // so a test can tell a translated result from a raw one; unless
    // translatesFailures is false, when every outcome is kept as it is.
    HRESULT TranslateError(HRESULT hr, EXCEPINFO* excepInfo) override
    {
        {
            // The lock covers just the counter, since one type information can serve several calls
            // at once. Tests read or reset the plain counter while no call is running.
            std::lock_guard<std::mutex> hold(recordLock);
            ++translations;
        }
        if (SUCCEEDED(hr) || !translatesFailures) return hr;
        if (excepInfo) excepInfo->scode = hr;
        return DISP_E_EXCEPTION;
    }

    Recipe recipe;
    HRESULT lastResult = S_OK;
    // What each recorded operation returns. A test sets it to play a success code such as S_FALSE
    // or a failure.
    HRESULT opResult = S_OK;
    std::atomic<int> builds{0};
    int translations = 0;
    bool translatesFailures = true;
    LONG putValue = 0;
    std::vector<OpCall> calls;

private:
    std::mutex recordLock;  // members may run on several threads at once
    HRESULT Record(const char* op, int index, VARIANT* result)
    {
        {
            std::lock_guard<std::mutex> hold(recordLock);
            calls.push_back({op, index});
        }
        // The result is filled even when opResult is a failure, so a test can tell whether Invoke
        // keeps a failed member's value from its caller. The number names the index: function 3
        // gives 1003.
        if (result) {
            V_VT(result) = VT_I4;
            V_I4(result) = 1000 + index;
        }
        return opResult;
    }
};

using TypeInfoRef = Ref<CComObject<TestTypeInfo>>;

// Made the way the object exposer makes a type information: the object, its
// aggregated thread-safe wrapper, then Initialize.
inline TypeInfoRef MakeTypeInfo(Quellmar::CStubManager* registry, const char16_t* name,
                                TestTypeInfo::Recipe recipe = {})
{
    // The reference is taken at once and handed to ref, so each early return below releases the
    // object.
    CComObject<TestTypeInfo>* object = nullptr;
    if (FAILED(CComObject<TestTypeInfo>::CreateInstance(&object))) return {};
    object->AddRef();
    TypeInfoRef ref(object);
    // The recipe must be in place before anybody queries the object, because it runs at the first
    // use that needs the tables and not here.
    object->recipe = std::move(recipe);
    IUnknown* wrapper = nullptr;
    if (FAILED(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo*>(object), &wrapper)))
        return {};
    HRESULT hr = object->Initialize(registry, wrapper, name);
    // This gives up the local reference from CreateAggregated. It comes after Initialize, which is
    // handed the wrapper and needs it alive.
    wrapper->Release();
    if (FAILED(hr)) return {};
    return ref;
}

// Release returns the count that is left, so adding and releasing once reads it without a lasting
// change. The figure means something only while no other thread touches the object.
inline ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

}  // namespace basetest
