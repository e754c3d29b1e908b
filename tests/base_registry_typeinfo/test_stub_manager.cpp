// The live-object registry: membership, disconnection passes and the bounded wait.
#include "base_fakes.h"
#include "seams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using namespace basetest;

namespace {

const char kDisable[] = "OVR_INTERNAL_DISABLE_EXCEPTION";
const char kEnable[] = "OVR_INTERNAL_ENABLE_EXCEPTION";

class StubManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = MakeRegistry();
        ASSERT_NE(registry.get(), nullptr);
    }
    void TearDown() override
    {
        // Members are stack objects of the test: none may stay for the final wait.
        if (registry.get())
            for (auto& member : members) registry->Remove(member->Identity());
        registry.Reset();
    }
    FakeMember* NewMember(OnDisconnect behaviour)
    {
        members.push_back(std::make_unique<FakeMember>(behaviour, registry.get()));
        registry->Add(members.back()->Identity());
        return members.back().get();
    }
    long ElapsedMsOfWait()
    {
        auto start = std::chrono::steady_clock::now();
        registry->WaitForRelease();
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count());
    }

    Ref<CComObject<Quellmar::CStubManager>> registry;
    std::vector<std::unique_ptr<FakeMember>> members;
};

TEST_F(StubManagerTest, MembershipIsASetWithoutReferences)
{
    FakeMember member(OnDisconnect::kSucceed);
    registry->Add(member.Identity());
    registry->Add(member.Identity());
    EXPECT_EQ(registry->Count(), 1u);
    EXPECT_EQ(member.refs.load(), 1u) << "the registry holds no reference";
    registry->Remove(member.Identity());
    EXPECT_FALSE(registry->Contains(member.Identity())) << "added twice, removed once: gone";
    registry->Remove(member.Identity());  // absent: no effect
    EXPECT_EQ(registry->Count(), 0u);
}

TEST_F(StubManagerTest, OnlyTheRegistryInterfaceIsAnswered)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(registry->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(registry.get()));
    unknown->Release();
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(registry->QueryInterface(IID_IMarshal, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

// One pass over members of every behaviour: which are disconnected, which stay.
TEST_F(StubManagerTest, DisconnectAllDropsMembersWhoseDisconnectionFails)
{
    struct Row {
        OnDisconnect behaviour;
        bool staysRegistered;
    };
    const Row rows[] = {
        {OnDisconnect::kSucceed, true},
        {OnDisconnect::kFail, false},
        {OnDisconnect::kThrow, false},
        {OnDisconnect::kUnregisterSelf, false},
        {OnDisconnect::kSucceed, true},
        {OnDisconnect::kThrow, false},
    };
    for (const Row& row : rows) NewMember(row.behaviour);

    registry->DisconnectAll();

    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(members[i]->disconnects.load(), 1) << "every member is tried once, faults or not";
        EXPECT_EQ(registry->Contains(members[i]->Identity()), rows[i].staysRegistered);
    }
}

TEST_F(StubManagerTest, MemberThatUnregistersBeforeItsTurnIsNotDisconnected)
{
    FakeMember* a = NewMember(OnDisconnect::kUnregisterOther);
    FakeMember* b = NewMember(OnDisconnect::kUnregisterOther);
    a->other = b;
    b->other = a;
    registry->DisconnectAll();
    // Whichever comes first in the snapshot removes the other before its turn.
    EXPECT_EQ(a->disconnects + b->disconnects, 1);
}

TEST_F(StubManagerTest, DebugMarkersBracketEachPassButNotAnEmptyWait)
{
    {
        DebugCapture capture;
        registry->WaitForRelease();
        EXPECT_TRUE(capture.Lines().empty()) << "nothing registered: no pass, no output";
    }
    {
        DebugCapture capture;
        registry->DisconnectAll();
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{kDisable, kEnable}));
    }
    FakeMember* member = NewMember(OnDisconnect::kThrow);
    {
        DebugCapture capture;
        registry->DisconnectAll();
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{kDisable, kEnable}));
    }
    EXPECT_EQ(member->disconnects.load(), 1);
}

// A wait that paused after its last member left would take the pause every
// time; a loaded machine may hold up one wait that long, not every one: the
// quickest of a few shows it.
TEST_F(StubManagerTest, WaitEndsAfterTheCycleInWhichTheLastMemberLeft)
{
    const long pause = long(Quellmar::CStubManager::kReleasePauseMs);
    long quickest = LONG_MAX;
    for (int wait = 0; wait < 5 && quickest >= pause; ++wait) {
        FakeMember* member = NewMember(OnDisconnect::kUnregisterSelf);
        quickest = std::min(quickest, ElapsedMsOfWait());
        EXPECT_EQ(member->disconnects.load(), 1) << "one cycle";
    }
    EXPECT_LT(quickest, pause) << "no sleep after the last member left";
}

