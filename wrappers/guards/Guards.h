// The words of the exception tables (wrappers/classes/<family>/*.exceptions)
// and the hand bodies: each checks one argument, refuses the call before Qt
// runs when Qt would assert, crash, loop or read outside its data with it,
// and else gives the argument back for the Qt call.
//
//   Require(ok[, hr])          refuses the call (hr, E_INVALIDARG) unless ok
//   InRange(i, size)           0 <= i < size (a test, for Require)
//   At(i, size)                an index Qt reads without a check: 0 <= i < size
//   Count(n)                   a count of elements Qt reads or replaces: 0 <= n <= INT_MAX
//   Position(i, n)             a position Qt may read or grow a text of n elements to: 0 <= i, GrownText(n, i + 1)
//   Insertion(pos, n)          inserting n elements at pos: the end fits an int
//   Range(pos, n)              n elements from pos, added in int by Qt: both >= 0, the end an int
//   Budget(n, bytes)           n elements of `bytes` each allocated at once: within kMemoryBudget
//   ElementBytes(c)            what one element of container c takes, for Budget
//   Made(n)                    elements a call makes one at a time in a container: within kElementsMade
//   ListMade(c)                a QList made of container c's elements: Made, and its heap blocks within kBlocksMade
//   Replacement(n, b, a)       replacing each text of b elements by a in n: the result within kTextElements
//   TextSize(t)                the elements of a text argument, for Replacement
//   TextLength(n)              a text's new length (a fill, padding, a position Qt pads up to): within kTextElements
//   GrownText(n, m)            a text of n elements grown to m: within kTextElements (one longer already only shrinks)
//   Spliced(n, pos, len, k)    k elements in place of len from pos in a text of n (padded up to pos): GrownText
//   Pattern(p, syntax)         a pattern Qt compiles: its states, repetitions expanded, within kPatternStates
//   PatternReplacement(n, rx, after) every match of rx in n elements replaced by after: within kTextElements,
//                              Qt's copies of the text within kTextCopies
//   Searched(rx, text[, false]) rx searched in a text (or a list of texts; false: an exact match): Pattern,
//                              and Qt's tries within kMatchWork
//   Sought(n, m)               a text of m elements Qt finds in one of n: its comparisons within kSearchWork
//   SplitParts(text, sep)      the parts Qt splits a text into at sep (SplitParts(n, rx): at a pattern's
//                              matches): within kBlocksMade
//   Normalized(t, mode)        text t normalized in form mode: one of Qt's four; its moves within kTextCopies,
//                              its swaps within kMatchWork
//   MatchedCells(n, flags)     the cells a view's items found walk with flags: 2^19, 2^13 matching a pattern
//   Pixels(w, h)               a w x h image or pixmap made at once: within kMemoryBudget
//   ScaledPixels(from, w, h, m) the image of size from scaled to w x h (aspect mode m): the same
//   TransformedPixels(from, t) the image of size from transformed by t: the same
//   SmoothScale(from, w, h, m) an image scaled smoothly: each side it shrinks within Qt's int reckoning of weights
//   PixmapFormat(f, image)     a pixmap made from an image (or a file or data read) with conversion flags f: none
//                              kept in the 8-bit indexed format, which Qt cannot paint into
//   Mapped(t, shape)           an int shape (point, line, rectangle, polygon, region) t maps: it and its image
//                              within +-kCoordinateMax
//   SourceSteps(sr, r, t)      a source rectangle drawn onto r through t: corner and sides numbers, stretched < 65536 times
//   Rect(x, y, w, h)           a rectangle in ints: both ends within +-kCoordinateMax
//   Width(r), Height(r)        a QRect's extent from its ends, in 64 bits (Qt's own wraps)
//   Length(n)                  a margin, spacing or width in pixels: within +-kCoordinateMax
//   WidgetSize(w, h)           a widget's new size: at most Qt's largest, within the budget
//   TakenSize(s, w, h)         the size widget s takes when given w x h (not below its least): WidgetSize
//   MinimumSize(s, w, h)       widget s's new least size: WidgetSize, and its window grown by as much within kWindowSide
//   WholeLayout(s, w, h)       widget s's new least size of w x h (a fixed one too): where s's layout fixes s's
//                              size, not below that layout's least
//   FixedKept(l, c)            layout l's new size constraint c: one fixing its widget's size keeps it fixed
//   FixedPart(s, w, h)         widget s given a size, fixed or largest size of w x h: where its parent's layout
//                              fixes the parent's size and places s, not below what that layout gives s
//   LayoutGrowth(l, n)         a layout growing its window by n pixels each way: within kWindowSide
//   SpacerLength(l, n)         a spacer of n pixels put into layout l: LayoutGrowth by it, or (below 0) by what
//                              l's spacers below 0 give its other items beyond its room
//   ItemGrowth(i, w, h)        a layout item's new least size: the window of the layout holding it within kWindowSide
//   TextGrowth(s, t)           a text widget s (or each widget showing action s) sizes itself to: its window
//                              grown by the text's extent within kWindowSide
//   WidgetGrowth(s, dw, dh)    widget s grown by dw x dh (an icon size's growth): its window within kWindowSide
//   ScaledPixmap(s, m, scaled, shown[, dw, dh]) label s with margin m scaling a pixmap it shows, its contents grown
//                              by dw x dh: the copy it paints, contents less the margins, within kMemoryBudget (Pixels)
//   ScaledPixmap(s, dw, dh)    widget s's contents grown by dw x dh: where s is a label, the same with what it has
//   FrameGrowth(s, shape, line, mid) frame s given a shape and line widths: WidgetGrowth by what its frame adds
//   FontGrowth(s, f)           font f given to widget s (or each widget showing action s): its window grown as
//                              its texts grow within kWindowSide; each text edit's document the font reaches:
//                              DefaultFont
//   Zoomed(s, range)           a text edit's font zoomed by range points as Qt does: FontGrowth by that font
//   ComboContents(s, n)        a combo box's least contents of n characters: its window grown to them within
//                              kWindowSide
//   SheetGrowth(s, sheet)      a style sheet set on widget s: its window grown by the sheet's lengths around
//                              each box inside s, by its font sizes and by its images, within kWindowSide; each
//                              image it names within kMemoryBudget; each text edit's document in s at its
//                              largest font size: DefaultFont
//   SplitterState(a), HeaderState(a), FileDialogState(a) a state Qt reads back: each list's count within the bytes
//                              after it, a header's sections within kElementsMade, its hidden bits within their bytes
//   MainWindowState(m, a, v)   a main window's state: dock areas Qt has, tool bar counts within the bytes after them,
//                              dock areas nested within kDockNesting; each floating dock widget or tool bar it docks
//                              Unstranded
//   MovieFrames(m, file, scaled, cache[, label]) a movie's frames read from file at scaled size: within
//                              kMemoryBudget (all of them where cached), each label showing it grown to one WidgetGrowth
//   ShownPicture(p, r[, own])  picture p (and the copies sharing its data) given bounds r: each label showing it
//                              grown to r WidgetGrowth
//   TipText(t), TipFont(f)     a tool tip's text, the tool tips' font: each tip's window within the budget
//   DialogButton(v)            one standard button of a button box, or none
//   FinitePoints(p)            a polygon's or path's points, for Qt's clipper: all finite
//   Clipped(a, b)              two shapes for Qt's path clipper: points finite and within +-kCoordinateMax, at most
//                              kClipSides sides together and kClipCrossings crossings among them
//   kPaintedText               the elements of a text a painter lays out in one call
//   Lettering(p)               text painter p draws: its font's pixel size stretched by p's transform within kGlyphSide,
//                              and across a row within kGlyphRow where Qt draws it from its glyph cache
//   Lettering(p, picture)      the text and strokes of a picture p replays: each text's the same, under the transform it
//                              is drawn by, each shape Stroked
//   LetteredBy(p, draw)        the text and shapes draw(r) draws through r, a painter like p on a device that draws
//                              nothing: each text's the same, in its own font, each shape Stroked
//   Justified(n)               a text of n characters Qt justifies on one line: at most kJustifiedLine
//   JustifiedLines(p, w, f, t) a text painter p draws justified in a width w by flags or option f: each line
//                              Qt justifies at most kJustifiedLine characters
//   Bounded(r)                 a rectangle or path Qt measures in int or by halving: within +-kCoordinateMax
//   Stroked(p, shape[, pen])   a shape painter (or engine) p draws: within +-kCoordinateMax where it lies and
//                              where p's transform puts it; a dashed pen's patterns along it within kMaxDashes
//   Dotted(p, points[, n])     points painter (or engine) p draws: each stroked as Qt does, as Stroked
//   ClipRegion(p), ClipPath(p) painter p's clips as Qt reads them back under its transform now: each one's shape
//                              so mapped within +-kCoordinateMax, one Qt fills again within kMemoryBudget pixels
//   Precision(p)               digits of floating-point formatting: -1 <= p <= 1000
//   Extent(n[, across])        rows or columns Qt allocates at once: within kMaxCells cells
//   ColumnMoves(rows, columns) a column inserted or removed in cells kept row after row: the moves within 16 x kMaxCells
//   SourceRows(p, parent, n)   n rows a proxy model inserts into its source under parent: a standard item's bounds
//   SourceColumns(p, parent, n) n columns a proxy inserts (0: removes) in its source under parent: the same, with ColumnMoves
//   ListRows(size, row, n)     n rows a list model inserts one by one at row of size: the rows within 2^20, the moves kMaxCells
//   ShiftedRows(size, row, n)  n rows inserted at row of size under a proxy's mapping: the shifts within 16 x kMaxCells
//   ItemSize(size)             an item's size hint: each side within kWindowSide (invalid passes)
//   ItemText(t), ItemTexts(l)  a text a view shows as an item's or a header section's (each of a list): within kItemText
//   ItemData(role, v)          an item's or header's data for role: a size hint an ItemSize, a text shown (display,
//                              edit) an ItemText, a tool tip within 32767 and a TipText
//   SectionSizes(h, least, most) a header's shown sections each brought within least..most pixels: their sum an int
//   SectionArea(h, size)       a header section of size pixels: by the header's breadth within kMemoryBudget
//   SectionSize(h, i, size)    header h's section i given size pixels: the header's length an int, its SectionArea
//   SortArrow(h, i)            header h's sort indicator shown at section i: its image, half the section across, within budget
//   SectionsAcross(h, breadth, ...) header h grown to breadth pixels across (its sections sized to contents longer):
//                              its widest shown section by it within kMemoryBudget
//   HeaderData(m, i, o, role, v) section i of model m in orientation o given data v for role: each header showing it
//                              SectionsAcross by the breadth its contents ask (HeaderItemData, HeaderItem: a header item's)
//   Stretches(l, ...)          a layout's stretch factors with a new one: their magnitudes' sum an int
//   NewSections(m, parent, r, c) r rows and c columns model m (or item m) gains under parent: each header over m,
//                              or a proxy of it, showing parent within an int with them at its default size
//   RootSections(h, root)      header h (null passes) given root: its sections brought to root's, within an int
//   RefilteredSections(p)      proxy p filtering anew: each header showing its rows within an int with every source row shown
//   HeaderColumns(t, item)     a header item tree widget t takes: NewSections by its columns (refused: item stays free)
//   SortCells(m), SortCells(h) a sort of model m (of the view header h sorts by): a table widget's, its cells' indexes
//                              within the memory budget
//   SortedCells(t, row[, col]) an empty row inserted at row of table widget t (a cell at row, col emptied): while t
//                              sorts, no item of its sort column below the empty cell
//   ViewDelegate(v, d)         a delegate view v uses: none a combo box's popup uses but its own, none another view or
//                              a row or column uses for a combo box's popup, none a widget outside v owns (null passes)
//   CellDelegate(v, d)         a delegate for rows or columns of view v: a ViewDelegate, and not the own delegate of
//                              a combo box's popup (the combo box deletes it)
//   ItemsLayout(v)             a layout of view v's items asked at the level of v's static class: none below a
//                              tree's own while the tree has one pending (its rows would keep the model's old indexes)
//   FormatBase(b)              a number base Qt formats in: 2 to 36
//   ParseBase(b)               a number base Qt parses in: 0 (from the prefix) or 2 to 36
//   Enum<E>(v, [first,] end)   an enumeration value Qt uses as an index: first (0) <= v < end
//   Field<E>(v, mask)          a value Qt ORs beside other fields: no bit outside mask
//   MessageButton(v)           one message-box button, with or without its flags
//   NotNull(p)                 an object Qt dereferences: not null (else E_POINTER)
//   ActivePainter(p)           a painter Qt draws through: not null (E_POINTER) and active
//   ActiveEngine(e)            a paint engine drawn through: active, its painter active on it
//   AncestorOf(w, s)           a widget Qt maps s's points to: s or one of its ancestors
//   Adopted(parent, child)     an object placed under parent: neither parent nor an ancestor, nor above a
//                              widget action whose own widget holds parent (OwnsOrIs); a widget's
//                              inherited font within DefaultFont for each text edit in it (MovedFonts);
//                              Untangled
//   Untangled(parent, w)       a widget placed under widget parent: no platform window at or inside it that
//                              the platform windows at and above parent reach through their parents and
//                              transient parents
//   Unheld(w)                  a widget taken over: no scroll area's part or widget, no view's header or editor, no
//                              focus frame's, splitter's, dialog's, combo box's or completer's part (its line edit,
//                              its view, its popup), no tab widget's corner widget, no button box's button, no progress
//                              dialog's label, bar or cancel button, no widget action's own widget, no layout's
//                              menu bar, none whose deletion was asked, no part Qt made for a widget (nothing inside
//                              a file, font, colour or input dialog or an error message), none a layout holds that
//                              is not its parent's own layout turned on, not the desktop; made a child, Unstranded
//   Unstranded(w)              a window made a child: no platform window inside its own that another widget keeps
//                              (Qt deletes them with it)
//   Unfollowed(w)              a widget a member makes a window: no focus frame follows it or a widget inside it
//   BoxButton(held, b)         a button a button box takes or gives up: one of its own (in held) Unfollowed, else Unheld
//   OwnWidget(a)               a widget action's widget it deletes when given another: of no parent still
//   Unlisted(bar, w)           a widget a status bar takes: none it lists already
//   Placed(layout, w)          a widget a layout takes: not null, Unheld, not above its widget, Untangled
//                              there (a layout without one: a widget of no parent)
//   Spared(w, held)            a widget taken in place of `held`, which Qt deletes first: not inside held
//   GivenUp(item), GivenUp(l, i) an item a layout gives up: no layout holding a widget
//   ReleasedPage(box, i)       a tool box's page i given up: out of the scroll area Qt showed it in (Qt deletes
//                              that area later, and until then the area sizes the page wherever it goes)
//   Unlooped(w, a)             an action (or list) put into widget w: no menu's own action that w shows in
//   ShownAction(w, a)          an action (or list) a widget that shows actions takes: its texts' growth (TextGrowth)
//   MenuFor(a, m)              a menu given to action a: none a's menus show in
//   FreeItem(layout, item)     a layout item taken over: held by no layout, no cycle; then the layout's
//   FreeLayout(w, l)           a layout set on widget w: no other owner, w and above not in it
//   SliderSteps(s, min, max, single, page) a slider's range and steps: Qt's sums in int, ticks bounded
//   SliderTicks(s, position, interval)     a slider's ticks: one drawn per interval over the range, bounded
//   TakenBar(area, bar, o)     a scroll bar an area takes for orientation o: an item view's at a value within its own
//                              bar's range
//   TypedEvent(e)              an event Qt reads as the class its type names: of that class
//   Windowed(w)                a widget Qt waits to see shown: a window or one with its own
//   Signature(p)               a method signature Qt scans to its '(': a text holding one
//   MainLoop()                 the application's main loop: never run inside a call (E_ACCESSDENIED)
//   MainLoopRuns()             the application's main loop asked to end (exit, quit): only while it runs (E_UNEXPECTED)
//   Modal(w)                   a dialog or menu a modal loop runs for: one its closing ends, with a size to be shown
//                              at (null passes)
//   ButtonMenu(b)              the menu a button's press or showMenu runs a modal loop for (null: none); a tool
//                              button's menu action still with a menu, a push button's with no repeated clicks
//   Lasting(w)                 a parent a modal loop keeps its dialog under: no deletion of it or above asked
//   ModalKept(w, m)            a widget's new modality m: a shown window Qt counts modal stays modal
//   Span(p, n)                 a pointer Qt reads n elements from (n < 0: up to a zero one)
//   Within(p, n)               a count of elements Qt reads from p: no more than lie there
//   Chars(p[, n])              a narrow text (or n bytes) as Qt takes it, read as Span
//   HeldElement(it)            a list position Qt reads through: not null, an element its list still holds
//   OfModel(index, model)      an index of a view's or selection's model: invalid or a current one of model
//   LiveModel(index)           an index whose model is alive on this thread and current there (or none)
//   CurrentIndex(index)        a valid index its model, alive here, would give now (IndexCurrentHere)
//   LiveObjects(list)          objects of a list Qt dereferences: each null or a live T here
//   ModelRow(i, model, parent) a row under parent in model (ModelColumn: a column)
//   LiveHandle(handle)         a text block or fragment of a document alive here
//   KnownObject(doc, i)        an object index Qt looks up in doc's table: none (-1) or one doc made
//   WholeFrames(cursor)        a cursor whose selection is removed: the one Qt would make from its anchor and position
//   OutsideEditBlock(doc)      a document whose table loses rows or changes columns, or whose edits are undone
//                              or redone: in no edit block
//   Inserting(cursor)          a cursor an insertion goes through: WholeFrames, and the layouts it may free met first
//   CellSpans(cursor, f)       a character format written through cursor: the spans it gives table cells theirs already
//   FrameAround(cursor)        a frame inserted around cursor's selection: within a table, in one cell
//   ObjectMarks(cursor, f, b)  a character format written through cursor (b: to its blocks' characters): no
//                              frame's or cell's mark given an image's type
//   RemovedRows(t, pos, n)     rows a table removes: each cell spanning rows loses at most one (RemovedColumns: Qt's
//                              count of what a cell spanning columns loses is the right one)
//   MergedCells(t, r, c, nr, nc) cells a table merges (MergedCells(t, cursor): those of cursor's selection):
//                              inside an edit block, none Qt moves holds a frame's character
//   Breakable(text)            a text Qt lays out: the squares of its runs without a break within kLayoutWork
//   SourceFile(browser, url)   a source a text browser reads: each local file it may take for url within
//                              kDocumentText bytes, Breakable
//   RichImages(doc, text[, maybe]) a rich text brought into doc (null: a document of none; maybe: only text Qt takes
//                              as rich): each image or background it names a plain file within kMemoryBudget bytes
//                              or none, the new ones' pixels within kMemoryBudget, its images' given sides LayoutLength,
//                              doc's image heights with its own within kImageHeights
//   RichImagesAnew(doc, text[, maybe]) a rich text replacing doc's content: RichImages, doc's images not counted
//   RichImages(cursor, frag)   a fragment inserted at cursor: the images of its rich text, as above; all three:
//                              inside an edit block, no image placed by position (each of a rich text is)
//   NamedImage(cursor, f)      an image format inserted at cursor: as the images of RichImages
//   PastedImages(edit)         an edit pasting into a document in an edit block: the clipboard's rich text
//                              places no image by position (as the RichImages above inside a block)
//   ResourceImage(type, v)     a resource a document takes: an image's bytes declaring pixels within kMemoryBudget
//   LayoutLength(v)            a length Qt's text layout keeps in fixed point: a number within +-kLayoutLength
//   LayoutLengths(f)           a text format or option entering a layout: each length it gives a LayoutLength,
//                              each indent level within kLayoutLength / kIndentWidth, an image's name within
//                              kImageName, its text outline's dash pattern of a finite DashLength
//   FrameHeights(frame, f)     a frame given format f: it and each frame inside it laid out at no negative
//                              height (FrameHeights(cursor, f): a frame inserted at cursor with f)
//   EditWrap(e, mode, w, word[, doc]), PageWidth(doc, w) a document's lines wrapped anew (doc: one edit e takes): as
//                              DefaultFont reckons them
//   TextLines(doc, text)       a text added to a document: its lines and the document's as DefaultFont reckons them
//   DefaultFont(doc, font)     a document's default font: the lines its text may take in it within
//                              three quarters of kLayoutReach
//   TableLines(cursor, n), TableLines(table, n) n cells a new table inside an edit block lays out as lines of
//                              the flow it lands in: those lines and the text's, as DefaultFont reckons them
//                              (TableLines(doc, brought): the cells of a rich text's or fragment's tables)
//   ReleaseDevice(w)           a widget Qt deletes (a viewport it replaces): no document is laid out on it after
//   Orphan(item), Orphans(l)   item results that now belong to nobody
//   Adopt(item)                an item argument the callee takes over: only an orphan
//   MetaCall(s, call, id, a)   qt_metacall only for a public method without arguments
// Words of the other kernel headers a table may use as well:
//   TakeCopy(p, typeid(T))     HeapCopies.h: a copy of ours handed to an owner
//   IsOwnCopy(p, typeid(T), d) HeapCopies.h: a copy of ours not destroyed
//   ObjectLivesHere(o)         ObjectThreads.h: o alive, and this is its thread
//   ObjectAliveHere(o)         ObjectThreads.h: o alive (on its own thread)
//   MeetStackCommands(s)       Items.h: an undo stack's commands, met before it may delete them
//   EndTreeIterators(s)        Items.h: a tree widget's iterators, ended before it deletes its items
//   HeldByAStack(c)            Items.h: an undo command a live stack holds
//   MeetLayouts(d)             Items.h: a document's block layouts, met before it may free them
//   BlockLayout(b)             Items.h: a block's layout, met with its block
// A new guard word goes here, with its line above.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include <climits>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "Items.h"
#include "ObjectThreads.h"
#include "ReadableMemory.h"

