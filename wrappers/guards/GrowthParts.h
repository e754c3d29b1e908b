// What the growth words of the memory budget and the words of objects share
// (GrowthParts.cpp): a window's growth, a layout's items, the fonts that reach
// text edits.
#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwidget_p.h>

namespace kvqt::members::parts {

// The window as its layouts will make it, earlier calls' growth included.
QSize WindowNow(const QWidget& window);

// Window `window` (null: none) grown by dw x dh: each side within kWindowSide.
void WindowGrowth(const QWidget* window, qint64 w, qint64 h, qint64 dw, qint64 dh);

void WindowGrowth(const QWidget* window, qint64 dw, qint64 dh);

// The item of layout l (or of a layout inside it) that places widget w.
QLayoutItem* ItemOf(const QLayout* l, const QWidget* w);

// A text edit hands its font to its document as the default font whenever
// the font changes (a plain text edit's layout keeps no page bottom).
void EditFont(const QTextEdit& edit, const QFont& font);

// Font handed down to widget s in the attributes `set` as it reaches the
// widgets of kind T: s's own takes them over what it has; those inside s unless
// they, or a widget between, set them themselves (Qt stops at a window of its
// own). Calls reach(widget, font it ends with) for each it reaches.
template <typename T, typename Reach>
void FontsReaching(const QWidget& s, const QFont& font, uint set, Reach reach)
{
    if (set == 0) return;
    QFont given = font;
    given.resolve(set);
    if (const auto* own = qobject_cast<const T*>(&s)) reach(*own, given.resolve(s.font()));
    for (const T* target : s.findChildren<const T*>()) {
        uint inherited = set;
        const QWidget* w = target;
        for (; w && w != &s && inherited; w = w->parentWidget()) {
            if (w->isWindow() && !w->testAttribute(Qt::WA_WindowPropagation)) inherited = 0;
            else inherited &= ~QWidgetPrivate::get(w)->directFontResolveMask;
        }
        if (w != &s || inherited == 0) continue;
        QFont reached = font;
        reached.resolve(inherited);
        reach(*target, reached.resolve(target->font()));
    }
}

void EditFonts(const QWidget& s, const QFont& font, uint set);

// Whether layout `l`, or a layout it holds, holds item.
bool Holds(const QLayout* l, const QLayoutItem* item);

// The widget of the application whose layout holds item (null: none).
const QWidget* HolderOf(const QLayoutItem* item);

}  // namespace kvqt::members::parts
