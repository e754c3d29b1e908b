// The text members' overloads side by side: arg, count, indexOf, contains and
// replace, each overload at the lengths that crashed, hung or were refused
// for nothing before. Harmful calls are refused, naming the member and the
// figure that passed its limit, and leave the text as it was; ordinary ones
// answer as Qt answers the same call on a copy. On the GUI thread, where a
// search's or a replacement's time holds the application.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <atlbase.h>

#include <deque>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"
#include "ordinary_data.h"

using namespace members_test;

namespace {

QString Said(const Result& r) { return QString::fromUtf16(r.description.data(), int(r.description.size())); }

VARIANT UI8(unsigned long long v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_UI8;
    x.ullVal = v;
    return x;
}

template <class T>
const char16_t* TypeName();
template <>
const char16_t* TypeName<QString>()
{
    return u"QString";
}
template <>
const char16_t* TypeName<QByteArray>()
{
    return u"QByteArray";
}

// What a row's arguments point at, kept where it is for the test.
struct Values {
    std::deque<QString> texts;
    std::deque<QByteArray> bytes;
    std::deque<QChar> chars;
    std::vector<CComPtr<IDispatch>> held;
    VARIANT S(const QString& t) { return Keep(Make(u"QString", &(texts.push_back(t), texts.back()))); }
    VARIANT B(const QByteArray& b) { return Keep(Make(u"QByteArray", &(bytes.push_back(b), bytes.back()))); }
    VARIANT C(QChar c) { return Keep(Make(u"QChar", &(chars.push_back(c), chars.back()))); }
    // A narrow text: the address of bytes kept here.
    VARIANT N(const QByteArray& b) { return Text((bytes.push_back(b), bytes.back()).constData()); }

private:
    VARIANT Keep(CComPtr<IDispatch> d)
    {
        held.push_back(d);
        return Obj(d);
    }
};

// A call of member on a copy of text, refused with the figure it names:
// the text stays as it was.
template <class T>
void Refused(const T& text, const char* member, const std::vector<VARIANT>& args, const char* figure)
{
    SCOPED_TRACE(member);
    T mine = text;
    const Result r = Call(Make(TypeName<T>(), &mine), member, args);
    ASSERT_EQ(r.hr, E_INVALIDARG);
    EXPECT_TRUE(Said(r).startsWith(QString::fromLatin1(member) + ": ")) << Said(r).toStdString();
    EXPECT_TRUE(Said(r).contains(QString::fromLatin1(figure))) << Said(r).toStdString();
    EXPECT_TRUE(mine == text);
}

void ExpectAnswer(const Result& r, int qt) { EXPECT_EQ(r.value.intVal, qt); }
void ExpectAnswer(const Result& r, bool qt) { EXPECT_EQ(r.value.lVal != 0, qt); }
void ExpectAnswer(const Result& r, const QString& qt)
{
    ASSERT_NE(r.Dispatch(), nullptr);
    EXPECT_TRUE(*As<QString>(r.Dispatch()) == qt);
}
void ExpectAnswer(const Result& r, const QByteArray& qt)
{
    ASSERT_NE(r.Dispatch(), nullptr);
    EXPECT_TRUE(*As<QByteArray>(r.Dispatch()) == qt);
}

// The same call answered as Qt answers it on a copy (qt: Qt's own call on
// it), the text left as Qt leaves it.
template <class T, class Qt>
void Answered(const T& text, const char* member, const std::vector<VARIANT>& args, Qt qt)
{
    SCOPED_TRACE(member);
    T mine = text, own = text;
    const Result r = Call(Make(TypeName<T>(), &mine), member, args);
    ASSERT_EQ(r.hr, S_OK) << Said(r).toStdString();
    const auto answer = qt(own);
    ExpectAnswer(r, answer);
    EXPECT_TRUE(mine == own);
}

QString Places(int n) { return QStringLiteral("%1").repeated(n); }

TEST(StringOverloads, ArgBoundsItsResultInEveryOverload)
{
    Values v;
    const QString a(32769, QLatin1Char('a')), none, places = Places(131072);
    const QChar space(' '), zero('0');
    // 131,072 places of 32,769 characters: 4.3e9 past an int (Qt wrote past
    // its block), 65,536: 2.1e9 (Qt asked for all memory), 16,384: 1 GiB.
    // Memory, not time: refused on a host's thread as well.
    const std::vector<VARIANT> four{v.S(a), v.S(none), v.S(none), v.S(none)}, one{v.S(a), Int(0), v.C(space)};
    const std::vector<VARIANT> number{Int(7), Int(32769), Int(10), v.C(space)};
    for (const bool host : {true, false}) {
        const auto run = [&] {
            Refused(places, "QString_arg_12", four, "4.3e9 characters passes the 2^24 limit");
            Refused(Places(65536), "QString_arg_12", four, "2.1e9 characters");
            Refused(Places(16384), "QString_arg_12", four, "5.4e8 characters");
            Refused(places, "QString_arg_18", one, "4.3e9 characters");
            Refused(places, "QString_arg_20", number, "4.3e9 characters");
        };
        if (host)
            gui_test::OnHostThread(run);
        else
            run();
    }
    // Every overload of two to nine texts, the first at each place.
    const std::vector<std::pair<const char*, int>> several = {
        {"QString_arg_3", 2},  {"QString_arg", 3},   {"QString_arg_12", 4}, {"QString_arg_11", 5},
        {"QString_arg_10", 6}, {"QString_arg_9", 7}, {"QString_arg_2", 8},  {"QString_arg_8", 9}};
    for (const auto& [member, count] : several) {
        std::vector<VARIANT> big{v.S(a)}, ordinary{v.S("one")};
        QStringList words{"one"};
        for (int i = 1; i < count; ++i) {
            big.push_back(v.S(none));
            ordinary.push_back(v.S(QString::number(i)));
            words << QString::number(i);
        }
        Refused(places, member, big, "4.3e9 characters");
        // The member's numbers backwards, 20,000 times: each text where Qt puts it.
        QString pattern;
        for (int i = count; i >= 1; --i) pattern += QStringLiteral("%%1 ").arg(i);
        Answered(pattern.repeated(20000), member, ordinary, [&](QString& s) {
            QString out = s;
            for (const QString& w : words) out = out.arg(w);
            return out;
        });
    }
    // Each single argument, padded to a field width of 32,769.
    Refused(places, "QString_arg_4", {I4(-7), Int(32769), Int(10), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_5", {UI4(7), Int(-32769), Int(16), v.C(zero)}, "4.3e9 characters");
    Refused(places, "QString_arg_6", {I2(7), Int(32769), Int(10), v.C(zero)}, "4.3e9 characters");
    Refused(places, "QString_arg_7", {UI2(7), Int(32769), Int(2), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_13", {UInt(7), Int(32769), Int(10), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_14", {I8(-7), Int(32769), Int(36), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_19", {UI8(7), Int(32769), Int(10), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_15", {R8(1.5), Int(32769), UI1('f'), Int(3), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_16", {UI1('x'), Int(32769), v.C(space)}, "4.3e9 characters");
    Refused(places, "QString_arg_17", {v.C(QChar('x')), Int(32769), v.C(space)}, "4.3e9 characters");
    // Ordinary widths at the same places: Qt's answer.
    Answered(places, "QString_arg_20", {Int(-7), Int(4), Int(10), v.C(zero)},
             [](QString& s) { return s.arg(-7, 4, 10, QChar('0')); });
    Answered(places, "QString_arg_14", {I8(255), Int(-6), Int(16), v.C(space)},
             [](QString& s) { return s.arg(255LL, -6, 16); });
    Answered(places, "QString_arg_15", {R8(3.25), Int(7), UI1('e'), Int(2), v.C(space)},
             [](QString& s) { return s.arg(3.25, 7, 'e', 2); });
    Answered(places, "QString_arg_17", {v.C(QChar('x')), Int(3), v.C(space)},
             [](QString& s) { return s.arg(QChar('x'), 3); });
    Answered(places, "QString_arg_18", {v.S("ab"), Int(0), v.C(space)}, [](QString& s) { return s.arg("ab"); });
    // Reckoned as Qt reckons: 1,024 places of 2^14 characters make 2^24 exactly;
    // one more character each passes. %L places, the lowest number and the field
    // width of a number count as Qt counts them.
    const QString exact = Places(1024), wide(1 << 14, QLatin1Char('w')), wider((1 << 14) + 1, QLatin1Char('w'));
    Answered(exact, "QString_arg_18", {v.S(wide), Int(0), v.C(space)}, [&](QString& s) { return s.arg(wide); });
    Refused(exact, "QString_arg_18", {v.S(wider), Int(0), v.C(space)}, "1.7e7 characters passes the 2^24 limit");
    const QString mixed = QStringLiteral("%2 %L1 %1x").repeated(512) + "%";
    Answered(mixed, "QString_arg_20", {Int(12345), Int(-(1 << 14) + 3), Int(10), v.C(zero)},
             [](QString& s) { return s.arg(12345, -(1 << 14) + 3, 10, QChar('0')); });
    Refused(mixed, "QString_arg_20", {Int(12345), Int((1 << 14) + 1), Int(10), v.C(zero)}, "passes the 2^24 limit");
    Answered(exact + "%2", "QString_arg_3", {v.S(wide), v.S(none)}, [&](QString& s) { return s.arg(wide, QString()); });
    Refused(exact + "%2", "QString_arg_3", {v.S(wider), v.S(none)}, "1.7e7 characters passes the 2^24 limit");
    // No place for the argument: Qt gives the text back and warns, quoting it
    // whole (seconds for 2^24 characters). A message's length is Qt's; past it,
    // refused where the application waits, Qt's on a host's thread.
    const QString message(32767, QLatin1Char('m')), log((1 << 24) - 1, QLatin1Char('l'));
    Answered(message, "QString_arg_19", {UI8(4), Int(2), Int(7), v.C(space)},
             [](QString& s) { return s.arg(4ULL, 2, 7); });
    Refused(log, "QString_arg_19", {UI8(4), Int(2), Int(7), v.C(space)}, "which Qt's warning quotes whole");
    Refused(log, "QString_arg_18", {v.S("ab"), Int(0), v.C(space)}, "which Qt's warning quotes whole");
    gui_test::OnHostThread([&] {
        Answered(log, "QString_arg_19", {UI8(4), Int(2), Int(7), v.C(space)},
                 [](QString& s) { return s.arg(4ULL, 2, 7); });
    });
}

TEST(StringOverloads, SearchesOfEveryNeedleKindAreBounded)
{
    Values v;
    // 70,000 x's sought in 400,000: (n - m + 1) x m = 2.3e10 comparisons (14.8 s
    // for a narrow text's count); found at once where the search ends there.
    const QByteArray xs(400000, 'x'), needle(70000, 'x'), absent = 'y' + QByteArray(69999, 'x');
    const QString xText = QString::fromLatin1(xs), needleText = QString::fromLatin1(needle);
    const QString absentText = QString::fromLatin1(absent);
    const char* const comparisons = "the search's comparisons";
    Refused(xs, "QByteArray_count_4", {v.N(needle)}, comparisons);
    Refused(xs, "QByteArray_count_2", {v.B(needle)}, comparisons);
    Refused(xText, "QString_count_4", {v.S(needleText), I4(Qt::CaseSensitive)}, comparisons);
    Refused(xs, "QByteArray_indexOf", {v.S(absentText), Int(0)}, comparisons);
    Refused(xs, "QByteArray_indexOf_2", {v.N(absent), Int(0)}, comparisons);
    Refused(xs, "QByteArray_indexOf_3", {v.B(absent), Int(0)}, comparisons);
    Refused(xs, "QByteArray_contains", {v.B(absent)}, comparisons);
    Refused(xs, "QByteArray_contains_2", {v.N(absent)}, comparisons);
    Refused(xText, "QString_indexOf_2", {v.S(absentText), Int(0), I4(Qt::CaseSensitive)}, comparisons);
    Refused(xText, "QString_contains_3", {v.S(absentText), I4(Qt::CaseInsensitive)}, comparisons);
    Answered(xs, "QByteArray_indexOf", {v.S(needleText), Int(5)}, [&](QByteArray& s) { return s.indexOf(needle, 5); });
    Answered(xs, "QByteArray_indexOf_2", {v.N(needle), Int(0)},
             [&](QByteArray& s) { return s.indexOf(needle.constData()); });
    Answered(xs, "QByteArray_indexOf_3", {v.B(needle), Int(0)}, [&](QByteArray& s) { return s.indexOf(needle); });
    Answered(xs, "QByteArray_contains_2", {v.N(needle)}, [&](QByteArray& s) { return s.contains(needle.constData()); });
    Answered(xText, "QString_indexOf_2", {v.S(needleText), Int(0), I4(Qt::CaseSensitive)},
             [&](QString& s) { return s.indexOf(needleText); });
    // A log's words and lines, however the needle comes.
    const QByteArray log = ordinary::Log(1 << 20).toUtf8();
    const QString logText = QString::fromUtf8(log);
    const QByteArray line = log.mid(700000, 300);
    Answered(log, "QByteArray_count_4", {v.N("connection")}, [](QByteArray& s) { return s.count("connection"); });
    Answered(log, "QByteArray_count_2", {v.B("ERROR")}, [](QByteArray& s) { return s.count(QByteArray("ERROR")); });
    Answered(log, "QByteArray_count_3", {UI1('\n')}, [](QByteArray& s) { return s.count('\n'); });
    Answered(logText, "QString_count_4", {v.S("reset by peer"), I4(Qt::CaseInsensitive)},
             [](QString& s) { return s.count("reset by peer", Qt::CaseInsensitive); });
    Answered(log, "QByteArray_indexOf", {v.S(QString::fromUtf8(line)), Int(0)},
             [&](QByteArray& s) { return s.indexOf(line); });
    Answered(log, "QByteArray_indexOf_2", {v.N(line), Int(-5000)},
             [&](QByteArray& s) { return s.indexOf(line.constData(), -5000); });
    Answered(log, "QByteArray_indexOf_4", {UI1('\n'), Int(10)}, [](QByteArray& s) { return s.indexOf('\n', 10); });
    Answered(log, "QByteArray_contains_2", {v.N("polling the queue")},
             [](QByteArray& s) { return s.contains("polling the queue"); });
}

TEST(StringOverloads, ReplacementsCountWhatQtReplaces)
{
    Values v;
    // A 9.5 MB log's line ends made CR LF: the real result (10.1 MB), answered
    // as Qt answers on the GUI thread too, in both classes.
    const QByteArray log = ordinary::Log(9500000).toUtf8();
    const QString logText = QString::fromUtf8(log);
    Answered(log, "QByteArray_replace_10", {v.B("\n"), v.B("\r\n")},
             [](QByteArray& s) { return s.replace("\n", "\r\n"); });
    Answered(logText, "QString_replace_6", {v.S("\n"), v.S("\r\n"), I4(Qt::CaseSensitive)},
             [](QString& s) { return s.replace("\n", "\r\n"); });
    // Every other overload on a smaller log, each needle and replacement kind.
    const QByteArray small = log.left(1 << 20);
    const QString smallText = QString::fromUtf8(small);
    const auto crlf = [](QByteArray& s) { return s.replace("\n", "\r\n"); };
    Answered(small, "QByteArray_replace", {UI1('\n'), v.N("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_2", {v.B("\n"), v.N("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_3", {v.N("\n"), v.B("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_4", {v.S("\n"), v.N("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_5", {v.S("\n"), v.B("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_6", {UI1('\n'), v.S("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_8", {v.N("\n"), v.N("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_11", {UI1('\n'), v.B("\r\n")}, crlf);
    Answered(small, "QByteArray_replace_12", {UI1('\n'), UI1(' ')}, [](QByteArray& s) { return s.replace('\n', ' '); });
    const auto crlfText = [](QString& s) { return s.replace("\n", "\r\n"); };
    Answered(smallText, "QString_replace", {UI1('\n'), v.S("\r\n"), I4(Qt::CaseSensitive)}, crlfText);
    Answered(smallText, "QString_replace_8", {v.C('\n'), v.S("\r\n"), I4(Qt::CaseSensitive)}, crlfText);
    Answered(smallText, "QString_replace_9", {v.C('\n'), v.C(' '), I4(Qt::CaseSensitive)},
             [](QString& s) { return s.replace('\n', ' '); });
    Answered(smallText, "QString_replace_6", {v.S("ERROR"), v.S("Error"), I4(Qt::CaseInsensitive)},
             [](QString& s) { return s.replace("error", "Error", Qt::CaseInsensitive); });
    // Results past 2^24: every byte of 2^23 + 1 made two, in every overload.
    const QByteArray as((1 << 23) + 1, 'a');
    const QString asText = QString::fromLatin1(as);
    const char* const longer = "the text's new length 1.7e7 characters passes the 2^24 limit";
    Refused(as, "QByteArray_replace", {UI1('a'), v.N("bb")}, longer);
    Refused(as, "QByteArray_replace_2", {v.B("a"), v.N("bb")}, longer);
    Refused(as, "QByteArray_replace_3", {v.N("a"), v.B("bb")}, longer);
    Refused(as, "QByteArray_replace_4", {v.S("a"), v.N("bb")}, longer);
    Refused(as, "QByteArray_replace_5", {v.S("a"), v.B("bb")}, longer);
    Refused(as, "QByteArray_replace_6", {UI1('a'), v.S("bb")}, longer);
    Refused(as, "QByteArray_replace_8", {v.N("a"), v.N("bb")}, longer);
    Refused(as, "QByteArray_replace_10", {v.B("a"), v.B("bb")}, longer);
    Refused(as, "QByteArray_replace_11", {UI1('a'), v.B("bb")}, longer);
    Refused(asText, "QString_replace", {UI1('a'), v.S("bb"), I4(Qt::CaseSensitive)}, longer);
    Refused(asText, "QString_replace_6", {v.S("A"), v.S("bb"), I4(Qt::CaseInsensitive)}, longer);
    Refused(asText, "QString_replace_8", {v.C('a'), v.S("bb"), I4(Qt::CaseSensitive)}, longer);
    // Within 2^24, but Qt moves the rest of the text at each batch: 2^22
    // characters each made two moved 8.6e9 (seconds on the GUI thread), as
    // did 2^22 pairs each made one.
    const char* const moves = "the replacement's moves of the text";
    Refused(asText.left(1 << 22), "QString_replace_6", {v.S("a"), v.S("bb"), I4(Qt::CaseSensitive)}, moves);
    Refused(asText.left(1 << 22), "QString_replace_8", {v.C('a'), v.S("bb"), I4(Qt::CaseSensitive)}, moves);
    Refused(QStringLiteral("ab").repeated(1 << 22), "QString_replace_6", {v.S("ab"), v.S("a"), I4(Qt::CaseSensitive)},
            moves);
    Refused(as.left(1 << 23), "QByteArray_replace_10", {v.B("a"), v.B("bb")}, moves);
    // A byte array shrinks without moving its rest each time, and a text
    // of equal length is replaced in place: Qt's answer.
    Answered(as.left(1 << 23), "QByteArray_replace_10", {v.B("aa"), v.B("b")},
             [](QByteArray& s) { return s.replace("aa", "b"); });
    Answered(asText.left(1 << 22), "QString_replace_6", {v.S("a"), v.S("b"), I4(Qt::CaseSensitive)},
             [](QString& s) { return s.replace("a", "b"); });
}

// An enumeration's value that Qt takes as the integer it is (a mode Qt does
// not know acts as one it does) is reckoned as that integer by the guards,
// never held in the enumeration's type: the guards' own code stays defined
// behaviour (the sanitizer stops the test otherwise).
TEST(ScriptEnums, GuardsReckonThemAsIntegers)
{
    QTextEdit edit;
    edit.setPlainText(ordinary::Prose(5000));
    edit.resize(400, 300);
    edit.show();
    CComPtr<IDispatch> e = Make(u"QTextEdit", &edit);
    EXPECT_EQ(Call(e, "QTextEdit_setWordWrapMode", {I4(829)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QTextEdit_setLineWrapColumnOrWidth", {Int(40)}).hr, S_OK);
    EXPECT_EQ(Call(e, "QTextEdit_setLineWrapMode", {I4(QTextEdit::FixedColumnWidth)}).hr, S_OK);
    QWidget w;
    EXPECT_EQ(Call(Make(u"QWidget", &w), "QWidget_setWindowModality", {I4(829)}).hr, S_OK);
    EXPECT_EQ(Call(Make(u"QWidget", &w), "QWidget_setWindowModality", {I4(Qt::NonModal)}).hr, S_OK);
    // A pattern of a case sensitivity Qt reads as sensitive, searched where
    // its tries are reckoned, and a first match the guard's own search finds,
    // answered in a caret mode Qt reads as none.
    QRegExp aToB("a.*b");
    CComPtr<IDispatch> rx = Make(u"QRegExp", &aToB);
    EXPECT_EQ(Call(rx, "QRegExp_setCaseSensitivity", {I4(829)}).hr, S_OK);
    QString lateMatch = QString(60000, QChar('-')) + "ab" + QString(10000, QChar('a'));
    CComPtr<IDispatch> text = Make(u"QString", &lateMatch);
    const Result at = Call(rx, "QRegExp_indexIn", {Obj(text), Int(0), I4(829)});
    ASSERT_EQ(at.hr, S_OK) << Said(at).toStdString();
    EXPECT_EQ(at.value.intVal, QRegExp(aToB).indexIn(lateMatch, 0, QRegExp::CaretMode(829)));
    EXPECT_EQ(at.value.intVal, 60000);
}

}  // namespace
