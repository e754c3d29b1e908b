// The registry's member set and the module object's lock count: the two
// counters every exposer of the wrappers plug-in passes through.
#include <gtest/gtest.h>

#include <windows.h>
#include <atlbase.h>

#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "BaseOV/ModuleHold.h"
#include "Quellmar/StubManager.h"

namespace {

// Random inserts and erases of clustered addresses (neighbours share home
// slots, so erasing moves members back), checked against std::set.
TEST(PointerSet, AgreesWithAReferenceSetThroughGrowthAndErasures)
{
    Quellmar::CPointerSet set;
    std::set<const void*> reference;
    std::mt19937 random(7);
    auto address = [&] { return reinterpret_cast<const void*>(uintptr_t(0x10000 + 16 * (random() % 600))); };
    for (int step = 0; step < 20000; ++step) {
        const void* p = address();
        if (random() % 3 == 0) {
            EXPECT_EQ(set.Erase(p), reference.erase(p) == 1);
        } else {
            EXPECT_EQ(set.Insert(p), reference.insert(p).second);
        }
        ASSERT_EQ(set.Size(), reference.size());
    }
    for (int k = 0; k < 600; ++k) {
        const void* p = reinterpret_cast<const void*>(uintptr_t(0x10000 + 16 * k));
        EXPECT_EQ(set.Contains(p), reference.count(p) == 1) << k;
    }
    std::set<const void*> seen;
    set.ForEach([&](const void* p) { EXPECT_TRUE(seen.insert(p).second); });
    EXPECT_EQ(seen, reference);
    for (const void* p : reference) EXPECT_TRUE(set.Erase(p));
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(reinterpret_cast<const void*>(uintptr_t(0x10000))));
    EXPECT_FALSE(set.Erase(nullptr));
}

// Steps that cross zero (first object, an object of the plug-in's own
// giving its hold back, the last one) and steps that do not report the lock
// count exactly; one count below zero does not spill into the holders.
TEST(HeldLockCount, LocksAreCountedAcrossEveryKindOfStep)
{
    BaseOV::CHeldLockCount count;
    struct Row {
        LONG locks, holders, expected;
    } const rows[] = {
        {1, 1, 1},    // the first object takes the hold
        {0, -1, 1},   // it is the plug-in's own: still a lock
        {1, 1, 2},    // an object that holds again
        {1, 1, 3},
        {-1, -1, 2},
        {-1, -1, 1},  // the last holder goes
        {0, 1, 1},    // the own object holds again before it goes
        {-1, -1, 0},
        {-1, -1, -1},  // an unlock too many
        {1, 1, 0},
        {1, 1, 1},
        {-1, -1, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(count.Step(row.locks, row.holders), row.expected);
        EXPECT_EQ(count.Locks(), row.expected);
    }
}

// Threads make and release objects while one of them holds the count above
// zero now and then: every step lands, and the hold is given back as often
// as it was taken.
TEST(HeldLockCount, ConcurrentStepsLoseNothing)
{
    BaseOV::CHeldLockCount count;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&count, t] {
            for (int i = 0; i < 20000; ++i) {
                count.Step(1, 1);
                if ((i + t) % 7 == 0) count.Step(1, 1), count.Step(-1, -1);
                count.Step(-1, -1);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(count.Locks(), 0);
    EXPECT_EQ(count.Step(1, 1), 1);
    EXPECT_EQ(count.Step(-1, -1), 0);
}

}  // namespace
