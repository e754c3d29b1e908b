// Synchronisation: critical sections, events, mutexes, waits, interlocked
// operations and Sleep.
#pragma once

#include "windef.h"
#include "winerror.h"

#ifndef WINPLAT_SECURITY_ATTRIBUTES_DEFINED
#define WINPLAT_SECURITY_ATTRIBUTES_DEFINED
// Accepted and ignored: there is no security model here.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
#endif

// ---------------------------------------------------------------- waits
#define WAIT_OBJECT_0 0x00000000L
// The mutex's owner ended without releasing it. The waiter now owns the mutex, but the data it
// guards may be half updated.
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
// Lies outside the ranges of signalled and abandoned indexes, so test for it before subtracting a
// base from a result.
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define WAIT_IO_COMPLETION 0x000000C0L
#define STATUS_WAIT_0 ((DWORD)0x00000000L)
#define STATUS_ABANDONED_WAIT_0 ((DWORD)0x00000080L)
#define STATUS_TIMEOUT ((DWORD)0x00000102L)

WINPLAT_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Without bWaitAll the result is a base plus the index of the handle that ended the wait: 2 means
// handle 2 was signalled, 0x82 that handle 2 is an abandoned mutex.
WINPLAT_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds);
WINPLAT_API void WINAPI Sleep(DWORD dwMilliseconds);
// Closes a handle of any kernel object; pseudo-handles close as a no-op.
WINPLAT_API BOOL WINAPI CloseHandle(HANDLE hObject);

// ---------------------------------------------------------------- waits on an address
// Sleeps while the AddressSize (1, 2, 4 or 8) bytes at Address equal those at
// CompareAddress, until a wake names Address or dwMilliseconds pass. TRUE
// when woken (perhaps spuriously) or the values differ; FALSE with
// ERROR_TIMEOUT on a time-out.
WINPLAT_API BOOL WINAPI WaitOnAddress(volatile VOID* Address, PVOID CompareAddress, SIZE_T AddressSize,
                                     DWORD dwMilliseconds);
// Change the value at Address before waking. A waiter that still finds the old value goes back to
// sleep, and since wake-ups can be spurious it must recheck in a loop.
WINPLAT_API void WINAPI WakeByAddressSingle(PVOID Address);
WINPLAT_API void WINAPI WakeByAddressAll(PVOID Address);

// ---------------------------------------------------------------- access rights
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define EVENT_MODIFY_STATE 0x0002
// Works out to 0x001F0003, which includes EVENT_MODIFY_STATE and SYNCHRONIZE, the right needed to
// wait.
#define EVENT_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3)
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)

// ---------------------------------------------------------------- events
#define CREATE_EVENT_MANUAL_RESET 0x00000001
// Bits for a flags word; CreateEventW and CreateEventA take the same two choices as separate
// BOOLs.
#define CREATE_EVENT_INITIAL_SET 0x00000002

// A manual-reset event stays signalled for all waiters until ResetEvent; an auto-reset one lets a
// single waiter through and resets itself.
WINPLAT_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName);
WINPLAT_API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCSTR lpName);
WINPLAT_API HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINPLAT_API HANDLE WINAPI OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Signals are not counted: setting an auto-reset event twice before anyone waits releases one
// waiter, not two.
WINPLAT_API BOOL WINAPI SetEvent(HANDLE hEvent);
WINPLAT_API BOOL WINAPI ResetEvent(HANDLE hEvent);

// ---------------------------------------------------------------- mutexes
WINPLAT_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
WINPLAT_API HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// Only the owning thread may release, once for each time it acquired the mutex.
WINPLAT_API BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// ---------------------------------------------------------------- critical sections
// Recursive lock in the Windows layout. LockCount is the lock word (0 free,
// 1 held, 2 held with waiters), OwningThread the owner's thread id.
typedef struct _RTL_CRITICAL_SECTION_DEBUG* PRTL_CRITICAL_SECTION_DEBUG;
typedef struct _RTL_CRITICAL_SECTION {
    PRTL_CRITICAL_SECTION_DEBUG DebugInfo;
    // Windows itself keeps -1 here for a free lock, so code that inspects this field directly does
    // not carry over.
    LONG LockCount;
    // Nested entries by the owner; the lock becomes free only when the last of them is left.
    LONG RecursionCount;
    // Holds a number in a HANDLE-sized field, so it must not be waited on or closed.
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
} RTL_CRITICAL_SECTION, *PRTL_CRITICAL_SECTION;
typedef RTL_CRITICAL_SECTION CRITICAL_SECTION;
typedef PRTL_CRITICAL_SECTION PCRITICAL_SECTION;
typedef PRTL_CRITICAL_SECTION LPCRITICAL_SECTION;

