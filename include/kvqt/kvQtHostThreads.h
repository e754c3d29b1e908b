// A host's call on another thread, the application's: run there and waited
// for, in a form ThreadSanitizer follows.
#pragma once

#include <winplat/handoff.h>

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace host_objects {

// Runs f on the thread of context (another thread's) and waits for it. Not
// Qt's blocking call: that reads the caller's stack after f has run, and the
// caller frees its functor, both ordered by a semaphore and a count that
// ThreadSanitizer does not see. The call is queued as a functor marked handed
// over (winplat/handoff.h); the caller waits on a lock of its own.
inline void OnThreadOf(QObject* context, const std::function<void()>& f)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    QMetaObject::invokeMethod(context, winplat::HandedOver([&] {
                                  f();
                                  std::lock_guard<std::mutex> hold(lock);
                                  done = true;
                                  finished.notify_one();
                              }),
                              Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [&] { return done; });
}

}  // namespace host_objects
