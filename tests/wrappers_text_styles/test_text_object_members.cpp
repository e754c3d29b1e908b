// Fragments, frames, tables, cells and lists of a document.
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPen>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>

#include <cmath>
#include <cstring>
#include <limits>

#include "text_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;

namespace {

// Drives the fragment members through an exposer made around a local fragment, naming each member
// in a Call, then checks the outcome both in the returned result and in the native object. The
// exposer works on the fragment at that address and keeps no copy, so the fragment has to stay
// alive while it is called. The other tests go the same way: wrap a native object, call by member
// name, compare the HRESULT and then look at what Qt now holds.
TEST(TextFragmentMembers, BuildAssignAndRead)
{
    Keep keep;
    QString html = "<p>one <i>two</i></p>";
    QTextDocumentFragment frag;
    // The exposer is built around the address of an empty fragment, which lets the checks below
    // tell a member that changes the held fragment from one that hands out a new one.
    CComPtr<IDispatch> f = Make(u"QTextDocumentFragment", &frag);
    // The parse result comes back as an object of its own. The held fragment is no more than the
    // object the member is called through, which is why it still reads as empty three lines on.
    QTextDocumentFragment* made = Out<QTextDocumentFragment>(Call(f, "QTextDocumentFragment_fromHtml", {keep(u"QString", &html)}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->toPlainText(), "one two");
    // Guards against the parsed text being stored in the held fragment: after the call above it
    // must still be the empty one the test began with.
    EXPECT_EQ(Num(Call(f, "QTextDocumentFragment_isEmpty")), 1);
    // Assignment changes the held fragment and hands out an independent copy.
    QTextDocumentFragment* copy = Out<QTextDocumentFragment>(Call(f, "QTextDocumentFragment_operator_ASSIGMENT", {keep(u"QTextDocumentFragment", made)}));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &frag);
    // Read from the local variable and not through the exposer, so this fails if the assignment
    // had reached a private copy of the fragment instead of the caller's own object.
    EXPECT_EQ(frag.toPlainText(), "one two");
    EXPECT_EQ(TextOf(Call(f, "QTextDocumentFragment_toPlainText").Dispatch()), "one two");
    // The overload with a second parameter takes a document to resolve resources from. A null
    // there is accepted and the text is parsed as before.
    QTextDocumentFragment* plain = Out<QTextDocumentFragment>(Call(f, "QTextDocumentFragment_fromHtml_2", {keep(u"QString", &html), Obj(nullptr)}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->toPlainText(), "one two");
}

// Runs a chain of shape changes on one table of three rows and two columns. Positions and counts
// out of range are either clamped or ignored with S_OK, while arguments that Qt cannot act on,
// such as a split into no rows or a cursor outside the table, come back as E_INVALIDARG and leave
// the shape alone.
TEST(TextTableMembers, ShapeEditsAndRefusals)
{
    Keep keep;
    TextDoc d;
    // Stands at the start of the document, before the table, so the row lookups with it have no
    // row to find.
    QTextCursor outside(&d.doc);
    QTextCursor inside = d.table->cellAt(1, 1).firstCursorPosition();
    struct Case {
        const char* what;
        const char* member;
        // Each list refers to an array that lives as long as the cases do, because the cases are
        // initialised in place as aggregates. Filling this member later by assignment, or in a
        // constructor, would leave it pointing at an array already gone.
        std::initializer_list<VARIANT> args;
        HRESULT hr;
        // The shape expected after the call, given for refused calls too, so that a refusal which
        // has already changed something is noticed.
        int rows, columns;
    };
    // The cases build on each other and cannot be reordered. Starting at 3 x 2, two new rows give
    // 5 x 2 and the appended column 5 x 3; removing from row 3 onwards takes the two rows that are
    // left there, giving 3 x 3; removing from column 1 onwards leaves 3 x 1; the resize then makes
    // 2 x 2, which the remaining cases must not alter. INT_MAX as a count also checks that
    // position plus count is not added up in a way that overflows.
    const Case cases[] = {
        {"insert rows", "QTextTable_insertRows", {Int(1), Int(2)}, S_OK, 5, 2},
        {"insert columns past the end append", "QTextTable_insertColumns", {Int(99), Int(1)}, S_OK, 5, 3},
        {"remove rows beyond the end stops there", "QTextTable_removeRows", {Int(3), Int(INT_MAX)}, S_OK, 3, 3},
        {"remove columns beyond the end stops there", "QTextTable_removeColumns", {Int(1), Int(INT_MAX)}, S_OK, 3, 1},
        {"remove rows before the start: nothing", "QTextTable_removeRows", {Int(-1), Int(1)}, S_OK, 3, 1},
        {"resize", "QTextTable_resize", {Int(2), Int(2)}, S_OK, 2, 2},
        {"merge beyond the table: nothing", "QTextTable_mergeCells", {Int(5), Int(5), Int(2), Int(2)}, S_OK, 2, 2},
        {"split beyond the table: nothing", "QTextTable_splitCell", {Int(-1), Int(0), Int(1), Int(1)}, S_OK, 2, 2},
        {"split into no rows", "QTextTable_splitCell", {Int(0), Int(0), Int(-267697597), Int(1)}, E_INVALIDARG, 2, 2},
        {"split into no columns", "QTextTable_splitCell", {Int(0), Int(0), Int(1), Int(0)}, E_INVALIDARG, 2, 2},
        {"row start of a cursor outside", "QTextTable_rowStart", {keep(u"QTextCursor", &outside)}, E_INVALIDARG, 2, 2},
        {"row end of a cursor outside", "QTextTable_rowEnd", {keep(u"QTextCursor", &outside)}, E_INVALIDARG, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(d.t, c.member, c.args).hr, c.hr);
        // Both counts are read after every case, whatever its HRESULT, since the next case starts
        // from this shape.
        EXPECT_EQ(Num(Call(d.t, "QTextTable_rows")), c.rows);
        EXPECT_EQ(Num(Call(d.t, "QTextTable_columns")), c.columns);
    }
    // Column 1 was removed in the cases above and made anew by the resize, so the cursor is taken
    // again from the cell that stands at (1, 1) now.
    inside = d.table->cellAt(1, 1).firstCursorPosition();
    QTextCursor* start = Out<QTextCursor>(Call(d.t, "QTextTable_rowStart", {keep(u"QTextCursor", &inside)}));
    ASSERT_NE(start, nullptr);
    // The expected position comes from Qt's own answer for the same cursor, which keeps the check
    // independent of how many characters the earlier edits left in the document.
    EXPECT_EQ(start->position(), d.table->rowStart(inside).position());
    QTextCursor* end = Out<QTextCursor>(Call(d.t, "QTextTable_rowEnd", {keep(u"QTextCursor", &inside)}));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->position(), d.table->rowEnd(inside).position());
    // Merges the two cells of the first row. This is the counterpart of the merge beyond the table
    // above: S_OK alone does not tell the two apart, so the span is read as well.
    EXPECT_EQ(Call(d.t, "QTextTable_mergeCells", {Int(0), Int(0), Int(1), Int(2)}).hr, S_OK);
    EXPECT_EQ(d.table->cellAt(0, 0).columnSpan(), 2);
    // A table belongs to its document, which deletes it; destroying it through the exposer is
    // denied, unlike the destruction of a cell, which is a plain value.
    EXPECT_EQ(Call(d.t, "QTextTable_DTOR_QTextTable").hr, E_ACCESSDENIED);
}

// Qt lowers a merged cell's span by its own count of the rows or columns
// removed, not by what the cell loses: a removal that would leave the cell
// overlapping others (which the layout then reads outside its grid) is
// refused and the table stays as it was; the others run, and the document
// still lays out.
TEST(TextTableMembers, RemovalsAcrossMergedCells)
{
    struct Case {
        const char* what;
        // Zero-based origin and size of the merge. For example 1, 1, 4, 2 covers rows 1 to 4 and
        // columns 1 to 2, leaving row 0 and row 5 outside it.
        int row, column, rowSpan, columnSpan;  // the merged cell of a 6 x 6 table
        const char* member;
        // For the two removals, the first index and how many to take; the count may run past the
        // end of the table.
        int pos, num;
        HRESULT hr;
        int rows, columns;
    };
    const char* rowsOut = "QTextTable_removeRows";
    const char* columnsOut = "QTextTable_removeColumns";
    const char* resize = "QTextTable_resize";
    // What counts is how much of the merged cell goes, not how much of the table. For the cell on
    // rows 1 to 4, removing rows 0 and 1 takes one row of it and runs, leaving 4 rows; removing
    // rows 2 and 3 takes two and is refused; removing from row 3 with INT_MAX takes rows 3, 4 and
    // 5, again two of the cell's. With columns both spans matter: one column is refused for a cell
    // two rows high and four wide, yet accepted for one four rows high and two wide, whose column
    // span can drop only to 1.
    const Case cases[] = {
        {"one row inside", 1, 1, 4, 2, rowsOut, 2, 1, S_OK, 5, 6},
        {"its first row", 1, 1, 4, 2, rowsOut, 1, 1, S_OK, 5, 6},
        {"rows across its first", 1, 1, 4, 2, rowsOut, 0, 2, S_OK, 4, 6},
        {"rows below it", 1, 1, 4, 2, rowsOut, 5, 1, S_OK, 5, 6},
        {"two rows inside", 1, 1, 4, 2, rowsOut, 2, 2, E_INVALIDARG, 6, 6},
        {"all its rows", 1, 1, 4, 2, rowsOut, 1, 4, E_INVALIDARG, 6, 6},
        {"rows around it", 1, 1, 4, 2, rowsOut, 0, 5, E_INVALIDARG, 6, 6},
        {"a count past the end, two rows of it", 1, 1, 4, 2, rowsOut, 3, INT_MAX, E_INVALIDARG, 6, 6},
        {"a cell of many rows, several of them", 3, 2, 3, 4, rowsOut, 4, 2, E_INVALIDARG, 6, 6},
        {"columns of a cell one row high", 1, 1, 1, 4, columnsOut, 2, 2, S_OK, 6, 4},
        {"all columns of a cell one row high", 1, 1, 1, 4, columnsOut, 1, 4, E_INVALIDARG, 6, 6},
        {"one column of a cell two rows high", 1, 1, 2, 4, columnsOut, 2, 1, E_INVALIDARG, 6, 6},
        {"one of two columns of a cell of four rows", 1, 1, 4, 2, columnsOut, 2, 1, S_OK, 6, 5},
        {"the column of a cell one column wide", 1, 1, 4, 1, columnsOut, 1, 1, S_OK, 6, 5},
        {"columns around a cell", 1, 1, 2, 2, columnsOut, 0, 5, E_INVALIDARG, 6, 6},
        // A resize to fewer rows or columns (pos, num: the new counts) removes the rest.
        {"a resize to its last row", 1, 1, 4, 2, resize, 4, 6, S_OK, 4, 6},
        {"a resize taking two of its rows", 1, 1, 4, 2, resize, 3, 6, E_INVALIDARG, 6, 6},
        {"a resize taking a column of a cell two rows high", 1, 1, 2, 4, resize, 6, 4, E_INVALIDARG, 6, 6},
    };
    // Each case gets a new document, because a removal that succeeds changes both the table and
    // the merged cell that the next case needs at its full size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText("before");
        QTextTable* table = cursor.insertTable(6, 6);
        table->mergeCells(c.row, c.column, c.rowSpan, c.columnSpan);
        // Stops the test when the merge did not take effect as asked. Without this a case could
        // pass on a table of plain cells and say nothing about spans.
        ASSERT_EQ(table->cellAt(c.row, c.column).rowSpan(), c.rowSpan);
        ASSERT_EQ(table->cellAt(c.row, c.column).columnSpan(), c.columnSpan);
        CComPtr<IDispatch> t = Make(u"QTextTable", table);
        // The same two integers serve all three members: position and count for a removal, new
        // rows and new columns for a resize.
        EXPECT_EQ(Call(t, c.member, {Int(c.pos), Int(c.num)}).hr, c.hr);
        EXPECT_EQ(table->rows(), c.rows);
        EXPECT_EQ(table->columns(), c.columns);
        // Walks each grid position, including those a merged cell covers, where cellAt gives back
        // the merged cell with its origin. Its end has to stay within the grid: after one inner
        // row is removed from the cell on rows 1 to 4, it starts at 1 with a span of 3 and ends at
        // 4, within the 5 rows left.
        for (int r = 0; r < table->rows(); ++r) {
            for (int k = 0; k < table->columns(); ++k) {
                const QTextTableCell cell = table->cellAt(r, k);
                EXPECT_LE(cell.row() + cell.rowSpan(), table->rows()) << r << "," << k;
                EXPECT_LE(cell.column() + cell.columnSpan(), table->columns()) << r << "," << k;
            }
        }
        // Asking for the size makes Qt lay the document out, so a span left too large would show
        // here and not only in the counts.
        EXPECT_GT(doc.documentLayout()->documentSize().height(), 0);
    }
}

