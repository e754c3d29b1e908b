// Memory queries, pointer checks and named file mappings.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "libloaderapi.h"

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