class QTextBlock;
class QTextBrowser;
class QTextEdit;
class QUrl;
class QTextFragment;
class QTextDocument;
class QTextCursor;
class QTextCharFormat;
class QTextTable;
class QImage;
class QTextFormat;
class QPainter;
class QPicture;
class QPen;
class QWidget;
class QComboBox;
class QLayout;
class QStatusBar;
class QLayoutItem;
class QAction;
class QWidgetAction;
class QFont;
class QMenu;
class QToolBox;
class QAbstractScrollArea;
class QAbstractSlider;
class QScrollBar;
class QAbstractButton;
class QEvent;
class QSize;
class QTransform;
class QMatrix;
class QString;
class QStringList;
class QVariant;
class QRegExp;
class QByteArray;
class QMainWindow;
class QBitArray;
class QHeaderView;
class QBoxLayout;
class QGridLayout;
class QChar;
class QPolygon;
class QPolygonF;
class QPoint;
class QLine;
class QRegion;
class QPainterPath;
class QModelIndex;
class QAbstractProxyModel;
class QAbstractItemModel;
class QStandardItem;
class QTreeWidget;
class QTableWidget;
class QTreeWidgetItem;
class QTableWidgetItem;
class QTextEdit;
class QAbstractItemDelegate;
class QAbstractItemView;
class QPersistentModelIndex;
class QPaintEngine;
class QRect;
class QRectF;
class QFrame;
class QTextOption;
class QTextFrame;
class QTextFrameFormat;
class QTextImageFormat;
class QMovie;
class QLabel;
class QTextDocumentFragment;

