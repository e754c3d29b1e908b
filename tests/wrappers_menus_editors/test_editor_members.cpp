// Line edit, label, validator, text edit and browser, combo box, date/time
// and calendar members as a host calls them.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QRegExpValidator>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>

#include <chrono>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

bool Ok(const Result& r) { return r.hr == S_OK; }
CComPtr<IDispatch> Str(QString& s) { return Make(u"QString", &s); }
// For members that answer with a string object: the text is taken out of the returned exposer,
// ready to compare with a literal.
std::string Read(const Result& r) { return TextOf(r.Dispatch()); }

// The first half works on one text from a host thread and ends with "hello"; the table in the
// second half relies on exactly that text being left.
TEST(LineEditMembers, TextSelectionAndCursorFromAHostThread)
{
    QLineEdit edit;
    int edits = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++edits; });
    CComPtr<IDispatch> e = Make(u"QLineEdit", &edit);
    QString hello("hello world"), more("!"), mask("abc");
    gui_test::OnHostThread([&] {
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_setText", {Obj(Str(hello))})));
        EXPECT_EQ(Read(Call(e, "QLineEdit_text")), "hello world");
        // Start 6 and length 5 in "hello world" cover "world".
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_setSelection", {Int(6), Int(5)})));
        EXPECT_EQ(Num(Call(e, "QLineEdit_hasSelectedText")), 1);
        EXPECT_EQ(Read(Call(e, "QLineEdit_selectedText")), "world");
        EXPECT_EQ(Num(Call(e, "QLineEdit_selectionStart")), 6);
        // 0 moves without marking, so the selection made above is dropped and the next move starts
        // from 0 with none.
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_home", {I4(0)})));
        EXPECT_EQ(Num(Call(e, "QLineEdit_cursorPosition")), 0);
        // 1 marks while moving: five steps from position 0 select "hello".
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_cursorForward", {I4(1), Int(5)})));
        EXPECT_EQ(Read(Call(e, "QLineEdit_selectedText")), "hello");
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_end", {I4(0)})));
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_insert", {Obj(Str(more))})));
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_setCursorPosition", {Int(5)})));
        // From the space at 5 the next word begins at 6, which is where the cursor has to stop.
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_cursorWordForward", {I4(0)})));
        EXPECT_EQ(Num(Call(e, "QLineEdit_cursorPosition")), 6);
        // Shortening the limit cuts the text that is already there: "hello world!" becomes
        // "hello".
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_setMaxLength", {Int(5)})));
        EXPECT_EQ(Read(Call(e, "QLineEdit_text")), "hello");
        EXPECT_TRUE(Ok(Call(e, "QLineEdit_setReadOnly", {I4(7)})));
        EXPECT_EQ(Num(Call(e, "QLineEdit_isReadOnly")), 1);
    });
    EXPECT_EQ(edit.text(), "hello");
    // Setting the text, inserting the "!" and cutting it to five characters each change it. The
    // bound is a minimum, so further signals would not fail the test.
    EXPECT_GE(edits, 3);

    // Steps and lengths far beyond the text move as far as the text goes, at once.
    struct Move {
        const char* member;
        // For setSelection these are its start and length; for the cursor members, the position
        // set beforehand and the number of steps.
        int start, count;
        int cursor;
        const char* selected;
    };
    // The text has five characters. From 2, a thousand million steps forward end at 5 and select
    // "llo". A negative count turns the direction round: forward from 3 by INT_MIN goes back to 0
    // and selects "hel", and a negative length from 4 selects "hell".
    const std::vector<Move> moves = {
        {"QLineEdit_cursorForward", 0, INT_MAX, 5, "hello"},
        {"QLineEdit_cursorForward", 2, 1000000000, 5, "llo"},
        {"QLineEdit_cursorBackward", 5, INT_MAX, 0, "hello"},
        {"QLineEdit_cursorForward", 3, INT_MIN, 0, "hel"},
        {"QLineEdit_cursorBackward", 1, INT_MIN, 5, "ello"},
        {"QLineEdit_setSelection", 1, INT_MAX, 5, "ello"},
        {"QLineEdit_setSelection", 4, INT_MIN, 0, "hell"},
        {"QLineEdit_setSelection", 9, 2, 5, ""},  // a start beyond the text: Qt refuses
    };
    // A move that walked INT_MAX single steps would end correctly but far too late; the time limit
    // catches that.
    gui_test::Watchdog watchdog(std::chrono::seconds(20), "cursor moves");
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.member) + " " + std::to_string(m.start) + " " + std::to_string(m.count));
        // A marking move extends a selection that exists, so each row has to start without one and
        // from its own position.
        edit.deselect();
        edit.setCursorPosition(m.start);
        // setSelection is given its start; the cursor members take the marking flag instead and
        // start where the cursor is.
        if (std::string(m.member) == "QLineEdit_setSelection")
            EXPECT_TRUE(Ok(Call(e, m.member, {Int(m.start), Int(m.count)})));
        else
            EXPECT_TRUE(Ok(Call(e, m.member, {I4(1), Int(m.count)})));
        // With nothing selected the cursor is not compared, so the position in the refused row is
        // not used.
        if (*m.selected) EXPECT_EQ(edit.cursorPosition(), m.cursor);
        EXPECT_EQ(edit.selectedText().toStdString(), m.selected);
    }
    // The edit was made read-only above: moving and selecting still work, and none of it altered
    // the text.
    EXPECT_EQ(edit.text(), "hello");
}

// Shows where the validator is asked: setText puts in what it is given and only the acceptable
// state changes, while insert goes through the validator first.
TEST(LineEditMembers, ValidatorDecidesWhatIsAccepted)
{
    QLineEdit edit;
    QIntValidator numbers(0, 99);
    CComPtr<IDispatch> e = Make(u"QLineEdit", &edit);
    EXPECT_EQ(InstanceOf(Call(e, "QLineEdit_validator").Dispatch()), nullptr);
    EXPECT_TRUE(Ok(Call(e, "QLineEdit_setValidator", {Obj(Make(u"QIntValidator", &numbers))})));
    Result v = Call(e, "QLineEdit_validator");
    // The very object set by the host comes back, not a copy.
    EXPECT_EQ(InstanceOf(v.Dispatch()), &numbers);
    // Handed out as a QValidator: the integer validator's own members are not reachable.
    EXPECT_EQ(NameLookup(v.Dispatch(), "QIntValidator_bottom"), DISP_E_UNKNOWNNAME);

    // 42 lies within 0 to 99; 420 is past the top, and no further digit could bring it back.
    QString good("42"), bad("420"), empty;
    EXPECT_TRUE(Ok(Call(e, "QLineEdit_setText", {Obj(Str(good))})));
    EXPECT_EQ(Num(Call(e, "QLineEdit_hasAcceptableInput")), 1);
    EXPECT_TRUE(Ok(Call(e, "QLineEdit_setText", {Obj(Str(empty))})));
    // Empty text is only a beginning, not an acceptable number, though setText lets it in.
    EXPECT_EQ(Num(Call(e, "QLineEdit_hasAcceptableInput")), 0);
    edit.setFocus();
    EXPECT_TRUE(Ok(Call(e, "QLineEdit_insert", {Obj(Str(bad))})));  // typed input is validated
    // The whole insertion was turned down, not cut to the digits that would fit.
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(Ok(Call(e, "QLineEdit_setValidator", {Obj(nullptr)})));
    EXPECT_EQ(edit.validator(), nullptr);
}

