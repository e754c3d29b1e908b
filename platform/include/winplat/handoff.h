// A value built on one thread and handed to another through Qt's event queue:
// Qt's own locks are invisible to ThreadSanitizer (Qt is not instrumented),
// so the sender marks the hand-over and the receiver takes it. Nothing
// outside a ThreadSanitizer build.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define WINPLAT_HAND_OVER(addr) __tsan_release(const_cast<void*>(static_cast<const volatile void*>(addr)))
#define WINPLAT_TAKE_OVER(addr) __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(addr)))
#else
#define WINPLAT_HAND_OVER(addr) ((void)(addr))
#define WINPLAT_TAKE_OVER(addr) ((void)(addr))
#endif
