// The registry's unload wait on the GUI thread: its single pump per cycle
// dispatches what the application has queued, so a release queued there ends
// the wait in the first cycle.
#include "base_fakes.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <chrono>

using namespace basetest;

namespace {

TEST(RegistryPump, ReleaseQueuedOnTheGuiThreadEndsTheWaitInItsFirstCycle)
{
    auto registry = MakeRegistry();
    ASSERT_NE(registry.get(), nullptr);
    FakeMember member(OnDisconnect::kSucceed, registry.get());  // disconnected, but still registered
    registry->Add(member.Identity());
    bool released = false;
    QMetaObject::invokeMethod(
        qApp, [&] { registry->Remove(member.Identity()), released = true; }, Qt::QueuedConnection);

    const auto start = std::chrono::steady_clock::now();
    registry->WaitForRelease();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(released) << "the pump dispatched the queued release";
    EXPECT_EQ(registry->Count(), 0u);
    EXPECT_EQ(member.disconnects.load(), 1) << "one cycle";
    EXPECT_LT(elapsed, long(Quellmar::CStubManager::kReleasePauseMs)) << "no pause after the release";
    QCoreApplication::processEvents();  // nothing of this test stays queued
    registry->Remove(member.Identity());
}

}  // namespace
