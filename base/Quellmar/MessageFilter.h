// A message filter that serves only top-level and nested incoming calls while
// a guarded stretch of work runs on a single-threaded apartment thread, the
// scope that installs it, a scope that takes the thread's filter away, and a
// one-shot pump of pending calls.
#pragma once

#include <atlbase.h>
#include <atlcom.h>
#include <objbase.h>

namespace Quellmar {

class ATL_NO_VTABLE CovRestrictedMessageFilter : public IMessageFilter,
                                                 public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CovRestrictedMessageFilter)
    COM_INTERFACE_ENTRY(IMessageFilter)
    END_COM_MAP()

    // E_POINTER for a null out; otherwise a new object with count 0, or
    // E_OUTOFMEMORY. The object holds a lock on the module while it lives.
    static HRESULT CreateInstance(CComObject<CovRestrictedMessageFilter>** out);

    // The filter that was registered before this one; it answers retries and
    // pending messages.
    void SetPreviousFilter(IMessageFilter* previous) { m_previous = previous; }
    IMessageFilter* PreviousFilter() const { return m_previous; }

    // SERVERCALL_ISHANDLED for top-level and nested calls, else SERVERCALL_RETRYLATER.
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                               LPINTERFACEINFO interfaceInfo) override;
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) override;

private:
    CComPtr<IMessageFilter> m_previous;
};

// Serialises guarded stretches between threads. The outermost Enter on an
// apartment-threaded thread puts a CovRestrictedMessageFilter in front of the
// thread's filter; the matching outermost Leave puts the old one back. Every
// Leave pairs an Enter on the same thread.
class MessageFilterScope {
public:
    MessageFilterScope();
    ~MessageFilterScope();
    MessageFilterScope(const MessageFilterScope&) = delete;
    MessageFilterScope& operator=(const MessageFilterScope&) = delete;

    // Waits (dispatching incoming calls on an apartment thread) until no other
    // thread is inside.
    void Enter();
    void Leave();

private:
    HANDLE m_mutex;
    IMessageFilter* m_savedFilter;
    LONG m_entryCount;
    bool m_registered;
};

// Takes the apartment thread's message filter away for its lifetime.
class MessageFilterSuspension {
public:
    MessageFilterSuspension();
    ~MessageFilterSuspension();
    MessageFilterSuspension(const MessageFilterSuspension&) = delete;
    MessageFilterSuspension& operator=(const MessageFilterSuspension&) = delete;

private:
    IMessageFilter* m_keptFilter;
};

// Dispatches what is already waiting on an apartment thread and returns at
// once: RPC_S_CALLPENDING in the normal case.
HRESULT PumpPendingCalls();

// Whether the calling thread is apartment-threaded (always on a system
// outside the NT family).
bool IsApartmentThreaded();

}  // namespace Quellmar
