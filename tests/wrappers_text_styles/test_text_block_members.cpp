// Blocks, fragments, user data, highlighting and the document layout, and the
// handles a script keeps after their document changed or went away.
#include <QtCore/QThread>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtWidgets/QPlainTextDocumentLayout>
#include <QtWidgets/QTextEdit>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "text_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;

namespace {

// A result exposer kept for further calls (null when the call failed).
CComPtr<IDispatch> Held(Result&& r)
{
    // Dispatch() is read only after S_OK, so a failed call gives a null pointer that the callers
    // catch with ASSERT_TRUE before they call anything on it.
    return r.hr == S_OK ? CComPtr<IDispatch>(r.Dispatch()) : CComPtr<IDispatch>();
}

// Marks every block with its length as the state, and words starting with
// "key" bold.
class KeyHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;
    // Counts the calls of highlightBlock, so a test can tell from the difference how many blocks a
    // call highlighted.
    int runs = 0;

protected:
    // Qt calls this once for each block it highlights. The formats go to the block's layout and
    // the state to the block itself, where the plug-in's QTextBlock_userState reads it back.
    void highlightBlock(const QString& text) override
    {
        ++runs;
        // The length depends on the text alone, so highlighting an unchanged block again leaves
        // its state as it was. That matters for the counts: when a block's state changes, Qt goes
        // on to the next block as well.
        setCurrentBlockState(text.size());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // The search goes on one character after each hit and ends when indexOf gives -1. In "a
        // key here" it finds 2 and makes characters 2 to 4 bold; in "keys" it finds 0 and leaves
        // the "s" plain.
        for (int at = text.indexOf("key"); at >= 0; at = text.indexOf("key", at + 1)) setFormat(at, 3, bold);
    }
};

