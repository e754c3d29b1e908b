// The test program's GUI thread is its main thread, running an offscreen
// QApplication; host threads are plain std::threads.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace exectest {

// Processes the GUI thread's events until `done` holds or `ms` elapse.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs `body` on a new host thread while the GUI thread keeps its events flowing.
inline void OnHostThread(const std::function<void()>& body)
{
    std::atomic<bool> finished{false};
    std::thread host([&] {
        body();
        finished = true;
    });
    PumpUntil([&] { return finished.load(); }, 60000);
    host.join();
}

}  // namespace exectest
