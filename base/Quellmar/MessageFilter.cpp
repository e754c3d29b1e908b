/*
 * Swaps an apartment thread's COM message filter for a restricted one while a scope is entered,
 * and puts the old one back on the last Leave. The restricted filter answers incoming calls itself
 * and forwards its other two callbacks to the filter it replaced. Enter and Leave must pair up on
 * one thread, since both the scope's mutex and the message filter belong to a thread. A suspension
 * object instead takes the current filter off for its own lifetime.
 */
#include "MessageFilter.h"

#include "FileScopeOrder.h"

#include <cstdlib>

namespace Quellmar {
namespace {

bool DetectNonNtSystem()
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) && info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return false;
    // Reached when the version query fails or names another platform; a loaded ntdll.dll still
    // counts as NT.
    return GetModuleHandleW(u"ntdll.dll") == nullptr;
}

// Set once at load.
struct NonNtSystemFlag {
    const bool value = DetectNonNtSystem();
};
const NonNtSystemFlag NonNtSystem KVQT_FILE_SCOPE(NonNtSystem);

HANDLE g_pumpEvent = nullptr;

void ClosePumpEvent()
{
    if (g_pumpEvent) CloseHandle(g_pumpEvent);
    g_pumpEvent = nullptr;
}

HANDLE PumpEvent()
{
    static const bool created = [] {
        // Manual-reset, initially unsignaled and never set, so a wait on it cannot end by a
        // signal.
        g_pumpEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atexit(ClosePumpEvent);
        return true;
    }();
    (void)created;
    return g_pumpEvent;
}

// Registers `filter` and releases the one it replaces.
void RestoreFilter(IMessageFilter* filter)
{
    IMessageFilter* replaced = nullptr;
    // COM takes its own reference to the registered filter; the one handed back in replaced
    // belongs to this code and has to be released.
    if (SUCCEEDED(CoRegisterMessageFilter(filter, &replaced)) && replaced) replaced->Release();
}

}  // namespace

bool IsApartmentThreaded()
{
    if (NonNtSystem.value) return true;
    APTTYPE type = APTTYPE_MTA;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    if (FAILED(CoGetApartmentType(&type, &qualifier))) return false;
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

HRESULT CovRestrictedMessageFilter::CreateInstance(CComObject<CovRestrictedMessageFilter>** out)
{
    try {
        return CComObject<CovRestrictedMessageFilter>::CreateInstance(out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

DWORD STDMETHODCALLTYPE CovRestrictedMessageFilter::HandleInComingCall(DWORD callType, HTASK, DWORD,
                                                                       LPINTERFACEINFO)
{
    // Other call types, such as a top-level call that arrives while this thread waits on an
    // outgoing one, are put off for the caller to retry.
    return callType == CALLTYPE_TOPLEVEL || callType == CALLTYPE_NESTED ? SERVERCALL_ISHANDLED
                                                                          : SERVERCALL_RETRYLATER;
}

DWORD STDMETHODCALLTYPE CovRestrictedMessageFilter::RetryRejectedCall(HTASK callee, DWORD tickCount,
                                                                      DWORD rejectType)
{
    return m_previous ? m_previous->RetryRejectedCall(callee, tickCount, rejectType) : 0;
}

DWORD STDMETHODCALLTYPE CovRestrictedMessageFilter::MessagePending(HTASK callee, DWORD tickCount,
                                                                   DWORD pendingType)
{
    return m_previous ? m_previous->MessagePending(callee, tickCount, pendingType) : PENDINGMSG_WAITDEFPROCESS;
}

MessageFilterScope::MessageFilterScope()
    : m_mutex(CreateMutexW(nullptr, FALSE, nullptr)), m_savedFilter(nullptr), m_entryCount(0), m_registered(false)
{
}

MessageFilterScope::~MessageFilterScope()
{
    if (m_mutex) CloseHandle(m_mutex);
}

void MessageFilterScope::Enter()
{
    DWORD index = 0;
    // This wait lets an apartment thread keep serving COM calls while another thread holds the
    // mutex. The mutex is recursive, so a nested Enter passes at once: the count goes 0, 1, 2 and
    // the filter is installed at the first step only.
    CoWaitForMultipleHandles(0, INFINITE, 1, &m_mutex, &index);
    if (__atomic_load_n(&m_entryCount, __ATOMIC_SEQ_CST) == 0 && IsApartmentThreaded()) {
        if (FAILED(CoRegisterMessageFilter(nullptr, &m_savedFilter))) m_savedFilter = nullptr;
        CComObject<CovRestrictedMessageFilter>* filter = nullptr;
        if (SUCCEEDED(CovRestrictedMessageFilter::CreateInstance(&filter))) {
            // Set before registration, so the first callback already has a filter to forward to.
            filter->SetPreviousFilter(m_savedFilter);
            IMessageFilter* registered = nullptr;
            // A new CComObject starts with no references. This call takes the first, COM adds its
            // own on registration, and the release below gives the first one back.
            filter->QueryInterface(IID_IMessageFilter, reinterpret_cast<void**>(&registered));
            CoRegisterMessageFilter(registered, nullptr);
            m_registered = true;
            if (registered) registered->Release();
        } else {
            // Without a restricted filter the thread keeps the one it had.
            RestoreFilter(m_savedFilter);
            if (m_savedFilter) m_savedFilter->Release();
            m_savedFilter = nullptr;
        }
    }
    __atomic_add_fetch(&m_entryCount, 1, __ATOMIC_SEQ_CST);
}

void MessageFilterScope::Leave()
{
    // A Leave without an Enter would corrupt the count.
    if (__atomic_load_n(&m_entryCount, __ATOMIC_SEQ_CST) == 0) return;
    // The count also returns to zero where nothing was installed, as on a multithreaded-apartment
    // thread; m_registered keeps such a Leave from touching the filter.
    if (__atomic_sub_fetch(&m_entryCount, 1, __ATOMIC_SEQ_CST) == 0 && m_registered) {
        m_registered = false;
        RestoreFilter(m_savedFilter);
        if (m_savedFilter) m_savedFilter->Release();
        m_savedFilter = nullptr;
    }
    ReleaseMutex(m_mutex);
}

MessageFilterSuspension::MessageFilterSuspension() : m_keptFilter(nullptr)
{
    if (!IsApartmentThreaded()) return;
    // A null m_keptFilter means there is nothing to put back. The object must be destroyed on the
    // thread that made it, since filters are per thread.
    if (FAILED(CoRegisterMessageFilter(nullptr, &m_keptFilter))) m_keptFilter = nullptr;
}

MessageFilterSuspension::~MessageFilterSuspension()
{
    if (!m_keptFilter) return;
    RestoreFilter(m_keptFilter);
    m_keptFilter->Release();
    m_keptFilter = nullptr;
}

HRESULT PumpPendingCalls()
{
    HANDLE event = PumpEvent();
    DWORD index = 0;
    // The wait serves to let COM dispatch calls; the zero timeout keeps it from blocking on the
    // unsignaled event, so a timeout status is the normal result.
    return CoWaitForMultipleHandles(0, 0, 1, &event, &index);
}

}  // namespace Quellmar
