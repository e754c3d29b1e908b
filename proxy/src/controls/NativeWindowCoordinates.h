// Points and visibility in the coordinates of the native window that holds a
// widget, as the host sees them. Called on the widget's thread.
#pragma once

#include <windows.h>

#include <QPoint>
#include <QRect>

class QWidget;

// A point in w's coordinates to the coordinates of the native window that
// holds w (relative to that window's frame); returns the window, NULL when w
// has none (the point is then left as it was).
HWND MapToNativeWindow(QWidget* w, int& x, int& y);
HWND MapPointToNativeWindow(QWidget* w, QPoint& point);
// rect, in w's coordinates, as x, y, width and height relative to the frame
// of the native window that holds w; S_OK.
HRESULT StoreNativeRect(QWidget* w, const QRect& rect, int* x, int* y, int* width, int* height);
// The same for an item of an item view, viewport being the view's viewport:
// only the part of rect inside the viewport is shown, and a click elsewhere
// does not reach the item; an item wholly outside keeps its place with
// width and height 0.
HRESULT StoreVisibleRect(QWidget* viewport, const QRect& rect, int* x, int* y, int* width, int* height);
// The reverse, for a point relative to owner's frame.
void MapFromNativeWindow(QWidget* w, QWidget* owner, QPoint& point);
QWidget* GetNativeWindowOwner(QWidget* w);
bool IsPointInVisibleRegion(QWidget* w, const QPoint& point);
bool IsRectCentreVisible(QWidget* w, const QRect& rect);