namespace kvqt::members {

// Thrown by a body before it calls Qt; the member returns hr.
struct Refusal {
    HRESULT hr;
};

inline void Require(bool ok, HRESULT hr = E_INVALIDARG)
{
    if (!ok) throw Refusal{hr};
}

// 0 <= i < size
inline bool InRange(qint64 i, qint64 size) noexcept { return i >= 0 && i < size; }
// A number base that Qt's conversions accept (0: from the text's prefix).
inline bool ValidParseBase(int base) noexcept { return base == 0 || (base >= 2 && base <= 36); }
inline bool ValidFormatBase(int base) noexcept { return base >= 2 && base <= 36; }

// The guards below are kept one short definition a line, as a table.
// clang-format off

// ---- numbers -----------------------------------------------------------------

// Checked arguments: each refuses the call (E_INVALIDARG) when Qt would
// assert, crash or read outside its data with it, else gives it back.
inline int FormatBase(int base) { Require(ValidFormatBase(base)); return base; }
inline int ParseBase(int base) { Require(ValidParseBase(base)); return base; }
// An index into size elements that Qt reads without a check.
inline int At(qint64 i, qint64 size) { Require(InRange(i, size)); return int(i); }
// A value of enumeration E that Qt uses as an index into a table, or keeps
// in a bit field where more bits would spill into its neighbours:
// 0 <= v < end, or first <= v < end.
template <class E>
E Enum(qint64 v, qint64 end) { return E(At(v, end)); }
template <class E>
E Enum(qint64 v, qint64 first, qint64 end) { Require(v >= first && v < end); return E(v); }
// A value of E that Qt ORs into a word beside other fields: no bit outside mask.
template <class E>
E Field(qint64 v, qint64 mask) { Require((v & ~mask) == 0); return E(v); }
// One button of a message box: none, one standard button (up to Qt's last,
// 0x08000000) or one of Qt's older small button numbers, each with or without
// the default and escape flags (0x300). Qt makes no button of a combination or
// of a bit past its last, and a box without buttons ignores every attempt to
// close it.
inline int MessageButton(qint64 v)
{
    const qint64 button = v & ~qint64(0x300);
    Require(v >= 0 && v <= INT_MAX && (button < 0x100 || ((button & (button - 1)) == 0 && button <= 0x08000000)));
    return int(v);
}
// A count of elements that Qt reads or replaces.
inline int Count(qint64 n) { Require(n >= 0 && n <= INT_MAX); return int(n); }
// An insertion at pos of n elements: Qt pads up to pos, so the end must fit an int.
inline int Insertion(qint64 pos, qint64 n) { Require(pos + (n > 0 ? n : 0) < INT_MAX); return int(pos); }
// A number of digits for Qt's floating-point formatting: Qt asserts or
// allocates without bound far beyond what a double has (-1: shortest form).
inline int Precision(qint64 p) { Require(p >= -1 && p <= 1000); return int(p); }
// A number of rows or columns of `across` cells each that Qt allocates at
// once (one vector entry of up to 16 bytes per cell; a vector holds less
// than 2^31 bytes). Negative counts pass: Qt ignores them.
inline constexpr qint64 kMaxCells = qint64(1) << 26;
inline int Extent(qint64 n, qint64 across = 1)
{
    Require(n <= kMaxCells && (n <= 0 || n * (across > 1 ? across : 1) <= kMaxCells));
    return int(n);
}

// A column inserted into or removed from cells kept in one vector row after
// row (a table widget's, a standard item's children): Qt moves every later
// cell once for each row, rows x cells / 2 moves, seconds past 2^30.
inline void ColumnMoves(qint64 rows, qint64 columns)
{
    Require(rows < 1 || rows * (columns > 1 ? columns : 1) <= 16 * kMaxCells / rows);
}

// A position and a count of elements from it that Qt adds in int.
inline int Range(qint64 pos, qint64 n) { Require(pos >= 0 && n >= 0 && pos + n <= INT_MAX); return int(pos); }

// ---- geometry ------------------------------------------------------------------

// Qt keeps a rectangle as its two ends in int (x + w - 1) and adds margins
// and offsets to them inline: coordinates and extents within Qt's largest
// widget size (QWIDGETSIZE_MAX) leave room for every such sum.
inline constexpr qint64 kCoordinateMax = (qint64(1) << 24) - 1;
inline bool InCoordinates(qint64 v) { return v >= -kCoordinateMax && v <= kCoordinateMax; }
inline int Rect(qint64 x, qint64 y, qint64 w, qint64 h)
{
    Require(InCoordinates(x) && InCoordinates(y) && InCoordinates(x + w) && InCoordinates(y + h));
    return int(x);
}
// A rectangle's width and height from its two ends: Qt's own subtract in int,
// which wraps for ends far apart.
template <class R>
qint64 Width(const R& r) { return qint64(r.right()) - r.left() + 1; }
template <class R>
qint64 Height(const R& r) { return qint64(r.bottom()) - r.top() + 1; }
// A length in pixels that Qt adds to sizes (twice for margins).
inline int Length(qint64 n) { Require(InCoordinates(n)); return int(n); }

// A polygon or path given to Qt's path clipper (intersected, united,
// subtracted, and a path's intersects and contains): a point at infinity or
// not a number makes it walk past its tables.
void FinitePoints(const QPolygonF& p);
void FinitePoints(const QPainterPath& p);
// Two shapes Qt's path clipper combines (a polygon's or path's intersected,
// united, subtracted, a path's intersects and contains): besides points at
// infinity, far points lose their places in its tolerances, and its time
// grows faster than the square of the sides it cuts both shapes into and of
// the crossings among them (seconds for 64,000 sides, or for 10,000
// crossings; a few million points exhaust its tables). Points finite and
// within +-kCoordinateMax, at most kClipSides sides together (a path's curves
// cut as Qt cuts them, up to 63 sides each, and every subpath closed), and at
// most kClipCrossings points where two sides meet other than their shared ends.
inline constexpr qint64 kClipSides = qint64(1) << 12;
inline constexpr qint64 kClipCrossings = qint64(1) << 10;
void Clipped(const QPolygon& a, const QPolygon& b);
void Clipped(const QPolygonF& a, const QPolygonF& b);
void Clipped(const QPainterPath& a, const QPainterPath& b);
// A rectangle value Qt measures (its width and height are differences of its
// ends in int) or a path Qt measures along its curves (halving each until it
// is flat: a far point makes that endless): every end or point finite and
// within +-kCoordinateMax.
const QRect& Bounded(const QRect& r);
const QPainterPath& Bounded(const QPainterPath& p);
// A shape a painter draws (its outline, or its points in the painter's
// coordinates, given with their count): every point finite and within
// +-kCoordinateMax, as given and as the painter's transform maps it. A dashed
// pen's pattern is walked dash by dash along all of the outline, in the
// painter's coordinates (the device's for a cosmetic pen), lines outside the
// clip included; far out the walk loses its place in floating point and never
// ends: at most kMaxDashes patterns along it. The engine's overloads use the
// painter active on it (none: nothing to check, the engine's own guard
// refuses). The shape (or the count) is given back for Qt's call.
inline constexpr qint64 kMaxDashes = qint64(1) << 20;
// The length of a dashed pen's pattern as Qt walks it: its first 32 entries
// (none below 0) in pen widths (a width of 0 counts one pixel); 0 for a pen
// not dashed. Not finite, the walk never ends.
double DashLength(const QPen& pen);
template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape);
template <class Shape>
const Shape& Stroked(const QPainter& p, const Shape& shape, const QPen& pen);
template <class Shape>
const Shape& Stroked(const QPaintEngine& e, const Shape& shape);
template <class Point>
int Stroked(const QPainter& p, const Point* points, int count);
template <class Point>
int Stroked(const QPaintEngine& e, const Point* points, int count);
// Points a painter (or engine) draws: Qt strokes each as a line a 63rd of a
// pixel long, checked as Stroked checks a shape. Gives the points (or their
// count) back.
template <class Point>
int Dotted(const QPainter& p, const Point* points, int count);
template <class Point>
int Dotted(const QPaintEngine& e, const Point* points, int count);
template <class Polygon>
const Polygon& Dotted(const QPainter& p, const Polygon& points);
// A painter's clips as Qt reads them back (clipRegion; clipPath as well,
// unless its one clip is a path or a rectangle of ints, which it maps as it
// is): each clip keeps the transform it was set under, and Qt maps its shape
// by that and back by the inverse of the painter's transform now, rounds it
// to int and makes it a region, filling a path, or a shape turned or
// sheared, again as a polygon line by line at its mapped size. Each clip's
// shape, so mapped, finite and within +-kCoordinateMax, and a filled one's
// area within the memory budget's pixels (as TransformedPixels). An inactive
// painter keeps none.
const QPainter& ClipRegion(const QPainter& p);
const QPainter& ClipPath(const QPainter& p);

// ---- memory budget -------------------------------------------------------------

