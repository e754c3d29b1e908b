// The host's objects that the plug-ins call. The host implements them; the
// plug-ins only hold and call them.
#pragma once

#include <windows.h>

class QObject;

// Handed to IkvQtObjectsManager::Initialize. Makes the script object for an
// object or value result: instance is a slot holding the pointer when typeName
// ends in "*", else a heap copy of the value (never freed by the plug-ins).
// The three flags are always VARIANT_TRUE. On success out holds one reference.
DECLARE_INTERFACE_IID(IHostWrapperFactory, "69E53DB0-1910-499C-AE14-6375BD6ED86B")
struct IHostWrapperFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateWrapper(void* instance, int contextId, BSTR typeName, VARIANT_BOOL flag1,
                                                    VARIANT_BOOL flag2, VARIANT_BOOL flag3, IDispatch** out) = 0;
};

// Asked of the pvInstance given to the proxy's ITypeInfo::Invoke.
DECLARE_INTERFACE_IID(IHostInstanceAccessor, "8E9C2FA2-94BF-452D-BC50-F33E711534EB")
struct IHostInstanceAccessor : public IUnknown {
    // out receives the QObject*; a failure becomes the invocation's result.
    virtual HRESULT STDMETHODCALLTYPE GetInstance(void** out) = 0;
};

// Optional, on the same object: the context id passed on to CreateWrapper
// for object results (0 without it).
DECLARE_INTERFACE_IID(IHostInstanceInfo, "3EE44987-A31D-499B-9D78-2A442224BCDF")
struct IHostInstanceInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;  // never called
    virtual HRESULT STDMETHODCALLTYPE GetContextId(int* out) = 0;
};

// Handed to IkvQtEventsNotifier::SetSink. Called synchronously on the thread
// that emits; the caller clears value afterwards, extra is valid during the
// call only. The result is ignored.
DECLARE_INTERFACE_IID(IHostEventSink, "2E7235CC-F9A0-433D-AD96-AB3448901484")
struct IHostEventSink : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                                              LONG_PTR extra) = 0;
};

// Handed to IkvQtDispatchNotificator::SetDispatchNotificator: the wrappers
// manager calls it through the pointer as given, at its first method after
// IUnknown's, in the shape of IHostWrapperFactory::CreateWrapper, but with a
// plain zero-terminated type name (not a BSTR) and context 0. No IID: the
// host's object is never queried.
struct IWrapperNotificator : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateWrapper(void* instance, int contextId, const WCHAR* typeName,
                                                    VARIANT_BOOL flag1, VARIANT_BOOL flag2, VARIANT_BOOL flag3,
                                                    IDispatch** out) = 0;
};
