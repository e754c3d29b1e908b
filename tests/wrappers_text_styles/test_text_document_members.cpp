// Document members: content, search, undo, objects and the arguments Qt
// would dereference.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <QtWidgets/QTextEdit>

#include <functional>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "text_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace text_test;

namespace {

// Reads a filled document and an empty one through the same members, so that a getter answering
// with a constant would fail on one of the two. The rows at 1 for undo and modification rely on
// the fixture having edited its text with undo on.
TEST(TextDocumentMembers, GettersReadTheDocument)
{
    Keep keep;
    TextDoc t;
    QTextDocument empty;
    CComPtr<IDispatch> e = Make(u"QTextDocument", &empty);
    struct Case {
        // A borrowed pointer: the wrappers it is taken from, t.d and e, are declared before the
        // table and so outlive it.
        IDispatch* d;
        const char* member;
        double expected;
    };
    // The block count is asked of the document itself instead of being written as a number, so the
    // fixture's text can grow without touching this row.
    const Case cases[] = {
        {t.d, "QTextDocument_blockCount", double(t.doc.blockCount())},
        {t.d, "QTextDocument_isEmpty", 0},
        {e, "QTextDocument_isEmpty", 1},
        {t.d, "QTextDocument_isUndoAvailable", 1},
        {e, "QTextDocument_isUndoAvailable", 0},
        {t.d, "QTextDocument_isRedoAvailable", 0},
        {t.d, "QTextDocument_isUndoRedoEnabled", 1},
        {t.d, "QTextDocument_isModified", 1},
        {e, "QTextDocument_isModified", 0},
        {t.d, "QTextDocument_maximumBlockCount", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Result r = Call(c.d, c.member);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(Num(r), c.expected);
    }
    EXPECT_EQ(TextOf(Call(t.d, "QTextDocument_toPlainText").Dispatch()), t.doc.toPlainText().toStdString());
    QTextBlock* first = Out<QTextBlock>(Call(t.d, "QTextDocument_begin"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "alpha beta");
    // characterCount() includes the closing paragraph separator, so the last position is
    // characterCount() - 1; this asks for the one before it, which has to lie in the block "b".
    QTextBlock* found = Out<QTextBlock>(Call(t.d, "QTextDocument_findBlock", {Int(t.doc.characterCount() - 2)}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), "b");
    // Beyond the end there is no block, and no fault.
    found = Out<QTextBlock>(Call(t.d, "QTextDocument_findBlock", {Int(1 << 30)}));
    ASSERT_NE(found, nullptr);
    // The miss shows in the block, not in the pointer: the call still hands out an object, and
    // that object holds an invalid block.
    EXPECT_FALSE(found->isValid());
}

// Runs the four find overloads, by text or expression and from a position or a cursor, and
// compares where the match begins. The overload is chosen by the suffix of the member's name, so a
// row's argument types have to fit its suffix.
TEST(TextDocumentMembers, FindWithTextAndExpression)
{
    Keep keep;
    TextDoc t;
    QString word = "alpha";
    QRegExp expr("g\\w+");
    // Has no selection and stands at 0, so a search from it may match at 0 itself. With a
    // selection Qt would begin after it.
    QTextCursor start(&t.doc);
    // Plain ints stand in for the flag sets, since the wrapper is made over an address. They have
    // to outlive the calls that read them.
    int none = 0, caseSensitive = QTextDocument::FindCaseSensitively, backward = QTextDocument::FindBackward;
    struct Case {
        const char* what;
        const char* member;
        VARIANT what_;
        VARIANT from;
        int* flags;
        int anchor;  // -1: not found
    };
    // lastIndexOf is case sensitive by default and so finds the capital "Alpha", not the "alpha"
    // at 0. toPlainText() has one character for a document position, separators included, which
    // makes its indexes comparable with a cursor's anchor.
    const int second = t.doc.toPlainText().lastIndexOf("Alpha");
    const int gamma = t.doc.toPlainText().indexOf("gamma");
    // From 1 the "alpha" at 0 is already behind the search, leaving the capitalised word: it is
    // found when case is ignored and missed when it counts, hence second and then -1. The
    // expression needs a g with a word character after it, first met in "gamma". Backward from 0
    // there is nothing left to search.
    const Case cases[] = {
        {"text from 1 finds the second, any case", "QTextDocument_find_4", keep(u"QString", &word), Int(1), &none, second},
        {"text from 1, case sensitive", "QTextDocument_find_4", keep(u"QString", &word), Int(1), &caseSensitive, -1},
        {"text from a cursor", "QTextDocument_find", keep(u"QString", &word), keep(u"QTextCursor", &start), &none, 0},
        {"expression from 0", "QTextDocument_find_3", keep(u"QRegExp", &expr), Int(0), &none, gamma},
        {"expression backward from 0", "QTextDocument_find_3", keep(u"QRegExp", &expr), Int(0), &backward, -1},
        {"expression from a cursor", "QTextDocument_find_2", keep(u"QRegExp", &expr), keep(u"QTextCursor", &start), &none, gamma},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IDispatch> flags = Make(u"QTextDocument::FindFlags", c.flags);
        QTextCursor* hit = Out<QTextCursor>(Call(t.d, c.member, {c.what_, c.from, Obj(flags)}));
        ASSERT_NE(hit, nullptr);
        // Qt returns a match as a selection with the anchor at its start, and a miss as a null
        // cursor. The latter still arrives as an object, which is why hit itself is asserted first
        // and isNull() is turned into the table's -1.
        EXPECT_EQ(hit->isNull() ? -1 : hit->anchor(), c.anchor);
    }
    // A flags argument that is no flags value: refused before any search.
    EXPECT_EQ(Call(t.d, "QTextDocument_find_4", {keep(u"QString", &word), Int(0), keep(u"QString", &word)}).hr,
              E_INVALIDARG);
    // A null object and an object of the wrong type are told apart: E_POINTER here, E_INVALIDARG
    // above.
    EXPECT_EQ(Call(t.d, "QTextDocument_find_4", {keep(u"QString", &word), Int(0), Obj(nullptr)}).hr, E_POINTER);
}

// Undo and redo have an overload that places a cursor and one without. The suffixes do not match:
// undo takes the cursor and undo_2 does not, while redo takes none and redo_2 does.
TEST(TextDocumentMembers, UndoMovesTheCallersCursor)
{
    Keep keep;
    QTextDocument doc;
    QTextCursor(&doc).insertText("one");
    // A fresh cursor starts at 0, so this goes in front of "one" and gives "two one". Qt joins an
    // insertion to the previous undo step only when it continues it, at 3 here; starting at 0 it
    // is a step of its own, and one undo takes back just "two ".
    QTextCursor(&doc).insertText("two ");
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    QTextCursor cursor(&doc);
    // The end is position 7. Removing the four characters of "two " would by itself shift the
    // cursor to 3, so the 0 expected after the undo shows that the call placed the caller's own
    // cursor.
    cursor.movePosition(QTextCursor::End);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    EXPECT_EQ(Call(d, "QTextDocument_undo", {Obj(c)}).hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "one");
    EXPECT_EQ(cursor.position(), 0);  // where the undone text began
    EXPECT_EQ(Num(Call(d, "QTextDocument_isRedoAvailable")), 1);
    EXPECT_EQ(Call(d, "QTextDocument_redo_2", {Obj(c)}).hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "two one");
    EXPECT_EQ(Call(d, "QTextDocument_undo_2").hr, S_OK);
    EXPECT_EQ(Call(d, "QTextDocument_redo").hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "two one");
    // No cursor: only the document changes.
    EXPECT_EQ(Call(d, "QTextDocument_undo", {Obj(nullptr)}).hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "one");
}

// Looks up frames and text objects by position, by index and by format, and compares pointers: the
// script has to be given the document's own object, not an equal one.
TEST(TextDocumentMembers, ObjectsByIndexAndFormat)
{
    Keep keep;
    TextDoc t;
    QTextFrame* root = Out<QTextFrame>(Call(t.d, "QTextDocument_rootFrame"));
    EXPECT_EQ(root, t.doc.rootFrame());
    // The table covers this position and so does the root frame; frameAt answers with the
    // innermost, and a QTextTable is itself a QTextFrame.
    QTextFrame* at = Out<QTextFrame>(Call(t.d, "QTextDocument_frameAt", {Int(t.table->firstPosition())}));
    EXPECT_EQ(at, t.table);
    QTextFormat tableFormat = t.table->format();
    // objectForFormat goes by the object index a format carries, so this copy is given the
    // table's.
    tableFormat.setObjectIndex(t.table->objectIndex());
    struct Case {
        const char* what;
        const char* member;
        VARIANT arg;
        HRESULT hr;
        QTextObject* object;
    };
    QTextCharFormat stray;
    // An index far above those the fixture's few objects have. The same number is used for the
    // lookup by index, so both ways to a missing object have to be refused alike.
    stray.setObjectIndex(4711);
    const Case cases[] = {
        {"the table's index", "QTextDocument_object", Int(t.table->objectIndex()), S_OK, t.table},
        {"the root frame's index", "QTextDocument_object", Int(t.doc.rootFrame()->objectIndex()), S_OK, t.doc.rootFrame()},
        {"an index no object has", "QTextDocument_object", Int(4711), E_INVALIDARG, nullptr},
        {"the table's format", "QTextDocument_objectForFormat", keep(u"QTextFormat", &tableFormat), S_OK, t.table},
        {"a format naming no object", "QTextDocument_objectForFormat", keep(u"QTextFormat", &stray), E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Call(t.d, c.member, {c.arg});
        EXPECT_EQ(r.hr, c.hr);
        // A refused call has no object to unwrap, so the pointer is compared only in rows that
        // expect success.
        if (c.hr == S_OK) EXPECT_EQ(As<QTextObject>(r.Dispatch()), c.object);
    }
    // No object (index -1): Qt's null is handed on.
    Result none = Call(t.d, "QTextDocument_object", {Int(-1)});
    // Two forms of null are accepted: no dispatch pointer, or a wrapper whose object is null.
    EXPECT_TRUE(none.Dispatch() == nullptr || As<QTextObject>(none.Dispatch()) == nullptr);
}

// Null, mistyped and foreign pointers have to be turned down before Qt uses them, while proper
// ones still go through. The checks after the loop show that both documents survived the refusals.
TEST(TextDocumentMembers, PointerArgumentsQtWouldDereference)
{
    Keep keep;
    TextDoc t;
    QTextDocument other;
    QImage image(64, 64, QImage::Format_ARGB32);
    // Declared after the image it paints on, so it is destroyed first; a paint device must not go
    // away under an active painter.
    QPainter painter(&image);
    QRectF clip(0, 0, 64, 64);
    QString text = "x";
    struct Case {
        const char* what;
        const char* member;
        // The lists live as long as the table, because aggregate initialisation extends the arrays
        // behind them. A list assigned to a row later would be left pointing at a dead array.
        std::initializer_list<VARIANT> args;
        HRESULT hr;
    };
    // setDocumentLayout deletes the layout a document had and takes ownership of the new one.
    // Another document's layout would thus get two owners, and a document's own would be deleted
    // while being installed; the first is refused, the second has to succeed with the layout still
    // usable.
    const Case cases[] = {
        {"draw with a painter", "QTextDocument_drawContents", {keep(u"QPainter", &painter), keep(u"QRectF", &clip)}, S_OK},
        {"draw without one", "QTextDocument_drawContents", {Obj(nullptr), keep(u"QRectF", &clip)}, E_POINTER},
        {"no undo item", "QTextDocument_appendUndoItem", {Obj(nullptr)}, E_POINTER},
        {"a string for an undo item", "QTextDocument_appendUndoItem", {keep(u"QString", &text)}, E_INVALIDARG},
        {"another document's layout", "QTextDocument_setDocumentLayout", {keep(u"QAbstractTextDocumentLayout", other.documentLayout())}, E_INVALIDARG},
        {"its own layout", "QTextDocument_setDocumentLayout", {keep(u"QAbstractTextDocumentLayout", t.doc.documentLayout())}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(t.d, c.member, c.args).hr, c.hr);
    }
    // The refused layout has to belong to its first document still.
    EXPECT_EQ(other.documentLayout()->document(), &other);
    EXPECT_EQ(t.doc.toPlainText().left(5), "alpha");
}

// Sets a value through the wrapper and reads it back, from the document or through the matching
// getter. The steps share one document, so their order matters where one setting overwrites
// another.
TEST(TextDocumentMembers, SettersReachTheDocument)
{
    Keep keep;
    QTextDocument doc;
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    QString html = "<p>bold <b>text</b></p>";
    QString title = "The title";
    QSizeF page(300, 400);
    EXPECT_EQ(Call(d, "QTextDocument_setHtml", {keep(u"QString", &html)}).hr, S_OK);
    EXPECT_EQ(doc.toPlainText(), "bold text");
    EXPECT_EQ(Call(d, "QTextDocument_setMetaInformation", {I4(QTextDocument::DocumentTitle), keep(u"QString", &title)}).hr, S_OK);
    EXPECT_EQ(TextOf(Call(d, "QTextDocument_metaInformation", {I4(QTextDocument::DocumentTitle)}).Dispatch()), "The title");
    // A value Qt does not know: empty text.
    EXPECT_EQ(TextOf(Call(d, "QTextDocument_metaInformation", {I4(99)}).Dispatch()), "");
    EXPECT_EQ(Call(d, "QTextDocument_setPageSize", {keep(u"QSizeF", &page)}).hr, S_OK);
    EXPECT_EQ(doc.pageSize(), page);
    // Comes after the page size has been checked, since a text width replaces the page's 300 by
    // 120 and drops its fixed height.
    EXPECT_EQ(Call(d, "QTextDocument_setTextWidth", {R8(120)}).hr, S_OK);
    EXPECT_EQ(Num(Call(d, "QTextDocument_textWidth")), 120);
    // Sent as 2 and read back as 1: a nonzero value counts as true, and the getter answers with a
    // plain 1.
    EXPECT_EQ(Call(d, "QTextDocument_setModified", {I4(2)}).hr, S_OK);
    EXPECT_EQ(Num(Call(d, "QTextDocument_isModified")), 1);
    EXPECT_EQ(Call(d, "QTextDocument_setMaximumBlockCount", {Int(1)}).hr, S_OK);
    EXPECT_EQ(doc.blockCount(), 1);
    // The destructor can be named like another member but is denied: the document is a local of
    // this test, and destroying it through the wrapper would destroy it twice.
    EXPECT_EQ(Call(d, "QTextDocument_DTOR_QTextDocument").hr, E_ACCESSDENIED);
    EXPECT_EQ(Call(d, "QTextDocument_allFormats").hr, E_NOINTERFACE);
}

// Contents marked dirty are laid out again at once: a plain document, one of
// a table, a list and a frame, a shown edit's, and one inside an edit block
// whose new table waits in the flow for the tree of frames (made floating
// there it is refused, see the object members).
TEST(TextDocumentMembers, ContentsMarkedDirtyAreLaidOutAgain)
{
    // Two lines of 10 and 11 characters with their separators: 23 in all.
    QTextDocument plain("plain text\nsecond line");
    TextDoc objects, editing;
    for (QTextDocument* doc : {&objects.doc, &editing.doc}) {
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        QTextFrameFormat bordered;
        bordered.setBorder(1);
        end.insertFrame(bordered);
        end.insertText("framed");
        // Asking for the size finishes the layout, so the later calls meet contents already laid
        // out and not a first layout.
        doc->documentLayout()->documentSize();
    }
    QTextEdit edit;
    edit.setHtml("<h1>Title</h1><p>text</p><table border=1><tr><td>a</td><td>b</td></tr></table>");
    edit.show();
    QTextCursor block(&editing.doc), inserting(&editing.doc);
    // One cursor holds the edit block open while the other inserts, so the insertion stays pending
    // through the loop below.
    block.beginEditBlock();
    inserting.setPosition(3);
    // The precondition of the last case: a table without a parent frame has not been entered in
    // the tree of frames. If this stopped holding, that case would test an ordinary document.
    ASSERT_EQ(inserting.insertTable(2, 2)->parentFrame(), nullptr);
    struct Case {
        const char* what;
        QTextDocument* doc;
    } cases[] = {{"a plain document", &plain},
                 {"a document of a table, a list and a frame", &objects.doc},
                 {"a shown edit's document", edit.document()},
                 {"a document whose new table waits in the flow inside an edit block", &editing.doc}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CComPtr<IDispatch> d = Make(u"QTextDocument", k.doc);
        // The first range is the whole document. The second starts inside the text and may pass
        // the end: in the plain document 5 + 31 is 36, against 23 characters.
        for (const auto& [from, length] : {std::pair{0, k.doc->characterCount()}, std::pair{5, 31}})
            EXPECT_EQ(Call(d, "QTextDocument_markContentsDirty", {Int(from), Int(length)}).hr, S_OK) << from;
    }
    // Closing the block puts the new table into the tree, so the frames can be counted only after
    // it: the fixture's table, the bordered frame and the table inserted here make three.
    block.endEditBlock();
    EXPECT_EQ(editing.doc.rootFrame()->childFrames().size(), 3);
}

// Qt lays a document's text out at once: no call makes a document, or a
// fragment to be inserted into one, of more than 2^21 characters, or a
// fragment with runs without a break whose squares pass 2^30. A document of
// its own wraps at word boundaries, where Qt breaks such a run in time linear
// in its length: it takes the run.
TEST(TextDocumentMembers, TextIsBounded)
{
    Keep keep;
    // 2,097,152 characters.
    constexpr int kMost = 1 << 21;
    QTextDocument doc;
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    QTextDocumentFragment fragment;
    CComPtr<IDispatch> f = Make(u"QTextDocumentFragment", &fragment);
    // Eight characters repeated 262,144 times give exactly kMost, and the space in each group
    // keeps the runs short, so these strings test the length alone.
    QString most = QStringLiteral("abcdefg ").repeated(kMost / 8), over = most + 'a', nine(9, 'b'), one("c");
    // The square of 2^15 is 2^30, just within the bound for runs; one character more gives 32,769
    // squared, or 1,073,807,361, which passes it.
    QString run(1 << 15, 'r'), longer(run + 'r');
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    struct Case {
        const char* what;
        // Prepares the document for its row and may be left empty. The rows share one document and
        // run in order: the last insertion is one too many only because the row before it filled
        // the document.
        std::function<void()> before;
        IDispatch* on;
        const char* member;
        QString* text;
        HRESULT hr;
    };
    const Case cases[] = {
        {"a document of one too many", {}, d, "QTextDocument_setPlainText", &over, E_INVALIDARG},
        {"html of one too many", {}, d, "QTextDocument_setHtml", &over, E_INVALIDARG},
        {"a fragment of one too many", {}, f, "QTextDocumentFragment_fromPlainText", &over, E_INVALIDARG},
        {"a long run without a break", {}, d, "QTextDocument_setPlainText", &longer, S_OK},
        {"html with it", {}, d, "QTextDocument_setHtml", &longer, S_OK},
        {"a fragment with it", {}, f, "QTextDocumentFragment_fromPlainText", &longer, E_INVALIDARG},
        {"an insertion of it", {}, c, "QTextCursor_insertText_2", &longer, S_OK},
        {"the longest run", {}, d, "QTextDocument_setPlainText", &run, S_OK},
        {"a document of the most", {}, d, "QTextDocument_setPlainText", &most, S_OK},
        {"an insertion up to the most",
         [&] {
             // Set on the document directly, not through the wrapper. With the closing separator
             // it then counts kMost - 9, so nine more characters reach kMost exactly and a tenth
             // is refused.
             doc.setPlainText(QString(kMost - 10, 'a'));
             cursor.movePosition(QTextCursor::End);
         },
         c, "QTextCursor_insertText_2", &nine, S_OK},
        {"an insertion past it", {}, c, "QTextCursor_insertText_2", &one, E_INVALIDARG},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.before) k.before();
        // Counted after the preparation, so that a refused call is compared with the document it
        // actually met.
        const int count = doc.characterCount();
        EXPECT_EQ(Call(k.on, k.member, {keep(u"QString", k.text)}).hr, k.hr);
        if (k.hr != S_OK) EXPECT_EQ(doc.characterCount(), count);
    }
    // The insertions are measured with the closing separator: kMost - 10 characters, the separator
    // and the nine make kMost, and the refused "c" added nothing.
    EXPECT_EQ(doc.characterCount(), kMost);
}

// Qt reads each image a rich text names (an image's source, a background)
// whole when it parses, lays out or paints the document, at the size its
// header declares, and keeps it under each name it is named by; below about
// 2^23 pixels of images a document's layout never ends. Each door is refused
// past the budget (those images pixels summed over a call's new names), for a
// device, and past kImageHeights of image heights in the document; the
// document is then as it was. Ordinary images are Qt's.
TEST(TextDocumentMembers, ImagesItNamesAreBounded)
{
    Keep keep;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto writeImage = [&](const char* name, const QByteArray& bytes) { return gui_test::WriteFile(folder, name, bytes); };
    // Headers alone: Qt allocates the declared pixels before it finds the data short.
    const QString huge = writeImage("huge.pbm", "P4\n20000 20000\n");
    // 4096 by 4096 is 16,777,216 pixels. Four such images make 67,108,864 and are accepted; a
    // fifth is not.
    const QString quarter = writeImage("quarter.pbm", "P4\n4096 4096\n");
    // The format packs eight pixels to a byte and fills each row up to a whole byte, so a column
    // one pixel wide and 1000 high needs 1000 bytes of data.
    const QString tall = writeImage("tall.pbm", "P4\n1 1000\n" + QByteArray(1000, '\0'));
    const QString small = writeImage("small.pbm", "P4\n8 8\n" + QByteArray(8, '\0'));
    const QString hugeData = QStringLiteral("data:image/x-portable-bitmap;base64,") +
                             QString::fromLatin1(QByteArray("P4\n20000 20000\n").toBase64());
    // Both places are filled by one call of arg, so a percent sign inside a name is not taken for
    // the second place.
    const auto img = [](const QString& name, const QString& sides = QString()) {
        return QStringLiteral("<img src=\"%1\" %2>").arg(name, sides);
    };
    // The same file under five spellings is five images; four fill the budget.
    const QString dir = folder.path();
    QString fourQuarters, fiveQuarters;
    for (const QString& spelled : {dir + "/quarter.pbm", dir + "//quarter.pbm", dir + "/./quarter.pbm",
                                   dir + "/../" + QFileInfo(dir).fileName() + "/quarter.pbm", dir + "///quarter.pbm"}) {
        // Keeps the string as it was before the latest image was added. After the fifth pass it
        // holds the first four.
        if (!fiveQuarters.isEmpty()) fourQuarters = fiveQuarters;
        fiveQuarters += img(spelled);
    }
    // Each on a line of its own.
    const QString million = "<p>" + img(small, QStringLiteral("width=1 height=1000000")) + "</p>";

    QTextDocument doc;
    CComPtr<IDispatch> d = Make(u"QTextDocument", &doc);
    QTextCursor cursor(&doc);
    CComPtr<IDispatch> c = Make(u"QTextCursor", &cursor);
    QTextEdit edit;
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
    QTextDocumentFragment fragment;
    CComPtr<IDispatch> f = Make(u"QTextDocumentFragment", &fragment);
    struct Case {
        const char* what;
        IDispatch* on;
        const char* member;
        // The markup as it is passed, file paths included.
        QString text;
        HRESULT hr;
    };
    // The declared pixels count whatever size the markup asks for. Heights count as laid out: the
    // 1 by 1000 image at width 5000 keeps its proportions and would be 5,000,000 high. One image
    // of 2,000,000 is refused though four of 1,000,000 pass, so a single height has a bound of its
    // own. Text without tags is taken as plain and its path is only text. The last three rows
    // depend on their order: an insertion adds to the four images present, while setHtml replaces
    // them.
    const Case cases[] = {
        {"a file declaring more than the budget", d, "QTextDocument_setHtml", img(huge), E_INVALIDARG},
        {"the same at a small size", d, "QTextDocument_setHtml", img(huge, "width=10 height=10"), E_INVALIDARG},
        {"a data URL declaring it", d, "QTextDocument_setHtml", "x" + img(hugeData), E_INVALIDARG},
        {"a table's background", d, "QTextDocument_setHtml", "<table background=\"" + huge + "\"><tr><td>x</td></tr></table>", E_INVALIDARG},
        {"a cell's", c, "QTextCursor_insertHtml", "<table><tr><td background=\"" + huge + "\">x</td></tr></table>", E_INVALIDARG},
        {"a paragraph's in a style", e, "QTextEdit_insertHtml", "<p style=\"background-image: url(" + huge + ")\">x</p>", E_INVALIDARG},
        {"a style sheet's rule", e, "QTextEdit_setHtml", "<style>p { background-image: url(" + huge + ") }</style><p>x</p>", E_INVALIDARG},
        {"a device read without end", e, "QTextEdit_setText", "<b>x</b>" + img("/dev/zero"), E_INVALIDARG},
        {"rich text appended", e, "QTextEdit_append", "<b>x</b>" + img(huge), E_INVALIDARG},
        {"a fragment made", f, "QTextDocumentFragment_fromHtml", img(huge), E_INVALIDARG},
        {"one file under five names", d, "QTextDocument_setHtml", fiveQuarters, E_INVALIDARG},
        {"an image taller than a length", d, "QTextDocument_setHtml", img(small, "width=1 height=2000000"), E_INVALIDARG},
        {"five images a million tall", d, "QTextDocument_setHtml", million.repeated(5), E_INVALIDARG},
        {"a width stretching an image's proportions", d, "QTextDocument_setHtml", img(tall, "width=5000"), E_INVALIDARG},
        {"plain text naming one", e, "QTextEdit_setText", "no tags " + huge, S_OK},
        {"four under four names", d, "QTextDocument_setHtml", fourQuarters, S_OK},
        {"an ordinary image", e, "QTextEdit_setHtml", img(small, "width=40") + "<table background=\"" + small + "\"><tr><td>x</td></tr></table>", S_OK},
        {"four images a million tall", d, "QTextDocument_setHtml", million.repeated(4), S_OK},
        {"one more beside them", c, "QTextCursor_insertHtml", million, E_INVALIDARG},
        {"four made anew, in place of those", d, "QTextDocument_setHtml", million.repeated(4), S_OK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both documents are recorded before each call, so a refusal that changed either of them
        // would show.
        const QString html = doc.toHtml(), edited = edit.toHtml();
        // The table is const and the wrapper needs the address of a modifiable string, so the
        // row's text is copied; the copy outlives the call.
        QString text = k.text;
        EXPECT_EQ(Call(k.on, k.member, {keep(u"QString", &text)}).hr, k.hr);
        if (k.hr == S_OK) continue;
        EXPECT_EQ(doc.toHtml(), html);
        EXPECT_EQ(edit.toHtml(), edited);
    }
    // At the most a document is laid out.
    EXPECT_GT(doc.size().height(), 4e6);

    // An image a cursor inserts by name or format, and an image's bytes given as a resource.
    QTextDocument other;
    QTextCursor at(&other);
    CComPtr<IDispatch> o = Make(u"QTextCursor", &at), od = Make(u"QTextDocument", &other);
    QString hugeName = huge, smallName = small;
    QTextImageFormat hugeFormat, tallFormat;
    // Only the name is set, so the size has to come from the file's header.
    hugeFormat.setName(huge);
    tallFormat.setName(small);
    tallFormat.setWidth(1);
    tallFormat.setHeight(1000000);
    QUrl named(QStringLiteral("bytes"));
    // The same kind of header as in the files, handed over as bytes: the first declares
    // 400,000,000 pixels with no data behind it, the second is a complete 8 by 8 image.
    QVariant hugeBytes(QByteArray("P4\n20000 20000\n")), smallBytes(QByteArray("P4\n8 8\n") + QByteArray(8, '\0'));
    QVariant image(QImage(4, 4, QImage::Format_RGB32));
    struct Row {
        IDispatch* on;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT hr;
    };
    // Refused rows come first, while the document is still empty. Of the accepted ones the first
    // puts one small image in the text, and the two resources share a name, so the QImage replaces
    // the bytes given before it.
    const Row rows[] = {
        {o, "QTextCursor_insertImage_2", {keep(u"QString", &hugeName)}, E_INVALIDARG},
        {o, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &hugeFormat)}, E_INVALIDARG},
        {o, "QTextCursor_insertImage", {keep(u"QTextImageFormat", &hugeFormat), I4(QTextFrameFormat::InFlow)}, E_INVALIDARG},
        {od, "QTextDocument_addResource", {I4(QTextDocument::ImageResource), keep(u"QUrl", &named), keep(u"QVariant", &hugeBytes)}, E_INVALIDARG},
        {o, "QTextCursor_insertImage_2", {keep(u"QString", &smallName)}, S_OK},
        {od, "QTextDocument_addResource", {I4(QTextDocument::ImageResource), keep(u"QUrl", &named), keep(u"QVariant", &smallBytes)}, S_OK},
        {od, "QTextDocument_addResource", {I4(QTextDocument::ImageResource), keep(u"QUrl", &named), keep(u"QVariant", &image)}, S_OK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(Call(r.on, r.member, r.args).hr, r.hr);
    }
    // One below nothing Qt lays out at none: it makes no room for another.
    QTextImageFormat sunk = tallFormat;
    sunk.setHeight(-1000000);
    EXPECT_EQ(Call(o, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &sunk)}).hr, S_OK);
    // If the negative height were subtracted, these four would come to about 3,000,000 and the
    // next one would still fit. It has to be refused, as it would be without the sunken image.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Call(o, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &tallFormat)}).hr, S_OK);
    EXPECT_EQ(Call(o, "QTextCursor_insertImage_3", {keep(u"QTextImageFormat", &tallFormat)}).hr, E_INVALIDARG);
    // An image takes one character: the closing separator, then the small image, the sunken one
    // and four tall ones.
    EXPECT_EQ(other.characterCount(), 1 + 6);
    // A copy of the document's own images, inserted again, is measured with them.
    QTextCursor all(&other);
    all.select(QTextCursor::Document);
    QTextDocumentFragment copy(all), word = QTextDocumentFragment::fromPlainText(QStringLiteral("word"));
    // The copy brings four more images of 1,000,000 to the four already there. The fragment of
    // plain text goes in, so it is the images that are refused and not the insertion of fragments.
    EXPECT_EQ(Call(o, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &copy)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(o, "QTextCursor_insertFragment", {keep(u"QTextDocumentFragment", &word)}).hr, S_OK);
    // Only the four letters of "word" were added; the refused copy left nothing behind.
    EXPECT_EQ(other.characterCount(), 1 + 6 + 4);
    // The type shows which of the two resources accepted under this name is kept: the image given
    // last, not the bytes.
    EXPECT_EQ(other.resource(QTextDocument::ImageResource, named).userType(), QMetaType::QImage);
}

}  // namespace
