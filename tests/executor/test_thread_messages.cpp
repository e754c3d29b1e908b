// Thread hooks, thread messages and the COM-aware wait over Qt event loops.
#include "gui_fixture.h"

#include <windows.h>
#include <winplat/hooks.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Drives thread hooks and posted messages through Qt event loops and checks which procedure runs,
// on which thread and in what order. Hook procedures append what they receive to shared lists; a
// test clears the list, posts, lets the receiving loop run and then compares. Later tests cover
// removing a hook while its procedure is still running, and waits that must keep the GUI thread's
// events moving. Tid gives the kernel thread id, which is the id the hook and post calls are
// given.
DWORD Tid() { return static_cast<DWORD>(::gettid()); }

// Holds a copy of the message, because the pointer a hook receives need not outlive the call.
struct Seen {
    std::string hook;
    DWORD tid;
    int code;
    WPARAM wParam;
    MSG msg;
};
// Guards g_seen, which hooks fill on the receiving thread while a test may be polling from
// another.
std::mutex g_lock;
std::vector<Seen> g_seen;
// Read by NamedHook<2> alone. When false, that hook swallows the message; the test that clears it
// sets it back for the tests that follow.
bool g_passOn = true;

// Each N yields a separate function, so one body can stand in a chain as several distinguishable
// hooks.
template <int N>
LRESULT CALLBACK NamedHook(int code, WPARAM wParam, LPARAM lParam)
{
    {
        // The inner block releases the lock before CallNextHookEx. The next hook in the chain may
        // be another NamedHook that takes the same non-recursive mutex on the same thread, which
        // would deadlock.
        std::lock_guard<std::mutex> lock(g_lock);
        g_seen.push_back({"hook" + std::to_string(N), Tid(), code, wParam, *reinterpret_cast<MSG*>(lParam)});
    }
    return (N == 2 && !g_passOn) ? 42 : CallNextHookEx(nullptr, code, wParam, lParam) + N;
}

// Returns a copy made under the lock, so callers can poll it while hooks are still adding entries.
std::vector<std::string> SeenNames()
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<std::string> names;
    for (const auto& s : g_seen)
        names.push_back(s.hook);
    return names;
}

void ClearSeen()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_seen.clear();
}

TEST(ThreadMessages, PostedMessagePassesTheHookChainOnTheReceivingThreadNewestFirst)
{
    const DWORD gui = Tid();
    ClearSeen();
    g_passOn = true;
    HHOOK h1 = nullptr, h2 = nullptr;
    // Hooks are installed and the message is posted from another thread, while the records must
    // carry the GUI thread's id: the target thread runs the procedures, not the installer.
    exectest::OnHostThread([&] {
        h1 = SetWindowsHookExW(WH_GETMESSAGE, &NamedHook<1>, nullptr, gui);
        h2 = SetWindowsHookExW(WH_GETMESSAGE, &NamedHook<2>, nullptr, gui);
        EXPECT_TRUE(PostThreadMessageW(gui, WM_USER + 7, 11, -5));
    });
    ASSERT_NE(h1, nullptr);
    ASSERT_NE(h2, nullptr);
    // Returns as soon as both hooks have recorded the message, or gives up after 2 seconds and
    // lets the comparison below fail.
    exectest::PumpUntil([] { return SeenNames().size() >= 2; }, 2000);
    ASSERT_EQ(SeenNames(), (std::vector<std::string>{"hook2", "hook1"}));
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.tid, gui);
        EXPECT_EQ(s.code, HC_ACTION);
        EXPECT_EQ(s.wParam, WPARAM(PM_REMOVE));
        EXPECT_EQ(s.msg.hwnd, nullptr);
        EXPECT_EQ(s.msg.message, UINT(WM_USER + 7));
        EXPECT_EQ(s.msg.wParam, WPARAM(11));
        EXPECT_EQ(s.msg.lParam, LPARAM(-5));
    }

    // A hook that does not pass the message on ends the chain.
    ClearSeen();
    // hook2, the newest, now returns 42 without calling on, so hook1 must not see the message.
    g_passOn = false;
    EXPECT_TRUE(PostThreadMessageW(gui, WM_NULL, 0, 0));
    // The condition never holds, so this pumps for the full 100 ms and gives a hook that should
    // stay silent the time to show up.
    exectest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(SeenNames(), (std::vector<std::string>{"hook2"}));

    ClearSeen();
    EXPECT_TRUE(UnhookWindowsHookEx(h2));
    // A handle is good for one removal; the second attempt must fail and set the error checked
    // next.
    EXPECT_FALSE(UnhookWindowsHookEx(h2));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HOOK_HANDLE));
    EXPECT_TRUE(PostThreadMessageW(gui, WM_NULL, 0, 0));
    exectest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(SeenNames(), (std::vector<std::string>{"hook1"}));
    EXPECT_TRUE(UnhookWindowsHookEx(h1));
    EXPECT_EQ(CallNextHookEx(nullptr, 0, 0, 0), 0);  // outside any hook
    g_passOn = true;
}

