// Module handles, file names and dynamic loading over the dynamic loader.
#include <winbase.h>
#include <winplat/dllmain.h>
#include <winplat/handoff.h>

#include "kernel_text.h"
#include "module_internal.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace winplat::module {

// Implements Windows module handles on top of dlopen, where a handle is the base address of a
// loaded object rather than the loader's own handle. Lookups take a fresh list from
// dl_iterate_phdr and match it by base, address or name; operations that need the loader then
// reopen the object found to get a dlopen handle, which holds a reference that must be closed or
// deliberately kept. A refused DllMain attach is passed from the module's initialiser to the load
// call through a mutex-guarded set of bases. A per-thread slot delays a library release until the
// thread ends.
size_t PageSize()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

void* LoaderOpen(const char* file, int flags)
{
    WINPLAT_AT_LOADER_LOCK();
    void* handle = dlopen(file, flags);
    WINPLAT_AT_LOADER_LOCK();
    return handle;
}

void LoaderClose(void* handle)
{
    WINPLAT_AT_LOADER_LOCK();
    dlclose(handle);
    WINPLAT_AT_LOADER_LOCK();
}

namespace {
int CollectObject(dl_phdr_info* info, size_t, void* data)
{
    auto* list = static_cast<std::vector<LoadedObject>*>(data);
    // dl_iterate_phdr reports the program first, so an empty list identifies it. The program must
    // be told apart here because the loader gives it an empty name, which the next test would
    // otherwise reject.
    const bool program = list->empty();
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    if (!program && std::strchr(name, '/') == nullptr) return 0;  // the vDSO
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        lo = std::min<uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
        hi = std::max<uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    // No PT_LOAD segment was seen, so there is no range to record; returning 0 lets the iteration
    // go on.
    if (lo == UINTPTR_MAX) return 0;
    const uintptr_t page = PageSize();
    LoadedObject object;
    // Rounds outwards to whole pages, which works because the page size is a power of two. With
    // 4096-byte pages, lo 0x1234 gives base 0x1000 and hi 0x5001 gives end 0x6000.
    object.base = lo & ~(page - 1);
    object.end = (hi + page - 1) & ~(page - 1);
    object.isProgram = program;
    if (!program) object.name = name;
    list->push_back(std::move(object));
    return 0;
}
}  // namespace

std::vector<LoadedObject> LoadedObjects()
{
    std::vector<LoadedObject> list;
    dl_iterate_phdr(CollectObject, &list);
    return list;
}

bool FindByBase(uintptr_t base, LoadedObject& out)
{
    for (auto& object : LoadedObjects())
        if (object.base == base) {
            out = std::move(object);
            return true;
        }
    return false;
}

bool FindByAddress(const void* address, LoadedObject& out)
{
    const auto a = reinterpret_cast<uintptr_t>(address);
    // The end is exclusive, and an address in a gap between two segments of an object still counts
    // as that object's.
    for (auto& object : LoadedObjects())
        if (a >= object.base && a < object.end) {
            out = std::move(object);
            return true;
        }
    return false;
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    // realpath follows symbolic links and needs the file to exist; an empty result means failure,
    // so callers must not compare two empty results as equal paths.
    if (!realpath(path.c_str(), buf)) return std::string();
    return buf;
}

std::string RealPath(const LoadedObject& object)
{
    // The program's entry has an empty name, so its file is found through /proc instead.
    return RealPath(object.isProgram ? std::string("/proc/self/exe") : object.name);
}

uintptr_t ProgramBase()
{
    Dl_info info{};
    // AT_PHDR is the address of the program's own headers, which lie inside its image, so dladdr
    // on it yields the program's base even when this code runs from a shared library.
    if (!dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &info)) return 0;
    return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

uintptr_t SelfBase()
{
    static const uintptr_t base = [] {
        Dl_info info{};
        // The function's own address lies in the library that contains this code, so dladdr names
        // that library. The result cannot change while the code is loaded, hence the static.
        dladdr(reinterpret_cast<void*>(&SelfBase), &info);
        return reinterpret_cast<uintptr_t>(info.dli_fbase);
    }();
    return base;
}

