// The record of heap copies made for value results: which addresses are
// copies of which class, which a destructor member left unusable, which were
// handed to an owner; an address made again; many threads noting at once.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <algorithm>
#include <atomic>
#include <thread>
#include <typeinfo>
#include <vector>

#include "MemberKernel.h"

namespace {

using namespace kvqt::members;

// Addresses only: the record never reads what lies there, except through
// the walk's callback.
alignas(16) char g_slots[64][16];

bool Visit(const void* copy, void* ctx)
{
    static_cast<std::vector<const void*>*>(ctx)->push_back(copy);
    return true;
}

TEST(CopyRecord, EachStepAnswersAsTheRecordStands)
{
    void* p = g_slots[0];
    const std::type_info& str = typeid(QString);
    const std::type_info& bytes = typeid(QByteArray);
    struct Step {
        const char* what;
        void (*act)(void* p);
        bool own;        // IsOwnCopy(p, QString)
        bool ownBytes;   // IsOwnCopy(p, QByteArray)
        bool destroyed;  // IsDestroyedCopy(p)
    } steps[] = {
        {"unknown address", [](void*) {}, false, false, false},
        {"noted", [](void* a) { NoteCopy(a, typeid(QString)); }, true, false, false},
        {"noted again, same class", [](void* a) { NoteCopy(a, typeid(QString)); }, true, false, false},
        {"destroyed by its member", [](void* a) { EXPECT_TRUE(IsOwnCopy(a, typeid(QString), true)); }, false, false,
         true},
        {"made again there", [](void* a) { NoteCopy(a, typeid(QString)); }, true, false, false},
        {"made again as another class", [](void* a) { NoteCopy(a, typeid(QByteArray)); }, false, true, false},
        {"handed to an owner", [](void* a) { EXPECT_TRUE(TakeCopy(a, typeid(QByteArray))); }, false, false, false},
        {"made again after that", [](void* a) { NoteCopy(a, typeid(QString)); }, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(p);
        EXPECT_EQ(IsOwnCopy(p, str, false), step.own);
        EXPECT_EQ(IsOwnCopy(p, bytes, false), step.ownBytes);
        EXPECT_EQ(IsDestroyedCopy(p), step.destroyed);
    }
    // Refusals change nothing: a destroyed copy is neither destroyed again nor taken.
    ASSERT_TRUE(IsOwnCopy(p, str, true));
    EXPECT_FALSE(IsOwnCopy(p, str, true));
    EXPECT_FALSE(TakeCopy(p, str));
    EXPECT_FALSE(TakeCopy(g_slots[1], str)) << "never noted";
    EXPECT_TRUE(IsDestroyedCopy(p));
    NoteCopy(p, str);
    EXPECT_FALSE(IsDestroyedCopy(p));
}

TEST(CopyRecord, WalkVisitsLiveCopiesOfItsClassOnly)
{
    void* live = g_slots[2];
    void* other = g_slots[3];
    void* destroyed = g_slots[4];
    void* taken = g_slots[5];
    NoteCopy(live, typeid(QByteArray));
    NoteCopy(other, typeid(QString));
    NoteCopy(destroyed, typeid(QByteArray));
    NoteCopy(taken, typeid(QByteArray));
    ASSERT_TRUE(IsOwnCopy(destroyed, typeid(QByteArray), true));
    ASSERT_TRUE(TakeCopy(taken, typeid(QByteArray)));
    std::vector<const void*> seen;
    ForEachCopy(typeid(QByteArray), &Visit, &seen);
    auto has = [&](const void* a) { return std::find(seen.begin(), seen.end(), a) != seen.end(); };
    EXPECT_TRUE(has(live));
    EXPECT_FALSE(has(other));
    EXPECT_FALSE(has(destroyed));
    EXPECT_FALSE(has(taken));
    int calls = 0;
    ForEachCopy(typeid(QByteArray), [](const void*, void* c) { return ++*static_cast<int*>(c), false; }, &calls);
    EXPECT_EQ(calls, 1) << "the walk stops when answered false";
    NoteCopy(destroyed, typeid(QByteArray));  // leave no destroyed mark for other tests
}

// Threads note, look up and destroy copies at their own addresses while the
// record grows; each answer stays that of its own thread's steps.
TEST(CopyRecord, ManyThreadsNoteAndDestroyWhileItGrows)
{
    constexpr int kThreads = 8, kPerThread = 2000;
    static std::vector<char> heap(size_t(kThreads) * kPerThread * 16);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kPerThread; ++i) {
                void* a = &heap[(size_t(t) * kPerThread + i) * 16];
                NoteCopy(a, typeid(QString));
                if (!IsOwnCopy(a, typeid(QString), false)) ++wrong;
                if (i % 2 && !IsOwnCopy(a, typeid(QString), true)) ++wrong;
                if (IsDestroyedCopy(a) != bool(i % 2)) ++wrong;
                if (i % 2) NoteCopy(a, typeid(QString));  // made again
                if (IsDestroyedCopy(a)) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; i += 97)
            EXPECT_TRUE(IsOwnCopy(&heap[(size_t(t) * kPerThread + i) * 16], typeid(QString), false));
}

}  // namespace