TEST(ThreadMessages, MessagesAreRetrievedInsideNestedModalLoops)
{
    const DWORD gui = Tid();
    ClearSeen();
    HHOOK h = SetWindowsHookExW(WH_GETMESSAGE, &NamedHook<1>, nullptr, gui);
    ASSERT_NE(h, nullptr);
    QDialog dialog;
    std::atomic<bool> seenInLoop{false};
    // A zero timer fires only when a loop runs, which here is the one inside dialog.exec(). The
    // GUI thread blocks in join() meanwhile, so the post has to complete without waiting for the
    // message to be retrieved.
    QTimer::singleShot(0, &dialog, [&] {
        std::thread([gui] { PostThreadMessageW(gui, WM_USER, 1, 2); }).join();
    });
    QTimer poll;
    // Runs in the dialog's own loop. seenInLoop becomes true only if the hook's record is found
    // while the dialog is still up; if the safety net closes it first, it stays false and the test
    // fails.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!SeenNames().empty()) {
            seenInLoop = dialog.isVisible();
            dialog.accept();
        }
    });
    poll.start(5);
    QTimer::singleShot(5000, &dialog, &QDialog::reject);  // safety net
    dialog.exec();
    EXPECT_TRUE(seenInLoop.load());
    UnhookWindowsHookEx(h);
}