// Covers cells in four conditions: valid, invalid from the start, outlived by a row or column, and
// outlived by the whole table. A cell is a small value that refers to its table and to a place in
// it, so an exposer can hold one long after either is gone; the members have to find that out
// before they read through it.
TEST(TextTableCellMembers, CellsOfTheTableAndInvalidOnes)
{
    Keep keep;
    TextDoc d;
    QTextTableCell* cell = Out<QTextTableCell>(Call(d.t, "QTextTable_cellAt", {Int(2), Int(1)}));
    ASSERT_NE(cell, nullptr);
    CComPtr<IDispatch> c = Make(u"QTextTableCell", cell);
    QTextTableCell* other = Out<QTextTableCell>(Call(d.t, "QTextTable_cellAt", {Int(2), Int(0)}));
    // The second overload finds a cell by document position. Looking up the first position of the
    // cell at (2, 1) must lead back to an equal cell, which the comparison cases below use.
    QTextTableCell* same = Out<QTextTableCell>(Call(d.t, "QTextTable_cellAt_2", {Int(cell->firstPosition())}));
    // Row 3 is one past the last row of the table. The result is still an object, holding a cell
    // that is not valid, and not a null.
    QTextTableCell* none = Out<QTextTableCell>(Call(d.t, "QTextTable_cellAt", {Int(3), Int(0)}));
    // Checks just that three objects were returned; whether the cells in them are valid is left to
    // the cases.
    ASSERT_TRUE(other && same && none);
    CComPtr<IDispatch> n = Make(u"QTextTableCell", none);
    struct Case {
        IDispatch* cell;
        const char* member;
        std::initializer_list<VARIANT> args;
        HRESULT hr;
        // The marker has to be negative because 0 is a real answer here, as for isValid on the
        // invalid cell or for comparing two different cells.
        double value;  // -1: not read
    };
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // For the valid cell, begin is refused with E_NOINTERFACE, but for the invalid one with
    // E_INVALIDARG, so the validity of the cell is decided before the kind of result. The
    // destructor of the invalid cell is accepted and stands last, so that no case uses that cell
    // after it.
    const Case cases[] = {
        {c, "QTextTableCell_row", {}, S_OK, 2},
        {c, "QTextTableCell_column", {}, S_OK, 1},
        {c, "QTextTableCell_rowSpan", {}, S_OK, 1},
        {c, "QTextTableCell_columnSpan", {}, S_OK, 1},
        {c, "QTextTableCell_firstPosition", {}, S_OK, double(cell->firstPosition())},
        {c, "QTextTableCell_isValid", {}, S_OK, 1},
        {c, "QTextTableCell_operator_EQUAL", {keep(u"QTextTableCell", same)}, S_OK, 1},
        {c, "QTextTableCell_operator_EQUAL", {keep(u"QTextTableCell", other)}, S_OK, 0},
        {c, "QTextTableCell_operator_NOTEQUAL", {keep(u"QTextTableCell", other)}, S_OK, 1},
        {c, "QTextTableCell_setFormat", {keep(u"QTextCharFormat", &bold)}, S_OK, -1},
        {c, "QTextTableCell_begin", {}, E_NOINTERFACE, -1},
        {n, "QTextTableCell_isValid", {}, S_OK, 0},
        {n, "QTextTableCell_row", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_columnSpan", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_firstCursorPosition", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_lastPosition", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_format", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_setFormat", {keep(u"QTextCharFormat", &bold)}, E_INVALIDARG, -1},
        {n, "QTextTableCell_begin", {}, E_INVALIDARG, -1},
        {n, "QTextTableCell_DTOR_QTextTableCell", {}, S_OK, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        Result r = Call(k.cell, k.member, k.args);
        EXPECT_EQ(r.hr, k.hr);
        if (k.value >= 0) EXPECT_EQ(Num(r), k.value);
    }
    // Looks the cell up again from the table, which shows that the format reached the document and
    // was not just stored in the cell object handed out earlier.
    EXPECT_EQ(d.table->cellAt(2, 1).format().fontWeight(), QFont::Bold);
    // A cell kept after its column or row was removed holds a freed
    // character (Qt walks from it for ever, or reads freed blocks through
    // it); one kept after its table went away a deleted table. A cell left
    // in place still reads.
    QTextTableCell ofColumn = d.table->cellAt(0, 1), ofRow = d.table->cellAt(1, 0), left = d.table->cellAt(0, 0);
    // These exposers are made while the cells are still good. The removals further down then take
    // the ground away beneath the first two.
    CComPtr<IDispatch> column = Make(u"QTextTableCell", &ofColumn), row = Make(u"QTextTableCell", &ofRow);
    CComPtr<IDispatch> kept = Make(u"QTextTableCell", &left);
    // One kept after its table was deleted and another object made in the
    // table's place: the cell's table field set by hand, as where a new
    // object lands is the allocator's choice.
    QObject newcomer;
    QTextTableCell ofNewcomer = left;
    const QObject* place = &newcomer;
    // Overwrites the first pointer-sized bytes of the cell, which relies on the table pointer
    // being the first member of QTextTableCell. The cell then names a live object that is not a
    // table, so a check for a pointer that still leads to some object is not enough to accept it.
    std::memcpy(static_cast<void*>(&ofNewcomer), &place, sizeof place);
    CComPtr<IDispatch> taken = Make(u"QTextTableCell", &ofNewcomer);
    // Takes column 1 and then row 1, and with them the cells at (0, 1) and (1, 0). The cell at (0,
    // 0) lies in neither and remains the control that must keep working.
    d.table->removeColumns(1, 1);
    d.table->removeRows(1, 1);
    struct Read {
        const char* member;
        std::initializer_list<VARIANT> args;
    };
    // A mix of reads and one write, so that each kind of access is tried on a cell whose place is
    // gone. The same list is used again once the document has been cleared.
    const Read reads[] = {
        {"QTextTableCell_row", {}},
        {"QTextTableCell_columnSpan", {}},
        {"QTextTableCell_firstPosition", {}},
        {"QTextTableCell_firstCursorPosition", {}},
        {"QTextTableCell_format", {}},
        {"QTextTableCell_setFormat", {keep(u"QTextCharFormat", &bold)}},
    };
    // The cell left in place is the one expected to succeed. It keeps the test from passing if the
    // members simply refused every cell after a change to the table.
    const std::pair<IDispatch*, HRESULT> keptCells[] = {
        {column, E_INVALIDARG}, {row, E_INVALIDARG}, {taken, E_INVALIDARG}, {kept, S_OK}};
    for (const auto& [keptCell, hr] : keptCells) {
        for (const Read& r : reads) {
            SCOPED_TRACE(r.member);
            EXPECT_EQ(Call(keptCell, r.member, r.args).hr, hr);
        }
    }
    // Clearing the document deletes its table. The cell that answered a moment ago must now be
    // refused by the same members, although nothing was done to the cell object itself.
    d.doc.clear();
    for (const Read& r : reads) EXPECT_EQ(Call(kept, r.member, r.args).hr, E_INVALIDARG) << r.member;
}

// Follows a list from two items up to three and down to none. Blocks are matched by document as
// well as by validity, and positions past the end are harmless; the end of the test relies on the
// list object going away with its last item.
TEST(TextListMembers, ItemsAndBlocksOfOtherDocuments)
{
    Keep keep;
    TextDoc d;
    CComPtr<IDispatch> l = Make(u"QTextList", d.list);
    EXPECT_EQ(Num(Call(l, "QTextList_count")), 2);
    EXPECT_EQ(Num(Call(l, "QTextList_isEmpty")), 0);
    QTextBlock* second = Out<QTextBlock>(Call(l, "QTextList_item", {Int(1)}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), "b");
    // Item numbers count from 0, so the block fetched as item 1 has to report 1 again.
    EXPECT_EQ(Num(Call(l, "QTextList_itemNumber", {keep(u"QTextBlock", second)})), 1);
    // An index past the end gives an object that holds an invalid block, the same convention as
    // for a cell outside a table.
    QTextBlock* beyond = Out<QTextBlock>(Call(l, "QTextList_item", {Int(7)}));
    ASSERT_NE(beyond, nullptr);
    EXPECT_FALSE(beyond->isValid());
    QTextDocument other;
    other.setPlainText("elsewhere");
    // A valid block, though of a second document. The list cannot take it in, since a block's list
    // membership is recorded in the format collection of its own document.
    QTextBlock foreign = other.begin();
    QTextBlock invalid;
    // The first block of the document is not in the list yet, as adding it raises the count from 2
    // to 3.
    QTextBlock first = d.doc.begin();
    struct Case {
        const char* what;
        const char* member;
        QTextBlock* block;
        HRESULT hr;
        int count;
    };
    // The cases share one list, so the order counts: three refusals leave it at 2, the first block
    // is added to make 3, and its removal brings back the 2 that the lines after the loop start
    // from.
    const Case cases[] = {
        {"add a block of another document", "QTextList_add", &foreign, E_INVALIDARG, 2},
        {"add an invalid block", "QTextList_add", &invalid, E_INVALIDARG, 2},
        {"remove an invalid block", "QTextList_remove", &invalid, E_INVALIDARG, 2},
        {"add the document's first block", "QTextList_add", &first, S_OK, 3},
        {"remove it again", "QTextList_remove", &first, S_OK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(l, c.member, {keep(u"QTextBlock", c.block)}).hr, c.hr);
        EXPECT_EQ(d.list->count(), c.count);
    }
    // Index 9 is past the end, so nothing is removed although the call succeeds. The next call
    // takes a real item, and the count of 1 below holds only if the first one took none.
    EXPECT_EQ(Call(l, "QTextList_removeItem", {Int(9)}).hr, S_OK);
    EXPECT_EQ(Call(l, "QTextList_removeItem", {Int(0)}).hr, S_OK);
    EXPECT_EQ(Num(Call(l, "QTextList_count")), 1);
    // The last item's removal deletes the list: its exposer refuses from then on.
    EXPECT_EQ(Call(l, "QTextList_removeItem", {Int(0)}).hr, S_OK);
    EXPECT_EQ(Call(l, "QTextList_count").hr, E_INVALIDARG);
}

// Reads the root frame and then the table as its child, and checks that layout data can be cleared
// but not set to something of another type.
TEST(TextFrameMembers, FramesOfADocument)
{
    Keep keep;
    TextDoc d;
    CComPtr<IDispatch> root = Make(u"QTextFrame", d.doc.rootFrame());
    EXPECT_EQ(Num(Call(root, "QTextFrame_firstPosition")), 0);
    EXPECT_EQ(Num(Call(root, "QTextFrame_lastPosition")), d.doc.rootFrame()->lastPosition());
    Result parent = Call(root, "QTextFrame_parentFrame");
    // The root has no parent. Either form of saying so is accepted: no object in the result, or an
    // object that holds no frame.
    EXPECT_TRUE(parent.Dispatch() == nullptr || As<QTextFrame>(parent.Dispatch()) == nullptr);
    CComPtr<IDispatch> frame = Make(u"QTextFrame", d.table);
    // The same table is wrapped twice, once as a frame and once as a text object. Both are base
    // classes of QTextTable, so members of either level have to work on it.
    CComPtr<IDispatch> object = Make(u"QTextObject", d.table);
    EXPECT_EQ(Out<QTextFrame>(Call(frame, "QTextFrame_parentFrame")), d.doc.rootFrame());
    EXPECT_EQ(Out<QTextDocument>(Call(object, "QTextObject_document")), &d.doc);
    EXPECT_EQ(Num(Call(object, "QTextObject_objectIndex")), d.table->objectIndex());
    // These members return iterators, a list of frames and layout data, for which the result is
    // E_NOINTERFACE; the frame itself is in order, as the reads above show.
    for (const char* member : {"QTextFrame_begin", "QTextFrame_end", "QTextFrame_childFrames", "QTextFrame_layoutData"}) {
        SCOPED_TRACE(member);
        EXPECT_EQ(Call(root, member).hr, E_NOINTERFACE);
    }
    QString text = "x";
    // A string is not layout data and must be refused before it is stored, because the layout
    // would later read the stored pointer as data of its own.
    EXPECT_EQ(Call(root, "QTextFrame_setLayoutData", {keep(u"QString", &text)}).hr, E_INVALIDARG);
    // Null is a valid value and clears what the layout keeps for the frame. The layout pass that
    // follows shows that it builds the data again.
    EXPECT_EQ(Call(root, "QTextFrame_setLayoutData", {Obj(nullptr)}).hr, S_OK);
    d.doc.documentLayout()->documentSize();  // lays the document out again
    EXPECT_EQ(Call(root, "QTextFrame_DTOR_QTextFrame").hr, E_ACCESSDENIED);
}

// A table format would turn an inserted frame into a table without cells; a
// table's own frame format must keep its cells.
TEST(TextFrameMembers, TableFormatsKeepTheTablesCells)
{
    Keep keep;
    TextDoc d;
    // The column count is written as a raw property, which lets a negative number into the format.
    auto tableFormat = [](int columns) {
        QTextTableFormat f;
        f.setProperty(QTextFormat::TableColumns, columns);
        f.setBorder(4);
        return f;
    };
    // Assigning the result to a frame format drops the C++ type but not the properties. The object
    // type and the column count stay inside, which is how a table format can arrive where a frame
    // format is expected.
    QTextFrameFormat negative = tableFormat(-3), three = tableFormat(3), seven = tableFormat(7), own = tableFormat(2);
    QTextFrameFormat plain;
    plain.setBorder(5);
    QTextCursor cursor(&d.doc);
    // The end of the document lies after the table and outside it, so a frame inserted with this
    // cursor becomes a direct child of the root.
    cursor.movePosition(QTextCursor::End);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    // A selection from one cell into another, and one inside a cell.
    QTextCursor across = d.table->cellAt(0, 0).firstCursorPosition(), inside = across;
    // The anchor stays in cell (0, 0) while the position moves to (1, 1). The copy in inside was
    // made before this move and is still without a selection.
    across.setPosition(d.table->cellAt(1, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    inside.insertText("cell");
    // Selects the word just inserted, from its end back to the start of the block, so this
    // selection stays within one cell.
    inside.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    CComPtr<IDispatch> ac = Make(u"QTextCursor", &across), in = Make(u"QTextCursor", &inside);
    CComPtr<IDispatch> tableFrame = Make(u"QTextFrame", d.table);
    CComPtr<IDispatch> root = Make(u"QTextFrame", d.doc.rootFrame());
    struct Case {
        const char* what;
        IDispatch* on;
        const char* member;
        QTextFrameFormat* format;
        HRESULT hr;
    };
    // A table accepts a frame format only with the column count it already has: 7 is refused, and
    // so is a plain format, which counts as one column, while 2 passes. The root takes the same
    // format of seven columns because it has no cells that could be lost.
    const Case cases[] = {
        {"insert a table frame of negative columns", c, "QTextCursor_insertFrame", &negative, E_INVALIDARG},
        {"insert a table frame of three columns", c, "QTextCursor_insertFrame", &three, E_INVALIDARG},
        {"insert a plain frame", c, "QTextCursor_insertFrame", &plain, S_OK},
        {"a frame around cells of a table", ac, "QTextCursor_insertFrame", &plain, E_INVALIDARG},
        {"a frame around text in a cell", in, "QTextCursor_insertFrame", &plain, S_OK},
        {"a table given more columns than it has", tableFrame, "QTextFrame_setFrameFormat", &seven, E_INVALIDARG},
        {"a table given a plain frame format (one column)", tableFrame, "QTextFrame_setFrameFormat", &plain, E_INVALIDARG},
        {"a table given its own column count", tableFrame, "QTextFrame_setFrameFormat", &own, S_OK},
        {"a plain frame given a table format", root, "QTextFrame_setFrameFormat", &seven, S_OK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int frames = d.doc.rootFrame()->childFrames().size();
        Result r = Call(k.on, k.member, {keep(u"QTextFrameFormat", k.format)});
        EXPECT_EQ(r.hr, k.hr);
        // Counts direct children of the root, and therefore looks only at the cursor that inserts
        // there. A frame made inside a cell is a child of the table and would not show in this
        // number.
        if (k.on == c) EXPECT_EQ(d.doc.rootFrame()->childFrames().size(), frames + (k.hr == S_OK ? 1 : 0));
    }
    EXPECT_EQ(d.table->columns(), 2);
    // A border of 4 comes from the accepted format with two columns. The refused plain format
    // carried 5, so this also shows that nothing of it was applied.
    EXPECT_EQ(d.table->format().border(), 4);
    // The child after the table is the frame that was inserted with the plain format. It must be a
    // frame and nothing more.
    EXPECT_EQ(qobject_cast<QTextTable*>(d.doc.rootFrame()->childFrames().value(1)), nullptr);
    d.doc.documentLayout()->documentSize();  // lays every frame out
}

// A format of another type (what toFrameFormat, toListFormat or
// toTableFormat make of a character or image format) makes Qt create no
// object, or one of another class, which it then reads as the one it asked
// for: refused wherever a frame, list or table is made or given a format.
// So are frame lengths Qt's fixed-point layout wraps on, and loops, block
// formats naming objects the document never made, and character formats
// giving the cells they are written over spans their tables cannot hold.
TEST(TextObjectMembers, FormatsOfAnotherTypeOrSizeAreRefused)
{
    Keep keep;
    TextDoc d;
    QTextCharFormat character;
    character.setFontWeight(QFont::Bold);
    QTextImageFormat image;
    image.setName("image.png");
    // The conversions copy the format into another class without changing the type it records. The
    // result has the C++ type the member asks for, while isFrameFormat and its like still say no.
    QTextFrameFormat frameOfChar = character.toFrameFormat(), frame;
    QTextListFormat listOfChar = character.toListFormat(), list;
    list.setStyle(QTextListFormat::ListDecimal);
    // The last three begin as copies of the table's present format, so each differs from an
    // acceptable one in a single property.
    QTextTableFormat tableOfImage = image.toTableFormat(), table = d.table->format(), spaced = table, wide = table;
    spaced.setCellSpacing(3.4e38);
    // 1 << 20 is 1,048,576, and this padding is expected to be accepted. Together with the border
    // of 16,777,215 below, which is refused, it holds the limit from both sides.
    wide.setCellPadding(1 << 20);
    QTextFrameFormat bordered;
    bordered.setBorder(16777215);
    QTextImageFormat picture = image;
    picture.setWidth(8);
    // A block format names its list by an object index; a character format
    // written over a cell's first character gives the cell its spans.
    QTextBlockFormat unknownObject, negativeObject, ofTheList = d.list->item(0).blockFormat();
    unknownObject.setObjectIndex(1 << 24);
    negativeObject.setObjectIndex(-2147483647);  // Qt takes only -1 for none
    QTextCharFormat wideCell, tallCell, negativeSpan, oneSpan, plain;
    // The cell this is meant for stands in the last column of its table, where a span above 1
    // already runs past the edge.
    wideCell.setTableCellColumnSpan(1 << 20);
    tallCell.setTableCellRowSpan(2147483646);
    negativeSpan.setProperty(QTextFormat::TableCellColumnSpan, -1);  // the setter would drop it
    oneSpan.setTableCellColumnSpan(1);
    // Within the table, but over the next cell, which keeps its own mark.
    QTextCharFormat overNeighbour;
    // From column 0 a span of 2 ends exactly at the edge of the two columns, so a check against
    // the table's width alone would let it through.
    overNeighbour.setTableCellColumnSpan(2);
    QTextCursor firstCell = d.table->cellAt(0, 0).firstCursorPosition();
    CComPtr<IDispatch> first = Make(u"QTextCursor", &firstCell);
    plain.setFontItalic(true);
    // Three situations for the same formats: inside one cell, over the whole document with the
    // table in it, and in the text before the table, where a span belongs to no cell and is
    // accepted.
    QTextCursor inCell = d.table->cellAt(2, 1).firstCursorPosition(), overTable(&d.doc), atStart(&d.doc);
    overTable.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextEdit edit;
    QTextCursor editCell = edit.textCursor();
    editCell.insertTable(1, 2);
    // textCursor returns a copy. Unless it is set back, the edit's own cursor would stay outside
    // the new table and the cases on current formats would not touch a cell.
    edit.setTextCursor(editCell);
    CComPtr<IDispatch> cell = Make(u"QTextCursor", &inCell), over = Make(u"QTextCursor", &overTable);
    CComPtr<IDispatch> start = Make(u"QTextCursor", &atStart);
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
    // A frame's and each cell's marks are deleted by Qt only if their format
    // gives the image type: none is written over a mark.
    QTextImageFormat anImage;
    QTextCharFormat* imageChar = &anImage;
    QTextCursor afterTable(&d.doc), acrossCells = d.table->cellAt(0, 0).firstCursorPosition();
    // A block's character format is kept on the character in front of the block. For the block
    // right after the table that character is the table's last mark, so formatting this block
    // would write on the mark.
    afterTable.setPosition(d.table->lastPosition() + 1);
    // The selection runs over several cells. Writing to its text leaves the marks between the
    // cells alone, whereas writing to its blocks reaches them, hence the different results for the
    // two members below.
    acrossCells.setPosition(d.table->cellAt(1, 1).firstPosition(), QTextCursor::KeepAnchor);
    QTextCursor wordInCell = d.table->cellAt(1, 0).firstCursorPosition();
    wordInCell.insertText("word");
    wordInCell.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    QTextEdit editAll;
    editAll.textCursor().insertTable(2, 2);
    editAll.selectAll();
    CComPtr<IDispatch> after = Make(u"QTextCursor", &afterTable), across = Make(u"QTextCursor", &acrossCells);
    CComPtr<IDispatch> word = Make(u"QTextCursor", &wordInCell), all = Make(u"QTextEdit", &editAll);
    // Lengths Qt's layout keeps in fixed point: past a million pixels (an
    // indent level reckoned at most a thousand pixels wide) they are refused.
    QTextBlockFormat farMargin, deepIndent, indented;
    farMargin.setLeftMargin(1e9);
    deepIndent.setIndent(1 << 20);
    indented.setIndent(4);
    // Negative, but small: the limits are on size and not on sign, and a hanging first line is
    // ordinary formatting.
    indented.setTextIndent(-20);
    QTextListFormat deepList = list;
    deepList.setIndent(123015795);
    QTextCharFormat wordSpaced, cellPadded;
    // Comparisons with a value that is not a number are false, so a test of the form greater than
    // the limit would not catch it.
    wordSpaced.setFontWordSpacing(std::nan(""));
    cellPadded.setProperty(QTextFormat::TableCellLeftPadding, 1e12);
    // A text outline's dash pattern is walked along each line's glyphs on
    // every paint: one of no finite length never ends.
    QTextCharFormat nanDashes, endlessDashes, dashed;
    // One pen is changed and reused for the three outlines. Each format stores the pen as it is at
    // the call, so the sound one is taken first and later changes to the pen do not reach it.
    QPen dashes(QBrush(Qt::green), 2.5, Qt::DashLine);
    dashed.setTextOutline(dashes);
    dashes.setWidthF(std::nan(""));
    nanDashes.setTextOutline(dashes);
    // The width is made finite again, which leaves the infinite gap in the pattern as the sole
    // reason for refusing the third outline.
    dashes.setWidthF(1);
    dashes.setDashPattern({4, std::numeric_limits<double>::infinity()});
    endlessDashes.setTextOutline(dashes);
    QTextImageFormat wideImage = picture;
    wideImage.setWidth(-1e300);
    QTextFrameFormat wideFrame;
    wideFrame.setWidth(QTextLength(QTextLength::FixedLength, 1e10));
    QTextTableFormat constrained = table;
    constrained.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 4e7), QTextLength()});
    QString words = "words";
    // An image's name is looked up, as a file too, on every layout of its line.
    QString longName((1 << 16) + 1, QLatin1Char('n')), namedAtMost = longName.left(1 << 16);
    QTextImageFormat longNamed = picture;
    longNamed.setName(longName);
    // The name is put on a plain character format without the image type, to show that the length
    // limit follows the property and not the kind of format.
    QTextCharFormat namedChar;
    namedChar.setProperty(QTextFormat::ImageName, longName);
    QTextTableCell tableCell = d.table->cellAt(0, 0);
    CComPtr<IDispatch> tc = Make(u"QTextTableCell", &tableCell);
    QTextFrameFormat floatingFrame;
    floatingFrame.setPosition(QTextFrameFormat::FloatRight);
    QTextTableFormat floatingTable = table;
    floatingTable.setPosition(QTextFrameFormat::Position(1000));  // any but in the flow floats
    // A table with frames in its second row: an image placed by position (a
    // frame of its own) first, a frame last; text in the first row.
    QTextDocument merging;
    // The cursor is a temporary, while the table belongs to the document and stays. The cells are
    // numbered from here on: an image frame in (1, 0), an ordinary frame in (1, 2), nothing but
    // text in row 0.
    QTextTable* framed = QTextCursor(&merging).insertTable(2, 3);
    for (int column : {0, 1, 2}) framed->cellAt(0, column).firstCursorPosition().insertText("x");
    framed->cellAt(1, 0).firstCursorPosition().insertImage(picture, QTextFrameFormat::FloatLeft);
    framed->cellAt(1, 2).firstCursorPosition().insertFrame(frame);
    QTextCursor imageCells = framed->cellAt(0, 0).firstCursorPosition();
    // Covers (0, 0) and (1, 0), so merging what this cursor selects would move the image out of
    // its cell.
    imageCells.setPosition(framed->cellAt(1, 0).firstPosition(), QTextCursor::KeepAnchor);
    CComPtr<IDispatch> ft = Make(u"QTextTable", framed);
    merging.documentLayout()->documentSize();  // laid out before the block, as a shown one is
    // Rich text and fragments of an image placed by position (each image of
    // a rich text): Qt links the frame it makes for it into the tree of
    // frames only at the end of the outermost edit block, and a layout inside
    // the block places one floating or at no width from the parent it lacks.
    QString floatingImage = "<p>x</p><img src=\"none.png\" style=\"float: left\">";
    QString alignedImage = "<img src=\"none.png\" align=\"right\">";
    QString imageInCell = "<table><tr><td><img src=\"none.png\" style=\"float: left\"></td></tr></table>";
    QString flowingImage = "<img src=\"none.png\">", flatImage = "<img src=\"none.png\" height=\"0\">";
    QString floatingTableText = "<table style=\"float: right\"><tr><td>x</td></tr></table>";
    QTextDocumentFragment floatingFragment = QTextDocumentFragment::fromHtml(floatingImage);
    QTextDocumentFragment flowingFragment = QTextDocumentFragment::fromHtml(flowingImage);
    // Builds content in a document of its own and returns the whole of it as a fragment. The
    // selection copies the content, so the fragment stays usable after source is destroyed on
    // return.
    const auto wholeOf = [](const std::function<void(QTextCursor&)>& make) {
        QTextDocument source;
        QTextCursor cursor(&source);
        make(cursor);
        cursor.select(QTextCursor::Document);
        return cursor.selection();
    };
    QTextImageFormat noWidth = picture;
    noWidth.setWidth(0);
    QTextDocumentFragment placedFragment =
        wholeOf([&](QTextCursor& k) { k.insertImage(noWidth, QTextFrameFormat::InFlow); });
    // Inserted without a position the image is just a character with a format, and no frame is
    // made for it. This is what separates the accepted fragment from the refused one, which has
    // the same width of 0.
    QTextDocumentFragment formatFragment = wholeOf([&](QTextCursor& k) { k.insertImage(noWidth); });
    QTextDocumentFragment framedFragment = wholeOf([&](QTextCursor& k) { k.insertFrame(frame); });
    QTextCursor mergingEnd(&merging);
    mergingEnd.movePosition(QTextCursor::End);
    CComPtr<IDispatch> me = Make(u"QTextCursor", &mergingEnd);
    // Only this document gets the style sheet, so the rich text whose image has no float of its
    // own floats here.
    merging.setDefaultStyleSheet("img { float: right }");
    auto* pasted = new QMimeData;
    // The clipboard takes ownership of the data on the next line, so it is not deleted here.
    pasted->setHtml(floatingImage);
    QGuiApplication::clipboard()->setMimeData(pasted);
    QTextEdit plainEdit;
    // With rich text turned off a paste inserts plain text. The same clipboard contents are then
    // accepted inside an edit block, because no image comes of them.
    plainEdit.setAcceptRichText(false);
    QTemporaryDir folder;
    const QString page = folder.filePath("page.html");
    {
        // The file lives in this inner scope so that it is closed, and its contents written out,
        // before the browsers load the page.
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(floatingImage.toUtf8());
    }
    QTextBrowser browser, calmBrowser;
    // Both browsers load the page while no edit block is open. Later just the first gets one,
    // which makes the open block the one difference between the two reloads.
    browser.setSource(QUrl::fromLocalFile(page));
    calmBrowser.setSource(QUrl::fromLocalFile(page));
    CComPtr<IDispatch> pe = Make(u"QTextEdit", &plainEdit), br = Make(u"QTextBrowser", &browser);
    CComPtr<IDispatch> calm = Make(u"QTextBrowser", &calmBrowser);
    // Inside an edit block a new table waits outside the tree of frames too,
    // and a layout meanwhile (a highlighter's) lays each of its cells out as a
    // line of the flow it lands in: in a font of 55,296 pixels a table of 630
    // cells in a cell (a hundred cells added to such a table) passes the page
    // bottom Qt's layout keeps, past which it never ends. Outside the block,
    // and in a table already in the tree, a cell takes its place in its row.
    QFont vast;
    vast.setPixelSize(55296);
    QTextDocument tall, settled;
    QTextTable* tallOuter = QTextCursor(&tall).insertTable(2, 3);
    QTextCursor vastCell = tallOuter->cellAt(1, 1).firstCursorPosition();
    QTextCursor settledCell = QTextCursor(&settled).insertTable(2, 3)->cellAt(1, 1).firstCursorPosition();
    // Both documents get a layout with the vast font before the block is opened, as the trouble
    // described above arises when an existing layout is asked for again during the block.
    for (QTextDocument* doc : {&tall, &settled}) {
        doc->setDefaultFont(vast);
        doc->documentLayout()->documentSize();
    }
    QTextCursor tallEditing(&tall);
    // The second document, settled, is set up alike but never gets an edit block. The same
    // insertion of 630 cells is refused in the one and accepted in the other.
    tallEditing.beginEditBlock();
    QTextTable* waiting = QTextCursor(tallOuter->cellAt(0, 0).firstCursorPosition()).insertTable(2, 2);
    // Confirms the premise of the cases on this table: having been inserted during the block it
    // has no parent yet. tallOuter was made before the block and is in the tree.
    ASSERT_EQ(waiting->parentFrame(), nullptr);
    CComPtr<IDispatch> tcc = Make(u"QTextCursor", &vastCell), scc = Make(u"QTextCursor", &settledCell);
    CComPtr<IDispatch> wt = Make(u"QTextTable", waiting), ot = Make(u"QTextTable", tallOuter);
    // Rich text's and fragments' tables wait outside the tree alike.
    const QString row = "<tr>" + QString("<td>x</td>").repeated(10) + "</tr>";
    // 63 rows of 10 cells make the 630 that are refused; one row of 10 is accepted at the same
    // place, so the cases turn on the number of cells and not on the table itself.
    QString manyCells = "<table>" + row.repeated(63) + "</table>", fewCells = "<table>" + row + "</table>";
    QTextDocumentFragment manyCellsFragment = wholeOf([](QTextCursor& k) { k.insertTable(63, 10); });
    // An edit block belongs to the document and not to the cursor that opens it. These cursors do
    // nothing but hold the blocks open while the cases work through other cursors, and each needs
    // its own end call later.
    QTextCursor plainEditing(plainEdit.document()), browsing(browser.document());
    plainEditing.beginEditBlock();
    browsing.beginEditBlock();
    QTextCursor cursor(&d.doc), editing(&d.doc);
    cursor.movePosition(QTextCursor::End);
    editing.beginEditBlock();
    // A table inserted inside the block waits outside the tree of frames: made
    // floating there, a layout inside the block places it from the parent it
    // lacks. In the flow it waits; once linked it may float.
    QTextTable* pending = QTextCursor(cursor).insertTable(2, 2);
    // If Qt linked the table at once, the refusals for making it float would have nothing to rest
    // on, so the test stops here.
    ASSERT_EQ(pending->parentFrame(), nullptr);
    CComPtr<IDispatch> pt = Make(u"QTextTable", pending);
    // Both start from the table's present format, column count included, so that the floating one
    // can be refused for its position alone.
    QTextTableFormat floatingPending = pending->format(), borderedPending = floatingPending;
    floatingPending.setPosition(QTextFrameFormat::FloatRight);
    borderedPending.setBorder(2);
    QTextTableFormat floatingRight = table;
    floatingRight.setPosition(QTextFrameFormat::FloatRight);
    QTextCursor editEditing(edit.document());
    editEditing.beginEditBlock();
    QTextCursor editMerging(&merging);
    editMerging.beginEditBlock();
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    // Belongs to no document, so an insertion with it does nothing. It is expected to succeed even
    // for an image that a real cursor is refused inside the block.
    QTextCursor nullCursor;
    CComPtr<IDispatch> nc = Make(u"QTextCursor", &nullCursor);
    CComPtr<IDispatch> l = Make(u"QTextList", d.list);
    CComPtr<IDispatch> root = Make(u"QTextFrame", d.doc.rootFrame());
    // The cases run in order on shared documents, most of which have an edit block open, and some
    // depend on an earlier one. Merging the image's cell with its right neighbour succeeds and
    // gives it a span of 2; after that the column merge over rows 0 and 1, refused a few cases
    // before, would cut through that span, so Qt merges nothing and the call may return S_OK. The
    // waiting table of 2 x 2 is likewise refused 50 rows, which is 100 cells, and then takes one
    // row.
    const MemberCase cases[] = {
        {"a frame of a character format", c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &frameOfChar)}, E_INVALIDARG},
        {"a list of a character format", c, "QTextCursor_insertList", {keep(u"QTextListFormat", &listOfChar)}, E_INVALIDARG},
        {"a list made of a character format", c, "QTextCursor_createList", {keep(u"QTextListFormat", &listOfChar)}, E_INVALIDARG},
        {"a table of an image format", c, "QTextCursor_insertTable", {Int(2), Int(2), keep(u"QTextTableFormat", &tableOfImage)}, E_INVALIDARG},
        {"a table given an image's format", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &tableOfImage)}, E_INVALIDARG},
        {"a frame given a character's format", root, "QTextFrame_setFrameFormat", {keep(u"QTextFrameFormat", &frameOfChar)}, E_INVALIDARG},
        {"a list given a character's format", l, "QTextList_setFormat", {keep(u"QTextListFormat", &listOfChar)}, E_INVALIDARG},
        {"a table given a cell spacing past a million pixels", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &spaced)}, E_INVALIDARG},
        {"a table of such a cell spacing", c, "QTextCursor_insertTable", {Int(2), Int(2), keep(u"QTextTableFormat", &spaced)}, E_INVALIDARG},
        {"a frame of a border past a million pixels", c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &bordered)}, E_INVALIDARG},
        {"a frame given such a border", root, "QTextFrame_setFrameFormat", {keep(u"QTextFrameFormat", &bordered)}, E_INVALIDARG},
        {"a table given a cell padding of a million pixels", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &wide)}, S_OK},
        {"a floating image inside an edit block", c, "QTextCursor_insertImage", {keep(u"QTextImageFormat", &picture), I4(QTextFrameFormat::FloatLeft)}, E_INVALIDARG},
        // Its frame object is positioned as a float where the image's width comes out as none.
        {"an image placed in the flow inside an edit block", c, "QTextCursor_insertImage", {keep(u"QTextImageFormat", &picture), I4(QTextFrameFormat::InFlow)}, E_INVALIDARG},
        {"an image of the format alone inside an edit block", c, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &picture)}, S_OK},
        {"an image placed by a null cursor (Qt does nothing)", nc, "QTextCursor_insertImage", {keep(u"QTextImageFormat", &picture), I4(QTextFrameFormat::InFlow)}, S_OK},
        {"a floating frame inside an edit block", c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &floatingFrame)}, E_INVALIDARG},
        {"a table of no known position inside an edit block", c, "QTextCursor_insertTable", {Int(2), Int(2), keep(u"QTextTableFormat", &floatingTable)}, E_INVALIDARG},
        {"a frame of a frame format", c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &frame)}, S_OK},
        {"a list of a list format", c, "QTextCursor_insertList", {keep(u"QTextListFormat", &list)}, S_OK},
        {"a table of a table format", c, "QTextCursor_insertTable", {Int(2), Int(2), keep(u"QTextTableFormat", &table)}, S_OK},
        {"a table given its own format", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &table)}, S_OK},
        {"a block given a list the document never made", c, "QTextCursor_setBlockFormat", {keep(u"QTextBlockFormat", &unknownObject)}, E_INVALIDARG},
        {"a block merged with such a list", c, "QTextCursor_mergeBlockFormat", {keep(u"QTextBlockFormat", &unknownObject)}, E_INVALIDARG},
        {"a block made with such a list", c, "QTextCursor_insertBlock_2", {keep(u"QTextBlockFormat", &unknownObject)}, E_INVALIDARG},
        {"a block given an object index below -1", c, "QTextCursor_setBlockFormat", {keep(u"QTextBlockFormat", &negativeObject)}, E_INVALIDARG},
        {"a block given the document's list", c, "QTextCursor_setBlockFormat", {keep(u"QTextBlockFormat", &ofTheList)}, S_OK},
        {"a cell given a column span past its table", cell, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", &wideCell)}, E_INVALIDARG},
        {"a cell merged with a row span past its table", cell, "QTextCursor_mergeBlockCharFormat", {keep(u"QTextCharFormat", &tallCell)}, E_INVALIDARG},
        {"a cell given a span over the next cell", first, "QTextCursor_mergeBlockCharFormat", {keep(u"QTextCharFormat", &overNeighbour)}, E_INVALIDARG},
        {"a cell given a negative span", cell, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", &negativeSpan)}, E_INVALIDARG},
        {"a whole table given spans its last column cannot hold", over, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", &wideCell)}, E_INVALIDARG},
        {"a whole table given such spans as its format", over, "QTextCursor_setCharFormat", {keep(u"QTextCharFormat", &wideCell)}, E_INVALIDARG},
        {"an edit's cell given such spans", e, "QTextEdit_setCurrentCharFormat", {keep(u"QTextCharFormat", &wideCell)}, E_INVALIDARG},
        {"an edit's cell merged with them", e, "QTextEdit_mergeCurrentCharFormat", {keep(u"QTextCharFormat", &tallCell)}, E_INVALIDARG},
        {"text before the table given such spans", start, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", &wideCell)}, S_OK},
        {"a cell given a span of one", cell, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", &oneSpan)}, S_OK},
        {"a whole table given a format without spans", over, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", &plain)}, S_OK},
        {"a cell's mark given an image's type", cell, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", imageChar)}, E_INVALIDARG},
        {"the table's last mark merged with it", after, "QTextCursor_mergeBlockCharFormat", {keep(u"QTextCharFormat", imageChar)}, E_INVALIDARG},
        {"a whole table given an image's format", over, "QTextCursor_setCharFormat", {keep(u"QTextCharFormat", imageChar)}, E_INVALIDARG},
        {"the marks of cells selected across merged with it", across, "QTextCursor_mergeBlockCharFormat", {keep(u"QTextCharFormat", imageChar)}, E_INVALIDARG},
        {"an edit's whole table merged with it", all, "QTextEdit_mergeCurrentCharFormat", {keep(u"QTextCharFormat", imageChar)}, E_INVALIDARG},
        {"the text of cells selected across given it", across, "QTextCursor_setCharFormat", {keep(u"QTextCharFormat", imageChar)}, S_OK},
        {"a word in a cell given it", word, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", imageChar)}, S_OK},
        {"the first block's character given it", start, "QTextCursor_setBlockCharFormat", {keep(u"QTextCharFormat", imageChar)}, S_OK},
        {"an edit's cursor in a cell, no text selected, given it", e, "QTextEdit_setCurrentCharFormat", {keep(u"QTextCharFormat", imageChar)}, S_OK},
        {"a cell given it as its own format (Qt keeps the cell's type)", tc, "QTextTableCell_setFormat", {keep(u"QTextCharFormat", imageChar)}, S_OK},
        {"a block given a margin past a million pixels", c, "QTextCursor_setBlockFormat", {keep(u"QTextBlockFormat", &farMargin)}, E_INVALIDARG},
        {"a block merged with an indent of a million levels", c, "QTextCursor_mergeBlockFormat", {keep(u"QTextBlockFormat", &deepIndent)}, E_INVALIDARG},
        {"a block made with such an indent", c, "QTextCursor_insertBlock_2", {keep(u"QTextBlockFormat", &deepIndent)}, E_INVALIDARG},
        {"a block merged with an indent of four levels", c, "QTextCursor_mergeBlockFormat", {keep(u"QTextBlockFormat", &indented)}, S_OK},
        {"a list of an indent past fixed point", c, "QTextCursor_insertList", {keep(u"QTextListFormat", &deepList)}, E_INVALIDARG},
        {"a list given such an indent", l, "QTextList_setFormat", {keep(u"QTextListFormat", &deepList)}, E_INVALIDARG},
        {"text of a word spacing not a number", c, "QTextCursor_insertText", {keep(u"QString", &words), keep(u"QTextCharFormat", &wordSpaced)}, E_INVALIDARG},
        {"text given such a word spacing", over, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", &wordSpaced)}, E_INVALIDARG},
        {"a cell given a padding past fixed point", tc, "QTextTableCell_setFormat", {keep(u"QTextCharFormat", &cellPadded)}, E_INVALIDARG},
        {"an edit's text merged with a dashed outline of a width not a number", all, "QTextEdit_mergeCurrentCharFormat", {keep(u"QTextCharFormat", &nanDashes)}, E_INVALIDARG},
        {"text given such an outline", over, "QTextCursor_setCharFormat", {keep(u"QTextCharFormat", &nanDashes)}, E_INVALIDARG},
        {"text of an outline dashed without end", c, "QTextCursor_insertText", {keep(u"QString", &words), keep(u"QTextCharFormat", &endlessDashes)}, E_INVALIDARG},
        {"a block's character given such an outline", start, "QTextCursor_mergeBlockCharFormat", {keep(u"QTextCharFormat", &endlessDashes)}, E_INVALIDARG},
        {"text merged with a dashed outline", over, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", &dashed)}, S_OK},
        {"an image far narrower than nothing", start, "QTextCursor_insertImage", {keep(u"QTextImageFormat", &wideImage), I4(QTextFrameFormat::InFlow)}, E_INVALIDARG},
        {"such an image in the flow", start, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &wideImage)}, E_INVALIDARG},
        {"a frame of a width past fixed point", c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &wideFrame)}, E_INVALIDARG},
        {"an image named past 65,536 characters", start, "QTextCursor_insertImage_2", {keep(u"QString", &longName)}, E_INVALIDARG},
        {"an image of such a name in its format", start, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &longNamed)}, E_INVALIDARG},
        {"text merged with such a name", over, "QTextCursor_mergeCharFormat", {keep(u"QTextCharFormat", &namedChar)}, E_INVALIDARG},
        {"an image named with 65,536 characters", start, "QTextCursor_insertImage_2", {keep(u"QString", &namedAtMost)}, S_OK},
        {"a table given a column past fixed point", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &constrained)}, E_INVALIDARG},
        // The layout hears of a block's changes only at its end, yet lays the
        // document out when asked: a table losing rows is painted from the rows
        // laid out, one gaining columns from cells its layout never heard of,
        // and an undo or redo walks the open block without end.
        {"a table's rows removed inside an edit block", d.t, "QTextTable_removeRows", {Int(0), Int(1)}, E_INVALIDARG},
        {"a table resized to fewer rows inside an edit block", d.t, "QTextTable_resize", {Int(1), Int(2)}, E_INVALIDARG},
        {"a table resized to more columns inside an edit block", d.t, "QTextTable_resize", {Int(3), Int(4)}, E_INVALIDARG},
        {"the first blocks cut off inside an edit block", d.d, "QTextDocument_setMaximumBlockCount", {Int(3)}, E_INVALIDARG},
        {"a table's columns inserted inside an edit block", d.t, "QTextTable_insertColumns", {Int(1), Int(2)}, E_INVALIDARG},
        {"an undo inside an edit block", d.d, "QTextDocument_undo_2", {}, E_INVALIDARG},
        {"a redo inside an edit block", d.d, "QTextDocument_redo", {}, E_INVALIDARG},
        {"a text edit's undo inside an edit block", e, "QTextEdit_undo_2", {}, E_INVALIDARG},
        // A merge moves the text of its other cells into its first; the frames
        // in that text leave the document's tree until the block ends, and one
        // laid out as a float (an image placed by position, at no width)
        // reads the parent it lacks.
        {"cells merged over an image placed by position inside an edit block", ft, "QTextTable_mergeCells", {Int(0), Int(0), Int(2), Int(1)}, E_INVALIDARG},
        {"cells merged over a frame inside an edit block", ft, "QTextTable_mergeCells", {Int(1), Int(1), Int(1), Int(2)}, E_INVALIDARG},
        {"the cells a cursor selects over the image merged inside an edit block", ft, "QTextTable_mergeCells_2", {keep(u"QTextCursor", &imageCells)}, E_INVALIDARG},
        {"cells merged into the image's own cell inside an edit block", ft, "QTextTable_mergeCells", {Int(1), Int(0), Int(1), Int(2)}, S_OK},
        {"cells merged over the image where Qt merges none (a merged cell crosses the edge)", ft, "QTextTable_mergeCells", {Int(0), Int(0), Int(2), Int(1)}, S_OK},
        {"a table given more rows inside an edit block", d.t, "QTextTable_resize", {Int(4), Int(2)}, S_OK},
        // An image placed by position waits outside the tree of frames for
        // the block's end, and a layout inside the block places it.
        {"rich text of a floating image inside an edit block", c, "QTextCursor_insertHtml", {keep(u"QString", &floatingImage)}, E_INVALIDARG},
        {"an image aligned right (floating) inside an edit block", c, "QTextCursor_insertHtml", {keep(u"QString", &alignedImage)}, E_INVALIDARG},
        {"a floating image in a table's cell inside an edit block", c, "QTextCursor_insertHtml", {keep(u"QString", &imageInCell)}, E_INVALIDARG},
        {"an image floating by the document's style sheet inside an edit block", me, "QTextCursor_insertHtml", {keep(u"QString", &flowingImage)}, E_INVALIDARG},
        // Qt places every image of a rich text by position: one laid out at no width floats.
        {"an image in the flow of rich text inside an edit block", c, "QTextCursor_insertHtml", {keep(u"QString", &flowingImage)}, E_INVALIDARG},
        {"an image of no height in rich text inside an edit block", c, "QTextCursor_insertHtml", {keep(u"QString", &flatImage)}, E_INVALIDARG},
        {"a floating table of rich text, no image, inside an edit block (Qt links it at once)", c, "QTextCursor_insertHtml", {keep(u"QString", &floatingTableText)}, S_OK},
        {"a fragment of a floating image inside an edit block", c, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &floatingFragment)}, E_INVALIDARG},
        {"a fragment of an image placed in the flow at no width inside an edit block", c, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &placedFragment)}, E_INVALIDARG},
        {"a fragment of an image of rich text inside an edit block", c, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &flowingFragment)}, E_INVALIDARG},
        {"a fragment of an image of a format alone inside an edit block", c, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &formatFragment)}, S_OK},
        {"a fragment of a frame inside an edit block", c, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &framedFragment)}, S_OK},
        {"a document given rich text of a floating image inside an edit block", d.d, "QTextDocument_setHtml", {keep(u"QString", &floatingImage)}, E_INVALIDARG},
        {"a text edit's insertion of it inside an edit block", e, "QTextEdit_insertHtml", {keep(u"QString", &floatingImage)}, E_INVALIDARG},
        {"a text edit appending it inside an edit block", e, "QTextEdit_append", {keep(u"QString", &floatingImage)}, E_INVALIDARG},
        {"a text edit given it inside an edit block", e, "QTextEdit_setText", {keep(u"QString", &floatingImage)}, E_INVALIDARG},
        {"a text edit pasting it inside an edit block", e, "QTextEdit_paste", {}, E_INVALIDARG},
        {"an edit taking no rich text pasting it inside an edit block", pe, "QTextEdit_paste", {}, S_OK},
        {"a browser's source of it reloaded inside an edit block", br, "QTextBrowser_reload", {}, E_INVALIDARG},
        {"a browser's source of it reloaded outside any", calm, "QTextBrowser_reload", {}, S_OK},
        {"a table of 630 cells in a vast font inside an edit block", tcc, "QTextCursor_insertTable_2", {Int(63), Int(10)}, E_INVALIDARG},
        {"such a table of a table format", tcc, "QTextCursor_insertTable", {Int(63), Int(10), keep(u"QTextTableFormat", &table)}, E_INVALIDARG},
        {"rows of a hundred cells added to a table still out of the tree", wt, "QTextTable_insertRows", {Int(0), Int(50)}, E_INVALIDARG},
        {"that table resized to a hundred cells more", wt, "QTextTable_resize", {Int(52), Int(2)}, E_INVALIDARG},
        {"a row added to it", wt, "QTextTable_insertRows", {Int(2), Int(1)}, S_OK},
        {"rich text of a table of 630 cells there", tcc, "QTextCursor_insertHtml", {keep(u"QString", &manyCells)}, E_INVALIDARG},
        {"a fragment of such a table there", tcc, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &manyCellsFragment)}, E_INVALIDARG},
        {"rich text of a table of ten cells there", tcc, "QTextCursor_insertHtml", {keep(u"QString", &fewCells)}, S_OK},
        {"a table of four cells in that font inside the block", tcc, "QTextCursor_insertTable_2", {Int(2), Int(2)}, S_OK},
        {"sixty cells added to a table in the tree", ot, "QTextTable_insertRows", {Int(2), Int(20)}, S_OK},
        {"a table of 630 cells in that font outside any", scc, "QTextCursor_insertTable_2", {Int(63), Int(10)}, S_OK},
        {"a table inserted inside an edit block made floating", pt, "QTextTable_setFormat", {keep(u"QTextTableFormat", &floatingPending)}, E_INVALIDARG},
        {"that table given such a frame format", pt, "QTextFrame_setFrameFormat", {keep(u"QTextFrameFormat", &floatingPending)}, E_INVALIDARG},
        {"that table given a border, in the flow", pt, "QTextTable_setFormat", {keep(u"QTextTableFormat", &borderedPending)}, S_OK},
        {"a table in the tree made floating inside an edit block", d.t, "QTextTable_setFormat", {keep(u"QTextTableFormat", &floatingRight)}, S_OK},
    };
    for (const MemberCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Counts the formats the document has collected. A refused call must not add one, which
        // would show that it had begun its work before refusing.
        const int objects = d.doc.allFormats().size();
        EXPECT_EQ(CallArgs(k.d, k.member, k.args).hr, k.expected);
        if (k.expected != S_OK) EXPECT_EQ(d.doc.allFormats().size(), objects);
    }
    // Laid out inside the block, as a new font or width would (a highlighter's
    // formats mark the text changed).
    tall.markContentsDirty(0, tall.characterCount());
    // Two rows at first plus the single accepted one; the insertion of 50 rows and the resize to
    // 52 have left no trace.
    EXPECT_EQ(waiting->rows(), 3);
    tallEditing.endEditBlock();
    // Two rows plus the twenty accepted for a table that was already in the tree. Sixty cells in
    // the vast font are no obstacle there, as they stand side by side in their rows.
    EXPECT_EQ(tallOuter->rows(), 22);
    settled.documentLayout()->documentSize();
    // Changing this setting makes an existing layout start over for the whole document. It is done
    // before the blocks of these documents are ended, so the layouts meet whatever the accepted
    // cases left pending.
    merging.setUseDesignMetrics(true);
    for (QTextDocument* doc : {&d.doc, edit.document(), plainEdit.document(), browser.document()}) doc->setUseDesignMetrics(true);
    // The clipboard is shared by the whole process, so the image put there above is taken off
    // again and cannot turn up in another test's paste.
    QGuiApplication::clipboard()->clear();
    browsing.endEditBlock();
    plainEditing.endEditBlock();
    // The one merge that was meant to happen. The two lines after it show that the column merge
    // over the image changed nothing and that the refused merge over the frame did not either.
    EXPECT_EQ(framed->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(framed->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(framed->cellAt(1, 2).columnSpan(), 1);
    editMerging.endEditBlock();
    // A further layout inside the open block, now with the accepted cases applied and the pending
    // table still without a parent.
    d.doc.markContentsDirty(0, d.doc.characterCount());
    // The border set while the table was waiting was applied, so a waiting table is not refused
    // changes in general, just those that would make it float.
    EXPECT_EQ(pending->format().border(), 2);
    editing.endEditBlock();
    // The same format that was refused twice during the block. Ending the block has linked the
    // table under its parent, and it may float now.
    EXPECT_EQ(CallArgs(pt, "QTextTable_setFormat", {keep(u"QTextTableFormat", &floatingPending)}).hr, S_OK);
    editEditing.endEditBlock();
    // Qt deletes no mark: before each cell, nor the table's last.
    for (QTextDocument* doc : {&d.doc, editAll.document()}) {
        const QTextTable* table = qobject_cast<QTextTable*>(doc->rootFrame()->childFrames().value(0));
        ASSERT_NE(table, nullptr);
        // Taken once before the deletions. As each of them must leave the number as it is, the
        // mark positions gathered below also stay good through the loop.
        const int characters = doc->characterCount();
        // Begins with the mark that closes the table and adds, for each cell, the character just
        // before its first position.
        std::vector<int> marks{table->lastPosition()};
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) marks.push_back(table->cellAt(r, c).firstPosition() - 1);
        for (int mark : marks) {
            QTextCursor deleting(doc);
            deleting.setPosition(mark + 1);
            // Deletes backwards from just behind the mark, as a backspace at the start of a cell
            // would. A mark that had taken on an image's type would vanish here and the count
            // would drop by one.
            deleting.deletePreviousChar();
            EXPECT_EQ(doc->characterCount(), characters) << mark;
        }
    }
    // Three rows at the start and four after the one accepted resize; the refused removals and
    // resizes have not counted.
    EXPECT_EQ(d.table->rows(), 4);
    // The objects that were offered formats of another type still hold formats of their own type.
    EXPECT_TRUE(d.doc.rootFrame()->frameFormat().isFrameFormat());
    EXPECT_TRUE(d.list->format().isListFormat());
    EXPECT_TRUE(d.table->format().isTableFormat());
    d.doc.documentLayout()->documentSize();  // lays every frame out
}

