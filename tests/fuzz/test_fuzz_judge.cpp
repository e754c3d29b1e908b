// The fuzzer's judge of a running call: the application hangs by its GUI
// thread, a host-thread call by what it blocks, not by its time alone.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "fuzz_judge.h"

namespace fuzz {
namespace {

TEST(FuzzJudge, JudgesByWhatTheCallHolds)
{
    const JudgeLimits limits{10000, 40000};
    struct Row {
        const char* what;
        Look look;
        Verdict verdict;
    } rows[] = {
        {"no call", {100000, 0, false, 0, 0, 0}, Verdict::Running},
        {"a host call of 30 s, the GUI thread free and serving, no lock waited on",
         {130000, 100000, true, 129990, 129995, 0}, Verdict::Running},
        {"the same past the ceiling: the host's own time, no fault",
         {141000, 100000, true, 140990, 140995, 0}, Verdict::LongHostCall},
        {"a GUI-thread call that serves nothing for 10 s", {110100, 100000, false, 99000, 0, 0},
         Verdict::ServesNothing},
        {"a host call whose work holds the GUI thread, served nothing", {111000, 100000, true, 100500, 100400, 0},
         Verdict::ServesNothing},
        {"a host call whose work runs a loop of its own on the GUI thread", {111000, 100000, true, 110990, 100400, 0},
         Verdict::HoldsGui},
        {"a GUI-thread call in a loop of its own for 10 s", {110100, 100000, false, 110050, 0, 0}, Verdict::HoldsGui},
        {"a GUI-thread call of 9 s", {109000, 100000, false, 100000, 0, 0}, Verdict::Running},
        {"a host call that holds a lock an unload takes", {115000, 100000, true, 114990, 114995, 104000},
         Verdict::HoldsLock},
        {"a host call the probe waited on for a moment", {115000, 100000, true, 114990, 114995, 114000},
         Verdict::Running},
    };
    for (const Row& r : rows) EXPECT_EQ(int(Judge(r.look, limits)), int(r.verdict)) << r.what;
    EXPECT_FALSE(IsFault(Verdict::LongHostCall));
    EXPECT_TRUE(IsFault(Verdict::ServesNothing));
}

// The judge at work, with small limits: a verdict or none while the GUI
// thread pumps. The limits leave a loaded machine its margins: the heartbeat
// (50 ms) has 20 times its period before the GUI thread counts as serving
// nothing, a call meant to run long runs 2.5 times the hang limit, and the
// ceiling is 3 times that call.
constexpr long long kHangMs = 1000, kLongCallMs = 2500, kCeilingMs = 8000;

void Sleep(long long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for `done`, at most a minute (a judge that never decides fails the test, not the suite).
void Until(const std::function<bool()>& done)
{
    for (int k = 0; k < 6000 && !done(); ++k) Sleep(10);
}

struct Watched {
    std::atomic<int> verdict{-1};
    std::mutex unloadLock;
    CallJudge judge{JudgeLimits{kHangMs, kCeilingMs}, [this] { std::lock_guard<std::mutex> hold(unloadLock); },
                    [this](Verdict v, long) { verdict = int(v); }};

    // Runs body on a host thread while this (the GUI) thread serves events.
    void OnHost(const std::function<void()>& body)
    {
        judge.Begin(1, true);
        std::atomic<bool> finished{false};
        std::thread host([&] {
            body();
            finished = true;
        });
        while (!finished) {
            judge.Free();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host.join();
        judge.End();
    }
};

TEST(FuzzJudge, AHostCallThatRunsLongHoldingNothingIsNoHang)
{
    Watched w;
    w.OnHost([] { Sleep(kLongCallMs); });
    EXPECT_EQ(w.verdict, -1);
    // Past the ceiling: stopped there, no fault.
    w.OnHost([&] { Until([&] { return w.verdict >= 0; }); });
    EXPECT_EQ(w.verdict, int(Verdict::LongHostCall));
}

TEST(FuzzJudge, AGuiThreadThatServesNothingHangs)
{
    Watched w;
    w.judge.Begin(2, false);
    Until([&] { return w.verdict >= 0; });
    w.judge.End();
    EXPECT_EQ(w.verdict, int(Verdict::ServesNothing));
}

TEST(FuzzJudge, AHostCallThatHoldsWhatAnUnloadTakesHangs)
{
    Watched w;
    w.OnHost([&] {
        std::lock_guard<std::mutex> hold(w.unloadLock);
        Until([&] { return w.verdict >= 0; });
    });
    EXPECT_EQ(w.verdict, int(Verdict::HoldsLock));
}

}  // namespace
}  // namespace fuzz
