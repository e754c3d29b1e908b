// Guards, item models: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>
#include <functional>

#include "BudgetGuards.h"
#include "NumberGuards.h"
#include "ObjectThreads.h"
#include "Refusal.h"
#include "Results.h"

class QStatusBar;
class QSize;
class QString;
class QStringList;
class QVariant;
class QHeaderView;
class QBoxLayout;
class QGridLayout;
class QModelIndex;
class QAbstractProxyModel;
class QSortFilterProxyModel;
class QAbstractItemModel;
class QStandardItem;
class QTreeWidget;
class QListWidget;
class QTableWidget;
class QTreeWidgetItem;
class QTableWidgetItem;
class QAbstractItemDelegate;
class QAbstractItemView;
class QAbstractSlider;
class QPersistentModelIndex;

namespace kvqt::members {

//:   CurrentIndex(index)        a valid index its model, alive here, would give now (IndexCurrentHere)
// An index argument of a view or selection model over `model`: invalid (the
// root) or an index of that model. An index of another model is refused: Qt
// would read it through a model it does not belong to, perhaps one deleted since.
// An index is read only when its model, alive on this thread, would give that
// index now (IndexCurrentHere, Results.h).
template <class I>
const I& CurrentIndex(const I& index)
{
    Require(IndexCurrentHere(index), "the index is not one its model, alive here, gives now");
    return index;
}
//:   OfModel(index, model)      an index of a view's or selection's model: invalid or a current one of model
template <class I, class M>
const I& OfModel(const I& index, const M* model)
{
    Require(!index.isValid() || index.model() == model, "the index belongs to another model");
    Require(!index.isValid() || IndexCurrentHere(index), "the index is not one its model, alive here, gives now");
    return index;
}
//:   LiveModel(index)           an index whose model is alive on this thread and current there (or none)
// An index whose model may be read here: none, or a current index of a model
// alive on this thread.
template <class I>
const I& LiveModel(const I& index)
{
    Require(!index.model() || IndexCurrentHere(index), "the index is not one its model, alive here, gives now");
    return index;
}
//:   LiveObjects(list)          objects of a list Qt dereferences: each null or a live T here
// The objects of a list argument that Qt dereferences one by one: the list
// may have outlived some of them, so each is null or a live T on this thread.
template <class T>
const QList<T*>& LiveObjects(const QList<T*>& list)
{
    for (T* o : list)
        Require(!o || (ObjectLivesHere(o) && o->metaObject()->inherits(&T::staticMetaObject)),
                "an object of the list is dead, elsewhere or of another class");
    return list;
}
//:   SourceRows(p, parent, n)   n rows a proxy model inserts into its source under parent: a standard item's bounds
// A proxy model inserts and removes rows and columns in its source model,
// under the source index of parent (an index of the proxy, checked first):
// the bounds of a standard item's own (at most 2^20 rows and 65536 columns,
// the new cells within kMaxCells, a column change's moves within
// ColumnMoves), as a standard model keeps its cells row after row.
void SourceRows(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added);
//:   SourceColumns(p, parent, n) n columns a proxy inserts (0: removes) in its source under parent: the same, with ColumnMoves
void SourceColumns(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added);
//:   ListRows(size, row, n)     n rows a list model inserts one by one at row of size: the rows within 2^20, the moves kMaxCells
// n rows inserted at row into a list model of size rows that inserts them one
// at a time (a string list model's): Qt moves every row after the place, and
// the rows inserted before, once for each new row, n x (size - row) + n^2 / 2
// moves (seconds for 30,000 rows). The rows within a standard item's 2^20
// and the moves within kMaxCells; a count Qt refuses (below 1, or a row
// outside) passes. Gives n back.
int ListRows(qint64 size, qint64 row, qint64 n);
//:   ShiftedRows(size, row, n)  n rows inserted at row of size under a proxy's mapping: the shifts within 16 x kMaxCells
// n rows inserted at row among size rows of a model a sort-filter proxy may
// show: the proxy shifts its mapping of every row after the place once for
// each new row, n x (size - row) moves (seconds past 2^34). The moves within
// 16 x kMaxCells; a count Qt refuses (below 1, or a row outside) passes.
// Gives n back.
int ShiftedRows(qint64 size, qint64 row, qint64 n);
//:   ItemSize(size)             an item's size hint: each side within kWindowSide (invalid passes)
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
inline constexpr qint64 kItemText = kWidgetText;
//:   ItemText(t), ItemTexts(l)  a text a view shows as an item's or a header section's (each of a list): within kItemText
const QString& ItemText(const QString& text);
const QStringList& ItemTexts(const QStringList& texts);
//:   ItemData(role, v)          an item's or header's data for role: a size hint an ItemSize, a text shown (display,
//:                              edit) an ItemText, a tool tip within 32767 and a TipText
// An item's or a header's data for role, as the view reads it: a size hint
// an ItemSize, a text shown as the item's (display or edit: the text the
// view draws) an ItemText, a tool tip's within 32767 and a TipText. Other
// roles pass.
const QVariant& ItemData(qint64 role, const QVariant& value);
//:   Stretches(l, ...)          a layout's stretch factors with a new one: their magnitudes' sum an int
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
//:   SectionSizes(h, least, most) a header's shown sections each brought within least..most pixels: their sum an int
// Header h's shown sections, each brought within least..most pixels (a least
// or default size given to all): their sum within an int. Qt adds the sizes
// into the sections' positions in int; wrapped, a paint finds no section it
// shows and paints every one at its full length, minutes in all. Gives least back.
int SectionSizes(const QHeaderView& h, qint64 least, qint64 most);
//:   SectionArea(h, size)       a header section of size pixels: by the header's breadth within kMemoryBudget
// A section of header h given `size` pixels: a style paints it (Fusion into
// an image of its size) across the header's breadth, so size by that breadth
// (now, or as its contents ask, whichever is larger) within kMemoryBudget
// (Pixels); on a vertical header showing its sort indicator at section
// `logical` (-1: any section), the indicator's image as well (SortArrow).
// Gives size back.
int SectionArea(const QHeaderView& h, qint64 size, int logical = -1);
//:   SortArrow(h, i)            header h's sort indicator shown at section i: its image, half the section across, within budget
// Header h showing its sort indicator at section `logical`: a style paints it
// through an image half as large each way as the section is across (a
// horizontal header's breadth, a vertical header's section length), within
// kMemoryBudget. A section the header lacks passes. The header view v sorts
// by (a tree view's, a table view's horizontal header), if it shows its
// indicator (`shown`: from now on), at `column` (-1: its indicator's section).
void SortArrow(const QHeaderView& h, qint64 logical);
void SortArrow(const QAbstractItemView& v, qint64 column, bool shown);
//:   SectionSize(h, i, size)    header h's section i given size pixels: the header's length an int, its SectionArea
// Section `logical` of header h given `size` pixels as Qt does (it ignores a
// size below 0 or past kSectionMax): the header's length with it within an
// int, and its SectionArea.
int SectionSize(const QHeaderView& h, int logical, qint64 size);
//:   HeadersAtRoot(v, o)        view v, where a table, measuring cells across its header of orientation o: no more
//:                              sections in it than v's model has at v's root (other views pass)
// A table measures a row's cells across its horizontal header's sections, up
// to the columns its model has at its root, from the section at its left
// edge (a column's down the vertical header's): a header reset, or given a
// root or model of its own, keeps sections past them, and from a section
// scrolled past the first Qt's walk never ends.
int HeadersAtRoot(const QAbstractItemView& v, Qt::Orientation o);
// Header h sizing its sections to their contents measures each shown section
// (its own hint, and its view's cells across it: a table's other side or a
// tree's rows, up to the header's precision, 1000 unless the application set
// one; any other view's every cell across), some microseconds a cell: within
// kMeasuredCells (about two seconds); a table's headers HeadersAtRoot.
inline constexpr qint64 kMeasuredCells = qint64(1) << 19;
//:   ContentsCells(h)           header h's sections sized to their contents: the cells measured within kMeasuredCells,
//:                              its view's HeadersAtRoot
int ContentsCells(const QHeaderView& h);
//:   SectionBreadth(h)          header h's breadth across its sections: now, or as its contents ask
// Header h's breadth across its sections: now, or as its contents ask,
// whichever is larger.
qint64 SectionBreadth(const QHeaderView& h);
//:   SectionsAcross(h, breadth, ...) header h grown to breadth pixels across (its sections sized to contents longer):
//:                              its widest shown section by it within kMemoryBudget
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
//:   HeaderData(m, i, o, role, v) section i of model m in orientation o given data v for role: each header showing it
//:                              SectionsAcross by the breadth its contents ask (HeaderItemData, HeaderItem: a header item's)
void HeaderData(const QAbstractItemModel* m, qint64 section, qint64 o, qint64 role, const QVariant& value);
//:   HeaderLabels(m, o, labels) labels given to model m's sections in orientation o: each a HeaderData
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
//:   NewSections(m, parent, r, c) r rows and c columns model m (or item m) gains under parent: each header over m,
//:                              or a proxy of it, showing parent within an int with them at its default size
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
//:   SortedCells(t, row[, col]) an empty row inserted at row of table widget t (a cell at row, col emptied): while t
//:                              sorts, no item of its sort column below the empty cell
// A table widget that sorts keeps the empty cells of its sort column below
// its items: when an item changes, Qt moves it among the items above the
// first empty cell and, for one below that cell, reads and moves past their
// end. An empty row inserted at row (column -1), or the cell at row, column
// emptied, while t sorts: no item of the sort column below the empty cell.
void SortedCells(const QTableWidget& t, qint64 row, qint64 column = -1);
// A sort Qt makes of a model holds the GUI thread until it ends: counted in
// steps of about 64 ns (measured on Qt's release libraries) as Qt will run it,
// every list of siblings it sorts (a tree's at every level it climbs to):
// k log2 k comparisons of k rows (kSortCompareSteps each; a string list's
// plain texts kSortTextCompareSteps; a sort-filter proxy's through its source
// kSortProxyCompareSteps), each cell moved (kSortCellSteps), each persistent
// index Qt updates (kSortIndexSteps: the model's, and those a header's hidden
// sections make while the layout changes; a selection's, made and updated,
// twice that a row), each hidden section a header hides again after it (Qt
// finds its place among all the header's sections: a step for every
// kSortSectionsAStep of them); then each proxy a view shows over the model
// maps its rows anew (a cell step each row) and, where it sorts, sorts them
// again. Within kSortWork (about two seconds: a million rows of text take Qt
// seven): refused once the count passes it. A table widget's model also sorts
// through a list of every cell's index before and after the sort and a copy
// of its cells: 88 bytes a cell (measured), within the memory budget. A model
// the words do not know (the application's own, a file model, which sorts as
// it reads) is counted by its listeners alone.
inline constexpr qint64 kSortWork = qint64(1) << 25;
inline constexpr qint64 kSortCompareSteps = 7;
inline constexpr qint64 kSortTextCompareSteps = 2;
inline constexpr qint64 kSortProxyCompareSteps = 7;
inline constexpr qint64 kSortCellSteps = 6;
inline constexpr qint64 kSortIndexSteps = 32;
inline constexpr qint64 kSortSectionsAStep = 64;
inline constexpr qint64 kSortCellBytes = 88;
//:   SortWork(m, column)        a sort of model m by column (a proxy's anew, as it sorts): its steps, with its listeners',
//:                              within kSortWork; a table widget's cells' indexes within the memory budget
//:   SortWork(h, section)       the indicator header h given: SortWork of its view's model where the view sorts
//:   SortWork(v)                sorting turned on in view v (which sorts by its header's indicator at once): the same
//:   SortWork(item, column)     a standard item's children (every level), a tree item's (its own) sorted: the same
void SortWork(const QAbstractItemModel* m, qint64 column);
void SortWork(const QHeaderView& h, qint64 section);
void SortWork(const QAbstractItemView& v);
void SortWork(const QStandardItem& item, qint64 column);
void SortWork(const QTreeWidgetItem& item, qint64 column);
//:   RefilteredSort(p)          proxy p filtering anew where it sorts: the rows it hides now, which the new filter
//:                              may show, sorted before Qt places them, within kSortWork
// Proxy p filtering anew (a filter changed) where it sorts by a column its
// source has: Qt sorts the rows the new filter shows before it places them,
// at most every row p hides now under its root (measured: a dynamic proxy or
// not, at once). An empty filter hides nothing to show anew. The proxy's rows
// are read only where its source's would pass the limit: where p has not
// mapped them since it was cleared, that read maps them, as the filter
// change would first.
void RefilteredSort(const QSortFilterProxyModel& p);
// Proxy p given another filter (the member's change made to a copy of p's
// filter settings): Qt takes out the rows the new filter hides in runs of
// consecutive rows of p, then puts in the rows it shows anew in runs of one
// place each (sorted and placed by p's order where p sorts dynamically, by
// source row otherwise), and each run rebuilds p's mapping of every source
// row and moves the rows of each view over p, and of each proxy between
// (measured: about 2 ns a source row and run, as much again a view's row),
// after reading each source row's answer once (kPlacingReadSteps).
// The runs are counted as Qt will find them where p answers its filter as
// Qt does (its own class, or a subclass keeping Qt's filterAcceptsRow, told
// by the virtual table), the new answer for each row of its source read
// through a scratch proxy that maps nothing; a subclass's own filter, or a
// recursive one, is not foreseen, so there the count is bounded: a run
// taken out needs a row kept after it, a run put in a hidden row. Only p's top level is counted (children a tree's proxy has mapped are
// placed the same way, level by level). Reading p's rows maps them, as Qt
// does first where p filters already; a sorting proxy with no filter whose
// mapping would be a sort past kSortWork is not read but bounded. Within
// kPlacingWork (about two seconds): refused once the count passes it.
inline constexpr qint64 kPlacingWork = qint64(1) << 30;
inline constexpr qint64 kPlacingReadSteps = 128;
//:   RefilteredRuns(p, change)  proxy p given another filter (change made to a copy of p's filter): the runs of rows Qt
//:                              takes out of p, then puts in, one run at a time, each moving p's whole mapping and the
//:                              rows of the views over p, within kPlacingWork
void RefilteredRuns(const QSortFilterProxyModel& p, const std::function<void(QSortFilterProxyModel&)>& change);
//:   SortedAnew(m, rows)        model m reset to rows rows: each proxy following it, shown or not, maps and sorts
//:                              them anew at once (SortWork's listeners), within kSortWork
// Model m reset to `rows` rows (a string list given a new list): each proxy
// over m, or over proxies of it, maps them anew at once, sorting them where
// it sorts (one no view shows as well), counted as SortWork counts the
// proxies following a sort; Qt keeps no index or selection through the reset.
void SortedAnew(const QAbstractItemModel* m, qint64 rows);
//:   RootSections(h, root)      header h (null passes) given root: its sections brought to root's, within an int
// Header h (null passes) given root as its root index: Qt keeps the sizes of
// as many sections as it has and adds the rest of root's rows (a vertical
// header) or columns at its default size. An index of a model other than the
// header's passes (Qt reads it through a model it is not of). Gives root back.
const QModelIndex& RootSections(const QHeaderView* h, const QModelIndex& root);
//:   RefilteredSections(p)      proxy p filtering anew: each header showing its rows within an int with every source row shown
// Proxy p filtering its source's rows anew (a filter changed): each header
// showing p's rows (a vertical one over p, or over proxies of it as they map
// them) may show again every source row under its root: NewSections by the
// rows p hides there now.
void RefilteredSections(const QAbstractProxyModel& p);
//:   HeaderColumns(t, item)     a header item tree widget t takes: NewSections by its columns (refused: item stays free)
// A header item tree widget t takes (adopted first, null passes): t's columns
// become the item's, NewSections by those it adds; refused, the item stays
// free as it was.
QTreeWidgetItem* HeaderColumns(const QTreeWidget& t, QTreeWidgetItem* item);
//:   ViewDelegate(v, d)         a delegate view v uses: none a combo box's popup uses but its own, none another view or
//:                              a row or column uses for a combo box's popup, none a widget outside v owns (null passes)
// A delegate that view v is given (null passes). A combo box deletes its
// popup's delegate when given another one or when its style changes, and the
// delegates it makes for its popup read the combo box and take only rows of
// its popup: no view but that popup's takes a delegate a combo box's popup
// uses, in any role. A combo box's popup view deletes the delegate it
// replaces: it takes none that another view or one of its own rows or columns
// uses. A view reads its delegates unwatched: none owned by a widget the view
// is not inside.
QAbstractItemDelegate* ViewDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d);
//:   CellDelegate(v, d)         a delegate for rows or columns of view v: a ViewDelegate, and not the own delegate of
//:                              a combo box's popup (the combo box deletes it)
QAbstractItemDelegate* CellDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d);
//:   OwnItemsLayout(v, level)   ItemsLayout's check of view v at the level of class level
// The layout of view v's items at the level of class `level`. A tree view
// lays out rows of its model's indexes in its own layout; the abstract
// view's, asked of a tree that has one pending (its model changed while it
// was out of sight), drops it and leaves the rows naming what the model
// freed. Refused then.
void OwnItemsLayout(const QAbstractItemView& v, const QMetaObject& level);
//:   ItemsLayout(v)             a layout of view v's items asked at the level of v's static class: none below a
//:                              tree's own while the tree has one pending (its rows would keep the model's old indexes)
template <class V>
void ItemsLayout(const V& v)
{
    OwnItemsLayout(v, V::staticMetaObject);
}
//:   RowsLaidOut(s)             slider s moved: where it is a tree view's vertical scroll bar, the view's pending layout
//:                              of its rows run first, as Qt runs it before it scrolls
// A tree view scrolled to its bottom reads its last row's index, and one whose
// layout is pending (its model changed while it was out of sight, where Qt
// leaves it pending) still holds the rows of the model's old indexes, which
// may name what the model freed. Qt lays its rows out first where it scrolls
// itself (scrollToBottom); a script moving the scroll bar is given the same.
void RowsLaidOut(const QAbstractSlider& s);
//:   ModelRow(i, model, parent) a row under parent in model (ModelColumn: a column)
// Row (column) i of the items under parent in model; none without a model.
template <class M, class I>
int ModelRow(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr, "there is no model");
    return At(i, model->rowCount(OfModel(parent, model)));
}
template <class M, class I>
int ModelColumn(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr, "there is no model");
    return At(i, model->columnCount(OfModel(parent, model)));
}