// Checks block and fragment members against what Qt itself answers for the same document. Expected
// values are mostly read from the native objects, so they follow the document TextDoc builds; only
// the list, the first block's text and a few fixed results are taken as known.
TEST(TextBlockMembers, WalkBlocksAndFragments)
{
    Keep keep;
    TextDoc t;
    // The blocks in order, through next() until it gives an invalid one.
    CComPtr<IDispatch> block = Held(Call(t.d, "QTextDocument_begin"));
    ASSERT_TRUE(block);
    QStringList texts;
    // The guard ends the walk after 50 blocks should next() never give an invalid one. The
    // comparison below then fails, where the test would otherwise hang.
    for (int guard = 0; guard < 50 && Num(Call(block, "QTextBlock_isValid")) == 1; ++guard) {
        texts << QString::fromStdString(TextOf(Call(block, "QTextBlock_text").Dispatch()));
        block = Held(Call(block, "QTextBlock_next"));
        ASSERT_TRUE(block);
    }
    QStringList expected;
    // The same walk made with Qt directly, which gives both the order and the number of blocks to
    // expect.
    for (QTextBlock b = t.doc.begin(); b.isValid(); b = b.next()) expected << b.text();
    EXPECT_EQ(texts, expected);

    const QTextBlock item = t.list->item(1);
    // Make takes a pointer to a non-const object, hence the cast. The exposer works on this local
    // QTextBlock, which is only a handle: what is set through it lands in the document.
    CComPtr<IDispatch> b = Make(u"QTextBlock", const_cast<QTextBlock*>(&item));
    struct Case {
        const char* member;
        std::vector<VARIANT> args;
        double expected;
    };
    // A user state of -1 is Qt's value for a block that was never given one. Position 0 belongs to
    // the document's first block, so this later block does not contain it.
    const Case cases[] = {
        {"QTextBlock_length", {}, double(item.length())},
        {"QTextBlock_position", {}, double(item.position())},
        {"QTextBlock_contains", {Int(item.position())}, 1},
        {"QTextBlock_contains", {Int(0)}, 0},
        {"QTextBlock_userState", {}, -1},
        {"QTextBlock_blockFormatIndex", {}, double(item.blockFormatIndex())},
        {"QTextBlock_charFormatIndex", {}, double(item.charFormatIndex())},
        {"QTextBlock_isValid", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Result r = CallArgs(b, c.member, c.args);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(Num(r), c.expected);
    }
    // The list and the document must come back as the very objects the application holds, so the
    // pointers themselves are compared.
    EXPECT_EQ(Out<QTextList>(Call(b, "QTextBlock_textList")), t.list);
    EXPECT_EQ(Out<QTextDocument>(Call(b, "QTextBlock_document")), &t.doc);
    EXPECT_EQ(Call(b, "QTextBlock_setUserState", {Int(7)}).hr, S_OK);
    // Read through a fresh handle from the list, which shows that the state was written to the
    // document's block and not just to the handle held above.
    EXPECT_EQ(t.list->item(1).userState(), 7);
    QTextBlock* previous = Out<QTextBlock>(Call(b, "QTextBlock_previous"));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->text(), "a");
    // The order is by position and strict: this block is not before its predecessor, and the next
    // line shows that it is not before itself either.
    EXPECT_EQ(Num(Call(b, "QTextBlock_operator_LESS", {keep(u"QTextBlock", previous)})), 0);
    EXPECT_EQ(Num(Call(b, "QTextBlock_operator_LESS", {keep(u"QTextBlock", const_cast<QTextBlock*>(&item))})), 0);
    EXPECT_EQ(Num(Call(b, "QTextBlock_operator_NOTEQUAL", {keep(u"QTextBlock", previous)})), 1);
    // No dispatch notificator: the iterator has no interface.
    EXPECT_EQ(Call(b, "QTextBlock_begin").hr, E_NOINTERFACE);
    QTextBlock none;
    // A default QTextBlock belongs to no document. Asking it for its validity and length is still
    // served, with 0 for both.
    CComPtr<IDispatch> n = Make(u"QTextBlock", &none);
    EXPECT_EQ(Num(Call(n, "QTextBlock_isValid")), 0);
    EXPECT_EQ(Num(Call(n, "QTextBlock_length")), 0);
    // Assignment makes the held block the argument and hands out another.
    QTextBlock* copy = Out<QTextBlock>(Call(n, "QTextBlock_operator_ASSIGMENT", {keep(u"QTextBlock", previous)}));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &none);
    EXPECT_EQ(none, *previous);
    EXPECT_EQ(Num(Call(n, "QTextBlock_operator_EQUAL", {keep(u"QTextBlock", copy)})), 1);

    // Fragments of the first block: "alpha " plain, "beta" bold.
    QTextCursor bold(&t.doc);
    // "alpha " takes positions 0 to 5 and "beta" 6 to 9, so a selection from 6 to 10 covers just
    // "beta". Merging changes the weight alone and splits the text into two fragments where the
    // format changes.
    bold.setPosition(6);
    bold.setPosition(10, QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    // The fragments are taken after the merge, since before it there was no boundary at position
    // 6. Incrementing the block's iterator once gives the second fragment.
    QTextFragment first = t.doc.begin().begin().fragment();
    QTextFragment second = (++t.doc.begin().begin()).fragment();
    CComPtr<IDispatch> f = Make(u"QTextFragment", &first);
    EXPECT_EQ(TextOf(Call(f, "QTextFragment_text").Dispatch()), "alpha ");
    EXPECT_EQ(Num(Call(f, "QTextFragment_length")), 6);
    EXPECT_EQ(Num(Call(f, "QTextFragment_position")), 0);
    // The fragment starts at 0 and is 6 long, so 5 is the last position it contains.
    EXPECT_EQ(Num(Call(f, "QTextFragment_contains", {Int(5)})), 1);
    EXPECT_EQ(Num(Call(f, "QTextFragment_operator_LESS", {keep(u"QTextFragment", &second)})), 1);
    QTextCharFormat* format = Out<QTextCharFormat>(Call(keep(u"QTextFragment", &second).pdispVal, "QTextFragment_charFormat"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->fontWeight(), QFont::Bold);
}

// Drives one cursor through editing, moving, selecting and comparing. The steps build on each
// other: each expects the text and position the one before left behind.
TEST(TextCursorMembers, MoveSelectEditAndUndo)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The exposer works on this very cursor, so moves made natively, like the setPosition further
    // down, are seen by the calls and the other way round.
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    QString one = "one two", three = " three";
    // One edit block: undone as one.
    EXPECT_EQ(Call(c, "QTextCursor_beginEditBlock").hr, S_OK);
    EXPECT_EQ(Call(c, "QTextCursor_insertText_2", {keep(u"QString", &one)}).hr, S_OK);
    EXPECT_EQ(Call(c, "QTextCursor_insertText_2", {keep(u"QString", &three)}).hr, S_OK);
    EXPECT_EQ(Call(c, "QTextCursor_endEditBlock").hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "one two three");
    // Ending an edit block none began would leave the document in one.
    EXPECT_EQ(Call(c, "QTextCursor_endEditBlock").hr, E_INVALIDARG);
    // A single undo must take back both insertions, leaving an empty text; had the edit block not
    // joined them, "one two" would remain.
    EXPECT_EQ(Call(d, "QTextDocument_undo_2").hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "");
    EXPECT_EQ(Call(d, "QTextDocument_redo").hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "one two three");

    // One call of movePosition: op, mode and n go in; moved is its answer as a number, and
    // position and anchor are what the cursor must report afterwards.
    struct Move {
        const char* what;
        QTextCursor::MoveOperation op;
        QTextCursor::MoveMode mode;
        int n;
        int moved, position, anchor;
    };
    // Starts away from 0 so that the first row really moves, since a move that changes nothing can
    // answer 0, as the row for the end shows.
    cursor.setPosition(5);
    // The rows run in order, each from where the last one ended. The text has 13 characters: from
    // 5 to 0, then to 4 at "two", still 4 with the anchor kept, then as far as 13. That row
    // answers 0 because not all INT_MAX steps could be made. The move to the end also answers 0,
    // yet drops the selection by bringing the anchor to 13; two steps back then select 11 to 13.
    const Move moves[] = {
        {"to the start", QTextCursor::Start, QTextCursor::MoveAnchor, 1, 1, 0, 0},
        {"a word on, selecting", QTextCursor::NextWord, QTextCursor::KeepAnchor, 1, 1, 4, 0},
        {"no move, ever so often", QTextCursor::NoMove, QTextCursor::MoveAnchor, INT_MAX, 1, 4, 0},
        {"more characters than there are", QTextCursor::NextCharacter, QTextCursor::KeepAnchor, INT_MAX, 0, 13, 0},
        {"to the end, there already", QTextCursor::End, QTextCursor::MoveAnchor, 1, 0, 13, 13},
        {"back two characters", QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, 2, 1, 11, 13},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(Num(Call(c, "QTextCursor_movePosition", {I4(m.op), I4(m.mode), Int(m.n)})), m.moved);
        EXPECT_EQ(Num(Call(c, "QTextCursor_position")), m.position);
        EXPECT_EQ(Num(Call(c, "QTextCursor_anchor")), m.anchor);
    }
    EXPECT_EQ(Num(Call(c, "QTextCursor_hasSelection")), 1);
    // Positions 11 and 12 of "one two three" are its last two letters. Removing them leaves 11
    // characters with the cursor at 11, the new end.
    EXPECT_EQ(TextOf(Call(c, "QTextCursor_selectedText").Dispatch()), "ee");
    EXPECT_EQ(Num(Call(c, "QTextCursor_selectionStart")), 11);
    EXPECT_EQ(Call(c, "QTextCursor_removeSelectedText").hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "one two thr");
    EXPECT_EQ(Num(Call(c, "QTextCursor_hasSelection")), 0);
    EXPECT_EQ(Num(Call(c, "QTextCursor_atEnd")), 1);
    // The cursor's block, a second cursor made a copy by assignment.
    QTextBlock* block = Out<QTextBlock>(Call(c, "QTextCursor_block"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text(), "one two thr");
    // A default cursor has no document. It serves first for the edits that do nothing and then as
    // the target of the assignment.
    QTextCursor other;
    CComPtr<IDispatch> o = Make(u"QTextCursor", &other);
    EXPECT_EQ(Num(Call(o, "QTextCursor_isNull")), 1);
    // Edits of a cursor without a document do nothing.
    QString word = "word";
    for (const char* edit : {"QTextCursor_removeSelectedText", "QTextCursor_deleteChar", "QTextCursor_deletePreviousChar"})
        EXPECT_EQ(Call(o, edit).hr, S_OK) << edit;
    EXPECT_EQ(Call(o, "QTextCursor_insertText_2", {keep(u"QString", &word)}).hr, S_OK);
    QTextCursor* copy = Out<QTextCursor>(Call(o, "QTextCursor_operator_ASSIGMENT", {Obj(c)}));
    ASSERT_NE(copy, nullptr);
    // After the assignment both cursors share their data, which is what isCopyOf tests; equality
    // of position alone would not be enough.
    EXPECT_EQ(Num(Call(o, "QTextCursor_isCopyOf", {Obj(c)})), 1);
    EXPECT_EQ(Num(Call(o, "QTextCursor_operator_EQUAL", {keep(u"QTextCursor", copy)})), 1);
    // Moving the copy detaches it from the shared data. The other cursor stays at 11, so it is now
    // greater than the copy at 0 and still agrees with the first cursor.
    copy->setPosition(0);
    EXPECT_EQ(Num(Call(o, "QTextCursor_operator_GREATER", {keep(u"QTextCursor", copy)})), 1);
    EXPECT_EQ(other.position(), cursor.position());
}

// An edit asked for in FromHost must be carried out on the thread the document lives on, and its
// results must be there when the call returns.
TEST(TextCursorMembers, ServedOnTheDocumentsThread)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QThread* changedOn = nullptr;
    // Connected without a context object, the lambda runs directly on the thread that emits the
    // signal, so it records where the edit was really made.
    QObject::connect(&doc, &QTextDocument::contentsChanged, [&] { changedOn = QThread::currentThread(); });
    QString text = "from the host";
    FromHost([&] {
        EXPECT_EQ(Call(c, "QTextCursor_insertText_2", {keep(u"QString", &text)}).hr, S_OK);
        EXPECT_EQ(Num(Call(c, "QTextCursor_position")), 13);
        QTextBlock* block = Out<QTextBlock>(Call(c, "QTextCursor_block"));
        // ASSERT returns from the lambda only; the checks after FromHost still run.
        ASSERT_NE(block, nullptr);
        // A block's length counts its closing separator: 13 characters and one more make 14.
        EXPECT_EQ(Num(Call(keep(u"QTextBlock", block).pdispVal, "QTextBlock_length")), 14);
    });
    EXPECT_EQ(changedOn, doc.thread());
    EXPECT_EQ(doc.toPlainText(), "from the host");
}