const std::string& SelfPath()
{
    // Resolved once at the first call; an empty result from a failed lookup is kept as well.
    static const std::string path = [] {
        LoadedObject self;
        return FindByBase(SelfBase(), self) ? RealPath(self) : std::string();
    }();
    return path;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, independent of the locale; other bytes, including those of
        // multi-byte UTF-8 characters, must match exactly.
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size test must come first: without it the subtraction would wrap for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsKernel32Name(std::string_view name)
{
    return EqualsNoCase(name, "kernel32") || EqualsNoCase(name, "kernel32.dll");
}

std::string ToUtf8(LPCWSTR text)
{
    return text ? text::Utf16ToUtf8(text) : std::string();
}

std::u16string ToUtf16(std::string_view text)
{
    return text::Utf8ToUtf16(text);
}

}  // namespace winplat::module

using namespace winplat::module;

namespace {

std::string_view BaseName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file names a Windows module name may stand for: as given, with ".dll"
// read as ".so", and with ".so" added when there is no extension.
std::vector<std::string> CandidateNames(const std::string& name)
{
    // "plug.dll" gives "plug.dll" and "plug.so"; "plug" gives "plug" and "plug.so"; "plug.v2"
    // stays alone. The dot is looked for in the base name only, so "dir.x/plug" still gains ".so".
    std::vector<std::string> names{name};
    const std::string_view base = BaseName(name);
    if (EndsWithNoCase(name, ".dll"))
        names.push_back(name.substr(0, name.size() - 4) + ".so");
    else if (base.find('.') == std::string_view::npos)
        names.push_back(name + ".so");
    return names;
}

// A loaded object that a name without a folder or a full path names.
bool FindByName(const std::string& name, LoadedObject& out)
{
    // A name with a slash is compared by resolved path, with case significant; a bare name is
    // compared with base names, ignoring ASCII case. A candidate path that does not resolve
    // becomes empty and is skipped by both passes.
    auto candidates = CandidateNames(name);
    const bool isPath = name.find('/') != std::string::npos;
    if (isPath)
        for (auto& candidate : candidates) candidate = RealPath(candidate);
    std::vector<LoadedObject> objects = LoadedObjects();
    // The loader keeps the name a module was loaded by; most often that is
    // already the resolved path asked for, found without touching the file system.
    if (isPath)
        for (auto& object : objects)
            if (!object.isProgram)
                for (const auto& candidate : candidates)
                    if (!candidate.empty() && candidate == object.name) {
                        out = std::move(object);
                        return true;
                    }
    for (auto& object : objects) {
        // The slower pass resolves links on the object's side too, so a module loaded through a
        // symbolic link is still found by its real path. The program always needs resolving, as
        // its listed name is empty.
        const std::string path = isPath || object.isProgram ? RealPath(object) : object.name;
        for (const auto& candidate : candidates) {
            const bool match = isPath ? (!candidate.empty() && candidate == path)
                                      : EqualsNoCase(BaseName(path), candidate);
            if (match) {
                out = std::move(object);
                return true;
            }
        }
    }
    return false;
}

HMODULE ToHandle(uintptr_t base) { return reinterpret_cast<HMODULE>(base); }

// A dlopen handle for a loaded object; it holds one reference.
void* OpenLoaded(const LoadedObject& object, int extraFlags = 0)
{
    // RTLD_NOLOAD keeps this from loading anything: if the object was unloaded since it was
    // listed, the result is null, which callers must check. A non-null result has to be closed
    // unless the reference is meant to stay.
    return object.isProgram ? LoaderOpen(nullptr, RTLD_NOW)
                            : LoaderOpen(object.name.c_str(), RTLD_NOW | RTLD_NOLOAD | extraFlags);
}

uintptr_t BaseOfHandle(void* handle)
{
    // l_ld points at the object's dynamic section, inside its mapping, so dladdr can turn it into
    // the base. l_addr would not do: it is the load offset, which is 0 for an object loaded at its
    // linked addresses.
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return 0;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(map->l_ld), &info)) return 0;
    return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