// What one call may make Qt allocate at once. Beyond it an image, a pixmap, a
// reserve or a fill stalls the GUI thread for seconds or exhausts the
// application's memory: refused. Counts below 1 pass (Qt makes nothing).
inline constexpr qint64 kMemoryBudget = qint64(256) << 20;
inline int Budget(qint64 n, qint64 bytes) { Require(n < 1 || n <= kMemoryBudget / (bytes > 0 ? bytes : 1)); return int(n); }
template <class T>
auto TextSize(const T& t) -> decltype(qint64(t.size())) { return t.size(); }
inline qint64 TextSize(char) { return 1; }
inline qint64 TextSize(unsigned char) { return 1; }
inline qint64 TextSize(const QChar&) { return 1; }
qint64 TextSize(const unsigned char* p);
// A text Qt takes through a pointer (null: none).
qint64 TextSize(const QString* p);
// A w x h image or pixmap of 32-bit pixels.
inline int Pixels(qint64 w, qint64 h) { Require(w < 1 || h < 1 || w <= kMemoryBudget / 4 / h); return int(w); }
// A widget's new size (negative: Qt takes 0): no more than Qt's largest, and
// its pixels within the budget (the window's backing store holds them).
inline int WidgetSize(qint64 w, qint64 h)
{
    Require(w <= kCoordinateMax && h <= kCoordinateMax);
    Pixels(w > 1 ? w : 1, h > 1 ? h : 1);
    return int(w);
}
// The size widget s takes when given w x h: never below its least (a
// window's: nor below what its layout makes its least at its next pass);
// that size WidgetSize.
int TakenSize(const QWidget& s, qint64 w, qint64 h);
// A window's side: a window's backing store holds every pixel of it, and a
// window grows on one side by calls made after the other grew (rows, items,
// texts added): each side within this one keeps it within the budget.
inline constexpr qint64 kWindowSide = qint64(1) << 13;
static_assert(kWindowSide * kWindowSide * 4 == kMemoryBudget);
// A widget's new least size (a fixed size is one as well): WidgetSize, and
// its window within kWindowSide each way when it grows by as much (the
// layouts add a child's growth to their own least size, up to the window,
// whose backing store then holds every pixel of it).
int MinimumSize(const QWidget& s, qint64 w, qint64 h);
// A widget whose layout fixes its size (QLayout::SetFixedSize, as Qt's colour
// dialog's does) given a least or fixed size of w x h (INT_MAX: a side left
// as it is): not below that layout's least. Qt then lays the widgets inside
// out in less room than they need (a layout squeezes widgets of fixed size
// too), and the colour dialog's pickers fill images of their width less their
// frame and divide by their height less theirs: there they crash. A least
// size kept, a parent's layout, a menu bar's place or a resize cannot squeeze
// the widget. Gives w back.
int WholeLayout(const QWidget& s, qint64 w, qint64 h);
// A layout's new size constraint (a QLayout::SizeConstraint): a layout that
// fixes its widget's size keeps doing so, as WholeLayout counts on.
int FixedKept(const QLayout& l, int constraint);
// A widget that its parent's layout places, where that layout fixes the
// parent's size (a colour dialog's picker), given a size, a fixed or a
// largest size of w x h (INT_MAX: a side left as it is): not below what
// that layout gave it (its size) or its least there. Qt sends it the resize
// at once (a hidden one when shown again), and the pickers crash in less
// room (see WholeLayout). Gives w back.
int FixedPart(const QWidget& s, qint64 w, qint64 h);
// A layout item's new least size of w x h (a spacer's): the window of the
// layout holding it (if one does) grown by as much, within kWindowSide.
int ItemGrowth(const QLayoutItem& item, qint64 w, qint64 h);
// A text that widget s sizes itself to (a label's, a button's, a spin box's
// prefix): its window grown by the text's extent in s's font, within
// kWindowSide each way.
void TextGrowth(const QWidget& s, const QString& text);
// An action's text: each widget showing the action (a menu, a menu bar, a
// tool button) grows by it.
void TextGrowth(const QAction& s, const QString& text);
// Widget s grown by dw x dh (an icon it shows made larger): its window
// within kWindowSide each way.
void WidgetGrowth(const QWidget& s, qint64 dw, qint64 dh);
// Label s with margin `margin`, scaling (scaled) a pixmap it shows (shown),
// its contents grown by dw x dh: it paints a copy of the pixmap as large as
// its contents less the margin on each side (a margin below 0 adds), made at
// once within kMemoryBudget, at its size now.
void ScaledPixmap(const QLabel& s, qint64 margin, bool scaled, bool shown, qint64 dw = 0, qint64 dh = 0);
// Widget s's contents grown by dw x dh: where s is a label, as above with
// what it has.
void ScaledPixmap(const QWidget& s, qint64 dw, qint64 dh);
// Frame s given a shape (QFrame::Shape) and line and mid-line widths: on
// each side a frame takes at most twice its line width and its mid-line
// between (a box's or panel's with a shadow; nothing without a shape), and s
// and its window grow by what that adds to the frame it has (WidgetGrowth).
void FrameGrowth(const QFrame& s, int shape, qint64 line, qint64 mid);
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
// A text edit zoomed in by range points (out: -range): Qt gives it its font
// at the new point size unless that is not above 0; FontGrowth by that font.
void Zoomed(const QWidget& s, qint64 range);
// A combo box's least contents of n characters (that many of its font's 'X'
// beside its icon, which Qt multiplies in int and takes at its next size
// hint): its window grown to them within kWindowSide.
void ComboContents(const QComboBox& s, qint64 n);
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
// A movie's frames: Qt decodes each at the size its file declares (at its
// scaled size where one is set), keeps every one where it caches all, and
// each label showing the movie sizes itself to the frame, as to a pixmap.
// Movie m reading fileName at scaled size (invalid: none) in cache mode
// (a QMovie::CacheMode), shown by its labels and by `shown` as well (null:
// none more): a frame's pixels, times its frames where all are cached,
// within the budget, and each label grown to a frame WidgetGrowth. A file
// that is no plain one is not read here.
void MovieFrames(const QMovie& m, const QString& fileName, const QSize& scaled, int cache, const QLabel* shown = nullptr);
// A label shows a copy of its picture, which shares the picture's data, and
// sizes itself to its bounding rectangle; Qt sets a picture's bounds in the
// shared data. Picture p (or a copy sharing its data; own: p itself, as a
// label's own picture given another's content) given bounds r: each label
// showing it grown to r a WidgetGrowth. Gives r back.
const QRect& ShownPicture(const QPicture& p, const QRect& r, bool own = false);
// A tool tip shows in a window of its own sized by its text in the tool tips'
// font (rich text laid out as a document): that window's pixels within the
// budget. A new font for the tool tips: every widget's tip in it.
void TipText(const QString& text);
void TipFont(const QFont& font);
// A standard button a button box (or a message box's) makes: Qt makes and
// keeps one for any value, but adds to its lists, and watches, only those of
// a role; a button of another value is kept after it is deleted, and a later
// change of style reaches it. None (no button) or exactly one of Qt's.
inline int DialogButton(qint64 v) { Require(v == 0 || (v >= 0x400 && v <= 0x08000000 && (v & (v - 1)) == 0)); return int(v); }
// The image of size `from` scaled to w x h by aspect mode `mode` (an empty
// one stays empty); smoothly (transform), SmoothScale as well.
void ScaledPixels(const QSize& from, qint64 w, qint64 h, int mode, int transform = Qt::FastTransformation);
// The image of size `from` transformed by t (a QTransform or QMatrix);
// smoothly, SmoothScale to the size it maps to as well.
void TransformedPixels(const QSize& from, const QTransform& t, int transform = Qt::FastTransformation);
void TransformedPixels(const QSize& from, const QMatrix& m, int transform = Qt::FastTransformation);
// Qt's smooth scaling reckons a side shrunk from s to d pixels in int as
// (d << 14) + s - 1: past INT_MAX the weight of a source row wraps to none or
// below, and the loop that sums rows reads past the image. An image of size
// `from` scaled smoothly (transform) to w x h: each side it shrinks within that.
void SmoothScale(const QSize& from, qint64 w, qint64 h, int transform);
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
// A source rectangle Qt draws onto target through t: Qt steps through the
// source in fixed point with 16 bits of fraction, by nothing where a side is
// stretched 65536 times or more (it then reads before the image's first row
// or column): its corner and sides numbers (Qt clips a corner of no number
// nowhere and reads from it), each side stretched less than that.
bool SourceSteps(const QRectF& source, const QRectF& target, const QTransform& t);
template <class C>
struct IsHashed : std::false_type {};
template <class K, class V>
struct IsHashed<QHash<K, V>> : std::true_type {};
template <class K, class V>
struct IsHashed<QMultiHash<K, V>> : std::true_type {};
template <class T>
struct IsHashed<QSet<T>> : std::true_type {};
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
inline int Made(qint64 n) { Require(n <= kElementsMade); return int(n); }
template <class C>
void ListMade(const C& c)
{
    using E = std::remove_cv_t<std::remove_reference_t<decltype(*c.begin())>>;
    Made(c.size());
    if constexpr (QTypeInfo<E>::isLarge || QTypeInfo<E>::isStatic) Require(c.size() <= kBlocksMade);
}

// ---- saved states ----------------------------------------------------------------
// Qt reads a saved state back trusting its counts: it reserves each list's
// count before reading the elements and repeats a header's section as often
// as the section's count says. Each word walks a state as Qt reads it: a
// list's count within what the bytes after it hold, a header's sections
// repeated within kElementsMade, the hidden sections' bits within the bytes
// after them (a state cut short otherwise passes: Qt refuses it itself).
// Each gives the state back.
const QByteArray& SplitterState(const QByteArray& state);
const QByteArray& HeaderState(const QByteArray& state);
// A file dialog's: its places and history, and the splitter's and header's
// states inside it, as above.
const QByteArray& FileDialogState(const QByteArray& state);
// A main window's (m's, asked for as version), walked as Qt reads it, going
// on past a fault as Qt does: Qt indexes its four dock areas by the area the
// state names (none outside them), reads a tool bar line's tool bars, and the
// lines, one by one for as many as their counts say (each count within the
// bytes after it), and reads each sequence nested in a dock area in a call of
// its own (at most kDockNesting deep). Where the whole state reads back, Qt
// docks each dock widget and tool bar of m the state names docked: each that
// is a window Unstranded.
inline constexpr qint64 kDockNesting = 1024;
const QByteArray& MainWindowState(const QMainWindow& m, const QByteArray& state, int version);

// ---- long texts ----------------------------------------------------------------