// A document layout that counts the sizings of its inline objects and notes
// one on another thread than the document's: the text layout of a block asks
// it while shaping the block's text.
class ShapingLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    // Both members are atomic because resizeInlineObject may write them on one thread while the
    // body of FromHost reads them on another.
    std::atomic<int> shapes{0};
    // Stays null as long as all shaping happens on the document's thread; otherwise it holds the
    // last other thread seen.
    std::atomic<QThread*> stray{nullptr};

protected:
    // Takes its notes first and then lets the base class do the sizing, so the layout behaves as
    // it would without the counting.
    void resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override
    {
        if (QThread::currentThread() != document()->thread()) stray = QThread::currentThread();
        ++shapes;
        QPlainTextDocumentLayout::resizeInlineObject(item, position, format);
    }
};

// Builds a block with an inline object, lays it out line by line through the plug-in from
// FromHost, and uses ShapingLayout to see on which thread Qt did the shaping.
TEST(TextLayoutMembers, ABlocksLayoutServedOnTheDocumentsThread)
{
    QTextDocument doc;
    // The document is the layout's QObject parent and deletes it with itself, so the test must
    // not. It is installed before any text goes in, so the block is laid out under it from the
    // start.
    auto* shaping = new ShapingLayout(&doc);
    doc.setDocumentLayout(shaping);
    QTextCursor cursor(&doc);
    cursor.insertText("ab");
    QTextCharFormat object;
    // The object replacement character with an object type of its own makes an inline object.
    // Without one in the block, resizeInlineObject would not be asked and the count below could
    // not rise.
    object.setObjectType(QTextFormat::UserObject + 1);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    FromHost([&] {
        CComPtr<IDispatch> block = Held(Call(d, "QTextDocument_findBlock", {Int(0)}));
        ASSERT_TRUE(block);
        CComPtr<IDispatch> layout = Held(Call(block, "QTextBlock_layout"));
        ASSERT_TRUE(layout);
        EXPECT_EQ(Call(layout, "QTextLayout_beginLayout").hr, S_OK);
        CComPtr<IDispatch> line = Held(Call(layout, "QTextLayout_createLine"));
        ASSERT_TRUE(line);
        // Read right before the width is set, so that any sizing done earlier is left out and the
        // rise belongs to setLineWidth.
        const int before = shaping->shapes;
        EXPECT_EQ(Call(line, "QTextLine_setLineWidth", {R8(200)}).hr, S_OK);
        EXPECT_GT(shaping->shapes, before);
        // "ab" and the one character that stands for the object make 3.
        EXPECT_EQ(Num(Call(line, "QTextLine_textLength")), 3);
        EXPECT_EQ(Call(layout, "QTextLayout_endLayout").hr, S_OK);
        EXPECT_EQ(Num(Call(layout, "QTextLayout_lineCount")), 1);
    });
    EXPECT_EQ(shaping->stray, nullptr);
}

