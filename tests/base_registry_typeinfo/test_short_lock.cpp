// The short lock: exclusion among many threads, and a try that fails while it is taken.
#include "Quellmar/ShortLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ShortLock, TryFailsWhileTakenAndSucceedsAfter)
{
    Quellmar::CShortLock lock;
    ASSERT_TRUE(lock.try_lock());
    bool other = true;
    std::thread([&] { other = lock.try_lock(); }).join();
    EXPECT_FALSE(other) << "taken by this thread";
    lock.unlock();
    std::thread([&] {
        other = lock.try_lock();
        if (other) lock.unlock();
    }).join();
    EXPECT_TRUE(other);
}

// More threads than processors on a small machine: waiters that yield still
// get through, and no two are inside at once.
TEST(ShortLock, ExcludesManyThreads)
{
    constexpr int kThreads = 16, kRounds = 20000;
    Quellmar::CShortLock lock;
    long plain = 0;  // guarded only by the lock
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<Quellmar::CShortLock> hold(lock);
                if (inside.fetch_add(1, std::memory_order_relaxed) != 0) overlapped = true;
                ++plain;
                inside.fetch_sub(1, std::memory_order_relaxed);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(plain, long(kThreads) * kRounds);
}

}  // namespace