// The elements a call may leave a string or byte array with when it grows one
// (appends, inserts, padding, fills, replacements). Qt copies, converts and
// scans a text whole, often several times in a call: a few texts past this
// exhaust the application's memory, and Qt's slower text code (URLs,
// patterns) stalls on one for seconds.
inline constexpr qint64 kTextElements = qint64(1) << 24;
inline int TextLength(qint64 n) { Require(n <= kTextElements); return int(n); }
// A text of n elements grown to m: none past kTextElements (one already
// longer, made by Qt elsewhere, may still shrink or stay).
inline void GrownText(qint64 n, qint64 m) { Require(m <= n || m <= kTextElements); }
// A position in a text of n elements that Qt may read (0 beyond the end) or
// write, growing the text to it (a character reference assigned to), but
// never before the start.
inline int Position(qint64 i, qint64 n)
{
    Require(i >= 0);
    GrownText(n, i + 1);
    return int(i);
}
// k elements put in place of len from pos in a text of n (a byte array is
// padded up to pos first).
inline void Spliced(qint64 n, qint64 pos, qint64 len, qint64 k)
{
    const qint64 removed = pos < 0 || pos >= n || len <= 0 ? 0 : (len < n - pos ? len : n - pos);
    GrownText(n, (pos > n ? pos : n) - removed + k);
}
// Replacing every occurrence of a text of `before` elements (an empty one:
// every place between two) by one of `after` in n elements: the longest
// result within kTextElements.
inline void Replacement(qint64 n, qint64 before, qint64 after)
{
    const qint64 places = n / (before > 0 ? before : 1) + 1;
    Require(after <= before || after <= kTextElements / places - n / places);
}
// Qt parses, decodes and encodes a URL in time and memory that grow with its
// length: a URL's texts within this (browsers take a few MB at most).
inline constexpr qint64 kUrlText = qint64(1) << 21;
// Qt compiles a pattern into a state for each of its characters once its
// repetitions are expanded (x{1000} makes a thousand, nested ones multiply),
// in time that grows faster than their number (a million: seconds): a
// pattern within kPatternStates states (syntax: QRegExp::PatternSyntax).
inline constexpr qint64 kPatternStates = qint64(1) << 14;
const QString& Pattern(const QString& p, int syntax);
// Replacing every match of rx (an empty one: at every place) in a text of n
// characters by `after`, whose \1 to \9 put in what a match took (all
// matches together take the text at most once): the longest result within
// kTextElements (or no longer than the text). Qt copies the whole text after
// each 2047 replacements, and moves the rest of it at each replacement that
// puts in what a match took: those copies within kTextCopies characters (a
// tenth of a second, seconds where the memory is checked: a million
// characters rid of every empty match took 17 s there).
inline constexpr qint64 kTextCopies = qint64(1) << 27;
void PatternReplacement(qint64 n, const QRegExp& rx, const QString& after);
// Qt tries a pattern at each place of the text it searches, each try running
// as far as a match could reach from there: up to the pattern's longest match,
// or through the longest run of characters its open repetitions (*, +, {n,})
// take. The sum of the tries' reaches, over every text searched, within
// kMatchWork steps (a second or two); the pattern within kPatternStates.
// everyPlace false: one try at the start (an exact match).
inline constexpr qint64 kMatchWork = qint64(1) << 25;
const QRegExp& Searched(const QRegExp& rx, const QString& text, bool everyPlace = true);
const QRegExp& Searched(const QRegExp& rx, const QStringList& texts);
// A text of m elements Qt finds in one of n (QString's and QByteArray's
// searches, replacements and matchers): it compares at each place where their
// last elements agree, each comparison running as long as the two agree, so
// in a text that repeats the start of the one sought (n - m + 1) x m steps of
// a few nanoseconds (case-insensitive ones fold each character): within
// kSearchWork. One of at most 5 elements Qt finds another way.
inline constexpr qint64 kSearchWork = qint64(1) << 28;
inline void Sought(qint64 n, qint64 m) { Require(m <= 5 || (n - m + 1) * m <= kSearchWork); }
// Qt splits a text into a list of its parts, each non-empty one in a heap
// block of its own (an empty separator or match: a part at every place): the
// places it finds the separator (in any case, so whatever the case
// sensitivity), or a pattern's shortest match fits in n characters, within
// kBlocksMade (a text of 2^24 characters split at each took seconds and a
// gigabyte).
void SplitParts(const QString& text, const QString& sep);
void SplitParts(const QString& text, const QChar& sep);
void SplitParts(const QByteArray& text, char sep);
void SplitParts(qint64 n, const QRegExp& rx);
// Qt normalizes a text in place: each character it decomposes or composes
// moves the rest of the text, and it orders each run of combining marks by
// swapping neighbours: the moves within kTextCopies, the swaps within
// kMatchWork, the decomposed text within kTextElements. Qt shifts its tables by the form:
// one of its four.
void Normalized(const QString& text, int mode);
// The cells a view's items found walk, each text read and compared (a
// microsecond or more), tens where Qt makes a wildcard or regular expression
// anew for each cell: at most 2^19 cells, 2^13 for those.
inline void MatchedCells(qint64 cells, Qt::MatchFlags flags)
{
    const int type = int(flags) & 0xF;
    const bool pattern = type == Qt::MatchRegExp || type == Qt::MatchWildcard || type == Qt::MatchRegularExpression;
    Require(cells <= (pattern ? qint64(1) << 13 : qint64(1) << 19));
}

// ---- pointers and memory -----------------------------------------------------

// A pointer Qt reads count elements from (count < 0: up to a zero element):
// null only with none, never more than is known to lie there (Readable).
template <class T>
T* Span(T* p, qint64 count)
{
    Require(Readable(p, count));
    return p;
}
// A count of elements Qt reads from p: never more than are known to be there.
template <class T>
int Within(const T* p, qint64 count)
{
    Require(count >= 0 && Readable(p, count));
    return int(count);
}
// A narrow-text argument as Qt takes it: Qt reads up to its zero byte,
// which must lie within what is known to be there; null passes.
inline const char* Chars(const unsigned char* p) { return reinterpret_cast<const char*>(Span(p, -1)); }
// n bytes as Qt takes them (n < 0: a text).
inline const char* Chars(const unsigned char* p, qint64 n) { return reinterpret_cast<const char*>(Span(p, n)); }

// A list position Qt reads the element at: never null, and one handed out
// here only while its list holds an element at its slot (its end is none).
template <class It>
It& HeldElement(It& it)
{
    static_assert(kListPosition<It>, "a list position");
    Require(*reinterpret_cast<void* const*>(&it) != nullptr && PositionUsable(&it, true));
    return it;
}

// ---- objects -----------------------------------------------------------------

// An object argument that Qt dereferences without a check.
template <class T>
T* NotNull(T* p) { Require(p != nullptr, E_POINTER); return p; }
// A painter Qt draws through: Qt's drawing reads the painter's state, which
// only a painter that is painting has.
QPainter* ActivePainter(QPainter* p);
// A paint engine drawn through directly: Qt's engines draw with the state of
// the painter that began them, which only an active engine of an active
// painter has (setActive alone gives it none).
QPaintEngine& ActiveEngine(QPaintEngine& e);
// A widget Qt maps s's points to or from, walking up from s until it meets
// it: s itself or one of its ancestors.
const QWidget* AncestorOf(const QWidget* w, const QWidget& s);
// A widget moved under widget parent takes the parent's font in each
// attribute it did not set itself (or that of a part of the parent's own Qt
// named qt_..., where a container may put it), and hands it down as a font
// set on it does: DefaultFont for each text edit it reaches. An object that
// is no widget, or a widget holding no text edit, passes at once.
void MovedFonts(const QObject& parent, const QObject* child);
// Whether o is parent or one of its owners: its ancestors, and past a widget a
// widget action keeps as its own, that action and its ancestors (the action
// deletes the widget with itself).
bool OwnsOrIs(const QObject* o, const QObject& parent);
// A widget moved under widget parent: Qt links its platform window (or one
// inside it, made a child or a window there later) to those at and above the
// parent, whose own links stay as Qt made them when a widget above them moved
// (a window's transient parent is its window's of then). Reached from there,
// the window would be its own ancestor, and Qt's check of what a modal window
// blocks walks that loop for ever: none at or inside w may be. Null and
// objects that are no widgets pass.
void Untangled(const QObject& parent, const QObject* w);
// An object to be placed under parent: never parent itself or one of its
// ancestors (the cycle would make every walk up the tree endless), nor an owner
// of a widget action whose own widget holds parent (deleting either deletes the
// other again); a widget with the fonts it then inherits (MovedFonts), and
// Untangled.
template <class T>
T* Adopted(const QObject& parent, T* child)
{
    Require(!OwnsOrIs(child, parent));
    Untangled(parent, child);
    MovedFonts(parent, child);
    return child;
}
// A widget a container takes over: none that a scroll area keeps as its
// viewport, corner widget, scroll bar or widget, or an item view as its header
// or as an editor or index widget in its viewport (it holds them without
// watching them, and would use one its new owner deleted), no focus frame and
// none a focus frame follows, itself or inside
// (it maps the widget's place into its own parent), no splitter's handle and
// no dialog's extension, no combo box's line edit or popup (nor the popup's
// scroll arrows), no completer's popup and
// no tab widget's corner widget and no layout's menu bar (kept by plain
// pointers as well), no button a button box lists, no progress dialog's
// label, bar or cancel button, no widget action's own
// widget and none whose deletion its owner asked for (the box, the action, a
// main window or the owner deletes it wherever it went), no part Qt made for
// a widget of its own
// (named qt_..., or inside a file, font, colour or input dialog or an error
// message), none a layout holds but its parent's own, turned on (another
// does not see it leave), not the desktop, and, made a child, Unstranded; null
// passes. A member of the holder itself that takes its own widget again passes
// it without this word. child: whether w becomes a child (setParent without a
// parent leaves it a window).
QWidget* Unheld(QWidget* w, bool child = true);
// A window made a child: Qt deletes the platform window it made for it on
// screen, with every platform window inside that one, forgetting only its own
// and its native children's. A widget made a window, taken in again before it
// was shown anew, keeps its old one there (under its native parent's) and
// reads it later (a dialog placed over it): none such inside. Null, a window
// never made on screen, a native one or a child pass.
QWidget* Unstranded(QWidget* w);
// A widget a member gives up and makes a window (a scroll area's widget
// taken, a tool box's page removed, an action's widget released): a focus
// frame following it or a widget inside it maps that widget's place into its
// own parent, walking up past the new top. Null passes.
QWidget* Unfollowed(QWidget* w);
// An item a layout gives up (takeAt, removeItem): a layout taken out no
// longer sees the widgets it holds leave or go (only their widget's own
// layout does) and would read them after they are deleted: none holding a
// widget. Gives the item (the index) back.
QLayoutItem* GivenUp(QLayoutItem* item);
int GivenUp(const QLayout& l, int index);
// A button a button box (a message box's too) takes or gives up, making it a
// window for a moment: one of its own buttons (held) it takes again or gives
// up as Qt does, no focus frame following it (Unfollowed); any other Unheld
// (as a window of no parent first, so not Unstranded).
QWidget* BoxButton(const QList<QAbstractButton*>& held, QAbstractButton* b);
// A widget action given another widget deletes the one it has, unless a
// widget shows that one (Qt then keeps it): that one still its own, of no
// parent (taken elsewhere since, its new holder would use it freed).
const QWidgetAction& OwnWidget(const QWidgetAction& a);
// A widget a member takes in place of the one it holds, which Qt deletes
// before it takes the new one, with every object inside it (windows too): none
// inside that one (null, or held itself, passes).
bool Inside(const QObject* o, const QObject* held);
template <class T>
T* Spared(T* w, const QObject* held)
{
    Require(!Inside(w, held));
    return w;
}
// A tool box's page given up (removeItem): Qt moves it out of the scroll area
// that showed it and deletes that area only later, which meanwhile keeps
// sizing the page as its widget wherever it goes: taken with another area,
// each resize calls the other's again. The page leaves the area first; an
// index of no page does nothing. Gives the index back.
int ReleasedPage(QToolBox& box, int index);
// An action put into widget w: when w is a menu, neither w's own action nor
// that of a menu w shows in, at any depth, nor one whose menu that is (Qt
// walks from an action up through the menus showing it and their own actions,
// matching shortcuts: round a loop it never ends); null passes.
QAction* Unlooped(const QWidget& w, QAction* a);
const QList<QAction*>& Unlooped(const QWidget& w, const QList<QAction*>& actions);
// An action taken by widget w: where w shows its actions (a tool button, tool
// bar, menu or menu bar) it sizes itself to the action's text and icon text
// as it takes it, growing its window (TextGrowth); null passes.
QAction* ShownAction(const QWidget& w, QAction* a);
const QList<QAction*>& ShownAction(const QWidget& w, const QList<QAction*>& actions);
// A menu given to action a (the menu's own action from then on): none that a
// menu showing a is, or shows in (the same walk); null passes.
QMenu* MenuFor(const QAction& a, QMenu* m);
// A layout's spacing, margin or minimum size that grows its window by n
// pixels each way: the grown window within kWindowSide (the window's backing
// store holds its pixels). n is the added length times the times it adds up.
int LayoutGrowth(const QLayout& l, qint64 n);
// A spacer of n pixels along layout l (a box layout's spacing): its window
// grows by n (LayoutGrowth). Qt hands the layout's other items its room less
// its spacers, so a spacer below 0 gives them as much more than that room,
// each widget laid out (and painted) that much larger: l's spacers below 0,
// this one with them, as growth of its window (LayoutGrowth). Gives n back.
int SpacerLength(const QLayout& l, qint64 n);
// A widget a layout puts into its parent widget: not null (E_POINTER),
// Unheld, and neither that widget nor one of its ancestors, Untangled there,
// with the fonts it inherits there (MovedFonts). A layout without
// a widget learns of no widget's end (a widget's parent tells its own
// layout): it takes only a widget of no parent, none another widget deletes.
QWidget* Placed(const QLayout& layout, QWidget* w);
// A widget a status bar takes: none it lists already. Qt makes a second
// entry of it, and a status bar the widget leaves drops one entry only: the
// other, left over, takes the widget back (or uses it freed) at its next
// layout. Null passes (NotNull).
QWidget* Unlisted(const QStatusBar& bar, QWidget* w);
// A layout item that `layout` takes over and will delete (E_POINTER for
// null): held by no layout of the application (two would delete it), a
// layout among them with no parent yet and not `layout` or one holding it,
// no widget in it that is the layout's widget or one of its ancestors, and a
// widget item's widget a child of the layout's widget, if it has one, else a
// widget of no parent (the layout learns of no other widget's end). A layout
// taken into a widget's moves its widgets there (MovedFonts).
// From then on it counts as the layout's (HandOver in Items.h): run it last,
// just before Qt's call.
QLayoutItem* FreeItem(const QLayout& layout, QLayoutItem* item);
// A layout set on widget w (E_POINTER for null): one with no owner but w
// (Qt would take it from another widget), none of whose widgets is w or one
// of w's ancestors (Qt makes each one a child of w, with the fonts it
// inherits there: MovedFonts).
QLayout* FreeLayout(const QWidget& w, QLayout* l);
// A slider's range (Qt takes the larger end for both when max < min) and its
// steps (Qt takes their size): Qt subtracts the ends and adds a step to each
// in int, a wrapping dial takes values modulo the range, and a slider with
// ticks draws one per tick interval (or step) over the range, up to one past
// its end: sums within int, a wrapping dial's range not empty, at most
// kMaxTicks ticks.
inline constexpr qint64 kMaxTicks = qint64(1) << 16;
void SliderSteps(const QAbstractSlider& s, qint64 min, qint64 max, qint64 single, qint64 page);
void SliderTicks(const QAbstractSlider& s, qint64 position, qint64 interval);
// A scroll bar an area takes in place of its own of orientation o: Qt gives
// it the old bar's range only after making it a child of the area, which
// may paint the area first (a bar with a window of its own makes Qt make
// windows above it, which paint at once); an item view then reads its rows
// at the bar's value (a list view scrolling by items, unchecked): an item
// view's bar comes at a value within the range of the one it replaces.
QScrollBar* TakenBar(const QAbstractScrollArea& area, QScrollBar* bar, Qt::Orientation o);
// An event given to an object (E_POINTER for null): Qt reads it as the class
// its type names (a mouse event for a mouse press, ...), so it must be of that
// class; an event of another (a copy of its QEvent part, or one whose type was
// assigned from an event of another class) is refused, as are Qt's private
// kinds (a queued call, a deferred deletion, a thread change).
const QEvent* TypedEvent(const QEvent* e);
// A widget Qt waits to see shown on screen through its platform window: a
// window (Qt makes its platform window), or one that has its own; null passes.
QWidget* Windowed(QWidget* w);
// A method signature Qt scans up to its '(' without looking for the end:
// a readable text that holds one.
const char* Signature(const unsigned char* p);
// The application's main loop runs in the application's own code, never
// inside a script's call (it would not return while the application lives).
[[noreturn]] void MainLoop();
// The application's main loop asked to end (exit, quit): only while it runs.
// Qt documents the call as doing nothing otherwise, yet Qt 5 marks the thread
// as quitting for good: every event loop started later returns at once, and a
// dialog's exec then leaves its dialog shown, made non-modal again while Qt
// still lists it among the modal windows.
void MainLoopRuns();
// A dialog or menu whose modal loop (exec) runs until it closes: a window,
// hidden or already the active modal (popup) one, and a menu a popup. Qt's
// exec shows it: a visible one stays as it was, not modal, one that is no
// window (taken into another widget) shows as a plain child, and a menu whose
// popup type was taken away (a new parent, new window flags) as a plain
// window; none is the application's modal window or popup, which is what is
// closed to end such a loop.
const QWidget& Modal(const QWidget& w);
inline const QWidget* Modal(const QWidget* w) { return w ? &Modal(*w) : w; }
// The menu whose modal loop a button runs when pressed or asked to show it:
// a push button's, a tool button's own or its default action's (one Qt makes
// for a tool button's actions is a popup of its own); null: none. A tool
// button still keeping the action of a menu it was given opens that action's
// menu, which must still be there. A push button that repeats its clicks
// presses itself again at each repeat while its menu's loop runs, and runs
// that loop again inside: refused.
const QWidget* ButtonMenu(const QAbstractButton& b);
// The parent of a dialog a static member makes on its own stack and runs a
// modal loop for (null passes): the loop runs the deletions asked before
// (deleteLater, a close that deletes), and deleting the parent or one of its
// ancestors would delete that dialog from the stack.
QWidget* Lasting(QWidget* w);
// A widget's new modality: a window shown modal stays modal until hidden. Qt
// keeps a shown modal window in its list of modal windows until it hides as
// a modal one: made non-modal first, it stays listed hidden (blocking every
// other window), and shown modal again it is listed twice, once more than its
// deletion takes out (the list then names a deleted window).
Qt::WindowModality ModalKept(const QWidget& w, Qt::WindowModality m);
// qt_metacall of Q's own: Qt hands the argument array to the method it runs,
// and a script's array is nothing Qt may read or write. Only the invocation of
// a public method without parameters or result that is no signal (a faked one
// misleads the application's listeners) and not deleteLater (the application
// deletes its objects itself).
void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id);
template <class Q>
int MetaCall(Q& s, LONG call, int id, void** args)
{
    RequireMethodWithoutArguments(Q::staticMetaObject, call, id);
    return s.Q::qt_metacall(QMetaObject::Call(call), id, args);
}

