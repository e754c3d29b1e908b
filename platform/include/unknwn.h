// IUnknown and IClassFactory.
#pragma once

#include "wtypes.h"

// Declares the root interface for reference counting and interface lookup, and the class factory
// built on it. The IID declaration comes first because the template QueryInterface finds a type's
// IID through its traits entry.
DECLARE_INTERFACE_IID(IUnknown, "00000000-0000-0000-C000-000000000046")

// No virtual destructor: the vtable must be exactly QueryInterface, AddRef, Release.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

    // Not virtual, so it adds no vtable slot.
    template <class Q>
    HRESULT STDMETHODCALLTYPE QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

protected:
    // Protected, so deleting through an IUnknown pointer fails to compile.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

DECLARE_INTERFACE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046")
struct IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};

#define IID_PPV_ARGS(pp) __uuidof(**(pp)), reinterpret_cast<void**>(pp)
