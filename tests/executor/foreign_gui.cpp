// A check run in a child process: the Qt application lives on a thread that
// is not the process's main thread, and the main thread plays the host.
#include "Quellmar/WindowThreadExecutor.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

// Returns the number of failed checks, which main passes on as the exit code, so 0 means success.
int RunForeignGuiThreadCheck(int argc, char** argv)
{
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> guiTid{0};
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        QApplication app(argc, argv);
        QWidget w;
        w.show();
        guiTid = static_cast<DWORD>(::gettid());
        // Set after guiTid: the main thread waits for a non-null window and then reads guiTid, so
        // the opposite order could let it compare against 0.
        window = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.winId()));
        QTimer poll;
        // The flag is polled on the GUI thread, so quit is called from the thread that runs the
        // event loop, within about 10 ms of stop being set.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stop)
                app.quit();
        });
        poll.start(10);
        app.exec();
    });
    while (!window)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        failures += ok ? 0 : 1;
    };
    DWORD pid = 0;
    check(GetWindowThreadProcessId(window, &pid) == guiTid.load(), "the window's thread is the GUI thread's kernel id");
    check(pid == static_cast<DWORD>(::getpid()), "the window's process is this process");
    struct Seen {
        DWORD tid = 0;
        DWORD reported = 0;
    } seen;
    // The call is synchronous, so the callback can fill seen on this stack, and its fields can be
    // read once ran is 1.
    const int ran = Quellmar::ExecuteInWindowThread(
        window,
        [](void* d) {
            auto* s = static_cast<Seen*>(d);
            s->tid = static_cast<DWORD>(::gettid());
            s->reported = GetCurrentThreadId();
        },
        &seen);
    check(ran == 1, "a host call reports that it ran");
    check(seen.tid == guiTid.load() && seen.reported == guiTid.load(), "it ran on the GUI thread, under the same id");

    // The GUI thread uses this function's locals by reference, so it must be joined before they
    // go.
    stop = true;
    gui.join();
    return failures;
}