// A row of the validator table: what goes in, and the state, text and position expected after the
// call.
struct Validation {
    const char* what;
    const char16_t* type;
    // Points to a validator of the test, which has to outlive the table.
    QValidator* validator;
    const char* member;
    const char* text;
    int pos;
    // Held as an int, because the member answers with the enum's number.
    int state;
    const char* textAfter;
    int posAfter;
};

TEST(ValidatorMembers, ValidateWritesTheScriptsStringAndPosition)
{
    QIntValidator ints(10, 200);
    QDoubleValidator doubles(0.0, 10.0, 2);
    // Fixes the decimal point and the digits to the C locale, so the rows do not depend on the
    // settings of the machine.
    doubles.setLocale(QLocale::c());
    ints.setLocale(QLocale::c());
    QRegExpValidator hex(QRegExp("[0-9a-f]{1,4}"));
    // For 10 to 200, "5" may still grow into 50 and is intermediate, while "2000" can only grow
    // larger and is invalid. "11" is past 10.0 yet intermediate, because scientific notation, Qt's
    // default, still allows an exponent, as in 11e-1. For "beef1" the expression does not match,
    // and Qt moves the position from 1 to the end, 5.
    const std::vector<Validation> rows = {
        {"int inside", u"QIntValidator", &ints, "QIntValidator_validate", "150", 3, QValidator::Acceptable, "150", 3},
        {"int too large", u"QIntValidator", &ints, "QIntValidator_validate", "2000", 4, QValidator::Invalid, "2000", 4},
        {"int still short", u"QIntValidator", &ints, "QIntValidator_validate", "5", 1, QValidator::Intermediate, "5", 1},
        {"int letters", u"QIntValidator", &ints, "QIntValidator_validate", "1x", 2, QValidator::Invalid, "1x", 2},
        {"double inside", u"QDoubleValidator", &doubles, "QDoubleValidator_validate", "3.25", 4, QValidator::Acceptable, "3.25", 4},
        {"double too many decimals", u"QDoubleValidator", &doubles, "QDoubleValidator_validate", "3.255", 5, QValidator::Invalid, "3.255", 5},
        {"double out of range", u"QDoubleValidator", &doubles, "QDoubleValidator_validate", "11", 2, QValidator::Intermediate, "11", 2},
        {"hex", u"QRegExpValidator", &hex, "QRegExpValidator_validate", "beef", 4, QValidator::Acceptable, "beef", 4},
        {"hex too long", u"QRegExpValidator", &hex, "QRegExpValidator_validate", "beef1", 1, QValidator::Invalid, "beef1", 5},
        {"hex empty", u"QRegExpValidator", &hex, "QRegExpValidator_validate", "", 0, QValidator::Intermediate, "", 0},
    };
    for (const Validation& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh string and position for each row, since validate() may write to both.
        QString text = QString::fromUtf8(row.text);
        int pos = row.pos;
        CComPtr<IDispatch> v = Make(row.type, row.validator);
        Result r = Call(v, row.member, {Obj(Str(text)), RefInt(&pos)});
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(Num(r), row.state);
        QString expectedText = QString::fromUtf8(row.text);
        int expectedPos = row.pos;
        // Qt is run directly on copies of the same input, so the exposer is compared with Qt
        // itself as well as with the table.
        EXPECT_EQ(row.validator->validate(expectedText, expectedPos), row.state);
        EXPECT_EQ(text.toStdString(), row.textAfter);
        EXPECT_EQ(pos, expectedPos);
        // Only the row "hex too long" has a position that changes, so it is the one proving that
        // the write reaches the caller's integer.
        EXPECT_EQ(pos, row.posAfter);
    }
    // The position is written through the caller's pointer: null is refused before Qt runs.
    QString text("15");
    EXPECT_EQ(Call(Make(u"QIntValidator", &ints), "QIntValidator_validate", {Obj(Str(text)), RefInt(nullptr)}).hr, E_POINTER);

    // Range setters as Qt keeps them; fixup of the base class leaves the text.
    CComPtr<IDispatch> vi = Make(u"QIntValidator", &ints);
    EXPECT_TRUE(Ok(Call(vi, "QIntValidator_setRange", {Int(-5), Int(5)})));
    EXPECT_EQ(Num(Call(vi, "QIntValidator_bottom")), -5);
    EXPECT_EQ(Num(Call(vi, "QIntValidator_top")), 5);
    // The spaces would show any trimming, and the base class is called by name although the object
    // is an integer validator.
    QString fix(" 7 ");
    EXPECT_TRUE(Ok(Call(Make(u"QValidator", &ints), "QValidator_fixup", {Obj(Str(fix))})));
    EXPECT_EQ(fix, " 7 ");
    // No notificator is set here, and a locale has no exposer class, so there is nothing to hand
    // it out as.
    EXPECT_EQ(Call(Make(u"QValidator", &ints), "QValidator_locale").hr, E_NOINTERFACE);
    CComPtr<IDispatch> vd = Make(u"QDoubleValidator", &doubles);
    EXPECT_TRUE(Ok(Call(vd, "QDoubleValidator_setNotation", {I4(QDoubleValidator::StandardNotation)})));
    EXPECT_EQ(Num(Call(vd, "QDoubleValidator_notation")), QDoubleValidator::StandardNotation);
    EXPECT_TRUE(Ok(Call(vd, "QDoubleValidator_setDecimals", {Int(4)})));
    EXPECT_EQ(Num(Call(vd, "QDoubleValidator_decimals")), 4);
}

