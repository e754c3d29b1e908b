// Event log: events go to syslog (facility LOG_USER), as "<source>: <text>".
// The stand-in leaves the process's syslog identity (openlog) alone, since
// it belongs to the application.
#pragma once

#include "windef.h"
#include "winerror.h"

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

typedef void* PSID;

// Local computer only: lpUNCServerName must be NULL or empty.
WINPLAT_API HANDLE WINAPI RegisterEventSourceW(LPCWSTR lpUNCServerName, LPCWSTR lpSourceName);
// The strings are joined with line feeds into one message; raw data is not
// written and the user SID is ignored.
WINPLAT_API BOOL WINAPI ReportEventW(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                                     WORD wNumStrings, DWORD dwDataSize, LPCWSTR* lpStrings, LPVOID lpRawData);
WINPLAT_API BOOL WINAPI DeregisterEventSource(HANDLE hEventLog);
