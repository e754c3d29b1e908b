// Thread synchronisation members: locks taken by one thread and tried by
// another, semaphore counts, timed and woken waits, lockers' held bit.
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadStorage>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Holds lock() until release() on a second thread.
class Holder
{
public:
    // The constructor returns only once the second thread has set held_, so the lock already
    // belongs to another thread when the test's next statement runs. Both callables are copied
    // into the thread's lambda, but what they capture by reference must outlive the Holder.
    template <class Lock, class Unlock>
    Holder(Lock lock, Unlock unlock)
        : thread_([this, lock, unlock] {
              lock();
              // Set only after lock() has returned; set earlier, it would let the constructor
              // finish while the lock was still free.
              held_ = true;
              while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              // A QMutex must be unlocked by the thread that locked it, so the release happens
              // here and not in the destructor.
              unlock();
          })
    {
        while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The flag goes up before the join. In the other order, join() would wait for a thread that is
    // still looping on release_. Once the destructor is done the lock is free again, so a test
    // ends the hold by closing the block.
    ~Holder()
    {
        release_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ because members are initialised in this order, and the thread's
    // lambda uses both flags as soon as it starts.
    std::atomic<bool> held_{false}, release_{false};
    std::thread thread_;
};

TEST(SyncMembers, TryLockWhileHeldElsewhereFailsAtOnce)
{
    gui_test::Watchdog watchdog(std::chrono::seconds(30), "try-lock");
    QMutex mutex;
    CComPtr<IDispatch> m = Make(u"QMutex", &mutex);
    QReadWriteLock rw;
    CComPtr<IDispatch> l = Make(u"QReadWriteLock", &rw);
    {
        Holder held([&] { mutex.lock(); }, [&] { mutex.unlock(); });
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(Num(Call(m, "QMutex_tryLock")), 0);
        EXPECT_EQ(Num(Call(m, "QMutex_tryLock_2", {Int(0)})), 0);
        // Covers both tries above. The bound only has to tell an immediate answer from a wait, so
        // it leaves plenty of room for a slow machine.
        EXPECT_LT(timer.elapsed(), 1000);
        timer.restart();
        EXPECT_EQ(Num(Call(m, "QMutex_tryLock_2", {Int(50)})), 0);
        // One millisecond under the timeout, since elapsed() counts whole milliseconds and may
        // come out one short.
        EXPECT_GE(timer.elapsed(), 49);
    }
    {
        // A writer on the other thread shuts out readers as well as writers, so both kinds of try
        // give 0.
        Holder held([&] { rw.lockForWrite(); }, [&] { rw.unlock(); });
        EXPECT_EQ(Num(Call(l, "QReadWriteLock_tryLockForRead")), 0);
        EXPECT_EQ(Num(Call(l, "QReadWriteLock_tryLockForWrite_2", {Int(0)})), 0);
    }
    // Held by this thread already, a lock never comes free: the wait ends.
    for (const char* member : {"QReadWriteLock_lockForWrite", "QReadWriteLock_lockForRead"}) {
        // Taken directly through Qt, so the member meets a lock that its own calling thread holds.
        // A write lock blocks a further read lock too, hence both members fail.
        rw.lockForWrite();
        EXPECT_EQ(Call(l, member).hr, E_UNEXPECTED) << member;
        // The refused call took nothing, so this one unlock balances the one direct lock before
        // the next pass.
        rw.unlock();
    }
    // Timed tries: taken at once when free whatever the timeout; else a wait
    // past two seconds (or endless) is refused.
    rw.lockForWrite();
    // 16777216 ms is about 4.7 hours, and -1 is Qt's way to ask for an endless wait.
    for (const char* member : {"QReadWriteLock_tryLockForWrite_2", "QReadWriteLock_tryLockForRead_2"}) {
        EXPECT_EQ(Call(l, member, {Int(16777216)}).hr, E_INVALIDARG) << member;
        EXPECT_EQ(Call(l, member, {Int(-1)}).hr, E_INVALIDARG) << member;
    }
    rw.unlock();
    // The same timeout that was refused above now succeeds, because the lock is free and no wait
    // is needed. The member locks rw itself, so the test can unlock it directly.
    EXPECT_NE(Num(Call(l, "QReadWriteLock_tryLockForWrite_2", {Int(16777216)})), 0);
    rw.unlock();
    mutex.lock();
    EXPECT_EQ(Call(m, "QMutex_tryLock_2", {Int(-1)}).hr, E_INVALIDARG);
    mutex.unlock();
    EXPECT_NE(Num(Call(m, "QMutex_tryLock_2", {Int(16777216)})), 0);
    mutex.unlock();
    EXPECT_EQ(Call(m, "QMutex_lock").hr, S_OK);  // free: taken and kept
    // A non-recursive mutex refuses tryLock() even to the thread that owns it, so false here
    // proves that the member left it locked.
    EXPECT_FALSE(mutex.tryLock());
    EXPECT_EQ(Call(m, "QMutex_lock").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(m, "QMutex_unlock").hr, S_OK);
    {
        // Lockers that let go of their locks, which this thread then took another way.
        QMutexLocker mutexLocker(&mutex);
        // Each locker has to let go before the next one is built: with the read lock still held,
        // the QWriteLocker constructor would block this thread for good.
        mutexLocker.unlock();
        QReadLocker readLocker(&rw);
        readLocker.unlock();
        QWriteLocker writeLocker(&rw);
        writeLocker.unlock();
        mutex.lock();
        rw.lockForWrite();
        const struct {
            CComPtr<IDispatch> locker;
            const char* member;
        } relocks[] = {{Make(u"QMutexLocker", &mutexLocker), "QMutexLocker_relock"},
                       {Make(u"QReadLocker", &readLocker), "QReadLocker_relock"},
                       {Make(u"QWriteLocker", &writeLocker), "QWriteLocker_relock"}};
        for (const auto& r : relocks) EXPECT_EQ(Call(r.locker, r.member).hr, E_UNEXPECTED) << r.member;
        // The refused relocks left the lockers not holding anything, so their destructors release
        // nothing and the direct locks are undone here.
        rw.unlock();
        mutex.unlock();
    }
    EXPECT_EQ(Call(l, "QReadWriteLock_lockForRead").hr, S_OK);
    // A thread that holds the read lock cannot turn it into a write lock by waiting, as it would
    // wait for itself. One unlock then frees rw, which shows that the refused call added no hold.
    EXPECT_EQ(Call(l, "QReadWriteLock_lockForWrite").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(l, "QReadWriteLock_unlock").hr, S_OK);
    EXPECT_EQ(Call(l, "QReadWriteLock_lockForWrite").hr, S_OK);
    EXPECT_EQ(Call(l, "QReadWriteLock_unlock").hr, S_OK);
    // Free again: taken by the call and kept after it.
    EXPECT_EQ(Num(Call(m, "QMutex_tryLock")), 1);
    EXPECT_FALSE(mutex.tryLock());
    EXPECT_EQ(Call(m, "QMutex_unlock").hr, S_OK);
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
}

TEST(SyncMembers, SemaphoreCounts)
{
    QSemaphore sem(3);
    CComPtr<IDispatch> s = Make(u"QSemaphore", &sem);
    // The rows run in order on one semaphore, each starting from the count the row before left.
    // From 3, taking 4 fails and leaves 3; taking 2 leaves 1; acquiring 1 leaves 0. Negative
    // amounts change nothing, releasing 5 gives 5, and a further INT_MAX is refused because 5 +
    // INT_MAX does not fit an int.
    const struct {
        const char* member;
        std::initializer_list<int> args;
        HRESULT hr;
        int result;  // -1: none
        int available;
    } steps[] = {
        {"QSemaphore_tryAcquire", {4}, S_OK, 0, 3},
        {"QSemaphore_tryAcquire_2", {4, 0}, S_OK, 0, 3},
        {"QSemaphore_tryAcquire", {2}, S_OK, 1, 1},
        {"QSemaphore_acquire", {1}, S_OK, -1, 0},
        {"QSemaphore_tryAcquire", {-1}, E_INVALIDARG, -1, 0},
        {"QSemaphore_acquire", {-2}, E_INVALIDARG, -1, 0},
        {"QSemaphore_release", {-1}, E_INVALIDARG, -1, 0},
        {"QSemaphore_release", {5}, S_OK, -1, 5},
        {"QSemaphore_release", {INT_MAX}, E_INVALIDARG, -1, 5},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.member);
        std::vector<VARIANT> args;
        for (int a : st.args) args.push_back(Int(a));
        // The braced argument list has its length fixed in the source, so the one- and
        // two-argument forms are written out. A row with three arguments would need another branch
        // here.
        Result r = args.size() == 1 ? Call(s, st.member, {args[0]}) : Call(s, st.member, {args[0], args[1]});
        EXPECT_EQ(r.hr, st.hr);
        // Skipped for rows marked -1: acquire and release return no value, and a refused call has
        // none to compare.
        if (st.result >= 0) EXPECT_EQ(Num(r), st.result);
        EXPECT_EQ(sem.available(), st.available);
        EXPECT_EQ(Num(Call(s, "QSemaphore_available")), st.available);
    }
}

TEST(SyncMembers, WaitConditionTimedAndWoken)
{
    gui_test::Watchdog watchdog(std::chrono::seconds(30), "wait condition");
    QMutex mutex;
    QWaitCondition cond;
    CComPtr<IDispatch> m = Make(u"QMutex", &mutex);
    CComPtr<IDispatch> c = Make(u"QWaitCondition", &cond);

    // A timed wait returns after at least its time, with the mutex held again.
    mutex.lock();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Num(Call(c, "QWaitCondition_wait", {Obj(m), UI4(60)})), 0);
    EXPECT_GE(timer.elapsed(), 59);
    // False although this thread is the one asking, so the wait took the mutex again even though
    // it timed out.
    EXPECT_FALSE(mutex.tryLock());

