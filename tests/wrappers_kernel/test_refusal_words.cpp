// Every refusal says why: for one member of each guard word, the caller's
// EXCEPINFO names the member (its source and the head of its description),
// the rule that refused it, and where the word bounds a figure, the figure
// and its limit; its scode stays the refusal's HRESULT. Each row is called
// from a host thread (a widget's member answers from the GUI thread, its
// words travel back) and from the GUI thread.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTableWidgetItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <atlbase.h>

#include <climits>
#include <climits>
#include <functional>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"

using namespace members_test;

namespace {

// What the rows refuse, made on the GUI thread.
struct Objects {
    // The At row asks this string for index 7, and its message counts the 3 characters here.
    QString abc{"abc"};
    QByteArray bytes{"abc"};
    LONG ok = 0;
    // A run of n letters without a b costs a*a*b about n squared over 2 steps: 200000 squared over
    // 2 is the 2e10 the Searched row expects.
    QString run = QString(200000, QLatin1Char('a'));
    // Longer than 2^20 = 1048576 characters, so a split at the commas reaches the limit on parts.
    // Searching it for the 1000 characters of excerpt would take about 1.1e9 comparisons in full;
    // the Sought row expects 2.7e8, which is 2^28 rounded, so the figure reported there is the
    // size of the limit and not the whole product.
    QString commas = QString(1100000, QLatin1Char(','));
    QString excerpt = QString(1000, QLatin1Char(','));
    QString wide = QString(3000, QLatin1Char('W'));
    QRegExp twoRuns{"a*a*b"};
    QRegExp comma{","};
    QRegExp rx;
    QChar x{'x'};
    QVector<int> numbers;
    // At 4 bytes a pixel this is 20000 * 20000 * 4 = 1.6e9 bytes, the figure the WidgetSize row
    // expects.
    QSize huge{20000, 20000};
    QPixmap pixmap{10, 10};
    QTableWidget table{100, 100};
    // Has no owner until the constructor's setItem gives it to the table, which deletes it from
    // then on.
    QTableWidgetItem* item = new QTableWidgetItem;
    QString longText = QString(40000, QLatin1Char('x'));
    QIcon icon;
    QImage image{10, 10, QImage::Format_ARGB32};
    // QRect's right edge is left + width - 1, so this one ends at 2^25-1, the figure of the
    // Bounded row.
    QRect far{0, 0, 1 << 25, 1};
    QPainterPath square, distant;
    // Never begun on a device, so it is inactive, which is what the ActivePainter row needs.
    QPainter idle;
    QTextDocument document{"text"};
    // Belongs to nobody until addLayout in the constructor puts it under the window's layout.
    QVBoxLayout* column = new QVBoxLayout;
    QWidget window;
    QLabel* label = new QLabel("status");
    QMenu menu;
    QSplitter splitter;
    // A splitter's state whose list of sizes counts more than its bytes hold.
    QByteArray state = QByteArray::fromHex("000000ff00000000000003e8");
    QEventLoop::ProcessEventsFlags waiting = QEventLoop::WaitForMoreEvents;

    // The label and the column end up under the window and the item in the table, so their owners
    // delete them and no destructor is needed here.
    Objects()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addLayout(column);
        table.setItem(0, 0, item);
        square.addRect(0, 0, 10, 10);
        distant.moveTo(0, 0);
        // 3e7 lies past 2^24-1 = 16777215, the limit in the Clipped row's message; the path's
        // other coordinates stay far below it.
        distant.lineTo(3e7, 0);
        distant.lineTo(0, 5);
        window.resize(400, 300);
        window.show();
    }
    // Hands Make the string's address, so the string has to outlive the use of the returned
    // object. The non-const reference keeps a temporary from being passed by mistake.
    CComPtr<IDispatch> Text(QString& s) { return Make(u"QString", &s); }
};

