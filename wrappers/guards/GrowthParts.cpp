// What the growth words of the memory budget and the words of objects share:
// a window's least size, a layout's items, the fonts that reach text edits.
#include "GrowthParts.h"

#include "RichTextGuards.h"

#include <QtCore/QSize>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qlayoutengine_p.h>
#include <QtWidgets/private/qwidget_p.h>

namespace kvqt::members {

namespace parts {

// The window as its layouts will make it, earlier calls' growth included.
QSize WindowNow(const QWidget& window)
{
    return window.size().expandedTo(window.minimumSizeHint());
}

const QWidget* GrownWindow(const QWidget& w)
{
    for (const QWidget* at = &w; !at->isWindow() && at->parentWidget(); at = at->parentWidget()) {
        // A scroll area's widget is a child of its viewport.
        const auto* area = qobject_cast<const QScrollArea*>(at->parentWidget()->parentWidget());
        if (area && area->widget() == at) return nullptr;
    }
    return w.window();
}

bool SizedByHint(const QWidget& w)
{
    const QLayout* layout = w.window()->layout();
    return layout && layout->sizeConstraint() == QLayout::SetFixedSize;
}

bool ShowsActions(const QWidget& w)
{
    return qobject_cast<const QToolButton*>(&w) || qobject_cast<const QToolBar*>(&w) || qobject_cast<const QMenu*>(&w) ||
           qobject_cast<const QMenuBar*>(&w);
}

QSize LeastSize(const QWidget& w)
{
    const QSize hint = SizedByHint(w) ? w.sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    if (!w.isWindow()) return qSmartMinSize(&w).expandedTo(hint);
    // A layout sets a window's least size at each pass: only one set on it
    // holds on its own.
    const QWidgetPrivate* d = QWidgetPrivate::get(&w);
    const uint set = d->extra ? d->extra->explicitMinSize : 0;
    QSize least = w.minimumSizeHint().expandedTo(QSize(0, 0));
    if (set & Qt::Horizontal) least.setWidth(qMax(least.width(), w.minimumWidth()));
    if (set & Qt::Vertical) least.setHeight(qMax(least.height(), w.minimumHeight()));
    return least.expandedTo(hint);
}

PlainGlyphs GlyphsOf(const QString& text)
{
    PlainGlyphs g;
    qint64 line = 0;
    for (const QChar c : text) {
        if (BreaksLine(c)) ++g.lines;
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator) {
            line = 0;
            continue;
        }
        const qint64 n = GlyphsOf(c);
        g.glyphs += n;
        line += n;
        g.longestLine = qMax(g.longestLine, line);
    }
    return g;
}

qint64 LongestRun(const QString& text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qint64 longest = 0;
    for (int from = 0, at = breaks.toNextBoundary(); at >= 0; from = at, at = breaks.toNextBoundary()) {
        qint64 run = 0;
        for (int i = from; i < at; ++i) run += GlyphsOf(text.at(i));
        longest = qMax(longest, run);
    }
    return longest;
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
