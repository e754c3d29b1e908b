// ITypeInfo that forwards every call to a target while holding its own lock,
// so that calls through it reach the target one at a time. Instanced only
// aggregated; the outer object is also the target.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "Quellmar/TypeInfoMethods.h"

namespace Quellmar {

class CMultiThreadTypeInfoImpl : public CComObjectRootEx<CComMultiThreadModel>, public ITypeInfo
{
public:
    CMultiThreadTypeInfoImpl();

    DECLARE_ONLY_AGGREGATABLE(CMultiThreadTypeInfoImpl)

    BEGIN_COM_MAP(CMultiThreadTypeInfoImpl)
        COM_INTERFACE_ENTRY(ITypeInfo)
    END_COM_MAP()

    // outer must be an ITypeInfo interface of the outer object: it is both the
    // controlling IUnknown and the target. The target is held without a reference.
    static HRESULT CreateAggregated(IUnknown* outer, IUnknown** inner);

    QUELLMAR_TYPEINFO_METHODS(QUELLMAR_DECLARE_TYPEINFO_METHOD)

private:
    template <class Call>
    auto Forward(Call call);

    ITypeInfo* m_pTarget;
};

}  // namespace Quellmar