TEST(LabelMembers, TextNumbersAlignmentAndBuddy)
{
    QLabel label;
    QLineEdit buddy;
    CComPtr<IDispatch> l = Make(u"QLabel", &label);
    // The ampersand marks the shortcut letter; it has to come back as part of the text.
    QString text("&Name:");
    EXPECT_TRUE(Ok(Call(l, "QLabel_setText", {Obj(Str(text))})));
    EXPECT_EQ(Read(Call(l, "QLabel_text")), "&Name:");
    EXPECT_EQ(InstanceOf(Call(l, "QLabel_buddy").Dispatch()), nullptr);
    EXPECT_TRUE(Ok(Call(l, "QLabel_setBuddy", {Obj(Make(u"QWidget", &buddy))})));
    EXPECT_EQ(InstanceOf(Call(l, "QLabel_buddy").Dispatch()), &buddy);
    // The two setNum members differ by type: this one takes a double, and _2 an integer.
    EXPECT_TRUE(Ok(Call(l, "QLabel_setNum", {R8(2.5)})));
    EXPECT_EQ(label.text(), "2.5");
    EXPECT_TRUE(Ok(Call(l, "QLabel_setNum_2", {Int(-7)})));
    EXPECT_EQ(label.text(), "-7");
    EXPECT_TRUE(Ok(Call(l, "QLabel_clear")));
    EXPECT_EQ(label.text(), "");

    // The same alignment is set twice, once as a plain integer and once as a flags object, and
    // both have to leave the same value.
    EXPECT_TRUE(Ok(Call(l, "QLabel_setAlignment_3", {I4(Qt::AlignRight)})));
    const Qt::Alignment byInteger = label.alignment();
    // Put back to the left in between, so the second member has to change something to pass.
    label.setAlignment(Qt::AlignLeft);
    // The flags object is made over this integer, so it has to stay alive until the call is done.
    int right = Qt::AlignRight;
    EXPECT_TRUE(Ok(Call(l, "QLabel_setAlignment_2", {Obj(Make(u"Qt::Alignment", &right))})));
    EXPECT_EQ(label.alignment(), byInteger);
    EXPECT_EQ(FlagBits(Call(l, "QLabel_alignment")), int(byInteger));
    // -1 is taken as true like any other non-zero value, and reads back as 1.
    EXPECT_TRUE(Ok(Call(l, "QLabel_setWordWrap", {I4(-1)})));
    EXPECT_EQ(Num(Call(l, "QLabel_wordWrap")), 1);
    EXPECT_TRUE(Ok(Call(l, "QLabel_setTextFormat", {I4(Qt::PlainText)})));
    EXPECT_EQ(Num(Call(l, "QLabel_textFormat")), Qt::PlainText);
}

// Documents of no editor's own are shown by several edits and replaced as Qt
// does (another edit's own document is refused: see the container members).
TEST(TextEditMembers, SharedDocumentsAndReplacement)
{
    QWidget window;
    auto* a = new QTextEdit(&window);
    auto* b = new QTextEdit(&window);
    // No edit made this document and it has no parent, so both edits below may show it without
    // owning it.
    QTextDocument shared;
    shared.setPlainText("shared text");
    window.show();
    CComPtr<IDispatch> ea = Make(u"QTextEdit", a), eb = Make(u"QTextEdit", b);
    CComPtr<IDispatch> sharedX = Make(u"QTextDocument", &shared);
    EXPECT_TRUE(Ok(Call(ea, "QTextEdit_setDocument", {Obj(sharedX)})));
    EXPECT_TRUE(Ok(Call(eb, "QTextEdit_setDocument", {Obj(sharedX)})));
    EXPECT_EQ(a->document(), &shared);
    EXPECT_EQ(b->document(), &shared);
    EXPECT_TRUE(Ok(Call(ea, "QTextEdit_setDocument", {Obj(nullptr)})));  // Qt makes it a document of its own
    QTextDocument* own = a->document();
    // Letting go of the shared document affects only the first edit; the second is still showing
    // it.
    EXPECT_NE(own, &shared);
    EXPECT_TRUE(Ok(Call(ea, "QTextEdit_setDocument", {Obj(Make(u"QTextDocument", own))})));  // its own again
    EXPECT_EQ(a->document(), own);
    // Lays out and paints the second edit after the first has let the document go, so a document
    // damaged by that would be noticed here.
    b->resize(b->width() + 30, b->height() + 30);
    b->repaint();
    QApplication::processEvents();
    EXPECT_EQ(b->toPlainText(), "shared text");
}

