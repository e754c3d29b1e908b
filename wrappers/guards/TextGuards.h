// Guards, long texts: a section of Guards.h, whose index lists its words.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include "BudgetGuards.h"
#include "Refusal.h"

#include <type_traits>

class QString;
class QStringList;
class QRegExp;
class QByteArray;
class QChar;

namespace kvqt::members {

// Kept one short definition a line, as a table.
// clang-format off

// Time is bounded only where the work holds the application: on a thread of
// its own (the GUI thread, a thread its objects live on). On a host's thread
// a value's work (texts, byte arrays, patterns) takes the host's own time, as
// calling Qt directly would, and holds no lock the application needs: there
// only memory and what would crash bound it. The time bounds below (their
// figures in steps, comparisons or copies) apply on the application's threads.
//:   TimeHoldsApplication()     whether work here holds the application: not on a host's thread
bool TimeHoldsApplication() noexcept;

// The elements a call may leave a string or byte array with when it grows one
// (appends, inserts, padding, fills, replacements). Qt copies, converts and
// scans a text whole, often several times in a call: a few texts past this
// exhaust the application's memory, and Qt's slower text code (URLs,
// patterns) stalls on one for seconds.
inline constexpr qint64 kTextElements = qint64(1) << 24;
//:   TextLength(n)              a text's new length (a fill, padding, a position Qt pads up to): within kTextElements
inline int TextLength(qint64 n) { AtMost(n, kTextElements, "the text's length", "characters"); return int(n); }
//:   GrownText(n, m)            a text of n elements grown to m: within kTextElements (one longer already only shrinks)
// A text of n elements grown to m: none past kTextElements (one already
// longer, made by Qt elsewhere, may still shrink or stay).
inline void GrownText(qint64 n, qint64 m) { if (m > n) AtMost(m, kTextElements, "the text's new length", "characters"); }
//:   Position(i, n)             a position Qt may read or grow a text of n elements to: 0 <= i, GrownText(n, i + 1)
// A position in a text of n elements that Qt may read (0 beyond the end) or
// write, growing the text to it (a character reference assigned to), but
// never before the start.
inline int Position(qint64 i, qint64 n)
{
    Require(i >= 0, "the position is before the text's start");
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
// Qt replaces every occurrence of a text (or a character) it finds from the
// end of the last one (an empty text: at every place), a batch at a time: a
// QString's 1024 occurrences, a QByteArray's 4095 where the text grows. At
// each batch it moves the rest of the text after the batch's first
// occurrence where the text grows (a QString shrinking: after its last): a
// 10 MB log's line ends made CR LF moved 2.4e8 bytes (a tenth of a second),
// 2^23 characters each made two 3.4e10 (16 seconds). The occurrences Qt
// really replaces, counted where the longest result or the most moves could
// pass their bound: the result within kTextElements, and the moves within
// kTextMoves where the work holds the application, after Qt's search for
// them (Sought).
inline constexpr qint64 kTextMoves = qint64(1) << 31;
//:   Replacement(t, before, after[, cs]) every occurrence of before in text t replaced by after (case sensitivity
//:                              cs): Sought, the result within kTextElements, Qt's moves of the text within kTextMoves
void Replacement(const QString& text, const QString& before, const QString& after, int cs);
void Replacement(const QString& text, const QChar& before, const QString& after, int cs);
void Replacement(const QByteArray& text, const QByteArray& before, const QByteArray& after);
//:   AsBytes(t)                 a text argument as a byte array takes it (a QString's UTF-8, a narrow text up to its
//:                              zero byte, read as Chars; a character), for Replacement
QByteArray AsBytes(const QString& t);
QByteArray AsBytes(const unsigned char* t);
QByteArray AsBytes(unsigned char c);
inline const QByteArray& AsBytes(const QByteArray& t) { return t; }
// Qt's arg puts its argument at each place of the text's lowest number (%1
// to %99; %L1: a number in the locale's form), or each of two to nine texts
// at the places of one of the text's lowest numbers (%1 to %999), each
// padded to the field width, and sums the result's length in an int: past
// 2^31 it wraps, and Qt writes past what it allocated (131,072 places of a
// 32,769-character argument) or asks for all memory (65,536 places). The
// result as Qt reckons it within kTextElements. A number's text is Qt's own
// for it; a base or a precision Qt does not take is FormatBase's or
// Precision's to refuse.
//:   ArgResult(t, a...)         t.arg(a...): the text Qt makes, each argument at its places padded to the field width:
//:                              within kTextElements
void ArgResult(const QString& t, const QString& a, int fieldWidth, const QChar& fill);
void ArgResult(const QString& t, const QChar& a, int fieldWidth, const QChar& fill);
void ArgResult(const QString& t, qlonglong a, int fieldWidth, int base, const QChar& fill);
void ArgResult(const QString& t, qulonglong a, int fieldWidth, int base, const QChar& fill);
void ArgResult(const QString& t, double a, int fieldWidth, unsigned char format, int precision, const QChar& fill);
void ArgResult(const QString& t, const QString* const* texts, int count);
// Qt formats every integer as a qlonglong or a qulonglong.
template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
void ArgResult(const QString& t, N a, int fieldWidth, int base, const QChar& fill)
{
    if constexpr (std::is_signed_v<N>) ArgResult(t, qlonglong(a), fieldWidth, base, fill);
    else ArgResult(t, qulonglong(a), fieldWidth, base, fill);
}
template <class... S, class = std::enable_if_t<(std::is_same_v<S, QString> && ...)>>
void ArgResult(const QString& t, const QString& a1, const QString& a2, const S&... more)
{
    const QString* texts[] = {&a1, &a2, &more...};
    ArgResult(t, texts, int(sizeof...(S)) + 2);
}
// Qt parses, decodes and encodes a URL in time and memory that grow with its
// length: a URL's texts within this (browsers take a few MB at most).
inline constexpr qint64 kUrlText = qint64(1) << 21;
// Qt compiles a pattern into a state for each of its characters once its
// repetitions are expanded (x{1000} makes a thousand, nested ones multiply),
// in time that grows faster than their number (a million: seconds), and
// holds its process-wide cache of compiled patterns locked meanwhile: every
// pattern of the application (a proxy model's filter, a validator on the GUI
// thread) waits. A pattern within kPatternStates states (syntax:
// QRegExp::PatternSyntax).
inline constexpr qint64 kPatternStates = qint64(1) << 14;
//:   Pattern(p, syntax)         a pattern Qt compiles: its states, repetitions expanded, within kPatternStates
const QString& Pattern(const QString& p, int syntax);
// Replacing every match of rx (an empty one: at every place) in a text by
// `after` (the matches Qt really finds, counted where a guess passes), whose \1 to \9 put in what a match took (all
// matches together take the text at most once): the longest result within
// kTextElements (or no longer than the text). Qt copies the whole text after
// each 2047 replacements, and moves the rest of it at each replacement that
// puts in what a match took: those copies within kTextCopies characters (a
// tenth of a second, seconds where the memory is checked: a million
// characters rid of every empty match took 17 s there), on the application's threads.
inline constexpr qint64 kTextCopies = qint64(1) << 27;
//:   PatternReplacement(t, rx, after) every match of rx in text t replaced by after: within kTextElements,
//:                              Qt's copies of the text within kTextCopies
void PatternReplacement(const QString& text, const QRegExp& rx, const QString& after);
// Qt tries a pattern at each place of the text it searches, stepping all the
// states a match may be in along the text (no recursion: no depth to
// exhaust). A try at a place where the characters every match starts with
// (its lead: `error` of `error.*reset`, a digit of `[0-9]+ items`) are not
// ends at the first that differs; any other runs as far as a match could
// reach from there: up to the pattern's longest match, or through the longest
// run of characters its open repetitions (*, +, {n,}) take (a class takes
// only its own characters; `.`, a group or a back reference anything). The
// sum of the tries' steps, over every text searched, within kMatchWork (a
// second or two) where the search holds the application: Qt cannot be
// stopped once it has begun, and two open repetitions over one long run
// (`a*a*b`, `(a*)*b` along 200,000 `a`s) run for a quarter of an hour. A
// case-insensitive pattern's lead agrees in any case. The pattern within
// kPatternStates everywhere (compiling holds Qt's cache of patterns locked);
// everyPlace false: one try at the start (an exact match).
inline constexpr qint64 kMatchWork = qint64(1) << 25;
//:   Searched(rx, text[, false]) rx searched in a text (or a list of texts; false: an exact match): Pattern,
//:                              and Qt's tries within kMatchWork
const QRegExp& Searched(const QRegExp& rx, const QString& text, bool everyPlace = true);
const QRegExp& Searched(const QRegExp& rx, const QStringList& texts);
//:   SearchedFirst(rx, text[, from, caret]) rx searched in text from place from for its first match (contains,
//:                              indexOf, indexIn): Searched, its tries counted up to the first match Qt finds
// A search for the first match (caret: QRegExp::CaretMode, 0 at zero) ends
// at the first place Qt finds one: its tries up to there. Where those of the
// whole text would pass kMatchWork, Qt's own search of a leading part whose
// tries stay within it tells where that place is at the latest: a match
// found in the part is one in the whole (none of the pattern's atoms looks
// past the part's end: `$`, `\b`, `\B`, `(?!`). A negative place counts
// from the end; outside the text Qt searches nowhere. Where no try up to that
// match reads to the part's end, it is the member's answer (Answered,
// Refusal.h): Qt's tries up to it are the ones it just made.
const QRegExp& SearchedFirst(const QRegExp& rx, const QString& text, qint64 from = 0, int caret = 0);
//:   SearchedLast(rx, text[, from, caret]) rx searched in text back from place from for its last match (lastIndexIn,
//:                              lastIndexOf): Searched, its tries counted from there back to the match Qt finds
// A search for the last match tries each place from `from` (-1: the last
// character) back to the start, each try running forwards: it ends at the
// first place it finds one. Where the tries there would pass kMatchWork, Qt's
// own search of a trailing part whose tries stay within it tells where that
// place is: the part keeps the end, and a match at its first place (where a
// caret or a word boundary reads the character before) is not taken; one
// taken is the member's answer (Answered, Refusal.h).
const QRegExp& SearchedLast(const QRegExp& rx, const QString& text, qint64 from = -1, int caret = 0);
// The steps of Qt's tries of one pattern in text after text, as Searched
// reckons them (the pattern read once): for searches of many texts, which
// sum them against a bound of their own. The pattern within kPatternStates.
struct PatternSearch;
class PatternSteps
{
public:
    explicit PatternSteps(const QRegExp& rx);
    ~PatternSteps();
    PatternSteps(const PatternSteps&) = delete;
    PatternSteps& operator=(const PatternSteps&) = delete;
    qint64 In(const QString& text, bool everyPlace) const;

private:
    PatternSearch* m_search;
};
// A text of m elements Qt finds in one of n (QString's and QByteArray's
// searches, replacements and matchers): it compares at each place where their
// last elements agree, each comparison running back as long as the two agree
// (case-insensitive ones fold each character). Those comparisons, counted at
// every place of the text (a place agreeing in 16 or more counted at m),
// within kSearchWork: a text that repeats the end of the one sought makes
// (n - m + 1) x m steps of a few nanoseconds, which on a 2^24-element text
// run for hours and no call can stop: bounded where the search holds the
// application. One of at most 5
// elements Qt finds another way. Sizes alone (texts of other kinds): the
// places times m.
inline constexpr qint64 kSearchWork = qint64(1) << 28;
//:   Sought(text, t)            a text t Qt finds in text: its comparisons within kSearchWork
inline void Sought(qint64 n, qint64 m) { if (m > 5 && TimeHoldsApplication()) AtMost(double(n - m + 1) * m, kSearchWork, "the search's comparisons"); }
void Sought(const QString& text, const QString& sought);
void Sought(const QByteArray& text, const QByteArray& sought);
template <class S, class T, class = std::enable_if_t<!std::is_arithmetic_v<S>>>
void Sought(const S& text, const T& sought)
{
    Sought(qint64(TextSize(text)), qint64(TextSize(sought)));
}
//:   SoughtFirst(text, t[, from, cs]) a text t Qt finds in text from place from (case sensitivity cs), ending at
//:                              its first occurrence: Sought, unless Qt's own search of the places within kSearchWork finds it
// A search for the first occurrence ends there. Where the comparisons at
// every place from `from` could pass kSearchWork, Qt's own search of the
// first places whose comparisons stay within it (m each at most) finds the
// first occurrence at once if it lies there, and that is the member's
// answer (Answered, Refusal.h); else Sought reckons the whole.
void SoughtFirst(const QString& text, const QString& sought, qint64 from = 0, int cs = Qt::CaseSensitive);
void SoughtFirst(const QByteArray& text, const QByteArray& sought, qint64 from = 0);
//:   SoughtLast(text, t[, from, cs]) a text t Qt finds in text back from place from (case sensitivity cs), ending
//:                              at its last occurrence: Sought from the start of t, unless Qt's own search of the places
//:                              within kSearchWork finds it
// Qt's search for the last occurrence compares at each place from `from`
// (negative: counted from the end; a QByteArray's: the last place) back to
// the start, each comparison running on from the sought text's start as long
// as the two agree (its hash agrees wherever their first 32 elements do: a
// run of one character sought in a run of it makes (n - m + 1) x m steps). It
// ends at the first occurrence it finds: Qt's own search of the last places
// whose comparisons stay within kSearchWork (m each at most) finds it at once
// if it lies there (the member's answer); else those at every place, counted
// from the start of t.
void SoughtLast(const QString& text, const QString& sought, qint64 from = -1, int cs = Qt::CaseSensitive);
void SoughtLast(const QByteArray& text, const QByteArray& sought, qint64 from = -1);
//:   SplitParts(text, sep)      the parts Qt splits a text into at sep (or at a pattern's matches):
//:                              within kBlocksMade
// Qt splits a text into a list of its parts, each non-empty one in a heap
// block of its own (an empty separator or match: a part at every place): the
// places it finds the separator (in any case, so whatever the case
// sensitivity) or the pattern's matches (found as Qt finds them), within
// kBlocksMade: a text of 2^24 characters split at each took a gigabyte.
void SplitParts(const QString& text, const QString& sep);
void SplitParts(const QString& text, const QChar& sep);
void SplitParts(const QByteArray& text, char sep);
void SplitParts(const QString& text, const QRegExp& rx);
//:   SectionParts(text, sep)    the parts Qt cuts a text into for a section at sep (or at a pattern's matches):
//:                              within kMemoryBudget
// Qt finds a section of a text by listing every part first: a reference of
// 16 bytes to each part between separators (any case counted; an empty one:
// every place), 24 to each between a pattern's matches, in one vector: those
// bytes within kMemoryBudget (a text of 2^25 characters cut at each place
// takes 512 MB).
void SectionParts(const QString& text, const QString& sep);
void SectionParts(const QString& text, const QRegExp& rx);
//:   Joined(list, sep)          the list's texts joined with a separator of sep elements: within kTextElements
// Qt joins a list's texts into one, the separator between each two: the
// joined text within kTextElements (a 2^24-character separator between a
// hundred texts would take 3 GB).
void Joined(const QStringList& list, qint64 sep);
//:   Normalized(t, mode)        text t normalized in form mode: one of Qt's four; its moves within kTextCopies,
//:                              its swaps within kMatchWork
// Qt normalizes a text in place: each character it decomposes or composes
// moves the rest of the text, and it orders each run of combining marks by
// swapping neighbours: the moves within kTextCopies, the swaps within
// kMatchWork, the decomposed text within kTextElements. Qt shifts its tables by the form:
// one of its four.
void Normalized(const QString& text, int mode);
// clang-format on

}  // namespace kvqt::members