    // Windows' INFINITE waits until woken.
    std::atomic<bool> woken{false};
    // Started while this thread still holds the mutex. The waker cannot get past its own lock
    // until the wait below lets go, so wakeAll() cannot come too early, however long the sleep
    // takes.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMutexLocker hold(&mutex);  // the waiter has released it
        woken = true;
        cond.wakeAll();
    });
    EXPECT_EQ(Num(Call(c, "QWaitCondition_wait", {Obj(m), UI4(0xFFFFFFFFu)})), 1);
    // The wait returns only after taking the mutex back, which the waker gives up after setting
    // the flag.
    EXPECT_TRUE(woken);
    mutex.unlock();
    waker.join();
}

TEST(SyncMembers, LockersKeepTheirWord)
{
    QMutex mutex;
    QMutexLocker locker(&mutex);
    CComPtr<IDispatch> l = Make(u"QMutexLocker", &locker);
    EXPECT_EQ(Call(l, "QMutexLocker_unlock").hr, S_OK);
    EXPECT_EQ(Call(l, "QMutexLocker_unlock").hr, S_OK);  // no second release
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
    EXPECT_EQ(Call(l, "QMutexLocker_relock").hr, S_OK);
    EXPECT_EQ(Call(l, "QMutexLocker_relock").hr, S_OK);  // taken once: no self-deadlock
    EXPECT_FALSE(mutex.tryLock());
    // Only the lock is released; the C++ object stays usable, as the calls below read its mutex
    // and relock it.
    EXPECT_EQ(Call(l, "QMutexLocker_DTOR_QMutexLocker").hr, S_OK);
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
    // Compares addresses: the returned object must stand for this very mutex, not for another one.
    EXPECT_EQ(InstanceOf(Call(l, "QMutexLocker_mutex").Dispatch()), static_cast<void*>(&mutex));
    EXPECT_EQ(Call(l, "QMutexLocker_relock").hr, S_OK);
    EXPECT_FALSE(mutex.tryLock());
    // Undoes the last relock, so the real destructor at the end of the test finds nothing to
    // release.
    locker.unlock();

    // A locker over no lock: every member answers without Qt.
    QMutexLocker empty(static_cast<QMutex*>(nullptr));
    CComPtr<IDispatch> e = Make(u"QMutexLocker", &empty);
    for (const char* member : {"QMutexLocker_relock", "QMutexLocker_unlock", "QMutexLocker_DTOR_QMutexLocker"})
        EXPECT_EQ(Call(e, member).hr, S_OK) << member;
    EXPECT_EQ(InstanceOf(Call(e, "QMutexLocker_mutex").Dispatch()), nullptr);

    QReadWriteLock rw;
    QReadLocker reader(&rw);
    QWriteLocker writer(static_cast<QReadWriteLock*>(nullptr));
    CComPtr<IDispatch> r = Make(u"QReadLocker", &reader);
    EXPECT_EQ(InstanceOf(Call(r, "QReadLocker_readWriteLock").Dispatch()), static_cast<void*>(&rw));
    // The reader took its lock on construction, and a write lock needs rw to itself, so this fails
    // until the destructor member has run.
    EXPECT_FALSE(rw.tryLockForWrite());
    EXPECT_EQ(Call(r, "QReadLocker_DTOR_QReadLocker").hr, S_OK);
    EXPECT_TRUE(rw.tryLockForWrite());
    rw.unlock();
    EXPECT_EQ(Call(Make(u"QWriteLocker", &writer), "QWriteLocker_relock").hr, S_OK);
}

TEST(SyncMembers, ThreadStorageKeepsNoScriptMemory)
{
    QThreadStorageData storage(nullptr);
    CComPtr<IDispatch> t = Make(u"QThreadStorageData", &storage);
    int value = 0;
    // Storing this address would keep a pointer to the caller's variable beyond the call, so it is
    // refused. Null keeps nothing and is accepted.
    EXPECT_EQ(Call(t, "QThreadStorageData_set", {RefAddress(&value)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QThreadStorageData_set", {RefAddress(nullptr)}).hr, S_OK);
    void* list[2] = {};
    // Refused although both entries are null: the address itself decides, not what it points to.
    EXPECT_EQ(Call(t, "QThreadStorageData_finish", {RefAddress(list)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(t, "QThreadStorageData_finish", {RefAddress(nullptr)}).hr, S_OK);
}

}  // namespace
