// A document built and read through a script's cursor.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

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

}  // namespace