TEST(TextEditMembers, PlainAndHtmlRoundTripsAndCursorMoves)
{
    QTextEdit edit;
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
    QString plain("first line\nsecond line"), html("<p>bold <b>word</b></p>"), title("Title"), word("word");
    gui_test::OnHostThread([&] {
        EXPECT_TRUE(Ok(Call(e, "QTextEdit_setPlainText", {Obj(Str(plain))})));
        // Kept while the text is replaced below, to be read a second time afterwards.
        Result first = Call(e, "QTextEdit_toPlainText");
        EXPECT_EQ(Read(first), "first line\nsecond line");
        EXPECT_TRUE(Ok(Call(e, "QTextEdit_setHtml", {Obj(Str(html))})));
        EXPECT_EQ(Read(Call(e, "QTextEdit_toPlainText")), "bold word");
        // Qt writes its own HTML and does not return what it was given: the bold element comes
        // back as a span with a font weight.
        EXPECT_NE(Read(Call(e, "QTextEdit_toHtml")).find("<span style=\" font-weight:600;\">word</span>"), std::string::npos);
        EXPECT_EQ(Read(first), "first line\nsecond line");  // an earlier result is a copy

        EXPECT_TRUE(Ok(Call(e, "QTextEdit_setDocumentTitle", {Obj(Str(title))})));
        EXPECT_EQ(Read(Call(e, "QTextEdit_documentTitle")), "Title");
        EXPECT_TRUE(Ok(Call(e, "QTextEdit_setUndoRedoEnabled", {I4(0)})));
        EXPECT_EQ(Num(Call(e, "QTextEdit_isUndoRedoEnabled")), 0);
        // Switched on again because the undo and redo steps further down need it.
        EXPECT_TRUE(Ok(Call(e, "QTextEdit_setUndoRedoEnabled", {I4(1)})));

        // Puts the cursor behind the last word, so that the backward search below has something to
        // find.
        EXPECT_TRUE(Ok(Call(e, "QTextEdit_moveCursor", {I4(QTextCursor::End), I4(QTextCursor::MoveAnchor)})));
        int noFlags = 0;
        // The title belongs to the document's properties and not to its text, so the search finds
        // nothing.
        EXPECT_EQ(Num(Call(e, "QTextEdit_find", {Obj(Str(title)), Obj(Make(u"QTextDocument::FindFlags", &noFlags))})), 0);
        int backward = QTextDocument::FindBackward;
        EXPECT_EQ(Num(Call(e, "QTextEdit_find", {Obj(Str(word)), Obj(Make(u"QTextDocument::FindFlags", &backward))})), 1);
    });
    // A successful find leaves its match selected.
    EXPECT_EQ(edit.textCursor().selectedText(), "word");
    edit.moveCursor(QTextCursor::Start);
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_moveCursor", {I4(QTextCursor::NextWord), I4(QTextCursor::KeepAnchor)})));
    // The move goes to the start of the next word, so the space between the words is part of the
    // selection.
    EXPECT_EQ(edit.textCursor().selectedText(), "bold ");
    // Operations and modes Qt does not know move nothing.
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_moveCursor", {I4(1000), I4(77)})));
    EXPECT_EQ(edit.textCursor().selectedText(), "bold ");

    // Undo through either member, and the editing members.
    QString added(" more");
    // Drops the selection first: inserting with "bold " selected would replace it.
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_moveCursor", {I4(QTextCursor::End), I4(QTextCursor::MoveAnchor)})));
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_insertPlainText", {Obj(Str(added))})));
    EXPECT_EQ(edit.toPlainText(), "bold word more");
    // The insertion was one step, so a single undo removes all of " more".
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_undo")));
    EXPECT_EQ(edit.toPlainText(), "bold word");
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_redo_2")));
    EXPECT_EQ(edit.toPlainText(), "bold word more");
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_undo_2")));
    EXPECT_EQ(edit.toPlainText(), "bold word");
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_append", {Obj(Str(added))})));
    // append() starts a new paragraph instead of continuing the last one, so one block becomes
    // two.
    EXPECT_EQ(edit.document()->blockCount(), 2);

    // A font weight outside 0-99 is refused; inside it reaches the format.
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_setFontWeight", {Int(75)})));
    EXPECT_EQ(Num(Call(e, "QTextEdit_fontWeight")), 75);
    for (int bad : {-1, 100, INT_MAX}) EXPECT_EQ(Call(e, "QTextEdit_setFontWeight", {Int(bad)}).hr, E_INVALIDARG) << bad;
    // The refused weights left the one set before them.
    EXPECT_EQ(edit.fontWeight(), 75);
    // Both sides are read at the same moment, so the check holds for whichever alignment the edit
    // has by default.
    EXPECT_EQ(FlagBits(Call(e, "QTextEdit_alignment")), int(edit.alignment()));
}

// An append reckons the lines of the blocks met before from its last call:
// a block the application changes since is reckoned anew.
TEST(TextEditMembers, AppendReckonsBlocksChangedSince)
{
    QTextEdit edit;
    // Two blocks to begin with, which the first append meets before adding its own.
    edit.setPlainText("first\nsecond");
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
    QString line("more");
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_append", {Obj(Str(line))})));
    // The first line seven million pixels high: past the document's reach.
    QTextCursor first(edit.document());
    QTextBlockFormat tall;
    tall.setLineHeight(7e6, QTextBlockFormat::FixedHeight);
    // The cursor was made at the start of the document, so this formats the first block, one the
    // append above has already met.
    first.setBlockFormat(tall);
    EXPECT_EQ(Call(e, "QTextEdit_append", {Obj(Str(line))}).hr, E_INVALIDARG);
    // With the plain format back the append has to be accepted again: the block's reckoned height
    // must go down as well as up.
    first.setBlockFormat(QTextBlockFormat());
    EXPECT_TRUE(Ok(Call(e, "QTextEdit_append", {Obj(Str(line))})));
    // Two blocks at the start and one from each of the two accepted appends; the refused one added
    // none.
    EXPECT_EQ(edit.document()->blockCount(), 4);
}

// Edits Qt tells no one of, made by the application's own handler while a
// change is being told or with the document's signals blocked, are reckoned
// as in a fresh document of the same content.
TEST(TextEditMembers, AppendReckonsEditsMadeUntold)
{
    // The first block, counted by the appends before, seven million pixels high.
    static const auto tall = [] {
        QTextBlockFormat f;
        f.setLineHeight(7e6, QTextBlockFormat::FixedHeight);
        return f;
    };
    // Plain function pointers, which only lambdas without captures convert to; that is why the
    // format maker above is static.
    const std::pair<const char*, void (*)(QTextDocument&)> changes[] = {
        {"re-formats the first block", [](QTextDocument& doc) { QTextCursor(&doc).setBlockFormat(tall()); }},
        {"inserts a block before it", [](QTextDocument& doc) { QTextCursor(&doc).insertBlock(tall()); }},
    };
    // Three ways for a change to escape notice: a handler connected ahead of or behind whatever
    // the first append connects, and a change made with no signal at all.
    enum Hidden { kHandlerBefore, kHandlerAfter, kSignalsBlocked };
    const std::pair<Hidden, const char*> hiddens[] = {
        {kHandlerBefore, "a handler connected before the first append"},
        {kHandlerAfter, "a handler connected after it"},
        {kSignalsBlocked, "the document's signals blocked"},
    };
    QString line("more");
    for (const auto& change : changes) {
        // Two changes by three ways make six runs, each with a window and a document of its own.
        for (const auto& hidden : hiddens) {
            SCOPED_TRACE(std::string(change.first) + ", by " + hidden.second);
            QWidget window;
            window.resize(400, 300);
            auto* edit = new QTextEdit(&window);
            // Its width stays as the text grows (a new width is reckoned anew).
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setPlainText("first\nsecond");
            window.show();
            QTextDocument& doc = *edit->document();
            // Set just before the typing, so that the handler lets the signals of the appends pass
            // and acts on one change only.
            bool armed = false;
            const auto handler = [&] {
                // Disarmed before the change is made: the change emits contentsChange itself, and
                // the handler would otherwise call itself without end.
                if (armed) armed = false, change.second(doc);
            };
            // Qt runs handlers in the order they were connected, so the place of this line and of
            // its twin after the appends is what tells the two rows apart.
            if (hidden.first == kHandlerBefore) QObject::connect(&doc, &QTextDocument::contentsChange, handler);
            CComPtr<IDispatch> e = Make(u"QTextEdit", edit);
            gui_test::OnHostThread([&] {
                // Three appends bring the document to five blocks and give the exposer earlier
                // blocks to have counted.
                for (int i = 0; i < 3; ++i) EXPECT_TRUE(Ok(Call(e, "QTextEdit_append", {Obj(Str(line))})));
            });
            if (hidden.first == kHandlerAfter) QObject::connect(&doc, &QTextDocument::contentsChange, handler);
            if (hidden.first == kSignalsBlocked) {
                // Blocks the document's signals up to the end of this branch, so the change is
                // made without a word to anyone.
                const QSignalBlocker quiet(&doc);
                change.second(doc);
            } else {
                // The user types at the end, past the counted blocks.
                armed = true;
                QTextCursor end(&doc);
                end.movePosition(QTextCursor::End);
                end.insertText("typed");
                // Still armed would mean that the handler did not run and that the rest of this
                // run would prove nothing.
                ASSERT_FALSE(armed);
            }
            const int blocks = doc.blockCount();
            auto* fresh = new QTextEdit(&window);
            // The same size gives the same line breaks, so the two edits can be compared.
            fresh->setGeometry(edit->geometry());
            // A copy of the content in an edit that has had no appends yet, so everything in it
            // has to be counted from the start.
            fresh->setDocument(doc.clone(fresh));
            CComPtr<IDispatch> f = Make(u"QTextEdit", fresh);
            gui_test::OnHostThread([&] {
                const HRESULT anew = Call(f, "QTextEdit_append", {Obj(Str(line))}).hr;
                EXPECT_EQ(anew, E_INVALIDARG);
                // The edit with a history has to give the same answer as the fresh one; an
                // outdated count would accept the line.
                EXPECT_EQ(Call(e, "QTextEdit_append", {Obj(Str(line))}).hr, anew);
            });
            // Counted after the hidden change, so this shows that the refused append added
            // nothing.
            EXPECT_EQ(doc.blockCount(), blocks);
        }
    }
}

