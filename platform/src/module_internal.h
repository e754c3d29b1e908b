// Shared by the stand-in's module, resource, version and memory services.
#pragma once

#include <windef.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::module {

// One loaded object as the dynamic loader lists it.
struct LoadedObject {
    uintptr_t base = 0;   // the HMODULE: lowest loaded page (the ELF header)
    uintptr_t end = 0;    // one past the highest loaded page
    std::string name;     // the loader's name (usable with dlopen RTLD_NOLOAD); empty for the program
    bool isProgram = false;
};

// Objects in load order, the program first. Objects without a file (the
// vDSO) are left out.
std::vector<LoadedObject> LoadedObjects();
bool FindByBase(uintptr_t base, LoadedObject& out);
// The object whose loaded range holds `address`.
bool FindByAddress(const void* address, LoadedObject& out);
// The real absolute path of an object's file ("" when it cannot be resolved).
std::string RealPath(const LoadedObject& object);
std::string RealPath(const std::string& path);

uintptr_t ProgramBase();
// The stand-in library: the module that "kernel32" names.
uintptr_t SelfBase();
const std::string& SelfPath();
// "kernel32" or "kernel32.dll", in any letter case.
bool IsKernel32Name(std::string_view name);

std::string ToUtf8(LPCWSTR text);
std::u16string ToUtf16(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

size_t PageSize();

// dlopen and dlclose, with the hand-over to and from the loader's lock that
// ThreadSanitizer cannot see (winplat/handoff.h).
void* LoaderOpen(const char* file, int flags);
void LoaderClose(void* handle);

// One line of /proc/self/maps.
struct MappedRange {
    uintptr_t start = 0, end = 0;
    bool read = false, write = false, execute = false, shared = false;
    uint64_t offset = 0, inode = 0;
    std::string device;
    std::string path;  // file, "[heap]", "[stack]", ... or empty
};
// The process's mappings in address order (empty when the map cannot be read).
std::vector<MappedRange> MappedRanges();

// Can a string of `width`-byte characters (1 or 2) be read at `text` up to
// its terminator or `most` characters, whichever comes first? Never faults.
bool StringReadable(const void* text, size_t width, UINT_PTR most);

// A reader of a resource where its module keeps it (LoadResource's pointer),
// told before the module unmaps: when the resource is unregistered,
// `leaving(context)` runs under the resource table's lock and the watch is
// dropped.
struct ResourceWatch {
    void (*leaving)(void* context) = nullptr;
    void* context = nullptr;
};
// False when no registered resource starts at `data`.
bool WatchResource(const void* data, ResourceWatch* watch);
void UnwatchResource(ResourceWatch* watch);

// Records whether a module's DllMain refused the attach (LoadLibrary then
// fails and unloads it).
void NoteFailedAttach(uintptr_t base, bool failed);

// Drops the module reference that FreeLibraryAndExitThread left to the end
// of the calling thread. The thread's end calls it once its stack is unwound
// and before the thread counts as ended; a thread-local destructor does it
// for threads that CreateThread did not start.
void RunThreadEndActions();

}  // namespace winplat::module
