// Guards, memory budget: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include <type_traits>
#include <utility>

#include "GeometryGuards.h"
#include "Refusal.h"

class QImage;
class QPicture;
class QWidget;
class QComboBox;
class QLayout;
class QLayoutItem;
class QAction;
class QFont;
class QSize;
class QTransform;
class QMatrix;
class QString;
class QStringList;
class QByteArray;
class QBitArray;
class QChar;
class QPolygon;
class QPoint;
class QLine;
class QRegion;
class QRect;
class QRectF;
class QFrame;
class QMovie;
class QLabel;
class QMessageBox;

class QSplitter;
namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

// What one call may make Qt allocate at once. Beyond it an image, a pixmap, a
// reserve or a fill stalls the GUI thread for seconds or exhausts the
// application's memory: refused. Counts below 1 pass (Qt makes nothing).
inline constexpr qint64 kMemoryBudget = qint64(256) << 20;
//:   Budget(n, bytes)           n elements of `bytes` each allocated at once: within kMemoryBudget
inline int Budget(qint64 n, qint64 bytes) { if (n >= 1) AtMost(double(n) * (bytes > 0 ? bytes : 1), kMemoryBudget, "the memory allocated at once", "bytes"); return int(n); }
//:   TextSize(t)                the elements of a text argument, for Replacement
template <class T>
auto TextSize(const T& t) -> decltype(qint64(t.size())) { return t.size(); }
inline qint64 TextSize(char) { return 1; }
inline qint64 TextSize(unsigned char) { return 1; }
inline qint64 TextSize(const QChar&) { return 1; }
qint64 TextSize(const unsigned char* p);
// A text Qt takes through a pointer (null: none).
qint64 TextSize(const QString* p);
//:   Pixels(w, h)               a w x h image or pixmap made at once: within kMemoryBudget
inline int Pixels(qint64 w, qint64 h) { if (w >= 1 && h >= 1) AtMost(double(w) * double(h) * 4, kMemoryBudget, "the image's pixels", "bytes"); return int(w); }
//:   WidgetSize(w, h)           a widget's new size: at most Qt's largest, within the budget
// A widget's new size (negative: Qt takes 0): no more than Qt's largest, and
// its pixels within the budget (the window's backing store holds them).
inline int WidgetSize(qint64 w, qint64 h)
{
    AtMost(w, kCoordinateMax, "the widget's width", "pixels");
    AtMost(h, kCoordinateMax, "the widget's height", "pixels");
    Pixels(w > 1 ? w : 1, h > 1 ? h : 1);
    return int(w);
}
//:   TakenSize(s, w, h)         the size widget s takes when given w x h (not below its least): WidgetSize, a
//:                              window's sides within kWindowSide
// The size widget s takes when given w x h: never below its least (a
// window's: nor below what its layout makes its least at its next pass);
// that size WidgetSize, and a window's sides within kWindowSide, as its
// layouts grow it (a window a million pixels tall and narrow passes the
// budget, and then its layout widens it past it).
int TakenSize(const QWidget& s, qint64 w, qint64 h);
// A window's side: a window's backing store holds every pixel of it, and a
// window grows on one side by calls made after the other grew (rows, items,
// texts added): each side within this one keeps it within the budget.
inline constexpr qint64 kWindowSide = qint64(1) << 13;
static_assert(kWindowSide * kWindowSide * 4 == kMemoryBudget);
//:   MinimumSize(s, w, h)       widget s's new least size: WidgetSize, and its window grown by as much within kWindowSide
// A widget's new least size (a fixed size is one as well): WidgetSize, and
// its window within kWindowSide each way when it grows by as much (the
// layouts add a child's growth to their own least size, up to the window,
// whose backing store then holds every pixel of it).
int MinimumSize(const QWidget& s, qint64 w, qint64 h);
//:   WholeLayout(s, w, h)       widget s's new least size of w x h (a fixed one too): where s's layout fixes s's
//:                              size, not below that layout's least
// A widget whose layout fixes its size (QLayout::SetFixedSize, as Qt's colour
// dialog's does) given a least or fixed size of w x h (INT_MAX: a side left
// as it is): not below that layout's least. Qt then lays the widgets inside
// out in less room than they need (a layout squeezes widgets of fixed size
// too), and the colour dialog's pickers fill images of their width less their
// frame and divide by their height less theirs: there they crash. A least
// size kept, a parent's layout, a menu bar's place or a resize cannot squeeze
// the widget. Gives w back.
int WholeLayout(const QWidget& s, qint64 w, qint64 h);
//:   FixedKept(l, c)            layout l's new size constraint c: one fixing its widget's size keeps it fixed
// A layout's new size constraint (a QLayout::SizeConstraint): a layout that
// fixes its widget's size keeps doing so, as WholeLayout counts on.
int FixedKept(const QLayout& l, int constraint);
//:   FixedPart(s, w, h)         widget s given a size, fixed or largest size of w x h: where its parent's layout
//:                              fixes the parent's size and places s, not below what that layout gives s
// A widget that its parent's layout places, where that layout fixes the
// parent's size (a colour dialog's picker), given a size, a fixed or a
// largest size of w x h (INT_MAX: a side left as it is): not below what
// that layout gave it (its size) or its least there. Qt sends it the resize
// at once (a hidden one when shown again), and the pickers crash in less
// room (see WholeLayout). Gives w back.
int FixedPart(const QWidget& s, qint64 w, qint64 h);
//:   ItemGrowth(i, w, h)        a layout item's new least size: the window of the layout holding it within kWindowSide
// A layout item's new least size of w x h (a spacer's): the window of the
// layout holding it (if one does) grown by as much, within kWindowSide.
int ItemGrowth(const QLayoutItem& item, qint64 w, qint64 h);
// A widget lays its texts out to size itself, again on every layout and
// paint: each text within a line edit's longest (Qt's).
inline constexpr qint64 kWidgetText = 32767;
// A text a widget sizes itself to is measured (shaped as Qt draws it) only
// past a bound from its characters at the font's widest advance, and only
// this many of its characters: Qt shapes a million in a second. A text too
// long to measure is judged by that bound.
inline constexpr qint64 kMeasuredText = qint64(1) << 15;
//:   TextGrowth(s, t)           a text widget s (or each widget showing action s) sizes itself to: its window
//:                              grown by the text's extent within kWindowSide (none inside a scroll area's widget)
// A text that widget s sizes itself to (a label's, a button's, a spin box's
// prefix): its window grown by the text's extent in s's font, within
// kWindowSide each way; inside a scroll area's widget no window grows, the
// widget is scrolled (GrownWindow). A bound from its characters first; only past it is
// the text laid out (a label's) or measured (another widget's: the lines
// past the bound, within kMeasuredText characters).
void TextGrowth(const QWidget& s, const QString& text);
// An action's text: each widget showing the action (a menu, a menu bar, a
// tool button) grows by it.
void TextGrowth(const QAction& s, const QString& text);
//:   WidgetGrowth(s, dw, dh)    widget s grown by dw x dh (an icon size's growth): its window within kWindowSide
// Widget s grown by dw x dh (an icon it shows made larger): its window
// within kWindowSide each way.
void WidgetGrowth(const QWidget& s, qint64 dw, qint64 dh);
//:   ScaledPixmap(s, m, scaled, shown[, dw, dh]) label s with margin m scaling a pixmap it shows, its contents grown
//:                              by dw x dh: the copy it paints, contents less the margins, within kMemoryBudget (Pixels)
//:   ScaledPixmap(s, dw, dh)    widget s's contents grown by dw x dh: where s is a label, the same with what it has
// Label s with margin `margin`, scaling (scaled) a pixmap it shows (shown),
// its contents grown by dw x dh: it paints a copy of the pixmap as large as
// its contents less the margin on each side (a margin below 0 adds), made at
// once within kMemoryBudget, at its size now.
void ScaledPixmap(const QLabel& s, qint64 margin, bool scaled, bool shown, qint64 dw = 0, qint64 dh = 0);
// Widget s's contents grown by dw x dh: where s is a label, as above with
// what it has.
void ScaledPixmap(const QWidget& s, qint64 dw, qint64 dh);
//:   FrameGrowth(s, shape, line, mid) frame s given a shape and line widths: WidgetGrowth by what its frame adds
// Frame s given a shape (QFrame::Shape) and line and mid-line widths: on
// each side a frame takes at most twice its line width and its mid-line
// between (a box's or panel's with a shadow; nothing without a shape), and s
// and its window grow by what that adds to the frame it has (WidgetGrowth).
void FrameGrowth(const QFrame& s, int shape, qint64 line, qint64 mid);
//:   FontGrowth(s, f)           font f given to widget s (or each widget showing action s): its window grown as
//:                              its texts grow within kWindowSide; each text edit's document the font reaches:
//:                              DefaultFont
// A font given to widget s: s and the widgets inside it that take the font
// grow as their texts do (a sample text's advance and line spacing in it
// against s's font, letter and word spacing and stretch included), and their
// window with them, within kWindowSide each way. A text edit gives its font
// to its document: DefaultFont for s's own font resolved over what it has,
// and for that of each text edit inside s that inherits what the font sets
// (neither it nor a widget between set that itself). An action's font: each
// widget showing the action grown by it.
void FontGrowth(const QWidget& s, const QFont& font);
void FontGrowth(const QAction& s, const QFont& font);
//:   Zoomed(s, range)           a text edit's font zoomed by range points as Qt does: FontGrowth by that font
// A text edit zoomed in by range points (out: -range): Qt gives it its font
// at the new point size unless that is not above 0; FontGrowth by that font.
void Zoomed(const QWidget& s, qint64 range);
//:   ComboContents(s, n)        a combo box's least contents of n characters: its window grown to them within
//:                              kWindowSide
// A combo box's least contents of n characters (that many of its font's 'X'
// beside its icon, which Qt multiplies in int and takes at its next size
// hint): its window grown to them within kWindowSide.
void ComboContents(const QComboBox& s, qint64 n);
//:   BoxText(s, t)              a text message box s shows in a label of its own: LaidOutText, Breakable, its
//:                              window grown by the text wrapped at the box's widest within kWindowSide
// A text (or informative text) message box s shows in a word-wrapped label of
// its own: laid out whole at each size the box asks (LaidOutText), word-wrapped
// (Breakable), within kWidgetText. Qt makes the box no wider than its screen
// less 480 pixels (1,000 at most) and as tall as the text wrapped at that
// width: its window grown by that height, within kWindowSide.
const QString& BoxText(const QMessageBox& s, const QString& text);
//:   ComboText(s, t)            a text combo box s shows as an item: TextGrowth where Qt measures its items
//:                              again for a size hint (one it has not made yet, its first show's, each
//:                              one of AdjustToContents)
// A text combo box s shows as an item (added, inserted or set): Qt measures
// its items only when it makes a size hint, and keeps the hints it made
// until the combo box's font or style changes; only AdjustToContents makes
// them anew for each item, and AdjustToContentsOnFirstShow once more at the
// first show. Where Qt measures the text, TextGrowth; elsewhere the combo
// box and its window keep their sizes.
void ComboText(const QComboBox& s, const QString& text);
//:   ComboTexts(s, list)        texts a combo box s shows as items: ComboText of each
// Texts added or inserted at once: the combo box grows by the widest, as
// one of them added alone would make it.
const QStringList& ComboTexts(const QComboBox& s, const QStringList& texts);
//:   SheetGrowth(s, sheet)      a style sheet set on widget s: its window grown by the sheet's lengths around
//:                              each box inside s, by its font sizes and by its images, within kWindowSide; each
//:                              image it names within kMemoryBudget; each text edit's document in s at its
//:                              largest font size: DefaultFont
// A style sheet set on widget s: its largest length (px, pt, em or ex as Qt
// takes them, a bare number as pixels; numbers inside functions and of
// colour properties measure nothing) taken as margin, border and padding on
// both sides of every box inside s that the layouts put side by side, and its
// largest font size as s's font (FontGrowth): the window grown by both within
// kWindowSide each way. Each image it names (url(...)) within the memory
// budget, and those a box shows (image, qproperty-*) as its contents. The
// document of each text edit in s (s too) in its font at that largest size
// (DefaultFont): a rule may pick an edit whatever font it set.
void SheetGrowth(const QWidget& s, const QString& sheet);
//:   MovieFrames(m, file, scaled, cache[, label]) a movie's frames read from file at scaled size: within
//:                              kMemoryBudget (all of them where cached), each label showing it grown to one WidgetGrowth
// A movie's frames: Qt decodes each at the size its file declares (at its
// scaled size where one is set), keeps every one where it caches all, and
// each label showing the movie sizes itself to the frame, as to a pixmap.
// Movie m reading fileName at scaled size (invalid: none) in cache mode
// (a QMovie::CacheMode), shown by its labels and by `shown` as well (null:
// none more): a frame's pixels, times its frames where all are cached,
// within the budget, and each label grown to a frame WidgetGrowth. A file
// that is no plain one is not read here.
void MovieFrames(const QMovie& m, const QString& fileName, const QSize& scaled, int cache, const QLabel* shown = nullptr);
//:   ShownPicture(p, r[, own])  picture p (and the copies sharing its data) given bounds r: each label showing it
//:                              grown to r WidgetGrowth
// A label shows a copy of its picture, which shares the picture's data, and
// sizes itself to its bounding rectangle; Qt sets a picture's bounds in the
// shared data. Picture p (or a copy sharing its data; own: p itself, as a
// label's own picture given another's content) given bounds r: each label
// showing it grown to r a WidgetGrowth. Gives r back.
const QRect& ShownPicture(const QPicture& p, const QRect& r, bool own = false);
//:   TipText(t), TipFont(f)     a tool tip's text, the tool tips' font: each tip's window within the budget
// A tool tip shows in a window of its own sized by its text in the tool tips'
// font (rich text laid out as a document): that window's pixels within the
// budget. A new font for the tool tips: every widget's tip in it.
void TipText(const QString& text);
void TipFont(const QFont& font);
//:   DialogButton(v)            one standard button of a button box, or none
// A standard button a button box (or a message box's) makes: Qt makes and
// keeps one for any value, but adds to its lists, and watches, only those of
// a role; a button of another value is kept after it is deleted, and a later
// change of style reaches it. None (no button) or exactly one of Qt's.
inline int DialogButton(qint64 v) { Require(v == 0 || (v >= 0x400 && v <= 0x08000000 && (v & (v - 1)) == 0), "the value is none of the standard buttons, nor none"); return int(v); }
// Qt reads an image that is not 32 bits deep pixel by pixel to make a mask
// from a colour, and writes a warning for each pixel whose colour index is
// past the image's colour table (an indexed or one-bit image), about two
// microseconds each: where the work holds the application, those pixels
// within kWarnedPixels (about two seconds).
inline constexpr qint64 kWarnedPixels = qint64(1) << 20;
//:   UnlistedPixels(image)      an image read pixel by pixel: its pixels past its colour table within kWarnedPixels
int UnlistedPixels(const QImage& image);
//:   ScaledPixels(from, w, h, m) the image of size from scaled to w x h (aspect mode m): the same
// The image of size `from` scaled to w x h by aspect mode `mode` (an empty
// one stays empty); smoothly (transform), SmoothScale as well.
void ScaledPixels(const QSize& from, qint64 w, qint64 h, int mode, int transform = Qt::FastTransformation);
//:   TransformedPixels(from, t) the image of size from transformed by t: the same
// The image of size `from` transformed by t (a QTransform or QMatrix);
// smoothly, SmoothScale to the size it maps to as well.
void TransformedPixels(const QSize& from, const QTransform& t, int transform = Qt::FastTransformation);
void TransformedPixels(const QSize& from, const QMatrix& m, int transform = Qt::FastTransformation);
//:   SmoothScale(from, w, h, m) an image scaled smoothly: each side it shrinks within Qt's int reckoning of weights
// Qt's smooth scaling reckons a side shrunk from s to d pixels in int as
// (d << 14) + s - 1: past INT_MAX the weight of a source row wraps to none or
// below, and the loop that sums rows reads past the image. An image of size
// `from` scaled smoothly (transform) to w x h: each side it shrinks within that.
void SmoothScale(const QSize& from, qint64 w, qint64 h, int transform);
//:   PixmapFormat(f, image)     a pixmap made from an image (or a file or data read) with conversion flags f: none
//:                              kept in the 8-bit indexed format, which Qt cannot paint into
// A pixmap made from an image without conversion (Qt::NoFormatConversion)
// keeps the image's format, and Qt's raster engine has no functions to draw
// into an 8-bit indexed one: any painter on that pixmap (a fill, a widget
// painted into it) calls through a null pointer. With those flags, an image
// of another format; an image a file or data holds, of another format as its
// reader tells before reading it (one whose reader tells none is refused
// with those flags as well). Else refused (E_INVALIDARG).
void PixmapFormat(Qt::ImageConversionFlags flags, const QImage& image);
void PixmapFormat(Qt::ImageConversionFlags flags, const QString& fileName, const char* format);
void PixmapFormat(Qt::ImageConversionFlags flags, const QByteArray& data, const char* format);
//:   Mapped(t, shape)           an int shape (point, line, rectangle, polygon, region) t maps: it and its image
//:                              within +-kCoordinateMax
// A shape of ints that a transform (or a region's translation) maps: Qt
// rounds the mapped points to int, and keeps a rectangle or region as its
// ends, whose sizes it takes as their differences in int. The shape's ends
// (in 64 bits) and their image under t finite and within +-kCoordinateMax;
// an empty region or polygon passes.
void Mapped(const QTransform& t, const QPoint& p);
void Mapped(const QTransform& t, const QLine& l);
void Mapped(const QTransform& t, const QRect& r);
void Mapped(const QTransform& t, const QPolygon& p);
void Mapped(const QTransform& t, const QRegion& r);
void Mapped(const QMatrix& m, const QPoint& p);
void Mapped(const QMatrix& m, const QLine& l);
void Mapped(const QMatrix& m, const QRect& r);
void Mapped(const QMatrix& m, const QPolygon& p);
void Mapped(const QMatrix& m, const QRegion& r);
//:   SourceSteps(sr, r, t)      a source rectangle drawn onto r through t: corner and sides numbers, stretched < 65536 times
// A source rectangle Qt draws onto target through t: Qt steps through the
// source in fixed point with 16 bits of fraction, by nothing where a side is
// stretched 65536 times or more (it then reads before the image's first row
// or column): its corner and sides numbers (Qt clips a corner of no number
// nowhere and reads from it), the target's finite, each side stretched less
// than that.
bool SourceSteps(const QRectF& source, const QRectF& target, const QTransform& t);
template <class C>
struct IsHashed : std::false_type {};
template <class K, class V>
struct IsHashed<QHash<K, V>> : std::true_type {};
template <class K, class V>
struct IsHashed<QMultiHash<K, V>> : std::true_type {};
template <class T>
struct IsHashed<QSet<T>> : std::true_type {};
//:   ElementBytes(c)            what one element of container c takes, for Budget
// What one element of a container takes: a character, a byte, a bit; else a
// bucket or node pointer at least. A hash's buckets are the next power of two
// above its size: up to two pointers an element.
template <class C>
constexpr qint64 ElementBytes(const C&)
{
    if constexpr (std::is_same_v<C, QString>) return 2;
    else if constexpr (std::is_same_v<C, QByteArray> || std::is_same_v<C, QBitArray>) return 1;
    else {
        using E = std::remove_reference_t<decltype(*std::declval<const C&>().begin())>;
        constexpr qint64 least = IsHashed<C>::value ? 2 * qint64(sizeof(void*)) : qint64(sizeof(void*));
        return qint64(sizeof(E)) > least ? qint64(sizeof(E)) : least;
    }
}
// Elements a call makes one at a time in a container (a vector filled,
// resized or given copies): each constructed or copied by the container's own
// code, seconds for a few million in a build without optimisation. A list
// made of a vector (toList) besides keeps each element of a large type (or
// one Qt does not move in memory) in a heap block of its own, allocated one
// by one, a few times slower still.
inline constexpr qint64 kElementsMade = qint64(1) << 22;
inline constexpr qint64 kBlocksMade = qint64(1) << 20;
//:   Made(n)                    elements a call makes one at a time in a container: within kElementsMade
inline int Made(qint64 n) { AtMost(n, kElementsMade, "the elements made one by one"); return int(n); }
//:   ListMade(c)                a QList made of container c's elements: Made, and its heap blocks within kBlocksMade
template <class C>
void ListMade(const C& c)
{
    using E = std::remove_cv_t<std::remove_reference_t<decltype(*c.begin())>>;
    Made(c.size());
    if constexpr (QTypeInfo<E>::isLarge || QTypeInfo<E>::isStatic) AtMost(c.size(), kBlocksMade, "the list's heap blocks allocated one by one");
}

// Words the rules give a widget's size (guards.rules, "widget sizes"), each the
// rule's one statement, named:
//:   ContentsMargins(s, v, l, t, r, b) margin v of s's new contents margins l, t, r, b: a Length; s and its
//:                              window grown by what they add (WidgetGrowth), its contents by what they take (ScaledPixmap)
void ContentsMargins(const QWidget& s, qint64 v, int left, int top, int right, int bottom);
//:   SplitterGrowth(s, w)       widget w a splitter takes: s grown along it by a handle and w's least size
void SplitterGrowth(const QSplitter& s, const QWidget* widget);
//:   FrameRect(s, r)            frame s's new frame rectangle r: the margins it leaves grow s (WidgetGrowth)
void FrameRect(const QFrame& s, const QRect& r);
//:   IconSize(s, size, now)     widget s's icon size from now to size: Pixels, WidgetGrowth by the difference, MinimumSize
void IconSize(const QWidget& s, const QSize& size, const QSize& now);
// clang-format on

}  // namespace kvqt::members
