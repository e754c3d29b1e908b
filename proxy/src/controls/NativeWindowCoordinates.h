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
// The reverse, for a point relative to owner's frame.
void MapFromNativeWindow(QWidget* w, QWidget* owner, QPoint& point);
QWidget* GetNativeWindowOwner(QWidget* w);
bool IsPointInVisibleRegion(QWidget* w, const QPoint& point);
bool IsRectCentreVisible(QWidget* w, const QRect& rect);