// A block's layout, and the lines of it, go with the block: once its document
// removed or made the block anew, a layout or line a script kept is refused,
// whether the script took it through QTextBlock_layout or the host took it
// from the application, while the layouts of the blocks that stay, and a
// layout of the application's own, are still served.
TEST(TextLayoutMembers, LayoutsAndLinesKeptPastTheirBlock)
{
    Keep keep;
    QString replacement = "one\ntwo";
    struct Case {
        const char* what;
        // The document comes as a reference to its owning pointer so that a case can delete it;
        // the other two are the exposers of the document and of the cursor that selects blocks.
        std::function<void(std::unique_ptr<QTextDocument>&, IDispatch* d, IDispatch* cursor)> change;
        bool firstBlockStays;
        // False where the application makes the change. The layout in "taken" must then have been
        // met by a call beforehand for the plug-in to refuse it later.
        bool throughPlugin;
    };
    // The cases differ in what survives. The removed selection spares the first block; a most
    // count of 1 drops all but "fourth"; a new document layout keeps the blocks but frees the
    // layouts they had, so even the first block's is refused. New text, clear() and deletion leave
    // none of the old layouts.
    const Case cases[] = {
        {"the text set through the plug-in",
         [&](auto&, IDispatch* d, IDispatch*) {
             EXPECT_EQ(Call(d, "QTextDocument_setPlainText", {keep(u"QString", &replacement)}).hr, S_OK);
         },
         false, true},
        {"the block removed by a cursor of the plug-in",
         [](auto&, IDispatch*, IDispatch* cursor) {
             EXPECT_EQ(Call(cursor, "QTextCursor_removeSelectedText").hr, S_OK);
         },
         true, true},
        {"the first blocks dropped for a most block count",
         [](auto&, IDispatch* d, IDispatch*) {
             EXPECT_EQ(Call(d, "QTextDocument_setMaximumBlockCount", {Int(1)}).hr, S_OK);
         },
         false, true},
        {"a new document layout set through the plug-in",
         [](auto&, IDispatch* d, IDispatch*) {
             EXPECT_EQ(Call(d, "QTextDocument_setDocumentLayout", {Obj(nullptr)}).hr, S_OK);
         },
         false, true},
        {"the document cleared by the application", [](auto& doc, IDispatch*, IDispatch*) { doc->clear(); }, false, false},
        {"the document deleted by the application", [](auto& doc, IDispatch*, IDispatch*) { doc.reset(); }, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets its own document, since the change spoils it for the next one.
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText("first\nsecond\nthird\nfourth");
        doc->documentLayout()->documentSize();  // lays every block out
        CComPtr<IDispatch> d = Make(u"QTextDocument", doc.get());
        QTextCursor selection(doc->findBlockByNumber(1));
        // The blocks start at 0, 6, 13 and 19. Two blocks on from 6 selects 6 to 19, which is all
        // of "second" and "third" with their separators, so removing it takes away both the block
        // behind "layout" and the one behind "taken".
        selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
        CComPtr<IDispatch> cursor = Make(u"QTextCursor", &selection);
        // findBlock goes by character position, not by block number: 6 is where "second" begins.
        CComPtr<IDispatch> second = Held(Call(d, "QTextDocument_findBlock", {Int(6)}));
        CComPtr<IDispatch> first = Held(Call(d, "QTextDocument_findBlock", {Int(0)}));
        ASSERT_TRUE(second && first);
        CComPtr<IDispatch> layout = Held(Call(second, "QTextBlock_layout"));
        CComPtr<IDispatch> stays = Held(Call(first, "QTextBlock_layout"));
        ASSERT_TRUE(layout && stays);
        // There is a line to take only because the whole document was laid out above.
        CComPtr<IDispatch> line = Held(Call(layout, "QTextLayout_lineAt", {Int(0)}));
        ASSERT_TRUE(line);
        // Taken by the host from the application, not through the plug-in:
        // the plug-in meets a document's layouts before its own members may
        // free them, and the application's changes after a call met them.
        CComPtr<IDispatch> taken = Make(u"QTextLayout", doc->findBlockByNumber(2).layout());
        EXPECT_EQ(Num(Call(layout, "QTextLayout_lineCount")), 1);
        EXPECT_EQ(Num(Call(line, "QTextLine_textLength")), 6);
        // Where the plug-in makes the change itself, "taken" is deliberately not called first: it
        // must be refused afterwards even though no call ever used it.
        if (!k.throughPlugin) {
            EXPECT_EQ(Num(Call(taken, "QTextLayout_lineCount")), 1);
        }

        k.change(doc, d, cursor);
        // isValid is refused too and does not answer 0: a line reads its layout even for that, and
        // the layout is gone.
        const std::pair<IDispatch*, const char*> refused[] = {
            {layout, "QTextLayout_lineCount"}, {layout, "QTextLayout_text"},   {layout, "QTextLayout_boundingRect"},
            {line, "QTextLine_textLength"},    {line, "QTextLine_isValid"},    {line, "QTextLine_height"},
        };
        for (const auto& [on, member] : refused) EXPECT_EQ(Call(on, member).hr, E_INVALIDARG) << member;
        EXPECT_EQ(Call(taken, "QTextLayout_lineCount").hr, E_INVALIDARG);
        // Shows that the refusal is not for the whole document: the layout of a block that stays
        // still answers with its one line.
        if (k.firstBlockStays) {
            EXPECT_EQ(Num(Call(stays, "QTextLayout_lineCount")), 1);
        } else {
            EXPECT_EQ(Call(stays, "QTextLayout_text").hr, E_INVALIDARG);
        }
        // A layout of the application's own, in no document, is served as it is.
        QTextLayout own("own text");
        // The answer is 0 lines because this layout was never laid out; what counts is that it is
        // served, though it belongs to no block.
        EXPECT_EQ(Num(Call(keep(u"QTextLayout", &own).pdispVal, "QTextLayout_lineCount")), 0);
    }
}

// An append adds blocks and frees no layout, but for the first blocks of a
// document that keeps a most block count, which it drops: their layouts,
// taken by the host from the application (never met through the plug-in),
// are refused after the append, and the layouts that stay still served.
TEST(TextLayoutMembers, LayoutsKeptPastAnAppend)
{
    Keep keep;
    // Both texts add three blocks, one as plain lines and one as HTML, so the same counts hold for
    // each.
    QString lines = "fifth\nsixth\nseventh", paragraphs = "<p>fifth</p><p>sixth</p><p>seventh</p>";
    struct Case {
        const char* what;
        QString* text;
        int most;  // the document's most block count, 0: none
    };
    const Case cases[] = {
        {"lines appended, no most count", &lines, 0},
        {"lines appended past the most count", &lines, 4},
        {"rich paragraphs appended past the most count", &paragraphs, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QTextEdit edit;
        QTextDocument* doc = edit.document();
        doc->setPlainText("first\nsecond\nthird\nfourth");
        // The four blocks just fit a most count of 4, so nothing is dropped yet and all four
        // layouts can be taken below.
        doc->setMaximumBlockCount(k.most);
        CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
        std::vector<CComPtr<IDispatch>> taken;
        for (int i = 0; i < 4; ++i) taken.push_back(Make(u"QTextLayout", doc->findBlockByNumber(i).layout()));

        EXPECT_EQ(Call(e, "QTextEdit_append", {keep(u"QString", k.text)}).hr, S_OK);
        // Four blocks and three more make seven; with a most count of 4 the first three go and
        // "fourth" becomes the first block.
        const int dropped = k.most ? 3 : 0;
        // Stops here if Qt dropped other blocks than reckoned, as the loop below relies on which
        // layouts are left.
        ASSERT_EQ(doc->blockCount(), k.most ? 4 : 7);
        ASSERT_EQ(doc->begin().text(), k.most ? "fourth" : "first");
        const char* texts[] = {"first", "second", "third", "fourth"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(texts[i]);
            EXPECT_EQ(Call(taken[i], "QTextLayout_lineCount").hr, i < dropped ? E_INVALIDARG : S_OK);
        }
    }
}

// First removes one block and then the whole document, and checks after each step which kept
// handles are refused and which still answer. Handles that would read the freed text must fail
// with E_INVALIDARG; cursors learn of the deletion from Qt and become null.
TEST(TextBlockMembers, HandlesKeptPastTheirDocument)
{
    Keep keep;
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText("first\nsecond\nthird");
    CComPtr<IDispatch> d = Make(u"QTextDocument", doc.get());
    // "first" and its separator take 0 to 5, so "second" starts at 6, and with its own seven
    // positions "third" starts at 13.
    CComPtr<IDispatch> second = Held(Call(d, "QTextDocument_findBlock", {Int(6)}));
    CComPtr<IDispatch> third = Held(Call(d, "QTextDocument_findBlock", {Int(13)}));
    ASSERT_TRUE(second && third);
    QTextFragment fragment = doc->begin().begin().fragment();
    CComPtr<IDispatch> f = Make(u"QTextFragment", &fragment);
    QTextCursor cursor(doc.get());
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    CComPtr<IDispatch> cursorBlock = Held(Call(c, "QTextCursor_block"));
    ASSERT_TRUE(cursorBlock);
    // A second cursor with a selection from 2 to 4, next to the one above that has none: once the
    // document is gone, the two are treated differently.
    QTextCursor selecting(doc.get());
    selecting.setPosition(2);
    selecting.setPosition(4, QTextCursor::KeepAnchor);
    CComPtr<IDispatch> sc = Make(u"QTextCursor", &selecting);
    int cells[4] = {};
    EXPECT_EQ(TextOf(Call(second, "QTextBlock_text").Dispatch()), "second");
    EXPECT_EQ(Num(Call(f, "QTextFragment_length")), 5);

    // The second block removed: its handle no longer reads it; the third's still does.
    QTextCursor remove(doc->findBlockByNumber(1));
    // Moving to the next block selects the separator along with the text, so the block itself goes
    // and not only its words.
    remove.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    remove.removeSelectedText();
    ASSERT_EQ(doc->toPlainText(), "first\nthird");
    EXPECT_EQ(Call(second, "QTextBlock_text").hr, E_INVALIDARG);
    EXPECT_EQ(TextOf(Call(third, "QTextBlock_text").Dispatch()), "third");

    // A block of a document this plug-in never handed anything out of.
    QTextDocument unseen;
    unseen.setPlainText("unseen");
    QTextBlock foreign = unseen.begin();
    // The block is valid and its document alive, yet it is refused: the plug-in serves the blocks
    // of documents it has met, and takes no others on trust.
    EXPECT_EQ(Call(keep(u"QTextBlock", &foreign).pdispVal, "QTextBlock_length").hr, E_INVALIDARG);

    // From here on the block and fragment handles point to data that has been freed, while the two
    // cursors are cut loose by the document as it goes.
    doc.reset();
    struct Case {
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
    };
    // An editor given that cursor reads its selection there too.
    QTextEdit edit;
    CComPtr<IDispatch> te = Make(u"QTextEdit", &edit);
    // Even isValid and the comparison by order are here, because both look into the document's
    // block data. The exposers passed as arguments are as stale as the ones called on.
    const Case refused[] = {
        {te, "QTextEdit_setTextCursor", {Obj(sc)}},
        {third, "QTextBlock_text", {}},
        {third, "QTextBlock_isValid", {}},
        {third, "QTextBlock_length", {}},
        {third, "QTextBlock_document", {}},
        {third, "QTextBlock_next", {}},
        {third, "QTextBlock_userState", {}},
        {third, "QTextBlock_setUserState", {Int(1)}},
        {third, "QTextBlock_operator_LESS", {Obj(cursorBlock)}},
        {cursorBlock, "QTextBlock_position", {}},
        {cursorBlock, "QTextBlock_layout", {}},
        {f, "QTextFragment_text", {}},
        {f, "QTextFragment_position", {}},
        {f, "QTextFragment_charFormat", {}},
        // The cursor keeps its selection in no document.
        {sc, "QTextCursor_hasComplexSelection", {}},
        {sc, "QTextCursor_selection", {}},
        {sc, "QTextCursor_selectedTableCells", {RefInt(&cells[0]), RefInt(&cells[1]), RefInt(&cells[2]), RefInt(&cells[3])}},
    };
    for (const Case& r : refused) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(CallArgs(r.d, r.member, r.args).hr, E_INVALIDARG);
    }
    QTextBlock none;
    // A stale block is refused as an argument too, so it cannot be copied into a good handle and
    // live on there.
    EXPECT_EQ(Call(keep(u"QTextBlock", &none).pdispVal, "QTextBlock_operator_ASSIGMENT", {Obj(third)}).hr, E_INVALIDARG);
    // Comparing the fields alone reads nothing.
    EXPECT_EQ(Num(Call(third, "QTextBlock_operator_EQUAL", {Obj(third)})), 1);
    // The cursor lets go of its document: a null cursor, and no block.
    EXPECT_EQ(Num(Call(c, "QTextCursor_isNull")), 1);
    EXPECT_EQ(Num(Call(c, "QTextCursor_hasComplexSelection")), 0);
    // The call succeeds but hands out an invalid block; a cursor without a selection is served as
    // a null cursor and not refused.
    QTextBlock* after = Out<QTextBlock>(Call(c, "QTextCursor_block"));
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->isValid());
}

