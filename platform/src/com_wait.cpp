// CoWaitForMultipleHandles over the kernel handle table. A thread with a Qt
// event dispatcher keeps its events (and its posted thread messages) flowing
// while it waits, as a single-threaded apartment keeps its messages flowing.
#include <objbase.h>
#include <synchapi.h>
#include <errhandlingapi.h>
#include <winplat/handles.h>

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

HRESULT WINAPI CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, LPHANDLE pHandles,
                                        LPDWORD lpdwindex)
{
    if (!lpdwindex || !pHandles) return E_INVALIDARG;
    *lpdwindex = 0;
    if (cHandles == 0) return RPC_E_NO_SYNC;
    if (cHandles > MAXIMUM_WAIT_OBJECTS) return E_INVALIDARG;

    const BOOL waitAll = (dwFlags & COWAIT_WAITALL) ? TRUE : FALSE;
    DWORD r;
    if (ThreadHasEventDispatcher() && dwTimeout == 0) {
        // A zero time-out still dispatches what is pending, once: callers pump
        // this way so that queued releases and calls get through.
        r = winplat::WaitHandles(cHandles, pHandles, waitAll, 0);
        if (r == WAIT_TIMEOUT) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            r = winplat::WaitHandles(cHandles, pHandles, waitAll, 0);
        }
    } else if (ThreadHasEventDispatcher()) {
        r = winplat::WaitHandles(cHandles, pHandles, waitAll, dwTimeout,
                                 [] { QCoreApplication::processEvents(QEventLoop::AllEvents); }, kPumpEveryMs);
    } else {
        r = winplat::WaitHandles(cHandles, pHandles, waitAll, dwTimeout);
    }
    if (r == WAIT_TIMEOUT) return RPC_S_CALLPENDING;
    if (r == WAIT_FAILED) {
        const DWORD e = GetLastError();
        return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
    }
    // The signalled index, or WAIT_ABANDONED_0 + index for an abandoned mutex.
    *lpdwindex = r;
    return S_OK;
}