// Modules whose DllMain refused the attach; LoadLibrary reports and unloads them.
std::mutex g_failedLock;
// Filled while dlopen runs the module's initialisers and emptied by the load call after dlopen
// returns. Keys are bases, which the system may reuse for another module.
std::set<uintptr_t> g_failedAttach;

bool TakeFailedAttach(uintptr_t base)
{
    std::lock_guard<std::mutex> lock(g_failedLock);
    // Reading consumes the entry, so a refusal is reported once and cannot fail a later module at
    // the same base.
    return g_failedAttach.erase(base) != 0;
}

DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // Size counts the terminator. "abcd" with size 5 is copied whole and returns 4; with size 3
    // the buffer gets "ab" and a terminator, and the result is 3 with the error set. Size 0 is
    // handled first because size - 1 would wrap.
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() + 1 > size) {
        std::memcpy(buffer, text.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return DWORD(text.size());
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Same contract as the wide form, but size and result count UTF-8 bytes, not characters.
    if (text.size() + 1 > size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

std::string ModuleFileName(HMODULE module)
{
    LoadedObject object;
    // A null module means the program, as in the Windows call. The result is empty both for an
    // unknown base and for a file that cannot be resolved.
    const uintptr_t base = module ? reinterpret_cast<uintptr_t>(module) : ProgramBase();
    if (!FindByBase(base, object)) return std::string();
    return RealPath(object);
}

HMODULE GetModuleHandleUtf8(const char* name)
{
    // None of these paths takes a reference, so the handle stays good only while something else
    // keeps the module loaded.
    if (!name) return ToHandle(ProgramBase());
    if (IsKernel32Name(name)) return ToHandle(SelfBase());
    LoadedObject object;
    if (!FindByName(name, object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return ToHandle(object.base);
}

HMODULE LoadLibraryUtf8(const std::string& name)
{
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* handle = nullptr;
    LoadedObject loaded;
    if (IsKernel32Name(name)) {
        // Already loaded modules are reopened rather than returned directly, because each
        // successful load must add a reference for a later FreeLibrary to drop.
        if (FindByBase(SelfBase(), loaded)) handle = OpenLoaded(loaded);
    } else if (name.find('/') == std::string::npos && FindByName(name, loaded)) {
        // As on Windows, a module of that name that is already loaded is the one.
        handle = OpenLoaded(loaded);
    } else {
        for (const auto& candidate : CandidateNames(name)) {
            std::string target = candidate;
            if (target.find('/') != std::string::npos) {
                // The loader keeps the name it was given; make it absolute so
                // that the module's file name stays right when the folder changes.
                target = RealPath(candidate);
                if (target.empty()) continue;
            }
            // A bare name goes through the loader's usual search; the first candidate that opens
            // wins, so the name as given has precedence over the ".so" form.
            handle = LoaderOpen(target.c_str(), RTLD_NOW);
            if (handle) break;
        }
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const uintptr_t base = BaseOfHandle(handle);
    // The module's DllMain has already run inside dlopen, which itself succeeded. A refusal shows
    // only in the recorded set, so it is checked here and the new reference is dropped.
    if (TakeFailedAttach(base)) {
        LoaderClose(handle);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return ToHandle(base);
}

}  // namespace

void winplat::module::NoteFailedAttach(uintptr_t base, bool failed)
{
    // Runs under the loader's lock when called from a module's attach or detach. No loader
    // function may therefore be called while holding g_failedLock, or the two locks could be taken
    // in opposite orders. A successful attach or a detach clears a stale entry for the base.
    std::lock_guard<std::mutex> lock(g_failedLock);
    if (failed)
        g_failedAttach.insert(base);
    else
        g_failedAttach.erase(base);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName)
{
    // Null must be caught before the conversion, which would turn it into an empty name and lose
    // the meaning "the program".
    if (!lpModuleName) return ToHandle(ProgramBase());
    return GetModuleHandleUtf8(ToUtf8(lpModuleName).c_str());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    return GetModuleHandleUtf8(lpModuleName);
}

BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule)
{
    const DWORD known = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
    // Cleared before validation so that the caller finds null after any failure. Pinning and
    // leaving the count unchanged contradict each other and are refused together.
    if (phModule) *phModule = nullptr;
    if (!phModule || (dwFlags & ~known) ||
        ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LoadedObject object;
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        // With this flag the name parameter is not a string but an address inside the wanted
        // module.
        if (!FindByAddress(lpModuleName, object)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
    } else {
        HMODULE module = GetModuleHandleW(lpModuleName);
        if (!module || !FindByBase(reinterpret_cast<uintptr_t>(module), object)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
    }
    // By default the caller gains a reference, so the dlopen handle is deliberately not closed.
    // Pinning adds RTLD_NODELETE, which keeps the object mapped however often it is closed. The
    // program is never unloaded and needs neither.
    if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !object.isProgram) {
        // The reference stays with the module until FreeLibrary.
        if (!OpenLoaded(object, (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
    }
    *phModule = ToHandle(object.base);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    const std::string path = ModuleFileName(hModule);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // A null buffer is accepted only with size 0, where CopyOut reports the insufficient buffer
    // without touching it.
    if (!lpFilename && nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(ToUtf16(path), lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    const std::string path = ModuleFileName(hModule);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename && nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(path, lpFilename, nSize);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryUtf8(ToUtf8(lpLibFileName));
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryUtf8(lpLibFileName);
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    // Refuses a file handle and unknown flags outright; the two accepted flags do not alter the
    // load that follows.
    if (hFile || (dwFlags & ~DWORD(DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryW(lpLibFileName);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    LoadedObject object;
    if (!hLibModule || !FindByBase(reinterpret_cast<uintptr_t>(hLibModule), object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (object.isProgram) return TRUE;
    // The caller holds a base address, but dlclose needs a loader handle, so one is obtained by
    // reopening. That adds a reference, hence two closes: a count of 1 goes to 2, then 1, then 0,
    // and the module is unloaded.
    void* handle = OpenLoaded(object);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    LoaderClose(handle);  // the reference just taken
    LoaderClose(handle);  // the caller's
    return TRUE;
}

namespace {
// The reference that FreeLibraryAndExitThread drops as the thread ends.
struct PendingFree {
    HMODULE module = nullptr;
    void Run()
    {
        // The slot is emptied before the release, so a second run, such as the destructor after
        // RunThreadEndActions, finds nothing and does not release twice.
        if (HMODULE m = std::exchange(module, nullptr)) FreeLibrary(m);
    }
    ~PendingFree() { Run(); }
};
thread_local PendingFree t_pendingFree;
}  // namespace

void winplat::module::RunThreadEndActions()
{
    t_pendingFree.Run();
}

void WINAPI FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode)
{
    // Ending the thread unwinds its stack through the caller's frames, which
    // usually belong to the module being freed; so the module goes only after
    // that, with the thread's other thread-local state.
    t_pendingFree.module = hLibModule;
    ExitThread(dwExitCode);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    LoadedObject object;
    const uintptr_t base = hModule ? reinterpret_cast<uintptr_t>(hModule) : ProgramBase();
    if (!FindByBase(base, object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // An ordinal is a small integer in place of a pointer, so it must be caught before dlsym reads
    // it as a string.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {  // no export ordinals here
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // The handle is needed only for the lookup. Closing it restores the count, so the returned
    // address is valid only while the caller's own reference holds.
    void* handle = OpenLoaded(object);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(handle, lpProcName);
    LoaderClose(handle);
    // Only the module's own exports, not those of its dependencies.
    Dl_info info{};
    // dlsym on a handle also searches the object's dependencies, so the symbol's owner is compared
    // with the requested base and a function from another library is reported as not found.
    if (!symbol || !dladdr(symbol, &info) || reinterpret_cast<uintptr_t>(info.dli_fbase) != base) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}
