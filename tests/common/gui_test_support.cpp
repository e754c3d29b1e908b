/*
 * Keeps the GUI thread's events running while a test waits for a condition, a pause or a host
 * thread. PumpUntil does the waiting for both Pump and OnHostThread. The watchdog counts down on a
 * detached thread of its own, so it works even when the GUI thread is blocked, while the modal
 * closer polls from a timer and needs a running event loop.
 */
#include "gui_test_support.h"

#include <kvQtHostThreads.h>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace gui_test {

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms 0.
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The extra second keeps the time-out from ending the wait before the condition does.
    PumpUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

void OnHostThread(const std::function<void()>& body, int ms)
{
    std::atomic<bool> finished{false};
    std::thread host([&] {
        body();
        finished = true;
    });
    if (!PumpUntil([&] { return finished.load(); }, ms)) {
        ADD_FAILURE() << "the host thread did not finish";
        // The stuck thread can't be joined, and it uses this frame's locals, so returning is no
        // option. _Exit runs no destructors and need not flush, hence the explicit flush.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    host.join();
}

void OnThreadOf(QObject* context, const std::function<void()>& f)
{
    host_objects::OnThreadOf(context, f);
}

struct Watchdog::State {
    std::mutex lock;
    std::condition_variable disarmed;
    bool done = false;
};

Watchdog::Watchdog(std::chrono::milliseconds deadline, const char* what) : state_(std::make_shared<State>())
{
    // The thread's copy of state_ keeps the lock alive after the Watchdog is gone. Only the
    // pointer what is copied, so its text must last as long.
    std::thread([state = state_, deadline, what] {
        std::unique_lock<std::mutex> hold(state->lock);
        // The predicate covers a destructor that ran before this wait began, as well as spurious
        // wake-ups.
        if (!state->disarmed.wait_for(hold, deadline, [&] { return state->done; })) {
            std::fprintf(stderr, "watchdog: %s did not finish in %lld ms\n", what,
                         static_cast<long long>(deadline.count()));
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }).detach();
}

Watchdog::~Watchdog()
{
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->done = true;
    state_->disarmed.notify_all();
}

struct ModalCloser::State {
    Act act;
    QTimer timer;
    QElapsedTimer since;
    int ms = 0;
    bool acted = false;
};

ModalCloser::ModalCloser(Act act, int ms) : state_(std::make_shared<State>())
{
    state_->act = std::move(act);
    state_->ms = ms;
    state_->since.start();
    state_->timer.setInterval(10);
    // A raw pointer, since a shared one held by the timer's connection would keep State, and thus
    // the timer, alive for good.
    State* s = state_.get();
    QObject::connect(&s->timer, &QTimer::timeout, [s] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) modal = QApplication::activePopupWidget();
        if (modal && modal->isVisible()) {
            // Stopped before act runs, because act may spin an event loop in which the timer would
            // fire again.
            s->timer.stop();
            s->acted = true;
            s->act(modal);
        } else if (s->since.elapsed() > s->ms) {
            s->timer.stop();
        }
    });
    s->timer.start();
}

ModalCloser::~ModalCloser()
{
    state_->timer.stop();
    if (!state_->acted) ADD_FAILURE() << "nothing modal appeared within " << state_->ms << " ms";
}

bool ModalCloser::acted() const { return state_->acted; }

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    QFile file(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return file.fileName();
}

}  // namespace gui_test