// A member that never releases: cycles until one would start after the budget,
// then returns with the member still registered. A tick count that wraps during
// the wait must neither end it early nor make it endless.
TEST_F(StubManagerTest, WaitGivesUpOnAMemberThatNeverReleases)
{
    struct Row {
        const char* name;
        DWORD msBeforeWrap;  // 0: no wrap
    };
    const Row rows[] = {{"steady tick count", 0}, {"tick count wraps during the wait", 300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeMember* member = NewMember(OnDisconnect::kSucceed);
        TickCountNearWrap wrap(row.msBeforeWrap);
        long elapsed = ElapsedMsOfWait();
        // The budget, and the cycle under way when it ran out: not early, not
        // endless (a loaded machine stretches that cycle; room is left for it).
        EXPECT_GE(elapsed, long(Quellmar::CStubManager::kReleaseBudgetMs) - 1);
        EXPECT_LT(elapsed, long(Quellmar::CStubManager::kReleaseBudgetMs) + 2000);
        EXPECT_TRUE(registry->Contains(member->Identity()));
        if (row.msBeforeWrap) {
            EXPECT_LT(GetTickCount(), 60000u) << "the tick count did wrap";
        }
        // Disconnected once per cycle of pass, pump and 50 ms pause: repeatedly, never in a busy loop.
        EXPECT_GE(member->disconnects.load(), 5);
        EXPECT_LE(member->disconnects.load(), 22);
        registry->Remove(member->Identity());
    }
}

// Joined members keep the registry without a reference each, also one dropped
// by a failed disconnection; the last leave gives the registry's hold back.
TEST_F(StubManagerTest, JoinedMembersKeepTheRegistryUntilTheLastLeaves)
{
    CComObject<Quellmar::CStubManager>* raw = registry.get();
    FakeMember dropped(OnDisconnect::kFail), kept(OnDisconnect::kSucceed);
    raw->Join(dropped.Identity());
    raw->Join(kept.Identity());
    EXPECT_EQ(raw->AddRef(), 3u) << "the owner's, one for the joined members, this test's";
    EXPECT_EQ(dropped.refs.load(), 1u) << "members are not referenced";
    registry.Reset();  // the owner goes; the members keep it alive

    raw->DisconnectAll();
    EXPECT_FALSE(raw->Contains(dropped.Identity()));
    raw->Leave(dropped.Identity());  // dropped, yet still counted until it leaves
    EXPECT_TRUE(raw->Contains(kept.Identity()));
    EXPECT_EQ(raw->AddRef(), 3u) << "the hold stays while one joined member is left";
    raw->Release();
    raw->Leave(kept.Identity());
    EXPECT_EQ(raw->Count(), 0u);
    EXPECT_EQ(raw->Release(), 0u) << "the hold went with the last leave";
}

// Members crossing zero from many threads: the hold is taken and given back in step.
TEST_F(StubManagerTest, ConcurrentJoinsAndLeavesKeepTheHoldBalanced)
{
    constexpr int kThreads = 8, kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            FakeMember member(OnDisconnect::kSucceed);
            for (int i = 0; i < kRounds; ++i) {
                registry->Join(member.Identity());
                registry->Leave(member.Identity());
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(registry->Count(), 0u);
    EXPECT_EQ(registry->AddRef(), 2u) << "only the owner's and this one";
    registry->Release();
}

// An owner that shares its lock with the registry finds and joins it in one
// locked step (JoinLocked); every other member step waits for that lock.
TEST_F(StubManagerTest, SharedMemberLockGuardsTheMembers)
{
    static Quellmar::CShortLock shared;  // outlives the registry
    registry->ShareMemberLock(&shared);
    EXPECT_EQ(&registry->MemberLock(), &shared);
    FakeMember first(OnDisconnect::kSucceed), second(OnDisconnect::kSucceed);
    {
        std::lock_guard<Quellmar::CShortLock> hold(shared);
        EXPECT_TRUE(registry->JoinLocked(first.Identity())) << "the first member";
    }
    EXPECT_TRUE(registry->Contains(first.Identity()));

    std::atomic<bool> joined{false};
    std::thread joiner;
    {
        std::lock_guard<Quellmar::CShortLock> hold(shared);
        joiner = std::thread([&] {
            registry->Join(second.Identity());
            joined = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(joined.load()) << "joined while the owner held the lock";
    }
    joiner.join();
    EXPECT_TRUE(registry->Contains(second.Identity()));
    EXPECT_EQ(registry->AddRef(), 3u) << "the owner's, one for the joined members, this test's";
    registry->Release();
    registry->Leave(first.Identity());
    registry->Leave(second.Identity());
    EXPECT_EQ(registry->Count(), 0u);
    EXPECT_EQ(registry->AddRef(), 2u) << "the hold went with the last leave";
    registry->Release();
}

TEST_F(StubManagerTest, LastReleaseWaitsForTheMembers)
{
    FakeMember* member = NewMember(OnDisconnect::kUnregisterSelf);
    registry.Reset();
    EXPECT_EQ(member->disconnects.load(), 1);
}

}  // namespace
