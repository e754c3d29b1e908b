// What the growth words of the memory budget and the words of objects share:
// a window's growth, a layout's items, the fonts that reach text edits.
#include "Guards.h"
#include "GrowthParts.h"

#include <QtCore/QSize>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwidget_p.h>

namespace kvqt::members {

namespace parts {

// The window as its layouts will make it, earlier calls' growth included.
QSize WindowNow(const QWidget& window)
{
    return window.size().expandedTo(window.minimumSizeHint());
}

// Window `window` (null: none) grown by dw x dh: each side within kWindowSide.
void WindowGrowth(const QWidget* window, qint64 w, qint64 h, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    Require(w + qMax<qint64>(dw, 0) <= kWindowSide && h + qMax<qint64>(dh, 0) <= kWindowSide);
}

void WindowGrowth(const QWidget* window, qint64 dw, qint64 dh)
{
    if (!window || (dw <= 0 && dh <= 0)) return;
    const QSize now = WindowNow(*window);
    WindowGrowth(window, now.width(), now.height(), dw, dh);
}

// The item of layout l (or of a layout inside it) that places widget w.
QLayoutItem* ItemOf(const QLayout* l, const QWidget* w)
{
    if (!l) return nullptr;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (!item) continue;
        if (item->widget() == w) return item;
        if (QLayoutItem* inner = ItemOf(item->layout(), w)) return inner;
    }
    return nullptr;
}

// A text edit hands its font to its document as the default font whenever
// the font changes (a plain text edit's layout keeps no page bottom).
void EditFont(const QTextEdit& edit, const QFont& font)
{
    const QTextDocument* doc = edit.document();
    if (doc && font != doc->defaultFont()) DefaultFont(*doc, font);
}

void EditFonts(const QWidget& s, const QFont& font, uint set)
{
    FontsReaching<QTextEdit>(s, font, set, [](const QTextEdit& edit, const QFont& f) { EditFont(edit, f); });
}

// Whether layout `l`, or a layout it holds, holds item.
bool Holds(const QLayout* l, const QLayoutItem* item)
{
    for (int i = 0;; ++i) {
        const QLayoutItem* it = l->itemAt(i);
        if (!it) return false;
        if (it == item) return true;
        if (const QLayout* sub = const_cast<QLayoutItem*>(it)->layout(); sub && Holds(sub, item)) return true;
    }
}

// The widget of the application whose layout holds item (null: none).
const QWidget* HolderOf(const QLayoutItem* item)
{
    for (const QWidget* w : QApplication::allWidgets())
        if (const QLayout* l = w->layout(); l && Holds(l, item)) return w;
    return nullptr;
}

}  // namespace parts

}  // namespace kvqt::members