// Qt lays the frames inside a frame of a fixed height out at what that height
// leaves after the frame's margins, borders and paddings; at a negative height
// a frame moves what follows it above its parent's top, and the layout of a
// document not paginated never ends. Each row on a document of its own: text,
// a bordered frame holding a table, text; the root of a fixed height of 100
// (with margins of 10 and a leaf frame of a padding of 1,000 where said).
TEST(TextObjectMembers, FramesLaidOutAtNoNegativeHeight)
{
    // How much is fixed before the call: nothing, a root of height 100 with margins of 10, or that
    // root with a further frame whose padding is larger than the space it gets.
    enum Setup { Free, Fixed, FixedLeaf };
    // What the member is called on. The first three are objects whose format is changed; the last
    // two are cursors, at the end of the document and inside the leaf frame.
    enum Target { Root, Inner, InnerTable, AtEnd, InLeaf };
    QTextFrameFormat fuzzRoot, bottomHeavy, holding, overrun, padded, lowMargin, half, negativeHalf, sunk, free;
    fuzzRoot.setHeight(QTextLength(QTextLength::FixedLength, 10));
    // Height 10 less a margin of 1,000,000 above and below leaves far less than nothing for what
    // is inside. The next one goes under by the bottom margin alone, 10 - 70,000 = -69,990.
    fuzzRoot.setMargin(1000000);
    bottomHeavy.setHeight(QTextLength(QTextLength::FixedLength, 10));
    bottomHeavy.setBottomMargin(70000);
    holding.setHeight(QTextLength(QTextLength::FixedLength, 100));
    // The counterpart that fits: 100 - 10 - 10 leaves 80 for the frames inside.
    holding.setMargin(10);
    overrun.setHeight(QTextLength(QTextLength::FixedLength, 10));
    // Just over the edge: 6 above and 6 below take 12 from a height of 10 and leave -2.
    overrun.setMargin(6);
    padded.setBorder(1);
    padded.setPadding(100000);
    lowMargin.setBorder(1);
    lowMargin.setBottomMargin(70000);
    half.setHeight(QTextLength(QTextLength::PercentageLength, 50));
    negativeHalf.setHeight(QTextLength(QTextLength::PercentageLength, -50));
    sunk.setHeight(QTextLength(QTextLength::FixedLength, -10));
    // Large margins without a height. There is no fixed height to subtract them from, so the root
    // accepts the very margins that are refused together with a height of 10.
    free.setMargin(1000000);
    QTextTableFormat squat;
    // Matches the two columns of the inner table, since a format with another column count would
    // be refused for that reason and not tell anything about the height.
    squat.setColumns(2);
    squat.setBorder(4);
    squat.setHeight(QTextLength(QTextLength::FixedLength, 1));
    QTextTableFormat table;
    struct Case {
        const char* what;
        Setup setup;
        Target target;
        const char* member;
        // Held as a frame format for tables too; null marks the overload that takes no format.
        const QTextFrameFormat* format;
        HRESULT hr;
    };
    // Whether a frame may overrun its height depends on what is inside it. The padding of 100,000
    // is refused for the inner frame, which holds a table, but accepted for a new frame at the
    // end, which holds no frame. The leaf turns this round: its padding of 1,000 on both sides of
    // the 80 left by the root gives -1,920, harmless while it is empty, so it is the insertion
    // into it that is refused.
    const Case cases[] = {
        {"the root given a height of 10 and margins of a million pixels", Free, Root, "QTextFrame_setFrameFormat", &fuzzRoot, E_INVALIDARG},
        {"the root given a height of 10 and a bottom margin of 70,000", Free, Root, "QTextFrame_setFrameFormat", &bottomHeavy, E_INVALIDARG},
        {"the root given a height of 10 and margins of 6", Free, Root, "QTextFrame_setFrameFormat", &overrun, E_INVALIDARG},
        {"the root given a height of 100 and margins of 10", Free, Root, "QTextFrame_setFrameFormat", &holding, S_OK},
        {"the root of no height given margins of a million pixels", Free, Root, "QTextFrame_setFrameFormat", &free, S_OK},
        {"a frame of no fixed height given a padding of 100,000", Free, Inner, "QTextFrame_setFrameFormat", &padded, S_OK},
        {"a frame in a fixed root given such a padding", Fixed, Inner, "QTextFrame_setFrameFormat", &padded, E_INVALIDARG},
        {"a frame in a fixed root given a bottom margin past it", Fixed, Inner, "QTextFrame_setFrameFormat", &lowMargin, E_INVALIDARG},
        {"a frame in a fixed root given half of it", Fixed, Inner, "QTextFrame_setFrameFormat", &half, S_OK},
        {"a frame in a fixed root given minus half of it", Fixed, Inner, "QTextFrame_setFrameFormat", &negativeHalf, E_INVALIDARG},
        {"a table given a height under its borders (its cells are never bounded)", Fixed, InnerTable, "QTextTable_setFormat", &squat, S_OK},
        {"a frame of a negative height inserted", Free, AtEnd, "QTextCursor_insertFrame", &sunk, E_INVALIDARG},
        {"a frame of a padding of 100,000 inserted into a fixed root (nothing inside it)", Fixed, AtEnd, "QTextCursor_insertFrame", &padded, S_OK},
        {"a table inserted into a frame its padding overruns", FixedLeaf, InLeaf, "QTextCursor_insertTable", &table, E_INVALIDARG},
        {"a table of the default format inserted there", FixedLeaf, InLeaf, "QTextCursor_insertTable_2", nullptr, E_INVALIDARG},
        {"a frame inserted there", FixedLeaf, InLeaf, "QTextCursor_insertFrame", &free, E_INVALIDARG},
        {"a table inserted beside that frame", FixedLeaf, AtEnd, "QTextCursor_insertTable", &table, S_OK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Keep keep;
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("a");
        QTextFrameFormat bordered;
        bordered.setBorder(1);
        // The cursor moves into the new frame with this call, so the text and the table that
        // follow become the frame's contents.
        QTextFrame* inner = c.insertFrame(bordered);
        c.insertText("framed");
        QTextTable* innerTable = c.insertTable(2, 2);
        // Leaves both the table and the frame, so the last piece of text belongs to the root
        // again.
        c.movePosition(QTextCursor::End);
        c.insertText("x");
        if (k.setup != Free) {
            // Starts from the root's present format so that its other properties are kept. This is
            // done natively, as preparation, and not through the member under test.
            QTextFrameFormat root = doc.rootFrame()->frameFormat();
            root.setHeight(QTextLength(QTextLength::FixedLength, 100));
            root.setMargin(10);
            doc.rootFrame()->setFrameFormat(root);
        }
        QTextCursor inLeaf(&doc);
        if (k.setup == FixedLeaf) {
            QTextFrameFormat leaf;
            leaf.setPadding(1000);
            // Keeps a cursor inside the leaf, while the next line moves c out of it again, so that
            // one cursor inserts into the leaf and the other beside it.
            inLeaf = c.insertFrame(leaf)->firstCursorPosition();
            c.movePosition(QTextCursor::End);
        }
        // The document is laid out once before the call, so a layout already exists when the
        // member changes the frames.
        doc.documentLayout()->documentSize();
        CComPtr<IDispatch> d;
        switch (k.target) {
        case Root: d = Make(u"QTextFrame", doc.rootFrame()); break;
        case Inner: d = Make(u"QTextFrame", inner); break;
        case InnerTable: d = Make(u"QTextTable", innerTable); break;
        case AtEnd: d = Make(u"QTextCursor", &c); break;
        case InLeaf: d = Make(u"QTextCursor", &inLeaf); break;
        }
        QTextFrameFormat format = k.format ? *k.format : QTextFrameFormat();
        // The conversion keeps the properties, so a table format that travelled as a frame format
        // gets its column count and height back. For the plain frame cases the result is simply
        // not used.
        QTextTableFormat tableFormat = format.toTableFormat();
        std::vector<VARIANT> args;
        // The argument list follows from the member's name, as the members differ in number and
        // type of arguments: rows and columns with or without a format, a table format, or a frame
        // format for the others.
        if (std::string(k.member) == "QTextCursor_insertTable") args = {Int(2), Int(2), keep(u"QTextTableFormat", &tableFormat)};
        else if (std::string(k.member) == "QTextCursor_insertTable_2") args = {Int(2), Int(2)};
        else if (std::string(k.member) == "QTextTable_setFormat") args = {keep(u"QTextTableFormat", &tableFormat)};
        else args = {keep(u"QTextFrameFormat", &format)};
        const int frames = doc.rootFrame()->childFrames().size();
        // The exposer works on the objects of this row's document, all of which are still alive
        // here; they go away together at the end of the loop body.
        EXPECT_EQ(CallArgs(d, k.member, args).hr, k.hr);
        if (k.hr != S_OK) EXPECT_EQ(doc.rootFrame()->childFrames().size(), frames);
        doc.documentLayout()->documentSize();  // ends, as every row leaves it
    }
}

}  // namespace