// A block deletes its user data, so one object must never be given to two blocks, nor may the
// script destroy it once given. The test follows one such object from its making to its end.
TEST(TextBlockMembers, UserDataHasOneBlock)
{
    Keep keep;
    TextDoc t;
    // Lives on the stack and belongs to the test, so a block must not get it: the block would
    // delete it.
    QTextBlockUserData model;
    CComPtr<IDispatch> m = Make(u"QTextBlockUserData", &model);
    // Assignment reads nothing and hands out a new object: the script's own.
    CComPtr<IDispatch> data = Held(Call(m, "QTextBlockUserData_operator_ASSIGMENT", {Obj(m)}));
    ASSERT_TRUE(data);
    QTextBlockUserData* given = As<QTextBlockUserData>(data);
    EXPECT_NE(given, &model);
    CComPtr<IDispatch> first = Held(Call(t.d, "QTextDocument_begin"));
    // The last position of the document is the separator that closes the last block, at
    // characterCount() - 1; this takes the position before it.
    CComPtr<IDispatch> last = Held(Call(t.d, "QTextDocument_findBlock", {Int(t.doc.characterCount() - 2)}));
    ASSERT_TRUE(first && last);
    QTextBlock invalid;
    struct Case {
        const char* what;
        IDispatch* block;
        VARIANT data;
        HRESULT hr;
    };
    // The order of the rows matters, as they share one object. The third gives it to the first
    // block; giving it there again changes nothing and is allowed; the last row is refused because
    // two blocks would then each delete it.
    const Case cases[] = {
        {"an invalid block takes none", keep(u"QTextBlock", &invalid).pdispVal, Obj(data), E_INVALIDARG},
        {"the application's own is not the script's to give", first, Obj(m), E_INVALIDARG},
        {"the script's copy", first, Obj(data), S_OK},
        {"the same again to the same block", first, Obj(data), S_OK},
        {"to a second block", last, Obj(data), E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.block, "QTextBlock_setUserData", {c.data}).hr, c.hr);
    }
    // The block holds the script's object itself, not a copy, and the refused calls left the last
    // block without any.
    EXPECT_EQ(t.doc.begin().userData(), given);
    EXPECT_EQ(t.doc.lastBlock().userData(), nullptr);
    EXPECT_EQ(Out<QTextBlockUserData>(Call(first, "QTextBlock_userData")), given);
    // The block owns it now: never destroyed through the script.
    EXPECT_EQ(Call(data, "QTextBlockUserData_DTOR_QTextBlockUserData").hr, E_ACCESSDENIED);
    // Dropping it deletes it (the sanitizer sees a second delete).
    EXPECT_EQ(Call(first, "QTextBlock_setUserData", {Obj(nullptr)}).hr, S_OK);
    EXPECT_EQ(t.doc.begin().userData(), nullptr);
}