// clang-format on

// ---- items of item widgets and models ----------------------------------------

// Items that belong to nobody (taken out of their holder, or cloned) are
// known by the calls that made them so: Orphan(item) counts an item result
// among them. Adopt(item) is an item argument its callee takes over: only
// such an item (else the call is refused, E_INVALIDARG), which then counts as
// its new holder's; two holders would both delete it.
template <class T>
T* Orphan(T* item) noexcept
{
    if (item) NoteOrphan(kItemKind<T>, item);
    return item;
}
template <class L>
L Orphans(L items) noexcept
{
    for (auto* item : std::as_const(items)) Orphan(item);
    return items;
}
template <class T>
T* Adopt(T* item)
{
    if (item && !TakeOrphan(kItemKind<T>, item)) throw Refusal{E_INVALIDARG};
    return item;
}

// ---- item models -------------------------------------------------------------

// An index argument of a view or selection model over `model`: invalid (the
// root) or an index of that model. An index of another model is refused: Qt
// would read it through a model it does not belong to, perhaps one deleted since.
//
// A model index holds its model and a pointer or number of the model's own,
// and is good only until the model changes: a row removed, a reset, a proxy
// mapping made anew free what the pointer names. An index is read only when
// its model, alive on this thread, would give that index now
// (IndexCurrentHere, wrappers/classes/itemviews/ModelIndexes.cpp).
bool IndexCurrentHere(const QModelIndex& index) noexcept;
bool IndexCurrentHere(const QPersistentModelIndex& index) noexcept;
template <class I>
const I& CurrentIndex(const I& index)
{
    Require(IndexCurrentHere(index));
    return index;
}
template <class I, class M>
const I& OfModel(const I& index, const M* model)
{
    Require(!index.isValid() || (index.model() == model && IndexCurrentHere(index)));
    return index;
}
// An index whose model may be read here: none, or a current index of a model
// alive on this thread.
template <class I>
const I& LiveModel(const I& index)
{
    Require(!index.model() || IndexCurrentHere(index));
    return index;
}
// The objects of a list argument that Qt dereferences one by one: the list
// may have outlived some of them, so each is null or a live T on this thread.
template <class T>
const QList<T*>& LiveObjects(const QList<T*>& list)
{
    for (T* o : list) Require(!o || (ObjectLivesHere(o) && o->metaObject()->inherits(&T::staticMetaObject)));
    return list;
}
// A proxy model inserts and removes rows and columns in its source model,
// under the source index of parent (an index of the proxy, checked first):
// the bounds of a standard item's own (at most 2^20 rows and 65536 columns,
// the new cells within kMaxCells, a column change's moves within
// ColumnMoves), as a standard model keeps its cells row after row.
void SourceRows(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added);
void SourceColumns(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added);
// n rows inserted at row into a list model of size rows that inserts them one
// at a time (a string list model's): Qt moves every row after the place, and
// the rows inserted before, once for each new row, n x (size - row) + n^2 / 2
// moves (seconds for 30,000 rows). The rows within a standard item's 2^20
// and the moves within kMaxCells; a count Qt refuses (below 1, or a row
// outside) passes. Gives n back.
int ListRows(qint64 size, qint64 row, qint64 n);
// n rows inserted at row among size rows of a model a sort-filter proxy may
// show: the proxy shifts its mapping of every row after the place once for
// each new row, n x (size - row) moves (seconds past 2^34). The moves within
// 16 x kMaxCells; a count Qt refuses (below 1, or a row outside) passes.
// Gives n back.
int ShiftedRows(qint64 size, qint64 row, qint64 n);
// An item's size hint (a list, table or tree widget item's, a standard
// item's): its view gives the item's row, column or header section that size,
// and a style paints a header section through a pixmap of it. Each side
// within kWindowSide; an invalid size (no hint) passes.
const QSize& ItemSize(const QSize& size);
// A view lays out the text of each item it shows (a header its sections') to
// size the item, again to draw it and to elide it, on every paint: a few
// microseconds a character each time, seconds for a million characters. An
// item's text within a widget text's longest (a line edit's), as a combo
// box's or a tab's.
inline constexpr qint64 kItemText = 32767;
const QString& ItemText(const QString& text);
const QStringList& ItemTexts(const QStringList& texts);
// An item's or a header's data for role, as the view reads it: a size hint
// an ItemSize, a text shown as the item's (display or edit: the text the
// view draws) an ItemText, a tool tip's within 32767 and a TipText. Other
// roles pass.
const QVariant& ItemData(qint64 role, const QVariant& value);
// Qt adds a layout's stretch factors in int, and its share-out of the room
// never ends once that sum has wrapped: their magnitudes, the new one in place
// of the one it replaces (a box's item at index replaced, a grid's row or
// column), within INT_MAX; a status bar's in each of its boxes. Gives the
// stretch back.
int Stretches(const QBoxLayout& l, qint64 stretch, int replaced = -1);
int Stretches(const QGridLayout& l, Qt::Orientation o, int replaced, qint64 stretch);
int Stretches(const QStatusBar& bar, qint64 stretch);
// Qt's largest header section: it ignores a larger size.
inline constexpr qint64 kSectionMax = (qint64(1) << 20) - 1;
// Header h's shown sections, each brought within least..most pixels (a least
// or default size given to all): their sum within an int. Qt adds the sizes
// into the sections' positions in int; wrapped, a paint finds no section it
// shows and paints every one at its full length, minutes in all. Gives least back.
int SectionSizes(const QHeaderView& h, qint64 least, qint64 most);
// A section of header h given `size` pixels: a style paints it (Fusion into
// an image of its size) across the header's breadth, so size by that breadth
// (now, or as its contents ask, whichever is larger) within kMemoryBudget
// (Pixels); on a vertical header showing its sort indicator at section
// `logical` (-1: any section), the indicator's image as well (SortArrow).
// Gives size back.
int SectionArea(const QHeaderView& h, qint64 size, int logical = -1);
// Header h showing its sort indicator at section `logical`: a style paints it
// through an image half as large each way as the section is across (a
// horizontal header's breadth, a vertical header's section length), within
// kMemoryBudget. A section the header lacks passes. The header view v sorts
// by (a tree view's, a table view's horizontal header), if it shows its
// indicator (`shown`: from now on), at `column` (-1: its indicator's section).
void SortArrow(const QHeaderView& h, qint64 logical);
void SortArrow(const QAbstractItemView& v, qint64 column, bool shown);
// Section `logical` of header h given `size` pixels as Qt does (it ignores a
// size below 0 or past kSectionMax): the header's length with it within an
// int, and its SectionArea.
int SectionSize(const QHeaderView& h, int logical, qint64 size);
// Header h's breadth across its sections: now, or as its contents ask,
// whichever is larger.
qint64 SectionBreadth(const QHeaderView& h);
// Header h grown to `breadth` across its sections (a larger font, taller
// contents), its sections that Qt sizes to their contents `grown` times
// longer and at least as long as `lengths` gives (new ones past its count
// among them, in its last section's mode): a style paints each section
// through an image of the section by that breadth, so its widest shown
// section by it, and its sort indicator's image (SortArrow), within
// kMemoryBudget (unless nothing grows).
void SectionsAcross(const QHeaderView& h, qint64 breadth, double grown, const QHash<int, qint64>& lengths);
// Section `section` of model m in orientation o given data `value` for role:
// a header sizes its breadth from its sections' contents (a size hint, else
// the text in the section's font), so each header showing the section (over
// m, or over a proxy of it, which may transpose it) SectionsAcross by what its
// contents then ask; at most kMeasuredSections of them sized to their
// contents or sampled (Qt measures each section it sizes on every layout).
// Roles other than display, edit, font and size hint pass.
inline constexpr qint64 kMeasuredSections = qint64(1) << 16;
void HeaderData(const QAbstractItemModel* m, qint64 section, qint64 o, qint64 role, const QVariant& value);
// The same for data given to a header item: a tree widget's header item (its
// column), a table widget's or a standard item model's header item (its
// section). Other items pass.
// Header labels: the text of each section from the first.
void HeaderLabels(const QAbstractItemModel* m, qint64 o, const QStringList& labels);
void HeaderItemData(const QTreeWidgetItem& item, qint64 column, qint64 role, const QVariant& value);
void HeaderItemData(const QTableWidgetItem& item, qint64 role, const QVariant& value);
void HeaderItemData(const QStandardItem& item, qint64 role, const QVariant& value);
// A header item given to a view: its section's contents (a table widget's
// section of m in orientation o; every column of a tree widget's) become the
// item's. Null passes.
void HeaderItem(const QAbstractItemModel* m, qint64 section, qint64 o, const QTableWidgetItem* item);
void HeaderItem(const QTreeWidget& t, const QTreeWidgetItem* item);
// Sections a model change adds: each header over model m showing parent
// (its root there: a vertical header its rows, a horizontal one its columns),
// or over a proxy of m showing parent as the proxy maps it (one that
// transposes shows rows as columns and columns as rows), takes the new
// rows or columns as sections at its default size (a section it stretches or
// sizes to its contents at least its least size) into its length in int:
// that length within INT_MAX, as SectionSizes. Counts below 1 add nothing.
// An item's own: its model, under the item's index (none outside a model).
void NewSections(const QAbstractItemModel* m, const QModelIndex& parent, qint64 rows, qint64 columns);
void NewSections(const QStandardItem& item, qint64 rows, qint64 columns);
// A table widget that sorts keeps the empty cells of its sort column below
// its items: when an item changes, Qt moves it among the items above the
// first empty cell and, for one below that cell, reads and moves past their
// end. An empty row inserted at row (column -1), or the cell at row, column
// emptied, while t sorts: no item of the sort column below the empty cell.
void SortedCells(const QTableWidget& t, qint64 row, qint64 column = -1);
// A table widget's model sorts through a list of every cell's index before
// and after the sort and a copy of its cells: 88 bytes a cell (measured),
// within the memory budget. Other models (null passes) sort by their rows.
// A header: its view's model, where the view sorts on the header's indicator.
inline constexpr qint64 kSortCellBytes = 88;
void SortCells(const QAbstractItemModel* m);
void SortCells(const QHeaderView& h);
// Header h (null passes) given root as its root index: Qt keeps the sizes of
// as many sections as it has and adds the rest of root's rows (a vertical
// header) or columns at its default size. An index of a model other than the
// header's passes (Qt reads it through a model it is not of). Gives root back.
const QModelIndex& RootSections(const QHeaderView* h, const QModelIndex& root);
// Proxy p filtering its source's rows anew (a filter changed): each header
// showing p's rows (a vertical one over p, or over proxies of it as they map
// them) may show again every source row under its root: NewSections by the
// rows p hides there now.
void RefilteredSections(const QAbstractProxyModel& p);
// A header item tree widget t takes (adopted first, null passes): t's columns
// become the item's, NewSections by those it adds; refused, the item stays
// free as it was.
QTreeWidgetItem* HeaderColumns(const QTreeWidget& t, QTreeWidgetItem* item);
// A delegate that view v is given (null passes). A combo box deletes its
// popup's delegate when given another one or when its style changes, and the
// delegates it makes for its popup read the combo box and take only rows of
// its popup: no view but that popup's takes a delegate a combo box's popup
// uses, in any role. A combo box's popup view deletes the delegate it
// replaces: it takes none that another view or one of its own rows or columns
// uses. A view reads its delegates unwatched: none owned by a widget the view
// is not inside.
QAbstractItemDelegate* ViewDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d);
QAbstractItemDelegate* CellDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d);
// The layout of view v's items at the level of class `level`. A tree view
// lays out rows of its model's indexes in its own layout; the abstract
// view's, asked of a tree that has one pending (its model changed while it
// was out of sight), drops it and leaves the rows naming what the model
// freed. Refused then.
void OwnItemsLayout(const QAbstractItemView& v, const QMetaObject& level);
template <class V>
void ItemsLayout(const V& v)
{
    OwnItemsLayout(v, V::staticMetaObject);
}
// Row (column) i of the items under parent in model; none without a model.
template <class M, class I>
int ModelRow(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr);
    return At(i, model->rowCount(OfModel(parent, model)));
}
template <class M, class I>
int ModelColumn(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr);
    return At(i, model->columnCount(OfModel(parent, model)));
}

