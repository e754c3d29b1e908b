#include "GuiThread.h"

#include <QCoreApplication>
#include <QThread>

#include "Quellmar/WindowThreadExecutor.h"

namespace {

// Every native window of the application belongs to the GUI thread: the
// first top-level one of this process is the executor's way there.
BOOL CALLBACK TakeOwnWindow(HWND window, LPARAM found)
{
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != ::GetCurrentProcessId()) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND GuiThreadWindow()
{
    HWND found = nullptr;
    ::EnumWindows(&TakeOwnWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

bool gui::OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

bool gui::RunOnGuiThread(void (*callback)(void*), void* data)
{
    if (!QCoreApplication::instance()) return false;
    if (OnGuiThread()) {
        callback(data);
        return true;
    }
    const HWND window = GuiThreadWindow();
    return window && Quellmar::ExecuteInWindowThread(window, callback, data) != 0;
}
