// Event sources over syslog.
#include <winbase.h>
#include <winplat/handles.h>
#include <winplat/testing.h>

#include "kernel_text.h"

#include <syslog.h>

#include <mutex>

namespace {

class EventSource : public winplat::KernelObject {
public:
    std::string source;
};

std::mutex g_hookLock;
WINPLAT_EVENTLOG_HOOK g_hook = nullptr;
void* g_hookContext = nullptr;

int PriorityOf(WORD type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
    case EVENTLOG_AUDIT_FAILURE: return LOG_ERR;
    case EVENTLOG_WARNING_TYPE: return LOG_WARNING;
    case EVENTLOG_AUDIT_SUCCESS: return LOG_NOTICE;
    default: return LOG_INFO;
    }
}

}  // namespace

void winplat_SetEventLogHook(WINPLAT_EVENTLOG_HOOK hook, void* context)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = hook;
    g_hookContext = context;
}

HANDLE WINAPI RegisterEventSourceW(LPCWSTR lpUNCServerName, LPCWSTR lpSourceName)
{
    if (lpUNCServerName && *lpUNCServerName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (!lpSourceName || !*lpSourceName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto source = std::make_shared<EventSource>();
    source->source = winplat::text::Utf16ToUtf8(lpSourceName);
    return winplat::InsertHandle(std::move(source));
}

BOOL WINAPI ReportEventW(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID, WORD wNumStrings, DWORD,
                         LPCWSTR* lpStrings, LPVOID)
{
    auto source = winplat::ReferenceHandleAs<EventSource>(hEventLog);
    if (!source) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (wNumStrings && !lpStrings) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string text;
    for (WORD i = 0; i < wNumStrings; ++i) {
        if (i) text += '\n';
        if (lpStrings[i]) text += winplat::text::Utf16ToUtf8(lpStrings[i]);
    }
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        if (g_hook) {
            g_hook(source->source.c_str(), wType, wCategory, dwEventID, text.c_str(), g_hookContext);
            return TRUE;
        }
    }
    syslog(LOG_USER | PriorityOf(wType), "%s: %s", source->source.c_str(), text.c_str());
    return TRUE;
}

BOOL WINAPI DeregisterEventSource(HANDLE hEventLog)
{
    if (!winplat::ReferenceHandleAs<EventSource>(hEventLog) || !winplat::RemoveHandle(hEventLog)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