// Extra selections and locales have no exposer class: only a copy the
// plug-in handed out goes back in.
TEST(TextEditMembers, ExtraSelectionsAndLocalesGoBackAsOwnCopies)
{
    QTextEdit source, target;
    source.setPlainText("one two");
    target.setPlainText("one two");
    QTextEdit::ExtraSelection marked;
    marked.cursor = QTextCursor(source.document());
    // From 4 to 7 in "one two" is the word "two".
    marked.cursor.setPosition(4);
    marked.cursor.setPosition(7, QTextCursor::KeepAnchor);
    marked.format.setBackground(Qt::yellow);
    source.setExtraSelections({marked});
    QIntValidator validator, other;
    // A locale set on purpose, so the other validator can only have it by way of the copy handed
    // out.
    validator.setLocale(QLocale(QLocale::German, QLocale::Germany));
    CComPtr<IDispatch> t = Make(u"QTextEdit", &target), o = Make(u"QIntValidator", &other);

    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result selections = Call(Make(u"QTextEdit", &source), "QTextEdit_extraSelections");
    Result locale = Call(Make(u"QIntValidator", &validator), "QValidator_locale");
    SetNotificator(nullptr);
    // One entry for each of the two calls, in the order they were made.
    ASSERT_EQ(notificator.types, (std::vector<std::u16string>{u"QList<QTextEdit::ExtraSelection>", u"QLocale"}));

    // The selections keep their cursors into the source's document, as Qt's copy does.
    FromHost([&] { EXPECT_EQ(Call(t, "QTextEdit_setExtraSelections", {Obj(selections.Dispatch())}).hr, S_OK); });
    ASSERT_EQ(target.extraSelections().size(), 1);
    EXPECT_EQ(target.extraSelections().first().cursor.selectedText(), "two");
    EXPECT_EQ(Call(o, "QValidator_setLocale", {Obj(locale.Dispatch())}).hr, S_OK);
    EXPECT_EQ(other.locale(), validator.locale());

    // The selection in it is the same as in the accepted list, so the refusal depends on where the
    // list comes from.
    QList<QTextEdit::ExtraSelection> mine{marked};
    QLocale myLocale(QLocale::Italian, QLocale::Italy);
    CComPtr<IDispatch> foreignSelections = Make(u"QString", &mine), foreignLocale = Make(u"QString", &myLocale);
    // Separate targets for the refused calls, still in their first state, so that the slightest
    // change to them shows at the end.
    QTextEdit empty;
    QIntValidator untouched;
    CComPtr<IDispatch> e = Make(u"QTextEdit", &empty), u = Make(u"QIntValidator", &untouched);
    // Two rows pass a real exposer of the wrong kind, an editor and a list of selections: being
    // known to the plug-in is not enough, the type has to fit too.
    const MemberCase cases[] = {
        {"selections the host made", e, "QTextEdit_setExtraSelections", {Obj(foreignSelections)}, E_INVALIDARG},
        {"the editor for its selections", e, "QTextEdit_setExtraSelections", {Obj(e)}, E_INVALIDARG},
        {"no selections", e, "QTextEdit_setExtraSelections", {Obj(nullptr)}, E_POINTER},
        {"a locale the host made", u, "QValidator_setLocale", {Obj(foreignLocale)}, E_INVALIDARG},
        {"selections for a locale", u, "QValidator_setLocale", {Obj(selections.Dispatch())}, E_INVALIDARG},
        {"no locale", u, "QValidator_setLocale", {Obj(nullptr)}, E_POINTER},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallArgs(c.d, c.member, c.args).hr, c.expected);
    }
    EXPECT_TRUE(empty.extraSelections().isEmpty());
    // A validator starts with the default locale, and the refused calls have to leave it so.
    EXPECT_EQ(untouched.locale(), QLocale());
}

