// Questions about objects and widgets that the objects and widgets helpers
// answer, shared with the rest of the proxy.
#pragma once

#include <windows.h>

#include <QtGlobal>


class QObject;
class QWidget;

// VARIANT_TRUE when p points to a live object of a QObject class, as the
// process's live-object table tells (older objects are probed without a
// fault), so any pointer may be given. Exact on the object's own thread.
VARIANT_BOOL IsQObjectPointer(void* p);

VARIANT_BOOL IsWidgetObject(QObject* obj);
void ObjectNameToBstr(QObject* obj, BSTR* out);
void ClassNameToBstr(QObject* obj, BSTR* out);

// The application's main window: the first QMainWindow among the top-level
// widgets, else the first top-level widget that owns its native window and is
// not a menu, else the first top-level widget; NULL when there is none.
QWidget* GetMainWindowWidget();

// w's native window, else its native parent's; NULL when neither exists.
HWND GetNativeWindowHandle(QWidget* w);
// Neither a window nor a native widget.
bool IsPlainChildWidget(QWidget* w);

inline HWND HwndFromWinId(quintptr id) { return reinterpret_cast<HWND>(id); }
inline quintptr WinIdFromHwnd(HWND h) { return reinterpret_cast<quintptr>(h); }
