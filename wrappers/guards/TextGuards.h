// Guards, long texts: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "Refusal.h"

class QString;
class QStringList;
class QRegExp;
class QByteArray;
class QChar;

namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

// The elements a call may leave a string or byte array with when it grows one
// (appends, inserts, padding, fills, replacements). Qt copies, converts and
// scans a text whole, often several times in a call: a few texts past this
// exhaust the application's memory, and Qt's slower text code (URLs,
// patterns) stalls on one for seconds.
inline constexpr qint64 kTextElements = qint64(1) << 24;
//:   TextLength(n)              a text's new length (a fill, padding, a position Qt pads up to): within kTextElements
inline int TextLength(qint64 n) { Require(n <= kTextElements); return int(n); }
//:   GrownText(n, m)            a text of n elements grown to m: within kTextElements (one longer already only shrinks)
// A text of n elements grown to m: none past kTextElements (one already
// longer, made by Qt elsewhere, may still shrink or stay).
inline void GrownText(qint64 n, qint64 m) { Require(m <= n || m <= kTextElements); }
//:   Position(i, n)             a position Qt may read or grow a text of n elements to: 0 <= i, GrownText(n, i + 1)
// A position in a text of n elements that Qt may read (0 beyond the end) or
// write, growing the text to it (a character reference assigned to), but
// never before the start.
inline int Position(qint64 i, qint64 n)
{
    Require(i >= 0);
    GrownText(n, i + 1);
    return int(i);
}
//:   Spliced(n, pos, len, k)    k elements in place of len from pos in a text of n (padded up to pos): GrownText
// k elements put in place of len from pos in a text of n (a byte array is
// padded up to pos first).
inline void Spliced(qint64 n, qint64 pos, qint64 len, qint64 k)
{
    const qint64 removed = pos < 0 || pos >= n || len <= 0 ? 0 : (len < n - pos ? len : n - pos);
    GrownText(n, (pos > n ? pos : n) - removed + k);
}
//:   Replacement(n, b, a)       replacing each text of b elements by a in n: the result within kTextElements
// Replacing every occurrence of a text of `before` elements (an empty one:
// every place between two) by one of `after` in n elements: the longest
// result within kTextElements.
inline void Replacement(qint64 n, qint64 before, qint64 after)
{
    const qint64 places = n / (before > 0 ? before : 1) + 1;
    Require(after <= before || after <= kTextElements / places - n / places);
}
// Qt parses, decodes and encodes a URL in time and memory that grow with its
// length: a URL's texts within this (browsers take a few MB at most).
inline constexpr qint64 kUrlText = qint64(1) << 21;
// Qt compiles a pattern into a state for each of its characters once its
// repetitions are expanded (x{1000} makes a thousand, nested ones multiply),
// in time that grows faster than their number (a million: seconds): a
// pattern within kPatternStates states (syntax: QRegExp::PatternSyntax).
inline constexpr qint64 kPatternStates = qint64(1) << 14;
//:   Pattern(p, syntax)         a pattern Qt compiles: its states, repetitions expanded, within kPatternStates
const QString& Pattern(const QString& p, int syntax);
// Replacing every match of rx (an empty one: at every place) in a text of n
// characters by `after`, whose \1 to \9 put in what a match took (all
// matches together take the text at most once): the longest result within
// kTextElements (or no longer than the text). Qt copies the whole text after
// each 2047 replacements, and moves the rest of it at each replacement that
// puts in what a match took: those copies within kTextCopies characters (a
// tenth of a second, seconds where the memory is checked: a million
// characters rid of every empty match took 17 s there).
inline constexpr qint64 kTextCopies = qint64(1) << 27;
//:   PatternReplacement(n, rx, after) every match of rx in n elements replaced by after: within kTextElements,
//:                              Qt's copies of the text within kTextCopies
void PatternReplacement(qint64 n, const QRegExp& rx, const QString& after);
// Qt tries a pattern at each place of the text it searches, each try running
// as far as a match could reach from there: up to the pattern's longest match,
// or through the longest run of characters its open repetitions (*, +, {n,})
// take. The sum of the tries' reaches, over every text searched, within
// kMatchWork steps (a second or two); the pattern within kPatternStates.
// everyPlace false: one try at the start (an exact match).
inline constexpr qint64 kMatchWork = qint64(1) << 25;
//:   Searched(rx, text[, false]) rx searched in a text (or a list of texts; false: an exact match): Pattern,
//:                              and Qt's tries within kMatchWork
const QRegExp& Searched(const QRegExp& rx, const QString& text, bool everyPlace = true);
const QRegExp& Searched(const QRegExp& rx, const QStringList& texts);
// A text of m elements Qt finds in one of n (QString's and QByteArray's
// searches, replacements and matchers): it compares at each place where their
// last elements agree, each comparison running as long as the two agree, so
// in a text that repeats the start of the one sought (n - m + 1) x m steps of
// a few nanoseconds (case-insensitive ones fold each character): within
// kSearchWork. One of at most 5 elements Qt finds another way.
inline constexpr qint64 kSearchWork = qint64(1) << 28;
//:   Sought(n, m)               a text of m elements Qt finds in one of n: its comparisons within kSearchWork
inline void Sought(qint64 n, qint64 m) { Require(m <= 5 || (n - m + 1) * m <= kSearchWork); }
//:   SplitParts(text, sep)      the parts Qt splits a text into at sep (SplitParts(n, rx): at a pattern's
//:                              matches): within kBlocksMade
// Qt splits a text into a list of its parts, each non-empty one in a heap
// block of its own (an empty separator or match: a part at every place): the
// places it finds the separator (in any case, so whatever the case
// sensitivity), or a pattern's shortest match fits in n characters, within
// kBlocksMade (a text of 2^24 characters split at each took seconds and a
// gigabyte).
void SplitParts(const QString& text, const QString& sep);
void SplitParts(const QString& text, const QChar& sep);
void SplitParts(const QByteArray& text, char sep);
void SplitParts(qint64 n, const QRegExp& rx);
//:   Normalized(t, mode)        text t normalized in form mode: one of Qt's four; its moves within kTextCopies,
//:                              its swaps within kMatchWork
// Qt normalizes a text in place: each character it decomposes or composes
// moves the rest of the text, and it orders each run of combining marks by
// swapping neighbours: the moves within kTextCopies, the swaps within
// kMatchWork, the decomposed text within kTextElements. Qt shifts its tables by the form:
// one of its four.
void Normalized(const QString& text, int mode);
//:   MatchedCells(n, flags)     the cells a view's items found walk with flags: 2^19, 2^13 matching a pattern
// The cells a view's items found walk, each text read and compared (a
// microsecond or more), tens where Qt makes a wildcard or regular expression
// anew for each cell: at most 2^19 cells, 2^13 for those.
inline void MatchedCells(qint64 cells, Qt::MatchFlags flags)
{
    const int type = int(flags) & 0xF;
    const bool pattern = type == Qt::MatchRegExp || type == Qt::MatchWildcard || type == Qt::MatchRegularExpression;
    Require(cells <= (pattern ? qint64(1) << 13 : qint64(1) << 19));
}

// clang-format on

}  // namespace kvqt::members
