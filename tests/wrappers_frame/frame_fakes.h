// Fakes for the wrappers frame: wrapper-object levels with a scripted type
// information, an exposer whose levels a test chooses, and the host's
// dispatch notificator. The factory table of the test executable maps every
// type name to the fake exposer and records which entry made it.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BaseWrapperExposer.h"
#include "StaticWrappersManager.h"
#include "WrapperFactory.h"
#include "type_info_stub.h"

// What the frame keeps private, read by its own tests.
struct ExposerInspector {
    static const CLevelCache& DispIds(const CBaseWrapperExposer* exposer) { return exposer->m_dispIdToIndex; }
    static CStaticWrappersManager* Manager(const CBaseWrapperExposer* exposer) { return exposer->m_pManager; }
};

namespace framefake {

// Reference counting for the fakes; they start with one reference.
template <class I>
class Counted : public I
{
public:
    virtual ~Counted() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const long left = --refs;
        if (left == 0) delete this;
        return ULONG(left);
    }
    std::atomic<long> refs{1};
};

// The type information of one level: knows a set of names, nothing else.
class FakeTypeInfo : public hostfake::TypeInfoStub<Counted<ITypeInfo>>
{
public:
    explicit FakeTypeInfo(std::map<std::u16string, DISPID> names) : names(std::move(names)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_ITypeInfo) return E_NOINTERFACE;
        *ppv = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        ++nameRequests;
        const auto it = names.find(rgszNames[0]);
        if (it == names.end()) return DISP_E_UNKNOWNNAME;
        pMemId[0] = it->second;
        for (UINT i = 1; i < cNames; ++i) pMemId[i] = DISPID(100 + i);  // named arguments
        return S_OK;
    }

    std::map<std::u16string, DISPID> names;
    std::atomic<int> nameRequests{0};
};

// One wrapper object: answers the DISPIDs of its names, DISP_E_MEMBERNOTFOUND
// for others, unless a test scripts the answer for a DISPID.
class FakeLevel : public Counted<IDispatch>
{
public:
    explicit FakeLevel(std::map<std::u16string, DISPID> names) : typeInfo(new FakeTypeInfo(names))
    {
        for (const auto& n : names) known[n.second] = S_OK;
    }
    ~FakeLevel() override { typeInfo->Release(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 1, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID lcid, ITypeInfo** out) override
    {
        lastTypeInfoLcid = lcid;
        if (typeInfoResult != S_OK) return typeInfoResult;
        if (!out) return E_POINTER;
        typeInfo->AddRef();
        *out = typeInfo;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        ++invokes;
        if (const auto it = scripted.find(dispid); it != scripted.end()) return it->second;
        const auto it = known.find(dispid);
        if (it == known.end()) return DISP_E_MEMBERNOTFOUND;
        if (result) {
            result->vt = VT_I4;
            result->lVal = dispid;
        }
        return it->second;
    }

    FakeTypeInfo* typeInfo;
    std::map<DISPID, HRESULT> known;
    std::map<DISPID, HRESULT> scripted;  // answers that override everything
    HRESULT typeInfoResult = S_OK;
    std::atomic<LCID> lastTypeInfoLcid{0xFFFF};  // written by every thread that asks
    std::atomic<int> invokes{0};
};

// An exposer whose AttachInstance builds the levels the test put in
// NextLevels(); it records the factory entry that made it.
class FakeExposer : public CBaseWrapperExposer
{
public:
    HRESULT AttachInstance(void* instance, CStaticWrappersManager* manager) override
    {
        CBaseWrapperExposer::AttachInstance(instance, manager);
        ++attachCalls;
        for (IDispatch* level : NextLevels()) AddDispatch(level);
        return S_OK;
    }
    static std::vector<IDispatch*>& NextLevels();

    int factoryIndex = 0;  // 1-based position of the entry that created it
    int attachCalls = 0;
};

// The creation failure the next factory request meets (S_OK: none).
HRESULT& NextCreationFailure();

// Creates a FakeExposer outside the factory, registered as the factory's would be.
CComObject<FakeExposer>* NewExposer();

// The host's notificator as the manager calls it.
class FakeNotificator : public Counted<IWrapperNotificator>
{
public:
    struct Call {
        void* instance;
        int contextId;
        const WCHAR* typeName;
        VARIANT_BOOL flags[3];
    };
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        ++queries;
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown) return E_NOINTERFACE;
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP CreateWrapper(void* instance, int contextId, const WCHAR* typeName, VARIANT_BOOL f1,
                               VARIANT_BOOL f2, VARIANT_BOOL f3, IDispatch** out) override
    {
        calls.push_back(Call{instance, contextId, typeName, {f1, f2, f3}});
        if (SUCCEEDED(result)) *out = new FakeLevel({});
        return result;
    }

    std::vector<Call> calls;
    HRESULT result = S_OK;
    int queries = 0;
};

}  // namespace framefake
