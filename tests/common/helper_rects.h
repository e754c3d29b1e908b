// The rectangles that the helpers give and a host clicks, asked for on the
// host's thread and clicked at their centre as a user would click.
#pragma once

#include <windows.h>

#include <QRect>

#include "synthesized_input.h"

namespace gui_test {

// A rectangle a helper gave: relative to the frame of the native window that
// window owns, or on the screen when window is null.
struct HelperRect {
    HRESULT hr = E_PENDING;
    QWidget* window = nullptr;
    QRect rect;
};

// The rectangle of call(&x, &y, &width, &height), a helper's, lying in window
// (null: on the screen). On the host's thread.
template <class Call>
HelperRect AskRect(QWidget* window, Call call)
{
    HelperRect r;
    r.window = window;
    int x = 0, y = 0, width = 0, height = 0;
    r.hr = call(&x, &y, &width, &height);
    r.rect = QRect(x, y, width, height);
    return r;
}

// A click at the rectangle's centre; on the screen through screenWindow.
inline bool ClickAtCentre(const HelperRect& r, QWidget* screenWindow = nullptr)
{
    if (FAILED(r.hr) || r.rect.isEmpty()) return false;
    const QPoint global = r.window ? OnScreen(r.window, r.rect.center()) : r.rect.center();
    return ClickAt(r.window ? r.window : screenWindow, global);
}

}  // namespace gui_test
