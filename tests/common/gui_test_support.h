// What tests with a GUI thread share: pumping its events while a host thread
// calls, a watchdog that ends a hung run as a failure, and a closer that acts
// on the modal dialog or popup a blocking call opens.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QByteArray;
class QObject;
class QString;
class QTemporaryDir;
class QWidget;

namespace gui_test {

// Pumps the GUI thread's events until done() or the time-out; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int ms = 30000);
// Pumps the GUI thread's events for ms.
void Pump(int ms);

// Runs body on a host thread while this (the GUI) thread pumps events; a host
// thread that does not finish in time ends the process as a failure.
void OnHostThread(const std::function<void()>& body, int ms = 60000);

// Runs f on the thread of context (another thread's) and waits for it. The
// call is queued as a functor marked handed over (winplat/handoff.h), as
// ThreadSanitizer does not see Qt's event queue; the wait is on a lock it sees.
void OnThreadOf(QObject* context, const std::function<void()>& f);

// Ends the process with a failure when not destroyed before the deadline, so
// that a blocking call that never returns fails instead of hanging CI.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::milliseconds deadline, const char* what = "the test");
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Made on the GUI thread before a blocking call: every 10 ms it looks for
// QApplication::activeModalWidget() or activePopupWidget() and hands the first
// one found to act, once. The destructor fails the test if nothing modal
// appeared within `ms`. act runs on the GUI thread inside the modal loop.
class ModalCloser
{
public:
    using Act = std::function<void(QWidget* modal)>;
    explicit ModalCloser(Act act, int ms = 3000);
    ~ModalCloser();
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;
    bool acted() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Writes bytes as the file name in dir; its path.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes);

}  // namespace gui_test
