// The registry's unload wait on the GUI thread: its single pump per cycle
// dispatches what the application has queued, so a release queued there ends
// the wait in the first cycle.
#include "base_fakes.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>

using namespace basetest;

namespace {

// No pause after the release: one that paused would take it every time; a
// loaded machine may hold up one wait that long, not every one, so the
// quickest of a few is what shows it.
TEST(RegistryPump, ReleaseQueuedOnTheGuiThreadEndsTheWaitInItsFirstCycle)
{
    auto registry = MakeRegistry();
    ASSERT_NE(registry.get(), nullptr);
    const long pause = long(Quellmar::CStubManager::kReleasePauseMs);
    long quickest = LONG_MAX;
    for (int wait = 0; wait < 5 && quickest >= pause; ++wait) {
        FakeMember member(OnDisconnect::kSucceed, registry.get());  // disconnected, but still registered
        registry->Add(member.Identity());
        bool released = false;
        QMetaObject::invokeMethod(
            qApp, [&] { registry->Remove(member.Identity()), released = true; }, Qt::QueuedConnection);

        const auto start = std::chrono::steady_clock::now();
        registry->WaitForRelease();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        quickest = std::min(quickest, long(elapsed));

        EXPECT_TRUE(released) << "the pump dispatched the queued release";
        EXPECT_EQ(registry->Count(), 0u);
        EXPECT_EQ(member.disconnects.load(), 1) << "one cycle";
        QCoreApplication::processEvents();  // nothing of this test stays queued
        registry->Remove(member.Identity());
    }
    EXPECT_LT(quickest, pause) << "no pause after the release";
}

}  // namespace
