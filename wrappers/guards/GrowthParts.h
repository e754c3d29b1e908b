// What the growth words of the memory budget and the words of objects share
// (GrowthParts.cpp): a window's least size, a layout's items, the fonts that reach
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

// The window that grows with widget w: w's own, unless w lies inside a scroll
// area's widget (a scroll area's least size does not follow its widget, and
// its size hint grows at most to a few dozen lines): none (null).
const QWidget* GrownWindow(const QWidget& w);

// Whether widget w shows the texts of the actions it takes (a menu, a menu
// bar, a tool bar, a tool button); any other widget only keeps them (for
// their shortcuts, or a context menu made when it opens).
bool ShowsActions(const QWidget& w);

// Whether Qt sizes widget w's window to its layout's size hint (a layout
// fixing its size, as a dialog's does) rather than to its least.
bool SizedByHint(const QWidget& w);

// The least size Qt keeps a widget at: a window's as its layout makes it
// (and a least set on it), a child's as a layout counts it; where its window
// is sized by its hint, its size hint at least.
QSize LeastSize(const QWidget& w);

// Characters that may end a line even where Qt does not wrap (a few more
// than Qt breaks at: a line too many only refuses sooner).
inline bool BreaksLine(QChar c)
{
    return c == QChar::LineSeparator || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f') || c == QChar(0x85);
}

// The glyphs a character stands for in a bound on a text's extent: a tab
// as eight, as far as Qt's tab stops reach.
inline qint64 GlyphsOf(QChar c) { return c == QLatin1Char('\t') ? 8 : 1; }

// A plain text's figures for a bound on its extent read from its characters
// alone (no shaping): its glyphs (GlyphsOf each), the most on one line Qt
// surely starts anew (at a newline or a line separator), and the lines it
// may take unwrapped (any line end counted).
struct PlainGlyphs {
    qint64 glyphs = 0, longestLine = 0, lines = 1;
};
PlainGlyphs GlyphsOf(const QString& text);
// The most glyphs between two places Qt may wrap text at (as PlainGlyphs counts them).
qint64 LongestRun(const QString& text);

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
