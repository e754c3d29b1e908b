// Long searches whose guard runs Qt's own search of a part of the text and
// hands that answer back: every member answers as Qt does on the same data,
// where the occurrence or match lies inside the part, at its cut, just past
// it or nowhere, from negative places, in every caret mode and case
// sensitivity; a pattern records the match (captures, matched length) Qt's
// own search records.
#include <gtest/gtest.h>

#include <QtCore/QByteArrayMatcher>
#include <QtCore/QRegExp>
#include <QtCore/QStringList>
#include <QtCore/QStringMatcher>

#include <string>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

long Num(const Result& r) { return r.value.vt == VT_INT ? r.value.intVal : r.value.lVal; }

std::string Said(const Result& r) { return QString::fromStdU16String(r.description).toStdString(); }

// n lower-case letters without a pattern of their own (a fixed generator).
QString Letters(int n, unsigned seed)
{
    QString s(n, QChar('a'));
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = QChar('a' + int((seed >> 16) % 26));
    }
    return s;
}

// Text is sought in texts of 2^20 characters: a sought text of 300 is
// compared at up to 2^28 / 300 places of Qt's own search of a part. The
// part's last place from `from` is kLastInPart; the last search's part
// begins kLastSearchCut places into the text.
constexpr int kLength = 1 << 20, kSought = 300;
constexpr int kPlaces = (1 << 28) / kSought;
constexpr int kLastInPart = kPlaces - 1;
constexpr int kLastSearchCut = kLength - kSought + 1 - kPlaces;

struct Occurrence {
    const char* what;
    std::vector<int> at;  // where the sought text is put
    int from;
    Qt::CaseSensitivity cs;
};

}  // namespace

// A text's first and last occurrence, through QString's, QByteArray's and the
// matchers' members, against Qt's own answers on the same data.
TEST(SearchAnswers, TextsAnswerAsQtWhereverTheOccurrenceLies)
{
    const QString sought = Letters(kSought, 7);
    const Occurrence cases[] = {
        {"well inside the part", {100000}, 0, Qt::CaseSensitive},
        {"at the part's last place", {kLastInPart}, 0, Qt::CaseSensitive},
        {"just past the part", {kLastInPart + 1}, 0, Qt::CaseSensitive},
        {"nowhere", {}, 0, Qt::CaseSensitive},
        {"two, the first in the part", {5000, 600000}, 0, Qt::CaseSensitive},
        {"from a place counted from the end", {300000}, -(kLength - 200000), Qt::CaseSensitive},
        {"from before the start", {300000}, -kLength - 5, Qt::CaseSensitive},
        {"from a place the text has no room after", {300000}, kLength - 10, Qt::CaseSensitive},
        {"in any case", {100000}, 0, Qt::CaseInsensitive},
        {"in any case at the last search's cut", {kLastSearchCut}, -1, Qt::CaseInsensitive},
        {"at the last search's cut", {kLastSearchCut}, -1, Qt::CaseSensitive},
        {"just before the last search's cut", {kLastSearchCut - 1}, -1, Qt::CaseSensitive},
        {"near the end", {kLength - 1000}, -1, Qt::CaseSensitive},
        {"near the end, from a place before it", {kLength - 1000, 500000}, kLength - 2000, Qt::CaseSensitive},
    };
    for (const Occurrence& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = Letters(kLength, 3);
        // Sought in upper case where the case is any: found only that way.
        const QString put = c.cs != Qt::CaseSensitive ? sought.toUpper() : sought;
        for (int at : c.at) text.replace(at, kSought, put);
        QString s = sought;
        QByteArray bytes = text.toLatin1(), soughtBytes = sought.toLatin1();
        CComPtr<IDispatch> t = Make(u"QString", &text), so = Make(u"QString", &s);
        CComPtr<IDispatch> b = Make(u"QByteArray", &bytes), sb = Make(u"QByteArray", &soughtBytes);
        const auto same = [&](const char* member, const Result& r, long qt) {
            ASSERT_EQ(r.hr, S_OK) << member << ": " << Said(r);
            EXPECT_EQ(Num(r), qt) << member;
        };
        same("QString_indexOf_2", Call(t, "QString_indexOf_2", {Obj(so), Int(c.from), I4(c.cs)}),
             text.indexOf(sought, c.from, c.cs));
        same("QString_lastIndexOf_3", Call(t, "QString_lastIndexOf_3", {Obj(so), Int(c.from), I4(c.cs)}),
             text.lastIndexOf(sought, c.from, c.cs));
        same("QString_contains_3", Call(t, "QString_contains_3", {Obj(so), I4(c.cs)}), text.contains(sought, c.cs));
        QStringMatcher matcher(sought, c.cs);
        same("QStringMatcher_indexIn", Call(Make(u"QStringMatcher", &matcher), "QStringMatcher_indexIn", {Obj(t), Int(c.from)}),
             c.from > text.size() ? -1 : matcher.indexIn(text, c.from));
        if (c.cs != Qt::CaseSensitive) continue;  // a byte array's searches have one case
        same("QByteArray_indexOf_3", Call(b, "QByteArray_indexOf_3", {Obj(sb), Int(c.from)}), bytes.indexOf(soughtBytes, c.from));
        same("QByteArray_lastIndexOf_3", Call(b, "QByteArray_lastIndexOf_3", {Obj(sb), Int(c.from)}),
             bytes.lastIndexOf(soughtBytes, c.from));
        same("QByteArray_lastIndexOf", Call(b, "QByteArray_lastIndexOf", {Obj(so), Int(c.from)}),
             bytes.lastIndexOf(sought.toUtf8(), c.from));
        same("QByteArray_contains", Call(b, "QByteArray_contains", {Obj(sb)}), bytes.contains(soughtBytes));
        QByteArrayMatcher byteMatcher(soughtBytes);
        same("QByteArrayMatcher_indexIn",
             Call(Make(u"QByteArrayMatcher", &byteMatcher), "QByteArrayMatcher_indexIn", {Obj(b), Int(c.from)}),
             c.from > bytes.size() ? -1 : byteMatcher.indexIn(bytes, c.from));
    }
}

