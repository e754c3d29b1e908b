// Unloading a plug-in as the host does, then waiting until it is really gone:
// objects that were held until a moment ago keep it mapped a little longer.
#pragma once

#include <dlfcn.h>
#include <winplat/handoff.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace hostfake {

// dlopen and dlclose as a host makes them. A plug-in's detach may run on
// another thread, the one that drops the last reference, ordered with these
// calls by the loader's lock, which ThreadSanitizer cannot see.
inline void* Open(const char* path, int flags)
{
    WINPLAT_HAND_OVER(&winplat_loaderLock);
    void* handle = dlopen(path, flags);
    WINPLAT_TAKE_OVER(&winplat_loaderLock);
    return handle;
}

inline void Close(void* handle)
{
    WINPLAT_HAND_OVER(&winplat_loaderLock);
    dlclose(handle);
    WINPLAT_TAKE_OVER(&winplat_loaderLock);
}

// True when the library at path is not mapped any more.
inline bool IsUnmapped(const char* path)
{
    void* handle = Open(path, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return true;
    Close(handle);
    return false;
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

}  // namespace hostfake
