// Unloading a plug-in as the host does, then waiting until it is really gone:
// objects that were held until a moment ago keep it mapped a little longer.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <winplat/handoff.h>

#include <QCoreApplication>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator tells what is allocated (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace hostfake {

// dlopen and dlclose as a host makes them. A plug-in's detach may run on
// another thread, the one that drops the last reference, ordered with these
// calls by the loader's lock, which ThreadSanitizer cannot see.
inline void* Open(const char* path, int flags)
{
    WINPLAT_AT_LOADER_LOCK();
    void* handle = dlopen(path, flags);
    WINPLAT_AT_LOADER_LOCK();
    return handle;
}

inline void Close(void* handle)
{
    WINPLAT_AT_LOADER_LOCK();
    dlclose(handle);
    WINPLAT_AT_LOADER_LOCK();
}

// True when the library at path is not mapped any more: no mapping of its
// file is executable. Read from the kernel's list of mappings, not asked of
// the loader: an unload that runs inside the loader's lock may need the GUI
// thread that asks. A sanitizer's symbolizer maps the file to read it and
// keeps that (not executable) mapping after the unload.
inline bool IsUnmapped(const char* path)
{
    char real[PATH_MAX];
    if (!realpath(path, real)) return true;
    const std::string suffix = std::string(" ") + real;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < suffix.size() || line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "start-end perms offset ...": perms is rwxp
        const size_t perms = line.find(' ');
        if (perms != std::string::npos && perms + 3 < line.size() && line[perms + 3] == 'x') return false;
    }
    return true;
}

// dlclose, then up to ms for the plug-in to go (the GUI thread's events keep
// flowing meanwhile); true when it went.
inline bool CloseAndWaitUnmapped(void* handle, const char* path, int ms = 3000)
{
    Close(handle);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!IsUnmapped(path)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The bytes the process has allocated and not freed.
inline size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What one load and unload may leave allocated that is not the plug-in's.
// The sanitizers' interceptor of __cxa_atexit registers an exit handler of
// its own, for the whole process, with each one a static object of the
// plug-in registers; they are never removed, and they keep the C library
// from reusing the plug-in's freed slots of its handler list (under 1 kB a
// load). Without the sanitizers the growth levels off after a few hundred
// loads (Qt's and the C library's caches).
inline constexpr long long kBytesLeftPerLoad = 2048;

// The bytes left allocated by `measured` loads and unloads that follow
// `warmUp` ones, which make what a process makes once; cycle returns false
// to stop (a failure), and so does this.
template <class Cycle>
bool GrowthOverLoads(int warmUp, int measured, Cycle cycle, long long* growth)
{
    for (int i = 0; i < warmUp; ++i)
        if (!cycle()) return false;
    const size_t before = AllocatedBytes();
    for (int i = 0; i < measured; ++i)
        if (!cycle()) return false;
    *growth = static_cast<long long>(AllocatedBytes()) - static_cast<long long>(before);
    return true;
}

}  // namespace hostfake
