// CoWaitForMultipleHandles: a wait that keeps a Qt thread's events flowing,
// as a single-threaded apartment keeps its messages and calls flowing.
#include "objbase.h"
#include "synchapi.h"
#include "errhandlingapi.h"
#include "winplat/handles.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

namespace {

// How often a waiting thread with an event loop handles its events; posted
// thread messages interrupt the wait at once.
constexpr DWORD kPumpEveryMs = 10;

bool ThreadHasEventDispatcher()
{
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance();
}

}  // namespace

WINPLAT_API HRESULT WINAPI CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles,
                                                    LPHANDLE pHandles, LPDWORD lpdwindex)
{
    if (!lpdwindex || (cHandles && !pHandles))
        return E_INVALIDARG;
    if (cHandles == 0 || cHandles > MAXIMUM_WAIT_OBJECTS)
        return RPC_E_NO_SYNC;
    const BOOL waitAll = (dwFlags & COWAIT_WAITALL) ? TRUE : FALSE;

    DWORD r;
    if (ThreadHasEventDispatcher()) {
        r = winplat::WaitHandles(cHandles, pHandles, waitAll, dwTimeout,
                                 [] { QCoreApplication::processEvents(QEventLoop::AllEvents); }, kPumpEveryMs);
    } else {
        r = winplat::WaitHandles(cHandles, pHandles, waitAll, dwTimeout);
    }

    if (r < WAIT_OBJECT_0 + cHandles) {
        *lpdwindex = r - WAIT_OBJECT_0;
        return S_OK;
    }
    if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + cHandles) {
        *lpdwindex = r - WAIT_ABANDONED_0;
        return S_OK;
    }
    if (r == WAIT_TIMEOUT)
        return RPC_S_CALLPENDING;
    const DWORD e = GetLastError();
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}