TEST(ThreadMessages, HookAndPostFailuresReportTheWindowsErrors)
{
    const DWORD gui = Tid();
    struct Case {
        const char* name;
        int type;
        HOOKPROC proc;
        DWORD tid;
        DWORD error;
    };
    DWORD ended = 0;
    // Joined at once, so the id it leaves in `ended` belongs to a thread that no longer runs.
    std::thread([&] { ended = Tid(); }).join();
    const Case cases[] = {
        {"unsupported hook type", 2 /* keyboard */, &NamedHook<1>, gui, ERROR_INVALID_HOOK_FILTER},
        {"no procedure", WH_GETMESSAGE, nullptr, gui, ERROR_INVALID_FILTER_PROC},
        {"system-wide", WH_GETMESSAGE, &NamedHook<1>, 0, ERROR_HOOK_NEEDS_HMOD},
        {"ended thread", WH_CALLWNDPROC, &NamedHook<1>, ended, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the error left by the previous row, so that a call which sets none cannot pass on
        // an old value.
        SetLastError(0);
        EXPECT_EQ(SetWindowsHookExW(c.type, c.proc, nullptr, c.tid), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    // Receiving needs a message queue and a Qt event dispatcher.
    std::atomic<DWORD> plain{0}, queued{0};
    std::atomic<bool> release{false};
    std::thread plainThread([&] {
        plain = Tid();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::thread queueThread([&] {
        // Installing a hook gives this thread a queue but no event dispatcher. It thus covers the
        // second requirement, while plainThread has neither.
        HHOOK own = SetWindowsHookExW(WH_GETMESSAGE, &NamedHook<1>, nullptr, Tid());  // gives it a queue
        queued = Tid();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        UnhookWindowsHookEx(own);
    });
    // Both ids start at zero and are published by the threads themselves. Posting earlier would
    // test id 0 instead of a live thread.
    while (!plain || !queued)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (DWORD tid : {plain.load(), queued.load(), ended}) {
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageW(tid, WM_NULL, 0, 0)) << tid;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    }
    // Must precede the joins, since both threads loop until they see it.
    release = true;
    plainThread.join();
    queueThread.join();
}

// Records WM_QUIT alone, so the WM_NULL posted later to wake the thread leaves no entry and the
// list holds exactly one "quit".
LRESULT CALLBACK QuitLoopHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_QUIT) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_seen.push_back({"quit", Tid(), code, wParam, *msg});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ThreadMessages, ForeignThreadWithAnEventLoopReceivesUnderItsKernelThreadId)
{
    ClearSeen();
    std::atomic<DWORD> tid{0};
    std::atomic<bool> stop{false};
    std::thread foreign([&] {
        HHOOK h = SetWindowsHookExW(WH_GETMESSAGE, &QuitLoopHook, nullptr, GetCurrentThreadId());
        QEventLoop loop;  // adopted by Qt; now has an event dispatcher
        // Published only after the hook is set and the QEventLoop exists, so a nonzero tid tells
        // the main thread that this one is ready to receive.
        tid = GetCurrentThreadId();
        // `stop` alone ends this loop; the WM_QUIT it receives is an ordinary message here.
        while (!stop)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        UnhookWindowsHookEx(h);
    });
    while (!tid)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Gives the thread time to go to sleep in WaitForMoreEvents, so that the post has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(PostThreadMessageW(tid, WM_QUIT, 3, 4));
    for (int i = 0; i < 500 && SeenNames().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Set before the wake-up post. In the other order the thread could wake, find `stop` still
    // false and block again, and join() would hang.
    stop = true;
    PostThreadMessageW(tid, WM_NULL, 0, 0);  // wakes it to see `stop`
    foreign.join();
    ASSERT_EQ(SeenNames(), (std::vector<std::string>{"quit"}));
    EXPECT_EQ(g_seen[0].tid, tid.load());
    EXPECT_EQ(g_seen[0].msg.wParam, WPARAM(3));
}

struct Sent {
    UINT message;
    WPARAM wParam;
    HWND hwnd;
};
// Needs no lock: the hook is set for the test's own thread, so the list is filled and read on that
// thread.
std::vector<Sent> g_sent;

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    g_sent.push_back({cwp->message, cwp->wParam, cwp->hwnd});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ThreadMessages, CallWndProcHookSeesWindowEventsOfTheThreadsNativeWindows)
{
    QWidget w;
    // The native window is created before the hook goes in, so its handle is known and its
    // creation is not recorded.
    HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.winId()));
    g_sent.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &CallWndProcHook, nullptr, Tid());
    ASSERT_NE(hook, nullptr);
    w.show();
    w.setWindowTitle("title");
    w.hide();
    UnhookWindowsHookEx(hook);
    w.show();  // no longer hooked
    // Looks for one matching entry instead of comparing the whole list, as showing a window may
    // send other messages as well.
    auto has = [&](UINT m, WPARAM wp) {
        for (const Sent& s : g_sent) {
            if (s.message == m && s.wParam == wp && s.hwnd == h)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(WM_SHOWWINDOW, TRUE));
    EXPECT_TRUE(has(WM_SETTEXT, 0));
    EXPECT_TRUE(has(WM_SHOWWINDOW, FALSE));
    // Taken after the hook is gone. The first hide() was recorded as WM_SHOWWINDOW with FALSE;
    // this one must add nothing.
    const size_t count = g_sent.size();
    w.hide();
    EXPECT_EQ(g_sent.size(), count);
}