TEST(TextBrowserMembers, SourcesFromATemporaryDirectory)
{
    // Declared first, so the directory and its pages are removed only after the browser is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& body) { gui_test::WriteFile(dir, name, body); };
    // Only this page has a title, which is read back through the text edit level below.
    write("one.html", "<html><head><title>One</title></head><body>first page</body></html>");
    write("two.html", "<html><body>second page</body></html>");
    QTextBrowser browser;
    CComPtr<IDispatch> b = Make(u"QTextBrowser", &browser);
    QUrl one = QUrl::fromLocalFile(dir.filePath("one.html"));
    QUrl two = QUrl::fromLocalFile(dir.filePath("two.html"));
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_setSource", {Obj(Make(u"QUrl", &one))})));
    // The page is read and shown before setSource returns, so no events need to be handled first.
    EXPECT_EQ(browser.toPlainText(), "first page");
    EXPECT_EQ(Read(Call(b, "QTextEdit_documentTitle")), "One");
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_setSource", {Obj(Make(u"QUrl", &two))})));
    EXPECT_EQ(browser.toPlainText(), "second page");
    // The second source put the first into the history, so there is now one step back.
    EXPECT_EQ(Num(Call(b, "QTextBrowser_isBackwardAvailable")), 1);
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_backward")));
    QUrl* source = Out<QUrl>(Call(b, "QTextBrowser_source"));
    ASSERT_NE(source, nullptr);
    // Going back has to restore the address as well as the text.
    EXPECT_EQ(*source, one);
    EXPECT_EQ(Num(Call(b, "QTextBrowser_isForwardAvailable")), 1);

    QVariant* loaded = Out<QVariant>(Call(b, "QTextBrowser_loadResource", {Int(QTextDocument::HtmlResource), Obj(Make(u"QUrl", &two))}));
    ASSERT_NE(loaded, nullptr);
    // loadResource returns the file's content and does not show it, so the answer is searched for
    // the page's text, markup and all.
    EXPECT_NE(loaded->toString().indexOf("second page"), -1);
    QUrl missing = QUrl::fromLocalFile(dir.filePath("missing.html"));
    loaded = Out<QVariant>(Call(b, "QTextBrowser_loadResource", {Int(QTextDocument::HtmlResource), Obj(Make(u"QUrl", &missing))}));
    ASSERT_NE(loaded, nullptr);
    // A file that is not there gives an invalid variant within a successful call, not an error
    // code.
    EXPECT_FALSE(loaded->isValid());
    // The text edit's own loadResource, statically bound: it loads nothing.
    loaded = Out<QVariant>(Call(b, "QTextEdit_loadResource", {Int(QTextDocument::HtmlResource), Obj(Make(u"QUrl", &two))}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isValid());

    QStringList paths = {dir.path()};
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_setSearchPaths", {Obj(Make(u"QStringList", &paths))})));
    QStringList* read = Out<QStringList>(Call(b, "QTextBrowser_searchPaths"));
    ASSERT_NE(read, nullptr);
    // Compared with the host's own list, which was passed by address and has to come back equal.
    EXPECT_EQ(*read, paths);
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_clearHistory")));
    EXPECT_EQ(Num(Call(b, "QTextBrowser_isBackwardAvailable")), 0);
    // The browser exposer has no widget level.
    EXPECT_EQ(NameLookup(b, "QWidget_setEnabled"), DISP_E_UNKNOWNNAME);
}

// A browser reads its source whole and lays it out at once: a file past the
// document budget, a device that never ends, a run too long to break and a
// page naming an image past the memory budget are refused, wherever the browser would find them, and the page shown stays.
TEST(TextBrowserMembers, SourcesPastTheDocumentBudgetRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& body) { gui_test::WriteFile(dir, name, body); };
    write("page.html", "<html><body>first page</body></html>");
    write("note.txt", "a short note");
    // Filled with short words until it is over 2,097,152 bytes. At five bytes a word the loop
    // stops at 2,097,155, just past the limit, and the spaces keep it free of long runs.
    QByteArray words;
    while (words.size() <= (1 << 21)) words += "word ";
    write("big.txt", words);
    write("run.txt", QByteArray(40000, 'x'));  // its square past the layout's work
    // A page naming an image, found under a search path, whose header declares more than the memory budget.
    write("huge.pbm", "P4\n20000 20000\n");
    // The page shows the image at 8 by 8, but the header declares 20000 by 20000, or 400 million
    // pixels. The small display size does not get it accepted.
    write("pictured.html", "<html><body><img src=\"huge.pbm\" width=8 height=8></body></html>");
    QTextBrowser browser;
    // Lets the relative addresses below be found, so the refusals also cover files reached through
    // a search path.
    browser.setSearchPaths({dir.path()});
    const QUrl page = QUrl::fromLocalFile(dir.filePath("page.html"));
    // Set by Qt directly; this is the page that each refused call has to leave in place.
    browser.setSource(page);
    CComPtr<IDispatch> b = Make(u"QTextBrowser", &browser);
    struct Row {
        const char* what;
        // Not const, because the exposer is made over the address of the URL in the row.
        QUrl url;
    } rows[] = {
        {"past the budget", QUrl::fromLocalFile(dir.filePath("big.txt"))},
        {"past the budget, under a search path", QUrl("big.txt")},
        {"a device that never ends", QUrl::fromLocalFile("/dev/zero")},
        {"a run too long to break", QUrl::fromLocalFile(dir.filePath("run.txt"))},
        {"a page naming an image past the budget", QUrl("pictured.html")},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Call(b, "QTextBrowser_setSource", {Obj(Make(u"QUrl", &row.url))}).hr, E_INVALIDARG);
        // Both the address and the text are checked, since a refusal coming too late could have
        // changed either one.
        EXPECT_EQ(browser.source(), page);
        EXPECT_EQ(browser.toPlainText(), "first page");
    }
    QUrl note("note.txt");
    // After the refusals the browser still takes a short file, again by a relative address, so
    // being found under a search path is no reason to refuse.
    EXPECT_TRUE(Ok(Call(b, "QTextBrowser_setSource", {Obj(Make(u"QUrl", &note))})));
    EXPECT_EQ(browser.toPlainText(), "a short note");
}

