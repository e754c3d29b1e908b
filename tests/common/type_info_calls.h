// The host's calls through the type information the proxy plug-in's objects
// manager gives a QObject: arguments as VARIANTs, and ITypeInfo::Invoke of a
// member by name on a host instance.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcomcli.h>

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "host_fakes.h"
#include "kvQtProxyInterfaces.h"

namespace hostcall {

inline std::string Utf8(const char16_t* s) { return s ? QString::fromUtf16(s).toStdString() : std::string(); }

inline VARIANT Int(int v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

inline VARIANT Text(const char16_t* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}

inline VARIANT Bool(bool b)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

inline VARIANT Dispatch(IDispatch* d)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_DISPATCH;
    x.pdispVal = d;
    if (d) d->AddRef();
    return x;
}

inline CComPtr<ITypeInfo> TypeInfoOf(IkvQtObjectsManager* manager, QObject* object)
{
    CComPtr<ITypeInfo> ti;
    EXPECT_EQ(manager->GetTypeInfo(object, &ti), S_OK);
    return ti;
}

// ITypeInfo::Invoke of a member by name, on the type information of
// `object`, with `instance` as the host's object (a fake for `object` when
// none is given). args[0] is the member's first parameter; they are cleared.
inline HRESULT CallByName(IkvQtObjectsManager* manager, QObject* object, const char16_t* name, WORD flags,
                          std::vector<VARIANT> args, VARIANT* result, IUnknown* instance = nullptr)
{
    CComPtr<ITypeInfo> ti = TypeInfoOf(manager, object);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = -1;
    HRESULT hr = ti ? ti->GetIDsOfNames(names, 1, &id) : E_FAIL;
    if (SUCCEEDED(hr)) {
        auto* own = instance ? nullptr : new hostfake::FakeInstance(object);
        IUnknown* inst = instance ? instance : static_cast<IHostInstanceAccessor*>(own);
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = (flags & DISPATCH_PROPERTYPUT) != 0;
        DISPPARAMS params{args.data(), isPut ? &put : nullptr, UINT(args.size()), isPut ? 1u : 0u};
        hr = ti->Invoke(inst, id, flags, &params, result, nullptr, nullptr);
        if (own) own->Release();
    }
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
}

}  // namespace hostcall