// A GUI-thread hook whose procedure lingers while another thread removes it.
struct LingeringHook {
    // A hook procedure has no context argument, so its settings and results are static. The test
    // resets them before each case.
    static HHOOK handle;
    static std::atomic<int> entered;
    static std::atomic<int> lingerMs;         // 0: returns at once
    static std::atomic<bool> removeItself;   // removes itself, waiting, from inside
    static std::atomic<bool> removalReturned;
    static std::atomic<bool> leftAfterRemoval;  // the removal had returned when it left
    static BOOL removedInside;

    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        // Counted before anything else, so a remover waiting for a nonzero value knows the
        // procedure is under way.
        ++entered;
        // Waits without limit from inside the very call being waited for. It can return only if
        // the removal does not count the caller's own call.
        if (removeItself)
            removedInside = winplat_UnhookWindowsHookExAndWait(handle, INFINITE);
        // Stays until the removal has returned or lingerMs has passed, whichever comes first; with
        // 0 the loop is skipped.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs.load());
        while (!removalReturned && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // True means the removal came back while the procedure was still running, false that it
        // had not returned by then.
        leftAfterRemoval = removalReturned.load();
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
HHOOK LingeringHook::handle = nullptr;
std::atomic<int> LingeringHook::entered{0};
std::atomic<int> LingeringHook::lingerMs{0};
std::atomic<bool> LingeringHook::removeItself{false};
std::atomic<bool> LingeringHook::removalReturned{false};
std::atomic<bool> LingeringHook::leftAfterRemoval{false};
BOOL LingeringHook::removedInside = FALSE;

// A module that unloads removes its hooks waiting for the hooked thread to
// leave their procedures; after the removal the procedure is never entered.
TEST(ThreadMessages, RemovalThatWaitsReturnsOnceTheHookedThreadHasLeftTheProcedure)
{
    enum class Removal { kIdle, kDuringCall, kFromInside, kTwice };
    struct Case {
        const char* name;
        Removal removal;
        int lingerMs;  // how long the procedure stays unless the removal returns first
        DWORD timeoutMs;
        BOOL result;
        DWORD error;
        bool leftAfterRemoval;
    };
    // Two rows show the difference. With 300 ms and no time-out the removal waits, so the
    // procedure leaves at its deadline and the flag is false. With 30000 ms and a 50 ms time-out
    // the removal gives up first, the procedure sees that and leaves early, and the flag is true.
    const Case cases[] = {
        {"no call under way", Removal::kIdle, 0, INFINITE, TRUE, 0, false},
        // Bounded: it would stay until the removal returned.
        {"a call under way", Removal::kDuringCall, 300, INFINITE, TRUE, 0, false},
        {"a call that outlasts the time-out", Removal::kDuringCall, 30000, 50, FALSE, ERROR_TIMEOUT, true},
        {"on the hooked thread, inside its own call", Removal::kFromInside, 0, INFINITE, TRUE, 0, false},
        {"a hook already removed", Removal::kTwice, 0, INFINITE, FALSE, ERROR_INVALID_HOOK_HANDLE, false},
    };
    const DWORD gui = Tid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LingeringHook::entered = 0;
        LingeringHook::lingerMs = c.lingerMs;
        LingeringHook::removeItself = c.removal == Removal::kFromInside;
        LingeringHook::removalReturned = false;
        LingeringHook::leftAfterRemoval = false;
        LingeringHook::removedInside = FALSE;
        LingeringHook::handle = SetWindowsHookExW(WH_GETMESSAGE, &LingeringHook::Proc, nullptr, gui);
        ASSERT_NE(LingeringHook::handle, nullptr);
        BOOL result = FALSE;
        DWORD error = 0;
        // Here the removal happens on the GUI thread within the pump, so no second thread is
        // needed and only the result is taken over, not the error code.
        if (c.removal == Removal::kFromInside) {
            EXPECT_TRUE(PostThreadMessageW(gui, WM_NULL, 0, 0));
            EXPECT_TRUE(exectest::PumpUntil([] { return LingeringHook::entered.load() > 0; }, 5000));
            result = LingeringHook::removedInside;
        } else {
            if (c.removal == Removal::kTwice) {
                ASSERT_TRUE(UnhookWindowsHookEx(LingeringHook::handle));
            }
            std::atomic<bool> done{false};
            // The GUI thread is busy inside the procedure during the call, so the removal has to
            // come from another thread.
            std::thread remover([&] {
                if (c.removal == Removal::kDuringCall)
                    while (LingeringHook::entered.load() == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The error is cleared first and read straight after the call, before anything
                // else on this thread can change it.
                SetLastError(0);
                result = winplat_UnhookWindowsHookExAndWait(LingeringHook::handle, c.timeoutMs);
                error = GetLastError();
                LingeringHook::removalReturned = true;
                done = true;
            });
            if (c.removal == Removal::kDuringCall) {
                EXPECT_TRUE(PostThreadMessageW(gui, WM_NULL, 0, 0));
            }
            // Pumping is what lets the GUI thread enter the procedure at all. `result` and `error`
            // are plain variables, so they are read only after the join below.
            EXPECT_TRUE(exectest::PumpUntil([&] { return done.load(); }, 60000));
            remover.join();
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(LingeringHook::leftAfterRemoval.load(), c.leftAfterRemoval);
        // Removed in every case: a later message does not enter it.
        const int entered = LingeringHook::entered.load();
        EXPECT_TRUE(PostThreadMessageW(gui, WM_NULL, 0, 0));
        exectest::PumpUntil([] { return false; }, 50);
        EXPECT_EQ(LingeringHook::entered.load(), entered);
        // The handle is dead even after the time-out row: giving up the wait does not put the hook
        // back.
        EXPECT_FALSE(UnhookWindowsHookEx(LingeringHook::handle));
    }
}

TEST(ComWait, PlainWaitOnAThreadWithoutEventLoop)
{
    // Manual-reset events stay set after a satisfied wait, so events[1] is still signalled in the
    // later calls.
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    exectest::OnHostThread([&] {
        DWORD index = 99;
        EXPECT_EQ(CoWaitForMultipleHandles(0, 30, 2, events, &index), RPC_S_CALLPENDING);
        SetEvent(events[1]);
        EXPECT_EQ(CoWaitForMultipleHandles(0, 1000, 2, events, &index), S_OK);
        EXPECT_EQ(index, 1u);
        // events[0] is never set, so waiting for all of them runs into the 30 ms limit although
        // events[1] is ready.
        EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 30, 2, events, &index), RPC_S_CALLPENDING);
        EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 2, events, nullptr), E_INVALIDARG);
        EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 0, events, &index), RPC_E_NO_SYNC);
    });
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST(ComWait, GuiThreadKeepsItsEventsAndThreadMessagesFlowingWhileItWaits)
{
    const DWORD gui = Tid();
    ClearSeen();
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &NamedHook<1>, nullptr, gui);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int timerRuns = 0;
    // The timer is due at 10 ms, the message at about 50 and the event at about 150. Nothing else
    // in this test pumps before the checks, so both must be handled inside the wait.
    QTimer::singleShot(10, [&] { ++timerRuns; });
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostThreadMessageW(gui, WM_USER + 1, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SetEvent(event);
    });
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, 10000, 1, &event, &index), S_OK);
    EXPECT_EQ(index, 0u);
    host.join();
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(SeenNames(), (std::vector<std::string>{"hook1"}));
    EXPECT_EQ(CoWaitForMultipleHandles(0, 20, 1, &event, &index), S_OK);  // manual reset: still set
    UnhookWindowsHookEx(hook);
    CloseHandle(event);
}

}  // namespace