TEST(ComboBoxMembers, ItemsCurrentIndexDataAndEditableText)
{
    QComboBox combo;
    int changes = 0;
    // The signal has two overloads in Qt 5, so the one with the index has to be picked by type.
    // The lambda ignores the index and only counts.
    QObject::connect(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged), [&] { ++changes; });
    CComPtr<IDispatch> c = Make(u"QComboBox", &combo);
    QString apple("apple"), cherry("cherry"), banana("banana"), renamed("plum");
    // The last variant is left invalid, and gives an item without data.
    QVariant one(1), two(2), none;
    QStringList more = {"date", "elder"};
    QIcon icon;
    gui_test::OnHostThread([&] {
        EXPECT_TRUE(Ok(Call(c, "QComboBox_addItem", {Obj(Str(apple)), Obj(Make(u"QVariant", &one))})));
        EXPECT_TRUE(Ok(Call(c, "QComboBox_addItem_2", {Obj(Make(u"QIcon", &icon)), Obj(Str(cherry)), Obj(Make(u"QVariant", &two))})));
        // Index 1 lies between the two items added so far, giving apple, banana, cherry.
        EXPECT_TRUE(Ok(Call(c, "QComboBox_insertItem_5", {Int(1), Obj(Str(banana)), Obj(Make(u"QVariant", &none))})));
        EXPECT_TRUE(Ok(Call(c, "QComboBox_addItems", {Obj(Make(u"QStringList", &more))})));
        // The same two texts go in again at the front, so they occur twice and every earlier item
        // moves up by two.
        EXPECT_TRUE(Ok(Call(c, "QComboBox_insertItems", {Int(0), Obj(Make(u"QStringList", &more))})));
        // Three single items and twice two from the list. Banana has moved from 1 to 3, and cherry
        // from 2 to 4.
        EXPECT_EQ(Num(Call(c, "QComboBox_count")), 7);
        EXPECT_EQ(Read(Call(c, "QComboBox_itemText", {Int(3)})), "banana");
        EXPECT_TRUE(Ok(Call(c, "QComboBox_setCurrentIndex", {Int(4)})));
        EXPECT_EQ(Num(Call(c, "QComboBox_currentIndex")), 4);
        EXPECT_EQ(Read(Call(c, "QComboBox_currentText")), "cherry");
    });
    EXPECT_EQ(combo.currentText(), "cherry");
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    EXPECT_EQ(texts, (QStringList{"date", "elder", "apple", "banana", "cherry", "date", "elder"}));

    // Item data by role, found again by value and by text.
    QVariant* data = Out<QVariant>(Call(c, "QComboBox_itemData", {Int(4), Int(Qt::UserRole)}));
    ASSERT_NE(data, nullptr);
    // The value given with cherry, still attached to it after the items inserted in front.
    EXPECT_EQ(data->toInt(), 2);
    QVariant tip("a tip");
    // Another role on another item, so the two searches below have to tell roles apart as well as
    // values.
    EXPECT_TRUE(Ok(Call(c, "QComboBox_setItemData", {Int(2), Obj(Make(u"QVariant", &tip)), Int(Qt::ToolTipRole)})));
    EXPECT_EQ(combo.itemData(2, Qt::ToolTipRole).toString(), "a tip");
    int exact = Qt::MatchExactly, contains = Qt::MatchContains;
    CComPtr<IDispatch> exactFlags = Make(u"Qt::MatchFlags", &exact);
    EXPECT_EQ(Num(Call(c, "QComboBox_findData", {Obj(Make(u"QVariant", &two)), Int(Qt::UserRole), Obj(exactFlags)})), 4);
    EXPECT_EQ(Num(Call(c, "QComboBox_findData", {Obj(Make(u"QVariant", &tip)), Int(Qt::ToolTipRole), Obj(exactFlags)})), 2);
    EXPECT_EQ(Num(Call(c, "QComboBox_findText", {Obj(Str(banana)), Obj(exactFlags)})), 3);
    QString part("lde");
    // Both "elder" items contain "lde", and the first of them, at index 1, is the answer.
    EXPECT_EQ(Num(Call(c, "QComboBox_findText", {Obj(Str(part)), Obj(Make(u"Qt::MatchFlags", &contains))})), 1);
    EXPECT_EQ(Num(Call(c, "QComboBox_findText", {Obj(Str(renamed)), Obj(exactFlags)})), -1);

    // Indexes outside the items: Qt changes nothing and answers empty values.
    for (int bad : {-2, 7, INT_MAX, INT_MIN}) {
        // With seven items, 7 is the first index past the end; the other values lie further
        // outside.
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Ok(Call(c, "QComboBox_setItemText", {Int(bad), Obj(Str(renamed))})));
        EXPECT_TRUE(Ok(Call(c, "QComboBox_removeItem", {Int(bad)})));
        EXPECT_TRUE(Ok(Call(c, "QComboBox_setItemData", {Int(bad), Obj(Make(u"QVariant", &tip)), Int(Qt::UserRole)})));
        EXPECT_EQ(Read(Call(c, "QComboBox_itemText", {Int(bad)})), "");
        QVariant* d = Out<QVariant>(Call(c, "QComboBox_itemData", {Int(bad), Int(Qt::UserRole)}));
        EXPECT_TRUE(d && !d->isValid());
    }
    EXPECT_EQ(combo.count(), 7);
    EXPECT_EQ(combo.currentIndex(), 4);

    EXPECT_TRUE(Ok(Call(c, "QComboBox_removeItem", {Int(0)})));
    // The only valid index removed, against the four refused above that left the count at 7.
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.currentIndex(), 3);  // the current item moved up with the list

    // Editable text.
    EXPECT_EQ(InstanceOf(Call(c, "QComboBox_lineEdit").Dispatch()), nullptr);
    EXPECT_TRUE(Ok(Call(c, "QComboBox_setEditable", {I4(2)})));
    EXPECT_EQ(Num(Call(c, "QComboBox_isEditable")), 1);
    // Kept, because the same line edit is read through it and handed back further down.
    Result line = Call(c, "QComboBox_lineEdit");
    ASSERT_EQ(InstanceOf(line.Dispatch()), combo.lineEdit());
    EXPECT_TRUE(Ok(Call(c, "QComboBox_setEditText", {Obj(Str(renamed))})));
    EXPECT_EQ(Read(Call(c, "QComboBox_currentText")), "plum");
    // The combo box and its line edit show one text, so setting it on the one is seen on the
    // other.
    EXPECT_EQ(Read(Call(line.Dispatch(), "QLineEdit_text")), "plum");
    EXPECT_TRUE(Ok(Call(c, "QComboBox_clearEditText")));
    EXPECT_EQ(combo.currentText(), "");
    EXPECT_TRUE(Ok(Call(c, "QComboBox_setLineEdit", {Obj(nullptr)})));  // Qt warns and keeps its own
    EXPECT_NE(combo.lineEdit(), nullptr);
    EXPECT_TRUE(Ok(Call(c, "QComboBox_setLineEdit", {Obj(line.Dispatch())})));  // its own again: Qt keeps it
    // Still the same object: handing the combo box its own line edit did not delete it.
    EXPECT_EQ(combo.lineEdit(), InstanceOf(line.Dispatch()));
    EXPECT_TRUE(Ok(Call(c, "QComboBox_clear")));
    EXPECT_EQ(combo.count(), 0);
    // An empty combo box has no current item, which Qt gives as -1.
    EXPECT_EQ(Num(Call(c, "QComboBox_currentIndex")), -1);
    // At least the first item added, which becomes current by itself, and the index set to 4.
    EXPECT_GE(changes, 2);
}

