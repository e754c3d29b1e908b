// A user's mouse click as the platform delivers it: a press and a release
// synthesized through Qt's input path of the native window (as a host's
// synthesized input reaches the application), not sent to a widget.
#pragma once

#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

namespace gui_test {

// A point the helpers give relative to the frame of the native window that
// window owns, on the screen.
inline QPoint OnScreen(QWidget* window, const QPoint& fromFrame) { return window->frameGeometry().topLeft() + fromFrame; }

// A left click at a point of the screen through window's native window; false
// when it has none. Popups open meanwhile take the click as they would a user's.
inline bool ClickAt(QWidget* window, const QPoint& global)
{
    QWindow* native = window ? window->windowHandle() : nullptr;
    if (!native) return false;
    QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, native->mapFromGlobal(global));
    return true;
}

}  // namespace gui_test
