// A lock for critical sections of a few steps that every call crosses (the
// live-object registry, the record of heap copies): taken with one
// compare-and-swap and given back with a plain store, where a std::mutex
// needs an atomic step each way. A thread that finds it taken spins briefly,
// then yields the processor until it is free; nobody is woken, so a section
// must stay short and never wait for another thread.
#pragma once

#include <atomic>
#include <thread>

namespace Quellmar {

class CShortLock
{
public:
    constexpr CShortLock() noexcept = default;
    CShortLock(const CShortLock&) = delete;
    CShortLock& operator=(const CShortLock&) = delete;

    void lock() noexcept
    {
        if (!try_lock()) Wait();
    }
    bool try_lock() noexcept
    {
        bool free = false;
        return m_taken.compare_exchange_strong(free, true, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() noexcept { m_taken.store(false, std::memory_order_release); }

private:
    void Wait() noexcept
    {
        for (unsigned spins = 0;; ++spins) {
            // Read until it looks free, so waiters do not steal the line from the holder.
            if (!m_taken.load(std::memory_order_relaxed) && try_lock()) return;
            if (spins < kSpins)
                Pause();
            else
                std::this_thread::yield();
        }
    }

    static void Pause() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    static constexpr unsigned kSpins = 64;
    std::atomic<bool> m_taken{false};
};

}  // namespace Quellmar