// One refusal: the call that provokes it and what must come back. The word becomes the test's
// name, and the member is expected both as the error's source and at the head of its description.
struct Row {
    const char* word;
    const char* member;
    std::function<Result(Objects&)> call;
    // Compared for equality, so another failure code does not pass for the expected one.
    HRESULT hr;
    const char* figure;  // what the word says of the figure and its limit (null: it names none)
    // A bound of time, said only where the work holds the application: from a
    // host's thread Qt runs the call, in the host's own time.
    bool timed = false;
};

// The lambdas capture nothing and get their objects as an argument, so initialising this table
// makes no widget or string; that happens inside the test body. A new row needs a word that
// differs from the others in its letters and digits, because the test names are built from those.
const Row kRows[] = {
    {"At", "QString_at", [](Objects& o) { return Call(o.Text(o.abc), "QString_at", {Int(7)}); }, E_INVALIDARG,
     "index 7 is outside the 3 there are"},
    {"TextLength", "QString_fill",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_fill", {Obj(Make(u"QChar", &o.x)), Int(1 << 25)}); },
     E_INVALIDARG, "the text's length 2^25 characters passes the 2^24 limit"},
    {"Budget", "QString_reserve", [](Objects& o) { return Call(o.Text(o.abc), "QString_reserve", {Int(1 << 30)}); },
     E_INVALIDARG, "the memory allocated at once 2^31 bytes passes the 2^28 limit"},
    {"Count", "QString_reserve", [](Objects& o) { return Call(o.Text(o.abc), "QString_reserve", {Int(-1)}); },
     E_INVALIDARG, "the count -1 is outside 0 to 2^31-1"},
    {"Made", "QVector_int__fill",
     [](Objects& o) { return Call(Make(u"QVector<int>", &o.numbers), "QVector_int__fill", {Int(1), Int(1 << 23)}); },
     E_INVALIDARG, "the elements made one by one 2^23 passes the 2^22 limit"},
    {"Searched", "QString_contains_4",
     [](Objects& o) {
         // The pattern's two adjacent a* can share out a run in many ways, and without a b each of
         // them fails; that is where the quadratic work comes from.
         return Call(o.Text(o.run), "QString_contains_4", {Obj(Make(u"QRegExp", &o.twoRuns))});
     },
     E_INVALIDARG, "the pattern's match work 2e10 steps passes the 2^25 limit", true},
    {"Pattern", "QRegExp_setPattern",
     [](Objects& o) {
         // Three nested repetitions of 1000 expand to 1000 * 1000 * 1000 = 1e9 states against a
         // limit of 2^14 = 16384. The string is static because Text passes on its address.
         static QString nested("((a{1000}){1000}){1000}");
         return Call(Make(u"QRegExp", &o.rx), "QRegExp_setPattern", {Obj(o.Text(nested))});
     },
     E_INVALIDARG, "the pattern's states, its repetitions expanded, 1e9 passes the 2^14 limit"},
    {"Sought", "QString_count_4",
     [](Objects& o) { return Call(o.Text(o.commas), "QString_count_4", {Obj(o.Text(o.excerpt)), I4(Qt::CaseSensitive)}); },
     E_INVALIDARG, "the search's comparisons 2.7e8 passes the 2^28 limit", true},
    {"SplitParts", "QString_split",
     [](Objects& o) { return Call(o.Text(o.commas), "QString_split", {Obj(Make(u"QRegExp", &o.comma)), I4(0)}); },
     E_INVALIDARG, "the split's parts (the pattern's matches) 2^20 reaches the 2^20 limit"},
    {"Normalized", "QString_normalized",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_normalized", {I4(9), I4(0)}); }, E_INVALIDARG,
     "the mode is none of Qt's four normalization forms"},
    {"FormatBase", "QString_number", [](Objects& o) { return Call(o.Text(o.abc), "QString_number", {I4(5), Int(1)}); },
     E_INVALIDARG, "the number base 1 is outside 2 to 36"},
    {"ParseBase", "QString_toInt",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_toInt", {RefI4(&o.ok), Int(40)}); }, E_INVALIDARG,
     "the number base (0: from the prefix) 40 is outside 2 to 36"},
    {"Precision", "QString_setNum",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_setNum", {R4(1.5f), UI1('f'), Int(5000)}); }, E_INVALIDARG,
     "the precision's digits 5000 is outside -1 to 1000"},
    {"Range", "QByteArray_replace_9",
     [](Objects& o) {
         // The end is position plus count, 1 + 2147483647 = 2^31, one more than an int holds. The
         // message has to show the true sum, so a sum wrapped to a negative number would fail this
         // row.
         return Call(Make(u"QByteArray", &o.bytes), "QByteArray_replace_9",
                     {Int(1), Int(INT_MAX), Obj(Make(u"QByteArray", &o.bytes))});
     },
     E_INVALIDARG, "the range's end 2^31 passes the 2^31-1 limit"},
    {"GrownText", "QByteArray_insert_4",
     [](Objects& o) { return Call(Make(u"QByteArray", &o.bytes), "QByteArray_insert_4", {Int(1 << 24), UI1('x')}); },
     E_INVALIDARG, "the text's new length 1.7e7 characters passes the 2^24 limit"},
    {"Pixels", "QPixmap_copy",
     [](Objects& o) {
         // The area asked for is what counts, not the 10 by 10 source: 20000 * 20000 * 4 bytes =
         // 1.6e9, against 2^28 = 268435456.
         return Call(Make(u"QPixmap", &o.pixmap), "QPixmap_copy", {Int(0), Int(0), Int(20000), Int(20000)});
     },
     E_INVALIDARG, "the image's pixels 1.6e9 bytes passes the 2^28 limit"},
    {"WidgetSize", "QWidget_setBaseSize",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_setBaseSize", {Obj(Make(u"QSize", &o.huge))}); },
     E_INVALIDARG, "the image's pixels 1.6e9 bytes passes the 2^28 limit"},
    {"TextGrowth", "QLabel_setText",
     [](Objects& o) { return Call(Make(u"QLabel", o.label), "QLabel_setText", {Obj(o.Text(o.wide))}); }, E_INVALIDARG,
     "the window's width grown"},
    {"SplitterState", "QSplitter_restoreState",
     [](Objects& o) {
         return Call(Make(u"QSplitter", &o.splitter), "QSplitter_restoreState", {Obj(Make(u"QByteArray", &o.state))});
     },
     E_INVALIDARG, "1000 entries passes the 0 limit"},
    {"NotNull", "QMenu_addMenu", [](Objects& o) { return Call(Make(u"QMenu", &o.menu), "QMenu_addMenu", {Obj(nullptr)}); },
     E_POINTER, "the object argument is null"},
    {"Adopted", "QWidget_setParent",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_setParent", {Obj(Make(u"QWidget", o.label))}); },
     E_INVALIDARG, "the object is the new parent or owns it"},
    {"MainLoop", "QCoreApplication_exec",
     [](Objects&) { return Call(Make(u"QCoreApplication", QCoreApplication::instance()), "QCoreApplication_exec"); },
     E_ACCESSDENIED, "the application's main loop never runs inside a call"},
    {"Require", "QCoreApplication_processEvents_2",
     [](Objects& o) {
         // The expected text is the name of the refused flag, since this rule bounds no number.
         return Call(Make(u"QCoreApplication", QCoreApplication::instance()), "QCoreApplication_processEvents_2",
                     {Obj(Make(u"QFlags<enum QEventLoop::ProcessEventsFlag>", &o.waiting))});
     },
     E_INVALIDARG, "WaitForMoreEvents"},
    {"Require(false, hr)", "QErrorMessage_qtHandler",
     [](Objects&) { return Call(Make(u"QErrorMessage", nullptr), "QErrorMessage_qtHandler"); }, E_ACCESSDENIED,
     nullptr},
    {"RangeNegative", "QByteArray_replace_9",
     [](Objects& o) {
         // The same member as in the Range row, refused for another reason: here the end, -1 + 0,
         // would pass an upper bound, so the sign has to be checked on its own.
         return Call(Make(u"QByteArray", &o.bytes), "QByteArray_replace_9",
                     {Int(-1), Int(0), Obj(Make(u"QByteArray", &o.bytes))});
     },
     E_INVALIDARG, "the position or the count is negative"},
    {"Insertion", "QTableWidget_removeRow",
     [](Objects& o) { return Call(Make(u"QTableWidget", &o.table), "QTableWidget_removeRow", {Int(INT_MAX)}); },
     E_INVALIDARG, "the insertion's end 2^31 passes the"},
    {"Enum", "QIcon_pixmap",
     [](Objects& o) { return Call(Make(u"QIcon", &o.icon), "QIcon_pixmap", {Int(16), I4(7), I4(0)}); }, E_INVALIDARG,
     "index 7 is outside the 4 there are"},
    {"Rect", "QWidget_resize_2",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_resize_2", {Int(1 << 25), Int(10)}); },
     E_INVALIDARG, "the rectangle's end"},
    {"Bounded", "QImage_copy_4",
     [](Objects& o) { return Call(Make(u"QImage", &o.image), "QImage_copy_4", {Obj(Make(u"QRect", &o.far))}); },
     E_INVALIDARG, "the rectangle's end 2^25-1 is outside -(2^24-1) to 2^24-1"},
    {"Length", "QBoxLayout_addSpacing",
     [](Objects& o) { return Call(Make(u"QVBoxLayout", o.column), "QBoxLayout_addSpacing", {Int(1 << 25)}); },
     E_INVALIDARG, "the length in pixels 2^25 is outside -(2^24-1) to 2^24-1"},
    {"ItemText", "QTableWidgetItem_setText",
     [](Objects& o) {
         // 40000 characters against 2^15-1 = 32767.
         return Call(Make(u"QTableWidgetItem", o.item), "QTableWidgetItem_setText", {Obj(o.Text(o.longText))});
     },
     E_INVALIDARG, "the item's text 40000 characters passes the 2^15-1 limit"},
    {"Clipped", "QPainterPath_intersected",
     [](Objects& o) {
         // The square called on is within bounds and the argument is not, so the argument's points
         // have to be checked as well.
         return Call(Make(u"QPainterPath", &o.square), "QPainterPath_intersected",
                     {Obj(Make(u"QPainterPath", &o.distant))});
     },
     E_INVALIDARG, "a point's coordinate (either sign) 3e7 passes the 2^24-1 limit"},
    {"ActivePainter", "QTextDocument_drawContents",
     [](Objects& o) {
         // Static so that its address stays valid after the lambda returns. It is empty on
         // purpose: the refusal expected is the painter's.
         static QRectF none;
         return Call(Make(u"QTextDocument", &o.document), "QTextDocument_drawContents",
                     {Obj(Make(u"QPainter", &o.idle)), Obj(Make(u"QRectF", &none))});
     },
     E_INVALIDARG, "the painter is not active"},
};