//:   ModelCell(model, r, c, parent) whether row r, column c is a cell under parent in model: Qt's answer for one
//:                              past them is an invalid index, given without asking the model (which may
//:                              index its own data unchecked)
template <class M, class I>
bool ModelCell(const M* model, qint64 r, qint64 c, const I& parent)
{
    const QModelIndex p = OfModel(parent, model);
    return r >= 0 && c >= 0 && r < model->rowCount(p) && c < model->columnCount(p);
}

// Qt's searches of a model (match, and the item widgets' findItems over
// their models) read each cell of the column searched (from the start row,
// round to it again with MatchWrap, down every row's children with
// MatchRecursive) and compare its text with the value: a cell read and its
// text compared cost kCellSteps and the text's length (a text contained: as
// Sought counts it), a wildcard or regular expression that Qt makes anew for
// each cell kPatternSteps more, and its tries as Searched counts them. The
// steps of a search, counted as it will run, within kMatchWork (a second or
// two of the GUI thread): refused once the count passes it. No cell is read
// where no hit is asked for.
inline constexpr qint64 kCellSteps = 16;
inline constexpr qint64 kPatternSteps = 64;
//:   Matched(model, start, role, value, hits, flags) a model's search from start: its steps within kMatchWork
void Matched(const QAbstractItemModel* model, const QModelIndex& start, int role, const QVariant& value, int hits,
             Qt::MatchFlags flags);
//:   FoundItems(w, text, flags[, column]) an item widget's search of its items: Matched over each column it searches
void FoundItems(const QListWidget& w, const QString& text, Qt::MatchFlags flags);
void FoundItems(const QTableWidget& w, const QString& text, Qt::MatchFlags flags);
void FoundItems(const QTreeWidget& w, const QString& text, Qt::MatchFlags flags, int column);

//:   DefaultSection(s, size)    header s's new default section size: SectionSizes of every section at it, SectionArea
void DefaultSection(const QHeaderView& s, int size);
}  // namespace kvqt::members
