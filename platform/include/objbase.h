// COM run-time services.
#pragma once

#include "objidl.h"

// ---------------------------------------------------------------- GUIDs
WINPLAT_API HRESULT WINAPI CoCreateGuid(GUID* pguid);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": 39 characters with the NUL; returns that count, 0 if cchMax is too small.
WINPLAT_API int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
WINPLAT_API HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, IID* lpiid);
WINPLAT_API HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);

// ---------------------------------------------------------------- apartments
typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

typedef enum _APTTYPE {
    APTTYPE_CURRENT = -1,
    APTTYPE_STA = 0,
    APTTYPE_MTA = 1,
    APTTYPE_NA = 2,
    APTTYPE_MAINSTA = 3
} APTTYPE;

typedef enum _APTTYPEQUALIFIER {
    APTTYPEQUALIFIER_NONE = 0,
    APTTYPEQUALIFIER_IMPLICIT_MTA = 1
} APTTYPEQUALIFIER;

// Per thread: S_OK on the first call, S_FALSE when already initialised the
// same way, RPC_E_CHANGED_MODE when initialised the other way.
WINPLAT_API HRESULT WINAPI CoInitialize(LPVOID pvReserved);
WINPLAT_API HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WINPLAT_API void WINAPI CoUninitialize(void);
// CO_E_NOTINITIALIZED on a thread that has not initialised COM.
WINPLAT_API HRESULT WINAPI CoGetApartmentType(APTTYPE* pAptType, APTTYPEQUALIFIER* pAptQualifier);
WINPLAT_API DWORD WINAPI CoGetCurrentProcess(void);

// Message filters exist only in single-threaded apartments: elsewhere the
// call fails with CO_E_NOT_SUPPORTED. The replaced filter's reference goes to
// the caller through lplpMessageFilter (or is released when that is NULL).
WINPLAT_API HRESULT WINAPI CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter,
                                                   LPMESSAGEFILTER* lplpMessageFilter);

// ---------------------------------------------------------------- task memory
WINPLAT_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINPLAT_API LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
WINPLAT_API void WINAPI CoTaskMemFree(LPVOID pv);

// ---------------------------------------------------------------- marshalling
// Everything runs in one process without proxies: the free-threaded marshaler
// is an aggregatable IMarshal whose DisconnectObject succeeds and whose
// marshalling methods answer E_NOTIMPL.
WINPLAT_API HRESULT WINAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal);
// Calls IMarshal::DisconnectObject when the object answers IMarshal.
WINPLAT_API HRESULT WINAPI CoDisconnectObject(LPUNKNOWN pUnk, DWORD dwReserved);

// ---------------------------------------------------------------- waiting
typedef enum tagCOWAIT_FLAGS {
    COWAIT_DEFAULT = 0x0,
    COWAIT_WAITALL = 0x1,
    COWAIT_ALERTABLE = 0x2,
    COWAIT_INPUTAVAILABLE = 0x4,
    COWAIT_DISPATCH_CALLS = 0x8,
    COWAIT_DISPATCH_WINDOW_MESSAGES = 0x10
} COWAIT_FLAGS;

// S_OK with the signalled handle's index, RPC_S_CALLPENDING on time-out.
WINPLAT_API HRESULT WINAPI CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles,
                                                    LPHANDLE pHandles, LPDWORD lpdwindex);
