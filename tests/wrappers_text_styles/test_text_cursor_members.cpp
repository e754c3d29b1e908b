// A document built and read through a script's cursor.
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <vector>

#include "text_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;

namespace {

TEST(TextCursorMembers, BuildsADocument)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QString first = "first", item = "item";
    QTextFrameFormat frameFormat;
    frameFormat.setBorder(2);
    EXPECT_EQ(Call(c, "QTextCursor_insertText_2", {keep(u"QString", &first)}).hr, S_OK);
    EXPECT_EQ(Call(c, "QTextCursor_insertBlock_3").hr, S_OK);
    QTextList* list = Out<QTextList>(Call(c, "QTextCursor_insertList_2", {I4(QTextListFormat::ListDecimal)}));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Call(c, "QTextCursor_insertText_2", {keep(u"QString", &item)}).hr, S_OK);
    EXPECT_EQ(Out<QTextList>(Call(c, "QTextCursor_currentList")), list);
    QTextTable* table = Out<QTextTable>(Call(c, "QTextCursor_insertTable_2", {Int(2), Int(3)}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Out<QTextTable>(Call(c, "QTextCursor_currentTable")), table);
    EXPECT_EQ(Num(Call(c, "QTextCursor_movePosition", {I4(QTextCursor::End), I4(QTextCursor::MoveAnchor), Int(1)})), 1);
    QTextFrame* frame = Out<QTextFrame>(Call(c, "QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &frameFormat)}));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameFormat().border(), 2);
    EXPECT_EQ(frame->parentFrame(), doc.rootFrame());
    EXPECT_EQ(doc.begin().text(), "first");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0).text(), "item");
    EXPECT_EQ(table->rows() * table->columns(), 6);

    // Cells selected across the table, read through the caller's four variables.
    QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
    cells.setPosition(table->cellAt(1, 1).firstPosition(), QTextCursor::KeepAnchor);
    CComPtr<IDispatch> s = Make(u"QTextCursor", &cells);
    EXPECT_EQ(Num(Call(s, "QTextCursor_hasComplexSelection")), 1);
    int row = -9, rows = -9, column = -9, columns = -9;
    EXPECT_EQ(Call(s, "QTextCursor_selectedTableCells", {RefInt(&row), RefInt(&rows), RefInt(&column), RefInt(&columns)}).hr, S_OK);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(Call(s, "QTextCursor_selectedTableCells", {RefInt(&row), RefInt(nullptr), RefInt(&column), RefInt(&columns)}).hr, E_POINTER);

    // Moves that cannot be made say so; out-of-range positions leave the cursor.
    cursor.setPosition(0);
    EXPECT_EQ(Num(Call(c, "QTextCursor_movePosition", {I4(QTextCursor::PreviousCharacter), I4(QTextCursor::MoveAnchor), Int(1)})), 0);
    EXPECT_EQ(Call(c, "QTextCursor_setPosition", {Int(1 << 30), I4(QTextCursor::MoveAnchor)}).hr, S_OK);
    EXPECT_EQ(Num(Call(c, "QTextCursor_position")), 0);
    EXPECT_EQ(Call(c, "QTextCursor_select", {I4(QTextCursor::WordUnderCursor)}).hr, S_OK);
    EXPECT_EQ(TextOf(Call(c, "QTextCursor_selectedText").Dispatch()), "first");
}


// A table's first cell, its line selected by one cursor, then a frame inserted
// where the line starts through another: the selection now cuts the frame.
struct CutFrame {
    QTextDocument doc;
    QTextCursor selecting;
    CutFrame()
    {
        QTextCursor cursor(&doc);
        cursor.insertText("before");
        QTextTable* table = cursor.insertTable(2, 3);
        table->cellAt(0, 0).firstCursorPosition().insertText("cell");
        QTextCursor at = table->firstCursorPosition();
        selecting = table->firstCursorPosition();
        selecting.select(QTextCursor::LineUnderCursor);
        at.insertFrame(QTextFrameFormat());
    }
};

// Each member that removes such a selection refuses it, the document
// unchanged. Made again from its anchor, the selection takes the frame whole
// and is removed.
TEST(TextCursorMembers, SelectionsCuttingAFrameRefused)
{
    QString text = "x";
    QTextFrameFormat frameFormat;
    QTextImageFormat image;
    image.setName("none");
    struct Row {
        const char* member;
        std::vector<VARIANT> args;
    };
    Keep keep;
    const std::vector<Row> rows = {
        {"QTextCursor_insertText_2", {keep(u"QString", &text)}},
        {"QTextCursor_removeSelectedText", {}},
        {"QTextCursor_deleteChar", {}},
        {"QTextCursor_deletePreviousChar", {}},
        {"QTextCursor_insertBlock_3", {}},
        {"QTextCursor_insertFrame", {keep(u"QTextFrameFormat", &frameFormat)}},
        {"QTextCursor_insertTable_2", {Int(1), Int(1)}},
        {"QTextCursor_insertImage", {keep(u"QTextImageFormat", &image), I4(QTextFrameFormat::InFlow)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        CutFrame cut;
        QTextCursor made(cut.selecting);
        made.setPosition(cut.selecting.anchor());
        made.setPosition(cut.selecting.position(), QTextCursor::KeepAnchor);
        ASSERT_NE(made.selectionStart(), cut.selecting.selectionStart()) << "the selection no longer cuts the frame";
        const QString before = cut.doc.toHtml();
        CComPtr<IDispatch> c = Make(u"QTextCursor", &cut.selecting);
        EXPECT_EQ(Call(c, row.member, row.args).hr, E_INVALIDARG);
        EXPECT_EQ(cut.doc.toHtml(), before);
        cut.doc.documentLayout()->documentSize();
    }
    // Inside an edit block a table inserted in it is not yet among the
    // document's frames: a selection from before it into its first cell is
    // taken as it is and would cut it (the next layout crashed). Refused
    // while the block lasts; after it, Qt takes the table whole.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        QTextDocument doc;
        QTextCursor(&doc).insertText("First paragraph with some words.");
        doc.documentLayout()->documentSize();
        QTextCursor block(&doc), inserting(&doc);
        block.beginEditBlock();
        inserting.setPosition(3);
        inserting.insertTable(5, 32);
        inserting.setPosition(2, QTextCursor::KeepAnchor);
        CComPtr<IDispatch> c = Make(u"QTextCursor", &inserting);
        const Result refused = Call(c, row.member, row.args);
        EXPECT_EQ(refused.hr, E_INVALIDARG);
        EXPECT_NE(QString::fromUtf16(refused.description.c_str()).indexOf("inside an edit block"), -1);
        block.endEditBlock();
        const int end = inserting.position();
        inserting.setPosition(inserting.anchor());
        inserting.setPosition(end, QTextCursor::KeepAnchor);
        EXPECT_EQ(Call(c, row.member, row.args).hr, S_OK);
        doc.setDocumentLayout(nullptr);
        EXPECT_GE(doc.pageCount(), 1);
    }
    CutFrame cut;
    const int end = cut.selecting.position();
    cut.selecting.setPosition(cut.selecting.anchor());
    cut.selecting.setPosition(end, QTextCursor::KeepAnchor);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cut.selecting);
    EXPECT_EQ(Call(c, "QTextCursor_removeSelectedText").hr, S_OK);
    EXPECT_FALSE(cut.selecting.hasSelection());
    cut.doc.documentLayout()->documentSize();
}

}  // namespace
