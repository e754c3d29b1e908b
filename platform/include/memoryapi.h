// Memory queries, pointer checks and named file mappings.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "libloaderapi.h"
#include "synchapi.h"

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define PAGE_EXECUTE_WRITECOPY 0x80
#define PAGE_GUARD 0x100

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_FREE 0x00010000
#define MEM_PRIVATE 0x00020000
#define MEM_MAPPED 0x00040000
#define MEM_IMAGE 0x01000000

typedef struct _MEMORY_BASIC_INFORMATION {
    PVOID BaseAddress;
    PVOID AllocationBase;
    DWORD AllocationProtect;
    WORD PartitionId;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

static_assert(sizeof(MEMORY_BASIC_INFORMATION) == 48, "MEMORY_BASIC_INFORMATION is 48 bytes");

// From the process's memory map: a region is a run of pages with the same
// state, protection and type. Mapped files of loaded modules are MEM_IMAGE
// with the module handle as AllocationBase; other file and shared mappings
// are MEM_MAPPED; the rest MEM_PRIVATE. Unmapped addresses are MEM_FREE.
WINPLAT_API SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength);

// The checks read through the kernel (never by touching the memory, never by
// catching a fault), so they are safe on any address. The write check looks
// at the protection and writes nothing.
WINPLAT_API BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb);
WINPLAT_API BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb);
WINPLAT_API BOOL WINAPI IsBadCodePtr(FARPROC lpfn);
WINPLAT_API BOOL WINAPI IsBadStringPtrW(LPCWSTR lpsz, UINT_PTR ucchMax);

// ---------------------------------------------------------------- file mappings
#define SECTION_QUERY 0x0001
#define SECTION_MAP_WRITE 0x0002
#define SECTION_MAP_READ 0x0004
#define SECTION_MAP_EXECUTE 0x0008
#define SECTION_EXTEND_SIZE 0x0010
#define SECTION_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SECTION_QUERY | SECTION_MAP_WRITE | SECTION_MAP_READ | \
                            SECTION_MAP_EXECUTE | SECTION_EXTEND_SIZE)
#define FILE_MAP_COPY 0x00000001
#define FILE_MAP_WRITE SECTION_MAP_WRITE
#define FILE_MAP_READ SECTION_MAP_READ
#define FILE_MAP_ALL_ACCESS SECTION_ALL_ACCESS
#define SEC_COMMIT 0x08000000

// Page-file-backed mappings only (hFile INVALID_HANDLE_VALUE): there are no
// file handles here. A named mapping lives in POSIX shared memory, so other
// processes open it by the same name; the name exists while any process
// holds a handle or a view (a process that dies holding one keeps the name).
// Views are offset by multiples of the page size (the allocation
// granularity reported by GetSystemInfo).
WINPLAT_API HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                             DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                             LPCWSTR lpName);
WINPLAT_API HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                             DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                             LPCSTR lpName);
WINPLAT_API HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINPLAT_API HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
WINPLAT_API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                        DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WINPLAT_API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);