TEST(ComboBoxMembers, EventAndFontComboBox)
{
    // Qt reads the event it is given: null is refused.
    QComboBox combo;
    QLineEdit line;
    QDateTimeEdit dateTime;
    // Three widgets that each have an event member of their own, so the null check is needed in
    // each of them.
    const std::vector<std::pair<CComPtr<IDispatch>, const char*>> events = {
        {Make(u"QComboBox", &combo), "QComboBox_event"},
        {Make(u"QLineEdit", &line), "QLineEdit_event"},
        {Make(u"QDateTimeEdit", &dateTime), "QDateTimeEdit_event"},
    };
    for (const auto& [exposer, member] : events) EXPECT_EQ(Call(exposer, member, {Obj(nullptr)}).hr, E_POINTER) << member;

    QFontComboBox fonts;
    CComPtr<IDispatch> f = Make(u"QFontComboBox", &fonts);
    EXPECT_TRUE(Ok(Call(f, "QFontComboBox_setWritingSystem", {I4(QFontDatabase::Latin)})));
    EXPECT_EQ(Num(Call(f, "QFontComboBox_writingSystem")), QFontDatabase::Latin);
    // The value just below the first writing system, the count itself, which is the first value
    // past the last one, and one far beyond.
    for (LONG bad : {-1, LONG(QFontDatabase::WritingSystemsCount), 1000})
        EXPECT_EQ(Call(f, "QFontComboBox_setWritingSystem", {I4(bad)}).hr, E_INVALIDARG) << bad;
    // None of the refused values replaced the system set before.
    EXPECT_EQ(fonts.writingSystem(), QFontDatabase::Latin);
    EXPECT_GT(Num(Call(f, "QComboBox_count")), 0);
    QFont* current = Out<QFont>(Call(f, "QFontComboBox_currentFont"));
    ASSERT_NE(current, nullptr);
    // Only the family is compared, with what the widget itself reports, so the result does not
    // depend on which fonts are installed.
    EXPECT_EQ(current->family(), fonts.currentFont().family());
    // The font combo box exposer has no widget level.
    EXPECT_EQ(NameLookup(f, "QWidget_setEnabled"), DISP_E_UNKNOWNNAME);
}

TEST(DateTimeMembers, EditsAndCalendarKeepQtsRanges)
{
    QDateTimeEdit edit(QDateTime(QDate(2020, 5, 17), QTime(10, 30)));
    // The format decides the section indexes used below: year 0, month 1, day 2, hour 3, minute 4.
    edit.setDisplayFormat("yyyy-MM-dd HH:mm");
    CComPtr<IDispatch> e = Make(u"QDateTimeEdit", &edit);
    // The last date lies before the lower bound on purpose, to see what the range does with it.
    QDate date(2021, 2, 28), low(2000, 1, 1), high(2030, 12, 31), past(1900, 1, 1);
    gui_test::OnHostThread([&] {
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_setDate", {Obj(Make(u"QDate", &date))})));
        QDate* read = Out<QDate>(Call(e, "QDateTimeEdit_date"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, date);
        // Only the five fields count; the dashes, the space and the colon between them do not.
        EXPECT_EQ(Num(Call(e, "QDateTimeEdit_sectionCount")), 5);
        EXPECT_EQ(Num(Call(e, "QDateTimeEdit_sectionAt", {Int(1)})), QDateTimeEdit::MonthSection);
        EXPECT_EQ(Num(Call(e, "QDateTimeEdit_sectionAt", {Int(99)})), QDateTimeEdit::NoSection);
        EXPECT_EQ(Read(Call(e, "QDateTimeEdit_sectionText", {I4(QDateTimeEdit::YearSection)})), "2021");
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_setCurrentSectionIndex", {Int(2)})));
        EXPECT_EQ(Num(Call(e, "QDateTimeEdit_currentSection")), QDateTimeEdit::DaySection);
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_setCurrentSectionIndex", {Int(-3)})));  // Qt ignores it
        EXPECT_EQ(Num(Call(e, "QDateTimeEdit_currentSectionIndex")), 2);
        // Steps the day, the section chosen above, and not the whole date; the refused -3 left it
        // current.
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_stepBy", {Int(1)})));
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_setDateRange", {Obj(Make(u"QDate", &low)), Obj(Make(u"QDate", &high))})));
        // The call succeeds although 1900 lies before 2000: the range moves the date instead of
        // refusing it.
        EXPECT_TRUE(Ok(Call(e, "QDateTimeEdit_setDate", {Obj(Make(u"QDate", &past))})));
        EXPECT_EQ(Read(Call(e, "QDateTimeEdit_displayFormat")), "yyyy-MM-dd HH:mm");
    });
    EXPECT_EQ(edit.date(), low);  // clamped into the range
    EXPECT_EQ(edit.minimumDate(), low);

    // Qt 5's whole date range, and a calendar that follows the same rules.
    QDateTimeEdit wide;
    CComPtr<IDispatch> w = Make(u"QDateTimeEdit", &wide);
    QDate* minimum = Out<QDate>(Call(w, "QDateTimeEdit_minimumDate"));
    ASSERT_NE(minimum, nullptr);
    // Compared with what Qt answers for the same widget, not with a date written down here.
    EXPECT_EQ(*minimum, wide.minimumDate());

    QCalendarWidget calendar;
    CComPtr<IDispatch> cal = Make(u"QCalendarWidget", &calendar);
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setDateRange", {Obj(Make(u"QDate", &low)), Obj(Make(u"QDate", &high))})));
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setSelectedDate", {Obj(Make(u"QDate", &date))})));
    QDate* selected = Out<QDate>(Call(cal, "QCalendarWidget_selectedDate"));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(*selected, date);
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setSelectedDate", {Obj(Make(u"QDate", &past))})));
    // The calendar treats the early date as the edit did, and moves it to the first day of the
    // range.
    EXPECT_EQ(calendar.selectedDate(), low);
    // Changes the month shown without touching the selected date, and lies within the range up to
    // 2030.
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setCurrentPage", {Int(2025), Int(7)})));
    EXPECT_EQ(Num(Call(cal, "QCalendarWidget_yearShown")), 2025);
    EXPECT_EQ(Num(Call(cal, "QCalendarWidget_monthShown")), 7);
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setFirstDayOfWeek", {I4(Qt::Monday)})));
    EXPECT_EQ(Num(Call(cal, "QCalendarWidget_firstDayOfWeek")), Qt::Monday);
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_showNextMonth")));
    // One month on from July 2025, the page set above.
    EXPECT_EQ(calendar.monthShown(), 8);
    EXPECT_TRUE(Ok(Call(cal, "QCalendarWidget_setGridVisible", {I4(5)})));
    EXPECT_EQ(Num(Call(cal, "QCalendarWidget_isGridVisible")), 1);
}

}  // namespace