// Passes the length explicitly, so an empty source or description becomes an empty string and the
// conversion does not depend on a terminator.
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), int(s.size())); }

// Carries nothing but the Row. The objects are made in the test body, so what one row's calls do
// to them cannot reach the next row.
class RefusalWords : public testing::TestWithParam<Row>
{
};

TEST_P(RefusalWords, NameTheMemberTheRuleAndTheFigure)
{
    const Row& row = GetParam();
    // Made here on the GUI thread before any host thread calls in, and shared by both passes: the
    // second pass also shows that the first refusal left the objects as they were, since the same
    // figures are expected again.
    Objects objects;
    // ASSERT_EQ returns from this lambda alone, so a wrong result on the host thread does not keep
    // the GUI thread's check from running.
    auto check = [&](const char* from) {
        SCOPED_TRACE(from);
        const Result r = row.call(objects);
        ASSERT_EQ(r.hr, row.hr);
        const QString description = Q(r.description), member = QString::fromLatin1(row.member);
        EXPECT_EQ(Q(r.source), member);
        EXPECT_TRUE(description.startsWith(member + ": ")) << description.toStdString();
        // A made member names the rule that refused it: a row of the guard
        // rules or the member's exception line, with its statement.
        EXPECT_TRUE(description.contains("(rule guards.rules:") || description.contains(".exceptions:"))
            << description.toStdString();
        // A null figure skips this check; the Require(false, hr) row uses that.
        if (row.figure) EXPECT_TRUE(description.contains(row.figure)) << description.toStdString();
    };
    // The timed rows, Searched and Sought, are checked from the GUI thread alone, because from a
    // host thread their call is not expected to be refused.
    if (!row.timed) gui_test::OnHostThread([&] { check("from a host thread"); });
    check("from the GUI thread");
}