#define CRITICAL_SECTION_NO_DEBUG_INFO 0x01000000
#define RTL_CRITICAL_SECTION_FLAG_NO_DEBUG_INFO CRITICAL_SECTION_NO_DEBUG_INFO

// Call once before first use. The structure must then stay at its address, since threads lock it
// in place and a copy is not the same lock.
WINPLAT_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINPLAT_API BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount,
                                                   DWORD Flags);
WINPLAT_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                             DWORD dwSpinCount);
// The owner can enter again without blocking, but each entry needs its own LeaveCriticalSection.
WINPLAT_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINPLAT_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Never blocks. Only a nonzero result means the lock is held and must be left.
WINPLAT_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINPLAT_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ---------------------------------------------------------------- interlocked
// Full barriers, as on Windows. Each returns what Windows returns: the new
// value for Increment/Decrement, the initial value for the others.
#ifdef __cplusplus
namespace winplat::interlocked {
// Returns the new value, whereas FetchAdd returns the old one: with *p at 5 and v at 3 both store
// 8, but Add returns 8 and FetchAdd 5.
template <class T> inline T Add(volatile T* p, T v) { return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
template <class T> inline T FetchAdd(volatile T* p, T v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
template <class T> inline T Exchange(volatile T* p, T v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
template <class T> inline T CompareExchange(volatile T* p, T exchange, T comparand)
{
    // On a mismatch the builtin writes the value it found into comparand; on a match comparand
    // already equals it. Either way comparand ends as the initial value: with *p at 7 and
    // comparand 5 nothing is stored and 7 comes back. The false asks for the strong form, because
    // a weak one could fail on equal values and the caller would take that for success.
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
}  // namespace winplat::interlocked

// Defines one set of functions for type T. T is spelled out in the calls because the literal 1 is
// an int and would clash with deduction from p. T(-1) also serves unsigned types: adding all ones
// modulo the width subtracts one, so a ULONG of 0 becomes 0xFFFFFFFF.
#define WINPLAT_INTERLOCKED_FAMILY(Suffix, T)                                                              \
    inline T InterlockedIncrement##Suffix(volatile T* p) { return winplat::interlocked::Add<T>(p, 1); }    \
    inline T InterlockedDecrement##Suffix(volatile T* p) { return winplat::interlocked::Add<T>(p, T(-1)); } \
    inline T InterlockedExchange##Suffix(volatile T* p, T v) { return winplat::interlocked::Exchange<T>(p, v); } \
    inline T InterlockedExchangeAdd##Suffix(volatile T* p, T v) { return winplat::interlocked::FetchAdd<T>(p, v); } \
    inline T InterlockedCompareExchange##Suffix(volatile T* p, T e, T c)                                   \
    {                                                                                                    \
        return winplat::interlocked::CompareExchange<T>(p, e, c);                                        \
    }
// An empty suffix gives the plain names. The signed and unsigned sets overload each other by
// pointer type, so LONG and ULONG must stay distinct types.
WINPLAT_INTERLOCKED_FAMILY(, LONG)
WINPLAT_INTERLOCKED_FAMILY(, ULONG)
WINPLAT_INTERLOCKED_FAMILY(64, LONG64)
WINPLAT_INTERLOCKED_FAMILY(64, ULONG64)
#undef WINPLAT_INTERLOCKED_FAMILY

inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v)
{
    return winplat::interlocked::Exchange<PVOID>(p, v);
}
// The new value comes before the comparand. The exchange took place exactly when the result equals
// comparand; with a NULL comparand, a non-NULL result is the pointer another thread stored first.
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand)
{
    return winplat::interlocked::CompareExchange<PVOID>(p, exchange, comparand);
}
#endif  // __cplusplus
