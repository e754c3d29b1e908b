// Kernel objects: handles, named events, waits, mutexes, critical sections, threads.
#include <windows.h>
#include <winplat/handles.h>
#include <winplat/testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Closes on scope exit so a failing assertion leaks nothing into other tests.
struct Handle {
    // Null means there is nothing to close. A test that closes the handle by hand sets this to
    // null so that the destructor does not close it again.
    HANDLE h = nullptr;
    Handle(HANDLE v = nullptr) : h(v) {}
    // Copying is ruled out because two owners would close the same handle twice.
    Handle(const Handle&) = delete;
    ~Handle()
    {
        if (h) CloseHandle(h);
    }
    // Lets the wrapper be passed straight to API calls; ownership stays here.
    operator HANDLE() const { return h; }
};

// Waits until `done` holds (polling), so tests block on outcomes, not on sleeps.
template <class Pred>
bool Eventually(Pred done)
{
    // Allows at least two seconds in 1 ms steps. The check after the loop picks up a condition
    // that became true during the last sleep.
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace

TEST(KernelEvents, NamedEventIsSharedAndGoneWithItsLastHandle)
{
    const WCHAR* name = u"OVTLE1P2-kernel-test";
    Handle first(CreateEventW(nullptr, TRUE, FALSE, name));
    ASSERT_NE(first.h, nullptr);
    // A successful create sets the last error too, which is how a caller tells a new event from an
    // existing one: both return a valid handle.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

    Handle second(CreateEventW(nullptr, FALSE, TRUE, name));  // opens: its own arguments are ignored
    ASSERT_NE(second.h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first.h, second.h);
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_TIMEOUT)) << "initial state came from the creator";

    Handle opened(OpenEventW(EVENT_ALL_ACCESS, FALSE, name));
    ASSERT_NE(opened.h, nullptr);
    ASSERT_TRUE(SetEvent(opened));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // The wait on first already succeeded once. A second success shows the event is manual-reset
    // as the creator asked, not auto-reset as second's own arguments said.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "manual reset: the signal stays";

    // Three handles are open at this point. Closing two leaves second, which is enough to keep
    // both the object and its name alive.
    ASSERT_TRUE(CloseHandle(first.h));
    first.h = nullptr;
    ASSERT_TRUE(CloseHandle(opened.h));
    opened.h = nullptr;
    Handle still(OpenEventW(SYNCHRONIZE, FALSE, name));
    EXPECT_NE(still.h, nullptr) << "one handle is still open";

    CloseHandle(still.h);
    still.h = nullptr;
    CloseHandle(second.h);
    second.h = nullptr;
    // Clears the last error so that the code checked next can only come from the failing open.
    SetLastError(0);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // A new event of the same name starts afresh.
    Handle fresh(CreateEventW(nullptr, TRUE, FALSE, name));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), DWORD(WAIT_TIMEOUT));
}

TEST(KernelEvents, OpenAndCreateFailures)
{
    SetLastError(0);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"never-created-event"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"never-created-event"), nullptr) << "open never creates";

    // Events and mutexes share one set of names. A name taken by the other kind is reported as an
    // invalid handle, not as missing.
    Handle mutex(CreateMutexW(nullptr, FALSE, u"kernel-test-kind-clash"));
    ASSERT_NE(mutex.h, nullptr);
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"kernel-test-kind-clash"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"kernel-test-kind-clash"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // A raw HANDLE is used because the test closes it itself. Nothing is created in between, so
    // the closed value is not reused before the calls that must reject it.
    HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "closing twice";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(h));
}

TEST(KernelEvents, NarrowNamesReachTheSameEvent)
{
    Handle wide(CreateEventW(nullptr, TRUE, FALSE, u"kernel-test-\u00e9v\u00e9nement"));
    // The bytes C3 A9 are the UTF-8 form of the é in the wide name, so both calls must arrive at
    // one object.
    Handle narrow(OpenEventA(EVENT_ALL_ACCESS, FALSE, "kernel-test-\xc3\xa9v\xc3\xa9nement"));
    ASSERT_NE(narrow.h, nullptr);
    SetEvent(narrow);
    EXPECT_EQ(WaitForSingleObject(wide, 0), WAIT_OBJECT_0);
}