namespace {

// Words without digits, n characters: a log's prose around the matches put in.
QString Prose(int n)
{
    static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta ", "eta\n", "theta "};
    QString s;
    for (int i = 0; s.size() < n; ++i) s += QLatin1String(words[(i * 5 + i / 8) % 8]);
    s.truncate(n);
    return s;
}

// A pattern's search in 20,000 characters: its open repetition could take the
// whole text, so the guard searches a leading part of about 2,000 places
// (or the trailing one back from the place searched from) with Qt's own search.
constexpr int kProse = 20000, kPart = 2046;

struct Planted {
    const char* text;
    int at;  // -1: nowhere
};

}  // namespace

// First and last matches through the pattern's and the text's members, in
// every caret mode and from places counted either way: Qt's position, and the
// match it records (matched length, captures and their places).
TEST(SearchAnswers, PatternsAnswerAndRecordTheMatchAsQt)
{
    struct Pattern {
        const char* pattern;
        Qt::CaseSensitivity cs;
    };
    const Pattern patterns[] = {
        {"(\\d+) items", Qt::CaseSensitive},
        {"ERROR (\\d+)-(\\w+)", Qt::CaseInsensitive},
        {"^id (\\d+)", Qt::CaseSensitive},
        {"[0-9]+ (it)(?=ems)", Qt::CaseSensitive},
        // An earlier match that runs past the part's end, a later one inside it.
        {"x[a-z0-9]*y|ab", Qt::CaseSensitive},
    };
    const Planted planted[] = {
        {"id 7 items error 42-abc", 50},
        {"id 7 items error 42-abc", kPart - 30},
        {"id 7 items error 42-abc", kPart - 4},   // the match runs past the cut
        {"id 7 items error 42-abc", kPart + 10},
        {"id 123456789012 items error 4242424242-abcdefgh", kPart - 20},
        {"xq1ab2ab3ab4ab5ab6ab7ab8ab9ab0y", kPart - 20},
        {"id 7 items error 42-abc", kProse - kPart - 1},  // at a last search's cut
        {"id 7 items error 42-abc", kProse - 40},
        {"", -1},
    };
    // Offsets at the start, at a match's line, near the cut, counted from the
    // end (one at a match's line), before the start, at and past the end.
    const int offsets[] = {0, 30, 50, kPart - 4, -(kProse - 1000), -(kProse - kPart - 10), -kProse - 5, kProse, kProse + 1, -1};
    const LONG carets[] = {QRegExp::CaretAtZero, QRegExp::CaretAtOffset, QRegExp::CaretWontMatch, 77};
    for (const Pattern& p : patterns) {
        for (const Planted& at : planted) {
            QString text = Prose(kProse);
            if (at.at >= 0) text.replace(at.at, int(strlen(at.text)), QLatin1String(at.text));
            // A line of its own where the pattern wants a caret.
            if (at.at > 0) text[at.at - 1] = QChar('\n');
            CComPtr<IDispatch> t = Make(u"QString", &text);
            QRegExp rx(p.pattern, p.cs);
            CComPtr<IDispatch> r = Make(u"QRegExp", &rx);
            const auto recorded = [&](const QRegExp& qt, const char* member) {
                EXPECT_EQ(rx.matchedLength(), qt.matchedLength()) << member;
                EXPECT_EQ(rx.capturedTexts(), qt.capturedTexts()) << member;
                for (int nth = 0; nth <= qt.captureCount(); ++nth) EXPECT_EQ(rx.pos(nth), qt.pos(nth)) << member << " " << nth;
            };
            for (int offset : offsets) {
                for (LONG caret : carets) {
                    SCOPED_TRACE(std::string(p.pattern) + " put at " + std::to_string(at.at) + " from " +
                                 std::to_string(offset) + " caret " + std::to_string(caret));
                    const auto mode = QRegExp::CaretMode(caret);
                    QRegExp qt(rx);
                    Result first = Call(r, "QRegExp_indexIn", {Obj(t), Int(offset), I4(caret)});
                    ASSERT_EQ(first.hr, S_OK) << Said(first);
                    EXPECT_EQ(Num(first), qt.indexIn(text, offset, mode));
                    recorded(qt, "QRegExp_indexIn");
                    Result last = Call(r, "QRegExp_lastIndexIn", {Obj(t), Int(offset), I4(caret)});
                    ASSERT_EQ(last.hr, S_OK) << Said(last);
                    EXPECT_EQ(Num(last), qt.lastIndexIn(text, offset, mode));
                    recorded(qt, "QRegExp_lastIndexIn");
                }
                // The text's members search from the place with the caret at zero.
                SCOPED_TRACE(std::string(p.pattern) + " put at " + std::to_string(at.at) + " from " + std::to_string(offset));
                QRegExp qt(rx);
                Result first = Call(t, "QString_indexOf", {Obj(r), Int(offset)});
                ASSERT_EQ(first.hr, S_OK) << Said(first);
                EXPECT_EQ(Num(first), text.indexOf(qt, offset));
                recorded(qt, "QString_indexOf");
                Result last = Call(t, "QString_lastIndexOf", {Obj(r), Int(offset)});
                ASSERT_EQ(last.hr, S_OK) << Said(last);
                EXPECT_EQ(Num(last), text.lastIndexOf(qt, offset));
                recorded(qt, "QString_lastIndexOf");
            }
            QRegExp qt(rx);
            Result contains = Call(t, "QString_contains_4", {Obj(r)});
            ASSERT_EQ(contains.hr, S_OK) << Said(contains);
            EXPECT_EQ(Num(contains) != 0, text.contains(qt));
            recorded(qt, "QString_contains_4");
        }
    }
}