INSTANTIATE_TEST_SUITE_P(Words, RefusalWords, testing::ValuesIn(kRows), [](const testing::TestParamInfo<Row>& info) {
    std::string name;
    // GoogleTest takes letters, digits and underscores in a parameter's name, so the rest is
    // dropped: "Require(false, hr)" becomes Requirefalsehr, still distinct from Require. Two words
    // that differ in punctuation alone would collide.
    for (const char* c = info.param.word; *c; ++c)
        if (isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// Words a failure brings back stay with the call they belong to: a refusal
// on the GUI thread leaves that thread's own error information as it was,
// and a failure without words of its own (a hand-written member's, the
// kernel's own checks) is named by the dispatch path.
TEST(RefusalWords, KernelFailuresAreNamedAndNothingStaysBehind)
{
    QString text("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    // Nine null objects make the call fail without a rule's text, so the description must be the
    // plain form, the member's name and the name of the HRESULT.
    const Result hand = Call(s, "QString_arg_8", {Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr),
                                                  Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr)});
    EXPECT_EQ(hand.hr, E_POINTER);
    EXPECT_EQ(Q(hand.source), "QString_arg_8");
    EXPECT_EQ(Q(hand.description), "QString_arg_8: failed with E_POINTER");

    // A deleted object says so.
    auto* doomed = new QWidget;
    // Wrapped before the delete: the object has to notice that its widget died after it was made.
    CComPtr<IDispatch> gone = Make(u"QWidget", doomed);
    delete doomed;
    gui_test::OnHostThread([&] {
        const Result r = Call(gone, "QWidget_show");
        EXPECT_EQ(r.hr, E_INVALIDARG);
        EXPECT_EQ(Q(r.description), "QWidget_show: the object is deleted");
    });

    // The GUI thread's own error information survives a refused member it serves.
    CComPtr<ICreateErrorInfo> made;
    ASSERT_EQ(CreateErrorInfo(&made), S_OK);
    // SetDescription takes a non-const pointer, hence the cast.
    made->SetDescription(const_cast<LPOLESTR>(u"the GUI thread's own"));
    CComQIPtr<IErrorInfo> own(made);
    // Error information is kept per thread, so this marks the GUI thread's slot and leaves the
    // host thread's alone.
    SetErrorInfo(0, own);
    QWidget w;
    QSize huge(20000, 20000);
    gui_test::OnHostThread([&] {
        // The refusal arises on the GUI thread while it serves this call, so its words must reach
        // the host thread without staying in the slot marked above.
        const Result r = Call(Make(u"QWidget", &w), "QWidget_setBaseSize", {Obj(Make(u"QSize", &huge))});
        EXPECT_TRUE(Q(r.description).startsWith("QWidget_setBaseSize: ")) << Q(r.description).toStdString();
        // A later success leaves nothing for the next failure to pick up.
        EXPECT_EQ(Call(s, "QString_at", {Int(0)}).hr, S_OK);
        // Follows a refusal with words and then a success. If either had left words behind, they
        // would show up here in place of the plain form.
        const Result bare = Call(s, "QString_arg_8", {Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr),
                                                      Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr)});
        EXPECT_EQ(Q(bare.description), "QString_arg_8: failed with E_POINTER");
    });
    // A raw pointer, because GetErrorInfo hands its caller a reference, released below.
    IErrorInfo* left = nullptr;
    // GetErrorInfo returns S_FALSE when the slot is empty, so S_OK already shows that something is
    // left; the comparison of pointers then shows that it is the very object set before the calls.
    ASSERT_EQ(GetErrorInfo(0, &left), S_OK);
    EXPECT_EQ(left, own.p);
    if (left) left->Release();
}

}  // namespace
