// User services over Qt: native windows, per-thread hooks and thread messages.
//
// A window handle (HWND) is the Qt window id (WId) of a widget that has a
// native window. The stand-in keeps its own locked table of those windows, so
// every query below may run on any thread. Owner thread ids are kernel thread
// ids, the same numbers GetCurrentThreadId gives.
//
// A thread has a message queue when it is the Qt application's thread, when it
// created a native window, or when it installed a hook for itself; it can
// receive thread messages while it also has a Qt event dispatcher. A posted
// thread message is retrieved inside the thread's Qt event loop (nested loops
// included), where it passes the thread's WH_GETMESSAGE hooks.
#pragma once

#include "windef.h"
#include "winerror.h"

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Queues a message to the thread's queue and wakes its Qt event dispatcher.
// Fails with ERROR_INVALID_THREAD_ID when the thread has no message queue or
// no event dispatcher.
WINPLAT_API BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- hooks
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4

#define HC_ACTION 0

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

// What a WH_CALLWNDPROC hook receives through lParam.
typedef struct tagCWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

// Thread hooks only (dwThreadId a live thread of this process; hmod is
// ignored). Hooks run on the hooked thread, the most recently installed first;
// each passes on with CallNextHookEx. WH_GETMESSAGE hooks see every retrieved
// thread message (wParam PM_REMOVE, lParam the MSG*); WH_CALLWNDPROC hooks see
// the window events a native window of the thread is sent (show and hide,
// move, resize, focus, enable, activation, close, title), before the widget.
WINPLAT_API HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
// Does not wait for a call of the hook under way on the hooked thread; a
// module about to unload uses winplat_UnhookWindowsHookExAndWait (winplat/hooks.h).
WINPLAT_API BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk);
// Calls the next hook of the chain being run on this thread; hhk is ignored,
// as on current Windows. Returns 0 outside a hook or at the end of the chain.
WINPLAT_API LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- windows
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define DS_MODALFRAME 0x80L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L

typedef BOOL(CALLBACK* WNDENUMPROC)(HWND hwnd, LPARAM lParam);

WINPLAT_API BOOL WINAPI IsWindow(HWND hWnd);
// A child window's parent is the nearest ancestor widget with a native
// window; a popup's is its owner (the window of its parent widget).
WINPLAT_API HWND WINAPI GetParent(HWND hWnd);
// The creating thread's id (0 for no window); *lpdwProcessId gets this
// process's id (0 for no window).
WINPLAT_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// The window and all its ancestors are shown.
WINPLAT_API BOOL WINAPI IsWindowVisible(HWND hWnd);
// "QWidget", "QPopup", "QTool" or "QToolTip", after the kind of window.
WINPLAT_API int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// GWL_STYLE and GWL_EXSTYLE, synthesised from the widget's window type,
// flags, visibility and enabled state.
WINPLAT_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
// The top-level windows, in the order they were created; the callback runs
// without any lock held.
WINPLAT_API BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