// ---- rich-text documents -----------------------------------------------------

// The handle itself when Qt may read it here: none (no document), or one of
// a recorded document alive on this thread (NoteHandle in Results.h) whose
// block or fragment is still in that document. Else the call is refused
// (E_INVALIDARG).
QTextBlock& LiveHandle(QTextBlock& block);
QTextFragment& LiveHandle(QTextFragment& fragment);

// An object index Qt looks up in doc's table of object formats without a
// check (a block format's names the list the block joins): -1 (no object;
// Qt reads any other below 0 as an index) or one of an object doc made. Else
// refused (E_INVALIDARG).
int KnownObject(const QTextDocument& doc, int index);

// A table cell's spans are properties of the format of its first character,
// which stands before the cell's first block: a character format written
// through cursor (its selection, its blocks' characters) that carries spans
// gives them to the cells there, and Qt fills its grid of the table from them
// without a check. Each such cell's spans as they are (only the table's
// merges and splits add or take the marks of the cells a span covers); else
// refused (E_INVALIDARG). A format without spans passes.
const QTextCharFormat& CellSpans(const QTextCursor& cursor, const QTextCharFormat& format);

// A frame's first and last characters, and each table cell's first, are marks
// whose format names the frame; Qt lets a deletion take a character naming an
// object only when its format gives the image type. A character format of
// that type written over a mark (its object kept) lets a deletion take it,
// and the frame or cell is then one Qt no longer finds: a selection reaching
// it reads a cell that is none. The characters written through cursor: its
// selection's (of a selection of cells, the cells' own), or with blocks the
// one before each block it touches (a cell's first stands there). None of
// them a mark when format gives the image type; else refused (E_INVALIDARG).
const QTextCharFormat& ObjectMarks(const QTextCursor& cursor, const QTextCharFormat& format, bool blocks);
// A frame Qt inserts around cursor's selection: Qt checks only that both ends
// lie in one frame, and one from a table cell into another cuts the cells,
// leaving the layout recursing without end: within a table both ends in one
// cell. Else refused (E_INVALIDARG); gives the cursor back.
const QTextCursor& FrameAround(const QTextCursor& cursor);

// Rows or columns a table removes, num of them from pos on (as far as the
// table's end; all of them remove the table). Qt lowers the row span of a
// cell the removed rows cross by one, however many of its rows go; it lowers
// the column span of a cell the removed columns cross once for each of its
// rows and each of those columns, down to one, and never removes such a
// cell. A cell whose span comes out wrong overlaps others, and Qt's layout
// reads outside its grid of the table: each cell's new span the right one,
// else refused (E_INVALIDARG). Gives num back.
int RemovedRows(const QTextTable& table, qint64 pos, qint64 num);
int RemovedColumns(const QTextTable& table, qint64 pos, qint64 num);

// Cells a table merges: Qt moves the text of each cell but the first into it,
// and each frame whose characters move (a frame, a table, an image placed by
// position) leaves the document's tree of frames until the edit block ends.
// Inside an edit block Qt lays the document out when asked (a new font or
// width), and one such frame positioned as a float, or made one, is placed
// from the parent frame it lacks. Inside an edit block, no frame's character
// in a cell the merge moves (of a merge Qt makes); else refused
// (E_INVALIDARG). With a cursor: the cells of its selection, as Qt takes them.
void MergedCells(const QTextTable& table, qint64 row, qint64 column, qint64 numRows, qint64 numCols);
void MergedCells(const QTextTable& table, const QTextCursor& cursor);

// A text Qt lays out (or measures by laying it out): Qt breaks a run of
// characters without a line-break opportunity into lines by measuring the
// rest of the run for each line, in time that grows with the run's square
// (a run of 100,000 characters takes seconds). The squares of the text's
// runs within kLayoutWork: any run up to 32,768 characters on its own.
inline constexpr qint64 kLayoutWork = qint64(1) << 30;
const QString& Breakable(const QString& text);

// A cursor whose selection a member removes (replaces, deletes): the
// selection Qt would make from its anchor and position, which takes child
// frames and table cells whole. One kept while the document changed around it
// may cut a frame: removed as it is, it leaves the frame without its start,
// and the layout then recurses without end. Gives the cursor back.
const QTextCursor& WholeFrames(const QTextCursor& s);
// A cursor an insertion goes through: it replaces the selection (WholeFrames),
// and in a document of a most block count may remove the first blocks, whose
// layouts are met first. Gives the cursor back.
QTextCursor& Inserting(QTextCursor& cursor);
// Inside an edit block Qt tells a document's layout of no change until the
// block ends, yet lays the document out when asked (a new width, margin or
// font): a table that then loses rows is painted from the rows laid out, its
// cells read past its end, one that gained columns is laid out from cells
// its layout never heard of, and an undo or redo walks the block it is
// in without end. All wait for the block's end (null passes).
const QTextDocument* OutsideEditBlock(const QTextDocument* doc);

