// The type-name factory's table: one entry per type name, in factory order
// (wrappers/exposers/exposers.jsonl), each with the creator of its exposer
// class. The exposer classes supply the table (generated); CStaticWrappersManager::CreateWrapper
// looks names up in it.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <cstddef>
#include <new>

#include "BaseWrapperExposer.h"

class CStaticWrappersManager;

// Makes a new exposer for manager (may be null) with one reference for the
// caller, registered, holding the manager and not yet attached; E_OUTOFMEMORY
// (and *out null) when it cannot.
typedef HRESULT (*WrapperExposerCreator)(CStaticWrappersManager* manager, CBaseWrapperExposer** out);

struct WrapperFactoryEntry {
    const WCHAR* typeName;
    WrapperExposerCreator create;
};

// Defined where the exposer classes are.
extern const WrapperFactoryEntry g_wrapperFactory[];
extern const size_t g_wrapperFactoryCount;

// Further names of the table's entries: the names a host gives a flags type
// that the table lacks (Qt's spellings, and the flags types without an
// exposer class of their own), each with the position of the entry it makes.
// Generated with the table; a table name always wins.
struct WrapperFactoryAlias {
    const WCHAR* typeName;
    size_t position;
};
extern const WrapperFactoryAlias g_wrapperFactoryAliases[];
extern const size_t g_wrapperFactoryAliasCount;

// CComObject<T>::CreateInstance without its protective reference pair around
// FinalConstruct: the caller's one reference is set before FinalConstruct,
// when no other thread can see the object yet, so that it is never seen at
// zero (a registered object may be queried at once). A failure destroys it.
// prepare(object) runs before FinalConstruct.
template <class T, class Prepare>
HRESULT CreateUnprotected(CComObject<T>** out, Prepare prepare) noexcept
{
    *out = nullptr;
    auto* object = new (std::nothrow) CComObject<T>();
    if (!object) return E_OUTOFMEMORY;
    object->m_dwRef = 1;
    prepare(object);
    HRESULT hr = object->_AtlInitialConstruct();
    if (SUCCEEDED(hr)) hr = object->FinalConstruct();
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    *out = object;
    return S_OK;
}

template <class T>
HRESULT CreateUnprotected(CComObject<T>** out) noexcept
{
    return CreateUnprotected(out, [](CComObject<T>*) noexcept {});
}

// The exposer's FinalConstruct only registers it and holds its manager; it
// comes with the caller's reference.
template <class T>
HRESULT CreateWrapperExposer(CBaseWrapperExposer** out, CStaticWrappersManager* manager = nullptr)
{
    CComObject<T>* object = nullptr;
    const HRESULT hr =
        CreateUnprotected(&object, [manager](CComObject<T>* made) noexcept { made->PrepareManager(manager); });
    *out = object;
    return hr;
}

// The position of typeName in g_wrapperFactory, or of the entry a further
// name stands for: exact, case-sensitive, first match. -1 for a null name, a
// resource number (below 0x10000) or a name that is in neither list.
ptrdiff_t FindWrapperType(const WCHAR* typeName);

// The factory: creates the exposer the name selects, attaches instance and
// manager, and hands out its IDispatch. E_NOINTERFACE for an unknown name and
// the creator's failure otherwise, out untouched in both cases.
HRESULT CreateWrapperFromFactory(const WCHAR* typeName, void* instance, CStaticWrappersManager* manager,
                                 IDispatch** out);