// Two threads wait on one event that is set once: an auto-reset event
// releases exactly one of them, a manual-reset event both.
TEST(KernelEvents, AutoResetReleasesOneWaiterManualResetAll)
{
    for (BOOL manual : {FALSE, TRUE}) {
        SCOPED_TRACE(manual ? "manual reset" : "auto reset");
        Handle event(CreateEventW(nullptr, manual, FALSE, nullptr));
        std::atomic<int> released{0};
        std::atomic<int> waiting{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 2; ++i) {
            waiters.emplace_back([&] {
                ++waiting;
                // The time limit lets a thread end by itself if its signal never comes.
                if (WaitForSingleObject(event, 3000) == WAIT_OBJECT_0) ++released;
            });
        }
        // Each thread raises the counter just before it waits, so a count of 2 does not yet mean
        // that both are blocked. The short sleep below covers that gap.
        ASSERT_TRUE(Eventually([&] { return waiting == 2; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let both block
        ASSERT_TRUE(SetEvent(event));
        if (manual) {
            ASSERT_TRUE(Eventually([&] { return released == 2; }));
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        } else {
            // One waiter has used up the signal, so the poll that follows finds none. The other
            // thread stays blocked until the second SetEvent.
            ASSERT_TRUE(Eventually([&] { return released == 1; }));
            EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT)) << "the signal was consumed";
            SetEvent(event);  // release the other one
            ASSERT_TRUE(Eventually([&] { return released == 2; }));
        }
        for (auto& t : waiters) t.join();
        EXPECT_EQ(released, 2);
    }
}

TEST(KernelWaits, AnyAllAndTimeouts)
{
    // One event of each kind: a loses its signal when a wait succeeds, b keeps it until it is
    // reset.
    Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE both[] = {a, b};

    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD(WAIT_TIMEOUT));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), DWORD(WAIT_TIMEOUT));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));

    SetEvent(b);
    // Only b is set, and its position in the array is added to WAIT_OBJECT_0.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0) << "lowest signalled index wins";
    EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_TIMEOUT)) << "wait-any consumed the auto-reset signal";

    // Wait-all consumes nothing until all are signalled, then all at once.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_TIMEOUT));
    // b has stayed set since earlier, so setting a completes the pair. The successful wait then
    // uses up a but leaves b signalled.
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);

    // A blocked wait-all completes when the last object is set from elsewhere.
    ResetEvent(b);
    SetEvent(a);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(b);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    setter.join();

    // Naming one object twice in a wait for all is an argument error, and so is an empty list.
    HANDLE dup[] = {a, a};
    EXPECT_EQ(WaitForMultipleObjects(2, dup, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
    // One bad handle fails the whole wait, even though the other is valid.
    HANDLE bad[] = {a, reinterpret_cast<HANDLE>(0x7777770)};
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(KernelWaits, IdleCallbackRunsWhileBlockedAndOnInterrupt)
{
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE h = event;

    // Periodic: the callback runs on the waiting thread until it sets the event.
    int runs = 0;
    std::thread::id where;
    // With a period of 1 ms the callback runs between checks of the handle. Its third run sets the
    // event, which ends the wait with runs at 3.
    DWORD r = winplat::WaitHandles(1, &h, FALSE, 5000, [&] {
        where = std::this_thread::get_id();
        if (++runs == 3) SetEvent(event);
    }, 1);
    EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_EQ(runs, 3);
    // The callback runs on the waiting thread itself, which is why runs and where need no locking.
    EXPECT_EQ(where, std::this_thread::get_id());

    // Signalled at once: no idle run.
    runs = 0;
    // The event is manual-reset and still set from the step before, so the wait succeeds before
    // any callback is due.
    EXPECT_EQ(winplat::WaitHandles(1, &h, FALSE, 0, [&] { ++runs; }, 1), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 0);

    // Interrupt: no period, the callback runs only when poked.
    ResetEvent(event);
    std::atomic<DWORD> waiterId{0};
    std::atomic<int> pokes{0};
    std::thread waiter([&] {
        waiterId = GetCurrentThreadId();
        winplat::WaitHandles(1, &h, FALSE, 10000, [&] {
            if (++pokes == 2) SetEvent(event);
        }, INFINITE);
    });
    // The id is published before the thread enters its wait, so the first interrupt may arrive
    // early and must still lead to a callback.
    ASSERT_TRUE(Eventually([&] { return waiterId != 0; }));
    winplat::InterruptWait(waiterId);
    // Waiting for the first poke to be handled keeps the two interrupts from merging into one.
    ASSERT_TRUE(Eventually([&] { return pokes == 1; }));
    winplat::InterruptWait(waiterId);
    waiter.join();
    EXPECT_EQ(pokes, 2);

    // Times out even while the callback keeps running.
    ResetEvent(event);
    // The callback comes due every 5 ms, and its runs must not restart the 30 ms limit.
    runs = 0;
    EXPECT_EQ(winplat::WaitHandles(1, &h, FALSE, 30, [&] { ++runs; }, 5), DWORD(WAIT_TIMEOUT));
}

TEST(KernelMutex, RecursiveOwnershipAndNotOwner)
{
    Handle m(CreateMutexW(nullptr, TRUE, nullptr));
    ASSERT_NE(m.h, nullptr);
    // Creation gave this thread the mutex once and the wait adds a second level. Two releases
    // therefore succeed further down and a third fails.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner re-enters";

    std::atomic<DWORD> other{0};
    std::thread([&] {
        // Both results are packed into one value: the timed-out wait, 0x102, and a flag bit for
        // the refused release, together 0x10102. The wait must run on another thread, as the owner
        // would simply re-enter.
        other = WaitForSingleObject(m, 0);
        SetLastError(0);
        if (!ReleaseMutex(m) && GetLastError() == ERROR_NOT_OWNER) other = other | 0x10000;
    }).join();
    EXPECT_EQ(other, DWORD(WAIT_TIMEOUT) | 0x10000) << "held elsewhere; release by a non-owner fails";

    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m)) << "released as often as acquired";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));

    // This thread acquires the mutex and ends while holding it; the join makes sure it has ended.
    // The next wait reports the abandonment but grants ownership all the same, so with the wait
    // after it two releases are due.
    std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), DWORD(WAIT_ABANDONED_0)) << "its owner ended without releasing it";
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
}