// The characters a document may hold: Qt lays a document's text out at once,
// about a million characters a second, again with each new font or width.
inline constexpr qint64 kDocumentText = qint64(1) << 21;

// A source a text browser reads whole and lays out as its document: every
// local file Qt may take for url (as it is, resolved against the current
// source, under each search path) is absent, a folder, or a regular file of
// at most kDocumentText bytes whose text is Breakable. A device or a pipe is
// never read to its end. Gives url back.
const QUrl& SourceFile(const QTextBrowser& s, const QUrl& url);

// Qt reads each image a document names (an image's source, a frame's, cell's
// or block's background) whole when it parses, lays out or paints the
// document: a file (a device or a pipe read without end), a data URL, bytes
// given as a resource; it decodes it at the size its header declares, and
// keeps it under each name it is named by as long as the document lives. A
// document not paginated stands on one page of about 2^23 pixels, and lays
// out without end what lies below it: its images' heights (one side given:
// the other follows the image's proportions) within half of that.
inline constexpr double kImageHeights = double(1 << 22);
// The images a rich text brings into doc (null: a document of none; maybe:
// only if Qt takes the text as rich), as Qt parses it without reading any:
// every file it may read for a name absent, a folder, or a plain file within
// kMemoryBudget bytes; the pixels of the images it reads anew (not those doc
// holds decoded), summed, within the budget; each image's given width and
// height a LayoutLength; the heights of doc's images and its own within
// kImageHeights. While doc is in an edit block, no image at all: Qt places
// each image of a rich text by position, making it a frame linked into the
// document's tree of frames only when the outermost block ends, and a
// layout inside the block positions one floating (by its style, alignment
// or the document's style sheet) or laid out at no width from the parent it
// lacks. Else refused (E_INVALIDARG). Gives text back.
const QString& RichImages(const QTextDocument* doc, const QString& text, bool maybe = false);
// The same for a text that replaces doc's content: the heights of the images
// doc holds now do not count.
const QString& RichImagesAnew(const QTextDocument& doc, const QString& text, bool maybe = false);
// A fragment inserted at cursor (a null cursor passes): the images it holds
// as those of its text in rich form, and inside an edit block none placed by
// position (in the flow too). Gives the fragment back.
const QTextDocumentFragment& RichImages(const QTextCursor& cursor, const QTextDocumentFragment& fragment);
// An edit pasting the clipboard into a document in an edit block: the rich
// text Qt would take from it (its own, else html; none where the edit takes
// no rich text or no edits) places no image by position, as RichImages.
// Gives the edit back.
const QTextEdit& PastedImages(const QTextEdit& edit);
// An image format inserted at cursor (a null cursor: only its lengths): its
// image as RichImages measures one.
void NamedImage(const QTextCursor& cursor, const QTextImageFormat& format);
void NamedImage(const QTextCursor& cursor, const QString& name);
// A resource given to a document: bytes of an image (of the image type) are
// decoded at each layout and paint, at the size their header declares:
// within the budget. Gives the resource back.
const QVariant& ResourceImage(qint64 type, const QVariant& resource);

// Qt's text layout keeps widths, positions, margins, paddings, borders,
// indents and tab stops in 26.6 fixed point (+-2^25 pixels) and adds them up
// over a block's frames and lines, converting without a check: a value past
// that wraps, and one not a number converts to the least. Each such length within +-kLayoutLength (a
// million pixels), so that their sums stay in range.
inline constexpr double kLayoutLength = double(1 << 20);
inline double LayoutLength(double v) { Require(v >= -kLayoutLength && v <= kLayoutLength); return v; }
// Qt indents a block by its level times the document's indent width (40
// pixels unless set, and never more than this): a level's indent is reckoned
// at this width.
inline constexpr double kIndentWidth = double(1 << 10);
// An image's name in a document: Qt looks the name up as a resource and, not
// found, as a file under each image format's suffix on every layout of its
// line, converting the whole name each time (a few milliseconds for this many
// characters, seconds for millions).
inline constexpr qint64 kImageName = qint64(1) << 16;
// A date or time format: Qt formats one in time that grows with the square of
// its length (seconds for 65,536 letters 'h'), at each change of a date or
// time edit's value too.
inline constexpr qint64 kDateFormat = 4096;
// A format or text option that enters a layout (written into a document, given
// to a frame, table, list or cell, or to a document's or layout's option):
// every length it holds a LayoutLength, its indent levels within
// kLayoutLength / kIndentWidth, its image's name within kImageName, the
// dash pattern of its text outline pen (Qt strokes each line's glyphs with
// it on every paint, unchecked) of a finite DashLength. Else refused
// (E_INVALIDARG).
void LayoutLengths(const QTextFormat& format);
void LayoutLengths(const QTextOption& option);
// Qt lays a frame of a fixed height (or a percentage of a bounded one) out
// with what its height leaves after its margins, borders and paddings, and
// lays each frame inside it that has no height of its own out at that. At a
// negative height a frame moves what follows it up, above its parent's top,
// and the layout of a document not paginated then never finds its page's
// bottom (from some 65,536 pixels up it never ends). Frame given format f:
// it and each frame inside it laid out at no negative height; FrameHeights(
// cursor, f): so is a frame inserted at cursor with f, and those it takes in.
// Else refused (E_INVALIDARG); a null cursor passes.
void FrameHeights(const QTextFrame& frame, const QTextFrameFormat& format);
void FrameHeights(const QTextCursor& cursor, const QTextFrameFormat& format);
// Qt lays a document out down to a page bottom it keeps at INT_MAX / 256
// pixels where the document is not paginated, and always inside a table's
// cells: a line below it waits for a next page that never comes, and the
// layout never ends (a paginated document's root frame goes on to four times
// that, where its fixed point wraps).
inline constexpr double kLayoutReach = double(INT_MAX / 256);
// A default font given to document doc: the lines its text may take in the
// font (and the paint device the document is laid out on), each at its
// block's line height, within three quarters of kLayoutReach (the rest for
// margins, borders, paddings and pages). A block that may wrap takes a line per
// character at most; one directly in the root frame of a document without
// floats, whose text is in the default font alone and holds no tab or
// object, at most two lines per width of the room it is laid out in; one that
// cannot wrap a line more per line separator. Else refused (E_INVALIDARG).
void DefaultFont(const QTextDocument& doc, const QFont& font);
// Inside an edit block Qt keeps a new table out of the document's tree of
// frames until the block ends, and a layout meanwhile (a highlighter's, a
// paint's) lays each of its cells out as a line of the flow the table lands
// in, one below the other: a table of n cells inserted at cursor inside an
// edit block, or n cells added to a table still out of the tree, leave the
// lines the document's text may take in its default font (as DefaultFont
// reckons them) and a line per such cell within three quarters of
// kLayoutReach. Else refused (E_INVALIDARG); outside an edit block, and for a
// table in the tree, passes.
void TableLines(const QTextCursor& cursor, qint64 cells);
void TableLines(const QTextTable& table, qint64 cells);
// So do the tables of a rich text or fragment brought into doc (brought: as
// Qt makes it), all their cells.
void TableLines(const QTextDocument* doc, const QTextDocument& brought);
// A text edit's document (given: one it takes) laid out anew as the edit
// wraps its lines (its line wrap mode, width or columns, and word wrap mode),
// or a document given a
// page width: the lines its text may take then as DefaultFont reckons them
// (fixed columns: a line per that many characters, twice over, at most).
// Else refused (E_INVALIDARG).
void EditWrap(const QTextEdit& edit, qint64 lineWrap, qint64 width, qint64 wordWrap, const QTextDocument* given = nullptr);
void PageWidth(const QTextDocument& doc, double width);
// A text added to a document (or replacing its content) laid out at the
// document's page width in its default font, as a block of the root frame:
// the lines it and the document's text may take as DefaultFont reckons them
// (a page of almost no width takes a line per character). A null document
// takes any. Else refused (E_INVALIDARG).
void TextLines(const QTextDocument* doc, const QString& text);
// A text edit lays its document out on its viewport (the paint device of the
// document's layout, whose resolution it reads on every layout and shaping),
// and Qt leaves the layout with the viewport it deletes when given another.
// Before Qt deletes widget w, every document laid out on it (a text edit's,
// or one the plug-in handed out) is laid out on none (the screen's metrics)
// instead. Refuses nothing.
void ReleaseDevice(const QWidget* w);

// Text a painter draws: Qt renders each glyph into an image at the font's
// pixel size stretched by the painter's transform (a shear, which leaves the
// glyph's area as it is, passes Qt's own test of its size); past about 2^16
// pixels the font engine fails to render it and Qt copies from the glyph it
// did not make. The font's pixel size times the transform's largest stretch
// within kGlyphSide (an inactive painter draws nothing and passes).
inline constexpr qint64 kGlyphSide = qint64(1) << 15;
// Qt draws a glyph from its cache while the glyph's area (the pixel size
// squared times the transform's determinant) is at most Qt's cached glyph
// size squared, else as a path. The font engine renders a cached glyph row by
// row in a fixed pool of about 700 cells, one for each pixel its outline
// touches in a row: a glyph squeezed onto a few rows and stretched across as
// many pixels fails to render, and Qt copies from the glyph it did not make.
// There the font's em, as wide as the pixel size stretched across a row by the
// transform, within kGlyphRow (room for glyphs 1.6 ems wide rendered at three
// samples a pixel, as on screens of subpixel text).
inline constexpr qint64 kGlyphRow = qint64(1) << 7;
const QPainter& Lettering(const QPainter& p);
// A picture replayed into painter p sets the transforms, windows and fonts it
// recorded (its own transform times p's world transform, even where p's is
// switched off) and draws its text and shapes through them (with p's pen where
// it sets none): each text it draws within kGlyphSide as above and each shape
// as Stroked, found by replaying it on a device that draws nothing.
const QPainter& Lettering(const QPainter& p, const QPicture& picture);
// A document, a text layout, a style or a delegate draws its text in fonts of
// its own: draw run on a painter like p (its font, pen, window, viewport and
// world transform) over a device that draws nothing, each text it draws within
// kGlyphSide and kGlyphRow as above, each shape as Stroked.
const QPainter& LetteredBy(const QPainter& p, const std::function<void(QPainter&)>& draw);
// Qt lays a painter's whole text out on every call, clipped or not, in time
// that grows with its length: a second for about this many elements.
inline constexpr qint64 kPaintedText = qint64(1) << 18;
// A text of n characters Qt justifies on one line (a painter's text with a
// justification padding): Qt grows the line's list of justification points
// one glyph at a time, copying all of it each time, in time that grows with
// the square of the line's length (seconds for 8,000 characters).
inline constexpr qint64 kJustifiedLine = qint64(1) << 11;
inline void Justified(qint64 n) { Require(n <= kJustifiedLine); }
// A text a painter draws in a rectangle of width w, justified by its flags
// or option: each line Qt justifies (every line but a paragraph's last when
// it wraps, every one when forced) at most kJustifiedLine characters, the
// text laid out in the painter's font as Qt lays it out (a run without a
// break opportunity on a line of its own).
void JustifiedLines(const QPainter& p, qreal w, int flags, const QString& text);
void JustifiedLines(const QPainter& p, qreal w, const QTextOption& option, const QString& text);

}  // namespace kvqt::members
