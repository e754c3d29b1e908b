// Free functions of the objects and widgets helpers, shared with the rest of
// the proxy.
#pragma once

#include <windows.h>

#include <QtGlobal>

#include "Quellmar/WindowThreadExecutor.h"

class QEvent;
class QObject;
class QWidget;

// VARIANT_TRUE when p points to a live object of a QObject class. The memory
// is probed before it is read, so any pointer may be given.
VARIANT_BOOL IsQObjectPointer(void* p);

VARIANT_BOOL IsWidgetObject(QObject* obj);
void ObjectNameToBstr(QObject* obj, BSTR* out);
void ClassNameToBstr(QObject* obj, BSTR* out);

// The application's main window: the first QMainWindow among the top-level
// widgets, else the first top-level widget that owns its native window and is
// not a menu, else the first top-level widget; NULL when there is none.
QWidget* GetMainWindowWidget();

// Runs callback(data) on the GUI thread of w's native window (of the main
// window when w is NULL); true when it ran.
bool ExecuteInWidgetThread(QWidget* w, Quellmar::WindowThreadCallback callback, void* data);
// The same, but an exception escaping the call gives false; otherwise true,
// whether or not the callback ran.
bool SafeExecuteInWidgetThread(QWidget* w, Quellmar::WindowThreadCallback callback, void* data);
// Sends event to w (or the main window) on the widget's GUI thread.
void SendEventInWidgetThread(QWidget* w, QEvent* event);

// w's native window, else its native parent's; NULL when neither exists.
HWND GetNativeWindowHandle(QWidget* w);
// Neither a window nor a native widget.
bool IsPlainChildWidget(QWidget* w);

inline HWND HwndFromWinId(quintptr id) { return reinterpret_cast<HWND>(id); }
inline quintptr WinIdFromHwnd(HWND h) { return reinterpret_cast<quintptr>(h); }