TEST(KernelCriticalSection, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionEx(&cs, 0, 0));
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(cs.RecursionCount, 2);
    // The field stores the owner's thread id cast to a handle type, not a handle that could be
    // waited on or closed.
    EXPECT_EQ(cs.OwningThread, reinterpret_cast<HANDLE>(uintptr_t(GetCurrentThreadId())));
    std::atomic<BOOL> got{TRUE};
    // The attempt runs on another thread because the owner would succeed recursively. got starts
    // as TRUE, so a false value must come from the call.
    std::thread([&] { got = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(got);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        got = TryEnterCriticalSection(&cs);
        // The thread has to leave the section before it ends, or the workers below would never get
        // in.
        if (got) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(got);

    // Contended counting: lost updates would show as a short total.
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(KernelWaitOnAddress, ReturnsOnADifferentValueATimeOutOrAWake)
{
    std::atomic<LONG> word{5};
    LONG expected = 4;
    // The word holds 5 and 4 is expected, so the call returns at once despite the infinite
    // timeout.
    EXPECT_TRUE(WaitOnAddress(&word, &expected, sizeof(LONG), INFINITE)) << "the value differs already";
    expected = 5;
    SetLastError(0);
    EXPECT_FALSE(WaitOnAddress(&word, &expected, sizeof(LONG), 20));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    SetLastError(0);
    // Only sizes of 1, 2, 4 or 8 bytes are accepted.
    EXPECT_FALSE(WaitOnAddress(&word, &expected, 3, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // A waiter on each size of one word, woken once the value changed.
    struct alignas(8) Block {
        // byte lies at offset 0 and half at offset 2, so they share one 4-byte word, while wide
        // starts at offset 8. The final part of the test depends on this sharing.
        std::atomic<uint8_t> byte{1};
        std::atomic<uint16_t> half{2};
        std::atomic<uint64_t> wide{3};
    } block;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    auto wait = [&](auto& at, auto value) {
        waiters.emplace_back([&woken, &at, value] {
            // expect is the thread's own copy of the old value. The value is tested again after
            // every return because WaitOnAddress may wake without a change.
            auto expect = value;
            while (at.load() == value) WaitOnAddress(&at, &expect, sizeof expect, INFINITE);
            ++woken;
        });
    };
    wait(block.byte, uint8_t(1));
    wait(block.half, uint16_t(2));
    wait(block.wide, uint64_t(3));
    wait(word, LONG(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(woken.load(), 0);
    // Each value is stored before its wake. In the other order a woken thread could still read the
    // old value and go back to sleep with no further wake to come.
    block.byte = 9;
    block.half = 9;
    WakeByAddressAll(&block.byte);
    WakeByAddressSingle(&block.half);
    block.wide = 9;
    WakeByAddressSingle(&block.wide);
    word = 9;
    WakeByAddressSingle(&word);
    for (auto& w : waiters) w.join();
    EXPECT_EQ(woken.load(), 4);

    // A single wake of one address reaches its waiter, not the waiter of a
    // neighbour in the same word that still sees its own value.
    block.byte = 1;
    block.half = 2;
    woken = 0;
    // The old threads have been joined, which is required before their objects are destroyed.
    waiters.clear();
    wait(block.byte, uint8_t(1));
    wait(block.half, uint16_t(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    block.half = 9;
    WakeByAddressSingle(&block.half);
    for (int ms = 0; woken.load() == 0 && ms < 5000; ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(woken.load(), 1) << "the wake of the half word was lost";
    // Changing the byte before the wake lets its waiter leave the loop, so the join below finishes
    // even if an expectation above has failed.
    block.byte = 9;
    WakeByAddressAll(&block.byte);  // every waiter of the word, lost wake or not
    for (auto& w : waiters) w.join();
    EXPECT_EQ(woken.load(), 2);
}

namespace {
DWORD WINAPI ReturnParameter(LPVOID p) { return DWORD(reinterpret_cast<uintptr_t>(p)); }
DWORD WINAPI ExitEarly(LPVOID p)
{
    // The destructor of this local runs only if ExitThread unwinds the stack, and the flag it sets
    // is what the test looks at.
    struct Mark {
        std::atomic<bool>* unwound;
        ~Mark() { *unwound = true; }
    } mark{static_cast<std::atomic<bool>*>(p)};
    ExitThread(7);
}
}  // namespace

TEST(KernelThreads, HandleIsWaitableAndKeepsTheExitCode)
{
    DWORD id = 0;
    // The parameter 42 is returned by the thread function and so becomes the exit code, which
    // stays readable through the handle after the thread has ended.
    Handle t(CreateThread(nullptr, 0x100000, ReturnParameter, reinterpret_cast<LPVOID>(uintptr_t(42)),
                          STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
    ASSERT_NE(t.h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);

    std::atomic<bool> unwound{false};
    Handle early(CreateThread(nullptr, 0, ExitEarly, &unwound, 0, nullptr));
    // The wait must come before the flag is read and before unwound goes out of scope, since the
    // thread writes to it through a pointer.
    ASSERT_EQ(WaitForSingleObject(early, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(early, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(unwound) << "ExitThread unwinds the thread's stack";

    Handle suspended(CreateThread(nullptr, 0, ReturnParameter, nullptr, CREATE_SUSPENDED, nullptr));
    EXPECT_EQ(WaitForSingleObject(suspended, 20), DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(GetExitCodeThread(suspended, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    // ResumeThread returns the suspend count from before the call, 1 for a thread created
    // suspended.
    EXPECT_EQ(ResumeThread(suspended), 1u);
    EXPECT_EQ(WaitForSingleObject(suspended, 5000), WAIT_OBJECT_0);
}

TEST(KernelThreads, IdsAndPseudoHandles)
{
    DWORD me = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), me);
    EXPECT_EQ(me, DWORD(gettid())) << "the kernel's thread id";
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
    EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(intptr_t(-1)));
    EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(intptr_t(-2)));
    // Closing a pseudo-handle succeeds without any effect, and the next line still uses it.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    EXPECT_EQ(GetThreadId(GetCurrentThread()), me);

    SetLastError(1234);
    DWORD seen = 0;
    std::thread([&] { seen = GetLastError(); }).join();
    EXPECT_EQ(seen, 0u) << "the last error is per thread";
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(KernelInterlocked, ReturnValuesAsOnWindows)
{
    // Increment and decrement return the new value, the exchange calls the old one. v goes 5, 6,
    // 5, 9, 12, stays at 12 when the comparand 0 does not match, and ends at 1.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12) << "no match: unchanged";
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    // A value above 32 bits, so an operation that handled only the low half would give a wrong
    // result.
    volatile LONG64 w = (LONG64(1) << 40);
    EXPECT_EQ(InterlockedIncrement64(&w), (LONG64(1) << 40) + 1);
    int x = 0, y = 0;
    PVOID volatile p = &x;
    // The new value comes before the comparand. p equals &x, so it becomes &y and the old &x is
    // returned.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &y, &x), &x);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &y);
    EXPECT_EQ(p, nullptr);
}

TEST(KernelTicks, OffsetSeamAndWrap)
{
    // The 32-bit count is read first, so the later 64-bit one may be a millisecond ahead. The
    // unsigned subtraction also holds if the low half wraps in between.
    DWORD before = GetTickCount();
    ULONGLONG before64 = GetTickCount64();
    EXPECT_LE(DWORD(before64) - before, 1u) << "the 32-bit count is the low half";
    // Removes the offset even when an assertion leaves the test early, so that later code does not
    // see shifted ticks.
    struct Restore {
        ~Restore() { winplat_SetTickCountOffset(0); }
    } restore;
    // Place the 32-bit count 300 ms below its wrap: it wraps while the 64-bit
    // count goes on rising. Waited for until it has wrapped, so that a loaded
    // machine, which may hold this thread up, changes only how long it takes.
    const ULONGLONG placed64 = GetTickCount64();
    // With a low half of 1000000, for example, the offset is 4294967296 - 1000000 - 300 =
    // 4293966996, which puts the 32-bit count 300 ms short of 2^32.
    LONGLONG toWrap = LONGLONG(0x100000000ull - (placed64 & 0xFFFFFFFF)) - 300;
    winplat_SetTickCountOffset(toWrap);
    DWORD nearWrap = GetTickCount();
    ASSERT_GE(nearWrap, 0xFFFFFFFFu - 300) << "held up for the whole 300 ms between two reads";
    const auto slept = std::chrono::steady_clock::now();
    DWORD after = nearWrap;
    // The loop ends when the count has dropped below its starting value, or after ten seconds.
    // That limit uses steady_clock, which the tick offset does not touch.
    while (after >= nearWrap && std::chrono::steady_clock::now() - slept < std::chrono::seconds(10)) {
        Sleep(50);
        after = GetTickCount();
    }
    EXPECT_LT(after, nearWrap) << "wrapped";
    // The time that passed: at least what was left to the wrap, and far from the 2^32 a signed slip gives.
    EXPECT_GE(DWORD(after - nearWrap), DWORD(0u - nearWrap)) << "unsigned difference survives the wrap";
    // For example, from 4294966996 to 40 the unsigned difference is 340, which is at least the 300
    // that were left before the wrap and well under this limit.
    EXPECT_LT(DWORD(after - nearWrap), 20000u);
    EXPECT_GT(GetTickCount64(), before64 + ULONGLONG(toWrap));
    // The offset is removed here so that the last comparison is between two unshifted 64-bit
    // counts.
    winplat_SetTickCountOffset(0);
    EXPECT_LT(GetTickCount64() - before64, 10000u);
}
