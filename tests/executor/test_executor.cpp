// Synchronous calls on the GUI thread from the GUI thread itself and from host threads.
#include "gui_fixture.h"

#include "Quellmar/WindowThreadExecutor.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Quellmar::ExecuteInWindowThread;

namespace {

using Clock = std::chrono::steady_clock;

HWND Handle(QWidget* w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w->winId())); }
DWORD Tid() { return static_cast<DWORD>(::gettid()); }
long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

struct Probe {
    std::atomic<int> runs{0};
    std::atomic<DWORD> tid{0};
};

void Record(void* data)
{
    auto* p = static_cast<Probe*>(data);
    p->tid = Tid();
    ++p->runs;
}

void Throw(void* data)
{
    ++static_cast<Probe*>(data)->runs;
    throw std::runtime_error("callback failed");
}

enum class Path { SameThread, HostThread };

int Call(Path path, HWND h, Quellmar::WindowThreadCallback cb, void* data)
{
    int r = -1;
    if (path == Path::SameThread)
        r = ExecuteInWindowThread(h, cb, data);
    else
        exectest::OnHostThread([&] { r = ExecuteInWindowThread(h, cb, data); });
    return r;
}

TEST(WindowThreadExecutor, RunsOnTheGuiThreadOnBothPathsAndReportsWhetherTheCallbackFinished)
{
    QWidget w;
    HWND h = Handle(&w);
    struct Case {
        const char* name;
        Path path;
        Quellmar::WindowThreadCallback callback;
        int expected;
        int expectedRuns;
    };
    const Case cases[] = {
        {"same thread", Path::SameThread, &Record, 1, 1},
        {"host thread", Path::HostThread, &Record, 1, 1},
        {"same thread, no callback", Path::SameThread, nullptr, 1, 0},
        {"host thread, no callback", Path::HostThread, nullptr, 1, 0},
        {"same thread, throwing", Path::SameThread, &Throw, 0, 1},
        {"host thread, throwing", Path::HostThread, &Throw, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        EXPECT_EQ(Call(c.path, h, c.callback, &probe), c.expected);
        EXPECT_EQ(probe.runs.load(), c.expectedRuns);
        if (c.callback == &Record) {
            EXPECT_EQ(probe.tid.load(), Tid());
        }
    }
    // The GUI thread went on after the throwing callbacks.
    Probe after;
    EXPECT_EQ(Call(Path::HostThread, h, &Record, &after), 1);
    EXPECT_EQ(after.runs.load(), 1);
}

TEST(WindowThreadExecutor, NoWindowOfThisProcessMeansNothingRuns)
{
    HWND gone;
    {
        QWidget w;
        gone = Handle(&w);
    }
    for (HWND h : {static_cast<HWND>(nullptr), gone}) {
        Probe probe;
        EXPECT_EQ(ExecuteInWindowThread(h, &Record, &probe), 0);
        exectest::OnHostThread([&] { EXPECT_EQ(ExecuteInWindowThread(h, &Record, &probe), 0); });
        EXPECT_EQ(probe.runs.load(), 0);
    }
}

TEST(WindowThreadExecutor, TwoArgumentFormPassesBothValues)
{
    QWidget w;
    HWND h = Handle(&w);
    struct Seen {
        void* first = nullptr;
        void* second = nullptr;
        DWORD tid = 0;
    };
    static Seen seen;
    int a = 0, b = 0;
    int r = 0;
    exectest::OnHostThread([&] {
        r = ExecuteInWindowThread(
            h, [](void* x, void* y) { seen = Seen{x, y, Tid()}; }, &a, &b);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(seen.first, &a);
    EXPECT_EQ(seen.second, &b);
    EXPECT_EQ(seen.tid, Tid());
}

struct Log {
    std::mutex lock;
    std::vector<std::pair<int, int>> entries;  // (host, sequence)
    DWORD gui = 0;
    bool offThread = false;
};
struct Entry {
    Log* log;
    int host;
    int seq;
};

TEST(WindowThreadExecutor, CallsFromSeveralHostThreadsAllRunInOrderPerThread)
{
    QWidget w;
    HWND h = Handle(&w);
    Log log;
    log.gui = Tid();
    constexpr int kHosts = 4, kCalls = 25;
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> hosts;
    for (int host = 0; host < kHosts; ++host) {
        hosts.emplace_back([&, host] {
            for (int seq = 0; seq < kCalls; ++seq) {
                Entry e{&log, host, seq};
                const int r = ExecuteInWindowThread(
                    h,
                    [](void* d) {
                        auto* e = static_cast<Entry*>(d);
                        std::lock_guard<std::mutex> lock(e->log->lock);
                        if (Tid() != e->log->gui)
                            e->log->offThread = true;
                        e->log->entries.emplace_back(e->host, e->seq);
                    },
                    &e);
                if (r != 1)
                    ++failures;
            }
            ++finished;
        });
    }
    EXPECT_TRUE(exectest::PumpUntil([&] { return finished.load() == kHosts; }, 60000));
    for (auto& t : hosts)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(log.offThread);
    ASSERT_EQ(log.entries.size(), size_t(kHosts * kCalls));
    std::vector<int> next(kHosts, 0);
    for (const auto& [host, seq] : log.entries)
        EXPECT_EQ(seq, next[host]++) << "host " << host;
}

TEST(WindowThreadExecutor, HostThreadsCallingWithoutPauseLeaveTheGuiThreadItsOwnEvents)
{
    // Each host queues its next call as soon as the last one is done. A pass
    // that ran until the queue was empty never ended, and the application's
    // own events (here a timer) waited until the hosts gave up.
    QWidget w;
    HWND h = Handle(&w);
    std::atomic<bool> stop{false}, gaveUp{false};
    std::atomic<int> calls{0}, finished{0};
    std::vector<std::thread> hosts;
    for (int host = 0; host < 4; ++host) {
        hosts.emplace_back([&] {
            const auto start = Clock::now();
            while (!stop) {
                if (MsSince(start) > 10000) {
                    gaveUp = true;
                    break;
                }
                ExecuteInWindowThread(
                    h,
                    [](void* n) {
                        ++*static_cast<std::atomic<int>*>(n);
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    },
                    &calls);
            }
            ++finished;
        });
    }
    EXPECT_TRUE(exectest::PumpUntil([&] { return calls.load() >= 200; }, 60000));
    QTimer::singleShot(0, [&] { stop = true; });
    EXPECT_TRUE(exectest::PumpUntil([&] { return finished.load() == 4; }, 60000));
    for (auto& t : hosts)
        t.join();
    EXPECT_FALSE(gaveUp.load()) << "the timer waited until the hosts stopped calling";
}

// Counts the wake-up messages the GUI thread retrieves.
std::atomic<int> g_wakeUps{0};
LRESULT CALLBACK CountWakeUps(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<const MSG*>(lParam)->message == WM_NULL)
        ++g_wakeUps;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowThreadExecutor, CallersQueuedWhileTheGuiThreadIsBusyShareOneWakeUp)
{
    QWidget w;
    HWND h = Handle(&w);
    exectest::PumpUntil([] { return false; }, 50);  // nothing left over
    HHOOK counter = SetWindowsHookExW(WH_GETMESSAGE, &CountWakeUps, nullptr, Tid());
    ASSERT_NE(counter, nullptr);
    g_wakeUps = 0;
    constexpr int kHosts = 4;
    Probe probe;
    std::atomic<int> calling{0}, done{0};
    std::atomic<int> results[kHosts];
    std::vector<std::thread> hosts;
    for (int i = 0; i < kHosts; ++i) {
        hosts.emplace_back([&, i] {
            ++calling;
            results[i] = ExecuteInWindowThread(h, &Record, &probe);
            ++done;
        });
    }
    // The GUI thread is busy (retrieves no message) while they all queue.
    while (calling.load() < kHosts)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(exectest::PumpUntil([&] { return done.load() == kHosts; }));
    for (auto& t : hosts)
        t.join();
    UnhookWindowsHookEx(counter);
    EXPECT_EQ(probe.runs.load(), kHosts);
    for (const auto& r : results)
        EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(g_wakeUps.load(), 1) << "the callers woke the thread each on its own";
}

TEST(WindowThreadExecutor, HooksStayBetweenCallsAndTheThreadRemovesThemOnceIdle)
{
    QWidget w;
    HWND h = Handle(&w);
    auto& executor = Quellmar::TheWindowThreadExecutor();
    // A request queued by hand runs only while the thread has the executor's hooks.
    auto runsQueuedByHand = [&](int pumpMs) {
        Probe probe;
        Quellmar::WindowThreadRequest request;
        request.callback = &Record;
        request.data = &probe;
        request.threadId = Tid();
        executor.QueueRequest(&request);
        PostThreadMessageW(Tid(), WM_NULL, 0, 0);
        exectest::PumpUntil([&] { return probe.runs.load() > 0; }, pumpMs);
        if (probe.runs.load() > 0)
            return true;
        EXPECT_TRUE(executor.WithdrawRequest(&request));
        return false;
    };
    Probe probe;
    ASSERT_EQ(Call(Path::HostThread, h, &Record, &probe), 1);
    EXPECT_TRUE(runsQueuedByHand(2000)) << "the hooks went with the call";

    // Idle past the time they stay; the thread's next hook pass removes them.
    std::this_thread::sleep_for(std::chrono::milliseconds(Quellmar::WindowThreadExecutor::kHookLingerMs + 200));
    PostThreadMessageW(Tid(), WM_NULL, 0, 0);
    exectest::PumpUntil([] { return false; }, 100);
    EXPECT_FALSE(runsQueuedByHand(300)) << "the hooks stayed while no call needed them";
    EXPECT_EQ(Call(Path::HostThread, h, &Record, &probe), 1);
    EXPECT_EQ(probe.runs.load(), 2);
}

TEST(WindowThreadExecutor, ACallerWithAnEventLoopKeepsItGoingWhileItWaits)
{
    // A thread with an event loop calls the GUI thread, whose callback calls
    // back into that thread: it is served only because the first caller's
    // wait keeps the caller's own loop, and with it its hooks, going.
    QWidget w;
    HWND h = Handle(&w);
    struct Ctx {
        HWND window;
        std::atomic<DWORD> worker{0};
        std::atomic<int> outer{-1};
        std::atomic<int> inner{-1};
        std::atomic<DWORD> innerRanOn{0};
    } ctx;
    ctx.window = h;
    QThread* worker = QThread::create([&ctx] {
        ctx.worker = Tid();
        // A message queue of its own, through which calls reach it.
        HHOOK own = SetWindowsHookExW(
            WH_GETMESSAGE, [](int c, WPARAM wp, LPARAM lp) { return CallNextHookEx(nullptr, c, wp, lp); }, nullptr,
            Tid());
        UnhookWindowsHookEx(own);
        ctx.outer = ExecuteInWindowThread(
            ctx.window,
            [](void* d) {
                auto* c = static_cast<Ctx*>(d);
                c->inner = Quellmar::ExecuteInThread(
                    c->worker, [](void* r) { *static_cast<std::atomic<DWORD>*>(r) = Tid(); }, &c->innerRanOn);
            },
            &ctx);
    });
    worker->start();
    EXPECT_TRUE(exectest::PumpUntil([&] { return ctx.outer.load() != -1; }, 20000));
    worker->wait();
    delete worker;
    EXPECT_EQ(ctx.outer.load(), 1);
    EXPECT_EQ(ctx.inner.load(), 1);
    EXPECT_EQ(ctx.innerRanOn.load(), ctx.worker.load());
}

TEST(WindowThreadExecutor, CallsWaitOutMessagesTheGuiThreadSendsItself)
{
    // A window message the thread sends itself comes in the middle of its own
    // work; a host's call run there could delete the window under it.
    QWidget w;
    w.show();
    HWND h = Handle(&w);
    Probe probe;
    std::atomic<bool> calling{false};
    std::atomic<int> r{-1};
    std::thread host([&] {
        calling = true;
        r = ExecuteInWindowThread(h, &Record, &probe);
    });
    while (!calling.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the call is queued
    w.setWindowTitle("sent by the thread itself");
    w.resize(120, 80);
    w.hide();
    EXPECT_EQ(probe.runs.load(), 0) << "the call ran inside a message the thread sent itself";
    EXPECT_TRUE(exectest::PumpUntil([&] { return r.load() != -1; }));
    host.join();
    EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST(WindowThreadExecutor, CallsAreServedInsideAModalDialogLoop)
{
    QWidget w;
    HWND h = Handle(&w);
    QDialog dialog(&w);
    struct Ctx {
        QDialog* dialog;
        std::atomic<bool> inLoop{false};
        bool sawModal = false;
        int opened = 0;
    } ctx{&dialog};

    // Host A's callback opens the dialog; host B calls once its loop runs and closes it.
    std::atomic<int> ra{-1}, rb{-1};
    std::thread a([&] {
        ra = ExecuteInWindowThread(
            h,
            [](void* d) {
                auto* c = static_cast<Ctx*>(d);
                ++c->opened;
                QTimer::singleShot(0, c->dialog, [c] { c->inLoop = true; });
                c->dialog->exec();
            },
            &ctx);
    });
    std::thread b([&] {
        while (!ctx.inLoop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rb = ExecuteInWindowThread(
            h,
            [](void* d) {
                auto* c = static_cast<Ctx*>(d);
                c->sawModal = QApplication::activeModalWidget() == c->dialog;
                c->dialog->accept();
            },
            &ctx);
    });
    EXPECT_TRUE(exectest::PumpUntil([&] { return rb.load() != -1 && ra.load() != -1; }));
    a.join();
    b.join();
    EXPECT_EQ(ra.load(), 1);
    EXPECT_EQ(rb.load(), 1);
    EXPECT_TRUE(ctx.sawModal);
    EXPECT_EQ(ctx.opened, 1);
}

// The GUI thread does not pump for longer than one slice.
TEST(WindowThreadExecutor, BlockedGuiThreadGivesNotRunAfterOneSliceAndTheCallNeverRunsLater)
{
    QWidget w;
    HWND h = Handle(&w);
    Probe probe;
    std::atomic<int> result{-1};
    std::atomic<long long> elapsed{0};
    std::thread host([&] {
        const auto start = Clock::now();
        result = ExecuteInWindowThread(h, &Record, &probe);
        elapsed = MsSince(start);
    });
    const auto start = Clock::now();
    while (result.load() == -1 && MsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // blocked: no events
    host.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_GE(elapsed.load(), 2900);
    EXPECT_LT(elapsed.load(), 8000);

    // The wake-up message is still queued; retrieving it now runs nothing.
    exectest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(probe.runs.load(), 0);
}

class HoldBack {
public:
    explicit HoldBack(DWORD tid)
    {
        WCHAR name[32];
        Quellmar::FormatThreadLockEventName(tid, name, 32);
        event_ = CreateEventW(nullptr, TRUE, FALSE, name);
    }
    ~HoldBack() { Close(); }
    bool IsOpen() const { return event_ != nullptr; }
    void Close()
    {
        if (event_)
            CloseHandle(event_);
        event_ = nullptr;
    }

private:
    HANDLE event_ = nullptr;
};

TEST(WindowThreadExecutor, HoldBackEventKeepsTheCallerWaitingAndTheCallRunsAsSoonAsItIsGone)
{
    QWidget w;
    HWND h = Handle(&w);
    const DWORD gui = Tid();
    HoldBack hold(gui);
    ASSERT_TRUE(hold.IsOpen());
    EXPECT_TRUE(Quellmar::ThreadLockEventExists(gui));

    Probe probe;
    std::atomic<int> result{-1};
    std::thread host([&] { result = ExecuteInWindowThread(h, &Record, &probe); });
    // The GUI thread pumps (and passes its hooks) while held back, past a
    // whole slice: nothing runs, and its wake-up is spent.
    exectest::PumpUntil([] { return false; }, 4000);
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(probe.runs.load(), 0);

    // Gone: the waiting caller wakes the thread again itself, well within a slice.
    hold.Close();
    EXPECT_FALSE(Quellmar::ThreadLockEventExists(gui));
    const auto closed = Clock::now();
    EXPECT_TRUE(exectest::PumpUntil([&] { return result.load() != -1; }, 10000));
    const long long afterClose = MsSince(closed);
    host.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_LT(afterClose, 2000);
}

// A GUI thread still busy when the hold-back event goes gets a whole slice
// from then on, however early in a slice the event went and whether or not a
// pass went by the call while it was held: the call runs if the thread is free
// within it, and is withdrawn (never to run) if not. The slice counts from the
// caller's last sight of the event, which a loaded machine may put well before
// the close: the margins are a second or more either way.
TEST(WindowThreadExecutor, HeldCallOverABusyThreadGetsAWholeSliceAfterTheEventIsGone)
{
    struct Row {
        const char* name;
        long long pumpMs;   // the thread pumps this long after the call starts, then is busy
        long long closeMs;  // the event goes this long after the call starts
        bool freed;         // the thread is free again a second after the close
    };
    const Row rows[] = {
        {"a pass went by it; busy for good", 500, 500, false},
        {"busy from the start; closed in the slice; busy for good", 0, 2000, false},
        {"busy from the start; closed early in the slice; free a second later", 0, 1000, true},
        {"busy from the start; closed late in the slice; free a second later", 0, 2500, true},
    };
    QWidget w;
    HWND h = Handle(&w);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HoldBack hold(Tid());
        ASSERT_TRUE(hold.IsOpen());
        Probe probe;
        std::atomic<bool> started{false};
        std::atomic<int> result{-1};
        Clock::time_point callStart;
        std::thread host([&] {
            callStart = Clock::now();
            started = true;
            result = ExecuteInWindowThread(h, &Record, &probe);
        });
        while (!started.load())
            std::this_thread::yield();
        // Busy: sleeps without serving events.
        auto busyUntil = [&](Clock::time_point from, long long ms) {
            while (result.load() == -1 && MsSince(from) < ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        if (row.pumpMs)
            exectest::PumpUntil([] { return false; }, int(row.pumpMs));
        busyUntil(callStart, row.closeMs);
        EXPECT_EQ(result.load(), -1) << "held while the event exists";
        hold.Close();
        const auto closed = Clock::now();
        if (row.freed) {
            busyUntil(closed, 1000);
            EXPECT_TRUE(exectest::PumpUntil([&] { return result.load() != -1; }, 10000));
            host.join();
            EXPECT_EQ(result.load(), 1);
            EXPECT_EQ(probe.runs.load(), 1);
            continue;
        }
        busyUntil(closed, 20000);
        const long long afterClose = MsSince(closed);
        host.join();
        EXPECT_EQ(result.load(), 0);
        EXPECT_GE(afterClose, 2000) << "a slice after the close, not the end of the one it went in";
        exectest::PumpUntil([] { return false; }, 200);
        EXPECT_EQ(probe.runs.load(), 0) << "withdrawn: never runs later";
    }
}

// Unload while calls are inside: the executor is destroyed on the thread
// that unloads and must neither free its tables under a call nor wait
// without limit. (Hooks serve the process's own executor, so a separate one
// has its queue drained by hand here.)
TEST(WindowThreadExecutor, DestroyedWhileAQueuedCallRunsWaitsForItToEnd)
{
    auto* executor = new Quellmar::WindowThreadExecutor;
    std::atomic<bool> started{false};
    Quellmar::WindowThreadRequest request;
    request.callback = [](void* data) {
        *static_cast<std::atomic<bool>*>(data) = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    request.data = &started;
    std::thread target([&] {
        request.threadId = Tid();
        executor->QueueRequest(&request);
        executor->RunPendingRequests(Tid());
    });
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    delete executor;
    const long long destroyMs = MsSince(start);
    target.join();
    EXPECT_EQ(request.result, 1);
    EXPECT_TRUE(request.state.load() & Quellmar::WindowThreadRequest::Done);
    EXPECT_GE(destroyMs, 200) << "waited for the call inside";
    EXPECT_LT(destroyMs, static_cast<long long>(Quellmar::WindowThreadExecutor::kUnloadBudgetMs));
}

TEST(WindowThreadExecutor, DestroyedUnderACallerPastTheBudgetKeepsItsTablesForIt)
{
    QWidget w;
    HWND h = Handle(&w);
    // Storage that outlives the object, as a file-scope object's does.
    alignas(Quellmar::WindowThreadExecutor) static unsigned char storage[sizeof(Quellmar::WindowThreadExecutor)];
    auto* executor = new (storage) Quellmar::WindowThreadExecutor;
    Probe probe;
    std::atomic<int> result{-1};
    std::atomic<bool> calling{false};
    std::thread host([&] {
        calling = true;
        result = executor->Execute(h, &Record, &probe) ? 1 : 0;
    });
    // The GUI thread does not pump: the request stays queued while the
    // executor goes, here, after its bounded wait. Counted from the call, not
    // from the thread's start, which a loaded machine may hold up.
    while (!calling.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    executor->~WindowThreadExecutor();
    const long long destroyMs = MsSince(start);
    EXPECT_GE(destroyMs, static_cast<long long>(Quellmar::WindowThreadExecutor::kUnloadBudgetMs) - 50);
    EXPECT_LT(destroyMs, 2500);
    // Its hooks are gone, so pumping runs nothing; the caller withdraws at the
    // end of its slice, on tables that are still there.
    exectest::PumpUntil([&] { return result.load() >= 0; });
    host.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(WindowThreadExecutor, OwnHoldBackEventsAreCreatedOnceAndClosed)
{
    const DWORD tid = Tid();
    EXPECT_FALSE(Quellmar::ThreadLockEventExists(tid));
    Quellmar::CreateThreadLockEvent(tid);
    Quellmar::CreateThreadLockEvent(tid);
    EXPECT_TRUE(Quellmar::ThreadLockEventExists(tid));
    Quellmar::CloseThreadLockEvent(tid);
    EXPECT_FALSE(Quellmar::ThreadLockEventExists(tid));
    Quellmar::CloseThreadLockEvent(tid);  // nothing left: no effect

    WCHAR name[32];
    Quellmar::FormatThreadLockEventName(3308, name, 32);
    const std::string pid = std::to_string(::getpid());
    const std::u16string expected = u"OVTLE" + std::u16string(pid.begin(), pid.end()) + u"P3308";
    EXPECT_EQ(std::u16string(name), expected);
}

TEST(WindowThreadExecutor, OwnProcessWindowLookupWalksTheParentChain)
{
    QWidget top;
    auto* child = new QWidget(&top);
    HWND h = Handle(child);
    EXPECT_EQ(Quellmar::FindOwnProcessWindow(h), h);
    EXPECT_EQ(Quellmar::GetOwnProcessWindowThread(h), Tid());
    EXPECT_EQ(Quellmar::FindOwnProcessWindow(nullptr), nullptr);
    EXPECT_EQ(Quellmar::GetOwnProcessWindowThread(nullptr), 0u);
}

}  // namespace

#include <QProcess>

namespace {

TEST(WindowThreadExecutor, GuiThreadThatIsNotTheMainThread)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--foreign-gui-thread"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    EXPECT_NE(output.find("ok: it ran on the GUI thread"), std::string::npos) << output;
}

}  // namespace
