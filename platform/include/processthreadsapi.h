// Threads and processes: creation, ids, pseudo-handles, exit codes.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "synchapi.h"

#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define THREAD_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF)
#define PROCESS_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF)

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// The thread's handle is waitable and signalled when the thread ends.
// CREATE_SUSPENDED is honoured (ResumeThread starts it); the stack size is a
// reservation either way.
WINPLAT_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                      LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                      DWORD dwCreationFlags, LPDWORD lpThreadId);
WINPLAT_API DWORD WINAPI ResumeThread(HANDLE hThread);
WINPLAT_API __attribute__((noreturn)) void WINAPI ExitThread(DWORD dwExitCode);
WINPLAT_API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
WINPLAT_API DWORD WINAPI GetThreadId(HANDLE Thread);

// The kernel's thread id, stable for the thread's lifetime.
WINPLAT_API DWORD WINAPI GetCurrentThreadId(void);
WINPLAT_API DWORD WINAPI GetCurrentProcessId(void);
// Pseudo-handles, as on Windows: (HANDLE)-2 and (HANDLE)-1.
WINPLAT_API HANDLE WINAPI GetCurrentThread(void);
WINPLAT_API HANDLE WINAPI GetCurrentProcess(void);

// Milliseconds since an arbitrary start (monotonic); the 32-bit form wraps
// after 49.7 days.
WINPLAT_API DWORD WINAPI GetTickCount(void);
WINPLAT_API ULONGLONG WINAPI GetTickCount64(void);
