/*
 * Converts points and rectangles between a widget's coordinates and those of the native window
 * that holds it. Many Qt widgets have no window of their own, so effectiveWinId finds the nearest
 * one and QWidget::find the widget that owns it. MapToNativeWindow does this work for the point
 * and rectangle variants, and MapFromNativeWindow goes the other way. The last two functions test
 * visibility in the widget's own coordinates.
 */
#include "NativeWindowCoordinates.h"

#include <QRegion>
#include <QWidget>

HWND MapToNativeWindow(QWidget* w, int& x, int& y)
{
    if (!w) return nullptr;
    const WId id = w->effectiveWinId();
    if (!id) return nullptr;
    QWidget* owner = QWidget::find(id);
    if (!owner) return nullptr;
    if (owner != w) {
        const QPoint p = owner->mapFromGlobal(w->mapToGlobal(QPoint(x, y)));
        // mapFromGlobal counts from the client area, while the result counts from the frame. With
        // the client area at x 108 and the frame at x 100, 8 is added.
        x = p.x() + owner->geometry().x() - owner->frameGeometry().x();
        y = p.y() + owner->geometry().y() - owner->frameGeometry().y();
    }
    return reinterpret_cast<HWND>(id);
}

HWND MapPointToNativeWindow(QWidget* w, QPoint& point)
{
    int x = point.x(), y = point.y();
    const HWND window = MapToNativeWindow(w, x, y);
    point = QPoint(x, y);
    return window;
}

HRESULT StoreNativeRect(QWidget* w, const QRect& rect, int* x, int* y, int* width, int* height)
{
    int left = rect.left(), top = rect.top();
    MapToNativeWindow(w, left, top);
    *x = left;
    *y = top;
    *width = rect.width();
    *height = rect.height();
    return S_OK;
}

HRESULT StoreVisibleRect(QWidget* viewport, const QRect& rect, int* x, int* y, int* width, int* height)
{
    const QRect shown = rect & viewport->rect();
    return StoreNativeRect(viewport, shown.isEmpty() ? QRect(rect.topLeft(), QSize(0, 0)) : shown, x, y, width, height);
}

void MapFromNativeWindow(QWidget* w, QWidget* owner, QPoint& point)
{
    point = w->mapFrom(owner, point);
    point.rx() += owner->frameGeometry().left() - owner->geometry().left();
    point.ry() += owner->frameGeometry().top() - owner->geometry().top();
}

QWidget* GetNativeWindowOwner(QWidget* w)
{
    if (!w) return nullptr;
    const WId id = w->effectiveWinId();
    return id ? QWidget::find(id) : nullptr;
}

bool IsPointInVisibleRegion(QWidget* w, const QPoint& point) { return w->visibleRegion().contains(point); }

bool IsRectCentreVisible(QWidget* w, const QRect& rect)
{
    return w->visibleRegion().contains(QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2));
}
