// Marks a hand-over of data from one thread to another through a path that
// ThreadSanitizer cannot see: Qt's event queue (Qt is not instrumented, its
// locks are invisible), the dynamic loader's lock (taken inside the loader,
// never through an intercepted call), the stand-in's thread messages. The
// sender marks the hand-over on an address after its last write; the
// receiver takes it over on the same address before its first read. The
// address names the path: the object handed over, or a static object that
// stands for the queue when the receiver knows nothing else yet. Nothing
// outside a ThreadSanitizer build.
#pragma once

#include <windef.h>

// Stands for the dynamic loader's lock. A module's attach and detach run
// under it, on whichever thread's dlopen takes the module's first reference
// or dlclose drops its last: the stand-in takes over from it before each
// attach and detach and hands over after, and likewise at the start of a
// module's load and the end of its unload (winplat_DllEntryLoad). A thread
// that calls dlopen or dlclose marks WINPLAT_AT_LOADER_LOCK() before the call
// and after it; the stand-in does so for its own calls, a host for its own.
WINPLAT_API char winplat_loaderLock;

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define WINPLAT_HAND_OVER(addr) __tsan_release(const_cast<void*>(static_cast<const volatile void*>(addr)))
#define WINPLAT_TAKE_OVER(addr) __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(addr)))
#else
#define WINPLAT_HAND_OVER(addr) ((void)(addr))
#define WINPLAT_TAKE_OVER(addr) ((void)(addr))
#endif

// Both ways, before and after a call into the loader: the module's file-scope
// objects are built inside dlopen before its attach and destroyed inside
// dlclose after its detach, on the calling thread, and a module loaded again
// builds them where its last unload (on another thread perhaps) destroyed them.
#define WINPLAT_AT_LOADER_LOCK() (WINPLAT_HAND_OVER(&winplat_loaderLock), WINPLAT_TAKE_OVER(&winplat_loaderLock))

#include <utility>

namespace winplat {

// A functor that Qt's event queue carries to another thread. Neither the
// queue nor the reference count of the slot object that holds the functor is
// seen: the functor is handed over when it is stored (its last move), taken
// over where it runs and handed back after, and taken over again by the
// thread that drops the last reference and frees it.
template <class F>
class HandedOver {
public:
    explicit HandedOver(F f) : f_(std::move(f)) {}
    HandedOver(HandedOver&& other) noexcept : f_(std::move(other.f_)) { WINPLAT_HAND_OVER(this); }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
    ~HandedOver() { WINPLAT_TAKE_OVER(this); }

    void operator()()
    {
        WINPLAT_TAKE_OVER(this);
        f_();
        WINPLAT_HAND_OVER(this);
    }

private:
    F f_;
};

}  // namespace winplat
