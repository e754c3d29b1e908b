// Guards, rich-text documents: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include <climits>
#include <functional>

#include "Refusal.h"

class QTextBrowser;
class QTextEdit;
class QUrl;
class QTextDocument;
class QTextCursor;
class QTextCharFormat;
class QTextTable;
class QTextFormat;
class QPainter;
class QPicture;
class QWidget;
class QFont;
class QString;
class QVariant;
class QTextOption;
class QTextFrame;
class QTextFrameFormat;
class QTextImageFormat;
class QTextDocumentFragment;

namespace kvqt::members {

//:   KnownObject(doc, i)        an object index Qt looks up in doc's table: none (-1) or one doc made
// An object index Qt looks up in doc's table of object formats without a
// check (a block format's names the list the block joins): -1 (no object;
// Qt reads any other below 0 as an index) or one of an object doc made. Else
// refused (E_INVALIDARG).
int KnownObject(const QTextDocument& doc, int index);

//:   CellSpans(cursor, f)       a character format written through cursor: the spans it gives table cells theirs already
// A table cell's spans are properties of the format of its first character,
// which stands before the cell's first block: a character format written
// through cursor (its selection, its blocks' characters) that carries spans
// gives them to the cells there, and Qt fills its grid of the table from them
// without a check. Each such cell's spans as they are (only the table's
// merges and splits add or take the marks of the cells a span covers); else
// refused (E_INVALIDARG). A format without spans passes.
const QTextCharFormat& CellSpans(const QTextCursor& cursor, const QTextCharFormat& format);

//:   ObjectMarks(cursor, f, b)  a character format written through cursor (b: to its blocks' characters): no
//:                              frame's or cell's mark given an image's type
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
//:   FrameAround(cursor)        a frame inserted around cursor's selection: within a table, in one cell
// A frame Qt inserts around cursor's selection: Qt checks only that both ends
// lie in one frame, and one from a table cell into another cuts the cells,
// leaving the layout recursing without end: within a table both ends in one
// cell. Else refused (E_INVALIDARG); gives the cursor back.
const QTextCursor& FrameAround(const QTextCursor& cursor);

//:   RemovedRows(t, pos, n)     rows a table removes: each cell spanning rows loses at most one (RemovedColumns: Qt's
//:                              count of what a cell spanning columns loses is the right one)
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

//:   MergedCells(t, r, c, nr, nc) cells a table merges (MergedCells(t, cursor): those of cursor's selection):
//:                              inside an edit block, none Qt moves holds a frame's character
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

// A text Qt lays out (or measures by laying it out): where it wraps at word
// boundaries or anywhere, Qt breaks a run of characters without a
// line-break opportunity into lines by measuring the rest of the run for
// each line, in time that grows with the run's square over the characters a
// line holds (50,000 characters two a line take ten seconds). The squares of
// the text's runs, over the characters a line holds, within kLayoutWork: at
// a character a line any run up to 32,768 characters on its own. A document's
// text is reckoned at its width as TextLines reckons its lines; a text laid
// out at a width not known, at a character a line (Breakable).
inline constexpr qint64 kLayoutWork = qint64(1) << 30;
//:   Breakable(text)            a text Qt lays out at a width not known: the squares of its runs without a break
//:                              within kLayoutWork
const QString& Breakable(const QString& text);

//:   WholeFrames(cursor)        a cursor whose selection is removed: the one Qt would make from its anchor and position;
//:                              inside an edit block, no frame's or cell's mark in it
// A cursor whose selection a member removes (replaces, deletes): the
// selection Qt would make from its anchor and position, which takes child
// frames and table cells whole. One kept while the document changed around it
// may cut a frame: removed as it is, it leaves the frame without its start,
// and the layout then recurses without end. Inside an edit block, none that
// holds a frame's or cell's mark: a frame or table inserted in the block is
// not yet in the document's tree of frames, the selection Qt makes cuts it,
// and the document's next layout reads a block of no layout. Gives the
// cursor back.
const QTextCursor& WholeFrames(const QTextCursor& s);
//:   Inserting(cursor)          a cursor an insertion goes through: WholeFrames, and the layouts it may free met first
// A cursor an insertion goes through: it replaces the selection (WholeFrames),
// and in a document of a most block count may remove the first blocks, whose
// layouts are met first. Gives the cursor back.
QTextCursor& Inserting(QTextCursor& cursor);
//:   OutsideEditBlock(doc)      a document whose table loses rows or changes columns, or whose edits are undone
//:                              or redone: in no edit block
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

//:   SourceFile(browser, url)   a source a text browser reads: each local file it may take for url within
//:                              kDocumentText bytes, Breakable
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
//:   RichImages(doc, text[, maybe]) a rich text brought into doc (null: a document of none; maybe: only text Qt takes
//:                              as rich): each image or background it names a plain file within kMemoryBudget bytes
//:                              or none, the new ones' pixels within kMemoryBudget, its images' given sides LayoutLength,
//:                              doc's image heights with its own within kImageHeights
//:   RichImages(cursor, frag)   a fragment inserted at cursor: the images of its rich text, as above; all three:
//:                              inside an edit block, no image placed by position (each of a rich text is)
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
//:   RichImagesAnew(doc, text[, maybe]) a rich text replacing doc's content: RichImages, doc's images not counted
// The same for a text that replaces doc's content: the heights of the images
// doc holds now do not count.
const QString& RichImagesAnew(const QTextDocument& doc, const QString& text, bool maybe = false);
// A fragment inserted at cursor (a null cursor passes): the images it holds
// as those of its text in rich form, and inside an edit block none placed by
// position (in the flow too). Gives the fragment back.
const QTextDocumentFragment& RichImages(const QTextCursor& cursor, const QTextDocumentFragment& fragment);
//:   PastedImages(edit)         an edit pasting into a document in an edit block: the clipboard's rich text
//:                              places no image by position (as the RichImages above inside a block)
// An edit pasting the clipboard into a document in an edit block: the rich
// text Qt would take from it (its own, else html; none where the edit takes
// no rich text or no edits) places no image by position, as RichImages.
// Gives the edit back.
const QTextEdit& PastedImages(const QTextEdit& edit);
//:   NamedImage(cursor, f)      an image format inserted at cursor: as the images of RichImages
// An image format inserted at cursor (a null cursor: only its lengths): its
// image as RichImages measures one.
void NamedImage(const QTextCursor& cursor, const QTextImageFormat& format);
void NamedImage(const QTextCursor& cursor, const QString& name);
//:   ResourceImage(type, v)     a resource a document takes: an image's bytes declaring pixels within kMemoryBudget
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
//:   LayoutLength(v)            a length Qt's text layout keeps in fixed point: a number within +-kLayoutLength
inline double LayoutLength(double v) { Between(v, -kLayoutLength, kLayoutLength, "the layout length"); return v; }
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
//:   LayoutLengths(f)           a text format or option entering a layout: each length it gives a LayoutLength,
//:                              each indent level within kLayoutLength / kIndentWidth, an image's name within
//:                              kImageName, its text outline's dash pattern of a finite DashLength
// A format or text option that enters a layout (written into a document, given
// to a frame, table, list or cell, or to a document's or layout's option):
// every length it holds a LayoutLength, its indent levels within
// kLayoutLength / kIndentWidth, its image's name within kImageName, the
// dash pattern of its text outline pen (Qt strokes each line's glyphs with
// it on every paint, unchecked) of a finite DashLength. Else refused
// (E_INVALIDARG).
void LayoutLengths(const QTextFormat& format);
void LayoutLengths(const QTextOption& option);
//:   FrameHeights(frame, f)     a frame given format f: it and each frame inside it laid out at no negative
//:                              height (FrameHeights(cursor, f): a frame inserted at cursor with f)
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
//:   LinkedFloat(frame, f)      a frame given format f: floating (any position but in the flow) only in the
//:                              document's tree of frames
// Inside an edit block Qt links a frame made for inserted text (a table, a
// fragment's frame) into the document's tree of frames only when the
// outermost block ends, yet lays the document out when asked (its contents
// marked dirty, a new font or width): one made floating meanwhile is placed
// from the parent frame it lacks. A frame given a position other than in
// the flow: the root or one with a parent. Else refused (E_INVALIDARG).
void LinkedFloat(const QTextFrame& frame, const QTextFrameFormat& format);
// Qt lays a document out down to a page bottom it keeps at INT_MAX / 256
// pixels where the document is not paginated, and always inside a table's
// cells: a line below it waits for a next page that never comes, and the
// layout never ends (a paginated document's root frame goes on to four times
// that, where its fixed point wraps).
inline constexpr double kLayoutReach = double(INT_MAX / 256);
//:   DefaultFont(doc, font)     a document's default font: the lines its text may take in it within
//:                              three quarters of kLayoutReach
// A default font given to document doc: the lines its text may take in the
// font (and the paint device the document is laid out on), each at its
// block's line height, within three quarters of kLayoutReach (the rest for
// margins, borders, paddings and pages). A block that may wrap takes a line per
// character at most; one directly in the root frame of a document without
// floats, whose text is in the default font alone and holds no tab or
// object, at most two lines per width of the room it is laid out in; one that
// cannot wrap a line more per line separator. Else refused (E_INVALIDARG).
void DefaultFont(const QTextDocument& doc, const QFont& font);
//:   TableLines(cursor, n), TableLines(table, n) n cells a new table inside an edit block lays out as lines of
//:                              the flow it lands in: those lines and the text's, as DefaultFont reckons them
//:                              (TableLines(doc, brought): the cells of a rich text's or fragment's tables)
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
//:   EditWrap(e, mode, w, word[, doc]), PageWidth(doc, w) a document's lines wrapped anew (doc: one edit e takes): as
//:                              DefaultFont reckons them
// A text edit's document (given: one it takes) laid out anew as the edit
// wraps its lines (its line wrap mode, width or columns, and word wrap mode),
// or a document given a
// page width: the lines its text may take then as DefaultFont reckons them
// (fixed columns: a line per that many characters, twice over, at most).
// Else refused (E_INVALIDARG).
void EditWrap(const QTextEdit& edit, qint64 lineWrap, qint64 width, qint64 wordWrap, const QTextDocument* given = nullptr);
void PageWidth(const QTextDocument& doc, double width);
//:   OptionLines(doc, o)        a document given default text option o: its lines at o's wrap mode, as PageWidth
// A document's default text option sets how Qt wraps its lines: laid out anew
// at once at that mode (where it breaks runs anywhere, at their work).
void OptionLines(const QTextDocument& doc, const QTextOption& option);
//:   AdjustedWidths(doc)        a document sized to its text: PageWidth at the widest width Qt tries, 80 of its 'x'
// Qt's adjustSize lays the document out at 80 of its default font's 'x', and
// narrower only where the text is too short to cost (the square root of its
// area), then at its ideal width: reckoned as PageWidth at 80 'x'.
void AdjustedWidths(const QTextDocument& doc);
//:   TextLines(doc, text)       a text added to a document: its lines and the document's as DefaultFont reckons them,
//:                              their runs' work at that width within kLayoutWork (and at the wrapping of an edit showing it)
// A text added to a document laid out at the
// document's page width in its default font, as a block of the root frame:
// the lines it and the document's text may take as DefaultFont reckons them
// (a page of almost no width takes a line per character), and the work of
// their runs without a break at the characters a line of that width holds
// within kLayoutWork (DefaultFont, EditWrap, PageWidth and TableLines reckon
// the document's own runs so as well). A document an edit shows is reckoned
// at the edit's own wrapping too where that differs: the edit lays it out so
// as soon as its scroll bars come or go, whatever page the document was
// given. A null document takes any. Else refused (E_INVALIDARG).
void TextLines(const QTextDocument* doc, const QString& text);
//:   TextAnew(doc, text)        a text replacing a document's content: its lines alone, as TextLines reckons them
// Qt clears the document first: its old text takes no line, and measuring it
// (a browser's page of a million characters) held the GUI thread for seconds.
void TextAnew(const QTextDocument* doc, const QString& text);
//:   NarrowedEdits(s, w)        widget s given width w: each text edit in it laid out anew at a viewport narrowed by
//:                              as much, as TextLines reckons its document
// Widget s given width w (a resize, a geometry, a fixed or largest width): a
// text edit wrapping at its widget's width lays its document out anew at
// once at its viewport's new width, which narrows by as much as s does at
// most (s itself, or an edit inside it). Each such document's lines and runs
// at that width as TextLines reckons them. Else refused (E_INVALIDARG).
void NarrowedEdits(const QWidget& s, qint64 w);
//:   ReleaseDevice(w)           a widget Qt deletes (a viewport it replaces): no document is laid out on it after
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
//:   Lettering(p)               text painter p draws: its font's pixel size stretched by p's transform within kGlyphSide,
//:                              and across a row within kGlyphRow where Qt draws it from its glyph cache
//:   Lettering(p, picture)      the text and strokes of a picture p replays: each text's the same, under the transform it
//:                              is drawn by, each shape Stroked
const QPainter& Lettering(const QPainter& p);
// A picture replayed into painter p sets the transforms, windows and fonts it
// recorded (its own transform times p's world transform, even where p's is
// switched off) and draws its text and shapes through them (with p's pen where
// it sets none): each text it draws within kGlyphSide as above and each shape
// as Stroked, found by replaying it on a device that draws nothing.
const QPainter& Lettering(const QPainter& p, const QPicture& picture);
//:   LetteredBy(p, draw)        the text and shapes draw(r) draws through r, a painter like p on a device that draws
//:                              nothing: each text's the same, in its own font, each shape Stroked
// A document, a text layout, a style or a delegate draws its text in fonts of
// its own: draw run on a painter like p (its font, pen, window, viewport and
// world transform) over a device that draws nothing, each text it draws within
// kGlyphSide and kGlyphRow as above, each shape as Stroked.
const QPainter& LetteredBy(const QPainter& p, const std::function<void(QPainter&)>& draw);
//:   kPaintedText               the elements of a text a painter or font metrics lay out in one call
// Qt lays a painter's whole text out on every call, clipped or not, and font
// metrics theirs to measure it, in time that grows with its length: a second
// for about this many elements.
inline constexpr qint64 kPaintedText = qint64(1) << 18;
//:   LaidOutText(t)             a text Qt lays out whole in one call (font metrics measuring it): its characters,
//:                              then its elements (a combining mark weighed by the marks before it), within kPaintedText
// Qt's shaper stacks each combining mark on the marks before it on the same
// character, in time that grows with their number up to a few thousand (one
// under 4,096 others takes it about 17 times as long as a plain character):
// such a mark counts as 1 + min(marks before it, 4096) / 256 elements. The
// text is given back for Qt's call.
const QString& LaidOutText(const QString& text);
// A text of n characters Qt justifies on one line (a painter's text with a
// justification padding): Qt grows the line's list of justification points
// one glyph at a time, copying all of it each time, in time that grows with
// the square of the line's length (seconds for 8,000 characters).
inline constexpr qint64 kJustifiedLine = qint64(1) << 11;
//:   Justified(n)               a text of n characters Qt justifies on one line: at most kJustifiedLine
inline void Justified(qint64 n) { AtMost(n, kJustifiedLine, "the justified line's characters"); }
//:   JustifiedLines(p, w, f, t) a text painter p draws justified in a width w by flags or option f: each line
//:                              Qt justifies at most kJustifiedLine characters
// A text a painter draws in a rectangle of width w, justified by its flags
// or option: each line Qt justifies (every line but a paragraph's last when
// it wraps, every one when forced) at most kJustifiedLine characters, the
// text laid out in the painter's font as Qt lays it out (a run without a
// break opportunity on a line of its own).
void JustifiedLines(const QPainter& p, qreal w, int flags, const QString& text);
void JustifiedLines(const QPainter& p, qreal w, const QTextOption& option, const QString& text);

//:   InsertedFragment(s, f)     fragment f inserted at cursor s: the document within kDocumentText, f's text
//:                              Breakable and its TextLines, its RichImages
void InsertedFragment(const QTextCursor& s, const QTextDocumentFragment& fragment);
//:   EditDocument(s, d)         document d text edit s takes: none another editor's control made; EditWrap
void EditDocument(const QTextEdit& s, QTextDocument* d);
}  // namespace kvqt::members