// Table sizes from a script must be refused before Qt builds the cells. The refused rows try each
// way past a bound, and the last ones show that sizes within it still work.
TEST(TextTableMembers, CellCountsAreBounded)
{
    Keep keep;
    TextDoc t;
    QTextCursor cursor(&t.doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextTableFormat format;
    // Several rows are about the product of rows and columns. In 32 bits 2^20 times 2^20 wraps to
    // 0 and INT_MAX times INT_MAX to 1, and -2 times -3 is a plain 6, so a test of the int product
    // alone would let all three through. 64 times 64 is 4096 cells and accepted; 2 times 32768 is
    // 65536 and refused.
    const MemberCase cases[] = {
        {"a huge new table", c, "QTextCursor_insertTable_2", {Int(1 << 20), Int(1 << 20)}, E_INVALIDARG},
        {"a product beyond an int", c, "QTextCursor_insertTable_2", {Int(INT_MAX), Int(INT_MAX)}, E_INVALIDARG},
        {"negative rows", c, "QTextCursor_insertTable_2", {Int(-2), Int(-3)}, E_INVALIDARG},
        {"a huge table with a format", c, "QTextCursor_insertTable", {Int(300), Int(300), keep(u"QTextTableFormat", &format)}, E_INVALIDARG},
        {"rows beyond the bound", t.t, "QTextTable_insertRows", {Int(0), Int(INT_MAX)}, E_INVALIDARG},
        {"columns beyond the bound", t.t, "QTextTable_insertColumns", {Int(0), Int(1 << 16)}, E_INVALIDARG},
        {"a resize beyond the bound", t.t, "QTextTable_resize", {Int(1 << 9), Int(1 << 9)}, E_INVALIDARG},
        {"a negative resize", t.t, "QTextTable_resize", {Int(-1), Int(2)}, E_INVALIDARG},
        {"a resize to no columns", t.t, "QTextTable_resize", {Int(9), Int(0)}, E_INVALIDARG},
        {"a resize to no rows", t.t, "QTextTable_resize", {Int(0), Int(3)}, E_INVALIDARG},
        {"two rows of too many columns", c, "QTextCursor_insertTable_2", {Int(2), Int(1 << 15)}, E_INVALIDARG},
        {"a resize to no rows, its columns added to the rows it has", t.t, "QTextTable_resize", {Int(0), Int(1114111)}, E_INVALIDARG},
        {"the most cells", c, "QTextCursor_insertTable_2", {Int(64), Int(64)}, S_OK},
        {"rows within", t.t, "QTextTable_insertRows", {Int(0), Int(2)}, S_OK},
        {"columns within", t.t, "QTextTable_insertColumns", {Int(1), Int(1)}, S_OK},
        {"a resize within", t.t, "QTextTable_resize", {Int(4), Int(4)}, S_OK},
    };
    for (const MemberCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(CallArgs(k.d, k.member, k.args).hr, k.expected);
    }
    // The last row resizes to 4 by 4, so this holds whatever size the rows before it gave the
    // table.
    EXPECT_EQ(t.table->rows(), 4);
    EXPECT_EQ(t.table->columns(), 4);
    QTextTable* made = Out<QTextTable>(Call(c, "QTextCursor_insertTable_2", {Int(2), Int(2)}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->rows() * made->columns(), 4);
}

// Sets a highlighter on a document through the plug-in, reads its work back from the blocks, and
// then checks which meta-calls are let through to it.
TEST(SyntaxHighlighterMembers, HighlightsTheBlocksOfItsDocument)
{
    Keep keep;
    QTextDocument doc;
    doc.setPlainText("a key here\nnothing\nkeys");
    // The cast chooses the constructor that takes a document; a bare nullptr would fit the one
    // taking a QObject parent just as well. The highlighter starts with no document.
    KeyHighlighter highlighter(static_cast<QTextDocument*>(nullptr));
    CComPtr<IDispatch> h = Make(u"QSyntaxHighlighter", &highlighter);
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    EXPECT_EQ(Out<QTextDocument>(Call(h, "QSyntaxHighlighter_document")), nullptr);
    EXPECT_EQ(Call(h, "QSyntaxHighlighter_setDocument", {Obj(d)}).hr, S_OK);
    EXPECT_EQ(Out<QTextDocument>(Call(h, "QSyntaxHighlighter_document")), &doc);
    // Setting a document only schedules the highlighting for the event loop, which does not run
    // here. This call does it at once, so the states can be read right after.
    EXPECT_EQ(Call(h, "QSyntaxHighlighter_rehighlight").hr, S_OK);
    // The state each block got, read through the blocks.
    CComPtr<IDispatch> block = Held(Call(d, "QTextDocument_begin"));
    // The lengths of "a key here", "nothing" and "keys", which highlightBlock stored as the
    // states.
    for (int expected : {10, 7, 4}) {
        ASSERT_TRUE(block);
        EXPECT_EQ(Num(Call(block, "QTextBlock_userState")), expected);
        block = Held(Call(block, "QTextBlock_next"));
    }
    const QVector<QTextLayout::FormatRange> formats = doc.begin().layout()->formats();
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, 2);
    EXPECT_EQ(formats[0].format.fontWeight(), QFont::Bold);

    // One block again, through the meta-call with a block handed out here.
    QTextBlock* second = Out<QTextBlock>(Call(d, "QTextDocument_findBlock", {Int(6)}));
    ASSERT_NE(second, nullptr);
    // A block of the same document, but taken from Qt directly. It shows that a raw argument must
    // point to an object the plug-in handed out; being a valid block is not enough.
    QTextBlock mine = doc.findBlockByNumber(1);
    const QMetaObject& meta = QSyntaxHighlighter::staticMetaObject;
    // indexOfMethod counts the methods inherited from QObject as well, which is the numbering
    // qt_metacall takes; that is why id 0 below is one of QObject's own.
    const int one = meta.indexOfMethod("rehighlightBlock(QTextBlock)");
    const int all = meta.indexOfMethod("rehighlight()");
    const int queued = meta.indexOfMethod("_q_delayedRehighlight()");
    ASSERT_GE(one, 0);
    // In Qt's argument array entry 0 is for the return value and the arguments start at 1.
    void* args[] = {nullptr, second};
    void* foreignArgs[] = {nullptr, &mine};
    const int before = highlighter.runs;
    struct Case {
        const char* what;
        LONG call;
        int id;
        void** args;
        HRESULT hr;
    };
    // Only the first two rows may reach the highlighter. rehighlight() has no arguments and so
    // needs no array, while the slot taking a block is refused without one. methodCount() is one
    // past the last valid id.
    const Case cases[] = {
        {"one block", QMetaObject::InvokeMetaMethod, one, args, S_OK},
        {"all blocks", QMetaObject::InvokeMetaMethod, all, nullptr, S_OK},
        {"a block not handed out here", QMetaObject::InvokeMetaMethod, one, foreignArgs, E_INVALIDARG},
        {"no argument array", QMetaObject::InvokeMetaMethod, one, nullptr, E_INVALIDARG},
        {"a private slot", QMetaObject::InvokeMetaMethod, queued, nullptr, E_INVALIDARG},
        {"QObject's own methods", QMetaObject::InvokeMetaMethod, 0, nullptr, E_INVALIDARG},
        {"beyond the methods", QMetaObject::InvokeMetaMethod, meta.methodCount(), nullptr, E_INVALIDARG},
        {"a property read", QMetaObject::ReadProperty, 0, args, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(h, "QSyntaxHighlighter_qt_metacall", {I4(c.call), Int(c.id), RefAddress(c.args)}).hr, c.hr);
    }
    // One run for the single block and three for the whole document; the refused calls add none.
    // The single block does not pull in the next, because its state stays at 10.
    EXPECT_EQ(highlighter.runs, before + 1 + 3);
    EXPECT_NE(Call(h, "QSyntaxHighlighter_qt_metacast", {Text("QSyntaxHighlighter")}).Bytes(), nullptr);
    EXPECT_EQ(TextOf(Call(h, "QSyntaxHighlighter_tr", {Text("plain"), Text(nullptr)}).Dispatch()), "plain");
    // The highlighter is a local of this test, so the script may not destroy it.
    EXPECT_EQ(Call(h, "QSyntaxHighlighter_DTOR_QSyntaxHighlighter").hr, E_ACCESSDENIED);
}

// Checks hit testing, the meta-calls let through and the refused destruction on the layout Qt
// itself makes for a rich text document.
TEST(TextDocumentLayoutMembers, ReadsItsDocument)
{
    Keep keep;
    QTextDocument doc;
    doc.setHtml("<a href=\"target\">link</a> text");
    doc.setTextWidth(400);
    // The document makes this layout and owns it, so it is only borrowed here and goes with the
    // document.
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    CComPtr<IDispatch> l = Make(u"QAbstractTextDocumentLayout", layout);
    EXPECT_EQ(Out<QTextDocument>(Call(l, "QAbstractTextDocumentLayout_document")), &doc);
    // The text starts inside the document margin, so two pixels further lie on the first letter of
    // the link; a height of 500 is far below the single line.
    QPointF onLink(doc.documentMargin() + 2, doc.documentMargin() + 2), below(5, 500);
    EXPECT_EQ(TextOf(Call(l, "QAbstractTextDocumentLayout_anchorAt", {keep(u"QPointF", &onLink)}).Dispatch()), "target");
    EXPECT_EQ(TextOf(Call(l, "QAbstractTextDocumentLayout_anchorAt", {keep(u"QPointF", &below)}).Dispatch()), "");
    EXPECT_EQ(Call(l, "QAbstractTextDocumentLayout_handlerForObject", {Int(QTextFormat::ImageObject)}).hr, E_NOINTERFACE);
    // The update signal without arguments may be raised; one with a size is refused.
    int updates = 0;
    QObject::connect(layout, &QAbstractTextDocumentLayout::update, [&] { ++updates; });
    const QMetaObject& meta = QAbstractTextDocumentLayout::staticMetaObject;
    // The signal has a default argument, so Qt's meta-object also lists it as "update()" with no
    // arguments. That form reads nothing from the array, and a null one will do.
    EXPECT_EQ(Call(l, "QAbstractTextDocumentLayout_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(meta.indexOfMethod("update()")), RefAddress(nullptr)}).hr, S_OK);
    EXPECT_EQ(updates, 1);
    QSizeF size(1, 1);
    // The array is well formed, with the size in entry 1, so the refusal is for the signal and not
    // for a missing argument.
    void* args[] = {nullptr, &size};
    EXPECT_EQ(Call(l, "QAbstractTextDocumentLayout_qt_metacall", {I4(QMetaObject::InvokeMetaMethod), Int(meta.indexOfMethod("documentSizeChanged(QSizeF)")), RefAddress(args)}).hr, E_INVALIDARG);
    EXPECT_EQ(TextOf(Call(l, "QAbstractTextDocumentLayout_trUtf8_2", {Text("n"), Text(nullptr), Int(1)}).Dispatch()), "n");
    // The document would delete the layout a second time if the script could destroy it.
    EXPECT_EQ(Call(l, "QAbstractTextDocumentLayout_DTOR_QAbstractTextDocumentLayout").hr, E_ACCESSDENIED);
}

}  // namespace
